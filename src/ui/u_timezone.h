// The time zones the quick-configuration menu and the Setup tab offer (SLTZ): their names and
// their offsets in minutes from UTC.
#pragma once

#include "system/types.h"
#include "ui/u_menu.h"

inline constexpr U32 TIME_ZONE_COUNT = 35;
extern const MENU_TEXT g_apTimeZones[TIME_ZONE_COUNT];
extern const U32 g_au32TimeZoneMinutes[TIME_ZONE_COUNT];
