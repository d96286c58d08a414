// Chart info boxes: the renderers and helpers of the navigation task's readout boxes that
// the information layer uses.
#pragma once

#include <ctime>

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Clears the 20-byte buffer and, unless SITF is missing or 4 (24-hour clock), writes the
// suffix of the hour: "AM" (0..11) or "PM" in the 8-bit languages, the language's "am" or
// "pm" (at most 20 bytes with its zero unit) in the wide ones.
void IBRF_vAddAmPm(char* pcBuffer, const struct tm* pTime);
// Draws the clock box of the large-digit view in the rectangle (lower-left *ppt).
void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* ppt, U32 nLang, S32 nWidth, S32 nHeight);
