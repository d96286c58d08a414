// Go to (navigation module, menu task): the "Go To" hot item opens the floating go-to menu,
// or, with the cursor on a waypoint that routes use, the "GoTo Menu" info menu offering to
// travel those routes; going to the cursor makes a temporary waypoint there. The info menu's
// rows are registered here once, with handlers built from the go-to and travel operations.
#include <algorithm>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_host.h"
#include "chart/t_nav_internal.h"
#include "lang_messages.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "sonarview/t_n_history.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/menu_priority.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_menu.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

using namespace tnav;

namespace {

// Serialises going to the cursor position with itself.
constexpr MUTEX kGoToResource = RES_BNR_CVIMAGE;
constexpr U32 kRouteMenus = 5;
// The longest list the code builds has 10 labels: GoTo_Position, five routes, Nav_Data and the
// three navigation labels. Nothing checks the index while the list is filled, so a new label must
// be counted against this limit.
constexpr U32 kMaxLabels = 20;
// Entry i holds the number of the saved route shown in route row i. T_NAV_vActivateGoToMenu writes
// it before the menu opens and s_nRouteOfMenu reads it back when a row is used, so keys, labels,
// priorities and handlers must all keep the same row order.
constexpr FOURCHARID s_aRouteKeys[kRouteMenus] = {FCID_IRT0, FCID_IRT1, FCID_IRT2, FCID_IRT3, FCID_IRT4};

// Kept from the opening of the menu until a row is chosen: T_NAV_vHandleGoTo sets it and
// T_NAV_vHandleGoTo_Waypoint later uses it to decide whether a new temporary waypoint becomes the
// cursor waypoint.
BOOLEAN s_bSonarCursorView = FALSE;
BOOLEAN s_bGoToMenu = FALSE;
BOOLEAN s_bGoToInfoMenuRegistered = FALSE;
MENU_TEXT s_aGoToLabels[kMaxLabels] = {};

const MENU_TEXT s_aRouteLabels[kRouteMenus] = {Route0, Route1, Route2, Route3, Route4};
// Used in place of s_aRouteLabels[i] when the route in row i is the one being travelled.
const MENU_TEXT s_aRouteNavLabels[kRouteMenus] = {Route0_Nav, Route1_Nav, Route2_Nav, Route3_Nav, Route4_Nav};
constexpr MENU_PRIORITY s_aRoutePriorities[kRouteMenus] = {MENU_GOTO_ROUTE0, MENU_GOTO_ROUTE1, MENU_GOTO_ROUTE2,
                                                           MENU_GOTO_ROUTE3, MENU_GOTO_ROUTE4};

// A failed fetch, an invalid value and the value 0 all count as not navigating.
BOOLEAN s_bNavigating(void) {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(FCID_INIP, &u32, &bValid, nullptr) && bValid && u32 != 0 ? TRUE : FALSE;
}

// A failed fetch gives NAV_ID_NONE, which callers treat the same as a cursor that is on no
// waypoint.
U16 s_u16CursorWaypoint(void) {
  U32 u32 = NAV_ID_NONE;
  if (!H_DATABASE_bFetchU32(FCID_ICWP, &u32, nullptr, nullptr)) return NAV_ID_NONE;
  return static_cast<U16>(u32);
}

// A failed fetch counts as not idle, so "Cancel Navigation" is then left out of both menus.
BOOLEAN s_bTrollingLinkIdle(void) {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(FCID_IPNE, &b, nullptr, nullptr) && !b ? TRUE : FALSE;
}

// The count is a snapshot: the lock is released before returning, so the route can change before
// the caller acts on the number.
U32 s_u32RouteCount(void) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  const U32 n = sRoute().route.nCount;
  L_MUTEX_Unlock(RES_NAV_DATA);
  return n;
}

// Position of the waypoint in a saved route, counted from 0; 0 when it is not there.
U32 s_u32PlaceInRoute(S32 nRoute, U16 u16Waypoint) {
  // Must come before the cast to U16, which would turn -1 into route 65535.
  if (nRoute < 0) return 0;
  L_MUTEX_LockWait(RES_NAV_DATA);
  U32 u32Place = 0;
  if (const ROUTE* p = T_NAV_pGetRoute(static_cast<U16>(nRoute))) {
    // The first match wins: with waypoints 7, 3, 7 in the route, waypoint 7 gives place 0. The
    // second limit caps the scan at NAV_MAX_ROUTE_POINTS whatever nCount holds.
    for (U32 i = 0; i < p->nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
      if (p->anWaypoint[i] == u16Waypoint) {
        u32Place = i;
        break;
      }
    }
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
  return u32Place;
}

// Travels a route under the cursor: from its start, or from the cursor waypoint.
void s_vTravelUnderCursor(S32 nRoute, BOOLEAN bFromPoint, BOOLEAN bReverse) {
  // Runs before the check, so the menu closes even when the route is refused. The handlers have
  // already fetched nRoute as an argument by then.
  U_MENU_vClearMenus();
  if (nRoute < 0) {
    vClickBad();
    return;
  }
  // The place is counted in the stored order of the route for both directions: the third waypoint
  // gives 2 whether bReverse is set or not.
  const U32 u32Start = bFromPoint ? s_u32PlaceInRoute(nRoute, s_u16CursorWaypoint()) : 0;
  T_NAV_vTravelSavedRoute(static_cast<U32>(nRoute), u32Start, bReverse);
}

// Returns -1 when the key cannot be read, which s_vTravelUnderCursor answers with the bad click.
S32 s_nRouteOfMenu(U32 i) {
  S32 n = -1;
  if (!H_DATABASE_bFetchS32(s_aRouteKeys[i], &n, nullptr, nullptr)) return -1;
  return n;
}

// With one route under the cursor, its rows act on the first of them.
void s_vForwardFromPoint(void) { s_vTravelUnderCursor(sCursorRoutes().aRoutes[0], TRUE, FALSE); }
void s_vReverseFromPoint(void) { s_vTravelUnderCursor(sCursorRoutes().aRoutes[0], TRUE, TRUE); }
void s_vTravelForward(void) { s_vTravelUnderCursor(sCursorRoutes().aRoutes[0], FALSE, FALSE); }
void s_vTravelReverse(void) { s_vTravelUnderCursor(sCursorRoutes().aRoutes[0], FALSE, TRUE); }

// With several, each route row is a list acting on the route shown in it.
template <U32 I>
void s_vRouteForwardFromPoint(void) {
  // A menu action takes no arguments, so the row number is a template parameter, and the route is
  // looked up in that row's key when the action runs.
  s_vTravelUnderCursor(s_nRouteOfMenu(I), TRUE, FALSE);
}
template <U32 I>
void s_vRouteReverseFromPoint(void) {
  s_vTravelUnderCursor(s_nRouteOfMenu(I), TRUE, TRUE);
}
template <U32 I>
void s_vRouteTravelForward(void) {
  s_vTravelUnderCursor(s_nRouteOfMenu(I), FALSE, FALSE);
}
template <U32 I>
void s_vRouteTravelReverse(void) {
  s_vTravelUnderCursor(s_nRouteOfMenu(I), FALSE, TRUE);
}

// The order must match the handlers in NAV_GOTO_ROUTE_ROW, since choice and handler are paired by
// position.
const MENU_TEXT s_aRouteRowChoices[4] = {Forward_from_Point, Reverse_from_Point, Travel_Forward, Travel_Reverse};
const BOOLEAN s_abRouteRowConfirm[4] = {FALSE, FALSE, FALSE, FALSE};
#define NAV_GOTO_ROUTE_ROW(I)                                                                              \
  MENU_ACTION* const s_aRouteRowFunctions##I[4] = {s_vRouteForwardFromPoint<I>, s_vRouteReverseFromPoint<I>, \
                                                   s_vRouteTravelForward<I>, s_vRouteTravelReverse<I>};
// One handler table per route row, gathered below so the registration loop can index them. Raising
// kRouteMenus needs another table here as well as a key, two labels and a priority.
NAV_GOTO_ROUTE_ROW(0)
NAV_GOTO_ROUTE_ROW(1)
NAV_GOTO_ROUTE_ROW(2)
NAV_GOTO_ROUTE_ROW(3)
NAV_GOTO_ROUTE_ROW(4)
#undef NAV_GOTO_ROUTE_ROW
MENU_ACTION* const* const s_aRouteRowFunctions[kRouteMenus] = {s_aRouteRowFunctions0, s_aRouteRowFunctions1,
                                                                s_aRouteRowFunctions2, s_aRouteRowFunctions3,
                                                                s_aRouteRowFunctions4};

// Registers every row that any opening may need; the label list built in T_NAV_vActivateGoToMenu
// then picks the rows for one opening. A label added to that list needs a row here.
void s_vRegisterGoToInfoMenu(void) {
  if (s_bGoToInfoMenuRegistered) return;
  U_MENU_bRegisterInfoMenu(GoTo_Menu);
  U_MENU_bRegisterInfoActionMenu(GoTo_Position, GoTo_Menu, MENU_GOTO_POS, T_NAV_vHandleGoTo_GoToCursorPosition,
                                 FALSE, M_BASIC);
  U_MENU_bRegisterInfoActionMenu(Cancel_Navigation, GoTo_Menu, MENU_GOTO_CANCEL_NAV, T_NAV_vCancelNavigation, TRUE,
                                 M_BASIC);
  U_MENU_bRegisterInfoActionMenu(Skip_Next_Waypoint, GoTo_Menu, MENU_GOTO_SKIP_NEXT_WPT, T_NAV_vSkipNextWaypoint,
                                 TRUE, M_BASIC);
  U_MENU_bRegisterInfoActionMenu(Forward_from_Point, GoTo_Menu, MENU_GOTO_FORWARD_FROM_POINT, s_vForwardFromPoint,
                                 FALSE, M_BASIC);
  U_MENU_bRegisterInfoActionMenu(Reverse_from_Point, GoTo_Menu, MENU_GOTO_REVERSE_FROM_POINT, s_vReverseFromPoint,
                                 FALSE, M_BASIC);
  U_MENU_bRegisterInfoActionMenu(Reset_XTE, GoTo_Menu, MENU_GOTO_RESET_XTE, T_NAV_vResetXTE, FALSE, M_BASIC);
  U_MENU_bRegisterInfoActionMenu(Travel_Forward, GoTo_Menu, MENU_GOTO_TRAVEL_FORWARD, s_vTravelForward, FALSE,
                                 M_BASIC);
  U_MENU_bRegisterInfoActionMenu(Travel_Reverse, GoTo_Menu, MENU_GOTO_TRAVEL_REVERSE, s_vTravelReverse, FALSE,
                                 M_BASIC);
  for (U32 i = 0; i < kRouteMenus; ++i) {
    // Both labels of a row share its priority, key and handlers, so a travelled route differs only
    // in its text.
    for (MENU_TEXT pLabel : {s_aRouteLabels[i], s_aRouteNavLabels[i]}) {
      U_MENU_bRegisterInfoActionListMenu(pLabel, GoTo_Menu, s_aRoutePriorities[i], s_aRouteRowChoices,
                                         s_aRouteRowFunctions[i], 4, M_BASIC, s_aRouteKeys[i], s_abRouteRowConfirm);
    }
  }
  U_MENU_bRegisterInfoActionMenu(Nav_Data, GoTo_Menu, MENU_GOTO_NAV, T_NAV_vHandleGoTo_NavData, FALSE, M_BASIC);
  s_bGoToInfoMenuRegistered = TRUE;
}

// "Cancel Navigation", "Reset XTE" and "Skip Next Waypoint" while navigating.
void s_vNavigationLabels(U32* pn) {
  // *pn is the next free slot of s_aGoToLabels and moves on with each label added.
  if (!s_bNavigating()) return;
  if (s_bTrollingLinkIdle()) s_aGoToLabels[(*pn)++] = Cancel_Navigation;
  const U32 nCount = s_u32RouteCount();
  if (nCount != 0) {
    s_aGoToLabels[(*pn)++] = Reset_XTE;
    // With 2 route points only "Reset XTE" is listed, with 3 also "Skip Next Waypoint".
    // T_NAV_vHandleGoTo_Common applies the same conditions to the floating menu, so change both
    // together.
    if (nCount > 2) s_aGoToLabels[(*pn)++] = Skip_Next_Waypoint;
  }
}

}  // namespace

void T_NAV_vClearGoToMenu(void) { s_bGoToMenu = FALSE; }

// Refuses during a man overboard and without a boat position, in that order. Otherwise the info
// menu opens only for an active chart cursor on a waypoint found in at least one route; the other
// cases get the floating menu, with the cursor row only if the cursor is active.
void T_NAV_vHandleGoTo(void) {
  const LAYER_ID view = U_VIEW_eCurrentView();
  const S32 nSplit = U_VIEW_eCurrentSplit();
  if (T_NAV_bIsMOBInProgress()) {
    T_NAV_vSetNavUINoteWithTimeout(MOB_In_Progress, nullptr, 2, FALSE);
    vClickBad();
    return;
  }
  POINT boat = {};
  // Only the success of the call matters here; the position itself is not used.
  if (!bGetBoatPosition(&boat)) {
    T_NAV_vSetNavUIError(Fix_Required);
    vClickBad();
    return;
  }
  s_bSonarCursorView = T_N_HISTORY_bIsMyCursorView(view, nSplit);
  BOOLEAN bActive = FALSE;
  if ((T_NAV_bIsMyChartCursorView(view, nSplit) || s_bSonarCursorView) &&
      H_DATABASE_bFetchBoolean(FCID_ICAC, &bActive, nullptr, nullptr)) {
    if (!bActive) {
      T_NAV_vHandleGoTo_Common(FALSE);
    } else {
      S32 y = 0, x = 0;
      // Only tests that the cursor position can be read before a menu offers to go there.
      // T_NAV_vHandleGoTo_Waypoint reads it again when the row is chosen.
      if (!H_DATABASE_bFetchS32(FCID_ICLT, &y, nullptr, nullptr) ||
          !H_DATABASE_bFetchS32(FCID_ICLN, &x, nullptr, nullptr)) {
        vClickBad();
        return;
      }
      const U16 u16Wp = s_u16CursorWaypoint();
      // In a sonar cursor view the cursor waypoint is disregarded, so the route menu is never
      // offered there.
      if (s_bSonarCursorView || u16Wp == NAV_ID_NONE) {
        T_NAV_vHandleGoTo_Common(TRUE);
      } else {
        const U32 nRoutes = nFindRoutesUnderCursor(u16Wp);
        if (nRoutes > 0) {
          T_NAV_vActivateGoToMenu(nRoutes);
        } else {
          T_NAV_vHandleGoTo_Common(TRUE);
        }
      }
    }
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  T_NAV_vHandleGoTo_Common(FALSE);
}

void T_NAV_vHandleGoTo_Common(BOOLEAN bActiveCursor) {
  // Without an active cursor the menu gets no handler of its own and no "GoTo Position" row.
  U_MENU_bRegisterFloatingMenu(GoTo_, bActiveCursor ? T_NAV_vHandleGoTo_GoToCursorPosition : nullptr, nullptr,
                               FALSE, nullptr);
  U_MENU_bRegisterFloatingActionMenu(GoTo_, Nav_Data, nullptr, MENU_GOTO_NAV, T_NAV_vHandleGoTo_NavData, FALSE,
                                     M_BASIC);
  if (bActiveCursor) {
    U_MENU_bRegisterFloatingMenuActionExtItem(GoTo_, GoTo_Position, nullptr, nullptr, FALSE, FALSE, MENU_GOTO_POS,
                                              T_NAV_vHandleGoTo_GoToCursorPosition, FALSE, M_BASIC);
  }
  if (s_bNavigating()) {
    if (s_bTrollingLinkIdle()) {
      U_MENU_bRegisterFloatingActionMenu(GoTo_, Cancel_Navigation, nullptr, MENU_GOTO_CANCEL_NAV,
                                         T_NAV_vCancelNavigation, TRUE, M_BASIC);
    }
    const U32 nCount = s_u32RouteCount();
    if (nCount != 0) {
      U_MENU_bRegisterFloatingActionMenu(GoTo_, Reset_XTE, nullptr, MENU_GOTO_RESET_XTE, T_NAV_vResetXTE, FALSE,
                                         M_BASIC);
    }
    if (nCount > 2) {
      U_MENU_bRegisterFloatingActionMenu(GoTo_, Skip_Next_Waypoint, nullptr, MENU_GOTO_SKIP_NEXT_WPT,
                                         T_NAV_vSkipNextWaypoint, TRUE, M_BASIC);
    }
  }
  U_MENU_ActivateFloatingMenu(GoTo_);
  s_bGoToMenu = TRUE;
}

// Expects at least one route. The count comes from the caller, the route numbers from
// sCursorRoutes(). One route gets its actions as direct rows and its name as title; several get
// one list row each and no title.
void T_NAV_vActivateGoToMenu(U32 u32RoutesUsingWP) {
  s_vRegisterGoToInfoMenu();
  // Stays -1 when no travelled route can be read, so no valid route number matches it.
  S32 nTravelled = -1;
  H_DATABASE_bFetchS32(FCID_CCRT, &nTravelled, nullptr, nullptr);
  U32 n = 0;
  char acTitle[40] = {};
  BOOLEAN bTitle = FALSE;
  if (u32RoutesUsingWP == 1) {
    const BOOLEAN bTravelled = sCursorRoutes().aRoutes[0] == nTravelled ? TRUE : FALSE;
    s_aGoToLabels[n++] = GoTo_Position;
    s_aGoToLabels[n++] = Forward_from_Point;
    s_aGoToLabels[n++] = Reverse_from_Point;
    // The route already being travelled keeps only its two "from Point" rows.
    if (!bTravelled) {
      s_aGoToLabels[n++] = Travel_Forward;
      s_aGoToLabels[n++] = Travel_Reverse;
    }
    s_aGoToLabels[n++] = Nav_Data;
    // The name is copied under the lock, so the menu can be opened with the copy after the lock is
    // released.
    L_MUTEX_LockWait(RES_NAV_DATA);
    if (const ROUTE* p = T_NAV_pGetRoute(static_cast<U16>(sCursorRoutes().aRoutes[0]))) {
      // The buffer starts zeroed and its end is never written: at most 38 of the 40 bytes are
      // copied in a Unicode language, leaving a two-byte terminator, and 39 otherwise. The second
      // bound keeps the copy from reading past sName.
      const size_t nMax = U_WSTRING_bIsUnicodeLanguage() ? sizeof acTitle - 2 : sizeof acTitle - 1;
      std::memcpy(acTitle, p->sName, std::min(nMax, sizeof p->sName));
      bTitle = TRUE;
    }
    L_MUTEX_Unlock(RES_NAV_DATA);
  } else {
    s_aGoToLabels[n++] = GoTo_Position;
    // Routes beyond the fifth are not shown: with 7 found, the rows hold the first 5.
    for (U32 i = 0; i < u32RoutesUsingWP && i < kRouteMenus; ++i) {
      H_DATABASE_bUpdateEverythingS32(s_aRouteKeys[i], sCursorRoutes().aRoutes[i], P_NORMAL, D_SIGNED32, nullptr,
                                      DB_NEVER_STALE);
      const BOOLEAN bTravelled = nTravelled >= 0 && sCursorRoutes().aRoutes[i] == nTravelled ? TRUE : FALSE;
      s_aGoToLabels[n++] = bTravelled ? s_aRouteNavLabels[i] : s_aRouteLabels[i];
    }
    s_aGoToLabels[n++] = Nav_Data;
  }
  s_vNavigationLabels(&n);
  U_MENU_ActivateInfoMenu(GoTo_Menu, s_aGoToLabels, static_cast<U8>(n), bTitle, bTitle ? acTitle : nullptr);
  vClickGood();
}

void T_NAV_vHandleGoTo_GoToCursorPosition(void) {
  // The cursor waypoint is read inside the lock, so a second call waits until the first has
  // finished adding its temporary waypoint.
  L_MUTEX_LockWait(kGoToResource);
  U_MENU_vClearMenus();
  T_NAV_vHandleGoTo_Waypoint(s_u16CursorWaypoint());
  L_MUTEX_Unlock(kGoToResource);
}

// A given waypoint is used as it is; NAV_ID_NONE means make a temporary one at the cursor. The
// click then tells whether the waypoint was accepted as the current route.
void T_NAV_vHandleGoTo_Waypoint(U16 u16CursorWaypoint) {
  U16 u16Wp = u16CursorWaypoint;
  if (u16Wp == NAV_ID_NONE) {
    S32 y = 0, x = 0;
    if (!H_DATABASE_bFetchS32(FCID_ICLT, &y, nullptr, nullptr) ||
        !H_DATABASE_bFetchS32(FCID_ICLN, &x, nullptr, nullptr)) {
      vClickBad();
      return;
    }
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_TEMPORARY;
    // x is the longitude (FCID_ICLN) and y the latitude (FCID_ICLT).
    wp.pt = POINT{x, y};
    u16Wp = T_NAV_nAddWaypoint(&wp, FALSE);
    if (u16Wp == NAV_ID_NONE) {
      T_NAV_vSetNavUIError(Nav_Out_Of_Waypoint_Memory);
      vClickBad();
      return;
    }
    if (!s_bSonarCursorView) T_NAV_vUpdateCursorWaypoint(u16Wp);
  }
  L_SEMA_Signal(T_NAV_bWaypointToCurrentRoute(u16Wp) ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
}

void T_NAV_vGoToWaypointInMenu(void) {
  const U16 u16Wp = s_u16CursorWaypoint();
  // Without a cursor waypoint the menus stay open and no click sounds; no temporary waypoint is
  // made on this path.
  if (u16Wp == NAV_ID_NONE) return;
  T_MENU_vRemoveMenus();
  T_NAV_vHandleGoTo_Waypoint(u16Wp);
}

void T_NAV_vGoToWaypoint(U16 u16Index) {
  L_SEMA_Signal(T_NAV_bWaypointToCurrentRoute(u16Index) ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_NAV_vHandleGoTo_NavData(void) {
  // Checked again here because a man overboard can start while the go-to menu is open.
  if (T_NAV_bIsMOBInProgress()) {
    T_NAV_vSetNavUINoteWithTimeout(MOB_In_Progress, nullptr, 2, FALSE);
    vClickBad();
    return;
  }
  if (T_NAV_bWaypointsExist()) {
    T_NAV_HOST_bSelectPoint(T_NAV_vGoToPoint, nullptr, Select_Point_to_Go_To, TRUE, TRUE, TRUE);
    vClickGood();
  } else {
    T_NAV_vSetNavUIError(No_Saved_Waypoints_Available);
    vClickBad();
  }
}

// Receives the point picked in the list opened by T_NAV_vHandleGoTo_NavData. A null point or any
// type other than waypoint and route gives the bad click; the view update is signalled in every
// case.
void T_NAV_vGoToPoint(ST_POINT_TYPE_INDEX* pPoint) {
  if (pPoint != nullptr && pPoint->nType == POINT_TYPE_WAYPOINT) {
    L_SEMA_Signal(T_NAV_bWaypointToCurrentRoute(static_cast<U16>(pPoint->nIndex)) ? SEMA_KEYCLICK_GOOD
                                                                                    : SEMA_KEYCLICK_BAD);
  } else if (pPoint != nullptr && pPoint->nType == POINT_TYPE_ROUTE) {
    // The chosen end is the destination: ROUTE_END travels the route forward, the start travels it
    // in reverse.
    T_NAV_vTravelSavedRoute(pPoint->nIndex, 0, pPoint->nRouteStartEnd == ROUTE_END ? FALSE : TRUE);
  } else {
    vClickBad();
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}
