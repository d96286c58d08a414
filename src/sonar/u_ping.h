// Values the ping task's functions share: the run state it last saw, the deep-water flag,
// the count of pings with a known depth, the current depth, the selected beam and view,
// and the addresses and monitor handles of networked sonar sources. Plain variables
// without locks: only the ping task's thread uses them.
#pragma once

#include "sonar/s_beam.h"
#include "system/layer_id.h"
#include "system/system_state.h"
#include "system/types.h"

// The address of a networked sonar source.
typedef struct tag_GMSG_ADDRESS {
  U32 MsgAddressType;
  union {
    struct {
      U32 u32Address;
      U32 u32Port;
      U32 u32Unused1;
      U32 u32Unused2;
    } Socket;
    struct {
      U32 au32Queue[4];
    } Queue;
  } uAddr;
} GMSG_ADDRESS;

// Number of networked sonar sources (address and handle entries).
inline constexpr U16 U_PING_NUMBER_OF_SERVERS = 4;

// The run state as the ping task last recorded it (0 at start).
SYSTEM_STATE U_PING_eGetSystemState(void);
void U_PING_vSetSystemState(SYSTEM_STATE eState);

// There is no sonar playback: always FALSE / does nothing.
BOOLEAN U_PING_bGetPlayback(void);
void U_PING_vSetPlayback(BOOLEAN bPlayback);

// Deep-water mode of the ping planning (FALSE at start).
BOOLEAN U_PING_bGetDeepWaterMode(void);
void U_PING_vSetDeepWaterMode(BOOLEAN bDeepWater);

// Count of pings with a known depth (0 at start); the increment wraps modulo 2^32.
U32 U_PING_u32GetDepthKnownCnt(void);
void U_PING_vSetDepthKnownCnt(U32 u32Count);
void U_PING_vIncrementDepthKnownCnt(U32 u32Increment);

// The current depth as the ping task uses it (0 at start).
float U_PING_fGetCurrentDepth(void);
void U_PING_vSetCurrentDepth(float fDepth);

// The selected beam (1 at start).
BEAM U_PING_beamGetBeamSelected(void);
void U_PING_vSetBeamSelected(BEAM beam);

// The view the ping task last saw (NO_VIEW_PRIORITY at start).
LAYER_ID U_PING_layeridGetCurrentView(void);
void U_PING_vSetCurrentView(LAYER_ID view);

// Zeroes the four server addresses.
void U_PING_vInitServerAddress(void);
// Copies address u16Index (0..3) out; an index out of range gives a zeroed address.
void U_PING_vGetServerAddress(GMSG_ADDRESS* pAddress, U16 u16Index);
// Stores address u16Index (0..3); an index out of range is ignored.
void U_PING_vSetServerAddress(GMSG_ADDRESS address, U16 u16Index);

// Monitor handle u16Index (0..3); 0 for an index out of range.
S32 U_PING_s32GetServerMonitorHandle(U16 u16Index);
// Stores monitor handle u16Index (0..3); an index out of range is ignored.
void U_PING_vSetServerMonitorHandle(S32 s32Handle, U16 u16Index);
// The index of the first handle equal to s32Handle, or -1.
S32 U_PING_s32GetSonarIndexFromServerMonitorHandle(S32 s32Handle);
