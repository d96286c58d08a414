// Magnetic variation from WMM2015 against published test values and an independent
// evaluation of the same coefficient file.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "../../data/wmm2015.h"
#include "nav/u_geomag.h"

namespace {

// Seconds since 1970 of a decimal year, on the model's own year length.
U32 TimeOfYear(double dYear) {
  return static_cast<U32>(std::lround((dYear - 1970.0) / 3.168876464081849e-08));
}

}  // namespace

TEST(Geomag, CoefficientTableIsTheOriginalRelease) {
  // g(1,0) and its yearly change head the second column (Schmidt factor 1).
  EXPECT_EQ(wmm2015::c[0][1], -29438.5);
  EXPECT_EQ(wmm2015::cd[0][1], 10.7);
  EXPECT_EQ(wmm2015::kEpoch, 2015.0);
}

TEST(Geomag, PublishedTestValues) {
  // The model's published test values (declination rounded to 0.01 degree).
  struct Case {
    double year, alt, lat, lon, decl;
  } cases[] = {
      {2015.0, 0, 80, 0, -3.85},    {2015.0, 0, 0, 120, 0.57},    {2015.0, 0, -80, 240, 69.81},
      {2015.0, 100, 80, 0, -4.27},  {2015.0, 100, 0, 120, 0.56},  {2015.0, 100, -80, 240, 69.22},
      {2017.5, 0, 80, 0, -2.75},    {2017.5, 0, 0, 120, 0.32},    {2017.5, 0, -80, 240, 69.58},
      {2017.5, 100, 80, 0, -3.17},  {2017.5, 100, 0, 120, 0.32},  {2017.5, 100, -80, 240, 69.00},
  };
  for (const auto &c : cases) {
    EXPECT_NEAR(dMagneticVariation(c.alt, c.lat, c.lon, TimeOfYear(c.year)), c.decl, 0.0051)
        << c.year << " " << c.alt << " " << c.lat << " " << c.lon;
  }
}

TEST(Geomag, AgreesWithAnIndependentEvaluation) {
  // Values from a separate WMM implementation (geocentric conversion and
  // semi-normalised Legendre functions of its own) fed the same coefficient file.
  struct Case {
    U32 time;
    double lat, lon, decl;
  } cases[] = {
      {1451606400, 60.0, 5.0, 0.411808138927},       // 2016-01-01, North Sea
      {1500000000, 25.77, -80.13, -6.69374046444},   // 2017-07-14, off Miami
      {1546300800, -33.86, 151.21, 12.5869954853},   // 2019-01-01, Sydney
      {1420070400, 45.0, -65.0, -17.5595043205},     // 2015-01-01, Bay of Fundy
      {1555000000, 47.6, -122.4, 15.5486460951},     // 2019-04-11, Puget Sound
      {1480000000, -54.8, -68.3, 12.4595285350},     // 2016-11-24, Beagle Channel
      {1530000000, 64.1, -21.9, -13.5995605666},     // 2018-06-26, Reykjavik
      {1470000000, 35.0, 139.8, -7.16057930639},     // 2016-07-31, Tokyo Bay
  };
  for (const auto &c : cases) {
    EXPECT_NEAR(dMagneticVariation(0, c.lat, c.lon, c.time), c.decl, 1e-6)
        << c.lat << " " << c.lon;
  }
}

TEST(Geomag, TimeIsHeldInsideTheModelsFiveYears) {
  const double lat = 44.5, lon = -63.6;
  double at2015 = dMagneticVariation(0, lat, lon, TimeOfYear(2015.0));
  double at2020 = dMagneticVariation(0, lat, lon, TimeOfYear(2020.0));
  EXPECT_NE(at2015, at2020);
  // (2015.0 in whole seconds lies a fraction of a second past the epoch.)
  EXPECT_NEAR(dMagneticVariation(0, lat, lon, 0), at2015, 1e-8);  // clock not yet set
  EXPECT_NEAR(dMagneticVariation(0, lat, lon, TimeOfYear(2014.2)), at2015, 1e-8);
  EXPECT_DOUBLE_EQ(dMagneticVariation(0, lat, lon, TimeOfYear(2031.0)), at2020);
  EXPECT_DOUBLE_EQ(dMagneticVariation(0, lat, lon, 0xFFFFFFFFu), at2020);
}

TEST(Geomag, FiniteEverywhereIncludingThePoles) {
  for (double lat : {-90.0, -89.999, 0.0, 89.999, 90.0}) {
    for (double lon : {-180.0, 0.0, 77.0, 180.0}) {
      double d = dMagneticVariation(0, lat, lon, TimeOfYear(2016.0));
      EXPECT_TRUE(std::isfinite(d)) << lat << " " << lon;
      EXPECT_LE(std::fabs(d), 180.0) << lat << " " << lon;
    }
  }
}

TEST(Geomag, ConcurrentCallsDoNotDisturbEachOther) {
  // The navigation and NMEA tasks evaluate the model at the same time.
  const double places[4][2] = {{60, 5}, {-33.86, 151.21}, {25.77, -80.13}, {64.1, -21.9}};
  double expected[4];
  for (int i = 0; i < 4; ++i) expected[i] = dMagneticVariation(0, places[i][0], places[i][1], 1500000000);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < 2000; ++k) {
        if (dMagneticVariation(0, places[i][0], places[i][1], 1500000000) != expected[i]) ++mismatches;
      }
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}
