// Timers: 75 POSIX timers whose expiry signals (SIGUSR1) are turned into semaphore signals on
// the "timer" service thread. The signal handler only counts and writes the timer's index into
// a pipe; the timer thread reads the pipe and signals semaphores. Timers are started, stopped
// and released by their owner task; allocation is serialised by TimerMutex.
#include "tasklayer/l_timer.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "system/l_utils.h"
#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"

namespace {

// Priority of the timer thread under the real-time FIFO policy.
constexpr int TIMER_THREAD_PRIORITY = 98;

TIMER_INFO s_timers[ntmrs];
pthread_mutex_t s_timerMutex = PTHREAD_MUTEX_INITIALIZER;  // TimerMutex: guards allocation
std::atomic<U32> s_firedCount{0};                          // timer_fired_count of all timers
std::atomic<U32> s_queueCount{0};                          // timer_queue_count of all timers
int s_pipe[2] = {-1, -1};                                  // handler writes, timer thread reads
std::atomic<bool> s_bInit{false};
std::atomic<pid_t> s_timerThreadTid{0};                    // where the expiry signals go

bool s_isTimer(const TIMER_INFO *timer) {
  return timer != nullptr && timer >= &s_timers[0] && timer < &s_timers[ntmrs];
}

bool s_ownedByCaller(const TIMER_INFO *timer) {
  return s_bInit.load() && s_isTimer(timer) && timer->OwningTaskID == L_TASK_GetID(0);
}

// Expiry of a platform timer: count it and queue the timer once until the thread has seen it.
void s_onTimerSignal(int, siginfo_t *info, void *) {
  if (info->si_code != SI_TIMER) return;
  TIMER_INFO *timer = static_cast<TIMER_INFO *>(info->si_value.sival_ptr);
  if (!s_isTimer(timer)) return;
  s_firedCount.fetch_add(1);
  timer->timer_fired_count.fetch_add(1);
  if (timer->u8TimerSignal.fetch_add(1) != 0) return;
  s_queueCount.fetch_add(1);
  timer->timer_queue_count.fetch_add(1);
  // The host is 64-bit: the pipe carries the timer's index, not a 4-byte address.
  const U32 index = static_cast<U32>(timer - s_timers);
  const int saved = errno;
  if (write(s_pipe[1], &index, sizeof index) < 0) {
    timer->u8TimerSignal.store(0);  // the pipe is gone; the timer thread has ended
  }
  errno = saved;
}

void s_passOn(TIMER_INFO &timer) {
  timer.u8TimerSignal.store(0);
  switch (timer.u8TimerState.load()) {
    case TIMER_RUNNING_ONCE:
      timer.u8TimerState.store(TIMER_IDLE);
      [[fallthrough]];
    case TIMER_RUNNING_PERIODIC:
      if (timer.Semaphore > 0) L_SEMA_Signal(timer.Semaphore);
      break;
    default:
      break;  // stopped after the expiry was queued: dropped
  }
}

void s_requestRealTime() {
  struct sched_param param {};
  param.sched_priority = TIMER_THREAD_PRIORITY;
  const int rc = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  static std::atomic<bool> s_bRefusalLogged{false};
  if (rc != 0 && !s_bRefusalLogged.exchange(true))
    log_me("timer thread: real-time priority refused (%s), runs time-shared", strerror(rc));
}

void *s_timerThread(void *) {
  s_requestRealTime();
  s_timerThreadTid.store(static_cast<pid_t>(syscall(SYS_gettid)));
  for (;;) {
    U32 index;
    const ssize_t got = read(s_pipe[0], &index, sizeof index);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof index)) break;
    if (index < static_cast<U32>(ntmrs)) s_passOn(s_timers[index]);
  }
  log_me("timer thread ended");
  return nullptr;
}

bool s_createPlatformTimer(TIMER_INFO &timer) {
  if (timer.bCreated) return true;
  struct sigevent event {};
  // Expiries go to the timer thread only, so they never cut short another thread's sleep or
  // read.
  event.sigev_notify = SIGEV_THREAD_ID;
  event._sigev_un._tid = s_timerThreadTid.load();
  event.sigev_signo = SIGUSR1;
  event.sigev_value.sival_ptr = &timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer.TimerID) != 0) return false;
  timer.bCreated = TRUE;
  return true;
}

void s_arm(TIMER_INFO &timer, TICKS start, TICKS repeat) {
  struct itimerspec setting;
  L_CLOCK_StoreTimerspec(&setting, start, repeat);
  timer_settime(timer.TimerID, 0, &setting, nullptr);
}

void s_disarm(TIMER_INFO &timer) {
  timer.u8TimerState.store(TIMER_IDLE);
  if (timer.bCreated) s_arm(timer, 0, 0);
}

void s_resetEntry(TIMER_INFO &timer, TASK owner) {
  timer.u8TimerState.store(TIMER_IDLE);
  timer.OwningTaskID = owner;
  timer.Semaphore = 0;
}

const char *s_stateName(U8 state) {
  static const char *const names[3] = {"idle", "running", "cycling"};
  return state < 3 ? names[state] : "INVALID";
}

}  // namespace

ERC TIMER_Init(void) {
  if (s_bInit.load()) {
    // A second start of the layer (a test program starts it for each test) counts expiries
    // afresh; the timers and their owners stay as they are.
    s_firedCount.store(0);
    s_queueCount.store(0);
    for (TIMER_INFO &timer : s_timers) {
      timer.timer_fired_count.store(0);
      timer.timer_queue_count.store(0);
    }
    return lsSUCCESS;
  }
  if (pipe2(s_pipe, O_CLOEXEC) != 0) {
    log_me("timer pipe not made: %s", strerror(errno));
    return -lsNO_TIMER;
  }
  struct sigaction action {};
  action.sa_sigaction = s_onTimerSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGUSR1, &action, nullptr) != 0 ||
      L_UTILS_threadCreateSimpleThread("timer", s_timerThread, nullptr) == 0) {
    log_me("timer service not started; timers refuse every call");
    return -lsNO_TIMER;
  }
  // The platform timers name the timer thread, so it must be running first.
  while (s_timerThreadTid.load() == 0) L_CLOCK_Sleep(1);
  for (TIMER_INFO &timer : s_timers) {
    s_resetEntry(timer, 0);
    if (!s_createPlatformTimer(timer)) log_me("timer %d not created: %s", static_cast<int>(&timer - s_timers) + 1, strerror(errno));
  }
  s_bInit.store(true);
  return lsSUCCESS;
}

TIMER_INFO *L_TIMER_Allocate(void) {
  if (!s_bInit.load()) return nullptr;
  TIMER_INFO *found = nullptr;
  pthread_mutex_lock(&s_timerMutex);
  for (TIMER_INFO &timer : s_timers) {
    if (timer.OwningTaskID == 0 && timer.bCreated) {
      s_resetEntry(timer, L_TASK_GetID(0));
      found = &timer;
      break;
    }
  }
  pthread_mutex_unlock(&s_timerMutex);
  return found;
}

TIMER_INFO *L_TIMER_Start(TIMER_INFO *timer, TICKS start, TICKS repeat, SEMA sema) {
  if (timer == nullptr) timer = L_TIMER_Allocate();
  if (!s_ownedByCaller(timer)) return nullptr;
  s_disarm(*timer);
  if (sema >= 0) timer->Semaphore = sema;
  if (timer->Semaphore > 0) L_SEMA_SetPending(timer->Semaphore);
  if (start == 0) {
    if (timer->Semaphore > 0) L_SEMA_Signal(timer->Semaphore);
    if (repeat == 0) return timer;
    timer->u8TimerState.store(TIMER_RUNNING_PERIODIC);
    s_arm(*timer, repeat, repeat);
    return timer;
  }
  timer->u8TimerState.store(repeat > 0 ? TIMER_RUNNING_PERIODIC : TIMER_RUNNING_ONCE);
  s_arm(*timer, start, repeat);
  return timer;
}

ERC L_TIMER_Stop(TIMER_INFO *timer) {
  if (!s_ownedByCaller(timer)) return -lsTIMER_ILLEGAL;
  if (timer->u8TimerState.load() == TIMER_IDLE) return -lsTIMER_INACTIVE;
  s_disarm(*timer);
  return lsSUCCESS;
}

ERC L_TIMER_Release(TIMER_INFO *timer) {
  if (!s_bInit.load()) return -lsTIMER_UNINIT;
  if (!s_ownedByCaller(timer)) return -lsTIMER_ILLEGAL;
  s_disarm(*timer);
  pthread_mutex_lock(&s_timerMutex);
  s_resetEntry(*timer, 0);
  pthread_mutex_unlock(&s_timerMutex);
  return lsSUCCESS;
}

U32 L_TIMER_u32ReleaseAllOf(TASK owner) {
  if (!s_bInit.load() || owner == 0) return 0;
  U32 u32Released = 0;
  for (TIMER_INFO &timer : s_timers) {
    pthread_mutex_lock(&s_timerMutex);
    const bool bOwned = timer.OwningTaskID == owner;
    pthread_mutex_unlock(&s_timerMutex);
    if (!bOwned) continue;
    s_disarm(timer);
    pthread_mutex_lock(&s_timerMutex);
    s_resetEntry(timer, 0);
    pthread_mutex_unlock(&s_timerMutex);
    ++u32Released;
  }
  return u32Released;
}

TICKS L_TIMER_GetRemaining(TIMER_INFO *timer) {
  if (!s_bInit.load() || !s_isTimer(timer) || timer->u8TimerState.load() == TIMER_IDLE) return 0;
  struct itimerspec setting;
  if (timer_gettime(timer->TimerID, &setting) != 0) return 0;
  return L_CLOCK_ScanTimerspec(&setting);
}

TICKS L_TIMER_GetElapsed(TICKS *stamp) {
  const TICKS now = static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks());
  const TICKS elapsed = now - *stamp;
  *stamp = now;
  return elapsed;
}

ERC L_TIMER_InitTimer(TIMER_INFO *timer, TASK owner) {
  if (!s_isTimer(timer)) return -lsTIMER_ILLEGAL;
  s_disarm(*timer);
  pthread_mutex_lock(&s_timerMutex);
  s_resetEntry(*timer, owner);
  pthread_mutex_unlock(&s_timerMutex);
  timer->u8TimerSignal.store(0);
  timer->timer_fired_count.store(0);
  timer->timer_queue_count.store(0);
  return s_createPlatformTimer(*timer) ? lsSUCCESS : -lsNO_TIMER;
}

void L_TIMER_Debug(void) {
  log_me("timer information (%d total %d fired %d queued)", ntmrs, static_cast<int>(s_firedCount.load()),
         static_cast<int>(s_queueCount.load()));
  for (int i = 0; i < ntmrs; ++i) {
    const TIMER_INFO &timer = s_timers[i];
    const TASK owner = timer.OwningTaskID;
    const SEMA sema = timer.Semaphore;
    log_me("  %02d: %s %squeued owner task #%d (%s) semaphore #%d (%s) fired %d queued %d", i + 1,
           s_stateName(timer.u8TimerState.load()), timer.u8TimerSignal.load() == 0 ? "not " : "", owner,
           owner >= 0 && owner <= MAIN_THREAD_TASK ? str_tasks[owner] : "INVALID", sema,
           sema >= 0 && sema <= nsemas ? str_semaphores[sema] : "INVALID",
           static_cast<int>(timer.timer_fired_count.load()), static_cast<int>(timer.timer_queue_count.load()));
  }
}
