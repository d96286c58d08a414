// The power-key menu: the rows a short POWER press opens (sonar on/off, light, night mode,
// standby), its keys and its drawing, handed to the display task through its hook table.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/types.h"

// Rows of the power-key menu, in display order.
typedef enum tag_POWER_KEY_MENU_ITEMS : U32 {
  PwrMnu_Sonar_Control = 0,
  PwrMnu_Backlight_Adj = 1,
  PwrMnu_Contrast_Adj = 2,
  PwrMnu_Standby = 3,
  PwrMnu_Last_Item = 4,
} POWER_KEY_MENU_ITEMS;

// Registers the menu with the display task; called once at start-up before the tasks start
// (and by tests of the display task's menu).
void T_POWERMENU_vRegister(void);

// Draw callback of CONTRAST_LAYER (the power-key menu); runs on the view task's thread.
void T_DISPLAY_vDrawLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// TRUE while the power-key menu is shown (any thread).
BOOLEAN T_DISPLAY_bMenuShown(void);
// The highlighted row of the power-key menu (any thread).
U32 T_DISPLAY_u32ActiveRow(void);
