// Waypoint manager window: the key map. Every key of the navigation task that the edit pages
// do not take comes here while the window is open: an open timed note closes, an open popup
// menu or form takes the key, EXIT, the zoom keys, MARK and GO TO act on the window, and the
// cursor pad moves through the sort bar, the options bar and the item list. What the right
// key does on an item or on the options bar depends on the window's mode.
//
// The handler changes the list, the highlight and the popups that the view task draws under
// RES_NAV_DATA, so it holds that resource while it works. Steps that may wait for another
// task's resource (closing the window, marking, going to a waypoint, asking a question in a
// confirmation box) run after it has been released.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_messagebox.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_internal.h"
#include "wptmgr/t_nav_group_popup.h"

using namespace nav_group;

namespace {

constexpr U32 KEY_ZOOM_OUT = 0x0020;
constexpr U32 KEY_ZOOM_IN = 0x0040;
constexpr U32 KEY_MARK = 0x0080;
constexpr U32 KEY_GOTO = 0x0100;
// Bounds that s_vZoom checks before it steps: from 10 a step out still gives 9, and the next one
// is refused; 22 can go to 23 but no further.
constexpr S32 ZOOM_MIN = 9;
constexpr S32 ZOOM_MAX = 23;
constexpr U32 NOTE_TICKS = 2;

void s_vGood(void) { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void s_vBad(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }
void s_vRedraw(void) { L_SEMA_Signal(SEMA_VIEW_UPDATE); }
// The yes answer of the window's questions, in the confirmation box's form.
void s_vConfYes(void) { T_NAV_GROUP_vNavConfYes(0); }

// What is left to do once the store's resource is released.
struct AFTER {
  bool bClose = false;              // close the window with garbage collection
  U16 u16GoTo = NAV_ID_NONE;        // go to this waypoint first
  bool bMark = false;               // mark a waypoint, then list it
  bool bConfirm = false;            // ask the question below; yes runs T_NAV_GROUP_vNavConfYes
  // The question is kept by value because the TEXT that composed it is gone by the time the box is
  // opened, after the resource has been released.
  char acQuestion[NAV_NOTE_TEXT_BYTES] = {};
};

// ---- Texts -------------------------------------------------------------------------------

// A UI text composed of pieces, bounded by its buffer.
struct TEXT {
  // Starts as all zeros, so the first add finds an empty string in either the narrow or the wide
  // form.
  char ac[NAV_NOTE_TEXT_BYTES] = {};
  // Read once per text, so all its pieces are measured, widened and appended in the same form.
  BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();

  // Appends a piece and returns the text itself, so calls can be chained. A null piece is skipped
  // and the rest of the chain still runs.
  TEXT& add(const char* pc) {
    if (pc == nullptr) return *this;
    const U32 u32Len = U_WSTRING_u32w_strlen(ac, bWide);
    // Four bytes are held back for the end of the string, wide or narrow. If the buffer were 256
    // bytes with 100 in use, the append below would be limited to 152; a text that is already full
    // stays unchanged.
    if (u32Len + 4 >= sizeof ac) return *this;
    U_WSTRING_vw_strncat(ac, pc, static_cast<U32>(sizeof ac - u32Len - 4), bWide);
    return *this;
  }
  TEXT& msg(const char* const* pp) { return add(pcText(pp)); }
  // A separator given in 8-bit, widened in a wide language.
  TEXT& sep(const char* pcAscii) {
    // These 16 bytes must hold the separator in its widened form with its end, so separators have
    // to stay short.
    char acSep[16] = {};
    U_WSTRING_vAscii2Unicode(acSep, pcAscii, 0, bWide);
    return add(acSep);
  }
  // An item's name as the list shows it (a narrow name widened in a wide language).
  TEXT& name(U16 u16Id) {
    // The name takes 24 bytes when copied but is widened in place on the next step, which is why
    // the buffer is much larger than ITEM_NAME.
    char acName[160] = {};
    std::memcpy(acName, sItemName(u16Id).ac, sizeof(ITEM_NAME::ac));
    U_WSTRING_vReplaceNarrowWithWide(acName);
    return add(acName);
  }
};

// Cuts a composed text to a window text of nBytes. The scratch buffer has the size of the
// instruction line, 256, so nBytes may not exceed that. The copy is limited to nBytes - 2, for
// example 62 for a 64-byte bar, which leaves two zero bytes as the end of a wide string.
void s_vSetText(WINDOW_TEXT eText, size_t nBytes, const TEXT& t) {
  char ac[sizeof sWindow().strInstructionText] = {};
  U_WSTRING_vw_strncpy(ac, t.ac, static_cast<U32>(nBytes - 2), t.bWide);
  vSetWindowText(eText, ac, nBytes);
}

// The texts of editing the route that is the current directory.
void s_vEditRouteTexts(void) {
  TEXT instruction;
  // The name comes from the current directory, not from the edit group id. That holds in reorder
  // mode because going up is refused there, so the edited route stays open.
  instruction.msg(Edit_Route_Title).sep(": ").name(sWindow().u16CurrentGroupID).sep(", ").msg(Then_Select).sep(" ").msg(Save);
  s_vSetText(TEXT_INSTRUCTION, sizeof sWindow().strInstructionText, instruction);
  TEXT bar;
  bar.msg(Save).sep(" ").name(sWindow().u16CurrentGroupID);
  s_vSetText(TEXT_LOW_BAR, sizeof sWindow().strLowSelectionBarText, bar);
}

void s_vSetMessage(WINDOW_TEXT eText, size_t nBytes, const char* const* ppMessage) {
  TEXT t;
  t.msg(ppMessage);
  s_vSetText(eText, nBytes, t);
}

// ---- Items -------------------------------------------------------------------------------

const WAYPOINT* s_pWaypoint(U16 u16Id) {
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return nullptr;
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
  // The status byte also tells what a slot holds: a free slot and values from
  // WPT_STATUS_GROUP_HEADER upwards are not waypoints, so callers get NULL for them.
  if (p == nullptr || p->u8Status == WPT_STATUS_FREE || p->u8Status >= WPT_STATUS_GROUP_HEADER) return nullptr;
  return p;
}

bool s_bIsMob(U16 u16Id) {
  const WAYPOINT* p = s_pWaypoint(u16Id);
  return p != nullptr && p->u8Status == WPT_STATUS_MOB;
}

// Route calls take the id with bits 11, 14 and 15 cleared, which is what the mask 0x37FF does. The
// result can be NULL, so callers test it before reading the record.
const ROUTE* s_pRoute(U16 u16Id) { return T_NAV_GROUP_bIsRouteId(u16Id) ? T_NAV_pGetRoute(u16Id & 0x37FF) : nullptr; }

// The kind word of an item for the notes and questions.
const char* const* s_ppKind(U16 u16Id) {
  // Whatever is neither a waypoint nor a route is called a track, so groups must be sorted out
  // before this is asked, as s_vEastEditGroup does.
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) return Item_Waypoint;
  if (T_NAV_GROUP_bIsRouteId(u16Id)) return Item_Route;
  return Item_Track;
}

// ---- Shared moves ------------------------------------------------------------------------

// Up one directory, highlighting the one left; FALSE (nothing changed) at the root.
bool s_bGoUp(void) {
  // A route can be left whatever its parent id is; another directory needs a group as its parent,
  // and the root has none.
  if (!T_NAV_GROUP_bIsGroupId(sWindow().u16ParentGroupID) && !T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID)) return false;
  // Kept before the directory changes, because it is the row to highlight in the parent.
  const U16 u16Left = sWindow().u16CurrentGroupID;
  // The depth is unsigned, so taking one from 0 would wrap to 65535.
  if (sWindow().u16CurrentGroupPathDepth > 0) vSetGroupPathDepth(static_cast<U16>(sWindow().u16CurrentGroupPathDepth - 1));
  T_NAV_GROUP_bEnterDirectory(sWindow().u16ParentGroupID, u16Left);
  vSetInputState(STATE_ITEM_LIST);
  // An emptied parent moves the input to the options bar.
  if (sWindow().u16ShowItemsCount == 0) {
    vSetHighlightIndex(NAV_ID_NONE);
    vSetInputState(STATE_OPTIONS_MENU);
  }
  return true;
}

// Scrolling moves the first row by one and recopies the rows.
void s_vScroll(S32 s32By) {
  // There is no range check here: callers make sure a row exists in that direction. Scrolling by
  // -1 from row 0 would wrap to 65535.
  vSetFirstShowItemIndex(static_cast<U16>(sWindow().u16FirstShowItemIndexInList + s32By));
  vFillShowRows();
}

// ---- EXIT, zoom, MARK, GO TO -------------------------------------------------------------

void s_vExit(AFTER* pAfter) {
  // EXIT works in two stages. From the item list it just moves the input to the options bar;
  // pressed again there, it acts on the mode. Leaving the list while reordering also brings back
  // the route-editing texts, since the right key on the bar then saves the route.
  if (sWindow().eInputState == STATE_ITEM_LIST) {
    vSetHighlightIndex(NAV_ID_NONE);
    vSetInputState(STATE_OPTIONS_MENU);
    if (sWindow().eMode == MODE_REORDER_WAYPOINT_IN_ROUTE) s_vEditRouteTexts();
    s_vGood();
    return;
  }
  switch (sWindow().eMode) {
    case MODE_BROWSE:
      pAfter->bClose = true;
      s_vGood();
      break;
    case MODE_SEARCH:
      T_NAV_GROUP_vExitSearch();
      break;
    case MODE_EDIT_GROUP:
    case MODE_EDIT_ROUTE:
    case MODE_REORDER_WAYPOINT_IN_ROUTE: {
      // The box is given the general answer s_vConfYes, so the action that a yes stands for is
      // stored in the window state before the question goes up.
      vSetNavConfYes(T_NAV_GROUP_vDiscardChangesConfirm);
      TEXT t;
      t.msg(Exit_And_Discard);
      // Both buffers are NAV_NOTE_TEXT_BYTES long, so the whole array is copied, including the end
      // of the string in either form.
      std::memcpy(pAfter->acQuestion, t.ac, sizeof pAfter->acQuestion);
      pAfter->bConfirm = true;
      s_vGood();
      break;
    }
    default:
      // Modes with no edits to discard, such as multiple selection and pasting, go back to
      // browsing without a question.
      T_NAV_GROUP_vReturnToBrowseState();
      s_vGood();
      break;
  }
}

void s_vZoom(S32 s32Step) {
  S32 s32Scale = 0;
  if (!H_DATABASE_bFetchS32(FCID_INCN, &s32Scale, nullptr, nullptr)) {
    s_vBad();
    return;
  }
  // Each bound blocks its own direction, so a scale already outside the range can still be stepped
  // back towards it: 25 refuses a step in but accepts a step out to 24.
  if ((s32Step < 0 && s32Scale <= ZOOM_MIN) || (s32Step > 0 && s32Scale >= ZOOM_MAX)) {
    s_vBad();
    return;
  }
  H_DATABASE_bUpdateValueS32(FCID_INCN, s32Scale + s32Step, 2);
  s_vGood();
}

void s_vMarkBefore(void) {
  log_me("[%d]%s: mark\n", __LINE__, __func__);
  // Search is left before marking because s_vMarkAfter enters the current directory again, which
  // would not fit a list of results.
  if (sWindow().eMode == MODE_SEARCH) T_NAV_GROUP_vExitSearch();
  BOOLEAN bCursor = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_ICAC, &bCursor, nullptr, nullptr) && bCursor) {
    H_DATABASE_bUpdateValueBoolean(FCID_ICAC, FALSE, 2);
  }
}

void s_vMarkAfter(void) {
  vSetInputState(STATE_ITEM_LIST);
  // Entering the directory again lists the new waypoint and passes its id as the row to highlight.
  // It runs after T_NAV_vHandleMark, with the resource taken again.
  T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, sWindow().u16NewMarkedWpUid);
}

// TRUE when GO TO acts: browse or search mode with a waypoint highlighted.
bool s_bGoTo(AFTER* pAfter) {
  if (sWindow().eMode != MODE_BROWSE && sWindow().eMode != MODE_SEARCH) return false;
  const U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return false;
  pAfter->u16GoTo = u16Id;
  // T_NAV_GROUP_bHandleKeys looks at u16GoTo before bClose, so navigation starts first and the
  // window closes afterwards.
  pAfter->bClose = true;
  return true;
}

// ---- Sort bar ----------------------------------------------------------------------------

void T_NAV_GROUP_vShowItemListSortByOrder(void) {
  T_NAV_GROUP_vSortByOrder(T_NAV_GROUP_eGetSortByOrder());
  // After sorting, the old first-row index points at different items, so paging starts again at
  // the top and the rows are copied anew.
  vSetFirstShowItemIndex(0);
  vFillShowRows();
  if (sWindow().u16ShowItemsCount == 0) vSetShowItem(0, NAV_ID_NONE);
  vSetHighlightIndex(NAV_ID_NONE);
}

// Reverses the points of the open route on screen and in the store. The list of a route directory
// is its points in order, so the reversed list is copied into the record: A, B, C becomes C, B, A.
// A route being navigated is refused before anything changes.
void T_NAV_GROUP_vReverseRoute(void) {
  const ROUTE* pRoute = s_pRoute(sWindow().u16CurrentGroupID);
  if (pRoute == nullptr) {
    s_vBad();
    return;
  }
  if (T_NAV_bIsRouteActive(sWindow().u16CurrentGroupID & 0x37FF)) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    s_vBad();
    return;
  }
  vReverseList();
  vFillShowRows();
  // Starting from a copy of the stored record keeps its other fields, such as the point count;
  // just the waypoint ids are replaced.
  ROUTE route = *pRoute;
  // Bounds the loop by the record's array, since the list can hold more entries than a route has
  // points.
  const U16 u16Count = std::min<U16>(sWindow().u16ListCount, NAV_MAX_ROUTE_POINTS);
  for (U16 i = 0; i < u16Count; ++i) route.anWaypoint[i] = sWindow().au16ListIDs[i];
  T_NAV_bSaveRoute(sWindow().u16CurrentGroupID & 0x37FF, &route, FALSE);
  s_vGood();
}

void s_vSortStep(S16 s16Step) {
  // The sort bar has entries 0 to 5, one for each order: a step forward is refused at 5 and a step
  // back at 0. Search results are not sorted from here.
  const bool bBlocked = sWindow().eMode == MODE_SEARCH || (s16Step > 0 && sSortState().s16MenuSelection > 4) ||
                        (s16Step < 0 && sSortState().s16MenuSelection <= 0);
  if (bBlocked) {
    s_vBad();
    return;
  }
  vStepSortOrder(s16Step);
  T_NAV_GROUP_vShowItemListSortByOrder();
  s_vGood();
}

// The upper bar has two uses. In a route, whose order is its course, right reverses the points and
// left is refused; in other directories right and left step through the sort orders. Down leads to
// the options bar, and nothing lies above.
void T_NAV_GROUP_bHighSelectionBarHandleKeys(CURSOR_POSITION eCursor) {
  const bool bRoute = T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID);
  switch (eCursor) {
    case CURSOR_NORTH:
      s_vBad();
      break;
    case CURSOR_SOUTH:
      vSetInputState(STATE_OPTIONS_MENU);
      s_vGood();
      break;
    case CURSOR_EAST:
      if (!bRoute) {
        s_vSortStep(1);
      } else if (sWindow().eMode == MODE_SEARCH) {
        s_vBad();
      } else {
        T_NAV_GROUP_vReverseRoute();
      }
      break;
    case CURSOR_WEST:
      if (bRoute) {
        s_vBad();
      } else {
        s_vSortStep(-1);
      }
      break;
    default:
      break;
  }
}

// ---- Options bar -------------------------------------------------------------------------

void T_NAV_GROUP_vSaveGroup(void) {
  // Items were linked into the group as they were added, so saving has no links left to write; it
  // ends the edit mode and resets the backup id.
  T_NAV_GROUP_vSwitchToBrowseMode();
  vSetGroupIndexBackupForDelete(NAV_ID_NONE);
}

void T_NAV_GROUP_vSaveRoute(void) {
  const ROUTE* pRoute = s_pRoute(sWindow().u16CurrentEditGroupID);
  if (pRoute != nullptr) {
    // The record is copied first, so the store is handed a separate route and not a pointer to its
    // own entry. If the route no longer exists, the mode is still left below.
    const ROUTE route = *pRoute;
    T_NAV_bSaveRoute(sWindow().u16CurrentEditGroupID & 0x37FF, &route, FALSE);
  }
  T_NAV_GROUP_vSwitchToBrowseMode();
  vSetRouteIndexBackupForEdit(NAV_ID_NONE);
  vSetRouteIndexBackupForDelete(NAV_ID_NONE);
  vSetNewAddedItemParentGroupID(NAV_ID_NONE);
}

void s_vOptionsEast(void) {
  switch (sWindow().eMode) {
    case MODE_BROWSE:
      T_NAV_GROUP_vSetupBrowseOptionsMenu();
      break;
    case MODE_EDIT_GROUP:
      T_NAV_GROUP_vSaveGroup();
      break;
    case MODE_EDIT_ROUTE:
    case MODE_REORDER_WAYPOINT_IN_ROUTE:
      T_NAV_GROUP_vSaveRoute();
      break;
    case MODE_MULTI_SELECT:
      T_NAV_GROUP_vSetupMultipleSelectOptionsMenu();
      break;
    case MODE_SEARCH:
      T_NAV_GROUP_vExitSearch();
      break;
    case MODE_PASTE:
      T_NAV_GROUP_vPasteSelectedItems();
      break;
    case MODE_WAYPOINTSETTINGS:
      // Returns past the shared good click below, so the right key does nothing here in this mode.
      return;
    default:
      break;
  }
  s_vGood();
}

}  // namespace

BOOLEAN T_NAV_GROUP_bLowSelectionBarHandleKeys(U32 u32Key, const CURSOR_POSITION* peCursor) {
  // Keys the bar cannot use are still reported as taken, with the bad click, so they do not go on
  // to the chart.
  if (u32Key != KEY_BIT_CURSOR || peCursor == nullptr) {
    s_vBad();
    return TRUE;
  }
  switch (*peCursor) {
    case CURSOR_NORTH:
      vSetInputState(STATE_SORTBY_MENU);
      s_vGood();
      break;
    case CURSOR_SOUTH:
      // With no rows there is nothing to highlight, so the input stays on the bar.
      if (sWindow().u16ShowItemsCount == 0) {
        s_vBad();
        break;
      }
      // Undoes the text change that s_vExit made when the user left the list: back among the
      // points, the bar no longer offers to save.
      if (sWindow().eMode == MODE_REORDER_WAYPOINT_IN_ROUTE) {
        s_vSetMessage(TEXT_INSTRUCTION, sizeof sWindow().strInstructionText, Route_Edit_Recoder_Note);
        s_vSetMessage(TEXT_LOW_BAR, sizeof sWindow().strLowSelectionBarText, Options);
      }
      vSetHighlightIndex(0);
      vSetInputState(STATE_ITEM_LIST);
      T_NAV_GROUP_vComputeChartScale();
      s_vGood();
      break;
    case CURSOR_WEST:
      // The mode is tested first so that s_bGoUp, which changes the directory, is not run while
      // points are being reordered.
      if (sWindow().eMode == MODE_REORDER_WAYPOINT_IN_ROUTE || !s_bGoUp()) {
        s_vBad();
      } else {
        s_vGood();
      }
      break;
    case CURSOR_EAST:
      s_vOptionsEast();
      break;
    default:
      break;
  }
  return TRUE;
}

namespace {

// ---- Item list ---------------------------------------------------------------------------

// The full-list index of the highlighted result follows the highlight a step at a time; it is
// taken from the highlighted row itself, so the two cannot drift apart.
void s_vSearchIndexStep(void) {
  if (sWindow().eMode != MODE_SEARCH) return;
  const U16 u16Row = sWindow().u16HighlightIndex == NAV_ID_NONE ? 0 : sWindow().u16HighlightIndex;
  // Added in 32 bits so the sum cannot wrap before it is limited to the last result. First row 10
  // with row 3 highlighted gives 13; with 12 results it becomes 11. An empty result list gives 0,
  // which avoids computing 0 - 1.
  const U32 u32Index = static_cast<U32>(sWindow().u16FirstShowItemIndexInList) + u16Row;
  vSetHighlightSearchResultIndex(sWindow().u16SearchResultListCount == 0 ? 0 : static_cast<U16>(std::min<U32>(u32Index, sWindow().u16SearchResultListCount - 1u)));
  T_NAV_GROUP_vGetRootPath();
}

// The list index of the highlighted row.
U16 s_u16HighlightedListIndex(void) {
  // First row shown plus highlighted row: 24 and 3 give list index 27. With no highlight it is the
  // first row shown.
  return static_cast<U16>(sWindow().u16FirstShowItemIndexInList + (sWindow().u16HighlightIndex == NAV_ID_NONE ? 0 : sWindow().u16HighlightIndex));
}

void s_vListNorth(void) {
  const bool bReorder = sWindow().eMode == MODE_REORDER_WAYPOINT_IN_ROUTE;
  // The point is moved before the highlight, while the index still names its old place; the
  // highlight then follows it one row up.
  if (bReorder) T_NAV_GROUP_vRouteEditChangeWaypointOrder(s_u16HighlightedListIndex(), TRUE);
  if (sWindow().u16HighlightIndex != NAV_ID_NONE && sWindow().u16HighlightIndex > 0) {
    vSetHighlightIndex(static_cast<U16>(sWindow().u16HighlightIndex - 1));
    T_NAV_GROUP_vComputeChartScale();
  } else if (sWindow().u16FirstShowItemIndexInList > 0) {
    // At the top row the list scrolls and the highlight stays on row 0. With first row 3, row 0
    // showed item 3 and now shows item 2.
    s_vScroll(-1);
    T_NAV_GROUP_vComputeChartScale();
  } else if (!bReorder) {
    // At the very top of the list the input passes to the options bar. Reordering skips this, so
    // the point being moved keeps the highlight.
    vSetHighlightIndex(NAV_ID_NONE);
    vSetInputState(STATE_OPTIONS_MENU);
  }
  s_vSearchIndexStep();
  s_vGood();
}

void s_vListSouth(void) {
  if (sWindow().eMode == MODE_REORDER_WAYPOINT_IN_ROUTE) {
    T_NAV_GROUP_vRouteEditChangeWaypointOrder(s_u16HighlightedListIndex(), FALSE);
  }
  if (sWindow().u16HighlightIndex == NAV_ID_NONE && sWindow().u16ShowItemsCount > 0) {
    vSetHighlightIndex(0);
    T_NAV_GROUP_vComputeChartScale();
  } else if (sWindow().u16HighlightIndex != NAV_ID_NONE && sWindow().u16HighlightIndex + 1 < sWindow().u16ShowItemsCount) {
    vSetHighlightIndex(static_cast<U16>(sWindow().u16HighlightIndex + 1));
    T_NAV_GROUP_vComputeChartScale();
  } else if (sWindow().u16FirstShowItemIndexInList + sWindow().u16ShowItemsCount >= sWindow().u16ListCount) {
    // The last item is already on screen and highlighted, so the key is refused and the search
    // index is left alone.
    s_vBad();
    return;
  } else {
    s_vScroll(1);
    // Scrolling can leave fewer filled rows than before, so the highlight is pulled back to the
    // last filled one. Normally it stays: with 12 rows of 20 items and row 11 highlighted, the
    // first row goes from 0 to 1 and the highlight from item 11 to item 12.
    if (sWindow().u16HighlightIndex == NAV_ID_NONE || sWindow().u16HighlightIndex >= sWindow().u16ShowItemsCount) {
      vSetHighlightIndex(sWindow().u16ShowItemsCount > 0 ? static_cast<U16>(sWindow().u16ShowItemsCount - 1) : NAV_ID_NONE);
    }
    T_NAV_GROUP_vComputeChartScale();
  }
  s_vSearchIndexStep();
  s_vGood();
}

void s_vListWest(void) {
  if (sWindow().eMode == MODE_SEARCH || sWindow().eMode == MODE_REORDER_WAYPOINT_IN_ROUTE || !s_bGoUp()) {
    s_vBad();
    return;
  }
  T_NAV_GROUP_vComputeChartScale();
  s_vGood();
}

void s_vOpen(void) {
  T_NAV_GROUP_vOpenDirectory(0);
  s_vGood();
}

void s_vAddToEditGroup(U16 u16Id) {
  if (s_bIsMob(u16Id)) {
    s_vBad();
    return;
  }
  const BOOLEAN bAdded = T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentEditGroupID, u16Id);
  // Just links that were really new are recorded for undo. Recording a refused one would make
  // discarding the edit remove an item that was in the group beforehand.
  if (bAdded) {
    vRecordGroupEdit(u16Id);
  }
  TEXT t;
  t.msg(s_ppKind(u16Id)).sep(" ").name(u16Id).sep(" ").msg(bAdded ? Added_To_Group : Already_In_Group).sep(" ");
  t.name(sWindow().u16CurrentEditGroupID);
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(t.ac, NOTE_TICKS);
  s_vGood();
}

void s_vAddToEditRoute(U16 u16Id) {
  const ROUTE* pRoute = s_pRoute(sWindow().u16CurrentEditGroupID);
  // A route of 49 points still takes one more, so adding stops at 50. Routes, tracks and the MOB
  // waypoint cannot become points.
  if (!T_NAV_GROUP_bIsWaypointId(u16Id) || pRoute == nullptr || pRoute->nCount > 49 || s_bIsMob(u16Id)) {
    s_vBad();
    return;
  }
  TEXT t;
  t.msg(Item_Waypoint).sep(" ").name(u16Id).sep(" ");
  // The link call decides whether the point is accepted; on refusal the note says the waypoint was
  // the last one added, and the bad click sounds.
  if (T_NAV_GROUP_DATA_bRouteAddLink(sWindow().u16CurrentEditGroupID, u16Id)) {
    t.msg(Added_To_Route).sep(" ").name(sWindow().u16CurrentEditGroupID);
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(t.ac, NOTE_TICKS);
    s_vGood();
  } else {
    t.msg(Was_Last_Added).sep(" ");
    T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout(t.ac, NOTE_TICKS);
    s_vBad();
  }
}

void s_vEastBrowse(U16 u16Id) {
  if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    T_NAV_GROUP_vSetupBrowseGroupMenu();
  } else if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    // Inside a route the waypoint is one of its points, so it gets a different menu from a
    // waypoint listed in a group.
    if (T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID)) {
      T_NAV_GROUP_vSetupBrowseWaypointMenuInRoute();
    } else {
      T_NAV_GROUP_vSetupBrowseWaypointMenu();
    }
  } else if (T_NAV_GROUP_bIsRouteId(u16Id)) {
    T_NAV_GROUP_vSetupBrowseRouteMenu();
  } else if (T_NAV_GROUP_bIsOwnTrackId(u16Id)) {
    T_NAV_GROUP_vSetupBrowseTrackMenu();
  } else {
    s_vBad();
    return;
  }
  s_vGood();
}

void s_vEastEditGroup(U16 u16Id, AFTER* pAfter) {
  if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    s_vOpen();
    return;
  }
  const bool bItem = T_NAV_GROUP_bIsWaypointId(u16Id) || T_NAV_GROUP_bIsRouteId(u16Id) ||
                     T_NAV_GROUP_bIsOwnTrackId(u16Id);
  if (!bItem) {
    s_vBad();
    return;
  }
  // The same key adds or removes depending on the place. In another directory the item is added to
  // the edited group; inside the edited group it is already a member, so the user is asked about
  // removing it.
  if (sWindow().u16CurrentGroupID != sWindow().u16CurrentEditGroupID) {
    s_vAddToEditGroup(u16Id);
    return;
  }
  const char* const* ppQuestion = T_NAV_GROUP_bIsWaypointId(u16Id)  ? Delete_Waypoint_Question
                                  : T_NAV_GROUP_bIsRouteId(u16Id) ? Delete_Route_Question
                                                                    : Delete_Track_Question;
  vSetNavConfYes(T_NAV_GROUP_vRemoveItemConfirm);
  TEXT t;
  t.msg(ppQuestion);
  std::memcpy(pAfter->acQuestion, t.ac, sizeof pAfter->acQuestion);
  pAfter->bConfirm = true;
  s_vGood();
}

void s_vEastEditRoute(U16 u16Id) {
  if (T_NAV_GROUP_bIsRouteId(u16Id) || T_NAV_GROUP_bIsGroupId(u16Id)) {
    s_vOpen();
  } else if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    // In the edited route itself the key opens the menu of a point; anywhere else the waypoint is
    // added to the route. Groups and routes are opened above so the user can browse to waypoints.
    if (sWindow().u16CurrentGroupID == sWindow().u16CurrentEditGroupID) {
      T_NAV_GROUP_vSetupEditRouteMenu();
      s_vGood();
    } else {
      s_vAddToEditRoute(u16Id);
    }
  } else {
    s_vBad();
  }
}

void s_vEastMultiSelect(U16 u16Id) {
  // Icons are set on waypoints, so in this mode groups and routes open at once without the select
  // menu, and tracks are refused.
  const bool bSetIcon = sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_SETWAYPOINTICON;
  if (T_NAV_GROUP_bIsGroupId(u16Id) || T_NAV_GROUP_bIsRouteId(u16Id)) {
    if (bSetIcon) {
      s_vOpen();
    } else {
      T_NAV_GROUP_vSetupMultipleSelectBrowseMenu();
      s_vGood();
    }
    return;
  }
  if (T_NAV_GROUP_bIsOwnTrackId(u16Id) && bSetIcon) {
    s_vBad();
    return;
  }
  // These actions do not accept the MOB waypoint; in the remaining selection modes it can be
  // selected like any other.
  const bool bMobRefused = sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_SHARE ||
                           sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_LOCK ||
                           sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_SHOW ||
                           sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_HIDE ||
                           sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_DUPLICATE ||
                           sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_MOVE || bSetIcon;
  if (bMobRefused && s_bIsMob(u16Id)) {
    s_vBad();
    return;
  }
  T_NAV_GROUP_vSelectItem(0);
  s_vGood();
}

void s_vEastSearch(U16 u16Id) {
  if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    T_NAV_GROUP_vSetupSearchGroupMenu();
  } else if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    T_NAV_GROUP_vSetupSearchWaypointMenu();
  } else if (T_NAV_GROUP_bIsRouteId(u16Id)) {
    T_NAV_GROUP_vSetupSearchRouteMenu();
  } else if (T_NAV_GROUP_bIsOwnTrackId(u16Id)) {
    T_NAV_GROUP_vSetupSearchTrackMenu();
  } else {
    s_vBad();
    return;
  }
  s_vGood();
}

void s_vEastPaste(U16 u16Id) {
  const U16 u16FirstSelected = sSelection().u16Count > 0 ? sSelection().au16IDs[0] : NAV_ID_NONE;
  // The right key opens directories on the way to a destination; pasting itself is done from the
  // options bar. The first clipboard entry is not opened, so a group being moved cannot be entered
  // from its own row and pasted into itself.
  if ((T_NAV_GROUP_bIsGroupId(u16Id) && u16Id != u16FirstSelected) || T_NAV_GROUP_bIsRouteId(u16Id)) {
    s_vOpen();
  } else {
    s_vBad();
  }
}

void s_vListEast(AFTER* pAfter) {
  const U16 u16Id = u16HighlightedId();
  switch (sWindow().eMode) {
    case MODE_BROWSE:
      s_vEastBrowse(u16Id);
      break;
    case MODE_EDIT_GROUP:
      s_vEastEditGroup(u16Id, pAfter);
      break;
    case MODE_EDIT_ROUTE:
      s_vEastEditRoute(u16Id);
      break;
    case MODE_MULTI_SELECT:
      s_vEastMultiSelect(u16Id);
      break;
    case MODE_SEARCH:
      s_vEastSearch(u16Id);
      break;
    case MODE_PASTE:
      s_vEastPaste(u16Id);
      break;
    case MODE_WAYPOINTSETTINGS:
      T_NAV_GROUP_vEditWaypointSettingsDiag();
      break;
    case MODE_REORDER_WAYPOINT_IN_ROUTE:
      // Ends the moving of points and returns to editing the route, with the matching texts. The
      // new order is not saved by this key.
      s_vEditRouteTexts();
      vSetMode(MODE_EDIT_ROUTE);
      s_vGood();
      break;
    default:
      s_vBad();
      break;
  }
}

void T_NAV_GROUP_bItemListHandleKeys(CURSOR_POSITION eCursor, AFTER* pAfter) {
  switch (eCursor) {
    case CURSOR_NORTH:
      s_vListNorth();
      break;
    case CURSOR_SOUTH:
      s_vListSouth();
      break;
    case CURSOR_WEST:
      s_vListWest();
      break;
    case CURSOR_EAST:
      s_vListEast(pAfter);
      break;
    default:
      break;
  }
}

// ---- Order of handling -------------------------------------------------------------------

enum class OUTCOME { NOT_MINE, HANDLED };

// The highlighted entry of the open menu (its English label), "-" with no popup; for the
// state line of the log.
const char* s_pcOpenPopup(void) {
  if (sWindow().pPopupWindow == nullptr || !sWindow().pPopupWindow->bActive) return "-";
  // The key handler tells a menu from a form. The cast below depends on this test, because a form
  // has no menu chain to walk.
  if (sWindow().pPopupWindow->pKeyHandleFunc != T_NAV_GROUP_bMenuWindowHandleKeys) return "form";
  const GROUP_MGR_MENU_ITEM* p = reinterpret_cast<POPUP_MENU_WINDOW*>(sWindow().pPopupWindow)->pMenu;
  while (p != nullptr && p->status != GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED) {
    // An expanded entry has its highlight further down, so the walk goes into its children; other
    // entries lead to their next sibling. Running off the end gives the question mark.
    p = p->status == GROUP_MGR_MENU_ITEM_STATE_EXPANDED ? p->first_child : p->next;
  }
  return p != nullptr && p->strName != nullptr ? p->strName[0] : "?";
}

// One line per key the window took: where the input is and what is highlighted.
void s_vLogState(void) {
  // Called after the handler has released the resource, so it takes it again to read the window
  // state consistently.
  L_MUTEX_LockWait(RES_NAV_DATA);
  log_me("WPM: input %d mode %d dir 0x%04X item 0x%04X menu %s\n", static_cast<int>(sWindow().eInputState),
         static_cast<int>(sWindow().eMode), sWindow().u16CurrentGroupID, u16HighlightedId(), s_pcOpenPopup());
  L_MUTEX_Unlock(RES_NAV_DATA);
}

// Handles one key while RES_NAV_DATA is held and leaves slower work in pAfter. An open note is
// closed first, and the same key then carries on: to an active popup, next to the keys that work
// from anywhere in the window, and last to the part that has the input.
OUTCOME s_eHandleLocked(const MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  POPUP_ALARMWINDOW* pNote = T_NAV_GROUP_pGetAlarmWindow();
  if (pNote != nullptr && pNote->parent.bActive && pNote->pExitHandleFunc != nullptr) pNote->pExitHandleFunc();
  // Tested after the note, because a note can be up while the window is closed; the key then
  // closes it and still goes on to the chart.
  if (sWindow().eInputState == STATE_SLEEP) return OUTCOME::NOT_MINE;
  if (sWindow().pPopupWindow != nullptr && sWindow().pPopupWindow->bActive && sWindow().pPopupWindow->pKeyHandleFunc != nullptr) {
    // A popup that finds nothing to act on leaves the key to the window, so it never
    // reaches the chart under the window.
    if (sWindow().pPopupWindow->pKeyHandleFunc(sWindow().pPopupWindow, pKey)) return OUTCOME::HANDLED;
  }
  switch (pKey->key) {
    case KEY_BIT_EXIT:
      s_vExit(pAfter);
      return OUTCOME::HANDLED;
    case KEY_ZOOM_OUT:
      s_vZoom(-1);
      return OUTCOME::HANDLED;
    case KEY_ZOOM_IN:
      s_vZoom(1);
      return OUTCOME::HANDLED;
    case KEY_MARK:
      s_vMarkBefore();
      pAfter->bMark = true;
      return OUTCOME::HANDLED;
    case KEY_GOTO:
      if (s_bGoTo(pAfter)) return OUTCOME::HANDLED;
      // A refused GO TO falls through to the part with the input, which answers it with the bad
      // click as a key it does not use.
      break;
    default:
      break;
  }
  switch (sWindow().eInputState) {
    case STATE_OPTIONS_MENU:
      T_NAV_GROUP_bLowSelectionBarHandleKeys(pKey->key, &pKey->cursor);
      return OUTCOME::HANDLED;
    case STATE_SORTBY_MENU:
    case STATE_ITEM_LIST:
      if (pKey->key != KEY_BIT_CURSOR) {
        s_vBad();
      } else if (sWindow().eInputState == STATE_SORTBY_MENU) {
        T_NAV_GROUP_bHighSelectionBarHandleKeys(pKey->cursor);
      } else {
        T_NAV_GROUP_bItemListHandleKeys(pKey->cursor, pAfter);
      }
      return OUTCOME::HANDLED;
    default:
      return OUTCOME::NOT_MINE;
  }
}

}  // namespace

BOOLEAN T_NAV_GROUP_bHandleKeys(const MSG_KEY_CHANGE* pKey) {
  if (pKey == nullptr) return FALSE;
  // The chart's keys while the window is closed: no need to wait for the store.
  if (sWindow().eInputState == STATE_SLEEP && T_NAV_GROUP_pGetAlarmWindow() == nullptr) return FALSE;
  AFTER after;
  L_MUTEX_LockWait(RES_NAV_DATA);
  const OUTCOME eOutcome = s_eHandleLocked(pKey, &after);
  L_MUTEX_Unlock(RES_NAV_DATA);
  // Placed after the unlock and before the early return, so it runs whether or not the window took
  // the key.
  vQueueFormConfirmation();
  if (eOutcome == OUTCOME::NOT_MINE) return FALSE;

  if (after.bConfirm) {
    T_MESSAGEBOX_vSetupConfMessageWithTitle(after.acQuestion, nullptr, s_vConfYes, TRUE, 0);
  }
  if (after.bMark) {
    T_NAV_vHandleMark();
    // Marking runs without the resource; it is taken again here because listing the new waypoint
    // changes state that the view task draws.
    L_MUTEX_LockWait(RES_NAV_DATA);
    s_vMarkAfter();
    L_MUTEX_Unlock(RES_NAV_DATA);
  }
  if (after.u16GoTo != NAV_ID_NONE) {
    T_NAV_vGoToWaypoint(after.u16GoTo);
    s_vGood();
  }
  if (after.bClose) T_NAV_GROUP_vExitMainWindow();
  // Logged after the deferred steps, so the line shows the state they left behind.
  s_vLogState();
  s_vRedraw();
  return TRUE;
}
