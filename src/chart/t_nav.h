// Navigation task (task 16): the current track, the route or go-to being navigated with its
// leg values, the navigation defaults and the shop demo's boat. What other modules call.
#pragma once

#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_sort.h"
#include "nav/t_nav_visible.h"  // T_NAV_vActivateUpdateHideStatus
#include "nav/u_nav_bearing.h"  // the cursor's distance and bearing
#include "screen/t_view.h"
#include "screen/u_viewowner.h"  // the view tests T_NAV_bIsMy*View
#include "system/layer_id.h"
#include "system/types.h"

// ---- Task.

// Task body of NAVTASK; never returns.
void T_NAV_vMain(void);
// The one-second update (runs on the navigation task).
void T_NAV_vHandleUpdateTimer(void);

// ---- Navigation state.

// The navigation task's current route (never NULL). Read and change it under RES_NAV_DATA.
ROUTE* T_NAV_pGetCurrentRoute(void);
// TRUE while a man-overboard waypoint is set.
BOOLEAN T_NAV_bIsMOBInProgress(void);
// The man-overboard waypoint slot, 0xFFFF none.
U16 T_NAV_u16GetMOBWaypoint(void);

// ---- Starting, skipping, arriving and ending navigation. These run on the caller's thread
// (menu, message-box or navigation task) and take RES_NAV_DATA themselves.

// A function run once when a leg advances or navigation ends.
typedef void NAV_COMPLETE_FUNCTION(void);

// Go to the waypoint when not navigating, else append it to the current route. FALSE when
// refused (no such slot, no fix, route full, no room for the start waypoint).
BOOLEAN T_NAV_bWaypointToCurrentRoute(U16 nIndex);
// Starts a go-to from ptOrigin to the waypoint.
BOOLEAN T_NAV_bStartRouteWithWayptOrigin(U16 nIndex, POINT ptOrigin);
// Starts a go-to from the boat position; FALSE without a valid fix.
BOOLEAN T_NAV_bStartCurrentRouteWithWaypt(U16 nIndex);
// Advances to the next leg, or stops at the end of the route; pComplete (may be NULL) runs
// when the leg advances or navigation ends.
void T_NAV_vOnArrival(NAV_COMPLETE_FUNCTION* pComplete);
// "Skip Next Waypoint" hot action, and its work.
void T_NAV_vSkipNextWaypoint(void);
void T_NAV_vSkipCurrentRouteWaypoint(void);
// "Cancel Navigation" hot action.
void T_NAV_vCancelNavigation(void);
// Stops navigating, asking "Save Current Route" first when bConfirm is set and the route has
// more than two waypoints (never in the shop demo).
void T_NAV_vStopNavigating(BOOLEAN bConfirm, NAV_COMPLETE_FUNCTION* pComplete);
// As T_NAV_vStopNavigating, asking only when the route changed; a saved route to drop at the
// end is remembered with it.
void T_NAV_vSaveChangedRouteAndEndNav(BOOLEAN bConfirm, NAV_COMPLETE_FUNCTION* pComplete, U16 u16SaveIndex,
                                      BOOLEAN bTempRoute);
// Ends navigation at once, freeing temporary waypoints and the navigation hot menus.
void T_NAV_vEndNavigationNow(void);
// The "No" and "Yes" answers of "Save Current Route".
void T_NAV_vEndNavigationOnly(void);
void T_NAV_vSaveRouteAndEndNavigation(void);
// TRUE when the saved route exists, is not empty and any of its waypoints is in the
// current route.
BOOLEAN T_NAV_bIsRouteActive(U32 u32RteId);

// ---- Defaults.

// Creates the navigation, chart, time and track settings and the navigation view flags with
// their defaults (priority 15, or 2 when forced) and resets the navigation state.
void T_NAV_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults);

// ---- Cursor, marks, menus and actions (see the .cpp files by area).

// Clears the navigation task's go-to-menu-open flag.
void T_NAV_vClearGoToMenu(void);
// Starts go-to navigation to the waypoint under the cursor (ICWP), closing the menus first.
void T_NAV_vGoToWaypointInMenu(void);
// Makes a slot (or 0xFFFF) the cursor waypoint and rebuilds the cursor hot menus.
void T_NAV_vUpdateCursorWaypoint(U16 u16CursorWaypoint);
// Moves the chart cursor by a cursor-pad event (direction 1..8, 9 released).
void T_NAV_vHandleCursor(S32 nDirection, U32 u32RepeatCount, S32 nKeyState);
// Activates the chart cursor where it stands ('ICAC') and takes EXIT to drop it.
void T_NAV_vMakeCursorActive(void);
// Remove the target and the grid at once (after their waypoint is gone).
void T_NAV_vRemoveTargetNow(void);
void T_NAV_vRemoveGridNow(void);
// Registers "Cursor To Waypoint" while any waypoint exists, else removes it.
void T_NAV_vUpdateCursorToWaypointMenuRegistration(void);
// Remove the hot menus of the last created waypoint and of the last saved route.
void T_NAV_vUnregister_Last_Waypoint_Menu(void);
void T_NAV_vUnregister_Last_Saved_Route_Menu(void);
// "Reverse": travels the saved route being travelled the other way round.
void T_NAV_vReverseRoute(void);
// Removes the slot's first occurrence after the start point from the current route.
void T_NAV_vUpdateCurrentRouteArray(U16 uCheckWptIndex);

// ---- Saving the current route and track, wiping the navigation directories.

// "Save Current Route": stores the current route (without its start point) as a saved route.
void T_NAV_vSaveCurrentRoute(void);
// "Save Current Track" and "Clear Current Track".
void T_NAV_vSaveCurrentTrack(void);
void T_NAV_vClearCurrentTrack(void);
// The navigation task's current track (never NULL). Read it under RES_NAV_DATA.
TRACK* T_NAV_pGetCurrentTrackPtr(void);
// "Start Tracking": track recording on ('CTRE' TRUE).
void T_NAV_vStartTrack(void);
// "Format Nav Directories": asks, then wipes with T_NAV_bWipeFlash.
void T_NAV_vWipeNav(void);
// Erases every navigation file and ends the process with status 5; never returns.
BOOLEAN T_NAV_bWipeFlash(void);

// Registers the AIS submenu under "Accessories" (the NMEA task calls it at the first AIS
// sentence; a second call registers the same items again), and whether that has happened.
void T_NAV_vSetupAISMenuItems(void);
BOOLEAN T_NAV_bIsAISAvailable(void);
// The AIS submenu's "CPA Limits" and "Target List" actions: open the limits editor, and the
// target list (refused with the bad click when AIS is off or no target is known).
void T_NAV_vAisCPALimit(void);
void T_NAV_vAisTargetList(void);

// ---- Busy notice of long waypoint-manager operations (caller's thread).

// Raises the notice "Processing tracks, waypoints and routes. Please wait..." and blocks the
// caller one second (through T_NAV_vSleep) so that the view task draws it first. The levels
// of RES_NAV_DATA the caller holds are released for that second and taken again.
void T_NAV_vStartBusy(void);
// Takes the notice down.
void T_NAV_vStopBusy(void);
// Whether the notice is up; setting the flag leaves the notice layer as it is.
BOOLEAN T_NAV_bIsBusyNotice(void);
void T_NAV_vSetBusyNotice(BOOLEAN bBusy);
void T_NAV_vRefreshBusy(void);
// The notice's draw callback.
void T_NAV_vBusyNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// The waits of the busy notice and of the waypoint manager's operations go through one hook,
// usleep by default; tests shorten it (nullptr restores the default).
typedef void NAV_SLEEP_FUNCTION(U32 u32Microseconds);
void T_NAV_vSetSleepHook(NAV_SLEEP_FUNCTION* pfnSleep);
void T_NAV_vSleep(U32 u32Microseconds);

// How many signals of s the navigation task's loop has handled so far (0 for a semaphore it
// does not wait on): one who signals it can wait for the handling to be over. A signal still
// pending when another comes is one signal.
U32 T_NAV_u32SignalsHandled(SEMA s);

// ---- Marks and menus.

// The position to mark: the boat ('ILAT'/'ILON') when bVesselPosition is set or the cursor
// is off, else the chart or sonar cursor. FALSE, with the bad-key click, when there is none
// (without a fix also the error "GPS Fix required for this operation"); FALSE silently for
// a null ptMark.
BOOLEAN T_NAV_vGetPosBeforeMark(POINT* ptMark, BOOLEAN bVesselPosition);
// Ends navigation at once when pRoute is the route being navigated (same points and name).
void T_NAV_vDeleteRouteMenuInRapidoMenu(ROUTE* pRoute);
// Kept for the chart task; nothing reads it.
void T_NAV_vOnMarkedWaypoint(BOOLEAN bOnMarked);
void T_NAV_vUpdateChartMenu(void);

// The "Mark" action (caller's thread): creates a waypoint at the chart cursor, at the sonar
// cursor with its depth, or at the boat with its depth.
void T_NAV_vHandleMark(void);
// Mark entries with the icon chooser ('STOS' 1); the second always marks the boat.
void T_NAV_vHandleMarkPreCheck(void);
void T_NAV_vHandleMarkAtPosition(void);
void T_NAV_vRemoveMarkMenu(void);
// The "Mark" key's entry: closes the floating "Mark" menu, then the icon chooser ('STOS' 1)
// or a mark with the default icon.
void T_NAV_vHandleMarkKey(void);
// A mark with its name (at most 11 characters; the store names it when NULL or empty) and
// icon at the place "Mark" would use. *ptMark, when given, receives that place; *pbMarkValid,
// when given, tells whether there was one.
void T_NAV_vHandleNamedMarkWithIcon(const char* pcName, U8 u8Icon, POINT* ptMark, BOOLEAN* pbMarkValid);
void T_NAV_vHandleNamedMark(const char* pcName);
// The same at the given position (required); the depth is 'IDEP', 0 while the chart cursor
// is active. A waypoint already there is reported and nothing is stored.
void T_NAV_vHandleNamedMarkWithoutUpdatingPos(const char* pcName, U8 u8Icon, const POINT* ptMark,
                                              BOOLEAN* pbMarkValid);

// Draw callback of the bird's-eye read-out layer: the chart view's information layer.
void T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// Registers or removes the sonar panes of the combined chart views for the sonar state and
// the selected transducer (navigation task).
void T_NAV_vEnableSonarDisplays(BOOLEAN bEnable, U32 u32Transducer);

// ---- Hot and main-menu actions (menu task).

// "Go To": the floating go-to menu, or the "GoTo Menu" of the routes under the cursor.
void T_NAV_vHandleGoTo(void);
void T_NAV_vHandleGoTo_Common(BOOLEAN bActiveCursor);
void T_NAV_vActivateGoToMenu(U32 u32RoutesUsingWP);
// "GoTo Position" and the GO TO key in the go-to menu: goes to the cursor waypoint, or to a
// temporary waypoint at the cursor.
void T_NAV_vHandleGoTo_GoToCursorPosition(void);
void T_NAV_vHandleGoTo_Waypoint(U16 u16CursorWaypoint);
// "Nav Data": the select-point list whose choice is gone to or travelled.
void T_NAV_vHandleGoTo_NavData(void);
void T_NAV_vGoToPoint(ST_POINT_TYPE_INDEX* pPoint);
// Appends a waypoint to the current route (waypoint manager), with its clicks.
void T_NAV_vGoToWaypoint(U16 u16Index);
// "Cursor To Waypoint": the select-waypoint list whose choice takes the cursor.
void T_NAV_vSelectWaypointToCursorTo(void);
void T_NAV_vCursorToWaypoint(U16 u16Index);
void T_NAV_vUnregister_CursorTo_Waypoint_Menu(void);
BOOLEAN T_NAV_bCursorToWaypointMenuCreated(void);
// Cursor state kept for the editors.
void T_NAV_vMakeCursorInactive(void);
BOOLEAN T_NAV_bGPSDetected(void);
// Cursored-route menus 0..4 on a pane; nIndex -1 unregisters all.
void T_NAV_vRegister_Routes_Under_Cursor_Menu(U32 u32View, U32 u32Split, U32 u32Index, U32 u32RouteIndex);
void T_NAV_vUnregister_Routes_Under_Cursor_Menu(U32 u32View, U32 u32Split, S32 nIndex);
// "Delete" of cursored-route menu u32Index: deletes its route and rebuilds the menus.
void T_NAV_vDeleteCursoredRoute(U32 u32Index);
void T_NAV_vUnregister_Current_Traveling_Route_Menu(void);
// Target rings and trolling grid on a waypoint; setting one removes the other.
void T_NAV_vAddWaypointTarget(U16 u16Index);
void T_NAV_vAddWaypointGrid(U16 u16Index);
void T_NAV_vTargetWaypoint(U16 u16Index);
void T_NAV_vGridWaypoint(U16 u16Index);
void T_NAV_vRemoveTarget(void);
void T_NAV_vRemoveGrid(void);
// Current-track pages and tracking.
void T_NAV_vTrackDefaults(void);
void T_NAV_vCurrentTrackAppearance(void);
void T_NAV_vStopTrack(void);
// Travelling a saved route from its waypoint u32StartAt (counted from 0 in travel order's
// source route), forward or in reverse; "Reverse" and "Reset XTE".
void T_NAV_vTravelSavedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse);
void T_NAV_vTravelSelectedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse);
BOOLEAN T_NAV_vTravelMemoryRoute(const ROUTE* pRoute, U32 u32StartAt, BOOLEAN bReverse);
void T_NAV_vRecalculate(void);
// Replaces the destinations of the current route by pRoute's waypoints when it holds one
// place more than pRoute (the start point), clearing the temporary waypoints they replace.
void T_NAV_vUpdateCurrentRoute(ROUTE* pRoute);
// Travels pRoute (stored as u16RouteNdx, 0xFFFF when not stored) from its waypoint
// u16StartNdx, counted from 1; forward to the end, or in reverse down to the first (0 or 1
// in reverse: the whole route). A non-zero *ptStart starts the first leg there instead of at
// the boat.
void T_NAV_vTravelRoute(const ROUTE* pRoute, U16 u16RouteNdx, U16 u16StartNdx, BOOLEAN bReverse, POINT* ptStart);
// Arrival while travelling stored route u16RteNdx: the next destination, or at the end the
// route again in the other direction.
void T_NAV_vUnifiedNextRouteWaypoint(U16 u16RteNdx);
// Registers (bRemove FALSE) or removes the "Off Course Alarm" and "Arrival Alarm" sliders.
void T_NAV_vRegisterArrivalAlarms(BOOLEAN bRemove);
// Bearing from the boat to the current route's place u32Target; 0 without a fix or place.
float T_NAV_vGetTargetBearing(U32 u32Target);
void T_NAV_vResetXTE(void);
// "Delete all" of the waypoint manager: refused while navigating, else asks.
void T_NAV_vDeleteAllNavData(void);
void T_NAV_vDoDeleteAllNavData(void);
