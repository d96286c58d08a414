// Pulse planning: how deep the next ping is planned for (ping depth), how long it listens
// (listen depth, hence the sample count), and the receive bandwidth and transmit power of its
// pulses. While no bottom is known the listen depth grows ping by ping until one is found.
//
// The planner works on a snapshot of the settings it reads (PING_PLAN_SETTINGS) and on its
// own state (PING_PLAN_STATE, kept by the ping task for the whole run and shared by all
// paths), so every rule can be computed without the data store.
#pragma once

#include "sonar/s_beam.h"
#include "sonar/s_coproc.h"
#include "system/types.h"

// Depth units of the settings ('SUDP').
inline constexpr U32 PLAN_UNITS_METRES = 10;
inline constexpr U32 PLAN_UNITS_FEET = 11;
inline constexpr U32 PLAN_UNITS_FATHOMS = 12;

// Shallowest listen depth and, outside ice mode, ping depth: 7 ft.
inline constexpr float PLAN_MINIMUM_DEPTH_METRES = 2.1336f;
// The 200 kHz beam's listen depth is capped here before its sample count is taken.
inline constexpr float PLAN_HIGH_FREQUENCY_LISTEN_CAP_METRES = 350.0f;

// Layer ids of the dual-beam view and of its ice variant.
inline constexpr S32 PLAN_VIEW_DUAL_BEAM = 33;
inline constexpr S32 PLAN_VIEW_DUAL_BEAM_ICE = 66;

// The settings and items one plan reads.
typedef struct tag_PING_PLAN_SETTINGS {
  BOOLEAN bDepthValid;             // 'IDEP' present and valid
  float fDepthMetres;              // 'IDEP', the bottom the processing task found
  BOOLEAN bLowerDisplayedPresent;  // 'CSLD' present
  float fLowerDisplayedMetres;     // 'CSLD', the displayed lower depth
  float fLowerRangeForDisplay;     // the history task's lower range to display, metres
  float fMaximumDepthMetres;       // 'SSMD', 0 automatic
  U32 u32DepthUnits;               // 'SUDP'
  BOOLEAN bIceMode;                // 'SICE'
  U8 u8Transducer;                 // 'SSTS'
  S32 s32CurrentView;              // 'CVEW'
  float fTransducerMaximumRange;   // S_TRANSDUCER_fMaximumDepthRangeMetres
  U32 u32LowFrequencykHz;          // 'CSFL'
  BOOLEAN bTvgView;                // 'STVG'
  BOOLEAN bAutoLowerRange;         // 'SSLD' means automatic
  U8 u8Bandwidth1, u8Bandwidth2, u8Bandwidth3;  // 'SSW1', 'SSW2', 'SSW3' (0 automatic)
  BOOLEAN bBurnIn;                 // run state 2
  TXPOWER eFixedPower;             // 'SSTP' (TXPOWER_AUTO: automatic)
} PING_PLAN_SETTINGS;

// The planner's state: its own counters and the sonar's shared depth state.
typedef struct tag_PING_PLAN_STATE {
  U32 u32FactorIndex;        // next listen-depth factor, 0..15
  U32 u32InvalidDepthCount;  // consecutive pings without a valid bottom
  U16 u16SearchStep;         // 5 m steps of the search for a lost bottom
  U32 u32DepthKnownCount;    // consecutive pings with a known bottom
  BOOLEAN bDeepWaterMode;    // search from the transducer's maximum range
  float fCurrentDepth;       // bottom used by the last plan, 0 when none
} PING_PLAN_STATE;

// The 16 listen-depth factors, used in turn.
extern const float fNewPingDepth[16];

// TRUE when fLowerDepthSetting (metres) means "automatic" in DepthUnits: below 1 metre or 1
// fathom, below 2 feet; FALSE for any other unit.
BOOLEAN T_N_PING_bAutoDepthRange(float fLowerDepthSetting, U32 DepthUnits);

// The ping depth of the next ping; writes its listen depth to *pfDepthToListen and advances
// the state.
float T_N_PING_fPlanDepthToPing(const PING_PLAN_SETTINGS* pSettings, PING_PLAN_STATE* pState,
                                float* pfDepthToListen);

// Limits ping and listen depth to the displayed range (jigging and ice pings).
void T_N_PING_vLimitPingDepth(const PING_PLAN_SETTINGS* pSettings, float* pfDepthToPing,
                              float* pfDepthToListen);

// Receive bandwidth code of a beam on the 2-D and flankview paths, and on the plumbview path
// (u32FrequencyHertz: the pulse's frequency).
U8 T_N_PING_u8Bandwidth(const PING_PLAN_SETTINGS* pSettings, BEAM beam);
U8 T_N_PING_u8PVBandwidth(const PING_PLAN_SETTINGS* pSettings, BEAM beam, U32 u32FrequencyHertz);

// Transmit power of a down pulse planned for fPingDepth: medium in burn-in, else the fixed
// setting, else the board's choice for the depth (H_XMITPOWER_eSelectTransmitPower).
TXPOWER T_N_PING_eTransmitPower(const PING_PLAN_SETTINGS* pSettings, float fPingDepth);

// Samples to acquire for a listen depth: (truncate(depth x 2,000,000 / speed) + 13) / 26,
// at most COPROC_MAX_SAMPLES (33,000: more would wrap the 16-bit count and overflow the
// receive block). For the 200 kHz beam the depth is capped at 350 m first.
U32 T_N_PING_u32SampleCount(float fListenDepthMetres, U32 u32SpeedOfSound);
U32 T_N_PING_u32SampleCountForBeam(BEAM beam, float fListenDepthMetres, U32 u32SpeedOfSound);

// ---- The same rules on the live settings (ping task only).

// Fills the snapshot from the data store, the shared ping state and the transducer table.
// fLowerRangeForDisplay is left 0: the history task's lower range is read by the caller.
// While the calling thread holds the settings (below), it gets the ones read at the hold.
void T_N_PING_vReadPlanSettings(PING_PLAN_SETTINGS* pSettings);

// One ping asks for its settings several times (its bandwidths, its depths); holding them
// reads them once for the whole ping. The hold belongs to the calling thread; a hold within a
// hold keeps the outer one's settings, and the release ends the outermost.
void T_N_PING_vHoldPlanSettings(void);
void T_N_PING_vReleasePlanSettings(void);

// The ping depth of the next ping; writes its listen depth. Keeps the planner's counters for
// the whole run and the shared depth-known count, deep-water mode and current depth.
float fLocalFindDepthToPing(float* pfDepthToListen);
// The planner's own counters as at load (first listen-depth factor, no invalid depths, no
// search step); the ping task calls it as it starts. The shared depth state is not touched.
void T_N_PING_vResetPlanState(void);

// Receive bandwidth codes from the live settings.
U8 u8FetchBandwidth(BEAM beam);
U8 u8FetchPVBandwidth(BEAM beam, U32 u32Frequency);
