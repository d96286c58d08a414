// Reset of the program: the process ends with status 10 and the board's supervisor
// powers down or restarts it.
#pragma once

#include "system/types.h"

// Ends the process with status 10 (through H_SHUTDOWN_vShutdown); both flags have no
// effect. Never returns. Callable from any thread.
[[noreturn]] void U_RESET_vReset(BOOLEAN bUpload, BOOLEAN bBootROM);
