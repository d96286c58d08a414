// Waypoint manager window. Least body until the waypoint manager is built: the window is
// never open.
#include "wptmgr/t_nav_group.h"

BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void) { return FALSE; }
