// Records shared by the bottom detector, its trackers and fish identification: one target of
// a return, a row of a minimum-slope table, and the per-beam tracker states.
#pragma once

#include "system/types.h"

// One target of one return: a run of samples whose moving average stays at or above the
// detection threshold.
typedef struct tag_TARGETCANDIDATE {
  U32 u32StartIndex;              // first sample of the run
  U32 u32StopIndex;               // last sample of the run
  U32 u32PeakIndex;               // largest raw sample (first of equals), or a refined position
  U8 u8TVGPeak;                   // largest gain-corrected sample
  U8 u8RawPeak;                   // largest raw sample
  U32 u32ElongationMicroSeconds;  // run length
  U64 u64Energy;                  // energy above the threshold
  U64 u64EnergyTotal;             // total energy
} TARGETCANDIDATE;

// One row of a minimum-slope table (positions in 26 us samples).
typedef struct tag_SLOPETESTVALUE {
  U8 u8MinimumSlope;
  U32 u32ValidUntilSample;
} SLOPETESTVALUE;

// The bottom tracker of a two-dimensional beam (0 low frequency, 1 200 kHz).
typedef struct tag_BottomTracker2018 {
  U32 u32PeakHist[11];          // the last eleven tracked peaks
  U32 u32PeakHistTemp[11];      // scratch copy for the median
  U32 u32PeakHistIndex;         // next ring slot; above 10: refill the ring
  U32 u32LockCount;             // 0..20, locked at 16 or more
  U32 u32LastPeakIndex;         // centre of the window
  U32 u32PatternInLockCount;    // 0..20
  U32 u32PatternInLockPeakIndex;
  U32 u32ReverseHoldCount;      // 0..50
  U32 u32EnergyTrackedPeak;
  U32 u32EnergyPeakZero;
  U32 u32PeakZeroPeakIndex;
  U32 u32PeakZeroPeakCnt;       // 0..5
} BottomTracker2018;

// The window tracker of an imaging beam (2, 3 flankview, 4 plumbview).
typedef struct tag_BOTTOMTRACKER {
  U8 u8LockedCounter;          // locked above 3, saturating at 255
  U8 u8TallestLockedCounter;
  U32 u32DepthWindowSizeDividedBy2;     // us
  U32 u32PrevTallestDepthMicroseconds;  // two-way us
  U32 u32LastLockedDepthMicroseconds;   // two-way us
  U32 u32LastLockTimeMs;
  U64 u64LockedEnergy;
  U64 u64TallestEnergy;
} BOTTOMTRACKER;
