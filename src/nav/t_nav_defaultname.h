// Default names of new waypoints and routes: what the store gives a waypoint added without a
// name, and what the chart's and the waypoint manager's new-route and new-waypoint forms
// offer. Each getter returns a static buffer; runs on the caller's thread (navigation task,
// menu task) and takes no lock of its own.
#pragma once

#include "system/types.h"

// "WP%03d" ("IC%03d" in ice mode) of the highest waypoint number + 1; writes that number to
// 'SWID'.
char* T_NAV_GROUP_pGetDefaultWaypointName(void);
// "%03d" of the highest waypoint number + 1, widened; writes that number to 'SWID'.
char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void);
// "RT%03d" of the first free shared route + 1 ("RT%02d" widened in a wide language); NULL
// when no route entry is free.
char* T_NAV_GROUP_pGetDefaultRouteName(void);
// The highest waypoint number in use when the last default waypoint name was made (1 before
// any): a New Waypoint form left without saving gives 'SWID' back to it.
S32 T_NAV_GROUP_s32OldWaypointCount2Name(void);
