// Ping task (task 12, mailbox M_PING, published as 'TPNG'): for each free ping descriptor it
// takes the next beam of the ping list, plans the pulse, builds the coprocessor command,
// sends it and reads the return (or, in simulation and shop demo, plays the sonar
// recording), and posts the filled descriptors to the processing task. It owns the sonar
// settings of the data store, follows the run state, switches the transducer and ends the
// process with status 25 when ice mode is switched.
#pragma once

#include "system/types.h"

// The task body; returns only after CMD_ID_SHUTDOWN.
void T_N_PING_vMain(void);

// Called by the display task on entering (TRUE) and leaving standby; stores the flag only.
void T_N_PING_vSonarStandbyMode(BOOLEAN bOn);
// The flag last stored by T_N_PING_vSonarStandbyMode.
BOOLEAN T_N_PING_bSonarStandbyMode(void);

// Limits ping and listen depth to the displayed range (jigging and ice pings).
void T_N_PING_vModifyPingDepth(float* pfDepthToPing, float* pfDepthToListen);

// The sonar views register, once at start-up, how to read the lower range they show
// (metres, any task). Until they do the displayed range limits no ping.
typedef float (*PING_DISPLAY_RANGE_READER)(void);
void T_N_PING_vRegisterDisplayRange(PING_DISPLAY_RANGE_READER pfLowerRangeForDisplay);

// Puts each character of a NUL-terminated string into queue Q_TRANSMIT_UART1, waiting while
// the queue is full.
void T_N_PING_vSendString(const U8* pu8String);

// No effect.
void T_N_PING_vSetSideBeamRange(float fRange);
void T_N_PING_vRecordPlayback(void);

