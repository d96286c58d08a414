// View task (task 5, mailbox 5): the list of registered layers, the choice of the current
// background view, and the composition of paced and expedited frames onto the LCD.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/fourcharid.h"
#include "system/layer_id.h"
#include "system/message.h"
#include "system/types.h"

// A language message: 27 texts indexed by LANGUAGE (util/language.h).
typedef const char* const* LANGUAGE_MESSAGE;

// An inclusive rectangle in logical bitmap coordinates (y grows upward).
typedef struct tag_WINDOW_LOCATION {
  S32 s32ClipLeft;
  S32 s32ClipTop;  // the upper edge, the larger y
  S32 s32ClipRight;
  S32 s32ClipBottom;
} WINDOW_LOCATION;

// What every draw callback receives.
typedef struct tag_WINDOW_SPECIFICATION {
  LAYER_ID currentLayer;              // the current background view
  SPLIT_WINDOW_TYPE activeWindow;     // the active pane (mirror of CVAS)
  SPLIT_WINDOW_TYPE drawWindowType;   // the pane kind of the layer being drawn
  WINDOW_LOCATION drawWindow;         // the rectangle the layer draws into
  BOOLEAN bExpedited;                 // TRUE while an expedited frame is drawn
  U32 u32User;                        // the user value of the registration
} WINDOW_SPECIFICATION;
typedef WINDOW_SPECIFICATION* WINDOW_SPECIFICATION_POINTER;

// A draw callback. Runs on the view task's thread and draws only into the given bitmap; a
// long one stops early when T_VIEW_bViewUpdateCancelled or T_VIEW_bViewChangedWhileRendering
// turns TRUE.
typedef void DRAW_FUNCTION(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// One registered pane. The list is linked through next in strictly ascending layer; further
// panes of a layer hang from its head through pSplit and share the head's next.
typedef struct tag_LAYER_ITEM {
  LAYER_ID layer;
  LAYER_ID where_used;          // USED_BY_NONE background view, USED_BY_ALL every view, else that view
  DRAW_FUNCTION* pDrawFunction;
  FOURCHARID fcidDisplay;       // visibility item, 0 none
  BOOLEAN bDefault;             // visibility restored by a factory reset
  BOOLEAN bCurrentDisplayMode;  // current visibility
  LANGUAGE_MESSAGE pString;     // the view's name (text of its visibility item)
  LANGUAGE_MESSAGE pPlaybackString;
  LANGUAGE_MESSAGE pSimString;
  LANGUAGE_MESSAGE pPOSString;
  U32 user;
  struct tag_LAYER_ITEM* next;
  struct tag_LAYER_ITEM* pSplit;
  FOURCHARID fcidSplitControl;  // split position setting, 0 none
  S32 s32SplitPercentage;       // share of the left or upper pane
  SPLIT_WINDOW_TYPE eSplit;
  BOOLEAN bHorizontalSplit;
} LAYER_ITEM;

// CMD_ID_REGISTER_LAYER. flag is written by the view task: TRUE when the pane was taken.
typedef struct tag_MSG_REGISTER_LAYER {
  GENERIC_MESSAGE Header;
  LAYER_ID layer;
  LAYER_ID where_used;
  DRAW_FUNCTION* pDrawFunction;
  FOURCHARID fcidDisplayFlag;
  BOOLEAN bDisplay;
  U32 user;
  LANGUAGE_MESSAGE pPlaybackString;
  LANGUAGE_MESSAGE pSimString;
  LANGUAGE_MESSAGE pPOSString;
  SPLIT_WINDOW_TYPE eLocation;
  FOURCHARID fcidSplitControl;
  BOOLEAN bHorizontalSplit;
  BOOLEAN flag;
} MSG_REGISTER_LAYER;

// CMD_ID_UNREGISTER_LAYER. flag is written by the view task: TRUE when a pane was removed.
typedef struct tag_MSG_UNREGISTER_LAYER {
  GENERIC_MESSAGE Header;
  LAYER_ID layer;
  SPLIT_WINDOW_TYPE eLocation;
  BOOLEAN flag;
} MSG_UNREGISTER_LAYER;

// CMD_ID_SET_VIEW: makes the layer the current view.
typedef struct tag_MSG_LAYER_FROM_HOT {
  GENERIC_MESSAGE Header;
  U32 layer;
} MSG_LAYER_FROM_HOT;

// ---- Registration (caller's thread). Each returns FALSE, sending nothing, when the view
// task's mailbox item TVUE is absent or invalid; otherwise posts the message at priority 3
// without acknowledgement and returns TRUE. The view task decides later.

// A full-window layer.
BOOLEAN U_VIEW_bRegisterLayer(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                              FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_MESSAGE pPlaybackString,
                              LANGUAGE_MESSAGE pSimString, LANGUAGE_MESSAGE pPOSString);
// One pane of a left/right split view.
BOOLEAN U_VIEW_bRegisterLayerSplit(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                                   FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_MESSAGE pPlaybackString,
                                   LANGUAGE_MESSAGE pSimString, LANGUAGE_MESSAGE pPOSString,
                                   SPLIT_WINDOW_TYPE eLocation, FOURCHARID fcidSplitControl);
// One pane of an upper/lower split view.
BOOLEAN U_VIEW_bRegisterLayerSplitHorizontal(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed,
                                             U32 u32User, FOURCHARID fcidControl, BOOLEAN bDefaultState,
                                             LANGUAGE_MESSAGE pPlaybackString, LANGUAGE_MESSAGE pSimString,
                                             LANGUAGE_MESSAGE pPOSString, SPLIT_WINDOW_TYPE eLocation,
                                             FOURCHARID fcidSplitControl);
// Removes the full-window pane of a layer.
BOOLEAN U_VIEW_bUnRegisterLayer(LAYER_ID layer);
// Removes one pane of a layer.
BOOLEAN U_VIEW_bUnRegisterLayerSplit(LAYER_ID layer, SPLIT_WINDOW_TYPE eLocation);

// ---- Queries (any thread).

// CVEW, or NO_VIEW_PRIORITY when it cannot be fetched.
LAYER_ID U_VIEW_eCurrentView(void);
// CVAS, or NO_SPLIT_WINDOW when it cannot be fetched.
SPLIT_WINDOW_TYPE U_VIEW_eCurrentSplit(void);
// TRUE when some pane of that layer is registered (visible or not). Takes RES_VIEW_LIST.
BOOLEAN T_VIEW_bIsLayerActive(LAYER_ID layer);
// The store-demo script's view by upper-case name: makes the first view whose name matches
// visible and returns it; UNKNOWN_VIEW when none matches. Takes RES_VIEW_LIST.
LAYER_ID T_VIEW_GetSelectableView(const char* pcName);
// Asks the picture loader to load "<name>.PNG" into *ppBitmap (a free LCD page wrapped in a
// full-screen header when *ppBitmap is NULL; the caller gives the page back). TRUE when the
// request went out (the loader then signals sema); FALSE when no page is free or the loader
// is not up (nothing sent).
BOOLEAN T_VIEW_bRequestSnapshotImage(BITMAP** ppBitmap, const char* pcName, SEMA sema);

// CMD_ID_LOAD_BMP, to the picture loader (mailbox item TMMC). The loader owns pFileName (a
// memory block) and drops the request when u32RequestID is no longer *pu32LatestRequestID;
// it signals the message's semaphore when done.
typedef struct tag_MSG_LOAD_BITMAP {
  GENERIC_MESSAGE Header;
  BITMAP* pBitmap;
  char* pFileName;
  U32 u32RequestID;
  U32* pu32LatestRequestID;
} MSG_LOAD_BITMAP;

// ---- View switching.

// Writes CVEW = the next visible background view after the stored one (wrapping; in shop
// demo on a unit without the ice model the ice views 60, 61, 62 and 68 are passed over),
// NO_VIEW_PRIORITY when there is none. Takes RES_VIEW_LIST. Any thread.
void T_VIEW_vSetNextBackgroundLayer(void);
// The first layer of the list. Call only while holding RES_VIEW_LIST (the view-key task's
// EXIT walk); the view task changes the list only under that resource.
const LAYER_ITEM* T_VIEW_psFirstLayer(void);
// Marks the frame being drawn as stale and abandoned (both frame flags); any thread.
void T_VIEW_vMarkViewChanged(void);

// ---- Frames.

// Asks for an immediate frame and abandons the one under way. Any thread, never blocks.
void T_VIEW_vRequestExpeditedViewUpdate(void);
// Asks for a paced frame, as signalling SEMA_VIEW_UPDATE does, but leaves the view task
// asleep while a paced frame is already due (its timer runs): that frame begins after this
// call and draws what the caller wrote before it. For requests that come with every ping or
// column. Any thread, never blocks.
void T_VIEW_vRequestPacedUpdate(void);
// TRUE once the frame being drawn has been abandoned.
BOOLEAN T_VIEW_bViewUpdateCancelled(void);
// TRUE once the view changed while the frame was being drawn.
BOOLEAN T_VIEW_bViewChangedWhileRendering(void);
// Tests only: both frame flags down, as the start of the next frame leaves them (for draw
// tests that run without the view task after one that marked a frame).
void T_VIEW_vClearFrameFlagsForTests(void);
// Composes the current view and its overlays into a full-screen bitmap (the view task's
// frame without taking a page or flipping). View task only, or while the list stands still.
void T_VIEW_vComposeFrame(BITMAP* pFrame);
// Frames started since the previous call; resets the count.
S32 T_VIEW_s32RefreshesSinceLastRequest(void);

// ---- Pane geometry (W a view width in pixels, P a split position in percent; X is
// T_VIEW_u32XOrigin while the data-box column is on, else 0).

// X + P(W - X)/100 - 2
S32 T_VIEW_s32SplitViewLeftWidth(S32 s32Width, S32 s32Percent);
// W - X - P(W - X)/100 - 3
S32 T_VIEW_s32SplitViewRightWidth(S32 s32Width, S32 s32Percent);
// Left edge of a pane: X + P(W - X)/100 + 3 for the right pane, T_VIEW_u32XOrigin otherwise.
S32 T_VIEW_s32SplitViewClipLeft(S32 s32Width, S32 s32Percent, SPLIT_WINDOW_TYPE eSplit);
// Right edge of a pane: X + P(W - X)/100 - 3 for the left pane, W - 1 otherwise.
S32 T_VIEW_s32SplitViewClipRight(S32 s32Width, S32 s32Percent, SPLIT_WINDOW_TYPE eSplit);
// The rectangle a pane draws into, in a frame bitmap (fills drawWindowType and drawWindow).
void T_VIEW_vSetupWindow(const BITMAP* pFrame, const LAYER_ITEM* pLayer, WINDOW_SPECIFICATION* pSpec);

// ---- The menus, dialogs and readouts above the screen, handed to the view task at start-up
// (the composition root fills the table). An entry left empty does nothing; an empty query
// answers 0.
typedef struct tag_VIEW_MENU_HOOKS {
  // A split pane was registered: its hot menu (active-pane selector, split slider).
  void (*pfnPaneRegistered)(const MSG_REGISTER_LAYER* pMsg);
  // A split pane was removed: its hot-menu rows go.
  void (*pfnPaneRemoved)(LAYER_ID layer, SPLIT_WINDOW_TYPE eSplit);
  // A layer with a visibility item joined the list (pItem->pString set when the item
  // exists): its Views row and its view-select entry.
  void (*pfnViewRegistered)(const LAYER_ITEM* pItem);
  // The last pane of a layer with a visibility item left the list.
  void (*pfnViewRemoved)(const LAYER_ITEM* pHead);
  // The super user's switch of the simulation banner (SMSG) gets its menu row.
  void (*pfnRegisterBannerSwitch)(void);
  // Draws a notification box with a text of the current language (the banner).
  void (*pfnDrawNotification)(BITMAP* pBitmap, const char* pcText);
  // The layer whose hot menu is open (VIRTUAL_DISPLAY_VIEW_LAYER for the view-select menu).
  U32 (*pfnHotMenuView)(void);
  // Left edge of the current view's drawing area (the readout column's width, or 0).
  U32 (*pfnXOrigin)(void);
  // A held VIEW key: builds and opens the view-select menu (view-key task's thread).
  void (*pfnOpenViewSelectMenu)(void);
} VIEW_MENU_HOOKS;
// Registers the table (kept by pointer; NULL takes it away). Before the tasks start.
void T_VIEW_vRegisterMenuHooks(const VIEW_MENU_HOOKS* pHooks);
// The registered table, or an empty one: never NULL (any thread).
const VIEW_MENU_HOOKS* T_VIEW_psMenuHooks(void);
// The left edge of the current view's drawing area from the registered table (0 without).
U32 T_VIEW_u32XOrigin(void);

// The view task's body (slot 5).
void T_VIEW_vMain(void);
