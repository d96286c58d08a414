// Font metrics and single characters: the heights every layout uses and one-character
// drawing and measuring, on top of the text engine. Callable from any thread.
#pragma once

#include "graphics/g_truetype.h"

// Draws one character (8-bit: that byte; wide mode: the unit 0x00, byte) at the anchor,
// which moves to its end. A null anchor or font writes the fatal record
// "G_FONTS_vPut received bad pointer" and resets the unit.
void G_FONTS_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                  U8 ucCharacter);

// Width of that one-character string; 0 for a null font.
U32 G_FONTS_u32GetWidth(const FONT_DEF* pFont, U8 ucCharacter);

// Nominal line height: u32Height * 60 / 44 in 8-bit mode, (u32Height * 60 / 2) / 19 in wide
// mode; 0 for a null font.
U32 G_FONTS_u32GetHeight(const FONT_DEF* pFont);

// The face's pixel size, u32Height * 60 / 44, in both modes; 0 for a null font.
U32 G_FONTS_u32GetCoreHeight(const FONT_DEF* pFont);

// u32Ascender - G_FONTS_u32GetHeight (unsigned); 0 for a null font.
U32 G_FONTS_u32GetAscenderHeight(const FONT_DEF* pFont);

// u32Descender; 0 for a null font.
U32 G_FONTS_u32GetDescenderHeight(const FONT_DEF* pFont);

// u32MaxWidth; 0 for a null font.
U32 G_FONTS_u32GetMaxWidth(const FONT_DEF* pFont);

// u32InterCharSpacing (always 0); 0 for a null font.
U32 G_FONTS_u32GetInterCharSpacing(const FONT_DEF* pFont);
