// Task-layer speed: semaphore signal-to-wake latency between two tasks, periodic-timer jitter,
// the L_MBOX_SendWait round trip, partition allocate/free with partition 1 nearly full, and
// the machine's CPU cost of one wake-up of a sleeping thread.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "system/error.h"
#include "system/l_utils.h"
#include "system/lm_log.h"
#include "system/lm_options.h"
#include "system/message.h"
#include "system/task_layer_env.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"

// The benchmark program carries its own process shell where the real one is not linked.
__attribute__((weak)) BOOLEAN task_disabled[LM_NUM_TASK_SLOTS];
__attribute__((weak)) void log_me(const char *pcFormat, ...) {
  va_list args;
  va_start(args, pcFormat);
  vfprintf(stderr, pcFormat, args);
  va_end(args);
  fputc('\n', stderr);
}
__attribute__((weak)) void ERROR_error(const char *pFilename, U32 u32LineNumber, const char *pDescription) {
  fprintf(stderr, "error: %s in %s at %u\n", pDescription, pFilename, u32LineNumber);
}
__attribute__((weak)) void U_RESET_vReset(BOOLEAN, BOOLEAN) { _exit(10); }
__attribute__((weak)) pthread_t L_UTILS_threadCreateSimpleThread(const char *, void *(*start_routine)(void *),
                                                                 void *arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread = 0;
  if (pthread_create(&thread, &attr, start_routine, arg) != 0) thread = 0;
  pthread_attr_destroy(&attr);
  return thread;
}
__attribute__((weak)) void rtxcbug(void) {}

namespace {

constexpr SEMA SEMA_PING = 60, SEMA_PONG = 61, SEMA_ACK = 62, SEMA_TICK = 63;
constexpr TASK ECHO_TASK = 3, SERVER_TASK = 23;

std::atomic<U64> s_wokeAt{0};

void ensureLayer() {
  static const bool done = [] {
    InitTaskLayer();
    L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
    L_TASK_Start(ECHO_TASK);
    L_TASK_Start(SERVER_TASK);
    return true;
  }();
  (void)done;
}

struct MSG_REQUEST {
  GENERIC_MESSAGE hdr;
  U32 question;
  U32 answer;
};

}  // namespace

// Echo task: stamps the moment it wakes, then answers.
void T_DUMMY_vMain(void) {
  for (;;) {
    L_SEMA_Wait(SEMA_PING);
    s_wokeAt.store(L_CLOCK_qwGetTimeInNans());
    L_SEMA_Signal(SEMA_PONG);
  }
}

// Server task: answers requests on M_VIEW in the record itself.
void T_BAROMETER_vMain(void) {
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_VIEW);
    while (MSG_REQUEST *msg = static_cast<MSG_REQUEST *>(L_MBOX_Receive(M_VIEW))) {
      msg->answer = msg->question + 1;
      H_MEMORY_vDumpMail(msg);
    }
  }
}

static void BM_SemaSignalToWake(benchmark::State &state) {
  ensureLayer();
  for (auto _ : state) {
    const U64 signalledAt = L_CLOCK_qwGetTimeInNans();
    L_SEMA_Signal(SEMA_PING);
    L_SEMA_Wait(SEMA_PONG);
    state.SetIterationTime(static_cast<double>(s_wokeAt.load() - signalledAt) * 1e-9);
  }
}
BENCHMARK(BM_SemaSignalToWake)->UseManualTime();

static void BM_PeriodicTimerJitter(benchmark::State &state) {
  ensureLayer();
  const TICKS period = static_cast<TICKS>(state.range(0));
  TIMER_INFO *timer = L_TIMER_Start(nullptr, period, period, SEMA_TICK);
  L_SEMA_Wait(SEMA_TICK);
  U64 last = L_CLOCK_qwGetTimeInNans();
  std::vector<double> jitterUs;
  for (auto _ : state) {
    L_SEMA_Wait(SEMA_TICK);
    const U64 now = L_CLOCK_qwGetTimeInNans();
    jitterUs.push_back(std::fabs(static_cast<double>(now - last) - period * 1e6) / 1e3);
    state.SetIterationTime(static_cast<double>(now - last) * 1e-9);
    last = now;
  }
  L_TIMER_Release(timer);
  double sum = 0;
  for (double j : jitterUs) sum += j;
  state.counters["jitter_mean_us"] = jitterUs.empty() ? 0 : sum / jitterUs.size();
  state.counters["jitter_max_us"] = jitterUs.empty() ? 0 : *std::max_element(jitterUs.begin(), jitterUs.end());
}
BENCHMARK(BM_PeriodicTimerJitter)->Arg(10)->Iterations(300)->UseManualTime();

// The reference of the timer jitter: the same period kept by clock_nanosleep to absolute
// deadlines on the measuring thread itself.
static void BM_ClockNanosleepJitterReference(benchmark::State &state) {
  const U64 period = static_cast<U64>(state.range(0)) * 1000000u;
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  U64 last = L_CLOCK_qwGetTimeInNans();
  std::vector<double> jitterUs;
  for (auto _ : state) {
    next.tv_nsec += static_cast<long>(period);
    while (next.tv_nsec >= 1000000000L) {
      next.tv_nsec -= 1000000000L;
      ++next.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
    const U64 now = L_CLOCK_qwGetTimeInNans();
    jitterUs.push_back(std::fabs(static_cast<double>(now - last) - static_cast<double>(period)) / 1e3);
    state.SetIterationTime(static_cast<double>(now - last) * 1e-9);
    last = now;
  }
  double sum = 0;
  for (double j : jitterUs) sum += j;
  state.counters["jitter_mean_us"] = jitterUs.empty() ? 0 : sum / jitterUs.size();
  state.counters["jitter_max_us"] = jitterUs.empty() ? 0 : *std::max_element(jitterUs.begin(), jitterUs.end());
}
BENCHMARK(BM_ClockNanosleepJitterReference)->Arg(10)->Iterations(300)->UseManualTime();

// What one wake-up of a thread that sleeps between pings costs this machine: the thread's
// CPU time (the benchmark's CPU figure) per 7 ms sleep, which does nothing else. Every
// blocking wait of the unit's tasks pays about as much; bench/unit_cpu.py weighs their
// wake-ups with it.
static void BM_SleepWakeUpCpu(benchmark::State &state) {
  const struct timespec sleep = {0, 7000000};
  for (auto _ : state) {
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &sleep, nullptr) == EINTR) {
    }
  }
}
BENCHMARK(BM_SleepWakeUpCpu)->Iterations(200);

static void BM_MboxSendWaitRoundTrip(benchmark::State &state) {
  ensureLayer();
  MSG_REQUEST *msg = static_cast<MSG_REQUEST *>(H_MEMORY_pvCalloc(1, sizeof(MSG_REQUEST)));
  msg->hdr.Cmd = CMD_ID_NEW_DATA;
  U32 question = 0;
  for (auto _ : state) {
    msg->question = ++question;
    L_MBOX_SendWait(M_VIEW, msg, NORMAL_PRIORITY, SEMA_ACK);
    benchmark::DoNotOptimize(msg->answer);
  }
  H_MEMORY_vFree(msg);
}
BENCHMARK(BM_MboxSendWaitRoundTrip);

static void BM_PartitionAllocFreeNearlyFull(benchmark::State &state) {
  ensureLayer();
  // Hold every block of partition 1 but the last: the allocation must find the one free block
  // as fast as in an empty partition (compare with BM_MallocFreeReference).
  std::vector<void *> held;
  for (int i = 0; i < 4050; ++i) held.push_back(H_MEMORY_pvMalloc(60));
  H_MEMORY_vFree(held.back());
  held.pop_back();
  for (auto _ : state) {
    void *block = H_MEMORY_pvMalloc(60);
    benchmark::DoNotOptimize(block);
    H_MEMORY_vFree(block);
  }
  for (void *block : held) H_MEMORY_vFree(block);
}
BENCHMARK(BM_PartitionAllocFreeNearlyFull);

// The reference of the partition benchmark: the C library's allocation of the same size.
static void BM_MallocFreeReference(benchmark::State &state) {
  for (auto _ : state) {
    void *block = std::malloc(60);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MallocFreeReference);
