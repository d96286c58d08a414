// Handlers of the waypoint manager not built yet: each refuses with a bad click and a log line.
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "wptmgr/t_nav_group_handlers.h"

void T_NAV_GROUP_vSelectMultipleAndDelete(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectMultipleAndExport(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectMultipleAndDuplicate(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectMultipleAndMove(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectMultipleAndShow(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectMultipleAndHide(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectAllAndDelete(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectAllAndExport(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectAllAndShow(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectAllAndHide(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSetAsDefaultGroup(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vAddRemoveGroup(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteGroupEX(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vMoveGroup(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteWaypointEX(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteAllInstancesWaypoint(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vCopyHighlightedItem(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vCutHighlightedItem(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vWaypointCursorTo(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vWaypointGoTo(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vWaypointTarget(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vWaypointGrid(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vTravelRouteForward(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vTravelRouteReverse(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vAddRemoveRoute(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteRouteEX(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteAllInstancesRoute(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDupicateRoute(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vMoveRoute(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteTrackEX(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteAllInstancesTrack(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDupicateTrack(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vMoveTrack(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vRouteEditDelete(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectItem(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDeleteSelectedItems(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vShareSelectedItems(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vNoShareSelectedItems(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vHideSelectedItems(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vShowSelectedItems(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectAllAndShare(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSelectAllAndLock(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vRemoveItemConfirm(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSetupMultipleSelectOptionsMenu(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vPasteSelectedItems(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

// A copy of the route's content in the region its not-shared bit names; until copies across
// regions are built, no copy is made.
U16 T_NAV_GROUP_u16CopyRouteContent(const ROUTE*) {
  log_me("%s: not available\n", __func__);
  return 0xFFFF;
}
