// Display task (task 4, "DISPTASK", mailbox 4): owns the LCD, the run state's palette and
// backlight, the POWER key's short press (the power-key menu) and standby.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/message.h"
#include "system/types.h"

// Rows of the power-key menu, in display order.
typedef enum tag_POWER_KEY_MENU_ITEMS : U32 {
  PwrMnu_Sonar_Control = 0,
  PwrMnu_Backlight_Adj = 1,
  PwrMnu_Contrast_Adj = 2,
  PwrMnu_Standby = 3,
  PwrMnu_Last_Item = 4,
} POWER_KEY_MENU_ITEMS;

// CMD_ID_DISPLAY_SCREEN: shows a whole-screen bitmap (no task sends it; frames go through
// the view task). The display task frees the bitmap header.
typedef struct tag_MSG_DISPLAY_SCREEN {
  GENERIC_MESSAGE Header;
  BITMAP* pBitmap;
} MSG_DISPLAY_SCREEN;

// The display task's body (slot 4). Opens the LCD, publishes TDSP and DSFB, creates the
// palette, zoom, ice-mode and standby items, signals SEMA_DISPINIT_COMPLETE, then serves
// its mailbox and the key-registration retry timer.
void T_DISPLAY_vMain(void);

// Enters (TRUE) or leaves standby: closes the power-key menu, switches the backlight, tells
// the registered standby notice (the sonar engine's standby flag), captures or frees the keys,
// and writes CSBM. Runs on the caller's thread (the display task, or the alarm task waking the
// unit for an alarm).
void T_DISPLAY_vStandbyMode(BOOLEAN bOn);

// Told TRUE on entering standby and FALSE on leaving it, on the caller's thread.
typedef void (*T_DISPLAY_STANDBY_NOTICE)(BOOLEAN bOn);
// Registers the standby notice (one; NULL takes it away). The ping task registers its
// standby flag when it starts.
void T_DISPLAY_vRegisterStandbyNotice(T_DISPLAY_STANDBY_NOTICE pfnNotice);

// Draw callback of CONTRAST_LAYER (the power-key menu); runs on the view task's thread.
void T_DISPLAY_vDrawLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// TRUE while the power-key menu is shown (any thread).
BOOLEAN T_DISPLAY_bMenuShown(void);
// The highlighted row of the power-key menu (any thread).
U32 T_DISPLAY_u32ActiveRow(void);
