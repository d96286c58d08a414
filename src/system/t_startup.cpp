// Start-up task: least body. Only the splash-screen calls the store demo makes are here; this
// build has no start-up task yet, so there is no splash layer: registering it fails and
// removing it does nothing.
#include "system/t_startup.h"

BOOLEAN T_STARTUP_bRegisterSplashScreen(void) { return FALSE; }
void T_STARTUP_vUnRegisterSplashScreen(void) {}
