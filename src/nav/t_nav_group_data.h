// Group engine of the navigation store: the group tree that owns every waypoint, route and
// track. Runs on the caller's thread under RES_NAV_DATA.
#pragma once

#include "system/types.h"

// Builds the group tree from the slot table at start-up (upgrading a flat store), and
// recomputes the partition bounds.
void T_NAV_GROUP_DATA_vInitGroups(void);
// Writes a fresh, empty root group; FALSE when it cannot be made.
BOOLEAN T_NAV_GROUP_DATA_bBuildRootGroup(void);
