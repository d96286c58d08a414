// Switching the language mode from the Western to the Asian languages in the quick
// configuration ends the program with status 5 through the navigation task's wipe: the next
// start finds none of the earlier navigation files, only the fresh root group that the store
// builds. The wipe removes only the item files themselves: a symbolic link in an item folder
// is not followed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "nav/nav_records.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

template <typename T>
void WriteItemFile(const fs::path& path, U8 u8Type, U16 u16Index, const T& record) {
  fs::create_directories(path.parent_path());
  const FILE_HEADER header = {NAV_FILE_MAGIC, u8Type, NAV_RECORD_VERSION, u16Index};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

// The slot statuses of the waypoint folder's item files.
std::vector<U8> SlotStatuses(const fs::path& dir) {
  std::vector<U8> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    FILE_HEADER header = {};
    WAYPOINT wp = {};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    in.read(reinterpret_cast<char*>(&wp), sizeof wp);
    out.push_back(wp.u8Status);
  }
  return out;
}

size_t Files(const fs::path& dir) {
  size_t n = 0;
  if (fs::exists(dir)) {
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() && !e.is_symlink() ? 1 : 0;
  }
  return n;
}

TEST(NavWipeE2e, SwitchingToTheAsianLanguagesWipesTheNavigationFilesAndRestarts) {
  UnitProcess unit;
  const fs::path tessil = fs::path(unit.unitRoot()) / "usr/tessil";

  // Navigation files of an earlier run: a waypoint, a route, a track, the current-track log.
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  wp.pt = {1000, 2000};
  std::strcpy(wp.sName, "OLD");
  WriteItemFile(tessil / "wpts/wpt0005", NAV_TYPE_SLOT, 5, wp);
  ROUTE route = {};
  route.nCount = 1;
  route.anWaypoint[0] = 5;
  WriteItemFile(tessil / "routes/rte0003", NAV_TYPE_ROUTE, 3, route);
  static TRACK s_track = {};
  s_track.sHeader.u16Count = 1;
  WriteItemFile(tessil / "tracks/trk0002", NAV_TYPE_TRACK, 2, s_track);
  fs::create_directories(tessil / "cr_track");
  std::ofstream(tessil / "cr_track/track.2", std::ios::binary).write("\x10\0\0\0\x20\0\0\0\0\0", 10);
  // Something that is not an item file: a link to a file outside the folders.
  const fs::path outside = fs::path(unit.unitRoot()) / "keep-me.txt";
  std::ofstream(outside) << "not navigation data";
  fs::create_symlink(outside, tessil / "wpts/link");

  // A set-up unit in Turkish, the last Western language, with the quick configuration open.
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SLNG, LANGUAGE_TURKISH);
  files.set(FCID_SLNS, 0);
  files.set(FCID_SRDF, 1);
  files.set(FCID_SSEN, 0);
  files.write(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(2500ms);
  ASSERT_TRUE(fs::exists(tessil / "wpts/wpt0005")) << "the store keeps the earlier waypoint";

  // RIGHT on the language row picks the Asian languages; the question's left answer says yes.
  Key(unit, "RIGHT");
  std::this_thread::sleep_for(1500ms);
  Key(unit, "LEFT");
  ASSERT_TRUE(unit.waitForLine("language mode changes from Western to Asian", 20s));
  ASSERT_EQ(unit.waitExit(60s), 5);
  EXPECT_TRUE(unit.stdoutText().find("navigation directories formatted") != std::string::npos);

  EXPECT_FALSE(fs::exists(tessil / "wpts/wpt0005"));
  EXPECT_FALSE(fs::exists(tessil / "routes/rte0003"));
  EXPECT_FALSE(fs::exists(tessil / "tracks/trk0002"));
  EXPECT_FALSE(fs::exists(tessil / "cr_track/track.2"));
  EXPECT_TRUE(fs::exists(outside)) << "a link is not followed";

  // The next start (the supervisor's restart) builds a fresh store: only the root group.
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state"));
  std::this_thread::sleep_for(1000ms);
  unit.signal(SIGTERM);
  unit.waitExit();
  const std::vector<U8> statuses = SlotStatuses(tessil / "wpts");
  ASSERT_FALSE(statuses.empty()) << "the store writes its root group";
  for (U8 u8Status : statuses) EXPECT_GE(u8Status, WPT_STATUS_GROUP_HEADER) << "only group slots";
  EXPECT_EQ(Files(tessil / "routes"), 0u);
  EXPECT_EQ(Files(tessil / "tracks"), 0u);
  EXPECT_EQ(Files(tessil / "cr_track"), 0u);
}

}  // namespace
