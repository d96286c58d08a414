// Waypoint manager window. Least body until the waypoint manager is built: the window is
// never open, so it never has the input and there is nothing to shut.
#include "wptmgr/t_nav_group.h"

BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void) { return FALSE; }

void T_NAV_GROUP_vShutdown(void) {}
