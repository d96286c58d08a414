// Readout column and information layers: the draw callbacks that the view builders register
// on the information layer ids (210..265), the five-slot readout column along the left
// edge, the band test with which scales keep clear of it, the large-digit view, and the
// waypoint and man-overboard bars. Run on the view task's thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/types.h"
#include "ui/t_info_box.h"

// Slot k (1..5) of the readout column lies at x = 0, y = 385 - 96 (k - 1).
inline constexpr S32 INFO_COLUMN_WIDTH = 160;
inline constexpr S32 INFO_SLOT_Y[5] = {385, 289, 193, 97, 1};

// 162 when an occupied readout slot's band overlaps [nMinY, nMaxY], else 0: the sonar
// variant with the sonar slots, the track/chart variant with the track/chart slots, both
// with the navigation slots while navigating. A slot is occupied when its box item is a
// renderer or names a measured item that exists.
S32 T_INFO_nBoxWidth_SonarView(S32 nMinY, S32 nMaxY);
S32 T_INFO_nBoxWidth_TrackChartView(S32 nMinY, S32 nMaxY);

// The layer callbacks of the sonar, track/chart and chart-instrument views.
void T_INFO_vDrawInfoLayer_Instrumentation_SonarView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
void T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
void T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
// Only the cursor bar.
void T_INFO_vDrawInfoLayer_Instrumentation_Bare(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// The bar naming the waypoint navigated to, from *ppt along the bottom (SDBO "Boxes" and
// navigating only).
void T_INFO_vDrawInfoLayer_WaypointIndicatorBar(BITMAP* pBitmap, POINT* ppt);

// Six debug boxes DDB1..DDB6 down from the top-left corner.
void T_INFO_vDrawInfoLayer_Debug(BITMAP* pBitmap, INFO_JUSTIFICATION eJustify, U32 nLang);
