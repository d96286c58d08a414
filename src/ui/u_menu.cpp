// Menu requests, caller's side: each request builds one message for the menu task and posts
// it to the mailbox published in TMNU at priority 3, on the caller's thread. Nothing here
// touches menu state; while TMNU is absent or not valid a request sends nothing.
#include "ui/u_menu.h"

#include <cstring>

#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"

namespace {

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

ITEM_TARGET Hot(const ICON* pIcon, LAYER_ID view, SPLIT_WINDOW_TYPE split) {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, view, split, nullptr, nullptr, pIcon};
}
ITEM_TARGET Quick() {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, USED_BY_ALL, SPLIT_QUICK_WINDOW, nullptr, nullptr, nullptr};
}
ITEM_TARGET Info(MENU_TEXT pInfo) {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr, pInfo, nullptr};
}
ITEM_TARGET Main(MENU_TEXT pTab, const ICON* pIcon = nullptr) {
  return {CMD_ID_REGISTER_MENU_ITEM, pTab, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr, nullptr, pIcon};
}
ITEM_TARGET Sub(MENU_TEXT pSub, const ICON* pIcon) {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW, pSub, nullptr, pIcon};
}
ITEM_TARGET Floating(MENU_TEXT pFloating, const ICON* pIcon) {
  return {CMD_ID_REGISTER_FLOATING_MENU_ITEM, pFloating, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr, nullptr, pIcon};
}

MENU_DESCRIPTOR Row(MENU_TEXT pName, MENU_PRIORITY priority, MENU_USER_LEVEL level, MENU_CONTROL control) {
  MENU_DESCRIPTOR d{};
  d.pMenuName = pName;
  d.menuPriority = priority;
  d.menuUserLevel = level;
  d.control = control;
  return d;
}

}  // namespace

static BOOLEAN s_bMenuMailbox(MBOX* pMbox) {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_TMNU, &u32Mailbox, &bValid, nullptr) || !bValid) return FALSE;
  *pMbox = static_cast<MBOX>(u32Mailbox);
  return TRUE;
}

// A zero-filled message of type T with its command set.
template <class T>
static T* s_pNewMessage(CMD_ID cmd) {
  auto* pMsg = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  reinterpret_cast<GENERIC_MESSAGE*>(pMsg)->Cmd = cmd;
  return pMsg;
}

static void s_vPost(MBOX mbox, void* pMsg) { L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0); }

static BOOLEAN s_bSendItem(const ITEM_TARGET& target, const MENU_DESCRIPTOR& descriptor) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_MENU_ITEM>(target.cmd);
  pMsg->pTabName = target.pTabName;
  pMsg->view = target.view;
  pMsg->splitType = target.splitType;
  pMsg->pSubMenuName = target.pSubMenuName;
  pMsg->pInfoMenuName = target.pInfoMenuName;
  pMsg->pMenuIcon = target.pMenuIcon;
  pMsg->descriptor = descriptor;
  s_vPost(mbox, pMsg);
  return TRUE;
}

static BOOLEAN s_bSendSingleCentered(const ICON* pIcon, const MENU_DESCRIPTOR& descriptor, BOOLEAN bDisplayMenu,
                                     BOOLEAN bLoop) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_SINGLE_CENTERED_MENU_ITEM>(CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM);
  pMsg->pTabName = descriptor.pMenuName;
  pMsg->view = USED_BY_ALL;
  pMsg->splitType = SPLIT_FULL_WINDOW;
  pMsg->pMenuIcon = pIcon;
  pMsg->descriptor = descriptor;
  pMsg->bDisplayMenu = bDisplayMenu;
  pMsg->bLoopSelection = bLoop;
  s_vPost(mbox, pMsg);
  return TRUE;
}

// ---- Row descriptors by control.

static MENU_DESCRIPTOR s_Action(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                                MENU_ACTION* pfn, BOOLEAN bConfirm, const ICON* pSelectorIcon) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  d.parameters.action.pt2Function = pfn;
  d.parameters.action.confirm = bConfirm;
  d.parameters.action.pSelectorIcon = pSelectorIcon;
  return d;
}

static MENU_DESCRIPTOR s_ActionList(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                                    const MENU_TEXT* pChoices, MENU_ACTION* const* pfns, U32 u32Count,
                                    FOURCHARID fcid, const BOOLEAN* pbConfirm, const ICON* pSelectorIcon) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  M_ACTION_LIST_PARAMETERS& p = d.parameters.actionList;
  p.pActionListChoices = pChoices;
  p.numberChoices = u32Count;
  p.pt2Function = pfns;
  p.FourCharId = fcid;
  p.bConfirm = pbConfirm;
  p.pSelectorIcon = pSelectorIcon;
  p.bIsActive = FALSE;
  return d;
}

static MENU_DESCRIPTOR s_Selector(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, FOURCHARID fcid,
                                  U32 u32Count, const MENU_TEXT* pTexts, const ICON* const* pIcons,
                                  const U32* pValues) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, M_SELECTION_BOX);
  M_SELECTION_BOX_PARAMETERS& p = d.parameters.selectionBox;
  p.FourCharId = fcid;
  p.pSelectionList = pTexts;
  p.pSelectionIcons = pIcons;
  p.pSelectionValueArray = pValues;
  p.numberSelections = u32Count;
  return d;
}

// Sliders, progress bars and numeric entries share the leading fields they are given here;
// each record keeps them under its own layout.
static MENU_DESCRIPTOR s_Numeric(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                                 FOURCHARID fcid, const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
                                 MENU_TEXT pLeft, MENU_TEXT pRight, MENU_TEXT pSuffix,
                                 const ICON* pSelectorIcon = nullptr) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  switch (control) {
    case M_PROGRESS_BAR: {
      M_PROGRESS_BAR_PARAMETERS& p = d.parameters.progressBar;
      p.FourCharId = fcid;
      p.valueStrSuffix = pSuffix;
      p.pCtrlTextLeft = pLeft;
      p.pCtrlTextRight = pRight;
      p.pLimits = pLimits;
      break;
    }
    case M_NUMERIC_ENTRY: {
      M_NUMERIC_ENTRY_PARAMETERS& p = d.parameters.numericEntry;
      p.FourCharId = fcid;
      p.valueStrSuffix = pSuffix;
      p.pCtrlTextLeft = pLeft;
      p.pCtrlTextRight = pRight;
      p.pLimits = pLimits;
      break;
    }
    default: {
      M_SLIDER_PARAMETERS& p = d.parameters.slider;
      p.FourCharId = fcid;
      p.valueStrSuffix = pSuffix;
      p.pCtrlTextLeft = pLeft;
      p.pCtrlTextRight = pRight;
      p.pLimits = pLimits;
      p.pLevels = pLevels;
      p.pSelectorIcon = pSelectorIcon;
      break;
    }
  }
  return d;
}

static MENU_DESCRIPTOR s_SubMenu(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                                 const MENU_TEXT* pChoices, const MENU_TEXT* pNames, const ICON* const* pIcons,
                                 U32 u32Count, MENU_ACTION* pfn) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  M_SUB_MENU_PARAMETERS& p = d.parameters.subMenu;
  p.pSubMenuChoices = pChoices;
  p.pSubMenuNames = pNames;
  p.pSubMenuIcons = pIcons;
  p.numberChoices = u32Count;
  p.pt2Function = pfn;
  p.bIsActive = FALSE;
  return d;
}

static MENU_DESCRIPTOR s_CheckList(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                                   U32 u32Context, GET_CHECK_FUNC* getCheck, SET_CHECK_FUNC* setCheck) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  d.parameters.checkList.context = u32Context;
  d.parameters.checkList.getCheck = getCheck;
  d.parameters.checkList.setCheck = setCheck;
  return d;
}

// ---- Hot rows.

BOOLEAN U_MENU_bRegisterHotActionMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                      MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel,
                                      LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterHotActionListMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                          const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                          U32 u32numActionItems, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                          SPLIT_WINDOW_TYPE splitType, FOURCHARID FourCharId,
                                          const BOOLEAN* bConfirm) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST, pActionListChoices, pt2Function,
                                  u32numActionItems, FourCharId, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterHotActionListShrunkenMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon,
                                                  MENU_PRIORITY menuPriority, const MENU_TEXT* pActionListChoices,
                                                  MENU_ACTION* const* pt2Function, U32 u32numActionItems,
                                                  MENU_USER_LEVEL userLevel, LAYER_ID view,
                                                  SPLIT_WINDOW_TYPE splitType, FOURCHARID FourCharId,
                                                  const BOOLEAN* bConfirm) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST_SHRUNKEN, pActionListChoices,
                                  pt2Function, u32numActionItems, FourCharId, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterHotIconSelectorMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            FOURCHARID FourCharId, U32 numSelctions,
                                            const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                                 numSelctions, nullptr, pSelectionIcons,
                                                                 pSelectionValues));
}

BOOLEAN U_MENU_bRegisterHotSelectorMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                        const U32* pSelectionValues, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                        SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                                 numSelctions, pSelectionList, nullptr,
                                                                 pSelectionValues));
}

BOOLEAN U_MENU_bRegisterHotNumEntryMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                        MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                        SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_NUMERIC_ENTRY, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterHotProgBarMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                       FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                       MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                       MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                       SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_PROGRESS_BAR, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterHotSliderMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                      FOURCHARID FourCharId, const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                      MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel,
                                      LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterHotVarStepSliderMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                             const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                             MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                             MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP, FourCharId, pLimits,
                               pLevels, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterHotImmediateSliderMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon,
                                               MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                               const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                               MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER_IMMEDIATE, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterHotSubMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                   const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                   const ICON* const* pSubMenuIcons, U32 u32numSubMenus, MENU_USER_LEVEL userLevel,
                                   LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU, pSumMenuChoices, pSumMenuNames,
                               pSubMenuIcons, u32numSubMenus, nullptr));
}

BOOLEAN U_MENU_bRegisterHotSubMenuWithNoArrow(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                              const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU_HOT, pSumMenuChoices, pSumMenuNames,
                               pSubMenuIcons, u32numSubMenus, nullptr));
}

// ---- Quick-configuration rows.

BOOLEAN U_MENU_bRegisterQuickSliderMenu(MENU_TEXT pMenuName, MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                        const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                        MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                        MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Quick(), s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                                        pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterQuickSelectorMenu(MENU_TEXT pMenuName, MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                          U32 numSelctions, const MENU_TEXT* pSelectionList,
                                          const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Quick(), s_Selector(pMenuName, menuPriority, userLevel, FourCharId, numSelctions,
                                         pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterQuickVarStepSliderMenu(MENU_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                               MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Quick(), s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP, FourCharId,
                                        pLimits, pLevels, pControlTextLeft, pControlTextRight, pValueSuffix));
}

// ---- Info-menu rows.

BOOLEAN U_MENU_bRegisterInfoActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName, MENU_PRIORITY menuPriority,
                                           const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                           U32 u32numActionItems, MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm) {
  return U_MENU_bRegisterInfoActionListMenuWithIcon(pMenuName, pInfoMenuName, nullptr, menuPriority,
                                                    pActionListChoices, pt2Function, u32numActionItems, userLevel,
                                                    fourCharId, bConfirm);
}

BOOLEAN U_MENU_bRegisterInfoActionListMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName,
                                                   const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                                   const MENU_TEXT* pActionListChoices,
                                                   MENU_ACTION* const* pt2Function, U32 u32numActionItems,
                                                   MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                                   const BOOLEAN* bConfirm) {
  return s_bSendItem(Info(pInfoMenuName),
                     s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST, pActionListChoices, pt2Function,
                                  u32numActionItems, fourCharId, bConfirm, pSelectorIcon));
}

BOOLEAN U_MENU_bRegisterInfoActionMenu(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName, MENU_PRIORITY menuPriority,
                                       MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  return U_MENU_bRegisterInfoActionMenuWithIcon(pMenuName, pInfoMenuName, nullptr, menuPriority, p2Function, bConfirm,
                                                userLevel);
}

BOOLEAN U_MENU_bRegisterInfoActionMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Info(pInfoMenuName),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm, pSelectorIcon));
}

BOOLEAN U_MENU_bRegisterInfoSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName, MENU_PRIORITY menuPriority,
                                       FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                       MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                       MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  return U_MENU_bRegisterInfoSliderMenuWithIcon(pMenuName, pInfoMenuName, nullptr, menuPriority, FourCharId, pLimits,
                                                pControlTextLeft, pControlTextRight, pValueSuffix, userLevel);
}

BOOLEAN U_MENU_bRegisterInfoSliderMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                               MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Info(pInfoMenuName),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix, pSelectorIcon));
}

// ---- Main-menu rows.

BOOLEAN U_MENU_bRegisterMainActionMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                       MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterMainActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                           const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                           U32 u32numActionItems, MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm) {
  return s_bSendItem(Main(pTabName), s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST,
                                                  pActionListChoices, pt2Function, u32numActionItems, fourCharId,
                                                  bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterMainIconSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions,
                                             const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                             MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_Selector(pMenuName, menuPriority, userLevel, FourCharId, numSelctions, nullptr,
                                                pSelectionIcons, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterMainSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                         FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                         const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_Selector(pMenuName, menuPriority, userLevel, FourCharId, numSelctions,
                                                pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterMainNumEntryMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                         FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                         MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                         MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_NUMERIC_ENTRY, FourCharId,
                                               pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterMainProgBarMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                        MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_PROGRESS_BAR, FourCharId,
                                               pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterMainSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                       FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                       MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                       MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits,
                                               nullptr, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterMainVarStepSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                              FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                              const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                              MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                              MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP, FourCharId,
                                               pLimits, pLevels, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterMainSubMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                    const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                    const ICON* const* pSubMenuIcons, U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU, pSumMenuChoices,
                                               pSumMenuNames, pSubMenuIcons, u32numSubMenus, nullptr));
}

BOOLEAN U_MENU_bRegisterMainSubMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pTabName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, const MENU_TEXT* pSumMenuChoices,
                                            const MENU_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                            U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName, pMenuIcon), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU,
                                                          pSumMenuChoices, pSumMenuNames, pSubMenuIcons,
                                                          u32numSubMenus, nullptr));
}

BOOLEAN U_MENU_bRegisterMainSubMenuWithAction(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                              const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, MENU_ACTION* p2Function) {
  return s_bSendItem(Main(pTabName), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU, pSumMenuChoices,
                                               pSumMenuNames, pSubMenuIcons, u32numSubMenus, p2Function));
}

// ---- Sub-menu rows.

BOOLEAN U_MENU_bRegisterSubMenuActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                          MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterHotSubMenuActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                             MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION_HOT, p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterSubMenuActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                              MENU_PRIORITY menuPriority, const MENU_TEXT* pActionListChoices,
                                              MENU_ACTION* const* pt2Function, U32 u32numActionItems,
                                              MENU_USER_LEVEL userLevel, FOURCHARID FourCharId) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST, pActionListChoices, pt2Function,
                                  u32numActionItems, FourCharId, nullptr, nullptr));
}

BOOLEAN U_MENU_bRegisterSubMenuIconSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                                MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                                const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                                MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                              numSelctions, nullptr, pSelectionIcons,
                                                              pSelectionValues));
}

BOOLEAN U_MENU_bRegisterSubMenuSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                            const MENU_TEXT* pSelectionList, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                              numSelctions, pSelectionList, nullptr,
                                                              pSelectionValues));
}

BOOLEAN U_MENU_bRegisterSubMenuNumEntryMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                            const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                            MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                            MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_NUMERIC_ENTRY, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterSubMenuProgBarMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                           MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                           const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                           MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                           MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_PROGRESS_BAR, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterSubMenuSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                          const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                          MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                          MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterSubMenuCheckListMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, U32 u32Context, GET_CHECK_FUNC* getCheck,
                                             SET_CHECK_FUNC* setCheck, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_CheckList(pMenuName, menuPriority, userLevel, M_CHECK_LIST,
                                                               u32Context, getCheck, setCheck));
}

BOOLEAN U_MENU_bRegisterSubMenuCheckBoxMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, U32 u32Context, GET_CHECK_FUNC* getCheck,
                                            SET_CHECK_FUNC* setCheck, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_CheckList(pMenuName, menuPriority, userLevel, M_CHECK_BOX,
                                                               u32Context, getCheck, setCheck));
}

BOOLEAN U_MENU_bRegisterSubMenuSubMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                       MENU_PRIORITY menuPriority, const MENU_TEXT* pSumMenuChoices,
                                       const MENU_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                       U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU,
                                                             pSumMenuChoices, pSumMenuNames, pSubMenuIcons,
                                                             u32numSubMenus, nullptr));
}

BOOLEAN U_MENU_bRegisterSubMenuLeftRightActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                                   MENU_TEXT pLeftOption, MENU_ACTION* pLeftPressFunction,
                                                   MENU_ACTION* pLeftReleaseFunction, MENU_TEXT pRightOption,
                                                   MENU_ACTION* pRightPressFunction,
                                                   MENU_ACTION* pRightReleaseFunction, MENU_PRIORITY menuPriority,
                                                   MENU_USER_LEVEL userLevel) {
  MENU_DESCRIPTOR d = Row(pMenuName, menuPriority, userLevel, M_LEFT_RIGHT_ACTION);
  d.parameters.leftRightAction.left = {pLeftOption, TRUE, pLeftPressFunction, pLeftReleaseFunction};
  d.parameters.leftRightAction.right = {pRightOption, TRUE, pRightPressFunction, pRightReleaseFunction};
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), d);
}

// ---- Floating-menu rows.

BOOLEAN U_MENU_bRegisterFloatingSelectorMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                             const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                             const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Floating(pFloatingMenuName, pFloatingMenuIcon),
                     s_Selector(pFloatingMenuItemName, menuPriority, userLevel, FourCharId, numSelctions,
                                pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterFloatingIconSelectorMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                                 const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                                 FOURCHARID FourCharId, U32 numSelctions,
                                                 const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                                 MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Floating(pFloatingMenuName, pFloatingMenuIcon),
                     s_Selector(pFloatingMenuItemName, menuPriority, userLevel, FourCharId, numSelctions, nullptr,
                                pSelectionIcons, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterFloatingActionMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                           const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                           MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Floating(pFloatingMenuName, nullptr),
                     s_Action(pFloatingMenuItemName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm,
                              pFloatingMenuIcon));
}

BOOLEAN U_MENU_bRegisterFloatingActionListMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                               U32 u32numActionItems, MENU_USER_LEVEL userLevel,
                                               FOURCHARID fourCharId, const BOOLEAN* bConfirm) {
  return s_bSendItem(Floating(pFloatingMenuName, nullptr),
                     s_ActionList(pFloatingMenuItemName, menuPriority, userLevel, M_ACTION_LIST, pActionListChoices,
                                  pt2Function, u32numActionItems, fourCharId, bConfirm, pSelectorIcon));
}

BOOLEAN U_MENU_bRegisterFloatingMenuActionExtItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                                  const ICON* pFloatingMenuItemIcon,
                                                  const ICON* pFloatingMenuItemActiveIcon, BOOLEAN bDispIconAlways,
                                                  BOOLEAN bDispIconOnly, MENU_PRIORITY menuItemPriority,
                                                  MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                                  MENU_USER_LEVEL userLevel) {
  MENU_DESCRIPTOR d = Row(pFloatingMenuItemName, menuItemPriority, userLevel, M_ACTION_EXT);
  M_ACTION_EXT_PARAMETERS& p = d.parameters.actionExt;
  p.pt2Function = p2Function;
  p.confirm = bConfirm;
  p.bDispIconAlways = bDispIconAlways;
  p.bDispIconOnly = bDispIconOnly;
  p.pMenuActiveIcon = pFloatingMenuItemActiveIcon;
  return s_bSendItem(Floating(pFloatingMenuName, pFloatingMenuItemIcon), d);
}

BOOLEAN U_MENU_bRegisterFloatingMenuSliderItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pSliderName,
                                               const ICON* pFloatingMenuItemIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                               MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  return U_MENU_bRegisterFloatingMenuSliderItemWithIcon(pFloatingMenuName, pSliderName, pFloatingMenuItemIcon, nullptr,
                                                        menuPriority, FourCharId, pLimits, pControlTextLeft,
                                                        pControlTextRight, pValueSuffix, userLevel);
}

BOOLEAN U_MENU_bRegisterFloatingMenuSliderItemWithIcon(MENU_TEXT pFloatingMenuName, MENU_TEXT pSliderName,
                                                       const ICON* pFloatingMenuItemIcon, const ICON* pSelectorIcon,
                                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                                       const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                                       MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                                       MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Floating(pFloatingMenuName, pFloatingMenuItemIcon),
                     s_Numeric(pSliderName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix, pSelectorIcon));
}

// ---- Single-centred menus.

BOOLEAN U_MENU_bRegisterSingleCenteredMenuSelectorMenu(MENU_TEXT pMenuName, FOURCHARID FourCharId,
                                                       U32 u32numSelections, const MENU_TEXT* pSelectionList,
                                                       const U32* pSelectionValues, BOOLEAN bDisplayMenu,
                                                       BOOLEAN bLoopValues) {
  return s_bSendSingleCentered(nullptr, s_Selector(pMenuName, MENU_PRIORITY_0, M_BASIC, FourCharId, u32numSelections,
                                                   pSelectionList, nullptr, pSelectionValues),
                               bDisplayMenu, bLoopValues);
}

BOOLEAN U_MENU_bRegisterSingleCenteredMenuSliderMenu(MENU_TEXT pMenuName, FOURCHARID FourCharId,
                                                     const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                                     MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                                     BOOLEAN bDisplayMenu, BOOLEAN bLoopValues) {
  return s_bSendSingleCentered(nullptr, s_Numeric(pMenuName, MENU_PRIORITY_0, M_BASIC, M_SLIDER, FourCharId, pLimits,
                                                  nullptr, pControlTextLeft, pControlTextRight, pValueSuffix),
                               bDisplayMenu, bLoopValues);
}

BOOLEAN U_MENU_bRegisterSingleCenteredMenuVarStepSliderMenu(MENU_TEXT pMenuName, const ICON* pIcon,
                                                            FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                                            const MENU_STEP_LEVELS* pLevels,
                                                            MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                                            MENU_TEXT pValueSuffix, BOOLEAN bDisplayMenu,
                                                            BOOLEAN bLoopValues) {
  return s_bSendSingleCentered(pIcon, s_Numeric(pMenuName, MENU_PRIORITY_0, M_BASIC, M_SLIDER_VARIABLE_STEP,
                                                FourCharId, pLimits, pLevels, pControlTextLeft, pControlTextRight,
                                                pValueSuffix),
                               bDisplayMenu, bLoopValues);
}

// ---- Menus and state.

// Copies an alternative title with a limit of 40 bytes, the last forced to 0.
static void s_vCopyAltName(char* pDest, BOOLEAN* pbDisplay, BOOLEAN bDisplay, const char* pSource) {
  *pbDisplay = bDisplay;
  if (pSource == nullptr) {
    *pbDisplay = FALSE;
    return;
  }
  std::strncpy(pDest, pSource, MENU_ALT_NAME_SIZE - 1);
  pDest[MENU_ALT_NAME_SIZE - 1] = '\0';
}

static BOOLEAN s_bSendName(CMD_ID cmd, MENU_TEXT pName) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_MENU_NAME>(cmd);
  pMsg->pName = pName;
  s_vPost(mbox, pMsg);
  return TRUE;
}

static BOOLEAN s_bSendHeader(CMD_ID cmd) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  s_vPost(mbox, s_pNewMessage<MSG_CLEAR_MENU>(cmd));
  return TRUE;
}

// A removal message, not yet sent.
static MSG_REMOVE_MENU* s_pRemoval(CMD_ID cmd, MENU_TEXT pMenuName, MENU_TEXT pTabName, LAYER_ID view,
                                   SPLIT_WINDOW_TYPE splitType, MENU_TEXT pSubMenuName) {
  auto* pMsg = s_pNewMessage<MSG_REMOVE_MENU>(cmd);
  pMsg->pMenuName = pMenuName;
  pMsg->pTabName = pTabName;
  pMsg->view = view;
  pMsg->splitType = splitType;
  pMsg->pSubMenuName = pSubMenuName;
  return pMsg;
}

static BOOLEAN s_bSendRemoval(CMD_ID cmd, MENU_TEXT pMenuName, MENU_TEXT pTabName, LAYER_ID view,
                              SPLIT_WINDOW_TYPE splitType, MENU_TEXT pSubMenuName) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  s_vPost(mbox, s_pRemoval(cmd, pMenuName, pTabName, view, splitType, pSubMenuName));
  return TRUE;
}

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

BOOLEAN U_MENU_bRegisterFloatingMenu(MENU_TEXT pMenuTitle, MENU_ACTION* fnCbOnGoTo, MENU_ACTION* fnCbOnExit,
                                     BOOLEAN bDisplayAltName, const char* pStrAltName) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_FLOATING_MENU>(CMD_ID_REGISTER_FLOATING_MENU);
  pMsg->pFloatingMenuName = pMenuTitle;
  pMsg->GoToKeyHandler = fnCbOnGoTo;
  pMsg->ExitKeyHandler = fnCbOnExit;
  s_vCopyAltName(pMsg->aStrAltName, &pMsg->bDisplayAltName, bDisplayAltName, pStrAltName);
  s_vPost(mbox, pMsg);
  return TRUE;
}

BOOLEAN U_MENU_bUnregisterFloatingMenu(MENU_TEXT pFloatingMenuName) {
  return s_bSendName(CMD_ID_UNREGISTER_FLOATING_MENU, pFloatingMenuName);
}

BOOLEAN U_MENU_bUnregisterFloatingMenuItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_FLOATING_MENU_ITEM, pFloatingMenuItemName, pFloatingMenuName, USED_BY_ALL,
                        SPLIT_FULL_WINDOW, nullptr);
}

void U_MENU_ActivateFloatingMenu(MENU_TEXT pFloatingMenuName) {
  s_bSendName(CMD_ID_ACTIVATE_FLOATING_MENU, pFloatingMenuName);
}

BOOLEAN U_MENU_bUnregisterSingleCenteredMenu(MENU_TEXT pSingleCenteredMenuName) {
  return s_bSendName(CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU, pSingleCenteredMenuName);
}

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

BOOLEAN U_MENU_bUnregisterHotMenuItem(MENU_TEXT pMenuName, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, nullptr, view, splitType, nullptr);
}

BOOLEAN U_MENU_bUnregisterQuickMenuItem(MENU_TEXT pMenuName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr);
}

BOOLEAN U_MENU_bUnregisterMainMenuItem(MENU_TEXT pMenuName, MENU_TEXT pTabName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, pTabName, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr);
}

BOOLEAN U_MENU_bUnregisterSubMenuItem(MENU_TEXT pSubMenuName, MENU_TEXT pSubMenuItemName) {
  return s_bSendRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pSubMenuItemName, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW,
                        pSubMenuName);
}

BOOLEAN U_MENU_bUnregisterSubMenuItemWait(MENU_TEXT pSubMenuName, MENU_TEXT pSubMenuItemName, SEMA semaphore) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  MSG_REMOVE_MENU* pMsg = s_pRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pSubMenuItemName, nullptr, USED_BY_ALL,
                                     SPLIT_FULL_WINDOW, pSubMenuName);
  // With an acknowledgement the menu task leaves the record to us.
  L_MBOX_SendWait(mbox, pMsg, NORMAL_PRIORITY, semaphore);
  H_MEMORY_vFree(pMsg);
  return TRUE;
}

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

void U_MENU_vClearMenus(void) { s_bSendHeader(CMD_ID_CLEAR_MENU); }
void U_MENU_vHideMenus(void) { s_bSendHeader(CMD_ID_HIDE_MENU); }
void U_MENU_vRestoreMenus(void) { s_bSendHeader(CMD_ID_RESTORE_MENU); }
