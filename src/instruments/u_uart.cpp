// Requests to the UART task, callable from any task: the message functions post to the UART
// task's mailbox, and the transmit call fills a port's transmit queue on the caller's thread.
#include "instruments/u_uart.h"

#include "instruments/t_uart.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"

namespace {

// The UART task's mailbox from TURT; FALSE when the item is absent or not valid.
bool s_bUartMailbox(MBOX* pMbox) {
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_TURT, &u32Mbox, &bValid, nullptr) || !bValid) return false;
  *pMbox = static_cast<MBOX>(u32Mbox);
  return true;
}

// Allocates a zeroed message of type T with command cmd and posts it once filled by fill.
template <typename T, typename Fill>
BOOLEAN s_bPost(U8 u8Port, CMD_ID cmd, Fill fill) {
  MBOX mbox = 0;
  if (u8Port >= UART_PORT_COUNT || !s_bUartMailbox(&mbox)) return FALSE;
  auto* pMsg = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  pMsg->Header.Cmd = cmd;
  fill(pMsg);
  L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0);
  return TRUE;
}

}  // namespace

BOOLEAN U_UART_bRegisterForChannel(U8 u8Port, BYTE byteMatchChar, SEMA semaphore) {
  return s_bPost<MSG_CAPTURE_CHANNEL>(u8Port, CMD_ID_CAPTURE_CHANNEL, [&](MSG_CAPTURE_CHANNEL* p) {
    p->uart = u8Port;
    p->byteMatchCharacter = byteMatchChar;
    p->semaphore = semaphore;
  });
}

BOOLEAN U_UART_bAllocateChannel(U8 u8Port) { return U_UART_bRegisterForChannel(u8Port, 0, UART_PLAIN_CAPTURE); }

BOOLEAN U_UART_bReleaseChannel(U8 u8Port, BOOLEAN bForce4800) {
  return s_bPost<MSG_DISCONNECT>(u8Port, CMD_ID_DISCONNECT, [&](MSG_DISCONNECT* p) {
    p->channel = u8Port;
    p->flag = bForce4800;
  });
}

BOOLEAN U_UART_bChangeBaudRate(U8 u8Port, U32 u32BaudRate) {
  return s_bPost<MSG_CHANGE_BAUD_RATE>(u8Port, CMD_ID_CHANGE_BAUD_RATE, [&](MSG_CHANGE_BAUD_RATE* p) {
    p->baud_rate = u32BaudRate;
    p->uart = u8Port;
  });
}

BOOLEAN U_UART_bTransmitData(U8 u8Port, const char* pcData, int nSize) {
  const S32 queue = T_UART_nGetQueue(u8Port, TRUE);
  if (queue < 0) return FALSE;
  if (nSize <= 0 || pcData == nullptr) return TRUE;
  const bool bUartTask = L_TASK_GetID(0) == UARTTASK;
  // Lend a less urgent caller the UART task's urgency while it fills the queue (no effect
  // where the platform has no task priorities).
  const S32 remembered = L_TASK_GetPriority(0);
  const S32 uartPriority = L_TASK_GetPriority(UARTTASK);
  const bool bRaised = remembered > uartPriority;
  if (bRaised) L_TASK_SetPriority(0, static_cast<PRIORITY>(uartPriority - 1));
  for (int i = 0; i < nSize; ++i) {
    const U8 c = static_cast<U8>(pcData[i]);
    if (!bUartTask) {
      L_QUEUE_PutWait(queue, &c);  // the UART task empties the queue and wakes this put
      continue;
    }
    // The UART task itself would wait for itself: it pumps the port to make room.
    while (L_QUEUE_Put(queue, &c) == -lsQUEUE_FULL) T_UART_vHandleTransmit(u8Port);
  }
  if (bRaised) L_TASK_SetPriority(0, static_cast<PRIORITY>(remembered));
  return TRUE;
}
