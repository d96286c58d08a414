// Sonar menus, called by the transducer switch on the ping or history task. The sonar menu
// items are not built yet: until they are, each enable function registers and removes
// nothing, and the "PV Pings" cross-check changes nothing.
#include "sonarview/s_sonarmenus.h"

void vMenuFrequencyLabel(BOOLEAN) {}
void vMenuSensitivity(BOOLEAN) {}
void vMenuChartSpeed(BOOLEAN) {}
void vMenuFishAlarm(BOOLEAN) {}
void vMenuDepthAlarm(BOOLEAN) {}
void vMenuFishSensitivity(BOOLEAN) {}
void vMenuFishId(BOOLEAN) {}
void vMenuBottomView(BOOLEAN) {}
void vMenuSurfaceClutter(BOOLEAN) {}
void vMenuLPWWindow(BOOLEAN) {}
void vMenuDepthLines(BOOLEAN) {}
void vMenuWaterType(BOOLEAN) {}
void vMenuDepthOffset(BOOLEAN) {}
void vMenu200kHzFrequency(BOOLEAN) {}
void vMenuZoomWidthWindow(BOOLEAN) {}
void vMenuSuperUserExtras(BOOLEAN) {}
void vMenu2DSonarColors(BOOLEAN) {}
void vMenuColorIntensityBar(BOOLEAN) {}
void vMenuBottomLockZoom(BOOLEAN) {}
void vMenuDebugDepthLine(BOOLEAN) {}
void vMenuLowerRange240ft(BOOLEAN) {}
void vMenuUpperRange240ft(BOOLEAN) {}
void vMenuLowerRange600ft(BOOLEAN) {}
void vMenuUpperRange600ft(BOOLEAN) {}
void vMenuNoiseFilter(BOOLEAN) {}
void vMenuBeam83kHzSelect(BOOLEAN) {}
void vMenuBeam50kHzSelect(BOOLEAN) {}
void vMenuBeam200kHzSelect(BOOLEAN) {}
void vMenu83kHzSensitivity(BOOLEAN) {}
void vMenu50kHzSensitivity(BOOLEAN) {}
void vMenu455kHzSensitivity(BOOLEAN) {}
void vMenuDisplaySpectrumSelect(BOOLEAN) {}
void vMenuConeAngleSelect(BOOLEAN) {}
void vMenuInterferenceRejection(BOOLEAN) {}
void vMenuSideView(BOOLEAN) {}
void vMenuSideScanRange(BOOLEAN) {}
void vMenuSideScanGrayscaleAdjustAllSideViews(BOOLEAN) {}
void vMenuSideScanSettingsNormal(BOOLEAN) {}
void vMenuSideScanSettingsCompact(BOOLEAN) {}
void vMenuSideScanSettingsHiDef(BOOLEAN) {}
void vMenuSideScanSettingsVora(BOOLEAN) {}
void vMenuSideScanSettingsVoraXR(BOOLEAN) {}
void vMenuSideScanSettingsVora500kHz(BOOLEAN) {}
void vMenuMaxPV(BOOLEAN) {}
void vMenuImagingAutoPingOff(BOOLEAN) {}
void vMenuPVSettings(BOOLEAN) {}
void vDigitalDepthSelectMenu(BOOLEAN) {}
void vPVPingsMenu(BOOLEAN) {}
void S_TRANSDUCER_vCrossCheckPVPingsSource(U32) {}
void vMenuPVFrequency(U8) {}
void vMenuFVFrequency(U8) {}
void vMenuJigging(U8, U8) {}
void vMenuSideScanRangeOffset(BOOLEAN) {}
void S_TRANSDUCER_vUpdateICEMenus(U8, BOOLEAN, U32) {}
void S_TRANSDUCER_vCrossCheckDigitalDepthSource(U32) {}
void S_TRANSDUCER_vSet2DSonarColorModeMenu(BOOLEAN) {}
