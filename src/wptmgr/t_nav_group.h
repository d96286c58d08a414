// Waypoint manager window: what the information layer asks of it.
#pragma once

#include "system/types.h"

// TRUE while the waypoints/routes/tracks window is open.
BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void);
