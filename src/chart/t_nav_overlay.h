// The navigation overlay of the chart panes: tracks, routes, waypoints, AIS targets and the
// boat drawn over the pane background.
#pragma once

#include "chart/t_chart.h"

// Draws the overlay into the pane of *pNVI. bCursorWaypoint asks for the cursor waypoint;
// bLeftPane says the pane is the left one of a split view.
// The pane keeps the layer under the boat (everything but the boat and the north-up box)
// with every input it was drawn from, the background pixels under it among them; a draw
// whose inputs all equal the kept ones copies the kept pixels back instead of drawing.
void T_NAV_vDrawChartOverlay(NAV_VIEW_INFO* pNVI, BOOLEAN bCursorWaypoint, BOOLEAN bLeftPane);
// Whether the chart and highway overlays may copy their kept layers back (TRUE at load);
// either way the kept layers are forgotten, so the next draws draw them.
void T_NAV_vSetChartOverlayKept(BOOLEAN bKeep);
// How many times the chart overlay and the highway overlay drew their layers (not copied
// back) since the program started.
U32 T_NAV_u32ChartOverlayDraws(void);
U32 T_NAV_u32HighwayOverlayDraws(void);

// The boat and the listed waypoint, route and track ids (up to 0xFFFF) of the popup chart.
void T_NAV_vDrawChartTwrSelected(NAV_VIEW_INFO* pNVI, U16* pIds);
// Every visible saved track near the pane.
void T_NAV_vRenderSavedTracks(NAV_VIEW_INFO* pNVI);
// The north-up box and its arrow turned by the chart's rotation.
void T_NAV_vRenderNupArrow(NAV_VIEW_INFO* pNVI);

// The navigation overlay of the highway pane, in perspective. The layer under the boat is
// kept as the chart overlay's is.
void T_NAV_vDrawHighwayOverlay(NAV_VIEW_INFO* pNVI);
// The 14 heading posts along the horizon of the highway pane, labelled every 15 degrees.
void T_NAV_vDrawHighwayCompass(NAV_VIEW_INFO* pNVI);
