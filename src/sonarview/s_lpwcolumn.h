// The LPW column: the newest return of a beam drawn as a live strip beside the scrolling 2-D
// picture, one screen row per display row. Three styles: mono bars whose length follows the
// sample, coloured bars centred by gray-scale class (the A-scope), and a full-width colour
// column. Drawn by the sonar draw callbacks on the view task's thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Rows of an LPW column: element 0 is the top row (y 479), element 479 the bottom row.
inline constexpr U32 LPW_ROWS = 480;

// Styles (the value of 'SSRW', 'SZRW' and 'SFRW', which is also the base width in pixels).
inline constexpr U32 LPW_STYLE_OFF = 0;
inline constexpr U32 LPW_STYLE_COLOR_FULL = 66;
inline constexpr U32 LPW_STYLE_COLOR_ASCOPE = 67;
inline constexpr U32 LPW_STYLE_MONO = 100;

// Mono: clears the strip x = u32XOffset .. + u32Width - 1 to the background colour, then for
// each row a bar from the strip's left edge of (u32Width x 65536 / D x sample) >> 16 pixels
// (D 256, or 180 while the time-varied-gain view is selected) in entry 35 on the dark
// palettes ('SSPL' 8..17, 19..22) and entry 32 on the others. A bar may run past the strip;
// only the bitmap's clip cuts it.
void vDrawMonoAScopeLPW(BITMAP* pBitmap, const U8* pu8DirectData, U32 u32XOffset, U32 u32Width);

// Colour A-scope: classifies the samples through the standard gray-scale table with the
// gain; a row of level k gets a bar of (8k + 8) / 256 of the width (none for level 0)
// centred in the strip in the level's colour, the rest of the row in the background colour;
// a full-width level fills the row; a zero-length bar fills the row with the background
// colour when its colour is black, else with entry 35.
void vDrawColorAScopeLPW(BITMAP* pBitmap, const U8* pu8DirectData, U32 u32XOffset, U32 u32Width, S8 s8Gain);

// Colour (Full): classifies the samples the same way and draws each row across the whole
// strip in its colour.
void vDrawFlasherLPW(BITMAP* pBitmap, const U8* pu8Values, U16 u16LeftPixel, U16 u16Width, S8 s8Gain);

// The bar length in 256ths of the strip width of gray-scale level 0..31.
S32 S_LPWCOLUMN_s32ColorAScopeLength(U32 u32Level);

// Whether the time-varied-gain diagnostic view is selected (full scale 180 for mono bars).
void S_LPWCOLUMN_vSetSelectTvgView(BOOLEAN bSelected);
