// Menu lists of the menu task: building a row from a request, the insert, replace and remove
// rules of every list, and the registration of tabs, hot, info, floating and single-centred
// menus. Runs on the menu task with RES_MENU held (the state of ui/t_menustate.h).
#pragma once

#include "ui/t_menustate.h"

// The format of an edited item's kind: H_DATABASE_DataType, except that the kinds it has no
// format for (D_UNSIGNED32 and the like) are unsigned here instead of fatal.
DATA_FORMAT T_MENU_eDataFormat(DATA_TYPE DataType);

// Empties every table; the start of the menu task.
void T_MENU_vInitLists(void);

// A new zero-filled row built from the request, or NULL when a sub-menu it names cannot be
// given a slot (every one of the 100 is taken under another name).
MENU_ITEM* T_MENU_pMenuItemInitEntry(const MSG_ADD_MENU_ITEM* pMessage);

// Links pNew into the list by priority: TRUE when it was linked in as a new row; FALSE when a
// row with the same title existed and took pNew's contents in place (pNew is freed).
BOOLEAN T_MENU_bInsertItem(MENU_ITEM** pHead, MENU_ITEM** pTail, MENU_ITEM* pNew);

// Unlinks and frees the first row titled pTitle; TRUE when one was found.
BOOLEAN T_MENU_bDeleteItem(MENU_ITEM** pHead, MENU_ITEM** pTail, MENU_TEXT pTitle);

// Frees every row of a list and empties it.
void T_MENU_vFreeList(MENU_ITEM** pHead, MENU_ITEM** pTail);

// A byte copy of a row, unlinked; allocated like a built row.
MENU_ITEM* T_MENU_pCopyItem(const MENU_ITEM* pItem);

// Slots by name (NULL-safe), -1 when absent: tabs 0..lastTabIndex, sub-menus
// 0..SubMenuIndex, info menus 0..InfoMenuIndex, floating menus 0..3.
S32 T_MENU_s32FindTab(MENU_TEXT pName);
S32 T_MENU_s32FindSubMenu(MENU_TEXT pName);
S32 T_MENU_s32FindInfoMenu(MENU_TEXT pName);
S32 T_MENU_s32FindFloatingMenu(MENU_TEXT pName);

// The first active tab from slot 8 (Setup) up to lastTabIndex, else slot 0.
S32 T_MENU_s32FallbackTab(void);

// CMD_ID_REGISTER_MENU_ITEM: places the row in its list.
void T_MENU_vRegisterItem(const MSG_ADD_MENU_ITEM* pMessage);
// CMD_ID_UNREGISTER_MENU_ITEM.
void T_MENU_vUnregisterItem(const MSG_REMOVE_MENU* pMessage);
// CMD_ID_REGISTER_HOT_MENU: a hot menu for the view and pane, with copies of the rows
// registered for all views. Nothing when it exists or all 80 slots are taken.
void T_MENU_vRegisterHotMenu(LAYER_ID view, SPLIT_WINDOW_TYPE type);
// CMD_ID_REGISTER_MENU_TAB and CMD_ID_UNREGISTER_MENU_TAB.
void T_MENU_vRegisterTab(const MSG_ADD_MENU_TAB* pMessage);
void T_MENU_vUnregisterTab(MENU_TEXT pTabName);
// CMD_ID_REGISTER_INFO_MENU.
void T_MENU_vRegisterInfoMenu(MENU_TEXT pInfoMenuName);
// CMD_ID_REGISTER_FLOATING_MENU, CMD_ID_UNREGISTER_FLOATING_MENU and the floating rows.
void T_MENU_vRegisterFloatingMenu(const MSG_ADD_FLOATING_MENU* pMessage);
void T_MENU_vUnregisterFloatingMenu(MENU_TEXT pName);
void T_MENU_vRegisterFloatingItem(const MSG_ADD_MENU_ITEM* pMessage);
void T_MENU_vUnregisterFloatingItem(const MSG_REMOVE_MENU* pMessage);
// CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU.
void T_MENU_vUnregisterSingleCenteredMenu(MENU_TEXT pName);
