// GPS diagnostic view: the label limits from the label box's collision rule, the satellite
// list and its averages, the label placement, the fix-type and source texts, and the whole
// view with the satellites of a receiver's log against its reference picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/g_color.h"
#include "graphics/text_fixture.h"
#include "instruments/t_nmea_internal.h"
#include "lang_messages.h"
#include "nav/u_nav.h"
#include "ui/reference_picture.h"

namespace {

// Builds the store key of one satellite item, first character in the lowest byte: 'I', 'S', the
// group letter, then one digit. Index 0 gives '1', 9 gives 'A' and 19 gives 'K', so i has to stay
// within 0 to 19.
FOURCHARID SatelliteId(char cGroup, int i) {
  static const char s_acDigits[] = "123456789ABCDEFGHIJK";
  return static_cast<U32>('I') | (static_cast<U32>('S') << 8) | (static_cast<U32>(cGroup) << 16) |
         (static_cast<U32>(s_acDigits[i]) << 24);
}

// Packs a satellite into one U32: PRN in bits 0 to 7, elevation in 8 to 14, azimuth in 15 to 23,
// C/N0 in 24 to 30 and the used flag in bit 31. Nothing is masked, so a value too large for its
// field would spill into the next one; an azimuth of 359 still fits its nine bits.
U32 Satellite(U32 prn, U32 elevation, U32 azimuth, U32 cno, bool bUsed) {
  return prn | (elevation << 8) | (azimuth << 15) | (cno << 24) | (bUsed ? 0x80000000u : 0u);
}

class NmeaDiagnostic : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // Clears all 40 satellite items, because the layout reads them from the shared store and
    // leftovers of an earlier test would be counted.
    for (char g : {'A', 'B'}) {
      for (int i = 0; i < 20; ++i) H_DATABASE_vDeleteEntry(SatelliteId(g, i));
    }
  }
  static void sat(char cGroup, int i, U32 value, U32 timeout = 4) {
    H_DATABASE_bUpdateEverythingU32(SatelliteId(cGroup, i), value, P_NORMAL, D_UNKNOWN, nullptr, timeout);
  }
  static int layout(NMEA_SKY_SATELLITE* s, U32* pAvg, U32* pTop4) { return T_NMEA_nSkyChartLayout(s, pAvg, pTop4); }
};

// Anchor of a label on the label circle, as the view places it.
POINT LabelAnchor(S32 a) {
  // 512 * 64 is 32768, half of 1 << 16, so the shift rounds to the nearest integer; the * 41 / 20
  // that follows truncates.
  return {((U_NAV_nIntSin(a) + 512) * 64 >> 16) * 41 / 20, ((U_NAV_nIntCos(a) + 512) * 64 >> 16) * 41 / 20};
}
bool Collide(S32 a, S32 b) {
  const POINT pa = LabelAnchor(a), pb = LabelAnchor(b);
  // Labels overlap only when they are closer than 71 across and also closer than 26 down; being
  // clear on one axis is enough.
  return std::abs(pa.x - pb.x) < 71 && std::abs(pa.y - pb.y) < 26;
}

TEST_F(NmeaDiagnostic, LabelLimitsFollowTheCollisionRuleAndMatchTheGivenRows) {
  struct Row {
    U32 a, lower, upper;
  };
  // Limits wrap at 360, so the row for 0 runs from 327 up to 33. The range is narrowest at 90 and
  // 270, 12 degrees either way, where neighbouring labels differ mostly in height and need only
  // 26, not 71.
  for (const Row& r : {Row{0, 327, 33}, Row{45, 26, 60}, Row{90, 78, 102}, Row{135, 120, 154}, Row{180, 147, 213},
                       Row{225, 206, 240}, Row{270, 258, 282}, Row{315, 300, 334}}) {
    EXPECT_EQ(T_NMEA_u16LabelLowerLimit(r.a), r.lower) << r.a;
    EXPECT_EQ(T_NMEA_u16LabelUpperLimit(r.a), r.upper) << r.a;
  }
  // Every row: the limit is the first angle either way at which two labels no longer overlap.
  for (S32 a = 0; a < 360; ++a) {
    const S32 lower = T_NMEA_u16LabelLowerLimit(a), upper = T_NMEA_u16LabelUpperLimit(a);
    EXPECT_FALSE(Collide(a, lower)) << a;
    EXPECT_FALSE(Collide(a, upper)) << a;
    // Both walks step modulo 360 to cross north, and they end only on an exact match, so the
    // limits must lie within 0 to 359.
    for (S32 b = (lower + 1) % 360; b != a; b = (b + 1) % 360) EXPECT_TRUE(Collide(a, b)) << a << " " << b;
    for (S32 b = (a + 1) % 360; b != upper; b = (b + 1) % 360) EXPECT_TRUE(Collide(a, b)) << a << " " << b;
  }
}

TEST_F(NmeaDiagnostic, SatelliteListAndAverages) {
  NMEA_SKY_SATELLITE s[NMEA_SKY_SATELLITES] = {};
  // Starting from 99 proves that the layout itself writes both averages, even with no satellite to
  // list.
  U32 avg = 99, top4 = 99;
  EXPECT_EQ(layout(s, &avg, &top4), 0);
  EXPECT_EQ(avg, 0u);
  EXPECT_EQ(top4, 0u);
  // Three with C/N0: no top four; their rounded mean.
  sat('A', 0, Satellite(5, 10, 200, 40, true));
  sat('A', 1, Satellite(6, 20, 100, 41, false));
  sat('A', 2, Satellite(7, 30, 300, 44, true));
  ASSERT_EQ(layout(s, &avg, &top4), 3);
  EXPECT_EQ(top4, 0u);
  EXPECT_EQ(avg, 42u);  // 125 / 3 = 41.67
  // Stored with azimuths 200, 100 and 300, the satellites come back in the order 100, 200, 300.
  EXPECT_EQ(s[0].u8Prn, 6);  // by azimuth
  EXPECT_EQ(s[1].u8Prn, 5);
  EXPECT_EQ(s[2].u8Prn, 7);
  // 40, 41, 42, 45 and 30: the top four give 42. A GLONASS item with a PRN already listed
  // replaces that record, and both C/N0 count.
  sat('A', 2, Satellite(7, 30, 300, 42, true));
  sat('A', 3, Satellite(8, 90, 0, 45, true));
  sat('B', 0, Satellite(6, 0, 50, 30, true));
  sat('B', 1, 0);                                    // empty channel
  // Still listed as a satellite, but left out of the averages: five records are expected, and the
  // five C/N0 values behind the 198 do not include it.
  sat('B', 2, Satellite(9, 40, 10, 0, false));       // no C/N0
  sat('B', 3, Satellite(10, 40, 20, 50, true), 0);   // never stale
  H_DATABASE_vDeleteEntry(SatelliteId('B', 3));
  ASSERT_EQ(layout(s, &avg, &top4), 5);
  EXPECT_EQ(top4, 42u);
  EXPECT_EQ(avg, 40u);  // 198 / 5 = 39.6
  const NMEA_SKY_SATELLITE* p6 = nullptr;
  for (int i = 0; i < 5; ++i) {
    if (s[i].u8Prn == 6) p6 = &s[i];
  }
  ASSERT_NE(p6, nullptr);
  // Azimuth 50 and elevation 0 come from the B item; the replaced A item had 100 and 20.
  EXPECT_EQ(p6->s16Azimuth, 50);
  EXPECT_EQ(p6->u8Elevation, 0);
}

TEST_F(NmeaDiagnostic, MoreThanTwentySatellitesKeepTwenty) {
  for (int i = 0; i < 20; ++i) {
    // PRNs 1 to 20 and 65 to 84 do not overlap, so no record replaces another and all 40
    // satellites compete for the 20 places.
    sat('A', i, Satellite(1 + i, 45, 18 * i, 30, true));
    sat('B', i, Satellite(65 + i, 45, 18 * i + 9, 35, false));
  }
  NMEA_SKY_SATELLITE s[NMEA_SKY_SATELLITES] = {};
  U32 avg = 0, top4 = 0;
  EXPECT_EQ(layout(s, &avg, &top4), 20);
  // The mean covers all 40 satellites, not just the 20 kept, and 32.5 rounds up.
  EXPECT_EQ(avg, 33u);  // (20 x 30 + 20 x 35) / 40 = 32.5
  EXPECT_EQ(top4, 35u);
  for (int i = 1; i < 20; ++i) EXPECT_LE(s[i - 1].s16Azimuth, s[i].s16Azimuth);
}

TEST_F(NmeaDiagnostic, LabelsSpreadEvenlyForFewSatellitesAndMoveTowardTheirOwnOtherwise) {
  struct Case {
    std::vector<U32> azimuths;
    std::vector<U16> angles;
  };
  // Up to four satellites, the labels ignore the azimuths and divide the circle from 0: 360 / 4
  // gives steps of 90, 360 / 3 steps of 120. With five, a label stays at its own azimuth as long
  // as its neighbours leave room.
  for (const Case& c : {Case{{100, 110, 120, 130}, {0, 90, 180, 270}}, Case{{5, 6, 7}, {0, 120, 240}},
                        Case{{10, 80, 150, 220, 290}, {10, 80, 150, 220, 290}},
                        // Two satellites close together at the top: the labels hold each other off.
                        Case{{0, 5, 120, 200, 280}, {346, 18, 120, 200, 280}}}) {
    SCOPED_TRACE(c.azimuths.size());
    // SetUp runs once for the whole test, so each case clears the one before; otherwise the fourth
    // satellite of the first case would join the three of the second.
    for (int i = 0; i < 20; ++i) H_DATABASE_vDeleteEntry(SatelliteId('A', i));
    for (size_t i = 0; i < c.azimuths.size(); ++i) sat('A', static_cast<int>(i), Satellite(i + 1, 30, c.azimuths[i], 40, true));
    NMEA_SKY_SATELLITE s[NMEA_SKY_SATELLITES] = {};
    U32 avg = 0, top4 = 0;
    ASSERT_EQ(layout(s, &avg, &top4), static_cast<int>(c.azimuths.size()));
    std::vector<U16> angles;
    for (size_t i = 0; i < c.azimuths.size(); ++i) angles.push_back(s[i].u16Angle);
    EXPECT_EQ(angles, c.angles);
    for (size_t i = 0; i + 1 < angles.size() && c.azimuths.size() > 4; ++i) {
      EXPECT_FALSE(Collide(angles[i], angles[i + 1])) << angles[i] << " " << angles[i + 1];
    }
  }
}

TEST_F(NmeaDiagnostic, FixTypeAndSourceTexts) {
  struct Case {
    int nGsm, nPfi, nGpsc;  // -1: absent
    // The expected value is a text table, and the comparison below is of its address, not of the
    // words in it.
    const char* const* pExpected;
  };
  auto w = [](FOURCHARID id, int v) {
    // A negative value has to delete the item, since cast to U32 it would be stored as a large
    // number instead of being absent.
    if (v < 0) {
      H_DATABASE_vDeleteEntry(id);
    } else {
      H_DATABASE_bUpdateEverythingU32(id, static_cast<U32>(v), P_NORMAL, D_UNKNOWN, nullptr, 4);
    }
  };
  // IPFI decides first: 0 gives No_Fix and 2 gives Enhanced even when IGSM is 3. With IPFI at 1,
  // IGSM picks between 3D, 2D and Unknown, and when it is absent, GPSC at 5 gives Unknown and its
  // absence No_Fix.
  for (const Case& c : {Case{3, 1, -1, Fix_3D}, Case{2, 1, -1, Fix_2D}, Case{1, 1, -1, Unknown},
                        Case{3, 2, -1, Enhanced}, Case{3, 0, -1, No_Fix}, Case{-1, 1, 5, Unknown},
                        Case{-1, 1, -1, No_Fix}, Case{-1, 2, 0, Enhanced}}) {
    w(FCID_IGSM, c.nGsm);
    w(FCID_IPFI, c.nPfi);
    w(FCID_GPSC, c.nGpsc);
    EXPECT_EQ(T_NMEA_pFixType(), c.pExpected) << c.nGsm << " " << c.nPfi << " " << c.nGpsc;
  }
  EXPECT_EQ(T_NMEA_pGetGPSSourceText(7), Local_Internal_GPS_Receiver);
  EXPECT_EQ(T_NMEA_pGetGPSSourceText(14), Auto);
  EXPECT_EQ(T_NMEA_pGetGPSSourceText(12), Local_External_GPS_Receiver);
}

// The first fix of the receiver log gps-fix-1: its GSV satellites (those of its GSA used in
// the fix) and its GGA and RMC values, as the sentence handlers store them.
void StoreFirstFixOfLog() {
  std::ifstream in(std::string(UNIT_TEST_DATA) + "/nmea/gps-fix-1.log");
  std::string line;
  std::vector<int> used;
  int channel = 0;
  bool bGsvDone = false;
  while (std::getline(in, line) && !bGsvDone) {
    // The used PRNs must be known before the GSV lines are read, because the used flag is set as
    // each satellite is stored. Only the first GSA that names a satellite counts.
    if (line.rfind("$GPGSA", 0) == 0 && used.empty()) {
      std::istringstream f(line);
      std::string field;
      for (int i = 0; std::getline(f, field, ','); ++i) {
        if (i >= 3 && i <= 14 && !field.empty()) used.push_back(std::stoi(field));
      }
    }
    if (line.rfind("$GPGSV", 0) != 0) continue;
    const std::string body = line.substr(1, line.find('*') - 1);
    std::vector<std::string> fields;
    std::istringstream f(body);
    std::string field;
    while (std::getline(f, field, ',')) fields.push_back(field);
    // std::getline yields no field after a trailing comma, so an empty last field is added by
    // hand.
    if (body.back() == ',') fields.emplace_back();
    // Satellites follow in groups of four from field 4: PRN, elevation, azimuth and C/N0. An empty
    // or absent field reads as 0.
    for (size_t i = 4; i < fields.size(); i += 4) {
      auto num = [&](size_t k) { return k < fields.size() && !fields[k].empty() ? std::stoi(fields[k]) : 0; };
      const int prn = num(i);
      const bool bUsed = std::find(used.begin(), used.end(), prn) != used.end();
      H_DATABASE_bUpdateEverythingU32(SatelliteId('A', channel++),
                                      Satellite(prn, num(i + 1), num(i + 2), num(i + 3), bUsed), P_NORMAL, D_UNKNOWN,
                                      nullptr, DB_NEVER_STALE);
    }
    // The sentence count equals this sentence's own number, so the GSV group is complete.
    bGsvDone = fields[1] == fields[2];
  }
  auto f = [](FOURCHARID id, float v, DATA_TYPE t) {
    H_DATABASE_bUpdateEverythingFloat(id, v, P_NORMAL, t, nullptr, DB_NEVER_STALE);
  };
  auto u = [](FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  };
  u(FCID_IDTM, 1428956800);  // 2015-04-13 20:26:40 UTC
  u(FCID_SLTZ, 0);
  u(FCID_SDST, 0);
  u(FCID_SITF, 4);  // 24-hour clock
  u(FCID_SIDF, 1);
  // Degrees plus minutes / 60, about 44.0689; the longitude below is negative for west.
  f(FCID_ILTD, 44.0 + 4.1306 / 60.0, D_POSITION_LAT);
  f(FCID_ILND, -(121.0 + 18.8515 / 60.0), D_POSITION_LON);
  u(FCID_CGPS, 6);
  u(FCID_IPFI, 2);
  u(FCID_IGSM, 3);
  f(FCID_IHDG, 225.97f, D_HEADING);
  // Knots to metres per second: 0.03 knots is about 0.0154.
  f(FCID_ISPD, 0.03f * 1852.0f / 3600.0f, D_SPEED);
  f(FCID_IEPE, 0.98f * 5.3f, D_DISTANCE);
  f(FCID_IHDP, 0.98f, D_FLOAT);
}

TEST_F(NmeaDiagnostic, TheViewWithTheSatellitesOfAReceiverLog) {
  StoreFirstFixOfLog();
  NMEA_SKY_SATELLITE s[NMEA_SKY_SATELLITES] = {};
  U32 avg = 0, top4 = 0;
  // Checked before drawing, so that an unreadable log or wrong satellite items stop the test here
  // and not as a puzzling picture difference.
  ASSERT_EQ(layout(s, &avg, &top4), 12);
  EXPECT_EQ(top4, 36u);  // 44, 34, 33, 32
  // Twelve satellites are listed but only eleven have a C/N0, hence the divisor 11; 28.36 rounds
  // down.
  EXPECT_EQ(avg, 28u);   // 312 / 11
  TestBitmap t(800, 480, 0);
  T_NMEA_vDrawDiagnosticView(t.p, nullptr);
  CompareWithReference(t, "gps_diagnostic_view", "instruments");
}

}  // namespace
