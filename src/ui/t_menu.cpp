// Menu task (task 15). Least body for the start-up: publishes its mailbox in TMNU and CMNU
// = NO_MENU, and releases every message it receives. The menu lists, navigation and keys
// replace it.
#include "ui/t_menu.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

static void s_vPublishItems() {
  if (H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Menu Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  H_DATABASE_bUpdateEverythingS32(FCID_CMNU, NO_MENU, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void T_MENU_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
  s_vPublishItems();
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_MENU, 0};
  for (;;) {
    L_SEMA_WaitMultiple(kWaitList);
    while (void* pMsg = L_MBOX_Receive(M_MENU)) H_MEMORY_vDumpMail(pMsg);
  }
}

U32 T_MENU_u32GetHotMenuView(void) { return 0; }

void T_MENU_vActivateQuickMenu(void) {}
