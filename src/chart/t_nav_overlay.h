// The navigation overlay of the chart panes: tracks, routes, waypoints, AIS targets and the
// boat drawn over the pane background.
#pragma once

#include "chart/t_chart.h"

// Draws the overlay into the pane of *pNVI. bCursorWaypoint asks for the cursor waypoint;
// bLeftPane says the pane is the left one of a split view.
void T_NAV_vDrawChartOverlay(NAV_VIEW_INFO* pNVI, BOOLEAN bCursorWaypoint, BOOLEAN bLeftPane);
