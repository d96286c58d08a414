// Bottom tracker of the imaging beams (2, 3 flankview, 4 plumbview): a window around the
// locked depth that widens with depth and time since the last lock, a lock counter, takeover
// by a much stronger echo, a 10 ft/s slew limit, and the test for a bottom seen again at
// double depth. Processing task only.
#pragma once

#include "sonar/s_depthtypes.h"
#include "system/types.h"

// Index of the selected candidate, 255 for none. Call with at least one candidate.
U8 S_DEPTHALGORITHMS_u8WindowTest(TARGETCANDIDATE* pCandidates, const U32 u32Candidates,
                                  const U32 u32SamplePeriodMicroseconds, BOTTOMTRACKER* pBottomTrackerInfo,
                                  BOOLEAN bUsePeak, U32 u32TimeStampMs, BOOLEAN bUseEnenergyAboveThreshold);

// The half window in us around a reference depth R (two-way us), u32SinceLockMs after the
// last lock.
U32 S_DEPTHALGORITHMS_u32WindowSize(U32 u32ReferenceMicroseconds, U32 u32SinceLockMs);

// Index of the candidate whose repeated echo (at double depth) was found, 255 for none.
U8 S_DEPTHALGORITHMS_u8SecondReturnTest(TARGETCANDIDATE* pCandidates, const U32 u32Candidates,
                                        const U32 u32SamplePeriodMicroseconds, BOTTOMTRACKER* pBottomTrackerInfo,
                                        BOOLEAN bUseModifiedSecondReturnTest, BOOLEAN bUsePeak);
