// Strings: drawing and measuring a text in the current language form with a font handle,
// with an optional one-pixel outline, and the expansion of the waypoint-type marker that
// begins the names of waypoints made in the wide languages. Callable from any thread;
// drawing happens inside draw callbacks.
#pragma once

#include "graphics/g_truetype.h"

// Draws the string with its baseline-left corner at the anchor, which moves to the end of
// the drawn text. Null string: nothing. Wide mode: a leading marker unit 0xFDD0..0xFDED is
// drawn as the current language's name of that waypoint type, followed by the rest of the
// name; any other 0xFDxx marker is dropped. In 8-bit mode the string is drawn unchanged.
void G_STRING_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                   const void* pString);

// Draws the string four times in colorOutline, from copies of the anchor moved by
// (-1,-1), (+1,+1), (-1,+1) and (+1,-1), then once in colorFont at the anchor, which moves.
void G_STRING_vPutWithOutline(BITMAP* pDest, COLOR colorFont, POINT* pAnchor,
                              const FONT_DEF* pFont, const void* pString, COLOR colorOutline);

// Width in pixels of what G_STRING_vPut draws; 0 for a null string or font.
U32 G_STRING_u32GetWidth(const FONT_DEF* pFont, const void* pString);

// G_FONTS_u32GetHeight of the font.
U32 G_STRING_u32GetHeight(const FONT_DEF* pFont);
