// Menu task (task 15, mailbox 15, published in TMNU): owns every menu of the system. It
// takes the requests of ui/u_menu.h, keeps the rows in its lists, answers the keys routed to
// it and publishes the open menu's kind in CMNU.
#pragma once

#include "ui/u_menu.h"

// Task body; never returns.
void T_MENU_vMain(void);

// Opens the quick-configuration menu on the caller's thread (the start-up task's). Least body
// until the menu lists are built: the menu stays closed.
void T_MENU_vActivateQuickMenu(void);
