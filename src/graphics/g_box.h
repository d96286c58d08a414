// Rectangles into a BITMAP: outline and filled, square or with rounded corners, opaque or
// blended. A box is anchored at its lower-left corner (x0, y0) and covers columns
// x0 .. x0 + width - 1 and rows y0 .. y0 + height - 1. Alpha is the existing pixel's share
// in 256ths (0 writes the colour unchanged).
#pragma once

#include "graphics/g_bitmap.h"

// Outline: left, right, bottom and top edges, each the full side, as plain lines.
void G_BOX_vDraw(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                 U32 u32Height);

// Every pixel of the box, as one horizontal span per row; a height of 0 draws nothing.
void G_BOX_vDrawFilled(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                       U32 u32Height);

// Blended outline; the four corner pixels lie on two edges and are blended twice.
void G_BOX_vDrawAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                      U32 u32Height, U8 u8Alpha);

// Blended fill; every pixel blended once.
void G_BOX_vDrawFilledAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                            U32 u32Height, U8 u8Alpha);

// Outline with rounded corners of radius u32Radius (not limited against the box size).
void G_BOX_vDrawRounded(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                        U32 u32Height, U32 u32Radius);

// Fill with rounded corners; rows may receive several overlapping spans.
void G_BOX_vDrawRoundedFilled(BITMAP* pDest, COLOR color, const POINT* pAnchor,
                              U32 u32Width, U32 u32Height, U32 u32Radius);

// Blended rounded outline: a corner point is blended each time the corner walk plots it.
void G_BOX_vDrawRoundedAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor,
                             U32 u32Width, U32 u32Height, U32 u32Radius, U8 u8Alpha);

// Blended rounded fill: exactly the pixels of G_BOX_vDrawRoundedFilled, each blended once.
void G_BOX_vDrawRoundedFilledAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor,
                                   U32 u32Width, U32 u32Height, U32 u32Radius, U8 u8Alpha);
