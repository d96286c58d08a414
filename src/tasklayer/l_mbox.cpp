// Mailboxes: priority-ordered lists of messages linked through their headers, never copied.
// Any thread sends; one task receives from each mailbox. Each list is guarded by the mailbox's
// recursive lock; the wake-up semaphore is signalled under it (mailbox lock, then semaphore
// lock, then task slot lock). A receiver waiting in the box is woken after the lock is let go.
#include "tasklayer/l_mbox.h"

#include <errno.h>
#include <pthread.h>

#include <atomic>

#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"

namespace {

typedef struct tag_MBOX_INFO {
  MSGHEADER *MboxHeadPtr;  // first message, none when empty
  SEMA MboxSemaphore;      // wake-up semaphore, 0 none
  pthread_mutex_t MboxMutex;
  pthread_condattr_t MboxCondAttr;
  pthread_cond_t MboxCond;  // monotonic clock; signalled when a message arrives in an empty box
  int MboxWaiters;          // receivers waiting on MboxCond
} MBOX_INFO;

MBOX_INFO s_mboxes[nmboxes + 1];
std::atomic<bool> s_bInit{false};
// Guards the acknowledgement field of messages on their way: a receiver's acknowledgement
// and a sender's withdrawal of it never cross (acknowledgement lock, then semaphore lock).
pthread_mutex_t s_ackMutex = PTHREAD_MUTEX_INITIALIZER;

bool s_valid(MBOX mbox) { return s_bInit.load() && mbox >= 1 && mbox <= nmboxes; }

bool s_validSema(SEMA sema) { return sema >= 0 && sema <= nsemas; }

// Inserts in priority order (equal priorities keep sending order); the mailbox lock is held.
// True when a receiver waits in the box for this message: the caller wakes it once the lock
// is let go (woken under it, the receiver would only sleep again on the lock).
bool s_insertLocked(MBOX_INFO &box, MSGHEADER *msg) {
  MSGHEADER *head = box.MboxHeadPtr;
  if (head == nullptr) {
    msg->MsgNext = nullptr;
    box.MboxHeadPtr = msg;
    if (box.MboxSemaphore != 0) L_SEMA_Signal(box.MboxSemaphore);
    return box.MboxWaiters > 0;
  }
  if (msg->MsgPriority < head->MsgPriority) {
    msg->MsgNext = head;
    box.MboxHeadPtr = msg;
    return false;
  }
  MSGHEADER *after = head;
  while (after->MsgNext != nullptr && after->MsgNext->MsgPriority <= msg->MsgPriority) after = after->MsgNext;
  msg->MsgNext = after->MsgNext;
  after->MsgNext = msg;
  return false;
}

MSGHEADER *s_popLocked(MBOX_INFO &box) {
  MSGHEADER *msg = box.MboxHeadPtr;
  if (msg != nullptr) {
    box.MboxHeadPtr = msg->MsgNext;
    msg->MsgNext = nullptr;
  }
  return msg;
}

// Receives, waiting until the deadline (none: without limit).
void *s_receiveWait(MBOX mbox, const struct timespec *deadline) {
  if (!s_valid(mbox)) return nullptr;
  MBOX_INFO &box = s_mboxes[mbox];
  pthread_mutex_lock(&box.MboxMutex);
  bool stop = false;
  if (box.MboxHeadPtr == nullptr) {
    L_TASK_Deactivate();
    ++box.MboxWaiters;
    while (box.MboxHeadPtr == nullptr) {
      const int rc = L_TASK_iWaitCondition(&box.MboxCond, &box.MboxMutex, deadline);
      stop = rc == ECANCELED;
      if (rc != 0) break;
    }
    --box.MboxWaiters;
    L_TASK_Activate();
  }
  MSGHEADER *msg = stop ? nullptr : s_popLocked(box);
  pthread_mutex_unlock(&box.MboxMutex);
  if (stop) L_TASK_Terminate(0);  // a task asked to stop ends here, the box's lock let go
  return msg;
}

// Sends with an acknowledgement and waits for it: without limit, or for limit ms.
ERC s_sendWait(MBOX mbox, void *msg, PRIORITY priority, SEMA ack, const TICKS *limit) {
  // Without a valid semaphore of its own the sender could never learn of the answer.
  if (ack < 1 || ack > nsemas) return -lsSEMA_INVALID;
  L_SEMA_SetPending(ack);
  const ERC rc = L_MBOX_Send(mbox, msg, priority, ack);
  if (rc != lsSUCCESS) return rc;
  return limit == nullptr ? L_SEMA_Wait(ack) : L_SEMA_WaitTicks(ack, *limit);
}

}  // namespace

ERC MBOX_Init(void) {
  if (s_bInit.load()) return lsSUCCESS;
  for (MBOX mbox = 1; mbox <= nmboxes; ++mbox) {
    MBOX_INFO &box = s_mboxes[mbox];
    box.MboxHeadPtr = nullptr;
    box.MboxSemaphore = 0;
    box.MboxWaiters = 0;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&box.MboxMutex, &attr);
    pthread_mutexattr_destroy(&attr);
    pthread_condattr_init(&box.MboxCondAttr);
    pthread_condattr_setclock(&box.MboxCondAttr, CLOCK_MONOTONIC);
    pthread_cond_init(&box.MboxCond, &box.MboxCondAttr);
  }
  s_bInit.store(true);
  return lsSUCCESS;
}

ERC L_MBOX_Send(MBOX mbox, void *msg, PRIORITY priority, SEMA ack) {
  if (!s_valid(mbox)) return -lsMBOX_INVALID;
  if (msg == nullptr) return -lsMBOX_INVALID;
  MSGHEADER *header = static_cast<MSGHEADER *>(msg);
  header->sema = ack;
  header->MsgPriority = priority;
  header->task = L_TASK_GetID(0);
  MBOX_INFO &box = s_mboxes[mbox];
  pthread_mutex_lock(&box.MboxMutex);
  const bool wake = s_insertLocked(box, header);
  pthread_mutex_unlock(&box.MboxMutex);
  // The message is in the list and the waiter counted under the lock: a receiver that
  // counted itself waits on the condition by now (the wait lets the lock go only once it is
  // registered), so this wake-up reaches it; one that came later found the message.
  if (wake) pthread_cond_broadcast(&box.MboxCond);
  return lsSUCCESS;
}

ERC L_MBOX_SendWait(MBOX mbox, void *msg, PRIORITY priority, SEMA ack) {
  return s_sendWait(mbox, msg, priority, ack, nullptr);
}

ERC L_MBOX_SendWaitTicks(MBOX mbox, void *msg, PRIORITY priority, SEMA ack, TICKS ticks) {
  return s_sendWait(mbox, msg, priority, ack, &ticks);
}

ERC L_MBOX_SendWaitSeconds(MBOX mbox, void *msg, PRIORITY priority, SEMA ack, U32 seconds) {
  const TICKS ticks = seconds >= 0xFFFFFFFFu / 1000 ? 0xFFFFFFFFu : seconds * 1000;
  return s_sendWait(mbox, msg, priority, ack, &ticks);
}

void *L_MBOX_Receive(MBOX mbox) {
  if (!s_valid(mbox)) return nullptr;
  MBOX_INFO &box = s_mboxes[mbox];
  pthread_mutex_lock(&box.MboxMutex);
  MSGHEADER *msg = s_popLocked(box);
  pthread_mutex_unlock(&box.MboxMutex);
  return msg;
}

void *L_MBOX_ReceiveWait(MBOX mbox) { return s_receiveWait(mbox, nullptr); }

void *L_MBOX_ReceiveWaitTicks(MBOX mbox, TICKS ticks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, ticks);
  return s_receiveWait(mbox, &deadline);
}

void *L_MBOX_ReceiveWaitSeconds(MBOX mbox, U32 seconds) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, seconds);
  return s_receiveWait(mbox, &deadline);
}

BOOLEAN L_MBOX_bAcknowledge(void *msg) {
  if (msg == nullptr) return FALSE;
  MSGHEADER *header = static_cast<MSGHEADER *>(msg);
  pthread_mutex_lock(&s_ackMutex);
  const SEMA ack = header->sema;
  header->sema = 0;
  if (ack != 0) L_SEMA_Signal(ack);
  pthread_mutex_unlock(&s_ackMutex);
  return ack != 0 ? TRUE : FALSE;
}

ERC L_MBOX_AckMessage(void *msg) {
  if (msg == nullptr) return -lsMBOX_INVALID;
  L_MBOX_bAcknowledge(msg);
  return lsSUCCESS;
}

BOOLEAN L_MBOX_bWithdrawAck(void *msg) {
  if (msg == nullptr) return FALSE;
  MSGHEADER *header = static_cast<MSGHEADER *>(msg);
  pthread_mutex_lock(&s_ackMutex);
  const bool bPending = header->sema != 0;
  header->sema = 0;
  pthread_mutex_unlock(&s_ackMutex);
  return bPending ? TRUE : FALSE;
}

ERC L_MBOX_DefineSema(MBOX mbox, SEMA sema) {
  if (!s_valid(mbox)) return -lsMBOX_INVALID;
  if (!s_validSema(sema)) return -lsSEMA_INVALID;
  MBOX_INFO &box = s_mboxes[mbox];
  pthread_mutex_lock(&box.MboxMutex);
  box.MboxSemaphore = sema;
  pthread_mutex_unlock(&box.MboxMutex);
  return lsSUCCESS;
}

void L_MBOX_Debug(void) {
  log_me("mbox information (%d total)", nmboxes);
  if (!s_bInit.load()) return;
  for (MBOX mbox = 1; mbox <= nmboxes; ++mbox) {
    MBOX_INFO &box = s_mboxes[mbox];
    const int lockWord = box.MboxMutex.__data.__lock;
    pthread_mutex_lock(&box.MboxMutex);
    log_me("  %02d %s: sema #%d (%s) mutex.lock %d", mbox, str_mailboxes[mbox], box.MboxSemaphore,
           str_semaphores[box.MboxSemaphore], lockWord);
    int place = 1;
    for (const MSGHEADER *msg = box.MboxHeadPtr; msg != nullptr; msg = msg->MsgNext, ++place) {
      const bool semaKnown = msg->sema >= 0 && msg->sema <= nsemas;
      const bool taskKnown = msg->task >= 0 && msg->task <= MAIN_THREAD_TASK;
      log_me("    msg #%d: sema %d (%s) priority %d task %d (%s)", place, msg->sema,
             semaKnown ? str_semaphores[msg->sema] : "INVALID", msg->MsgPriority, msg->task,
             taskKnown ? str_tasks[msg->task] : "INVALID");
    }
    pthread_mutex_unlock(&box.MboxMutex);
  }
}
