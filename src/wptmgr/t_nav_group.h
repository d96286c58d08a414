// Waypoint manager window: what the information layer and the navigation store ask of it.
#pragma once

#include "nav/nav_records.h"
#include "nav/t_nav_notice.h"
#include "screen/t_view.h"
#include "system/h_database.h"
#include "screen/u_keyboard.h"
#include "system/types.h"

// ---- Window state kinds (their values are stored in the window state and compared).

typedef enum tag_GROUP_MGR_MODE {
  MODE_INVALID = 0,
  MODE_BROWSE = 1,
  MODE_EDIT_GROUP = 2,
  MODE_EDIT_ROUTE = 3,
  MODE_MULTI_SELECT = 4,
  MODE_SEARCH = 5,
  MODE_PASTE = 6,
  MODE_WAYPOINTSETTINGS = 7,
  MODE_REORDER_WAYPOINT_IN_ROUTE = 8,
} GROUP_MGR_MODE;

// Where the keys go; STATE_SLEEP also means the window is closed.
typedef enum tag_GROUP_MGR_INPUT_STATE {
  STATE_SLEEP = 0,
  STATE_ITEM_LIST = 1,
  STATE_OPTIONS_MENU = 2,  // the options bar (lower bar)
  STATE_SORTBY_MENU = 3,   // the sort bar (upper bar)
} GROUP_MGR_INPUT_STATE;

typedef enum tag_GROUP_MGR_MULTI_SELECT_MODE {
  GROUP_MULTI_SELECT_INVALID = 0,
  GROUP_MULTI_SELECT_DELETE = 1,
  GROUP_MULTI_SELECT_EXPORT = 2,
  GROUP_MULTI_SELECT_DUPLICATE = 3,
  GROUP_MULTI_SELECT_MOVE = 4,
  GROUP_MULTI_SELECT_SHARE = 5,
  GROUP_MULTI_SELECT_LOCK = 6,
  GROUP_MULTI_SELECT_SHOW = 7,
  GROUP_MULTI_SELECT_HIDE = 8,
  GROUP_MULTI_SELECT_SETWAYPOINTICON = 9,
} GROUP_MGR_MULTI_SELECT_MODE;

// The orders of a group's list, in the sort bar's order.
typedef enum tag_SORTBY_ORDER {
  SORTBY_ATOZ = 0,
  SORTBY_ZTOA = 1,
  SORTBY_NEWEST = 2,
  SORTBY_OLDEST = 3,
  SORTBY_DISTANCE = 4,
  SORTBY_ICON = 5,
} SORTBY_ORDER;
inline constexpr int SORTBY_ORDER_COUNT = 6;

// Sizes of the window's lists.
inline constexpr U16 NAV_GROUP_LIST_MAX = 3100;    // ids of one directory (and of a preview)
inline constexpr U16 NAV_GROUP_PATH_DEPTH = 16;    // breadcrumb entries
inline constexpr U16 NAV_GROUP_PATH_BYTES = 20;    // bytes of one breadcrumb entry
inline constexpr U16 NAV_GROUP_SHOW_ROWS_MAX = 32;

// ---- The window's id tests (0xFFFF passes none).

// Group: id & 0xC000 = 0xC000 and id & 0x0FFF at most 2999; its slot is id & 0x3FFF.
BOOLEAN T_NAV_GROUP_bIsGroupId(U16 u16Id);
// Route: id & 0xC800 = 0x8800 and id & 0x07FF at most 49; its index is id & 0x37FF.
BOOLEAN T_NAV_GROUP_bIsRouteId(U16 u16Id);
// Waypoint: top bits 00 and id & 0x0FFF at most 2999.
BOOLEAN T_NAV_GROUP_bIsWaypointId(U16 u16Id);
// This unit's track: id & 0xC800 = 0x8000, id & 0x3F at most 49 and the unit bits of this
// unit; its index is id & 0x3F.
BOOLEAN T_NAV_GROUP_bIsOwnTrackId(U16 u16Id);

// ---- Window (navigation task, except where said).

// Opens the window on the default group: the main-menu action "Waypoints, Routes, Tracks".
void T_NAV_GROUP_vSetup(void);
// TRUE while the input state is not STATE_SLEEP.
BOOLEAN T_NAV_GROUP_vWindowExist(void);
// Makes the group the current directory and lists it sorted, highlighting the child when
// it is listed (0xFFFF: the first row). A group without a slot leaves the list as it is.
// Always TRUE.
BOOLEAN T_NAV_GROUP_bEnterGroup(U16 u16Group, U16 u16ChildToHighlight);
// Makes the route the current directory; its list is its points in route order.
BOOLEAN T_NAV_GROUP_bEnterRoute(U16 u16Route, U16 u16ChildToHighlight);
// T_NAV_GROUP_bEnterGroup or T_NAV_GROUP_bEnterRoute by the kind of id; else nothing.
BOOLEAN T_NAV_GROUP_bEnterDirectory(U16 u16Id, U16 u16ChildToHighlight);
// Enters the highlighted item one level down (menu handler; the argument is not used).
void T_NAV_GROUP_vOpenDirectory(U32 u32Unused);
// Re-lists the current directory keeping the highlighted item; falls back to the default
// group when the current group has gone.
void T_NAV_GROUP_vRefreshDirectory(void);
// Browse texts, MODE_BROWSE and a visibility rebuild request.
void T_NAV_GROUP_vSwitchToBrowseMode(void);
// Browse mode, empty selection, the item list in front, current directory re-listed.
void T_NAV_GROUP_vReturnToBrowseState(void);
// Rebuilds the breadcrumb from the group up to the root (the 16 levels nearest the group).
void T_NAV_GROUP_vGenerateGroupPath(U16 u16Group);
// Closes the window with garbage collection of the store when it is open.
void T_NAV_GROUP_vExitMainWindow(void);
// Stores the id of a waypoint just marked, to highlight after the MARK key.
void T_NAV_GROUP_vSetCurrentHighlight(U16 u16Id);
// Yes and no callbacks of a confirmation box (message-box task): run the stored deferred
// action under RES_NAV_DATA and forget it; nothing when none is stored.
void T_NAV_GROUP_vNavConfYes(U32 u32Unused);
void T_NAV_GROUP_vNavConfNo(U32 u32Unused);
// Does nothing; 0.
S32 T_NAV_GROUP_vNavGroup(void);

// ---- List ordering.

// Sorts the current list in the order and drops the root group from it.
void T_NAV_GROUP_vSortByOrder(SORTBY_ORDER eOrder);
// The order in use (it survives closing the window) and setting it with the sort bar.
SORTBY_ORDER T_NAV_GROUP_eGetSortByOrder(void);
void T_NAV_GROUP_vSetSortByOrder(SORTBY_ORDER eOrder);
// Distance from the boat ('ILAT', 'ILON'; 0, 0 when either is unknown) to the position in
// Mercator metres, in the display distance unit ('SUDS': statute miles, kilometres, else
// nautical miles).
void T_NAV_GROUP_vCalDistance(S32 s32X, S32 s32Y, double* pdDistance);
// The largest distance of any waypoint below the group (0 when it has none).
void T_NAV_GROUP_vCalGroupDistance(U16 u16Group, double* pdDistance);
// The smallest distance of the route's waypoints; 40,075,004 when it has none.
void T_NAV_GROUP_vCalRouteDistance(U16 u16Route, double* pdDistance);

// ---- Drawing (view task) and the chart preview (navigation task).

// Draw callback of NAV_GROUP_MAIN_LAYER: the window under RES_NAV_DATA.
void T_NAV_GROUP_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindowSpec);
// Builds the preview list of the highlighted item and writes the preview's scale 'INCN'.
void T_NAV_GROUP_vComputeChartScale(void);
// Appends the group's waypoints, routes and tracks, sub-groups flattened, to the preview
// list.
void T_NAV_GROUP_vShowGroupList(U16 u16Group);
// Bounding box and centre of the preview list's waypoints; each output may be NULL; the
// outputs stay untouched when the list holds no waypoint.
void T_NAV_GROUP_vComputeCenterPosition(POINT* pCenter, POINT* pMin, POINT* pMax);

// TRUE while the waypoints/routes/tracks window is open.
BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void);
// When the window has the input, takes it away (its keys, its layer, its embedded chart);
// its data stay. Otherwise nothing.
void T_NAV_GROUP_vShutdown(void);
// For tests: the window's state as at load (closed, no list, no popup).
void T_NAV_GROUP_vResetForTests(void);
// TRUE when the manager's input state is asleep or in its item list.
BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void);
// Re-enters the shown group or route so that its lists are rebuilt from the store.
void T_NAV_GROUP_vRefreshData(void);

// The id to link when an item is added to a group or route (a copy in the manager's copy
// modes); the item itself outside them.
U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestinationNotShared, U16 u16DestinationGroup, U16 u16Item);
// Shows the text as it stands (no language lookup), centred in the window's note box, for
// that many navigation timer ticks (1..65534; any other count: until the next key or data
// notice). The note keeps its own copy of the text; a new note replaces the one up.
void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(const char* pcText, U32 u32Countdown);

// Copies the pending selection into the record and clears it (count 0 when nothing is
// pending); returns the record.
SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* pExport);

// A data-store notice of the navigation task: closes the timed note up; while the window
// is open and no popup takes the keys, 'CLWC' (a new waypoint) re-lists the current
// directory with that waypoint highlighted.
void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA* pMsg);
// The window's key map (navigation task, under RES_NAV_DATA): closes the timed note, gives
// the key to an open popup, else handles EXIT, zoom, MARK, GO TO and the cursor pad on the
// sort bar, the options bar and the list. TRUE when the window consumed the key (always
// after a redraw request); FALSE while the window is closed.
BOOLEAN T_NAV_GROUP_bHandleKeys(const MSG_KEY_CHANGE* pKey);
// The options bar's keys (key bits and the message's direction); TRUE.
BOOLEAN T_NAV_GROUP_bLowSelectionBarHandleKeys(U32 u32Key, const CURSOR_POSITION* peCursor);
// The navigation task's one-second tick: times out the timed note. Takes no lock.
void T_NAV_vHandleUpdateNAVUITimer(void);
// Resets the manager's settings at the writer priority.
void T_NAV_GROUP_vReset(U32 u32Priority);

// ---- Operations on the group tree. Menu handlers take one argument they do not read and
// act on the highlighted row or the current directory; they run on the navigation task with
// RES_NAV_DATA held by the option menu. The deferred actions run from confirmation answers.

// Clipboard: duplicate and move, paste, and the copies that keep shared and locked items
// in their own regions.
void T_NAV_GROUP_vCutSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vCopySelectedItems(U32 u32Unused);
void T_NAV_GROUP_vCutHighlightedItem(U32 u32Unused);
void T_NAV_GROUP_vCopyHighlightedItem(U32 u32Unused);
// Links the clipboard into the current group or route ("Paste here"); for a move unlinks
// each pasted item from where it was selected. Ends in browse mode with an empty clipboard.
void T_NAV_GROUP_vPasteSelectedItems(void);
// A new route in the record's region with the record's points (a point of the other region
// replaced by its copy); its id, 0xFFFF without room.
U16 T_NAV_GROUP_u16CopyRouteContent(const ROUTE* pRoute);
// Copies the group and everything below it into region bNotShared under the parent (the
// copy is linked there); the copy's id, 0xFFFF when the source is missing or no room.
U16 T_NAV_GROUP_u16CopySelectedGroupContent(U16 u16Source, U16 u16Parent, BOOLEAN bNotShared);

// Deletes.
void T_NAV_GROUP_vDeleteWaypointEX(U32 u32Unused);
void T_NAV_GROUP_vDeleteAllInstancesWaypoint(U32 u32Unused);
void T_NAV_GROUP_vDeleteRouteEX(U32 u32Unused);
void T_NAV_GROUP_vDeleteAllInstancesRoute(U32 u32Unused);
void T_NAV_GROUP_vDeleteTrackEX(U32 u32Unused);
void T_NAV_GROUP_vDeleteAllInstancesTrack(U32 u32Unused);
void T_NAV_GROUP_vDeleteGroupEX(U32 u32Unused);
void T_NAV_GROUP_vRouteEditDelete(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndDelete(U32 u32Unused);
void T_NAV_GROUP_vDeleteWaypoint(void);
void T_NAV_GROUP_vDeleteRoute(void);
void T_NAV_GROUP_vDeleteTrack(void);
void T_NAV_GROUP_vDeleteGroup(void);
void T_NAV_GROUP_vRemoveItemConfirm(void);
void T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm(void);
void T_NAV_GROUP_vDeleteAllInstancesRouteMsgConfirm(void);
void T_NAV_GROUP_vDeleteSelectedConfirm(U32 u32Unused);
void T_NAV_GROUP_vDeleteSelectedItemsEx(void);
void T_NAV_GROUP_vCancelDeleteSelectedItemsEx(void);
void T_NAV_GROUP_vDeleteSelectedItems(U32 u32Unused);
// Removes every link to the item below the group (its route points too); nothing for a
// group item or a group argument that is no group.
void T_NAV_GROUP_vDeleteAllInstancesFromGroup(U16 u16Group, U16 u16Item);

// Multi-selection.
void T_NAV_GROUP_vSelectMultipleAndDelete(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndExport(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndDuplicate(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndMove(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleItemsStatus(void);
// Toggles the highlighted item in the selection.
void T_NAV_GROUP_vSelectItem(U32 u32Unused);
// Drops removed (0xFFFF) entries, keeping the order.
void T_NAV_GROUP_vPackList(void);
// TRUE when the item listed in the directory is covered by the selection.
BOOLEAN T_NAV_GROUP_bItemSelected(U16 u16Directory, U16 u16Item);
void T_NAV_GROUP_vSelectAllAndDeleteShared(U32 u32Unused);
// Opens the "New Waypoint Icon" chooser for the selected waypoints.
void T_NAV_GROUP_vSetWaypointIconForSelectedItems(U32 u32Unused);
// Sets the icon (the record's first byte) of every selected waypoint, the MOB icon kept;
// back to browsing. The index is not used.
void T_NAV_GROUP_vSaveWaypointIconForMultiSelect(void* pRecord, U16 u16Unused);
// The chooser left without saving: back to selecting.
void T_NAV_GROUP_vCancelWaypointIconForMultiSelect(U16 u16Unused);
// Opens the "Set Icon" form for the selected waypoints and groups.
void T_NAV_GROUP_vSetIconOfSelectedItems(U32 u32Unused);
// Sets the icon (the record's first byte) of every selected waypoint (the MOB icon kept)
// and group header; routes and tracks are left. Back to browsing. The index is not used.
void T_NAV_GROUP_vDoSetIconOfSelectedItems(void* pRecord, U16 u16Unused);

// Item actions.
void T_NAV_GROUP_vWaypointCursorTo(U32 u32Unused);
void T_NAV_GROUP_vWaypointGoTo(U32 u32Unused);
void T_NAV_GROUP_vWaypointTarget(U32 u32Unused);
void T_NAV_GROUP_vWaypointGrid(U32 u32Unused);
void T_NAV_GROUP_vTravelRouteForward(U32 u32Unused);
void T_NAV_GROUP_vTravelRouteReverse(U32 u32Unused);
void T_NAV_GROUP_vDupicateRoute(U32 u32Unused);
void T_NAV_GROUP_vDupicateTrack(U32 u32Unused);
void T_NAV_GROUP_vMoveGroup(U32 u32Unused);
void T_NAV_GROUP_vMoveRoute(U32 u32Unused);
void T_NAV_GROUP_vMoveTrack(U32 u32Unused);

// Default group, add/remove modes and the export selection.
void T_NAV_GROUP_vSetAsDefaultGroup(U32 u32Unused);
// Resets the default group to the root when it no longer hangs below the root.
void T_NAV_GROUP_vUpdateDefaultGroup(void);
void T_NAV_GROUP_vAddRemoveGroup(U32 u32Unused);
void T_NAV_GROUP_vAddRemoveRoute(U32 u32Unused);
void T_NAV_GROUP_vExportSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vCancelExportSelectedItems(void);
void T_NAV_GROUP_vDoExportSelectedItems(void);
void T_NAV_GROUP_vSelectAllAndExport(U32 u32Unused);

// Share, lock, hide and show.
typedef enum tag_CHANGE_ITEM_MODE {
  CHANGE_ITEM_TO_SHARE = 0,
  CHANGE_ITEM_TO_LOCK = 1,
  CHANGE_ITEM_TO_HIDE = 2,
  CHANGE_ITEM_TO_SHOW = 3,
} CHANGE_ITEM_MODE;
void T_NAV_GROUP_vSelectMultipleAndShare(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndLock(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndShow(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndHide(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndShare(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndLock(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndShow(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndHide(U32 u32Unused);
void T_NAV_GROUP_vShareSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vNoShareSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vShowSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vHideSelectedItems(U32 u32Unused);
// Moves the item linked in the container into region bDestNotShared (a copy linked in its
// place); 1 when done or nothing to do, -1 when the store has no room.
S32 T_NAV_GROUP_s32HandleShareLockSelectedItem(U16 u16Item, U16 u16Container, BOOLEAN bDestNotShared);
// Shares, locks, hides or shows every item linked directly in the group; -1 when a share
// or lock ran out of room, else 1.
S32 T_NAV_GROUP_s32ChangeAllItemShareOrHide(U16 u16Group, CHANGE_ITEM_MODE eMode);
void T_NAV_GROUP_vHideOneItem(U16 u16Item);
void T_NAV_GROUP_vShowOneItem(U16 u16Item);
// ---- Forms and item operations the chart calls.

// The waypoint edit form for one item; FALSE when refused.
BOOLEAN T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(U16 u16Slot);
// The icon choosers of a mark at the cursor (or boat) and at the boat.
void T_NAV_GROUP_vSelectWaypointIconForMark(void);
void T_NAV_GROUP_vSelectWaypointIconForVesselMark(void);
// Removes every link to the item below the group.
void T_NAV_GROUP_vDeleteAllInstancesFromGroup(U16 u16Group, U16 u16Item);
// Opens the Edit Route form of the route (index 0..49) over the current view, outside the
// waypoint manager window: the chart's "Edit" of a route under the cursor. TRUE.
BOOLEAN T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(U16 u16Index);
