// Sonar menus: the enable functions through which a transducer brings its sonar menu items.
// Each takes bEnable: TRUE registers the items, FALSE removes them; the imaging-frequency
// functions take the transducer id being enabled. The transducer switch calls them from its
// enable table.
#pragma once

#include "system/types.h"

void vMenuFrequencyLabel(BOOLEAN bEnable);
void vMenuSensitivity(BOOLEAN bEnable);
void vMenuChartSpeed(BOOLEAN bEnable);
void vMenuFishAlarm(BOOLEAN bEnable);
void vMenuDepthAlarm(BOOLEAN bEnable);
void vMenuFishSensitivity(BOOLEAN bEnable);
void vMenuFishId(BOOLEAN bEnable);
void vMenuBottomView(BOOLEAN bEnable);
void vMenuSurfaceClutter(BOOLEAN bEnable);
void vMenuLPWWindow(BOOLEAN bEnable);
void vMenuDepthLines(BOOLEAN bEnable);
void vMenuWaterType(BOOLEAN bEnable);
void vMenuDepthOffset(BOOLEAN bEnable);
void vMenu200kHzFrequency(BOOLEAN bEnable);
void vMenuZoomWidthWindow(BOOLEAN bEnable);
void vMenuSuperUserExtras(BOOLEAN bEnable);
void vMenu2DSonarColors(BOOLEAN bEnable);
void vMenuColorIntensityBar(BOOLEAN bEnable);
void vMenuBottomLockZoom(BOOLEAN bEnable);
void vMenuDebugDepthLine(BOOLEAN bEnable);
void vMenuLowerRange240ft(BOOLEAN bEnable);
void vMenuUpperRange240ft(BOOLEAN bEnable);
void vMenuLowerRange600ft(BOOLEAN bEnable);
void vMenuUpperRange600ft(BOOLEAN bEnable);
void vMenuNoiseFilter(BOOLEAN bEnable);
void vMenuBeam83kHzSelect(BOOLEAN bEnable);
void vMenuBeam50kHzSelect(BOOLEAN bEnable);
void vMenuBeam200kHzSelect(BOOLEAN bEnable);
void vMenu83kHzSensitivity(BOOLEAN bEnable);
void vMenu50kHzSensitivity(BOOLEAN bEnable);
void vMenu455kHzSensitivity(BOOLEAN bEnable);
void vMenuDisplaySpectrumSelect(BOOLEAN bEnable);
void vMenuConeAngleSelect(BOOLEAN bEnable);
void vMenuInterferenceRejection(BOOLEAN bEnable);
void vMenuSideView(BOOLEAN bEnable);
void vMenuSideScanRange(BOOLEAN bEnable);
void vMenuSideScanGrayscaleAdjustAllSideViews(BOOLEAN bEnable);
// The imaging settings of transducer u8Transducer: "FV Orientation", the imaging frequency
// item, the side and plumbview colour items, and for a super user the "Side View" tab with
// "TVG Adjust" and the frequency adjustments. FALSE removes them. The wrappers below and
// vMenuPVSettings pass their transducer.
void vMenuSideScanSettingsAll(BOOLEAN bEnable, U8 u8Transducer);
void vMenuSideScanSettingsNormal(BOOLEAN bEnable);
void vMenuSideScanSettingsCompact(BOOLEAN bEnable);
void vMenuSideScanSettingsHiDef(BOOLEAN bEnable);
void vMenuSideScanSettingsVora(BOOLEAN bEnable);
void vMenuSideScanSettingsVoraXR(BOOLEAN bEnable);
void vMenuSideScanSettingsVora500kHz(BOOLEAN bEnable);
void vMenuMaxPV(BOOLEAN bEnable);
void vMenuImagingAutoPingOff(BOOLEAN bEnable);
void vMenuPVSettings(BOOLEAN bEnable);
void vDigitalDepthSelectMenu(BOOLEAN bEnable);
void vPVPingsMenu(BOOLEAN bEnable);
// The imaging-frequency items of transducer u8Transducer (plumbview and flankview).
void vMenuPVFrequency(U8 u8Transducer);
void vMenuFVFrequency(U8 u8Transducer);

// The jigging menu item of the selected transducer (u8Transducer) against the detected one.
void vMenuJigging(U8 u8Transducer, U8 u8Detected);

// The side-scan range offset items (TRUE when the side range is at least 16 m).
void vMenuSideScanRangeOffset(BOOLEAN bEnable);

// The ice transducer's hot items: item 0 the "Cone Angle" item (bOn registers it), item 1
// stores u32Value as the interference-rejection setting.
void S_TRANSDUCER_vUpdateICEMenus(U8 u8Item, BOOLEAN bOn, U32 u32Value);

// Registers "Digital Depth Source" when the plumbview ping source 'SPVP' is 0 in open water.
void S_TRANSDUCER_vCrossCheckDigitalDepthSource(U32 u32PingsSource);
// The "PV Pings" item against the digital depth source 'SDDS' (the processing task calls it
// on each change of 'SDDS'): with a source other than 0 only "2D+PV", and 'SPVP' forced to 0.
// Nothing in ice mode.
void S_TRANSDUCER_vCrossCheckPVPingsSource(U32 u32DigitalDepthSource);

// The fishing-mode item and the flasher hot items, for the flasher views' enable function.
// TRUE in open water: "Ice Fishing" (confirmed) replaces "Open Water" in the "Sonar" tab and
// nothing else; in ice mode "Open Water" replaces "Ice Fishing" and the flasher panes get
// "Flasher Style", "Zoom Level", "Reset Bottom Zoom" and "Show Cursor". FALSE removes the
// hot items.
void S_SONARMENUS_vCircularFlasherMenus(BOOLEAN bEnable);

// Switches the 2-D colour-mode menu of the flasher panes on or off.
void S_TRANSDUCER_vSet2DSonarColorModeMenu(BOOLEAN bOn);
