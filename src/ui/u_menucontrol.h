// Menu controls: stateless drawing routines for one kind of menu control each (arrows, the
// action arrow, slider and progress bar, numeric entry, selection box, check mark, the action
// list and sub-menu popups, the left/right action, the combo box), and the number format of
// the menu's value texts. They keep no state and take no lock; they run on the caller's thread
// (the view task's draw callbacks) and read the parameters and the language at each call.
// Positions are lower-left anchors in the bitmap (y grows upward); colours are colour-table
// indices.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Solid triangles of 1-pixel lines in colour-table entry u32Color. The size is made odd by
// taking 1 off an even size. Left and right: the base is the vertical line x, y..y+s-1, and
// s/2 shorter lines follow towards the tip at x -/+ s/2. Up and down: the base is the
// horizontal line y, x..x+s-1, and the tip is at y +/- s/2.
void U_MENU_vDrawArrowLeft(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color);
void U_MENU_vDrawArrowRight(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color);
void U_MENU_vDrawArrowUp(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color);
void U_MENU_vDrawArrowDown(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color);

// Writes fValue with 0, 1 or 2 decimals for precision 0, 1 or 2 and 3 decimals for any other
// precision, in the current text form (UTF-16BE in languages 22..26). pcOut must hold the
// widened text: 2 x characters + 2 bytes.
void U_MENU_vPrecisionFormat(char* pcOut, float fValue, U8 u8Precision);
