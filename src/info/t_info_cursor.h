// Cursor bar and cursor icon: what lies under the user's cursor (bearing, distance, depths
// or position) in a bar across the top of the screen. Drawn from the information layers on
// the view task's thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/types.h"

// Draws the bar for the pane in psWindowSpec (its layer and pane kind) while a cursor is
// active (ICAC); pt_x is the start value (-2 from the information layers).
void T_INFO_vDrawInfoLayer_ActiveCursor(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, S32 pt_x, S32 pt_y);

// Draws the cursor icon centred on (ICPX, ICPY), and again in the other pane of the split
// views 53 and 40.
void T_INFO_vDrawCursor(BITMAP* pBitmap, U32 nLang, BOOLEAN bWaypointCursorEnabled);
