// The shown menu list and navigation of the menu task: which rows of the open menu the
// current user mode sees, the highlighted row and visible window across rebuilds, opening
// each kind of menu with its layer and key sets, moving up and down, and the queries other
// tasks use. Runs on the menu task with RES_MENU held, except the functions marked as
// callable from any task (they take RES_MENU themselves).
#pragma once

#include "ui/t_menustate.h"

// Rebuilds the shown rows of the open menu, keeping the highlight on the same row.
void T_MENU_vUpdateActiveMenuList(void);

// Opens the quick-configuration menu. Any task.
void T_MENU_vActivateQuickMenu(void);
// The handler of the user leaving the quick-configuration menu (the start-up's, which removes
// its items and marks the configuration done); registered by whoever opens the menu, called
// on the menu task. None registered: leaving only closes the menu.
void T_MENU_vRegisterQuickMenuLeave(void (*pfLeave)(void));
void T_MENU_vQuickMenuLeft(void);
// MENU key: opens the hot menu of the current view and pane, or the main menu when it has
// none.
void T_MENU_vActivateHotMenu(void);
// Opens the main menu with the highlight on the tab bar.
void T_MENU_vActivateMainMenu(void);
// Opens sub-menu slot subMenuID one level below the open menu; a slot without rows gives
// the bad click.
void T_MENU_vActivateSubMenu(S32 subMenuID);
// CMD_ID_ACTIVATE_HOT_MENU: the hot menu of the given view.
void T_MENU_vActivateSpecifiedHotMenu(U32 u32View);
// CMD_ID_ACTIVATE_INFO_MENU, CMD_ID_ACTIVATE_FLOATING_MENU.
void T_MENU_vActivateInfoMenu(const MSG_ACTIVATE_INFO_MENU* pMessage);
void T_MENU_vActivateFloatingMenu(MENU_TEXT pName);
// CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM and CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU.
void T_MENU_vRegisterSingleCenteredItem(const MSG_ADD_SINGLE_CENTERED_MENU_ITEM* pMessage);
void T_MENU_vActivateSingleCenteredMenu(const MSG_ACTIVATE_SINGLE_CENTERED_MENU* pMessage);
// A change of CVEW or CVAS while a hot menu is open: shows the new pane's hot menu.
void T_MENU_vRetargetHotMenu(void);

// Moves the highlight one row within a window of u8MaxMenuItems rows; FALSE when it cannot
// move (the caller sounds the bad click).
BOOLEAN T_MENU_bMoveUpMenuList(U8 u8MaxMenuItems);
BOOLEAN T_MENU_bMoveDownMenuList(U8 u8MaxMenuItems);
// Rows a list window of the open menu shows: 7, in the quick-configuration menu 4 (6 on
// ice models).
U8 T_MENU_u8WindowRows(void);
// The first visible row of the open menu's kind.
S32& T_MENU_rTopItem(void);
// Recomputes the window for the current count and top, keeping the highlight visible.
void T_MENU_vUpdateWindow(void);
// Registers the cursor key for the highlighted row: without repeat for a left-right action
// row, with repeat and acceleration otherwise.
void T_MENU_vRegisterCursorKeyleftRightAction(void);
// Highlights the shown row with that title (nothing when absent or NULL).
void T_MENU_vSetSubMenuFocus(MENU_TEXT pTitle);
// Arms T_MENU_vJumpIntoSubMenu. Any task.
void T_MENU_vSetJumpReady(BOOLEAN bReady);
// When armed: opens the main menu and, below it, the last registered sub-menu of that
// name. Any task.
void T_MENU_vJumpIntoSubMenu(MENU_TEXT pTitle, BOOLEAN bKeyRegister);
// Kept for callers; they do nothing.
void T_MENU_vActiveSubMenuByMenuName(MENU_TEXT pTitle);
void T_MENU_tmpFileLogMe(const char* pText);

// ---- Key sets and publishing, shared by the menu modules.
void T_MENU_vRegisterMenuKeys(void);    // VIEW, EXIT and the extra keys, presses only
void T_MENU_vRegisterCursorKey(void);   // cursor pad with repeat and acceleration
void T_MENU_vRegisterQuickKeys(void);   // every key but POWER and the cursor
// Sets the open menu's kind and publishes it in CMNU.
void T_MENU_vSetActiveMenu(ACTIVE_MENU eMenu);
void T_MENU_vGoodClick(void);
void T_MENU_vBadClick(void);

// ---- Queries. Any task.
U32 T_MENU_u32GetHotMenuView(void);
// Highlighted row minus the window top.
S32 T_MENU_s32GetMenuIndex(void);
U32 T_MENU_u32GetMinMenuWidth(void);
MENU_ACTION* T_MENU_pGetFloatingMenuGoToKeyHandler(void);
// Title of the open menu: the tab, info, floating, single-centred or sub-menu name; NULL
// for a hot menu, no menu, and while an alternative title is shown.
MENU_TEXT T_MENU_aGetActiveMenuTitle(void);
// With a single-centred menu open on the titled row: an icon selector's choice index; any
// other row copies its value text into pSelection. 0xFFFFFFFF otherwise.
U32 T_MENU_u32GetSelection(MENU_TEXT pTitle, char* pSelection);
