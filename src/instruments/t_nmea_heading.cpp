// NMEA task, heading, attitude and proprietary sentences: the heading sensor's sentences, the
// remote receiver's sentences, the AIS decoder hand-off and the heading-sensor messages. Not
// built yet: every handler takes its sentence without effect. NMEA task thread only.
#include "instruments/t_nmea_internal.h"

void T_NMEA_vParseHDG(char*, NMEA_PORT_INFO*) {}

void T_NMEA_vParseHDT(char*, NMEA_PORT_INFO*) {}

void T_NMEA_vParseHDM(char*, NMEA_PORT_INFO*) {}

void T_NMEA_vParseROT(char*, NMEA_PORT_INFO*) {}

BOOLEAN T_NMEA_bParseQuorProprietary(char*, NMEA_PORT_INFO*) { return FALSE; }

void T_NMEA_vParseBluetoothRemote(int, char*) {}

void T_NMEA_vHandleAisVDM(char*, NMEA_PORT_INFO*) {}

void T_NMEA_vHandleCompassMessage(CMD_ID, S32) {}

void T_NMEA_vSetQuorHDGRate(S32) {}
