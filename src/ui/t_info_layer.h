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

// TRUE for the views with a sonar picture (the sonar overlay and the moon phase), and for
// the chart views (the chart overlay).
BOOLEAN T_INFO_bIsOverlaySonarView(LAYER_ID eView);
BOOLEAN T_INFO_bIsOverlayChartView(LAYER_ID eView);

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

// What the layers draw and ask of the features: the cursor bar, the data-box overlays, the
// man-overboard and waypoint-manager states and the time-only large-digit box. The
// information module above the features fills the table at start-up, before the view task
// draws; an empty entry draws nothing (or answers FALSE).
typedef struct tag_INFO_LAYER_HOOKS {
  // The cursor bar of the pane in the window (information layers pass pt_x -2).
  void (*pfnDrawActiveCursor)(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, S32 pt_x, S32 pt_y);
  // The data-box overlays of the sonar, chart and ice views.
  void (*pfnDrawSonarOverlay)(BITMAP* pBitmap, LAYER_ID eView);
  void (*pfnDrawChartOverlay)(BITMAP* pBitmap, LAYER_ID eView);
  void (*pfnDrawIceOverlay)(BITMAP* pBitmap, LAYER_ID eView);
  // TRUE while a man-overboard waypoint is set.
  BOOLEAN (*pfnManOverboard)(void);
  // TRUE while the waypoint manager's window is up.
  BOOLEAN (*pfnWaypointManagerUp)(void);
  // The time-only box of the large-digit view.
  void (*pfnDrawTimeOnlyMegaBox)(BITMAP* pBitmap, POINT* ppt, U32 nLang, S32 nWidth, S32 nHeight);
} INFO_LAYER_HOOKS;

// Copies the table (NULL empties it).
void T_INFO_vRegisterLayerHooks(const INFO_LAYER_HOOKS* pHooks);
