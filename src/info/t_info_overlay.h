// Data-box overlays: readouts drawn as outlined text straight over the sonar, chart and ice
// views (data-box option "Overlay"), stacked along the left edge. Their items are fixed, not
// the readout slots. Run in the information layer's draw callbacks on the view task's
// thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/layer_id.h"
#include "system/types.h"

// The text colour (colour-table entry) of the overlays in a view; the outline colour goes
// to *pu32ColorOutline. Light text on dark pictures, dark text on light ones.
U32 T_INFO_u32GetDataBoxOverlayColor(LAYER_ID eView, U32* pu32ColorOutline);


// Clock, water temperature, speed and depth, bottom-up. Nothing when SDBO is off.
void T_INFO_vDrawSonarDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView);
// Clock, distance to go, heading, speed and depth; top-down in the radar view 160.
void T_INFO_vDrawChartDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView);
// Moon phase, sunrise or sunset, clock, battery and depth (ice mode).
void T_INFO_vDrawIceDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView);
