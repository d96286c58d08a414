// Waypoint manager route forms: New Route (which leads into route-edit mode), Edit Route from
// the window and from the chart, and Save as Route. They change a route's name and
// visibility; its points are picked in route-edit mode. Navigation task, under RES_NAV_DATA.
#include <cstring>

#include "nav/nav_records.h"
#include "wptmgr/t_nav_group_internal.h"

namespace nav_group {


}  // namespace nav_group
