// Hot-menu actions and item menus of the navigation module (go to, target, grid, the
// last-item and cursor menus; on the menu task). Least body until they are built: no go-to
// menu is ever open, no target, grid or item menu exists to be removed or registered, and the
// current route only changes through starting and ending navigation (no saved route is
// travelled, so there is none to reverse: refused).
#include "chart/t_nav.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

void T_NAV_vClearGoToMenu(void) {}

void T_NAV_vGoToWaypointInMenu(void) {}

void T_NAV_vRemoveTargetNow(void) {}

void T_NAV_vRemoveGridNow(void) {}

void T_NAV_vUpdateCursorToWaypointMenuRegistration(void) {}

void T_NAV_vUnregister_Last_Waypoint_Menu(void) {}

void T_NAV_vUnregister_Last_Saved_Route_Menu(void) {}

void T_NAV_vUpdateCurrentRouteArray(U16) {}

void T_NAV_vReverseRoute(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vHandleGoTo(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vGoToWaypoint(U16) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vSelectWaypointToCursorTo(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vTrackDefaults(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vCurrentTrackAppearance(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vStopTrack(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vCursorToWaypoint(U16) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vTargetWaypoint(U16) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vGridWaypoint(U16) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vTravelSelectedRoute(U16, U16, BOOLEAN) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void T_NAV_vDeleteAllNavData(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }
