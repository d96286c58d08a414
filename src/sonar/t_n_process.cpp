// Processing task (task 11). Least body until the return processing is built: it publishes
// its mailbox item 'TSNR' and gives every descriptor it receives straight back to the pool
// (queue Q_PING), so the ping task keeps pinging; every message is released.
#include "sonar/t_n_process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "sonar/t_n_pingpool.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"

namespace {

void s_vGiveBack(GENERIC_MESSAGE* pMsg) {
  if (pMsg->Cmd != CMD_ID_SONAR_PROCESS_PING) return;
  PING_DESCRIPTOR* pPing = reinterpret_cast<PING_MESSAGE*>(pMsg)->pReturnDescriptor;
  if (pPing != nullptr && L_QUEUE_Put(Q_PING, &pPing) != 0) {
    ERROR_error(__FILE__, __LINE__, "Ping queue full");
    U_RESET_vReset(FALSE, FALSE);
  }
}

}  // namespace

void T_N_PROCESS_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_N_PROCESS_vMain", static_cast<long>(syscall(SYS_gettid)));
  H_DATABASE_bUpdateEverythingU32(FCID_TSNR, M_PROCESS, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  for (;;) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(L_MBOX_ReceiveWait(M_PROCESS));
    if (pMsg == nullptr) continue;
    const BOOLEAN bShutdown = pMsg->Cmd == CMD_ID_SHUTDOWN ? TRUE : FALSE;
    s_vGiveBack(pMsg);
    H_MEMORY_vDumpMail(pMsg);
    if (!bShutdown) continue;
    while (void* pv = L_MBOX_Receive(M_PROCESS)) {
      s_vGiveBack(static_cast<GENERIC_MESSAGE*>(pv));
      H_MEMORY_vDumpMail(pv);
    }
    return;
  }
}
