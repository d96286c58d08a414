// Paddle-wheel pulse counter driver: the running pulse count of "/dev/paddlewheel".
// Called only by the speed task.
#pragma once

#include "system/types.h"

// Opens "/dev/paddlewheel" read-only; a missing device is fatal ("DD_SPEED_vInit open?").
void DD_SPEED_vInit(void);

// Pulses counted since the previous call (U32 arithmetic, so a counter wrap is harmless).
// The first good read only primes the count and returns 0; a short read returns 0.
U32 DD_SPEED_u32GetPulses(void);
