// Power driver: switching the unit off ends the program with status 10.
#pragma once

// Logs the exit line (source "dd_power", line 88) and ends the process with status 10.
[[noreturn]] void DD_POWER_vShutdown();

// Sets up the power pins: nothing to do on this board.
void DD_POWER_vSetupPins();
