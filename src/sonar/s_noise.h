// Noise measure of a sonar return: the mean and the largest raw level past the transmit
// pulse.
#pragma once

#include "sonar/s_pingdesc.h"
#include "system/types.h"

// Skips the first min(count - 1, 832 / period) raw samples (the transmit pulse) and returns
// the mean of the rest, at most 255; their largest level goes to *pu8Max when given. An
// empty return gives 0 and maximum 0.
U8 S_NOISE_u8Measure(PING_DESCRIPTOR* pPing, U8* pu8Max);
