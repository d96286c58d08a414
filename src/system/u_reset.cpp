// Reset of the program: any task that cannot continue ends the process here, with status 10.
#include "system/u_reset.h"

#include "system/h_shutdown.h"

void U_RESET_vReset(BOOLEAN, BOOLEAN) { H_SHUTDOWN_vShutdown(); }
