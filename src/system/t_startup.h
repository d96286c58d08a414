// Start-up task (task 18): brings the unit from power-on to a running system and shows the
// start-up screens.
#pragma once

#include "system/types.h"

// Registers the splash layer (1) with the view task. FALSE when the view task is not up.
BOOLEAN T_STARTUP_bRegisterSplashScreen(void);
// Ends the full splash and unregisters layer 1.
void T_STARTUP_vUnRegisterSplashScreen(void);
