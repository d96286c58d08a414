// Handlers of the waypoint manager not built yet: each refuses with a bad click and a log line.
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "wptmgr/t_nav_group_handlers.h"

void T_NAV_GROUP_vNewGroup(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vNewWaypoint(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vNewRoute(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSearchByName(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSearchByDistance(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSearchByDate(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSearchByIcon(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSearchByIconCategory(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vEditGroup(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vRouteEditReorder(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vEditWaypoint(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSaveAsWaypoint(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vEditRoute(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSaveAsRoute(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vRouteInfo(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vEditTrack(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSaveAsTrack(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSearchJumpTo(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vSearchDeleteEX(U32) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vExitSearch(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vDiscardChangesConfirm(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vEditWaypointSettingsDiag(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vRouteEditChangeWaypointOrder(U16, BOOLEAN) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_NAV_GROUP_vGetRootPath(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}
