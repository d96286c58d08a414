// Sun and moon almanac: what the ice overlay asks of it.
#pragma once

#include "system/types.h"

// Today's sunrise and sunset and tomorrow's sunrise (hours and minutes) at the position
// (degrees) on the date, in the time zone (hours). FALSE when no answer is possible.
BOOLEAN ASTRO_bGetSunriseSunsetTimes(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                     double dTimeZone, S32* ps32RiseHour, S32* ps32RiseMinute, S32* ps32SetHour,
                                     S32* ps32SetMinute, S32* ps32TomorrowRiseHour, S32* ps32TomorrowRiseMinute);
// The next moon phase (1 new, 3 first quarter, 5 full, 7 last quarter) and its month and day.
BOOLEAN ASTRO_bGetNextMoonPhase(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                double dTimeZone, S32* ps32Phase, S32* ps32Month, S32* ps32Day);
// Day, month (1..12) and year of tomorrow from the last almanac computation; FALSE when
// there is none.
BOOLEAN ASTRO_bGetDateTomorrow(S32* ps32Day, S32* ps32Month, S32* ps32Year);
