// NMEA task, supervision: the 500 ms tick that will find each port's rate, recognise the
// device, restart silent ports, give the external line up when nothing was heard and pace the
// NMEA output. Not built yet: the tick does nothing, so a claimed line stays claimed and no
// output runs. NMEA task thread only.
#include "instruments/t_nmea_internal.h"

void T_NMEA_vHandleTimer(void) {}
