// Popups of the waypoint manager window: the common head of every popup (option menus,
// forms, the route info popup), the option menus and the timed notes shown over the window.
// Included by the window's own files only.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/key_types.h"
#include "system/types.h"

// The common head of a popup. The window gives every key to the open popup's key handler
// while bActive is set, and its draw entry draws the popup over the frame.
typedef struct tagPOPUP_WINDOW POPUP_WINDOW;
typedef void (*POPUP_DRAW_FUNCTION)(POPUP_WINDOW* pWindow, BITMAP* pBitmap);
typedef BOOLEAN (*POPUP_KEY_FUNCTION)(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey);
typedef void (*POPUP_DESTROY_FUNCTION)(POPUP_WINDOW* pWindow);
struct tagPOPUP_WINDOW {
  const char* const* strTitle;  // language message, or NULL
  BOOLEAN bActive;
  POINT ptAnchor;  // lower-left corner
  S32 nWidth;
  S32 nHeight;
  char** ppStrFooter;  // NULL-ended footer lines, or NULL
  POPUP_DRAW_FUNCTION pDrawFunc;
  POPUP_KEY_FUNCTION pKeyHandleFunc;
  POPUP_DESTROY_FUNCTION pDestoryFunc;  // called when the popup closes, or NULL
  void* pData;
};

// ---- Option menus (t_nav_group_menu.cpp).

typedef enum tagGROUP_MGR_MENU_ITEM_STATE {
  GROUP_MGR_MENU_ITEM_STATE_IDLE = 0,
  GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED = 1,  // the entry the keys act on
  GROUP_MGR_MENU_ITEM_STATE_EXPANDED = 2,     // its submenu is open
} GROUP_MGR_MENU_ITEM_STATE;

// A menu handler; always called with 0.
typedef void (*GROUP_MGR_MENU_FUNCTION)(U32 u32Unused);

// One entry of a menu: a leaf runs p2Function, an entry with first_child opens a submenu.
typedef struct tagGROUP_MGR_MENU_ITEM {
  GROUP_MGR_MENU_ITEM_STATE status;
  const char* const* strName;  // language message
  struct tagGROUP_MGR_MENU_ITEM* parent;
  struct tagGROUP_MGR_MENU_ITEM* first_child;
  GROUP_MGR_MENU_FUNCTION p2Function;
  struct tagGROUP_MGR_MENU_ITEM* last;  // previous entry of the same list
  struct tagGROUP_MGR_MENU_ITEM* next;  // next entry of the same list
} GROUP_MGR_MENU_ITEM;

typedef struct tagPOPUP_MENU_INDOW {
  POPUP_WINDOW parent;
  GROUP_MGR_MENU_ITEM* pMenu;  // the top-level list's first entry
  BOOLEAN bVeticalCentered;    // TRUE for the item menus
  void* pData;
} POPUP_MENU_WINDOW;

// Fills the common part of a menu window and makes it the open popup, its root highlighted.
void T_NAV_GROUP_vGeneralInitPopupMenu(POPUP_MENU_WINDOW* pWindow);
// Opens the options menu (options bar in browse mode) and the item menus.
void T_NAV_GROUP_vSetupBrowseOptionsMenu(void);
void T_NAV_GROUP_vSetupBrowseGroupMenu(void);
void T_NAV_GROUP_vSetupBrowseWaypointMenu(void);
void T_NAV_GROUP_vSetupBrowseWaypointMenuInRoute(void);
void T_NAV_GROUP_vSetupBrowseRouteMenu(void);
void T_NAV_GROUP_vSetupBrowseTrackMenu(void);
void T_NAV_GROUP_vSetupEditRouteMenu(void);
void T_NAV_GROUP_vSetupSearchGroupMenu(void);
void T_NAV_GROUP_vSetupSearchWaypointMenu(void);
void T_NAV_GROUP_vSetupSearchRouteMenu(void);
void T_NAV_GROUP_vSetupSearchTrackMenu(void);
// The item menu of a group or route in multi-select mode, by the pending action.
void T_NAV_GROUP_vSetupMultipleSelectBrowseMenu(void);
// Draw operation of a menu window: its lists at its anchor.
void T_NAV_GROUP_vMenuWindowDraw(POPUP_WINDOW* pWindow, BITMAP* pBitmap);
// Draws one list hanging from the anchor (its top-left corner) and, recursively, the open
// submenu. FALSE for a NULL list.
BOOLEAN T_NAV_GROUP_bMenuDraw(BITMAP* pBitmap, GROUP_MGR_MENU_ITEM* pRoot, const POINT* pAnchor);
// Inside (Wb) and outline (Wo) widths of one list.
void T_NAV_GROUP_vMenuListWidths(GROUP_MGR_MENU_ITEM* pRoot, S32* pWb, S32* pWo);
// Key operation of a menu window; FALSE when the menu has no highlighted entry.
BOOLEAN T_NAV_GROUP_bMenuWindowHandleKeys(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey);
// Roots of the menus, for the key map and the tests.
GROUP_MGR_MENU_ITEM* T_NAV_GROUP_pGetMenuRoot(const char* pcName);

// ---- Timed notes (t_nav_group_note.cpp).

typedef BOOLEAN (*POPUP_EXIT_FUNCTION)(void);
inline constexpr U32 NAV_NOTE_TEXT_BYTES = 512;

// A note shown over the window for a number of navigation timer ticks. It keeps its own
// copy of the text.
typedef struct tagPOPUP_ALARMWINDOW {
  POPUP_WINDOW parent;  // only bActive and pDrawFunc are used
  char pStrMessage[NAV_NOTE_TEXT_BYTES];
  U32 nUINoteCountdown;  // 1..65534 ticks; any other value: no time-out
  POPUP_EXIT_FUNCTION pExitHandleFunc;
} POPUP_ALARMWINDOW;

// Shows the text left-justified in the note box (the centred setter is in t_nav_group.h).
void T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout(const char* pcText, U32 u32Countdown);
// Draw operations of the centred and the left-justified note.
void T_NAV_GROUP_vDrawAlarmMessage(POPUP_WINDOW* pWindow, BITMAP* pBitmap);
void T_NAV_GROUP_vDrawAlarmMessageLeft(POPUP_WINDOW* pWindow, BITMAP* pBitmap);
// Closes the note up; TRUE.
BOOLEAN T_NAV_GROUP_vExitAlarmMessage(void);
// The note up, NULL when none.
POPUP_ALARMWINDOW* T_NAV_GROUP_pGetAlarmWindow(void);
