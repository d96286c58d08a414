// Menu model and menu requests: the row record the menu task keeps, the messages that carry
// rows, tabs and menus to it, and the request functions any task calls to build its menus.
// A request runs on the caller's thread, touches no menu state and only posts one message
// to the menu task's mailbox (published in TMNU); while TMNU is absent or not valid it sends
// nothing and answers FALSE. Rows, tabs and menus are named by the address of their title's
// language message, never by its text. Arrays a request points to (choices, values, icons,
// functions, flags, limits, step levels) are not copied: callers pass constant or static
// tables.
#pragma once

#include "graphics/g_icon.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/menu_priority.h"
#include "system/message.h"
#include "system/types.h"

typedef const char* const* MENU_TEXT;  // a language message
typedef void MENU_ACTION(void);        // routine of an action row or handler
typedef BOOLEAN GET_CHECK_FUNC(U32 u32Context);
typedef BOOLEAN SET_CHECK_FUNC(U32 u32Context);

// Kind of the open menu, also published in CMNU.
typedef enum tag_ACTIVE_MENU : S32 {
  NO_MENU = 0,
  QUICK_SETUP_MENU = 1,
  EXPRESS_MENU = 2,
  MAIN_MENU = 3,
  EXPRESS_SUB_MENU = 4,
  MAIN_SUB_MENU = 5,
  MAIN_SUB_MENU_1 = 6,
  MAIN_SUB_MENU_2 = 7,
  MAIN_SUB_MENU_3 = 8,
  INFO_MENU = 9,
  FLOATING_MENU = 10,
  SINGLE_CENTERED_MENU = 11,
  INFO_SUB_MENU = 12,
  MAIN_GRP_MENU = 13,
} ACTIVE_MENU;

// Lowest user mode (CUSR) that sees a row; M_EXCLUSIVE_BASIC rows show only in mode 1.
typedef enum tag_MENU_USER_LEVEL : S32 {
  M_BASIC = 1,
  M_ADVANCED = 2,
  M_SUPER_USER = 3,
  M_DIAGNOSTIC = 4,
  M_EXCLUSIVE_BASIC = 5,
} MENU_USER_LEVEL;

// Kind of a row.
typedef enum tag_MENU_CONTROL : S32 {
  M_SLIDER = 0,
  M_PROGRESS_BAR = 1,
  M_SELECTION_BOX = 2,
  M_SELECTION_BUTTONS = 3,
  M_NUMERIC_ENTRY = 4,
  M_ALPHA_NUMERIC_ENTRY = 5,
  M_ACTION = 6,
  M_SUB_MENU = 7,
  M_ACTION_LIST = 8,
  M_ACTION_LIST_SHRUNKEN = 9,
  M_CHECK_LIST = 10,
  M_CHECK_BOX = 11,
  M_ACTION_HOT = 12,
  M_SUB_MENU_HOT = 13,
  M_SLIDER_VARIABLE_STEP = 14,
  M_SLIDER_IMMEDIATE = 15,
  M_ACTION_EXT = 16,
  M_LEFT_RIGHT_ACTION = 17,
  M_COMBO_BOX = 18,
} MENU_CONTROL;

// Range and step of a numeric row in one display unit. A row's limits are an array with one
// entry per unit, closed by a U_NONE entry that serves every other unit; an array that
// begins with U_NONE serves all units. The increment also sets the decimals shown.
typedef struct tag_MENU_LIMITS {
  UNIT_TYPE Units;
  float fMinimum;
  float fMaximum;
  float fIncrement;
} MENU_LIMITS;

// The two thresholds of a variable-step slider, indexed like its limits array.
typedef struct tag_MENU_STEP_LEVELS {
  UNIT_TYPE Units;
  float fStep1;
  float fStep2;
} MENU_STEP_LEVELS;

typedef struct tag_M_SLIDER_PARAMETERS {
  FOURCHARID FourCharId;
  DB_DATA_TYPE minValue;
  DB_DATA_TYPE maxValue;
  DB_DATA_TYPE stepValue;
  DB_DATA_TYPE accelStep1;
  DB_DATA_TYPE accelStep2;
  MENU_TEXT valueStrSuffix;
  MENU_TEXT pCtrlTextLeft;
  MENU_TEXT pCtrlTextRight;
  char maxString[24];
  char minString[24];
  const MENU_LIMITS* pLimits;
  const MENU_STEP_LEVELS* pLevels;
  U8 u8precision;
  const ICON* pSelectorIcon;
} M_SLIDER_PARAMETERS;

typedef struct tag_M_PROGRESS_BAR_PARAMETERS {
  FOURCHARID FourCharId;
  DB_DATA_TYPE minValue;
  DB_DATA_TYPE maxValue;
  DB_DATA_TYPE stepValue;
  MENU_TEXT valueStrSuffix;
  MENU_TEXT pCtrlTextLeft;
  MENU_TEXT pCtrlTextRight;
  char maxString[24];
  char minString[24];
  const MENU_LIMITS* pLimits;
  U8 u8precision;
} M_PROGRESS_BAR_PARAMETERS;

// Note the order: maximum before minimum.
typedef struct tag_M_NUMERIC_ENTRY_PARAMETERS {
  FOURCHARID FourCharId;
  DB_DATA_TYPE maxValue;
  DB_DATA_TYPE minValue;
  DB_DATA_TYPE stepValue;
  MENU_TEXT valueStrSuffix;
  MENU_TEXT pCtrlTextLeft;
  MENU_TEXT pCtrlTextRight;
  char maxString[24];
  char minString[24];
  const MENU_LIMITS* pLimits;
  U8 u8precision;
} M_NUMERIC_ENTRY_PARAMETERS;

// Texts or icons (the other NULL); the value stored for choice i is pSelectionValueArray[i].
typedef struct tag_M_SELECTION_BOX_PARAMETERS {
  FOURCHARID FourCharId;
  const MENU_TEXT* pSelectionList;
  const ICON* const* pSelectionIcons;
  const U32* pSelectionValueArray;
  U8 CurSelection;
  U32 numberSelections;
} M_SELECTION_BOX_PARAMETERS;

typedef struct tag_M_SELECTION_BUTTONS_PARAMETERS {
  FOURCHARID FourCharId;
  const MENU_TEXT* pButtonText;
  U32 numberButtons;
} M_SELECTION_BUTTONS_PARAMETERS;

typedef struct tag_M_ALPHA_NUMERIC_ENTRY_PARAMETERS {
  U32 maxStringLength;
} M_ALPHA_NUMERIC_ENTRY_PARAMETERS;

typedef struct tag_M_ACTION_PARAMETERS {
  MENU_ACTION* pt2Function;
  BOOLEAN confirm;
  const ICON* pSelectorIcon;
} M_ACTION_PARAMETERS;

// Choice k opens sub-menu slot subMenuID + k.
typedef struct tag_M_SUB_MENU_PARAMETERS {
  const MENU_TEXT* pSubMenuChoices;
  const MENU_TEXT* pSubMenuNames;
  const ICON* const* pSubMenuIcons;
  U32 numberChoices;
  MENU_ACTION* pt2Function;  // run when the row is entered, may be NULL
  BOOLEAN bIsActive;         // the choice list is open
  S32 lastUsedMenuItem;
  S32 subMenuID;  // slot of the first sub-menu, set by the menu task
} M_SUB_MENU_PARAMETERS;

typedef struct tag_M_ACTION_LIST_PARAMETERS {
  const MENU_TEXT* pActionListChoices;
  U32 numberChoices;
  MENU_ACTION* const* pt2Function;  // one per choice
  const ICON* pSelectorIcon;
  BOOLEAN bIsActive;  // the list is open
  S32 lastUsedMenuItem;
  FOURCHARID FourCharId;
  const BOOLEAN* bConfirm;  // one per choice, or NULL: no choice asks
} M_ACTION_LIST_PARAMETERS;

typedef struct tag_M_CHECK_LIST_PARAMETERS {
  U32 context;
  GET_CHECK_FUNC* getCheck;
  SET_CHECK_FUNC* setCheck;
} M_CHECK_LIST_PARAMETERS;

typedef struct tag_M_ACTION_EXT_PARAMETERS {
  MENU_ACTION* pt2Function;
  BOOLEAN confirm;
  BOOLEAN bDispIconAlways;
  BOOLEAN bDispIconOnly;
  const ICON* pMenuActiveIcon;
} M_ACTION_EXT_PARAMETERS;

typedef struct tag_CONTINUOUS_ACTION {
  MENU_TEXT pText;
  BOOLEAN bContinuousAction;
  MENU_ACTION* fnSelected;  // on key down
  MENU_ACTION* fnRelease;   // on key up
} CONTINUOUS_ACTION;

typedef struct tag_M_LEFT_RIGHT_ACTION_PARAMETERS {
  CONTINUOUS_ACTION left;
  CONTINUOUS_ACTION right;
} M_LEFT_RIGHT_ACTION_PARAMETERS;

typedef struct tag_COMBO_BOX_ACTION {
  const ICON* pIcon;
  const ICON* pActiveIcon;
  MENU_TEXT pText;
  MENU_ACTION* fnSelected;
  MENU_ACTION* fnRelease;
  BOOLEAN bContinuousAction;
} COMBO_BOX_ACTION;

typedef struct tag_M_COMBO_BOX_PARAMETERS {
  MENU_TEXT pTitle;
  COMBO_BOX_ACTION left;
  COMBO_BOX_ACTION right;
  COMBO_BOX_ACTION top;
  COMBO_BOX_ACTION lower;
  M_SLIDER_PARAMETERS center;
  const ICON* pIcon;
  BOOLEAN bDisplayNumeric;
  UNIT_TYPE eUnitType;
} M_COMBO_BOX_PARAMETERS;

// The parameters of a row; the record in use is fixed by the row's control.
typedef union tag_CONTROL_PARAMETERS {
  M_SLIDER_PARAMETERS slider;
  M_PROGRESS_BAR_PARAMETERS progressBar;
  M_NUMERIC_ENTRY_PARAMETERS numericEntry;
  M_SELECTION_BOX_PARAMETERS selectionBox;
  M_SELECTION_BUTTONS_PARAMETERS selectionButtons;
  M_ALPHA_NUMERIC_ENTRY_PARAMETERS alphaNumericEntry;
  M_ACTION_PARAMETERS action;
  M_SUB_MENU_PARAMETERS subMenu;
  M_ACTION_LIST_PARAMETERS actionList;
  M_CHECK_LIST_PARAMETERS checkList;
  M_ACTION_EXT_PARAMETERS actionExt;
  M_LEFT_RIGHT_ACTION_PARAMETERS leftRightAction;
  M_COMBO_BOX_PARAMETERS comboBox;
} CONTROL_PARAMETERS;

// The menu task's copy of one row. Allocated zero-filled by the menu task, owned by the one
// list it is linked in, freed when removed.
typedef struct menu_item {
  MENU_TEXT pMenuTitle;  // title and identity
  DB_DATA_TYPE value;    // in internal units; for list rows the highlighted choice
  char value_string[80];
  MENU_CONTROL control;
  CONTROL_PARAMETERS parameters;
  MENU_USER_LEVEL activeLevel;
  MENU_PRIORITY priority;
  struct menu_item* pNextMenu;
  const ICON* pMenuIcon;
  UNIT_TYPE units;
  DB_DATA_TYPE unitsValue;  // value in the display unit
  DATA_TYPE DataType;
  DATA_FORMAT dataFormat;
  BOOLEAN bActive;  // offered in an info, floating or single-centred menu
} MENU_ITEM;

// ---- Messages to the menu task (posted at priority 3; the menu task frees them).

typedef struct tag_MENU_DESCRIPTOR {
  MENU_TEXT pMenuName;
  MENU_PRIORITY menuPriority;
  MENU_USER_LEVEL menuUserLevel;
  MENU_CONTROL control;
  CONTROL_PARAMETERS parameters;
} MENU_DESCRIPTOR;

// CMD_ID_REGISTER_MENU_ITEM and CMD_ID_REGISTER_FLOATING_MENU_ITEM. The target list is the
// first that applies: pTabName, pSubMenuName, pInfoMenuName, SPLIT_QUICK_WINDOW, else the
// hot menus (view -1: all of them).
typedef struct tag_MSG_ADD_MENU_ITEM {
  GENERIC_MESSAGE Header;
  MENU_TEXT pTabName;  // tab, or the floating menu for command 24
  LAYER_ID view;
  SPLIT_WINDOW_TYPE splitType;
  MENU_TEXT pSubMenuName;
  MENU_TEXT pInfoMenuName;
  const ICON* pMenuIcon;
  MENU_DESCRIPTOR descriptor;
} MSG_ADD_MENU_ITEM;

// CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM; pTabName carries the menu's name.
typedef struct tag_MSG_ADD_SINGLE_CENTERED_MENU_ITEM {
  GENERIC_MESSAGE Header;
  MENU_TEXT pTabName;
  LAYER_ID view;
  SPLIT_WINDOW_TYPE splitType;
  MENU_TEXT pSubMenuName;
  MENU_TEXT pInfoMenuName;
  const ICON* pMenuIcon;
  MENU_DESCRIPTOR descriptor;
  BOOLEAN bDisplayMenu;    // draw the menu layer, else only update the value
  BOOLEAN bLoopSelection;  // a selector moved past its last choice goes back to the first
} MSG_ADD_SINGLE_CENTERED_MENU_ITEM;

// CMD_ID_UNREGISTER_MENU_ITEM and CMD_ID_UNREGISTER_FLOATING_MENU_ITEM.
typedef struct tag_MSG_REMOVE_MENU {
  GENERIC_MESSAGE Header;
  MENU_TEXT pMenuName;
  MENU_TEXT pTabName;  // tab, or the floating menu for command 25
  MENU_TEXT pInfoMenuName;
  LAYER_ID view;
  SPLIT_WINDOW_TYPE splitType;
  MENU_TEXT pSubMenuName;
} MSG_REMOVE_MENU;

// CMD_ID_REGISTER_MENU_TAB; priority is the tab's slot.
typedef struct tag_MSG_ADD_MENU_TAB {
  GENERIC_MESSAGE Header;
  MENU_TEXT pTabName;
  TAB_PRIORITY priority;
  const ICON* pTabIcon;
  MENU_USER_LEVEL menuUserLevel;
} MSG_ADD_MENU_TAB;

// CMD_ID_REGISTER_SUB_MENU (the menu task ignores it).
typedef struct tag_MSG_ADD_SUB_MENU {
  GENERIC_MESSAGE Header;
  MENU_TEXT pSubMenuName;
  TAB_PRIORITY priority;
  const ICON* pMenuIcon;
  MENU_USER_LEVEL menuUserLevel;
} MSG_ADD_SUB_MENU;

// CMD_ID_REGISTER_HOT_MENU.
typedef struct tag_MSG_ADD_HOT_MENU {
  GENERIC_MESSAGE Header;
  LAYER_ID view;
  SPLIT_WINDOW_TYPE type;
} MSG_ADD_HOT_MENU;

// CMD_ID_REGISTER_INFO_MENU.
typedef struct tag_MSG_ADD_INFO_MENU {
  GENERIC_MESSAGE Header;
  MENU_TEXT pInfoMenuName;
} MSG_ADD_INFO_MENU;

// Longest alternative menu title, terminator included.
inline constexpr size_t MENU_ALT_NAME_SIZE = 40;

// CMD_ID_REGISTER_FLOATING_MENU.
typedef struct tag_MSG_ADD_FLOATING_MENU {
  GENERIC_MESSAGE Header;
  MENU_TEXT pFloatingMenuName;
  MENU_ACTION* GoToKeyHandler;
  MENU_ACTION* ExitKeyHandler;
  BOOLEAN bDisplayAltName;
  char aStrAltName[MENU_ALT_NAME_SIZE];
} MSG_ADD_FLOATING_MENU;

// CMD_ID_UNREGISTER_FLOATING_MENU, CMD_ID_ACTIVATE_FLOATING_MENU,
// CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU and CMD_ID_UNREGISTER_MENU_TAB: one name.
typedef struct tag_MSG_MENU_NAME {
  GENERIC_MESSAGE Header;
  MENU_TEXT pName;
} MSG_MENU_NAME;
typedef MSG_MENU_NAME MSG_REMOVE_FLOATING_MENU;
typedef MSG_MENU_NAME MSG_ACTIVATE_FLOATING_MENU;
typedef MSG_MENU_NAME MSG_REMOVE_SINGLE_CENTERED_MENU;
typedef MSG_MENU_NAME MSG_REMOVE_TAB;

// CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU. pMenuLocation: the tab or sub-menu to look in, NULL
// for the hot menu of eCurrentView.
typedef struct tag_MSG_ACTIVATE_SINGLE_CENTERED_MENU {
  GENERIC_MESSAGE Header;
  MENU_TEXT pSingleCenteredMenuName;
  LAYER_ID eCurrentView;
  BOOLEAN bDisplayMenu;
  BOOLEAN bLoopSelection;
  MENU_TEXT pMenuLocation;
} MSG_ACTIVATE_SINGLE_CENTERED_MENU;

// CMD_ID_ACTIVATE_INFO_MENU: the info menu shown with the listed rows.
typedef struct tag_MSG_ACTIVATE_INFO_MENU {
  GENERIC_MESSAGE Header;
  MENU_TEXT pInfoMenuName;
  const MENU_TEXT* pActiveMenus;
  U8 u8numActiveMenus;
  BOOLEAN bDisplayAltName;
  char aStrAltName[MENU_ALT_NAME_SIZE];
} MSG_ACTIVATE_INFO_MENU;

// CMD_ID_ACTIVATE_HOT_MENU.
typedef struct tag_MSG_ACTIVATE_HOT_MENU {
  GENERIC_MESSAGE Header;
  U32 u32view;
} MSG_ACTIVATE_HOT_MENU;

// CMD_ID_CLEAR_MENU, CMD_ID_HIDE_MENU and CMD_ID_RESTORE_MENU: the header alone.
typedef GENERIC_MESSAGE MSG_CLEAR_MENU;

// ---- Requests. Each posts one message to the menu task and returns TRUE; FALSE, nothing
// sent, while TMNU is absent or not valid. Titles name rows; the row goes into the family's
// list: Hot (a view and pane, view -1 for every hot menu), Quick (the quick-configuration
// list), Info, Main (a tab), SubMenu (a sub-menu made by a sub-menu row), Floating,
// SingleCentered (the title is the menu's name; priority MENU_PRIORITY_0, level M_BASIC).

// Hot rows.
BOOLEAN U_MENU_bRegisterHotActionMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                      MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel,
                                      LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotActionListMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                          const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                          U32 u32numActionItems, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                          SPLIT_WINDOW_TYPE splitType, FOURCHARID FourCharId,
                                          const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterHotActionListShrunkenMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon,
                                                  MENU_PRIORITY menuPriority, const MENU_TEXT* pActionListChoices,
                                                  MENU_ACTION* const* pt2Function, U32 u32numActionItems,
                                                  MENU_USER_LEVEL userLevel, LAYER_ID view,
                                                  SPLIT_WINDOW_TYPE splitType, FOURCHARID FourCharId,
                                                  const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterHotIconSelectorMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            FOURCHARID FourCharId, U32 numSelctions,
                                            const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotSelectorMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                        const U32* pSelectionValues, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                        SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotNumEntryMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                        MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                        SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotProgBarMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                       FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                       MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                       MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel, LAYER_ID view,
                                       SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotSliderMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                      FOURCHARID FourCharId, const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                      MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel,
                                      LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotVarStepSliderMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                             const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                             MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                             MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotImmediateSliderMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon,
                                               MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                               const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                               MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotSubMenu(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                   const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                   const ICON* const* pSubMenuIcons, U32 u32numSubMenus, MENU_USER_LEVEL userLevel,
                                   LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
BOOLEAN U_MENU_bRegisterHotSubMenuWithNoArrow(MENU_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                              const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, LAYER_ID view, SPLIT_WINDOW_TYPE splitType);

// Quick-configuration rows.
BOOLEAN U_MENU_bRegisterQuickSliderMenu(MENU_TEXT pMenuName, MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                        const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                        MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                        MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterQuickSelectorMenu(MENU_TEXT pMenuName, MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                          U32 numSelctions, const MENU_TEXT* pSelectionList,
                                          const U32* pSelectionValues, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterQuickVarStepSliderMenu(MENU_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                               MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel);

// Info-menu rows.
BOOLEAN U_MENU_bRegisterInfoActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName, MENU_PRIORITY menuPriority,
                                           const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                           U32 u32numActionItems, MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterInfoActionListMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName,
                                                   const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                                   const MENU_TEXT* pActionListChoices,
                                                   MENU_ACTION* const* pt2Function, U32 u32numActionItems,
                                                   MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                                   const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterInfoActionMenu(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName, MENU_PRIORITY menuPriority,
                                       MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterInfoActionMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterInfoSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName, MENU_PRIORITY menuPriority,
                                       FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                       MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                       MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterInfoSliderMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                               MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);

// Main-menu rows, in the tab pTabName.
BOOLEAN U_MENU_bRegisterMainActionMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                       MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                           const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                           U32 u32numActionItems, MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterMainIconSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions,
                                             const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                             MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                         FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                         const U32* pSelectionValues, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainNumEntryMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                         FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                         MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                         MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainProgBarMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                        MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                       FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                       MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                       MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainVarStepSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                              FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                              const MENU_STEP_LEVELS* pLevels, MENU_TEXT pControlTextLeft,
                                              MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                              MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSubMenu(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                    const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                    const ICON* const* pSubMenuIcons, U32 u32numSubMenus, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSubMenuWithIcon(MENU_TEXT pMenuName, MENU_TEXT pTabName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, const MENU_TEXT* pSumMenuChoices,
                                            const MENU_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                            U32 u32numSubMenus, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSubMenuWithAction(MENU_TEXT pMenuName, MENU_TEXT pTabName, MENU_PRIORITY menuPriority,
                                              const MENU_TEXT* pSumMenuChoices, const MENU_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, MENU_ACTION* p2Function);

// Sub-menu rows, in the sub-menu pSubMenuName.
BOOLEAN U_MENU_bRegisterSubMenuActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                          MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterHotSubMenuActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                             MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuActionListMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                              MENU_PRIORITY menuPriority, const MENU_TEXT* pActionListChoices,
                                              MENU_ACTION* const* pt2Function, U32 u32numActionItems,
                                              MENU_USER_LEVEL userLevel, FOURCHARID FourCharId);
BOOLEAN U_MENU_bRegisterSubMenuIconSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                                MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                                const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                                MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuSelectorMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                            const MENU_TEXT* pSelectionList, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuNumEntryMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                            const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                            MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                            MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuProgBarMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                           MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                           const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                           MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                           MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuSliderMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                          const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                          MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                          MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuCheckListMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, U32 u32Context, GET_CHECK_FUNC* getCheck,
                                             SET_CHECK_FUNC* setCheck, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuCheckBoxMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, U32 u32Context, GET_CHECK_FUNC* getCheck,
                                            SET_CHECK_FUNC* setCheck, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuSubMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                       MENU_PRIORITY menuPriority, const MENU_TEXT* pSumMenuChoices,
                                       const MENU_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                       U32 u32numSubMenus, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuLeftRightActionMenu(MENU_TEXT pMenuName, MENU_TEXT pSubMenuName, const ICON* pMenuIcon,
                                                   MENU_TEXT pLeftOption, MENU_ACTION* pLeftPressFunction,
                                                   MENU_ACTION* pLeftReleaseFunction, MENU_TEXT pRightOption,
                                                   MENU_ACTION* pRightPressFunction,
                                                   MENU_ACTION* pRightReleaseFunction, MENU_PRIORITY menuPriority,
                                                   MENU_USER_LEVEL userLevel);

// Floating-menu rows, in the floating menu pFloatingMenuName.
BOOLEAN U_MENU_bRegisterFloatingSelectorMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                             const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions, const MENU_TEXT* pSelectionList,
                                             const U32* pSelectionValues, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingIconSelectorMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                                 const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                                 FOURCHARID FourCharId, U32 numSelctions,
                                                 const ICON* const* pSelectionIcons, const U32* pSelectionValues,
                                                 MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingActionMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                           const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                           MENU_ACTION* p2Function, BOOLEAN bConfirm, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingActionListMenu(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               const MENU_TEXT* pActionListChoices, MENU_ACTION* const* pt2Function,
                                               U32 u32numActionItems, MENU_USER_LEVEL userLevel,
                                               FOURCHARID fourCharId, const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterFloatingMenuActionExtItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName,
                                                  const ICON* pFloatingMenuItemIcon,
                                                  const ICON* pFloatingMenuItemActiveIcon, BOOLEAN bDispIconAlways,
                                                  BOOLEAN bDispIconOnly, MENU_PRIORITY menuItemPriority,
                                                  MENU_ACTION* p2Function, BOOLEAN bConfirm,
                                                  MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingMenuSliderItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pSliderName,
                                               const ICON* pFloatingMenuItemIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                               MENU_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingMenuSliderItemWithIcon(MENU_TEXT pFloatingMenuName, MENU_TEXT pSliderName,
                                                       const ICON* pFloatingMenuItemIcon, const ICON* pSelectorIcon,
                                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                                       const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                                       MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                                       MENU_USER_LEVEL userLevel);

// Single-centred menus: one control shown alone, named by pMenuName.
BOOLEAN U_MENU_bRegisterSingleCenteredMenuSelectorMenu(MENU_TEXT pMenuName, FOURCHARID FourCharId,
                                                       U32 u32numSelections, const MENU_TEXT* pSelectionList,
                                                       const U32* pSelectionValues, BOOLEAN bDisplayMenu,
                                                       BOOLEAN bLoopValues);
BOOLEAN U_MENU_bRegisterSingleCenteredMenuSliderMenu(MENU_TEXT pMenuName, FOURCHARID FourCharId,
                                                     const MENU_LIMITS* pLimits, MENU_TEXT pControlTextLeft,
                                                     MENU_TEXT pControlTextRight, MENU_TEXT pValueSuffix,
                                                     BOOLEAN bDisplayMenu, BOOLEAN bLoopValues);
BOOLEAN U_MENU_bRegisterSingleCenteredMenuVarStepSliderMenu(MENU_TEXT pMenuName, const ICON* pIcon,
                                                            FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                                            const MENU_STEP_LEVELS* pLevels,
                                                            MENU_TEXT pControlTextLeft, MENU_TEXT pControlTextRight,
                                                            MENU_TEXT pValueSuffix, BOOLEAN bDisplayMenu,
                                                            BOOLEAN bLoopValues);

// ---- Menus and state.

// A main-menu tab in its slot (0..13).
BOOLEAN U_MENU_bRegisterTab(MENU_TEXT pTabName, TAB_PRIORITY priority, const ICON* pTabIcon,
                            MENU_USER_LEVEL userLevel);
// Announces a sub-menu; the menu task ignores it (a sub-menu row makes the sub-menu).
BOOLEAN U_MENU_bRegisterSubMenu(MENU_TEXT pSubMenuName, TAB_PRIORITY priority, const ICON* pMenuIcon,
                                MENU_USER_LEVEL userLevel);
// Creates the hot menu of a view and pane.
BOOLEAN U_MENU_bRegisterExpressMenu(LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
// Creates an info menu.
BOOLEAN U_MENU_bRegisterInfoMenu(MENU_TEXT pMenuTitle);
// Creates a floating menu with its go-to and exit handlers (may be NULL). pStrAltName, when
// given, is a title drawn instead of the name (at most 39 bytes kept).
BOOLEAN U_MENU_bRegisterFloatingMenu(MENU_TEXT pMenuTitle, MENU_ACTION* fnCbOnGoTo, MENU_ACTION* fnCbOnExit,
                                     BOOLEAN bDisplayAltName, const char* pStrAltName);
BOOLEAN U_MENU_bUnregisterFloatingMenu(MENU_TEXT pFloatingMenuName);
BOOLEAN U_MENU_bUnregisterFloatingMenuItem(MENU_TEXT pFloatingMenuName, MENU_TEXT pFloatingMenuItemName);
void U_MENU_ActivateFloatingMenu(MENU_TEXT pFloatingMenuName);
BOOLEAN U_MENU_bUnregisterSingleCenteredMenu(MENU_TEXT pSingleCenteredMenuName);
// Shows the row pMenuName alone, found in pMenuLocation (a tab or sub-menu) or, when that
// is NULL, in the hot menu of eCurrentView.
void U_MENU_vActivateSingleCenteredMenu(MENU_TEXT pMenuName, LAYER_ID eCurrentView, BOOLEAN bDisplayMenu,
                                        BOOLEAN bLoopValues, MENU_TEXT pMenuLocation);
BOOLEAN U_MENU_bUnregisterTab(MENU_TEXT pTabName);
BOOLEAN U_MENU_bUnregisterHotMenuItem(MENU_TEXT pMenuName, LAYER_ID view, SPLIT_WINDOW_TYPE splitType);
// Sends view -1 and SPLIT_FULL_WINDOW: the menu task removes the row from every hot menu;
// the quick-configuration list keeps it.
BOOLEAN U_MENU_bUnregisterQuickMenuItem(MENU_TEXT pMenuName);
BOOLEAN U_MENU_bUnregisterMainMenuItem(MENU_TEXT pMenuName, MENU_TEXT pTabName);
BOOLEAN U_MENU_bUnregisterSubMenuItem(MENU_TEXT pSubMenuName, MENU_TEXT pSubMenuItemName);
// As U_MENU_bUnregisterSubMenuItem, and waits until the menu task has handled it; the
// semaphore is the caller's acknowledgement semaphore.
BOOLEAN U_MENU_bUnregisterSubMenuItemWait(MENU_TEXT pSubMenuName, MENU_TEXT pSubMenuItemName, SEMA semaphore);
// Shows an info menu offering the listed rows (the array stays the caller's).
void U_MENU_ActivateInfoMenu(MENU_TEXT pInfoMenuName, const MENU_TEXT* pActiveMenus, U8 u8numActiveMenus,
                             BOOLEAN bDisplayAltName, const char* pStrAltName);
// Opens the hot menu of a view.
void U_MENU_vActivateSpecifiedHotMenu(U32 u32View);
// Close, hide and show again the open menus.
void U_MENU_vClearMenus(void);
void U_MENU_vHideMenus(void);
void U_MENU_vRestoreMenus(void);

// The view of the active hot menu slot (the menu task's query, declared with it in
// ui/t_menu.h; here too for the views that only use the requests).
U32 T_MENU_u32GetHotMenuView(void);
