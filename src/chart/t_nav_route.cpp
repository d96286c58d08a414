// Starting, skipping, arriving and ending navigation (navigation module). A go-to is a
// two-waypoint current route from a start point to the destination; more waypoints can be
// appended; arrival advances the leg or ends the route. The go-to, cancel and skip run on
// the menu task (the shop-demo boat's go-to on the navigation task), the answers of "Save
// Current Route" on the message-box task, arrival and the factory reset on the navigation
// task.
//
// Lock order: RES_NAV_DATA (9) guards the current route and is never held while a
// confirmation box is queued or removed: the box's answers run with RES_MESSAGEBOX_CONF
// (105) held and then take 9, so taking 105 under 9 could deadlock.
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nav_twr.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/system_state.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

using namespace tnav;

namespace {
NAV_ROUTE_STATE s_sRoute;
ROUTE_FLAGS s_sFlags;
}  // namespace

const NAV_ROUTE_STATE& tnav::sRoute(void) { return s_sRoute; }
NAV_ROUTE_STATE& tnav::rRouteStateForTests(void) { return s_sRoute; }
ROUTE* T_NAV_pGetCurrentRoute(void) { return &s_sRoute.route; }

void tnav::vResetRouteState(void) {
  s_sRoute.route = {};
  std::fill(std::begin(s_sRoute.aptRoutePoint), std::end(s_sRoute.aptRoutePoint), POINT{});
  s_sRoute.nRoutePointUsed = 0;
  s_sRoute.nRoutePointTarget = -1;
  s_sRoute.ptRecalculateOrigin = {};
  s_sRoute.s16RouteStartWPIndex = -1;
  s_sRoute.routeStartWaypoint = {};
  s_sRoute.bCurrentRouteIsInReverse = FALSE;
  s_sRoute.bRecalculate = FALSE;
  s_sRoute.s16UnifiedRouteSave = -1;
  s_sRoute.bCurrentRouteHasChanged = FALSE;
  s_sRoute.pCurrentRoute = nullptr;
}

void tnav::vEmptyCurrentRoute(void) {
  s_sRoute.route = ROUTE{};
  s_sRoute.route.bRtNotShared = 1;
}

void tnav::vBeginTravelCopy(const ROUTE& stored, BOOLEAN bReverse, const ROUTE* pSaved) {
  s_sRoute.route = stored;
  s_sRoute.route.nCount = 0;
  s_sRoute.s16UnifiedRouteSave = -1;
  s_sRoute.bCurrentRouteIsInReverse = bReverse;
  s_sRoute.pCurrentRoute = pSaved;
  s_sRoute.nRoutePointTarget = 1;
  s_sRoute.nRoutePointUsed = 0;
}

void tnav::vSetRoutePointTarget(S32 nTarget) { s_sRoute.nRoutePointTarget = nTarget; }
void tnav::vSetRouteUnchanged(void) { s_sRoute.bCurrentRouteHasChanged = FALSE; }

void tnav::vRestoreRouteStartWaypoint(void) {
  if (s_sRoute.routeStartWaypoint.u8Status == WPT_STATUS_FREE) return;
  const U16 u16Start = T_NAV_nAddWaypoint(&s_sRoute.routeStartWaypoint, TRUE);
  if (u16Start != NAV_ID_NONE) s_sRoute.s16RouteStartWPIndex = static_cast<S16>(u16Start);
}

void tnav::vRecalculateFrom(POINT ptBoat) {
  s_sRoute.ptRecalculateOrigin = ptBoat;
  s_sRoute.bRecalculate = TRUE;
}

void tnav::vStopRecalculating(void) { s_sRoute.bRecalculate = FALSE; }

void tnav::vInsertRecalculatePoint(void) {
  NAV_ROUTE_STATE& r = s_sRoute;
  if (r.nRoutePointUsed < NAV_MAX_ROUTE_POINTS_DRAWN && r.nRoutePointTarget >= 0 &&
      r.nRoutePointTarget <= r.nRoutePointUsed) {
    std::memmove(&r.aptRoutePoint[r.nRoutePointTarget + 1], &r.aptRoutePoint[r.nRoutePointTarget],
                 static_cast<size_t>(r.nRoutePointUsed - r.nRoutePointTarget) * sizeof(POINT));
    r.aptRoutePoint[r.nRoutePointTarget] = r.ptRecalculateOrigin;
    ++r.nRoutePointUsed;
    if (r.nRoutePointTarget != NAV_MAX_ROUTE_POINTS_DRAWN) ++r.nRoutePointTarget;
  }
}

void tnav::vAppendRecalculatePoint(void) {
  if (s_sRoute.nRoutePointUsed < NAV_MAX_ROUTE_POINTS_DRAWN)
    s_sRoute.aptRoutePoint[s_sRoute.nRoutePointUsed++] = s_sRoute.ptRecalculateOrigin;
}

void tnav::vRemoveCurrentRouteWaypoint(U32 i) {
  ROUTE& route = s_sRoute.route;
  const U32 nCount = std::min<U32>(route.nCount, NAV_MAX_ROUTE_POINTS);
  if (i >= nCount) return;
  std::memmove(&route.anWaypoint[i], &route.anWaypoint[i + 1], (nCount - i - 1) * sizeof(U16));
  route.anWaypoint[nCount - 1] = 0;
  route.nCount = (nCount - 1) & 0x3FFFFFFFu;
}

void tnav::vSetCurrentRouteName(const char* pcName) {
  std::memcpy(s_sRoute.route.sName, pcName, sizeof s_sRoute.route.sName);
}

void tnav::vForgetUnifiedRouteSave(void) { s_sRoute.s16UnifiedRouteSave = -1; }

const ROUTE_FLAGS& tnav::sRouteFlags(void) { return s_sFlags; }
void tnav::vResetRouteFlags(void) { s_sFlags = ROUTE_FLAGS{}; }
void tnav::vDropEndNavigationComplete(void) { s_sFlags.pEndNavigationComplete = nullptr; }
void tnav::vSetStartedRouteInMiddle(BOOLEAN bMiddle) { s_sFlags.bStartedRouteInMiddle = bMiddle; }

namespace {

constexpr U8 kFlagIcon = 23;

// Holds RES_NAV_DATA for a scope (recursive for its owner).
class NavLock {
 public:
  NavLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavLock(const NavLock&) = delete;
  NavLock& operator=(const NavLock&) = delete;
};

U32 s_u32Inip(void) { return H_DATABASE_u32FetchOr(FCID_INIP, 0); }

std::atomic<NAV_COMPLETE_FUNCTION*> s_pPendingArrivalComplete{nullptr};

void s_vWriteInip(U32 u32Value) {
  H_DATABASE_bUpdateEverythingU32(FCID_INIP, u32Value, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
}
void s_vWriteWaypointItem(FOURCHARID id, U32 u32Slot) {
  H_DATABASE_bUpdateEverythingU32(id, u32Slot, P_NORMAL, D_WAYPOINT, nullptr, DB_NEVER_STALE);
}
void s_vWriteTrack(const POINT& from, const POINT& to) {
  double dBearing = 0.0;
  nv_RouteAngle(&from, &to, &dBearing);
  H_DATABASE_bUpdateEverythingFloat(FCID_ITRK, static_cast<float>(dBearing), P_NORMAL, D_HEADING, nullptr,
                                    DB_NEVER_STALE);
}

// Depth for a new waypoint: centimetres of 'IDEP' (at most 655.35 m) when valid, else 0.
U16 s_u16Depth(void) {
  float fDepth = 0.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(FCID_IDEP, &fDepth, &bValid, nullptr) || !bValid) return 0;
  return static_cast<U16>(std::lrint(std::fmin(static_cast<double>(fDepth), 655.35) * 100.0));
}

void s_vNoteWithWaypoint(const char* const* pMessage, U16 u16Slot) {
  char acName[2 * sizeof(WAYPOINT::sName) + 2] = {};
  T_NAV_vCopyWaypointName(u16Slot, acName, sizeof acName);
  T_NAV_vSetNavUINote(pMessage, acName, TRUE);
}

// Copies a UI text (8-bit, or UTF-16BE in the wide languages) into a waypoint name: at most
// 11 characters, always ended.
void s_vCopyUiName(char* pcName, const char* pcText) {
  std::memset(pcName, 0, sizeof(WAYPOINT::sName));
  if (U_WSTRING_bIsUnicodeLanguage()) {
    for (size_t i = 0; i + 1 < sizeof(WAYPOINT::sName) - 2 && (pcText[i] != 0 || pcText[i + 1] != 0); i += 2) {
      pcName[i] = pcText[i];
      pcName[i + 1] = pcText[i + 1];
    }
  } else {
    std::strncpy(pcName, pcText, sizeof(WAYPOINT::sName) - 1);
  }
}

BOOLEAN s_bIsTemporary(U16 u16Slot) {
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Slot);
  return p != nullptr && p->u8Status == WPT_STATUS_TEMPORARY ? TRUE : FALSE;
}

BOOLEAN s_bItemIs(FOURCHARID id, U16 u16Slot) {
  U32 u32Value = NAV_ID_NONE;
  return H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr) && u32Value == u16Slot ? TRUE : FALSE;
}

void s_vSetRouteCount(U32 nCount) { s_sRoute.route.nCount = nCount & 0x3FFFFFFFu; }

void s_vFreeRouteStartWaypoint(void) {
  if (s_sRoute.s16RouteStartWPIndex != -1) {
    T_NAV_bDeleteTemporaryWaypoint(static_cast<U16>(s_sRoute.s16RouteStartWPIndex));
    s_sRoute.s16RouteStartWPIndex = -1;
  }
}

// The course is recomputed from the boat to the new destination.
void s_vRecalculate(void) {
  POINT boat = {};
  if (!bGetBoatPosition(&boat)) return;
  s_sRoute.ptRecalculateOrigin = boat;
  s_vWriteTrack(boat, ptWaypoint(s_sRoute.route.anWaypoint[s_u32Inip()]));
}

// The temporary waypoints of the route are freed, with a cursor, target or grid on them.
void s_vFreeTemporaryRouteWaypoints(void) {
  NavLock lock;
  for (U32 i = 0; i < s_sRoute.route.nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
    const U16 u16Slot = s_sRoute.route.anWaypoint[i];
    if (!s_bIsTemporary(u16Slot)) continue;
    T_NAV_bDeleteTemporaryWaypoint(u16Slot);
    if (s_bItemIs(FCID_ICWP, u16Slot)) T_NAV_vUpdateCursorWaypoint(NAV_ID_NONE);
    if (s_bItemIs(FCID_ITWP, u16Slot)) {
      H_DATABASE_bUpdateValueU32(FCID_ITWP, NAV_ID_NONE, P_NORMAL);
      vUnregisterFromNavViews(Remove_Target);
    }
    if (s_bItemIs(FCID_IGWP, u16Slot)) {
      H_DATABASE_bUpdateValueU32(FCID_IGWP, NAV_ID_NONE, P_NORMAL);
      vUnregisterFromNavViews(Remove_Grid);
    }
  }
}

void s_vDropUnifiedRoute(void) {
  if (s_sRoute.s16UnifiedRouteSave == -1) return;
  if (s_sFlags.bUnifiedTempRoute) {
    NavLock lock;
    const ROUTE* pRoute = T_NAV_pGetRoute(static_cast<U16>(s_sRoute.s16UnifiedRouteSave));
    if (pRoute != nullptr) {
      for (U32 i = 0; i < pRoute->nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
        if (s_bIsTemporary(pRoute->anWaypoint[i])) T_NAV_bDeleteTemporaryWaypoint(pRoute->anWaypoint[i]);
      }
      T_NAV_bDeleteRoute(static_cast<U16>(s_sRoute.s16UnifiedRouteSave), FALSE);
    }
  }
  s_sRoute.s16UnifiedRouteSave = -1;
}

}  // namespace

void tnav::vReleaseArrivalAlarm(void) {
  if (NAV_COMPLETE_FUNCTION* pComplete = s_pPendingArrivalComplete.exchange(nullptr)) pComplete();
}

BOOLEAN T_NAV_bStartRouteWithWayptOrigin(U16 nIndex, POINT ptOrigin) {
  NavLock lock;
  if (T_NAV_pGetWaypoint(nIndex) == nullptr) return FALSE;
  const BOOLEAN bAutoRange = H_DATABASE_bFetchBooleanOr(FCID_SARS, FALSE);
  H_DATABASE_bUpdateValueBoolean(FCID_IAZR, bAutoRange ? FALSE : TRUE, P_NORMAL);
  U32 u32Now = 0;
  BOOLEAN bNowValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IDTM, &u32Now, &bNowValid, nullptr) || !bNowValid) u32Now = 0;
  s_sRoute.route.u32DateTime = u32Now;

  const U16 u16Depth = s_u16Depth();
  U16 u16Start = T_NAV_nFindWaypointAtPosition(ptOrigin.x, ptOrigin.y, TRUE);
  if (u16Start == NAV_ID_NONE) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_TEMPORARY;
    wp.u16Depth = u16Depth;
    wp.pt = ptOrigin;
    s_vCopyUiName(wp.sName, Nav_Start_Waypoint[nCurrentLanguage()]);
    u16Start = T_NAV_nAddWaypoint(&wp, FALSE);
  }
  if (s_sRoute.s16RouteStartWPIndex == -1) {
    s_sRoute.routeStartWaypoint = WAYPOINT{};
    s_sRoute.routeStartWaypoint.u8Status = WPT_STATUS_TEMPORARY;
    s_sRoute.routeStartWaypoint.u8Icon = kFlagIcon;
    s_sRoute.routeStartWaypoint.pt = ptOrigin;
    s_sRoute.routeStartWaypoint.u16Depth = u16Depth;
    std::strncpy(s_sRoute.routeStartWaypoint.sName, "BEGIN", sizeof s_sRoute.routeStartWaypoint.sName);
    s_sRoute.s16RouteStartWPIndex = static_cast<S16>(u16Start);
  }
  if (u16Start == NAV_ID_NONE) {
    T_NAV_vSetNavUIError(Nav_Out_Of_Waypoint_Memory);
    return FALSE;
  }
  s_vNoteWithWaypoint(Nav_Started_Toward, nIndex);

  s_sRoute.route.anWaypoint[0] = u16Start;
  s_sRoute.route.anWaypoint[1] = nIndex;
  s_vSetRouteCount(2);
  s_sRoute.nRoutePointTarget = 1;
  const POINT ptStart = ptWaypoint(u16Start);
  const POINT ptDest = ptWaypoint(nIndex);
  s_sRoute.aptRoutePoint[0] = ptStart;
  s_sRoute.aptRoutePoint[1] = ptDest;
  s_sRoute.nRoutePointUsed = 2;

  s_vWriteInip(1);
  H_DATABASE_bUpdateValueBoolean(FCID_IARO, FALSE, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_IARA, TRUE, P_NORMAL);
  s_vWriteWaypointItem(FCID_IOWP, u16Start);
  vStartTrip(ptStart, s_sRoute.route.u32DateTime);
  s_vWriteWaypointItem(FCID_IDWP, nIndex);
  s_vWriteTrack(ptOrigin, ptDest);

  if (!sTrack().bTrackEnable) {
    vUnregisterFromNavViews(Clear_Current_Track);
    vUnregisterFromNavViews(Save_Current_Track);
  }
  U_MENU_bRegisterHotActionMenu(Cancel_Navigation, nullptr, MENU_CANCEL_NAV, T_NAV_vCancelNavigation, TRUE, M_BASIC,
                                USED_BY_ALL, SPLIT_FULL_WINDOW);
  return TRUE;
}

BOOLEAN T_NAV_bStartCurrentRouteWithWaypt(U16 nIndex) {
  POINT boat = {};
  if (!bGetBoatPosition(&boat)) {
    T_NAV_vSetNavUIError(Fix_Required);
    return FALSE;
  }
  return T_NAV_bStartRouteWithWayptOrigin(nIndex, boat);
}

BOOLEAN T_NAV_bWaypointToCurrentRoute(U16 nIndex) {
  if (nIndex == NAV_ID_NONE) return FALSE;
  NavLock lock;
  if (T_NAV_pGetWaypoint(nIndex) == nullptr) return FALSE;
  const U32 nCount = s_sRoute.route.nCount;
  if (nCount == 0) return T_NAV_bStartCurrentRouteWithWaypt(nIndex);
  if (nCount == 2) vRegisterInNavViews(Save_Current_Route, &Save_icon, MENU_SAVE_CROUTE, T_NAV_vSaveCurrentRoute, TRUE);
  if (s_sRoute.route.anWaypoint[nCount - 1] == nIndex) {
    s_vNoteWithWaypoint(Nav_Waypoint_Already_In_Route, nIndex);
    return TRUE;
  }
  if (nCount >= NAV_MAX_ROUTE_POINTS) {
    T_NAV_vSetNavUIError(Nav_Route_Full);
    return FALSE;
  }
  s_sRoute.route.anWaypoint[nCount] = nIndex;
  s_vSetRouteCount(nCount + 1);
  if (s_sRoute.nRoutePointUsed < NAV_MAX_ROUTE_POINTS_DRAWN)
    s_sRoute.aptRoutePoint[s_sRoute.nRoutePointUsed++] = ptWaypoint(nIndex);
  s_vNoteWithWaypoint(Nav_Waypoint_Added, nIndex);
  s_sRoute.bCurrentRouteHasChanged = TRUE;
  return TRUE;
}

void T_NAV_vOnArrival(NAV_COMPLETE_FUNCTION* pComplete) {
  BOOLEAN bAdvanced = FALSE;
  {
    NavLock lock;
    const U32 u32Inip = s_u32Inip();
    if (u32Inip != 0 && S64{u32Inip} < S64{s_sRoute.route.nCount} - 1 && u32Inip + 1 < NAV_MAX_ROUTE_POINTS) {
      ++s_sRoute.nRoutePointTarget;
      s_vWriteInip(u32Inip + 1);
      const U16 u16Reached = s_sRoute.route.anWaypoint[u32Inip];
      const U16 u16Next = s_sRoute.route.anWaypoint[u32Inip + 1];
      s_vWriteWaypointItem(FCID_IOWP, u16Reached);
      vStartLegAtBoat(H_DATABASE_u32FetchOr(FCID_IDTM, 0));
      s_vWriteWaypointItem(FCID_IDWP, u16Next);
      s_vWriteTrack(ptWaypoint(u16Reached), ptWaypoint(u16Next));
      // The arrival alarm is released on the navigation task, before its next leg values:
      // released here on the alarm task, an update whose arrival flag was worked out on the
      // leg just left could raise the alarm again and advance a second time.
      if (pComplete != nullptr) {
        if (L_TASK_GetID(0) == NAVTASK) {
          pComplete();
        } else {
          s_pPendingArrivalComplete.store(pComplete);
        }
      }
      H_DATABASE_bUpdateValueBoolean(FCID_IARO, FALSE, P_NORMAL);
      bAdvanced = TRUE;
    }
  }
  // The last leg: the "Save Current Route" question may be queued, so without the lock.
  if (!bAdvanced) T_NAV_vStopNavigating(TRUE, pComplete);

  NavLock lock;
  s_sRoute.bRecalculate = FALSE;
  s_sFlags.bStartedRouteInMiddle = FALSE;
  const U32 u32Inip = s_u32Inip();
  if (u32Inip != 0 && u32Inip < NAV_MAX_ROUTE_POINTS) {
    s_vWriteTrack(ptWaypoint(s_sRoute.route.anWaypoint[u32Inip - 1]), ptWaypoint(s_sRoute.route.anWaypoint[u32Inip]));
  }
}

void T_NAV_vStopNavigating(BOOLEAN bConfirm, NAV_COMPLETE_FUNCTION* pComplete) {
  U32 u32State = 0;
  const BOOLEAN bStateKnown = H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr);
  s_sFlags.pEndNavigationComplete = pComplete;
  if (bConfirm && s_sRoute.route.nCount > 2 && bStateKnown && u32State != STATE_POINT_OF_SALE) {
    T_MESSAGEBOX_vSetupConfMessageWithTitle(Save_Current_Route[nCurrentLanguage()], T_NAV_vEndNavigationOnly,
                                            T_NAV_vSaveRouteAndEndNavigation, TRUE, 0);
  } else {
    T_NAV_vEndNavigationNow();
  }
  vRestartAutoZoomTimer();
}

void T_NAV_vSaveChangedRouteAndEndNav(BOOLEAN bConfirm, NAV_COMPLETE_FUNCTION* pComplete, U16 u16SaveIndex,
                                      BOOLEAN bTempRoute) {
  s_sRoute.s16UnifiedRouteSave = static_cast<S16>(u16SaveIndex);
  s_sFlags.bUnifiedTempRoute = bTempRoute;
  T_NAV_vStopNavigating(bConfirm && s_sRoute.bCurrentRouteHasChanged ? TRUE : FALSE, pComplete);
}

void T_NAV_vSkipCurrentRouteWaypoint(void) {
  BOOLEAN bLastLeg = FALSE;
  {
    NavLock lock;
    const U32 u32Inip = s_u32Inip();
    const U32 nCount = s_sRoute.route.nCount;
    if (u32Inip == 0 || u32Inip >= NAV_MAX_ROUTE_POINTS) return;
    if (nCount == u32Inip + 1) {
      bLastLeg = TRUE;
    } else if (nCount > u32Inip + 1) {
      const U16 u16Dest = s_sRoute.route.anWaypoint[u32Inip];
      if (s_bIsTemporary(u16Dest)) {
        T_NAV_bDeleteTemporaryWaypoint(u16Dest);
        if (s_bItemIs(FCID_ICWP, u16Dest)) T_NAV_vUpdateCursorWaypoint(NAV_ID_NONE);
      }
      std::memmove(&s_sRoute.route.anWaypoint[u32Inip], &s_sRoute.route.anWaypoint[u32Inip + 1],
                   (nCount - u32Inip - 1) * sizeof(U16));
      s_vSetRouteCount(nCount - 1);
      s_vWriteWaypointItem(FCID_IDWP, s_sRoute.route.anWaypoint[u32Inip]);
      s_vRecalculate();
      if (s_sRoute.nRoutePointTarget >= 0 && s_sRoute.nRoutePointTarget < NAV_MAX_ROUTE_POINTS_DRAWN) {
        s_sRoute.aptRoutePoint[s_sRoute.nRoutePointTarget++] = s_sRoute.ptRecalculateOrigin;
      }
    }
  }
  if (bLastLeg) {
    T_NAV_vStopNavigating(TRUE, nullptr);
    s_sRoute.bRecalculate = FALSE;
  }
}

void T_NAV_vSkipNextWaypoint(void) {
  if (s_u32Inip() == 0) {
    vClickBad();
    return;
  }
  T_MENU_vRemoveMenus();
  T_NAV_vSkipCurrentRouteWaypoint();
  vClickGood();
}

void T_NAV_vCancelNavigation(void) {
  if (sTask().eCurrentMenu != 2) T_MENU_vRemoveMenus();
  if (s_sRoute.route.nCount <= 2) {
    s_sFlags.pEndNavigationComplete = nullptr;
    T_NAV_vEndNavigationNow();
  } else {
    T_NAV_vStopNavigating(TRUE, nullptr);
  }
  vRestartAutoZoomTimer();
  NavLock lock;
  s_sRoute.bRecalculate = FALSE;
  s_sFlags.bShortenedRoute = FALSE;
  s_sFlags.bInitialTravelBackwards = FALSE;
  s_sFlags.s32MiddleWPIndex = -1;
  s_vFreeRouteStartWaypoint();
  vClickGood();
}

void T_NAV_vEndNavigationNow(void) {
  T_MESSAGEBOX_vRemoveAllMatching(Save_Current_Route[nCurrentLanguage()]);
  const U32 u32Inip = s_u32Inip();
  s_vWriteInip(0);
  S32 nTravelled = -1;
  H_DATABASE_bFetchS32(FCID_CCRT, &nTravelled, nullptr, nullptr);
  H_DATABASE_bUpdateEverythingS32(FCID_CCRT, -1, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);

  // The travelled route's cursor menu gets its travel entries back.
  if (nTravelled >= 0) {
    U32 u32CursorWp = NAV_ID_NONE;
    H_DATABASE_bFetchU32(FCID_ICWP, &u32CursorWp, nullptr, nullptr);
    const VIEW_AND_SPLIT pane = CursorPane();
    for (U32 i = 0; i < std::size(sCursorRoutes().aRoutes); ++i) {
      if (sCursorRoutes().aRoutes[i] != nTravelled) continue;
      vUnregisterRoutesUnderCursor(pane, static_cast<S32>(i));
      if (u32CursorWp != NAV_ID_NONE) {
        log_me("[%d]%s: register route index \n", __LINE__, __func__);
        T_NAV_vRegister_Routes_Under_Cursor_Menu(static_cast<U32>(pane.view), static_cast<U32>(pane.split), i,
                                                 static_cast<U32>(nTravelled));
      }
    }
  }

  if (u32Inip != 0) {
    U_MENU_bUnregisterHotMenuItem(Cancel_Navigation, USED_BY_ALL, SPLIT_FULL_WINDOW);
    for (const VIEW_AND_SPLIT& pane : s_aNavViews) {
      if (sTask().u16MOBWaypoint == NAV_ID_NONE) {
        U_MENU_bUnregisterHotMenuItem(Skip_Next_Waypoint, pane.view, pane.split);
        U_MENU_bUnregisterHotMenuItem(Save_Current_Route, pane.view, pane.split);
      }
      if (sTrack().bTrackEnable) {
        U_MENU_bRegisterHotActionMenu(Clear_Current_Track, &clear_icon, MENU_CLEAR_CTRACK, T_NAV_vClearCurrentTrack,
                                      TRUE, M_BASIC, pane.view, pane.split);
        U_MENU_bRegisterHotActionMenu(Save_Current_Track, &Save_icon, MENU_SAVE_CTRACK, T_NAV_vSaveCurrentTrack, TRUE,
                                      M_BASIC, pane.view, pane.split);
      }
    }
    s_vFreeTemporaryRouteWaypoints();
    NavLock lock;
    s_vSetRouteCount(0);
    std::memset(s_sRoute.route.sName, 0, sizeof s_sRoute.route.sName);
    s_sRoute.route.u32DateTime = 0;
    s_sRoute.nRoutePointTarget = 1;
    s_sRoute.nRoutePointUsed = 0;
  }

  // The completion function runs once.
  if (NAV_COMPLETE_FUNCTION* pComplete = s_sFlags.pEndNavigationComplete) {
    s_sFlags.pEndNavigationComplete = nullptr;
    pComplete();
    s_sFlags.s32MiddleWPIndex = -1;
    s_sFlags.bShortenedRoute = FALSE;
    s_sFlags.bInitialTravelBackwards = FALSE;
    NavLock lock;
    s_vFreeRouteStartWaypoint();
  }

  {
    NavLock lock;
    s_sRoute.route = ROUTE{};
    s_sRoute.route.bRtNotShared = 1;
    s_sRoute.pCurrentRoute = nullptr;
    s_sRoute.bCurrentRouteIsInReverse = FALSE;
    s_sRoute.bCurrentRouteHasChanged = FALSE;
  }
  T_NAV_vUnregister_Current_Traveling_Route_Menu();
  H_DATABASE_bUpdateEverythingBoolean(FCID_CCNC, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_vDropUnifiedRoute();
}

void T_NAV_vEndNavigationOnly(void) {
  T_NAV_vEndNavigationNow();
  vClickGood();
}

void T_NAV_vSaveRouteAndEndNavigation(void) {
  T_NAV_vSaveCurrentRoute();
  T_NAV_vEndNavigationNow();
  vClickGood();
}

BOOLEAN T_NAV_bIsRouteActive(U32 u32RteId) {
  if (u32RteId > 0xFFFF) return FALSE;
  NavLock lock;
  const ROUTE* pRoute = T_NAV_pGetRoute(static_cast<U16>(u32RteId));
  if (pRoute == nullptr || pRoute->nCount == 0) return FALSE;
  for (U32 i = 0; i < pRoute->nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
    if (T_NAV_bWaypointUsedInRoute(pRoute->anWaypoint[i], &s_sRoute.route)) return TRUE;
  }
  return FALSE;
}

// The saved route being travelled was edited: the current route takes its waypoints.
void T_NAV_vUpdateCurrentRoute(ROUTE* pRoute) {
  if (pRoute == nullptr) return;
  NavLock lock;
  const U32 nCount = s_sRoute.route.nCount;
  if (nCount != pRoute->nCount + 1U || nCount > NAV_MAX_ROUTE_POINTS) return;
  s_sRoute.route.u32DateTime = pRoute->u32DateTime;
  for (U32 i = 1; i < nCount; ++i) {
    T_NAV_bClearTemporaryWaypoint(s_sRoute.route.anWaypoint[i]);
    s_sRoute.route.anWaypoint[i] = pRoute->anWaypoint[i - 1];
  }
}
