// Menu task (task 15, MENUTASK; mailbox 15, M_MENU, published in TMNU): owns every menu of
// the system. It takes the requests of ui/u_menu.h, keeps the rows in its lists
// (ui/t_menulist.h), shows the open menu's rows (ui/t_menunav.h), answers the keys routed to
// it (ui/t_menukeys.h) and publishes the open menu's kind in CMNU. All menu state is
// guarded by RES_MENU (ui/t_menustate.h).
#pragma once

#include "ui/t_menunav.h"
#include "ui/u_menu.h"

// Task body; never returns.
void T_MENU_vMain(void);

// What the menus tell the navigation features: closing the floating menu clears the
// navigation task's go-to-menu flag, clearing all menus closes the waypoint manager's
// window, and the go-to key on a go-to row of the info menu starts navigation to the
// waypoint under the cursor. Filled at start-up; an empty entry does nothing.
typedef struct tag_MENU_NAV_HOOKS {
  void (*pfnClearGoToMenu)(void);
  void (*pfnCloseWaypointManager)(void);
  void (*pfnGoToWaypointInMenu)(void);
} MENU_NAV_HOOKS;
// Copies the table (NULL empties it).
void T_MENU_vRegisterNavHooks(const MENU_NAV_HOOKS* pHooks);

// Calls one entry of the table when it is filled (the caller's thread).
typedef enum tag_MENU_NAV_HOOK {
  MENU_NAV_CLEAR_GO_TO_MENU,
  MENU_NAV_CLOSE_WAYPOINT_MANAGER,
  MENU_NAV_GO_TO_WAYPOINT,
} MENU_NAV_HOOK;
void T_MENU_vCallNavHook(MENU_NAV_HOOK eHook);

// Closes the open menu's layers and keys; EXIT stays registered for 400 ms so that an EXIT
// right after the closing goes nowhere. With FALSE the kind becomes NO_MENU. Menu task.
void T_MENU_vDoRemoveMenus(BOOLEAN bWillPopNewMenu);
// Closes any open menu but the quick-configuration menu. Any task.
void T_MENU_vRemoveMenus(void);
// Closes a single-centred menu. Any task.
void T_MENU_vDoRemoveSingleCenteredMenu(void);
// Closes the hot menu when it shows only its highlighted row and that row has the title.
// Any task.
void T_MENU_vRemoveHotMenuListIfActive(MENU_TEXT pTitle);
// Publishes a menu kind drawn by another module (the waypoint-manager window): a non-zero
// kind first closes the open menu. Any task.
void T_MENU_vUpdateActivateMenu(ACTIVE_MENU activeMenu);
