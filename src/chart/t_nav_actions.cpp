// Hot-menu action tables and item menus of the navigation module: the cursor waypoint, the
// last created waypoint, the routes under the cursor, the last saved route, "Reverse",
// "Cursor To Waypoint", target and grid. Handlers run on the menu task; registrations on the
// navigation task (data-store notices) or on the store's caller. The menu framework keeps
// pointers to the tables, so they live for the whole run.
#include "chart/t_nav.h"

#include <algorithm>

#include "chart/t_nav_alarm.h"
#include "chart/t_nav_host.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menu.h"

using namespace tnav;

namespace {

// Number of cursored-route slots. One index ties together the key, priority, menu name, displayed
// flag and function tables of a slot, so a change here must also extend each of those lists and
// the NAV_ROUTE_TABLES lines.
constexpr U32 kRouteMenus = 5;
constexpr FOURCHARID s_aRouteKeys[kRouteMenus] = {FCID_IRT0, FCID_IRT1, FCID_IRT2, FCID_IRT3, FCID_IRT4};
constexpr MENU_PRIORITY s_aRoutePriorities[kRouteMenus] = {MENU_CURSORED_ROUTE_0, MENU_CURSORED_ROUTE_1,
                                                           MENU_CURSORED_ROUTE_2, MENU_CURSORED_ROUTE_3,
                                                           MENU_CURSORED_ROUTE_4};
const MENU_TEXT s_aDisplayedRoutes[kRouteMenus] = {Route0, Route1, Route2, Route3, Route4};

// TRUE while the slot's hot menu is registered. It stops a second registration and makes
// unregistering skip empty slots. It does not record the pane that the menu was registered in.
BOOLEAN s_aDisplayRoutesMenu[kRouteMenus] = {};
BOOLEAN s_bLastWaypointMenuCreated = FALSE;
// The routes that use the cursor waypoint, which its route menus and the go-to act on.
CURSOR_ROUTES s_sCursorRoutes;
// "Reverse" of the travelled route is registered.
BOOLEAN s_bTravelledRouteMenuCreated = FALSE;
BOOLEAN s_bLastRouteMenuCreated = FALSE;
BOOLEAN s_bCursorToWaypointMenuCreated = FALSE;
MENU_TEXT s_pCursorToWaypointMenuName = nullptr;

// An item missing from the store reads as NAV_ID_NONE, so callers have one value to test for "no
// waypoint".
U16 s_u16Item(FOURCHARID id) {
  U32 u32 = NAV_ID_NONE;
  if (!H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr)) return NAV_ID_NONE;
  return static_cast<U16>(u32);
}

// Missing items read as -1, the same value that unregistering writes into a slot key. Route 0 is
// therefore valid, and only negative numbers mean "no route".
S32 s_nRouteItem(FOURCHARID id) {
  S32 n = -1;
  if (!H_DATABASE_bFetchS32(id, &n, nullptr, nullptr)) return -1;
  return n;
}

// ---- Waypoint actions.

void s_vEdit(U16 u16Slot) {
  if (T_NAV_HOST_bEditWaypoint(u16Slot)) vClickGood();
}

void s_vDelete(U16 u16Slot) {
  // The lock spans the usage checks, the unlinking and the delete, so a task that takes the same
  // mutex cannot put the waypoint into a route between the check and the removal.
  L_MUTEX_LockWait(RES_NAV_DATA);
  if (T_NAV_bWaypointUsedInRoute(u16Slot, &sRoute().route) || T_NAV_bWaypointUsedInSavedRoute(u16Slot)) {
    // Each way out gives the lock back exactly once, here before the error is raised.
    L_MUTEX_Unlock(RES_NAV_DATA);
    T_NAV_vSetNavUIError(Waypoint_Used_In_Route);
    vClickBad();
    return;
  }
  // Links to the waypoint are removed while its slot still exists, and only then is the slot
  // itself deleted.
  T_NAV_HOST_vUnlinkEverywhere(T_NAV_GROUP_DATA_nGetRootGroup(), u16Slot);
  T_NAV_bDeleteWaypoint(u16Slot, FALSE);
  L_MUTEX_Unlock(RES_NAV_DATA);
  vClickGood();
}

void s_vGoTo(U16 u16Slot) {
  L_SEMA_Signal(T_NAV_bWaypointToCurrentRoute(u16Slot) ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  vClickGood();
}

// These handlers read the slot from the store when they run, not when the menu is registered. One
// static table therefore serves whichever waypoint is current, and a new waypoint needs no new
// registration.
void s_vEditCursorWaypoint(void) { s_vEdit(s_u16Item(FCID_ICWP)); }
void s_vDeleteCursorWaypoint(void) { s_vDelete(s_u16Item(FCID_ICWP)); }
void s_vGoToCursorWaypoint(void) { s_vGoTo(s_u16Item(FCID_ICWP)); }
void s_vTargetCursorWaypoint(void) { T_NAV_vAddWaypointTarget(s_u16Item(FCID_ICWP)); }
void s_vGridCursorWaypoint(void) { T_NAV_vAddWaypointGrid(s_u16Item(FCID_ICWP)); }
void s_vEditLastWaypoint(void) { s_vEdit(s_u16Item(FCID_CLWC)); }
void s_vDeleteLastWaypoint(void) { s_vDelete(s_u16Item(FCID_CLWC)); }
void s_vGoToLastWaypoint(void) { s_vGoTo(s_u16Item(FCID_CLWC)); }
void s_vTargetLastWaypoint(void) { T_NAV_vAddWaypointTarget(s_u16Item(FCID_CLWC)); }
void s_vGridLastWaypoint(void) { T_NAV_vAddWaypointGrid(s_u16Item(FCID_CLWC)); }
// Position hold and circling need a trolling-motor link, which this unit has not.
void s_vNothing(void) {}

// Seven entries are kept; the menus show five (the hold and circle entries are overwritten).
MENU_TEXT s_aCursorWaypointChoices[7] = {Edit, Delete_Item, Go_To, Stayfix, Circle, Target, Grid};
// Matched by position with the text table above and with s_abWaypointConfirm. It is not const
// because s_vFiveEntries rewrites entries 3 and 4.
MENU_ACTION* s_aCursorWaypointFunctions[7] = {s_vEditCursorWaypoint, s_vDeleteCursorWaypoint,
                                              s_vGoToCursorWaypoint,  s_vNothing,
                                              s_vNothing,             s_vTargetCursorWaypoint,
                                              s_vGridCursorWaypoint};
MENU_TEXT s_aLastWaypointChoices[7] = {Edit, Delete_Item, Go_To, Stayfix, Circle, Target, Grid};
MENU_ACTION* s_aLastWaypointFunctions[7] = {s_vEditLastWaypoint, s_vDeleteLastWaypoint, s_vGoToLastWaypoint,
                                            s_vNothing,          s_vNothing,            s_vTargetLastWaypoint,
                                            s_vGridLastWaypoint};
// Only index 1, Delete_Item, asks for confirmation. Entries 3 to 6 are all FALSE, so moving Target
// and Grid forward leaves this table correct.
const BOOLEAN s_abWaypointConfirm[7] = {FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE};

// Overwrites Stayfix and Circle at 3 and 4, so the first five entries read Edit, Delete_Item,
// Go_To, Target, Grid. Text and function must move together or a label would start the wrong
// action. Entries 5 and 6 keep their old content and stay out of the menu because 5 is passed as
// the count. Running it again gives the same result.
void s_vFiveEntries(MENU_TEXT* pChoices, MENU_ACTION** pFunctions, MENU_ACTION* pTarget, MENU_ACTION* pGrid) {
  pChoices[3] = Target;
  pChoices[4] = Grid;
  pFunctions[3] = pTarget;
  pFunctions[4] = pGrid;
}

// ---- Route actions.

void s_vTravelMenuRoute(U32 i, BOOLEAN bReverse) {
  // The slot key holds the route number at the moment of the key press, which may differ from the
  // one present when the menu was registered.
  const S32 nRoute = s_nRouteItem(s_aRouteKeys[i]);
  const FOURCHARID id = s_aRouteKeys[i];
  log_me("[%d]%s: (%c%c%c%c) travel route %d %s\n", __LINE__, __func__, static_cast<char>(id >> 24),
         static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id), nRoute,
         bReverse ? "reverse" : "forward");
  // A slot whose menu has been unregistered holds -1, so a late key press ends here instead of
  // being cast to a huge unsigned route index.
  if (nRoute < 0) {
    vClickBad();
    return;
  }
  T_NAV_vTravelSavedRoute(static_cast<U32>(nRoute), 0, bReverse);
}

// A negative number is ignored silently, without the bad click that the travel handlers give.
void s_vEditRoute(S32 nRoute) {
  if (nRoute >= 0) T_NAV_HOST_bEditRoute(static_cast<U16>(nRoute));
}

// A menu action takes no arguments, so the slot number is fixed at compile time: each instance is
// a separate function bound to one entry of s_aRouteKeys.
template <U32 I>
void s_vTravelForwardRoute(void) {
  s_vTravelMenuRoute(I, FALSE);
}
template <U32 I>
void s_vTravelReverseRoute(void) {
  s_vTravelMenuRoute(I, TRUE);
}
template <U32 I>
void s_vEditCursoredRoute(void) {
  s_vEditRoute(s_nRouteItem(s_aRouteKeys[I]));
}
template <U32 I>
void s_vDeleteCursoredRoute(void) {
  T_NAV_vDeleteCursoredRoute(I);
}

// Text, functions and confirm flags match by position, so Delete_Item at index 3 is the entry that
// s_abRouteConfirm marks TRUE.
const MENU_TEXT s_aSnappedRouteChoices[4] = {Travel_Forward, Travel_Reverse, Edit, Delete_Item};
// For the route being travelled: the two travel entries are left out and Delete_Item moves to
// index 1, which is why this list has its own confirm and function tables.
const MENU_TEXT s_aSnappedRouteChoicesTravelled[2] = {Edit, Delete_Item};
const BOOLEAN s_abRouteConfirm[4] = {FALSE, FALSE, FALSE, TRUE};
const BOOLEAN s_abRouteConfirmTravelled[2] = {FALSE, TRUE};

// Makes the two function tables of one slot. NAV_ROUTE_TABLES(2), for example, defines
// s_aSnappedRouteFunctions2 and s_aSnappedRouteFunctionsTravelled2, whose handlers all work on
// s_aRouteKeys[2].
#define NAV_ROUTE_TABLES(I)                                                                                     \
  MENU_ACTION* const s_aSnappedRouteFunctions##I[4] = {s_vTravelForwardRoute<I>, s_vTravelReverseRoute<I>,      \
                                                       s_vEditCursoredRoute<I>, s_vDeleteCursoredRoute<I>};     \
  MENU_ACTION* const s_aSnappedRouteFunctionsTravelled##I[2] = {s_vEditCursoredRoute<I>, s_vDeleteCursoredRoute<I>};
NAV_ROUTE_TABLES(0)
NAV_ROUTE_TABLES(1)
NAV_ROUTE_TABLES(2)
NAV_ROUTE_TABLES(3)
NAV_ROUTE_TABLES(4)
#undef NAV_ROUTE_TABLES

MENU_ACTION* const* const s_aSnappedRouteFunctions[kRouteMenus] = {
    s_aSnappedRouteFunctions0, s_aSnappedRouteFunctions1, s_aSnappedRouteFunctions2, s_aSnappedRouteFunctions3,
    s_aSnappedRouteFunctions4};
// Indexed by slot, in step with s_aSnappedRouteFunctions, so registration can pick either table
// with the same index.
MENU_ACTION* const* const s_aSnappedRouteFunctionsTravelled[kRouteMenus] = {
    s_aSnappedRouteFunctionsTravelled0, s_aSnappedRouteFunctionsTravelled1, s_aSnappedRouteFunctionsTravelled2,
    s_aSnappedRouteFunctionsTravelled3, s_aSnappedRouteFunctionsTravelled4};

// Reads the last saved route at the key press, so the menu follows FCID_CLRT without being
// registered again. The reverse handler differs only in the final argument.
void s_vTravelForward(void) {
  const S32 n = s_nRouteItem(FCID_CLRT);
  if (n < 0) {
    vClickBad();
    return;
  }
  T_NAV_vTravelSavedRoute(static_cast<U32>(n), 0, FALSE);
}
void s_vTravelReverse(void) {
  const S32 n = s_nRouteItem(FCID_CLRT);
  if (n < 0) {
    vClickBad();
    return;
  }
  T_NAV_vTravelSavedRoute(static_cast<U32>(n), 0, TRUE);
}
void s_vEditLastSavedRoute(void) { s_vEditRoute(s_nRouteItem(FCID_CLRT)); }
void s_vDeleteLastSavedRoute(void) {
  const S32 n = s_nRouteItem(FCID_CLRT);
  log_me("[%d]%s: index last route saved = %d\n", __LINE__, __func__, n);
  if (n >= 0) T_NAV_bDeleteRoute(static_cast<U16>(n), FALSE);
}

const MENU_TEXT s_aSavedRouteChoices[4] = {Travel_Forward, Travel_Reverse, Edit, Delete_Item};
MENU_ACTION* const s_aSavedRouteFunctions[4] = {s_vTravelForward, s_vTravelReverse, s_vEditLastSavedRoute,
                                                s_vDeleteLastSavedRoute};

// Rebuilds the cursored-route menus for the cursor waypoint, when there is one.
void s_vRebuildRoutesUnderCursor(void) {
  const U16 u16Wp = s_u16Item(FCID_ICWP);
  const VIEW_AND_SPLIT pane = tnav::CursorPane();
  // Clearing all slots first is necessary: registration returns early for a slot still marked as
  // displayed, which would then keep its old choice list.
  vUnregisterRoutesUnderCursor(pane, -1);
  if (u16Wp != NAV_ID_NONE) vRegisterRoutesUnderCursor(pane, u16Wp);
}

}  // namespace

// ---- Module helpers.

VIEW_AND_SPLIT tnav::CursorPane(void) {
  const LAYER_ID view = U_VIEW_eCurrentView();
  // Both chart views are always addressed as a full window, whatever split is current; other views
  // carry their actual split. Registering and unregistering both use this result, so they name the
  // pane in the same way.
  if (view == CHART_VIEW_PRIORITY || view == CHART_ICE_VIEW_PRIORITY) return {view, SPLIT_FULL_WINDOW};
  return {view, static_cast<SPLIT_WINDOW_TYPE>(U_VIEW_eCurrentSplit())};
}

void tnav::vRegisterCursorWaypointMenu(const VIEW_AND_SPLIT& pane) {
  s_vFiveEntries(s_aCursorWaypointChoices, s_aCursorWaypointFunctions, s_vTargetCursorWaypoint,
                 s_vGridCursorWaypoint);
  U_MENU_bRegisterHotActionListMenu(Waypoint, nullptr, MENU_MARK, s_aCursorWaypointChoices,
                                    s_aCursorWaypointFunctions, 5, M_BASIC, pane.view, pane.split, FCID_ICWP,
                                    s_abWaypointConfirm);
}

// Refreshes s_sCursorRoutes and gives route i slot i. The second loop condition caps the menus:
// with seven routes found, slots 0 to 4 are filled and the last two get no menu. A negative entry
// leaves its slot unused without shifting the later ones.
void tnav::vRegisterRoutesUnderCursor(const VIEW_AND_SPLIT& pane, U16 u16Waypoint) {
  const U32 nFound = nFindRoutesUnderCursor(u16Waypoint);
  for (U32 i = 0; i < nFound && i < kRouteMenus; ++i) {
    if (s_sCursorRoutes.aRoutes[i] >= 0)
      T_NAV_vRegister_Routes_Under_Cursor_Menu(static_cast<U32>(pane.view), static_cast<U32>(pane.split), i,
                                               static_cast<U32>(s_sCursorRoutes.aRoutes[i]));
  }
}

// An nIndex of -1 clears every displayed slot; 0 to 4 clears only that one.
void tnav::vUnregisterRoutesUnderCursor(const VIEW_AND_SPLIT& pane, S32 nIndex) {
  T_NAV_vUnregister_Routes_Under_Cursor_Menu(static_cast<U32>(pane.view), static_cast<U32>(pane.split), nIndex);
}

void tnav::vOnLastWaypointChanged(void) {
  // Registered once, and only when the item exists. Later changes need no new registration because
  // the handlers read FCID_CLWC when they run.
  if (!s_bLastWaypointMenuCreated && H_DATABASE_bFetch(FCID_CLWC, nullptr, nullptr, nullptr)) {
    s_vFiveEntries(s_aLastWaypointChoices, s_aLastWaypointFunctions, s_vTargetLastWaypoint, s_vGridLastWaypoint);
    for (const VIEW_AND_SPLIT& pane : s_aNavViews) {
      U_MENU_bRegisterHotActionListMenu(Waypoint_MRC, nullptr, MENU_LAST_CREATED_WYPT, s_aLastWaypointChoices,
                                        s_aLastWaypointFunctions, 5, M_BASIC, pane.view, pane.split, FCID_CLWC,
                                        s_abWaypointConfirm);
    }
    s_bLastWaypointMenuCreated = TRUE;
  }
  // Runs on every notice, even when the menu above already exists, because the first or last
  // waypoint may have come or gone.
  T_NAV_vUpdateCursorToWaypointMenuRegistration();
}

// Clears only the bookkeeping: no menu is unregistered and no store item is written. After it, the
// next notices register everything again, so it fits the case where the menu framework has dropped
// its entries.
void tnav::vResetActionMenus(void) {
  std::fill(std::begin(s_aDisplayRoutesMenu), std::end(s_aDisplayRoutesMenu), FALSE);
  s_bLastWaypointMenuCreated = FALSE;
  s_bLastRouteMenuCreated = FALSE;
  s_bCursorToWaypointMenuCreated = FALSE;
  s_pCursorToWaypointMenuName = nullptr;
  s_bTravelledRouteMenuCreated = FALSE;
}

BOOLEAN tnav::bTravelledRouteMenuCreated(void) { return s_bTravelledRouteMenuCreated; }
// Clears the flag without touching the menu itself; T_NAV_vUnregister_Current_Traveling_Route_Menu
// does both.
void tnav::vForgetTravelledRouteMenu(void) { s_bTravelledRouteMenuCreated = FALSE; }

// Returns a reference to the shared list, not a copy. The next nFindRoutesUnderCursor or
// vResetCursorRoutes changes what the caller sees through it.
const CURSOR_ROUTES& tnav::sCursorRoutes(void) { return s_sCursorRoutes; }
void tnav::vResetCursorRoutes(void) { s_sCursorRoutes = CURSOR_ROUTES{}; }

U32 tnav::nFindRoutesUnderCursor(U16 u16Waypoint) {
  // Emptied before the search, so a shorter result cannot leave routes of the previous waypoint
  // behind it.
  s_sCursorRoutes = CURSOR_ROUTES{};
  return T_NAV_vGetRoutesUsingWaypoint(u16Waypoint, s_sCursorRoutes.aRoutes);
}

void tnav::vOnLastSavedRouteChanged(S32 nRoute) {
  // One registration serves all later saved routes, since the handlers read the number from
  // FCID_CLRT; nRoute is used only for the log.
  if (s_bLastRouteMenuCreated) return;
  log_me("[%d]%s: index last saved route = %d\n", __LINE__, __func__, nRoute);
  for (const VIEW_AND_SPLIT& pane : s_aNavViews) {
    U_MENU_bRegisterHotActionListMenu(Route, &route_icon, MENU_LAST_SAVED_ROUTE, s_aSavedRouteChoices,
                                      s_aSavedRouteFunctions, 4, M_BASIC, pane.view, pane.split, FCID_CLRT,
                                      s_abRouteConfirm);
  }
  // Searches again for the routes of the cursor waypoint, so a newly saved route that uses it can
  // get its own cursored menu.
  s_vRebuildRoutesUnderCursor();
  s_bLastRouteMenuCreated = TRUE;
}

void tnav::vOnTravelledRouteChanged(S32 nRoute) {
  // Once "Reverse" is registered, further changes are ignored until the flag is cleared by
  // unregistering, forgetting or resetting.
  if (nRoute < 0 || s_bTravelledRouteMenuCreated) return;
  vRegisterInNavViews(Reverse, &route_icon, MENU_CURRENT_ACTIVE_ROUTE, T_NAV_vReverseRoute, FALSE);
  s_bTravelledRouteMenuCreated = TRUE;
  // A cursored-route menu of this route loses its travel entries.
  const VIEW_AND_SPLIT pane = tnav::CursorPane();
  for (U32 j = 0; j < kRouteMenus; ++j) {
    // Both tests are needed: the flag shows that the slot has a menu, the key shows which route it
    // stands for.
    if (s_aDisplayRoutesMenu[j] && s_nRouteItem(s_aRouteKeys[j]) == nRoute) {
      // The slot must be unregistered first, or the register call would return early and keep the
      // four entries. With route 7 in slot 2, key 2 goes to -1 and then back to 7. The register
      // call compares with FCID_CCRT, not with nRoute, so the short list is chosen only if the
      // store already holds the travelled route there.
      T_NAV_vUnregister_Routes_Under_Cursor_Menu(static_cast<U32>(pane.view), static_cast<U32>(pane.split),
                                                 static_cast<S32>(j));
      T_NAV_vRegister_Routes_Under_Cursor_Menu(static_cast<U32>(pane.view), static_cast<U32>(pane.split), j,
                                               static_cast<U32>(nRoute));
    }
  }
}

// ---- Cursored routes.

void T_NAV_vRegister_Routes_Under_Cursor_Menu(U32 u32View, U32 u32Split, U32 u32Index, U32 u32RouteIndex) {
  if (u32Index >= kRouteMenus) return;
  // Written before the displayed check, so a slot that already has a menu is pointed at the new
  // route. That menu keeps the choice list it was registered with.
  H_DATABASE_bUpdateEverythingS32(s_aRouteKeys[u32Index], static_cast<S32>(u32RouteIndex), P_NORMAL, D_SIGNED32,
                                  nullptr, DB_NEVER_STALE);
  const S32 nTravelled = s_nRouteItem(FCID_CCRT);
  log_me("[%d]%s: register index %u(route index %u)\n", __LINE__, __func__, u32Index, u32RouteIndex);
  if (s_aDisplayRoutesMenu[u32Index]) return;
  const LAYER_ID view = static_cast<LAYER_ID>(u32View);
  const auto split = static_cast<SPLIT_WINDOW_TYPE>(u32Split);
  // With route 3 travelled, a slot for route 3 takes the two-entry list, while a slot for route 5
  // takes all four. When nothing is travelled the value is -1 and every slot gets four.
  if (nTravelled < 0 || nTravelled != static_cast<S32>(u32RouteIndex)) {
    U_MENU_bRegisterHotActionListMenu(s_aDisplayedRoutes[u32Index], &route_icon, s_aRoutePriorities[u32Index],
                                      s_aSnappedRouteChoices, s_aSnappedRouteFunctions[u32Index], 4, M_BASIC, view,
                                      split, s_aRouteKeys[u32Index], s_abRouteConfirm);
  } else {
    U_MENU_bRegisterHotActionListMenu(s_aDisplayedRoutes[u32Index], &route_icon, s_aRoutePriorities[u32Index],
                                      s_aSnappedRouteChoicesTravelled, s_aSnappedRouteFunctionsTravelled[u32Index], 2,
                                      M_BASIC, view, split, s_aRouteKeys[u32Index], s_abRouteConfirmTravelled);
  }
  s_aDisplayRoutesMenu[u32Index] = TRUE;
}

void T_NAV_vUnregister_Routes_Under_Cursor_Menu(U32 u32View, U32 u32Split, S32 nIndex) {
  for (U32 i = 0; i < kRouteMenus; ++i) {
    // A negative nIndex passes every slot; otherwise only the matching one gets through.
    if (nIndex >= 0 && static_cast<U32>(nIndex) != i) continue;
    if (!s_aDisplayRoutesMenu[i]) continue;
    // With the key at -1, a travel or edit handler of this slot finds no route and does nothing to
    // a stale one.
    H_DATABASE_bUpdateEverythingS32(s_aRouteKeys[i], -1, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    U_MENU_bUnregisterHotMenuItem(s_aDisplayedRoutes[i], static_cast<LAYER_ID>(u32View),
                                  static_cast<SPLIT_WINDOW_TYPE>(u32Split));
    s_aDisplayRoutesMenu[i] = FALSE;
  }
}

void T_NAV_vDeleteCursoredRoute(U32 u32Index) {
  if (u32Index >= kRouteMenus) return;
  // The waypoint and the route number are fetched before the menus go, because unregistering
  // overwrites the slot key with -1 and the route to delete would be lost.
  const U16 u16Wp = s_u16Item(FCID_ICWP);
  const S32 nRoute = s_nRouteItem(s_aRouteKeys[u32Index]);
  const FOURCHARID id = s_aRouteKeys[u32Index];
  log_me("[%d]%s: %c%c%c%c route index = %d\n", __LINE__, __func__, static_cast<char>(id >> 24),
         static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id), nRoute);
  log_me("[%d]%s: unregisterd all displayed routes\n", __LINE__, __func__);
  const VIEW_AND_SPLIT pane = tnav::CursorPane();
  vUnregisterRoutesUnderCursor(pane, -1);
  if (nRoute >= 0) T_NAV_bDeleteRoute(static_cast<U16>(nRoute), FALSE);
  vResetCursorRoutes();
  // Searched again after the delete, so slots are handed out afresh. With three routes shown and
  // the middle one deleted, the two that remain take slots 0 and 1. Without a cursor waypoint the
  // count is 0 and no menu comes back.
  const U32 nFound = u16Wp != NAV_ID_NONE ? nFindRoutesUnderCursor(u16Wp) : 0;
  log_me("[%d]%s: %u routes using waypoint\n", __LINE__, __func__, nFound);
  for (U32 i = 0; i < nFound && i < kRouteMenus; ++i) {
    if (s_sCursorRoutes.aRoutes[i] >= 0)
      T_NAV_vRegister_Routes_Under_Cursor_Menu(static_cast<U32>(pane.view), static_cast<U32>(pane.split), i,
                                               static_cast<U32>(s_sCursorRoutes.aRoutes[i]));
  }
}

// ---- Last-item menus.

void T_NAV_vUnregister_Last_Waypoint_Menu(void) {
  vUnregisterFromNavViews(Waypoint_MRC);
  // Clearing the flag lets vOnLastWaypointChanged register the menu again for the next waypoint.
  s_bLastWaypointMenuCreated = FALSE;
}

void T_NAV_vUnregister_Last_Saved_Route_Menu(void) {
  const S32 nLast = s_nRouteItem(FCID_CLRT);
  U32 u32Wp = NAV_ID_NONE;
  const BOOLEAN bCursor = H_DATABASE_bFetchU32(FCID_ICWP, &u32Wp, nullptr, nullptr);
  vUnregisterFromNavViews(Route);
  // The cursored menus matter here only while the cursor is on a waypoint.
  if (bCursor && u32Wp != NAV_ID_NONE) {
    BOOLEAN bShown = FALSE;
    for (U32 i = 0; i < kRouteMenus; ++i) {
      // Looks for a displayed slot standing for the last saved route. Only then are the cursored
      // menus rebuilt; otherwise they stay as they are.
      if (s_aDisplayRoutesMenu[i] && s_nRouteItem(s_aRouteKeys[i]) == nLast) bShown = TRUE;
    }
    if (bShown) s_vRebuildRoutesUnderCursor();
  }
  s_bLastRouteMenuCreated = FALSE;
}

void T_NAV_vUnregister_Current_Traveling_Route_Menu(void) {
  vUnregisterFromNavViews(Reverse);
  s_bTravelledRouteMenuCreated = FALSE;
}

// ---- Cursor To Waypoint.

void T_NAV_vUpdateCursorToWaypointMenuRegistration(void) {
  const BOOLEAN bExist = T_NAV_bWaypointsExist();
  // The flag makes repeated calls harmless: the menu is added when waypoints exist and it is
  // absent, removed when none exist and it is present, and left alone in the other two cases. It
  // goes into the chart panes only.
  if (bExist && !s_bCursorToWaypointMenuCreated) {
    for (const VIEW_AND_SPLIT& pane : s_aChartViews)
      U_MENU_bRegisterHotActionMenu(Cursor_To_Waypoint, &CursorTo_icon, MENU_CURSOR_WAYPOINT,
                                    T_NAV_vSelectWaypointToCursorTo, FALSE, M_ADVANCED, pane.view, pane.split);
    s_pCursorToWaypointMenuName = Cursor_To_Waypoint;
    s_bCursorToWaypointMenuCreated = TRUE;
  } else if (!bExist && s_bCursorToWaypointMenuCreated) {
    T_NAV_vUnregister_CursorTo_Waypoint_Menu();
  }
}

// Uses the same pane list as the registration, so every pane that got the entry loses it, and then
// clears the flag so the entry can be added again.
void T_NAV_vUnregister_CursorTo_Waypoint_Menu(void) {
  for (const VIEW_AND_SPLIT& pane : s_aChartViews)
    U_MENU_bUnregisterHotMenuItem(Cursor_To_Waypoint, pane.view, pane.split);
  s_pCursorToWaypointMenuName = nullptr;
  s_bCursorToWaypointMenuCreated = FALSE;
}

BOOLEAN T_NAV_bCursorToWaypointMenuCreated(void) { return s_bCursorToWaypointMenuCreated; }

void T_NAV_vSelectWaypointToCursorTo(void) {
  // The lambda captures nothing and only narrows the chosen slot to U16. The cursor moves in that
  // callback; the result tested here just decides between the good click and the error notice.
  if (T_NAV_HOST_bSelectWaypoint([](U32 u32Slot) { T_NAV_vCursorToWaypoint(static_cast<U16>(u32Slot)); }, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE)) {
    vClickGood();
  } else {
    T_NAV_vSetNavUIError(No_Saved_Waypoints_Available);
    vClickBad();
  }
}

// ---- Target and grid: one excludes the other.

namespace {

// Storing NAV_ID_NONE as the slot is how a marker is cleared; the item itself stays in the store.
void s_vWriteMarker(FOURCHARID id, U16 u16Slot) {
  H_DATABASE_bUpdateEverythingU32(id, u16Slot, P_NORMAL, D_WAYPOINT, nullptr, DB_NEVER_STALE);
}

// Shared by target and grid, with the two sets of arguments swapped. Setting the target to slot 12
// while the grid is on slot 5 stores 12 in FCID_ITWP, registers Remove_Target, then stores
// NAV_ID_NONE in FCID_IGWP and unregisters Remove_Grid.
void s_vAddMarker(FOURCHARID idSet, MENU_TEXT pRemoveSet, MENU_PRIORITY prio, MENU_ACTION* pfnRemove,
                  FOURCHARID idOther, MENU_TEXT pRemoveOther, U16 u16Slot) {
  s_vWriteMarker(idSet, u16Slot);
  const ICON* pIcon = idSet == FCID_ITWP ? &RemoveTarg_icon : &RemoveGrid_icon;
  vRegisterInNavViews(pRemoveSet, pIcon, prio, pfnRemove, FALSE);
  U32 u32Other = NAV_ID_NONE;
  // The other marker counts as set only if its item exists and is not NAV_ID_NONE, because a
  // cleared marker leaves the item behind.
  if (H_DATABASE_bFetchU32(idOther, &u32Other, nullptr, nullptr) && u32Other != NAV_ID_NONE) {
    s_vWriteMarker(idOther, NAV_ID_NONE);
    vUnregisterFromNavViews(pRemoveOther);
  } else {
    vClickGood();
  }
}

}  // namespace

void T_NAV_vAddWaypointTarget(U16 u16Index) {
  s_vAddMarker(FCID_ITWP, Remove_Target, MENU_REMOVE_TARGET, T_NAV_vRemoveTarget, FCID_IGWP, Remove_Grid, u16Index);
}

void T_NAV_vAddWaypointGrid(U16 u16Index) {
  s_vAddMarker(FCID_IGWP, Remove_Grid, MENU_REMOVE_GRID, T_NAV_vRemoveGrid, FCID_ITWP, Remove_Target, u16Index);
}

// Clears the marker together with its menu entry and makes no click, so it also suits callers that
// do not answer a key press. It does not check whether a target is set.
void T_NAV_vRemoveTargetNow(void) {
  s_vWriteMarker(FCID_ITWP, NAV_ID_NONE);
  vUnregisterFromNavViews(Remove_Target);
}

void T_NAV_vRemoveGridNow(void) {
  s_vWriteMarker(FCID_IGWP, NAV_ID_NONE);
  vUnregisterFromNavViews(Remove_Grid);
}

// The menu handler: the same removal followed by the click that answers the key press.
void T_NAV_vRemoveTarget(void) {
  T_NAV_vRemoveTargetNow();
  vClickGood();
}

void T_NAV_vRemoveGrid(void) {
  T_NAV_vRemoveGridNow();
  vClickGood();
}

void T_NAV_vTargetWaypoint(U16 u16Index) { T_NAV_vAddWaypointTarget(u16Index); }

void T_NAV_vGridWaypoint(U16 u16Index) { T_NAV_vAddWaypointGrid(u16Index); }

// ---- Track pages.

void T_NAV_vCurrentTrackAppearance(void) {
  // The host call gives no result to test here, so the good click always follows it;
  // T_NAV_vTrackDefaults works the same way.
  T_NAV_HOST_vCurrentTrackAppearance();
  vClickGood();
}

void T_NAV_vTrackDefaults(void) {
  T_NAV_HOST_vTrackDefaults();
  vClickGood();
}
