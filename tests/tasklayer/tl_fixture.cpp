// Stand-ins for the process shell (weak: a program that links the real ones keeps them) and the
// spare task slots used by the task-layer tests.
#include "tl_fixture.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>

#include "system/error.h"
#include "system/l_utils.h"
#include "system/lm_log.h"
#include "system/lm_options.h"
#include "system/task_layer_env.h"
#include "system/u_reset.h"
#include "tasklayer/l_task.h"

namespace {
// Atomic because any thread may read a clock while a test changes the shift.
std::atomic<S64> s_calendarShiftNanos{0};
}  // namespace

// Takes the place of the C library's clock_gettime for this whole program (the program's own
// definition comes first), adding the shift of tl_shiftCalendarClock to calendar readings.
extern "C" int clock_gettime(clockid_t id, struct timespec *pTime) noexcept {
  // RTLD_NEXT skips this definition and finds the C library's; calling clock_gettime by name here
  // would recurse. If the lookup fails, the system call is made directly.
  static const auto s_real = reinterpret_cast<int (*)(clockid_t, struct timespec *)>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int rc = s_real != nullptr ? s_real(id, pTime) : static_cast<int>(syscall(SYS_clock_gettime, id, pTime));
  const S64 shift = s_calendarShiftNanos.load();
  if (rc == 0 && shift != 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)) {
    // Joined into one nanosecond count so that the shift carries between the fields: 100 s 5 ns
    // moved by -2 s gives 98 s 5 ns. The sum must not fall below zero, or the remainder would make
    // tv_nsec negative.
    const S64 nanos = static_cast<S64>(pTime->tv_sec) * 1000000000LL + pTime->tv_nsec + shift;
    pTime->tv_sec = static_cast<time_t>(nanos / 1000000000LL);
    pTime->tv_nsec = static_cast<long>(nanos % 1000000000LL);
  }
  return rc;
}

// Replaces the earlier shift instead of adding to it: 10 and then 5 leaves the clock 5 seconds
// ahead.
void tl_shiftCalendarClock(S64 s64Seconds) { s_calendarShiftNanos.store(s64Seconds * 1000000000LL); }

namespace {
// Guards the log, the fatal records and the bodies, which task threads and the test thread share.
std::mutex s_mutex;
std::vector<std::string> s_log;
std::vector<std::string> s_fatal;
std::function<void()> s_bodies[ntasks + 1];

void runBody(TASK n) {
  std::function<void()> body;
  {
    // The lock covers only the copy. A body may run forever or log, and log_me takes this same
    // non-recursive mutex, so calling it under the lock would deadlock.
    std::lock_guard<std::mutex> lock(s_mutex);
    body = s_bodies[n];
  }
  if (body) body();
  L_TASK_Terminate(0);
}
}  // namespace

std::vector<std::string> tl_logLines() {
  std::lock_guard<std::mutex> lock(s_mutex);
  // The copy is made before the lock is released, so the caller can read it while tasks go on
  // logging.
  return s_log;
}
void tl_clearLog() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_log.clear();
}
std::vector<std::string> tl_fatalRecords() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_fatal;
}
// Set the body before starting the task: runBody copies it once at the start, so a later change
// affects only the next start.
void tl_setTaskBody(TASK n, std::function<void()> body) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_bodies[n] = std::move(body);
}

// Spare slots: never started by the program, so tests may give them bodies.
void T_DUMMY_vMain(void) { runBody(3); }
// The number is the slot's index in s_bodies and must match the one tests pass to tl_setTaskBody.
void T_BAROMETER_vMain(void) { runBody(23); }
void T_ACC_COMM_vMain(void) { runBody(28); }
void T_BUTTON_vMain(void) { runBody(31); }

__attribute__((weak)) BOOLEAN task_disabled[LM_NUM_TASK_SLOTS];

__attribute__((weak)) void log_me(const char *pcFormat, ...) {
  char line[256];
  va_list args;
  va_start(args, pcFormat);
  // Cuts the text to 255 characters and always terminates it.
  vsnprintf(line, sizeof line, pcFormat, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_log.emplace_back(line);
}

// Returns after recording, so the caller carries on past its fatal error and the test can inspect
// the record.
__attribute__((weak)) void ERROR_error(const char *pFilename, U32 u32LineNumber, const char *pDescription) {
  fprintf(stderr, "error: %s in %s at %u\n", pDescription, pFilename, u32LineNumber);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_fatal.push_back(std::string(pDescription) + " in " + pFilename + " at " + std::to_string(u32LineNumber));
}

// Ends the process at once, without exit handlers; code 10 also fails tl_expectInFreshProcess,
// which wants 0.
__attribute__((weak)) void U_RESET_vReset(BOOLEAN, BOOLEAN) { _exit(10); }

__attribute__((weak)) pthread_t L_UTILS_threadCreateSimpleThread(const char *, void *(*start_routine)(void *),
                                                                 void *arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  // Nobody joins these threads, so they are detached to free their resources when they end.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread = 0;
  // A failed pthread_create leaves the handle undefined, so it is set to 0, the value callers get
  // on failure.
  if (pthread_create(&thread, &attr, start_routine, arg) != 0) thread = 0;
  pthread_attr_destroy(&attr);
  return thread;
}

namespace {
// count is the number of entries in the table; a number outside 0 to count - 1 gives "INVALID"
// instead of reading past the end.
const char *nameIn(const char *const *table, int count, int n) {
  return (n >= 0 && n < count) ? table[n] : "INVALID";
}
}  // namespace
__attribute__((weak)) const char *get_task_name(int n) { return nameIn(str_tasks, ntasks + 2, n); }
// -1 is a wait's timeout result rather than a semaphore, so it is named before the table lookup.
__attribute__((weak)) const char *get_semaphore_name(int n) {
  return n == -1 ? "RC_TIMEOUT" : nameIn(str_semaphores, nsemas + 1, n);
}
__attribute__((weak)) const char *get_mailbox_name(int n) { return nameIn(str_mailboxes, nmboxes + 1, n); }
__attribute__((weak)) const char *get_mutex_name(int n) { return nameIn(str_mutexes, nres + 1, n); }
__attribute__((weak)) const char *get_queue_name(int n) { return nameIn(str_queues, nqueues + 1, n); }
__attribute__((weak)) const char *get_memory_name(int n) { return nameIn(str_memblocks, 1, n); }
__attribute__((weak)) void rtxcbug(void) {}

void tl_expectInFreshProcess(const std::function<void()> &checks) {
  // "threadsafe" starts the program anew rather than forking this one, whose layer is up.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The fresh process runs the current test from its beginning up to this statement, SetUp
  // included, and only there are the checks called. This process sees just the exit code, and the
  // empty pattern accepts whatever was printed.
  EXPECT_EXIT(
      {
        checks();
        // The failures, where the parent shows them (the fresh process's output is not).
        const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result->total_part_count(); ++i) {
          const ::testing::TestPartResult &part = result->GetTestPartResult(i);
          if (part.failed()) fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.summary());
        }
        _exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

void tl_initLayer() {
  InitTaskLayer();
}
