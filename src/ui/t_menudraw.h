// Menu layers: the draw callbacks of the quick-configuration, hot, main and sub-menu layers.
// They run on the view task and hold RES_MENU for the whole frame.
#pragma once

#include "screen/t_view.h"

void T_MENU_vDrawQuickMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_MENU_vDrawHotMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_MENU_vDrawMainMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_MENU_vDrawSubMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
