// Menu requests, caller's side: each request builds one message for the menu task and posts
// it to the mailbox published in TMNU at priority 3, on the caller's thread. Nothing here
// touches menu state; while TMNU is absent or not valid a request sends nothing.
#include "ui/u_menu.h"

#include "tasklayer/l_mbox.h"
#include "ui/u_menu_internal.h"

namespace u_menu {

// A hot row takes the view and window split from the caller, while the other target builders fix
// the view to USED_BY_ALL. The initializer is positional: command, tab name, view, split, submenu
// name, info-menu name, icon. The three names share the type MENU_TEXT, so putting one in
// another's place still compiles and files the row under the wrong kind of menu.
ITEM_TARGET Hot(const ICON* pIcon, LAYER_ID view, SPLIT_WINDOW_TYPE split) {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, view, split, nullptr, nullptr, pIcon};
}
// Carries no name and no icon, so SPLIT_QUICK_WINDOW is all that tells this target from the
// full-window ones below.
ITEM_TARGET Quick() {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, USED_BY_ALL, SPLIT_QUICK_WINDOW, nullptr, nullptr, nullptr};
}
// The info-menu name goes in the sixth place, after the submenu name. The target's icon stays null
// even for the WithIcon requests: their icon travels in the descriptor as pSelectorIcon.
ITEM_TARGET Info(MENU_TEXT pInfo) {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr, pInfo, nullptr};
}
// The tab name sits in the second place, with submenu and info-menu names null. Floating fills the
// same places and differs only in its command.
ITEM_TARGET Main(MENU_TEXT pTab, const ICON* pIcon) {
  return {CMD_ID_REGISTER_MENU_ITEM, pTab, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr, nullptr, pIcon};
}
// The name goes in the fifth place and the tab name stays null, so the row is addressed by its
// submenu name alone.
ITEM_TARGET Sub(MENU_TEXT pSub, const ICON* pIcon) {
  return {CMD_ID_REGISTER_MENU_ITEM, nullptr, USED_BY_ALL, SPLIT_FULL_WINDOW, pSub, nullptr, pIcon};
}
// The separate command is what marks a floating row. The name still travels as pTabName, so
// s_bSendItem needs no special case for it.
ITEM_TARGET Floating(MENU_TEXT pFloating, const ICON* pIcon) {
  return {CMD_ID_REGISTER_FLOATING_MENU_ITEM, pFloating, USED_BY_ALL, SPLIT_FULL_WINDOW, nullptr, nullptr, pIcon};
}

// Fills the part that all controls have in common. The s_ builders below start from this and then
// add the parameter record of their own control.
MENU_DESCRIPTOR Row(MENU_TEXT pName, MENU_PRIORITY priority, MENU_USER_LEVEL level, MENU_CONTROL control) {
  // Keep the empty braces: a builder assigns the fields of its own control and relies on the rest
  // having been initialized here.
  MENU_DESCRIPTOR d{};
  d.pMenuName = pName;
  d.menuPriority = priority;
  d.menuUserLevel = level;
  // The control names the kind of row and has to agree with the parameter record the builder fills
  // afterwards. Nothing checks this: s_Action given M_ACTION_LIST would label an action record as
  // a list.
  d.control = control;
  return d;
}

// Looks the mailbox up afresh on each call and keeps no copy, so a request refused because TMNU
// was not yet valid can succeed when the caller repeats it later. On FALSE *pMbox is left as it
// was.
BOOLEAN s_bMenuMailbox(MBOX* pMbox) {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  // Both tests are needed: the fetch can succeed for an item whose value is marked not valid, and
  // that value must not be used as a mailbox.
  if (!H_DATABASE_bFetchU32(FCID_TMNU, &u32Mailbox, &bValid, nullptr) || !bValid) return FALSE;
  *pMbox = static_cast<MBOX>(u32Mailbox);
  return TRUE;
}

// Returns nothing, so the TRUE of the senders below means that a valid mailbox was found and the
// message was handed to L_MBOX_Send. It does not say that the menu task has accepted or shown the
// row.
void s_vPost(MBOX mbox, void* pMsg) { L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0); }

// Joins the two halves of a request: the target says where the row belongs, the descriptor what it
// is and does. The register functions below end here, directly or through their WithIcon form, and
// return its result unchanged.
BOOLEAN s_bSendItem(const ITEM_TARGET& target, const MENU_DESCRIPTOR& descriptor) {
  MBOX mbox = 0;
  // Checked before the message is made, so the refusal path has no message to dispose of.
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  // The command comes from the target, so one message type serves both CMD_ID_REGISTER_MENU_ITEM
  // and CMD_ID_REGISTER_FLOATING_MENU_ITEM.
  auto* pMsg = s_pNewMessage<MSG_ADD_MENU_ITEM>(target.cmd);
  pMsg->pTabName = target.pTabName;
  pMsg->view = target.view;
  pMsg->splitType = target.splitType;
  pMsg->pSubMenuName = target.pSubMenuName;
  pMsg->pInfoMenuName = target.pInfoMenuName;
  pMsg->pMenuIcon = target.pMenuIcon;
  // Copies the descriptor into the message, so the caller's temporary may end with the call. The
  // copy is shallow: choice lists, value arrays, limits, step levels and icons are still the
  // caller's objects. They must outlive the request, because the menu task handles the message on
  // its own time; arrays local to the registering function would be gone by then.
  pMsg->descriptor = descriptor;
  // Posting comes last, once the fields are filled, because the menu task may read the message as
  // soon as it is in the mailbox.
  s_vPost(mbox, pMsg);
  return TRUE;
}

// Works like s_bSendItem but with its own message type and a fixed command, as this message also
// carries the two flags bDisplayMenu and bLoopSelection. It takes no target: view and split are
// always USED_BY_ALL and the full window.
BOOLEAN s_bSendSingleCentered(const ICON* pIcon, const MENU_DESCRIPTOR& descriptor, BOOLEAN bDisplayMenu,
                              BOOLEAN bLoop) {
  MBOX mbox = 0;
  if (!s_bMenuMailbox(&mbox)) return FALSE;
  auto* pMsg = s_pNewMessage<MSG_ADD_SINGLE_CENTERED_MENU_ITEM>(CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM);
  // The row's own name doubles as the tab name, so the caller gives one text for both.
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

MENU_DESCRIPTOR s_Action(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                         MENU_ACTION* pfn, BOOLEAN bConfirm, const ICON* pSelectorIcon) {
  // Stores the function pointer without calling it. A null pSelectorIcon means that the row brings
  // no selector icon, which is what the hot action request passes.
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  d.parameters.action.pt2Function = pfn;
  d.parameters.action.confirm = bConfirm;
  d.parameters.action.pSelectorIcon = pSelectorIcon;
  return d;
}

// Builds a row with several choices, each with its own function. The control is a parameter
// because the normal and the shrunken list share this record and differ only in that value.
MENU_DESCRIPTOR s_ActionList(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                             const MENU_TEXT* pChoices, MENU_ACTION* const* pfns, U32 u32Count,
                             FOURCHARID fcid, const BOOLEAN* pbConfirm, const ICON* pSelectorIcon) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  M_ACTION_LIST_PARAMETERS& p = d.parameters.actionList;
  p.pActionListChoices = pChoices;
  // The one count serves both pActionListChoices and pt2Function, which are given as bare
  // pointers. With a count of 3 both arrays need at least 3 entries, and entry 2 of one belongs to
  // entry 2 of the other.
  p.numberChoices = u32Count;
  p.pt2Function = pfns;
  p.FourCharId = fcid;
  p.bConfirm = pbConfirm;
  p.pSelectorIcon = pSelectorIcon;
  // A new list row starts out inactive; callers have no parameter to ask for anything else.
  p.bIsActive = FALSE;
  return d;
}

// The control is fixed to M_SELECTION_BOX; what varies is how the choices are shown. The icon
// request passes null for pTexts and the text request null for pIcons, so code that reads the
// record must expect either one to be null.
MENU_DESCRIPTOR s_Selector(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, FOURCHARID fcid,
                           U32 u32Count, const MENU_TEXT* pTexts, const ICON* const* pIcons,
                           const U32* pValues) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, M_SELECTION_BOX);
  M_SELECTION_BOX_PARAMETERS& p = d.parameters.selectionBox;
  p.FourCharId = fcid;
  p.pSelectionList = pTexts;
  p.pSelectionIcons = pIcons;
  p.pSelectionValueArray = pValues;
  // Counts the entries of the value array and of whichever of the text and icon lists is given.
  // With 4 selections, pSelectionValueArray and that list must both hold at least 4 entries in the
  // same order.
  p.numberSelections = u32Count;
  return d;
}

// Sliders, progress bars and numeric entries share the leading fields they are given here;
// each record keeps them under its own layout.
MENU_DESCRIPTOR s_Numeric(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                          FOURCHARID fcid, const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
                          MENU_TEXT pLeft, MENU_TEXT pRight, MENU_TEXT pSuffix,
                          const ICON* pSelectorIcon) {
  // The hot and quick requests leave out pSelectorIcon and take its default argument; the info
  // slider passes it explicitly.
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  // Picks the record by control. The parameters come as left, right, suffix but are assigned
  // suffix first; as all three are MENU_TEXT, a mix-up here would compile and merely show the
  // texts in the wrong places.
  switch (control) {
    // Takes neither pLevels nor pSelectorIcon; a caller that passes them for a progress bar has
    // them dropped without notice.
    case M_PROGRESS_BAR: {
      M_PROGRESS_BAR_PARAMETERS& p = d.parameters.progressBar;
      p.FourCharId = fcid;
      p.valueStrSuffix = pSuffix;
      p.pCtrlTextLeft = pLeft;
      p.pCtrlTextRight = pRight;
      p.pLimits = pLimits;
      break;
    }
    // Has the same five assignments as the progress bar but goes to a separate record, so a field
    // added to one is not gained by the other. Step levels and selector icon are dropped here too.
    case M_NUMERIC_ENTRY: {
      M_NUMERIC_ENTRY_PARAMETERS& p = d.parameters.numericEntry;
      p.FourCharId = fcid;
      p.valueStrSuffix = pSuffix;
      p.pCtrlTextLeft = pLeft;
      p.pCtrlTextRight = pRight;
      p.pLimits = pLimits;
      break;
    }
    // Handles M_SLIDER, M_SLIDER_VARIABLE_STEP and M_SLIDER_IMMEDIATE alike. Any other control
    // value lands here as well, so a new numeric control with its own record needs its own case
    // above.
    default: {
      M_SLIDER_PARAMETERS& p = d.parameters.slider;
      p.FourCharId = fcid;
      p.valueStrSuffix = pSuffix;
      p.pCtrlTextLeft = pLeft;
      p.pCtrlTextRight = pRight;
      p.pLimits = pLimits;
      // Set for the variable-step requests and null for the plain and immediate sliders, which
      // pass nullptr.
      p.pLevels = pLevels;
      p.pSelectorIcon = pSelectorIcon;
      break;
    }
  }
  return d;
}

// Builds a row that opens further menus. The control tells the plain form, M_SUB_MENU, from the
// one without an arrow, M_SUB_MENU_HOT; the record is the same for both.
MENU_DESCRIPTOR s_SubMenu(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                          const MENU_TEXT* pChoices, const MENU_TEXT* pNames, const ICON* const* pIcons,
                          U32 u32Count, MENU_ACTION* pfn) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  M_SUB_MENU_PARAMETERS& p = d.parameters.subMenu;
  p.pSubMenuChoices = pChoices;
  p.pSubMenuNames = pNames;
  p.pSubMenuIcons = pIcons;
  // The single count covers the choices, the names and the icons, so the arrays that are given
  // must run in parallel and be at least this long.
  p.numberChoices = u32Count;
  // Both hot submenu requests pass null here, as they have no function to attach.
  p.pt2Function = pfn;
  p.bIsActive = FALSE;
  return d;
}

// Carries a context number beside the two callbacks and calls neither. It takes no item code, so
// the checked state is reached through getCheck and setCheck rather than a FOURCHARID.
MENU_DESCRIPTOR s_CheckList(MENU_TEXT pName, MENU_PRIORITY pri, MENU_USER_LEVEL level, MENU_CONTROL control,
                            U32 u32Context, GET_CHECK_FUNC* getCheck, SET_CHECK_FUNC* setCheck) {
  MENU_DESCRIPTOR d = Row(pName, pri, level, control);
  d.parameters.checkList.context = u32Context;
  d.parameters.checkList.getCheck = getCheck;
  d.parameters.checkList.setCheck = setCheck;
  return d;
}
}  // namespace u_menu

using namespace u_menu;


// ---- Hot rows.

BOOLEAN U_MENU_bRegisterHotActionMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                      MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel,
                                      LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  // The icon goes into the target as the menu icon; the trailing nullptr is the separate selector
  // icon inside the action record. The two are easily confused in the hot requests.
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm, nullptr));
}

// The argument order changes on the way: FourCharId and bConfirm stand last here but go before the
// selector icon in s_ActionList.
BOOLEAN U_MENU_bRegisterHotActionListMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                          const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                          U32 u32numActionItems, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                          SPLIT_WINDOW_TYPE splitType, FOURCHARID FourCharId,
                                          const BOOLEAN* bConfirm) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST, pActionListChoices, pt2Function,
                                  u32numActionItems, FourCharId, bConfirm, nullptr));
}

// Same as the request above except for M_ACTION_LIST_SHRUNKEN. A change to the arguments of one
// usually has to be made in the other too.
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

// The selections are shown by icons, so the text list is null. In s_Selector the texts come before
// the icons.
BOOLEAN U_MENU_bRegisterHotIconSelectorMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            FOURCHARID FourCharId, U32 numSelctions,
                                            const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                                 numSelctions, nullptr, pSelectionIcons,
                                                                 pSelectionValues));
}

// The counterpart of the icon selector: here the text list is given and the icon list is null.
BOOLEAN U_MENU_bRegisterHotSelectorMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                        const U32* pSelectionValues, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                        SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                                 numSelctions, pSelectionList, nullptr,
                                                                 pSelectionValues));
}

// The nullptr after pLimits is the step levels, which the numeric-entry record has no field for.
BOOLEAN U_MENU_bRegisterHotNumEntryMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                        MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                        SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_NUMERIC_ENTRY, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

// M_PROGRESS_BAR sends s_Numeric into its progress-bar case, so despite the matching argument list
// the row's values end up in a different record from the slider's.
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

// The one hot request that passes step levels. M_SLIDER_VARIABLE_STEP has no case of its own in
// s_Numeric, so it reaches the slider record through the default, where pLevels is stored.
BOOLEAN U_MENU_bRegisterHotVarStepSliderMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                             const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                             MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                             MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType) {
  return s_bSendItem(Hot(pMenuIcon, view, splitType),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP, FourCharId, pLimits,
                               pLevels, pControlTextLeft, pControlTextRight, pValueSuffix));
}

// Fills the same slider record as the plain slider; M_SLIDER_IMMEDIATE in the control field is the
// only thing that tells the two rows apart.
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

// Differs from the request above in the control value alone, M_SUB_MENU_HOT in place of
// M_SUB_MENU.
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
  // Quick rows have no view, split or icon parameter, since Quick fixes the first two and leaves
  // the icon null.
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
  // Forwards with a null selector icon, so the version with an icon is the single place where this
  // row is built. The inserted nullptr must stay third, between the info-menu name and the
  // priority.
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
  // The icon goes into the descriptor, not the target: Info leaves the menu icon null, unlike the
  // hot requests, whose icon goes into the target.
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
  // Passes all eleven arguments of s_Numeric: null step levels, as this is a plain M_SLIDER, and
  // the selector icon last, which the slider record is the only one of the three to keep.
  return s_bSendItem(Info(pInfoMenuName),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix, pSelectorIcon));
}
