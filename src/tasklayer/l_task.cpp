// Task slots over POSIX threads. Each of the 71 slots runs at most one thread at a time; the
// thread that initialised the layer is slot 72 and so is every thread that is not a task. Any
// thread calls these routines; the slot lock and condition serve the semaphore waits.
#include "tasklayer/l_task.h"

#include <errno.h>
#include <sched.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "system/lm_log.h"
#include "system/lm_options.h"
#include "system/l_utils.h"
#include "tasklayer/l_mutex.h"

namespace {

// Extra stack every task thread gets above its table size, and the host's floor (sanitizers and
// the font engine need far more than the board's sizes).
constexpr size_t TASK_STACK_EXTRA = 16384;
constexpr size_t TASK_STACK_MIN_HOST = 256 * 1024;

typedef struct tag_TASK_INFO {
  TASK_PARAM TaskParam;                 // priority field holds the platform priority
  std::atomic<pthread_t> ThreadID{0};   // 0 when no thread runs in the slot
  pthread_mutex_t TaskMutex;            // recursive; taken after any semaphore lock
  pthread_condattr_t TaskCondAttr;
  pthread_cond_t TaskCond;              // timed against the monotonic clock
  std::atomic<S32> active_count{0};
  std::atomic<S64> activ_ns{0};         // monotonic time of the last activation
  std::atomic<S64> accum_ns{0};         // active time accumulated
  bool bKickedOff = false;              // start handshake, guarded by s_kickOffMutex
  std::atomic<bool> bStopRequested{false};
  // The condition (and its mutex) a wait of the layer other than the slot's own waits on, so
  // that a stop request can wake it; the mutex is set before the condition and cleared after.
  std::atomic<pthread_mutex_t *> pWaitMutex{nullptr};
  std::atomic<pthread_cond_t *> pWaitCond{nullptr};
} TASK_INFO;

// How long L_TASK_Terminate waits for another task to stop.
constexpr S64 STOP_WAIT_NANOS = 2000000000LL;

TASK_INFO *s_tasks = nullptr;  // slots 1..72; index 0 unused
// Start handshake and end of a thread: a slot's bKickedOff and the clearing of its ThreadID
// are announced on s_kickOffCond.
pthread_mutex_t s_kickOffMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t s_kickOffCond = PTHREAD_COND_INITIALIZER;
thread_local TASK t_ownSlot = 0;  // the slot this thread was started in, 0 for other threads

S64 s_monotonicNanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<S64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool s_validSlot(TASK n) { return s_tasks != nullptr && n >= 1 && n <= MAIN_THREAD_TASK; }

TASK s_resolve(TASK n) { return n == 0 ? L_TASK_GetID(0) : n; }

// 100 - table priority, clamped to the default policy's range, or 0 when that policy has no
// priorities (always so on Linux, where every task thread runs time-shared).
int s_platformPriority(PRIORITY tablePriority) {
  const int max = sched_get_priority_max(SCHED_OTHER);
  if (max <= 0 || tablePriority >= 100) return 0;
  const int min = sched_get_priority_min(SCHED_OTHER);
  return std::clamp(100 - static_cast<int>(tablePriority), min, max - 1);
}

int s_applyScheduling(pthread_t thread, int platformPriority) {
  struct sched_param param {};
  param.sched_priority = platformPriority;
  return pthread_setschedparam(thread, platformPriority != 0 ? SCHED_FIFO : SCHED_OTHER, &param);
}

void s_activate(TASK_INFO &slot) {
  slot.active_count.fetch_add(1);
  slot.activ_ns.store(s_monotonicNanos());
}

void s_deactivate(TASK_INFO &slot) {
  slot.accum_ns.fetch_add(s_monotonicNanos() - slot.activ_ns.load());
  slot.active_count.fetch_sub(1);
}

// Empties slot n, if the calling thread is its thread, and tells whoever waits for its end.
void s_announceEnd(TASK n) {
  TASK_INFO &slot = s_tasks[n];
  pthread_mutex_lock(&s_kickOffMutex);
  if (pthread_equal(slot.ThreadID.load(), pthread_self())) {
    slot.ThreadID.store(0);
    slot.bStopRequested.store(false);
  }
  pthread_cond_broadcast(&s_kickOffCond);
  pthread_mutex_unlock(&s_kickOffMutex);
}

// A task thread's end is announced by this thread-local object's destructor, which runs at the
// thread's exit after its stack has been unwound: whoever waits for the end then finds every
// lock the task's objects held let go.
struct EndAnnouncer {
  TASK n = 0;
  bool bEnding = false;  // the thread is unwinding: its waits no longer end it
  ~EndAnnouncer() {
    if (n != 0) s_announceEnd(n);
  }
};
thread_local EndAnnouncer t_endAnnouncer;

// Ends the calling thread, which sits in slot n: the thread exits (its stack unwound), the slot
// empties and whoever waits for its end learns of it.
[[noreturn]] void s_endThread(TASK n) {
  if (s_validSlot(n)) {
    s_deactivate(s_tasks[n]);
    if (t_endAnnouncer.n != n) s_announceEnd(n);  // not a thread this layer started
  }
  t_endAnnouncer.bEnding = true;
  pthread_exit(nullptr);
}

// The calling thread's own slot when it is a task's thread, else 0.
TASK s_ownTask() {
  if (s_tasks == nullptr || t_ownSlot == 0 || !pthread_equal(s_tasks[t_ownSlot].ThreadID.load(), pthread_self()))
    return 0;
  return t_ownSlot;
}

// Wakes slot n's thread from whatever wait of the layer it is in: its own condition (semaphore
// waits, sleeps) and the condition it registered (mailbox and queue waits).
void s_wake(TASK_INFO &slot) {
  pthread_mutex_lock(&slot.TaskMutex);
  pthread_cond_broadcast(&slot.TaskCond);
  pthread_mutex_unlock(&slot.TaskMutex);
  pthread_cond_t *cond = slot.pWaitCond.load();
  pthread_mutex_t *mutex = slot.pWaitMutex.load();
  if (cond != nullptr && mutex != nullptr) {
    pthread_mutex_lock(mutex);
    pthread_cond_broadcast(cond);
    pthread_mutex_unlock(mutex);
  }
}

// Asks slot n's thread to stop, wakes it and waits for its end; see L_TASK_Terminate.
ERC s_stopOther(TASK_INFO &slot) {
  if (slot.ThreadID.load() == 0) return lsSUCCESS;
  slot.bStopRequested.store(true);
  s_wake(slot);
  // On the monotonic clock: a calendar clock set meanwhile (from a GPS fix) neither cuts the
  // wait short nor stretches it.
  const S64 at = s_monotonicNanos() + STOP_WAIT_NANOS;
  struct timespec deadline;
  deadline.tv_sec = static_cast<time_t>(at / 1000000000LL);
  deadline.tv_nsec = static_cast<long>(at % 1000000000LL);
  L_TASK_Deactivate();
  pthread_mutex_lock(&s_kickOffMutex);
  while (slot.ThreadID.load() != 0) {
    if (pthread_cond_clockwait(&s_kickOffCond, &s_kickOffMutex, CLOCK_MONOTONIC, &deadline) == ETIMEDOUT) break;
  }
  const bool ended = slot.ThreadID.load() == 0;
  pthread_mutex_unlock(&s_kickOffMutex);
  L_TASK_Activate();
  return ended ? lsSUCCESS : -lsTIMEOUT;
}

// First code of every task thread: settle identity and scheduling, release the starter, run.
void *s_kickOff(void *arg) {
  const TASK n = static_cast<TASK>(reinterpret_cast<intptr_t>(arg));
  TASK_INFO &slot = s_tasks[n];
  t_ownSlot = n;
  t_endAnnouncer.n = n;
  slot.ThreadID.store(pthread_self());
  s_activate(slot);
  if (slot.TaskParam.TParamPriority != 0) s_applyScheduling(pthread_self(), slot.TaskParam.TParamPriority);
  pthread_mutex_lock(&s_kickOffMutex);
  slot.bKickedOff = true;
  pthread_cond_broadcast(&s_kickOffCond);
  pthread_mutex_unlock(&s_kickOffMutex);
  slot.TaskParam.TParamStartFunction();
  // An entry routine returns when its task was asked to stop; the slot ends as if terminated.
  s_endThread(n);
}

void s_initSlot(TASK_INFO &slot) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&slot.TaskMutex, &attr);
  pthread_mutexattr_destroy(&attr);
  pthread_condattr_init(&slot.TaskCondAttr);
  pthread_condattr_setclock(&slot.TaskCondAttr, CLOCK_MONOTONIC);
  pthread_cond_init(&slot.TaskCond, &slot.TaskCondAttr);
}

ERC s_startThread(TASK n) {
  TASK_INFO &slot = s_tasks[n];
  if (slot.TaskParam.TParamStartFunction == nullptr) {
    log_me("task %s has no entry routine in this program", str_tasks[n]);
    return -lsTASK_PARAMS;
  }
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return -lsTASK_PARAMS;
  const size_t stack = std::max(slot.TaskParam.TParamStackSize + TASK_STACK_EXTRA, TASK_STACK_MIN_HOST);
  bool ok = pthread_attr_setstacksize(&attr, stack) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok && slot.TaskParam.TParamPriority != 0) {
    struct sched_param param {};
    param.sched_priority = slot.TaskParam.TParamPriority;
    ok = pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
         pthread_attr_setschedpolicy(&attr, SCHED_FIFO) == 0 &&
         pthread_attr_setschedparam(&attr, &param) == 0;
  }
  if (!ok) {
    pthread_attr_destroy(&attr);
    return -lsTASK_PARAMS;
  }
  TASK_INFO &caller = s_tasks[L_TASK_GetID(0)];
  pthread_mutex_lock(&s_kickOffMutex);
  slot.bKickedOff = false;
  slot.bStopRequested.store(false);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, s_kickOff, reinterpret_cast<void *>(static_cast<intptr_t>(n)));
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    pthread_mutex_unlock(&s_kickOffMutex);
    log_me("task %s not started: %s", str_tasks[n], strerror(rc));
    return -lsTASK_START;
  }
  slot.ThreadID.store(thread);
  pthread_setname_np(thread, str_tasks[n]);  // names above 15 characters are refused; no matter
  s_deactivate(caller);
  while (!slot.bKickedOff) pthread_cond_wait(&s_kickOffCond, &s_kickOffMutex);
  s_activate(caller);
  pthread_mutex_unlock(&s_kickOffMutex);
  return lsSUCCESS;
}

// A word of a platform lock's state, for the dump (glibc keeps the lock word first).
int s_lockWord(const pthread_mutex_t &mutex) { return mutex.__data.__lock; }

}  // namespace

ERC TASK_Init(void) {
  if (s_tasks != nullptr) {
    // A second start of the layer (a test program starts it for each test) measures the
    // slots' active time afresh; the slots and their threads stay.
    const S64 now = s_monotonicNanos();
    for (TASK n = 1; n <= MAIN_THREAD_TASK; ++n) {
      s_tasks[n].accum_ns.store(0);
      s_tasks[n].activ_ns.store(now);
    }
    return lsSUCCESS;
  }
  TASK_INFO *tasks = new TASK_INFO[MAIN_THREAD_TASK + 1];
  for (TASK n = 1; n <= MAIN_THREAD_TASK; ++n) {
    TASK_INFO &slot = tasks[n];
    if (n <= ntasks) slot.TaskParam = TaskParams[n];
    slot.TaskParam.TParamPriority = static_cast<PRIORITY>(s_platformPriority(slot.TaskParam.TParamPriority));
    s_initSlot(slot);
  }
  tasks[MAIN_THREAD_TASK].ThreadID.store(pthread_self());
  s_activate(tasks[MAIN_THREAD_TASK]);
  s_tasks = tasks;
  return lsSUCCESS;
}

ERC L_TASK_Start(TASK n) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  if (n <= ntasks && task_disabled[n - 1]) return lsSUCCESS;
  if (n == MAIN_THREAD_TASK) return -lsTASK_PARAMS;  // the main thread has no entry routine
  return s_startThread(n);
}

ERC L_TASK_Terminate(TASK n) {
  const TASK self = L_TASK_GetID(0);
  n = n == 0 ? self : n;
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  TASK_INFO &slot = s_tasks[n];
  if (pthread_equal(slot.ThreadID.load(), pthread_self()) || (n == self && n == MAIN_THREAD_TASK))
    s_endThread(n);
  return s_stopOther(slot);
}

BOOLEAN L_TASK_bStopRequested(void) {
  const TASK n = s_ownTask();
  return n != 0 && s_tasks[n].bStopRequested.load() ? TRUE : FALSE;
}

BOOLEAN L_TASK_bMustStop(void) {
  const TASK n = s_ownTask();
  if (n == 0 || n == MAIN_THREAD_TASK || t_endAnnouncer.bEnding || !s_tasks[n].bStopRequested.load()) return FALSE;
  return L_MUTEX_bOwnsAny(n) ? FALSE : TRUE;
}

int L_TASK_iWaitCondition(pthread_cond_t *cond, pthread_mutex_t *mutex, const struct timespec *deadline) {
  const TASK n = s_ownTask();
  if (n == 0) return deadline != nullptr ? pthread_cond_timedwait(cond, mutex, deadline) : pthread_cond_wait(cond, mutex);
  TASK_INFO &slot = s_tasks[n];
  // Registered before the request is looked at, so a request made meanwhile finds the wait and
  // wakes it under its mutex (which this thread holds until it waits).
  slot.pWaitMutex.store(mutex);
  slot.pWaitCond.store(cond);
  int rc = ECANCELED;
  if (!L_TASK_bMustStop())
    rc = deadline != nullptr ? pthread_cond_timedwait(cond, mutex, deadline) : pthread_cond_wait(cond, mutex);
  slot.pWaitCond.store(nullptr);
  slot.pWaitMutex.store(nullptr);
  return rc;
}

void L_TASK_vSleepUntil(const struct timespec *deadline) {
  const TASK n = s_ownTask();
  if (n == 0 || n == MAIN_THREAD_TASK) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, deadline, nullptr) == EINTR) {
    }
    return;
  }
  TASK_INFO &slot = s_tasks[n];
  bool stop = false;
  pthread_mutex_lock(&slot.TaskMutex);
  for (;;) {
    if (L_TASK_bMustStop()) {
      stop = true;
      break;
    }
    // Semaphore signals to this task wake the wait too; it goes on until the deadline.
    if (pthread_cond_timedwait(&slot.TaskCond, &slot.TaskMutex, deadline) == ETIMEDOUT) break;
  }
  pthread_mutex_unlock(&slot.TaskMutex);
  if (stop) L_TASK_Terminate(0);
}

TASK L_TASK_GetID(pthread_t thread) {
  if (s_tasks == nullptr) return MAIN_THREAD_TASK;
  if (thread == 0) {
    // A task's thread sets its slot first thing; any other thread, the main thread among
    // them, counts as the main thread's task, without a walk of the table.
    if (t_ownSlot != 0 && pthread_equal(s_tasks[t_ownSlot].ThreadID.load(), pthread_self())) return t_ownSlot;
    return MAIN_THREAD_TASK;
  }
  for (TASK n = 1; n <= MAIN_THREAD_TASK; ++n) {
    const pthread_t id = s_tasks[n].ThreadID.load();
    if (id != 0 && pthread_equal(id, thread)) return n;
  }
  return MAIN_THREAD_TASK;
}

S32 L_TASK_GetPriority(TASK n) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  return 100 - s_tasks[n].TaskParam.TParamPriority;
}

ERC L_TASK_SetPriority(TASK n, PRIORITY priority) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  TASK_INFO &slot = s_tasks[n];
  if (priority != 0) slot.TaskParam.TParamPriority = static_cast<PRIORITY>(s_platformPriority(priority));
  const pthread_t thread = slot.ThreadID.load();
  if (thread != 0 && s_applyScheduling(thread, slot.TaskParam.TParamPriority) != 0) return -lsTASK_PARAMS;
  return lsSUCCESS;
}

void L_TASK_Activate(void) {
  if (s_tasks != nullptr) s_activate(s_tasks[L_TASK_GetID(0)]);
}

void L_TASK_Deactivate(void) {
  if (s_tasks != nullptr) s_deactivate(s_tasks[L_TASK_GetID(0)]);
}

ERC L_TASK_LockMutex(TASK n) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  if (s_tasks[n].ThreadID.load() == 0) return lsSUCCESS;
  pthread_mutex_lock(&s_tasks[n].TaskMutex);
  return lsSUCCESS;
}

ERC L_TASK_UnlockMutex(TASK n) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  if (s_tasks[n].ThreadID.load() == 0) return lsSUCCESS;
  pthread_mutex_unlock(&s_tasks[n].TaskMutex);
  return lsSUCCESS;
}

ERC L_TASK_SignalConditional(TASK n) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  TASK_INFO &slot = s_tasks[n];
  if (slot.ThreadID.load() == 0) return lsSUCCESS;
  // Every thread outside the task table shares slot 72, so all its sleepers are woken; each
  // re-checks what it waits for. The lock is only passed through: a waiter checks its
  // semaphores under it before it sleeps, so once we hold it the waiter is either asleep or
  // will see the signal. Waking after the lock is released spares the woken thread a second
  // sleep on the lock (measured: the worst wake-up under load fell from several ms to the
  // scheduler's own).
  pthread_mutex_lock(&slot.TaskMutex);
  pthread_mutex_unlock(&slot.TaskMutex);
  pthread_cond_broadcast(&slot.TaskCond);
  return lsSUCCESS;
}

ERC L_TASK_WaitConditional(TASK n) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  L_TASK_Deactivate();
  pthread_cond_wait(&s_tasks[n].TaskCond, &s_tasks[n].TaskMutex);
  L_TASK_Activate();
  return lsSUCCESS;
}

ERC L_TASK_WaitConditionalTimed(TASK n, const struct timespec *deadline) {
  n = s_resolve(n);
  if (!s_validSlot(n)) return -lsTASK_INVALID;
  L_TASK_Deactivate();
  const int rc = pthread_cond_timedwait(&s_tasks[n].TaskCond, &s_tasks[n].TaskMutex, deadline);
  L_TASK_Activate();
  return rc == 0 ? lsSUCCESS : -lsTIMEOUT;
}

void L_TASK_Debug(void) {
  if (s_tasks == nullptr) return;
  const S64 now = s_monotonicNanos();
  S64 slotTime[MAIN_THREAD_TASK + 1] = {};
  S64 total = 0;
  for (TASK n = 1; n <= MAIN_THREAD_TASK; ++n) {
    const TASK_INFO &slot = s_tasks[n];
    slotTime[n] = slot.accum_ns.load();
    if (slot.active_count.load() > 0) slotTime[n] += now - slot.activ_ns.load();
    total += slotTime[n];
  }
  log_me("run time %d.%06d accumulated time %d.%06d", static_cast<int>(now / 1000000000),
         static_cast<int>(now % 1000000000 / 1000), static_cast<int>(total / 1000000000),
         static_cast<int>(total % 1000000000 / 1000));
  log_me("task information (%d total)", MAIN_THREAD_TASK);
  for (TASK n = 1; n <= MAIN_THREAD_TASK; ++n) {
    const TASK_INFO &slot = s_tasks[n];
    const int share = total == 0 ? -1 : static_cast<int>(slotTime[n] * 100 / total);
    log_me("  %02d %s: active %d time (%d%%) %d.%06d priority %d pthread ID #%d mutex.lock %d", n,
           str_tasks[n], slot.active_count.load(), share, static_cast<int>(slotTime[n] / 1000000000),
           static_cast<int>(slotTime[n] % 1000000000 / 1000), slot.TaskParam.TParamPriority,
           static_cast<int>(slot.ThreadID.load()), s_lockWord(slot.TaskMutex));
  }
}
