// Bottom tracker of the two-dimensional beams (0 low frequency, 1 200 kHz): locks onto a
// depth after consistent pings, follows it within +-20 %, holds it through short losses,
// recognises repeated (multiple) echoes and lets a persistently stronger shallower echo
// take over. Processing task only.
#pragma once

#include "sonar/s_depthtypes.h"
#include "sonar/s_pingdesc.h"
#include "system/types.h"

// The candidate chosen as the bottom, or 255 for none. May refine candidates' peaks.
U8 S_DEPTH_u8DepthAlgorithmsWindowTest2018(TARGETCANDIDATE* pCandidates, PING_DESCRIPTOR* pPing,
                                          const U32 u32Candidates, BottomTracker2018* pbottomTrackerData);

// The peak index to report for the chosen peak; 1 while nothing may be reported yet.
U32 S_DEPTH_u32MedianFilt(U32 u32NewPeakIndex, BottomTracker2018* pbottomTrackerData);

// The median (6th smallest) of the eleven tracked peaks; fills the scratch copy.
U32 S_DEPTH_u32MedianFind(BottomTracker2018* pbottomTrackerData);

// The steepest rise of the beam's averaged raw samples between the candidate's start and its
// peak: a refined peak index.
U32 S_DEPTH_u32RefinePeakLocation(TARGETCANDIDATE* pCandidates, PING_DESCRIPTOR* pPing, U8 u8SelectedCandidateIndex);

// A shallower candidate of which candidate s32RefIndex looks like a repeated echo, or -1.
S32 S_DEPTH_s32FindMultiReturnPattern(TARGETCANDIDATE* pCandidates, U32 u32Candidates, S32 s32RefIndex,
                                      U32 u32LastPeakIndex);

// Lowers the lock count of the tracker of pPing's beam: graceful and above 16 by 1, else by 3
// (to 0 from 3 or less).
void S_DEPTH_vDecraseLockCount(PING_DESCRIPTOR* pPing, BOOLEAN bGraceful);
