// Sonar recordings: writes the simulated water column into a ".SON"/".IDX" pair in the
// simulator's record format, and lists a recording's records. Used by the host tool sonrec
// and by the host platform set-up, which makes the default recordings when they are missing.
#pragma once

#include <cstdio>

#include "system/types.h"

// What a recording is made of.
typedef struct tag_SONREC_PLAN {
  BOOLEAN bIce;        // the ice recording: 200 kHz returns with the ice gain curves
  U32 u32Cycles;       // ping cycles (each a return of every beam of the recording)
  U32 u32CountStep;    // scene time between cycles, tenths of a second
  U32 u32MaxSamples;   // at most this many samples a return (0: as deep as the scene needs)
  U32 u32Seed;         // random seed of the water column
} SONREC_PLAN;

// The default recordings: a 12-minute scene, one cycle every 0.8 s.
SONREC_PLAN S_SONREC_DefaultPlan(BOOLEAN bIce);

// Writes the records to pSon and their offsets to pIdx (both open for binary writing).
// Open-water recordings cycle the 200 kHz, 83 kHz and plumbview beams, the ice recording the
// 200 kHz beam only. Sets the gain modes it needs while writing and restores them: call
// before the sonar tasks run. FALSE when a write fails.
BOOLEAN S_SONREC_bWrite(const SONREC_PLAN* pPlan, FILE* pSon, FILE* pIdx);

// Makes the default recordings under "/usr/tessil/SONARSIM" when their files are missing.
void S_SONREC_vMakeDefaultRecordings(void);

// Lists every record of a recording on pOut, one line each ("#index @offset beam B freq F
// lon X lat Y cycles C power P samples N period T"), then a total line. Records that cannot
// be read whole, and index entries past the data, are listed as such. pIdx may be null:
// the records are then walked back to back. FALSE when nothing could be read.
BOOLEAN S_SONREC_bDump(FILE* pSon, FILE* pIdx, FILE* pOut);
