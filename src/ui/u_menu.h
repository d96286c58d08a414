// Menu task interface used by the views: hot menus of a view, main-menu entries and the
// commands that open and close menus. Each call only posts to the menu task. This build has
// no menu task yet: every call answers as it does while the menu task is not up.
#pragma once

#include "graphics/g_icon.h"
#include "system/fourcharid.h"
#include "system/layer_id.h"
#include "system/types.h"

typedef const char* const* MENU_TEXT;  // a language message
typedef S32 MENU_PRIORITY;             // place of an entry in its menu
typedef void MENU_ACTION(void);        // routine of an action entry

// Who sees an entry.
typedef enum tag_MENU_USER_LEVEL : S32 {
  M_BASIC = 1,
} MENU_USER_LEVEL;

// Range of a slider entry.
typedef struct tag_MENU_LIMITS {
  U32 u32Unit;
  float fMinimum;
  float fMaximum;
  float fStep;
} MENU_LIMITS;

// A main-menu selector writing one of the choice values to the item. FALSE (nothing sent)
// while the menu task is not up.
BOOLEAN U_MENU_bRegisterMainSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                         FOURCHARID FourCharId, U32 u32Choices, const MENU_TEXT* pChoices,
                                         const U32* pu32Values, MENU_USER_LEVEL userLevel);
// Removes a main-menu entry. FALSE while the menu task is not up.
BOOLEAN U_MENU_bUnregisterMainMenuItem(MENU_TEXT pMenuName, MENU_TEXT pTabName);
// Creates the hot menu of a view and pane. FALSE while the menu task is not up.
BOOLEAN U_MENU_bRegisterExpressMenu(LAYER_ID view, SPLIT_WINDOW_TYPE pane);
// Adds a selector to the hot menu of a view and pane. FALSE while the menu task is not up.
BOOLEAN U_MENU_bRegisterHotSelectorMenu(MENU_TEXT pLabel, const ICON* pIcon, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, U32 u32Choices, const MENU_TEXT* pChoices,
                                        const U32* pu32Values, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                        SPLIT_WINDOW_TYPE pane);
// Adds a slider to the hot menu of a view and pane. FALSE while the menu task is not up.
BOOLEAN U_MENU_bRegisterHotSliderMenu(MENU_TEXT pLabel, const ICON* pIcon, MENU_PRIORITY menuPriority,
                                      FOURCHARID FourCharId, const MENU_LIMITS* pLimits, MENU_TEXT pLeft,
                                      MENU_TEXT pRight, MENU_TEXT pSuffix, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                      SPLIT_WINDOW_TYPE pane);
// Adds a sub-menu entry without arrow to a hot menu. FALSE while the menu task is not up.
BOOLEAN U_MENU_bRegisterHotSubMenuWithNoArrow(MENU_TEXT pLabel, const ICON* pIcon, MENU_PRIORITY menuPriority,
                                              const MENU_TEXT* pChoices, const MENU_TEXT* pSubNames,
                                              const ICON* const* pIcons, U32 u32SubMenus,
                                              MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE pane);
// Adds an action entry to a sub-menu. FALSE while the menu task is not up.
BOOLEAN U_MENU_bRegisterHotSubMenuActionMenu(MENU_TEXT pLabel, MENU_TEXT pSubMenu, const ICON* pIcon,
                                             MENU_PRIORITY menuPriority, MENU_ACTION* pfnAction, BOOLEAN bConfirm,
                                             MENU_USER_LEVEL userLevel);
// Removes a hot-menu entry of a view and pane. FALSE while the menu task is not up.
BOOLEAN U_MENU_bUnregisterHotMenuItem(MENU_TEXT pLabel, LAYER_ID view, SPLIT_WINDOW_TYPE pane);
// Removes an entry of a sub-menu. FALSE while the menu task is not up.
BOOLEAN U_MENU_bUnregisterSubMenuItem(MENU_TEXT pSubMenu, MENU_TEXT pLabel);
// Opens the hot menu of a view; nothing while the menu task is not up.
void U_MENU_vActivateSpecifiedHotMenu(U32 u32View);
// Closes every open menu; nothing while the menu task is not up.
void U_MENU_vClearMenus(void);
// The view of the active hot menu; 0 while none is open.
U32 T_MENU_u32GetHotMenuView(void);
