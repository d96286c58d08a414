// Paddle-wheel pulse counter driver: reads the device's running U32 pulse count and hands
// out the pulses since the previous read. Runs on the speed task's thread only.
#include "drivers/dd_speed.h"

#include <fcntl.h>

#include <cstring>

#include "platform/plat_dev.h"
#include "system/error.h"
#include "system/u_reset.h"

namespace {
int s_nDevice = -1;
U32 s_u32LastCount = 0;
bool s_bPrimed = false;
}  // namespace

void DD_SPEED_vInit(void) {
  s_nDevice = PLAT_devOpen("/dev/paddlewheel", O_RDONLY);
  s_bPrimed = false;
  if (s_nDevice < 0) {
    ERROR_error(__FILE__, __LINE__, "DD_SPEED_vInit open?");
    U_RESET_vReset(FALSE, FALSE);
  }
}

U32 DD_SPEED_u32GetPulses(void) {
  unsigned char ab[4] = {};
  if (s_nDevice < 0 || PLAT_devRead(s_nDevice, ab, sizeof ab) != static_cast<ssize_t>(sizeof ab)) return 0;
  const U32 u32Count = static_cast<U32>(ab[0]) | static_cast<U32>(ab[1]) << 8 | static_cast<U32>(ab[2]) << 16 |
                       static_cast<U32>(ab[3]) << 24;
  if (!s_bPrimed) {
    s_bPrimed = true;
    s_u32LastCount = u32Count;
    return 0;
  }
  const U32 u32Pulses = u32Count - s_u32LastCount;
  s_u32LastCount = u32Count;
  return u32Pulses;
}
