// Semaphores as event flags: signalled or not, at most one waiter, with the multiple wait that
// every task loop sleeps in. Any thread signals; the waiter sleeps on its own task slot's
// condition and is woken once the semaphore's lock is let go. Lock order: the semaphores'
// locks in list order, then the task slot's lock.
#include "tasklayer/l_sema.h"

#include <pthread.h>

#include <atomic>

#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_task.h"

namespace {

constexpr U8 SEMA_WAITED = 0x01;     // a task is registered as waiting
constexpr U8 SEMA_SIGNALLED = 0x02;  // signalled and not yet collected

typedef struct tag_SEMA_INFO {
  std::atomic<U8> u8SemaState{0};  // written under SemaMutex; read by the sleeping waiter
  TASK WaitingTaskID = 0;
  U64 u64FireTimestamp = 0;        // layer clock in ns at the last signal
  pthread_mutex_t SemaMutex = PTHREAD_MUTEX_INITIALIZER;
} SEMA_INFO;

SEMA_INFO s_semas[nsemas + 1];
std::atomic<bool> s_bInit{false};

bool s_valid(SEMA s) { return s_bInit.load() && s >= 1 && s <= nsemas; }

bool s_listed(const SEMA *members, int count, SEMA s) {
  for (int i = 0; i < count; ++i)
    if (members[i] == s) return true;
  return false;
}

// The valid members of a 0-terminated list, each once (a repeated member would be locked
// twice), at most nsemas of them.
int s_members(const SEMA *list, SEMA *out) {
  int count = 0;
  if (list == nullptr) return 0;
  for (; *list != 0 && count < nsemas; ++list)
    if (s_valid(*list) && !s_listed(out, count, *list)) out[count++] = *list;
  return count;
}

void s_lockAll(const SEMA *members, int count) {
  for (int i = 0; i < count; ++i) pthread_mutex_lock(&s_semas[members[i]].SemaMutex);
}

void s_unlockAll(const SEMA *members, int count) {
  for (int i = count - 1; i >= 0; --i) pthread_mutex_unlock(&s_semas[members[i]].SemaMutex);
}

bool s_anySignalled(const SEMA *members, int count) {
  for (int i = 0; i < count; ++i)
    if (s_semas[members[i]].u8SemaState.load() & SEMA_SIGNALLED) return true;
  return false;
}

// Caller holds the semaphore's lock. Sets the signal; *pWaiter is the task to wake (0 none),
// woken by the caller once the lock is let go.
ERC s_signalLocked(SEMA s, TASK *pWaiter) {
  SEMA_INFO &sema = s_semas[s];
  const U8 state = sema.u8SemaState.load();
  *pWaiter = 0;
  if (state & SEMA_SIGNALLED) return -lsSEMA_OVERRUN;
  sema.u64FireTimestamp = L_CLOCK_qwGetTimeInNans();
  sema.u8SemaState.store(state | SEMA_SIGNALLED);
  *pWaiter = sema.WaitingTaskID;
  return lsSUCCESS;
}

// Among the signalled members (locks held), the one signalled first; the front of the list on
// equal stamps. Collects its signal and returns its number; 0 when none is signalled (a signal
// seen without the locks can be set back to pending before it is collected).
SEMA s_collectEarliest(const SEMA *members, int count) {
  int best = -1;
  for (int i = 0; i < count; ++i) {
    const SEMA_INFO &sema = s_semas[members[i]];
    if (!(sema.u8SemaState.load() & SEMA_SIGNALLED)) continue;
    if (best < 0 || sema.u64FireTimestamp < s_semas[members[best]].u64FireTimestamp) best = i;
  }
  if (best < 0) return 0;
  SEMA_INFO &chosen = s_semas[members[best]];
  chosen.u8SemaState.store(chosen.u8SemaState.load() & ~SEMA_SIGNALLED);
  return members[best];
}

// The one wait behind every wait call: deadline none waits without limit.
S32 s_wait(const SEMA *list, const struct timespec *deadline) {
  SEMA members[nsemas];
  const int count = s_members(list, members);
  if (count == 0) return -lsSEMA_INVALID;
  const TASK self = L_TASK_GetID(0);

  s_lockAll(members, count);
  for (int i = 0; i < count; ++i) {
    if (s_semas[members[i]].WaitingTaskID != 0) {
      s_unlockAll(members, count);
      return -lsSEMA_WAIT_CONFLICT;
    }
  }
  for (int i = 0; i < count; ++i) {
    s_semas[members[i]].WaitingTaskID = self;
    s_semas[members[i]].u8SemaState.fetch_or(SEMA_WAITED);
  }
  // Holding the slot lock from here until the condition wait means no signal is missed.
  S32 result = L_TASK_LockMutex(self);
  s_unlockAll(members, count);

  // A stop request is looked at under the slot lock, the lock its wake-up is sent under.
  bool stop = false;
  for (;;) {
    while (result == 0 && !s_anySignalled(members, count)) {
      if (L_TASK_bMustStop()) {
        stop = true;
        break;
      }
      const ERC rc = deadline != nullptr ? L_TASK_WaitConditionalTimed(self, deadline) : L_TASK_WaitConditional(self);
      if (rc != lsSUCCESS && !s_anySignalled(members, count)) result = rc;
    }
    if (result != -lsTASK_INVALID) L_TASK_UnlockMutex(self);

    s_lockAll(members, count);
    if (result != 0 || stop) break;
    result = s_collectEarliest(members, count);
    if (result != 0) break;
    // The signal seen was set back to pending before it could be collected: wait on, taking
    // the slot lock before the members' locks are let go, as at the start.
    result = L_TASK_LockMutex(self);
    s_unlockAll(members, count);
  }
  for (int i = 0; i < count; ++i) {
    s_semas[members[i]].WaitingTaskID = 0;
    s_semas[members[i]].u8SemaState.fetch_and(static_cast<U8>(~SEMA_WAITED));
  }
  s_unlockAll(members, count);
  if (stop) L_TASK_Terminate(0);
  return result;
}

ERC s_waitOne(SEMA s, const struct timespec *deadline) {
  if (!s_valid(s)) return -lsSEMA_INVALID;
  const SEMA list[2] = {s, 0};
  const S32 result = s_wait(list, deadline);
  return result > 0 ? lsSUCCESS : result;
}

const char *s_stateName(U8 state) {
  static const char *const names[4] = {"pending", "waiting", "done", "reset"};
  return names[state & 3];
}

}  // namespace

ERC SEMA_Init(void) {
  for (SEMA s = 1; s <= nsemas; ++s) {
    s_semas[s].u8SemaState.store(0);
    s_semas[s].WaitingTaskID = 0;
    s_semas[s].u64FireTimestamp = 0;
  }
  s_bInit.store(true);
  return lsSUCCESS;
}

ERC L_SEMA_Signal(SEMA s) {
  if (!s_valid(s)) return -lsSEMA_INVALID;
  TASK waiter = 0;
  pthread_mutex_lock(&s_semas[s].SemaMutex);
  const ERC rc = s_signalLocked(s, &waiter);
  pthread_mutex_unlock(&s_semas[s].SemaMutex);
  // The waiter is woken after the semaphore's lock is let go, or it would wake only to sleep
  // on that lock (the wait takes it again to collect the signal). Nothing is missed: a
  // registered waiter holds its slot lock from before it let the semaphore's lock go until it
  // sleeps, and the wake-up passes through that lock. A waiter that has left meanwhile gets
  // one wake-up too many, which every wait on the slot looks past.
  if (waiter != 0) L_TASK_SignalConditional(waiter);
  return rc;
}

ERC L_SEMA_SignalMultiple(const SEMA *list) {
  SEMA members[nsemas];
  const int count = s_members(list, members);
  if (count == 0) return -lsSEMA_INVALID;
  for (int i = 0; i < count; ++i) L_SEMA_Signal(members[i]);
  return lsSUCCESS;
}

ERC L_SEMA_SetPending(SEMA s) {
  if (!s_valid(s)) return -lsSEMA_INVALID;
  SEMA_INFO &sema = s_semas[s];
  pthread_mutex_lock(&sema.SemaMutex);
  if (sema.WaitingTaskID == 0) sema.u8SemaState.store(0);
  pthread_mutex_unlock(&sema.SemaMutex);
  return lsSUCCESS;
}

ERC L_SEMA_SetPendingMultiple(const SEMA *list) {
  SEMA members[nsemas];
  const int count = s_members(list, members);
  if (count == 0) return -lsSEMA_INVALID;
  for (int i = 0; i < count; ++i) L_SEMA_SetPending(members[i]);
  return lsSUCCESS;
}

ERC L_SEMA_Wait(SEMA s) { return s_waitOne(s, nullptr); }

ERC L_SEMA_WaitTicks(SEMA s, TICKS ticks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, ticks);
  return s_waitOne(s, &deadline);
}

ERC L_SEMA_WaitSeconds(SEMA s, U32 seconds) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, seconds);
  return s_waitOne(s, &deadline);
}

S32 L_SEMA_WaitMultiple(const SEMA *list) { return s_wait(list, nullptr); }

S32 L_SEMA_GetWaitingTaskID(SEMA s) {
  if (!s_valid(s)) return -lsSEMA_INVALID;
  SEMA_INFO &sema = s_semas[s];
  pthread_mutex_lock(&sema.SemaMutex);
  const S32 result = sema.WaitingTaskID != 0                            ? sema.WaitingTaskID
                     : (sema.u8SemaState.load() & SEMA_SIGNALLED) != 0 ? -lsSEMA_DONE
                                                                       : -lsSEMA_PENDING;
  pthread_mutex_unlock(&sema.SemaMutex);
  return result;
}

void L_SEMA_Debug(void) {
  log_me("semaphore information (%d total)", nsemas);
  for (SEMA s = 1; s <= nsemas; ++s) {
    const SEMA_INFO &sema = s_semas[s];
    const TASK waiter = sema.WaitingTaskID;
    log_me("  %02d %s: %s task #%d (%s) fired at %lld mutex.lock %d", s, str_semaphores[s],
           s_stateName(sema.u8SemaState.load()), waiter, waiter >= 0 && waiter <= MAIN_THREAD_TASK ? str_tasks[waiter] : "INVALID",
           static_cast<long long>(sema.u64FireTimestamp), sema.SemaMutex.__data.__lock);
  }
}
