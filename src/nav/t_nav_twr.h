// Navigation item store: the waypoint slot table, the routes and the saved-track headers in
// memory, their accessors, the store's start-up load from flash, delete-all and the import of
// single items. No task of its own: runs on the caller's thread under the recursive resource
// RES_NAV_DATA (9), which every operation takes for its duration unless said otherwise.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// ---- Accessors. Indexes outside the tables (0xFFFF included) mean no item.

// The slot's record, to read, or NULL. No lock and no widening: the caller holds
// RES_NAV_DATA while it uses the pointer and widens names on copy (T_NAV_vCopyWaypointName).
const WAYPOINT* T_NAV_pGetWaypoint(U16 u16Slot);
// Replaces the slot's table entry, nothing else (no file, hash, count or notice): the group
// engine's slot writes, which write the file and clear the hash themselves, and a waypoint
// changed in place by its editor. Nothing for no slot or no record. No lock (the caller
// holds RES_NAV_DATA).
void T_NAV_TWR_vSetWaypointEntry(U16 u16Slot, const WAYPOINT* pWaypoint);
// Copies the slot's 28 bytes; nothing for no item.
void T_NAV_vCopyWaypoint(U16 u16Slot, WAYPOINT* pWaypoint);
// The slot's icon; 0 for no item.
U8 T_NAV_u8GetWaypointIcon(U32 u32Index);
// Copies the waypoint's name (a UI string, widened in the wide languages) into pcDest, at
// most u32Limit bytes including the terminator (two zero bytes when wide, cut at a whole
// code unit); the empty name for no item.
void T_NAV_vCopyWaypointName(U32 u32Index, char* pcDest, U32 u32Limit);
// The slot's position; nothing for no item.
void T_NAV_vCopyWaypointPoint(U16 u16Slot, POINT* pPoint);
// The route entry, or NULL above 49, to read. No lock (as T_NAV_pGetWaypoint).
const ROUTE* T_NAV_pGetRoute(U16 u16Index);
// Replaces the route's table entry, nothing else (no file, count or backup): the waypoint
// manager's change of a route in edit, saved through T_NAV_bSaveRoute or given back when
// the edit ends. Nothing above 49 or for no route. No lock (the caller holds RES_NAV_DATA).
void T_NAV_TWR_vSetRouteEntry(U16 u16Index, const ROUTE* pRoute);
// Copies the 128 bytes of a route; nothing above 49.
void T_NAV_vCopyRoute(U16 u16Index, ROUTE* pRoute);
// The saved track's header, or NULL above 49, to read. No lock.
const TRACK_HEADER* T_NAV_pGetTrackHeader(U16 u16Index);
// Replaces the track's header entry, nothing else (no file, points or visibility): test and
// benchmark set-ups. Nothing above 49 or for no header. No lock (the caller holds RES_NAV_DATA).
void T_NAV_TWR_vSetTrackHeaderEntry(U16 u16Index, const TRACK_HEADER* pHeader);
// A number that changes after every change of a waypoint or group slot, a route, a saved
// track's header, the used slot range or the declutter table (and not otherwise, so a reader
// that kept what it drew from these may keep it while the number stays). Any task.
U32 T_NAV_TWR_u32Changes(void);
// The track's name (as T_NAV_vCopyWaypointName), point count and time; nothing above 49.
void T_NAV_vCopyTrackInfo(U16 u16Index, char* pcName, U32 u32Limit, U16* pu16Count, U32* pu32DateTime);

// The per-slot hash table (CRC-16 of a waypoint's record, 0 for free and group slots).
const U16* T_NAV_TWR_pu16GetWaypointsHash(void);
// Marks slot u16Slot's hash as that of a free or group slot (0). The caller holds RES_NAV_DATA.
void T_NAV_TWR_vForgetWaypointHash(U16 u16Slot);
// CRC-16 of a slot record.
U16 T_NAV_TWR_u16HashWaypoint(const WAYPOINT* pWaypoint);
// Recomputes one slot's hash entry.
void T_NAV_vUpdateWaypointHashTableItem(U16 u16Slot);
// One past the highest waypoint slot (0 when not positive).
U16 T_NAV_TWR_u16GetMaxUsedWaypoint(void);
// Counts and highest slot of the waypoints, and the hash of every slot.
void T_NAV_TWR_vHashWaypoints(void);

// Iterators (start with -1): TRUE with the next slot below one past the highest waypoint
// slot, or the next of the 50 routes. No lock.
BOOLEAN T_NAV_bScanWaypoints(S32* pnIndex, const WAYPOINT** ppWaypoint);
BOOLEAN T_NAV_bScanRoutes(S32* pnIndex, const ROUTE** ppRoute);

// Counters of the store.
S32 T_NAV_TWR_nGetMaxUsedWaypointIndex(void);
S16 T_NAV_TWR_nGetWaypointsUsed(void);
S16 T_NAV_TWR_nGetRoutesUsed(void);
S16 T_NAV_TWR_nGetSharedWaypoints(void);
S16 T_NAV_TWR_nGetLockedWaypoints(void);

// Setters and getters without further effect.
void T_NAV_TWR_vTemporarilyDisableCLWCUpdate(S32 nDisable);
void T_NAV_TWR_vSetFlashHashCorrectFlag(BOOLEAN bCorrect);
BOOLEAN T_NAV_TWR_bIsFlashHashCorrect(void);
// While set, adding or moving a stored waypoint publishes its slot in 'CLWC'.
void T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(BOOLEAN bEnable);

// ---- Waypoint names and the name counter.

// The name in 8-bit text when it has the form of a numbered name (see the .cpp).
BOOLEAN T_NAV_bConvertW2NforWaypointName(char* pcOut, U16 u16Slot);
// The highest waypoint number in use: the larger of 'SWID' and the numbers of the WP/IC
// names (a numbered name that is not one of them counts as 1).
S32 T_NAV_s32GetMaxWayPointCounter(void);

// ---- Declutter table.

// Compares the source slot with the slots from u16First on at chart scale step nScale
// (clamped to 9..23) and lowers both entries as the pair requires.
void T_NAV_TWR_vSetDeclutterFlag(U16 u16Source, U16 u16First, S32 nScale);
// The table (the same for both panes): per slot the room right of its label in Mercator
// metres, -1 when its icon overlaps another's, 0x7FFFFFFF when nothing is within reach.
const S32* T_NAV_TWR_pGetDeclutterWaypointTable(BOOLEAN bLeftPane);
// Sets every entry to 0x7FFFFFFF (nothing within reach): the start of a rebuild pair by pair.
void T_NAV_TWR_vClearDeclutterTable(void);
// One slot against all others at 'SNCS'.
void T_NAV_TWR_vDeclutterWaypointsAdd(U16 u16Slot);
// Full rebuild of the declutter table unless rebuilds are suppressed.
void T_NAV_TWR_vInitialScan(void);
// The chart panes a declutter table may be asked for; both share one table.
typedef enum tag_DCLTR_TABLE { DCLTR_TABLE_MAIN = 0, DCLTR_TABLE_LEFT = 1 } DCLTR_TABLE;
// Full rebuild for the main pane's table, unless rebuilds are suppressed; nothing for the
// left pane's. The caller holds RES_NAV_DATA.
void T_NAV_TWR_vDeclutterWaypointsScan(DCLTR_TABLE eTable);
// Sets the bulk add/delete flag; clearing it rebuilds the declutter table.
void T_NAV_TWR_vSetMultiWaypointFlag(BOOLEAN bSet);
BOOLEAN T_NAV_TWR_bGetMultiWaypointFlag(void);
// Suppresses every declutter rebuild while set.
void T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(BOOLEAN bDisable);

// ---- Start-up, delete-all, import.

// Loads the store from flash (at the navigation task's start).
void T_NAV_vInitTracksWaypointsRoutes(void);
// Deletes every track, route, waypoint and group; file removals follow the shop-demo rule
// unless bOverridePointOfSale.
void T_NAV_vDeleteAllTracksWaypointsRoutes(BOOLEAN bOverridePointOfSale);
// Stores one item received from the PC link: pItem is the stream header followed by the
// big-endian record, nBytes the bytes available there. Converted in place; out-of-range
// indexes and unknown records are dropped.
void T_NAV_vConvertAndSaveItem(void* pItem, U32 nBytes);

// Brings the counters back after a bulk import that stored items one by one: recounts and
// hashes the waypoints, recounts the routes, links the items that no group holds into the
// root, runs the group start-up (finds the root, else links a flat store under a new one),
// recomputes the partition bounds and 'SWID'.
void T_NAV_TWR_vRestoreAfterImport(void);
// An import that may have to be undone: keeps a copy of the slot, route and track-header
// tables, the track visibility items and 'SWID'; the restore puts them back and rebuilds the
// counters, hashes, group root and bounds from them (then drops the copy).
void T_NAV_TWR_vKeepSnapshot(void);
void T_NAV_TWR_vRestoreSnapshot(void);
void T_NAV_TWR_vDropSnapshot(void);
// The store's operations on waypoints, routes and tracks, its sorted lists and partitions.
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_sort.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
