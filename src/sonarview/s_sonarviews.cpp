// Sonar view registration, called by the transducer switch on the ping or history task.
// The sonar views and their draw callbacks are not built yet: until they are, each enable
// function registers and removes nothing.
#include "sonarview/s_sonarviews.h"

void vView2D(BOOLEAN) {}
void vView2DZoom(BOOLEAN) {}
void vViewMegaDigits(BOOLEAN) {}
void vViewCircularFlasher(BOOLEAN) {}
void vViewDualBeamScreen(BOOLEAN) {}
void vViewVerticalScroll(BOOLEAN) {}
void vViewVerticalScroll_HorizontalSplit(BOOLEAN) {}
void vViewPlumbview(BOOLEAN) {}
void vViewPlumbviewPlus2D(BOOLEAN) {}
void vViewSideScan2DCombo(BOOLEAN) {}
void vViewOverlayCombo(BOOLEAN) {}
void vChartPlusPVView(BOOLEAN) {}
void vSetLFBeamNone(BOOLEAN) {}
void vSetLFBeam50kHz(BOOLEAN) {}
void vSetLFBeam83kHz(BOOLEAN) {}
