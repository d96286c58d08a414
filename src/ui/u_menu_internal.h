// Internal header of the menu requests (u_menu*.cpp): the message helpers and the row
// descriptor builders their files share. Nothing outside src/ui/u_menu*.cpp includes it.
#pragma once

#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "ui/u_menu.h"

namespace u_menu {

// Where an item request puts its row (the columns of the family table).
struct ITEM_TARGET {
  CMD_ID cmd;
  MENU_TEXT pTabName;
  LAYER_ID view;
  SPLIT_WINDOW_TYPE splitType;
  MENU_TEXT pSubMenuName;
  MENU_TEXT pInfoMenuName;
  const ICON* pMenuIcon;
};

ITEM_TARGET Hot(const ICON* pIcon, LAYER_ID view, SPLIT_WINDOW_TYPE split);
ITEM_TARGET Quick();
ITEM_TARGET Info(MENU_TEXT pInfo);
ITEM_TARGET Main(MENU_TEXT pTab, const ICON* pIcon = nullptr);
ITEM_TARGET Sub(MENU_TEXT pSub, const ICON* pIcon);
ITEM_TARGET Floating(MENU_TEXT pFloating, const ICON* pIcon);

MENU_DESCRIPTOR Row(MENU_TEXT pName, MENU_PRIORITY priority, MENU_USER_LEVEL level, MENU_CONTROL control);

// ---- Messages to the menu task (u_menu.cpp).
BOOLEAN s_bMenuMailbox(MBOX* pMbox);

// A zero-filled message of type T with its command set.
template <class T>
T* s_pNewMessage(CMD_ID cmd) {
  auto* pMsg = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  reinterpret_cast<GENERIC_MESSAGE*>(pMsg)->Cmd = cmd;
  return pMsg;
}

void s_vPost(MBOX mbox, void* pMsg);
BOOLEAN s_bSendItem(const ITEM_TARGET& target, const MENU_DESCRIPTOR& descriptor);
BOOLEAN s_bSendSingleCentered(const ICON* pIcon, const MENU_DESCRIPTOR& descriptor, BOOLEAN bDisplayMenu,
                              BOOLEAN bLoop);

// ---- Row descriptors by control (u_menu.cpp).
MENU_DESCRIPTOR s_Action(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                         MENU_ACTION* pfn, BOOLEAN bConfirm, const ICON* pSelectorIcon);
MENU_DESCRIPTOR s_ActionList(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                             const MENU_TEXT* pChoices, MENU_ACTION* const* pfns, U32 u32Count,
                             FOURCHARID fcid, const BOOLEAN* pbConfirm, const ICON* pSelectorIcon);
MENU_DESCRIPTOR s_Selector(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, FOURCHARID fcid,
                           U32 u32Count, const MENU_TEXT* pTexts, const ICON* const* pIcons,
                           const U32* pValues);
// Sliders, progress bars and numeric entries share the leading fields they are given here;
// each record keeps them under its own layout.
MENU_DESCRIPTOR s_Numeric(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                          FOURCHARID fcid, const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
                          MENU_TEXT pLeft, MENU_TEXT pRight, MENU_TEXT pSuffix,
                          const ICON* pSelectorIcon = nullptr);
MENU_DESCRIPTOR s_SubMenu(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                          const MENU_TEXT* pChoices, const MENU_TEXT* pNames, const ICON* const* pIcons,
                          U32 u32Count, MENU_ACTION* pfn);
MENU_DESCRIPTOR s_CheckList(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                            U32 u32Context, GET_CHECK_FUNC* getCheck, SET_CHECK_FUNC* setCheck);

}  // namespace u_menu
