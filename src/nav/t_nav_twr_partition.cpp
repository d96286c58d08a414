// Shared and not-shared partitions of the navigation store. Shared waypoints and routes grow
// from the low end of their tables, not-shared ones from the high end; when the two sides come
// close, items are moved to the far end of their side and the route points that named them
// are renumbered. Runs on the caller's thread (group start-up, waypoint add, group-slot
// allocation, waypoint manager, delete-all) under RES_NAV_DATA.
#include "nav/t_nav_twr_partition.h"

#include <cstring>

#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_state.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"

using namespace nav_twr;

namespace {

PARTITION_BOUNDS s_sBounds = {-1, NAV_MAX_SLOTS - 1, -1, -1, NAV_MAX_ROUTES - 1, -1, FALSE};

}  // namespace

namespace nav_twr {

const PARTITION_BOUNDS& sBounds(void) { return s_sBounds; }

void vSetWaypointBounds(S32 nMaxShare, S32 nMinLock, S32 nSeparator) {
  s_sBounds.nMaxShareWaypoint = nMaxShare;
  s_sBounds.nMinLockWaypoint = nMinLock;
  s_sBounds.nSeparatorWaypoint = nSeparator;
}

void vSetMaxShareWaypoint(S32 nMaxShare) { s_sBounds.nMaxShareWaypoint = nMaxShare; }

void vSetMaxShareRoute(S16 nMaxShare) { s_sBounds.nMaxShareRoute = nMaxShare; }

void vSetSeparatorOff(BOOLEAN bOff) { s_sBounds.bSeparatorOff = bOff; }

void vClaimRouteSlot(S32 nSlot, bool bNotShared) {
  if (bNotShared) {
    if (nSlot < s_sBounds.nMinLockRoute) s_sBounds.nMinLockRoute = static_cast<S16>(nSlot);
  } else if (nSlot > s_sBounds.nMaxShareRoute) {
    s_sBounds.nMaxShareRoute = static_cast<S16>(nSlot);
  }
  if (s_sBounds.nMinLockRoute > s_sBounds.nMaxShareRoute) {
    s_sBounds.nSeparatorRoute = static_cast<S16>((s_sBounds.nMaxShareRoute + s_sBounds.nMinLockRoute) / 2);
  }
}

}  // namespace nav_twr

namespace {

// Slots between the sides below which the slot table is compacted (and the route table's).
constexpr S32 WAYPOINT_COMPACT_GAP = 9;
constexpr S32 ROUTE_COMPACT_GAP = 2;

// Source name and line numbers of the compaction errors, as the error log knows them.
constexpr const char* ERROR_SOURCE = "./Working/SOURCE/t_nav_twr";
enum : S32 {
  ERR_WPT_RING_EXHAUSTED = 7186,
  ERR_WPT_RING_EMPTY = 7194,
  ERR_WPT_SHARED_MOVE = 7202,
  ERR_RTE_BOUNDS = 10167,
  ERR_RTE_RING_EXHAUSTED = 10190,
  ERR_RTE_RING_EMPTY = 10196,
  ERR_RTE_SHARED_MOVE = 10204,
  ERR_RTE_POINT_COPY = 10300,
};

// Work lists, sized to the tables so that no store can overflow them.
struct MOVE_ENTRY {
  U16 u16Old;
  U16 u16New;
};
MOVE_ENTRY s_aLocked[NAV_MAX_SLOTS];     // not-shared waypoints in slot order
MOVE_ENTRY s_aShareRing[NAV_MAX_SLOTS];  // shared waypoints, a ring (here: all of them)
S32 s_nLockedCount = 0;
U16 s_au16LockedRoutes[NAV_MAX_ROUTES];
S32 s_nLockedRouteCount = 0;
U16 s_au16ShareRouteRing[NAV_MAX_ROUTES];
U16 s_nCheckWptDelete[NAV_MAX_SLOTS];  // slots replaced by copies in route conversion
S32 s_nCheckWptDelCount = 0;

void s_vReportError(S32 nLine) {
  log_me("navigation data error in %s at %d", ERROR_SOURCE, static_cast<int>(nLine));
  T_NAV_GROUP_DATA_vDisplayGroupNavDataError(ERROR_SOURCE, nLine);
}

bool s_bSlotFree(S32 n) { return rWaypoint(n).u8Status == WPT_STATUS_FREE; }

// Plain scan of the slot table's bounds (steps common to both forms).
void s_vScanWaypointBounds(bool bList) {
  s_sBounds.nMaxShareWaypoint = -1;
  s_sBounds.nMinLockWaypoint = -1;
  S32 nRing = 0;
  for (S32 n = 0; n < NAV_MAX_SLOTS; ++n) {
    const WAYPOINT& wp = rWaypoint(n);
    if (wp.u8Status == WPT_STATUS_FREE) continue;
    const bool bListed = bList && bIsWaypointStatus(wp.u8Status);
    if (wp.bWpNotShared) {
      if (s_sBounds.nMinLockWaypoint < 0) s_sBounds.nMinLockWaypoint = n;
      if (bListed) s_aLocked[s_nLockedCount++] = {static_cast<U16>(n), NAV_ID_NONE};
    } else {
      s_sBounds.nMaxShareWaypoint = n;
      if (bListed) s_aShareRing[nRing++] = {static_cast<U16>(n), NAV_ID_NONE};
    }
  }
  if (s_sBounds.nMinLockWaypoint < 0) s_sBounds.nMinLockWaypoint = NAV_MAX_SLOTS - 1;
}

void s_vSetWaypointSeparator(void) {
  s_sBounds.nSeparatorWaypoint = -1;
  if (s_sBounds.nMinLockWaypoint >= s_sBounds.nMaxShareWaypoint) {
    s_sBounds.nSeparatorWaypoint = (s_sBounds.nMaxShareWaypoint + s_sBounds.nMinLockWaypoint) / 2;
  }
}

// Moves not-shared waypoints up, lowest first, and when one cannot move, shared ones down,
// highest first, while the sides are closer than the gap. Gives up (reporting why) when
// neither side can move.
void s_vCompactWaypoints(S32 nRingEnd) {
  S32 nNextLocked = 0;
  S32 nPos = nRingEnd;
  while (s_sBounds.nMaxShareWaypoint + WAYPOINT_COMPACT_GAP >= s_sBounds.nMinLockWaypoint) {
    if (s_sBounds.nMaxShareWaypoint == -1 || nNextLocked >= s_nLockedCount) return;
    MOVE_ENTRY& locked = s_aLocked[nNextLocked];
    locked.u16New = T_NAV_u16MoveWaypoint(locked.u16Old);
    if (locked.u16New != NAV_ID_NONE) {
      ++nNextLocked;
      s_sBounds.nMinLockWaypoint = nNextLocked < s_nLockedCount ? s_aLocked[nNextLocked].u16Old : NAV_MAX_SLOTS - 1;
      continue;
    }
    // No room above: make room below by moving the highest shared waypoint left down.
    if (nPos == 0) {
      s_vReportError(nRingEnd == 0 ? ERR_WPT_RING_EMPTY : ERR_WPT_RING_EXHAUSTED);
      return;
    }
    MOVE_ENTRY& shared = s_aShareRing[--nPos];
    shared.u16New = T_NAV_u16MoveWaypoint(shared.u16Old);
    if (shared.u16New == NAV_ID_NONE) {
      s_vReportError(ERR_WPT_SHARED_MOVE);
      return;
    }
    s_sBounds.nMaxShareWaypoint = nPos > 0 ? s_aShareRing[nPos - 1].u16Old : -1;
  }
}

// Every group body cell that names an item the map moves names its new place instead; the
// changed bodies are written. The groups own the store: a cell left on the old slot would
// make the next collection empty it and delete the moved item as unreached.
template <typename MAP>
void s_vRenumberGroupCells(MAP map) {
  for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) {
    const WAYPOINT& slot = rWaypoint(n);
    if (slot.u8Status != WPT_STATUS_GROUP_BODY) continue;
    GROUP_BODY body;
    std::memcpy(&body, &slot, sizeof body);
    bool bChanged = false;
    for (U16& u16Cell : body.u16Item) {
      const U16 u16New = map(u16Cell);
      if (u16New != NAV_ID_NONE && u16New != u16Cell) {
        u16Cell = u16New;
        bChanged = true;
      }
    }
    if (bChanged) {
      WAYPOINT changed = slot;
      std::memcpy(&changed, &body, sizeof body);
      vStoreWaypoint(n, changed);
      T_NAV_NVRAM_vSaveWaypoint(&slot, n, FALSE);
    }
  }
}

// TRUE when a group body cell names the waypoint slot.
bool s_bLinkedByGroup(U16 u16Slot) {
  for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) {
    const WAYPOINT& slot = rWaypoint(n);
    if (slot.u8Status != WPT_STATUS_GROUP_BODY) continue;
    GROUP_BODY body;
    std::memcpy(&body, &slot, sizeof body);
    for (U16 u16Cell : body.u16Item) {
      if (u16Cell == u16Slot) return true;
    }
  }
  return false;
}

// Route points and group members that named a moved waypoint name its new slot; changed
// routes and group bodies are written. FALSE when no waypoint moved.
bool s_bRenumberRoutes(void) {
  static U16 s_au16NewSlot[NAV_MAX_SLOTS];
  bool bAny = false;
  for (U16& u16 : s_au16NewSlot) u16 = NAV_ID_NONE;
  auto note = [&](const MOVE_ENTRY& e) {
    if (e.u16Old < NAV_MAX_SLOTS && e.u16New != NAV_ID_NONE) {
      s_au16NewSlot[e.u16Old] = e.u16New;
      bAny = true;
    }
  };
  for (S32 n = 0; n < s_nLockedCount; ++n) note(s_aLocked[n]);
  for (const MOVE_ENTRY& e : s_aShareRing) note(e);
  if (!bAny) return false;
  for (U16 r = 0; r < NAV_MAX_ROUTES; ++r) {
    if (rRoute(r).nCount == 0) continue;
    ROUTE route = rRoute(r);
    bool bChanged = false;
    for (U32 n = 0; n < route.nCount && n < NAV_MAX_ROUTE_POINTS; ++n) {
      const U16 u16Point = route.anWaypoint[n];
      if (u16Point < NAV_MAX_SLOTS && s_au16NewSlot[u16Point] != NAV_ID_NONE) {
        route.anWaypoint[n] = s_au16NewSlot[u16Point];
        bChanged = true;
      }
    }
    if (bChanged) {
      vStoreRoute(r, route);
      T_NAV_NVRAM_vSaveRoute(&rRoute(r), r, FALSE);
      vKeepRouteBackup(r);
    }
  }
  s_vRenumberGroupCells([](U16 u16Cell) { return u16Cell < NAV_MAX_SLOTS ? s_au16NewSlot[u16Cell] : NAV_ID_NONE; });
  return true;
}

bool s_bRouteCounts(const ROUTE& route) {
  return (route.nCount == 0 && route.u32DateTime != 0) || (route.nCount >= 1 && route.nCount <= NAV_MAX_ROUTE_POINTS);
}

void s_vScanRouteBounds(bool bList, S32* pnRingEnd) {
  s_sBounds.nMaxShareRoute = -1;
  s_sBounds.nMinLockRoute = -1;
  S32 nRing = 0;
  for (S16 n = 0; n < NAV_MAX_ROUTES; ++n) {
    const ROUTE& route = rRoute(n);
    if (!s_bRouteCounts(route)) continue;
    if (route.bRtNotShared) {
      if (s_sBounds.nMinLockRoute < 0) s_sBounds.nMinLockRoute = n;
      if (bList) s_au16LockedRoutes[s_nLockedRouteCount++] = static_cast<U16>(n);
    } else {
      s_sBounds.nMaxShareRoute = n;
      if (bList) s_au16ShareRouteRing[nRing++] = static_cast<U16>(n);
    }
  }
  if (s_sBounds.nMinLockRoute < 0) s_sBounds.nMinLockRoute = NAV_MAX_ROUTES - 1;
  if (pnRingEnd != nullptr) *pnRingEnd = nRing;
}

void s_vSetRouteSeparator(void) {
  s_sBounds.nSeparatorRoute = -1;
  if (s_sBounds.nMinLockRoute >= s_sBounds.nMaxShareRoute) {
    s_sBounds.nSeparatorRoute = static_cast<S16>((s_sBounds.nMaxShareRoute + s_sBounds.nMinLockRoute) / 2);
  }
}

bool s_bCompactRoutes(S32 nRingEnd) {
  S32 nNextLocked = 0;
  S32 nPos = nRingEnd;
  while (s_sBounds.nMaxShareRoute + ROUTE_COMPACT_GAP >= s_sBounds.nMinLockRoute) {
    if (s_sBounds.nMaxShareRoute == -1 || nNextLocked >= s_nLockedRouteCount) return true;
    if (s_sBounds.nMaxShareRoute > NAV_MAX_ROUTES || s_sBounds.nMinLockRoute > NAV_MAX_ROUTES) {
      s_vReportError(ERR_RTE_BOUNDS);
      return true;
    }
    if (T_NAV_u16MoveRoute(s_au16LockedRoutes[nNextLocked]) != NAV_ID_NONE) {
      ++nNextLocked;
      s_sBounds.nMinLockRoute = static_cast<S16>(nNextLocked < s_nLockedRouteCount ? s_au16LockedRoutes[nNextLocked]
                                                                                 : NAV_MAX_ROUTES - 1);
      continue;
    }
    if (nPos == 0) {
      s_vReportError(nRingEnd == 0 ? ERR_RTE_RING_EMPTY : ERR_RTE_RING_EXHAUSTED);
      return nRingEnd == 0;
    }
    --nPos;
    const U16 u16Shared = s_au16ShareRouteRing[nPos];
    if (T_NAV_u16MoveRoute(u16Shared) == NAV_ID_NONE) {
      s_vReportError(ERR_RTE_SHARED_MOVE);
      return false;
    }
    s_sBounds.nMaxShareRoute = static_cast<S16>(nPos > 0 ? s_au16ShareRouteRing[nPos - 1] : -1);
  }
  return true;
}

// Removes the waypoints replaced by copies that no route uses any more.
void s_vDeleteReplacedWaypoints(void) {
  for (S32 i = 0; i < s_nCheckWptDelCount; ++i) {
    const U16 u16Slot = s_nCheckWptDelete[i];
    // A waypoint that a group still holds stays: only the route was given a copy.
    if (T_NAV_bWaypointUsedInSavedRoute(u16Slot) || s_bLinkedByGroup(u16Slot)) continue;
    if (bIsWaypointStatus(rWaypoint(u16Slot).u8Status)) vCountWaypoint(false);
    T_NAV_NVRAM_vDeleteWaypoint(u16Slot, FALSE);
    vClearWaypoint(u16Slot);
    vClearHash(u16Slot);
  }
  s_nCheckWptDelCount = 0;
}

// The free slot the search of a room check finds on the item's side, or -1.
bool s_bFreeSlotOnSide(bool bNotShared, S32 nTop) {
  const S32 nSep = s_sBounds.nSeparatorWaypoint;
  if (bNotShared) {
    for (S32 n = nTop; n > nSep && n >= 0; --n) {
      if (s_bSlotFree(n)) return true;
    }
    return false;
  }
  for (S32 n = 0; n < NAV_MAX_SLOTS && (nSep < 0 || n < nSep); ++n) {
    if (s_bSlotFree(n)) return true;
  }
  return false;
}

BOOLEAN s_bRoomCheck(bool bNotShared, S32 nTop) {
  NavLock lock;
  const S32 nSep = s_sBounds.nSeparatorWaypoint;
  if (nSep == s_sBounds.nMaxShareWaypoint || nSep == s_sBounds.nMinLockWaypoint) T_NAV_TWR_vStatisticWaypointStore(FALSE);
  const S32 nSepNow = s_sBounds.nSeparatorWaypoint;
  if (nSepNow != 0 && s_sBounds.nMinLockWaypoint != 0 &&
      (nSepNow == s_sBounds.nMaxShareWaypoint || nSepNow == s_sBounds.nMinLockWaypoint)) {
    return FALSE;
  }
  return s_bFreeSlotOnSide(bNotShared, nTop) ? TRUE : FALSE;
}

}  // namespace

void T_NAV_TWR_vStatisticWaypointStore(BOOLEAN bBoundsOnly) {
  NavLock lock;
  s_sBounds.nSeparatorWaypoint = -1;
  s_nLockedCount = 0;
  for (MOVE_ENTRY& e : s_aShareRing) e = {NAV_ID_NONE, NAV_ID_NONE};
  s_vScanWaypointBounds(!bBoundsOnly);
  if (!bBoundsOnly) {
    S32 nRingEnd = 0;
    while (nRingEnd < NAV_MAX_SLOTS && s_aShareRing[nRingEnd].u16Old != NAV_ID_NONE) ++nRingEnd;
    // One declutter rebuild after all moves instead of one per moved waypoint.
    // (The flag is restored while the scan is still off, so that restoring it rebuilds nothing.)
    const BOOLEAN bMulti = sFlags().bMultiAddDelete;
    const S32 nScanOff = sFlags().nDeclutterScanOff;
    T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
    T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(1);
    s_vCompactWaypoints(nRingEnd);
    T_NAV_TWR_vSetMultiWaypointFlag(bMulti);
    T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(nScanOff);
    if (s_bRenumberRoutes()) T_NAV_TWR_vInitialScan();
    // The moves leave the bounds where the loop stopped; the sides' true extent is what
    // the next add and the separator must see.
    s_vScanWaypointBounds(false);
  }
  s_vSetWaypointSeparator();
}

void T_NAV_TWR_vStatisticRouteStore(BOOLEAN bBoundsOnly) {
  NavLock lock;
  s_sBounds.nSeparatorRoute = -1;
  s_nLockedRouteCount = 0;
  S32 nRingEnd = 0;
  if (!bBoundsOnly) s_nCheckWptDelCount = 0;
  s_vScanRouteBounds(!bBoundsOnly, &nRingEnd);
  if (!bBoundsOnly) {
    const bool bDone = s_bCompactRoutes(nRingEnd);
    s_vScanRouteBounds(false, nullptr);
    if (!bDone) {
      s_vSetRouteSeparator();
      return;
    }
    const S32 nFirst = s_sBounds.nMaxShareRoute > 0 ? s_sBounds.nMaxShareRoute : 0;
    for (S32 r = nFirst; r < NAV_MAX_ROUTES; ++r) T_NAV_bProcessRouteWaypoints(static_cast<U16>(r), NAV_ID_NONE);
    s_vDeleteReplacedWaypoints();
  }
  s_vSetRouteSeparator();
}

void T_NAV_TWR_vGetWaypointBounds(S32* pnMaxShare, S32* pnMinLock, S32* pnSeparator) {
  if (pnMaxShare != nullptr) *pnMaxShare = s_sBounds.nMaxShareWaypoint;
  if (pnMinLock != nullptr) *pnMinLock = s_sBounds.nMinLockWaypoint;
  if (pnSeparator != nullptr) *pnSeparator = s_sBounds.nSeparatorWaypoint;
}

void T_NAV_TWR_vGetRouteBounds(S16* pnMaxShare, S16* pnMinLock, S16* pnSeparator) {
  if (pnMaxShare != nullptr) *pnMaxShare = s_sBounds.nMaxShareRoute;
  if (pnMinLock != nullptr) *pnMinLock = s_sBounds.nMinLockRoute;
  if (pnSeparator != nullptr) *pnSeparator = s_sBounds.nSeparatorRoute;
}

U16 T_NAV_u16MoveWaypoint(U16 u16Slot) {
  if (u16Slot >= NAV_MAX_SLOTS) return NAV_ID_NONE;
  NavLock lock;
  const WAYPOINT wp = rWaypoint(u16Slot);
  S32 nNew = -1;
  if (wp.bWpNotShared) {
    for (S32 n = NAV_MAX_SLOTS - 2; n >= s_sBounds.nMaxShareWaypoint + 2 && n >= 0; --n) {
      if (s_bSlotFree(n)) { nNew = n; break; }
    }
  } else {
    const S32 nTop = s_sBounds.nMinLockWaypoint - 2 < NAV_MAX_SLOTS - 3 ? s_sBounds.nMinLockWaypoint - 2 : NAV_MAX_SLOTS - 3;
    for (S32 n = 2; n <= nTop; ++n) {
      if (s_bSlotFree(n)) { nNew = n; break; }
    }
  }
  if (nNew < 0) return NAV_ID_NONE;

  const U16 u16New = static_cast<U16>(nNew);
  WAYPOINT copy = wp;
  if (copy.u32DateTime == 0) bCurrentTime(&copy.u32DateTime, false);
  vStoreWaypoint(u16New, copy);
  const WAYPOINT& moved = rWaypoint(u16New);
  vRaiseMaxUsedWaypoint(nNew + 1);
  if (bIsStoredStatus(moved.u8Status)) {
    T_NAV_NVRAM_vSaveWaypoint(&moved, u16New, FALSE);
    if (sFlags().nLastWaypointForAllModels) H_DATABASE_bUpdateValueU32(FCID_CLWC, u16New, NAV_WRITER_PRIORITY);
  }
  // The new slot is counted and hashed here, since the deletion of the old one uncounts it.
  if (bIsWaypointStatus(moved.u8Status)) vCountWaypoint(true);
  vSetHash(u16New);
  if (!sFlags().bMultiAddDelete) T_NAV_TWR_vDeclutterWaypointsAdd(u16New);
  if (wp.u8Status != WPT_STATUS_FREE) {
    if (bIsStoredStatus(wp.u8Status)) T_NAV_NVRAM_vDeleteWaypoint(u16Slot, FALSE);
    vClearHash(u16Slot);
    T_NAV_vProcessWaypointDeletion(u16Slot, FALSE);
  }
  return u16New;
}

U16 T_NAV_u16MoveRoute(U16 u16Index) {
  if (u16Index >= NAV_MAX_ROUTES) return NAV_ID_NONE;
  NavLock lock;
  auto bFree = [](S32 n) { return !bRouteInUse(rRoute(static_cast<U16>(n))); };
  S32 nNew = -1;
  if (rRoute(u16Index).bRtNotShared) {
    for (S32 n = NAV_MAX_ROUTES - 1; n > s_sBounds.nMaxShareRoute && n >= 0; --n) {
      if (bFree(n)) { nNew = n; break; }
    }
  } else if (bFree(0)) {
    nNew = 0;
  } else {
    for (S32 n = 1; n < s_sBounds.nMinLockRoute && n < NAV_MAX_ROUTES; ++n) {
      if (bFree(n)) { nNew = n; break; }
    }
  }
  if (nNew < 0) return NAV_ID_NONE;
  T_NAV_bProcessRouteWaypoints(u16Index, static_cast<U16>(nNew));
  T_NAV_NVRAM_vDeleteRoute(u16Index, FALSE);
  vClearRouteBackup(u16Index);
  vClearRoute(u16Index);
  // The groups that held the route follow it to its new index.
  const U16 u16OldId = ROUTE_ID_BASE + u16Index;
  const U16 u16NewId = static_cast<U16>(ROUTE_ID_BASE + nNew);
  s_vRenumberGroupCells([=](U16 u16Cell) { return u16Cell == u16OldId ? u16NewId : NAV_ID_NONE; });
  return static_cast<U16>(nNew);
}

BOOLEAN T_NAV_bProcessRouteWaypoints(U16 u16Route, U16 u16NewIndex) {
  if (u16Route >= NAV_MAX_ROUTES) return FALSE;
  NavLock lock;
  // The points are replaced in the table entry itself, at once: an add may compact the slot
  // table, which renumbers the points of every route in the table, this one's included.
  const ROUTE& route = rRoute(u16Route);
  bool bReplaced = false;
  if (route.nCount <= NAV_MAX_ROUTE_POINTS) {
    for (U32 n = 0; n < route.nCount; ++n) {
      if (route.anWaypoint[n] >= NAV_MAX_SLOTS) continue;
      const WAYPOINT& old = rWaypoint(route.anWaypoint[n]);
      if (!bIsWaypointStatus(old.u8Status) || old.bWpNotShared == route.bRtNotShared) continue;
      WAYPOINT fresh = old;
      fresh.u8Status = WPT_STATUS_WAYPOINT;
      fresh.bWpNotShared = route.bRtNotShared;
      const U16 u16New = T_NAV_u16WaypointAdd(&fresh, FALSE, FALSE);
      if (u16New == NAV_ID_NONE) {
        // No room for the copy: the route keeps the waypoint it had.
        s_vReportError(ERR_RTE_POINT_COPY);
        continue;
      }
      const U16 u16Old = route.anWaypoint[n];
      bool bListed = false;
      for (S32 i = 0; i < s_nCheckWptDelCount && !bListed; ++i) bListed = s_nCheckWptDelete[i] == u16Old;
      if (!bListed && s_nCheckWptDelCount < NAV_MAX_SLOTS) s_nCheckWptDelete[s_nCheckWptDelCount++] = u16Old;
      // Every later use of the same waypoint in this route takes the same copy.
      ROUTE changed = route;
      for (U32 k = n; k < changed.nCount; ++k) {
        if (changed.anWaypoint[k] == u16Old) changed.anWaypoint[k] = u16New;
      }
      vStoreRoute(u16Route, changed);
      bReplaced = true;
    }
  }
  U16 u16Target = NAV_ID_NONE;
  if (u16NewIndex < NAV_MAX_ROUTES) {
    vStoreRoute(u16NewIndex, route);
    u16Target = u16NewIndex;
  } else if (bReplaced) {
    u16Target = u16Route;
  }
  if (u16Target != NAV_ID_NONE && bRouteInUse(rRoute(u16Target))) {
    T_NAV_NVRAM_vSaveRoute(&rRoute(u16Target), u16Target, FALSE);
    vKeepRouteBackup(u16Target);
  }
  return TRUE;
}

BOOLEAN T_NAV_bThereIsMoreRoomForGroup(BOOLEAN bNotShared) { return s_bRoomCheck(bNotShared, NAV_MAX_SLOTS - 1); }

BOOLEAN T_NAV_bThereIsMoreRoomForWP(BOOLEAN bNotShared) { return s_bRoomCheck(bNotShared, NAV_MAX_SLOTS - 2); }
