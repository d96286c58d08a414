// The task layer's time base: the monotonic clock measured from its first reading in this
// process, deadlines for every limited wait, and conversions of POSIX timer settings.
#pragma once

#include <time.h>

#include "system/types.h"

// Time since the first clock reading of the process, in nanoseconds, microseconds and
// milliseconds (ticks). The first call of any of these fixes the start. Never blocks.
U64 L_CLOCK_qwGetTimeInNans(void);
U64 L_CLOCK_qwGetTimeInMicros(void);
U64 L_CLOCK_qwGetTimeInMillis(void);
U64 L_CLOCK_qwGetTimeInTicks(void);

// Absolute deadline on the monotonic clock: now plus the interval, nanoseconds below 1 s.
void L_CLOCK_PrepTimeoutTicks(struct timespec *deadline, TICKS ticks);
void L_CLOCK_PrepTimeoutSeconds(struct timespec *deadline, U32 seconds);

// Fills a POSIX timer setting: first expiry after start ms, then every repeat ms (0 = once).
void L_CLOCK_StoreTimerspec(struct itimerspec *setting, TICKS start, TICKS repeat);

// Remaining milliseconds of a timer setting's first expiry, rounded to the nearest ms.
TICKS L_CLOCK_ScanTimerspec(const struct itimerspec *setting);

// Sleeps that many milliseconds (the whole amount, also when a signal interrupts the sleep). A
// task asked to stop ends here instead (see L_TASK_Terminate).
void L_CLOCK_Sleep(TICKS ticks);
