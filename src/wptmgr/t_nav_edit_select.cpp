// The pick lists of the navigation edit pages: the select-waypoint page (cursor-to) and the
// select-point page (go-to: waypoints, route starts and route ends), both sorted by the
// choice 'SNWS' that the angler changes on the list's first row, with a details panel of the
// selected entry; and the point page's action fly-out, which no opener enters. Keys and
// setups on the navigation task, drawing on the view task, both under RES_NAV_EDIT.
#include <algorithm>
#include <cstring>

#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/nv_math.h"
#include "nav/t_nav_twr.h"
#include "nav/u_datum.h"
#include "nav/u_nav_format.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "ui/t_menu.h"
#include "ui/t_menudraw.h"
#include "ui/t_menunav.h"
#include "ui/t_messagebox.h"
#include "ui/u_menu.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// The select-waypoint page (state 5).
struct WPT_SEL {
  S32 nPosition;  // -1 the sort row, else the index into the sorted list
  S32 nTop;       // list index of the top row shown (-1: the sort row)
  // Points at the shared sorted array and is not owned here. Entries 0 to nCount - 1 are waypoint
  // slots, not positions in the store's own order.
  const U16* au16SortedIndexes;
  U32 nCount;
  U32 eSortBy;  // NAV_WPT_SORT_ORDER
  U32 eSortByLakeList;
  // Read when the page opens, so a changed position format shows at the next opening.
  NAV_FORMAT_ENUM ePosFormat;
  U32 nLang;
  // Receives the chosen slot after the page has closed. With a null pointer a selection just
  // clicks and closes.
  NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSelect;
  // Null means that the right key selects at once; otherwise this text is asked first in a message
  // box.
  LANGUAGE_MESSAGE pConfirmation;
};

// The select-point page (state 12).
struct TWR_POINT_SEL {
  S32 nPosition;
  S32 nTop;
  // Shared array as well; an entry is copied before it is handed to an opener.
  const ST_POINT_TYPE_INDEX* atSortedList;
  U32 nCount;
  U32 eSortBy;
  U32 eSortByLakeList;
  NAV_FORMAT_ENUM ePosFormat;
  U32 nLang;
  // Unlike the waypoint page's function, this one is called before the page state is reset.
  NAV_EDIT_SELECT_POINT_FUNCTION* pSelect;
  LANGUAGE_MESSAGE pConfirmation;
  BOOLEAN bAllowFlyoutPositionMenu;
};

// The action fly-out over the point list (state 13).
struct TWR_POINT_SEL_ACTION {
  // Row of the fly-out, also passed to pSelect as the action number: 0 for GoTo_Position, 1 for
  // Stayfix.
  S32 nPosition;
  S32 nTop;
  U32 nCount;  // 3 until the fly-out is first drawn, which sets the 2 actions it has
  NAV_EDIT_POINT_ACTION_FUNCTION* pSelect;
  U32 nLang;
  LANGUAGE_MESSAGE pConfirmation;
};

// Position -1 and count 0 make the selection functions refuse an entry until a setup has filled
// the list.
WPT_SEL s_WptSel = {-1, -1, NAV_EDIT_pu16SortedWaypoints(), 0, 0, 0, F_DD_MM_MMM, 0, nullptr, nullptr};
TWR_POINT_SEL s_TwrPointSel = {-1, -1, NAV_EDIT_ptSortedPoints(), 0, 0, 0, F_DD_MM_MMM, 0, nullptr, nullptr, FALSE};
TWR_POINT_SEL_ACTION s_TwrPointSelAction = {0, 0, 3, nullptr, 0, nullptr};

// The sort choices: the waypoint list offers the first 3, the point list the first 6.
const MENU_TEXT aSortByChoices[] = {Name, Time, Distance, Waypoints, Stayfixs_, Routes, Drovels};
// Runs parallel to aSortByChoices. The sort row also uses the stored value directly as an index
// into the labels, so each value must equal its place in this table.
const U32 aSortByValues[] = {NAV_WPT_SORT_BY_NAME,      NAV_WPT_SORT_BY_TIME,     NAV_WPT_SORT_BY_DISTANCE,
                             NAV_WPT_SORT_BY_WAYPOINTS, NAV_WPT_SORT_BY_STAYFIXS, NAV_WPT_SORT_BY_ROUTES,
                             NAV_WPT_SORT_BY_DROVELS};
constexpr U32 kWaypointChoices = 3;
// Ends with Routes; Drovels has a label, so a stored choice of that kind can still be named, but
// the right key does not reach it.
constexpr U32 kPointChoices = 6;
// The sort row counts as one of these: at the top of the list it is followed by five entries, and
// after scrolling there are six entries.
constexpr S32 kRowsShown = 6;
// A waypoint name field and room for a wide terminator.
constexpr size_t kWaypointNameBytes = sizeof(WAYPOINT::sName) + 2;

// Rows of the fly-out.
const MENU_TEXT aPointActions[] = {GoTo_Position, Stayfix};

// Layout constants of both lists.
constexpr S32 kSortRowBottom = 386;
constexpr S32 kEntryRowHeight = 40;
constexpr S32 kFirstEntryBelowSort = 346;  // entry rows under the sort row
constexpr S32 kFirstEntryOnTop = 400;      // entry rows when the list is scrolled

// ---- Lists -----------------------------------------------------------------------------------

U32 s_u32StoredSort(void) { return H_DATABASE_u32FetchOr(FCID_SNWS, 0); }

// Both pages write the same database item, so a choice made on one is what the other reads at its
// next opening.
void s_vWriteSort(U32 u32Sort) {
  H_DATABASE_bUpdateEverythingU32(FCID_SNWS, u32Sort, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

NAV_FORMAT_ENUM s_ePositionFormat(void) {
  return static_cast<NAV_FORMAT_ENUM>(H_DATABASE_u32FetchOr(FCID_SIPF, F_DD_MM_MMM));
}

U32 s_u32BuildWaypoints(U32 u32Sort, BOOLEAN bIncludeNetworked) {
  const S32 nCount = NAV_EDIT_nSortWaypoints(u32Sort, TRUE, bIncludeNetworked);
  // A negative result becomes an empty list, and a count above the array size is cut to it, so the
  // count can be used as an index limit without further tests.
  return static_cast<U32>(std::clamp<S32>(nCount, 0, NAV_EDIT_MAX_LIST));
}

// The point list holds every route twice, its start and its end entry: that is what the page
// shows ("to start", "to end") and what go-to starts a route from.
U32 s_u32BuildPoints(U32 u32Sort, BOOLEAN bIncludeNetworked) {
  const S32 nCount = NAV_EDIT_nSortPoints(u32Sort, bIncludeNetworked);
  return static_cast<U32>(std::clamp<S32>(nCount, 0, NAV_EDIT_MAX_LIST));
}

void s_vAskConfirmation(LANGUAGE_MESSAGE pConfirmation, MESSAGEBOX_ACTION* pYes) {
  // Yes runs the given callback and Cancel runs T_NAV_vSWCancel, which closes the page behind the
  // box too.
  T_MESSAGEBOX_vSetupConfMessageWithTitle(NAV_EDIT_pcText(pConfirmation, nCurrentLanguage()), T_NAV_vSWCancel, pYes,
                                          TRUE, 0);
  NAV_EDIT_vClick(true);
}

// The point list's selection: open menus go, the opener hears the entry, then the page closes.
void s_vSelectPoint(void) {
  T_MENU_vRemoveMenus();
  // The sort row's -1 fails here, as does a position beyond a list that has become shorter. The
  // page closes in that case too, with just a click.
  const bool bValid = s_TwrPointSel.nPosition >= 0 && static_cast<U32>(s_TwrPointSel.nPosition) < s_TwrPointSel.nCount;
  if (s_TwrPointSel.pSelect != nullptr && bValid) {
    // The opener hears a copy: the list stays the page's.
    ST_POINT_TYPE_INDEX entry = s_TwrPointSel.atSortedList[s_TwrPointSel.nPosition];
    s_TwrPointSel.pSelect(&entry);
  } else {
    NAV_EDIT_vClick(true);
  }
  T_NAV_EDIT_vResetState();
}

// The waypoint list's selection: the page closes, then the opener hears the slot.
void s_vSelectWaypoint(void) {
  const S32 n = s_WptSel.nPosition;
  const bool bValid = n >= 0 && static_cast<U32>(n) < s_WptSel.nCount;
  // The slot is read before the reset, so nothing needs the list once the page is closed.
  const U32 u32Slot = bValid ? s_WptSel.au16SortedIndexes[n] : 0;
  T_NAV_EDIT_vResetState();
  if (s_WptSel.pSelect != nullptr && bValid) {
    // Called last, so a page that the opener sets up from here is not closed again by the reset
    // above.
    s_WptSel.pSelect(u32Slot);
  } else {
    NAV_EDIT_vClick(true);
  }
}

// ---- Drawing helpers ---------------------------------------------------------------------------

// The position and creation time of an entry (Mercator metres, seconds since 1970).
struct ENTRY_DETAILS {
  POINT pt;
  U32 u32Time;
};

// The short word that stands for a long title on the lists.
LANGUAGE_MESSAGE s_pShortTitle(LANGUAGE_MESSAGE pTitle, bool bPointList) {
  // Compares the addresses of the message tables, not their text, so a title with the same words
  // from another table is not shortened. Titles without a short form come back unchanged.
  if (pTitle == Select_Waypoint_to_Go_To) return Go_To;
  if (pTitle == Select_Waypoint_to_Target) return Target;
  if (bPointList) {
    if (pTitle == Select_Point_To_Move_Cursor_To) return Cursor_To;
    if (pTitle == Select_Point_to_GoTo) return Go_To;
  } else if (pTitle == Select_Waypoint_To_Move_Cursor_To) {
    return Cursor_To;
  }
  return pTitle;
}

// The frame, footer arrow and title of a list box B wide at x0 with lower edge y0, H high.
void s_vDrawFrame(BITMAP* pBitmap, S32 x0, S32 y0, S32 B, S32 H, bool bMoreAbove, bool bMoreBelow,
                  LANGUAGE_MESSAGE pTitle, U32 u32Lang) {
  // The title bar's rows 439 to 479 are fixed, so y0 + H must be 480 for the outline and the body
  // fill to meet it. The body then fills y0 + 1 to 439, right up to the separator line at 440.
  Outline(pBitmap, 32, x0, y0, B, H);
  Fill(pBitmap, 238, x0 + 1, y0 + 1, B - 2, H - 41);
  Fill(pBitmap, 239, x0 + 1, 441, B - 2, 38);
  Line(pBitmap, 32, x0 + 1, 440, x0 + B - 1, 440);
  Line(pBitmap, 236, x0 + 1, 439, x0 + B - 2, 439);
  if (bMoreAbove || bMoreBelow) {
    const ICON* pIcon = bMoreAbove && bMoreBelow ? &CV_Tarno_Footer_Both
                        : bMoreAbove             ? &CV_Tarno_Footer_Up
                                                 : &CV_Tarno_Footer_Down;
    // Centres the arrow, reckoned as 56 wide, in the strip that the taller box heights leave under
    // the last row.
    Icon(pBitmap, pIcon, x0 + 1 + (B - 56) / 2, y0 + 2);
  }
  Outline(pBitmap, 236, x0 + 1, 441, B - 2, 38);
  Outline(pBitmap, 239, x0 + 2, 441, B - 3, 37);
  Text(pBitmap, 35, x0 + 11, 452, Bold17(), NAV_EDIT_pcText(pTitle, u32Lang));
}

// Lower edge of the entry row of list index n.
S32 s_yEntryRow(S32 nTop, S32 n) {
  // With the sort row shown, entry 2 is at 346 - 80 = 266. Scrolled to top 3, entry 5 is two rows
  // down, at 400 - 80 = 320.
  return nTop < 0 ? kFirstEntryBelowSort - kEntryRowHeight * n : kFirstEntryOnTop - kEntryRowHeight * (n - nTop);
}

// Height and lower edge of a list box.
void s_vBoxHeight(S32 nTop, U32 nCount, bool& bMoreAbove, bool& bMoreBelow, S32& H, S32& y0) {
  bMoreAbove = nTop != -1;
  // At top -1 the last entry shown is index 4, so a sixth entry is the first to be hidden: -1 + 6
  // = 5, which is below 6.
  bMoreBelow = nTop + kRowsShown < static_cast<S32>(nCount);
  if (!bMoreAbove && !bMoreBelow) {
    // Heights follow from the lowest row. Unscrolled, the fifth entry is at 346 - 160 = 186, and
    // 295 puts the box edge at 185, just below it. With more entries 319 moves the edge to 161 and
    // leaves room for the arrow.
    H = 295;
  } else if (!bMoreAbove) {
    H = 319;
  } else {
    // Scrolled, the sixth entry is at 400 - 200 = 200 and the edge at 175, which again leaves room
    // for the arrow. A change of row height or row count has to be carried into these three
    // numbers.
    H = 305;
  }
  y0 = 480 - H;
}

void s_vDrawEntryRow(BITMAP* pBitmap, S32 x0, S32 B, S32 y, const char* pcName, bool bSelected) {
  Line(pBitmap, 236, x0 + 11, y, x0 + B - 12, y);
  Text(pBitmap, 35, x0 + 11, y + 13, Regular17(), pcName);
  if (bSelected) {
    // Arrow and bold box come after the name and the separator line, so the marking lies on top of
    // them.
    Icon(pBitmap, &CV_Tarno_Action_Arrow, x0 + B - 34, y + 4);
    const POINT pt{x0 + 1, y};
    T_NAV_EDIT_vDrawBoldBox(pBitmap, Color(241), &pt, static_cast<U32>(B - 2), kEntryRowHeight, 3);
  }
}

void s_vDrawSortRow(BITMAP* pBitmap, S32 x0, S32 B, bool bSelected, U32 eSortBy, U32 u32Choices, U32 u32Lang,
                    S32 yBoldBox) {
  Text(pBitmap, 35, x0 + 11, 418, Regular17(), NAV_EDIT_pcText(Sort_By, u32Lang));
  if (bSelected) {
    S32 S = 120;
    // The control is as wide as the widest offered label, but at least 120, plus 64. It therefore
    // keeps its width while the choice changes.
    for (U32 i = 0; i < u32Choices; ++i) S = std::max(S, Width(Bold14(), NAV_EDIT_pcText(aSortByChoices[i], nCurrentLanguage())));
    S += 64;
    M_SELECTION_BOX_PARAMETERS params{};
    params.pSelectionList = aSortByChoices;
    params.pSelectionValueArray = aSortByValues;
    params.CurSelection = static_cast<U8>(eSortBy);
    params.numberSelections = u32Choices;
    U_MENU_vDrawControlSelectionBox(pBitmap, x0 + (B - S) / 2, 390, static_cast<U8>(eSortBy), &params,
                                    static_cast<U32>(S));
  } else if (eSortBy < sizeof aSortByChoices / sizeof aSortByChoices[0]) {
    const char* pc = NAV_EDIT_pcText(aSortByChoices[eSortBy], u32Lang);
    Text(pBitmap, 35, x0 + B - Width(Bold17(), pc) - 11, 393, Bold17(), pc);
  }
  Line(pBitmap, 32, x0 + B - 2, kSortRowBottom, x0 + 1, kSortRowBottom);
  if (bSelected) {
    const POINT pt{x0 + 1, yBoldBox};
    T_NAV_EDIT_vDrawBoldBox(pBitmap, Color(241), &pt, static_cast<U32>(B - 2), 54, 3);
  }
}

// The panel under the list with the selected entry's position and creation time.
void s_vDrawDetails(BITMAP* pBitmap, S32 x0, S32 y0, S32 B, const ENTRY_DETAILS& d, NAV_FORMAT_ENUM ePosFormat,
                    U32 u32Lang) {
  // The panel hangs from the list: starting at y0 - 135 and 136 high, its top edge falls on y0,
  // the list's own lower edge.
  Outline(pBitmap, 32, x0, y0 - 135, B, 136);
  Outline(pBitmap, 236, x0 + 1, y0 - 134, B - 2, 134);
  Outline(pBitmap, 239, x0 + 2, y0 - 134, B - 3, 133);
  Fill(pBitmap, 239, x0 + 2, y0 - 133, B - 4, 132);

  POSITION pos{};
  nv_MeterToDegr(&d.pt, &pos);
  U32 u32Datum = 0;
  // Positions are converted from WGS84 to the chosen datum for display. When no datum can be read,
  // the WGS84 values are shown.
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, nullptr, nullptr)) {
    WGS84_2_Datum(pos.lat, pos.lon, &pos.lat, &pos.lon, static_cast<DATUM_PLANE>(u32Datum));
  }
  char acValue[NAV_POSITION_TEXT_BYTES] = {};
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, acValue, ePosFormat, u32Lang, IPS_SPACE);
  Text(pBitmap, 35, x0 + 11, y0 - 28, Regular17(), acValue);
  // Cleared between the two uses, so that no end of the latitude text can remain behind the
  // longitude.
  std::memset(acValue, 0, sizeof acValue);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, acValue, ePosFormat, u32Lang, IPS_SPACE);
  Text(pBitmap, 35, x0 + 11, y0 - 60, Regular17(), acValue);

  // "Created: <time> " and the date under it; the time loses its seconds when the two do not
  // fit side by side.
  char acDate[20] = {};
  char acLine[80] = {};
  for (const BOOLEAN bSeconds : {TRUE, FALSE}) {
    char acTime[64] = {};
    std::memset(acDate, 0, sizeof acDate);
    T_INFO_vFormatTime(static_cast<S32>(d.u32Time), bSeconds, TRUE, acTime, acDate, nullptr);
    std::memset(acLine, 0, sizeof acLine);
    U_WSTRING_vw_strncpy(acLine, NAV_EDIT_pcText(Created, u32Lang), sizeof acLine - 2, FALSE);
    NAV_EDIT_vCatAscii(acLine, sizeof acLine, ": ");
    NAV_EDIT_vCat(acLine, sizeof acLine, acTime);
    NAV_EDIT_vCatAscii(acLine, sizeof acLine, " ");
    // In a box 269 wide the two may take 237 together: 150 and 90 make 240, so the second pass
    // drops the seconds. The second pass's text is kept even if it is still too wide. The buffers
    // live outside the loop for this reason.
    if (Width(Regular17(), acLine) + Width(Regular17(), acDate) <= B - 32) break;
  }
  Text(pBitmap, 35, x0 + 11, y0 - 92, Regular17(), acLine);
  Text(pBitmap, 35, x0 + 11, y0 - 124, Regular17(), acDate);
}

// A waypoint's stored name, ended within its field.
void s_vWaypointName(U16 u16Slot, char (&acName)[kWaypointNameBytes]) {
  // Clearing first gives an empty name for a slot without a waypoint and keeps two zero bytes
  // behind a name that fills its field. Callers hold RES_NAV_DATA for the lookup.
  std::memset(acName, 0, sizeof acName);
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Slot);
  if (p != nullptr) std::memcpy(acName, p->sName, sizeof p->sName);
}

// A point entry's name as a row shows it, widened in a wide language.
void s_vPointName(const ST_POINT_TYPE_INDEX& e, bool bStartEnd, char* pcOut, U32 u32Size) {
  std::memset(pcOut, 0, u32Size);
  // The limit is half the buffer less 2, since widening happens in place and can double the text.
  // A buffer of 160 gives 78, which becomes 156 bytes and leaves room for a wide terminator.
  T_NAV_vGetTwrPointName(&e, pcOut, static_cast<S32>(u32Size / 2 - 2), bStartEnd);
  U_WSTRING_vReplaceNarrowWithWide(pcOut);
}

void s_vDrawPointActions(BITMAP* pBitmap, S32 x0, S32 M);

}  // namespace

// ---- Setups --------------------------------------------------------------------------------------

BOOLEAN T_NAV_EDIT_bSelectWaypointSetup(NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                        LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  // The point page can store sorts that this list lacks, so larger values are brought down to
  // NAV_WPT_SORT_BY_WAYPOINTS. From there the left and the right key both lead to the time sort.
  const U32 u32Sort = std::min<U32>(s_u32StoredSort(), NAV_WPT_SORT_BY_WAYPOINTS);
  const U32 u32Count = s_u32BuildWaypoints(u32Sort, bIncludeNetworked);
  // An empty list returns before s_WptSel is touched or a page opened. The shared sorted array has
  // been rebuilt by then all the same.
  if (u32Count == 0) {
    L_MUTEX_Unlock(RES_NAV_EDIT);
    return FALSE;
  }
  s_WptSel.eSortBy = u32Sort;
  s_WptSel.nCount = u32Count;
  s_WptSel.au16SortedIndexes = NAV_EDIT_pu16SortedWaypoints();
  s_WptSel.nPosition = -1;
  s_WptSel.nTop = -1;
  s_WptSel.ePosFormat = s_ePositionFormat();
  s_WptSel.nLang = nCurrentLanguage();
  s_WptSel.pSelect = pSelect;
  s_WptSel.pConfirmation = pConfirmation;
  // Opened after the fields are filled and still under the lock, so the drawing cannot meet a
  // half-prepared list.
  NAV_EDIT_vOpen(NAV_EDIT_SELECT_WAYPOINT, pTitle);
  L_MUTEX_Unlock(RES_NAV_EDIT);
  return TRUE;
}

BOOLEAN T_NAV_EDIT_bSelectTWRPointSetup(NAV_EDIT_SELECT_POINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                        LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked, BOOLEAN,
                                        BOOLEAN bAllowFlyoutPositionMenu) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  const U32 u32Sort = s_u32StoredSort();
  s_TwrPointSel.eSortBy = u32Sort;
  s_TwrPointSel.nCount = s_u32BuildPoints(u32Sort, bIncludeNetworked);
  s_TwrPointSel.atSortedList = NAV_EDIT_ptSortedPoints();
  s_TwrPointSel.nPosition = -1;
  s_TwrPointSel.nTop = -1;
  s_TwrPointSel.ePosFormat = s_ePositionFormat();
  s_TwrPointSel.nLang = nCurrentLanguage();
  s_TwrPointSel.pSelect = pSelect;
  s_TwrPointSel.pConfirmation = pConfirmation;
  s_TwrPointSel.bAllowFlyoutPositionMenu = bAllowFlyoutPositionMenu;
  NAV_EDIT_vOpen(NAV_EDIT_SELECT_TWR_POINT, pTitle);
  // Here the page opens even with no points, showing just the sort row. FALSE tells the caller
  // that the list is empty, not that the page stayed closed, unlike the waypoint setup.
  const BOOLEAN bAny = s_TwrPointSel.nCount != 0 ? TRUE : FALSE;
  L_MUTEX_Unlock(RES_NAV_EDIT);
  return bAny;
}

// ---- Keys --------------------------------------------------------------------------------------

BOOLEAN NAV_EDIT_bSelectWaypointKeys(const MSG_KEY_CHANGE* pKey) {
  WPT_SEL& s = s_WptSel;
  BOOLEAN bTaken = FALSE;
  // The shared list handling sees the key first; when it settles the key, its own result is
  // returned and the cursor is not looked at.
  if (NAV_EDIT_bListKeySettled(pKey, &bTaken)) return bTaken;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      // The -1 is the lowest position, which lets the selection step up from entry 0 onto the sort
      // row.
      NAV_EDIT_bStepList(&s.nPosition, &s.nTop, -1, s.nCount, kRowsShown, pKey);
      break;
    case CURSOR_EAST:
      if (s.nPosition < 0) {
        if (s.eSortBy == NAV_WPT_SORT_BY_DISTANCE) {
          NAV_EDIT_vClick(false);
          break;
        }
        // Steps name, time, distance and stops there; the choices do not wrap round.
        s.eSortBy = s.eSortBy == NAV_WPT_SORT_BY_TIME ? NAV_WPT_SORT_BY_DISTANCE : NAV_WPT_SORT_BY_TIME;
        s_vWriteSort(s.eSortBy);
        // The order changes under the list, which does no harm to the selection, as it stands on
        // the sort row. The array pointer is not fetched again, so the sort has to fill the same
        // array as at the setup.
        s.nCount = s_u32BuildWaypoints(s.eSortBy, TRUE);
        NAV_EDIT_vClick(true);
      } else if (s.pConfirmation != nullptr) {
        // The key returns at once; the choice is carried out later by the callback, which reads
        // the position from s_WptSel again.
        s_vAskConfirmation(s.pConfirmation, T_NAV_vSWSelect);
      } else {
        s_vSelectWaypoint();
      }
      break;
    case CURSOR_WEST:
      // On an entry, or with the name sort already chosen, the left key has nothing to change and
      // gives the refusal click.
      if (s.nPosition < 0 && s.eSortBy != NAV_WPT_SORT_BY_NAME) {
        s.eSortBy = s.eSortBy == NAV_WPT_SORT_BY_TIME ? NAV_WPT_SORT_BY_NAME : NAV_WPT_SORT_BY_TIME;
        s_vWriteSort(s.eSortBy);
        s.nCount = s_u32BuildWaypoints(s.eSortBy, TRUE);
        NAV_EDIT_vClick(true);
      } else {
        NAV_EDIT_vClick(false);
      }
      break;
    default:
      break;  // diagonals and the rest: consumed, nothing
  }
  return TRUE;
}

BOOLEAN NAV_EDIT_bSelectPointKeys(const MSG_KEY_CHANGE* pKey) {
  TWR_POINT_SEL& s = s_TwrPointSel;
  BOOLEAN bTaken = FALSE;
  if (NAV_EDIT_bListKeySettled(pKey, &bTaken)) return bTaken;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      NAV_EDIT_bStepList(&s.nPosition, &s.nTop, -1, s.nCount, kRowsShown, pKey);
      break;
    case CURSOR_EAST:
      if (s.nPosition < 0) {
        // Tested with >= because a stored value past Routes is possible here; it must not be
        // stepped up further.
        if (s.eSortBy >= NAV_WPT_SORT_BY_ROUTES) {
          NAV_EDIT_vClick(false);
          break;
        }
        // Incremented before the write, so the database and the rebuild below both get the new
        // choice.
        s_vWriteSort(++s.eSortBy);
        s.nCount = s_u32BuildPoints(s.eSortBy, TRUE);
        NAV_EDIT_vClick(true);
      } else if (s.pConfirmation != nullptr) {
        s_vAskConfirmation(s.pConfirmation, T_NAV_vSelectTWRPoint);
      } else {
        s_vSelectPoint();
      }
      break;
    case CURSOR_WEST:
      if (s.nPosition < 0 && s.eSortBy != NAV_WPT_SORT_BY_NAME) {
        // A stored choice beyond the offered ones steps back onto the last offered.
        s.eSortBy = std::min<U32>(s.eSortBy - 1, NAV_WPT_SORT_BY_ROUTES);
        s_vWriteSort(s.eSortBy);
        s.nCount = s_u32BuildPoints(s.eSortBy, TRUE);
        NAV_EDIT_vClick(true);
      } else {
        NAV_EDIT_vClick(false);
      }
      break;
    default:
      break;
  }
  return TRUE;
}

BOOLEAN NAV_EDIT_bPointActionKeys(const MSG_KEY_CHANGE* pKey) {
  TWR_POINT_SEL_ACTION& a = s_TwrPointSelAction;
  // Exit and left close just the fly-out and go back to the list, whereas Cancel in the
  // confirmation closes the whole page.
  if (pKey->key == KEY_BIT_EXIT || (pKey->key == KEY_BIT_CURSOR && pKey->cursor == CURSOR_WEST)) {
    T_NAV_EDIT_vResetState_PointAction();
    NAV_EDIT_vClick(true);
    return TRUE;
  }
  // Other keys are reported as not taken, so the caller can go on with them.
  if (pKey->key != KEY_BIT_CURSOR) return FALSE;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      if (a.nPosition <= a.nTop) {
        NAV_EDIT_vClick(false);
      } else {
        --a.nPosition;
        NAV_EDIT_vClick(true);
      }
      break;
    case CURSOR_SOUTH:
      if (a.nPosition >= static_cast<S32>(a.nCount) - 1) {
        NAV_EDIT_vClick(false);
      } else {
        ++a.nPosition;
        NAV_EDIT_vClick(true);
      }
      break;
    case CURSOR_EAST:
      if (a.pConfirmation != nullptr) {
        s_vAskConfirmation(a.pConfirmation, T_NAV_vSelectTWRPointAction);
      } else {
        T_NAV_vSelectTWRPointAction();
      }
      break;
    default:
      break;
  }
  return TRUE;
}

// ---- Confirmation callbacks (message-box task, no lock: see t_nav_edit.h) -----------------------

void T_NAV_vSWSelect(void) { s_vSelectWaypoint(); }

// Shared Cancel answer of both lists and of the fly-out, which all ask through s_vAskConfirmation.
void T_NAV_vSWCancel(void) {
  T_NAV_EDIT_vResetState();
  NAV_EDIT_vClick(true);
}

void T_NAV_vSelectTWRPoint(void) { s_vSelectPoint(); }

// Joins two records: the action is the fly-out's row, the entry is still the one selected in the
// point list beneath. The entry is copied before the opener gets it, and the page state is reset
// after the call.
void T_NAV_vSelectTWRPointAction(void) {
  T_MENU_vRemoveMenus();
  const S32 n = s_TwrPointSel.nPosition;
  const bool bValid = n >= 0 && static_cast<U32>(n) < s_TwrPointSel.nCount;
  if (s_TwrPointSelAction.pSelect != nullptr && bValid) {
    ST_POINT_TYPE_INDEX entry = s_TwrPointSel.atSortedList[n];
    s_TwrPointSelAction.pSelect(static_cast<U32>(s_TwrPointSelAction.nPosition), &entry);
  } else {
    NAV_EDIT_vClick(true);
  }
  T_NAV_EDIT_vResetState();
}

// ---- Drawing -------------------------------------------------------------------------------------

void T_NAV_vSelectWaypointRender(BITMAP* pBitmap) {
  const WPT_SEL& s = s_WptSel;
  const S32 XO = static_cast<S32>(T_INFO_u32XOrigin());
  L_MUTEX_LockWait(RES_NAV_DATA);
  // Top -1 with 20 entries gives 4, so the loop draws the sort row and entries 0 to 4. An empty
  // list gives -1, which still draws the sort row.
  const S32 nLast = std::min<S32>(s.nTop + kRowsShown - 1, static_cast<S32>(s.nCount) - 1);
  char acName[kWaypointNameBytes];

  S32 M = std::max<S32>(static_cast<S32>(T_MENU_u32GetMinMenuWidth()), 268);
  S32 N = 0;
  // Measures just the rows in view, so the box can change its width as the list scrolls. The 40
  // added to each name leaves room for the margin and the selection arrow.
  for (S32 n = std::max<S32>(s.nTop, 0); n <= nLast; ++n) {
    s_vWaypointName(s.au16SortedIndexes[n], acName);
    N = std::max(N, Width(Regular17(), acName) + 40);
  }
  if (M + 1 < N) M = N - 1;
  const S32 B = M + 1;
  // Centres the box in what remains of 800 pixels right of the origin: with origin 0 and M = 268
  // the half is 266 and x0 is 265.
  const S32 x0 = XO + static_cast<S32>(static_cast<U32>(800 - M - XO) / 2) - 1;
  bool bMoreAbove = false, bMoreBelow = false;
  S32 H = 0, y0 = 0;
  s_vBoxHeight(s.nTop, s.nCount, bMoreAbove, bMoreBelow, H, y0);

  s_vDrawFrame(pBitmap, x0, y0, B, H, bMoreAbove, bMoreBelow, s_pShortTitle(NAV_EDIT_pTitle(), false), s.nLang);
  for (S32 n = s.nTop; n <= nLast; ++n) {
    if (n < 0) {
      s_vDrawSortRow(pBitmap, x0, B, s.nPosition < 0, s.eSortBy, kWaypointChoices, s.nLang, 387);
      continue;
    }
    s_vWaypointName(s.au16SortedIndexes[n], acName);
    s_vDrawEntryRow(pBitmap, x0, B, s_yEntryRow(s.nTop, n), acName, n == s.nPosition);
  }
  // Drawn after the rows because the lowest row can begin on this very line: in the 295-high box
  // both are at 186.
  Line(pBitmap, 239, x0 + 1, y0 + 1, x0 + B - 2, y0 + 1);

  if (s.nPosition >= 0 && static_cast<U32>(s.nPosition) < s.nCount) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(s.au16SortedIndexes[s.nPosition]);
    // The store is asked again at each drawing; if the slot no longer gives a waypoint, the panel
    // is left out and the row's name is blank.
    if (p != nullptr) s_vDrawDetails(pBitmap, x0, y0, B, ENTRY_DETAILS{p->pt, p->u32DateTime}, s.ePosFormat, s.nLang);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
}

void T_NAV_vSelectTWRPointRender(BITMAP* pBitmap) {
  const TWR_POINT_SEL& s = s_TwrPointSel;
  const S32 XO = static_cast<S32>(T_INFO_u32XOrigin());
  // Comes before the list is drawn, so the list lies on top of the mask.
  T_MENU_vDrawMaskBackground(pBitmap);
  L_MUTEX_LockWait(RES_NAV_DATA);
  const S32 nLast = std::min<S32>(s.nTop + kRowsShown - 1, static_cast<S32>(s.nCount) - 1);
  char acName[160];

  S32 M = 267;
  S32 N = 0;
  for (S32 n = std::max<S32>(s.nTop, 0); n <= nLast; ++n) {
    // The width is measured with the words for a route start added to every name, waypoints
    // included, while the rows below let the name function add its own ending.
    s_vPointName(s.atSortedList[n], false, acName, sizeof acName);
    NAV_EDIT_vCatAscii(acName, sizeof acName, " ");
    NAV_EDIT_vCat(acName, sizeof acName, to_start[nCurrentLanguage()]);
    N = std::max(N, Width(Regular17(), acName));
  }
  if (M + 1 < N) M = N - 1;
  const S32 B = M;
  const S32 x0 = XO + static_cast<S32>(static_cast<U32>(800 - M - XO) / 2) - 1;
  bool bMoreAbove = false, bMoreBelow = false;
  S32 H = 0, y0 = 0;
  s_vBoxHeight(s.nTop, s.nCount, bMoreAbove, bMoreBelow, H, y0);

  s_vDrawFrame(pBitmap, x0, y0, B, H, bMoreAbove, bMoreBelow, s_pShortTitle(NAV_EDIT_pTitle(), true), s.nLang);
  for (S32 n = s.nTop; n <= nLast; ++n) {
    if (n < 0) {
      s_vDrawSortRow(pBitmap, x0, B, s.nPosition < 0, s.eSortBy, kPointChoices, s.nLang, 386);
      continue;
    }
    s_vPointName(s.atSortedList[n], true, acName, sizeof acName);
    s_vDrawEntryRow(pBitmap, x0, B, s_yEntryRow(s.nTop, n), acName, n == s.nPosition);
  }
  Line(pBitmap, 239, x0 + 1, y0 + 1, x0 + B - 2, y0 + 1);

  if (s.nPosition >= 0 && static_cast<U32>(s.nPosition) < s.nCount) {
    ENTRY_DETAILS d{};
    // An entry can be a waypoint or an end of a route, so time and position come from the shared
    // lookup and not from a waypoint record.
    T_NAV_vGetTwrPointDateTime(&s.atSortedList[s.nPosition], &d.u32Time, &d.pt);
    s_vDrawDetails(pBitmap, x0, y0, B, d, s.ePosFormat, s.nLang);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);

  // Last of all and after the waypoint lock is released, since the fly-out needs no names from the
  // store. It gets x0 and M to place itself at the list's right side.
  if (T_NAV_EDIT_eGetState() == NAV_EDIT_SELECT_TWR_POINT_ACTION) s_vDrawPointActions(pBitmap, x0, M);
}

namespace {

// The fly-out right of the point list, beside the selected entry.
void s_vDrawPointActions(BITMAP* pBitmap, S32 x0, S32 M) {
  TWR_POINT_SEL_ACTION& a = s_TwrPointSelAction;
  // Sets the count that the down key uses as its limit, so it has to match the number of rows in
  // aPointActions.
  a.nCount = 2;
  T_MENU_vDrawMaskBackground(pBitmap);
  S32 W = 267;
  for (const MENU_TEXT t : aPointActions) W = std::max(W, Width(Regular17(), NAV_EDIT_pcText(t, a.nLang)) + 50);
  const S32 x = x0 + M;
  // Cuts the fly-out at the right edge of the drawing area. With a width of 2 or less nothing is
  // left between the borders, and the next line gives up.
  W = std::min(W, pBitmap->s32ClipRight - x + 1);
  if (W <= 2) return;
  const S32 nRow = s_TwrPointSel.nPosition - s_TwrPointSel.nTop;
  const S32 y = s_TwrPointSel.nPosition < 7 ? 345 - 40 * nRow : 399 - 40 * (nRow + 1);
  Outline(pBitmap, 32, x, y, W, 82);
  Fill(pBitmap, 238, x + 1, y + 1, W - 2, 80);
  for (S32 i = 0; i < 2; ++i) {
    // Row 0 is the upper one, at y + 41, and row 1 is at y + 1: two rows of 40 and a border line
    // at each end make the height of 82.
    const S32 yr = y + 41 - 40 * i;
    Text(pBitmap, 35, x + 11, yr + 13, Regular17(), NAV_EDIT_pcText(aPointActions[i], a.nLang));
    if (i == a.nPosition) {
      Icon(pBitmap, &CV_Tarno_Action_Arrow, x + W - 34, yr + 4);
      const POINT pt{x + 1, yr};
      T_NAV_EDIT_vDrawBoldBox(pBitmap, Color(241), &pt, static_cast<U32>(W - 2), 40, 3);
    } else {
      Line(pBitmap, 236, x + 11, yr, x + W - 12, yr);
    }
  }
}

}  // namespace
