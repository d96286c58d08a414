// Bluetooth remote task, shared between its files (t_btremote*.cpp) and its tests: the task
// state, the confirmation state and the assignment table. Not for other modules.
#pragma once

#include <atomic>

#include "instruments/t_btremote.h"
#include "tasklayer/l_timer.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"

// What a remote key shows while it changes a setting.
typedef enum tag_VISUAL_CONFIRMATION_TYPE : S32 {
  VISUAL_CONF_NONE = 0,
  VISUAL_CONF_MENU = 1,        // the item's single-centred menu
  VISUAL_CONF_MESSAGEBOX = 2,  // a box with the item's label and value; the menu works hidden
} VISUAL_CONFIRMATION_TYPE;

// The single-centred menu the remote registers for an item that has none of its own.
typedef enum tag_MENU_CHOICES : U32 {
  MENU_CHOICES_NONE = 0,
  MENU_CHOICES_BOOLEAN = 1,
  MENU_CHOICES_360DEPLOY = 2,
  MENU_CHOICES_CHART_PLATINUM = 3,
  MENU_CHOICES_360RANGE = 4,
  MENU_CHOICES_CONTRAST = 5,
  MENU_CHOICES_SHARPNESS = 6,
  MENU_CHOICES_CONTOUR = 7,
  MENU_CHOICES_NOISEFILTER = 8,
  MENU_CHOICES_WPT_PROXIMITY_FLAG = 9,
  MENU_CHOICES_FVSIDE = 10,
  MENU_CHOICES_PVCOLOR = 11,
  MENU_CHOICES_PVFREQ = 12,
  MENU_CHOICES_FVFREQ = 13,
  MENU_CHOICES_CHART_SPEED = 14,
} MENU_CHOICES;

// One thing a remote key can do: call a function or step a data-store item through its
// single-centred menu.
typedef struct tag_REMOTE_KEY_ACTION {
  BOOLEAN bAction;
  void (*pfn)(void);
  FOURCHARID fcid;
  VISUAL_CONFIRMATION_TYPE eConf;
  MENU_TEXT pString;              // label, name of the single-centred menu, box title
  MENU_TEXT pLocationMenuString;  // tab holding the item; none: the view's hot menu
  U32 u32AddMenuIndex;            // MENU_CHOICES the remote registers, 0 none
} REMOTE_KEY_ACTION;

// The confirmation box. cStatement is always NUL-terminated within its 48 bytes.
typedef struct tag_CONF_MSG_BOX {
  MENU_TEXT pTitle;
  char cStatement[48];
  const ICON* pTitleIcon;
  int nLines;
  LINEOFTEXT lines[1];
} CONF_MSG_BOX;

inline constexpr U32 kRemoteKeyColumns = 14;  // press columns 0..6, hold columns 7..13
inline constexpr U32 kMarkHoldColumn = REMOTE_KEY_MARK + 7;
inline constexpr U32 kMenuHoldColumn = REMOTE_KEY_MENU + 7;

// Task state. Written on the remote task's thread; the atomics are also read by the draw
// callbacks; the confirmation fields are guarded by RES_BT_REMOTE where the callbacks read
// them.
typedef struct tag_BTREMOTE_STATE {
  BT_OP_MODE eBtOpMode;
  BOOLEAN bRemoteConnected;
  U32 u32LastBluetoothRemoteHB;  // calendar seconds of the last message, 0 none since a loss
  U8 u8LastMessageChecksum;      // of the request awaiting acknowledgement, 0 none
  REMOTE_MSG_TYPE eLastMsgType;
  U8 u8LastValue;
  std::atomic<U32> u32BatteryStatus;  // percent, 0 hides the gauge
  REMOTE_KEY eKey;
  REMOTE_KEY eLastKey;
  U32 u32KeyPressTimestamp;
  BOOLEAN bLastKeyPressAndHold;
  BOOLEAN bDoubleKeyPress;
  std::atomic<bool> bSyncMessage;
  std::atomic<bool> bSyncComplete;
  BOOLEAN bDongleConnectedMenuSetup;
  BOOLEAN bInIceMode;
  TIMER_INFO* pButtonTimer;
  TIMER_INFO* pAckTimer;
  TIMER_INFO* pHbTimer;
  TIMER_INFO* pConfTimer;
  LAYER_ID eCurrentView;
  SPLIT_WINDOW_TYPE eActiveSplit;
  FOURCHARID fcidFvSide;  // item of the FV "FV Side" action in this view and pane
  // Data bar.
  std::atomic<bool> bDataBarDisplayOn;
  std::atomic<U32> u32DataBarPage;
  std::atomic<bool> bDataFlashOn;
  // Confirmation.
  MENU_TEXT pMenuString;
  BOOLEAN bMenuActive;
  MENU_TEXT pMessageBoxString;
  std::atomic<CONF_MSG_BOX*> pMessageBox;
  // Assignments: action index per remote view and key column.
  U32 u32ViewKeyDefs[REMOTE_VIEW_COUNT][kRemoteKeyColumns];
} BTREMOTE_STATE;

extern BTREMOTE_STATE g_sBtRemote;

// Start values of the whole state (start-up; tests between cases).
void T_BTREMOTE_vResetState(void);

// One pass over the mailbox, and the four timer expiries: what the wait loop does for
// semaphores 264, 265, 266, 267 and 268.
void T_BTREMOTE_vHandleMailbox(void);
void T_BTREMOTE_vHandleAckTimeout(void);
void T_BTREMOTE_vHandleHeartbeatCheck(void);
void T_BTREMOTE_vHandleConfirmationTimeout(void);
void T_BTREMOTE_vHandleButtonTimeout(void);

// For tests: replaces the calendar clock (seconds) of the heartbeat supervision; nullptr
// restores time().
void T_BTREMOTE_vSetClock(U32 (*pfnNowSeconds)(void));

// Data bar: invert it; hide it when shown.
void T_BTREMOTE_vToggleDataBar(void);
void T_BTREMOTE_vHideDataBar(void);

// Takes the unit's keys for the remote's dialogs (data bar, pairing), and gives them back.
void T_BTREMOTE_vTakeUnitKeys(void);
void T_BTREMOTE_vReleaseUnitKeys(void);

// The pairing itself (remote task thread): instructions, unit keys, the pairing request.
void T_BTREMOTE_vStartPairing(void);

// Registers "Wireless Remote" with the 2D, PV and Options branches, once.
void T_BTREMOTE_vRegisterMenus(void);

// The FV side item for the current view and pane.
void T_BTREMOTE_vSetFvSideItem(void);

// Action tables: the +/- and menu table of a remote view (none for views without), the
// mark-hold table, and their sizes.
const REMOTE_KEY_ACTION* T_BTREMOTE_pPlusMinusTable(REMOTE_KEY_VIEW eView, U32* pu32Count);
const REMOTE_KEY_ACTION* T_BTREMOTE_pMenuTable(REMOTE_KEY_VIEW eView, U32* pu32Count);
const REMOTE_KEY_ACTION* T_BTREMOTE_pMarkHoldTable(U32* pu32Count);

// The remote's own single-centred menu for an action (its u32AddMenuIndex).
void T_BTREMOTE_vAddUnhandledMenu(const REMOTE_KEY_ACTION* pAction, BOOLEAN bDisplayMenu, BOOLEAN bLoopValues);

// Default value of an assignment setting (0, or 1 for the PV menu key and hold).
U32 T_BTREMOTE_u32DefaultAssignment(FOURCHARID fcid);

// Rows of the menu map (check boxes of the assignment menus).
inline constexpr U32 BT_MENU_COUNT = 57;
