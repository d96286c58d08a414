// Menu layers: the draw callbacks of the quick-configuration, hot, main and sub-menu layers,
// and two drawing helpers also used by other full-screen menus. The callbacks run on the
// view task and hold RES_MENU for the whole frame; they store the menu width, the active
// row's anchor and each level's visible range for the menu task's key handling.
#pragma once

#include "screen/t_view.h"

void T_MENU_vDrawQuickMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_MENU_vDrawHotMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_MENU_vDrawMainMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_MENU_vDrawSubMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// In the diagnostic views (151, 152, 153) and the capture review (155), lays the full-screen
// mask at (0, 0); in any other view draws nothing. Takes no menu lock.
void T_MENU_vDrawMaskBackground(BITMAP* pBitmap);

// The scroll footer in the 24-px strip at *pAnchor, u32Width wide: both arrows, the up
// arrow, the down arrow, or nothing, centred in the strip.
void T_MENU_vDrawMoreDownTab(BITMAP* pBitmap, const POINT* pAnchor, U32 u32Width, BOOLEAN bUp, BOOLEAN bDown);
