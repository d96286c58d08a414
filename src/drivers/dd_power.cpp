// Power driver: the board's supervisor powers the unit off or restarts the program when
// the process ends with status 10. Runs on the caller's thread.
#include "drivers/dd_power.h"

#include "system/lm_log.h"

void DD_POWER_vShutdown() { lm_exit("dd_power", 88, 10); }

void DD_POWER_vSetupPins() {}
