// Waypoint icons of the navigation store.
#pragma once

#include "graphics/g_icon.h"

// Number of waypoint icon numbers.
inline constexpr int NAV_ICON_COUNT = 83;
// The large icon of each waypoint icon number (0..82; 30 is the man-overboard icon).
extern const ICON* const g_NAV_Icons_Large[NAV_ICON_COUNT];
