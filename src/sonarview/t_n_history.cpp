// Sonar history task (task 30). Least body until the sonar views are built: it publishes its
// mailbox item 'TSMG' (the ping task waits for it before pinging), tells waiters that its
// (absent) history bitmaps exist, and releases every message it receives. No sonar view is
// registered in this build yet, so no pane shows Flankview or Plumbview, owns a sonar cursor or
// has a zoom window open, and no lower range is displayed.
#include "sonarview/t_n_history.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

void T_N_HISTORY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_N_HISTORY_vMain", static_cast<long>(syscall(SYS_gettid)));
  H_DATABASE_bUpdateEverythingU32(FCID_TSMG, M_HISTORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  for (;;) {
    void* pv = L_MBOX_ReceiveWait(M_HISTORY);
    if (pv == nullptr) continue;
    const BOOLEAN bShutdown = static_cast<GENERIC_MESSAGE*>(pv)->Cmd == CMD_ID_SHUTDOWN ? TRUE : FALSE;
    H_MEMORY_vDumpMail(pv);
    if (bShutdown) return;
  }
}

BOOLEAN T_N_HISTORY_bInFlankviewView(void) { return FALSE; }

BOOLEAN T_N_HISTORY_bInPlumbviewView(void) { return FALSE; }

BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID, S32) { return FALSE; }

BOOLEAN T_N_HISTORY_bDrawPvZoomWindow(BITMAP*, struct tag_WINDOW_SPECIFICATION*, S32* ps32ZoomFactor,
                                      S32* ps32TopOffset) {
  if (ps32ZoomFactor != nullptr) *ps32ZoomFactor = 0;
  if (ps32TopOffset != nullptr) *ps32TopOffset = 0;
  return FALSE;
}

float T_N_HISTORY_fGetLowerRangeForDisplay(void) { return 0.0f; }
