// Power-off of the board for the rest of the system; runs on the caller's thread. The power
// driver sits above the ground, so the start-up root hands it over here.
#include "system/h_shutdown.h"

#include <atomic>

#include "system/lm_log.h"

static std::atomic<void (*)(void)> s_pfPowerOff{nullptr};

void H_SHUTDOWN_vRegisterPowerOff(void (*pfPowerOff)(void)) { s_pfPowerOff.store(pfPowerOff, std::memory_order_release); }

void H_SHUTDOWN_vShutdown() {
  void (*pfPowerOff)(void) = s_pfPowerOff.load(std::memory_order_acquire);
  if (pfPowerOff != nullptr) pfPowerOff();
  lm_exit("h_shutdown", __LINE__, 10);  // a switch-off always ends the program
}
