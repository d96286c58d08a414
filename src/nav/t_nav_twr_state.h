// State of the navigation item store, shared by the store's own source files (t_nav_twr*.cpp)
// and the group-slot allocation, which reads and updates the partition bounds: the tables,
// counters, bounds and flags, the RES_NAV_DATA scope lock and the record predicates. Other
// modules use the operations declared in t_nav_twr.h and the headers it includes.
#pragma once

#include <cstddef>

#include "nav/nav_records.h"
#include "nav/nv_math.h"
#include "system/types.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace nav_twr {

// Writer priority of every data-store item the store publishes.
inline constexpr U32 NAV_WRITER_PRIORITY = 2;
inline constexpr U32 NO_TIME_OUT = 0xFFFFFFFFu;
inline constexpr S32 DECLUTTER_FAR = 0x7FFFFFFF;

// The slot table, t_nav_twr.cpp's: the other store files read a slot through rWaypoint and
// change one through vStoreWaypoint (the record whole), vClearWaypoint (all zero) or
// vSetWaypointStatus (the status alone) -- the table entry only, as vStoreRoute.
const WAYPOINT& rWaypoint(U16 u16Slot);  // u16Slot below NAV_MAX_SLOTS
// The whole table (NAV_MAX_SLOTS entries) read-only, for the sorts' comparisons, which read
// two slots per call many thousand times a sort.
const WAYPOINT* pWaypointTable();
void vStoreWaypoint(U16 u16Slot, const WAYPOINT& wp);
void vClearWaypoint(U16 u16Slot);
void vSetWaypointStatus(U16 u16Slot, U8 u8Status);

// The route table, t_nav_twr.cpp's: the other store files read an entry through rRoute and
// change one only whole, through vStoreRoute or vClearRoute (the table entry alone: files,
// counts and backups stay the caller's).
const ROUTE& rRoute(U16 u16Index);  // u16Index below NAV_MAX_ROUTES
void vStoreRoute(U16 u16Index, const ROUTE& route);
void vClearRoute(U16 u16Index);

// Every change of the slot table, the route table, the track headers, the used range or the
// declutter table is followed by vNoteChange (the named functions above and below do it
// themselves), so that T_NAV_TWR_u32Changes tells a reader that something it drew from may
// have changed. A function that writes the tables directly holds a ChangeNote for its scope.
void vNoteChange();
struct ChangeNote {
  ChangeNote() = default;
  ChangeNote(const ChangeNote&) = delete;
  ChangeNote& operator=(const ChangeNote&) = delete;
  ~ChangeNote() { vNoteChange(); }
};

// The saved tracks' headers, t_nav_twr.cpp's: a header is stored whole or cleared.
void vStoreTrackHeader(U16 u16Index, const TRACK_HEADER& header);
void vClearTrackHeader(U16 u16Index);
const TRACK_HEADER& rTrackHeader(U16 u16Index);  // u16Index below NAV_MAX_TRACKS

// The routes as last saved (what the PC link compares against), t_nav_twr.cpp's: a backup is
// set from the live route or cleared, nothing else.
void vKeepRouteBackup(U16 u16Index);   // the backup becomes the live route's copy
void vClearRouteBackup(U16 u16Index);
const ROUTE* pRouteBackup(U16 u16Index);  // null beyond the table

// The store's counters, t_nav_twr.cpp's: the other store files change them through the
// functions below and read them through sCounts().
struct STORE_COUNTS {
  S32 nMaxUsedWaypoint;  // one past the highest waypoint slot
  S16 nWaypointsUsed;
  S16 nSharedWaypoints;
  S16 nLockedWaypoints;
  S16 nRoutesUsed;
};
const STORE_COUNTS& sCounts(void);
void vRaiseMaxUsedWaypoint(S32 nEnd);       // one past the highest used slot is at least nEnd
void vLowerMaxUsedWaypoint(U16 u16Slot);    // the slot that ended the used range is free
void vCountWaypoint(bool bAdded);           // one waypoint more, or one less (never below 0)
void vCountRoute(bool bAdded);              // the same for routes

// The store's switches, t_nav_twr.cpp's, set through T_NAV_TWR_vSetMultiWaypointFlag,
// T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan and
// T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels.
struct STORE_FLAGS {
  BOOLEAN bMultiAddDelete;         // a bulk add or delete: adds leave the declutter table alone
  S32 nDeclutterScanOff;           // no declutter rebuild until cleared
  S32 nLastWaypointForAllModels;   // every stored waypoint is published as the last one made
};
const STORE_FLAGS& sFlags(void);

// The share/lock partition of the waypoint slots and the routes, t_nav_twr_partition.cpp's,
// which computes it; the other store files read it through sBounds() and change it through
// the functions below.
struct PARTITION_BOUNDS {
  S32 nMaxShareWaypoint;   // highest shared waypoint slot, -1 none
  S32 nMinLockWaypoint;    // lowest not-shared waypoint slot
  S32 nSeparatorWaypoint;  // -1 when the sides meet
  S16 nMaxShareRoute;
  S16 nMinLockRoute;
  S16 nSeparatorRoute;
  BOOLEAN bSeparatorOff;   // adds take any free slot
};
const PARTITION_BOUNDS& sBounds(void);
void vSetWaypointBounds(S32 nMaxShare, S32 nMinLock, S32 nSeparator);
void vSetMaxShareWaypoint(S32 nMaxShare);
void vSetMaxShareRoute(S16 nMaxShare);
void vSetSeparatorOff(BOOLEAN bOff);
// A route takes slot nSlot on its side: the side's bound widens to it and the separator
// moves between the sides.
void vClaimRouteSlot(S32 nSlot, bool bNotShared);

// RES_NAV_DATA for the scope; the resource is recursive, so operations nest.
class NavLock {
 public:
  NavLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavLock(const NavLock&) = delete;
  NavLock& operator=(const NavLock&) = delete;
};

inline bool bIsWaypointStatus(U8 u8Status) {
  return u8Status == WPT_STATUS_WAYPOINT || u8Status == WPT_STATUS_TEMPORARY || u8Status == WPT_STATUS_MOB;
}

inline bool bIsStoredStatus(U8 u8Status) { return u8Status == WPT_STATUS_WAYPOINT || u8Status == WPT_STATUS_MOB; }

inline bool bRouteInUse(const ROUTE& route) { return route.nCount != 0 || route.u32DateTime != 0; }

// An x difference brought into [-20,038,300, 20,038,300] across the 180 degree meridian.
inline S32 nWrapDx(S32 dx) {
  if (dx > NV_MM_MAX_X) dx -= NV_MM_CIRCUMFERENCE;
  if (dx < -NV_MM_MAX_X) dx += NV_MM_CIRCUMFERENCE;
  return dx;
}

// Sets the slot's hash entry: CRC-16 of a waypoint's record, 0 for any other slot. The hash
// table is t_nav_twr.cpp's.
void vSetHash(U16 u16Slot);
void vClearHash(U16 u16Slot);  // the entry of a slot that no longer holds a waypoint

// Copies a UI string (8-bit, or UTF-16BE in a wide language) into pcDest, at most u32Limit
// bytes including its terminator (cut at a whole code unit).
void vCopyUiString(const char* pcSource, char* pcDest, U32 u32Limit);
// Copies a stored name field of nField (at most 20) bytes as a UI string, widened in a
// wide language, as vCopyUiString.
void vCopyName(const char* pcField, size_t nField, char* pcDest, U32 u32Limit);

// The current date and time from 'IDTM'; FALSE when it cannot be read (or, with
// bRequireValid, is not valid), *pu32Time then unchanged.
bool bCurrentTime(U32* pu32Time, bool bRequireValid);

}  // namespace nav_twr
