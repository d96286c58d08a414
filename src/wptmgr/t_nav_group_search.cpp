// Waypoint manager search: gathers every item of the group tree that meets one criterion
// (name, date, distance from the boat, icon or icon category) into a result list that the
// window shows in search mode, with "Jump To" and "Delete" on a result. Runs on the
// navigation task under RES_NAV_DATA; the deletion runs from a confirmation box's "Yes"
// (message-box task), which takes RES_NAV_DATA for it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info_format.h"
#include "ui/t_messagebox.h"
#include "util/language.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Runs parallel to the window's result list: au16ParentID[n] and au16GrandParentID[n] are the
// container of result n and that container's parent, while au16ShowParentID follows the shown
// rows. Code that adds, moves or removes a result has to change them together. For a route point
// the container is the route.
SEARCH_STATE s_sSearch;

// The default category and numbers out of range count as holding no icon here;
// T_NAV_GROUP_vComparionData lets the default category match everything before it asks.
bool s_bInCategory(U32 u32Category, U8 u8Icon) {
  if (u32Category == ICONCATEGORY_DEFAULT || u32Category >= ICONCATEGORY_COUNT) return false;
  const void* const* pList = s_apIconCategoryLists[u32Category];
  for (U16 i = 0; i < s_au16IconCategoryCounts[u32Category]; ++i) {
    if (u16IconOf(pList[i]) == u8Icon) return true;
  }
  return false;
}

// The walk of one search: groups already walked (a group that holds an ancestor, or one
// linked in two places, is walked once).
std::vector<bool> s_abWalked;

bool s_bListFull(void) { return sWindow().u16ListCount >= NAV_GROUP_LIST_MAX; }

// All three ids are stored under the same index n before the counts grow. A waypoint that lies in
// a group and in a route is recorded for each place, with different containers.
void s_vRecord(U16 u16Item, U16 u16Container, U16 u16ContainerParent) {
  if (s_bListFull()) return;
  const U16 n = sWindow().u16ListCount;
  vSetListItem(n, u16Item);
  s_sSearch.au16ParentID[n] = u16Container;
  s_sSearch.au16GrandParentID[n] = u16ContainerParent;
  vSetListCount(static_cast<U16>(sWindow().u16ListCount + 1));
  vSetSearchResultCount(static_cast<U16>(sWindow().u16SearchResultListCount + 1));
}

// The boat's position, when it is known.
struct BOAT {
  POINT pt;
  POSITION pos;
};
BOAT s_sBoat(void) {
  BOAT boat = {};
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  // Both halves are needed; if either cannot be fetched, point and position stay zero.
  if (H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, nullptr, nullptr)) {
    boat.pt = {s32Lon, s32Lat};
    nv_MeterToDegr(&boat.pt, &boat.pos);
  }
  return boat;
}
// Taken once at the start of a search, so each item is measured from the same spot even if the
// boat moves meanwhile.
BOAT s_Boat = {};

// Boat-to-point distance in nautical miles: the bounds are nautical miles too.
double s_dMilesFromBoat(const POINT& pt) {
  double dBearing = 0.0;
  nv_RouteAngle(&s_Boat.pt, &pt, &dBearing);
  POSITION pos = {};
  nv_MeterToDegr(&pt, &pos);
  double dMiles = 0.0;
  nv_CalcDistance(&s_Boat.pos, &pos, dBearing, &dMiles);
  return dMiles;
}

void s_vName(SEARCHBYMODE* pCandidate, const char* pcName, size_t nBytes) {
  std::memset(pCandidate->sName, 0, sizeof pCandidate->sName);
  // Stopping two bytes short of the zeroed field leaves a terminator for 8-bit and 16-bit names.
  std::memcpy(pCandidate->sName, pcName, std::min(nBytes, sizeof pCandidate->sName - 2));
}

void s_vDate(SEARCHBYMODE* pCandidate, U32 u32Time, SEARCHBY_MENU_MODE eKind) {
  std::memset(pCandidate->sDateTime, 0, sizeof pCandidate->sDateTime);
  // Formatted only for the one kind that compares it.
  if (eKind != SEARCHBY_DATE || u32Time == 0) return;
  char acTime[64] = {};
  char acDate[20] = {};
  T_INFO_vFormatTime(static_cast<S32>(u32Time), FALSE, TRUE, acTime, acDate, nullptr);
  std::memcpy(pCandidate->sDateTime, acDate, std::min(sizeof acDate, sizeof pCandidate->sDateTime - 2));
}

// A waypoint as a candidate; false when it has no record.
bool s_bWaypointCandidate(U16 u16Id, SEARCHBY_MENU_MODE eKind, SEARCHBYMODE* pCandidate) {
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
  if (p == nullptr || p->u8Status == WPT_STATUS_FREE || p->u8Status >= WPT_STATUS_GROUP_HEADER) return false;
  *pCandidate = {};
  if (eKind == SEARCHBY_DISTANCE) {
    pCandidate->fDistance = s_dMilesFromBoat(p->pt);
  } else {
    s_vName(pCandidate, p->sName, sizeof p->sName);
    pCandidate->u8Icon = p->u8Icon;
    s_vDate(pCandidate, p->u32DateTime, eKind);
  }
  return true;
}

// The route points of a route found in the group.
void s_vRoutePoints(const ROUTE* pRoute, U16 u16Route, U16 u16Group, SEARCHBY_MENU_MODE eKind) {
  const U32 u32Count = std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS);
  for (U32 i = 0; i < u32Count && !s_bListFull(); ++i) {
    const U16 u16Point = pRoute->anWaypoint[i];
    if (!T_NAV_GROUP_bIsWaypointId(u16Point)) continue;
    SEARCHBYMODE cand;
    if (!s_bWaypointCandidate(u16Point, eKind, &cand)) continue;
    // Points are recorded with the route as container and the group as its parent; "Jump To" needs
    // that pair to open the route and rebuild the path to it.
    if (T_NAV_GROUP_vComparionData(&cand, eKind)) s_vRecord(u16Point, u16Route, u16Group);
  }
}

// Copies the first shown rows of the results.
void s_vShowFirstPage(void) {
  vSetHighlightIndex(0);
  vSetFirstShowItemIndex(0);
  vClearShowItems();
  // The smallest of three limits: 20 results in a window of 8 rows show 8, as long as the row
  // arrays have room for them.
  vSetShowItemsCount(std::min<U16>({sWindow().u16ListCount, sWindow().u16MaxShowItems, NAV_GROUP_SHOW_ROWS_MAX}));
  for (U16 i = 0; i < sWindow().u16ShowItemsCount; ++i) {
    vSetShowItem(i, sWindow().au16ListIDs[i]);
    s_sSearch.au16ShowParentID[i] = s_sSearch.au16ParentID[i];
  }
}

void s_vSetText(WINDOW_TEXT eText, size_t nBytes, const char* const* ppMessage) {
  char ac[sizeof sWindow().strInstructionText] = {};
  U_WSTRING_vw_strncpy(ac, pcText(ppMessage), static_cast<U32>(nBytes - 2), U_WSTRING_bIsUnicodeLanguage());
  vSetWindowText(eText, ac, nBytes);
}

// A blank as the last character unit of a text: the 8-bit blank, or in a wide text the
// blank U+0020 and the ideographic blank U+3000.
bool s_bBlankAt(const char* pc, size_t nUnit, bool bWide) {
  if (!bWide) return pc[nUnit] == ' ';
  // Wide characters are stored high byte first, so the bytes 30 00 read as U+3000.
  const U16 u = static_cast<U16>((static_cast<U8>(pc[2 * nUnit]) << 8) | static_cast<U8>(pc[2 * nUnit + 1]));
  return u == 0x0020 || u == 0x3000;
}

// Removes trailing blanks down to nKeep characters.
void s_vTrimTrailing(char* pc, size_t nKeep) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // The length function returns bytes, hence the division for wide text. With nKeep 0 "REEF  "
  // becomes "REEF", and a text of blanks becomes empty, which as a name key matches each item.
  size_t nUnits = U_WSTRING_u32w_strlen(pc, bWide ? TRUE : FALSE) / (bWide ? 2 : 1);
  while (nUnits > nKeep && s_bBlankAt(pc, nUnits - 1, bWide)) {
    --nUnits;
    if (bWide) {
      pc[2 * nUnits] = 0;
      pc[2 * nUnits + 1] = 0;
    } else {
      pc[nUnits] = 0;
    }
  }
}

// Case-blind substring test of 8-bit text: the key's first character in either case, the
// rest equal but for bit 0x20.
bool s_bContainsNarrow(const char* pcText, const char* pcKey) {
  const size_t nKey = std::strlen(pcKey);
  if (nKey == 0) return true;
  const char cUpper = static_cast<char>(std::toupper(static_cast<unsigned char>(pcKey[0])));
  const char cLower = static_cast<char>(std::tolower(static_cast<unsigned char>(pcKey[0])));
  for (const char* p = pcText; *p != 0; ++p) {
    if (*p != cUpper && *p != cLower) continue;
    // Letters of either case count as equal: 'B' ^ 'b' is 0x20, which the mask clears to 0. The
    // test of p[i] for 0 has to come first, since a blank in the key differs from the terminator
    // by just that bit and the comparison would run past the end of the text.
    size_t i = 1;
    while (i < nKey && p[i] != 0 && ((static_cast<U8>(p[i]) ^ static_cast<U8>(pcKey[i])) & ~0x20) == 0) ++i;
    if (i == nKey) return true;
  }
  return false;
}

U16 s_u16Unit(const char* pc, size_t i) {
  return static_cast<U16>((static_cast<U8>(pc[2 * i]) << 8) | static_cast<U8>(pc[2 * i + 1]));
}
// 'A' (0x41) folds to 0x61. A character from 256 up, such as a Korean syllable, comes back
// unchanged, which also keeps tolower within the range it accepts.
U16 s_u16Fold(U16 u) { return u < 256 ? static_cast<U16>(std::tolower(u)) : u; }

// The same on 16-bit characters: those below 256 compare lower-cased, others as they are.
bool s_bContainsWide(const char* pcText, size_t nTextBytes, const char* pcKey) {
  const size_t nKey = U_WSTRING_u32w_strlen(pcKey, TRUE) / 2;
  // The name may fill its field without a terminator, so the count stops at the first zero unit or
  // at the last whole pair of bytes.
  size_t nText = 0;
  while (2 * nText + 1 < nTextBytes && s_u16Unit(pcText, nText) != 0) ++nText;
  // Written as a sum because nText - nKey would wrap when the key is longer than the text.
  for (size_t s = 0; s + nKey <= nText; ++s) {
    size_t i = 0;
    while (i < nKey && s_u16Fold(s_u16Unit(pcText, s + i)) == s_u16Fold(s_u16Unit(pcKey, i))) ++i;
    if (i == nKey) return true;
  }
  return false;
}

// Results are kept as ids, so a record may be gone by the time one is used. The id's range picks
// the table to ask; an id of another kind counts as missing.
bool s_bRecordExists(U16 u16Id) {
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
    return p != nullptr && p->u8Status != WPT_STATUS_FREE && p->u8Status < WPT_STATUS_GROUP_HEADER;
  }
  if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
    return p != nullptr && p->header.u8Status == WPT_STATUS_GROUP_HEADER;
  }
  if (T_NAV_GROUP_bIsRouteId(u16Id)) return T_NAV_pGetRoute(u16Id & 0x37FF) != nullptr;
  if (T_NAV_GROUP_bIsOwnTrackId(u16Id)) return T_NAV_pGetTrackHeader(u16Id & 0x3F) != nullptr;
  return false;
}

// Clears the containers of the results and forgets them.
void s_vForgetResults(U16 u16Count) {
  const U16 n = std::min<U16>(u16Count, NAV_GROUP_LIST_MAX);
  std::fill(s_sSearch.au16ParentID.begin(), s_sSearch.au16ParentID.begin() + n, NAV_ID_NONE);
  std::fill(s_sSearch.au16ShowParentID.begin(), s_sSearch.au16ShowParentID.begin() + n, NAV_ID_NONE);
  vSetSearchResultCount(0);
  vSetHighlightSearchResultIndex(0);
}

// The message box takes functions without a parameter, so these two forward to handlers that take
// one.
void s_vConfYes(void) { T_NAV_GROUP_vNavConfYes(0); }
void s_vConfNo(void) { T_NAV_GROUP_vNavConfNo(0); }

}  // namespace

// Turns a position in the default category's list, which is what the icon form delivers, into the
// icon number that items are compared by. A position past the end gives 0.
U16 T_NAV_GROUP_u16SearchIconAt(U32 u32Position) {
  if (u32Position >= s_au16IconCategoryCounts[ICONCATEGORY_DEFAULT]) return 0;
  return u16IconOf(s_apIconCategoryLists[ICONCATEGORY_DEFAULT][u32Position]);
}

// The first category that lists the icon wins, searched upward from ICONCATEGORY_ENVIRONMENT; an
// icon found in none falls back to the default category.
U32 T_NAV_GROUP_u32SearchIconCategory(U8 u8Icon) {
  for (U32 c = ICONCATEGORY_ENVIRONMENT; c < ICONCATEGORY_COUNT; ++c) {
    if (s_bInCategory(c, u8Icon)) return c;
  }
  return ICONCATEGORY_DEFAULT;
}

// Turns the form's texts into the record's fields for one kind and returns TRUE in each case, also
// for a null record or a bad date.
BOOLEAN T_NAV_GROUP_bTakeSearchInput(SEARCHBYMODE* pRecord, SEARCHBY_MENU_MODE eKind, const char* pcText0,
                                     const char* pcText1, U32 u32Value) {
  if (pRecord == nullptr) return TRUE;
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  switch (eKind) {
    case SEARCHBY_NAME: {
      char acName[sizeof pRecord->sName] = {};
      if (pcText0 != nullptr) U_WSTRING_vw_strncpy(acName, pcText0, sizeof acName - 2, bWide);
      s_vTrimTrailing(acName, 0);
      std::memcpy(pRecord->sName, acName, sizeof acName);
      break;
    }
    case SEARCHBY_DATE: {
      std::memset(pRecord->sDateTime, 0, sizeof pRecord->sDateTime);
      if (pcText0 != nullptr) U_WSTRING_vUnicode2Ascii(pRecord->sDateTime, pcText0, 12, FALSE);
      U32 u32Format = 0;
      // Only the month-first format, value 0 as in T_NAV_GROUP_vSearchByDate, is checked.
      if (H_DATABASE_bFetchU32(FCID_SIDF, &u32Format, nullptr, nullptr) && u32Format == 0) {
        int nMonth = 0, nDay = 0, nYear = 0;
        bool bGood = std::sscanf(pRecord->sDateTime, "%d/%d/%d", &nMonth, &nDay, &nYear) == 3;
        if (bGood) {
          static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
          // Years have two digits: 02/29/24 falls in 2024, a leap year, and passes with 28 + 1
          // days; 02/29/23 does not pass.
          const int nFullYear = 2000 + nYear;
          const bool bLeap = (nFullYear % 4 == 0 && nFullYear % 100 != 0) || nFullYear % 400 == 0;
          // The month test stands before DAYS[nMonth - 1], so that a month of 0 or 13 does not
          // index outside the table.
          bGood = nMonth >= 1 && nMonth <= 12 && nDay >= 1 &&
                  nDay <= DAYS[nMonth - 1] + (nMonth == 2 && bLeap ? 1 : 0);
        }
        // A bad date only sounds the refused click: the search runs with the text as typed.
        if (!bGood) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      }
      break;
    }
    case SEARCHBY_DISTANCE: {
      char acMin[32] = {};
      char acMax[32] = {};
      if (pcText0 != nullptr) U_WSTRING_vUnicode2Ascii(acMin, pcText0, sizeof acMin, FALSE);
      if (pcText1 != nullptr) U_WSTRING_vUnicode2Ascii(acMax, pcText1, sizeof acMax, FALSE);
      // Bounds are stored in nautical miles like the measured distance: 10 statute miles become
      // 8.68976 and 10 kilometres 5.39957. If the unit cannot be read, the input counts as
      // nautical miles.
      double dFactor = 1.0;
      U32 u32Unit = 0;
      if (H_DATABASE_bFetchU32(FCID_SUDS, &u32Unit, nullptr, nullptr)) {
        if (u32Unit == U_STAT_MILES) dFactor = 0.868976;
        if (u32Unit == U_KM) dFactor = 0.539957;
      }
      // strtol stops at the blanks that pad the row, reads whole units only and gives 0 for an
      // empty text.
      pRecord->fDistanceMin = static_cast<float>(static_cast<double>(std::strtol(acMin, nullptr, 10)) * dFactor);
      pRecord->fDistanceMax = static_cast<float>(static_cast<double>(std::strtol(acMax, nullptr, 10)) * dFactor);
      log_me("[%d]%s: fDistanceMin(nm) %f, fDistanceMax(nm) %f\n", __LINE__, __func__, pRecord->fDistanceMin,
             pRecord->fDistanceMax);
      break;
    }
    case SEARCHBY_ICON:
      // Still a position in the icon list here; T_NAV_GROUP_vSearchData converts it.
      pRecord->u8Icon = static_cast<U8>(u32Value);
      break;
    case SEARCHBY_ICON_CATEGORY:
      pRecord->u8IconCategory = static_cast<U8>(u32Value);
      // T_NAV_GROUP_vComparionData matches against this copy, not against the record's
      // u8IconCategory.
      s_sSearch.u32IconCategory = u32Value;
      break;
  }
  return TRUE;
}

// Takes over the criterion, empties the old results, walks the tree from the root and shows the
// first page. A null pData leaves the criterion of the last search in force.
void T_NAV_GROUP_vSearchData(void* pData, U16 u16Kind) {
  const SEARCHBYMODE* pRecord = static_cast<const SEARCHBYMODE*>(pData);
  const auto eKind = static_cast<SEARCHBY_MENU_MODE>(u16Kind);
  if (pRecord != nullptr) {
    const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
    switch (eKind) {
      case SEARCHBY_NAME:
        std::memset(s_sSearch.sCriteria.sName, 0, sizeof s_sSearch.sCriteria.sName);
        U_WSTRING_vAscii2Unicode(s_sSearch.sCriteria.sName, pRecord->sName, sizeof s_sSearch.sCriteria.sName - 2, bWide);
        break;
      case SEARCHBY_DATE:
        std::memset(s_sSearch.sCriteria.sDateTime, 0, sizeof s_sSearch.sCriteria.sDateTime);
        U_WSTRING_vAscii2Unicode(s_sSearch.sCriteria.sDateTime, pRecord->sDateTime, sizeof s_sSearch.sCriteria.sDateTime - 2,
                                 FALSE);
        break;
      case SEARCHBY_DISTANCE:
        s_sSearch.sCriteria.fDistanceMin = pRecord->fDistanceMin;
        s_sSearch.sCriteria.fDistanceMax = pRecord->fDistanceMax;
        break;
      case SEARCHBY_ICON:
        s_sSearch.sCriteria.u8Icon = static_cast<U8>(T_NAV_GROUP_u16SearchIconAt(pRecord->u8Icon));
        break;
      case SEARCHBY_ICON_CATEGORY:
        s_sSearch.sCriteria.u8IconCategory = pRecord->u8IconCategory;
        break;
    }
  }
  // s_vRecord appends at the list count, so it has to be 0 before the walk.
  vSetListCount(0);
  vSetSearchResultCount(0);
  vClearListIDs();
  vClearShowItems();
  vSetShowItemsCount(0);
  s_Boat = s_sBoat();
  s_abWalked.assign(0x4000, false);
  // Items directly in the root get the root as container and NAV_ID_NONE as its parent.
  T_NAV_GROUP_vRecursionGetData(T_NAV_GROUP_DATA_nGetRootGroup(), NAV_ID_NONE, eKind);
  s_abWalked.clear();
  s_abWalked.shrink_to_fit();
  s_vShowFirstPage();
  vSetHighlightSearchResultIndex(0);
  s_vSetText(TEXT_LOW_BAR, sizeof sWindow().strLowSelectionBarText, Done);
  s_vSetText(TEXT_INSTRUCTION, sizeof sWindow().strInstructionText, Search_Results);
  vSetHighlightIndex(0);
  vSetMode(MODE_SEARCH);
  vSetInputState(STATE_ITEM_LIST);
  T_NAV_GROUP_vGetRootPath();
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_NAV_GROUP_vRecursionGetData(U16 u16Group, U16 u16Parent, SEARCHBY_MENU_MODE eKind) {
  if (!T_NAV_GROUP_bIsGroupId(u16Group)) return;
  if (s_abWalked.size() < 0x4000) s_abWalked.assign(0x4000, false);
  if (s_abWalked[u16Group & 0x3FFF]) return;
  // Set before the children are visited, so a group that contains itself, directly or further
  // down, ends the recursion.
  s_abWalked[u16Group & 0x3FFF] = true;
  const GROUP_SLOT* pHeader = T_NAV_pGetGroupSlot(u16Group);
  if (pHeader == nullptr || pHeader->header.u16FirstBodyIndex == NAV_ID_NONE) return;
  // The callback returns false to end the walk of the chain once the list is full, and true to go
  // on with the next body. A group is recorded before its contents, so it stands above what it
  // holds.
  u16WalkBodyChain(pHeader->header.u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
    for (U16 u16Item : body.u16Item) {
      if (s_bListFull()) return false;
      if (u16Item == NAV_ID_NONE) continue;
      SEARCHBYMODE cand = {};
      if (T_NAV_GROUP_bIsGroupId(u16Item)) {
        const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Item);
        if (p == nullptr || p->header.u8Status != WPT_STATUS_GROUP_HEADER) continue;
        // A group has no position, so a distance search does not test it but still descends into
        // it.
        if (eKind != SEARCHBY_DISTANCE) {
          s_vName(&cand, p->header.sName, sizeof p->header.sName);
          // The fixed icon lets a group take part in icon and category searches without an icon of
          // its own.
          cand.u8Icon = SEARCH_ICON_GROUP;
          s_vDate(&cand, p->header.u32DateTime, eKind);
          if (T_NAV_GROUP_vComparionData(&cand, eKind)) s_vRecord(u16Item, u16Group, u16Parent);
        }
        T_NAV_GROUP_vRecursionGetData(u16Item, u16Group, eKind);
      } else if (T_NAV_GROUP_bIsWaypointId(u16Item)) {
        if (s_bWaypointCandidate(u16Item, eKind, &cand) && T_NAV_GROUP_vComparionData(&cand, eKind)) {
          s_vRecord(u16Item, u16Group, u16Parent);
        }
      } else if (T_NAV_GROUP_bIsRouteId(u16Item)) {
        const ROUTE* p = T_NAV_pGetRoute(u16Item & 0x37FF);
        if (p == nullptr) continue;
        // The route itself has no single position and is left out of icon searches too; its points
        // are still tested below.
        if (eKind != SEARCHBY_DISTANCE && eKind != SEARCHBY_ICON) {
          s_vName(&cand, p->sName, sizeof p->sName);
          cand.u8Icon = SEARCH_ICON_ROUTE;
          s_vDate(&cand, p->u32DateTime, eKind);
          if (T_NAV_GROUP_vComparionData(&cand, eKind)) s_vRecord(u16Item, u16Group, u16Parent);
        }
        // Route points take part with their real distance from the boat.
        s_vRoutePoints(p, u16Item, u16Group, eKind);
      } else if (T_NAV_GROUP_bIsOwnTrackId(u16Item)) {
        if (eKind != SEARCHBY_NAME && eKind != SEARCHBY_DATE && eKind != SEARCHBY_ICON_CATEGORY) continue;
        const TRACK_HEADER* p = T_NAV_pGetTrackHeader(u16Item & 0x3F);
        if (p == nullptr) continue;
        s_vName(&cand, p->sName, sizeof p->sName);
        cand.u8Icon = SEARCH_ICON_TRACK;
        s_vDate(&cand, p->u32DateTime, eKind);
        if (T_NAV_GROUP_vComparionData(&cand, eKind)) s_vRecord(u16Item, u16Group, u16Parent);
      }
    }
    return true;
  });
}

BOOLEAN T_NAV_GROUP_vComparionData(const SEARCHBYMODE* pCandidate, SEARCHBY_MENU_MODE eKind) {
  if (pCandidate == nullptr) return FALSE;
  switch (eKind) {
    case SEARCHBY_NAME: {
      const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
      const U32 u32Key = U_WSTRING_u32w_strlen(s_sSearch.sCriteria.sName, bWide ? TRUE : FALSE);
      // Lengths are bytes. An empty key matches each item, and so does one above 12; the form's
      // own keys stay below that, with 11 narrow characters or 5 wide ones in 10 bytes.
      if (u32Key == 0 || u32Key > 12) return TRUE;
      if (bWide) return s_bContainsWide(pCandidate->sName, sizeof pCandidate->sName, s_sSearch.sCriteria.sName);
      char acName[sizeof pCandidate->sName + 1] = {};
      std::memcpy(acName, pCandidate->sName, sizeof pCandidate->sName);
      return s_bContainsNarrow(acName, s_sSearch.sCriteria.sName) ? TRUE : FALSE;
    }
    case SEARCHBY_DATE:
      return U_WSTRING_s32w_strncmp(pCandidate->sDateTime, s_sSearch.sCriteria.sDateTime, 0) == 0 ? TRUE : FALSE;
    case SEARCHBY_DISTANCE: {
      const double d = pCandidate->fDistance;
      // An upper bound not above the lower one means no upper bound: 5 and 0 find everything from
      // 5 miles on, and the preset 0 and 0 finds waypoints whatever their distance.
      if (s_sSearch.sCriteria.fDistanceMax > s_sSearch.sCriteria.fDistanceMin) {
        return d >= s_sSearch.sCriteria.fDistanceMin && d <= s_sSearch.sCriteria.fDistanceMax ? TRUE : FALSE;
      }
      return d >= s_sSearch.sCriteria.fDistanceMin ? TRUE : FALSE;
    }
    case SEARCHBY_ICON:
      return pCandidate->u8Icon == s_sSearch.sCriteria.u8Icon ? TRUE : FALSE;
    case SEARCHBY_ICON_CATEGORY:
      if (s_sSearch.u32IconCategory == ICONCATEGORY_DEFAULT) return TRUE;
      return s_bInCategory(s_sSearch.u32IconCategory, pCandidate->u8Icon) ? TRUE : FALSE;
  }
  return FALSE;
}

void T_NAV_GROUP_vSearchJumpTo(U32) {
  const U16 u16Index = sWindow().u16HighLightSearchResultListIndex;
  // Set first, because for a route point the recorded grandparent is the group that holds the
  // route, and the path below is built from u16CurrentGroupID in that case.
  if (u16Index < sWindow().u16ListCount) vSetCurrentGroupID(s_sSearch.au16GrandParentID[u16Index]);
  const U16 u16Result = u16HighlightedId();
  const U16 u16Container =
      sWindow().u16HighlightIndex < NAV_GROUP_SHOW_ROWS_MAX ? s_sSearch.au16ShowParentID[sWindow().u16HighlightIndex] : NAV_ID_NONE;
  if (s_bRecordExists(u16Result) && (T_NAV_GROUP_bIsGroupId(u16Container) || T_NAV_GROUP_bIsRouteId(u16Container))) {
    // The breadcrumb's depth follows the container's place in the tree.
    const U16 u16Group = T_NAV_GROUP_bIsRouteId(u16Container) ? sWindow().u16CurrentGroupID : u16Container;
    T_NAV_GROUP_vGenerateGroupPath(u16Group);
    if (T_NAV_GROUP_bIsRouteId(u16Container) && sWindow().u16CurrentGroupPathDepth < NAV_GROUP_PATH_DEPTH) {
      // The path is generated for the group, so an opened route counts as one level more, unless
      // the path is already at its full depth.
      vSetGroupPathDepth(static_cast<U16>(sWindow().u16CurrentGroupPathDepth + 1));
    }
    T_NAV_GROUP_bEnterDirectory(u16Container, u16Result);
  }
  // Browsing resumes even if the result no longer exists. The results are forgotten only after the
  // container has been read from them.
  T_NAV_GROUP_vSwitchToBrowseMode();
  vSetInputState(STATE_ITEM_LIST);
  s_vForgetResults(sWindow().u16SearchResultListCount);
  s_sSearch.eKind = SEARCHBY_NAME;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_NAV_GROUP_vSearchDeleteEX(U32) {
  // The handlers are registered before the box opens, so an answer finds the function to run.
  vSetNavConfYes(T_NAV_GROUP_vSearchDelete);
  vSetNavConfNo(nullptr);
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pcText(Are_you_sure_to_delete), s_vConfNo, s_vConfYes, TRUE, 0);
}

void T_NAV_GROUP_vSearchDelete(void) {
  const U16 u16Index = sWindow().u16HighLightSearchResultListIndex;
  const U16 u16Result = u16HighlightedId();
  const U16 u16Container =
      sWindow().u16HighlightIndex < NAV_GROUP_SHOW_ROWS_MAX ? s_sSearch.au16ShowParentID[sWindow().u16HighlightIndex] : NAV_ID_NONE;
  if (s_bRecordExists(u16Result)) {
    // A waypoint found in a group is refused while the current route uses it. Found as a point of
    // a route, the same waypoint passes, because the container it is then unlinked from is the
    // route itself.
    const bool bInGroup = u16Index < sWindow().u16ListCount && !T_NAV_GROUP_bIsRouteId(s_sSearch.au16ParentID[u16Index]);
    if (T_NAV_GROUP_bIsWaypointId(u16Result) && bInGroup &&
        T_NAV_bWaypointUsedInRoute(u16Result, T_NAV_pGetCurrentRoute())) {
      T_NAV_vSetNavUIError(Cannot_delete_used_waypoint);
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    } else {
      T_NAV_GROUP_DATA_bRemoveLink(u16Container, u16Result);
      log_me("WPM: search result 0x%04X unlinked from 0x%04X\n", u16Result, u16Container);
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    }
  }
  // The entry leaves the results whatever happened to the item.
  if (u16Index < sWindow().u16ListCount) {
    const U16 n = sWindow().u16ListCount;
    // The three lists shift down together. Removing index 1 of 4 moves entries 2 and 3 to 1 and 2,
    // and slot 3 is cleared afterwards.
    for (U16 i = u16Index; i + 1 < n; ++i) {
      vSetListItem(i, sWindow().au16ListIDs[i + 1]);
      s_sSearch.au16ParentID[i] = s_sSearch.au16ParentID[i + 1];
      s_sSearch.au16GrandParentID[i] = s_sSearch.au16GrandParentID[i + 1];
    }
    vSetListItem(n - 1, NAV_ID_NONE);
    s_sSearch.au16ParentID[n - 1] = NAV_ID_NONE;
    s_sSearch.au16GrandParentID[n - 1] = NAV_ID_NONE;
    vSetListCount(static_cast<U16>(sWindow().u16ListCount - 1));
    if (sWindow().u16SearchResultListCount > 0) vSetSearchResultCount(static_cast<U16>(sWindow().u16SearchResultListCount - 1));
  }
  vSetHighlightSearchResultIndex(0);
  s_vShowFirstPage();
  T_NAV_GROUP_vGetRootPath();
  T_NAV_vActivateUpdateHideStatus();
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_NAV_GROUP_vExitSearch(void) {
  T_NAV_GROUP_vSwitchToBrowseMode();
  vSetInputState(STATE_ITEM_LIST);
  // Entry 0, the root's, stays; T_NAV_GROUP_vGetRootPath may have filled the deeper ones for a
  // result.
  for (U16 i = 1; i < NAV_GROUP_PATH_DEPTH; ++i) vClearPathEntry(i);
  s_vForgetResults(sWindow().u16ListCount);
  vSetGroupPathDepth(1);
  T_NAV_GROUP_bEnterGroup(T_NAV_GROUP_DATA_nGetRootGroup(), NAV_ID_NONE);
  s_sSearch.eKind = SEARCHBY_NAME;
}

void T_NAV_GROUP_vGetRootPath(void) {
  vSetGroupPathDepth(0);
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  const U16 u16Id = u16HighlightedId();
  const U16 u16Container =
      sWindow().u16HighlightIndex < NAV_GROUP_SHOW_ROWS_MAX ? s_sSearch.au16ShowParentID[sWindow().u16HighlightIndex] : NAV_ID_NONE;
  char acNames[NAV_GROUP_PATH_DEPTH][NAV_GROUP_PATH_BYTES] = {};
  U16 u16Names = 0;
  U16 u16Start = NAV_ID_NONE;
  if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
    if (p == nullptr) return;
    // The group's header names its own parent, so the recorded container is not needed.
    u16Start = p->header.u16ParentIndex;
  } else if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    if (!s_bRecordExists(u16Id)) return;
    u16Start = u16Container;
    if (T_NAV_GROUP_bIsRouteId(u16Start) && u16Start != u16Root) {
      // Names are gathered from the item upward. A route is not a group and cannot be walked, so
      // its name is taken first and the walk goes on from the group that holds it.
      std::memcpy(acNames[u16Names++], sItemName(u16Start).ac, NAV_GROUP_PATH_BYTES);
      const U16 u16Index = sWindow().u16HighLightSearchResultListIndex;
      u16Start = u16Index < NAV_GROUP_LIST_MAX ? s_sSearch.au16GrandParentID[u16Index] : NAV_ID_NONE;
    }
  } else if (T_NAV_GROUP_bIsRouteId(u16Id) || T_NAV_GROUP_bIsOwnTrackId(u16Id)) {
    u16Start = u16Container;
  } else {
    for (U16 i = 1; i < NAV_GROUP_PATH_DEPTH; ++i) vClearPathEntry(i);
    return;
  }
  // Upward to the root; a parent chain that loops, or leaves the groups, ends the path.
  std::vector<bool> abMet(0x4000, false);
  U16 u16Group = u16Start;
  // One entry is kept free for the root, hence the limit of NAV_GROUP_PATH_DEPTH - 1 names.
  while (u16Group != u16Root && T_NAV_GROUP_bIsGroupId(u16Group) && !abMet[u16Group & 0x3FFF] &&
         u16Names < NAV_GROUP_PATH_DEPTH - 1) {
    abMet[u16Group & 0x3FFF] = true;
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Group);
    if (p == nullptr || p->header.u8Status != WPT_STATUS_GROUP_HEADER) break;
    std::memcpy(acNames[u16Names++], p->header.sName, sizeof p->header.sName);
    u16Group = p->header.u16ParentIndex;
  }
  // The order is reversed here: for an item in group B inside group A under the root the names are
  // B, A; entry 1 gets A, entry 2 gets B, and the depth becomes 3.
  for (U16 i = 0; i < u16Names; ++i) vSetPathEntry(i + 1, acNames[u16Names - 1 - i], NAV_GROUP_PATH_BYTES);
  for (U16 i = u16Names + 1; i < NAV_GROUP_PATH_DEPTH; ++i) vClearPathEntry(i);
  vSetGroupPathDepth(static_cast<U16>(u16Names + 1));
}

// ---- The five forms ----------------------------------------------------------------------

namespace {

// One form serves all five kinds, one at a time. The edit fields point into acText0 and acText1,
// so these must live as long as the form is open. Four fields are enough for two criteria, "Enter"
// and the empty row at the end.
struct SEARCH_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[4];
  char acText0[32];
  char acText1[32];
};
SEARCH_FORM s_SearchForm = {};
SEARCHBYMODE namedata = {};
SEARCHBYMODE datedata = {};
SEARCHBYMODE distancedata = {};
SEARCHBYMODE icondata = {};
SEARCHBYMODE categorydata = {};

bool s_bWideForm(void) { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// A text of the language's kind into a row's buffer.
void s_vRowText(char* pcDest, size_t nBytes, const char* pcAscii) {
  std::memset(pcDest, 0, nBytes);
  U_WSTRING_vAscii2Unicode(pcDest, pcAscii, static_cast<U32>(nBytes - 2), s_bWideForm() ? TRUE : FALSE);
}

// Only the pointers are stored, so the value buffer and the mask must outlast the open form.
EDIT_FIELD s_Row(LANGUAGE_MESSAGE name, GROUP_MGR_EDIT_TYPE type, U16 u16Len, char* pcValue, const char* pcMask) {
  EDIT_FIELD f = {};
  f.name = name;
  f.type = type;
  f.string_len = u16Len;
  f.value_string = pcValue;
  f.candidate_mask = pcMask;
  return f;
}

// The window with the criterion rows and "Enter", opened for the kind.
void s_vOpen(SEARCHBY_MENU_MODE eKind, LANGUAGE_MESSAGE title, SEARCHBYMODE* pRecord, int nRows) {
  SEARCH_FORM& g = s_SearchForm;
  // The caller has filled the rows before this one; "Enter" goes behind them and the zeroed row
  // after it ends the list.
  g.fields[nRows] = {};
  g.fields[nRows].name = Enter;
  g.fields[nRows].type = EDIT_TYPE_SAVE;
  g.fields[nRows + 1] = {};
  vResetFormCursors(g.fields);
  POPUP_EDIT_WINDOW& w = g.form;
  w = {};
  w.pEditFields = g.fields;
  w.parent.strTitle = title;
  vCentreWindow(&w.parent, 410, eKind == SEARCHBY_DISTANCE ? 202 : 148);
  w.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  w.pUpdateDataFunc = T_NAV_GROUP_bUpdateSearch;
  w.pSaveFunc = T_NAV_GROUP_vSearchData;
  w.pData = pRecord;
  // T_NAV_GROUP_vSearchData expects the kind as its second argument; u32Index carries it there.
  w.u32Index = static_cast<U16>(eKind);
  // T_NAV_GROUP_bUpdateSearch reads the kind from here, so it is set before the form opens.
  s_sSearch.eKind = eKind;
  vOpenForm(&w);
}

// 'SWDI' when it is valid.
bool s_bDefaultIcon(U8* pu8Icon) {
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE;
  // A value above 255 is refused, because the cast to U8 would turn 256 into 0.
  if (!H_DATABASE_bFetchU32(FCID_SWDI, &u32Icon, &bValid, nullptr) || !bValid || u32Icon > 255) return false;
  *pu8Icon = static_cast<U8>(u32Icon);
  return true;
}

}  // namespace

void T_NAV_GROUP_vSearchByName(U32) {
  SEARCH_FORM& g = s_SearchForm;
  std::memset(g.acText0, 0, sizeof g.acText0);
  const LANGUAGE lang = nCurrentLanguage();
  if (!s_bWideForm()) {
    g.fields[0] = s_Row(Name, EDIT_TYPE_CHAR, 11, g.acText0, "CCCCCCCCCCC");
  } else if (lang == LANGUAGE_KOREAN || lang == LANGUAGE_CHINESE_SIMPLIFIED || lang == LANGUAGE_CHINESE_TRADITIONAL) {
    g.fields[0] = s_Row(Name, EDIT_TYPE_MIXED_CHAR, 5, g.acText0, "MUUUUU");
  } else {
    g.fields[0] = s_Row(Name, EDIT_TYPE_CHAR_U, 5, g.acText0, "UUUUU");
  }
  s_vOpen(SEARCHBY_NAME, Search_By_Name, &namedata, 1);
}

void T_NAV_GROUP_vSearchByDate(U32) {
  SEARCH_FORM& g = s_SearchForm;
  char acTime[64] = {};
  char acDate[20] = {};
  T_INFO_vFormatTimeAscii(static_cast<S32>(H_DATABASE_u32FetchOr(FCID_IDTM, 0)), FALSE, TRUE, acTime, acDate, nullptr,
                          FALSE);
  s_vRowText(g.acText0, sizeof g.acText0, acDate);
  LANGUAGE_MESSAGE label = Date;
  switch (H_DATABASE_u32FetchOr(FCID_SIDF, 0)) {
    case 0:
      label = Date_MMDDYY;
      break;
    case 1:
      label = Date_DDMMYY;
      break;
    case 2:
      label = Date_YYMMDD;
      break;
    default:
      break;
  }
  // The length is measured on the 8-bit text: in a widened row the first byte is 0 and strlen
  // would return 0.
  g.fields[0] = s_Row(label, EDIT_TYPE_CHAR, static_cast<U16>(std::strlen(acDate)), g.acText0, "99 99 99");
  s_vOpen(SEARCHBY_DATE, Search_By_Date, &datedata, 1);
}

void T_NAV_GROUP_vSearchByDistance(U32) {
  SEARCH_FORM& g = s_SearchForm;
  s_vRowText(g.acText0, sizeof g.acText0, "0       ");
  s_vRowText(g.acText1, sizeof g.acText1, "0       ");
  LANGUAGE_MESSAGE min = Dist_Min_nm;
  LANGUAGE_MESSAGE max = Dist_Max_nm;
  // A missing unit counts as nautical miles, as in T_NAV_GROUP_bTakeSearchInput, so label and
  // conversion agree.
  const U32 u32Unit = H_DATABASE_u32FetchOr(FCID_SUDS, U_NAUT_MILES);
  if (u32Unit == U_STAT_MILES) {
    min = Dist_Min_sm;
    max = Dist_Max_sm;
  } else if (u32Unit == U_KM) {
    min = Dist_Min_km;
    max = Dist_Max_km;
  }
  g.fields[0] = s_Row(min, EDIT_TYPE_CHAR, 8, g.acText0, "00000000");
  g.fields[1] = s_Row(max, EDIT_TYPE_CHAR, 8, g.acText1, "00000000");
  g.fields[0].left_part_percent = 55;
  g.fields[1].left_part_percent = 55;
  s_vOpen(SEARCHBY_DISTANCE, Search_By_Distance, &distancedata, 2);
}

void T_NAV_GROUP_vSearchByIcon(U32) {
  SEARCH_FORM& g = s_SearchForm;
  U8 u8Icon = 0;
  if (!s_bDefaultIcon(&u8Icon)) u8Icon = H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE) ? 82 : 0;
  std::memset(g.acText0, 0, sizeof g.acText0);
  // For an icon row the first byte of the buffer is a number, not a character;
  // T_NAV_GROUP_bUpdateSearch reads it back as a U8.
  g.acText0[0] = static_cast<char>(u8Icon);
  g.fields[0] = s_Row(Item_Icon, EDIT_TYPE_ICON, 1, g.acText0, "I");
  s_vOpen(SEARCHBY_ICON, Search_By_Icon, &icondata, 1);
}

void T_NAV_GROUP_vSearchByIconCategory(U32) {
  SEARCH_FORM& g = s_SearchForm;
  U8 u8Icon = 0;
  std::memset(g.acText0, 0, sizeof g.acText0);
  // Starts at the category of the default icon or, without a valid one, at the category last used,
  // capped at ICONCATEGORY_ICE.
  g.acText0[0] = static_cast<char>(s_bDefaultIcon(&u8Icon) ? T_NAV_GROUP_u32SearchIconCategory(u8Icon)
                                                           : std::min<U32>(s_sSearch.u32IconCategory, ICONCATEGORY_ICE));
  g.fields[0] = s_Row(Category, EDIT_TYPE_STRING_LIST, 1, g.acText0, "L");
  g.fields[0].pDisplayList = s_StringListIconCategory;
  g.fields[0].nDisplayList = ICONCATEGORY_COUNT;
  s_vOpen(SEARCHBY_ICON_CATEGORY, Search_By_Icon_Category, &categorydata, 1);
}

BOOLEAN T_NAV_GROUP_bUpdateSearch(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pEditFields == nullptr) return TRUE;
  const EDIT_FIELD* f = pForm->pEditFields;
  // Only the distance form has a second criterion row; in the others f[1] is the "Enter" row,
  // which has no text buffer.
  const char* pcText1 = s_sSearch.eKind == SEARCHBY_DISTANCE ? f[1].value_string : nullptr;
  return T_NAV_GROUP_bTakeSearchInput(static_cast<SEARCHBYMODE*>(pForm->pData), s_sSearch.eKind, f[0].value_string,
                                      pcText1, static_cast<U8>(f[0].value_string[0]));
}

// ---- State --------------------------------------------------------------------------------

const SEARCH_STATE& nav_group::sSearchState(void) { return s_sSearch; }

void nav_group::vResetSearchState(void) { s_sSearch = SEARCH_STATE{}; }

// Moves one category at a time whatever the size of nStep, and stops at either end instead of
// wrapping around.
void nav_group::vStepSearchIconCategory(int nStep) {
  if (nStep > 0 && s_sSearch.u32IconCategory < ICONCATEGORY_ICE) ++s_sSearch.u32IconCategory;
  if (nStep < 0 && s_sSearch.u32IconCategory > ICONCATEGORY_DEFAULT) --s_sSearch.u32IconCategory;
}

void nav_group::vFillShowSearchParents(U16 u16First, U16 u16Shown, U16 u16Rows) {
  // Rows past the shown ones get NAV_ID_NONE: with first 3, 4 shown and 6 rows, rows 0 to 3 take
  // the containers of results 3 to 6, and rows 4 and 5 are emptied.
  for (U16 r = 0; r < u16Rows; ++r) {
    s_sSearch.au16ShowParentID[r] = r < u16Shown ? s_sSearch.au16ParentID[u16First + r] : NAV_ID_NONE;
  }
}
