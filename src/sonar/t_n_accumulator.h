// Beam accumulators of the processing module: every processed return of a beam is merged
// into its accumulator's current column, and the history pulls that column (resampled into
// its column store and display buffers) when it advances the beam by a column.
#pragma once

#include "sonar/s_fishtypes.h"
#include "sonar/s_pingdesc.h"
#include "sonar/s_tsu.h"
#include "system/types.h"

typedef enum : U32 {
  ACCUMULATOR_HAD_NO_DATA = 0,
  ACCUMULATOR_HAD_NEW_DATA = 1,
  ACCUMULATOR_HAD_NO_NEW_DATA = 2,
} ACCUMULATOR_STATUS;

// Pulls the beam's accumulated column: resamples it into the column store (when given) and
// from there into the display, lower and upper destinations (offsets and counts in
// accumulator samples of the stored column; they need pTsuStore), and from the accumulator
// column itself into the zoom and Plumbview destinations; copies the fish list; then starts
// a fresh column. Without a return since the last pull nothing is resampled
// (ACCUMULATOR_HAD_NO_NEW_DATA, or ACCUMULATOR_HAD_NO_DATA when nothing was ever held),
// unless bForceResample shows the previous column again. *pbNoiseTooHigh is always written.
// Every destination may be null. Holds only the beam's mutex (and RES_FISHID inside it).
ACCUMULATOR_STATUS T_N_PROCESS_eGetDataForDisplay(
    BEAM Beam, TSU_STORE_COLUMN* pTsuStore, U8* pu8DisplayDestination, U32 u32InputOffset,
    U32 u32InputSamplesToUse, U8* pu8ZoomDestination, U32 u32ZoomInputOffset,
    U32 u32ZoomInputSamplesToUse, U8* pu8PlumbviewDestination, U32 u32PlumbviewInputOffset,
    U32 u32PlumbviewInputSamplesToUse, FISH_TARGET_LIST* pFishTargetList,
    U32 u32SizeOfDisplayDestination, U32 u32SizeOfZoomDestination,
    U32 u32SizeOfPlumbviewDestination, BOOLEAN bForceResample, BOOLEAN* pbNoiseTooHigh,
    U8* pu8LowerDisplayDestination, U32 u32SizeOfLowerDisplayDestination,
    U8* pu8UpperDisplayDestination, U32 u32SizeOfUpperDisplayDestination);

// Resamples the beam's latest return alone (the LPW column) from the offset into the
// destination; a null destination does nothing.
void T_N_PROCESS_vGetLpwDataForDisplay(BEAM Beam, U8* pu8DisplayDestination, U32 u32InputOffset,
                                       U32 u32InputSamplesToUse, U32 u32SizeOfDestination);

// The beam's smoothed depth in 26 us samples (0 for a beam above 4).
U32 T_N_PROCESS_u32GetSmoothedDepthInSamples(BEAM Beam);

// Empties every accumulator (counts, noise flags, position, depths, fish list, time stamp);
// the buffer index and the stored bytes stay.
void T_N_PROCESS_vClearAllAccumulators();

// Processing task only: sets every accumulator up empty at task start.
void vInitializeAccumulators();

// Processing task only: merges a two-pass return into the beam's column (sample-wise
// maximum), keeps it alone as the LPW column, updates position, depths, noise flag and time
// stamp, and merges its fish list. pu8Source is the processed samples (the second-pass
// buffer of the down beams); null takes the return's gain-corrected buffer.
void vPlaceInAccumulator(BEAM Beam, const PING_DESCRIPTOR* pReturn, const FISH_TARGET_LIST* pFishList,
                         const U8* pu8Source, BOOLEAN bNoiseTooHigh);

// Processing task only: replaces the beam's column with a single-pass imaging return; the
// fish list is left alone.
void vOverwriteAccumulator(BEAM Beam, const PING_DESCRIPTOR* pReturn, BOOLEAN bNoiseTooHigh);
