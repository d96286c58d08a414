// Paddle-wheel speed sensor: water speed from the pulse counter. Called only by the speed
// task, once a second.
#pragma once

#include "system/types.h"

// Opens the pulse counter (DD_SPEED_vInit).
void H_SPEED_vInit(void);

// Water speed in m/s from a pulse rate: the rate's band i = (floor(f) - 1) / 10 (at most
// 10) picks the calibration factor; knots = f x factor x 0.1.
float H_SPEED_fSpeedFromPulseRate(double dPulsesPerSecond);

// The first call primes the counter and returns FALSE. Later calls compute the speed from
// the pulses since the previous call and store it in *pfData: 0 pulses give speed 0 and
// the result of the last speed computed (so a wheel seen before reads 0, one never seen
// stays invalid); otherwise TRUE when the speed is plausible (at most 50 m/s). No time
// elapsed: FALSE, speed untouched.
BOOLEAN H_SPEED_bGetSpeed(float* pfData);
