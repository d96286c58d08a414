// Waypoint manager: the item menus' commands. The navigation commands hand the highlighted
// waypoint or route to the navigation task and close the window; duplicate and move put it
// on the clipboard. Navigation task, under RES_NAV_DATA held by the option menu.
#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// One signature for the go-to, target and grid commands, so a single helper can check the row, run
// the command and close the window.
typedef void WAYPOINT_COMMAND(U16 u16Waypoint);

void s_vWaypointCommand(WAYPOINT_COMMAND* pfnCommand) {
  const U16 u16Id = u16HighlightedId();
  // A row of another kind ends the command here without a click, and the window stays open.
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return;
  pfnCommand(u16Id);
  T_NAV_GROUP_vExitMainWindow();
}

void s_vTravel(BOOLEAN bReverse) {
  const U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsRouteId(u16Id)) return;
  // A route is not started over MOB navigation: the user gets a note and the bad click, and the
  // window stays open.
  if (T_NAV_bIsMOBInProgress()) {
    T_NAV_vSetNavUINoteWithTimeout(MOB_nav_in_progress, nullptr, 2, FALSE);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  T_NAV_vTravelSelectedRoute(u16Id & 0x37FF, 0, bReverse);
  T_NAV_GROUP_vExitMainWindow();
}

// The one-item clipboard of the route, track and group menus.
void s_vClip(BOOLEAN bCut, bool bRebuild) {
  const U16 u16Id = u16HighlightedId();
  // pLiveWaypoint gives NULL for routes, tracks and groups, so this test stops just a highlighted
  // MOB waypoint. The refusal still runs the hide-status update when the caller asked for it.
  if (const WAYPOINT* pWp = pLiveWaypoint(u16Id); pWp != nullptr && pWp->u8Status == WPT_STATUS_MOB) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    if (bRebuild) T_NAV_vActivateUpdateHideStatus();
    return;
  }
  // The current directory is stored with the id as the place the item was taken from, so this must
  // come before the user browses to a destination in paste mode.
  vSelectOnly(u16Id, sWindow().u16CurrentGroupID);
  vSetWindowMessage(TEXT_LOW_BAR, Paste_here);
  vSetWindowMessage(TEXT_INSTRUCTION, Select_Dir_Paste);
  vSetCutSelection(bCut);
  vSetMode(MODE_PASTE);
  vSetHighlightIndex(0);
  vSetInputState(STATE_ITEM_LIST);
  if (bRebuild) T_NAV_vActivateUpdateHideStatus();
}

}  // namespace

void T_NAV_GROUP_vWaypointGoTo(U32) { s_vWaypointCommand(T_NAV_vGoToWaypoint); }

void T_NAV_GROUP_vWaypointTarget(U32) { s_vWaypointCommand(T_NAV_vTargetWaypoint); }

void T_NAV_GROUP_vWaypointGrid(U32) { s_vWaypointCommand(T_NAV_vGridWaypoint); }

void T_NAV_GROUP_vWaypointCursorTo(U32) {
  const U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return;
  T_NAV_vCursorToWaypoint(u16Id);
  T_NAV_GROUP_vExitMainWindow();
  U32 u32View = 0;
  // The fetched view value is not used: the read decides whether the view is changed at all.
  if (!H_DATABASE_bFetchU32(FCID_CVEW, &u32View, nullptr, nullptr)) return;
  BOOLEAN bIce = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr)) bIce = FALSE;
  H_DATABASE_bUpdateValueU32(FCID_CVEW, bIce ? CHART_ICE_VIEW_PRIORITY : CHART_VIEW_PRIORITY, 2);
}

void T_NAV_GROUP_vTravelRouteForward(U32) { s_vTravel(FALSE); }

void T_NAV_GROUP_vTravelRouteReverse(U32) { s_vTravel(TRUE); }

void T_NAV_GROUP_vDupicateRoute(U32) { s_vClip(FALSE, false); }

void T_NAV_GROUP_vDupicateTrack(U32) { s_vClip(FALSE, false); }

void T_NAV_GROUP_vMoveGroup(U32) { s_vClip(TRUE, true); }

void T_NAV_GROUP_vMoveRoute(U32) { s_vClip(TRUE, true); }

void T_NAV_GROUP_vMoveTrack(U32) { s_vClip(TRUE, false); }
