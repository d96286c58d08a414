// NMEA task (task 20): what the rest of the system calls.
#pragma once

// Task body of NMEATASK; never returns.
void T_NMEA_vMain(void);
