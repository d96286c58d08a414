// Power-off of the board, as the rest of the system sees it.
#pragma once

// The board's power-off (the power driver's DD_POWER_vShutdown, which ends the process with
// status 10); the start-up root registers it before any task starts.
void H_SHUTDOWN_vRegisterPowerOff(void (*pfPowerOff)(void));

// Switches the unit off through the registered power-off. With none registered, or should it
// come back, the process ends here with status 10. Never returns.
[[noreturn]] void H_SHUTDOWN_vShutdown();
