// Navigation task: what the screen composition and the information layer ask of the chart
// views and of the navigation store.
#pragma once

#include "nav/t_nav_twr.h"
#include "system/layer_id.h"
#include "system/types.h"

// TRUE when the view is one of the navigation task's instrument views (55 and 57).
BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view);
// TRUE when the pane (view, split side) is a chart pane in which the chart cursor works.
BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID view, S32 nSplitSide);
// TRUE when the pane is a bird's-eye pane with a cursor (-3 for the current ones).
BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID view, S32 nSplitSide);
// TRUE while a man-overboard waypoint is navigated to.
BOOLEAN T_NAV_bIsMOBInProgress(void);
// Clears the navigation task's go-to-menu-open flag (none is ever open in this build).
void T_NAV_vClearGoToMenu(void);
// Starts go-to navigation to the waypoint under the cursor (ICWP), closing the menus first;
// nothing in this build.
void T_NAV_vGoToWaypointInMenu(void);
// (The waypoint name and icon queries are the store's: nav/t_nav_twr.h.)

// Publishes the bearing and distance from the boat to the cursor (Mercator metres) as
// 'ICBH' and 'ICBD'; nothing in this build.
void T_NAV_vUpdateCursorDistAndBearing(const POINT* pBoat, const POINT* pCursor);
// Makes a slot (or 0xFFFF) the cursor waypoint and rebuilds the cursor hot menus.
void T_NAV_vUpdateCursorWaypoint(U16 u16CursorWaypoint);
// Remove the target and the grid at once (after their waypoint is gone).
void T_NAV_vRemoveTargetNow(void);
void T_NAV_vRemoveGridNow(void);
// Registers "Cursor To Waypoint" while any waypoint exists, else removes it.
void T_NAV_vUpdateCursorToWaypointMenuRegistration(void);
// Remove the hot menus of the last created waypoint and of the last saved route.
void T_NAV_vUnregister_Last_Waypoint_Menu(void);
void T_NAV_vUnregister_Last_Saved_Route_Menu(void);
// The navigation task's current route (no lock of its own).
ROUTE* T_NAV_pGetCurrentRoute(void);
// Removes the slot's first occurrence after the start point from the current route.
void T_NAV_vUpdateCurrentRouteArray(U16 uCheckWptIndex);
// Asks the navigation task to re-check, at its next waypoint tick, which waypoints belong
// to visible groups.
void T_NAV_vActivateUpdateHideStatus(void);

// TRUE when the view (-3: the current one) shows a chart. No chart view is registered yet.
BOOLEAN T_NAV_bIsMyChartView(LAYER_ID view);
// TRUE when the view (-3: the current one) shows a bird's-eye chart. None is registered yet.
BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID view);
// Registers the AIS menus, once, at the first AIS sentence. No AIS menus exist yet.
void T_NAV_vSetupAISMenuItems(void);
