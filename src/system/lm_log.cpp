// Process shell: the running log on standard output, the orderly exits, the SIGINT/SIGTERM
// thread, the debug watchdog, the `quit_sec` deadline and the state dump of the task layer.
// log_me runs on whichever thread calls it; the signal, watchdog and quit threads are
// service threads of their own.
#include "system/lm_log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "system/l_utils.h"
#include "system/lm_options.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"

namespace {

constexpr int s_nMessageMax = 255;          // characters of one formatted message
constexpr size_t s_nServiceStack = 256 * 1024;  // host stacks: sanitizers need room
constexpr int s_nWatchdogPriority = 98;

// Milliseconds of the monotonic clock, in 64 bits so that a long-running board (more than
// 24.8 days up) does not wrap the time stamps.
S64 s_nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<S64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const S64 s_startMs = s_nowMs();     // process start, origin of `quit_sec`
std::atomic<int> s_outputFd{-1};     // -1 before the first line, then 1, 2 once dumping
std::atomic<S64> s_lastTime{0};      // monotonic ms of the last log line
std::atomic<TASK> s_debugTaskNo{0};  // the task writing a state dump, 0 when none
std::atomic<bool> s_bWatchdogStarted{false};
std::atomic<bool> s_bQuitting{false};
std::once_flag s_firstLine;

TASK s_callerTask() { return L_TASK_GetID(0); }

// Starts a detached thread on a service stack without logging (used where logging would
// re-enter the first-line set-up).
bool s_startQuietThread(void* (*routine)(void*)) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, s_nServiceStack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int nResult = pthread_create(&thread, &attr, routine, nullptr);
  pthread_attr_destroy(&attr);
  return nResult == 0;
}

void s_termSet(sigset_t* pSet) {
  sigemptyset(pSet);
  sigaddset(pSet, SIGINT);
  sigaddset(pSet, SIGTERM);
}

// SIGINT and SIGTERM are handled here, outside any signal handler, so the exit line and the
// dump may log freely.
void* s_signalThread(void*) {
  pthread_setname_np(pthread_self(), "signals");
  sigset_t set;
  s_termSet(&set);
  for (;;) {
    int nSignal = 0;
    if (sigwait(&set, &nSignal) != 0) continue;
    if (nSignal == SIGINT) {
      log_me("exit from file %s line #%d status %d", __FILE_NAME__, __LINE__, 2);
      LM_vStateDump();
      std::fflush(nullptr);
      _exit(2);
    }
    if (nSignal == SIGTERM) lm_exit(__FILE_NAME__, __LINE__, 2);
  }
}

// First log line of the process: the termination signals go to their own thread (blocked
// here, so every thread started later inherits the block), and the log goes to stdout.
void s_firstLineSetUp() {
  sigset_t set;
  s_termSet(&set);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  s_startQuietThread(s_signalThread);
  s_outputFd.store(1);
}

// The quit path: a dump, the line "quit seconds expired" and status 4; runs once.
void s_quit() {
  if (s_bQuitting.exchange(true)) return;
  LM_vStateDump();
  log_me("quit seconds expired");
  lm_exit(__FILE_NAME__, __LINE__, 4);
}

void* s_quitThread(void*) {
  pthread_setname_np(pthread_self(), "quit");
  S64 nDeadline = s_startMs + quit_seconds;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(nDeadline / 1000);
  ts.tv_nsec = static_cast<long>(nDeadline % 1000) * 1000000L;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
  s_quit();
  return nullptr;
}

// Sleeps a whole watchdog period as the board does: a sleep cut short is reported on
// standard error and the rest is slept.
void s_sleepPeriod(int& nCount) {
  unsigned nLeft = static_cast<unsigned>(debug_seconds);
  for (;;) {
    unsigned nRemaining = sleep(nLeft);
    if (nRemaining == 0) return;
    if (nRemaining == nLeft) continue;
    std::fprintf(stderr, "%d: after sleep %d remaining (last=%d prev=%d)\n", ++nCount,
                 static_cast<int>(nRemaining), static_cast<int>(s_lastTime.load()),
                 static_cast<int>(nLeft));
    nLeft = nRemaining;
  }
}

// The debug watchdog: ends the process with status 3 when a whole period passes without a
// log line.
void* s_watchdogThread(void*) {
  pthread_setname_np(pthread_self(), "lm_debug");
  struct sched_param param {};
  param.sched_priority = s_nWatchdogPriority;
  int nResult = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  if (nResult != 0) {
    log_me("real-time priority refused for \"lm_debug\": %s", std::strerror(nResult));
  }
  int nCount = 0;
  S64 nPrevious = s_lastTime.load();
  for (;;) {
    s_sleepPeriod(nCount);
    S64 nLast = s_lastTime.load();
    if (nLast == nPrevious) {
      LM_vStateDump();
      lm_exit(__FILE_NAME__, __LINE__, 3);
    }
    nPrevious = nLast;
  }
}

// Formats and writes one line; bForce writes it even with `no_log`.
void s_vLog(bool bForce, const char* pcFormat, va_list args) {
  TASK nTask = s_callerTask();
  TASK nDumper = s_debugTaskNo.load();
  if (nDumper != 0 && nTask != nDumper) sleep(60);
  std::call_once(s_firstLine, s_firstLineSetUp);

  S64 nNow = s_nowMs();
  int fd = s_outputFd.load();
  // A dump on standard error is asked for explicitly, so `no_log` silences only stdout.
  if (bForce || !opt_nolog || fd == 2) {
    char acMessage[s_nMessageMax + 1];
    std::vsnprintf(acMessage, sizeof acMessage, pcFormat, args);
    // One message is one line: a line end it carries is dropped at its end and becomes a
    // blank inside it.
    size_t nMessage = std::strlen(acMessage);
    while (nMessage > 0 && (acMessage[nMessage - 1] == '\n' || acMessage[nMessage - 1] == '\r')) acMessage[--nMessage] = '\0';
    for (size_t i = 0; i < nMessage; ++i) {
      if (acMessage[i] == '\n' || acMessage[i] == '\r') acMessage[i] = ' ';
    }
    // Another writer may have stored a later time since this line read the clock.
    S64 nDelta = std::max<S64>(0, nNow - s_lastTime.load());
    char acLine[s_nMessageMax + 128];
    int nLength = std::snprintf(acLine, sizeof acLine, "%5d.%03d %5d.%03d %2d %s %s\r\n",
                                static_cast<int>(nDelta / 1000), static_cast<int>(nDelta % 1000),
                                static_cast<int>(nNow / 1000), static_cast<int>(nNow % 1000),
                                static_cast<int>(nTask), get_task_name(nTask), acMessage);
    if (nLength > static_cast<int>(sizeof acLine) - 1) nLength = sizeof acLine - 1;
    if (nLength > 0) L_UTILS_vWriteAll(fd, acLine, static_cast<size_t>(nLength));
    if (opt_fsync && fd == 1) fsync(1);
  }
  s_lastTime.store(nNow);

  if (fd != 2 && quit_seconds != 0 && nNow - s_startMs >= quit_seconds) s_quit();
  if (debug_seconds > 0 && !s_bWatchdogStarted.exchange(true)) {
    s_startQuietThread(s_watchdogThread);
  }
}

}  // namespace

void log_me(const char* pcFormat, ...) {
  va_list args;
  va_start(args, pcFormat);
  s_vLog(false, pcFormat, args);
  va_end(args);
}

void bail_out(const char* pcFormat, ...) {
  va_list args;
  va_start(args, pcFormat);
  s_vLog(true, pcFormat, args);
  va_end(args);
  lm_exit(__FILE_NAME__, __LINE__, 1);
}

void lm_exit(const char* pcFile, int nLine, int nStatus) {
  log_me("exit from file %s line #%d status %d", pcFile, nLine, nStatus);
  std::fflush(nullptr);
  // _exit: other threads keep running until the end, so static destructors must not run.
  _exit(nStatus);
}

S32 lm_gettime(struct timeval* pTime) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  if (pTime != nullptr) {
    pTime->tv_sec = ts.tv_sec;
    pTime->tv_usec = ts.tv_nsec / 1000;
  }
  return static_cast<S32>(static_cast<U32>(ts.tv_sec) * 1000u +
                          static_cast<U32>(ts.tv_nsec / 1000000));
}

void LM_vStateDump() {
  std::call_once(s_firstLine, s_firstLineSetUp);
  s_outputFd.store(2);
  s_debugTaskNo.store(s_callerTask());
  L_TASK_Debug();
  L_TIMER_Debug();
  L_SEMA_Debug();
  L_QUEUE_Debug();
  L_MUTEX_Debug();
  L_MBOX_Debug();
  L_MEM_Debug();
}

void LM_vArmTimers() {
  if (quit_seconds != 0) s_startQuietThread(s_quitThread);
  if (debug_seconds > 0 && !s_bWatchdogStarted.exchange(true)) {
    s_startQuietThread(s_watchdogThread);
  }
}

namespace {
std::mutex s_limitMutex;  // guards every LOG_LIMIT
}  // namespace

BOOLEAN LM_bLimitAdmits(LOG_LIMIT* pLimit, U32 u32NowMs, U32* pu32Skipped) {
  const std::lock_guard lock(s_limitMutex);
  if (pLimit->bWritten && u32NowMs - pLimit->u32LastMs < LOG_LIMIT_INTERVAL_MS) {
    if (pLimit->u32Skipped < 0xFFFFFFFFu) ++pLimit->u32Skipped;
    return FALSE;
  }
  *pu32Skipped = pLimit->u32Skipped;
  pLimit->u32Skipped = 0;
  pLimit->u32LastMs = u32NowMs;
  pLimit->bWritten = TRUE;
  return TRUE;
}

void log_me_limited(LOG_LIMIT* pLimit, const char* pcFormat, ...) {
  U32 u32Skipped = 0;
  if (!LM_bLimitAdmits(pLimit, static_cast<U32>(lm_gettime(nullptr)), &u32Skipped)) return;
  char ac[256];
  va_list args;
  va_start(args, pcFormat);
  std::vsnprintf(ac, sizeof ac, pcFormat, args);
  va_end(args);
  if (u32Skipped > 0) {
    log_me("%s (%u more like this)", ac, static_cast<unsigned>(u32Skipped));
  } else {
    log_me("%s", ac);
  }
}
