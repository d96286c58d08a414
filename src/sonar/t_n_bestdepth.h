// Best depth of the processing task: the run-length counters of valid and invalid depths
// per source, the choice of one depth among the beams' depth items ('IDE2', 'IDE8', 'IDE4',
// 'IDES'), and its publication as 'IDEP' (at most every 250 ms) with the depth-alarm check.
// The processing task runs the live selection; the history task's full re-render asks for
// a depth in samples through a variant that leaves the live counters alone.
#pragma once

#include "sonar/s_beam.h"
#include "sonar/s_water.h"
#include "system/types.h"

typedef struct tag_BEAM_DEPTH_HISTORY {
  BEAM LastChosenBeam;
  U32 u32HFBeamValidCnt;
  U32 u32HFBeamInValidCnt;
  U32 u32LFBeamValidCnt;
  U32 u32LFBeamInValidCnt;
  U32 u32ShortTxBeamValidCnt;
  U32 u32ShortTxBeamInValidCnt;
  U32 u32UnknownDepth;
} BEAM_DEPTH_HISTORY;

// The processing task's settings the selection reads (written by the processing task).
typedef struct tag_BEST_DEPTH_SETTINGS {
  WATER_TYPE eWaterType;          // 'SSWA'
  float fLowerDepth;              // 'SSLD', metres
  U8 BeamSelected;                // 'SSSV' (or 'SCFT' while source chirp is on)
  S32 s32CurrentView;             // 'CVEW'
  U32 u32DigitalDepthSource;      // 'SDDS'
  U32 u32SystemState;             // 'CCST'
  float fDepthAlarm;              // 'SSDA', metres; 0 is off
} BEST_DEPTH_SETTINGS;

// Processing task: counters to 0 with last chosen beam 1, the 455 kHz count to 0, no
// 'IDEP' written yet (task start).
void T_N_PROCESS_vInitBeamDepthHistory(void);
// Processing task: the beam select moved to the low-frequency beam alone: the 200 kHz valid
// count to 0 and the low-frequency valid count to 6.
void T_N_PROCESS_vFavourLowFrequencyDepth(void);
// Processing task: the settings of later selections.
void T_N_PROCESS_vSetBestDepthSettings(const BEST_DEPTH_SETTINGS* pSettings);
// A copy of the counters (tests, readouts).
BEAM_DEPTH_HISTORY T_N_PROCESS_GetBeamDepthHistory(void);

// Chooses among the 200 kHz, low-frequency and short-transmit depths in metres (<= 0: the
// source has none) and moves the live counters; 0 when none is chosen. Processing task.
float T_N_PROCESS_fSelectBestDepthInMeters(float f200depth, float fLFdepth, float fShortTxDepth);

// The Plumbview rule between the 200 kHz and the 455 kHz depth; no state.
float T_N_PROCESS_fSelectBestDepthInMetersPVModels(float f200depth, float f455depth);

// The selection of every return from the depth items in the data store; 0 = no depth.
// Processing task.
float fSelectBestDepth(void);

// The best of two stored depths in 26 us samples for the full re-render of a view (history
// task). Works on a copy of the live counters, so a re-render never disturbs the live depth.
U32 T_N_PROCESS_u32SelectBestDepthInSamples(U32 u32DepthSamples200, U32 u32DepthSamplesLF);

// Publishes a depth (metres) as 'IDEP' when more than 250 ms passed since the last
// publication and it is positive, and checks it against the depth-alarm set point.
// Processing task.
void T_N_PROCESS_vUpdateDepthInDatabase(float fDepthInMetres);

// The depth last published to 'IDEP' (metres; 0 before the first).
float T_N_PROCESS_fCurrentDepth(void);

// Replaces the millisecond clock of the 250 ms rule (nullptr: the free-running clock). Tests.
void T_N_PROCESS_vSetBestDepthClock(U32 (*pfnNowMs)(void));
