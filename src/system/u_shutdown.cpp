// Orderly shutdown, run on the caller's thread (the key task, or a task about to end the
// program): tells every task to shut down and lets the settings task save last.
#include "system/u_shutdown.h"

#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/message.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr TICKS ACK_WAIT_MS = 500;

BOOLEAN bListed(const FOURCHARID* pNoKill, FOURCHARID id) {
  for (const FOURCHARID* p = pNoKill; p != nullptr && *p != 0; ++p)
    if (*p == id) return TRUE;
  return FALSE;
}

// A fresh shutdown record for each task, so that a late acknowledgement of one task can
// never be mistaken for another's and no record is handed to two tasks.
MSG_SHUTDOWN* pNewMessage() {
  auto* pMsg = static_cast<MSG_SHUTDOWN*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_SHUTDOWN)));
  if (pMsg == nullptr) {
    ERROR_error("u_shutdown", 99, "Out of messages in shutdown");
    U_RESET_vReset(FALSE, FALSE);
  }
  pMsg->Cmd = CMD_ID_SHUTDOWN;
  return pMsg;
}

// Sends one record with acknowledgement 103 after withdrawing any stale signal of 103.
void vSend(MBOX mbox, MSG_SHUTDOWN* pMsg) {
  L_SEMA_SetPending(SEMA_SHUTDOWN_KEYB);
  L_MBOX_Send(mbox, pMsg, SHUTDOWN_PRIORITY, SEMA_SHUTDOWN_KEYB);
}

}  // namespace

void U_SHUTDOWN_vShutdown(const FOURCHARID* pNoKill) {
  BOOLEAN bSettingsFound = FALSE;
  MBOX mboxSettings = 0;
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'T';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    if (control.id == FCID_TNVR) {
      bSettingsFound = TRUE;
      mboxSettings = static_cast<MBOX>(control.data.u32Val);
      continue;
    }
    if (control.id == FCID_TKBD || bListed(pNoKill, control.id)) continue;
    MSG_SHUTDOWN* pMsg = pNewMessage();
    vSend(static_cast<MBOX>(control.data.u32Val), pMsg);
    if (L_SEMA_WaitTicks(SEMA_SHUTDOWN_KEYB, ACK_WAIT_MS) == 0) {
      H_MEMORY_vFree(pMsg);
    } else if (!L_MBOX_bWithdrawAck(pMsg)) {
      H_MEMORY_vFree(pMsg);  // acknowledged just after the wait; the next send drops the signal
    }
    // Withdrawn: the slow task frees the record when it gets to it, and its late
    // acknowledgement can never end a later wait early (the settings task's above all, whose
    // save would then be cut short by the caller's exit).
  }
  if (!bSettingsFound) return;
  MSG_SHUTDOWN* pMsg = pNewMessage();
  vSend(mboxSettings, pMsg);
  L_SEMA_Wait(SEMA_SHUTDOWN_KEYB);
  H_MEMORY_vFree(pMsg);
}
