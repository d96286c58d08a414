// Display task (task 4, "DISPTASK", mailbox 4): owns the LCD, the run state's palette and
// backlight, the POWER key's short press (handed to the registered power-key menu) and standby.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/key_types.h"
#include "system/message.h"
#include "system/types.h"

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

// The power-key menu above the screen, handed to the display task at start-up (the
// composition root fills the table). The entries run on the display task's thread; an entry
// left empty does nothing (no menu: a POWER press only clicks).
typedef struct tag_DISPLAY_MENU_HOOKS {
  BOOLEAN (*pfnShown)(void);                    // TRUE while the menu is open
  void (*pfnPowerPress)(void);                  // a POWER press with the menu closed (clicked already)
  void (*pfnKey)(const MSG_KEY_CHANGE* pKey);   // a key while the menu is open
  void (*pfnClose)(void);                       // standby or a factory reset: close it if open
  void (*pfnReset)(void);                       // the task starts: closed, at the first row
} DISPLAY_MENU_HOOKS;
// Registers the table (kept by pointer; NULL takes it away). Before the tasks start.
void T_DISPLAY_vRegisterMenuHooks(const DISPLAY_MENU_HOOKS* pHooks);

// For the menu, on the display task's thread: the key click of a key event (a press sounds
// it, with clicks switched on first in the shop demo; any other state only switches clicks
// off again in the shop demo); every key but POWER to the display task (the menu or standby
// holds them), and back.
void T_DISPLAY_vKeyClick(S32 state, BOOLEAN bGood);
void T_DISPLAY_vCaptureKeys(void);
void T_DISPLAY_vReleaseKeys(void);
// TRUE in the shop demo's run state (as the display task last saw it).
BOOLEAN T_DISPLAY_bShopDemo(void);
