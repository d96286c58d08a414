// NMEA task, output sentences. Not built yet: the output pass sends nothing. NMEA task thread.
#include "instruments/t_nmea_internal.h"

void T_NMEA_vHandleTransmit(void) {}
