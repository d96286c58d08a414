// Edit-route page of the navigation edit pages: a route's name and its points, built by
// moving waypoints from a list of all waypoints into the route and arranged with a small
// Up / Down / Delete menu. The page works on a copy of the route that goes back to the store
// only when saved. Keys and the setup on the navigation task, drawing on the view task, both
// under RES_NAV_EDIT; the answers of the confirmation boxes on the message-box task.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/t_nav_alarm.h"
#include "graphics/g_box.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_sort.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_messagebox.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// The drawing compares these values as ranges: the route row is marked from RTE_EDIT_WPTS_RTE to
// RTE_EDIT_MENU_DEL and the menu shown from RTE_EDIT_MENU_UP on, so these four must stay
// consecutive.
typedef enum tag_RTE_EDIT_STATE : S32 {
  RTE_EDIT_NONE = 0,
  RTE_EDIT_NAME = 1,
  RTE_EDIT_NAME_VALUE = 2,
  RTE_EDIT_WPTS = 3,
  RTE_EDIT_WPTS_ALL = 4,
  RTE_EDIT_WPTS_RTE = 5,
  RTE_EDIT_MENU_UP = 6,
  RTE_EDIT_MENU_DOWN = 7,
  RTE_EDIT_MENU_DEL = 8,
  RTE_EDIT_SAVE = 9,
} RTE_EDIT_STATE;

// The name: four 16-bit units at the offsets 0 .. 6, then the zero unit.
constexpr S32 kLastNameOffset = 6;
constexpr S32 kNameUnits = kLastNameOffset / 2 + 1;
constexpr U16 kBlank = 0x0020;
constexpr U16 kIdeographicBlank = 0x3000;
// The scrolling code writes kRows - 1 as a plain 7, and the rows are drawn 28 pixels apart in
// frames of fixed height, so a change here has to reach those places too.
constexpr S32 kRows = 8;

// nPosition and nTop belong to the list of all waypoints, nRtePosition and nRteTop to the route.
// Because they are separate, WEST in the route returns to the row last used in the other list.
struct RTE_EDIT {
  // While the name is edited this is a byte offset into sName (0, 2, 4 or 6) and not a row, so
  // s_vMove clears it when the use changes.
  S32 nPosition;
  S32 nTop;
  // Borrowed from the shared sorted list, not owned. It holds waypoint slots, the same values that
  // Route.anWaypoint stores.
  const U16* au16SortedIndexes;
  RTE_EDIT_STATE eState;
  U32 nCount;
  U32 eSortBy;
  S32 nRtePosition;
  S32 nRteTop;
  U32 nIndex;
  ROUTE Route;
  U32 nLang;
  NAV_EDIT_TRACK_FUNCTION* pSave;
  NAV_EDIT_TRACK_FUNCTION* pCancel;
  // While this is FALSE, EXIT and Save close the page through pCancel without asking or writing.
  BOOLEAN bDirty;
  // The name as units; an 8-bit stored name keeps its characters after the fourth.
  char sName[2 * kNameUnits + 2];
  BOOLEAN bNarrowName;
  char acNarrowTail[sizeof(ROUTE::sName) + 1];
};

RTE_EDIT s_RteEdit = {};

S32 s_nPoints(void) { return static_cast<S32>(s_RteEdit.Route.nCount); }

// ---- Name units ----------------------------------------------------------------------------------

U16 s_u16Unit(S32 o) {
  // The high byte comes first. The casts to U8 keep a char above 0x7F from being sign-extended
  // into the other half: 0x30 and 0xC4 give 0x30C4.
  return static_cast<U16>((static_cast<U8>(s_RteEdit.sName[o]) << 8) | static_cast<U8>(s_RteEdit.sName[o + 1]));
}

void s_vSetUnit(S32 o, U16 u) {
  s_RteEdit.sName[o] = static_cast<char>(u >> 8);
  s_RteEdit.sName[o + 1] = static_cast<char>(u & 0xFF);
}

void s_vLoadName(void) {
  // Clearing leaves a zero pair behind the fourth unit. Route must be filled before this call,
  // since the name is read from it.
  std::memset(s_RteEdit.sName, 0, sizeof s_RteEdit.sName);
  s_RteEdit.bNarrowName = NAV_EDIT_bLoadName(s_RteEdit.Route.sName, sizeof s_RteEdit.Route.sName, s_RteEdit.sName, kNameUnits,
                                         s_RteEdit.acNarrowTail);
}

// The edited units as the record's name (sizeof ROUTE::sName bytes at pc).
void s_vStoredName(char* pc) {
  NAV_EDIT_vStoreName(s_RteEdit.sName, kNameUnits, s_RteEdit.acNarrowTail, s_RteEdit.bNarrowName, pc, sizeof s_RteEdit.Route.sName);
}

// ---- Steps ------------------------------------------------------------------------------------------

void s_vMove(RTE_EDIT_STATE e) {
  // nTop needs no reset here, because the ways out of the lists to the rows around them go through
  // s_vResetLists.
  s_RteEdit.eState = e;
  s_RteEdit.nPosition = 0;
}

void s_vResetLists(RTE_EDIT_STATE e) {
  RTE_EDIT& r = s_RteEdit;
  r.nPosition = r.nTop = r.nRtePosition = r.nRteTop = 0;
  r.eState = e;
}

void s_vNameKey(CURSOR_POSITION c) {
  RTE_EDIT& r = s_RteEdit;
  const U16 u = s_u16Unit(r.nPosition);
  switch (c) {
    case CURSOR_NORTH:
      s_vSetUnit(r.nPosition, T_NAV_u16NextWCharInAlphabet(r.nLang, u));
      r.bDirty = TRUE;
      break;
    case CURSOR_SOUTH:
      s_vSetUnit(r.nPosition, T_NAV_u16PrevWCharInAlphabet(r.nLang, u));
      r.bDirty = TRUE;
      break;
    case CURSOR_EAST:
      // A unit is two bytes. From offset 6 the step gives 8, past the last unit, and the cursor
      // goes on to Save.
      r.nPosition += 2;
      if (r.nPosition > kLastNameOffset) {
        s_vMove(RTE_EDIT_SAVE);
      } else if (s_u16Unit(r.nPosition) == 0) {
        // Stepping onto the end of the name adds a blank that NORTH and SOUTH can then change. The
        // unit behind it is zeroed to end the name: AB gets a blank at offset 4 and 0 at offset 6.
        s_vSetUnit(r.nPosition, kBlank);
        if (r.nPosition + 2 <= kLastNameOffset) s_vSetUnit(r.nPosition + 2, 0);
      }
      break;
    default: {
      // WEST takes back a blank at the end of the name: with A, blank, 0 and the cursor at 2, the
      // unit at 2 becomes 0 again. A blank with a character behind it stays. Past the last unit, 0
      // stands for the end.
      const U16 uNext = r.nPosition + 2 <= kLastNameOffset ? s_u16Unit(r.nPosition + 2) : 0;
      // The first unit stays: a name never becomes empty here.
      if (r.nPosition > 0 && (u == kBlank || u == kIdeographicBlank) && uNext == 0) s_vSetUnit(r.nPosition, 0);
      r.nPosition -= 2;
      if (r.nPosition < 0) s_vMove(RTE_EDIT_NAME);
      break;
    }
  }
}

// East on a row of the all-waypoints list.
bool s_bAdd(void) {
  // Appends the selected waypoint. Nothing changes when the list is empty, the route is full or
  // the waypoint is already the last point; A, B, A is accepted, A, A is not.
  RTE_EDIT& r = s_RteEdit;
  if (r.nCount == 0 || r.nPosition < 0 || static_cast<U32>(r.nPosition) >= r.nCount) return false;
  const U16 s = r.au16SortedIndexes[r.nPosition];
  const S32 n = s_nPoints();
  if (n >= NAV_MAX_ROUTE_POINTS || (n > 0 && r.Route.anWaypoint[n - 1] == s)) return false;
  r.bDirty = TRUE;
  r.Route.anWaypoint[n] = s;
  r.Route.nCount = static_cast<U32>(n + 1);
  r.nRtePosition = n;
  // Keeps the new point in view: with n = 7 it is the eighth and the top stays 0; with n = 10 the
  // top is 10 + 1 - 8 = 3.
  r.nRteTop = n < 7 ? 0 : n + 1 - kRows;
  r.eState = RTE_EDIT_WPTS_RTE;
  return true;
}

void s_vPointUp(void) {
  RTE_EDIT& r = s_RteEdit;
  // The caller has checked that 0 < p < n, so p - 1 exists. The cursor travels with the point, and
  // repeated presses carry it further up.
  const S32 p = r.nRtePosition;
  std::swap(r.Route.anWaypoint[p - 1], r.Route.anWaypoint[p]);
  r.bDirty = TRUE;
  r.nRtePosition = p - 1;
  r.nRteTop = std::min(r.nRteTop, p - 1);
  // The first point has no Up item, so the highlight goes to Down, which exists because a swap
  // needs two points.
  if (r.nRtePosition == 0) r.eState = RTE_EDIT_MENU_DOWN;
}

void s_vPointDown(void) {
  RTE_EDIT& r = s_RteEdit;
  const S32 p = r.nRtePosition;
  std::swap(r.Route.anWaypoint[p], r.Route.anWaypoint[p + 1]);
  r.bDirty = TRUE;
  r.nRtePosition = p + 1;
  // The window follows by one row: with top 0 and p = 7 the point lands on 8, 0 + 7 < 8 holds, and
  // the top becomes 1.
  if (r.nRteTop + 7 < p + 1) ++r.nRteTop;
  if (r.nRtePosition == s_nPoints() - 1) r.eState = RTE_EDIT_MENU_UP;
}

void s_vPointDelete(void) {
  RTE_EDIT& r = s_RteEdit;
  const S32 p = r.nRtePosition;
  const S32 n = s_nPoints();
  for (S32 i = p; i + 1 < n; ++i) r.Route.anWaypoint[i] = r.Route.anWaypoint[i + 1];
  r.Route.nCount = static_cast<U32>(n - 1);
  r.bDirty = TRUE;
  // An empty route has no row the menu could belong to, so the cursor returns to the list of all
  // waypoints.
  if (n - 1 == 0) {
    r.eState = RTE_EDIT_WPTS_ALL;
    r.nRtePosition = r.nRteTop = 0;
    return;
  }
  // The menu stays on Delete, so another press removes the next point. n is still the old count:
  // deleting index 4 of five points gives n - 2 = 3, the new last one.
  r.nRtePosition = std::min(p, n - 2);
  r.nRteTop = std::min(r.nRteTop, r.nRtePosition);
}

void s_vClose(void) {
  // The state is reset before the callback runs, so a page that pCancel opens is not closed again
  // by this reset.
  T_NAV_EDIT_vResetState();
  if (s_RteEdit.pCancel != nullptr) s_RteEdit.pCancel(s_RteEdit.nIndex);
}

// East on Save.
void s_vSaveKey(void) {
  if (!s_RteEdit.bDirty) {
    s_vClose();
    NAV_EDIT_vClick(true);
    return;
  }
  // The page stays open in the same state, so further points can be added after the note.
  if (s_nPoints() < 2) {
    T_NAV_vSetNavUINote(Cant_Save_Incomplete_Route, nullptr, FALSE);
    NAV_EDIT_vClick(false);
    return;
  }
  // Gives the good or bad click itself, so none follows here.
  T_NAV_vERSave();
}

void s_vExit(void) {
  RTE_EDIT& r = s_RteEdit;
  // EXIT goes back one level at a time: from the menu to the route list, from a list to the
  // Waypoints row, from the name's units to the Name row. Only the three outer rows close the page
  // or ask.
  switch (r.eState) {
    case RTE_EDIT_NAME:
    case RTE_EDIT_WPTS:
    case RTE_EDIT_SAVE:
      if (!r.bDirty) {
        s_vClose();
      } else if (s_nPoints() < 2) {
        // A route with fewer than two points cannot be saved, so discarding is the only answer
        // with a callback.
        T_MESSAGEBOX_vSetupConfMessageWithTitle(Discard_Incomplete_Route[nCurrentLanguage()], nullptr, T_NAV_vERCancel,
                                                TRUE, 0);
      } else {
        T_MESSAGEBOX_vSetupConfMessageWithTitle(Save_Changes[nCurrentLanguage()], T_NAV_vERCancel, T_NAV_vERSave, TRUE,
                                                0);
      }
      NAV_EDIT_vClick(true);
      break;
    case RTE_EDIT_NAME_VALUE:
      s_vMove(RTE_EDIT_NAME);
      NAV_EDIT_vClick(true);
      break;
    case RTE_EDIT_WPTS_ALL:
    case RTE_EDIT_WPTS_RTE:
      s_vResetLists(RTE_EDIT_WPTS);
      NAV_EDIT_vClick(true);
      break;
    case RTE_EDIT_MENU_UP:
    case RTE_EDIT_MENU_DOWN:
    case RTE_EDIT_MENU_DEL:
      r.eState = RTE_EDIT_WPTS_RTE;
      NAV_EDIT_vClick(true);
      break;
    default:
      T_NAV_EDIT_vResetState();
      break;
  }
}

// One cursor event; returns the click: 1 good, 2 good on the first event only, 0 bad,
// -1 none.
int s_nCursor(CURSOR_POSITION c) {
  RTE_EDIT& r = s_RteEdit;
  const S32 n = s_nPoints();
  const S32 p = r.nRtePosition;
  switch (r.eState) {
    case RTE_EDIT_NAME:
      if (c == CURSOR_EAST) s_vMove(RTE_EDIT_NAME_VALUE);
      if (c == CURSOR_SOUTH) s_vMove(RTE_EDIT_WPTS);
      return 1;
    case RTE_EDIT_NAME_VALUE:
      s_vNameKey(c);
      return 2;
    case RTE_EDIT_WPTS:
      if (c == CURSOR_EAST) {
        // An empty route has no row to stand on, so the cursor goes straight to the waypoints that
        // can be added.
        s_vResetLists(n == 0 ? RTE_EDIT_WPTS_ALL : RTE_EDIT_WPTS_RTE);
      } else {
        s_vMove(c == CURSOR_SOUTH ? RTE_EDIT_SAVE : RTE_EDIT_NAME);
      }
      return 1;
    case RTE_EDIT_WPTS_ALL:
      switch (c) {
        case CURSOR_NORTH:
          if (r.nPosition <= 0) return 0;
          // The position moves first and the window follows: with both at 3, the position becomes
          // 2 and then the top does too.
          if (--r.nPosition < r.nTop) --r.nTop;
          return 2;
        case CURSOR_SOUTH:
          // An empty list has no row to move to.
          if (r.nCount == 0 || r.nPosition >= static_cast<S32>(r.nCount) - 1) return 0;
          if (r.nTop + 7 < ++r.nPosition) ++r.nTop;
          return 2;
        case CURSOR_EAST:
          return s_bAdd() ? 1 : 0;
        default:
          s_vResetLists(RTE_EDIT_WPTS);
          return 1;
      }
    case RTE_EDIT_WPTS_RTE:
      switch (c) {
        case CURSOR_NORTH:
          if (p <= 0) return 0;
          if (--r.nRtePosition < r.nRteTop) --r.nRteTop;
          return 2;
        case CURSOR_SOUTH:
          if (p >= n - 1) return 0;
          if (r.nRteTop + 7 < ++r.nRtePosition) ++r.nRteTop;
          return 2;
        case CURSOR_EAST:
          if (n == 0) return 0;
          // Opens the menu on its first item. Of three points, p = 0 starts on Down and p = 1 on
          // Up; a single point has Delete alone.
          r.eState = p > 0 ? RTE_EDIT_MENU_UP : p < n - 1 ? RTE_EDIT_MENU_DOWN : RTE_EDIT_MENU_DEL;
          return 1;
        default:
          r.eState = RTE_EDIT_WPTS_ALL;
          return 1;
      }
    case RTE_EDIT_MENU_UP:
      switch (c) {
        case CURSOR_NORTH:
          return 0;
        case CURSOR_EAST:
          if (p <= 0 || p >= n) return 0;
          s_vPointUp();
          return 1;
        case CURSOR_SOUTH:
          // Steps pass over items that s_vPointMenu does not draw: on the last point, SOUTH leads
          // from Up to Delete.
          r.eState = p < n - 1 ? RTE_EDIT_MENU_DOWN : RTE_EDIT_MENU_DEL;
          return 1;
        default:
          r.eState = RTE_EDIT_WPTS_RTE;
          return 1;
      }
    case RTE_EDIT_MENU_DOWN:
      switch (c) {
        case CURSOR_NORTH:
          if (p <= 0) return 0;
          r.eState = RTE_EDIT_MENU_UP;
          return 1;
        case CURSOR_EAST:
          if (p < 0 || p >= n - 1) return 0;
          s_vPointDown();
          return 1;
        case CURSOR_SOUTH:
          r.eState = RTE_EDIT_MENU_DEL;
          return 1;
        default:
          r.eState = RTE_EDIT_WPTS_RTE;
          return 1;
      }
    case RTE_EDIT_MENU_DEL:
      switch (c) {
        case CURSOR_NORTH:
          if (p < n - 1) {
            r.eState = RTE_EDIT_MENU_DOWN;
          } else if (p > 0) {
            r.eState = RTE_EDIT_MENU_UP;
          } else {
            return 0;
          }
          return 1;
        case CURSOR_EAST:
          if (n == 0) return 0;
          s_vPointDelete();
          return 1;
        case CURSOR_SOUTH:
          return 0;
        default:
          r.eState = RTE_EDIT_WPTS_RTE;
          return 1;
      }
    case RTE_EDIT_SAVE:
      if (c == CURSOR_EAST) {
        s_vSaveKey();
        // s_vSaveKey has already handled the click, and -1 keeps the key handler from adding one.
        return -1;
      }
      if (c != CURSOR_SOUTH) s_vMove(RTE_EDIT_WPTS);
      return 1;
    default:
      return -1;
  }
}

}  // namespace

// ---- Setup, keys, answers -------------------------------------------------------------------------

void T_NAV_EDIT_vEditRouteSetup(U32 nIndex, NAV_EDIT_TRACK_FUNCTION* pSave, NAV_EDIT_TRACK_FUNCTION* pCancel,
                                LANGUAGE_MESSAGE pTitle) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  RTE_EDIT& r = s_RteEdit;
  r.nPosition = 0;
  r.eState = RTE_EDIT_NAME;
  r.nTop = 0;
  // A missing sort setting counts as 0 and one above NAV_WPT_SORT_BY_WAYPOINTS is lowered to it,
  // so the sort gets no larger value.
  r.eSortBy = std::min<U32>(H_DATABASE_u32FetchOr(FCID_SNWS, 0), NAV_WPT_SORT_BY_WAYPOINTS);
  const S32 nCount = NAV_EDIT_nSortWaypoints(r.eSortBy, FALSE, TRUE);
  r.au16SortedIndexes = NAV_EDIT_pu16SortedWaypoints();
  // A negative count would become a huge number in the unsigned field and defeat the range checks.
  r.nCount = nCount > 0 ? static_cast<U32>(nCount) : 0;
  r.nRtePosition = r.nRteTop = 0;
  r.nLang = nCurrentLanguage();
  r.nIndex = nIndex;
  std::memset(&r.Route, 0, sizeof r.Route);
  // An index outside the store leaves the zeroed record, so the page opens with an empty route;
  // T_NAV_vERSave refuses such an index.
  if (nIndex < NAV_MAX_ROUTES) T_NAV_vCopyRoute(static_cast<U16>(nIndex), &r.Route);
  // This count bounds the later accesses to anWaypoint, so it is capped before anything uses it.
  if (r.Route.nCount > NAV_MAX_ROUTE_POINTS) r.Route.nCount = NAV_MAX_ROUTE_POINTS;
  s_vLoadName();
  r.bDirty = FALSE;
  r.pSave = pSave;
  r.pCancel = pCancel;
  // Comes last because the page becomes reachable for keys and drawing here; the copy, the name
  // and the callbacks must be in place.
  NAV_EDIT_vOpen(NAV_EDIT_ROUTE, pTitle);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

BOOLEAN T_NAV_vEditRouteHandleKeys(const MSG_KEY_CHANGE* pMsg) {
  if (pMsg->key == KEY_BIT_EXIT) {
    s_vExit();
    return TRUE;
  }
  if (pMsg->key != KEY_BIT_CURSOR) return FALSE;
  const CURSOR_POSITION c = pMsg->cursor;
  // With other cursor values dropped here, the default branches of the cursor handling stand for
  // WEST.
  if (c != CURSOR_NORTH && c != CURSOR_EAST && c != CURSOR_SOUTH && c != CURSOR_WEST) return TRUE;
  switch (s_nCursor(c)) {
    case 0:
      NAV_EDIT_vClick(false);
      break;
    case 1:
      NAV_EDIT_vClick(true);
      break;
    case 2:
      // Result 2 marks steps that repeat while the key is held; only the first event of the press
      // clicks.
      if (pMsg->count <= 1) NAV_EDIT_vClick(true);
      break;
    default:
      break;
  }
  return TRUE;
}

void T_NAV_vERSave(void) {
  RTE_EDIT& r = s_RteEdit;
  // Editing changes only the separate units, so they are put back into the copy before it is
  // saved.
  s_vStoredName(r.Route.sName);
  if (r.nIndex >= NAV_MAX_ROUTES || !T_NAV_bSaveRoute(static_cast<U16>(r.nIndex), &r.Route, FALSE)) {
    // After a refused save the page stays open and bDirty stays set, so the edits can be saved
    // again or discarded.
    NAV_EDIT_vClick(false);
    return;
  }
  T_NAV_EDIT_vResetState();
  if (r.pSave != nullptr) r.pSave(r.nIndex);
  NAV_EDIT_vClick(true);
}

void T_NAV_vERCancel(void) {
  s_vClose();
  NAV_EDIT_vClick(true);
}

// ---- Drawing --------------------------------------------------------------------------------------

namespace {

void s_vWaypointName(BITMAP* pBitmap, S32 x, S32 y, U16 u16Slot) {
  // The record belongs to the waypoint store, so the caller holds RES_NAV_DATA while the name is
  // copied. A slot without a record leaves its row blank.
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Slot);
  if (p == nullptr) return;
  // Two spare zero bytes end the name in both string forms, even when it fills the field.
  char acName[sizeof p->sName + 2] = {};
  std::memcpy(acName, p->sName, sizeof p->sName);
  POINT pt{x, y};
  T_NAV_EDIT_vRenderWyptRteTrkName(pBitmap, Color(131), &pt, Bold17(), acName);
}

void s_vFrame(BITMAP* pBitmap, S32 x, S32 y, S32 w, S32 h) {
  RoundedOutline(pBitmap, 131, x, y, w, h, 4);
  RoundedOutline(pBitmap, 131, x + 1, y + 1, w - 2, h - 2, 2);
}

void s_vPointMenu(BITMAP* pBitmap) {
  const RTE_EDIT& r = s_RteEdit;
  const S32 n = s_nPoints();
  const S32 p = r.nRtePosition;
  const S32 wD = Width(Bold14(), NAV_EDIT_pcText(Delete_Item, r.nLang));
  const S32 M = wD + 24;
  struct Item {
    LANGUAGE_MESSAGE pText;
    RTE_EDIT_STATE e;
  };
  Item aItems[3];
  int nItems = 0;
  // These tests must match those in s_nCursor, or the highlight could stand on an item that is not
  // drawn.
  if (p > 0) aItems[nItems++] = {Up_Item, RTE_EDIT_MENU_UP};
  if (p < n - 1) aItems[nItems++] = {Down_Item, RTE_EDIT_MENU_DOWN};
  aItems[nItems++] = {Delete_Item, RTE_EDIT_MENU_DEL};
  const S32 H = 28 * nItems + 3;
  const S32 W = pBitmap->pixels_wide;
  // 706 + M equals wD + 730, the right edge. If that does not fit, the menu ends at the bitmap's
  // edge: with W = 800, wD = 40 gives 706, and wD = 80 gives 800 - 104 = 696.
  const S32 x0 = wD + 730 < W ? 706 : W - M;
  // Centres the menu on the selected row, within 90 to 324. Three items give H = 87: at row 0, 301
  // - 43 = 258 is lowered to 237; at row 7, 301 - 196 - 43 = 62 is raised to 90.
  const S32 o = std::clamp(301 - 28 * (p - r.nRteTop) - H / 2, 90, 324 - H);
  RoundedOutline(pBitmap, 128, x0, o, M, H, 3);
  RoundedFill(pBitmap, 129, x0 + 2, o + 2, wD + 20, H - 4, 2);
  for (int i = 0; i < nItems; ++i) {
    // y grows upwards, so the first item lies highest: with H = 87 the three are at o + 58, o + 30
    // and o + 2.
    const S32 v = o + H - 29 - 28 * i;
    if (r.eState == aItems[i].e) {
      Fill(pBitmap, 128, x0 + 2, v, wD + 20, 27);
      U_MENU_vDrawArrowRight(pBitmap, x0 + wD + 7, v + 2, 23, 131);
    }
    Text(pBitmap, 131, x0 + 5, v + 3, Bold14(), NAV_EDIT_pcText(aItems[i].pText, r.nLang));
    if (aItems[i].e != RTE_EDIT_MENU_DEL) Line(pBitmap, 131, x0 + 2, v - 1, x0 + wD + 22, v - 1);
  }
  RoundedOutline(pBitmap, 131, x0 + 1, o + 1, wD + 22, H - 2, 2);
}

}  // namespace

void T_NAV_vEditRouteRender(BITMAP* pBitmap) {
  const RTE_EDIT& r = s_RteEdit;
  const RTE_EDIT_STATE e = r.eState;
  Fill(pBitmap, 129, 160, 3, 640, 480);
  RoundedOutline(pBitmap, 131, 160, 430, 640, 50, 5);
  RoundedOutline(pBitmap, 131, 161, 431, 638, 48, 3);
  RoundedFill(pBitmap, 128, 162, 432, 636, 46, 3);
  const char* pcTitle = NAV_EDIT_pcText(NAV_EDIT_pTitle(), r.nLang);
  Text(pBitmap, 131, 160 + (640 - Width(Bold17(), pcTitle)) / 2, 450, Bold17(), pcTitle);

  // Name.
  const char* pcName = NAV_EDIT_pcText(Name, r.nLang);
  const S32 wName = Width(Bold17(), pcName);
  if (e == RTE_EDIT_NAME) {
    RoundedOutline(pBitmap, 131, 170, 384, wName + 9, 33, 3);
    RoundedFill(pBitmap, 128, 171, 385, wName + 7, 31, 3);
  }
  Text(pBitmap, 131, 175, 389, Bold17(), pcName);
  const S32 xe = 175 + wName;
  if (e == RTE_EDIT_NAME_VALUE) {
    // Subtracting xe from the width fixes the right edge at 794, whatever the width of the label
    // in the page's language.
    RoundedFill(pBitmap, 128, xe + 16, 385, 778 - xe, 31, 3);
    S32 x = xe + 20;
    // Each unit is drawn as a string of its own, because the selected one gets a box and 6 pixels
    // more than its width. The first zero unit ends the name.
    for (S32 o = 0; o <= kLastNameOffset && s_u16Unit(o) != 0; o += 2) {
      char ac[4] = {};
      if (U_WSTRING_bIsUnicodeLanguage()) {
        std::memcpy(ac, r.sName + o, 2);
      } else {
        ac[0] = static_cast<char>(s_u16Unit(o) & 0xFF);
      }
      const S32 cw = Width(Bold17(), ac);
      if (o == r.nPosition) {
        const POINT pt{x, 386};
        G_BOX_vDraw(pBitmap, Color(130), &pt, static_cast<U32>(cw + 5), 29);
        Text(pBitmap, 131, x + 3, 389, Bold17(), ac);
        x += cw + 6;
      } else {
        Text(pBitmap, 131, x, 389, Bold17(), ac);
        x += cw;
      }
    }
  } else {
    RoundedOutline(pBitmap, 130, xe + 15, 384, 780 - xe, 33, 3);
    char acName[sizeof r.Route.sName + 2] = {};
    // Converted just as for saving, so the field shows what would be stored, including kept
    // characters behind a full four units.
    s_vStoredName(acName);
    POINT pt{xe + 20, 389};
    T_NAV_EDIT_vRenderWyptRteTrkName(pBitmap, Color(131), &pt, Bold17(), acName);
  }

  // Waypoints area.
  s_vFrame(pBitmap, 160, 78, 638, 288);
  const char* pcWpts = NAV_EDIT_pcText(Waypoints, r.nLang);
  const S32 wW = Width(Bold17(), pcWpts);
  if (e == RTE_EDIT_WPTS) {
    RoundedOutline(pBitmap, 131, 170, 349, wW + 31, 33, 3);
    RoundedFill(pBitmap, 128, 171, 350, wW + 29, 31, 3);
    U_MENU_vDrawArrowRight(pBitmap, wW + 178, 354, 23, 131);
  } else {
    Fill(pBitmap, 129, 174, 353, wW + 1, 25);
  }
  Text(pBitmap, 131, 175, 354, Bold17(), pcWpts);

  // Held while the rows read waypoint records, and released before the point menu, which needs
  // only the page's own state.
  L_MUTEX_LockWait(RES_NAV_DATA);
  s_vFrame(pBitmap, 174, 88, 248, 238);
  s_vFrame(pBitmap, 464, 88, 248, 238);
  const char* pcAll = NAV_EDIT_pcText(All_Waypoints_Heading, r.nLang);
  Text(pBitmap, 131, 420 - Width(Bold14(), pcAll), 328, Bold14(), pcAll);
  const char* pcIn = NAV_EDIT_pcText(In_Route, r.nLang);
  Text(pBitmap, 131, 710 - Width(Bold14(), pcIn), 328, Bold14(), pcIn);
  for (S32 i = 0; i < kRows; ++i) {
    const S32 k = r.nTop + i;
    // The test for a negative k comes first, since the cast would turn -1 into a huge index.
    if (k < 0 || static_cast<U32>(k) >= r.nCount) break;
    const S32 y = 290 - 28 * i;
    if (e == RTE_EDIT_WPTS_ALL && k == r.nPosition) {
      RoundedOutline(pBitmap, 130, 177, y - 3, 242, 29, 2);
      RoundedFill(pBitmap, 128, 178, y - 2, 240, 27, 2);
      U_MENU_vDrawArrowRight(pBitmap, 427, y, 23, 131);
    }
    s_vWaypointName(pBitmap, 180, y, r.au16SortedIndexes[k]);
  }
  // The row stays marked while the menu is open, which shows the point that its items act on.
  const bool bRouteSelected = e >= RTE_EDIT_WPTS_RTE && e <= RTE_EDIT_MENU_DEL;
  for (S32 i = 0; i < kRows; ++i) {
    const S32 k = r.nRteTop + i;
    if (k < 0 || k >= s_nPoints()) break;
    const S32 y = 290 - 28 * i;
    if (bRouteSelected && k == r.nRtePosition) {
      RoundedOutline(pBitmap, 130, 467, y - 3, 242, 29, 2);
      RoundedFill(pBitmap, 128, 468, y - 2, 240, 27, 2);
      U_MENU_vDrawArrowRight(pBitmap, 468, y, 23, 131);
    }
    s_vWaypointName(pBitmap, 470, y, r.Route.anWaypoint[k]);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
  if (e >= RTE_EDIT_MENU_UP && e <= RTE_EDIT_MENU_DEL) s_vPointMenu(pBitmap);

  // Save.
  const char* pcSave = NAV_EDIT_pcText(Save, r.nLang);
  const S32 wS = Width(Bold17(), pcSave);
  if (e == RTE_EDIT_SAVE) {
    RoundedFill(pBitmap, 128, 170, 5, wS + 21, 31, 3);
    U_MENU_vDrawArrowRight(pBitmap, wS + 177, 9, 23, 131);
  }
  RoundedOutline(pBitmap, e == RTE_EDIT_SAVE ? 131 : 130, 170, 4, wS + 23, 33, 3);
  Text(pBitmap, 131, 175, 9, Bold17(), pcSave);
}
