// Menu controls: the value controls drawn at the right of a menu row (action hint, selector,
// slider, progress bar), also used by screens outside the menu task. View task's thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Draws the control hint of an action row (the cursor-key symbol of a highlighted row) at
// the anchor; u32Value is not read.
void U_MENU_vDrawControlAction(BITMAP* pBitmap, POINT anchor, U32 u32Value, U32 u32MenuWidth, U32 u32SubMenuHeight);
