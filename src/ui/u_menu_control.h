// Menu controls: the value controls drawn at the right of a menu row (action hint, selector,
// slider, progress bar), also used by screens outside the menu task. View task's thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Draws the action arrow of a row: CV_Tarno_Action_Arrow at (x + width - 32, y), 2 px in
// from the row's right end. u32Value and u32SubMenuHeight are not read.
void U_MENU_vDrawControlAction(BITMAP* pBitmap, POINT anchor, U32 u32Value, U32 u32MenuWidth, U32 u32SubMenuHeight);
