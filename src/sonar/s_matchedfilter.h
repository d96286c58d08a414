// Matched filter of a sonar return: correlates the samples with the shape of the transmit
// pulse, whose length in samples follows from its frequency and cycles.
#pragma once

#include <array>

#include "system/types.h"

// Filter rows: row d - 1 is the filter of a pulse d samples long (d = 2..127), 64 taps each.
inline constexpr U32 MATCHEDFILTER_ROWS = 127;
inline constexpr U32 MATCHEDFILTER_TAPS = 64;
extern const std::array<std::array<S8, MATCHEDFILTER_TAPS>, MATCHEDFILTER_ROWS> as8FilterWeights;

// Pulse length d = (stretch x cycles x 1,000,000 + f x 1,664 / 2) / (f x 1,664) samples, at
// most 127 (the stretch counts in 64ths). For d <= 1 (or no frequency) the input is copied
// (when the buffers differ). Otherwise each output i is the sum of input[i + k] x weight over
// k < min(64, u32OutLength - i), divided by 128: 255 above 32,767, 0 below -127. The input
// must hold u32OutLength samples.
void S_MATCHEDFILTER_vFilter(const U8* pu8Input, U8* pu8Output, U32 u32OutLength, U32 u32TxFrequencyHertz,
                             U8 u8TxCycles, U8 u8PulseStretchingFactor);
