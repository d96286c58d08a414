// Internal header of the waypoint manager window (t_nav_group*.cpp): the window state that
// its files share. Nothing outside src/wptmgr/t_nav_group*.cpp includes it.
//
// The navigation task writes this state; the view task reads it while drawing. Both hold
// RES_NAV_DATA (recursive) around a change or a frame, except the browsing operations,
// which run on the navigation task between frames as the key handler calls them.
#pragma once

#include <array>
#include <vector>

#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "system/types.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_popup.h"

namespace nav_group {

// A function the options bar or a confirmation answer runs later.
typedef void (*MULTI_SELECT_DONE_FUNCTION)(U32 u32Unused);
typedef void (*NAV_CONF_FUNCTION)(void);

inline constexpr U32 NAV_GROUP_UNDO_MAX = 3100;

// ---- Window state, owned by t_nav_group.cpp: one record, changed through the functions
// below; the other files read it through sWindow().
struct WINDOW_STATE {
  GROUP_MGR_MODE eMode = MODE_INVALID;
  GROUP_MGR_INPUT_STATE eInputState = STATE_SLEEP;  // which part of the window takes the keys
  GROUP_MGR_MULTI_SELECT_MODE eMultiSelectMode = GROUP_MULTI_SELECT_INVALID;
  MULTI_SELECT_DONE_FUNCTION pfnMultiSelectDone = nullptr;
  // The deferred answers of the open confirmation box.
  NAV_CONF_FUNCTION pfnNavConfYes = nullptr;
  NAV_CONF_FUNCTION pfnNavConfNo = nullptr;
  U16 u16CurrentGroupID = NAV_ID_NONE;  // the directory listed (group or route)
  U16 u16ParentGroupID = NAV_ID_NONE;
  U16 u16CurrentEditGroupID = NAV_ID_NONE;  // the group or route of an edit mode
  // The directory's items in list order, and the ids of the rows on screen.
  std::array<U16, NAV_GROUP_LIST_MAX> au16ListIDs = {};
  U16 u16ListCount = 0;
  std::array<U16, NAV_GROUP_SHOW_ROWS_MAX> au16ShowItemIDs = {};
  // The breadcrumb: one name field per entry.
  char astrGroupPath[NAV_GROUP_PATH_DEPTH][NAV_GROUP_PATH_BYTES] = {};
  // The instruction line and the texts of the upper (sort) and lower (options) bars.
  char strInstructionText[256] = {};
  char strHighSelectionBarText[64] = {};
  char strLowSelectionBarText[64] = {};
  BOOLEAN bWPMWindowUp = FALSE;
  U16 u16NewMarkedWpUid = NAV_ID_NONE;
  // The popup menu or form that takes the keys while its bActive is set; NULL when none.
  POPUP_WINDOW* pPopupWindow = nullptr;
  // Paging of the list: the first row shown, the rows the window has, the rows filled and
  // the highlighted row (0xFFFF: none).
  U16 u16FirstShowItemIndexInList = 0;
  U16 u16MaxShowItems = 12;
  U16 u16ShowItemsCount = 0;
  U16 u16HighlightIndex = 0;
  U16 u16CurrentGroupPathDepth = 0;  // entries of the breadcrumb
  // Edits of MODE_EDIT_GROUP since it began: an added item's id, a removed item's id with bit
  // 31 set; later changes than the list holds are not recorded.
  std::array<U32, NAV_GROUP_UNDO_MAX> au32GroupEditUndoList = {};
  U32 u32GroupEditUndoListCount = 0;
  // The route as it was when MODE_EDIT_ROUTE began, and its id.
  ROUTE sRouteBackupForEdit = {};
  U16 u16RouteIndexBackupForEdit = NAV_ID_NONE;
  // Reset to 0xFFFF when an edit is saved.
  U16 u16GroupIndexBackupForDelete = NAV_ID_NONE;
  U16 u16RouteIndexBackupForDelete = NAV_ID_NONE;
  U16 u16NewAddedItemParentGroupID = NAV_ID_NONE;
  // Search results: the highlighted result's index and the number of results.
  U16 u16HighLightSearchResultListIndex = 0;
  U16 u16SearchResultListCount = 0;
};
const WINDOW_STATE& sWindow(void);
// The window's texts.
enum WINDOW_TEXT { TEXT_INSTRUCTION, TEXT_HIGH_BAR, TEXT_LOW_BAR };
// The text set to the first nBytes of pcText (at most the text's size), the rest zero.
void vSetWindowText(WINDOW_TEXT eText, const char* pcText, size_t nBytes);
// The text set to a message of the current language (as vSetBarMessage).
void vSetWindowMessage(WINDOW_TEXT eText, const char* const* ppMessage);
void vSetMode(GROUP_MGR_MODE eMode);
void vSetInputState(GROUP_MGR_INPUT_STATE eState);
void vSetMultiSelectMode(GROUP_MGR_MULTI_SELECT_MODE eMode);
void vSetMultiSelectDone(MULTI_SELECT_DONE_FUNCTION pfn);
void vSetNavConfYes(NAV_CONF_FUNCTION pfn);
void vSetNavConfNo(NAV_CONF_FUNCTION pfn);
void vSetCurrentGroupID(U16 u16Id);
void vSetParentGroupID(U16 u16Id);
void vSetCurrentEditGroupID(U16 u16Id);
void vSetPopupWindow(POPUP_WINDOW* pWindow);
void vSetListItem(U16 u16Index, U16 u16Id);
void vSetListCount(U16 u16Count);
void vClearListIDs(void);  // every entry 0xFFFF
void vReverseList(void);   // the listed items in reverse order
void vSetShowItem(U16 u16Row, U16 u16Id);
void vClearShowItems(void);  // every row 0xFFFF
// Copies a name field into a breadcrumb entry (zero-filled), or clears the entry.
void vSetPathEntry(U16 u16Entry, const char* pcName, size_t nBytes);
void vClearPathEntry(U16 u16Entry);
void vSetFirstShowItemIndex(U16 u16Index);
void vSetMaxShowItems(U16 u16Rows);
void vSetShowItemsCount(U16 u16Rows);
void vSetHighlightIndex(U16 u16Index);
void vSetGroupPathDepth(U16 u16Depth);
void vSetGroupEditUndoCount(U32 u32Count);
// Records an edit of MODE_EDIT_GROUP while the list has room.
void vRecordGroupEdit(U32 u32Entry);
void vSetRouteBackupForEdit(const ROUTE& route);
void vSetRouteIndexBackupForEdit(U16 u16Id);
void vSetGroupIndexBackupForDelete(U16 u16Id);
void vSetRouteIndexBackupForDelete(U16 u16Id);
void vSetNewAddedItemParentGroupID(U16 u16Id);
void vSetHighlightSearchResultIndex(U16 u16Index);
void vSetSearchResultCount(U16 u16Count);

// The timed note (t_nav_group_note.cpp owns it; T_NAV_GROUP_pGetAlarmWindow reads it): no
// note is up any more.
void vForgetNote(void);


// ---- List ordering, owned by t_nav_group_sort.cpp.
struct SORT_STATE {
  SORTBY_ORDER eOrder = SORTBY_ATOZ;
  S16 s16MenuSelection = 0;  // the sort bar's entry
};
const SORT_STATE& sSortState(void);
// Moves the order and the sort bar's entry by the step.
void vStepSortOrder(S16 s16Step);

// One entry of a sort: its key (or a pointer to its name) and its id.
typedef struct tag_CMP_DATA {
  union {
    const char* pBuff;
    U8 u8Buff;
    U32 u32Buff;
    float fBuff;
  } puff;
  U16 u16ListIDs;
} CMP_DATA;

}  // namespace nav_group

// The comparators of the six orders: negative when x goes first, 0 for equal keys (the
// sort then orders by id).
int T_NAV_GROUP_iCmpA2Z(const nav_group::CMP_DATA* x, const nav_group::CMP_DATA* y);
int T_NAV_GROUP_iiCmpZ2A(const nav_group::CMP_DATA* x, const nav_group::CMP_DATA* y);
int T_NAV_GROUP_iCmpNewest(const nav_group::CMP_DATA* x, const nav_group::CMP_DATA* y);
int T_NAV_GROUP_iCmpOldest(const nav_group::CMP_DATA* x, const nav_group::CMP_DATA* y);
int T_NAV_GROUP_iCmpDistance(const nav_group::CMP_DATA* x, const nav_group::CMP_DATA* y);
int T_NAV_GROUP_iCmpIcon(const nav_group::CMP_DATA* x, const nav_group::CMP_DATA* y);

// Drawing steps (view task, under RES_NAV_DATA): the whole window, and the item list with
// its scroll bar and path bar at the anchor.
void T_NAV_GROUP_vDrawMainFrame(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindowSpec);
void T_NAV_GROUP_vDrawItemList(BITMAP* pBitmap, POINT* pAnchor, U32 u32Width);
// Line-count outlines, each one pixel inside the previous one (width and height shrinking
// by 2 each time); the filled form then fills the rest of the inside.
void T_NAV_GROUP_vDrawBoldBox(BITMAP* pBitmap, COLOR color, const POINT* pAnchor, U32 u32Width, U32 u32Height,
                              U32 u32Lines);
void T_NAV_GROUP_vDrawBoldFilledBox(BITMAP* pBitmap, COLOR colorLine, COLOR colorFill, const POINT* pAnchor,
                                    U32 u32Width, U32 u32Height, U32 u32Lines);

namespace nav_group {

// ---- Drawing and the preview, owned by t_nav_group_draw.cpp.
struct DRAW_STATE {
  POINT ptChartCenter = {0, 0};  // Mercator metres; kept between frames
  // Width of the left border when there is no data-box column (2, else 0), set by each frame.
  U32 u32XOriginOffset = 0;
  // Anchor of the popup menus: the highlighted row, or the focused options bar's x.
  POINT ptItemListRightClickMenu = {0, 0};
  // The items of the preview.
  std::array<U16, NAV_GROUP_LIST_MAX> au16ShowGroupListIDs = {};
  U16 u16ShowGroupListCount = 0;
};
const DRAW_STATE& sDrawState(void);
void vResetDrawState(void);
// Places the popup menus' anchor (each frame sets it from the highlighted row).
void vSetMenuAnchor(POINT pt);

// ---- Helpers shared by the files.

// TRUE when the item counts as selected in the current directory (the list drawing's test).
bool bItemSelected(U16 u16Id);
// Starts a multiple selection: the bar text, "Select items to" + " " + the action word, the
// completion and the pending action; bRebuild re-checks hidden items first.
void vStartSelection(const char* const* ppBar, const char* const* ppAction, MULTI_SELECT_DONE_FUNCTION pfnDone,
                     GROUP_MGR_MULTI_SELECT_MODE eMode, bool bRebuild);
// The id of the highlighted row, 0xFFFF when there is none.
U16 u16HighlightedId(void);
// Copies the rows on screen from the list and sets the row count.
void vFillShowRows(void);
// The default group as a group or route, entered with no child, breadcrumb rebuilt unless
// it is a route; used by the refresh, the frame check and the fallback of the drawing.
void vEnterDefaultDirectory(void);
// TRUE when the group's parent chain ends at the root (a directory still in the tree).
BOOLEAN bGroupHangsBelowRoot(U16 u16Group);
// Language message of the current language.
const char* pcText(const char* const* ppMessage);
// Turns the chart task's drawing of the preview on or off.
void T_NAV_GROUP_vEnableChartPreview(BOOLEAN bEnable);
// Names: a copy ended by zero bytes (a 12-byte waypoint or group name, a 20-byte route or
// track name); the empty name for an id without a record.
struct ITEM_NAME {
  char ac[24];
};
ITEM_NAME sItemName(U16 u16Id);

// Walks a body chain from its first body: calls fn(id, body) for each body until 0xFFFF, a
// body without a slot, or a body already met in this chain (a loop). Returns the body
// whose next link closes a loop, else 0xFFFF. fn returns false to stop early.
template <typename Fn>
U16 u16WalkBodyChain(U16 u16First, Fn fn) {
  // Bodies met in this chain, by id & 0x3FFF (0xCFFF, the root's link into its locked
  // chain, is slot 2999 by another name and gets its own bit).
  std::vector<bool> abMet(0x4000, false);
  U16 u16Body = u16First;
  while (u16Body != NAV_ID_NONE) {
    const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Body);
    if (pSlot == nullptr) break;
    abMet[u16Body & 0x3FFF] = true;
    if (!fn(u16Body, pSlot->body)) break;
    const U16 u16Next = pSlot->body.u16NextIndex;
    if (u16Next != NAV_ID_NONE && abMet[u16Next & 0x3FFF]) return u16Body;
    u16Body = u16Next;
  }
  return NAV_ID_NONE;
}

}  // namespace nav_group

namespace nav_group {

// ---- Selection, clipboard and pending export, owned by t_nav_group_select.cpp.
struct SELECTION_STATE {
  // The selection of the multi-item actions and the clipboard: ids with the directory each
  // was selected in and the directory above that.
  std::array<U16, NAV_GROUP_LIST_MAX> au16IDs = {};
  std::array<U16, NAV_GROUP_LIST_MAX> au16Parents = {};
  std::array<U16, NAV_GROUP_LIST_MAX> au16Grandparents = {};
  U16 u16Count = 0;
  // TRUE: the clipboard is pasted as a move; FALSE: as a duplicate.
  BOOLEAN bCut = FALSE;
  // Ids pending for the store's selected export (the first entries of the selection).
  U16 u16ForExportCount = 0;
};
const SELECTION_STATE& sSelection(void);
void vResetSelection(void);
void vClearSelection(void);
// The clipboard of one item and the directory it was taken from.
void vSelectOnly(U16 u16Id, U16 u16Parent);
void vSetCutSelection(BOOLEAN bCut);
// Adds an entry; false when the selection is full.
bool bAppendSelection(U16 u16Id, U16 u16Parent, U16 u16Grandparent);

// Busy notice around an operation on many items: one level of RES_NAV_DATA is released
// while the notice starts (the view task draws it under that resource), then taken again
// when it was held.
void vStartBusyNotice(void);
void vStopBusyNotice(void);
// A bar text (64 bytes) or the instruction line set to a message of the current language.
void vSetBarMessage(char* pcBar, const char* const* ppMessage);
// Joins narrow ASCII pieces (separators) and texts of the current language's form.
void vAppendText(char* pcOut, size_t nOutBytes, const char* pcText);
void vAppendAscii(char* pcOut, size_t nOutBytes, const char* pcAscii);
// Re-enters the current group or route with nothing highlighted.
void vRelist(void);
// The region bit of a group or route directory (0 when it has no record); the root counts
// as shared.
BOOLEAN bDirectoryNotShared(U16 u16Directory);
// A live record of the id's kind, else NULL.
const WAYPOINT* pLiveWaypoint(U16 u16Id);
const GROUP_HEADER* pLiveGroupHeader(U16 u16Id);
const ROUTE* pLiveRoute(U16 u16Id);
// The identical waypoint of region bNotShared (found, else added); 0xFFFF without room.
// *pbAdded (may be NULL) tells whether a new slot was used.
U16 u16RegionCopyOfWaypoint(const WAYPOINT& source, BOOLEAN bNotShared, bool* pbAdded);
// Removes every link to the item from the group and everything below it; bVisited guards
// against groups met twice (a group linked into itself).
void vDeleteAllInstances(U16 u16Group, U16 u16Item, std::vector<bool>& abVisited);

}  // namespace nav_group
// ---- Search (t_nav_group_search.cpp).

namespace nav_group {

typedef enum tag_SEARCHBY_MENU_MODE {
  SEARCHBY_NAME = 0,
  SEARCHBY_DATE = 1,
  SEARCHBY_DISTANCE = 2,
  SEARCHBY_ICON = 3,
  SEARCHBY_ICON_CATEGORY = 4,
} SEARCHBY_MENU_MODE;

// A list of ids none of which is set.
constexpr std::array<U16, NAV_GROUP_LIST_MAX> aNoIds() {
  std::array<U16, NAV_GROUP_LIST_MAX> a{};
  a.fill(NAV_ID_NONE);
  return a;
}

// Candidate icon codes of the items that are not waypoints: no waypoint icon equals them.
inline constexpr U8 SEARCH_ICON_GROUP = 200;
inline constexpr U8 SEARCH_ICON_ROUTE = 201;
inline constexpr U8 SEARCH_ICON_TRACK = 202;

// One search: a form's record, the criteria in force and each candidate tested. Distances
// in nautical miles; texts in the UI's string kind (the date text is wide enough for a
// widened "mm/dd/yy").
typedef struct tag_SEARCHBYMODE {
  U8 u8Status;
  double fDistance;
  double fDistanceMin;
  double fDistanceMax;
  U8 u8Icon;
  U16 u16Depth;
  char sDateTime[24];
  POINT pt;
  char sName[24];
  U8 u8IconCategory;
} SEARCHBYMODE;

// The search's state, owned by t_nav_group_search.cpp.
struct SEARCH_STATE {
  SEARCHBY_MENU_MODE eKind = SEARCHBY_NAME;
  U32 u32IconCategory = ICONCATEGORY_DEFAULT;  // of the search by icon category
  SEARCHBYMODE sCriteria = {};
  // Container and the container's parent of each result, by full-list index.
  std::array<U16, NAV_GROUP_LIST_MAX> au16ParentID = aNoIds();
  std::array<U16, NAV_GROUP_LIST_MAX> au16GrandParentID = aNoIds();
  // The containers of the results on screen, by list index from the first shown.
  std::array<U16, NAV_GROUP_LIST_MAX> au16ShowParentID = aNoIds();
};
const SEARCH_STATE& sSearchState(void);
void vResetSearchState(void);
// Moves the icon category of the search by category by one (nStep's sign) within the nine.
void vStepSearchIconCategory(int nStep);
// The containers of the rows on screen: results u16First.. for the u16Shown rows, none for
// the rest of the u16Rows.
void vFillShowSearchParents(U16 u16First, U16 u16Shown, U16 u16Rows);

}  // namespace nav_group

// Takes the criterion of the kind from the form rows' texts (name, date, the two distance
// bounds) or values (icon position, category) into the record. Always TRUE.
BOOLEAN T_NAV_GROUP_bTakeSearchInput(nav_group::SEARCHBYMODE* pRecord, nav_group::SEARCHBY_MENU_MODE eKind,
                                     const char* pcText0, const char* pcText1, U32 u32Value);
// Runs the search of the kind with the record's criterion and enters search mode: the save
// operation of the five search forms.
void T_NAV_GROUP_vSearchData(void* pData, U16 u16Kind);
// The search forms' update operation: the rows into the form's record. TRUE.
BOOLEAN T_NAV_GROUP_bUpdateSearch(POPUP_EDIT_WINDOW* pForm);
// Gathers the matches inside one group, depth first; a group already walked in this search
// is not walked again.
void T_NAV_GROUP_vRecursionGetData(U16 u16Group, U16 u16Parent, nav_group::SEARCHBY_MENU_MODE eKind);
// TRUE when the candidate meets the criteria in force.
BOOLEAN T_NAV_GROUP_vComparionData(const nav_group::SEARCHBYMODE* pCandidate, nav_group::SEARCHBY_MENU_MODE eKind);
// The confirmed deletion of the highlighted result (message-box task, under RES_NAV_DATA).
void T_NAV_GROUP_vSearchDelete(void);
// The position in the icon chooser's list of every icon (icon i at i, but icon 0 at 71).
U16 T_NAV_GROUP_u16SearchIconAt(U32 u32Position);
// The first category, in chooser order after "All", whose list holds the icon; "All" else.
U32 T_NAV_GROUP_u32SearchIconCategory(U8 u8Icon);

// ---- Route info popup and reordering (t_nav_group_routeinfo.cpp).

namespace nav_group {
// The popup's state, owned by t_nav_group_routeinfo.cpp: the route shown, its rows and
// scrolling, and the legs computed when it opened.
struct ROUTE_INFO_STATE {
  U16 u16RouteId = NAV_ID_NONE;
  U16 u16ListCount = 0;  // points + 1 (the boat's leg)
  U16 u16FirstShowItemIndex = 0;
  U16 u16ShowItemsCount = 0;
  U16 u16HighlightIndex = 0;
  double afBearing[NAV_MAX_ROUTE_POINTS] = {};   // bearing of leg k, degrees
  double afDistance[NAV_MAX_ROUTE_POINTS] = {};  // length of leg k, metres
  U32 u32Width = 410;                            // set by each frame
};
const ROUTE_INFO_STATE& sRouteInfo(void);
// Forgets the route shown (tests: the record gone).
void vForgetRouteInfoRoute(void);

}  // namespace nav_group

// Fills the popup's state for the highlighted route and computes its legs; FALSE (state
// kept) when the highlighted item is no stored route.
BOOLEAN T_NAV_GROUP_bRouteInfoFill(void);
// Closes the popup: the item list takes the keys again.
void T_NAV_GROUP_vCloseRouteInfo(void);
void T_NAV_GROUP_vRouteInfoWindowDraw(POPUP_WINDOW* pWindow, BITMAP* pBitmap);
// Always TRUE: the window redraws.
BOOLEAN T_NAV_GROUP_vRouteInfoHandleKeys(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey);

// ---- Route forms (t_nav_group_routeform.cpp).
// The name and visibility rows into the form's route record; TRUE.
BOOLEAN T_NAV_GROUP_bUpdateEditDataRoute(POPUP_EDIT_WINDOW* pForm);
// The new name with the copied route's values; FALSE (the form stays) for the old name.
BOOLEAN T_NAV_GROUP_bUpdateSaveAsDataRoute(POPUP_EDIT_WINDOW* pForm);
// Stores the header of a new route (id 0xFFFF: then route-edit mode picks its points) or of
// an existing one.
void T_NAV_GROUP_vSaveRouteHeader(void* pData, U16 u16Index);
// Adds the copy under its new name to the current group.
void T_NAV_GROUP_vSaveAsRouteHeader(void* pData, U16 u16Index);

// ---- Track forms (t_nav_group_trackform.cpp).
// Edit Track's record: the header copy and the three appearance rows' values.
typedef struct tag_TRACK_INFO {
  TRACK_HEADER trackHeader;
  U8 u8TrackVisible;  // 1 visible
  U8 u8TrackStyle;    // 0..3: large dots, small dots, thin line, thick line
  U8 u8TrackColor;    // 0..15
} TRACK_INFO;
BOOLEAN T_NAV_GROUP_bUpdateEditDataTrack(POPUP_EDIT_WINDOW* pForm);
// FALSE (the form stays) for the source track's own name.
BOOLEAN T_NAV_GROUP_bUpdateEditDataSaveAsTrack(POPUP_EDIT_WINDOW* pForm);
// Writes each changed property of the track through its own store operation.
void T_NAV_GROUP_vSaveTrack(void* pData, U16 u16Id);
// Adds a copy of the whole track under the form's name, with the source's appearance.
void T_NAV_GROUP_vDoSaveAsTrack(void* pData, U16 u16Id);
