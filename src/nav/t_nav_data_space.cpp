// Alternate data spaces: the item accessors that act on a space's own tables (an export
// image, items read from a card) and fall back to the live store when given none, the
// selected-export space and the importing buffer of card items. Nothing here writes to
// flash. Caller's thread; the accessors take no lock, the group engine's space operations
// run under RES_NAV_DATA.
#include "nav/t_nav_data_space.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_state.h"

namespace {

struct SPACE_TABLES {
  std::unique_ptr<WAYPOINT[]> pWaypoint;
  std::unique_ptr<ROUTE[]> pRoute;
  std::unique_ptr<TRACK_HEADER[]> pTrackHeader;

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
std::unique_ptr<NAV_DATA_SPACE> s_pSelectNavData;

SPACE_TABLES s_MmcTables;  // s_pWaypoint_MMC, s_pRoute_MMC, s_pTrackHeader_MMC
S32 s_nMaxUsedWaypointIndex_MMC = 0;

bool s_bWaypointStatus(U8 u8Status) { return nav_twr::bIsWaypointStatus(u8Status); }
bool s_bRouteFree(const ROUTE& route) { return route.nCount == 0 && route.u32DateTime == 0; }

void s_vCollect(const NAV_DATA_SPACE* pData) {
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(pData, T_NAV_vGetRootGroupIDEx(pData));
}

U16 s_u16LowestFreeRoute(const NAV_DATA_SPACE* pData) {
  if (pData->pRoute == nullptr) return NAV_ID_NONE;
  const U16 n = pData->u16RouteCount < NAV_MAX_ROUTES ? pData->u16RouteCount : NAV_MAX_ROUTES;
  for (U16 i = 0; i < n; ++i) {
    if (s_bRouteFree(pData->pRoute[i])) return i;
  }
  return NAV_ID_NONE;
}

}  // namespace

WAYPOINT* T_NAV_pGetWaypointEX(const NAV_DATA_SPACE* pData, U16 u16Slot) {
  if (pData == nullptr) return T_NAV_pGetWaypoint(u16Slot);
  if (u16Slot == NAV_ID_NONE || u16Slot >= pData->u16WaypointCount || pData->pWaypoint == nullptr) return nullptr;
  return &pData->pWaypoint[u16Slot];
}

ROUTE* T_NAV_pGetRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (pData == nullptr) return T_NAV_pGetRoute(u16Index);
  if (u16Index >= NAV_MAX_ROUTES || u16Index >= pData->u16RouteCount || pData->pRoute == nullptr) return nullptr;
  return &pData->pRoute[u16Index];
}

TRACK_HEADER* T_NAV_pGetTrackHeaderEX(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (pData == nullptr) return T_NAV_pGetTrackHeader(u16Index);
  if (u16Index >= NAV_MAX_TRACKS || u16Index >= pData->u16TrackCount || pData->pTrackHeader == nullptr) return nullptr;
  return &pData->pTrackHeader[u16Index];
}

U16 T_NAV_u16WaypointAddEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint, BOOLEAN bImport) {
  if (pData == nullptr) return T_NAV_u16WaypointAdd(pWaypoint, bImport, FALSE);
  if (pWaypoint == nullptr || !s_bWaypointStatus(pWaypoint->u8Status) || pData->pWaypoint == nullptr) return NAV_ID_NONE;
  for (U16 i = 0; i < pData->u16WaypointCount; ++i) {
    if (pData->pWaypoint[i].u8Status == WPT_STATUS_FREE) {
      pData->pWaypoint[i] = *pWaypoint;
      return i;
    }
  }
  s_vCollect(pData);
  return NAV_ID_NONE;
}

U16 T_NAV_nAddWaypointEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint, BOOLEAN bImport) {
  return T_NAV_u16WaypointAddEX(pData, pWaypoint, bImport);
}

BOOLEAN T_NAV_bDeleteWaypointEX(const NAV_DATA_SPACE* pData, U16 u16Slot, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) return T_NAV_bDeleteWaypoint(u16Slot, bOverridePointOfSale);
  WAYPOINT* pWaypoint = T_NAV_pGetWaypointEX(pData, u16Slot);
  if (pWaypoint != nullptr && pWaypoint->u8Status != WPT_STATUS_FREE) std::memset(pWaypoint, 0, sizeof(WAYPOINT));
  return FALSE;
}

BOOLEAN T_NAV_bWaypointsExistEX(const NAV_DATA_SPACE* pData) {
  if (pData == nullptr) {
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
  ROUTE* pDest = T_NAV_pGetRouteEX(pData, u16Index);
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

BOOLEAN T_NAV_bDeleteRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) return T_NAV_bDeleteRoute(u16Index, bOverridePointOfSale);
  ROUTE* pRoute = T_NAV_pGetRouteEX(pData, u16Index);
  if (pRoute == nullptr || s_bRouteFree(*pRoute)) return FALSE;
  std::memset(pRoute, 0, sizeof(ROUTE));
  return TRUE;
}

U16 T_NAV_nAddTrackEX(const NAV_DATA_SPACE* pData, TRACK* pTrack, U32 u32Time, const char* pcName,
                      BOOLEAN bOverridePointOfSale, U16 u16Index) {
  if (pData == nullptr) return T_NAV_nAddTrack(pTrack, u32Time, pcName, bOverridePointOfSale);
  if (pTrack == nullptr || pData->pTrackHeader == nullptr) return NAV_ID_NONE;
  bool bFull = pData->u16TrackCount >= NAV_MAX_TRACKS;
  for (U16 i = 0; bFull && i < NAV_MAX_TRACKS; ++i) bFull = pData->pTrackHeader[i].u16Count != 0;
  if (bFull) s_vCollect(pData);
  if (u16Index >= NAV_MAX_TRACKS || u16Index >= pData->u16TrackCount) return NAV_ID_NONE;
  TRACK_HEADER& h = pTrack->sHeader;
  h.u32DateTime = u32Time;
  std::memset(h.sName, 0, sizeof h.sName);
  if (pcName != nullptr) {
    std::strncpy(h.sName, pcName, sizeof h.sName - 1);
  } else {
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
  TRACK_HEADER* pHeader = T_NAV_pGetTrackHeaderEX(pData, u16Index);
  if (pHeader != nullptr) std::memset(pHeader, 0, sizeof(TRACK_HEADER));
}

BOOLEAN T_NAV_bGetTrackVisibilityEX(const NAV_DATA_SPACE* pData, U16 u16Index) {
  if (pData == nullptr) return T_NAV_bGetTrackVisibility(u16Index);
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

void T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(S32 nIndex) { s_nMaxUsedWaypointIndex_MMC = nIndex; }

S32 T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(void) { return s_nMaxUsedWaypointIndex_MMC; }

U16 T_NAV_u16WaypointAddFromMMC(const WAYPOINT* pWaypoint) {
  const S32 n = s_nMaxUsedWaypointIndex_MMC;
  if (!s_MmcTables.pWaypoint || pWaypoint == nullptr || n < 0 || n >= NAV_MAX_SLOTS) return NAV_ID_NONE;
  s_MmcTables.pWaypoint[n] = *pWaypoint;
  return static_cast<U16>(n);
}

U16 T_NAV_nAddWaypointFromMMC(const WAYPOINT* pWaypoint) { return T_NAV_u16WaypointAddFromMMC(pWaypoint); }
U16 T_NAV_u16GroupAddFromMMC(const WAYPOINT* pSlot) { return T_NAV_u16WaypointAddFromMMC(pSlot); }
U16 T_NAV_nAddGroupFromMMC(const WAYPOINT* pSlot) { return T_NAV_u16WaypointAddFromMMC(pSlot); }

U16 T_NAV_u16ReplaceRootGroup(const WAYPOINT* pSlot) {
  if (!s_MmcTables.pWaypoint || pSlot == nullptr) return NAV_ID_NONE;
  if (pSlot->u8Status != WPT_STATUS_GROUP_HEADER && pSlot->u8Status != WPT_STATUS_GROUP_BODY) return NAV_ID_NONE;
  s_MmcTables.pWaypoint[0] = *pSlot;
  if (s_nMaxUsedWaypointIndex_MMC < 1) s_nMaxUsedWaypointIndex_MMC = 1;
  return 0;
}

U16 T_NAV_nReplaceRootGroup(const WAYPOINT* pSlot) { return T_NAV_u16ReplaceRootGroup(pSlot); }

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
