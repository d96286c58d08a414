// Almanac: sunrise, sunset and the moon's phases for a table of dates and places, compared
// with an independent computation written here (the NOAA solar position with the time of
// each event iterated, and the true lunar phases with their main periodic terms). The
// almanac evaluates the sun once at 0 h and counts the moon from a mean epoch half a day
// early, so the two agree within a few minutes (about 1.5 found over 45 years) and within
// a day or two. Runs with TZ=UTC.
#include "chart/astro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double d) { return d * kPi / 180.0; }
double Deg(double r) { return r * 180.0 / kPi; }

void UseUtc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

double JulianDay(int y, int m, int d) {
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  return static_cast<double>(timegm(&t)) / 86400.0 + 2440587.5;
}

// NOAA solar position at Julian day jd: declination (degrees) and equation of time (minutes).
void Sun(double jd, double* pdDecl, double* pdEot) {
  const double T = (jd - 2451545.0) / 36525.0;
  const double L0 = std::fmod(280.46646 + T * (36000.76983 + 0.0003032 * T), 360.0);
  const double M = 357.52911 + T * (35999.05029 - 0.0001537 * T);
  const double e = 0.016708634 - T * (0.000042037 + 0.0000001267 * T);
  const double C = std::sin(Rad(M)) * (1.914602 - T * (0.004817 + 0.000014 * T)) +
                   std::sin(Rad(2 * M)) * (0.019993 - 0.000101 * T) + std::sin(Rad(3 * M)) * 0.000289;
  const double lambda = L0 + C - 0.00569 - 0.00478 * std::sin(Rad(125.04 - 1934.136 * T));
  const double eps0 = 23.0 + (26.0 + (21.448 - T * (46.815 + T * (0.00059 - T * 0.001813))) / 60.0) / 60.0;
  const double eps = eps0 + 0.00256 * std::cos(Rad(125.04 - 1934.136 * T));
  *pdDecl = Deg(std::asin(std::sin(Rad(eps)) * std::sin(Rad(lambda))));
  const double y = std::tan(Rad(eps / 2)) * std::tan(Rad(eps / 2));
  *pdEot = 4.0 * Deg(y * std::sin(2 * Rad(L0)) - 2 * e * std::sin(Rad(M)) +
                     4 * e * y * std::sin(Rad(M)) * std::cos(2 * Rad(L0)) -
                     0.5 * y * y * std::sin(4 * Rad(L0)) - 1.25 * e * e * std::sin(2 * Rad(M)));
}

// Minutes of universal time of sunrise (bRise) or sunset on the date; the sun's position is
// taken again at the event until it settles.
double SunEvent(double lat, double lon, int y, int m, int d, bool bRise) {
  const double jd0 = JulianDay(y, m, d);
  double minutes = 720.0 - 4.0 * lon;
  for (int i = 0; i < 5; ++i) {
    double decl = 0, eot = 0;
    Sun(jd0 + minutes / 1440.0, &decl, &eot);
    const double cosH = (std::cos(Rad(90.833)) - std::sin(Rad(lat)) * std::sin(Rad(decl))) /
                        (std::cos(Rad(lat)) * std::cos(Rad(decl)));
    const double H = Deg(std::acos(cosH));
    minutes = 720.0 - 4.0 * lon - eot + (bRise ? -4.0 * H : 4.0 * H);
  }
  return minutes;
}

// Minutes apart on the 24-hour dial.
double DialDiff(double a, double b) {
  double diff = std::fmod(std::fabs(a - b), 1440.0);
  return diff > 720.0 ? 1440.0 - diff : diff;
}

// True lunar phase (Meeus): the Julian day of phase q (0 new, 0.25 first quarter, 0.5 full,
// 0.75 last quarter) of lunation k, with the main periodic terms.
double TruePhase(double k, double q) {
  k += q;
  const double T = k / 1236.85;
  double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * T * T;
  const double E = 1 - 0.002516 * T;
  const double M = Rad(2.5534 + 29.1053567 * k);
  const double Mp = Rad(201.5643 + 385.81693528 * k);
  const double F = Rad(160.7108 + 390.67050284 * k);
  if (q == 0.0 || q == 0.5) {
    const bool bNew = q == 0.0;
    jde += (bNew ? -0.40720 : -0.40614) * std::sin(Mp) + (bNew ? 0.17241 : 0.17302) * E * std::sin(M) +
           (bNew ? 0.01608 : 0.01614) * std::sin(2 * Mp) + (bNew ? 0.01039 : 0.01043) * std::sin(2 * F) +
           (bNew ? 0.00739 : 0.00734) * E * std::sin(Mp - M) - (bNew ? 0.00514 : 0.00515) * E * std::sin(Mp + M);
  } else {
    jde += -0.62801 * std::sin(Mp) + 0.17172 * E * std::sin(M) - 0.01183 * E * std::sin(Mp + M) +
           0.00862 * std::sin(2 * Mp) + 0.00804 * std::sin(2 * F);
    const double W = 0.00306 - 0.00038 * E * std::cos(M) + 0.00026 * std::cos(Mp);
    jde += q == 0.25 ? W : -W;
  }
  return jde;
}

// Days between the date and the nearest true phase q.
double DaysToNearestPhase(int y, int m, int d, double q) {
  const double jd = JulianDay(y, m, d) + 0.5;  // the middle of the date
  const double k = std::floor((jd - 2451550.09766) / 29.530588861);
  double best = 1e9;
  for (double dk = -2; dk <= 2; ++dk) best = std::fmin(best, std::fabs(TruePhase(k + dk, q) - jd));
  return best;
}

struct Place {
  const char* name;
  double lat, lon;
};
const Place kPlaces[] = {
    {"Minneapolis", 44.98, -93.27}, {"Key West", 24.55, -81.78}, {"Sydney", -33.87, 151.21},
    {"London", 51.51, -0.13},       {"Quito", -0.18, -78.47},    {"Anchorage", 61.22, -149.90},
};
struct Date {
  int y, m, d;
};
const Date kDates[] = {{1999, 12, 20}, {2000, 3, 20}, {2013, 6, 21}, {2020, 9, 22},
                       {2024, 2, 29},  {2026, 12, 15}, {2031, 8, 1}};

TEST(Almanac, SunriseAndSunsetAgreeWithAnIndependentComputation) {
  UseUtc();
  for (const Place& p : kPlaces) {
    for (const Date& dt : kDates) {
      S32 rh = -1, rm = -1, sh = -1, sm = -1, th = -1, tm = -1;
      ASSERT_TRUE(ASTRO_bGetSunriseSunsetTimes(p.lat, p.lon, dt.y, dt.m, dt.d, 0, &rh, &rm, &sh, &sm, &th, &tm));
      // Anchorage in June is near the edge of the midnight sun, where both methods bend.
      const double tol = std::fabs(p.lat) > 60 ? 12.0 : 6.0;
      const auto where = ::testing::Message() << p.name << " " << dt.y << "-" << dt.m << "-" << dt.d;
      EXPECT_LE(DialDiff(rh * 60 + rm, SunEvent(p.lat, p.lon, dt.y, dt.m, dt.d, true)), tol) << where << " rise";
      EXPECT_LE(DialDiff(sh * 60 + sm, SunEvent(p.lat, p.lon, dt.y, dt.m, dt.d, false)), tol) << where << " set";
      const CAstroInfo* a = ASTRO_pGetCachedAlmanac();
      EXPECT_LE(DialDiff(th * 60 + tm, SunEvent(p.lat, p.lon, a->m_u32YearTomorrow, a->m_u32MonthTomorrow,
                                                a->m_u32DayTomorrow, true)),
                tol)
          << where << " tomorrow's rise";
      EXPECT_EQ(a->m_u32MoonriseHours + a->m_u32MoonriseMinutes + a->m_u32MoonsetHours + a->m_u32MoonsetMinutes, 0u);
    }
  }
}

TEST(Almanac, MoonPhasesFallWithinADayOfTheTrueOnes) {
  UseUtc();
  for (const Date& dt : kDates) {
    for (int offset = 0; offset < 30; offset += 3) {
      struct tm t {};
      t.tm_year = dt.y - 1900;
      t.tm_mon = dt.m - 1;
      t.tm_mday = dt.d + offset;
      timegm(&t);
      S32 r[6];
      ASTRO_bGetSunriseSunsetTimes(10.0, 20.0, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0, &r[0], &r[1], &r[2],
                                   &r[3], &r[4], &r[5]);
      const CAstroInfo* a = ASTRO_pGetCachedAlmanac();
      ASSERT_GE(a->m_dMoonPhase, -1.0);
      ASSERT_LT(a->m_dMoonPhase, 1.0);
      struct {
        U32 y, m, d;
        double q;
      } events[] = {
          {a->m_u32NextNewMoon_u32Year, a->m_u32NextNewMoon_u32Month, a->m_u32NextNewMoon_u32Day, 0.0},
          {a->m_u32NextFirstQuarterMoon_u32Year, a->m_u32NextFirstQuarterMoon_u32Month,
           a->m_u32NextFirstQuarterMoon_u32Day, 0.25},
          {a->m_u32NextFullMoon_u32Year, a->m_u32NextFullMoon_u32Month, a->m_u32NextFullMoon_u32Day, 0.5},
          {a->m_u32NextLastQuarterMoon_u32Year, a->m_u32NextLastQuarterMoon_u32Month,
           a->m_u32NextLastQuarterMoon_u32Day, 0.75},
      };
      for (const auto& e : events) {
        // From the middle of the date: new and full moons fall on the date or a neighbour;
        // the quarters, whose periodic terms are larger, up to two dates away.
        const double tol = e.q == 0.0 || e.q == 0.5 ? 1.6 : 1.75;
        EXPECT_LE(DaysToNearestPhase(static_cast<int>(e.y), static_cast<int>(e.m), static_cast<int>(e.d), e.q), tol)
            << t.tm_year + 1900 << "-" << t.tm_mon + 1 << "-" << t.tm_mday << " phase " << e.q << " on " << e.y
            << "-" << e.m << "-" << e.d;
      }
    }
  }
}

TEST(Almanac, DayNumberNextDayAndTheQuadrumOfPhaseDays) {
  UseUtc();
  struct Case {
    Date today, tomorrow;
  } cases[] = {
      {{2100, 2, 28}, {2100, 3, 1}}, {{2024, 2, 28}, {2024, 2, 29}}, {{2000, 2, 28}, {2000, 2, 29}},
      {{2023, 12, 31}, {2024, 1, 1}}, {{2023, 4, 30}, {2023, 5, 1}},  {{2023, 2, 29 - 1}, {2023, 3, 1}},
  };
  for (const Case& c : cases) {
    CAstroInfo a(45.0, -90.0);
    a.bCalculateAlmanac(c.today.y, c.today.m, c.today.d, 0);
    EXPECT_EQ(a.m_u32YearTomorrow * 10000 + a.m_u32MonthTomorrow * 100 + a.m_u32DayTomorrow,
              static_cast<U32>(c.tomorrow.y * 10000 + c.tomorrow.m * 100 + c.tomorrow.d))
        << c.today.y << "-" << c.today.m << "-" << c.today.d;
    EXPECT_EQ(a.m_u32ValidityFlags & 0x7F, 0x7Fu);
  }

  // 1 January 2000 is day 0: the phase there is the epoch's, 5.1 days before a new moon.
  CAstroInfo epoch(0, 0);
  epoch.bCalculateAlmanac(2000, 1, 1, 0);
  EXPECT_NEAR(epoch.m_dMoonPhase, 2 * (1 - 5.09766 / 29.530588861) - 1, 1e-9);
  EXPECT_EQ(epoch.m_u32NextNewMoon_u32Day, 6u);
  EXPECT_TRUE(epoch.m_bMoonWaxing == false);

  // On a date its next full moon falls on, the quadrum says full moon, whatever the
  // phase at 0 h; on the day after, the next full moon is a month away.
  CAstroInfo full(0, 0);
  full.bCalculateAlmanac(2000, 1, 1, 0);
  const U32 m = full.m_u32NextFullMoon_u32Month, d = full.m_u32NextFullMoon_u32Day;
  full.bCalculateAlmanac(2000, m, d, 0);
  EXPECT_EQ(full.m_eQuadrum, AstroQuadrumFullMoon);
  EXPECT_TRUE(full.m_bMoonWaxing);
  full.bCalculateAlmanac(2000, m, d + 1, 0);
  EXPECT_EQ(full.m_eQuadrum, AstroQuadrumWaningGibbous);
  EXPECT_GT(full.m_u32NextFullMoon_u32Month * 100 + full.m_u32NextFullMoon_u32Day, m * 100 + d + 20);
}

TEST(Almanac, DatesBeforeTheEpochKeepAPhaseInRange) {
  UseUtc();
  CAstroInfo a(0, 0);
  a.bCalculateAlmanac(1999, 12, 22, 0);  // full moon of 22 December 1999
  EXPECT_GE(a.m_dMoonPhase, -1.0);
  EXPECT_LT(a.m_dMoonPhase, 1.0);
  EXPECT_GE(a.m_dMoonPercentIlluminated, 90.0);
  EXPECT_EQ(a.m_u32NextNewMoon_u32Year * 10000 + a.m_u32NextNewMoon_u32Month * 100 + a.m_u32NextNewMoon_u32Day,
            20000106u);
}

TEST(Almanac, PolarDayAndNightGiveNoonCentredValuesNeverGarbage) {
  UseUtc();
  struct Case {
    double lat;
    int m;
    double halfDayH;
  } cases[] = {{78.2, 6, 12.0}, {78.2, 12, 0.0}, {-78.2, 12, 12.0}, {-78.2, 6, 0.0}};
  for (const Case& c : cases) {
    CAstroInfo a(c.lat, 15.0);
    a.bCalculateAlmanac(2024, c.m, 21, 0);
    const double rise = a.m_u32SunriseHours * 60 + a.m_u32SunriseMinutes;
    const double set = a.m_u32SunsetHours * 60 + a.m_u32SunsetMinutes;
    const double noon = 12 * 60 - 15.0 * 4;  // the sun crosses 15 degrees east about 11:00
    EXPECT_LE(DialDiff(rise, noon - c.halfDayH * 60), 20.0) << c.lat << " " << c.m;
    EXPECT_LE(DialDiff(set, noon + c.halfDayH * 60), 20.0) << c.lat << " " << c.m;
    EXPECT_NE(a.m_u32ValidityFlags & ASTRO_VALID_SUNRISE, 0u);
    EXPECT_LT(a.m_u32SunriseHours, 24u);
    EXPECT_LT(a.m_u32EveningTwilightHours, 24u);
  }
}

TEST(Almanac, TheCacheFollowsThePosition) {
  UseUtc();
  ASTRO_vForgetCachedAlmanac();  // what an earlier test of the process computed
  S32 r[6];
  S32 d = 0, m = 0, y = 0;
  EXPECT_FALSE(ASTRO_bGetDateTomorrow(&d, &m, &y)) << "nothing computed yet";
  S32 phase = 0, pm = 0, pd = 0;
  ASSERT_TRUE(ASTRO_bGetNextMoonPhase(45.0, -93.0, 2024, 1, 1, 0, &phase, &pm, &pd));
  const CAstroInfo* pFirst = ASTRO_pGetCachedAlmanac();
  ASTRO_bGetSunriseSunsetTimes(45.0, -93.0, 2024, 3, 1, 0, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
  EXPECT_EQ(ASTRO_pGetCachedAlmanac(), pFirst) << "same position: the instance is kept";
  ASSERT_TRUE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240302) << "and recomputed for the new date";
  // The phase functions read the cache as it stands, whatever they are asked.
  S32 a[8];
  ASTRO_bGetMoonPhaseDates(0, 0, 1990, 1, 1, 0, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7]);
  EXPECT_EQ(a[2] * 100 + a[3], static_cast<S32>(pFirst->m_u32NextFullMoon_u32Month * 100 +
                                                pFirst->m_u32NextFullMoon_u32Day));
  ASTRO_bGetSunriseSunsetTimes(45.0, -93.000000000001, 2024, 3, 1, 0, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
  EXPECT_EQ(ASTRO_pGetCachedAlmanac()->m_dLongitude, -93.000000000001) << "a new position replaces it";
}

}  // namespace
