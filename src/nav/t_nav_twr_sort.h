// Sorted lists and counts of the navigation store: waypoint slots, points (waypoints and
// routes), routes and tracks as lists of indexes sorted by name, time or distance from the
// boat, for the pick lists of the waypoint manager and the PC link's counts. Each list
// operation runs on the caller's thread under RES_NAV_DATA and writes into an array the
// caller sizes for every possible entry (3,000 waypoints plus 100 route entries).
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// One entry of a point list (8 bytes). For a waypoint only nIndex and nType are written.
typedef struct tag_ST_POINT_TYPE_INDEX {
  U32 nIndex : 16;          // slot or route index
  U32 nReserved : 10;
  U32 nRouteStartEnd : 2;   // ROUTE_WHOLE, ROUTE_START, ROUTE_END
  U32 nTrollStartEnd : 2;   // start/end of trolling-motor tracks (not set here)
  U32 nUnused : 2;
  U32 nType : 4;            // POINT_TYPE_WAYPOINT, POINT_TYPE_ROUTE
  U32 nUnused2 : 28;
} ST_POINT_TYPE_INDEX;
static_assert(sizeof(ST_POINT_TYPE_INDEX) == 8);

enum : U32 { ROUTE_WHOLE = 0, ROUTE_START = 1, ROUTE_END = 2 };
enum : U32 { POINT_TYPE_WAYPOINT = 0, POINT_TYPE_ROUTE = 1 };

typedef enum tag_NAV_WPT_SORT_ORDER {
  NAV_WPT_SORT_BY_NAME = 0,
  NAV_WPT_SORT_BY_TIME = 1,
  NAV_WPT_SORT_BY_DISTANCE = 2,
  NAV_WPT_SORT_BY_WAYPOINTS = 3,
  NAV_WPT_SORT_BY_STAYFIXS = 4,
  NAV_WPT_SORT_BY_ROUTES = 5,
  NAV_WPT_SORT_BY_DROVELS = 6,
} NAV_WPT_SORT_ORDER;

// The icon of a position-hold point.
inline constexpr U8 TROVIK_STAYFIX_ICON = 71;

// Waypoint slots: man-overboard ones first, then status 1 (and 2 with bIncludeTemporary),
// each part sorted by distance (order 2), time (order 1, newest first) or name (any other).
void T_NAV_vGetSortedWaypoints(U32 u32Order, S32* pnCount, U16* pu16List, BOOLEAN bIncludeTemporary, BOOLEAN bUnused);
// Waypoints and routes by the order: 0..2 every waypoint and route, 3 waypoints that are no
// position-hold point, 4 only position-hold points (no man-overboard part), 5 only routes, 6
// and above nothing. With bRouteStartEnd each route gives its start and its end entry.
void T_NAV_vGetSortedPointsList(U32 u32Order, S32* pnCount, ST_POINT_TYPE_INDEX* pList, BOOLEAN bIncludeTemporary,
                                BOOLEAN bUnused1, BOOLEAN bUnused2, BOOLEAN bRouteStartEnd);
// Routes in use, by name.
void T_NAV_vGetRoutes(S32* pnCount, U16* pu16List);
// Saved tracks with points, by name.
void T_NAV_vGetTracks(S32* pnCount, U16* pu16List);
// Display name of a list entry (a UI string of at most nLength bytes): a waypoint's name, or
// a route's name with " to start" or " to end" when asked and the entry is one of those.
void T_NAV_vGetTwrPointName(const ST_POINT_TYPE_INDEX* pEntry, char* pcOut, S32 nLength, BOOLEAN bAddStartEnd);
// Time and position of a list entry (a route's first point, or its last for its end).
void T_NAV_vGetTwrPointDateTime(const ST_POINT_TYPE_INDEX* pEntry, U32* pu32Time, POINT* pPoint);
// Distance of a list entry from the boat of the current sort, nautical miles; -1 when none.
double T_NAV_dGetTwrPointDistance(const ST_POINT_TYPE_INDEX* pEntry);

// Slots with status 1 or 3.
S32 T_NAV_TWR_nGetWaypointCount(void);
// Group headers (status 16).
S32 T_NAV_TWR_nGetGroupVisibleCount(void);
// Group slots (status 16 or 17).
S32 T_NAV_TWR_nGetGroupTotalCount(void);

// Comparisons in qsort form. On U16 slots:
int T_NAV_nCompareWaypointsByName(const void* p1, const void* p2);
int T_NAV_nCompareWaypointsByTime(const void* p1, const void* p2);      // newest first
int T_NAV_nCompareWaypointsByDistance(const void* p1, const void* p2);  // nearer first, never 0
// On U16 route and track indexes:
int T_NAV_nCompareRouteNames(const void* p1, const void* p2);
int T_NAV_nCompareTracks(const void* p1, const void* p2);
// On point entries; a route's start sorts before its end:
int T_NAV_nCompareTwrPointsByName(const void* p1, const void* p2);
int T_NAV_nCompareTwrPointsByTime(const void* p1, const void* p2);
int T_NAV_nCompareTwrPointsByDistance(const void* p1, const void* p2);
