// Menu requests, caller's side: tabs, sub-menus, express, info and floating menus, their
// removal, activation, and clearing, hiding and restoring the menus.
#include "ui/u_menu.h"

#include <cstring>

#include "ui/u_menu_internal.h"

using namespace u_menu;

// ---- Menus and state.

// Copies an alternative title with a limit of 40 bytes, the last forced to 0.
static void s_vCopyAltName(char* pDest, BOOLEAN* pbDisplay, BOOLEAN bDisplay, const char* pSource) {
  *pbDisplay = bDisplay;
  // Without a source there is nothing to show, so the caller's request to display is overruled and
  // pDest stays as it was.
  if (pSource == nullptr) {
    *pbDisplay = FALSE;
    return;
  }
  // strncpy writes no terminator when the source fills the limit, hence the forced 0 below. A
  // title of 45 characters keeps its first 39.
  std::strncpy(pDest, pSource, MENU_ALT_NAME_SIZE - 1);
  pDest[MENU_ALT_NAME_SIZE - 1] = '\0';
}

// Serves the commands that need nothing but a name. The message holds the pointer and not the
// text, so the name has to stay valid until the menu task has read it.
static BOOLEAN s_bSendName(CMD_ID cmd, MENU_TEXT pName) {
  MBOX mbox = 0;
  // The mailbox is looked up before the message is created, so the early return leaves no record
  // behind. The other senders keep this order.
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_MENU_NAME>(cmd);
  pMsg->pName = pName;
  // Posting hands the record over; it must not be touched afterwards.
  s_vPost(mbox, pMsg);
  return TRUE;
}

// For commands without arguments. The three callers share the MSG_CLEAR_MENU type and differ in
// the command number.
static BOOLEAN s_bSendHeader(CMD_ID cmd) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  s_vPost(mbox, s_pNewMessage<MSG_CLEAR_MENU>(cmd));
  return TRUE;
}

// A removal message, not yet sent.
static MSG_REMOVE_MENU* s_pRemoval(CMD_ID cmd, MENU_TEXT pMenuName, MENU_TEXT pTabName, LAYER_ID view,
                                   SPLIT_WINDOW_TYPE splitType, MENU_TEXT pSubMenuName) {
  // All address fields are written whatever the command; callers give null, USED_BY_ALL or
  // SPLIT_FULL_WINDOW for the parts that do not apply.
  auto* pMsg = s_pNewMessage<MSG_REMOVE_MENU>(cmd);
  pMsg->pMenuName = pMenuName;
  pMsg->pTabName = pTabName;
  pMsg->view = view;
  pMsg->splitType = splitType;
  pMsg->pSubMenuName = pSubMenuName;
  return pMsg;
}

// TRUE means that the removal was posted, not that the item has gone. Use
// U_MENU_bUnregisterSubMenuItemWait where that matters.
static BOOLEAN s_bSendRemoval(CMD_ID cmd, MENU_TEXT pMenuName, MENU_TEXT pTabName, LAYER_ID view,
                              SPLIT_WINDOW_TYPE splitType, MENU_TEXT pSubMenuName) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  s_vPost(mbox, s_pRemoval(cmd, pMenuName, pTabName, view, splitType, pSubMenuName));
  return TRUE;
}

// The new tab is known to the menu task by pTabName, the name that main-menu rows and
// U_MENU_bUnregisterTab also pass.
BOOLEAN U_MENU_bRegisterTab(MENU_TEXT pTabName, TAB_PRIORITY priority, const ICON* pTabIcon,
                            MENU_USER_LEVEL userLevel) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_MENU_TAB>(CMD_ID_REGISTER_MENU_TAB);
  pMsg->pTabName = pTabName;
  pMsg->priority = priority;
  pMsg->pTabIcon = pTabIcon;
  pMsg->menuUserLevel = userLevel;
  s_vPost(mbox, pMsg);
  return TRUE;
}

// The priority is a TAB_PRIORITY, as for tabs, and not the MENU_PRIORITY that rows use.
BOOLEAN U_MENU_bRegisterSubMenu(MENU_TEXT pSubMenuName, TAB_PRIORITY priority, const ICON* pMenuIcon,
                                MENU_USER_LEVEL userLevel) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_SUB_MENU>(CMD_ID_REGISTER_SUB_MENU);
  pMsg->pSubMenuName = pSubMenuName;
  pMsg->priority = priority;
  pMsg->pMenuIcon = pMenuIcon;
  pMsg->menuUserLevel = userLevel;
  s_vPost(mbox, pMsg);
  return TRUE;
}

// The express menu is the hot menu of the message names. It has no text name; view and split type
// identify it, as in U_MENU_bUnregisterHotMenuItem.
BOOLEAN U_MENU_bRegisterExpressMenu(LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_HOT_MENU>(CMD_ID_REGISTER_HOT_MENU);
  pMsg->view = view;
  pMsg->type = splitType;
  s_vPost(mbox, pMsg);
  return TRUE;
}

BOOLEAN U_MENU_bRegisterInfoMenu(MENU_TEXT pMenuTitle) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_INFO_MENU>(CMD_ID_REGISTER_INFO_MENU);
  pMsg->pInfoMenuName = pMenuTitle;
  s_vPost(mbox, pMsg);
  return TRUE;
}

// Two strings with different lifetimes: pStrAltName is copied into the message and may be released
// after the call, while pMenuTitle is passed on as a pointer.
BOOLEAN U_MENU_bRegisterFloatingMenu(MENU_TEXT pMenuTitle, MENU_ACTION* fnCbOnGoTo, MENU_ACTION* fnCbOnExit,
                                     BOOLEAN bDisplayAltName, const char* pStrAltName) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_FLOATING_MENU>(CMD_ID_REGISTER_FLOATING_MENU);
  pMsg->pFloatingMenuName = pMenuTitle;
  pMsg->GoToKeyHandler = fnCbOnGoTo;
  pMsg->ExitKeyHandler = fnCbOnExit;
  // Has to run before the post, since it writes into the record.
  s_vCopyAltName(pMsg->aStrAltName, &pMsg->bDisplayAltName, bDisplayAltName, pStrAltName);
  s_vPost(mbox, pMsg);
  return TRUE;
}

BOOLEAN U_MENU_bUnregisterFloatingMenu(MENU_TEXT pFloatingMenuName) {
  return s_bSendName(CMD_ID_UNREGISTER_FLOATING_MENU, pFloatingMenuName);
}

// The floating menu's name travels in the tab field and the item's name in the menu field; the
// separate command tells the receiver how to read them.
BOOLEAN U_MENU_bUnregisterFloatingMenuItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_FLOATING_MENU_ITEM, pFloatingMenuItemName, pFloatingMenuName, USED_BY_ALL,
                        SPLIT_FULL_WINDOW, nullptr);
}

// The result is dropped, so a missing mailbox goes unnoticed by the caller.
void U_MENU_ActivateFloatingMenu(MENU_TEXT pFloatingMenuName) {
  s_bSendName(CMD_ID_ACTIVATE_FLOATING_MENU, pFloatingMenuName);
}

BOOLEAN U_MENU_bUnregisterSingleCenteredMenu(MENU_TEXT pSingleCenteredMenuName) {
  return s_bSendName(CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU, pSingleCenteredMenuName);
}

// Shows or hides according to bDisplayMenu; without a mailbox the request is silently lost.
void U_MENU_vActivateSingleCenteredMenu(MENU_TEXT pMenuName, LAYER_ID eCurrentView, BOOLEAN bDisplayMenu,
                                        BOOLEAN bLoopValues, MENU_TEXT pMenuLocation) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return;
  auto* pMsg = s_pNewMessage<MSG_ACTIVATE_SINGLE_CENTERED_MENU>(CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU);
  pMsg->pSingleCenteredMenuName = pMenuName;
  pMsg->eCurrentView = eCurrentView;
  pMsg->bDisplayMenu = bDisplayMenu;
  pMsg->bLoopSelection = bLoopValues;
  pMsg->pMenuLocation = pMenuLocation;
  s_vPost(mbox, pMsg);
}

BOOLEAN U_MENU_bUnregisterTab(MENU_TEXT pTabName) { return s_bSendName(CMD_ID_UNREGISTER_MENU_TAB, pTabName); }

// Tab and sub-menu stay null: here view and split type say where the row is.
BOOLEAN U_MENU_bUnregisterHotMenuItem(MENU_TEXT pMenuName, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, nullptr, view, splitType, nullptr);
}

// The name alone identifies the row, with neutral values in the other fields.
BOOLEAN U_MENU_bUnregisterQuickMenuItem(MENU_TEXT pMenuName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr);
}

BOOLEAN U_MENU_bUnregisterMainMenuItem(MENU_TEXT pMenuName, MENU_TEXT pTabName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, pTabName, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr);
}

// The sub-menu is the first argument here but the last field of the removal message.
BOOLEAN U_MENU_bUnregisterSubMenuItem(MENU_TEXT pSubMenuName, MENU_TEXT pSubMenuItemName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pSubMenuItemName, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW,
                        pSubMenuName);
}

// As U_MENU_bUnregisterSubMenuItem, but returns after the menu task has acknowledged through the
// semaphore. Calling it from the menu task itself would wait for an answer that the same task has
// to give.
BOOLEAN U_MENU_bUnregisterSubMenuItemWait(MENU_TEXT pSubMenuName, MENU_TEXT pSubMenuItemName, SEMA semaphore) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  MSG_REMOVE_MENU* pMsg = s_pRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pSubMenuItemName, nullptr, USED_BY_ALL,
                                     SPLIT_FULL_WINDOW, pSubMenuName);
  // With an acknowledgement the menu task leaves the record to us.
  L_MBOX_SendWait(mbox, pMsg, NORMAL_PRIORITY, semaphore);
  // Free only after the wait, as the menu task reads the record until then. The posting senders
  // must not free theirs.
  H_MEMORY_vFree(pMsg);
  return TRUE;
}

// pActiveMenus is passed as a pointer with its count, so the array itself must outlive the call;
// the alternative title is copied.
void U_MENU_ActivateInfoMenu(MENU_TEXT pInfoMenuName, const MENU_TEXT* pActiveMenus, U8 u8numActiveMenus,
                             BOOLEAN bDisplayAltName, const char* pStrAltName) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return;
  auto* pMsg = s_pNewMessage<MSG_ACTIVATE_INFO_MENU>(CMD_ID_ACTIVATE_INFO_MENU);
  pMsg->pInfoMenuName = pInfoMenuName;
  pMsg->pActiveMenus = pActiveMenus;
  pMsg->u8numActiveMenus = u8numActiveMenus;
  s_vCopyAltName(pMsg->aStrAltName, &pMsg->bDisplayAltName, bDisplayAltName, pStrAltName);
  s_vPost(mbox, pMsg);
}

void U_MENU_vActivateSpecifiedHotMenu(U32 u32View) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return;
  auto* pMsg = s_pNewMessage<MSG_ACTIVATE_HOT_MENU>(CMD_ID_ACTIVATE_HOT_MENU);
  pMsg->u32view = u32View;
  s_vPost(mbox, pMsg);
}

// These three return nothing, so a failed send cannot be seen by the caller.
void U_MENU_vClearMenus(void) { s_bSendHeader(CMD_ID_CLEAR_MENU); }
void U_MENU_vHideMenus(void) { s_bSendHeader(CMD_ID_HIDE_MENU); }
void U_MENU_vRestoreMenus(void) { s_bSendHeader(CMD_ID_RESTORE_MENU); }
