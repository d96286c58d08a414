// Waypoint visibility by group: one flag per waypoint slot, TRUE when a path from the root
// through groups that are not hidden reaches it, either as a direct member that is not hidden
// itself or as a point of a member route that is not hidden. The chart's overlays draw only
// the waypoints it marks; the navigation task rebuilds it when the waypoint manager or the
// store asks for a new hide status. Written on the navigation task, read by the overlays on
// the view task without a lock (a frame drawn during a rebuild may miss a waypoint; the next
// one is right).
#pragma once

#include "system/types.h"

// Asks for a rebuild at the navigation task's next five-second waypoint tick (any task; the
// waypoint manager and the store ask after a change of groups, routes or hide flags).
void T_NAV_vActivateUpdateHideStatus(void);
// The waypoint tick's work: rebuilds the flags when a rebuild was asked for since the last
// one. TRUE when it rebuilt.
BOOLEAN T_NAV_GROUP_bUpdateHideStatusIfAsked(void);

// Rebuilds the per-waypoint visibility flags from the group tree.
void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void);
// Walks one group of the rebuild: its members, and the groups below it not yet walked.
void T_NAV_GROUP_vCheckWPVisible(U16 u16Group);
// Marks one waypoint slot visible at once (a new mark); 3000 and above are ignored.
void T_NAV_GROUP_vSetWaypointVisible(int nIndex);
// The flag of a waypoint slot; FALSE for 3000 and above.
BOOLEAN T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(U16 u16Index);
// A number that changes after every change of the flags (a finished rebuild, a slot newly
// marked) and not otherwise. Any task.
U32 T_NAV_GROUP_u32VisibilityChanges(void);
