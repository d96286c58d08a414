// Sonar view registration: the enable functions through which a transducer brings its sonar
// views (background layers with their information layers) and sets its low-frequency beam.
// Each takes bEnable: TRUE registers, FALSE removes. The transducer switch calls them from
// its enable table.
#pragma once

#include "system/types.h"

void vView2D(BOOLEAN bEnable);
void vView2DZoom(BOOLEAN bEnable);
void vViewMegaDigits(BOOLEAN bEnable);
void vViewCircularFlasher(BOOLEAN bEnable);
void vViewDualBeamScreen(BOOLEAN bEnable);
void vViewVerticalScroll(BOOLEAN bEnable);
void vViewVerticalScroll_HorizontalSplit(BOOLEAN bEnable);
void vViewPlumbview(BOOLEAN bEnable);
void vViewPlumbviewPlus2D(BOOLEAN bEnable);
void vViewSideScan2DCombo(BOOLEAN bEnable);
void vViewOverlayCombo(BOOLEAN bEnable);
void vChartPlusPVView(BOOLEAN bEnable);
void vSetLFBeamNone(BOOLEAN bEnable);
void vSetLFBeam50kHz(BOOLEAN bEnable);
void vSetLFBeam83kHz(BOOLEAN bEnable);
