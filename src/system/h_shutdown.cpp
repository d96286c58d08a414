// Power-off of the board for the rest of the system; runs on the caller's thread.
#include "system/h_shutdown.h"

#include <unistd.h>

#include "drivers/dd_power.h"

void H_SHUTDOWN_vShutdown() {
  DD_POWER_vShutdown();
  for (;;) pause();  // the power driver does not come back; should it, wait here
}
