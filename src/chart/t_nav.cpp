// Navigation task, the queries of the screen composition and the information layer. Least
// body until the navigation task and its store are built: the instrument views are 55 and
// 57, no chart or cursor view is registered, no man-overboard navigation runs, no go-to menu
// is open, no cursor distance or bearing is published, no cursor waypoint, target, grid or
// hot menu exists to be removed, the current route is empty, and a visibility re-check
// request has no task to act on it.
#include "chart/t_nav.h"

#include "screen/t_view.h"

BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view) {
  if (view == UNKNOWN_VIEW) view = U_VIEW_eCurrentView();
  return view == 55 || view == 57 ? TRUE : FALSE;
}

BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID, S32) { return FALSE; }

BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID, S32) { return FALSE; }

BOOLEAN T_NAV_bIsMOBInProgress(void) { return FALSE; }

void T_NAV_vUpdateCursorDistAndBearing(const POINT*, const POINT*) {}

void T_NAV_vUpdateCursorWaypoint(U16) {}

void T_NAV_vRemoveTargetNow(void) {}

void T_NAV_vRemoveGridNow(void) {}

void T_NAV_vUpdateCursorToWaypointMenuRegistration(void) {}

void T_NAV_vUnregister_Last_Waypoint_Menu(void) {}

void T_NAV_vUnregister_Last_Saved_Route_Menu(void) {}

void T_NAV_vClearGoToMenu(void) {}

void T_NAV_vGoToWaypointInMenu(void) {}

ROUTE* T_NAV_pGetCurrentRoute(void) {
  static ROUTE s_CurrentRoute = {};
  return &s_CurrentRoute;
}

void T_NAV_vUpdateCurrentRouteArray(U16) {}

void T_NAV_vActivateUpdateHideStatus(void) {}

BOOLEAN T_NAV_bIsMyChartView(LAYER_ID) { return FALSE; }

BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID) { return FALSE; }

void T_NAV_vSetupAISMenuItems(void) {}
