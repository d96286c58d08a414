// Vertex helpers that the two halves of the 3-D renderer share (ts_display.cpp and
// ts_raster.cpp); not for use outside the renderer.
#pragma once

#include "graphics/3d/ts_display.h"

// A point in clip coordinates, 16.16 in 64 bits.
typedef struct {
  S64 x, y, z, w;
} TS_CLIP_POINT;

// Outcode of a clip-space point (TS_CLIP_...); exactly TS_CLIP_W_ZERO when w is 0.
S32 TS_s32Outcode(S64 x, S64 y, S64 z, S64 w);

// 2^32 / w rounded up, for a 16.16 w > 0, held to 32 bits; 0 for w <= 0.
U32 TS_u32Reciprocal(S32 w);

// Screen x or y in 16.16 pixels of a clip coordinate, given iw = TS_u32Reciprocal(w).
S32 TS_s32ScreenX(const tsDisplay* d, S32 x, U32 iw);
S32 TS_s32ScreenY(const tsDisplay* d, S32 y, U32 iw);
