// Tick service: the application's free-running counters over the task layer's clock, and the
// record of the serial port's fine timers (nothing runs them). Any thread calls it.
#include "tasklayer/h_tick.h"

#include "tasklayer/l_clock.h"

namespace {
constexpr U32 FINE_TIMERS = 3;
U32 s_u32FastTimer[FINE_TIMERS];
FINE_TIMER_FN s_pfvTurnAroundFn[FINE_TIMERS];
}  // namespace

U32 H_TICK_u32ReadFreeRunningTimerInSystemTicks(void) { return static_cast<U32>(L_CLOCK_qwGetTimeInMillis()); }

U32 H_TICK_u32ReadFreeRunningTimerInMilliSeconds(void) { return static_cast<U32>(L_CLOCK_qwGetTimeInMillis()); }

U32 H_TICK_u32ReadFreeRunningTimer(void) { return static_cast<U32>(L_CLOCK_qwGetTimeInMicros() / 200); }

U32 H_TICK_u32ElapsedTime(U32 start, U32 end) { return end - start; }

void H_TICK_vSetFineTimer(U32 timer, U32 ticks, FINE_TIMER_FN routine) {
  if (timer >= FINE_TIMERS) return;
  s_u32FastTimer[timer] = ticks;
  s_pfvTurnAroundFn[timer] = routine;
}

void H_TICK_vHandleTick(void) {}
