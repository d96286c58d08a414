// Column resampling: maps a run of 8-bit sonar samples onto another length (the column
// store, a screen column). Callable from any task; keeps no state.
#pragma once

#include "system/types.h"

// Maps u32InputLength input samples onto u32OutputLength outputs: a copy when the lengths
// match, linear interpolation in 15-bit fixed point when enlarging, the average of each
// output bin when shrinking. Only the first u32ExtentOfInputData input samples are valid
// and only those are read; outputs beyond the valid samples are 0 (water without echo).
// Never allocates.
void S_FRESAMPLE_vFastResample(const U8* pu8InData, U32 u32InputLength, U32 u32ExtentOfInputData,
                               U8* pu8OutData, U32 u32OutputLength);

// The largest sample of the inclusive range; 0 when the last pointer lies before the first.
U8 S_FRESAMPLE_u8FindMax(const U8* pu8FirstElement, const U8* pu8LastElement);

// The average (integer division) of the inclusive range; 0 for an empty range. Sum and
// count are wide enough for any column length.
U8 S_FRESAMPLE_u8FindAvg(const U8* pu8FirstElement, const U8* pu8LastElement);
