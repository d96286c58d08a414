// Menu requests, caller's side: rows of the main menu's tabs and of sub-menus.
#include "ui/u_menu.h"

#include "ui/u_menu_internal.h"

using namespace u_menu;

// ---- Main-menu rows.

BOOLEAN U_MENU_bRegisterMainActionMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                       MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  // Requests in this file share one shape: Main or Sub builds the destination, a second helper
  // builds the descriptor of the row, and s_bSendItem takes both and supplies the return value.
  // The kind constant, here M_ACTION, travels in the descriptor, so a new kind of row needs a new
  // descriptor and not a new way of sending.
  return s_bSendItem(Main(pTabName),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm, nullptr));
}

// pActionListChoices and pt2Function run in parallel: label i belongs to function i, and the one
// count u32numActionItems serves both, so neither array may be shorter. Labels past the eleventh
// do not appear, because U_MENU_vDrawControlActionList cuts its popup at kPopupMaxRows.
BOOLEAN U_MENU_bRegisterMainActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                           const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                           U32 u32numActionItems, MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm) {
  // bConfirm is a pointer here, while the single action row takes a plain flag. The sub-menu form
  // of this request has no such parameter and puts null in the slot.
  return s_bSendItem(Main(pTabName), s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST,
                                                  pActionListChoices, pt2Function, u32numActionItems, fourCharId,
                                                  bConfirm, nullptr));
}

// Here the choices are pictures. The count numSelctions covers both pSelectionIcons and
// pSelectionValues, so the two arrays must keep the same order and length.
BOOLEAN U_MENU_bRegisterMainIconSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions,
                                             const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                             MENU_USER_LEVEL userLevel) {
  // The null fills the text-list slot and has to stay null: U_MENU_vDrawControlSelectionBox looks
  // at the text list first and turns to the icons when there is none.
  return s_bSendItem(Main(pTabName), s_Selector(pMenuName, menuPriority, userLevel, FourCharId, numSelctions, nullptr,
                                                pSelectionIcons, pSelectionValues));
}

// The text twin of the icon selector. Each entry of pSelectionList is itself a table with one
// string per language, and the language is picked at drawing time, so a change of language needs
// no new registration.
BOOLEAN U_MENU_bRegisterMainSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                         FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                         const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  // Text list and icon list sit side by side in the call, and exactly one of them is null in each
  // selector request of this file.
  return s_bSendItem(Main(pTabName), s_Selector(pMenuName, menuPriority, userLevel, FourCharId, numSelctions,
                                                pSelectionList, nullptr, pSelectionValues));
}

// The two control texts do double duty in a numeric entry: they are the labels beside the box, and
// they also replace the number at the limits. With limits 0 to 10 and a left text, the value 0
// shows that text inside the box, while 1 shows the digit.
BOOLEAN U_MENU_bRegisterMainNumEntryMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                         FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                         MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                         MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // The null is the slot for step levels, which U_MENU_bRegisterMainVarStepSliderMenu alone fills.
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_NUMERIC_ENTRY, FourCharId,
                                               pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix));
}

// Takes the same arguments as the numeric entry; the kind constant is what tells the two requests
// apart.
BOOLEAN U_MENU_bRegisterMainProgBarMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                        MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // A bar shows no digits, so here the control texts merely take the place of the minimum and
  // maximum strings at its two ends.
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_PROGRESS_BAR, FourCharId,
                                               pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix));
}

// Slider and progress bar are both drawn by s_vBar and look alike for the same value and limits,
// so a wrong kind constant would not show up in the picture.
BOOLEAN U_MENU_bRegisterMainSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                       FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                       MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                       MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits,
                                               nullptr, pControlTextLeft, pControlTextRight, pValueSuffix));
}

// A slider with its own table of step levels. pLevels follows pLimits, ahead of the texts, so the
// argument list is not interchangeable with that of the plain slider.
BOOLEAN U_MENU_bRegisterMainVarStepSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                              FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                              const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                              MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                              MENU_USER_LEVEL userLevel) {
  // The kind and pLevels belong together: M_SLIDER_VARIABLE_STEP goes with a table, and the other
  // numeric kinds are sent with null.
  return s_bSendItem(Main(pTabName), s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP, FourCharId,
                                               pLimits, pLevels, pControlTextLeft, pControlTextRight, pValueSuffix));
}

// pSumMenuChoices and pSumMenuNames have the same type, so the compiler accepts them swapped. The
// popup in u_menucontrol.cpp takes its labels from the choices.
BOOLEAN U_MENU_bRegisterMainSubMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                    const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                    const ICON* const* pSubMenuIcons, U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  // One count, u32numSubMenus, goes with the three arrays, which therefore have to be kept equally
  // long and in the same order. The last null is the action slot, used by
  // U_MENU_bRegisterMainSubMenuWithAction.
  return s_bSendItem(Main(pTabName), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU, pSumMenuChoices,
                                               pSumMenuNames, pSubMenuIcons, u32numSubMenus, nullptr));
}

// The icon comes before the priority here, unlike the other main-menu requests, which have no icon
// parameter at all.
BOOLEAN U_MENU_bRegisterMainSubMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pTabName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, const MENU_TEXT* pSumMenuChoices,
                                            const MENU_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                            U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  // The icon goes into the destination and not into the descriptor, just as for the sub-menu rows
  // below; the descriptor is the same as without an icon.
  return s_bSendItem(Main(pTabName, pMenuIcon), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU,
                                                          pSumMenuChoices, pSumMenuNames, pSubMenuIcons,
                                                          u32numSubMenus, nullptr));
}

// p2Function comes last, after the user level, whereas the plain action row takes its function
// before the level.
BOOLEAN U_MENU_bRegisterMainSubMenuWithAction(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                              const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, MENU_ACTION* p2Function) {
  // Same kind, M_SUB_MENU, as the row without an action. The receiver can tell the two apart by
  // the last argument alone, so passing null for p2Function gives the same request as
  // U_MENU_bRegisterMainSubMenu.
  return s_bSendItem(Main(pTabName), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU, pSumMenuChoices,
                                               pSumMenuNames, pSubMenuIcons, u32numSubMenus, p2Function));
}

// ---- Sub-menu rows.

BOOLEAN U_MENU_bRegisterSubMenuActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                          MENU_USER_LEVEL userLevel) {
  // pSubMenuName is the menu that receives the row and pMenuName the row itself. Removal through
  // U_MENU_bUnregisterSubMenuItem takes the two the other way round, sub-menu first, and since
  // both are MENU_TEXT a swap compiles without a warning.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm, nullptr));
}

// Takes the same arguments as the ordinary sub-menu action, so callers can change from one to the
// other by name alone.
BOOLEAN U_MENU_bRegisterHotSubMenuActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                             MENU_USER_LEVEL userLevel) {
  // M_ACTION_HOT is the whole difference from the request above; destination and remaining
  // arguments are equal.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Action(pMenuName, menuPriority, userLevel, M_ACTION_HOT, p2Function, bConfirm, nullptr));
}

// The order of the tail differs from the main-menu version only in what is missing: there is no
// confirmation argument after FourCharId.
BOOLEAN U_MENU_bRegisterSubMenuActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                              MENU_PRIORITY menuPriority, const MENU_TEXT* pActionListChoices,
                                              MENU_ACTION* const* pt2Function, U32 u32numActionItems,
                                              MENU_USER_LEVEL userLevel, FOURCHARID FourCharId) {
  // The first null is the confirmation slot and the second the slot that is null in the main-menu
  // version too. The rule of equally long label and function arrays holds here as well.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_ActionList(pMenuName, menuPriority, userLevel, M_ACTION_LIST, pActionListChoices, pt2Function,
                                  u32numActionItems, FourCharId, nullptr, nullptr));
}

// Icon selector for a sub-menu. pMenuIcon is the picture that goes with the destination, while
// pSelectionIcons holds the pictures to choose from.
BOOLEAN U_MENU_bRegisterSubMenuIconSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                                MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                                const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                                MENU_USER_LEVEL userLevel) {
  // Text list null, icon list given, for the same reason as in the main-menu version: a text list
  // would win over the icons.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                              numSelctions, nullptr, pSelectionIcons,
                                                              pSelectionValues));
}

// pSelectionList and pSelectionValues share numSelctions. The drawer shows nothing for a choice at
// or past the count, so with 3 selections the valid choices are 0, 1 and 2.
BOOLEAN U_MENU_bRegisterSubMenuSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                            const MENU_TEXT* pSelectionList, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel) {
  // The descriptor is built from the same arguments as for a tab row; moving a selector between a
  // tab and a sub-menu changes just the destination.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_Selector(pMenuName, menuPriority, userLevel, FourCharId,
                                                              numSelctions, pSelectionList, nullptr,
                                                              pSelectionValues));
}

// pLimits is passed on as a pointer, and its numbers are not looked at here: a minimum above the
// maximum is not rejected in this function.
BOOLEAN U_MENU_bRegisterSubMenuNumEntryMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                            const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                            MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                            MENU_USER_LEVEL userLevel) {
  // No step levels: the sub-menu requests offer no variable-step slider, so each numeric row below
  // leaves that slot null too.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_NUMERIC_ENTRY, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

// Left and right control texts are adjacent and of one type; the left one ends up at the minimum
// end of the bar, the right one at the maximum end.
BOOLEAN U_MENU_bRegisterSubMenuProgBarMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                           MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                           const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                           MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                           MENU_USER_LEVEL userLevel) {
  // A null control text is a valid choice for the drawing side, which then labels that end with
  // the limit's own string.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_PROGRESS_BAR, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

// Argument for argument the same as the progress bar, so M_SLIDER below is what makes the row a
// slider.
BOOLEAN U_MENU_bRegisterSubMenuSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                          const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                          MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                          MENU_USER_LEVEL userLevel) {
  // pValueSuffix travels in the descriptor, but the bar drawing in u_menucontrol.cpp does not
  // print it.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon),
                     s_Numeric(pMenuName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix));
}

// The row carries no value of its own: its state is reached through getCheck and setCheck, with
// u32Context passed alongside them.
BOOLEAN U_MENU_bRegisterSubMenuCheckListMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, U32 u32Context, GET_CHECK_FUNC* getCheck,
                                             SET_CHECK_FUNC* setCheck, MENU_USER_LEVEL userLevel) {
  // getCheck comes before setCheck, and the check-box request below keeps the same order.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_CheckList(pMenuName, menuPriority, userLevel, M_CHECK_LIST,
                                                               u32Context, getCheck, setCheck));
}

// Check box and check list look the same on screen, since U_MENU_vDrawControlCheckBox forwards to
// the check-list drawing.
BOOLEAN U_MENU_bRegisterSubMenuCheckBoxMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, U32 u32Context, GET_CHECK_FUNC* getCheck,
                                            SET_CHECK_FUNC* setCheck, MENU_USER_LEVEL userLevel) {
  // The kind constant is therefore the one thing that separates this row from a check-list row.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_CheckList(pMenuName, menuPriority, userLevel, M_CHECK_BOX,
                                                               u32Context, getCheck, setCheck));
}

// Places a sub-menu row inside another sub-menu. pSubMenuName is the outer menu, and the menus to
// open are in pSumMenuNames.
BOOLEAN U_MENU_bRegisterSubMenuSubMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                       MENU_PRIORITY menuPriority, const MENU_TEXT* pSumMenuChoices,
                                       const MENU_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                       U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  // The closing null leaves the action slot empty, because nested sub-menu rows have no variant
  // with an action.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), s_SubMenu(pMenuName, menuPriority, userLevel, M_SUB_MENU,
                                                             pSumMenuChoices, pSumMenuNames, pSubMenuIcons,
                                                             u32numSubMenus, nullptr));
}

// One row with two independent sides, each with a text, a press function and a release function.
// The priority comes after both sides here, not straight after the icon.
BOOLEAN U_MENU_bRegisterSubMenuLeftRightActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                                   MENU_TEXT pLeftOption, MENU_ACTION* pLeftPressFunction,
                                                   MENU_ACTION* pLeftReleaseFunction, MENU_TEXT pRightOption,
                                                   MENU_ACTION* pRightPressFunction,
                                                   MENU_ACTION* pRightReleaseFunction, MENU_PRIORITY menuPriority,
                                                   MENU_USER_LEVEL userLevel) {
  // There is no helper for this kind, so Row supplies the common part and the two sides are filled
  // in by hand before sending.
  MENU_DESCRIPTOR d = Row(pMenuName, menuPriority, userLevel, M_LEFT_RIGHT_ACTION);
  // The braces assign by position: text, flag, press, release. Both functions have the same type,
  // so swapping them would compile and exchange press with release.
  d.parameters.leftRightAction.left = {pLeftOption, TRUE, pLeftPressFunction, pLeftReleaseFunction};
  // The flag is fixed to TRUE for both sides. A side with a null text is left out by
  // U_MENU_vDrawLeftRightAction, arrow included.
  d.parameters.leftRightAction.right = {pRightOption, TRUE, pRightPressFunction, pRightReleaseFunction};
  // Sending comes last because the descriptor is complete only once both sides are set.
  return s_bSendItem(Sub(pSubMenuName, pMenuIcon), d);
}
