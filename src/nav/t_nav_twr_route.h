// Route operations of the navigation store: a free entry in the route's partition, add,
// save, delete, find and compare routes, and which routes use a waypoint. Each runs on the
// caller's thread under RES_NAV_DATA unless said otherwise. An index of 0xFFFF means none.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// A free entry (count and time 0) on the route's side: not-shared from 49 down, shared from
// 0 up, never the separator's entry while one is set (then the side's bound and the
// separator follow the entry found). 0xFFFF when none.
U16 T_NAV_u16FindAvailableRoute(BOOLEAN bNotShared);
// Adds a route in its partition; a time of 0 is stamped from 'IDTM'. A route without points
// and time is not kept (its index is still returned). 0xFFFF when no entry is free.
U16 T_NAV_u16RouteAdd(const ROUTE* pRoute);
// T_NAV_u16RouteAdd, then publishes the index in 'CLRT'.
U16 T_NAV_nAddRoute(const ROUTE* pRoute);
// Writes the route into the entry (and its file when in use); FALSE for no entry, and when
// the file could not be written (the route then lasts for this run only).
BOOLEAN T_NAV_bSaveRoute(U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale);
// As T_NAV_bSaveRoute without taking the lock: the caller holds RES_NAV_DATA.
void T_NAV_vRouteStore(U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale);
// Deletes a route with its file, recomputes the route bounds and drops the last-saved-route
// hot menu when it named this route. FALSE above 49 or for a free entry.
BOOLEAN T_NAV_bDeleteRoute(U16 u16Index, BOOLEAN bOverridePointOfSale);

// First entry equal by T_NAV_bCompareRoutes; 0xFFFF when none. No lock.
U16 T_NAV_u16FindRoute(const ROUTE* pRoute);
// First entry with the same count and points; 0xFFFF when none.
U16 T_NAV_u16FindRouteByPts(const ROUTE* pRoute);
// First entry equal to pRoute (from the space) by T_NAV_bCompareRoutesEX; 0xFFFF when none.
U16 T_NAV_u16FindRouteEx(const ROUTE* pRoute, const NAV_DATA_SPACE* pData);
// Equal count, not-shared bit, time, points and names (as UI text over 20 bytes).
BOOLEAN T_NAV_bCompareRoutes(const ROUTE* pRoute1, const ROUTE* pRoute2);
// Equal points over the second route's count, and equal names.
BOOLEAN T_NAV_bCompareRoutes1(const ROUTE* pRoute1, const ROUTE* pRoute2);
// Without a space as T_NAV_bCompareRoutes. With one: equal count, time and name, and point
// by point equal waypoint records, the first route's from the live store, the second's from
// the space. Two points that name no waypoint compare equal, one alone does not.
BOOLEAN T_NAV_bCompareRoutesEX(const ROUTE* pRoute1, const ROUTE* pRoute2, const NAV_DATA_SPACE* pData);
// One past the highest entry with points, 0 when none.
U16 T_NAV_TWR_u16GetMaxUsedRoute(void);
// The routes with points that use the slot: entries 0..3 the four newest in descending
// time, entry 4 the last that fell below them, -1 where none. Returns how many were found,
// at most 5. No lock.
U32 T_NAV_vGetRoutesUsingWaypoint(U16 u16Slot, S32 anRoutes[5]);
// The newest visible route with points that starts at the slot (the lower index on equal
// times): its name (20 bytes, a UI string) and TRUE, or FALSE. No lock.
BOOLEAN T_NAV_TWR_bGetNameOfLastRouteStartingAt(U16 u16Slot, char* pcName);
// The index of that route, -1 when none. No lock.
S32 T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(U16 u16Slot);
