// Fault injection on the unit's stores: a child process saves navigation items (waypoints,
// routes, whole tracks) or settings in rounds, and is killed with SIGKILL at a random point,
// a few hundred times. After each kill the files are loaded the way the unit loads them, and
// every item must be its old or its new self: nothing lost, nothing torn, nothing set aside.
// A full flash (a small file system where one can be mounted) fails the save visibly and
// keeps the old item.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nav/nav_records.h"
#include "nav/t_nav_nvram_movinand.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "system/nvram_env.h"
#include "util/u_safefile.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bounds of each suite: at most this many kills, and no more time than this for them.
constexpr int kMaxKills = 300;
constexpr int kMinKills = 40;
constexpr auto kTimeBudget = std::chrono::seconds(120);

constexpr U16 kWaypoints = 12;
constexpr U16 kRoutes = 3;
constexpr U16 kTracks = 2;

// What a round's child reports: the round it finished and how long it took.
struct Report {
  U32 u32Round;
  U32 u32Micros;
};

// Reads every report the pipe holds (the child is dead); the last finished round, or
// u32None when none came.
U32 LastRound(int fd, U32 u32None, U32* pu32Micros) {
  Report r{};
  U32 u32Last = u32None;
  while (read(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
    u32Last = r.u32Round;
    if (pu32Micros != nullptr) *pu32Micros = r.u32Micros;
  }
  return u32Last;
}

// Runs `save(round)` for rounds from u32First on in a child, reporting each finished round,
// kills the child at a random point, and returns the last finished round (u32First - 1 when
// none finished). *pu32Micros learns a round's duration for the next kill's delay.
template <typename Save>
U32 SaveAndKill(U32 u32First, std::mt19937& random, U32* pu32Micros, Save save) {
  int fds[2];
  if (pipe(fds) != 0) return u32First - 1;
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::abort();  // never go on to kill(-1)
  }
  if (child == 0) {
    close(fds[0]);
    for (U32 round = u32First;; ++round) {
      const auto start = Clock::now();
      save(round);
      const Report r{round, static_cast<U32>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count())};
      if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
    }
  }
  close(fds[1]);
  // Somewhere within the first two rounds: a round's whole length, so the kill
  // falls at any point of a save (in a write, between the flush and the rename, ...).
  const U32 u32Span = std::max<U32>(*pu32Micros * 2, 2000);
  usleep(std::uniform_int_distribution<U32>(0, u32Span)(random));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  const U32 u32Last = LastRound(fds[0], u32First - 1, pu32Micros);
  close(fds[0]);
  return u32Last;
}

// ---- Navigation store.

WAYPOINT Waypoint(U16 u16Slot, U32 u32Round) {
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  wp.u8Icon = 3;
  wp.u16Depth = static_cast<U16>(u32Round);
  wp.u32DateTime = u32Round;
  wp.pt = {static_cast<S32>(u16Slot) * 1000, static_cast<S32>(u32Round % 100000)};
  std::snprintf(wp.sName, sizeof wp.sName, "R%u", u32Round % 1000000);
  return wp;
}

ROUTE Route(U16 u16Index, U32 u32Round) {
  ROUTE route = {};
  route.nCount = 2;
  route.u32DateTime = u32Round;
  route.anWaypoint[0] = u16Index;
  route.anWaypoint[1] = static_cast<U16>(u32Round % NAV_MAX_SLOTS);
  return route;
}

void FillTrack(TRACK* pTrack, U16 u16Index, U32 u32Round) {
  std::memset(pTrack, 0, sizeof *pTrack);
  pTrack->sHeader.u16Count = 1;
  pTrack->sHeader.u32DateTime = u32Round;
  pTrack->sHeader.ptFirst = pTrack->sHeader.ptLast = {u16Index, 7};
  // Every step carries the round: a torn file would mix two rounds.
  for (TRACK_DELTA_DEPTH_TRIPLE& d : pTrack->aDelta) d.u16Depth = static_cast<U16>(u32Round);
}

void SaveNavRound(U32 u32Round) {
  static auto s_pTrack = std::make_unique<TRACK>();
  for (U16 n = 0; n < kWaypoints; ++n) {
    const WAYPOINT wp = Waypoint(n, u32Round);
    if (!T_NAV_NVRAM_bSaveWaypoint(&wp, n, TRUE)) _exit(5);
    if (n % 4 == 0 && n / 4 < kRoutes) {
      const ROUTE route = Route(n / 4, u32Round);
      if (!T_NAV_NVRAM_bSaveRoute(&route, n / 4, TRUE)) _exit(5);
    }
    if (n % 6 == 0 && n / 6 < kTracks) {
      FillTrack(s_pTrack.get(), n / 6, u32Round);
      if (!T_NAV_NVRAM_bSaveTrack(s_pTrack.get(), n / 6, TRUE)) _exit(5);
    }
  }
}

// Files in the item folders whose names end in ".bad": items the loader found damaged.
int SetAsideFiles(const std::string& root) {
  int n = 0;
  for (const char* pcDir : {NAV_DIR_WAYPOINTS, NAV_DIR_ROUTES, NAV_DIR_TRACKS}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root + pcDir, ec)) {
      if (U_SAFEFILE_bIsSetAside(entry.path().c_str())) ++n;
    }
  }
  return n;
}

// The round an item holds must be one of the two; old == 0 means the item may be absent.
::testing::AssertionResult OldOrNew(const char* pcItem, U32 u32Have, U32 u32Old, U32 u32New) {
  if (u32Have == u32New || u32Have == u32Old) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << pcItem << " holds round " << u32Have << ", not " << u32Old << " or "
                                       << u32New;
}

class StorageKill : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    MUTEX_Init();
    MEM_Init();
    T_NAV_NVRAM_vInit();
  }
  std::string root;
};

TEST_F(StorageKill, NavigationItemsAreOldOrNewAfterEveryKill) {
  std::mt19937 random(std::random_device{}());
  U32 u32Micros = 20000;
  U32 u32Done = 0;  // every item holds this round (0: no item saved yet)
  int nKills = 0;
  const auto end = Clock::now() + kTimeBudget;
  auto waypoints = std::make_unique<WAYPOINT[]>(NAV_MAX_SLOTS);
  auto routes = std::make_unique<ROUTE[]>(NAV_MAX_ROUTES);
  auto headers = std::make_unique<TRACK_HEADER[]>(NAV_MAX_TRACKS);
  while (nKills < kMaxKills && Clock::now() < end) {
    const U32 u32Last = SaveAndKill(u32Done + 1, random, &u32Micros, SaveNavRound);
    ++nKills;
    // With a round finished every item holds it or the next one; with none, the round
    // before or the one being saved.
    const U32 u32Old = u32Last > u32Done ? u32Last : u32Done;
    const U32 u32New = u32Old + 1;

    std::memset(waypoints.get(), 0, sizeof(WAYPOINT) * NAV_MAX_SLOTS);
    std::memset(routes.get(), 0, sizeof(ROUTE) * NAV_MAX_ROUTES);
    std::memset(headers.get(), 0, sizeof(TRACK_HEADER) * NAV_MAX_TRACKS);
    S32 nHighest = 0;
    T_NAV_NVRAM_vScan(headers.get(), waypoints.get(), &nHighest, routes.get());
    ASSERT_EQ(SetAsideFiles(root), 0) << "kill " << nKills;
    for (U16 n = 0; n < kWaypoints; ++n) {
      const WAYPOINT& wp = waypoints[n];
      const U32 u32Have = wp.u8Status == WPT_STATUS_WAYPOINT ? wp.u32DateTime : 0;
      ASSERT_TRUE(OldOrNew("waypoint", u32Have, u32Old, u32New)) << "slot " << n << ", kill " << nKills;
      if (u32Have != 0) {
        const WAYPOINT want = Waypoint(n, u32Have);
        ASSERT_EQ(std::memcmp(&wp, &want, sizeof wp), 0) << "slot " << n << " torn, kill " << nKills;
      }
    }
    for (U16 n = 0; n < kRoutes; ++n) {
      const ROUTE& r = routes[n];
      ASSERT_TRUE(OldOrNew("route", r.u32DateTime, u32Old, u32New)) << "route " << n << ", kill " << nKills;
      if (r.u32DateTime != 0) {
        const ROUTE want = Route(n, r.u32DateTime);
        ASSERT_EQ(std::memcmp(&r, &want, sizeof r), 0) << "route " << n << " torn, kill " << nKills;
      }
    }
    for (U16 n = 0; n < kTracks; ++n) {
      TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(n);
      const U32 u32Have = pTrack->sHeader.u16Count != 0 ? pTrack->sHeader.u32DateTime : 0;
      bool bWhole = true;
      for (const TRACK_DELTA_DEPTH_TRIPLE& d : pTrack->aDelta) bWhole = bWhole && (u32Have == 0 || d.u16Depth == static_cast<U16>(u32Have));
      T_NAV_NVRAM_vReleaseTrack();
      ASSERT_TRUE(OldOrNew("track", u32Have, u32Old, u32New)) << "track " << n << ", kill " << nKills;
      ASSERT_TRUE(bWhole) << "track " << n << " torn, kill " << nKills;
    }
    // Every item the same round again, above anything on file, so the next check is exact.
    u32Done = u32New + 1;
    SaveNavRound(u32Done);
  }
  std::printf("navigation store: %d kills, rounds up to %u\n", nKills, u32Done);
  EXPECT_GE(nKills, kMinKills);
}

// ---- Settings.

constexpr U32 kSettings = 400;

FOURCHARID Setting(U32 n) { return H_NVRAM_fcidXlatNumber(n * 97 + 5); }

void SaveSettingsRound(U32 u32Round) {
  for (U32 n = 0; n < kSettings; ++n) {
    NVR_ENTRY e{Setting(n), {}};
    e.data.RawData = u32Round;
    if (!H_NVRAM_bWriteFCID(&e)) _exit(5);
  }
  if (!H_NVRAM_bFlashWriteBack()) _exit(6);
}

TEST(StorageKillSettings, SettingsAreOldOrNewAfterEveryKill) {
  const std::string dir = NvrSetUpDirectories();
  std::mt19937 random(std::random_device{}());
  U32 u32Micros = 5000;
  U32 u32Done = 0;
  int nKills = 0;
  const auto end = Clock::now() + kTimeBudget;
  while (nKills < kMaxKills && Clock::now() < end) {
    H_NVRAM_vCloseAll();  // the child loads the files afresh, as a restarted unit does
    const U32 u32Last = SaveAndKill(u32Done + 1, random, &u32Micros, SaveSettingsRound);
    ++nKills;
    const U32 u32Old = u32Last > u32Done ? u32Last : u32Done;
    const U32 u32New = u32Old + 1;
    H_NVRAM_vCloseAll();
    ASSERT_NE(H_NVRAM_eInit(), STATE_HARDWARE_FAILURE);
    ASSERT_EQ(H_NVRAM_nFault(), 0) << H_NVRAM_sFaultText() << ", kill " << nKills;
    U32 u32First = 0;
    for (U32 n = 0; n < kSettings; ++n) {
      NVR_ENTRY e{Setting(n), {}};
      const U32 u32Have = H_NVRAM_bGetItemByID(&e) ? e.data.RawData : 0;
      ASSERT_TRUE(OldOrNew("setting", u32Have, u32Old, u32New)) << "setting " << n << ", kill " << nKills;
      // The values are written in one file: a save lands whole or not at all.
      if (n == 0) u32First = u32Have;
      ASSERT_EQ(u32Have, u32First) << "setting " << n << ", kill " << nKills;
    }
    u32Done = u32First;
  }
  std::printf("settings: %d kills, rounds up to %u\n", nKills, u32Done);
  EXPECT_GE(nKills, kMinKills);
}

// ---- A full flash.

// A real full file system: a small tmpfs mounted in a mount namespace of this process. The
// test is skipped where the machine allows no such mount (the write stand-in tests in the
// store's own test programs cover that case there).
TEST_F(StorageKill, AFullFlashFailsTheSaveAndKeepsTheOldItem) {
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    const std::string small = root + "/usr/tessil";
    std::filesystem::create_directories(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) _exit(77);
    T_NAV_NVRAM_vInit();
    const WAYPOINT oldWp = Waypoint(1, 1);
    if (!T_NAV_NVRAM_bSaveWaypoint(&oldWp, 1, TRUE)) _exit(10);
    // Fill the file system.
    const int fd = open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0666);
    static char block[4096];
    while (write(fd, block, sizeof block) > 0) {
    }
    close(fd);
    const WAYPOINT newWp = Waypoint(1, 2);
    if (T_NAV_NVRAM_bSaveWaypoint(&newWp, 1, TRUE)) _exit(11);  // must fail visibly
    auto waypoints = std::make_unique<WAYPOINT[]>(NAV_MAX_SLOTS);
    std::memset(waypoints.get(), 0, sizeof(WAYPOINT) * NAV_MAX_SLOTS);
    S32 nHighest = 0;
    T_NAV_NVRAM_vScanData(waypoints.get(), NAV_DIR_WAYPOINTS, &nHighest);
    if (std::memcmp(&waypoints[1], &oldWp, sizeof oldWp) != 0) _exit(12);  // the old item kept
    if (access((small + "/wpts/1.tmp").c_str(), F_OK) == 0) _exit(13);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: first save, 11: reported success, 12: old item lost, 13: temporary left";
}

}  // namespace
