// Group engine of the navigation store. Least body until the group engine is built: no
// group tree is made; start-up only recomputes the partition bounds, and the root group of
// a wiped store is not written.
#include "nav/t_nav_group_data.h"

#include "nav/t_nav_twr.h"

void T_NAV_GROUP_DATA_vInitGroups(void) {
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
}

BOOLEAN T_NAV_GROUP_DATA_bBuildRootGroup(void) { return TRUE; }
