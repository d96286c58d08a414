// Sun and moon almanac. The sun comes from a low-precision solar model evaluated at 0 h of
// the day (mean longitude and anomaly, two terms of the equation of centre); rise and set
// use the usual refraction and semi-diameter altitude, civil twilight 6 degrees. The moon's
// phase is the mean synodic month counted from an epoch early in January 2000.
//
// Where the sun never sets the half day is 12 hours; where it never rises (polar night) the
// rise and set values meet at noon: a day of no length. Dates before the epoch count the
// phase from one cycle earlier, so it never goes negative.
#include "chart/astro.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "chart/gtime.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kRiseAltitude = 0.014515321612419507;     // 0.8316667 degrees
constexpr double kTwilightAltitude = 0.10471975511965978;  // 6 degrees
// Slightly below 1, so that a product that rounding leaves just short of 1 still counts as a sun
// that never sets.
constexpr double kNoSetLimit = 0.99999;
constexpr double kSynodicSeconds = 2551442.8775903997;     // 29.530588861 days
// Counted in the scale of s_dDayNumber, where 1 January 2000, 0 h, is 0; the value is therefore 6
// January, about 02:20.
constexpr double kMoonEpochDays = 5.097659999970347;
// The reciprocal of the 29.530588861 days above; the two constants must change together.
constexpr double kPerSynodicDay = 0.03386319198397918;

// The single almanac shared by the plain functions, owned by this module. It holds one position
// and one date at a time, and replacing it ends the life of every pointer handed out before.
CAstroInfo* s_pAstroInfo = nullptr;

// The arcsine of a value clamped to [-1, 1]; a value past 1 stands for a sun that never
// sets and is handled by the caller, one past -1 for a sun that never rises.
double s_dClampedAsin(double x) {
  // NaN would pass both comparisons below unchanged. Zero instead stands for a half day of 6
  // hours.
  if (std::isnan(x)) return 0.0;
  if (x < -1.0) x = -1.0;
  if (x > 1.0) x = 1.0;
  return std::asin(x);
}

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool s_bLeapYear(U32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

CAstroInfo* s_pAlmanacFor(double dLat, double dLon) {
  // The position is compared exactly, so the smallest change in either coordinate makes a new
  // object. That object has no date yet; the caller must run bCalculateAlmanac before reading it.
  if (s_pAstroInfo == nullptr || s_pAstroInfo->m_dLatitude != dLat || s_pAstroInfo->m_dLongitude != dLon) {
    delete s_pAstroInfo;
    s_pAstroInfo = new CAstroInfo(dLat, dLon);
  }
  return s_pAstroInfo;
}

// The cached instance, made and computed for the arguments when there is none.
CAstroInfo* s_pCachedOrNew(double dLat, double dLon, S32 y, S32 m, S32 d, double dTz) {
  // An existing instance is returned as it stands, without comparing position or date. A caller
  // that needs a particular day first calls ASTRO_bGetSunriseSunsetTimes for it, or drops the
  // cache with ASTRO_vForgetCachedAlmanac.
  if (s_pAstroInfo == nullptr) {
    s_pAstroInfo = new CAstroInfo(dLat, dLon);
    s_pAstroInfo->bCalculateAlmanac(static_cast<U32>(y), static_cast<U32>(m), static_cast<U32>(d), dTz);
  }
  return s_pAstroInfo;
}

}  // namespace

CAstroInfo::CAstroInfo(double dLatitude, double dLongitude)
    : m_dLatitude(dLatitude),
      m_dLongitude(dLongitude),
      m_dTimezone(0),
      m_u32Year(0), m_u32Month(0), m_u32Day(0),
      m_u32YearTomorrow(0), m_u32MonthTomorrow(0), m_u32DayTomorrow(0),
      m_u32SunriseHours(0), m_u32SunriseMinutes(0), m_u32SunriseSeconds(0),
      m_u32SunsetHours(0), m_u32SunsetMinutes(0), m_u32SunsetSeconds(0),
      m_u32SunriseTomorrowHours(0), m_u32SunriseTomorrowMinutes(0), m_u32SunriseTomorrowSeconds(0),
      m_u32SunsetTomorrowHours(0), m_u32SunsetTomorrowMinutes(0), m_u32SunsetTomorrowSeconds(0),
      m_u32MoonriseHours(0), m_u32MoonriseMinutes(0), m_u32MoonriseSeconds(0),
      m_u32MoonsetHours(0), m_u32MoonsetMinutes(0), m_u32MoonsetSeconds(0),
      m_u32MorningTwilightHours(0), m_u32MorningTwilightMinutes(0), m_u32MorningTwilightSeconds(0),
      m_u32EveningTwilightHours(0), m_u32EveningTwilightMinutes(0), m_u32EveningTwilightSeconds(0),
      m_u32NextNewMoon_u32Year(0), m_u32NextNewMoon_u32Month(0), m_u32NextNewMoon_u32Day(0),
      m_u32NextFirstQuarterMoon_u32Year(0), m_u32NextFirstQuarterMoon_u32Month(0), m_u32NextFirstQuarterMoon_u32Day(0),
      m_u32NextFullMoon_u32Year(0), m_u32NextFullMoon_u32Month(0), m_u32NextFullMoon_u32Day(0),
      m_u32NextLastQuarterMoon_u32Year(0), m_u32NextLastQuarterMoon_u32Month(0), m_u32NextLastQuarterMoon_u32Day(0),
      m_dMoonPhase(0), m_dMoonPhaseAngle(0), m_dMoonPercentIlluminated(0), m_bMoonWaxing(false),
      m_eQuadrum(AstroQuadrumNewMoon), m_u32ValidityFlags(ASTRO_VALID_POSITION), m_dMeanLongitude(0),
      m_dMeanAnomaly(0) {}

// The date of tomorrow must be set before the second calculation, which reads it. The result is
// true in every case; whether a single value could be worked out is told by its bit in
// m_u32ValidityFlags.
bool CAstroInfo::bCalculateAlmanac(U32 u32Year, U32 u32Month, U32 u32Day, double dTimeZone) {
  m_u32Year = u32Year;
  m_u32Month = u32Month;
  m_u32Day = u32Day;
  m_dTimezone = dTimeZone;
  m_u32ValidityFlags |= ASTRO_VALID_DATE;
  vSetTomorrowDate();
  bCalculateAlmanacToday();
  bCalculateAlmanacTomorrow();
  return true;
}

void CAstroInfo::vSetTomorrowDate(void) {
  // Steps one day on and carries into month and year. 31 December 2023 gives day 32, which exceeds
  // 31, so day 1 of month 13 becomes 1 January 2024. 28 February 2024 gives 29, which fits the
  // leap-year length and stays.
  U32 y = m_u32Year, m = m_u32Month, d = m_u32Day + 1;
  U32 u32Length = 31;
  if (m == 4 || m == 6 || m == 9 || m == 11) u32Length = 30;
  if (m == 2) u32Length = s_bLeapYear(y) ? 29 : 28;
  if (d > u32Length) {
    d = 1;
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  m_u32YearTomorrow = y;
  m_u32MonthTomorrow = m;
  m_u32DayTomorrow = d;
  m_u32ValidityFlags |= ASTRO_VALID_TOMORROW;
}

// Days from 1 January 2000, 0 h, to 0 h of the date (the divisions truncate).
static double s_dDayNumber(U32 u32Year, U32 u32Month, U32 u32Day) {
  // For 1 March 2000 the terms are 734000 - 3501 + 91 + 1 = 730591, which gives day 60: 31 days of
  // January and 29 of February. The formula has no century rule, so it holds from March 1900 to
  // February 2100.
  const long Y = static_cast<long>(u32Year), M = static_cast<long>(u32Month), D = static_cast<long>(u32Day);
  return static_cast<double>(367 * Y - 7 * (Y + (M + 9) / 12) / 4 + 275 * M / 9 + D) - 730531.0;
}

double CAstroInfo::dConvertDaysToJ2000(U32 u32Year, U32 u32Month, U32 u32Day, double dHour) const {
  // J2000 starts at noon, half a day after the zero of s_dDayNumber. 1 January 2000 at hour 12
  // gives 0 - 0.5 + 0.5 = 0.
  return s_dDayNumber(u32Year, u32Month, u32Day) - 0.5 + dHour / 24.0;
}

double CAstroInfo::dAngleInRange(double dAngle) {
  // Truncation keeps the sign, so a negative angle leaves a negative remainder, which the next
  // line lifts by a full turn. For example, -π/2 becomes -0.25 turns and then 3π/2.
  double a = (dAngle / kTwoPi - std::trunc(dAngle / kTwoPi)) * kTwoPi;
  if (a < 0) a += kTwoPi;
  return a;
}

double CAstroInfo::dGetSunEclipticLongitude(double dDays) {
  // Both means are stored as members because bCalculateAlmanc needs the mean longitude again for
  // the equation of time. After a full calculation they hold the values of tomorrow, which is
  // worked out last.
  m_dMeanLongitude = dAngleInRange(4.894967873435816 + 0.017202792393721557 * dDays);
  m_dMeanAnomaly = dAngleInRange(6.240040768070287 + 0.017201970343643867 * dDays);
  // The two sine terms are the equation of centre, with amplitudes of 1.915 and 0.020 degrees.
  return dAngleInRange(m_dMeanLongitude + 0.03342305517569141 * std::sin(m_dMeanAnomaly) +
                       0.00034906585039886593 * std::sin(2 * m_dMeanAnomaly));
}

double CAstroInfo::dHourAngle(double dDeclination) const {
  // South of the equator the tangent of the latitude is negative. Turning the sign of the altitude
  // as well makes refraction lengthen the day in both hemispheres.
  const double s = m_dLatitude >= 0 ? 1.0 : -1.0;
  const double x = std::tan(m_dLatitude * kPi / 180.0) * std::tan(dDeclination + s * kRiseAltitude);
  // Gives half the day as an angle: π for a sun that never sets, 0 for one that never rises, and
  // π/2, or 6 hours, at the equator, where x is 0. bCalculateAlmanc repeats this formula in hours,
  // so a change belongs in both places.
  return x > kNoSetLimit ? kPi : s_dClampedAsin(x) + kPi / 2;
}

double CAstroInfo::dTwilightHourAngle(double dDeclination) const {
  const double s = m_dLatitude >= 0 ? 1.0 : -1.0;
  // The same calculation as in dHourAngle with the sun 6 degrees below the horizon; its
  // counterpart in bCalculateAlmanc is y.
  const double y = std::tan(m_dLatitude * kPi / 180.0) * std::tan(dDeclination + s * kTwilightAltitude);
  return y > kNoSetLimit ? kPi : s_dClampedAsin(y) + kPi / 2;
}

bool CAstroInfo::bCalculateAlmanc(U32 u32Year, U32 u32Month, U32 u32Day, double* pdRise, double* pdSet,
                                  double* pdMorning, double* pdEvening) {
  const double d = s_dDayNumber(u32Year, u32Month, u32Day);
  // Must come before the lines that read m_dMeanLongitude, since this call sets it for the day in
  // hand.
  const double dLambda = dGetSunEclipticLongitude(d);
  const double dObliquity = (23.439 - 0.0000004 * d) * kPi / 180.0;
  // Turns the ecliptic longitude into right ascension and, on the next line, declination. atan2
  // keeps the quadrant but answers between -π and π, while the mean longitude runs from 0 to 2π.
  const double dAlpha = std::atan2(std::cos(dObliquity) * std::sin(dLambda), std::cos(dLambda));
  const double dDelta = std::asin(std::sin(dObliquity) * std::sin(dLambda));
  const double E = m_dMeanLongitude - dAlpha;
  // Brings the difference back to a small fraction of a day whichever range the right ascension
  // fell in. For 1 January 2000 the angles are about 280.46 and -78.71 degrees, so E is about
  // 359.17 degrees and t about 0.0023 days: the sun's noon is some 3.3 minutes late.
  const double t = m_dMeanLongitude < kPi ? 1.0 - (E + kTwoPi) / kTwoPi : 1.0 - E / kTwoPi;

  const double s = m_dLatitude >= 0 ? 1.0 : -1.0;
  const double dTanLat = std::tan(m_dLatitude * kPi / 180.0);
  const double x = dTanLat * std::tan(dDelta + s * kRiseAltitude);
  const double y = dTanLat * std::tan(dDelta + s * kTwilightAltitude);
  // The limit is tested before the arcsine, so a sun that never sets gets exactly π/2 and a half
  // day of 12 hours. At the other end the clamp gives -π/2 and a half day of 0.
  const double a = x > kNoSetLimit ? kPi / 2 : s_dClampedAsin(x);
  const double b = y > kNoSetLimit ? kPi / 2 : s_dClampedAsin(y);
  const double H = (a + kPi / 2) * 12.0 / kPi;
  // The time between the horizon and the twilight altitude, in hours. It is 0 when the sun never
  // sets, as a and b are then both π/2.
  const double u = (b - a) * 12.0 / kPi;

  // The hour of the sun's highest point. Each 15 degrees of east longitude brings it an hour
  // earlier: at 75 degrees west with time zone 0 and t at 0 it is 17.
  const double N = m_dTimezone + 12.0 - m_dLongitude / 15.0 + 24.0 * t;
  // The twilight hours below are taken from rise and set before these are wrapped; wrapping first
  // could put a twilight a day away from its own event.
  double dRise = N - H, dSet = N + H;
  *pdMorning = dRise - u;
  *pdEvening = dSet + u;
  // At 150 degrees west with time zone 0 and t at 0, noon is 22; a half day of 6 puts the set at
  // 28, wrapped to 4. Values below 0 stay as they are and are carried into the previous day by
  // timegm.
  if (dRise > 24) dRise -= 24;
  if (dSet > 24) dSet -= 24;
  *pdRise = dRise;
  *pdSet = dSet;
  return true;
}

bool CAstroInfo::bConvertHoursAndMinutesFromDouble(double dHours, U32 u32Year, U32 u32Month, U32 u32Day,
                                                   U32* pu32Hours, U32* pu32Minutes, U32* pu32Seconds) const {
  *pu32Hours = *pu32Minutes = *pu32Seconds = 0;
  // Converting a NaN, an infinity or a number beyond the range of int is undefined, so these are
  // refused first. The outputs are already zero, and a failure leaves them at 00:00:00.
  if (!std::isfinite(dHours) || std::fabs(dHours) > 1e6) return false;
  // The casts cut towards zero, so a negative value spreads its sign over the parts. -0.5 becomes
  // hour 0, minute -30, which timegm turns into 23:30 of the day before.
  const int nHour = static_cast<int>(dHours);
  const double dMin = (dHours - nHour) * 60.0;
  const int nMin = static_cast<int>(dMin);
  const int nSec = static_cast<int>((dMin - nMin) * 60.0);
  struct tm when {};
  when.tm_year = static_cast<int>(u32Year) - 1900;
  when.tm_mon = static_cast<int>(u32Month) - 1;
  when.tm_mday = static_cast<int>(u32Day);
  when.tm_hour = nHour;
  when.tm_min = nMin;
  when.tm_sec = nSec;
  // The parts are read as UTC, and localtime_r then moves them to the local zone of the process,
  // with daylight saving for that date. This comes on top of the time zone that bCalculateAlmanc
  // has already added.
  const time_t t = timegm(&when);
  if (t == static_cast<time_t>(-1)) return false;
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return false;
  *pu32Hours = static_cast<U32>(local.tm_hour);
  *pu32Minutes = static_cast<U32>(local.tm_min);
  *pu32Seconds = static_cast<U32>(local.tm_sec);
  return true;
}

bool CAstroInfo::bCalculateAlmanacToday(void) {
  double dRise = 0, dSet = 0, dMorning = 0, dEvening = 0;
  bCalculateAlmanc(m_u32Year, m_u32Month, m_u32Day, &dRise, &dSet, &dMorning, &dEvening);
  // Pairs each calculated hour with its output fields and its validity bit, so that one loop
  // converts all four and one failed conversion does not hold back the others.
  struct Value {
    double dHours;
    U32 *pH, *pM, *pS;
    U32 u32Flag;
  } values[] = {
      {dRise, &m_u32SunriseHours, &m_u32SunriseMinutes, &m_u32SunriseSeconds, ASTRO_VALID_SUNRISE},
      {dSet, &m_u32SunsetHours, &m_u32SunsetMinutes, &m_u32SunsetSeconds, ASTRO_VALID_SUNSET},
      {dMorning, &m_u32MorningTwilightHours, &m_u32MorningTwilightMinutes, &m_u32MorningTwilightSeconds,
       ASTRO_VALID_MORNING_TWILIGHT},
      {dEvening, &m_u32EveningTwilightHours, &m_u32EveningTwilightMinutes, &m_u32EveningTwilightSeconds,
       ASTRO_VALID_EVENING_TWILIGHT},
  };
  for (const Value& v : values) {
    if (bConvertHoursAndMinutesFromDouble(v.dHours, m_u32Year, m_u32Month, m_u32Day, v.pH, v.pM, v.pS)) {
      m_u32ValidityFlags |= v.u32Flag;
    }
  }
  vCalculateMoonPhase(s_dDayNumber(m_u32Year, m_u32Month, m_u32Day));
  m_u32MoonriseHours = m_u32MoonriseMinutes = m_u32MoonriseSeconds = 0;
  m_u32MoonsetHours = m_u32MoonsetMinutes = m_u32MoonsetSeconds = 0;
  return true;
}

bool CAstroInfo::bCalculateAlmanacTomorrow(void) {
  double dRise = 0, dSet = 0, dMorning = 0, dEvening = 0;
  // Relies on the date left by vSetTomorrowDate. The twilight hours come along with rise and set
  // but are not kept for tomorrow.
  bCalculateAlmanc(m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow, &dRise, &dSet, &dMorning, &dEvening);
  if (bConvertHoursAndMinutesFromDouble(dRise, m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow,
                                        &m_u32SunriseTomorrowHours, &m_u32SunriseTomorrowMinutes,
                                        &m_u32SunriseTomorrowSeconds)) {
    m_u32ValidityFlags |= ASTRO_VALID_SUNRISE_TOMORROW;
  }
  if (bConvertHoursAndMinutesFromDouble(dSet, m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow,
                                        &m_u32SunsetTomorrowHours, &m_u32SunsetTomorrowMinutes,
                                        &m_u32SunsetTomorrowSeconds)) {
    m_u32ValidityFlags |= ASTRO_VALID_SUNSET_TOMORROW;
  }
  return true;
}

void CAstroInfo::vCalculateMoonPhase(double dDays) {
  GTIME midnight = {};
  // When midnight cannot be formed, the phase, the illumination and the waxing flag are still
  // calculated; only the event dates and their validity bits are left out.
  const bool bMidnight = GTIME_bMakeDate(&midnight, static_cast<S32>(m_u32Year), static_cast<S32>(m_u32Month),
                                         static_cast<S32>(m_u32Day), TRUE) != FALSE;
  // The fraction of the cycle since new moon. fmod keeps the sign of its argument, so a date
  // before the epoch gives a negative fraction.
  double f = std::fmod((dDays - kMoonEpochDays) * kPerSynodicDay, 1.0);
  if (f < 0) f += 1.0;  // before the epoch: count from one cycle earlier
  // Moves the fraction to a scale with full moon in the middle: new moon is -1, first quarter
  // -0.5, full moon 0 and last quarter 0.5. At f = 0.25 the angle is -90 degrees and half the disc
  // is lit.
  const double p = 2.0 * f - 1.0;
  m_dMoonPhase = p;
  m_dMoonPhaseAngle = 180.0 * p;
  m_dMoonPercentIlluminated = 50.0 + 50.0 * std::cos(m_dMoonPhaseAngle * kPi / 180.0);
  // Full moon itself, at angle 0, already counts as waning.
  m_bMoonWaxing = m_dMoonPhaseAngle < 0;
  m_u32ValidityFlags |= ASTRO_VALID_WAXING;

  // The fraction is the part of a cycle still to run until the event: its place on the scale less
  // p, halved because the scale is two units long. New moon is taken at 1, the end of the present
  // cycle.
  struct Event {
    double dFraction;
    U32 *pY, *pM, *pD;
    U32 u32Flag;
  } events[] = {
      {(1.0 - p) / 2, &m_u32NextNewMoon_u32Year, &m_u32NextNewMoon_u32Month, &m_u32NextNewMoon_u32Day,
       ASTRO_VALID_NEW_MOON},
      {(-0.5 - p) / 2, &m_u32NextFirstQuarterMoon_u32Year, &m_u32NextFirstQuarterMoon_u32Month,
       &m_u32NextFirstQuarterMoon_u32Day, ASTRO_VALID_FIRST_QUARTER},
      {-p / 2, &m_u32NextFullMoon_u32Year, &m_u32NextFullMoon_u32Month, &m_u32NextFullMoon_u32Day,
       ASTRO_VALID_FULL_MOON},
      {(0.5 - p) / 2, &m_u32NextLastQuarterMoon_u32Year, &m_u32NextLastQuarterMoon_u32Month,
       &m_u32NextLastQuarterMoon_u32Day, ASTRO_VALID_LAST_QUARTER},
  };
  for (Event& e : events) {
    // A negative fraction means the event has passed in this cycle, so the next one is meant. With
    // p = 0.2, full moon gives -0.1 and becomes 0.9, while last quarter gives 0.15, about 4.4 days
    // ahead.
    if (e.dFraction < 0) e.dFraction += 1.0;
    if (!bMidnight) continue;
    // A fraction of at most one cycle is about 2.55 million seconds, well within int.
    const time_t t = midnight.tv_sec + static_cast<time_t>(static_cast<int>(e.dFraction * kSynodicSeconds));
    struct tm utc {};
    if (gmtime_r(&t, &utc) == nullptr) continue;
    *e.pY = static_cast<U32>(utc.tm_year + 1900);
    *e.pM = static_cast<U32>(utc.tm_mon + 1);
    *e.pD = static_cast<U32>(utc.tm_mday);
    m_u32ValidityFlags |= e.u32Flag;
  }

  // First sets one of the four phases between the main ones; exactly half lit counts as a
  // crescent. The date tests below then replace it on the day of a main phase.
  if (m_bMoonWaxing) {
    m_eQuadrum = m_dMoonPercentIlluminated > 50.0 ? AstroQuadrumWaxingGibbous : AstroQuadrumWaxingCrescent;
  } else {
    m_eQuadrum = m_dMoonPercentIlluminated > 50.0 ? AstroQuadrumWaningGibbous : AstroQuadrumWaningCrescent;
  }
  // Month and day are enough without the year, because each event lies at most one cycle, under 30
  // days, ahead. Dates still at zero match no real day.
  auto today = [this](U32 m, U32 d) { return m == m_u32Month && d == m_u32Day; };
  if (today(m_u32NextNewMoon_u32Month, m_u32NextNewMoon_u32Day)) {
    m_eQuadrum = AstroQuadrumNewMoon;
  } else if (today(m_u32NextFirstQuarterMoon_u32Month, m_u32NextFirstQuarterMoon_u32Day)) {
    m_eQuadrum = AstroQuadrumFirstQuarter;
  } else if (today(m_u32NextFullMoon_u32Month, m_u32NextFullMoon_u32Day)) {
    m_eQuadrum = AstroQuadrumFullMoon;
  } else if (today(m_u32NextLastQuarterMoon_u32Month, m_u32NextLastQuarterMoon_u32Day)) {
    m_eQuadrum = AstroQuadrumThirdQuarter;
  }
}

// Prints each value without looking at its validity bit, so a time or date that was never worked
// out shows as zeros.
void CAstroInfo::vPrint(void) const {
  std::printf("--------------------------------------------------\n");
  std::printf("Lat: %f, Lon: %f, TZ: %f\n", m_dLatitude, m_dLongitude, m_dTimezone);
  std::printf("Today: %u/%u/%u -- Tomorrow: %u/%u/%u\n", m_u32Year, m_u32Month, m_u32Day, m_u32YearTomorrow,
              m_u32MonthTomorrow, m_u32DayTomorrow);
  auto time = [](const char* pcLabel, U32 h, U32 m, U32 s) { std::printf("%s%02u:%02u:%02u\n", pcLabel, h, m, s); };
  time("Sunrise Today:    ", m_u32SunriseHours, m_u32SunriseMinutes, m_u32SunriseSeconds);
  time("Sunset Today:     ", m_u32SunsetHours, m_u32SunsetMinutes, m_u32SunsetSeconds);
  time("Sunrise Tomorrow: ", m_u32SunriseTomorrowHours, m_u32SunriseTomorrowMinutes, m_u32SunriseTomorrowSeconds);
  time("Sunset Tomorrow:  ", m_u32SunsetTomorrowHours, m_u32SunsetTomorrowMinutes, m_u32SunsetTomorrowSeconds);
  time("Morning Twilight: ", m_u32MorningTwilightHours, m_u32MorningTwilightMinutes, m_u32MorningTwilightSeconds);
  time("Evening Twilight: ", m_u32EveningTwilightHours, m_u32EveningTwilightMinutes, m_u32EveningTwilightSeconds);
  time("Moonrise:    ", m_u32MoonriseHours, m_u32MoonriseMinutes, m_u32MoonriseSeconds);
  time("Moonset:     ", m_u32MoonsetHours, m_u32MoonsetMinutes, m_u32MoonsetSeconds);
  auto date = [](const char* pcLabel, U32 y, U32 m, U32 d) { std::printf("%s%u/%u/%u\n", pcLabel, y, m, d); };
  date("New Moon:    ", m_u32NextNewMoon_u32Year, m_u32NextNewMoon_u32Month, m_u32NextNewMoon_u32Day);
  date("First Quarter: ", m_u32NextFirstQuarterMoon_u32Year, m_u32NextFirstQuarterMoon_u32Month,
       m_u32NextFirstQuarterMoon_u32Day);
  date("Full Moon:    ", m_u32NextFullMoon_u32Year, m_u32NextFullMoon_u32Month, m_u32NextFullMoon_u32Day);
  date("Last Quarter: ", m_u32NextLastQuarterMoon_u32Year, m_u32NextLastQuarterMoon_u32Month,
       m_u32NextLastQuarterMoon_u32Day);
  std::printf("Phase: %f, angle: %f, Percent: %f, wax: %d, quad: %d\n", m_dMoonPhase, m_dMoonPhaseAngle,
              m_dMoonPercentIlluminated, m_bMoonWaxing ? 1 : 0, static_cast<int>(m_eQuadrum));
}

// ---- The plain-function interface.

BOOLEAN ASTRO_bGetSunriseSunsetTimes(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                     double dTimeZone, S32* ps32RiseHour, S32* ps32RiseMinute, S32* ps32SetHour,
                                     S32* ps32SetMinute, S32* ps32TomorrowRiseHour, S32* ps32TomorrowRiseMinute) {
  // Recalculates on every call, even for an unchanged position. This makes it the call that moves
  // the shared almanac to another date, which the moon and tomorrow functions then read.
  CAstroInfo* p = s_pAlmanacFor(dLatitude, dLongitude);
  const bool bOk = p->bCalculateAlmanac(static_cast<U32>(s32Year), static_cast<U32>(s32Month),
                                        static_cast<U32>(s32Day), dTimeZone);
  *ps32RiseHour = static_cast<S32>(p->m_u32SunriseHours);
  *ps32RiseMinute = static_cast<S32>(p->m_u32SunriseMinutes);
  *ps32SetHour = static_cast<S32>(p->m_u32SunsetHours);
  *ps32SetMinute = static_cast<S32>(p->m_u32SunsetMinutes);
  *ps32TomorrowRiseHour = static_cast<S32>(p->m_u32SunriseTomorrowHours);
  *ps32TomorrowRiseMinute = static_cast<S32>(p->m_u32SunriseTomorrowMinutes);
  return bOk ? TRUE : FALSE;
}

BOOLEAN ASTRO_bGetMoonPhaseDates(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                 double dTimeZone, S32* ps32NewMonth, S32* ps32NewDay, S32* ps32FullMonth,
                                 S32* ps32FullDay, S32* ps32FirstMonth, S32* ps32FirstDay, S32* ps32ThirdMonth,
                                 S32* ps32ThirdDay) {
  // The results come from the shared almanac, so after ASTRO_bGetSunriseSunsetTimes they belong to
  // the date given there. The outputs called third are filled from the last quarter.
  const CAstroInfo* p = s_pCachedOrNew(dLatitude, dLongitude, s32Year, s32Month, s32Day, dTimeZone);
  *ps32NewMonth = static_cast<S32>(p->m_u32NextNewMoon_u32Month);
  *ps32NewDay = static_cast<S32>(p->m_u32NextNewMoon_u32Day);
  *ps32FullMonth = static_cast<S32>(p->m_u32NextFullMoon_u32Month);
  *ps32FullDay = static_cast<S32>(p->m_u32NextFullMoon_u32Day);
  *ps32FirstMonth = static_cast<S32>(p->m_u32NextFirstQuarterMoon_u32Month);
  *ps32FirstDay = static_cast<S32>(p->m_u32NextFirstQuarterMoon_u32Day);
  *ps32ThirdMonth = static_cast<S32>(p->m_u32NextLastQuarterMoon_u32Month);
  *ps32ThirdDay = static_cast<S32>(p->m_u32NextLastQuarterMoon_u32Day);
  return TRUE;
}

BOOLEAN ASTRO_bGetNextMoonPhase(double dLatitude, double dLongitude, S32 s32Year, S32 s32Month, S32 s32Day,
                                double dTimeZone, S32* ps32Phase, S32* ps32Month, S32* ps32Day) {
  const CAstroInfo* p = s_pCachedOrNew(dLatitude, dLongitude, s32Year, s32Month, s32Day, dTimeZone);
  // Each main phase is grouped with the stretch that follows it, and both lead to the next main
  // phase. On the day of full moon the answer is therefore the last quarter, not the full moon of
  // today. vCalculateMoonPhase yields one of these eight values, so the outputs get written.
  switch (p->m_eQuadrum) {
    case AstroQuadrumNewMoon:
    case AstroQuadrumWaxingCrescent:
      *ps32Phase = AstroQuadrumFirstQuarter;
      *ps32Month = static_cast<S32>(p->m_u32NextFirstQuarterMoon_u32Month);
      *ps32Day = static_cast<S32>(p->m_u32NextFirstQuarterMoon_u32Day);
      break;
    case AstroQuadrumFirstQuarter:
    case AstroQuadrumWaxingGibbous:
      *ps32Phase = AstroQuadrumFullMoon;
      *ps32Month = static_cast<S32>(p->m_u32NextFullMoon_u32Month);
      *ps32Day = static_cast<S32>(p->m_u32NextFullMoon_u32Day);
      break;
    case AstroQuadrumFullMoon:
    case AstroQuadrumWaningGibbous:
      *ps32Phase = AstroQuadrumThirdQuarter;
      *ps32Month = static_cast<S32>(p->m_u32NextLastQuarterMoon_u32Month);
      *ps32Day = static_cast<S32>(p->m_u32NextLastQuarterMoon_u32Day);
      break;
    case AstroQuadrumThirdQuarter:
    case AstroQuadrumWaningCrescent:
      *ps32Phase = AstroQuadrumNewMoon;
      *ps32Month = static_cast<S32>(p->m_u32NextNewMoon_u32Month);
      *ps32Day = static_cast<S32>(p->m_u32NextNewMoon_u32Day);
      break;
  }
  return TRUE;
}

BOOLEAN ASTRO_bGetDateTomorrow(S32* ps32Day, S32* ps32Month, S32* ps32Year) {
  // Unlike the moon functions this one has no position or date to build an almanac from. Without a
  // cached one it returns FALSE and leaves the outputs untouched.
  if (s_pAstroInfo == nullptr) return FALSE;
  *ps32Day = static_cast<S32>(s_pAstroInfo->m_u32DayTomorrow);
  *ps32Month = static_cast<S32>(s_pAstroInfo->m_u32MonthTomorrow);
  *ps32Year = static_cast<S32>(s_pAstroInfo->m_u32YearTomorrow);
  return TRUE;
}

// Null until a first calculation and after ASTRO_vForgetCachedAlmanac. The object stays owned
// here: callers must not delete it, nor keep the pointer across a forget or a sunrise request for
// another position.
const CAstroInfo* ASTRO_pGetCachedAlmanac(void) { return s_pAstroInfo; }

void ASTRO_vForgetCachedAlmanac(void) {
  delete s_pAstroInfo;
  // The null makes the next request build a new object; without it s_pAlmanacFor would read the
  // deleted one.
  s_pAstroInfo = nullptr;
}
