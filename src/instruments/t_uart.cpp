// UART task (task 2): stands between the serial driver and every other task. It pumps received
// characters into each port's receive queue and each port's transmit queue into the driver, and
// decides who owns a port: a free port belongs to the task whose registered character starts a
// line. Runs on its own thread; the port table is touched only there, except the owner word,
// which T_UART_bChannelIsOwned reads from any thread.
#include "instruments/t_uart.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "drivers/dd_uart.h"
#include "drivers/h_uart.h"
#include "instruments/u_uart.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/message.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"

namespace {

// One registration: when a line on the free port begins with cTriggerCharacter, semaNotify is
// signalled and taskOwner gets the port. Allocated from the partitions, newest first.
typedef struct tag_CONDITIONAL_CHANNEL_LOCK {
  tag_CONDITIONAL_CHANNEL_LOCK* pNext;
  BYTE cTriggerCharacter;
  SEMA semaNotify;
  TASK taskOwner;
} CONDITIONAL_CHANNEL_LOCK;

typedef struct tag_CHANNEL_CONTROL {
  std::atomic<TASK> taskOwner;  // 0 = free
  U32 u32CharacterTime;         // us per 10-bit character at the current rate
  U32 u32CurrentBaudrate;
  CONDITIONAL_CHANNEL_LOCK* pConditionalList;
  BOOLEAN bFindInitialCR;  // drop everything up to and including the next CR or LF
  BOOLEAN bLastCharCR;     // the next character starts a line
  const BOOLEAN bHalfDuplex;
  const U32 u32InitialBaudRate;
  const QUEUE queueTransmit;
  const QUEUE queueReceive;
  const SEMA semaTransmit;
  const SEMA semaReceive;
} CHANNEL_CONTROL;

constexpr U32 kInitPeriodTicks = 800;
constexpr U32 kReleaseBaudRate = 4800;
constexpr U32 kFineTickMicroseconds = 200;
// Bytes taken from a transmit queue for one device write.
constexpr size_t kTransmitRun = 1024;

CHANNEL_CONTROL s_sControl[UART_PORT_COUNT] = {
    {{0}, 0, 4800, nullptr, TRUE, FALSE, FALSE, 4800, Q_TRANSMIT_UART0, Q_RECEIVE_UART0, SEMA_QUEUE_TX0,
     SEMA_QUEUE_RX0},
    {{0}, 0, 38400, nullptr, TRUE, FALSE, FALSE, 38400, Q_TRANSMIT_UART1, Q_RECEIVE_UART1, SEMA_QUEUE_TX1,
     SEMA_QUEUE_RX1},
    {{0}, 0, 38400, nullptr, TRUE, FALSE, FALSE, 38400, Q_TRANSMIT_UART2, Q_RECEIVE_UART2, SEMA_QUEUE_TX2,
     SEMA_QUEUE_RX2},
};

BOOLEAN s_bInitPeriod = TRUE;
TIMER_INFO* s_pInitTimer = nullptr;
BOOLEAN s_bShutdown = FALSE;

// The loop's wait list; the task layer returns the member signalled longest ago.
constexpr SEMA s_aWaitList[] = {SEMA_RECEIVE_RDY_UART0,  SEMA_RECEIVE_RDY_UART1,  SEMA_TRANSMIT_RDY_UART0,
                                SEMA_TRANSMIT_RDY_UART1, SEMA_QUEUE_TX0,          SEMA_QUEUE_TX1,
                                SEMA_HDTX0_COMPLETE,     SEMA_HDTX1_COMPLETE,     SEMA_FINE_TIMER0,
                                SEMA_FINE_TIMER1,        SEMA_MBOX_COM1A,         SEMA_RECEIVE_ERROR,
                                SEMA_RECEIVE_RDY_UART2,  SEMA_TRANSMIT_RDY_UART2, SEMA_QUEUE_TX2,
                                SEMA_HDTX2_COMPLETE,     SEMA_FINE_TIMER2,        SEMA_UART1_RECEIVE_ERROR,
                                SEMA_UART2_RECEIVE_ERROR, SEMA_TIMER_UART_INIT,   0};

constexpr std::array<SEMA, UART_PORT_COUNT> s_aTransmitReady = {SEMA_TRANSMIT_RDY_UART0, SEMA_TRANSMIT_RDY_UART1,
                                                               SEMA_TRANSMIT_RDY_UART2};
constexpr std::array<SEMA, UART_PORT_COUNT> s_aReceiveReady = {SEMA_RECEIVE_RDY_UART0, SEMA_RECEIVE_RDY_UART1,
                                                              SEMA_RECEIVE_RDY_UART2};
constexpr std::array<SEMA, UART_PORT_COUNT> s_aReceiveError = {SEMA_RECEIVE_ERROR, SEMA_UART1_RECEIVE_ERROR,
                                                              SEMA_UART2_RECEIVE_ERROR};
constexpr std::array<SEMA, UART_PORT_COUNT> s_aTransmitQueue = {SEMA_QUEUE_TX0, SEMA_QUEUE_TX1, SEMA_QUEUE_TX2};
constexpr std::array<SEMA, UART_PORT_COUNT> s_aFineTimer = {SEMA_FINE_TIMER0, SEMA_FINE_TIMER1, SEMA_FINE_TIMER2};
constexpr std::array<SEMA, UART_PORT_COUNT> s_aTransmitComplete = {SEMA_HDTX0_COMPLETE, SEMA_HDTX1_COMPLETE,
                                                                  SEMA_HDTX2_COMPLETE};

// The port whose semaphore in list is s, or -1.
int s_nPortOf(const std::array<SEMA, UART_PORT_COUNT>& list, SEMA s) {
  for (U8 port = 0; port < UART_PORT_COUNT; ++port) {
    if (list[port] == s) return port;
  }
  return -1;
}

bool s_bIsLineEnd(U8 c) { return c == '\r' || c == '\n'; }

// A full receive queue whose owner is only behind gets a short wait for room: a line paces its
// characters, but a block can arrive in one piece (on the host a pseudo-terminal delivers a whole
// XMODEM block at once), and a lost character costs the transfer a resend or more. An owner that
// stops reading loses characters without further waits until it takes one again.
constexpr TICKS kReceiveRoomWait = 250;
BOOLEAN s_abReceiveOverflow[UART_PORT_COUNT] = {FALSE, FALSE, FALSE};

void s_vPutReceived(CHANNEL_CONTROL& ctl, U8 c) {
  BOOLEAN& bOverflow = s_abReceiveOverflow[&ctl - s_sControl];
  const U16 element = c;
  if (L_QUEUE_Put(ctl.queueReceive, &element) == 0) {
    bOverflow = FALSE;
  } else if (!bOverflow && L_QUEUE_PutWaitTicks(ctl.queueReceive, &element, kReceiveRoomWait) != 0) {
    bOverflow = TRUE;  // the character is lost
  }
}

void s_vPurgeQueues(const CHANNEL_CONTROL& ctl) {
  L_QUEUE_Purge(ctl.queueReceive);
  L_QUEUE_Purge(ctl.queueTransmit);
}

// Fine-timer routines take no argument: one per port.
void s_vTurnAround0(void) { T_UART_vHandleLineTurnAround(0); }
void s_vTurnAround1(void) { T_UART_vHandleLineTurnAround(1); }
void s_vTurnAround2(void) { T_UART_vHandleLineTurnAround(2); }
constexpr FINE_TIMER_FN s_apfnTurnAround[UART_PORT_COUNT] = {s_vTurnAround0, s_vTurnAround1, s_vTurnAround2};

// Arms the port's fine timer for the characters still to go (200 us fine ticks).
void T_UART_vSetFineTimer(U8 port) {
  const CHANNEL_CONTROL& ctl = s_sControl[port];
  const S32 queued = L_QUEUE_Inquire(ctl.queueTransmit);
  const U32 count = static_cast<U32>(queued > 0 ? queued : 0) + DD_UART_u32FetchTxCount(port);
  H_TICK_vSetFineTimer(port, ctl.u32CharacterTime * count / kFineTickMicroseconds + 1, s_apfnTurnAround[port]);
}

void s_vSetUpPort(U8 port, U32 baud) {
  CHANNEL_CONTROL& ctl = s_sControl[port];
  ctl.u32CharacterTime = H_UART_u32Setup(port, baud, ctl.bHalfDuplex);
  if (!ctl.bHalfDuplex) H_UART_vSetMode(port, UART_FULL_DUPLEX);
  s_vPurgeQueues(ctl);
  ctl.bFindInitialCR = TRUE;
}

// Receive-error recovery: the port is set up again at its current rate; the owner keeps it.
void T_UART_vProcessError(U8 port) {
  if (DD_UART_u8GetRxStatus() == 0) return;
  CHANNEL_CONTROL& ctl = s_sControl[port];
  s_vSetUpPort(port, ctl.u32CurrentBaudrate);
  ctl.bLastCharCR = FALSE;
}

// Hands the free port to the newest registration of c; FALSE when none matches.
bool s_bMatchTrigger(CHANNEL_CONTROL& ctl, U8 c) {
  for (CONDITIONAL_CHANNEL_LOCK* p = ctl.pConditionalList; p != nullptr; p = p->pNext) {
    if (p->cTriggerCharacter != c) continue;
    L_SEMA_Signal(p->semaNotify);
    s_vPutReceived(ctl, c);
    ctl.taskOwner.store(p->taskOwner);
    return true;
  }
  return false;
}

void T_UART_vHandleChannelCapture(MSG_CAPTURE_CHANNEL* pMsg) {
  pMsg->flag = FALSE;
  if (pMsg->uart >= UART_PORT_COUNT) return;
  CHANNEL_CONTROL& ctl = s_sControl[pMsg->uart];
  const TASK sender = pMsg->Header.msghdr.task;
  const TASK owner = ctl.taskOwner.load();
  const bool bHasRegistrations = ctl.pConditionalList != nullptr;
  bool bGrant = false;
  if (pMsg->semaphore == UART_PLAIN_CAPTURE) {
    bGrant = owner == 0 || (owner == sender && !bHasRegistrations);
  } else if (pMsg->semaphore == UART_FORCED_CAPTURE) {
    bGrant = true;
  } else {
    if (owner != 0 && !bHasRegistrations) return;
    auto* pLock = static_cast<CONDITIONAL_CHANNEL_LOCK*>(H_MEMORY_pvMalloc(sizeof(CONDITIONAL_CHANNEL_LOCK)));
    *pLock = {ctl.pConditionalList, pMsg->byteMatchCharacter, pMsg->semaphore, sender};
    ctl.pConditionalList = pLock;
    pMsg->flag = TRUE;
    return;
  }
  if (!bGrant) return;
  ctl.taskOwner.store(sender);
  ctl.bFindInitialCR = FALSE;
  pMsg->flag = TRUE;
}

void T_UART_vHandleBaudRateChange(MSG_CHANGE_BAUD_RATE* pMsg) {
  pMsg->flag = FALSE;
  if (pMsg->uart >= UART_PORT_COUNT) return;
  CHANNEL_CONTROL& ctl = s_sControl[pMsg->uart];
  const TASK owner = ctl.taskOwner.load();
  if (owner != 0 && owner != pMsg->Header.msghdr.task) return;
  pMsg->flag = TRUE;
  if (pMsg->baud_rate == ctl.u32CurrentBaudrate) return;
  // The driver leaves the device as it was for a rate it does not know; the table still
  // records the rate asked for.
  ctl.u32CurrentBaudrate = pMsg->baud_rate;
  ctl.u32CharacterTime = H_UART_u32SetBaudRate(pMsg->uart, pMsg->baud_rate);
}

void T_UART_vDisconnectChannel(const MSG_DISCONNECT* pMsg) {
  if (pMsg->channel >= UART_PORT_COUNT) return;
  CHANNEL_CONTROL& ctl = s_sControl[pMsg->channel];
  if (ctl.taskOwner.load() != pMsg->Header.msghdr.task) return;
  const U32 rate = pMsg->flag ? kReleaseBaudRate : ctl.u32InitialBaudRate;
  ctl.u32CurrentBaudrate = rate;
  ctl.taskOwner.store(0);
  ctl.u32CharacterTime = H_UART_u32SetBaudRate(pMsg->channel, rate);
  ctl.bFindInitialCR = TRUE;
  ctl.bLastCharCR = FALSE;
}

void T_UART_vHandleShutdown(void) {
  for (U8 port = 0; port < UART_PORT_COUNT; ++port) {
    CHANNEL_CONTROL& ctl = s_sControl[port];
    H_TICK_vSetFineTimer(port, 0, nullptr);
    H_UART_vShutdown(port);
    ctl.taskOwner.store(0);
    while (CONDITIONAL_CHANNEL_LOCK* p = ctl.pConditionalList) {
      ctl.pConditionalList = p->pNext;
      H_MEMORY_vFree(p);
    }
  }
  s_bShutdown = TRUE;
}

void s_vDrainMailbox(void) {
  while (void* pvMsg = L_MBOX_Receive(M_COM1A)) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(pvMsg);
    switch (pMsg->Cmd) {
      case CMD_ID_CAPTURE_CHANNEL: T_UART_vHandleChannelCapture(static_cast<MSG_CAPTURE_CHANNEL*>(pvMsg)); break;
      case CMD_ID_CHANGE_BAUD_RATE: T_UART_vHandleBaudRateChange(static_cast<MSG_CHANGE_BAUD_RATE*>(pvMsg)); break;
      case CMD_ID_DISCONNECT: T_UART_vDisconnectChannel(static_cast<MSG_DISCONNECT*>(pvMsg)); break;
      case CMD_ID_SHUTDOWN: T_UART_vHandleShutdown(); break;
      default: break;
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

void s_vEndInitPeriod(void) {
  s_bInitPeriod = FALSE;
  if (s_pInitTimer != nullptr) {
    L_TIMER_Stop(s_pInitTimer);
    L_TIMER_Release(s_pInitTimer);
    s_pInitTimer = nullptr;
  }
}

// The task's state as at load: every port free at its initial rate, nothing registered, the
// start-up period ahead. A start of the task begins from it (tests start the task many times
// in one process).
void s_vResetState(void) {
  for (CHANNEL_CONTROL& ctl : s_sControl) {
    ctl.taskOwner.store(0);
    ctl.u32CharacterTime = 0;
    ctl.u32CurrentBaudrate = ctl.u32InitialBaudRate;
    while (CONDITIONAL_CHANNEL_LOCK* p = ctl.pConditionalList) {
      ctl.pConditionalList = p->pNext;
      H_MEMORY_vFree(p);
    }
    ctl.bFindInitialCR = TRUE;
    ctl.bLastCharCR = FALSE;
  }
  for (BOOLEAN& bOverflow : s_abReceiveOverflow) bOverflow = FALSE;
  s_bInitPeriod = TRUE;
  s_pInitTimer = nullptr;  // its timer went with the task that started it
  s_bShutdown = FALSE;
}

void T_UART_vInit(void) {
  s_vResetState();
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  if (H_DATABASE_bUpdateEverythingU32(FCID_TURT, M_COM1A, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the UART Task Mailbox");
    U_RESET_vReset(FALSE, FALSE);
  }
  for (U8 port = 0; port < UART_PORT_COUNT; ++port) {
    CHANNEL_CONTROL& ctl = s_sControl[port];
    L_QUEUE_DefineSema(ctl.queueTransmit, ctl.semaTransmit, QNE);
    L_QUEUE_DefineSema(ctl.queueReceive, ctl.semaReceive, QNE);
    s_vSetUpPort(port, ctl.u32InitialBaudRate);
  }
  s_pInitTimer = L_TIMER_Start(nullptr, kInitPeriodTicks, 0, SEMA_TIMER_UART_INIT);
  if (s_pInitTimer == nullptr) {
    ERROR_error(__FILE__, __LINE__, "No TImers");
    U_RESET_vReset(FALSE, FALSE);
  }
}

}  // namespace

S32 T_UART_nGetQueue(U8 u8Channel, BOOLEAN bTxNotRx) {
  if (u8Channel >= UART_PORT_COUNT) return -1;
  return bTxNotRx ? s_sControl[u8Channel].queueTransmit : s_sControl[u8Channel].queueReceive;
}

BOOLEAN T_UART_bChannelIsOwned(U8 u8Channel) {
  if (u8Channel >= UART_PORT_COUNT) return FALSE;
  return s_sControl[u8Channel].taskOwner.load() != 0 ? TRUE : FALSE;
}

TASK T_UART_taskGetOwner(U8 u8Channel) {
  if (u8Channel >= UART_PORT_COUNT) return 0;
  return s_sControl[u8Channel].taskOwner.load();
}

void T_UART_vHandleTransmit(U8 u8Port) {
  if (u8Port >= UART_PORT_COUNT) return;
  CHANNEL_CONTROL& ctl = s_sControl[u8Port];
  if (s_bShutdown) {
    L_QUEUE_Purge(ctl.queueTransmit);
    L_QUEUE_Purge(ctl.queueReceive);
    return;
  }
  if (L_QUEUE_Inquire(ctl.queueTransmit) <= 0) return;
  if (ctl.bHalfDuplex) H_UART_vSetMode(u8Port, UART_HALF_DUPLEX_TRANSMIT);
  // The driver always has room: what the queue holds goes out in runs, one device write each,
  // rather than a write per byte (on the host each write is a system call and a terminal push).
  std::array<U8, kTransmitRun> au8Run;
  while (DD_UART_bTxBufferEmpty(u8Port)) {
    U32 u32Count = 0;
    while (u32Count < au8Run.size() && L_QUEUE_Get(ctl.queueTransmit, &au8Run[u32Count]) == 0) ++u32Count;
    if (u32Count == 0) return;
    H_UART_vPutChars(u8Port, au8Run.data(), u32Count);
  }
}

void T_UART_vHandleReceive(U8 u8Port) {
  if (u8Port >= UART_PORT_COUNT) return;
  CHANNEL_CONTROL& ctl = s_sControl[u8Port];
  if (s_bInitPeriod) {
    while (DD_UART_bRxCharAvail(u8Port)) H_UART_u16FetchRx(u8Port);
    return;
  }
  while (ctl.bFindInitialCR) {
    if (!DD_UART_bRxCharAvail(u8Port)) return;
    if (s_bIsLineEnd(static_cast<U8>(H_UART_u16FetchRx(u8Port)))) {
      ctl.bFindInitialCR = FALSE;
      ctl.bLastCharCR = TRUE;
    }
  }
  while (DD_UART_bRxCharAvail(u8Port)) {
    const U8 c = static_cast<U8>(H_UART_u16FetchRx(u8Port));
    if (ctl.taskOwner.load() != 0) {
      s_vPutReceived(ctl, c);
    } else if (ctl.bLastCharCR) {
      s_bMatchTrigger(ctl, c);
    }
    ctl.bLastCharCR = s_bIsLineEnd(c) ? TRUE : FALSE;
  }
}

void T_UART_vHandleLineTurnAround(U8 u8Port) {
  if (u8Port >= UART_PORT_COUNT) return;
  if (DD_UART_bIsTxShifterEmpty(u8Port) && L_QUEUE_Inquire(s_sControl[u8Port].queueTransmit) <= 0) {
    H_UART_vSetMode(u8Port, UART_HALF_DUPLEX_RECEIVE);
    return;
  }
  T_UART_vSetFineTimer(u8Port);
}

void T_UART_vMain(void) {
  T_UART_vInit();
  for (;;) {
    const SEMA s = L_SEMA_WaitMultiple(s_aWaitList);
    int port = -1;
    if ((port = s_nPortOf(s_aTransmitReady, s)) >= 0) {
      T_UART_vHandleTransmit(static_cast<U8>(port));
    } else if ((port = s_nPortOf(s_aTransmitQueue, s)) >= 0) {
      T_UART_vHandleTransmit(static_cast<U8>(port));
    } else if ((port = s_nPortOf(s_aReceiveReady, s)) >= 0) {
      T_UART_vHandleReceive(static_cast<U8>(port));
    } else if (s == SEMA_MBOX_COM1A) {
      s_vDrainMailbox();
    } else if ((port = s_nPortOf(s_aReceiveError, s)) >= 0) {
      T_UART_vProcessError(static_cast<U8>(port));
    } else if ((port = s_nPortOf(s_aFineTimer, s)) >= 0) {
      T_UART_vHandleLineTurnAround(static_cast<U8>(port));
    } else if ((port = s_nPortOf(s_aTransmitComplete, s)) >= 0) {
      T_UART_vSetFineTimer(static_cast<U8>(port));
    } else if (s == SEMA_TIMER_UART_INIT) {
      s_vEndInitPeriod();
    } else if (s < 0) {
      L_CLOCK_Sleep(10);  // never expected: the list is valid and only this task waits on it
    }
  }
}

void T_UART_vResetForTests(void) { s_vResetState(); }
