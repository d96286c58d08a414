// Waypoint icons of the navigation store. Least body until the store's icon pictures are
// built: no icon number has a large picture yet.
#include "nav/nav_icons.h"

const ICON* const g_NAV_Icons_Large[NAV_ICON_COUNT] = {};
