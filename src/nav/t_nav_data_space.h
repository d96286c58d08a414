// Alternate data spaces: item tables that stand in for the live store (an export image,
// items read from a card) and the accessors that act on one, falling back to the live
// store's operation when the space is null; the selected-export space and the fixed
// importing buffer of items read from a card. A space is memory only: nothing in it is
// written to flash. The accessors take no lock; the null-space paths lock as their live
// operations do.
#pragma once

#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "system/types.h"

// The slot, or NULL for 0xFFFF or a slot outside the space (live: T_NAV_pGetWaypoint).
const WAYPOINT* T_NAV_pGetWaypointEX(const NAV_DATA_SPACE* pData, U16 u16Slot);
// The route, to read, or NULL unless below 50 and inside the space (live: T_NAV_pGetRoute).
const ROUTE* T_NAV_pGetRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index);
// The track header, or NULL unless below 50 and inside the space.
const TRACK_HEADER* T_NAV_pGetTrackHeaderEX(const NAV_DATA_SPACE* pData, U16 u16Index);

// Adds a waypoint (status 1, 2 or 3 only) in the lowest free slot of the space; when none
// is free the space's garbage is collected and the result is 0xFFFF.
U16 T_NAV_u16WaypointAddEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint, BOOLEAN bImport);
U16 T_NAV_nAddWaypointEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint, BOOLEAN bImport);
// In a space: clears a used slot; the result is FALSE either way (as the live store's
// callers expect of a space). Live: T_NAV_bDeleteWaypoint.
BOOLEAN T_NAV_bDeleteWaypointEX(const NAV_DATA_SPACE* pData, U16 u16Slot, BOOLEAN bOverridePointOfSale);
// TRUE when a slot holds a waypoint (status 1, 2 or 3).
BOOLEAN T_NAV_bWaypointsExistEX(const NAV_DATA_SPACE* pData);

// The lowest free route of the space (after a garbage collection when none); 0xFFFF when
// still none. bNotShared is used only by the live store.
U16 T_NAV_u16FindAvailableRouteEX(const NAV_DATA_SPACE* pData, BOOLEAN bNotShared);
// Copies a route into a free route of the space; its index or 0xFFFF. Live:
// T_NAV_u16RouteAdd, which also publishes 'CLRT'.
U16 T_NAV_u16RouteAddEX(const NAV_DATA_SPACE* pData, const ROUTE* pRoute);
U16 T_NAV_nAddRouteEX(const NAV_DATA_SPACE* pData, const ROUTE* pRoute);
// Copies the route to the index (nothing for 0xFFFF). Live: T_NAV_vRouteStore; the Save
// form holds RES_NAV_DATA meanwhile.
void T_NAV_vRouteStoreEX(const NAV_DATA_SPACE* pData, U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale);
void T_NAV_vSaveRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index, const ROUTE* pRoute, BOOLEAN bOverridePointOfSale);
// Clears a used route of the space; FALSE above 49 or for a free one.
BOOLEAN T_NAV_bDeleteRouteEX(const NAV_DATA_SPACE* pData, U16 u16Index, BOOLEAN bOverridePointOfSale);

// Copies the track's header to the index of the space with the time and name given (the
// index + 1 as "%02d" without a name); 0xFFFF for an index from 50. Live: T_NAV_nAddTrack.
U16 T_NAV_nAddTrackEX(const NAV_DATA_SPACE* pData, TRACK* pTrack, U32 u32Time, const char* pcName,
                      BOOLEAN bOverridePointOfSale, U16 u16Index);
void T_NAV_vDeleteTrackEX(const NAV_DATA_SPACE* pData, U16 u16Index, BOOLEAN bOverridePointOfSale);
// Every track of a space is visible (below 50). Live: T_NAV_bGetTrackVisibility.
BOOLEAN T_NAV_bGetTrackVisibilityEX(const NAV_DATA_SPACE* pData, U16 u16Index);

// The selected-export space: 3,000 slots, 50 routes, 50 track headers, all clear.
void T_NAV_vInitializeNavDataBuffer(void);
NAV_DATA_SPACE* T_NAV_nGetSelectNavDataSpace(void);
void T_NAV_vFreeNavDataBuffer(void);

// The importing buffer of items read from a card, and its next slot to fill.
void T_NAV_vInitializeImportingBuffer(void);
void T_NAV_vFreeImportingBuffer(void);
void T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(S32 nIndex);
S32 T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(void);
// Copy a 28-byte record into the next slot and return that slot (the caller advances it);
// 0xFFFF without a buffer or when the next slot is outside it.
U16 T_NAV_u16WaypointAddFromMMC(const WAYPOINT* pWaypoint);
U16 T_NAV_nAddWaypointFromMMC(const WAYPOINT* pWaypoint);
U16 T_NAV_u16GroupAddFromMMC(const WAYPOINT* pSlot);
U16 T_NAV_nAddGroupFromMMC(const WAYPOINT* pSlot);
// A group header or body goes to slot 0 (the next slot becomes at least 1): 0; any other
// status: 0xFFFF.
U16 T_NAV_u16ReplaceRootGroup(const WAYPOINT* pSlot);
U16 T_NAV_nReplaceRootGroup(const WAYPOINT* pSlot);
WAYPOINT* T_NAV_pGetWaypointFromMMC(U16 u16Slot);
WAYPOINT* T_NAV_pGetWaypointDataSpaceOnMMC(void);
ROUTE* T_NAV_pGetRouteFromMMC(U16 u16Index);
TRACK_HEADER* T_NAV_pGetTrackHeaderFromMMC(U16 u16Index);
// The lowest free route of the buffer, 0xFFFF when none; the save copies a route in.
U16 T_NAV_u16FindAvailableRouteFromMMC(void);
void T_NAV_vSaveRouteFromMMC(U16 u16Index, const ROUTE* pRoute);
// The lowest free header (count 0) receives the track's header with the time; 0xFFFF when
// all 50 are in use.
U16 T_NAV_nAddTrackFromMMC(const TRACK* pTrack, U32 u32Time);
// The buffer's group slot of a group id (0xCFFF: the next slot to fill) when it lies in the
// table and has status 16, 17 or 63; else NULL.
GROUP_SLOT* T_NAV_pGetGroupSlotFromMMC(U16 u16Id);
// The buffer's root: its first group header without parent named "Home" in the current
// language; NULL when none.
GROUP_SLOT* T_NAV_pGetRootSlotFromMMC(void);

// ---- Selected export: items chosen in the waypoint manager copied into a space, which the
// stream then sends (T_NAV_DATA_u32FillSelectedBufferSegment). Caller holds RES_NAV_DATA.

// Builds a root "Home" in the space (shared body, then the locked body in slot 2999) and
// copies the waypoint manager's pending selection under it; then asks for the waypoint
// visibility re-check.
void T_NAV_DATA_vCopySelectedBufferSegment(const NAV_DATA_SPACE* pData);
// The same copy for a list of live item ids into a space that has its root already:
// waypoints (as shared waypoints, MOB kept), groups with their members, this unit's
// tracks (header at the same index) and routes (shared, with their stored points found or
// copied); other ids, free items and group loops are skipped.
void T_NAV_DATA_vCopySelectedItems(const NAV_DATA_SPACE* pData, const U16* pu16Ids, U16 u16Count);
// Copies the live group with its members into a new group of the space linked into
// u16SpaceGroup. FALSE when the live header does not exist; else the result of the last
// link made.
BOOLEAN T_NAV_DATA_vCopySelectedGroupBufferSegment(const NAV_DATA_SPACE* pData, U16 u16LiveGroup, U16 u16SpaceGroup);
