// Datum shifts: the tables, pass-through datums and the Molodensky shift of known points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "nav/u_datum.h"

TEST(Datum, TablesAsTranscribed) {
  EXPECT_EQ(GeodeticDatum[22].datum, DATUM_North_American_1927_Mean);
  EXPECT_EQ(GeodeticDatum[22].ellipsoid, _CLARKE_1866);
  EXPECT_EQ(GeodeticDatum[22].deltas.df, -0.37264639);
  EXPECT_EQ(GeodeticDatum[22].deltas.dy, 160);
  EXPECT_EQ(GeodeticDatum[30].datum, NO_MORE_DATUMS);
  EXPECT_EQ(ellipsoid[_INTERNATIONAL].spec.EquatorialRadius, 6378388);
  EXPECT_EQ(ellipsoid[_WGS_84].spec.eccentricitySquared, 0.00669437999013);
  EXPECT_EQ(ellipsoid[27].Id, _NO_MORE_ELLIPSOIDS);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(ellipsoid[i].Id, i);  // indexed by id
}

TEST(Datum, PassThroughDatumsCopyBitForBit) {
  const double lat = 12.345678901234567, lon = -179.99999999999997;
  for (int d : {0, 63, 89, 111}) {
    double outLat = 0, outLon = 0;
    WGS84_2_Datum(lat, lon, &outLat, &outLon, static_cast<DATUM_PLANE>(d));
    EXPECT_EQ(std::memcmp(&outLat, &lat, sizeof lat), 0) << d;
    EXPECT_EQ(std::memcmp(&outLon, &lon, sizeof lon), 0) << d;
    Datum_2_WGS84(static_cast<DATUM_PLANE>(d), lat, lon, &outLat, &outLon);
    EXPECT_EQ(outLat, lat) << d;
    EXPECT_EQ(outLon, lon) << d;
  }
}

TEST(Datum, DatumsWithoutParametersShiftByZero) {
  for (int d : {30, 31, 62, 64, 123, 124, 500}) {
    double lat = 0, lon = 0;
    WGS84_2_Datum(51.5, 180.0, &lat, &lon, static_cast<DATUM_PLANE>(d));
    EXPECT_NEAR(lat, 51.5, 1e-12) << d;
    EXPECT_NEAR(lon, 180.0, 1e-12) << d;  // normalised into (-180, 180]
    WGS84_2_Datum(51.5, -180.0, &lat, &lon, static_cast<DATUM_PLANE>(d));
    EXPECT_NEAR(lon, 180.0, 1e-12) << d;
  }
}

TEST(Datum, KnownShifts) {
  // North American 1927 (mean) at 40 N 100 W: about 1 m south and 36 m east.
  double lat = 0, lon = 0;
  WGS84_2_Datum(40.0, -100.0, &lat, &lon, DATUM_North_American_1927_Mean);
  EXPECT_NEAR(lat, 39.9999905, 5e-7);
  EXPECT_NEAR(lon, -99.9995824, 5e-7);
  double backLat = 0, backLon = 0;
  Datum_2_WGS84(DATUM_North_American_1927_Mean, lat, lon, &backLat, &backLon);
  // A few millimetres: the deltas are evaluated at slightly different points.
  EXPECT_NEAR(backLat, 40.0, 1e-7);
  EXPECT_NEAR(backLon, -100.0, 1e-7);

  // Ordnance Survey 1936 near Greenwich: OSGB36 coordinates lie roughly 60 m south and
  // 110 m east of the WGS 84 ones there (three-parameter shift, some metres of error).
  WGS84_2_Datum(51.4778, 0.0, &lat, &lon, DATUM_Ordnance_Survey_of_Great_Britain_36);
  double dNorth = (lat - 51.4778) * 111200.0;
  double dEast = lon * 111200.0 * std::cos(51.4778 * M_PI / 180);
  EXPECT_NEAR(dNorth, -60, 20);
  EXPECT_NEAR(dEast, 110, 20);
}

TEST(Datum, LongitudeWrapsAcross180) {
  // Old Hawaiian's dy = -285 m moves longitudes near 180 east when shifting back to
  // WGS 84: pushed past 180 the longitude comes back negative, near -180.
  double lat = 0, lon = 0;
  Datum_2_WGS84(DATUM_Old_Hawaiian_Mean, 35.0, 179.9999, &lat, &lon);
  EXPECT_LT(lon, -179.99);
  EXPECT_GT(lon, -180.0);
  WGS84_2_Datum(35.0, 179.9999, &lat, &lon, DATUM_Old_Hawaiian_Mean);
  EXPECT_GT(lon, 179.99);
  EXPECT_LT(lon, 179.9999);
}
