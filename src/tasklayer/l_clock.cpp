// The task layer's clock: the monotonic clock measured from its first reading in the process,
// and the deadline and timer-setting helpers every limited wait uses. Any thread calls it.
#include "tasklayer/l_clock.h"

#include <errno.h>

#include "tasklayer/l_task.h"

namespace {

constexpr S64 NANOS_PER_SECOND = 1000000000LL;

S64 s_monotonicNanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<S64>(now.tv_sec) * NANOS_PER_SECOND + now.tv_nsec;
}

// StartTimespec: fixed by the first reading (thread-safe initialisation of a local static).
S64 s_startNanos() {
  static const S64 start = s_monotonicNanos();
  return start;
}

void s_deadlineAfter(struct timespec *deadline, S64 nanos) {
  const S64 at = s_monotonicNanos() + nanos;
  deadline->tv_sec = static_cast<time_t>(at / NANOS_PER_SECOND);
  deadline->tv_nsec = static_cast<long>(at % NANOS_PER_SECOND);
}

void s_msToTimespec(struct timespec *out, TICKS ms) {
  out->tv_sec = ms / 1000;
  out->tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
}

}  // namespace

U64 L_CLOCK_qwGetTimeInNans(void) {
  const S64 start = s_startNanos();
  return static_cast<U64>(s_monotonicNanos() - start);
}

U64 L_CLOCK_qwGetTimeInMicros(void) { return L_CLOCK_qwGetTimeInNans() / 1000; }
U64 L_CLOCK_qwGetTimeInMillis(void) { return L_CLOCK_qwGetTimeInNans() / 1000000; }
U64 L_CLOCK_qwGetTimeInTicks(void) { return L_CLOCK_qwGetTimeInMillis(); }

void L_CLOCK_PrepTimeoutTicks(struct timespec *deadline, TICKS ticks) {
  s_deadlineAfter(deadline, static_cast<S64>(ticks) * 1000000LL);
}

void L_CLOCK_PrepTimeoutSeconds(struct timespec *deadline, U32 seconds) {
  s_deadlineAfter(deadline, static_cast<S64>(seconds) * NANOS_PER_SECOND);
}

void L_CLOCK_StoreTimerspec(struct itimerspec *setting, TICKS start, TICKS repeat) {
  s_msToTimespec(&setting->it_value, start);
  s_msToTimespec(&setting->it_interval, repeat);
}

TICKS L_CLOCK_ScanTimerspec(const struct itimerspec *setting) {
  const S64 nanos = static_cast<S64>(setting->it_value.tv_sec) * NANOS_PER_SECOND + setting->it_value.tv_nsec;
  return static_cast<TICKS>((nanos + 500000) / 1000000);
}

void L_CLOCK_Sleep(TICKS ticks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, ticks);
  L_TASK_vSleepUntil(&deadline);
}
