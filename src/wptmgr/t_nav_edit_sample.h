// The track-style sample of the edit-track page, drawn with the chart kit: a strip of the
// style's look along a row of the page, in the kit's colour 0.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Draws style u32Style (0 dots, 1 short dashes, 2 thin line, 3 wide line) from x0 to x1 on
// row y of the bitmap, clipped to it. View task, inside the page's drawing.
void NAV_EDIT_vDrawStyleSample(BITMAP* pBitmap, U32 u32Style, S32 x0, S32 x1, S32 y);
