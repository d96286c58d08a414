// The enable table of the transducer switch: for every kind of transducer, the enable
// functions of the views and sonar menus it brings. Read-only data; registration runs once at
// start-up.
#include "sonarview/s_transducerviews.h"

#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarviews.h"

// Rows in table order; TRANSDUCER_ANY rows serve every transducer.
#define ALL TRANSDUCER_ANY
// Where functions are variants of one setting, a transducer has at most one of them, and new rows
// should keep to that. There is one vSetLFBeam row at most (83 kHz for 1, 50 kHz for 4, none for
// 3), and one pair of range limits: 240 ft for 11, 600 ft for the others that have limits. The
// side-scan settings likewise come in one form per transducer, such as Normal for 5 and Compact
// for 9. Two variants under one id would both be called, and the later row would have the last
// word.
const std::array<TRANSDUCER_EVENT, TRANSDUCER_EVENT_ROWS> TransducerDataBase = {{
    // 0-4
    {ALL, vView2D}, {ALL, vView2DZoom}, {ALL, vViewMegaDigits}, {ALL, vViewCircularFlasher},
    {ALL, vMenuFrequencyLabel},
    // 5-17
    {5, vViewPlumbview}, {25, vViewPlumbview}, {9, vViewPlumbview}, {10, vViewPlumbview},
    {15, vViewPlumbview}, {17, vViewPlumbview}, {26, vViewPlumbview}, {31, vViewPlumbview},
    {28, vViewPlumbview}, {30, vViewPlumbview}, {35, vViewPlumbview}, {33, vViewPlumbview},
    {34, vViewPlumbview},
    // 18-30
    {5, vViewPlumbviewPlus2D}, {25, vViewPlumbviewPlus2D}, {9, vViewPlumbviewPlus2D},
    {10, vViewPlumbviewPlus2D}, {26, vViewPlumbviewPlus2D}, {31, vViewPlumbviewPlus2D},
    {15, vViewPlumbviewPlus2D}, {17, vViewPlumbviewPlus2D}, {28, vViewPlumbviewPlus2D},
    {30, vViewPlumbviewPlus2D}, {35, vViewPlumbviewPlus2D}, {33, vViewPlumbviewPlus2D},
    {34, vViewPlumbviewPlus2D},
    // 31
    {ALL, vViewOverlayCombo},
    // 32-44
    {5, vChartPlusPVView}, {25, vChartPlusPVView}, {9, vChartPlusPVView}, {10, vChartPlusPVView},
    {26, vChartPlusPVView}, {31, vChartPlusPVView}, {15, vChartPlusPVView}, {17, vChartPlusPVView},
    {28, vChartPlusPVView}, {30, vChartPlusPVView}, {35, vChartPlusPVView}, {33, vChartPlusPVView},
    {34, vChartPlusPVView},
    // 45-63
    {ALL, vMenuSensitivity}, {ALL, vMenuChartSpeed}, {ALL, vMenuFishAlarm},
    {ALL, vMenuDepthAlarm}, {ALL, vMenuFishSensitivity}, {ALL, vMenuFishId},
    {ALL, vMenuBottomView}, {ALL, vMenuSurfaceClutter}, {ALL, vMenuLPWWindow},
    {ALL, vMenuDepthLines}, {ALL, vMenuWaterType}, {ALL, vMenuDepthOffset},
    {ALL, vMenu200kHzFrequency}, {ALL, vMenuZoomWidthWindow}, {ALL, vMenuSuperUserExtras},
    {ALL, vMenu2DSonarColors}, {ALL, vMenuColorIntensityBar}, {ALL, vMenuBottomLockZoom},
    {ALL, vMenuDebugDepthLine},
    // 64-66
    {7, vMenuLowerRange600ft}, {7, vMenuUpperRange600ft}, {7, vMenuNoiseFilter},
    // 67-73
    {1, vViewDualBeamScreen}, {1, vMenuBeam83kHzSelect}, {1, vMenu83kHzSensitivity},
    {1, vSetLFBeam83kHz}, {1, vMenuLowerRange600ft}, {1, vMenuUpperRange600ft},
    {1, vMenuNoiseFilter},
    // 74-75
    {29, vMenuDisplaySpectrumSelect}, {29, vMenuNoiseFilter},
    // 76-80
    {27, vMenuConeAngleSelect}, {27, vMenuInterferenceRejection}, {27, vMenuLowerRange600ft},
    {27, vMenuUpperRange600ft}, {27, vMenuNoiseFilter},
    // 81-87
    {24, vViewDualBeamScreen}, {24, vMenuBeam83kHzSelect}, {24, vMenu83kHzSensitivity},
    {24, vSetLFBeam83kHz}, {24, vMenuLowerRange600ft}, {24, vMenuUpperRange600ft},
    {24, vMenuNoiseFilter},
    // 88-91
    {20, vSetLFBeam83kHz}, {20, vMenuLowerRange600ft}, {20, vMenuUpperRange600ft},
    {20, vMenuNoiseFilter},
    // 92-94
    {21, vMenuLowerRange600ft}, {21, vMenuUpperRange600ft}, {21, vMenuNoiseFilter},
    // 95-100
    {11, vViewDualBeamScreen}, {11, vMenuBeam83kHzSelect}, {11, vMenu83kHzSensitivity},
    {11, vSetLFBeam83kHz}, {11, vMenuLowerRange240ft}, {11, vMenuUpperRange240ft},
    // 101-107
    {4, vViewDualBeamScreen}, {4, vMenuBeam50kHzSelect}, {4, vMenu50kHzSensitivity},
    {4, vSetLFBeam50kHz}, {4, vMenuLowerRange600ft}, {4, vMenuUpperRange600ft},
    {4, vMenuNoiseFilter},
    // 108-114
    {8, vViewDualBeamScreen}, {8, vMenuBeam50kHzSelect}, {8, vMenu50kHzSensitivity},
    {8, vSetLFBeam50kHz}, {8, vMenuLowerRange600ft}, {8, vMenuUpperRange600ft},
    {8, vMenuNoiseFilter},
    // 115-122
    {2, vViewDualBeamScreen}, {2, vMenuBeam83kHzSelect}, {2, vMenu83kHzSensitivity},
    {2, vSetLFBeam83kHz}, {2, vMenu455kHzSensitivity}, {2, vMenuLowerRange600ft},
    {2, vMenuUpperRange600ft}, {2, vMenuNoiseFilter},
    // 123-127
    {3, vViewVerticalScroll}, {3, vViewVerticalScroll_HorizontalSplit}, {3, vMenuSideView},
    {3, vSetLFBeamNone}, {3, vMenuNoiseFilter},
    // 128-141
    {5, vViewVerticalScroll}, {5, vViewVerticalScroll_HorizontalSplit}, {5, vViewSideScan2DCombo},
    {5, vViewDualBeamScreen}, {5, vMenuSideScanGrayscaleAdjustAllSideViews},
    {5, vMenuSideScanRange}, {5, vMenuBeam50kHzSelect}, {5, vMenu50kHzSensitivity},
    {5, vMenuSideView}, {5, vSetLFBeam50kHz}, {5, vMenuSideScanSettingsNormal},
    {5, vMenuLowerRange600ft}, {5, vMenuUpperRange600ft}, {5, vMenuNoiseFilter},
    // 142-155
    {25, vViewVerticalScroll}, {25, vViewVerticalScroll_HorizontalSplit},
    {25, vViewSideScan2DCombo}, {25, vViewDualBeamScreen},
    {25, vMenuSideScanGrayscaleAdjustAllSideViews}, {25, vMenuSideScanRange},
    {25, vMenuBeam50kHzSelect}, {25, vMenu50kHzSensitivity}, {25, vMenuSideView},
    {25, vSetLFBeam50kHz}, {25, vMenuSideScanSettingsNormal}, {25, vMenuLowerRange600ft},
    {25, vMenuUpperRange600ft}, {25, vMenuNoiseFilter},
    // 156-169
    {9, vViewVerticalScroll}, {9, vViewVerticalScroll_HorizontalSplit}, {9, vViewSideScan2DCombo},
    {9, vViewDualBeamScreen}, {9, vMenuSideScanGrayscaleAdjustAllSideViews},
    {9, vMenuSideScanRange}, {9, vMenuBeam83kHzSelect}, {9, vMenu83kHzSensitivity},
    {9, vMenuSideView}, {9, vSetLFBeam83kHz}, {9, vMenuSideScanSettingsCompact},
    {9, vMenuLowerRange600ft}, {9, vMenuUpperRange600ft}, {9, vMenuNoiseFilter},
    // 170-183
    {10, vViewVerticalScroll}, {10, vViewVerticalScroll_HorizontalSplit},
    {10, vViewSideScan2DCombo}, {10, vViewDualBeamScreen},
    {10, vMenuSideScanGrayscaleAdjustAllSideViews}, {10, vMenuSideScanRange},
    {10, vMenuBeam83kHzSelect}, {10, vMenu83kHzSensitivity}, {10, vMenuSideView},
    {10, vSetLFBeam83kHz}, {10, vMenuSideScanSettingsHiDef}, {10, vMenuLowerRange600ft},
    {10, vMenuUpperRange600ft}, {10, vMenuNoiseFilter},
    // 184-198
    {26, vViewVerticalScroll}, {26, vViewVerticalScroll_HorizontalSplit},
    {26, vViewSideScan2DCombo}, {26, vViewDualBeamScreen},
    {26, vMenuSideScanGrayscaleAdjustAllSideViews}, {26, vMenuSideScanRange},
    {26, vMenuBeam83kHzSelect}, {26, vMenu83kHzSensitivity}, {26, vMenuSideView},
    {26, vSetLFBeam83kHz}, {26, vMenuSideScanSettingsVora}, {26, vMenuMaxPV},
    {26, vMenuLowerRange600ft}, {26, vMenuUpperRange600ft}, {26, vMenuNoiseFilter},
    // 199-208
    {31, vViewVerticalScroll}, {31, vViewVerticalScroll_HorizontalSplit},
    {31, vViewSideScan2DCombo}, {31, vMenuSideScanGrayscaleAdjustAllSideViews},
    {31, vMenuSideScanRange}, {31, vMenuSideView}, {31, vMenuSideScanSettingsVoraXR},
    {31, vMenuMaxPV}, {31, vMenuNoiseFilter}, {31, vMenuImagingAutoPingOff},
    // 209-217
    {34, vViewVerticalScroll}, {34, vViewVerticalScroll_HorizontalSplit},
    {34, vViewSideScan2DCombo}, {34, vMenuSideScanGrayscaleAdjustAllSideViews},
    {34, vMenuSideScanRange}, {34, vMenuSideView}, {34, vMenuSideScanSettingsVora500kHz},
    {34, vMenuDisplaySpectrumSelect}, {34, vMenuNoiseFilter},
    // 218-222
    {15, vViewDualBeamScreen}, {15, vMenuBeam200kHzSelect}, {15, vMenuLowerRange600ft},
    {15, vMenuUpperRange600ft}, {15, vMenuNoiseFilter},
    // 223-232
    {17, vViewDualBeamScreen}, {17, vMenuBeam200kHzSelect}, {17, vMenuLowerRange600ft},
    {17, vMenuUpperRange600ft}, {17, vMenuNoiseFilter},
    {18, vViewDualBeamScreen}, {18, vMenuBeam200kHzSelect}, {18, vMenuLowerRange600ft},
    {18, vMenuUpperRange600ft}, {18, vMenuNoiseFilter},
    // 233-240
    {28, vMenuDisplaySpectrumSelect}, {28, vMenuNoiseFilter},
    {30, vMenuDisplaySpectrumSelect}, {30, vMenuNoiseFilter},
    {35, vMenuDisplaySpectrumSelect}, {35, vMenuNoiseFilter},
    {33, vMenuDisplaySpectrumSelect}, {33, vMenuNoiseFilter},
    // 241-249
    {15, vMenuPVSettings}, {15, vMenuSideScanGrayscaleAdjustAllSideViews},
    {15, vMenu455kHzSensitivity},
    {17, vMenuPVSettings}, {17, vMenuSideScanGrayscaleAdjustAllSideViews},
    {17, vMenu83kHzSensitivity},
    {18, vMenuPVSettings}, {18, vMenuSideScanGrayscaleAdjustAllSideViews},
    {18, vMenu50kHzSensitivity},
    // 250-254
    {15, vDigitalDepthSelectMenu}, {17, vDigitalDepthSelectMenu}, {18, vDigitalDepthSelectMenu},
    {26, vDigitalDepthSelectMenu}, {31, vDigitalDepthSelectMenu},
    // 255-266
    {28, vMenuPVSettings}, {28, vMenuSideScanGrayscaleAdjustAllSideViews},
    {28, vDigitalDepthSelectMenu},
    {30, vMenuPVSettings}, {30, vMenuSideScanGrayscaleAdjustAllSideViews},
    {30, vDigitalDepthSelectMenu},
    {35, vMenuPVSettings}, {35, vMenuSideScanGrayscaleAdjustAllSideViews},
    {35, vDigitalDepthSelectMenu},
    {33, vMenuPVSettings}, {33, vMenuSideScanGrayscaleAdjustAllSideViews},
    {33, vDigitalDepthSelectMenu},
    // 267-273
    {15, vPVPingsMenu}, {17, vPVPingsMenu}, {18, vPVPingsMenu}, {28, vPVPingsMenu},
    {30, vPVPingsMenu}, {35, vPVPingsMenu}, {33, vPVPingsMenu},
}};
#undef ALL

namespace {

// A transducer is first enabled: the imaging-frequency items of the requested transducer.
void s_vFirstEnable(U8 u8Transducer) {
  // Passes on the id it was given, so the caller must supply the transducer being enabled and not
  // the one being left. It registers neither the "Sonar" tab nor express menus, unlike the
  // function of the same name in s_transducer.cpp. Both have internal linkage, so the two
  // definitions don't clash, but a change to the frequency items has to be considered in both
  // places.
  vMenuPVFrequency(u8Transducer);
  // Both frequency menus are called for every transducer, with no check here of whether it has
  // imaging beams. Any choice by id is therefore up to the menu functions. The order, PV before
  // FV, is the same as in s_transducer.cpp.
  vMenuFVFrequency(u8Transducer);
}

}  // namespace

// Takes no arguments and keeps no state of its own: what it hands over is fixed at compile time.
// It is the only function here with external linkage, and so the way for start-up code to pass on
// both the table and the first-enable step, which is otherwise hidden in the unnamed namespace.
void S_TRANSDUCERVIEWS_vRegister() {
  // The braces fill the argument by position: first row, number of rows, first-enable function.
  // Passing a pointer is sound even if the receiver keeps it, because the table has static storage
  // and is never modified. The count comes from the array type, so it is TRANSDUCER_EVENT_ROWS,
  // 274 by the group labels, whether or not every row has been filled in. A change to the number
  // of rows therefore needs that constant changed too, and the group labels after the new row
  // renumbered.
  S_TRANSDUCER_vRegisterViews({TransducerDataBase.data(), TransducerDataBase.size(), s_vFirstEnable});
}
