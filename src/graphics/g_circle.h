// Circles into a BITMAP, given by centre and diameter; drawn with radius diameter / 2
// (integer division), so diameters 4 and 5 reach the same 2 pixels from the centre.
#pragma once

#include "graphics/g_bitmap.h"

// Outline; each point is first held inside the bitmap's 0..pixels_wide-1 x 0..pixels_high-1,
// so the part leaving the bitmap is drawn along its edge, then the clip rule applies.
void G_CIRCLE_vDraw(BITMAP* pDest, COLOR color, const POINT* pCenter, U32 u32Diameter);

// Outline without holding the points inside the bitmap (outside points are skipped).
void G_CIRCLE_vDrawWithNoBound(BITMAP* pDest, COLOR color, const POINT* pCenter,
                               U32 u32Diameter);

// Filled circle made of horizontal spans.
void G_CIRCLE_vDrawFilled(BITMAP* pDest, COLOR color, const POINT* pCenter, U32 u32Diameter);
