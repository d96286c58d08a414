// Paddle-wheel speed sensor: turns the pulses counted since the previous reading into a
// water speed with the wheel's calibration table. Runs on the speed task's thread only.
#include "drivers/h_speed.h"

#include <cmath>

#include "drivers/dd_speed.h"
#include "system/data_types.h"
#include "tasklayer/l_timer.h"
#include "util/u_convert.h"

namespace {

// Knots per 10 pulses per second, by band of 10 pulses per second.
constexpr float SpeedConvFactor[11] = {2.206389f, 2.002723f, 1.765111f, 1.629334f, 1.700742f, 1.833f,
                                       1.866945f, 1.866945f, 1.900889f, 1.934801f, 1.918803f};
constexpr float MAX_PLAUSIBLE_SPEED = 50.0f;  // m/s

bool s_bFirstCall = true;
TICKS s_nStamp = 0;
BOOLEAN s_bFound = FALSE;

}  // namespace

void H_SPEED_vInit(void) {
  DD_SPEED_vInit();
  s_bFirstCall = true;
  s_bFound = FALSE;
}

float H_SPEED_fSpeedFromPulseRate(double dPulsesPerSecond) {
  S32 i = (static_cast<S32>(std::floor(dPulsesPerSecond)) - 1) / 10;
  i = std::min<S32>(std::max<S32>(i, 0), 10);
  const double dKnots = dPulsesPerSecond * SpeedConvFactor[i] * 0.1;
  return static_cast<float>(dConvertToInternal(dKnots, D_SPEED, U_KNOTS));
}

BOOLEAN H_SPEED_bGetSpeed(float* pfData) {
  if (s_bFirstCall) {
    s_bFirstCall = false;
    L_TIMER_GetElapsed(&s_nStamp);
    DD_SPEED_u32GetPulses();
    return s_bFound;
  }
  const TICKS t = L_TIMER_GetElapsed(&s_nStamp);
  const U32 p = DD_SPEED_u32GetPulses();
  if (t == 0) return FALSE;
  if (p == 0) {
    *pfData = 0.0f;
    return s_bFound;
  }
  *pfData = H_SPEED_fSpeedFromPulseRate(p / (t * 0.001));
  s_bFound = *pfData <= MAX_PLAUSIBLE_SPEED ? TRUE : FALSE;
  return s_bFound;
}
