// Route operations of the navigation store: ordered lists of up to 50 waypoint slots kept
// in the 50 entries of the route table and in their files. Runs on the caller's thread
// (navigation task, menu task, waypoint manager, PC-link task) under RES_NAV_DATA.
#include "nav/t_nav_twr_route.h"

#include <cstring>

#include "nav/t_nav_notice.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_state.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "util/u_wstring.h"

using namespace nav_twr;

namespace {

constexpr size_t ROUTE_NAME_BYTES = sizeof(ROUTE::sName);

// Free means the entry has neither points nor a time, so a route that has a time but no points
// still occupies its entry.
bool s_bFree(S32 n) { return !bRouteInUse(rRoute(n)); }

U32 s_nPoints(const ROUTE& route) {
  // The stored count is clamped so that a larger value cannot carry a loop past the end of
  // anWaypoint; a count of 60 is treated as 50.
  return route.nCount < NAV_MAX_ROUTE_POINTS ? route.nCount : NAV_MAX_ROUTE_POINTS;
}

// Names compared as UI strings (wide in a wide language) over the 20-byte field.
bool s_bSameName(const ROUTE& a, const ROUTE& b) {
  // A name may fill the whole field without a terminator. The two extra zero bytes end it as a
  // narrow or a wide string.
  char acA[ROUTE_NAME_BYTES + 2] = {};
  char acB[ROUTE_NAME_BYTES + 2] = {};
  std::memcpy(acA, a.sName, ROUTE_NAME_BYTES);
  std::memcpy(acB, b.sName, ROUTE_NAME_BYTES);
  return U_WSTRING_s32w_strncmp(acA, acB, ROUTE_NAME_BYTES) == 0;
}

// Compares slot numbers, not waypoint contents. Zero points compare equal.
bool s_bSamePoints(const ROUTE& a, const ROUTE& b, U32 nCount) {
  for (U32 n = 0; n < nCount && n < NAV_MAX_ROUTE_POINTS; ++n) {
    if (a.anWaypoint[n] != b.anWaypoint[n]) return false;
  }
  return true;
}

// Stores the route in the table and its file; FALSE when the file could not be written
// (the route stays in the table for this run).
BOOLEAN s_bStore(U16 u16Index, const ROUTE& route, BOOLEAN bOverridePointOfSale) {
  // This test reads the entry's old contents, so it must come before vStoreRoute; replacing a
  // route already in use must not count it again.
  if (!bRouteInUse(rRoute(u16Index))) vCountRoute(true);
  vStoreRoute(u16Index, route);
  if (!bRouteInUse(route)) return TRUE;
  const BOOLEAN bSaved = T_NAV_NVRAM_bSaveRoute(&rRoute(u16Index), u16Index, bOverridePointOfSale);
  // The backup is kept whether or not the file was written; bSaved only tells the caller.
  vKeepRouteBackup(u16Index);
  return bSaved;
}

// The waypoint record a point names, from the live store or the space; null when none.
const WAYPOINT* s_pPoint(U16 u16Slot, const NAV_DATA_SPACE* pData) {
  // Without a space the slot indexes the live table; with one, it is checked against the space's
  // own count. The result points into that table, so it is valid only as long as the table is.
  if (pData == nullptr) return u16Slot < NAV_MAX_SLOTS ? &rWaypoint(u16Slot) : nullptr;
  if (pData->pWaypoint == nullptr || u16Slot >= pData->u16WaypointCount) return nullptr;
  return &pData->pWaypoint[u16Slot];
}

}  // namespace

U16 T_NAV_u16FindAvailableRoute(BOOLEAN bNotShared) {
  NavLock lock;
  // In this mode the whole table is searched and no bound is claimed; the two sides differ only in
  // the direction of the search.
  if (sBounds().bSeparatorOff) {
    if (bNotShared) {
      for (S32 n = NAV_MAX_ROUTES - 1; n >= 0; --n) {
        if (s_bFree(n)) return static_cast<U16>(n);
      }
    } else {
      for (S32 n = 0; n < NAV_MAX_ROUTES; ++n) {
        if (s_bFree(n)) return static_cast<U16>(n);
      }
    }
    return NAV_ID_NONE;
  }
  const S32 nSep = sBounds().nSeparatorRoute;
  S32 nFound = -1;
  if (bNotShared) {
    // The scan ends at the separator, so a side never takes entries beyond it. With the separator
    // at 20, not-shared routes search 49 to 21 and shared ones 0 to 19. At -1 the test never stops
    // the loop and the whole table is searched.
    for (S32 n = NAV_MAX_ROUTES - 1; n >= 0 && n != nSep; --n) {
      if (s_bFree(n)) { nFound = n; break; }
    }
    if (nFound < 0) return NAV_ID_NONE;
  } else {
    for (S32 n = 0; n < NAV_MAX_ROUTES && n != nSep; ++n) {
      if (s_bFree(n)) { nFound = n; break; }
    }
    if (nFound < 0) return NAV_ID_NONE;
  }
  // The search is not a pure query: the bounds move here, before the caller has stored anything in
  // the entry.
  vClaimRouteSlot(nFound, bNotShared);
  return static_cast<U16>(nFound);
}

U16 T_NAV_u16RouteAdd(const ROUTE* pRoute) {
  if (pRoute == nullptr) return NAV_ID_NONE;
  // Held from the search to the store, so that no other thread under the lock can take the same
  // entry. T_NAV_u16FindAvailableRoute locks again, so the lock must be re-entrant.
  NavLock lock;
  const U16 u16Index = T_NAV_u16FindAvailableRoute(pRoute->bRtNotShared);
  if (u16Index == NAV_ID_NONE) return NAV_ID_NONE;
  // The time is stamped on a copy; the caller's route keeps its 0.
  ROUTE route = *pRoute;
  if (route.u32DateTime == 0) bCurrentTime(&route.u32DateTime, true);
  vStoreRoute(u16Index, route);
  // Reached when there are no points and the time is still 0. The returned index then names an
  // entry that is still free.
  if (!bRouteInUse(route)) return u16Index;
  T_NAV_NVRAM_vSaveRoute(&rRoute(u16Index), u16Index, FALSE);
  vKeepRouteBackup(u16Index);
  // No test is needed here as in s_bStore, because the entry was found free.
  vCountRoute(true);
  return u16Index;
}

U16 T_NAV_nAddRoute(const ROUTE* pRoute) {
  const U16 u16Index = T_NAV_u16RouteAdd(pRoute);
  if (u16Index != NAV_ID_NONE) {
    // Published after T_NAV_u16RouteAdd has released its lock. T_NAV_bDeleteRoute reads this value
    // back to recognise the last saved route.
    H_DATABASE_bUpdateValueU32(FCID_CLRT, u16Index, NAV_WRITER_PRIORITY);
    log_me("[%d]%s: CLRT updated to %d\n", __LINE__, "T_NAV_nAddRoute", u16Index);
  }
  return u16Index;
}

BOOLEAN T_NAV_bSaveRoute(U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  if (u16Index >= NAV_MAX_ROUTES || pRoute == nullptr) return FALSE;
  NavLock lock;
  return s_bStore(u16Index, *pRoute, bOverridePointOfSale);
}

void T_NAV_vRouteStore(U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  if (u16Index >= NAV_MAX_ROUTES || pRoute == nullptr) return;
  (void)s_bStore(u16Index, *pRoute, bOverridePointOfSale);
}

BOOLEAN T_NAV_bDeleteRoute(U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (u16Index >= NAV_MAX_ROUTES) return FALSE;
  {
    NavLock lock;
    if (s_bFree(u16Index)) return FALSE;
    vCountRoute(false);
    T_NAV_NVRAM_vDeleteRoute(u16Index, bOverridePointOfSale);
    vClearRouteBackup(u16Index);
    vClearRoute(u16Index);
    // The entry must be cleared first, or the bounds would still include it. TRUE recomputes them
    // without compaction, so the other routes keep their indexes.
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  }
  // From here on the lock is released, so the database call and the notice do not run under it.
  U32 u32Last = NAV_ID_NONE;
  if (H_DATABASE_bFetchU32(FCID_CLRT, &u32Last, nullptr, nullptr) && u32Last == u16Index) {
    T_NAV_NOTICE_vLastSavedRouteGone();
  }
  return TRUE;
}

// ---- Finding and comparing.

U16 T_NAV_u16FindRoute(const ROUTE* pRoute) {
  if (pRoute == nullptr) return NAV_ID_NONE;
  for (U16 n = 0; n < NAV_MAX_ROUTES; ++n) {
    // The time takes part in the comparison, so a route added with time 0 and stamped by the store
    // is not found through the caller's unstamped copy.
    if (T_NAV_bCompareRoutes(&rRoute(n), pRoute)) return n;
  }
  return NAV_ID_NONE;
}

U16 T_NAV_u16FindRouteByPts(const ROUTE* pRoute) {
  if (pRoute == nullptr) return NAV_ID_NONE;
  NavLock lock;
  for (U16 n = 0; n < NAV_MAX_ROUTES; ++n) {
    // With a count of 0 no points are compared, and the first entry without points matches, even a
    // free one.
    if (rRoute(n).nCount == pRoute->nCount && s_bSamePoints(rRoute(n), *pRoute, s_nPoints(*pRoute))) return n;
  }
  return NAV_ID_NONE;
}

U16 T_NAV_u16FindRouteEx(const ROUTE* pRoute, const NAV_DATA_SPACE* pData) {
  if (pRoute == nullptr) return NAV_ID_NONE;
  NavLock lock;
  for (U16 n = 0; n < NAV_MAX_ROUTES; ++n) {
    if (T_NAV_bCompareRoutesEX(&rRoute(n), pRoute, pData)) return n;
  }
  return NAV_ID_NONE;
}

BOOLEAN T_NAV_bCompareRoutes(const ROUTE* pRoute1, const ROUTE* pRoute2) {
  if (pRoute1 == nullptr || pRoute2 == nullptr) return FALSE;
  const ROUTE& a = *pRoute1;
  const ROUTE& b = *pRoute2;
  // Slots beyond the count are ignored, so leftovers there do not matter.
  return a.nCount == b.nCount && a.bRtNotShared == b.bRtNotShared && a.u32DateTime == b.u32DateTime &&
                 s_bSamePoints(a, b, s_nPoints(a)) && s_bSameName(a, b)
             ? TRUE
             : FALSE;
}

BOOLEAN T_NAV_bCompareRoutes1(const ROUTE* pRoute1, const ROUTE* pRoute2) {
  if (pRoute1 == nullptr || pRoute2 == nullptr) return FALSE;
  // The order of arguments matters: a first route of 5 points matches a second of 3 when the first
  // 3 points and the names agree.
  return s_bSamePoints(*pRoute1, *pRoute2, s_nPoints(*pRoute2)) && s_bSameName(*pRoute1, *pRoute2) ? TRUE : FALSE;
}

BOOLEAN T_NAV_bCompareRoutesEX(const ROUTE* pRoute1, const ROUTE* pRoute2, const NAV_DATA_SPACE* pData) {
  if (pData == nullptr) return T_NAV_bCompareRoutes(pRoute1, pRoute2);
  if (pRoute1 == nullptr || pRoute2 == nullptr) return FALSE;
  const ROUTE& a = *pRoute1;
  const ROUTE& b = *pRoute2;
  // Unlike T_NAV_bCompareRoutes, the not-shared bit is left out, and slot numbers may differ: live
  // slot 7 matches slot 2 of the space if the records are equal.
  if (a.nCount != b.nCount || a.u32DateTime != b.u32DateTime || !s_bSameName(a, b)) return FALSE;
  for (U32 n = 0; n < s_nPoints(a); ++n) {
    const WAYPOINT* pA = s_pPoint(a.anWaypoint[n], nullptr);
    const WAYPOINT* pB = s_pPoint(b.anWaypoint[n], pData);
    if (pA == nullptr || pB == nullptr) {
      if (pA != pB) return FALSE;
      continue;
    }
    // Compares every byte of the record, padding included.
    if (std::memcmp(pA, pB, sizeof(WAYPOINT)) != 0) return FALSE;
  }
  return TRUE;
}

U16 T_NAV_TWR_u16GetMaxUsedRoute(void) {
  for (S32 n = NAV_MAX_ROUTES - 1; n >= 0; --n) {
    // Goes by points alone, so an entry with only a time does not raise the result.
    if (rRoute(n).nCount != 0) return static_cast<U16>(n + 1);
  }
  return 0;
}

// ---- Routes that use a waypoint.

U32 T_NAV_vGetRoutesUsingWaypoint(U16 u16Slot, S32 anRoutes[5]) {
  constexpr int N = 5;
  for (int i = 0; i < N; ++i) anRoutes[i] = -1;
  U32 nFound = 0;
  // An entry of -1 is older than any route.
  auto bAtLeastAsNew = [&](int i, U32 u32Time) {
    return anRoutes[i] >= 0 && rRoute(static_cast<U16>(anRoutes[i])).u32DateTime >= u32Time;
  };
  for (S32 r = 0; r < NAV_MAX_ROUTES; ++r) {
    const ROUTE& route = rRoute(r);
    if (route.nCount == 0) continue;
    bool bUses = false;
    // Stops at the first hit, so a route that passes the waypoint twice is listed once.
    for (U32 n = 0; n < s_nPoints(route) && !bUses; ++n) bUses = route.anWaypoint[n] == u16Slot;
    if (!bUses) continue;
    if (nFound++ == 0) {
      anRoutes[0] = r;
      continue;
    }
    int nPos = 0;
    // Looks from entry 3 upwards for the last route at least as new and inserts behind it. With
    // times 30 and 10 listed, a route of time 20 goes to entry 1 and the 10 moves to entry 2.
    // Entry 4 is not compared: once four newer routes are listed, each older one replaces it.
    for (int i = N - 2; i >= 0; --i) {
      if (bAtLeastAsNew(i, route.u32DateTime)) {
        nPos = i + 1;
        break;
      }
    }
    // Shifts from the end so that no entry is overwritten before it is copied; the old entry 4
    // drops out.
    for (int k = N - 1; k > nPos; --k) anRoutes[k] = anRoutes[k - 1];
    anRoutes[nPos] = r;
  }
  return nFound < N ? nFound : N;
}

S32 T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(U16 u16Slot) {
  S32 nBest = -1;
  for (S32 r = 0; r < NAV_MAX_ROUTES; ++r) {
    const ROUTE& route = rRoute(r);
    // A free entry (all zero) would otherwise seem to start at slot 0.
    if (route.bHide || route.nCount == 0 || route.anWaypoint[0] != u16Slot) continue;
    // The test for -1 must come first, since nBest is used as an index after it.
    if (nBest < 0 || route.u32DateTime > rRoute(nBest).u32DateTime) nBest = r;
  }
  return nBest;
}

BOOLEAN T_NAV_TWR_bGetNameOfLastRouteStartingAt(U16 u16Slot, char* pcName) {
  const S32 nIndex = T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(u16Slot);
  if (nIndex < 0 || pcName == nullptr) return FALSE;
  // Twice the field size plus a terminator, to leave room for widening the name in place.
  char acWork[2 * ROUTE_NAME_BYTES + 2] = {};
  std::memcpy(acWork, rRoute(nIndex).sName, ROUTE_NAME_BYTES);
  if (U_WSTRING_bIsUnicodeLanguage()) U_WSTRING_vReplaceNarrowWithWide(acWork);
  // Exactly the field size is copied, so pcName needs 20 bytes and a full name arrives without a
  // terminator.
  std::memcpy(pcName, acWork, ROUTE_NAME_BYTES);
  return TRUE;
}
