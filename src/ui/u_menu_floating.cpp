// Menu requests, caller's side: rows of floating menus and single-centred menus.
#include "ui/u_menu.h"

#include "ui/u_menu_internal.h"

using namespace u_menu;

// ---- Floating-menu rows.

BOOLEAN U_MENU_bRegisterFloatingSelectorMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                             const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                             const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  // Two values are built and sent together: Floating() says which menu the row belongs to, and
  // s_Selector() describes the row itself. The icon goes with the menu, not with the row. The
  // nullptr fills the builder's pIcons slot, as the choices here are texts. Count and pointers are
  // handed on as given, and the result is that of s_bSendItem.
  return s_bSendItem(Floating(pFloatingMenuName, pFloatingMenuIcon),
                     s_Selector(pFloatingMenuItemName, menuPriority, userLevel, FourCharId, numSelctions,
                                pSelectionList, nullptr, pSelectionValues));
}

// The twin of the text selector: both end in s_Selector, and the choice is made by which of its
// two list arguments is null. Here pTexts is null and pIcons carries the list, so the order of
// these two neighbouring arguments matters.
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
  // Unlike in the selector rows, the menu target gets no icon. pFloatingMenuIcon goes into the row
  // descriptor as its selector icon, despite the parameter's name.
  return s_bSendItem(Floating(pFloatingMenuName, nullptr),
                     s_Action(pFloatingMenuItemName, menuPriority, userLevel, M_ACTION, p2Function, bConfirm,
                              pFloatingMenuIcon));
}

BOOLEAN U_MENU_bRegisterFloatingActionListMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                               U32 u32numActionItems, MENU_USER_LEVEL userLevel,
                                               FOURCHARID fourCharId, const BOOLEAN* bConfirm) {
  // The target again has no icon, and pSelectorIcon travels in the row. bConfirm is a pointer
  // here, not a single flag as in the plain action row. One count, u32numActionItems, goes along
  // with the choices, the functions and the confirm flags. fourCharId moves ahead of bConfirm only
  // in the sense that the builder takes both after the count.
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
  // Built by hand from Row(), because s_Action takes one selector icon and has no arguments for an
  // active icon or the two display flags. The control given here must match the parameter record
  // filled below: M_ACTION_EXT goes with actionExt.
  MENU_DESCRIPTOR d = Row(pFloatingMenuItemName, menuItemPriority, userLevel, M_ACTION_EXT);
  // A reference, so that the writes below land in d itself. With a copy, d would be sent without
  // them.
  M_ACTION_EXT_PARAMETERS& p = d.parameters.actionExt;
  p.pt2Function = p2Function;
  p.confirm = bConfirm;
  p.bDispIconAlways = bDispIconAlways;
  p.bDispIconOnly = bDispIconOnly;
  // The two icons part ways: the active one is kept in the row's record, while
  // pFloatingMenuItemIcon goes to the menu target in the send below.
  p.pMenuActiveIcon = pFloatingMenuItemActiveIcon;
  return s_bSendItem(Floating(pFloatingMenuName, pFloatingMenuItemIcon), d);
}

BOOLEAN U_MENU_bRegisterFloatingMenuSliderItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pSliderName,
                                               const ICON* pFloatingMenuItemIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                               MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // The plain slider is the icon version with a null selector icon, which is also the default of
  // s_Numeric, so both kinds of slider row are built in one place.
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
  // Two icons with different destinations: if a caller passes A as pFloatingMenuItemIcon and B as
  // pSelectorIcon, A ends up in the target and B in the row descriptor. The nullptr after pLimits
  // is the step-level table, which a plain M_SLIDER is not given.
  return s_bSendItem(Floating(pFloatingMenuName, pFloatingMenuItemIcon),
                     s_Numeric(pSliderName, menuPriority, userLevel, M_SLIDER, FourCharId, pLimits, nullptr,
                               pControlTextLeft, pControlTextRight, pValueSuffix, pSelectorIcon));
}

// ---- Single-centred menus.

BOOLEAN U_MENU_bRegisterSingleCenteredMenuSelectorMenu(MENU_TEXT pMenuName, FOURCHARID FourCharId,
                                                       U32 u32numSelections, const MENU_TEXT* pSelectionList,
                                                       const U32* pSelectionValues, BOOLEAN bDisplayMenu,
                                                       BOOLEAN bLoopValues) {
  // A single-centred menu takes no ITEM_TARGET: pMenuName becomes the name of its one row. The
  // caller has no say in priority or user level, so MENU_PRIORITY_0 and M_BASIC are fixed. The
  // display and loop flags are not part of the descriptor and go beside it. The leading nullptr is
  // the menu icon.
  return s_bSendSingleCentered(nullptr, s_Selector(pMenuName, MENU_PRIORITY_0, M_BASIC, FourCharId, u32numSelections,
                                                   pSelectionList, nullptr, pSelectionValues),
                               bDisplayMenu, bLoopValues);
}

BOOLEAN U_MENU_bRegisterSingleCenteredMenuSliderMenu(MENU_TEXT pMenuName, FOURCHARID FourCharId,
                                                     const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                                     MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                                     BOOLEAN bDisplayMenu, BOOLEAN bLoopValues) {
  // No step levels and no menu icon are passed, and the selector icon is left to its nullptr
  // default.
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
  // Differs from the plain slider menu in three linked places: the control is
  // M_SLIDER_VARIABLE_STEP, pLevels is filled in after the limits, and the caller's icon is passed
  // on. That icon belongs to the menu request, so it is the first argument of the send and not the
  // selector icon of s_Numeric.
  return s_bSendSingleCentered(pIcon, s_Numeric(pMenuName, MENU_PRIORITY_0, M_BASIC, M_SLIDER_VARIABLE_STEP,
                                                FourCharId, pLimits, pLevels, pControlTextLeft, pControlTextRight,
                                                pValueSuffix),
                               bDisplayMenu, bLoopValues);
}
