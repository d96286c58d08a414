// Sun and moon almanac: sunrise, sunset and civil twilight of a date and the next day, the
// moon's phase and the dates of its next four principal phases, for a position. A small
// class, and four plain functions that keep one cached instance (used while drawing, on the
// view task's thread only; the cache has no lock).
#pragma once

#include "system/types.h"

typedef enum tag_AstroQuadrum {
  AstroQuadrumNewMoon = 1,
  AstroQuadrumWaxingCrescent = 2,
  AstroQuadrumFirstQuarter = 3,
  AstroQuadrumWaxingGibbous = 4,
  AstroQuadrumFullMoon = 5,
  AstroQuadrumWaningGibbous = 6,
  AstroQuadrumThirdQuarter = 7,
  AstroQuadrumWaningCrescent = 8,
} AstroQuadrum;

class CAstroInfo {
 public:
  // Latitude and longitude in degrees (north and east positive).
  CAstroInfo(double dLatitude, double dLongitude);

  // Computes the almanac of the date (month 1..12) with the times given in the time zone
  // (hours added to universal time). Always TRUE.
  bool bCalculateAlmanac(U32 u32Year, U32 u32Month, U32 u32Day, double dTimeZone);
  // Writes the almanac to standard output.
  void vPrint(void) const;

  double m_dLatitude;
  double m_dLongitude;
  double m_dTimezone;
  U32 m_u32Year, m_u32Month, m_u32Day;
  U32 m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow;
  U32 m_u32SunriseHours, m_u32SunriseMinutes, m_u32SunriseSeconds;
  U32 m_u32SunsetHours, m_u32SunsetMinutes, m_u32SunsetSeconds;
  U32 m_u32SunriseTomorrowHours, m_u32SunriseTomorrowMinutes, m_u32SunriseTomorrowSeconds;
  U32 m_u32SunsetTomorrowHours, m_u32SunsetTomorrowMinutes, m_u32SunsetTomorrowSeconds;
  U32 m_u32MoonriseHours, m_u32MoonriseMinutes, m_u32MoonriseSeconds;  // not computed: 0
  U32 m_u32MoonsetHours, m_u32MoonsetMinutes, m_u32MoonsetSeconds;     // not computed: 0
  U32 m_u32MorningTwilightHours, m_u32MorningTwilightMinutes, m_u32MorningTwilightSeconds;
  U32 m_u32EveningTwilightHours, m_u32EveningTwilightMinutes, m_u32EveningTwilightSeconds;
  U32 m_u32NextNewMoon_u32Year, m_u32NextNewMoon_u32Month, m_u32NextNewMoon_u32Day;
  U32 m_u32NextFirstQuarterMoon_u32Year, m_u32NextFirstQuarterMoon_u32Month, m_u32NextFirstQuarterMoon_u32Day;
  U32 m_u32NextFullMoon_u32Year, m_u32NextFullMoon_u32Month, m_u32NextFullMoon_u32Day;
  U32 m_u32NextLastQuarterMoon_u32Year, m_u32NextLastQuarterMoon_u32Month, m_u32NextLastQuarterMoon_u32Day;
  double m_dMoonPhase;       // -1 new moon, 0 full moon, towards +1 before the next new moon
  double m_dMoonPhaseAngle;  // m_dMoonPhase x 180 degrees
  double m_dMoonPercentIlluminated;
  bool m_bMoonWaxing;
  AstroQuadrum m_eQuadrum;
  U32 m_u32ValidityFlags;  // bits set as values are computed

 private:
  void vSetTomorrowDate(void);
  bool bCalculateAlmanc(U32 u32Year, U32 u32Month, U32 u32Day, double* pdRise, double* pdSet, double* pdMorning,
                        double* pdEvening);
  bool bCalculateAlmanacToday(void);
  bool bCalculateAlmanacTomorrow(void);
  double dGetSunEclipticLongitude(double dDays);
  void vCalculateMoonPhase(double dDays);
  double dConvertDaysToJ2000(U32 u32Year, U32 u32Month, U32 u32Day, double dHour) const;
  static double dAngleInRange(double dAngle);
  double dHourAngle(double dDeclination) const;
  double dTwilightHourAngle(double dDeclination) const;
  bool bConvertHoursAndMinutesFromDouble(double dHours, U32 u32Year, U32 u32Month, U32 u32Day, U32* pu32Hours,
                                         U32* pu32Minutes, U32* pu32Seconds) const;

  double m_dMeanLongitude;
  double m_dMeanAnomaly;
};

// Validity flag bits of CAstroInfo.
inline constexpr U32 ASTRO_VALID_POSITION = 0x1, ASTRO_VALID_DATE = 0x2, ASTRO_VALID_TOMORROW = 0x4,
                     ASTRO_VALID_SUNRISE = 0x8, ASTRO_VALID_SUNSET = 0x10, ASTRO_VALID_SUNRISE_TOMORROW = 0x20,
                     ASTRO_VALID_SUNSET_TOMORROW = 0x40, ASTRO_VALID_MORNING_TWILIGHT = 0x200,
                     ASTRO_VALID_EVENING_TWILIGHT = 0x400, ASTRO_VALID_NEW_MOON = 0x800,
                     ASTRO_VALID_FIRST_QUARTER = 0x1000, ASTRO_VALID_FULL_MOON = 0x2000,
                     ASTRO_VALID_LAST_QUARTER = 0x4000, ASTRO_VALID_WAXING = 0x8000;

// Today's sunrise and sunset and tomorrow's sunrise (hours and minutes) at the position
// (degrees) on the date, in the time zone (hours). Replaces the cached almanac when the
// position differs, and recomputes it for the date on every call. TRUE.
BOOLEAN ASTRO_bGetSunriseSunsetTimes(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                     double dTimeZone, S32* ps32RiseHour, S32* ps32RiseMinute, S32* ps32SetHour,
                                     S32* ps32SetMinute, S32* ps32TomorrowRiseHour, S32* ps32TomorrowRiseMinute);
// Month and day of the next new moon, full moon, first quarter and last quarter, from the
// cached almanac as it stands (computed for the arguments only when there is none). TRUE.
BOOLEAN ASTRO_bGetMoonPhaseDates(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                 double dTimeZone, S32* ps32NewMonth, S32* ps32NewDay, S32* ps32FullMonth,
                                 S32* ps32FullDay, S32* ps32FirstMonth, S32* ps32FirstDay, S32* ps32ThirdMonth,
                                 S32* ps32ThirdDay);
// The next principal moon phase (1 new, 3 first quarter, 5 full, 7 last quarter) and its
// month and day, from the cached almanac as above. TRUE.
BOOLEAN ASTRO_bGetNextMoonPhase(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                double dTimeZone, S32* ps32Phase, S32* ps32Month, S32* ps32Day);
// Day, month (1..12) and year of the day after the cached almanac's date; FALSE when there
// is none.
BOOLEAN ASTRO_bGetDateTomorrow(S32* ps32Day, S32* ps32Month, S32* ps32Year);
// The cached almanac, nullptr before the first call (for tests and dumps).
const CAstroInfo* ASTRO_pGetCachedAlmanac(void);
// Drops the cached almanac: the next call computes one afresh (for tests).
void ASTRO_vForgetCachedAlmanac(void);
