// Waypoint manager window: the orders of a group's list (by name both ways, by date both
// ways, by distance from the boat, by icon) and the distances they use. Navigation task,
// under the callers' hold of RES_NAV_DATA.
//
// The sort keeps one 8-byte record per entry (the key, or a pointer to a name copied once
// with its terminator) and sorts the records. Every comparator is a strict weak order:
// equal keys compare 0 and the sort breaks ties by id, so the order is total and
// repeatable.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "nav/nv_math.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

SORT_STATE s_sSort;

// Distance of a route without a waypoint: the earth's circumference in metres, so that
// such routes sort last.
constexpr double NO_ROUTE_DISTANCE = 40075004.0;
constexpr U8 ICON_KEY_GROUP = 200;
constexpr U8 ICON_KEY_ROUTE = 201;
constexpr U8 ICON_KEY_TRACK = 202;

std::array<CMP_DATA, NAV_GROUP_LIST_MAX> s_CmpDataList = {};
// Names of the entries being sorted, each ended by zero bytes.
std::array<ITEM_NAME, NAV_GROUP_LIST_MAX> s_aNames = {};

// The boat's position for one sort, in metres and degrees.
struct BOAT {
  POINT pt;
  POSITION pos;
};

BOAT s_sBoat(void) {
  BOAT boat = {};
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  if (H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, nullptr, nullptr)) {
    boat.pt = {s32Lon, s32Lat};
    nv_MeterToDegr(&boat.pt, &boat.pos);
  }
  return boat;
}

double s_dUnitFactor(void) {
  U32 u32Unit = 0;
  if (!H_DATABASE_bFetchU32(FCID_SUDS, &u32Unit, nullptr, nullptr)) return 1.0;
  if (u32Unit == U_STAT_MILES) return 1.15078;
  if (u32Unit == U_KM) return 1.852;
  return 1.0;
}

// Everything one distance sort needs once: the boat and the unit.
struct DISTANCE_CONTEXT {
  BOAT boat;
  double dFactor;
};

double s_dDistance(const DISTANCE_CONTEXT& ctx, const POINT& pt) {
  double dBearing = 0.0;
  nv_RouteAngle(&ctx.boat.pt, &pt, &dBearing);
  POSITION pos = {};
  nv_MeterToDegr(&pt, &pos);
  double dMiles = 0.0;
  nv_CalcDistance(&ctx.boat.pos, &pos, dBearing, &dMiles);
  return dMiles * ctx.dFactor;
}

bool s_bWaypointPoint(U16 u16Id, POINT* pPt) {
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return false;
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
  if (p == nullptr) return false;
  *pPt = p->pt;
  return true;
}

double s_dRouteDistance(const DISTANCE_CONTEXT& ctx, U16 u16Route) {
  double dBest = NO_ROUTE_DISTANCE;
  const ROUTE* pRoute = T_NAV_GROUP_bIsRouteId(u16Route) ? T_NAV_pGetRoute(u16Route & 0x37FF) : nullptr;
  if (pRoute == nullptr) return dBest;
  const U32 u32Count = std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS);
  for (U32 i = 0; i < u32Count; ++i) {
    POINT pt;
    if (s_bWaypointPoint(pRoute->anWaypoint[i], &pt)) dBest = std::min(dBest, s_dDistance(ctx, pt));
  }
  return dBest;
}

// The farthest waypoint below the group: its waypoints, its routes' waypoints and its
// sub-groups'. A group met twice in one walk (a group that holds itself or an ancestor)
// is walked once.
void s_vGroupDistance(const DISTANCE_CONTEXT& ctx, U16 u16Group, std::vector<bool>& abWalked, double* pdMax) {
  if (abWalked[u16Group & 0x3FFF]) return;
  abWalked[u16Group & 0x3FFF] = true;
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Group);
  if (pSlot == nullptr || pSlot->header.u8Status != WPT_STATUS_GROUP_HEADER) return;
  u16WalkBodyChain(pSlot->header.u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
    for (U16 u16Item : body.u16Item) {
      POINT pt;
      if (s_bWaypointPoint(u16Item, &pt)) {
        *pdMax = std::max(*pdMax, s_dDistance(ctx, pt));
      } else if (T_NAV_GROUP_bIsRouteId(u16Item)) {
        const ROUTE* pRoute = T_NAV_pGetRoute(u16Item & 0x37FF);
        if (pRoute == nullptr) continue;
        const U32 u32Count = std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS);
        for (U32 i = 0; i < u32Count; ++i) {
          if (s_bWaypointPoint(pRoute->anWaypoint[i], &pt)) *pdMax = std::max(*pdMax, s_dDistance(ctx, pt));
        }
      } else if (T_NAV_GROUP_bIsGroupId(u16Item)) {
        s_vGroupDistance(ctx, u16Item, abWalked, pdMax);
      }
    }
    return true;
  });
}

double s_dItemDistance(const DISTANCE_CONTEXT& ctx, U16 u16Id) {
  POINT pt;
  if (s_bWaypointPoint(u16Id, &pt)) return s_dDistance(ctx, pt);
  if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    std::vector<bool> abWalked(0x4000, false);
    double dMax = 0.0;
    s_vGroupDistance(ctx, u16Id, abWalked, &dMax);
    return dMax;
  }
  if (T_NAV_GROUP_bIsRouteId(u16Id)) return s_dRouteDistance(ctx, u16Id);
  return 0.0;  // tracks
}

U32 s_u32ItemDateTime(U16 u16Id) {
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
    return p != nullptr ? p->u32DateTime : 0;
  }
  if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
    return p != nullptr ? p->header.u32DateTime : 0;
  }
  if (T_NAV_GROUP_bIsRouteId(u16Id)) {
    const ROUTE* p = T_NAV_pGetRoute(u16Id & 0x37FF);
    return p != nullptr ? p->u32DateTime : 0;
  }
  if (T_NAV_GROUP_bIsOwnTrackId(u16Id)) {
    const TRACK_HEADER* p = T_NAV_pGetTrackHeader(u16Id & 0x3F);
    return p != nullptr ? p->u32DateTime : 0;
  }
  return 0;
}

U8 s_u8IconKey(U16 u16Id) {
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
    return p != nullptr ? p->u8Icon : 0;
  }
  if (T_NAV_GROUP_bIsGroupId(u16Id)) return ICON_KEY_GROUP;
  if (T_NAV_GROUP_bIsRouteId(u16Id)) return ICON_KEY_ROUTE;
  return ICON_KEY_TRACK;
}

// One code unit of a name: a byte, or a big-endian 16-bit unit in the wide languages.
U32 s_u32Unit(const char* pc, size_t i, bool bWide) {
  if (!bWide) return static_cast<U8>(pc[i]);
  return (static_cast<U32>(static_cast<U8>(pc[2 * i])) << 8) | static_cast<U8>(pc[2 * i + 1]);
}

U32 s_u32Fold(U32 u32) { return u32 >= 'A' && u32 <= 'Z' ? u32 + ('a' - 'A') : u32; }

int s_iSign(S32 s32) { return s32 < 0 ? -1 : (s32 > 0 ? 1 : 0); }

int s_iCmpNames(const char* pcX, const char* pcY) { return s_iSign(U_WSTRING_s32w_strncmp(pcX, pcY, 0)); }

int s_iCmpIds(const CMP_DATA* x, const CMP_DATA* y) {
  return x->u16ListIDs < y->u16ListIDs ? -1 : (x->u16ListIDs > y->u16ListIDs ? 1 : 0);
}

}  // namespace

// ---- Comparators: negative when x goes first, 0 for equal keys. --------------------------

int T_NAV_GROUP_iCmpA2Z(const CMP_DATA* x, const CMP_DATA* y) { return s_iCmpNames(x->puff.pBuff, y->puff.pBuff); }

// Z to A with A-Z folded to a-z; where two names differ only in case at a position, the
// larger raw character (the lower-case one) goes first. A name that is a prefix of the
// other goes after it. Wide names compare by 16-bit units by the same rule.
int T_NAV_GROUP_iiCmpZ2A(const CMP_DATA* x, const CMP_DATA* y) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  const size_t nUnits = bWide ? sizeof(ITEM_NAME::ac) / 2 : sizeof(ITEM_NAME::ac);
  for (size_t i = 0; i < nUnits; ++i) {
    const U32 a = s_u32Unit(x->puff.pBuff, i, bWide);
    const U32 b = s_u32Unit(y->puff.pBuff, i, bWide);
    const U32 fa = s_u32Fold(a);
    const U32 fb = s_u32Fold(b);
    if (fa == fb && fa != 0) {
      if (a != b) return a > b ? -1 : 1;
      continue;
    }
    if (fa == fb) return 0;
    return fa > fb ? -1 : 1;
  }
  return 0;
}

int T_NAV_GROUP_iCmpNewest(const CMP_DATA* x, const CMP_DATA* y) {
  if (x->puff.u32Buff == y->puff.u32Buff) return 0;
  return x->puff.u32Buff > y->puff.u32Buff ? -1 : 1;
}

int T_NAV_GROUP_iCmpOldest(const CMP_DATA* x, const CMP_DATA* y) { return -T_NAV_GROUP_iCmpNewest(x, y); }

int T_NAV_GROUP_iCmpDistance(const CMP_DATA* x, const CMP_DATA* y) {
  if (x->puff.fBuff == y->puff.fBuff) return 0;
  return x->puff.fBuff > y->puff.fBuff ? 1 : -1;
}

// By icon key, highest first: tracks, routes, groups, then waypoints from the highest icon
// number down.
int T_NAV_GROUP_iCmpIcon(const CMP_DATA* x, const CMP_DATA* y) {
  if (x->puff.u8Buff == y->puff.u8Buff) return 0;
  return x->puff.u8Buff < y->puff.u8Buff ? 1 : -1;
}

// ---- Sorting -----------------------------------------------------------------------------

void T_NAV_GROUP_vSortByOrder(SORTBY_ORDER eOrder) {
  const U16 u16Count = std::min<U16>(sWindow().u16ListCount, NAV_GROUP_LIST_MAX);
  const bool bByName = eOrder == SORTBY_ATOZ || eOrder == SORTBY_ZTOA || eOrder == SORTBY_ICON;
  DISTANCE_CONTEXT ctx = {};
  if (eOrder == SORTBY_DISTANCE) ctx = {s_sBoat(), s_dUnitFactor()};
  // Names sorted inside blocks of equal icon keys come from a parallel pointer: the record
  // holds the key.
  std::vector<const char*> apcIconNames;
  if (eOrder == SORTBY_ICON) apcIconNames.resize(u16Count);

  for (U16 i = 0; i < u16Count; ++i) {
    const U16 u16Id = sWindow().au16ListIDs[i];
    CMP_DATA& rec = s_CmpDataList[i];
    rec = {};
    rec.u16ListIDs = u16Id;
    if (bByName) s_aNames[i] = sItemName(u16Id);
    switch (eOrder) {
      case SORTBY_ATOZ:
      case SORTBY_ZTOA: rec.puff.pBuff = s_aNames[i].ac; break;
      case SORTBY_NEWEST:
      case SORTBY_OLDEST: rec.puff.u32Buff = s_u32ItemDateTime(u16Id); break;
      case SORTBY_DISTANCE: rec.puff.fBuff = static_cast<float>(s_dItemDistance(ctx, u16Id)); break;
      case SORTBY_ICON:
        rec.puff.u8Buff = s_u8IconKey(u16Id);
        apcIconNames[i] = s_aNames[i].ac;
        break;
    }
  }

  int (*pfnCmp)(const CMP_DATA*, const CMP_DATA*) = T_NAV_GROUP_iCmpA2Z;
  switch (eOrder) {
    case SORTBY_ATOZ: pfnCmp = T_NAV_GROUP_iCmpA2Z; break;
    case SORTBY_ZTOA: pfnCmp = T_NAV_GROUP_iiCmpZ2A; break;
    case SORTBY_NEWEST: pfnCmp = T_NAV_GROUP_iCmpNewest; break;
    case SORTBY_OLDEST: pfnCmp = T_NAV_GROUP_iCmpOldest; break;
    case SORTBY_DISTANCE: pfnCmp = T_NAV_GROUP_iCmpDistance; break;
    case SORTBY_ICON: pfnCmp = T_NAV_GROUP_iCmpIcon; break;
  }

  if (eOrder == SORTBY_ICON) {
    // The key, then A to Z by name inside a block of equal keys, then the id.
    std::vector<U16> aOrder(u16Count);
    for (U16 i = 0; i < u16Count; ++i) aOrder[i] = i;
    std::sort(aOrder.begin(), aOrder.end(), [&](U16 a, U16 b) {
      int c = T_NAV_GROUP_iCmpIcon(&s_CmpDataList[a], &s_CmpDataList[b]);
      if (c == 0) c = s_iCmpNames(apcIconNames[a], apcIconNames[b]);
      if (c == 0) c = s_iCmpIds(&s_CmpDataList[a], &s_CmpDataList[b]);
      return c < 0;
    });
    std::vector<CMP_DATA> aSorted(u16Count);
    for (U16 i = 0; i < u16Count; ++i) aSorted[i] = s_CmpDataList[aOrder[i]];
    std::copy(aSorted.begin(), aSorted.end(), s_CmpDataList.begin());
  } else {
    std::sort(s_CmpDataList.begin(), s_CmpDataList.begin() + u16Count, [&](const CMP_DATA& a, const CMP_DATA& b) {
      int c = pfnCmp(&a, &b);
      if (c == 0) c = s_iCmpIds(&a, &b);
      return c < 0;
    });
  }

  // Back into the list without the root group, which is never listed.
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  U16 u16Out = 0;
  for (U16 i = 0; i < u16Count; ++i) {
    if (s_CmpDataList[i].u16ListIDs == u16Root) continue;
    vSetListItem(u16Out++, s_CmpDataList[i].u16ListIDs);
  }
  for (U16 i = u16Out; i < u16Count; ++i) vSetListItem(i, NAV_ID_NONE);
  vSetListCount(u16Out);
  std::fill(s_CmpDataList.begin(), s_CmpDataList.begin() + u16Count, CMP_DATA{});
}

SORTBY_ORDER T_NAV_GROUP_eGetSortByOrder(void) { return s_sSort.eOrder; }

void T_NAV_GROUP_vSetSortByOrder(SORTBY_ORDER eOrder) {
  if (static_cast<int>(eOrder) < 0 || static_cast<int>(eOrder) >= SORTBY_ORDER_COUNT) return;
  s_sSort.eOrder = eOrder;
  s_sSort.s16MenuSelection = static_cast<S16>(eOrder);
}

// ---- Distances ---------------------------------------------------------------------------

void T_NAV_GROUP_vCalDistance(S32 s32X, S32 s32Y, double* pdDistance) {
  if (pdDistance == nullptr) return;
  const DISTANCE_CONTEXT ctx = {s_sBoat(), s_dUnitFactor()};
  *pdDistance = s_dDistance(ctx, POINT{s32X, s32Y});
}

void T_NAV_GROUP_vCalGroupDistance(U16 u16Group, double* pdDistance) {
  if (pdDistance == nullptr) return;
  const DISTANCE_CONTEXT ctx = {s_sBoat(), s_dUnitFactor()};
  *pdDistance = T_NAV_GROUP_bIsGroupId(u16Group) ? s_dItemDistance(ctx, u16Group) : 0.0;
}

void T_NAV_GROUP_vCalRouteDistance(U16 u16Route, double* pdDistance) {
  if (pdDistance == nullptr) return;
  const DISTANCE_CONTEXT ctx = {s_sBoat(), s_dUnitFactor()};
  *pdDistance = s_dRouteDistance(ctx, u16Route);
}

const SORT_STATE& nav_group::sSortState(void) { return s_sSort; }

void nav_group::vStepSortOrder(S16 s16Step) {
  s_sSort.s16MenuSelection = static_cast<S16>(s_sSort.s16MenuSelection + s16Step);
  s_sSort.eOrder = static_cast<SORTBY_ORDER>(s_sSort.eOrder + s16Step);
}
