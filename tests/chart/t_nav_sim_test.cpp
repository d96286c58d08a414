// The shop demo's boat and the one-second timer that starts at GPS detection: the boat's
// start, satellite picture and clock, its first moves towards aim point 0, nothing written
// on flash in the demo; and in normal run a GPS feed followed each second in real time.
#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <map>

#include "nav/t_nav_nvram_movinand.h"
#include "nav_task_fixture.h"
#include "tasklayer/l_clock.h"

namespace {

// Every file under a folder with its size and modification time.
void Snapshot(const std::string& dir, std::map<std::string, std::pair<off_t, time_t>>* pOut) {
  DIR* pDir = opendir(dir.c_str());
  if (pDir == nullptr) return;
  while (dirent* e = readdir(pDir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Snapshot(path, pOut);
    } else {
      (*pOut)[path] = {st.st_size, st.st_mtime};
    }
  }
  closedir(pDir);
}

class NavDemo : public NavTask {
 protected:
  void BeforeStart() override { SetRunState(STATE_DEMO); }
};

TEST_F(NavDemo, TheBoatStartsAtTheStartPointWithItsSatellitesAndClock) {
  std::map<std::string, std::pair<off_t, time_t>> before, after;
  Snapshot(host("/usr/tessil"), &before);

  Send(CMD_ID_RUN_SYSTEM);
  EXPECT_EQ(S32Item(FCID_ILAT), 2944465);
  EXPECT_EQ(S32Item(FCID_ILON), -8930670);
  EXPECT_EQ(S32Item(FCID_ICLT), 2944465);
  EXPECT_EQ(U32Item(FCID_IPFI), 2u);
  EXPECT_EQ(U32Item(FCID_ISA1), 0xA67B4804u);
  EXPECT_EQ(U32Item(FCID_ISA9), 0xA89F3B08u);
  EXPECT_EQ(U32Item(FCID_CGPS), 6u);
  EXPECT_EQ(U32Item(FCID_IDTM), 1213461000u);
  EXPECT_NEAR(FloatItem(FCID_IALT), 330.0f, 1e-3);
  EXPECT_NEAR(FloatItem(FCID_ILTD), 25.708f, 0.01f);

  // The first step runs at speed 0: no turn, the boat does not move yet.
  L_CLOCK_Sleep(100);
  Tick();
  EXPECT_EQ(U32Item(FCID_IDTM), 1213461001u);
  EXPECT_NEAR(FloatItem(FCID_IHDG), 90.0f, 1e-4);
  EXPECT_GT(FloatItem(FCID_ISOG), 0.0f);

  // Then it turns from 90 towards aim point 0 (381 m east, 172 m south: about 114 degrees)
  // and runs east, accelerating at 0.1 m/s2 over the measured time of the steps (8 s: about
  // 3 m).
  for (int i = 0; i < 4; ++i) {
    L_CLOCK_Sleep(2000);
    Tick();
  }
  EXPECT_EQ(U32Item(FCID_IDTM), 1213461005u) << "the demo clock runs one second per step";
  EXPECT_GT(FloatItem(FCID_IHDG), 90.0f);
  EXPECT_LT(FloatItem(FCID_IHDG), 115.0f);
  EXPECT_GT(S32Item(FCID_ILON), -8930670);
  EXPECT_LE(S32Item(FCID_ILAT), 2944465);
  EXPECT_LE(FloatItem(FCID_ISOG), 2.5f);
  EXPECT_GE(TrackCount(), 1) << "the demo track lives in memory";

  Snapshot(host("/usr/tessil"), &after);
  EXPECT_EQ(before, after) << "nothing is written on flash in the shop demo";
}

class NavDemoIce : public NavDemo {
 protected:
  void BeforeStart() override {
    NavDemo::BeforeStart();
    H_DATABASE_bUpdateEverythingBoolean(FCID_SICE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(NavDemoIce, InIceModeTheBoatStaysPut) {
  Send(CMD_ID_RUN_SYSTEM);
  const S32 y = S32Item(FCID_ILAT), x = S32Item(FCID_ILON);
  for (int i = 0; i < 3; ++i) {
    L_CLOCK_Sleep(200);
    Tick();
  }
  EXPECT_EQ(S32Item(FCID_ILAT), y);
  EXPECT_EQ(S32Item(FCID_ILON), x);
  EXPECT_EQ(FloatItem(FCID_ISOG), 0.0f);
  EXPECT_NEAR(FloatItem(FCID_IHDG), 90.0f, 1e-4);
}

// Normal run: once a GPS is detected the update runs every second by itself and follows the
// test's GPS feed, and the current-track log grows with it.
TEST_F(NavTask, AfterGpsDetectionTheTrackFollowsTheFeedEverySecond) {
  S32 x = 100000;
  Gps(x, 100000);
  L_SEMA_Signal(SEMA_GPS_DETECTED);
  const TICKS start = TEST_ticksNow();
  while (TrackCount() < 4 && TEST_ticksNow() - start < 20000) {
    x += 20;
    Gps(x, 100000);
    L_CLOCK_Sleep(500);
  }
  ASSERT_GE(TrackCount(), 4) << "the one-second update did not follow the feed";
  Sync();
  struct stat st;
  ASSERT_EQ(stat(host(NAV_CURRENT_TRACK_NEW).c_str(), &st), 0);
  EXPECT_GE(st.st_size, 10 + 3 * 6);
}

}  // namespace
