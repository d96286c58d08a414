// Waypoint operations of the navigation store: add, save, delete, temporary waypoints,
// look-ups, comparisons and the waypoint name counter. Each runs on the caller's thread and
// takes RES_NAV_DATA for its duration unless said otherwise. A slot of 0xFFFF means no item.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// T_NAV_u16WaypointAdd(pWaypoint, bImport, FALSE).
U16 T_NAV_nAddWaypoint(const WAYPOINT* pWaypoint, BOOLEAN bImport);
// Adds a waypoint of status 1, 2 or 3 in its partition (shared from the low end, not shared
// from the high end, margin 6 around the separator, 0 for a man-overboard point). Unless
// importing, an empty name gets the default name and wide languages get the wide form; a
// time of 0 is stamped from 'IDTM'. Stored statuses are written to flash. Returns the slot,
// or 0xFFFF for another status or when the partition has no room (nothing changes then).
U16 T_NAV_u16WaypointAdd(const WAYPOINT* pWaypoint, BOOLEAN bImport, BOOLEAN bFromGateway);
// Writes the record into the slot and its file; a temporary record becomes status 1, a
// man-overboard record keeps 3. No range check beyond 0xFFFF, no declutter or bound update.
void T_NAV_vSaveWaypoint(U16 u16Slot, const WAYPOINT* pWaypoint, BOOLEAN bOverridePointOfSale, BOOLEAN bFromGateway);
// Deletes a waypoint: TRUE when a stored one was removed (with its file); FALSE for 0xFFFF,
// a free slot, or another status (which is still cleared).
BOOLEAN T_NAV_bDeleteWaypoint(U16 u16Slot, BOOLEAN bOverridePointOfSale);
// Common part of every deletion; entered with RES_NAV_DATA held, which it releases when
// bUnlock is set. Clears the status, the counts and the navigation task's references.
void T_NAV_vProcessWaypointDeletion(U16 u16Slot, BOOLEAN bUnlock);
// A temporary slot (status 2) becomes stored: status 1, file and hash. Others untouched.
void T_NAV_vMakeWaypointPermanent(U16 u16Slot);
// Frees a temporary slot (zeroed, uncounted): TRUE; FALSE for any other slot.
BOOLEAN T_NAV_bDeleteTemporaryWaypoint(U16 u16Slot);
// As T_NAV_bDeleteTemporaryWaypoint, then a full declutter rebuild unless suppressed.
BOOLEAN T_NAV_bClearTemporaryWaypoint(U16 u16Slot);
// Compares pRoute with the navigation task's current route without its first point: TRUE
// when pRoute's count is not the current count - 1 or when every temporary point of the
// current route (taken as status 1) equals pRoute's waypoint at that place; FALSE at the
// first difference.
BOOLEAN T_NAV_bCheckCurrentRoute(const ROUTE* pRoute);

// The lowest stored waypoint (status 1 or 3) equal to *pWaypoint in status, region bit,
// icon, depth, time, position and name (as text); 0xFFFF when none. No lock of its own.
U16 T_NAV_GROUP_u16FindWaypoint(const WAYPOINT* pWaypoint);

// Nearest slot (status not 0) within max(width, length) Mercator metres of the point on
// each axis, by |dx| + |dy| with x wrapped across the meridian; 0xFFFF when none.
U16 T_NAV_nFindNearbyWaypoint(POINT pt, S32 nWidth, S32 nLength);
// Lowest slot (status not 0) exactly at (x, y); 0xFFFF when none.
U16 T_NAV_nFindWaypointAtPosition(S32 nX, S32 nY, BOOLEAN bUnused);
// The waypoint in degrees and its distance from the boat ('ILAT'/'ILON') in metres.
void T_NAV_TWR_vEvalWP(U16 u16Slot, double* pdLatitude, double* pdLongitude, float* pfDistance);
// TRUE when any slot holds a waypoint (status 1, 2 or 3).
BOOLEAN T_NAV_bWaypointsExist(void);
// Without a space: the waypoint manager's search for an equal stored waypoint. With one:
// the lowest stored slot of the space equal by T_NAV_bWaypointCompare; 0xFFFF when none.
U16 T_NAV_TWR_u16FindWaypointEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint);
// Equal icon, depth, time, position and 12-byte name (as text); status bits not compared.
BOOLEAN T_NAV_bWaypointCompare(const WAYPOINT* pWaypoint1, const WAYPOINT* pWaypoint2);
// The slot is among the route's first nCount (at most 50) points.
BOOLEAN T_NAV_bWaypointUsedInRoute(U16 u16Slot, const ROUTE* pRoute);
// The slot is among the points of any route with points.
BOOLEAN T_NAV_bWaypointUsedInSavedRoute(U16 u16Slot);

// Raises 'SWID' to the number of the stored waypoint's name (or lowers an 'SWID' above the
// model's limit to it); writes only a change.
void T_NAV_vUpdateWaypointCounter(U16 u16Slot);
// Writes 'SWID' - 1 when 'SWID' is positive.
void T_NAV_vCancelWaypointCounterIncrease(void);

// TRUE when the route (id 0x8800 + index) ends at a waypoint equal in icon, depth, time,
// position and name to the waypoint id u16Item.
BOOLEAN T_NAV_bHasSameContentLinkInTargetRoute(U16 u16RouteId, U16 u16Item);
