// Shared and not-shared partitions of the navigation store's slot and route tables: shared
// items fill the low end, not-shared items the high end, a separator between them. Recomputes
// the bounds, compacts the two sides when they come close, and gives a route waypoints of its
// own shared state. Runs on the caller's thread under RES_NAV_DATA.
#pragma once

#include "system/types.h"

// Recomputes the slot table's bounds (highest shared slot, lowest not-shared slot, the
// separator between them). Unless bBoundsOnly, first moves not-shared waypoints up (and,
// when that fails, shared ones down) while fewer than 9 slots separate the sides, and
// renumbers the route points and group members that named a moved waypoint (rewriting the
// route and group body files).
void T_NAV_TWR_vStatisticWaypointStore(BOOLEAN bBoundsOnly);
// The same for the route table; unless bBoundsOnly, compacts while fewer than 2 entries
// separate the sides, gives the routes from the highest shared one on waypoints of their own
// shared state and removes the replaced waypoints that no route and no group uses any more.
void T_NAV_TWR_vStatisticRouteStore(BOOLEAN bBoundsOnly);
// The bounds: highest shared, lowest not-shared index and the separator (-1 when unset).
void T_NAV_TWR_vGetWaypointBounds(S32* pnMaxShare, S32* pnMinLock, S32* pnSeparator);
void T_NAV_TWR_vGetRouteBounds(S16* pnMaxShare, S16* pnMinLock, S16* pnSeparator);

// Moves a waypoint to the far end of its side: a not-shared one to the highest free slot
// above highest shared + 1, a shared one to the lowest free slot from 2 below lowest
// not-shared - 1. The old slot goes through the common deletion (references to it are
// cleared); route points and group members are renumbered by the compaction that called it.
// Returns the new slot, 0xFFFF when none is free (nothing changes).
U16 T_NAV_u16MoveWaypoint(U16 u16Slot);
// Moves a route to the far end of its side (converting its waypoints on the way); the groups
// that held it name the new index. The new index, or 0xFFFF when none is free.
U16 T_NAV_u16MoveRoute(U16 u16Index);
// Gives the route copies of those waypoints whose shared state differs from its own and
// stores it at u16NewIndex, or in place (0xFFFF) when a point changed. A copy that cannot be
// added leaves the old point in the route and is reported. FALSE above 49.
BOOLEAN T_NAV_bProcessRouteWaypoints(U16 u16Route, U16 u16NewIndex);
// Whether a free slot is left on the item's side of the separator.
BOOLEAN T_NAV_bThereIsMoreRoomForGroup(BOOLEAN bNotShared);
BOOLEAN T_NAV_bThereIsMoreRoomForWP(BOOLEAN bNotShared);
