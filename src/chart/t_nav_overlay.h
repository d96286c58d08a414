// The navigation overlay of the chart panes: tracks, routes, waypoints, AIS targets and the
// boat drawn over the pane background.
#pragma once

#include "chart/t_chart.h"

// Draws the overlay into the pane of *pNVI. bCursorWaypoint asks for the cursor waypoint;
// bLeftPane says the pane is the left one of a split view.
void T_NAV_vDrawChartOverlay(NAV_VIEW_INFO* pNVI, BOOLEAN bCursorWaypoint, BOOLEAN bLeftPane);

// The navigation overlay of the highway pane, in perspective.
void T_NAV_vDrawHighwayOverlay(NAV_VIEW_INFO* pNVI);
// The compass tape along the top of the highway pane.
void T_NAV_vDrawHighwayCompass(NAV_VIEW_INFO* pNVI);
