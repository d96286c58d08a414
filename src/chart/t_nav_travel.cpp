// Travelling a saved route (navigation module): the route is copied into the current route
// and its waypoints appended one by one, forward or in reverse, as if each had been chosen
// with Go To; navigation then starts from the boat towards the first destination or a later
// one. "Reverse" turns a travel round at the waypoint just left, "Reset XTE" restarts the
// present leg from the boat. The travel handlers run on the menu task; the store calls
// T_NAV_vUpdateCurrentRouteArray when it clears a waypoint slot.
#include <algorithm>
#include <cstring>
#include <vector>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_internal.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menu.h"

using namespace tnav;

namespace {

BOOLEAN s_bReverse = FALSE;

class NavLock {
 public:
  NavLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavLock(const NavLock&) = delete;
  NavLock& operator=(const NavLock&) = delete;
};

U32 s_u32Inip(void) { return H_DATABASE_u32FetchOr(FCID_INIP, 0); }

void s_vEndAtOnce(void) {
  vDropEndNavigationComplete();
  T_NAV_vEndNavigationNow();
  vRestartAutoZoomTimer();
  T_NAV_vUnregister_Current_Traveling_Route_Menu();
}

void s_vNoteRoute(const char* const* pMessage, const ROUTE* pRoute) {
  char acName[sizeof(ROUTE::sName) + 2] = {};
  std::memcpy(acName, pRoute->sName, sizeof pRoute->sName);
  T_NAV_vSetNavUINote(pMessage, acName, FALSE);
}

}  // namespace

// Ending navigation may remove a pending "Save Current Route" box, whose answers take
// RES_NAV_DATA under the message-box resource: so navigation is ended without the store's
// lock, and the stored route is read under it into a copy.
BOOLEAN T_NAV_vTravelMemoryRoute(const ROUTE* pRoute, U32 u32StartAt, BOOLEAN bReverse) {
  log_me("[%d]%s: start from waypoint %u in list, middle waypoint index = %d, s_bReverse = %d, bReverse = %d, "
         "initial travel backwards = %d\n",
         __LINE__, __func__, u32StartAt, sRouteFlags().s32MiddleWPIndex, s_bReverse, bReverse,
         sRouteFlags().bInitialTravelBackwards);
  s_vEndAtOnce();
  NavLock lock;
  BOOLEAN bFailed = FALSE;
  const ROUTE stored = *pRoute;
  const U32 nStored = std::min<U32>(stored.nCount, NAV_MAX_ROUTE_POINTS);
  if (nStored == 0) {
    bFailed = TRUE;
  } else {
    vBeginTravelCopy(stored, bReverse, pRoute);
    for (U32 k = 0; k < nStored && !bFailed; ++k) {
      const U16 u16Wp = stored.anWaypoint[bReverse ? nStored - 1 - k : k];
      if (!T_NAV_bWaypointToCurrentRoute(u16Wp)) bFailed = TRUE;
    }
    s_vNoteRoute(bReverse ? Nav_Begun_Route_Reverse : Nav_Begun_Route, &stored);
    // The start is not checked against the route's length by the callers: it is kept
    // below the count, so that the destination always exists.
    const U32 u32Start = std::min(u32StartAt, nStored - 1);
    if (!bFailed && u32Start != 0) {
      vSetRoutePointTarget(static_cast<S32>(bReverse ? nStored - u32Start : u32Start + 1));
      if (!bReverse) {
        log_me("[%d]%s: start at %u, count = %u, point to target = %d, actual WP in route = %u\n", __LINE__, __func__,
               u32Start, sRoute().route.nCount, sRoute().nRoutePointTarget,
               sRoute().route.anWaypoint[sRoute().nRoutePointTarget]);
      } else {
        log_me("[%d]%s: start at %u, route WP count = %u, current route WP count = %u, point to target = %d, actual "
               "WP in route = %u\n",
               __LINE__, __func__, u32Start, nStored, sRoute().route.nCount, sRoute().nRoutePointTarget,
               sRoute().route.anWaypoint[sRoute().nRoutePointTarget]);
      }
      if (static_cast<U32>(sRoute().nRoutePointTarget) < sRoute().route.nCount) {
        H_DATABASE_bUpdateEverythingU32(FCID_INIP, static_cast<U32>(sRoute().nRoutePointTarget), P_NORMAL, D_UNSIGNED32,
                                        nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(FCID_IDWP, sRoute().route.anWaypoint[sRoute().nRoutePointTarget], P_NORMAL,
                                        D_WAYPOINT, nullptr, DB_NEVER_STALE);
        T_NAV_vRecalculate();
      }
    }
  }
  vSetRouteUnchanged();
  s_bReverse = FALSE;
  return bFailed;
}

void T_NAV_vTravelSavedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse) {
  s_vEndAtOnce();
  BOOLEAN bFailed = TRUE;
  const ROUTE* pRoute = nullptr;
  {
    NavLock lock;
    pRoute = nIndex < NAV_MAX_ROUTES ? T_NAV_pGetRoute(static_cast<U16>(nIndex)) : nullptr;
  }
  if (pRoute != nullptr) bFailed = T_NAV_vTravelMemoryRoute(pRoute, u32StartAt, bReverse);
  if (bFailed) {
    vClickBad();
    return;
  }
  H_DATABASE_bUpdateEverythingS32(FCID_CCRT, static_cast<S32>(nIndex), P_NORMAL, D_SIGNED32, nullptr,
                                  DB_NEVER_STALE);
  vClickGood();
}

void T_NAV_vTravelSelectedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse) {
  T_NAV_vTravelSavedRoute(nIndex, u32StartAt, bReverse);
}

void T_NAV_vReverseRoute(void) {
  S32 nRoute = -1;
  if (!H_DATABASE_bFetchS32(FCID_CCRT, &nRoute, nullptr, nullptr) || nRoute < 0) return;
  const U32 u32Inip = s_u32Inip();
  vRestoreRouteStartWaypoint();
  s_bReverse = TRUE;
  log_me("[%d]%s: current stop = %u, start WP index = %d, WP name = %s\n", __LINE__, __func__, u32Inip,
         sRoute().s16RouteStartWPIndex, sRoute().routeStartWaypoint.sName);
  if (u32Inip <= 1) {
    s_vEndAtOnce();
    vStopRecalculating();
    return;
  }
  U32 nCount = 0;
  BOOLEAN bInReverse = FALSE;
  {
    NavLock lock;
    nCount = sRoute().route.nCount;
    bInReverse = sRoute().bCurrentRouteIsInReverse;
  }
  log_me("[%d]%s: currently going %s, forward to wp index = %u, total WP = %u\n", __LINE__, __func__,
         bInReverse ? "reverse" : "forward", u32Inip, nCount);
  if (bInReverse) {
    T_NAV_vTravelSavedRoute(static_cast<U32>(nRoute), nCount > u32Inip ? nCount - u32Inip : 0, FALSE);
  } else {
    T_NAV_vTravelSavedRoute(static_cast<U32>(nRoute), u32Inip - 2, TRUE);
  }
}

void T_NAV_vRecalculate(void) {
  const U32 u32Inip = s_u32Inip();
  POINT boat = {};
  if (u32Inip == 0 || u32Inip >= NAV_MAX_ROUTE_POINTS || !bGetBoatPosition(&boat)) return;
  NavLock lock;
  vRecalculateFrom(boat);
  const POINT dest = ptWaypoint(sRoute().route.anWaypoint[u32Inip]);
  double dBearing = 0.0;
  nv_RouteAngle(&boat, &dest, &dBearing);
  H_DATABASE_bUpdateEverythingFloat(FCID_ITRK, static_cast<float>(dBearing), P_NORMAL, D_HEADING, nullptr,
                                    DB_NEVER_STALE);
}

void T_NAV_vResetXTE(void) {
  U_MENU_vClearMenus();
  {
    NavLock lock;
    T_NAV_vRecalculate();
    vInsertRecalculatePoint();
  }
  vClickGood();
}

void T_NAV_vUpdateCurrentRouteArray(U16 uCheckWptIndex) {
  NavLock lock;
  const U32 nCount = std::min<U32>(sRoute().route.nCount, NAV_MAX_ROUTE_POINTS);
  for (U32 i = 1; i < nCount; ++i) {
    if (sRoute().route.anWaypoint[i] != uCheckWptIndex) continue;
    vRemoveCurrentRouteWaypoint(i);
    return;
  }
}

// u16StartNdx counts the route's waypoints from 1 in stored order; 0 (and in reverse also 1)
// means the whole route. A start past the end is held at the last waypoint.
void T_NAV_vTravelRoute(const ROUTE* pRoute, U16 u16RouteNdx, U16 u16StartNdx, BOOLEAN bReverse, POINT* ptStart) {
  s_vEndAtOnce();
  BOOLEAN bFailed = TRUE;
  {
    NavLock lock;
    const ROUTE stored = pRoute != nullptr ? *pRoute : ROUTE{};
    const U32 nStored = std::min<U32>(stored.nCount, NAV_MAX_ROUTE_POINTS);
    if (nStored != 0) {
      bFailed = FALSE;
      vBeginTravelCopy(stored, bReverse, u16RouteNdx < NAV_MAX_ROUTES ? T_NAV_pGetRoute(u16RouteNdx) : nullptr);
      const U32 nFirst = std::min<U32>(u16StartNdx == 0 ? 0 : u16StartNdx - 1U, nStored - 1);
      const BOOLEAN bFromOrigin = ptStart != nullptr && (ptStart->x != 0 || ptStart->y != 0);
      std::vector<U16> order;
      if (bReverse) {
        for (U32 k = u16StartNdx < 2 ? nStored : nFirst + 1; k-- > 0;) order.push_back(stored.anWaypoint[k]);
      } else {
        for (U32 k = nFirst; k < nStored; ++k) order.push_back(stored.anWaypoint[k]);
      }
      for (size_t k = 0; k < order.size() && !bFailed; ++k) {
        const BOOLEAN bOk = k == 0 && bFromOrigin ? T_NAV_bStartRouteWithWayptOrigin(order[k], *ptStart)
                                                  : T_NAV_bWaypointToCurrentRoute(order[k]);
        if (!bOk) bFailed = TRUE;
      }
      s_vNoteRoute(bReverse ? Nav_Begun_Route_Reverse : Nav_Begun_Route, &stored);
    }
    vSetRouteUnchanged();
    s_bReverse = FALSE;
  }
  if (bFailed) {
    vClickBad();
    return;
  }
  if (u16RouteNdx < NAV_MAX_ROUTES)
    H_DATABASE_bUpdateEverythingS32(FCID_CCRT, u16RouteNdx, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
}

void T_NAV_vUnifiedNextRouteWaypoint(U16 u16RteNdx) {
  const U32 u32Inip = s_u32Inip();
  if (u32Inip == 0) return;
  BOOLEAN bLast = FALSE;
  BOOLEAN bInReverse = FALSE;
  {
    NavLock lock;
    bLast = u32Inip + 1 >= sRoute().route.nCount ? TRUE : FALSE;
    bInReverse = sRoute().bCurrentRouteIsInReverse;
  }
  if (bLast) {
    // Turn round at the end, leaving out the waypoint just reached.
    const ROUTE* pRoute = nullptr;
    U32 nStored = 0;
    {
      NavLock lock;
      pRoute = u16RteNdx < NAV_MAX_ROUTES ? T_NAV_pGetRoute(u16RteNdx) : nullptr;
      if (pRoute != nullptr) nStored = pRoute->nCount;
    }
    if (pRoute == nullptr) {
      vClickBad();
      return;
    }
    const U16 u16Start = bInReverse ? 2 : static_cast<U16>(nStored > 0 ? nStored - 1 : 0);
    T_NAV_vTravelRoute(pRoute, u16RteNdx, u16Start, bInReverse ? FALSE : TRUE, nullptr);
    return;
  }
  {
    NavLock lock;
    const U32 nCount = std::min<U32>(sRoute().route.nCount, NAV_MAX_ROUTE_POINTS);
    if (u32Inip + 1 >= nCount) return;  // the route changed since the look above
    vRemoveCurrentRouteWaypoint(u32Inip);
    H_DATABASE_bUpdateEverythingU32(FCID_IDWP, sRoute().route.anWaypoint[u32Inip], P_NORMAL, D_WAYPOINT, nullptr,
                                    DB_NEVER_STALE);
  }
  T_NAV_vRecalculate();
  NavLock lock;
  vAppendRecalculatePoint();
}

float T_NAV_vGetTargetBearing(U32 u32Target) {
  POINT boat = {};
  if (!bGetBoatPosition(&boat)) return 0.0f;
  NavLock lock;
  if (sRoute().route.nCount == 0 || u32Target >= sRoute().route.nCount || u32Target >= NAV_MAX_ROUTE_POINTS)
    return 0.0f;
  const WAYPOINT* p = T_NAV_pGetWaypoint(sRoute().route.anWaypoint[u32Target]);
  if (p == nullptr) return 0.0f;
  double dBearing = 0.0;
  nv_RouteAngle(&boat, &p->pt, &dBearing);
  return static_cast<float>(dBearing);
}
