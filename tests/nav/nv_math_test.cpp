// Projection, bearing, distance and the small navigation helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "nav/nv_math.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Independent spherical rhumb line (no latitude factor): bearing in degrees and distance
// in nautical miles at 60 nm per degree of arc.
void SphereRhumb(double lat1, double lon1, double lat2, double lon2, double *brg, double *nm) {
  // Latitudes go to radians here, while the longitude difference stays in degrees until the
  // formulas use it. Neither latitude may be a pole, where the tangent below becomes zero or runs
  // away.
  double p1 = lat1 * kPi / 180, p2 = lat2 * kPi / 180;
  double dl = lon2 - lon1;
  // Take the shorter way across the date line: from 179.5 to -179.5 the raw difference is -359,
  // which becomes 1 degree east.
  if (dl > 180) dl -= 360;
  if (dl < -180) dl += 360;
  // Difference of the stretched (Mercator) latitudes. On that scale a rhumb line is straight, so
  // the arc tangent of east over north gives its constant bearing.
  double dpsi = std::log(std::tan(kPi / 4 + p2 / 2) / std::tan(kPi / 4 + p1 / 2));
  double dphi = p2 - p1;
  // Scale from longitude difference to distance run east or west. Along one parallel both
  // differences are zero and the quotient would be 0/0, so the cosine of the latitude stands in.
  double q = std::fabs(dphi) > 1e-12 ? dphi / dpsi : std::cos(p1);
  *brg = std::fmod(std::atan2(dl * kPi / 180, dpsi) * 180 / kPi + 360, 360);
  *nm = std::sqrt(dphi * dphi + q * q * std::pow(dl * kPi / 180, 2)) * 180 / kPi * 60;
}

// The remainder lies between -180 and 180, so 359.9 and 0.1 differ by 0.2 and not by 359.8.
double BearingDiff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

}  // namespace

// Results are rounded to whole metres only at the end: 20038297 / 180 is about 111323.87, so one
// degree gives 111324, yet 180 degrees is not 180 times that figure. The mirrored cases pin the
// same size on both sides of zero.
TEST(NvProjection, KnownPoints) {
  struct Case {
    double lat, lon;
    S32 x, y;
  } cases[] = {
      {0, 0, 0, 0},
      {0, 180, 20038297, 0},  // the formula stays below the clamp
      {0, -180, -20038297, 0},
      {80, 0, 0, 15496980},
      {-80, 0, 0, -15496980},
      {0, 1, 111324, 0},
  };
  for (const auto &c : cases) {
    POSITION pos{c.lat, c.lon};
    // Starting at -1 shows that an expected 0 was really written by the call.
    POINT pt{-1, -1};
    EXPECT_EQ(nv_DegrToMeter(&pos, &pt), NV_OK) << c.lat << "," << c.lon;
    EXPECT_EQ(pt.x, c.x) << c.lat << "," << c.lon;
    EXPECT_EQ(pt.y, c.y) << c.lat << "," << c.lon;
  }
}

TEST(NvProjection, OutOfRangeInputs) {
  // Latitude is checked first. Its failure zeroes y and returns before x is touched, and 80 itself
  // is still accepted by the test above.
  POSITION pos{80.0001, 10};
  POINT pt{7, 7};
  EXPECT_EQ(nv_DegrToMeter(&pos, &pt), NV_ERR_LATITUDE);
  EXPECT_EQ(pt.y, 0);
  EXPECT_EQ(pt.x, 7);  // x untouched

  pos = {10, 180.5};
  pt = {7, 7};
  EXPECT_EQ(nv_DegrToMeter(&pos, &pt), NV_ERR_LONGITUDE);
  EXPECT_EQ(pt.x, 0);
  EXPECT_NE(pt.y, 0);  // y written before the longitude check

  // Comparisons with NaN are false, so a check that only asks whether the value is too large or
  // too small would let it through. It has to count as a bad latitude.
  pos = {NAN, 0};
  EXPECT_EQ(nv_DegrToMeter(&pos, &pt), NV_ERR_LATITUDE);

  // 80 degrees converts to metres but not back.
  POSITION back{5, 5};
  // This y is what 80 degrees projects to, and it lies beyond the inverse limit of 15,433,198. The
  // failed latitude is zeroed and the longitude keeps its 5.
  pt = {0, 15496980};
  EXPECT_EQ(nv_MeterToDegr(&pt, &back), NV_ERR_LATITUDE);
  EXPECT_EQ(back.lat, 0.0);
  EXPECT_EQ(back.lon, 5.0);

  // The latitude was left at 0 by the call before, so a positive value now proves it is written
  // before the longitude is refused.
  pt = {20038301, 1000};
  EXPECT_EQ(nv_MeterToDegr(&pt, &back), NV_ERR_LONGITUDE);
  EXPECT_EQ(back.lon, 0.0);
  EXPECT_GT(back.lat, 0.0);
}

TEST(NvProjection, RoundTripsUpToTheLimits) {
  // The inverse limit 15,433,198 lies just below 79.9 degrees.
  const double lats[] = {0, 0.5, -12.25, 45, -60, 79.89, -79.89};
  const double lons[] = {0, 179.99999, -179.99999, 7.5, -122.4};
  for (double lat : lats) {
    for (double lon : lons) {
      POSITION pos{lat, lon}, back{};
      POINT pt{};
      ASSERT_EQ(nv_DegrToMeter(&pos, &pt), NV_OK);
      ASSERT_EQ(nv_MeterToDegr(&pt, &back), NV_OK) << lat << "," << lon;
      // One metre is under 1e-5 degree everywhere below 80 degrees.
      EXPECT_NEAR(back.lat, lat, 1e-5) << lat << "," << lon;
      EXPECT_NEAR(back.lon, lon, 1e-5) << lat << "," << lon;
    }
  }
  // The limits themselves are valid input: only values beyond them are refused. The longitude
  // tolerance of 0.001 degree is about 111 m on the equator.
  POINT edge{-NV_MM_MAX_X, NV_MM_MAX_Y};
  POSITION pos{};
  EXPECT_EQ(nv_MeterToDegr(&edge, &pos), NV_OK);
  EXPECT_NEAR(pos.lat, 79.9, 0.001);
  EXPECT_NEAR(pos.lon, -180.0, 1e-3);
}

// Points are in projected metres and the bearing follows the shorter way round. From x -20000000
// to 20000000 is 40000000 m eastwards but, on a circle of 40076600 m, only 76600 m westwards,
// hence 270. Coinciding points give a warning and points out of range an error, both with bearing
// 0.
TEST(NvBearing, SpecialCases) {
  struct Case {
    POINT from, to;
    double bearing;
    U32 rc;
  } cases[] = {
      {{-20000000, 0}, {20000000, 0}, 270, NV_OK},  // west across the date line
      {{20000000, 0}, {-20000000, 0}, 90, NV_OK},
      {{5, 5}, {5, 5}, 0, NV_WARN_SAME_POINT},
      {{0, 100}, {1000, 100}, 90, NV_OK},
      {{0, 100}, {-1000, 100}, 270, NV_OK},
      {{0, 0}, {0, 1000}, 0, NV_OK},
      {{0, 0}, {0, -1000}, 180, NV_OK},
      {{0, 0}, {1000, 1000}, 45, NV_OK},
      {{0, 0}, {-1000, -1000}, 225, NV_OK},
      {{0, 0}, {-1000, 1000}, 315, NV_OK},
      {{0, 15433200}, {0, 0}, 0, NV_ERR_POSITION},
      {{0, 0}, {20038301, 0}, 0, NV_ERR_POSITION},
  };
  for (const auto &c : cases) {
    double b = -1;
    EXPECT_EQ(nv_RouteAngle(&c.from, &c.to, &b), c.rc) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(b, c.bearing, 1e-6) << c.to.x << "," << c.to.y;
  }
}

TEST(NvDistance, AgainstASphericalRhumbLine) {
  struct Case {
    double lat1, lon1, lat2, lon2;
  } cases[] = {
      {0, 0, 1, 0},          {0, 0, 0, 1},           {50, -5, 51, -4},
      {40, -70, 30, -20},    {-33.9, 18.4, -34.5, 115}, {10, 179.5, 11, -179.5},
      {60, 5, 60.2, 10},     {-45, 170, -44.9, 171},  {25, -80, 25.05, -79},
  };
  for (const auto &c : cases) {
    POSITION a{c.lat1, c.lon1}, b{c.lat2, c.lon2};
    double brg = 0, dist = 0, refBrg = 0, refDist = 0;
    // The bearing found here is passed on to the distance call, so an error in it would show in
    // both comparisons below.
    ASSERT_EQ(nv_GeoRouteAngle(&a, &b, &brg), NV_OK);
    ASSERT_EQ(nv_CalcDistance(&a, &b, brg, &dist), NV_OK);
    SphereRhumb(c.lat1, c.lon1, c.lat2, c.lon2, &refBrg, &refDist);
    // The unit's projection reduces latitudes slightly (factor k): a small, bounded
    // difference from the plain sphere.
    EXPECT_LT(BearingDiff(brg, refBrg), 0.6) << c.lat1 << "," << c.lon1;
    // One percent plus a small fixed part: for a 60 nm leg the allowance is 0.61 nm.
    EXPECT_NEAR(dist, refDist, refDist * 0.01 + 0.01) << c.lat1 << "," << c.lon1;
  }
  // Exact values of the two forms: a degree of latitude and a degree on the equator.
  POSITION a{0, 0}, n{1, 0}, e{0, 1};
  double d = 0;
  EXPECT_EQ(nv_CalcDistance(&a, &n, 0.0, &d), NV_OK);
  EXPECT_DOUBLE_EQ(d, 60.0);
  EXPECT_EQ(nv_CalcDistance(&a, &e, 90.0, &d), NV_OK);
  EXPECT_DOUBLE_EQ(d, 60.0);
}

// The bearing is passed by hand and only selects and feeds the formula; it need not fit the two
// points. Dividing by the cosine breaks down near east and west: at 88 degrees it would give 6 /
// cos 88, about 172 nm, where the departure form gives about 59.1.
TEST(NvDistance, FormChangesAtFiveDegreesOffEastWest) {
  POSITION a{10, 10}, b{10.1, 11};
  double dLat = 0, dDep = 0;
  // 84 degrees: latitude-difference form, 0.1 * 60 / cos 84.
  nv_CalcDistance(&a, &b, 84.0, &dLat);
  EXPECT_NEAR(dLat, 6.0 / std::cos(84.0 * kPi / 180), 1e-9);
  // 88 degrees: departure form, 60 / sin 88 * cos 10.05.
  nv_CalcDistance(&a, &b, 88.0, &dDep);
  // 10.05 is the mean of the two latitudes, at which a degree of longitude is measured.
  EXPECT_NEAR(dDep, 60.0 / std::sin(88.0 * kPi / 180) * std::cos(10.05 * kPi / 180), 1e-9);
}

TEST(NvDistance, RangeErrors) {
  // Either position may be the bad one, and the error code names the coordinate at fault. The
  // results start at 5 to show that a failure clears them.
  POSITION ok{0, 0}, badLat{81, 0}, badLon{0, 181};
  double d = 5;
  EXPECT_EQ(nv_CalcDistance(&badLat, &ok, 0, &d), NV_ERR_LATITUDE);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(nv_CalcDistance(&ok, &badLon, 0, &d), NV_ERR_LONGITUDE);
  EXPECT_EQ(nv_CalcDistance(&ok, &ok, 361, &d), NV_ERR_ANGLE);
  double b = 5;
  EXPECT_EQ(nv_GeoRouteAngle(&badLat, &ok, &b), NV_ERR_LATITUDE);
  EXPECT_EQ(b, 0.0);
}

TEST(NvPolar, PointAtBearingAndDistance) {
  POSITION start{30, -40};
  POINT origin{};
  ASSERT_EQ(nv_DegrToMeter(&start, &origin), NV_OK);
  POINT p{};
  // With no distance to go the bearing has no effect; one metre is left for rounding.
  EXPECT_EQ(nv_PolarToGeographic(origin, 0.0, 123.0, &p), NV_OK);
  EXPECT_NEAR(p.x, origin.x, 1);
  EXPECT_NEAR(p.y, origin.y, 1);

  // 60 nm due north is one degree of latitude; 360 behaves as 0.
  POINT n0{}, n360{};
  EXPECT_EQ(nv_PolarToGeographic(origin, 60.0, 0.0, &n0), NV_OK);
  EXPECT_EQ(nv_PolarToGeographic(origin, 60.0, 360.0, &n360), NV_OK);
  EXPECT_EQ(n0.x, n360.x);
  EXPECT_EQ(n0.y, n360.y);
  POSITION pos{};
  nv_MeterToDegr(&n0, &pos);
  EXPECT_NEAR(pos.lat, 31.0, 1e-5);
  EXPECT_NEAR(pos.lon, -40.0, 1e-5);

  // Going out along a bearing and measuring back gives the same bearing and distance.
  for (double brg : {10.0, 80.0, 100.0, 135.0, 200.0, 260.0, 280.0, 350.0}) {
    // The bearings used lie at least ten degrees off east and west, so measuring back stays in the
    // latitude-difference form of the distance.
    POINT q{};
    ASSERT_EQ(nv_PolarToGeographic(origin, 100.0, brg, &q), NV_OK);
    double back = 0, dist = 0;
    POSITION a{}, b{};
    nv_RouteAngle(&origin, &q, &back);
    nv_MeterToDegr(&origin, &a);
    nv_MeterToDegr(&q, &b);
    nv_CalcDistance(&a, &b, back, &dist);
    EXPECT_LT(BearingDiff(back, brg), 0.3) << brg;
    EXPECT_NEAR(dist, 100.0, 0.5) << brg;
  }

  // One point serves all five refused calls and is compared once at the end, so a write by any of
  // them would show. Unlike the projection calls, this one leaves its output alone on failure. The
  // distance limit sits just under 21600.5, where 360 * 60 is 21600.
  POINT untouched{1, 2};
  EXPECT_EQ(nv_PolarToGeographic(origin, 21600.5, 0, &untouched), NV_ERR_DISTANCE);
  EXPECT_EQ(nv_PolarToGeographic(origin, -1, 0, &untouched), NV_ERR_DISTANCE);
  EXPECT_EQ(nv_PolarToGeographic(origin, 1, 360.5, &untouched), NV_ERR_ANGLE);
  EXPECT_EQ(nv_PolarToGeographic(POINT{0, 15433200}, 1, 0, &untouched), NV_ERR_LATITUDE);
  EXPECT_EQ(nv_PolarToGeographic(POINT{20038301, 0}, 1, 0, &untouched), NV_ERR_LONGITUDE);
  EXPECT_EQ(untouched.x, 1);
  EXPECT_EQ(untouched.y, 2);
}

// The two ranges differ at their ends: the first runs from 0 up to but not including 360, the
// second from above -180 up to and including 180. So 190 becomes -170, while 180 stays as it is.
TEST(NvAngles, Normalisation) {
  struct Case {
    double in, round360, coangle;
  } cases[] = {
      {0, 0, 0},       {360, 0, 0},     {-10, 350, -10}, {370, 10, 10},
      {190, 190, -170}, {-190, 170, 170}, {720.5, 0.5, 0.5}, {180, 180, 180},
  };
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(nv_RoundTo360(c.in), c.round360) << c.in;
    EXPECT_DOUBLE_EQ(nv_Coangle(c.in), c.coangle) << c.in;
  }
  // Magnetic is true minus variation and true is magnetic plus variation, both brought back into
  // the circle: 10 - 20 = -10 gives 350, and 350 + 20 = 370 gives 10.
  EXPECT_DOUBLE_EQ(nv_MagHead(10, 20), 350);
  EXPECT_DOUBLE_EQ(nv_TrueHead(350, 20), 10);
}

TEST(NvHelpers, MiddlePositions) {
  // The plain mean of 170 and -170 is 0, on the far side of the globe. The middle must lie on the
  // short way, at 180.
  POSITION a{10, 170}, b{20, -170}, m{};
  EXPECT_EQ(nv_MiddlePosition(&a, &b, &m), NV_OK);
  EXPECT_DOUBLE_EQ(m.lat, 15);
  EXPECT_DOUBLE_EQ(m.lon, 180);
  a = {0, -10};
  b = {0, 30};
  EXPECT_EQ(nv_MiddlePosition(&a, &b, &m), NV_OK);
  EXPECT_DOUBLE_EQ(m.lon, 10);
  b = {81, 0};
  EXPECT_EQ(nv_MiddlePosition(&a, &b, &m), NV_ERR_LATITUDE);

  POINT p1{1000, 2000}, p2{3000, 6000}, mid{};
  EXPECT_EQ(nv_MiddleMMPosition(&p1, &p2, &mid), NV_OK);
  EXPECT_NEAR(mid.x, 2000, 1);
  EXPECT_NEAR(mid.y, 4000, 1);
}

TEST(NvHelpers, DegreesMinutesSeconds) {
  // Here each part of a western position carries the sign: -7, -15, -36 is -7.26 degrees. On the
  // way back the seconds come out as a fraction of the minutes, 15 + 36 / 60 = 15.6, and the
  // seconds field is 0.
  NV_DMS lat{45, 30, 0}, lon{-7, -15, -36};
  POINT pt{};
  ASSERT_EQ(nv_GeographicToMeters(&lat, &lon, &pt), NV_OK);
  NV_DMS outLat{}, outLon{};
  ASSERT_EQ(nv_MetersToGeographic(&pt, &outLat, &outLon), NV_OK);
  EXPECT_EQ(outLat.dDegrees, 45);
  EXPECT_NEAR(outLat.dMinutes, 30, 1e-3);
  EXPECT_EQ(outLon.dDegrees, -7);
  EXPECT_NEAR(outLon.dMinutes, -15.6, 1e-3);
  EXPECT_EQ(outLon.dSeconds, 0);

  // Minutes must stay below 60. The same bad value is passed in both places, and the code returned
  // tells which argument was refused.
  NV_DMS badMin{1, 60, 0}, ok{1, 0, 0};
  EXPECT_EQ(nv_GeographicToMeters(&badMin, &ok, &pt), NV_ERR_LATITUDE);
  EXPECT_EQ(nv_GeographicToMeters(&ok, &badMin, &pt), NV_ERR_LONGITUDE);

  struct Sess {
    S32 d, m, s;
    double value;
    U32 rc;
  } sess[] = {
      {10, 30, 0, 10.5, NV_OK},   {-10, 30, 36, -10.51, NV_OK}, {0, -30, 0, -0.5, NV_OK},
      {360, 0, 0, 360, NV_OK},    {360, 1, 0, 0, NV_ERR_ANGLE}, {10, 60, 0, 0, NV_ERR_ANGLE},
      {361, 0, 0, 0, NV_ERR_ANGLE},
  };
  // A minus on the degrees covers the whole value, so -10, 30, 36 is -(10 + 0.5 + 0.01). With zero
  // degrees the minutes carry it. 360 is accepted only without minutes or seconds, and refused
  // input gives 0.
  for (const auto &c : sess) {
    double v = -99;
    EXPECT_EQ(nv_SessToDecm(c.d, c.m, c.s, &v), c.rc) << c.d << " " << c.m << " " << c.s;
    EXPECT_NEAR(v, c.value, 1e-12) << c.d << " " << c.m << " " << c.s;
  }
}

TEST(NvHelpers, AllAround) {
  // The circle is 40076600 m round. Values from 0 up wrap to 0..40076599, but negative ones are
  // the full circle minus the remainder of their size, so -40076600 gives 40076600 and not 0.
  struct Case {
    S32 in, out;
  } cases[] = {
      {0, 0},
      {40076599, 40076599},
      {40076600, 0},
      {80153199, 40076599},
      {80153200, 0},
      {100000000, 100000000 % 40076600},
      {-1, 40076599},
      {-40076600, 40076600},
      {INT32_MIN, 40076600 - static_cast<S32>(2147483648LL % 40076600)},
  };
  // INT32_MIN has no positive counterpart in 32 bits, so its expected value is worked out in 64
  // bits: the remainder 23423848 leaves 16652752.
  for (const auto &c : cases) EXPECT_EQ(nv_AllAround(c.in), c.out) << c.in;
}

// Only the size of the speed counts: 1 nm at -3 takes 20 minutes. A long distance warns but still
// gives its time, and hours too many for the field stop at INT32_MAX.
TEST(NvHelpers, TimeToGo) {
  struct Case {
    double dist, speed;
    S32 h;
    int m, s;
    U32 rc;
  } cases[] = {
      {10, 4, 2, 30, 0, NV_OK},
      {1, 0.05, 0, 0, 0, NV_WARN_SPEED_LOW},
      {-1, 5, 0, 0, 0, NV_ERR_DISTANCE},
      {0, 5, 0, 0, 0, NV_OK},
      {1, -3, 0, 20, 0, NV_OK},
      {22000, 10, 2200, 0, 0, NV_WARN_DISTANCE_LONG},
      {1e12, 0.1, INT32_MAX, 0, 0, NV_WARN_DISTANCE_LONG},
  };
  for (const auto &c : cases) {
    NV_TIME_TO_GO t{9, 9, 9};
    EXPECT_EQ(nv_CalcTimeToGo(c.dist, c.speed, &t), c.rc) << c.dist;
    EXPECT_EQ(t.s32Hours, c.h) << c.dist;
    // Compared as total seconds, so 19:59 passes for 20:00 where rounding falls just short.
    EXPECT_NEAR(t.s8Minutes * 60 + t.s8Seconds, c.m * 60 + c.s, 1) << c.dist;
  }
}

TEST(NvHelpers, RangeBearingWithVariation) {
  POSITION a{50, -5}, b{51, -5};
  POINT pa{}, pb{};
  nv_DegrToMeter(&a, &pa);
  nv_DegrToMeter(&b, &pb);
  double range = 0, brg = 0;
  EXPECT_EQ(nv_CalcRngBrg(&pa, &pb, 10.0, &range, &brg), NV_OK);
  EXPECT_NEAR(range, 60.0, 0.01);
  // True bearing 0 less 10 of variation is -10, given as 350.
  EXPECT_NEAR(brg, 350.0, 1e-6);
  EXPECT_EQ(nv_CalcRngBrg(&pa, &pb, 361.0, &range, &brg), NV_ERR_ANGLE);
}

TEST(NvHelpers, SmallConversions) {
  S32 e = -1;
  // The exponent is the base-two logarithm rounded to the nearest whole number: 5 has 2.32 and
  // gives 2, 6 has 2.58 and gives 3. Zero and negative numbers give 0 and no error.
  for (auto [n, want] : {std::pair{0, 0}, {1, 0}, {3, 2}, {5, 2}, {6, 3}, {1024, 10}, {-8, 0}}) {
    EXPECT_EQ(nv_ExpOfTwo(n, &e), NV_OK);
    EXPECT_EQ(e, want) << n;
  }
  double f = -1;
  EXPECT_EQ(nv_DistCorrection(0, &f), NV_OK);
  EXPECT_DOUBLE_EQ(f, 1.0015);
  // Southern latitudes are accepted, and the factor shrinks towards the poles much as the cosine
  // does. 80 is still valid; beyond it the result is cleared.
  EXPECT_EQ(nv_DistCorrection(-59.6, &f), NV_OK);
  EXPECT_DOUBLE_EQ(f, 0.4972);
  EXPECT_EQ(nv_DistCorrection(80, &f), NV_OK);
  EXPECT_DOUBLE_EQ(f, 0.1707);
  EXPECT_EQ(nv_DistCorrection(80.5, &f), NV_ERR_LATITUDE);
  EXPECT_EQ(f, 0.0);

  // The second argument picks the direction: 1 turns feet into metres by dividing by 3.280839895,
  // which explains the odd last digits, and 0 turns metres into feet.
  EXPECT_DOUBLE_EQ(nv_FeetMeters(10, 1), 3.048000000012192);
  EXPECT_DOUBLE_EQ(nv_FeetMeters(1, 0), 3.280839895);
  EXPECT_DOUBLE_EQ(nv_LitersGallons(2, 0), 7.57002);

  double fuel = -1;
  // Ten hours at 20 * 0.19 = 3.8 an hour make 38.
  EXPECT_EQ(nv_DieselConsumption(100, 10, 20, &fuel), NV_OK);
  EXPECT_DOUBLE_EQ(fuel, 38);  // floor(0.5 + 20 * 0.19 * 100 / 10)
  EXPECT_EQ(nv_DieselConsumption(-1, 10, 20, &fuel), NV_ERR_DISTANCE);
  EXPECT_EQ(nv_DieselConsumption(100, 10, 0, &fuel), NV_ERR_RATE);
  EXPECT_EQ(nv_DieselConsumption(100, 0, 20, &fuel), NV_WARN_SPEED_LOW);
  EXPECT_EQ(fuel, 0.0);  // no infinite figure
  EXPECT_EQ(nv_DieselConsumption(22000, 10, 20, &fuel), NV_WARN_DISTANCE_LONG);
}

TEST(NvHelpers, CenteredSquare) {
  POINT centre{0, 0}, ll{}, ur{};
  // The distance is measured from the centre to each side, so 60 nm puts the corners one degree
  // away and the square is 120 nm across.
  EXPECT_EQ(nv_CenteredSquare(&centre, 60.0, &ll, &ur), NV_OK);
  POSITION a{}, b{};
  nv_MeterToDegr(&ll, &a);
  nv_MeterToDegr(&ur, &b);
  EXPECT_NEAR(a.lat, -1, 1e-5);
  EXPECT_NEAR(a.lon, -1, 1e-5);
  EXPECT_NEAR(b.lat, 1, 1e-5);
  EXPECT_NEAR(b.lon, 1, 1e-5);
  EXPECT_EQ(nv_CenteredSquare(&centre, 21601, &ll, &ur), NV_ERR_DISTANCE);
}

// The wind angle is counted from the bow, and the direction is the heading plus the truncated
// angle. In the last case 10 ahead and abeam combine with the boat's 5 to -63.43, cut towards zero
// to -63; 10 - 63 = -53 is given as 307.
TEST(NvHelpers, ApparentWind) {
  struct Case {
    double twa, tws, hdg, boat, speed, angle, dir;
  } cases[] = {
      {90, 0, 45, 5, 5, 0, 45},         // no wind: the boat's own
      {90.7, 10, 350, 0, 10, 90, 80},   // boat still: angle truncated
      {0, 10, 0, 5, 15, 0, 0},          // wind from ahead adds
      {90, 10, 0, 5, std::sqrt(125.0), 63, 63},  // atan 2 = 63.43, truncated
      {270, 10, 10, 5, std::sqrt(125.0), -63, 307},
  };
  for (const auto &c : cases) {
    double s = 0, a = 0, d = 0;
    EXPECT_EQ(nv_CalcAppWind(c.twa, c.tws, c.hdg, c.boat, &s, &a, &d), NV_OK);
    EXPECT_NEAR(s, c.speed, 1e-9) << c.twa;
    EXPECT_NEAR(a, c.angle, 1e-9) << c.twa;
    EXPECT_NEAR(d, c.dir, 1e-9) << c.twa;
  }
}
