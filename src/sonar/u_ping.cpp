// Shared ping state: plain variables with getters and setters for the ping task's
// functions. Only the ping task's thread uses them, so nothing is locked.

#include "sonar/u_ping.h"

#include <cstring>

// Keeps single values between calls of the ping functions: a setter overwrites the stored value
// unchecked and its getter hands back whatever was stored last. The playback pair is the
// exception, as it stores nothing. The two server tables run in parallel, so one index picks the
// address and the monitor handle of the same source, and the accessors check that index before
// they touch a table.
static SYSTEM_STATE s_eSystemState = static_cast<SYSTEM_STATE>(0);
static BOOLEAN s_bDeepWaterMode = FALSE;
static U32 s_u32DepthKnownCnt = 0;
static float s_fCurrentDepth = 0.0f;
static BEAM s_BeamSelected = 1;
static LAYER_ID s_CurrentView = NO_VIEW_PRIORITY;
static GMSG_ADDRESS ServerAddress[U_PING_NUMBER_OF_SERVERS];
static S32 s_s32ServerMonitorHandle[U_PING_NUMBER_OF_SERVERS];

SYSTEM_STATE U_PING_eGetSystemState(void) { return s_eSystemState; }
void U_PING_vSetSystemState(SYSTEM_STATE eState) { s_eSystemState = eState; }

BOOLEAN U_PING_bGetPlayback(void) { return FALSE; }
void U_PING_vSetPlayback(BOOLEAN) {}

BOOLEAN U_PING_bGetDeepWaterMode(void) { return s_bDeepWaterMode; }
void U_PING_vSetDeepWaterMode(BOOLEAN bDeepWater) { s_bDeepWaterMode = bDeepWater; }

U32 U_PING_u32GetDepthKnownCnt(void) { return s_u32DepthKnownCnt; }
void U_PING_vSetDepthKnownCnt(U32 u32Count) { s_u32DepthKnownCnt = u32Count; }
void U_PING_vIncrementDepthKnownCnt(U32 u32Increment) { s_u32DepthKnownCnt += u32Increment; }

float U_PING_fGetCurrentDepth(void) { return s_fCurrentDepth; }
void U_PING_vSetCurrentDepth(float fDepth) { s_fCurrentDepth = fDepth; }

BEAM U_PING_beamGetBeamSelected(void) { return s_BeamSelected; }
void U_PING_vSetBeamSelected(BEAM beam) { s_BeamSelected = beam; }

LAYER_ID U_PING_layeridGetCurrentView(void) { return s_CurrentView; }
void U_PING_vSetCurrentView(LAYER_ID view) { s_CurrentView = view; }

// Clears the addresses only; the monitor handles keep their values, so a lookup by handle still
// finds its index afterwards.
void U_PING_vInitServerAddress(void) { std::memset(ServerAddress, 0, sizeof ServerAddress); }

// The tables are indexed by the caller's number; an index outside 0..3 is ignored rather
// than reaching past them.
void U_PING_vGetServerAddress(GMSG_ADDRESS* pAddress, U16 u16Index) {
  if (u16Index >= U_PING_NUMBER_OF_SERVERS) {
    // The whole structure is cleared, so the caller does not go on with old contents of its own
    // buffer.
    std::memset(pAddress, 0, sizeof *pAddress);
    return;
  }
  *pAddress = ServerAddress[u16Index];
}

void U_PING_vSetServerAddress(GMSG_ADDRESS address, U16 u16Index) {
  if (u16Index < U_PING_NUMBER_OF_SERVERS) {
    ServerAddress[u16Index] = address;
  }
}

S32 U_PING_s32GetServerMonitorHandle(U16 u16Index) {
  return u16Index < U_PING_NUMBER_OF_SERVERS ? s_s32ServerMonitorHandle[u16Index] : 0;
}

void U_PING_vSetServerMonitorHandle(S32 s32Handle, U16 u16Index) {
  if (u16Index < U_PING_NUMBER_OF_SERVERS) {
    s_s32ServerMonitorHandle[u16Index] = s32Handle;
  }
}

// Searches upward from index 0, so the lowest index wins when two entries hold the same handle.
// Entries not yet set hold 0, so a search for 0 matches such an entry.
S32 U_PING_s32GetSonarIndexFromServerMonitorHandle(S32 s32Handle) {
  for (U16 i = 0; i < U_PING_NUMBER_OF_SERVERS; ++i) {
    if (s_s32ServerMonitorHandle[i] == s32Handle) {
      return i;
    }
  }
  return -1;
}
