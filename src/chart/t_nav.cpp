// Navigation task, the queries of the screen composition and the information layer. Least
// body until the navigation task and its store are built: the instrument views are 55 and
// 57, no chart or cursor view is registered, no man-overboard navigation runs, no go-to menu
// is open, and the store holds no waypoint (empty names, icon 0).
#include "chart/t_nav.h"

#include <cstring>

#include "screen/t_view.h"

BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view) {
  if (view == UNKNOWN_VIEW) view = U_VIEW_eCurrentView();
  return view == 55 || view == 57 ? TRUE : FALSE;
}

BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID, S32) { return FALSE; }

BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID, S32) { return FALSE; }

BOOLEAN T_NAV_bIsMOBInProgress(void) { return FALSE; }

void T_NAV_vCopyWaypointName(U32, char* pcDest, U32 u32Limit) {
  if (pcDest != nullptr && u32Limit >= 2) std::memset(pcDest, 0, 2);
}

U8 T_NAV_u8GetWaypointIcon(U32) { return 0; }

void T_NAV_vClearGoToMenu(void) {}

void T_NAV_vGoToWaypointInMenu(void) {}
