// Handlers of the waypoint manager not built yet: each refuses with a bad click and a log line.
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "wptmgr/t_nav_group_handlers.h"

void T_NAV_GROUP_vDiscardChangesConfirm(void) {
  log_me("%s: not available\n", __func__);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}
