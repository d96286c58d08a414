// Sorted lists and counts of the navigation store, for the pick lists of the waypoint
// manager and the navigation edit pages and the PC link's counts. Runs on the caller's
// thread under RES_NAV_DATA; distances from the boat are cached per slot for one sort.
#include "nav/t_nav_twr_sort.h"

#include <cstdlib>
#include <cstring>

#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nav_twr_state.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "util/u_wstring.h"

using namespace nav_twr;

namespace {

double s_adDistance[NAV_MAX_SLOTS];  // nautical miles from the boat, -1 not computed
// The slot table read directly by the comparisons (two slots a call, thousands a sort).
const WAYPOINT* const s_pWaypoints = pWaypointTable();

constexpr size_t NAME_BYTES = sizeof(WAYPOINT::sName);
constexpr size_t ROUTE_NAME_BYTES = sizeof(ROUTE::sName);
// A display name: a widened route name and the start/end text.
constexpr S32 DISPLAY_NAME_BYTES = 128;

POINT s_ptBoatMM = {0, 0};
POSITION s_posBoat = {0, 0};

// The boat from 'ILAT'/'ILON'; position 0, 0 when either cannot be read.
void s_vReadBoat(void) {
  POINT pt = {0, 0};
  if (H_DATABASE_bFetchS32(FCID_ILON, &pt.x, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(FCID_ILAT, &pt.y, nullptr, nullptr)) {
    s_ptBoatMM = pt;
    if (!NV_bUsable(nv_MeterToDegr(&s_ptBoatMM, &s_posBoat))) s_posBoat = {0, 0};
    return;
  }
  s_ptBoatMM = {0, 0};
  s_posBoat = {0, 0};
}

void s_vResetDistances(void) {
  for (double& d : s_adDistance) d = -1.0;
  s_vReadBoat();
}

double s_dDistanceTo(const POINT& pt) {
  double dBearing = 0, dDistance = 0;
  POSITION pos = {0, 0};
  nv_RouteAngle(&s_ptBoatMM, &pt, &dBearing);
  nv_MeterToDegr(&pt, &pos);
  nv_CalcDistance(&s_posBoat, &pos, dBearing, &dDistance);
  return dDistance;
}

double s_dSlotDistance(U16 u16Slot) {
  if (u16Slot >= NAV_MAX_SLOTS) return -1.0;
  if (s_adDistance[u16Slot] < 0) s_adDistance[u16Slot] = s_dDistanceTo(rWaypoint(u16Slot).pt);
  return s_adDistance[u16Slot];
}

int s_nSign(S64 n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

U16 s_u16Slot(const void* p) { return *static_cast<const U16*>(p); }

const ST_POINT_TYPE_INDEX& s_entry(const void* p) { return *static_cast<const ST_POINT_TYPE_INDEX*>(p); }

// The route's waypoint at its start, or at its end for an end entry; 0xFFFF when none.
U16 s_u16RoutePoint(const ST_POINT_TYPE_INDEX& e) {
  if (e.nIndex >= NAV_MAX_ROUTES) return NAV_ID_NONE;
  const ROUTE& route = rRoute(e.nIndex);
  if (route.nCount == 0 || route.nCount > NAV_MAX_ROUTE_POINTS) return NAV_ID_NONE;
  const U16 u16Slot = route.anWaypoint[e.nRouteStartEnd == ROUTE_END ? route.nCount - 1 : 0];
  return u16Slot < NAV_MAX_SLOTS ? u16Slot : NAV_ID_NONE;
}

// Two entries of one route: its start sorts first. 0 when not such a pair.
int s_nSameRoute(const ST_POINT_TYPE_INDEX& a, const ST_POINT_TYPE_INDEX& b) {
  if (a.nType != POINT_TYPE_ROUTE || b.nType != POINT_TYPE_ROUTE || a.nIndex != b.nIndex) return 0;
  return a.nRouteStartEnd != ROUTE_START ? 1 : -1;
}

// The stored name field of a waypoint or route entry and the field's size; nullptr for any
// other entry.
const char* s_pcStoredName(const ST_POINT_TYPE_INDEX& e, size_t* pnField) {
  if (e.nType == POINT_TYPE_WAYPOINT && e.nIndex < NAV_MAX_SLOTS) {
    *pnField = NAME_BYTES;
    return s_pWaypoints[e.nIndex].sName;
  }
  if (e.nType == POINT_TYPE_ROUTE && e.nIndex < NAV_MAX_ROUTES) {
    *pnField = ROUTE_NAME_BYTES;
    return rRoute(e.nIndex).sName;
  }
  return nullptr;
}

// strcmp of two name fields, each ending at its first zero or at the end of the field.
int s_nCompareFields(const char* pcA, size_t nA, const char* pcB, size_t nB) {
  const size_t n = nA < nB ? nA : nB;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = static_cast<unsigned char>(pcA[i]);
    const unsigned char b = static_cast<unsigned char>(pcB[i]);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
  // The shorter field has ended: the other's name is longer unless it ends here too.
  if (nA < nB) return pcB[n] != 0 ? -1 : 0;
  if (nB < nA) return pcA[n] != 0 ? 1 : 0;
  return 0;
}

// The stored field whose bytes strcmp reads of an entry's wide display name. A name stored
// as wide text is shown as stored; any other is widened to 00 c units, so its display name
// begins with a zero byte and strcmp reads it as empty (*pnField becomes 0).
const char* s_pcWideKey(const char* pcField, size_t* pnField) {
  if (U_WSTRING_bLooksWide(pcField)) return pcField;
  *pnField = 0;
  return pcField;
}

U32 s_u32EntryTime(const ST_POINT_TYPE_INDEX& e) {
  U32 u32Time = 0;
  T_NAV_vGetTwrPointDateTime(&e, &u32Time, nullptr);
  return u32Time;
}

using COMPARE = int (*)(const void*, const void*);

COMPARE s_pfWaypointCompare(U32 u32Order) {
  if (u32Order == NAV_WPT_SORT_BY_DISTANCE) {
    s_vResetDistances();
    return T_NAV_nCompareWaypointsByDistance;
  }
  return u32Order == NAV_WPT_SORT_BY_TIME ? T_NAV_nCompareWaypointsByTime : T_NAV_nCompareWaypointsByName;
}

COMPARE s_pfPointCompare(U32 u32Order) {
  if (u32Order == NAV_WPT_SORT_BY_DISTANCE) {
    s_vResetDistances();
    return T_NAV_nCompareTwrPointsByDistance;
  }
  return u32Order == NAV_WPT_SORT_BY_TIME ? T_NAV_nCompareTwrPointsByTime : T_NAV_nCompareTwrPointsByName;
}

ST_POINT_TYPE_INDEX s_waypointEntry(U16 u16Slot) {
  ST_POINT_TYPE_INDEX e = {};
  e.nIndex = u16Slot;
  e.nType = POINT_TYPE_WAYPOINT;
  return e;
}

}  // namespace

// ---- Comparisons.

int T_NAV_nCompareWaypointsByName(const void* p1, const void* p2) {
  return std::strncmp(s_pWaypoints[s_u16Slot(p1)].sName, s_pWaypoints[s_u16Slot(p2)].sName, NAME_BYTES);
}

int T_NAV_nCompareWaypointsByTime(const void* p1, const void* p2) {
  return s_nSign(static_cast<S64>(s_pWaypoints[s_u16Slot(p2)].u32DateTime) - s_pWaypoints[s_u16Slot(p1)].u32DateTime);
}

int T_NAV_nCompareWaypointsByDistance(const void* p1, const void* p2) {
  return s_dSlotDistance(s_u16Slot(p1)) < s_dSlotDistance(s_u16Slot(p2)) ? -1 : 1;
}

int T_NAV_nCompareRouteNames(const void* p1, const void* p2) {
  return std::strncmp(rRoute(s_u16Slot(p1)).sName, rRoute(s_u16Slot(p2)).sName, ROUTE_NAME_BYTES);
}

int T_NAV_nCompareTracks(const void* p1, const void* p2) {
  // The fields need not end in a terminator: compare copies that do.
  char acA[ROUTE_NAME_BYTES + 2] = {};
  char acB[ROUTE_NAME_BYTES + 2] = {};
  std::memcpy(acA, rTrackHeader(s_u16Slot(p1)).sName, ROUTE_NAME_BYTES);
  std::memcpy(acB, rTrackHeader(s_u16Slot(p2)).sName, ROUTE_NAME_BYTES);
  return U_WSTRING_s32w_strncmp(acA, acB, 0);
}

int T_NAV_nCompareTwrPointsByName(const void* p1, const void* p2) {
  if (const int n = s_nSameRoute(s_entry(p1), s_entry(p2))) return n;
  // An entry's display name is its stored field up to the first zero, or in a wide language
  // that field or an empty name (s_pcWideKey): compare the fields in place as strcmp would
  // compare the display names.
  const char* pcA = nullptr;
  const char* pcB = nullptr;
  size_t nA = 0;
  size_t nB = 0;
  if ((pcA = s_pcStoredName(s_entry(p1), &nA)) != nullptr && (pcB = s_pcStoredName(s_entry(p2), &nB)) != nullptr) {
    if (U_WSTRING_bIsUnicodeLanguage()) {
      pcA = s_pcWideKey(pcA, &nA);
      pcB = s_pcWideKey(pcB, &nB);
    }
    return s_nCompareFields(pcA, nA, pcB, nB);
  }
  char acA[DISPLAY_NAME_BYTES];
  char acB[DISPLAY_NAME_BYTES];
  T_NAV_vGetTwrPointName(&s_entry(p1), acA, DISPLAY_NAME_BYTES, FALSE);
  T_NAV_vGetTwrPointName(&s_entry(p2), acB, DISPLAY_NAME_BYTES, FALSE);
  return std::strcmp(acA, acB);
}

int T_NAV_nCompareTwrPointsByTime(const void* p1, const void* p2) {
  if (const int n = s_nSameRoute(s_entry(p1), s_entry(p2))) return n;
  return s_nSign(static_cast<S64>(s_u32EntryTime(s_entry(p2))) - s_u32EntryTime(s_entry(p1)));
}

int T_NAV_nCompareTwrPointsByDistance(const void* p1, const void* p2) {
  if (const int n = s_nSameRoute(s_entry(p1), s_entry(p2))) return n;
  return T_NAV_dGetTwrPointDistance(&s_entry(p1)) < T_NAV_dGetTwrPointDistance(&s_entry(p2)) ? -1 : 1;
}

// ---- Entries.

double T_NAV_dGetTwrPointDistance(const ST_POINT_TYPE_INDEX* pEntry) {
  if (pEntry == nullptr) return -1.0;
  if (pEntry->nType == POINT_TYPE_WAYPOINT) return s_dSlotDistance(static_cast<U16>(pEntry->nIndex));
  if (pEntry->nType != POINT_TYPE_ROUTE) return -1.0;
  const U16 u16Slot = s_u16RoutePoint(*pEntry);
  return u16Slot == NAV_ID_NONE ? -1.0 : s_dDistanceTo(rWaypoint(u16Slot).pt);
}

void T_NAV_vGetTwrPointName(const ST_POINT_TYPE_INDEX* pEntry, char* pcOut, S32 nLength, BOOLEAN bAddStartEnd) {
  if (pEntry == nullptr || pcOut == nullptr || nLength <= 0) return;
  const U32 u32Limit = static_cast<U32>(nLength);
  if (pEntry->nType == POINT_TYPE_WAYPOINT && pEntry->nIndex < NAV_MAX_SLOTS) {
    vCopyName(rWaypoint(pEntry->nIndex).sName, NAME_BYTES, pcOut, u32Limit);
    return;
  }
  if (pEntry->nType == POINT_TYPE_ROUTE && pEntry->nIndex < NAV_MAX_ROUTES) {
    char acName[DISPLAY_NAME_BYTES] = {};
    vCopyName(rRoute(pEntry->nIndex).sName, ROUTE_NAME_BYTES, acName, sizeof acName);
    if (bAddStartEnd && (pEntry->nRouteStartEnd == ROUTE_START || pEntry->nRouteStartEnd == ROUTE_END)) {
      const char* pcText = (pEntry->nRouteStartEnd == ROUTE_START ? to_start : to_end)[nCurrentLanguage()];
      char acSpace[4] = {};
      U_WSTRING_vAscii2Unicode(acSpace, " ", sizeof acSpace, FALSE);
      const bool bWide = U_WSTRING_bIsUnicodeLanguage();
      const U32 u32Room = sizeof acName - 2;
      if (U_WSTRING_u32w_strlen(acName, FALSE) + U_WSTRING_u32w_strlen(acSpace, FALSE) +
              U_WSTRING_u32w_strlen(pcText, FALSE) <
          u32Room - (bWide ? 2 : 1)) {
        U_WSTRING_vw_strncat(acName, acSpace, 0, FALSE);
        U_WSTRING_vw_strncat(acName, pcText, 0, FALSE);
      }
    }
    vCopyUiString(acName, pcOut, u32Limit);
    return;
  }
  if (pEntry->nType != POINT_TYPE_WAYPOINT && pEntry->nType != POINT_TYPE_ROUTE) {
    log_me("WRONG TWR nType: %d", static_cast<int>(pEntry->nType));
  }
  pcOut[0] = '\0';
  if (u32Limit > 1) pcOut[1] = '\0';
}

void T_NAV_vGetTwrPointDateTime(const ST_POINT_TYPE_INDEX* pEntry, U32* pu32Time, POINT* pPoint) {
  if (pEntry == nullptr) return;
  if (pEntry->nType == POINT_TYPE_WAYPOINT && pEntry->nIndex < NAV_MAX_SLOTS) {
    const WAYPOINT& wp = rWaypoint(pEntry->nIndex);
    if (pu32Time != nullptr) *pu32Time = wp.u32DateTime;
    if (pPoint != nullptr) *pPoint = wp.pt;
    return;
  }
  if (pEntry->nType == POINT_TYPE_ROUTE && pEntry->nIndex < NAV_MAX_ROUTES) {
    if (pu32Time != nullptr) *pu32Time = rRoute(pEntry->nIndex).u32DateTime;
    const U16 u16Slot = s_u16RoutePoint(*pEntry);
    if (pPoint != nullptr && u16Slot != NAV_ID_NONE) *pPoint = rWaypoint(u16Slot).pt;
  }
}

// ---- Lists.

void T_NAV_vGetSortedWaypoints(U32 u32Order, S32* pnCount, U16* pu16List, BOOLEAN bIncludeTemporary, BOOLEAN) {
  if (pnCount == nullptr || pu16List == nullptr) return;
  NavLock lock;
  S32 nMob = 0;
  for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) {
    if (rWaypoint(n).u8Status == WPT_STATUS_MOB) pu16List[nMob++] = n;
  }
  S32 nCount = nMob;
  for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) {
    const U8 u8Status = rWaypoint(n).u8Status;
    if (u8Status == WPT_STATUS_WAYPOINT || (bIncludeTemporary && u8Status == WPT_STATUS_TEMPORARY)) pu16List[nCount++] = n;
  }
  if (nCount > 0) {
    const COMPARE pfCompare = s_pfWaypointCompare(u32Order);
    std::qsort(pu16List, static_cast<size_t>(nMob), sizeof(U16), pfCompare);
    std::qsort(pu16List + nMob, static_cast<size_t>(nCount - nMob), sizeof(U16), pfCompare);
  }
  *pnCount = nCount;
}

void T_NAV_vGetSortedPointsList(U32 u32Order, S32* pnCount, ST_POINT_TYPE_INDEX* pList, BOOLEAN bIncludeTemporary,
                                BOOLEAN, BOOLEAN, BOOLEAN bRouteStartEnd) {
  if (pnCount == nullptr || pList == nullptr) return;
  NavLock lock;
  const bool bWaypoints = u32Order <= NAV_WPT_SORT_BY_STAYFIXS;
  const bool bMob = u32Order <= NAV_WPT_SORT_BY_WAYPOINTS;
  const bool bRoutes = u32Order <= NAV_WPT_SORT_BY_DISTANCE || u32Order == NAV_WPT_SORT_BY_ROUTES;
  // Which waypoints an order lists besides the man-overboard part.
  auto bListed = [&](const WAYPOINT& wp) {
    if (!(wp.u8Status == WPT_STATUS_WAYPOINT || (bIncludeTemporary && wp.u8Status == WPT_STATUS_TEMPORARY))) {
      return false;
    }
    if (u32Order == NAV_WPT_SORT_BY_WAYPOINTS) return wp.u8Icon != TROVIK_STAYFIX_ICON;
    if (u32Order == NAV_WPT_SORT_BY_STAYFIXS) return wp.u8Icon == TROVIK_STAYFIX_ICON;
    return true;
  };
  S32 nMob = 0;
  S32 nCount = 0;
  if (bWaypoints) {
    for (U16 n = 0; n < NAV_MAX_SLOTS && bMob; ++n) {
      const WAYPOINT& wp = rWaypoint(n);
      if (wp.u8Status != WPT_STATUS_MOB) continue;
      if (u32Order == NAV_WPT_SORT_BY_WAYPOINTS && wp.u8Icon == TROVIK_STAYFIX_ICON) continue;
      pList[nMob++] = s_waypointEntry(n);
    }
    nCount = nMob;
    for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) {
      if (bListed(rWaypoint(n))) pList[nCount++] = s_waypointEntry(n);
    }
  }
  if (bRoutes) {
    for (U16 r = 0; r < NAV_MAX_ROUTES; ++r) {
      if (!bRouteInUse(rRoute(r))) continue;
      ST_POINT_TYPE_INDEX e = {};
      e.nIndex = r;
      e.nType = POINT_TYPE_ROUTE;
      e.nRouteStartEnd = bRouteStartEnd ? ROUTE_START : ROUTE_WHOLE;
      pList[nCount++] = e;
      if (bRouteStartEnd) {
        e.nRouteStartEnd = ROUTE_END;
        pList[nCount++] = e;
      }
    }
  }
  if (nCount > 0) {
    const COMPARE pfCompare = s_pfPointCompare(u32Order);
    std::qsort(pList, static_cast<size_t>(nMob), sizeof(ST_POINT_TYPE_INDEX), pfCompare);
    std::qsort(pList + nMob, static_cast<size_t>(nCount - nMob), sizeof(ST_POINT_TYPE_INDEX), pfCompare);
  }
  *pnCount = nCount;
}

void T_NAV_vGetRoutes(S32* pnCount, U16* pu16List) {
  if (pnCount == nullptr || pu16List == nullptr) return;
  NavLock lock;
  S32 nCount = 0;
  for (U16 r = 0; r < NAV_MAX_ROUTES; ++r) {
    if (bRouteInUse(rRoute(r))) pu16List[nCount++] = r;
  }
  std::qsort(pu16List, static_cast<size_t>(nCount), sizeof(U16), T_NAV_nCompareRouteNames);
  *pnCount = nCount;
}

void T_NAV_vGetTracks(S32* pnCount, U16* pu16List) {
  if (pnCount == nullptr || pu16List == nullptr) return;
  NavLock lock;
  S32 nCount = 0;
  for (U16 t = 0; t < NAV_MAX_TRACKS; ++t) {
    if (rTrackHeader(t).u16Count != 0) pu16List[nCount++] = t;
  }
  std::qsort(pu16List, static_cast<size_t>(nCount), sizeof(U16), T_NAV_nCompareTracks);
  *pnCount = nCount;
}

// ---- Counts.

namespace {

template <typename PREDICATE>
S32 s_nCountSlots(PREDICATE bCounts) {
  NavLock lock;
  S32 nCount = 0;
  for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) nCount += bCounts(rWaypoint(n).u8Status) ? 1 : 0;
  return nCount;
}

}  // namespace

S32 T_NAV_TWR_nGetWaypointCount(void) { return s_nCountSlots(bIsStoredStatus); }

S32 T_NAV_TWR_nGetGroupVisibleCount(void) {
  return s_nCountSlots([](U8 u8Status) { return u8Status == WPT_STATUS_GROUP_HEADER; });
}

S32 T_NAV_TWR_nGetGroupTotalCount(void) {
  return s_nCountSlots(
      [](U8 u8Status) { return u8Status == WPT_STATUS_GROUP_HEADER || u8Status == WPT_STATUS_GROUP_BODY; });
}
