// Buzzer device wrapper, on the tone task's thread: the buzzer sounds at the frequency last
// written to its device (4 bytes, little-endian Hz) and falls silent when the device is
// closed.
#include "drivers/h_tone.h"

#include <fcntl.h>

#include <cmath>

#include "platform/plat_dev.h"
#include "system/lm_options.h"

// The open buzzer device, -1 when closed.
static int s_nHandle = -1;

void H_TONE_vInit(void) {}

// The frequency as a whole number of Hz; values no S32 holds (or not a number) give 0.
static S32 s_s32Hertz(float fFrequency) {
  if (!std::isfinite(fFrequency) || std::fabs(fFrequency) >= 2147483520.0f) return 0;
  return static_cast<S32>(fFrequency);
}

void H_TONE_vStartTone(float fFrequency) {
  const S32 s32Hz = s_s32Hertz(fFrequency);
  if (opt_notone) return;
  if (s_nHandle < 0) {
    s_nHandle = PLAT_devOpen("/dev/buzzer0", O_WRONLY);
    if (s_nHandle < 0) s_nHandle = PLAT_devOpen("/dev/buzzer", O_WRONLY);
  }
  if (s_nHandle < 0) return;
  const U32 u32Hz = static_cast<U32>(s32Hz);
  const U8 au8[4] = {static_cast<U8>(u32Hz), static_cast<U8>(u32Hz >> 8), static_cast<U8>(u32Hz >> 16),
                     static_cast<U8>(u32Hz >> 24)};
  PLAT_devWrite(s_nHandle, au8, sizeof au8);
}

void H_TONE_vStopTone(void) {
  if (s_nHandle < 0) return;
  PLAT_devClose(s_nHandle);
  s_nHandle = -1;
}
