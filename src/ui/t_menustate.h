// The menu task's state: the fixed tables of menu lists and the navigation state of the open
// menu. One record, owned by the menu task (ui/t_menu.cpp); the menu modules (lists,
// navigation, keys) change it on the menu task, the menu layers read it while they draw.
// Every access holds resource 8 (RES_MENU); the menu task holds it for each message, a menu
// layer for its whole frame. Lock order: RES_MENU before the data store's and the
// navigation store's resources and before RES_MESSAGEBOX_CONF; never the other way round.
// Field names are the menu statics' names without their "s_".
#pragma once

#include "tasklayer/l_timer.h"
#include "ui/u_menu.h"

inline constexpr int MENU_NUM_HOT_MENUS = 80;
inline constexpr int MENU_NUM_SUB_MENUS = 100;
inline constexpr int MENU_NUM_INFO_MENUS = 4;
inline constexpr int MENU_NUM_FLOATING_MENUS = 4;
inline constexpr int MENU_MAX_ACTIVE_ITEMS = 80;  // rows shown of one menu
inline constexpr int MENU_MAX_LEVELS = 4;         // sub-menu depth
inline constexpr int MENU_WINDOW_ROWS = 7;        // rows a list menu shows at once

// One main-menu tab slot (pTabTitle NULL: free).
typedef struct tag_MENU_TAB {
  MENU_TEXT pTabTitle;
  MENU_USER_LEVEL activeLevel;
  const ICON* pTabIcon;
  S16 numMenuItems;
  BOOLEAN bTabActive;
  MENU_ITEM* pFirstItem;
  MENU_ITEM* pLastItem;
} MENU_TAB;

// The hot menu of one view and pane (view 0: free slot).
typedef struct tag_HOT_MENU {
  LAYER_ID view;
  SPLIT_WINDOW_TYPE type;
  S16 numMenuItems;
  MENU_ITEM* pFirstItem;
  MENU_ITEM* pLastItem;
  S32 lastUsedMenuItem;  // row to reopen at
} HOT_MENU;

typedef struct tag_SUB_MENU {
  MENU_TEXT pSubMenuName;
  const ICON* pHelperIcon;
  BOOLEAN menuRegistered;
  S16 numMenuItems;
  MENU_ITEM* pFirstItem;
  MENU_ITEM* pLastItem;
  S32 lastUsedMenuItem;
} SUB_MENU;

typedef struct tag_INFO_MENU_TYPE {
  MENU_TEXT pInfoMenuName;  // NULL: free
  char aStrAltName[MENU_ALT_NAME_SIZE];
  BOOLEAN bDisplayAltName;
  S16 numMenuItems;
  MENU_ITEM* pFirstItem;
  MENU_ITEM* pLastItem;
} INFO_MENU_TYPE;

typedef struct tag_FLOATING_MENU_TYPE {
  MENU_TEXT pFloatingMenuName;  // NULL: free
  char aStrAltName[MENU_ALT_NAME_SIZE];
  BOOLEAN bDisplayAltName;
  MENU_ACTION* GoToKeyHandler;
  MENU_ACTION* ExitKeyHandler;
  S16 numMenuItems;
  MENU_ITEM* pFirstItem;
  MENU_ITEM* pLastItem;
} FLOATING_MENU_TYPE;

typedef struct tag_SINGLE_CENTERED_MENU_TYPE {
  MENU_TEXT pSingleCenteredMenuName;
  S16 numMenuItems;
  MENU_ITEM* pFirstItem;
  MENU_ITEM* pLastItem;
  BOOLEAN bLoopSelection;
} SINGLE_CENTERED_MENU_TYPE;

// A plain list: the quick-configuration rows, and the rows registered for all hot menus.
typedef struct tag_QUICK_MENU {
  S16 numMenuItems;
  MENU_ITEM* pFirstItem;
  MENU_ITEM* pLastItem;
} QUICK_MENU;
typedef QUICK_MENU USED_BY_ALL_HOT_MENUS;

// Rows of one menu level as last shown, so that returning to the level restores them.
typedef struct tag_MENU_ITEM_RANGE {
  S32 last;    // last visible row
  S32 first;   // first visible row
  S32 active;  // highlighted row
} MENU_ITEM_RANGE;

typedef struct tag_MENU_STATE {
  // ---- Lists.
  MENU_TAB mainMenuTabs[NUM_TAB_PRIORITIES];
  HOT_MENU hotMenus[MENU_NUM_HOT_MENUS];
  SUB_MENU subMenus[MENU_NUM_SUB_MENUS];
  INFO_MENU_TYPE infoMenus[MENU_NUM_INFO_MENUS];
  FLOATING_MENU_TYPE floatingMenus[MENU_NUM_FLOATING_MENUS];
  SINGLE_CENTERED_MENU_TYPE singleCenteredMenus[1];
  QUICK_MENU quickMenu;
  USED_BY_ALL_HOT_MENUS savedHotMenuItems;
  S32 lastTabIndex;   // tabs are searched in slots 0..lastTabIndex
  S32 SubMenuIndex;   // highest sub-menu slot claimed, -1 none
  S32 InfoMenuIndex;  // highest info-menu slot claimed, -1 none

  // ---- The shown rows of the open menu.
  MENU_ITEM* activeMenuList[MENU_MAX_ACTIVE_ITEMS];
  S16 numActiveMenuItems;
  S32 activeMenuItemIndex;  // highlighted row
  BOOLEAN bMenuItemActive;  // FALSE: the main menu's highlight is on the tab bar
  S32 TopMenuItem;          // first visible row of quick, hot and main menus
  S32 TopSubMenuItem;
  S32 TopInfoMenuItem;
  S32 TopFloatingMenuItem;
  S32 TopSingleCenteredMenuItem;
  S32 BottomMenuItem;  // last visible row
  S32 currentTopOffset;  // highlighted row minus window top, kept across rebuilds
  S32 currentSubMenuTopOffset;
  S32 currentInfoMenuTopOffset;
  S32 currentFloatingMenuTopOffset;
  MENU_TEXT pActiveItemTitle;  // row last highlighted with up and down
  BOOLEAN bShowMenuList;       // FALSE while a hot menu shows only the edited row
  BOOLEAN bLoopSelections;

  // ---- Which menu is open.
  ACTIVE_MENU activeMenu;
  S32 menuLevel;  // sub-menu depth 0..4
  ACTIVE_MENU callingMenu[MENU_MAX_LEVELS];
  S32 activeSubMenu[MENU_MAX_LEVELS];
  MENU_ITEM* subMenuCallingItem[MENU_MAX_LEVELS];
  MENU_ITEM_RANGE MenuItemRange[MENU_MAX_LEVELS + 1];
  S32 activeHotMenu;
  S32 activeTab;
  S32 activeInfoMenu;
  S32 activeFloatingMenu;
  S32 activeSingleCenteredMenu;
  U32 u32LastMainMenuIndex;  // main-menu row a sub-menu was opened from
  BOOLEAN bActivatingMainMenu;
  BOOLEAN bJumpIntoSubMenuReady;

  // ---- Keys.
  BOOLEAN bConfirmActive;  // a confirmation dialog is shown
  BOOLEAN bMenuHidden;
  BOOLEAN bQuickConfigMenuDisplayed;
  TIMER_INFO* pExitTimer;  // running while EXIT stays registered after a closing
  TICKS timer;             // last menu opening or up/down key
  BOOLEAN bReregisterCursorKey;
  BOOLEAN repeatActive;  // a cursor key is held
  U32 u32LastCursorDown;
  BOOLEAN bLeftRightActionStarted;

  // ---- Other.
  BOOLEAN bBluetoothMobileOn;  // copy of SBMO
  BOOLEAN bIceModel;
  S32 s32MainMenuOffset;  // 38 in the bird's-eye view: the main menu moves down

  // ---- Written by the menu layers while they draw.
  U32 minMenuWidth;
  U32 minSelectorWidth;
  POINT activeItemAnchor;
  BOOLEAN bDrawHotMenuWithTitle;
} MENU_STATE;

// The menu state. Hold RES_MENU while reading or changing it.
MENU_STATE* T_MENU_pState(void);
