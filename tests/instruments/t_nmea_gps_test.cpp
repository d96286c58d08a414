// GPS sentences into the store: GGA's fix values and its republished last position, RMC's
// position, smoothed speed, held course and heading, date and time (UTC whatever TZ says) and
// the clock setting, the checks of the latitude and longitude fields, and the writer priority
// that lets a stronger source keep its items.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "instruments/utc_seconds.h"
#include "nmea_fixture.h"
#include "util/u_convert.h"

namespace {

std::vector<U32> g_clockSettings;
void RecordClock(U32 u32Seconds) { g_clockSettings.push_back(u32Seconds); }

class NmeaGps : public NmeaModule {
 protected:
  void SetUp() override {
    NmeaModule::SetUp();
    g_clockSettings.clear();
    T_NMEA_vSetClockSetter(RecordClock);
  }
  void TearDown() override { T_NMEA_vSetClockSetter(nullptr); }
  void gga(const std::string& fields) { parse("GPGGA," + fields + "*00"); }
  void rmc(const std::string& fields) { parse("GPRMC," + fields + "*00"); }
};

TEST_F(NmeaGps, GgaPublishesPositionAndFixValuesAtThePortsPriority) {
  gga("123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.5,0042");
  const double lat = 48 + 7.038 / 60, lon = 11 + 31.0 / 60;
  EXPECT_NEAR(f("ILTD"), lat, 1e-5);
  EXPECT_NEAR(f("ILND"), lon, 1e-5);
  POSITION pos{lat, lon};
  POINT mm{};
  nv_DegrToMeter(&pos, &mm);
  EXPECT_EQ(s32("ILAT"), mm.y);
  EXPECT_EQ(s32("ILON"), mm.x);
  EXPECT_EQ(s32("SLAT"), mm.y);
  EXPECT_EQ(u32("IPFI"), 2u);
  EXPECT_EQ(u32("ISAN"), 8u);
  EXPECT_FLOAT_EQ(f("IHDP"), 0.9f);
  EXPECT_NEAR(f("IALT"), dConvertToInternal(545.4, D_DEPTH, U_METRES), 1e-3);
  EXPECT_FLOAT_EQ(f("IDGA"), 1.5f);
  EXPECT_EQ(u32("IDGS"), 42u);
  EXPECT_TRUE(present("IMGV"));
  EXPECT_TRUE(present("IPOS"));
  DB_ATTRIBUTES a{};
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetch(FCID_ILAT, nullptr, &bValid, &a));
  EXPECT_TRUE(bValid);
  EXPECT_EQ(a.u32TimeOut, 4u);
  EXPECT_EQ(a.DataType, D_POSITION_LAT_MM);

  // A fresh stronger source keeps its items; the external port's write does not take.
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 1234, P_SELECTED_GPS_OVERRIDE);
  gga("123520,4808.000,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.5,0042");
  EXPECT_EQ(s32("ILAT"), 1234);
}

TEST_F(NmeaGps, GgaFixIndicatorRules) {
  // No position: the fix drops to 0 and the last known position is published again.
  gga("123519,4807.038,N,01131.000,E,1,00,0.9,545.4,M,46.9,M,,");
  EXPECT_EQ(u32("ISAN"), 12u);  // a fix with 0 satellites reads as 12
  EXPECT_EQ(u32("UGPS", 0), 1u);
  const S32 slat = s32("SLAT");
  H_DATABASE_bUpdateEverythingS32(FCID_ILAT, slat + 100, P_EXTERNAL_GPS, D_POSITION_LAT_MM, nullptr, 4);
  gga("123520,,,,,0,00,99.99,,,,,,");
  EXPECT_EQ(u32("IPFI"), 0u);
  EXPECT_EQ(port->u32PFI, 0u);
  EXPECT_EQ(s32("ILAT"), slat);
  // A change of the fix indicator writes UGPS; the same indicator does not.
  H_DATABASE_vDeleteEntry(FCID_UGPS);
  gga("123521,4807.038,N,01131.000,E,1,05,0.9,545.4,M,46.9,M,,");
  EXPECT_TRUE(present("UGPS"));
  H_DATABASE_vDeleteEntry(FCID_UGPS);
  gga("123522,4807.038,N,01131.000,E,1,05,0.9,545.4,M,46.9,M,,");
  EXPECT_FALSE(present("UGPS"));
  // A GGA taken without checksum has no "*": the station id reads 0.
  std::string noStar = "GPGGA,123523,4807.038,N,01131.000,E,1,05,0.9,545.4,M,46.9,M,2.0,0042";
  T_NMEA_vParseSentence(noStar.data(), port);
  EXPECT_EQ(u32("IDGS"), 0u);
}

TEST_F(NmeaGps, LatitudeAndLongitudeFieldsAreChecked) {
  struct Case {
    const char* pcFields;
    bool bTaken;
  };
  const std::vector<Case> cases = {
      {"4807.038,N,01131.000,E", true},     {"4807,N,01131,E", true},           {"4807.,S,01131.5,W", true},
      {"4807.0381234567,N,01131.0,E", true}, {"48x7.038,N,01131.000,E", false}, {"4860.000,N,01131.000,E", false},
      {"4807.038,N,1131.000,E", false},     {"4807.038,N,01131.0x0,E", false}, {" 4807.038,N,01131.000,E", false},
      {"4807.038,N,18060.000,E", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcFields);
    reset();
    gga("123518,5000.000,N,00100.000,E,1,05,0.9,545.4,M,46.9,M,,");
    gga(std::string("123519,") + c.pcFields + ",2,05,0.9,545.4,M,46.9,M,,");
    // A malformed field drops the whole sentence: the position stays and the fix indicator
    // is not cleared as for a sentence without position.
    EXPECT_EQ(f("ILTD") != 50.0f, c.bTaken);
    EXPECT_EQ(u32("IPFI"), c.bTaken ? 2u : 1u);
  }
  reset();
  gga("123519,4807.5,S,01131.5,W,1,05,0.9,545.4,M,46.9,M,,");
  EXPECT_NEAR(f("ILTD"), -(48 + 7.5 / 60), 1e-5);
  EXPECT_NEAR(f("ILND"), -(11 + 31.5 / 60), 1e-5);
  // Beyond 80 degrees the projection refuses the position: nothing is published.
  reset();
  gga("123519,8507.000,N,01131.000,E,1,05,0.9,545.4,M,46.9,M,,");
  EXPECT_FALSE(present("ILAT"));
  EXPECT_FALSE(present("ILTD"));
}

TEST_F(NmeaGps, RmcDateAndTimeAreUtcWhateverTheTimeZone) {
  setenv("TZ", "America/New_York", 1);
  tzset();
  rmc("235959.50,A,4807.038,N,01131.000,E,000.0,,310126,003.1,W");
  const U32 expected = UtcSeconds(2026, 1, 31, 23, 59, 59);
  EXPECT_EQ(u32("IDTM"), expected);
  EXPECT_EQ(u32("ITME"), expected);
  EXPECT_EQ(u32("STDB"), 1213461000u);
  unsetenv("TZ");
  tzset();
  // A status other than "A" writes nothing.
  reset();
  rmc("235959,V,4807.038,N,01131.000,E,000.0,,310126,,");
  EXPECT_FALSE(present("ILAT"));
  EXPECT_FALSE(present("IDTM"));
  EXPECT_TRUE(present("CGPS"));  // the detection is told all the same
}

// The clock is set once per fix acquisition: from the first valid date, not again while the
// fix holds (dates that jump back and forth, an hour later), and again after the fix was lost
// (RMC status "V", a GGA without position, the port started afresh).
TEST_F(NmeaGps, TheClockIsSetOncePerFixAcquisition) {
  rmc("120000,A,4807.038,N,01131.000,E,000.0,,140526,,");
  for (int i = 0; i < 10; ++i) rmc(i % 2 ? "120001,A,4807.038,N,01131.000,E,000.0,,140526,," : "120001,A,4807.038,N,01131.000,E,000.0,,150627,,");
  rmc("130000,A,4807.038,N,01131.000,E,000.0,,140526,,");
  ASSERT_EQ(g_clockSettings.size(), 1u);
  EXPECT_EQ(g_clockSettings[0], UtcSeconds(2026, 5, 14, 12, 0, 0));
  rmc("130001,V,,,,,,,140526,,");
  rmc("130002,A,4807.038,N,01131.000,E,000.0,,140526,,");
  rmc("130003,A,4807.038,N,01131.000,E,000.0,,140526,,");
  ASSERT_EQ(g_clockSettings.size(), 2u);
  EXPECT_EQ(g_clockSettings[1], UtcSeconds(2026, 5, 14, 13, 0, 2));
  std::string gga = "GPGGA,130004,,,,,0,00,,,M,,M,,";
  parse(gga);
  rmc("130005,A,4807.038,N,01131.000,E,000.0,,140526,,");
  ASSERT_EQ(g_clockSettings.size(), 3u);
  T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  rmc("130006,A,4807.038,N,01131.000,E,000.0,,140526,,");
  EXPECT_EQ(g_clockSettings.size(), 4u);
}

TEST_F(NmeaGps, SpeedIsAveragedOverTenSamplesAndTheCurrentSourcePublishesEverySecond) {
  const float v = static_cast<float>(dConvertToInternal(10.0, D_SPEED, U_KNOTS));
  std::vector<float> published;
  for (int i = 0; i < 10; ++i) {
    char ac[96];
    std::snprintf(ac, sizeof ac, "1200%02d,A,4807.%03d,N,01131.000,E,010.0,090.0,140526,,", i, 100 + i);
    H_DATABASE_vDeleteEntry(FCID_ISOG);
    rmc(ac);
    published.push_back(present("ISOG") ? f("ISOG") : -1.0f);
  }
  // The first RMC is published (no current source yet); from then on CGPS names the external
  // port and every odd count of samples is skipped.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    if (i == 0 || i % 2 == 1) {
      EXPECT_NEAR(published[i], v * (i + 1) / 10.0f, 1e-4);
    } else {
      EXPECT_FLOAT_EQ(published[i], -1.0f);
    }
  }
  EXPECT_FLOAT_EQ(f("IHDG"), 90.0f);
}

TEST_F(NmeaGps, AtRestTheSpeedIsZeroAndCourseAndHeadingAreHeld) {
  rmc("120000,A,4807.100,N,01131.000,E,005.0,090.0,140526,,");
  EXPECT_FLOAT_EQ(f("IHDG"), 90.0f);
  // Same position, 0.05 m/s (about 0.097 knots), a noisy course.
  for (int i = 0; i < 12; ++i) rmc("120001,A,4807.100,N,01131.000,E,0.097,271.0,140526,,");
  // Every sample at the unchanged position is 0; once the first has left the ten, so is the
  // average.
  EXPECT_NEAR(f("ISOG"), 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(f("IHDG"), 90.0f);
}

TEST_F(NmeaGps, AnRmcWithoutCourseFromTheInternalReceiverAsksForComputedCourse) {
  NMEA_PORT_INFO internal = *port;
  internal.eSourceID = ID_INTERNAL_GPS;
  internal.GPSWritePriority = P_INTERNAL_GPS;
  std::string sentence = "GPRMC,120000,A,4807.100,N,01131.000,E,0.6,,140526,,*00";
  T_NMEA_vParseSentence(sentence.data(), &internal);
  EXPECT_TRUE(internal.bCalculateCOG);
  EXPECT_TRUE(H_DATABASE_bFetchBooleanOr(FCID_SCCG, FALSE));
  // The same from the external port does not.
  reset();
  rmc("120000,A,4807.100,N,01131.000,E,0.6,,140526,,");
  EXPECT_FALSE(port->bCalculateCOG);
  EXPECT_NEAR(f("ISOG"), dConvertToInternal(0.6, D_SPEED, U_KNOTS), 1e-5);
}

}  // namespace
