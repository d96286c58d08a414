// Chart cursor, cursor waypoint and marks (navigation module, on the navigation task). Least
// body until the cursor is built: the cursor does not move and no cursor waypoint or cursor
// menu exists.
#include "chart/t_nav.h"

#include "system/fourcharid.h"
#include "system/h_database.h"

void T_NAV_vHandleCursor(S32, U32, S32) {}

void T_NAV_vUpdateCursorWaypoint(U16) {}

// Shows the chart cursor where it stands: 'ICAC' TRUE.
void T_NAV_vMakeCursorActive(void) { H_DATABASE_bUpdateValueBoolean(FCID_ICAC, TRUE, P_NORMAL); }
