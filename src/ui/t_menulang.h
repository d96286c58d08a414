// Language of the menus: follows SLNG (font set, text mode, shown rows) and asks before a
// change crosses between the Western (8-bit) and Asian (UTF-16) language regions, which
// wipes the navigation store, restores defaults and restarts the unit.
#pragma once

#include "system/types.h"

// A change of SLNG to language u32Language. Menu task, RES_MENU held.
void T_MENU_vLanguageChanged(U32 u32Language);

// The answers of the mode-change question. They run on the message-box task with its
// resource held and take no menu lock (the menu task takes the message-box resource while
// holding RES_MENU, never the other way round).
void T_MENU_vConfirmLanguageModeChange(void);
void T_MENU_vCancelLanguageModeChange(void);

// TRUE while a mode-change question is open or the change was confirmed. For tests.
BOOLEAN T_MENU_bSwitchingLanguage(void);
