// Chart cursor, cursor waypoint and marks (navigation module, on the navigation task). Least
// body until the cursor is built: the cursor does not move and no cursor waypoint or cursor
// menu exists.
#include "chart/t_nav.h"

void T_NAV_vHandleCursor(S32, U32, S32) {}

void T_NAV_vUpdateCursorWaypoint(U16) {}
