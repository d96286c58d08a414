// Building blocks of the bottom detector and fish identification: the sorted candidate list,
// the minimum-slope look-up, the anti-log tables and the detection-threshold curves.
#pragma once

#include <array>

#include "sonar/s_depthtypes.h"
#include "sonar/s_pingdesc.h"
#include "system/types.h"

// Linear amplitude of a level: 2^(4 + i / 17), 16 at level 0 to 524,288 at 255.
extern const std::array<U32, 256> PU32_ANTI_LOG_TABLE_AMP;
// Linear power of a level: (2^32 - 1) x 10^(0.6 i / 17 - 9), 4 at level 0 to 2^32 - 1 at 255.
extern const std::array<U32, 256> g_pu32AntiLogTable;
// The bottom detector's minimum slopes: {5, 240}, {4, 800}, {3, 2240}, {2, all ones}.
extern const SLOPETESTVALUE g_BottomSlopeTestValues[4];

// Inserts a copy of *pCandidate into the list sorted by descending energy (energy above the
// threshold while the detector's energy criterion is on, else total energy), ahead of equal
// entries; a full list loses its last entry, and a candidate weaker than all of a full list
// is discarded.
void S_DEPTH_vAddCandidateToList(TARGETCANDIDATE* pSortedCandidates, U32* pu32CandidatesInList,
                                 const TARGETCANDIDATE* pCandidate, const U32 u32SizeOfList);

// The minimum slope at a sample (counted in the caller's period) and, through the first
// argument, the first sample at which the next row applies.
U8 S_DEPTH_u8GetMinimumSlopeValue(U32* pu32NextSlopeChangeIndex, const U32 u32SamplesSinceTransmit,
                                  const SLOPETESTVALUE* pSlopeTable, const U32 u32SamplePeriodMicroseconds);

// The depth-dependent threshold curve of the whole return (pu8Threshold holds 33,000 entries)
// from the gain-corrected samples pData.
void S_DEPTH_vMedianThresholdDepthDep2018b(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData);

// The fixed-step threshold curve.
void S_DEPTH_vMedianThreshold(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData);

// out[k] = in[k x step] while that lies inside the input, else 0, for k < s32OutLength.
void S_DEPTH_vMemCopyWithStep(U8* pu8Out, const U8* pu8In, S32 s32InLength, S32 s32OutLength, S32 s32Step);

// The k-th smallest value (k from 0), found by partial selection in place.
U8 S_DEPTH_u8GetKthSmallest(U8* u8Array, U32 u32Length, U32 k);
