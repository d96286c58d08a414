// NMEA task, satellite sentences (GSA, GSV). Not built yet: the sentences count as reception
// and write nothing. NMEA task thread only.
#include "instruments/t_nmea_internal.h"

void T_NMEA_vParseGNGSA(char*, NMEA_PORT_INFO*) {}

void T_NMEA_vParseGPGSA(char*, NMEA_PORT_INFO*) {}

void T_NMEA_vParseGLGSV(char*, NMEA_PORT_INFO*) {}

void T_NMEA_vParseGPGSV(char*, NMEA_PORT_INFO*) {}
