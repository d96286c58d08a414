// The application's view of the task layer's clock: free-running counters since start and the
// fine timers of the serial port's line turn-around (recorded, never run).
#pragma once

#include "system/types.h"

// Milliseconds since start (low 32 bits). Never blocks.
U32 H_TICK_u32ReadFreeRunningTimerInSystemTicks(void);
U32 H_TICK_u32ReadFreeRunningTimerInMilliSeconds(void);

// Microseconds since start divided by 200 (low 32 bits).
U32 H_TICK_u32ReadFreeRunningTimer(void);

// end - start modulo 2^32.
U32 H_TICK_u32ElapsedTime(U32 start, U32 end);

// Routine of a fine timer.
typedef void (*FINE_TIMER_FN)(void);

// Records the count and routine of fine timer 0..2; other numbers are ignored.
void H_TICK_vSetFineTimer(U32 timer, U32 ticks, FINE_TIMER_FN routine);

// The tick hook; does nothing (the fine timers never run).
void H_TICK_vHandleTick(void);
