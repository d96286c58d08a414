// Power-off of the board, as the rest of the system sees it.
#pragma once

// Switches the unit off: DD_POWER_vShutdown, which ends the process with status 10.
// Never returns.
[[noreturn]] void H_SHUTDOWN_vShutdown();
