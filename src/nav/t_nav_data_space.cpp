// Alternate data spaces: the item accessors that act on a space's own tables (an export
// image, items read from a card) and fall back to the live store when given none, the
// selected-export space and the importing buffer of card items. Nothing here writes to
// flash. Caller's thread; the accessors take no lock, the group engine's space operations
// run under RES_NAV_DATA.
#include "nav/t_nav_data_space.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <memory>

#include "nav/t_nav_group_data.h"
#include "nav/t_nav_notice.h"
#include "nav/t_nav_visible.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_state.h"
#include "nav/t_nav_twr_waypoint.h"

namespace {

// Owns the three tables of one memory-only space. The selected export and the card buffer each
// have their own instance, and raw pointers into the tables are handed out from both.
struct SPACE_TABLES {
  std::unique_ptr<WAYPOINT[]> pWaypoint;
  std::unique_ptr<ROUTE[]> pRoute;
  std::unique_ptr<TRACK_HEADER[]> pTrackHeader;

  // make_unique value-initialises the arrays, so each slot, route and track header starts all
  // zero, the same state the delete functions leave behind. Calling it again releases the earlier
  // tables, so pointers taken from them must not be kept.
  void vAllocate() {
    pWaypoint = std::make_unique<WAYPOINT[]>(NAV_MAX_SLOTS);
    pRoute = std::make_unique<ROUTE[]>(NAV_MAX_ROUTES);
    pTrackHeader = std::make_unique<TRACK_HEADER[]>(NAV_MAX_TRACKS);
  }
  void vFree() {
    pWaypoint.reset();
    pRoute.reset();
    pTrackHeader.reset();
  }
};

SPACE_TABLES s_SelectTables;
// Holds raw pointers into s_SelectTables, so it is built after the tables are allocated and
// dropped before they are freed.
std::unique_ptr<NAV_DATA_SPACE> s_pSelectNavData;

SPACE_TABLES s_MmcTables;  // s_pWaypoint_MMC, s_pRoute_MMC, s_pTrackHeader_MMC
// Despite its name this is the index of the next slot to fill, not of the last one used. The add
// functions read it but do not advance it.
S32 s_nMaxUsedWaypointIndex_MMC = 0;

bool s_bWaypointStatus(U8 u8Status) { return nav_twr::bIsWaypointStatus(u8Status); }
// Both fields must be zero: a route without points but with a date counts as used. s_bCopyRoute
// needs this, as it adds the route first and its points afterwards.
bool s_bRouteFree(const ROUTE& route) { return route.nCount == 0 && route.u32DateTime == 0; }

void s_vCollect(const NAV_DATA_SPACE* pData) {
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(pData, T_NAV_vGetRootGroupIDEx(pData));
}

U16 s_u16LowestFreeRoute(const NAV_DATA_SPACE* pData) {
  if (pData->pRoute == nullptr) return NAV_ID_NONE;
  // The space's own count can shorten the search but cannot extend it past NAV_MAX_ROUTES.
  const U16 n = pData->u16RouteCount < NAV_MAX_ROUTES ? pData->u16RouteCount : NAV_MAX_ROUTES;
  for (U16 i = 0; i < n; ++i) {
    if (s_bRouteFree(pData->pRoute[i])) return i;
  }
  return NAV_ID_NONE;
}

// ---- Selected export.

// Groups being copied, from the one selected down to the current one: a live tree with a
// loop would otherwise be copied for ever.
std::bitset<NAV_MAX_SLOTS> s_CopyingGroups;

// The item cells are set to NAV_ID_NONE after the clearing because 0 is a valid waypoint id;
// zeroed cells would read as links to slot 0.
GROUP_SLOT s_EmptyBodySlot(bool bNotShared, U16 u16Next) {
  GROUP_SLOT slot;
  std::memset(&slot, 0, sizeof slot);
  slot.body.u8Status = WPT_STATUS_GROUP_BODY;
  slot.body.bWpNotShared = bNotShared ? 1 : 0;
  slot.body.u16NextIndex = u16Next;
  for (U16& u16Cell : slot.body.u16Item) u16Cell = NAV_ID_NONE;
  return slot;
}

// The live waypoint as the export sends it: a shared waypoint (a MOB stays one) with its
// hide bit, icon, depth, date, position and name. False when the slot holds no waypoint of
// the statuses accepted.
bool s_bExportWaypoint(U16 u16Slot, bool bStoredOnly, WAYPOINT* pOut) {
  if (u16Slot >= NAV_MAX_SLOTS) return false;
  WAYPOINT live;
  T_NAV_vCopyWaypoint(u16Slot, &live);
  // Route points must have a stored status, while group members and directly selected items pass
  // with any waypoint status.
  const bool bAccepted = bStoredOnly ? nav_twr::bIsStoredStatus(live.u8Status) : s_bWaypointStatus(live.u8Status);
  if (!bAccepted) return false;
  *pOut = live;
  pOut->u8Status = live.u8Status == WPT_STATUS_MOB ? WPT_STATUS_MOB : WPT_STATUS_WAYPOINT;
  pOut->bWpNotShared = 0;
  return true;
}

// Turns a track id into its index, or NAV_ID_NONE unless the top two bits match TRACK_ID_BASE, bit
// 0x0800 is clear and the unit bits are this unit's. The low six bits can express 0 to 63, so the
// last check is needed: low bits 0x05 give index 5, but 0x32 gives 50 and is refused.
U16 s_u16TrackIndexOfOwnId(U16 u16Id) {
  if ((u16Id & 0xC000) != TRACK_ID_BASE || (u16Id & 0x0800) != 0) return NAV_ID_NONE;
  if ((u16Id & TRACK_ID_UNIT_MASK) != T_NAV_GROUP_DATA_u16Getu7UnitID()) return NAV_ID_NONE;
  const U16 u16Index = u16Id & 0x3F;
  return u16Index < NAV_MAX_TRACKS ? u16Index : NAV_ID_NONE;
}

// The header goes to the same index it has in the live store, which is why the live id can be
// linked unchanged into the target group.
BOOLEAN s_bCopyTrack(const NAV_DATA_SPACE* pData, U16 u16Id, U16 u16Target) {
  const U16 u16Index = s_u16TrackIndexOfOwnId(u16Id);
  const TRACK_HEADER* pLive = u16Index == NAV_ID_NONE ? nullptr : T_NAV_pGetTrackHeader(u16Index);
  if (pLive == nullptr || pLive->u16Count == 0) return FALSE;
  // Only the header goes into a space; the points stay in the live track's file.
  auto pTrack = std::make_unique<TRACK>();
  pTrack->sHeader = *pLive;
  // One byte longer than the stored name, so the copy ends in NUL even when the name fills its
  // whole field.
  char acName[sizeof pLive->sName + 1] = {};
  std::memcpy(acName, pLive->sName, sizeof pLive->sName);
  // T_NAV_nAddTrackEX writes the time and name into the track it is given, hence the temporary
  // TRACK instead of the live header.
  if (T_NAV_nAddTrackEX(pData, pTrack.get(), pLive->u32DateTime, acName, FALSE, u16Index) != u16Index) return FALSE;
  // The name travels as stored (a wide name holds NUL bytes that a text copy would cut).
  std::memcpy(pData->pTrackHeader[u16Index].sName, pLive->sName, sizeof pLive->sName);
  return T_NAV_GROUP_DATA_bAddLinkEX(pData, u16Target, u16Id);
}

// The route may land at another index than in the live store, so it is linked under a new id built
// from that index. Its points are not copied as numbers, since live slot numbers mean nothing in
// the space; each one is looked up or added there. The result tells only whether the route was
// linked to the group, not whether all its points came along.
BOOLEAN s_bCopyRoute(const NAV_DATA_SPACE* pData, U16 u16Id, U16 u16Target) {
  ROUTE live;
  std::memset(&live, 0, sizeof live);
  T_NAV_vCopyRoute(static_cast<U16>(u16Id - ROUTE_ID_BASE), &live);
  if (s_bRouteFree(live)) return FALSE;
  // The route starts with no points and as shared. A non-zero date is what makes s_bRouteFree see
  // it as used at this stage.
  ROUTE route;
  std::memset(&route, 0, sizeof route);
  route.bHide = live.bHide;
  route.u32DateTime = live.u32DateTime;
  std::memcpy(route.sName, live.sName, sizeof route.sName);
  const U16 u16Index = T_NAV_nAddRouteEX(pData, &route);
  if (u16Index == NAV_ID_NONE) return FALSE;
  const U16 u16NewId = static_cast<U16>(ROUTE_ID_BASE + u16Index);
  const BOOLEAN bLinked = T_NAV_GROUP_DATA_bAddLinkEX(pData, u16Target, u16NewId);
  const U32 nPoints = live.nCount < NAV_MAX_ROUTE_POINTS ? live.nCount : NAV_MAX_ROUTE_POINTS;
  for (U32 i = 0; i < nPoints; ++i) {
    WAYPOINT wp;
    // A point that cannot be exported is left out and the rest move up: live points A, B, C with B
    // unusable give a route of A and C.
    if (!s_bExportWaypoint(live.anWaypoint[i], true, &wp)) continue;
    // An equal waypoint already in the space is reused, so a point shared by two routes, or
    // selected on its own before the route, takes one slot.
    U16 u16Slot = T_NAV_TWR_u16FindWaypointEX(pData, &wp);
    if (u16Slot == NAV_ID_NONE) u16Slot = T_NAV_nAddWaypointEX(pData, &wp, TRUE);
    if (u16Slot != NAV_ID_NONE) T_NAV_GROUP_DATA_bRouteAddLinkEX(pData, u16NewId, u16Slot);
  }
  return bLinked;
}

// Ids the copy knows: waypoint slots, groups, routes and this unit's tracks.
bool s_bKnownKind(U16 u16Id) {
  return u16Id < NAV_MAX_SLOTS || T_NAV_GROUP_DATA_bIsGroupId(u16Id) ||
         (u16Id >= ROUTE_ID_BASE && u16Id < ROUTE_ID_BASE + NAV_MAX_ROUTES) || s_u16TrackIndexOfOwnId(u16Id) != NAV_ID_NONE;
}

// Copies one live item into the space under u16Target; FALSE when nothing was linked.
BOOLEAN s_bCopyItem(const NAV_DATA_SPACE* pData, U16 u16Id, U16 u16Target) {
  if (u16Id < NAV_MAX_SLOTS) {
    WAYPOINT wp;
    if (!s_bExportWaypoint(u16Id, false, &wp)) return FALSE;
    const U16 u16Slot = T_NAV_nAddWaypointEX(pData, &wp, TRUE);
    return u16Slot == NAV_ID_NONE ? FALSE : T_NAV_GROUP_DATA_bAddLinkEX(pData, u16Target, u16Slot);
  }
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Id)) return T_NAV_DATA_vCopySelectedGroupBufferSegment(pData, u16Id, u16Target);
  if (u16Id >= ROUTE_ID_BASE && u16Id < ROUTE_ID_BASE + NAV_MAX_ROUTES) return s_bCopyRoute(pData, u16Id, u16Target);
  if (s_u16TrackIndexOfOwnId(u16Id) != NAV_ID_NONE) return s_bCopyTrack(pData, u16Id, u16Target);
  return FALSE;
}

// A slot of the space (not the live store), to change; null for 0xFFFF or outside it.
WAYPOINT* s_pSpaceWaypoint(const NAV_DATA_SPACE* pData, U16 u16Slot) {
  // pData itself must not be null here; the public accessors have already turned to the live store
  // in that case.
  if (u16Slot == NAV_ID_NONE || u16Slot >= pData->u16WaypointCount || pData->pWaypoint == nullptr) return nullptr;
  return &pData->pWaypoint[u16Slot];
}

// A route of the space (not the live store), to change; null unless below 50 and inside it.
ROUTE* s_pSpaceRoute(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (u16Index >= NAV_MAX_ROUTES || u16Index >= pData->u16RouteCount || pData->pRoute == nullptr) return nullptr;
  return &pData->pRoute[u16Index];
}

// A track header of the space (not the live store), to change; null unless below 50 and inside it.
TRACK_HEADER* s_pSpaceTrackHeader(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (u16Index >= NAV_MAX_TRACKS || u16Index >= pData->u16TrackCount || pData->pTrackHeader == nullptr) return nullptr;
  return &pData->pTrackHeader[u16Index];
}

}  // namespace

// The pointer leads into the table itself, not to a copy, so for a space it is valid only while
// that space's tables exist.
const WAYPOINT* T_NAV_pGetWaypointEX(const NAV_DATA_SPACE* pData, U16 u16Slot) {
  if (pData == nullptr) return T_NAV_pGetWaypoint(u16Slot);
  return s_pSpaceWaypoint(pData, u16Slot);
}

const ROUTE* T_NAV_pGetRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (pData == nullptr) return T_NAV_pGetRoute(u16Index);
  return s_pSpaceRoute(pData, u16Index);
}

const TRACK_HEADER* T_NAV_pGetTrackHeaderEX(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (pData == nullptr) return T_NAV_pGetTrackHeader(u16Index);
  return s_pSpaceTrackHeader(pData, u16Index);
}

// bImport matters only to the live store. Group slots lie in the same table, so a slot holding a
// group header or body is passed over as used.
U16 T_NAV_u16WaypointAddEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint, BOOLEAN bImport) {
  if (pData == nullptr) return T_NAV_u16WaypointAdd(pWaypoint, bImport, FALSE);
  if (pWaypoint == nullptr || !s_bWaypointStatus(pWaypoint->u8Status) || pData->pWaypoint == nullptr) return NAV_ID_NONE;
  for (U16 i = 0; i < pData->u16WaypointCount; ++i) {
    if (pData->pWaypoint[i].u8Status == WPT_STATUS_FREE) {
      pData->pWaypoint[i] = *pWaypoint;
      return i;
    }
  }
  // The collection may free slots, but this call does not search again; only a later add can use
  // them. T_NAV_u16FindAvailableRouteEX differs in that it repeats its search.
  s_vCollect(pData);
  return NAV_ID_NONE;
}

U16 T_NAV_nAddWaypointEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint, BOOLEAN bImport) {
  return T_NAV_u16WaypointAddEX(pData, pWaypoint, bImport);
}

BOOLEAN T_NAV_bDeleteWaypointEX(const NAV_DATA_SPACE* pData, U16 u16Slot, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) return T_NAV_bDeleteWaypoint(u16Slot, bOverridePointOfSale);
  WAYPOINT* pWaypoint = s_pSpaceWaypoint(pData, u16Slot);
  // Only the slot is cleared. Group cells and route points that name it are not changed here.
  if (pWaypoint != nullptr && pWaypoint->u8Status != WPT_STATUS_FREE) std::memset(pWaypoint, 0, sizeof(WAYPOINT));
  return FALSE;
}

BOOLEAN T_NAV_bWaypointsExistEX(const NAV_DATA_SPACE* pData) {
  if (pData == nullptr) {
    // The lock is held over the whole scan, so the live table is seen in one state. A space is
    // scanned without a lock.
    nav_twr::NavLock lock;
    for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) {
      if (s_bWaypointStatus(T_NAV_pGetWaypoint(i)->u8Status)) return TRUE;
    }
    return FALSE;
  }
  if (pData->pWaypoint == nullptr) return FALSE;
  for (U16 i = 0; i < pData->u16WaypointCount; ++i) {
    if (s_bWaypointStatus(pData->pWaypoint[i].u8Status)) return TRUE;
  }
  return FALSE;
}

// The collection is run only when the first search fails, as it may remove items from the space.
// The second search decides the result.
U16 T_NAV_u16FindAvailableRouteEX(const NAV_DATA_SPACE* pData, BOOLEAN bNotShared) {
  if (pData == nullptr) return T_NAV_u16FindAvailableRoute(bNotShared);
  U16 u16Index = s_u16LowestFreeRoute(pData);
  if (u16Index == NAV_ID_NONE) {
    s_vCollect(pData);
    u16Index = s_u16LowestFreeRoute(pData);
  }
  return u16Index;
}

U16 T_NAV_u16RouteAddEX(const NAV_DATA_SPACE* pData, const ROUTE* pRoute) {
  if (pData == nullptr) return T_NAV_u16RouteAdd(pRoute);
  if (pRoute == nullptr) return NAV_ID_NONE;
  const U16 u16Index = T_NAV_u16FindAvailableRouteEX(pData, pRoute->bRtNotShared);
  // The search returns NAV_ID_NONE when the space has no route table, so any other index implies
  // that the table exists.
  if (u16Index != NAV_ID_NONE) pData->pRoute[u16Index] = *pRoute;
  return u16Index;
}

// The live route add already publishes 'CLRT' and logs it.
U16 T_NAV_nAddRouteEX(const NAV_DATA_SPACE* pData, const ROUTE* pRoute) { return T_NAV_u16RouteAddEX(pData, pRoute); }

void T_NAV_vRouteStoreEX(const NAV_DATA_SPACE* pData, U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) {
    T_NAV_vRouteStore(u16Index, pRoute, bOverridePointOfSale);
    return;
  }
  // An index outside the space or a null route is ignored without notice, since there is no result
  // to report it.
  ROUTE* pDest = s_pSpaceRoute(pData, u16Index);
  if (pDest != nullptr && pRoute != nullptr) *pDest = *pRoute;
}

void T_NAV_vSaveRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) {
    nav_twr::NavLock lock;
    T_NAV_vRouteStore(u16Index, pRoute, bOverridePointOfSale);
    return;
  }
  T_NAV_vRouteStoreEX(pData, u16Index, pRoute, bOverridePointOfSale);
}

// In a space TRUE means that a used route was cleared, unlike the waypoint delete, whose result
// there is FALSE even after clearing.
BOOLEAN T_NAV_bDeleteRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) return T_NAV_bDeleteRoute(u16Index, bOverridePointOfSale);
  ROUTE* pRoute = s_pSpaceRoute(pData, u16Index);
  if (pRoute == nullptr || s_bRouteFree(*pRoute)) return FALSE;
  std::memset(pRoute, 0, sizeof(ROUTE));
  return TRUE;
}

// In a space the caller chooses the index and whatever header is there gets overwritten; the live
// add is not given the index. The time and name are also written into the caller's pTrack.
U16 T_NAV_nAddTrackEX(const NAV_DATA_SPACE* pData, TRACK* pTrack, U32 u32Time, const char* pcName,
                      BOOLEAN bOverridePointOfSale, U16 u16Index) {
  if (pData == nullptr) return T_NAV_nAddTrack(pTrack, u32Time, pcName, bOverridePointOfSale);
  if (pTrack == nullptr || pData->pTrackHeader == nullptr) return NAV_ID_NONE;
  // The headers are examined only when the space has all 50, because the loop reads up to that
  // many. A smaller space starts as not full and skips both the loop and the collection.
  bool bFull = pData->u16TrackCount >= NAV_MAX_TRACKS;
  for (U16 i = 0; bFull && i < NAV_MAX_TRACKS; ++i) bFull = pData->pTrackHeader[i].u16Count != 0;
  if (bFull) s_vCollect(pData);
  // Checked before pTrack is changed, so a refused index leaves the caller's track as it was.
  if (u16Index >= NAV_MAX_TRACKS || u16Index >= pData->u16TrackCount) return NAV_ID_NONE;
  TRACK_HEADER& h = pTrack->sHeader;
  h.u32DateTime = u32Time;
  std::memset(h.sName, 0, sizeof h.sName);
  if (pcName != nullptr) {
    // The field was cleared and at most its size less one is copied, so the last byte stays NUL.
    std::strncpy(h.sName, pcName, sizeof h.sName - 1);
  } else {
    // Numbers shown start at one: index 4 is named "05" and index 49 "50".
    std::snprintf(h.sName, sizeof h.sName, "%02d", u16Index + 1);
  }
  pData->pTrackHeader[u16Index] = h;
  return u16Index;
}

void T_NAV_vDeleteTrackEX(const NAV_DATA_SPACE* pData, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) {
    T_NAV_vDeleteTrack(u16Index, bOverridePointOfSale);
    return;
  }
  TRACK_HEADER* pHeader = s_pSpaceTrackHeader(pData, u16Index);
  if (pHeader != nullptr) std::memset(pHeader, 0, sizeof(TRACK_HEADER));
}

BOOLEAN T_NAV_bGetTrackVisibilityEX(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (pData == nullptr) return T_NAV_bGetTrackVisibility(u16Index);
  // Tests the index alone; an empty header also counts as visible.
  return u16Index < NAV_MAX_TRACKS ? TRUE : FALSE;
}

// ---- The selected-export space.

void T_NAV_vInitializeNavDataBuffer(void) {
  T_NAV_vFreeNavDataBuffer();
  s_SelectTables.vAllocate();
  s_pSelectNavData = std::make_unique<NAV_DATA_SPACE>();
  *s_pSelectNavData = {s_SelectTables.pWaypoint.get(), s_SelectTables.pRoute.get(), s_SelectTables.pTrackHeader.get(),
                       NAV_MAX_SLOTS, NAV_MAX_ROUTES, NAV_MAX_TRACKS};
}

// Null before the space is set up and after it is freed. Ownership stays here; the caller must not
// delete it.
NAV_DATA_SPACE* T_NAV_nGetSelectNavDataSpace(void) { return s_pSelectNavData.get(); }

void T_NAV_vFreeNavDataBuffer(void) {
  s_pSelectNavData.reset();
  s_SelectTables.vFree();
}

// ---- The importing buffer.

void T_NAV_vInitializeImportingBuffer(void) {
  s_MmcTables.vAllocate();
  s_nMaxUsedWaypointIndex_MMC = 0;
}

void T_NAV_vFreeImportingBuffer(void) {
  s_MmcTables.vFree();
  s_nMaxUsedWaypointIndex_MMC = 0;
}

// The value is stored unchecked. T_NAV_u16WaypointAddFromMMC tests it on each use, so a negative
// one or one from NAV_MAX_SLOTS up makes the adds return NAV_ID_NONE.
void T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(S32 nIndex) { s_nMaxUsedWaypointIndex_MMC = nIndex; }

S32 T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(void) { return s_nMaxUsedWaypointIndex_MMC; }

// With the index at 7 the record goes to slot 7 and 7 is returned. Unless the caller then sets the
// index to 8, the next add overwrites the same slot.
U16 T_NAV_u16WaypointAddFromMMC(const WAYPOINT* pWaypoint) {
  const S32 n = s_nMaxUsedWaypointIndex_MMC;
  if (!s_MmcTables.pWaypoint || pWaypoint == nullptr || n < 0 || n >= NAV_MAX_SLOTS) return NAV_ID_NONE;
  s_MmcTables.pWaypoint[n] = *pWaypoint;
  return static_cast<U16>(n);
}

U16 T_NAV_nAddWaypointFromMMC(const WAYPOINT* pWaypoint) { return T_NAV_u16WaypointAddFromMMC(pWaypoint); }
// Groups and waypoints share one table and one next-slot index, and the status is not checked on
// the way in.
U16 T_NAV_u16GroupAddFromMMC(const WAYPOINT* pSlot) { return T_NAV_u16WaypointAddFromMMC(pSlot); }
U16 T_NAV_nAddGroupFromMMC(const WAYPOINT* pSlot) { return T_NAV_u16WaypointAddFromMMC(pSlot); }

U16 T_NAV_u16ReplaceRootGroup(const WAYPOINT* pSlot) {
  if (!s_MmcTables.pWaypoint || pSlot == nullptr) return NAV_ID_NONE;
  if (pSlot->u8Status != WPT_STATUS_GROUP_HEADER && pSlot->u8Status != WPT_STATUS_GROUP_BODY) return NAV_ID_NONE;
  s_MmcTables.pWaypoint[0] = *pSlot;
  // Keeps the next add from overwriting the root in slot 0. An index already further on stays: 0
  // becomes 1, 12 remains 12.
  if (s_nMaxUsedWaypointIndex_MMC < 1) s_nMaxUsedWaypointIndex_MMC = 1;
  return 0;
}

U16 T_NAV_nReplaceRootGroup(const WAYPOINT* pSlot) { return T_NAV_u16ReplaceRootGroup(pSlot); }

// Gives the slot whatever its status, free ones included; the caller must check u8Status.
WAYPOINT* T_NAV_pGetWaypointFromMMC(U16 u16Slot) {
  if (!s_MmcTables.pWaypoint || u16Slot >= NAV_MAX_SLOTS) return nullptr;
  return &s_MmcTables.pWaypoint[u16Slot];
}

WAYPOINT* T_NAV_pGetWaypointDataSpaceOnMMC(void) { return s_MmcTables.pWaypoint.get(); }

ROUTE* T_NAV_pGetRouteFromMMC(U16 u16Index) {
  return s_MmcTables.pRoute && u16Index < NAV_MAX_ROUTES ? &s_MmcTables.pRoute[u16Index] : nullptr;
}

TRACK_HEADER* T_NAV_pGetTrackHeaderFromMMC(U16 u16Index) {
  return s_MmcTables.pTrackHeader && u16Index < NAV_MAX_TRACKS ? &s_MmcTables.pTrackHeader[u16Index] : nullptr;
}

// Unlike the search in a space, no garbage collection is tried when the table is full.
U16 T_NAV_u16FindAvailableRouteFromMMC(void) {
  if (!s_MmcTables.pRoute) return NAV_ID_NONE;
  for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
    if (s_bRouteFree(s_MmcTables.pRoute[i])) return i;
  }
  return NAV_ID_NONE;
}

void T_NAV_vSaveRouteFromMMC(U16 u16Index, const ROUTE* pRoute) {
  ROUTE* pDest = T_NAV_pGetRouteFromMMC(u16Index);
  if (pDest != nullptr && pRoute != nullptr) *pDest = *pRoute;
}

// Keeps only the header, with its own name and the time given; the track's points are not stored.
// Since a count of 0 marks a free header, a track without points leaves its place open to the next
// add.
U16 T_NAV_nAddTrackFromMMC(const TRACK* pTrack, U32 u32Time) {
  if (!s_MmcTables.pTrackHeader || pTrack == nullptr) return NAV_ID_NONE;
  nav_twr::NavLock lock;
  for (U16 i = 0; i < NAV_MAX_TRACKS; ++i) {
    if (s_MmcTables.pTrackHeader[i].u16Count == 0) {
      s_MmcTables.pTrackHeader[i] = pTrack->sHeader;
      s_MmcTables.pTrackHeader[i].u32DateTime = u32Time;
      return i;
    }
  }
  return NAV_ID_NONE;
}

GROUP_SLOT* T_NAV_pGetGroupSlotFromMMC(U16 u16Id) {
  if (!s_MmcTables.pWaypoint) return nullptr;
  S32 nSlot = -1;
  // Tested before the general case because the low 12 bits of 0xCFFF are 4095, outside the table.
  // In this buffer the id stands for the next slot to fill, whereas the live group walk below maps
  // it to slot 2999.
  if (u16Id == GROUP_ID_LOCKED_CHAIN) {
    nSlot = s_nMaxUsedWaypointIndex_MMC;
  } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Id)) {
    nSlot = u16Id & 0x0FFF;
  }
  if (nSlot < 0 || nSlot >= NAV_MAX_SLOTS) return nullptr;
  WAYPOINT* pSlot = &s_MmcTables.pWaypoint[nSlot];
  const U8 u8Status = pSlot->u8Status;
  // The table also holds waypoints, so the status must confirm a group record before the slot is
  // viewed as a GROUP_SLOT.
  if (u8Status != WPT_STATUS_GROUP_HEADER && u8Status != WPT_STATUS_GROUP_BODY && u8Status != WPT_STATUS_GROUP_CLAIMED)
    return nullptr;
  return reinterpret_cast<GROUP_SLOT*>(pSlot);
}

GROUP_SLOT* T_NAV_pGetRootSlotFromMMC(void) {
  if (!s_MmcTables.pWaypoint) return nullptr;
  // The buffer's tables seen as a space: the root search is the space's.
  const NAV_DATA_SPACE space = {s_MmcTables.pWaypoint.get(), s_MmcTables.pRoute.get(), s_MmcTables.pTrackHeader.get(),
                                NAV_MAX_SLOTS, NAV_MAX_ROUTES, NAV_MAX_TRACKS};
  return T_NAV_pGetRootGroupSlotEX(&space);
}

// ---- Selected export.

void T_NAV_DATA_vCopySelectedBufferSegment(const NAV_DATA_SPACE* pData) {
  // All NAV_MAX_SLOTS slots are required because the locked body is placed in the fixed slot 2999.
  if (pData == nullptr || pData->pWaypoint == nullptr || pData->u16WaypointCount < NAV_MAX_SLOTS) return;
  nav_twr::NavLock lock;
  GROUP_HEADER header = T_NAV_GROUP_DATA_sRootHeader();
  const U16 u16Root = T_NAV_GROUP_DATA_nNewGroupEX(pData, &header);
  if (u16Root == NAV_ID_NONE) return;
  // The root takes the live root's form: a shared body that goes on into the locked body
  // in slot 2999. Left unlinked, the body would be dead weight and the locked chain
  // unreachable from the root.
  const U16 u16Body = T_NAV_nAllocGroupSlotEX(pData, FALSE);
  if (u16Body != NAV_ID_NONE) {
    const GROUP_SLOT shared = s_EmptyBodySlot(false, GROUP_ID_LOCKED_CHAIN);
    T_NAV_bSetGroupSlotEX(pData, u16Body, &shared);
    // The root is pointed at the shared body only once that body has been allocated and written.
    header.u16FirstBodyIndex = u16Body;
    T_NAV_GROUP_DATA_bModifyGroupEX(pData, u16Root, &header);
  }
  const GROUP_SLOT locked = s_EmptyBodySlot(true, NAV_ID_NONE);
  // Written before any item is copied: with a body status the slot no longer counts as free, so a
  // waypoint add cannot take it.
  T_NAV_bSetGroupSlotEX(pData, static_cast<U16>(GROUP_ID_BASE | GROUP_LOCKED_CHAIN_SLOT), &locked);

  auto pSelection = std::make_unique<SELECT_EXPORT_DATA>();
  // Set to zero beforehand so that nothing is copied if the call below leaves the selection
  // unfilled.
  pSelection->SelectedExportCount = 0;
  T_NAV_NOTICE_pTakeExportSelection(pSelection.get());
  const U16 u16Count = pSelection->SelectedExportCount < SELECT_EXPORT_MAX ? pSelection->SelectedExportCount
                                                                           : SELECT_EXPORT_MAX;
  T_NAV_DATA_vCopySelectedItems(pData, pSelection->SelectedExportIDs, u16Count);
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_DATA_vCopySelectedItems(const NAV_DATA_SPACE* pData, const U16* pu16Ids, U16 u16Count) {
  if (pData == nullptr || pu16Ids == nullptr) return;
  nav_twr::NavLock lock;
  const U16 u16Root = T_NAV_vGetRootGroupIDEx(pData);
  if (u16Root == NAV_ID_NONE) return;
  // Starts each list with no group marked as being copied; a leftover mark would make that group
  // look like a loop and be skipped.
  s_CopyingGroups.reset();
  // The results are ignored, so an item that cannot be copied does not stop those after it.
  for (U16 i = 0; i < u16Count; ++i) s_bCopyItem(pData, pu16Ids[i], u16Root);
}

// Creates and links the new group first, then walks the live chain of bodies and copies each
// member under it, recursing for subgroups. NavLock is taken again at each level while the callers
// hold it, so the lock must allow nesting on one thread.
BOOLEAN T_NAV_DATA_vCopySelectedGroupBufferSegment(const NAV_DATA_SPACE* pData, U16 u16LiveGroup, U16 u16SpaceGroup) {
  if (pData == nullptr) return FALSE;
  nav_twr::NavLock lock;
  const GROUP_SLOT* pLive = T_NAV_pGetGroupSlot(u16LiveGroup);
  if (pLive == nullptr || pLive->header.u8Status != WPT_STATUS_GROUP_HEADER) return FALSE;
  const size_t nLiveSlot = u16LiveGroup & 0x0FFF;
  // Marks cover only the path from the selected group down to this one. If A holds B and B holds
  // A, the inner A is found marked and refused, while a group reached twice by separate branches
  // is copied twice.
  if (s_CopyingGroups.test(nLiveSlot)) return FALSE;  // a loop in the live tree
  const GROUP_HEADER live = pLive->header;
  GROUP_HEADER header;
  std::memset(&header, 0, sizeof header);
  header.u8Status = WPT_STATUS_GROUP_HEADER;
  header.bHide = live.bHide;
  header.u8Icon = live.u8Icon;
  header.u32DateTime = live.u32DateTime;
  // Parent and first body must be ids of the space; the live values would lead to unrelated slots
  // there.
  header.u16ParentIndex = u16SpaceGroup;
  header.u16FirstBodyIndex = NAV_ID_NONE;
  std::memcpy(header.sName, live.sName, sizeof header.sName);
  const U16 u16New = T_NAV_GROUP_DATA_nNewGroupEX(pData, &header);
  if (u16New == NAV_ID_NONE) return FALSE;
  BOOLEAN bResult = T_NAV_GROUP_DATA_bAddLinkEX(pData, u16SpaceGroup, u16New);
  s_CopyingGroups.set(nLiveSlot);
  // Guards against a loop in this group's own chain of bodies, separately from the group marks. It
  // is local, so each level of recursion tracks its own chain.
  std::bitset<NAV_MAX_SLOTS> seenBodies;
  for (U16 u16Link = live.u16FirstBodyIndex; u16Link != NAV_ID_NONE;) {
    const GROUP_SLOT* pBody = T_NAV_pGetGroupSlot(u16Link);
    // The locked chain's id is mapped to its real slot, since its low 12 bits, 4095, lie beyond
    // the bitset.
    const size_t nBodySlot = u16Link == GROUP_ID_LOCKED_CHAIN ? GROUP_LOCKED_CHAIN_SLOT : (u16Link & 0x0FFF);
    // A missing, foreign or repeated body ends the walk; members copied so far are kept.
    if (pBody == nullptr || pBody->body.u8Status != WPT_STATUS_GROUP_BODY || seenBodies.test(nBodySlot)) break;
    seenBodies.set(nBodySlot);
    const GROUP_BODY body = pBody->body;
    for (U16 u16Cell : body.u16Item) {
      // Cells of other kinds are skipped without touching the result. Each recognised member
      // replaces it: a waypoint that is copied followed by a track that is not gives FALSE.
      if (s_bKnownKind(u16Cell)) bResult = s_bCopyItem(pData, u16Cell, u16New);
    }
    u16Link = body.u16NextIndex;
  }
  // Unmarked on the way out so that another branch may copy this group again.
  s_CopyingGroups.reset(nLiveSlot);
  return bResult;
}
