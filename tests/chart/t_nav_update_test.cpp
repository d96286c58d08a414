// The navigation task's one-second update: track recording (distance threshold, interval,
// the first point after start as a gap, a busy store), the current-track log and its read
// back, the leg values of a go-to, and the time caps.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "nav/t_nav_nvram_movinand.h"
#include "platform/plat_fs.h"
#include "nav_task_fixture.h"

namespace {

__attribute__((used)) void (*const kNavEntry)(void) = T_NAV_vMain;

constexpr S32 kX = 1000;
constexpr S32 kY = 1000;

TEST_F(NavTask, RecordsAtTheDistanceThresholdAndInterval) {
  // SNTD 5 m near the equator is 5 Mercator metres, measured from the last recorded point:
  // 6 m steps record every second, 4 m steps every second second, a still boat never.
  H_DATABASE_bUpdateValueFloat(FCID_SNTD, 5.0f, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_SNTI, 1, P_NORMAL);
  Gps(kX, kY);
  Tick();
  ASSERT_EQ(TrackCount(), 1) << "an empty track records the first fix at once";
  Tick();
  Tick();
  EXPECT_EQ(TrackCount(), 1);
  S32 x = kX;
  for (int i = 1; i <= 3; ++i) {
    x += 6;
    Gps(x, kY);
    Tick();
    EXPECT_EQ(TrackCount(), 1 + i);
  }
  for (int i = 1; i <= 4; ++i) {
    x += 4;
    Gps(x, kY);
    Tick();
    EXPECT_EQ(TrackCount(), 4 + i / 2) << i;
  }
  ASSERT_EQ(TrackCount(), 6);

  // Interval 5: a point only every fifth second, however far the boat moves.
  H_DATABASE_bUpdateValueS32(FCID_SNTI, 5, P_NORMAL);
  for (int i = 1; i <= 10; ++i) {
    Gps(x + 100 * i, kY);
    Tick();
  }
  EXPECT_EQ(TrackCount(), 8);

  // No valid fix, no point.
  H_DATABASE_bUpdateValueU32(FCID_IPFI, 0, kGpsPriority);
  for (int i = 1; i <= 10; ++i) {
    H_DATABASE_bUpdateValueS32(FCID_ILON, x + 2000 + 100 * i, kGpsPriority);
    Tick();
  }
  EXPECT_EQ(TrackCount(), 8);
}

TEST_F(NavTask, NothingHappensWithoutAPosition) {
  Tick();
  EXPECT_EQ(TrackCount(), 0);
  Gps(kX, 0);  // a zero coordinate is no position
  Tick();
  EXPECT_EQ(TrackCount(), 0);
  Gps(kX, kY);
  H_DATABASE_vDeleteEntry(FCID_ILAT);
  Tick();
  EXPECT_EQ(TrackCount(), 0);
}

TEST_F(NavTask, APointIsSkippedWhileTheStoreIsBusy) {
  Gps(kX, kY);
  Tick();
  ASSERT_EQ(TrackCount(), 1);
  ASSERT_EQ(L_MUTEX_LockWait(RES_NAV_DATA), 0);
  Gps(kX + 100, kY);
  Tick();
  EXPECT_EQ(T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count, 1);
  L_MUTEX_Unlock(RES_NAV_DATA);
  Tick();  // the interval restarted, and the next second records
  EXPECT_EQ(TrackCount(), 2);
}

// Bytes of a unit file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(NavTask, TheLogBeginsWithTheFirstPointAndAReadBackGivesTheSameTrack) {
  Gps(kX, kY);
  Tick();
  std::string log = ReadFile(host(NAV_CURRENT_TRACK_NEW));
  ASSERT_EQ(log.size(), 10u) << "the first point of an empty track is the log's base point";
  S32 baseX = 0, baseY = 0;
  std::memcpy(&baseX, log.data(), 4);
  std::memcpy(&baseY, log.data() + 4, 4);
  EXPECT_EQ(baseX, kX);
  EXPECT_EQ(baseY, kY);

  const POINT steps[] = {{kX + 50, kY}, {kX + 50, kY + 70}, {kX + 40000, kY + 70}, {kX - 3000, kY - 9000}};
  for (const POINT& p : steps) {
    Gps(p.x, p.y);
    Tick();
  }
  const std::vector<TrackPoint> before = TrackPoints();
  ASSERT_EQ(before.size(), 7u);  // the 40 km and 43 km jumps are split into two steps each
  log = ReadFile(host(NAV_CURRENT_TRACK_NEW));
  EXPECT_EQ(log.size(), 10u + 6u * (before.size() - 1));
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), static_cast<S32>(log.size()));

  // A new run reads the log back into the track.
  Send(CMD_ID_RUN_SYSTEM);
  const std::vector<TrackPoint> after = TrackPoints();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].pt.x, before[i].pt.x) << i;
    EXPECT_EQ(after[i].pt.y, before[i].pt.y) << i;
  }
}

TEST_F(NavTask, NoLogOutsideNormalRun) {
  SetRunState(4);  // simulation
  Gps(kX, kY);
  Tick();
  Gps(kX + 100, kY);
  Tick();
  EXPECT_EQ(TrackCount(), 2);
  struct stat st;
  EXPECT_NE(stat(host(NAV_CURRENT_TRACK_NEW).c_str(), &st), 0);
}

// A log written by an earlier run: the first point after this start begins a new segment.
class NavTaskAfterRestart : public NavTask {
 protected:
  void BeforeStart() override {
    PLAT_vMakeParents(host(NAV_CURRENT_TRACK_NEW));
    std::ofstream out(host(NAV_CURRENT_TRACK_NEW), std::ios::binary);
    const S32 base[2] = {kX, kY};
    const U16 depth = 0;
    out.write(reinterpret_cast<const char*>(base), 8);
    out.write(reinterpret_cast<const char*>(&depth), 2);
    const S16 step[3] = {100, 0, 0};
    out.write(reinterpret_cast<const char*>(step), 6);
  }
};

TEST_F(NavTaskAfterRestart, TheFirstPointAfterStartIsAGapPoint) {
  Send(CMD_ID_RUN_SYSTEM);
  ASSERT_EQ(TrackCount(), 2);
  // A point skipped while the store is busy does not use up the gap: the next one has it.
  ASSERT_EQ(L_MUTEX_LockWait(RES_NAV_DATA), 0);
  Gps(kX + 300, kY);
  Tick();
  L_MUTEX_Unlock(RES_NAV_DATA);
  Gps(kX + 500, kY);
  Tick();
  const std::vector<TrackPoint> points = TrackPoints();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[2].type, TRACKPOINT_GAP);
  Gps(kX + 900, kY);
  Tick();
  EXPECT_EQ(TrackPoints().back().type, TRACKPOINT_NORMAL);
  // The log holds the gap pair and both steps after its base point and first step.
  EXPECT_EQ(ReadFile(host(NAV_CURRENT_TRACK_NEW)).size(), 10u + 6u + 3 * 6u + 6u);
}

// Leg values of a go-to: origin on the meridian south of the destination, so the course of
// the leg is 0; the boat 100 m east of the origin's line, heading north at 5 m/s.
TEST_F(NavTask, GoToPublishesTheLegValues) {
  const U16 u16Dest = AddWaypoint(0, 10001);
  ASSERT_NE(u16Dest, NAV_ID_NONE);
  ASSERT_TRUE(T_NAV_bStartRouteWithWayptOrigin(u16Dest, POINT{0, 1}));
  EXPECT_EQ(U32Item(FCID_INIP), 1u);
  EXPECT_EQ(U32Item(FCID_IDWP), u16Dest);
  EXPECT_FLOAT_EQ(FloatItem(FCID_ITRK), 0.0f);

  Gps(100, 1, 5.0f, 0.0f);
  Tick();
  EXPECT_NEAR(FloatItem(FCID_IBRG), 359.42706, 1e-4);
  EXPECT_NEAR(FloatItem(FCID_IDTG), 10049.70, 0.01);
  EXPECT_NEAR(FloatItem(FCID_IXTE), 100.492, 0.001);
  EXPECT_EQ(S32Item(FCID_ITTG), 2010);
  EXPECT_NEAR(FloatItem(FCID_IDTF), FloatItem(FCID_IDTG), 0.01) << "a go-to's final waypoint is its destination";
  EXPECT_EQ(S32Item(FCID_ITTF), 2010);
  EXPECT_EQ(U32Item(FCID_IETA), 1700000000u + 2010u);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_IACE, TRUE), FALSE);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_IPPD, TRUE), FALSE);

  // Heading away from the destination: not closing, no time to go.
  Gps(100, 1, 5.0f, 180.0f, 1700000001);
  Tick();
  EXPECT_EQ(S32Item(FCID_ITTG), -1);
  EXPECT_EQ(U32Item(FCID_IETA), 0xFFFFFFFFu);
  EXPECT_GT(FloatItem(FCID_IDST), -1.0f);

  // Past the destination's perpendicular.
  Gps(1, 10100, 5.0f, 0.0f, 1700000002);
  Tick();
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_IPPD, FALSE), TRUE);
}

// A closing speed so small that the time to go overflows any integer gives -1 (the quotient
// is checked against the cap before it is rounded).
TEST_F(NavTask, TimeToGoAboveTheCapIsMinusOne) {
  const U16 u16Dest = AddWaypoint(0, 1001);
  ASSERT_TRUE(T_NAV_bStartRouteWithWayptOrigin(u16Dest, POINT{0, 1}));
  const struct {
    float fSpeed;
    S32 nExpected;
  } cases[] = {{0.001f, -1}, {1e-30f, -1}, {0.0f, -1}, {1.0f, -2}};
  for (const auto& c : cases) {
    Gps(1, 1, c.fSpeed, 0.0f);
    Tick();
    const S32 nTtg = S32Item(FCID_ITTG);
    if (c.nExpected == -2) {
      EXPECT_GT(nTtg, 900) << c.fSpeed;
      EXPECT_LT(nTtg, 1100) << c.fSpeed;
    } else {
      EXPECT_EQ(nTtg, c.nExpected) << c.fSpeed;
      EXPECT_EQ(S32Item(FCID_ITTF), c.nExpected) << c.fSpeed;
    }
  }
}

// Inside the arrival circle the alarm module raises the arrival alarm and hands it to the
// route logic on the fifth update after it: a longer route goes on to its next leg.
TEST_F(NavTask, ArrivalFollowsFiveUpdatesAfterTheArrivalCircle) {
  const U16 a = AddWaypoint(0, 2001);
  const U16 b = AddWaypoint(1000, 2001);
  ASSERT_TRUE(T_NAV_bStartRouteWithWayptOrigin(a, POINT{0, 1}));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(b));
  H_DATABASE_bUpdateValueFloat(FCID_SNAA, 50.0f, P_NORMAL);
  Gps(1, 1990, 2.0f, 0.0f);
  for (int i = 1; i <= 5; ++i) {
    Tick();
    EXPECT_EQ(U32Item(FCID_INIP), 1u) << i;
  }
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_IACE, FALSE), TRUE);
  Tick();
  EXPECT_EQ(U32Item(FCID_INIP), 2u);
  EXPECT_EQ(U32Item(FCID_IDWP), b);
  EXPECT_NEAR(FloatItem(FCID_ITRK), 90.0f, 0.01f);
}

TEST_F(NavTask, ADriftDistanceTakesTheBoatAsTheDriftCentre) {
  H_DATABASE_bUpdateValueFloat(FCID_CNDA, 30.0f, P_NORMAL);  // no fix yet: refused
  Sync();
  EXPECT_FALSE(H_DATABASE_bFetch(FCID_IDLT, nullptr, nullptr, nullptr));
  Gps(kX, kY);
  H_DATABASE_bUpdateValueFloat(FCID_CNDA, 40.0f, P_NORMAL);
  Sync();
  EXPECT_EQ(S32Item(FCID_IDLT), kY);
  EXPECT_EQ(S32Item(FCID_IDLN), kX);
}

TEST_F(NavTask, CursorDistanceAndBearing) {
  const POINT boat = {100, 1};
  const POINT cursor = {0, 10001};
  T_NAV_vUpdateCursorDistAndBearing(&boat, &cursor);
  EXPECT_NEAR(FloatItem(FCID_ICBH), 359.42706, 1e-4);
  EXPECT_NEAR(FloatItem(FCID_ICBD), 10049.70, 0.01);
  EXPECT_NEAR(T_NAV_fDistanceBetweenPoints(&boat, &cursor), 10049.70, 0.01);
  const double d = T_NAV_fDistanceBetweenPoints(&boat, &cursor);
  EXPECT_EQ(d, static_cast<double>(static_cast<float>(d))) << "a float's precision";
}

}  // namespace
