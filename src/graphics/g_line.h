// One-pixel lines into a BITMAP: plain, blended, thick and dashed. Both end points belong
// to the line; coordinates are logical (y grows upward).
#pragma once

#include "graphics/g_bitmap.h"

// Dash pattern: bit 15 is the first pixel from the start point, bit 0 the sixteenth, then
// it repeats; a 1 bit draws the pixel, a 0 bit leaves it.
typedef U16 PATTERN;

// Draws the line from *pStart to *pEnd inclusive, clipped to the clip rectangle.
// Horizontal and vertical lines are clipped once and written as spans; other lines use the
// symmetric double-step algorithm through the clipped pixel put.
void G_LINE_vDraw(BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd);

// As G_LINE_vDraw, but horizontal and vertical lines blend with u8Alpha (the existing
// pixel's share in 256ths, 0 = plain write); other lines are drawn opaque.
void G_LINE_vDrawAlpha(BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       U8 u8Alpha);

// Draws the line and parallel copies (shifted along y, or along x for steep lines) so the
// band is about `thickness` pixels wide measured across the line. Thickness 0 draws nothing.
void G_LINE_vDrawThick(BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       U8 thickness);

// Draws a horizontal or vertical line with the dash pattern, clipped to the full-screen
// clip rectangle, and writes the clamped end points back into *pStart and *pEnd. Any other
// line draws nothing. A span clamped to one pixel is drawn whatever the pattern says.
void G_LINE_vDrawPatterned(BITMAP* pDest, COLOR color, POINT* pStart, POINT* pEnd,
                           PATTERN pattern);
