// The chart kit resources the navigation overlays draw with: the track line pattern and the
// palette bitmaps of track points, the boat and the stationary boat.
#pragma once

#include "system/types.h"

constexpr S32 NAV_KIT_PATTERN = 49;             // 8 x 8 dash of patterned track lines
constexpr S32 NAV_KIT_BMP_TRACK_POINT = 4;      // 3 x 3, current-track point
constexpr S32 NAV_KIT_BMP_SAVED_TRACK_POINT = 5;  // 3 x 3, saved-track point
constexpr S32 NAV_KIT_BMP_BOAT = 6;             // 21 x 21
constexpr S32 NAV_KIT_BMP_STATIONARY = 7;       // 16 x 16

// Registers the pattern, then the bitmaps in the order above; each bitmap only when the
// one before it was registered. TRUE when all were.
BOOLEAN T_NAV_bPrepareChartKit(void);
