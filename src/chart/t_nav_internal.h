// The navigation task's own state, read by the files of the t_nav module (task and
// update, starting and ending navigation, defaults, boat simulator, cursor and actions).
// Each part is one record, file-static in the file that owns it, read elsewhere through a
// const accessor and changed only through the owner's functions below.
// Nothing outside src/chart/t_nav*.cpp includes this header.
//
// Locking: every change of the current route, its route points and the current track is
// made while RES_NAV_DATA (9, recursive) is held; the flags are plain variables written by
// the navigation, menu and message-box tasks without a lock, as the rest of the system
// expects.
#pragma once

#include "chart/t_nav.h"
#include "nav/nav_records.h"
#include "system/layer_id.h"
#include "system/types.h"
#include "tasklayer/l_timer.h"

// A pane: a background view and a split side.
typedef struct tag_VIEW_AND_SPLIT {
  LAYER_ID view;
  SPLIT_WINDOW_TYPE split;
} VIEW_AND_SPLIT;

inline constexpr U32 NAV_VIEW_COUNT = 14;
inline constexpr U32 NAV_CHART_VIEW_COUNT = 11;
// The 14 navigation panes, in the order the hot menus are registered over them.
extern const VIEW_AND_SPLIT s_aNavViews[NAV_VIEW_COUNT];
// The 11 chart panes that have a chart cursor.
extern const VIEW_AND_SPLIT s_aChartViews[NAV_CHART_VIEW_COUNT];

// Time values above this (99 h 59 min 59 s) are published as -1.
inline constexpr double NAV_MAX_TIME_S = 359939.0;
// Route points drawn behind the boat.
inline constexpr S32 NAV_MAX_ROUTE_POINTS_DRAWN = 50;

namespace tnav {

// ---- The route being navigated (t_nav_route.cpp, which starts, advances and ends it;
// the travel of saved routes changes it through the functions below). Changed under
// RES_NAV_DATA.
struct NAV_ROUTE_STATE {
  ROUTE route = {};  // the current route: its first waypoint is the start point
  POINT aptRoutePoint[NAV_MAX_ROUTE_POINTS_DRAWN] = {};  // points passed, drawn behind the boat
  S32 nRoutePointUsed = 0;
  S32 nRoutePointTarget = -1;
  POINT ptRecalculateOrigin = {};  // where the present leg was restarted from the boat
  S16 s16RouteStartWPIndex = -1;
  WAYPOINT routeStartWaypoint = {};
  BOOLEAN bCurrentRouteIsInReverse = FALSE;
  BOOLEAN bRecalculate = FALSE;  // the present leg starts at ptRecalculateOrigin
  S16 s16UnifiedRouteSave = -1;
  BOOLEAN bCurrentRouteHasChanged = FALSE;
  const ROUTE* pCurrentRoute = nullptr;  // the saved route being travelled, none = nullptr
};
const NAV_ROUTE_STATE& sRoute(void);
void vResetRouteState(void);
// An empty current route.
void vEmptyCurrentRoute(void);
// Travel begins: the current route takes the saved route's header with no waypoints yet.
void vBeginTravelCopy(const ROUTE& stored, BOOLEAN bReverse, const ROUTE* pSaved);
void vSetRoutePointTarget(S32 nTarget);
void vSetRouteUnchanged(void);
// "Reverse" puts the route's start point back into the store when it was freed.
void vRestoreRouteStartWaypoint(void);
// The present leg restarts from the boat / from its start waypoint again.
void vRecalculateFrom(POINT ptBoat);
void vStopRecalculating(void);
// The restart point joins the points drawn behind the boat: before the target ("Reset XTE")
// or at the end (the next waypoint of a unified route).
void vInsertRecalculatePoint(void);
void vAppendRecalculatePoint(void);
// Removes the current route's waypoint at index i (counted from its start point).
void vRemoveCurrentRouteWaypoint(U32 i);
void vSetCurrentRouteName(const char* pcName);
void vForgetUnifiedRouteSave(void);
// Tests arrange a route on screen.
NAV_ROUTE_STATE& rRouteStateForTests(void);

// ---- How the route being navigated began and ends (t_nav_route.cpp starts and ends it).
struct ROUTE_FLAGS {
  S32 s32MiddleWPIndex = -1;
  BOOLEAN bShortenedRoute = FALSE;
  BOOLEAN bInitialTravelBackwards = FALSE;
  BOOLEAN bStartedRouteInMiddle = FALSE;
  BOOLEAN bUnifiedTempRoute = FALSE;  // the unified route's waypoints are temporary
  NAV_COMPLETE_FUNCTION* pEndNavigationComplete = nullptr;  // called once navigation has ended
};
const ROUTE_FLAGS& sRouteFlags(void);
void vResetRouteFlags(void);
// Navigation is ended at once, so nobody waits for its end any more.
void vDropEndNavigationComplete(void);
// Tests draw a route begun in its middle.
void vSetStartedRouteInMiddle(BOOLEAN bMiddle);

// ---- Current track: recorded by the one-second update (t_nav_update.cpp), which owns it;
// changed only under RES_NAV_DATA. T_NAV_pGetCurrentTrackPtr is its writable form.
struct TRACK_STATE {
  TRACK track = {};
  BOOLEAN bTrackEnable = TRUE;         // recording on
  BOOLEAN bAddPowerOnGapPoint = TRUE;  // the next point starts a new piece
  U32 nTrackTickCounter = 0;           // seconds since the last point
  BOOLEAN bTrackingMemoryWarning = FALSE;
  BOOLEAN bTrackingMemoryWarningDisplayed = FALSE;
  U8 u8TrackingMemoryWarningTime = 0;
};
const TRACK_STATE& sTrack(void);
// As at program load.
void vResetTrackState(void);
// Empties the track / fills it from the current-track log (the caller holds RES_NAV_DATA).
void vClearCurrentTrack(void);
void vLoadCurrentTrack(void);
void vSetTrackEnable(BOOLEAN bOn);
// A key took the tracking memory warning off the screen.
void vForgetTrackingMemoryWarning(void);

// ---- Trip figures of the one-second update (t_nav_update.cpp).
struct TRIP_STATE {
  POINT ptOWT = {};              // where the current leg began
  U32 u32TimeOWT = 0;            // IDTM when it began
  U32 u32NavStartTime = 0;       // IDTM when navigation began; 0 = take the next IDTM
  float fDistTraveled = -1.0f;   // metres; -1 = not counting
};
const TRIP_STATE& sTrip(void);
void vResetTripState(void);
// Navigation starts from ptStart at u32Time: the first leg begins, distance not counted yet.
void vStartTrip(POINT ptStart, U32 u32Time);
// The next leg begins at the boat (the leg origin stays when the boat position is unknown).
void vStartLegAtBoat(U32 u32Time);
// The task starts: elapsed time from the next IDTM, no distance counted.
void vRestartTripClock(void);

// ---- Routes that use the cursor waypoint, -1 = none (t_nav_actions.cpp: its route menus
// and the go-to fill it).
struct CURSOR_ROUTES {
  S32 aRoutes[5] = {-1, -1, -1, -1, -1};
};
const CURSOR_ROUTES& sCursorRoutes(void);
void vResetCursorRoutes(void);
// Finds the routes that use a waypoint; returns how many.
U32 nFindRoutesUnderCursor(U16 u16Waypoint);

// ---- Menus (t_nav_actions.cpp): the "Reverse" item of the travelled route is registered.
BOOLEAN bTravelledRouteMenuCreated(void);
// The task starts: no travelled-route menu yet (nothing is unregistered).
void vForgetTravelledRouteMenu(void);

// ---- The task's own flags and timers (t_nav.cpp; only the task starts the timers).
struct TASK_STATE {
  U16 u16MOBWaypoint = NAV_ID_NONE;  // the man-overboard waypoint, if any
  U32 eCurrentMenu = 0;              // the menu state last announced to the task
  U32 u32CurrentLanguage = 0;
  BOOLEAN bInIceMode = FALSE;
  BOOLEAN bHeadingLine = FALSE;  // draw the heading line of a heading sensor
  BOOLEAN bGPSDetected = FALSE;
  BOOLEAN bKeysRegistered = FALSE;
  TIMER_INFO* pUpdateTimer = nullptr;
  TIMER_INFO* pUpdateHideStatusTimer = nullptr;
  TIMER_INFO* pAutoZoomTimer = nullptr;
  TIMER_INFO* pChartSnapTimer = nullptr;
};
const TASK_STATE& sTask(void);
// The boat symbol refreshes the heading-line setting as it draws; tests set ice mode;
// the defaults clear the man-overboard waypoint.
void vSetHeadingLine(BOOLEAN bOn);
void vSetIceMode(BOOLEAN bIce);
void vSetMOBWaypoint(U16 u16Slot);

// ---- Helpers shared by the files of the module.

// The task's state as at program load; run at the task's start, and by tests that draw
// with the module without its task, after a test whose task left other state behind.
void vResetTaskState(void);
// At the task's start: no sonar pane of the combined chart views, no waypoint or route menu
// and no navigation tab is registered yet.
void vResetSonarPanes(void);
void vResetActionMenus(void);
void vResetNavTab(void);

// Registers or unregisters a single-action hot menu item in the 14 navigation panes.
void vRegisterInNavViews(const char* const* pLabel, const void* pIcon, S32 priority, void (*pfn)(void),
                         BOOLEAN bConfirm);
void vUnregisterFromNavViews(const char* const* pLabel);
// Restarts the one-shot auto-zoom restore timer (5 s) when it exists.
void vRestartAutoZoomTimer(void);
// The boat position ('ILAT' y, 'ILON' x); FALSE unless both are valid (zero allowed).
BOOLEAN bGetBoatPosition(POINT* pBoat);
// Position of a slot's waypoint; (0, 0) for no item.
POINT ptWaypoint(U16 u16Slot);
// Good and bad key clicks.
void vClickGood(void);
void vClickBad(void);

// Boat simulator of the shop demo: set-up at the run-system notice, one step a second.
void vSimulatorStart(void);
void vSimulatorStep(void);

// GPS detected: registers the navigation menus, data boxes, chart layers and sonar panes.
void vRegisterOnGpsDetected(void);

// The pane of the chart cursor: the full window of the two chart-only views, else the
// active pane.
VIEW_AND_SPLIT CursorPane(void);
// The cursor waypoint's action list on the pane, and the cursored-route menus of the routes
// that use a waypoint (unregistered: nIndex -1 all, else that menu).
void vRegisterCursorWaypointMenu(const VIEW_AND_SPLIT& pane);
void vRegisterRoutesUnderCursor(const VIEW_AND_SPLIT& pane, U16 u16Waypoint);
void vUnregisterRoutesUnderCursor(const VIEW_AND_SPLIT& pane, S32 nIndex);
// Data-store notices of the navigation task: last created waypoint ('CLWC'), last saved
// route ('CLRT') and route being travelled ('CCRT').
void vOnLastWaypointChanged(void);
void vOnLastSavedRouteChanged(S32 nRoute);
void vOnTravelledRouteChanged(S32 nRoute);
// Releases an arrival alarm whose dismissal advanced the route on another task; the
// one-second update calls it before it works out the leg values.
void vReleaseArrivalAlarm(void);
// Chart zoom by the plus (in) and minus (out) keys.
void vZoomKey(U32 u32Key);

}  // namespace tnav
