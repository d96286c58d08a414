// Waypoint manager window: what the information layer asks of it.
#pragma once

#include "system/types.h"

// TRUE while the waypoints/routes/tracks window is open.
BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void);
// When the window has the input, takes it away (its keys, its layer, its embedded chart);
// its data stay. Otherwise nothing.
void T_NAV_GROUP_vShutdown(void);
