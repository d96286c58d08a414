// The start-up task's menus: the first main-menu tabs and items, the quick-configuration
// menu a new or reset unit shows once, and the language lists they offer.
#pragma once

#include "system/types.h"

// Registers the four main-menu tabs, the language selector and the sonar on/off selector.
// The menu task's mailbox item must exist; each registration is skipped while it does not.
void T_STARTUP_vSetupMenuTabs(void);

// Registers the quick-configuration items: language, water type, maximum depth, connected
// transducer, and on ice models the time zone and daylight saving. Writes the defaults of
// SSMD (priority 15) and SSWA (priority 5) first.
void T_STARTUP_vRegisterQuickConfigMenus(BOOLEAN bIceModel);

// Registers the demonstration selector (SDEN) on the Setup tab.
void T_STARTUP_vRegisterDemoMenu(void);

// Opens the quick-configuration menu: SQCD = FALSE, one second's pause, the menu task's quick
// menu, then a redraw. Start-up task's thread.
void T_STARTUP_vStartQuickConfig(void);

// Called by the menu task when the user leaves the quick-configuration menu: when it is
// open, releases its keys and layer, removes its items and marks the configuration done
// (SRDF = FALSE, SQCD = TRUE). Otherwise nothing.
void T_STARTUP_vRemoveQuickConfigMenu(void);

// TRUE when the language is one of the region's own languages (region 1 Asian, any other
// value Western): the region's list without its last, region-switching entry.
BOOLEAN T_STARTUP_bIsRegionLanguage(U32 u32Region, U32 u32Language);
