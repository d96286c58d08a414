// Depth range selection: the lower range of a sonar view that shows a given bottom depth,
// rounded up to a standard range of the display units (or following the depth closely in
// ice mode). Runs on whichever task asks; reads the bottom detector's ice-mode flag. The
// selection S_DEPTH_u16SelectDepthRange is declared with the bottom detector (s_depth.h).
#pragma once

#include "system/types.h"

// Standard lower ranges in display units, ascending.
extern const U16 u16StandardDepthRangesFeet[15];
extern const U16 u16StandardDepthRangesMetres[19];
extern const U16 u16StandardDepthRangesFathoms[16];
