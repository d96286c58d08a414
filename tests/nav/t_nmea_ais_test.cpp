// AIS target pool: the walk, the time-out as the navigation task walks the pool, CPA and
// TCPA of crossing, head-on, parallel and opening targets against values worked out by hand,
// and the alarm decision at its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "nav/nv_math.h"
#include "nav/t_nmea_ais.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "util/language.h"

namespace {

constexpr float kMpsPerKnot = 1852.0f / 3600.0f;
// Ground metres per Mercator metre at the equator, over one arc minute: a knot in the pool's
// dead reckoning covers this fraction of an arc minute of longitude per hour.
constexpr double kMinutesPerNmAtEquator = (1852.0 * 1019.0 / 1024.0) / (111323.8715697006 / 60.0);
// Near the equator the projection's y runs this fraction of an arc minute of longitude per
// arc minute of latitude (the ellipsoid's latitude factor); the rhumb-line distance reads it
// back as latitude, divided by the cosine of the Mercator course.
constexpr double kY = 0.9932811555305968;

// The removals the pool's listener heard: (MMSI, index).
std::vector<std::pair<U32, S32>> s_heard;
void s_vHeard(U32 u32Mmsi, S32 s32Index) { s_heard.emplace_back(u32Mmsi, s32Index); }

class AisPool : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    T_NMEA_vAisInit();
    own(0.0, 0.0, 90.0f, 0.0f);
  }
  void TearDown() override { T_NMEA_vAisRegisterRemovalListener(nullptr); }

  // The own boat at (lat, lon) arc minutes, heading (degrees) and speed (knots).
  static void own(double latMin, double lonMin, float heading, float knots) {
    POSITION pos{latMin / 60.0, lonMin / 60.0};
    POINT pt{};
    nv_DegrToMeter(&pos, &pt);
    H_DATABASE_bUpdateEverythingS32(FCID_ILAT, pt.y, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_ILON, pt.x, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, heading, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_ISOG, knots * kMpsPerKnot, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  }
  static void limits(float cpaNm, U32 tcpaMin) {
    H_DATABASE_bUpdateEverythingFloat(FCID_SCPA, cpaNm, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_STCP, tcpaMin, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // A target put into the pool as the decoder would (MMSI order kept by the caller).
  static ais_DeviceInfo* target(U32 mmsi, double latMin, double lonMin, double cog, double knots, S32 heard = 0) {
    AISPOOL* pool = T_NMEA_pGetAisPool();
    ais_DeviceInfo* e = &pool->TargetStruct[pool->NumOfTargets++];
    std::memset(e, 0, sizeof *e);
    e->aisInfo.validTarget = 1;
    e->aisInfo.MMSI = mmsi;
    e->aisInfo.Latitude = latMin / 60.0;
    e->aisInfo.Longitude = lonMin / 60.0;
    e->aisInfo.Cog = cog;
    e->aisInfo.Sog = knots;
    e->ReceiveLastTime = heard;
    return e;
  }
  static void collide() {
    L_MUTEX_LockWait(RES_AIS_DATA);
    T_NMEA_vAisCalculateCollisionValue();
    L_MUTEX_Unlock(RES_AIS_DATA);
  }
};

TEST_F(AisPool, EmptyPoolAndOutOfRangeIndexes) {
  ais_DeviceInfo* p = reinterpret_cast<ais_DeviceInfo*>(0x1);
  EXPECT_FALSE(T_NMEA_bScanAisPoints(0, &p));
  EXPECT_EQ(T_NMEA_u32GetAisNumOfTargets(), 0u);
  EXPECT_EQ(T_NMEA_s32GetAisIndex(123), -1);
  collide();
  target(100, 0, 0, 0, 0);
  target(200, 0, 0, 0, 0);
  EXPECT_FALSE(T_NMEA_bScanAisPoints(-1, &p));
  EXPECT_FALSE(T_NMEA_bScanAisPoints(2, &p));
  EXPECT_EQ(p, reinterpret_cast<ais_DeviceInfo*>(0x1));
  ASSERT_TRUE(T_NMEA_bScanAisPoints(1, &p));
  EXPECT_EQ(p->aisInfo.MMSI, 200u);
  EXPECT_EQ(T_NMEA_s32GetAisIndex(200), 1);
  EXPECT_EQ(T_NMEA_u32GetAisNumOfTargets(), 2u);
}

TEST_F(AisPool, TimeOutDropsAtNineHundredSixtySecondsAndTheWalkGoesOnAtTheSameIndex) {
  const U32 now = 1000000;
  H_DATABASE_bUpdateEverythingU32(FCID_IDTM, now, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  target(100, 0, 0, 0, 0, now - 960);
  target(200, 0, 0, 0, 0, now - 960);
  target(300, 0, 0, 0, 0, now - 959);
  target(400, 0, 0, 0, 0, now + 5);  // the clock set back: the silence is huge
  target(500, 0, 0, 0, 0, now);
  T_NMEA_pGetAisPool()->TargetStruct[2].bAisAlarmActive = 1;

  s_heard.clear();
  T_NMEA_vAisRegisterRemovalListener(s_vHeard);
  std::vector<U32> visited;
  L_MUTEX_LockWait(RES_AIS_DATA);
  ais_DeviceInfo* p = nullptr;
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p);) {
    if (T_NMEA_bAisCheckTimeout(p, static_cast<U32>(i))) continue;
    visited.push_back(p->aisInfo.MMSI);
    ++i;
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
  EXPECT_TRUE(s_heard.empty()) << "the listener hears of removals only when they are delivered";
  T_NMEA_vAisDeliverRemovals();

  EXPECT_EQ(visited, (std::vector<U32>{300, 500}));
  EXPECT_EQ(s_heard, (std::vector<std::pair<U32, S32>>{{100, 0}, {200, 0}, {400, 1}}));
  ASSERT_EQ(T_NMEA_u32GetAisNumOfTargets(), 2u);
  ASSERT_TRUE(T_NMEA_bScanAisPoints(0, &p));
  EXPECT_TRUE(p->bAisAlarmActive) << "the alarm flag moves down with its target";
  EXPECT_EQ(T_NMEA_pGetAisPool()->TargetStruct[2].aisInfo.validTarget, 0);
}

TEST_F(AisPool, NoTimeWithoutIdtm) {
  target(100, 0, 0, 0, 0, 0);
  L_MUTEX_LockWait(RES_AIS_DATA);
  EXPECT_FALSE(T_NMEA_bAisCheckTimeout(&T_NMEA_pGetAisPool()->TargetStruct[0], 0));
  L_MUTEX_Unlock(RES_AIS_DATA);
}

// Own boat east at 10 kn from the origin. Worked on the Mercator plane in arc minutes of
// longitude: a knot runs kMinutesPerNmAtEquator of them an hour, a minute of latitude is kY
// of them; the distance of a plane vector (dx, dy) is |dy| / kY / cos(its course).
TEST_F(AisPool, CollisionValuesOfCrossingHeadOnParallelAndOpeningTargets) {
  own(0.0, 0.0, 90.0f, 10.0f);
  // Crossing: from 10' N 12' E south at 10 kn. Relative position R = (12, 10 kY), relative
  // velocity (-w, -w) with w = 10 kMinutesPerNmAtEquator: closest after
  // t = (12 + 10 kY) / 2w hours, at (12 - w t, 10 kY - w t), a vector at 45 degrees.
  ais_DeviceInfo* crossing = target(100, 10.0, 12.0, 180.0, 10.0);
  // Head-on: 10' E, west at 10 kn: meet after 30 min.
  ais_DeviceInfo* headOn = target(200, 0.0, 10.0, 270.0, 10.0);
  // Parallel: 1' N, same course and speed: no closing, CPA the present range.
  ais_DeviceInfo* parallel = target(300, 1.0, 0.0, 90.0, 10.0);
  // Opening: 5' W, going west.
  ais_DeviceInfo* opening = target(400, 0.0, -5.0, 270.0, 4.0);
  collide();

  const double w = 10.0 * kMinutesPerNmAtEquator;
  const double tHours = (12.0 + 10.0 * kY) / (2.0 * w);
  const double dy = 10.0 * kY - w * tHours;
  EXPECT_NEAR(crossing->aisInfo.TCPA, tHours * 60.0, 0.3);  // 66.2 min
  EXPECT_NEAR(crossing->aisInfo.CPA, std::fabs(dy) / kY * std::sqrt(2.0), 0.005);  // 1.472 NM
  EXPECT_NEAR(headOn->aisInfo.CPA, 0.0, 0.02);
  EXPECT_NEAR(headOn->aisInfo.TCPA, 30.0 / kMinutesPerNmAtEquator, 0.3);
  EXPECT_EQ(parallel->aisInfo.TCPA, 0.0);
  EXPECT_NEAR(parallel->aisInfo.CPA, 1.0, 1e-3);
  EXPECT_EQ(opening->aisInfo.TCPA, 0.0);
  EXPECT_NEAR(opening->aisInfo.CPA, 5.0, 1e-3);
}

TEST_F(AisPool, SlowOwnBoatGivesThePresentRangeInNauticalMiles) {
  own(0.0, 0.0, 0.0f, 0.25f);
  ais_DeviceInfo* t = target(100, 6.0, 8.0, 180.0, 20.0);
  collide();
  EXPECT_EQ(t->aisInfo.TCPA, 0.0);
  // 6' of latitude and 8' of longitude at the equator: plane vector (8, 6 kY), about 10 NM,
  // with no statute-mile factor.
  EXPECT_NEAR(t->aisInfo.CPA, std::sqrt(64.0 + 36.0 * kY * kY) / kY, 1e-3);
}

// A faulty sentence can report any speed or heading: the arithmetic saturates instead of
// wrapping (61045 kn came from a mangled RMC), and a long run keeps its direction.
TEST_F(AisPool, AbsurdSpeedsAndHeadingsGiveFiniteValues) {
  for (const float heading : {90.0f, 1e12f, -1e12f, NAN}) {
    own(0.0, 0.0, heading, 61045.0f);
    ais_DeviceInfo* t = target(100, 6.0, 8.0, 180.0, 20.0);
    collide();
    EXPECT_TRUE(std::isfinite(t->aisInfo.CPA)) << heading;
    EXPECT_GE(t->aisInfo.TCPA, 0.0) << heading;
    // Heading east at full tilt towards a target ahead to the north-east: still an approach.
    if (heading == 90.0f) {
      EXPECT_GT(t->aisInfo.TCPA, 0.0);
    }
    T_NMEA_vAisInit();
  }
  const POINT start{0, 0};
  POINT ahead{};
  T_NMEA_vCalFuturePos(&start, 100.0, 90.0, 1e9, &ahead);
  EXPECT_GT(ahead.x, 2000000000) << "east, as far as the metres run can say";
  EXPECT_EQ(ahead.y, 0);
  T_NMEA_vCalFuturePos(&start, 100.0, 270.0, 1e9, &ahead);
  EXPECT_LT(ahead.x, -2000000000);
}

TEST_F(AisPool, MissingOwnDataLeavesThePoolUntouched) {
  H_DATABASE_vInit();
  ais_DeviceInfo* t = target(100, 6.0, 8.0, 180.0, 20.0);
  t->aisInfo.CPA = 42.0;
  t->aisInfo.TCPA = 7.0;
  collide();
  EXPECT_EQ(t->aisInfo.CPA, 42.0);
  EXPECT_EQ(t->aisInfo.TCPA, 7.0);
  limits(100.0f, 60);
  EXPECT_FALSE(T_NMEA_bAisHasAlarm(t)) << "no own position: no alarm";
}

TEST_F(AisPool, AlarmDecision) {
  own(0.0, 0.0, 0.0f, 0.0f);
  limits(2.0f, 30);
  struct Case {
    const char* what;
    double latMin, cog, knots, cpa, tcpa;
    bool alarm;
  };
  const Case cases[] = {
      {"inside the CPA limit now", 1.9, 0, 0, 5.0, 0.0, true},
      {"at the own position, not closing", 0.0, 0, 0, 5.0, 0.0, false},
      {"CPA beyond the limit", 10.0, 180, 10, 2.5, 10.0, false},
      {"closing within the time limit", 10.0, 180, 10, 1.0, 30.0, true},
      {"not closing", 10.0, 0, 10, 1.0, 0.0, false},
      // Beyond the time limit: the positions after 30 minutes decide.
      {"close at the time limit", 6.0, 180, 10, 1.0, 30.5, true},
      {"still far at the time limit", 10.0, 180, 10, 1.0, 30.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    T_NMEA_vAisInit();
    ais_DeviceInfo* t = target(100, c.latMin, 0.0, c.cog, c.knots);
    t->aisInfo.CPA = c.cpa;
    t->aisInfo.TCPA = c.tcpa;
    EXPECT_EQ(T_NMEA_bAisHasAlarm(t), c.alarm ? TRUE : FALSE);
    EXPECT_EQ(t->bAisAlarmActive, 0) << "the decision changes nothing";
  }
}

TEST_F(AisPool, ShipTypeTexts) {
  char text[64];
  const std::pair<U32, const char*> cases[] = {
      {20, "Wing in ground"}, {30, "Fishing"}, {32, "Towing"}, {35, "Millitary"}, {39, "Reserved"},
      {45, "High speed craft"}, {50, "Pilot Vessel"}, {51, " "}, {59, "RR resolution N18"}, {60, "Passenger"},
      {37, "Passenger"}, {79, "Cargo"}, {80, "Tanker"}, {99, "Unknown"}, {0, " "}, {19, " "}, {100, " "}, {255, " "},
  };
  for (const auto& [code, expected] : cases) {
    T_NMEA_vGetShipTypeStr(code, 0, text);
    EXPECT_STREQ(text, expected) << "code " << code;
  }
  // A wide language gets the UTF-16 text with its zero unit.
  std::memset(text, 0x55, sizeof text);
  T_NMEA_vGetShipTypeStr(80, LANGUAGE_ENGLISH_UNICODE, text);
  const char wide[] = {0, 'T', 0, 'a', 0, 'n', 0, 'k', 0, 'e', 0, 'r', 0, 0};
  EXPECT_EQ(std::memcmp(text, wide, sizeof wide), 0);
}

}  // namespace
