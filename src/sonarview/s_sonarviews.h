// Sonar view registration: the enable functions through which a transducer brings its sonar
// views (background layers with their draw callbacks and the information layers over them)
// and sets its low-frequency beam, the constant pane lists the sonar menus place hot menus
// by, and the imaging presets. Each enable function takes bEnable: TRUE registers, FALSE
// removes. The transducer switch calls them from its enable table; they only post requests
// to the view task and may run on any task.
#pragma once

#include <array>

#include "system/layer_id.h"
#include "system/types.h"

// One pane: a view and its split side.
typedef struct tag_VIEW_AND_SPLIT {
  LAYER_ID view;
  SPLIT_WINDOW_TYPE eSplit;
} VIEW_AND_SPLIT;

// The panes that show the 2-D sonar, the flankview and the plumbview.
extern const std::array<VIEW_AND_SPLIT, 22> All2DViews;
extern const std::array<VIEW_AND_SPLIT, 6> AllSideViews;
extern const std::array<VIEW_AND_SPLIT, 7> AllPlumbviewViews;

// Open water: layer 21 ('SVSO'); ice mode ('SICE'): layer 63 ('SV14'); information layer 210.
void vView2D(BOOLEAN bEnable);
// Open water: layer 32 ('SVSZ'); ice mode: layer 64 ('SV10') and the zoom action menus;
// information layer 220.
void vView2DZoom(BOOLEAN bEnable);
// Layer 22 ('SVBD') or in ice mode 65 ('SV15'); information layer 236.
void vViewMegaDigits(BOOLEAN bEnable);
// Ice mode only: the flasher (62, 'SV13'), 2-D beside flasher (60, 'SV12', split 'SZFZ') and
// zoom beside flasher (61, 'SV11', split 'SZHZ'); information layers 230 and 231.
void vViewCircularFlasher(BOOLEAN bEnable);
// When the model has a second 2-D beam (83, 50 or 455 kHz): layer 33 ('SVSS') or in ice mode
// 66 ('SV16'); information layer 219.
void vViewDualBeamScreen(BOOLEAN bEnable);
// Open water only: flankview layer 24 ('SVSV'); information layer 212.
void vViewVerticalScroll(BOOLEAN bEnable);
// Open water only: both panes of the upper/lower flankview layer 36 ('SVSH', split 'SZSH',
// off by default); information layer 213.
void vViewVerticalScroll_HorizontalSplit(BOOLEAN bEnable);
// Open water only: plumbview layer 23 ('SVDO'); information layer 221.
void vViewPlumbview(BOOLEAN bEnable);
// Open water only: 2-D left and plumbview right of layer 26 ('SV2D', split 'SZD2');
// information layer 223.
void vViewPlumbviewPlus2D(BOOLEAN bEnable);
// Kept in the enable table; they register nothing.
void vViewSideScan2DCombo(BOOLEAN bEnable);
void vViewOverlayCombo(BOOLEAN bEnable);
void vChartPlusPVView(BOOLEAN bEnable);

// The low-frequency beam 'CSFL' (kHz): 83 with no low-frequency element; 50 or 83 when the
// model has that beam (ice mode also turns the 2-D chirp 'SCFE' off). FALSE does nothing.
void vSetLFBeamNone(BOOLEAN bEnable);
void vSetLFBeam50kHz(BOOLEAN bEnable);
void vSetLFBeam83kHz(BOOLEAN bEnable);

// The imaging presets: chirp bands of the selected transducer ('SSTS') at writer priority 2
// (transducer 31: the flankview band, then the plumbview band; 30 and 35: the plumbview band;
// any other: nothing), and the maximum plumbview preset 'SMPV' = 2, 3, 4.
void S_TRANSDUCER_vImagingPresetsIncreasedDetail(void);
void S_TRANSDUCER_vImagingPresetsIncreasedRange1(void);
void S_TRANSDUCER_vImagingPresetsIncreasedRange2(void);
void S_TRANSDUCER_vImagingPresetsMaxPv3(void);
void S_TRANSDUCER_vImagingPresetsMaxPv4(void);
void S_TRANSDUCER_vImagingPresetsMaxPv5(void);
