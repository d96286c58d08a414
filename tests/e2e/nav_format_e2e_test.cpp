// "Format Nav Directories" on the Setup tab, shown to the advanced user mode: its question's
// yes answer ends the program with status 5, and the next start finds only the fresh root
// group. The test walks to the row by its title (unitctl menu @highlight), waiting on each
// step before the next key.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "lang_messages.h"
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
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    FILE_HEADER header = {};
    WAYPOINT wp = {};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    in.read(reinterpret_cast<char*>(&wp), sizeof wp);
    if (in) out.push_back(wp.u8Status);
  }
  return out;
}

size_t Files(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  if (fs::exists(dir, ec)) {
    for (const auto& e : fs::directory_iterator(dir, ec)) n += e.is_regular_file() ? 1 : 0;
  }
  return n;
}

TEST(NavFormatE2e, FormatNavDirectoriesEndsWithStatusFiveAndLeavesOnlyTheRootGroup) {
  UnitProcess unit;
  const fs::path tessil = fs::path(unit.unitRoot()) / "usr/tessil";
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  wp.pt = {1000, 2000};
  std::strcpy(wp.sName, "OLD");
  WriteItemFile(tessil / "wpts/wpt0005", NAV_TYPE_SLOT, 5, wp);
  ROUTE route = {};
  route.nCount = 1;
  route.anWaypoint[0] = 5;
  WriteItemFile(tessil / "routes/rte0003", NAV_TYPE_ROUTE, 3, route);

  // A set-up unit in English with the advanced user mode: the Setup tab shows the row.
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SLNG, LANGUAGE_ENGLISH);
  files.set(FCID_SUSR, 2);
  files.write(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CUSR").integer() == 2; })) << "not in the advanced user mode";

  // MENU opens the hot menu, a second MENU the main menu.
  ASSERT_TRUE(WaitUntil([&] {
    const long long menu = ReadItem(unit, "CMNU").integer();
    if (menu == 3) return true;
    Key(unit, "MENU");
    WaitUntil([&] { return ReadItem(unit, "CMNU").integer() != menu; }, 10s);
    return false;
  }, 60s)) << "the main menu did not open";
  ASSERT_EQ(ReadMenuHighlight(unit).tab, "Setup") << "the main menu opens on its Setup tab";

  // DOWN row by row, each step seen before the next, until the row is highlighted.
  const std::string target = Format_Nav_Directories[LANGUAGE_ENGLISH];
  std::vector<std::string> seen;
  for (int i = 0; i < 60 && ReadMenuHighlight(unit).row != target; ++i) {
    const std::string before = ReadMenuHighlight(unit).row;
    Key(unit, "DOWN");
    ASSERT_TRUE(WaitUntil([&] { return ReadMenuHighlight(unit).row != before; }, 20s)) << "DOWN did not move from " << before;
    seen.push_back(ReadMenuHighlight(unit).row);
  }
  const MenuHighlight h = ReadMenuHighlight(unit);
  ASSERT_EQ(h.row, target) << "rows seen: " << ::testing::PrintToString(seen);
  ASSERT_EQ(h.tab, "Setup");

  // RIGHT asks; once the question is on the screen, RIGHT answers yes. A RIGHT that comes
  // before the question takes the keys reaches the row again and asks once more.
  const Shot before = SettledScreenshot(unit, "format-row.png");
  Key(unit, "RIGHT");
  ChangedScreenshot(unit, "format-question.png", before);
  bool bFormatted = false;
  for (int i = 0; i < 3 && !bFormatted; ++i) {
    Key(unit, "RIGHT");
    bFormatted = unit.waitForLine("navigation directories formatted", 30s);
  }
  ASSERT_TRUE(bFormatted) << "the yes answer did not format";
  ASSERT_EQ(unit.waitExit(60s), 5);
  EXPECT_FALSE(fs::exists(tessil / "wpts/wpt0005"));
  EXPECT_FALSE(fs::exists(tessil / "routes/rte0003"));

  // The next start builds a fresh store: only the root group.
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state"));
  ASSERT_TRUE(WaitUntil([&] { return !SlotStatuses(tessil / "wpts").empty(); }, 60s))
      << "the store did not write its root group";
  unit.signal(SIGTERM);
  unit.waitExit();
  const std::vector<U8> statuses = SlotStatuses(tessil / "wpts");
  ASSERT_FALSE(statuses.empty());
  for (U8 u8Status : statuses) EXPECT_GE(u8Status, WPT_STATUS_GROUP_HEADER) << "only group slots";
  EXPECT_EQ(Files(tessil / "routes"), 0u);
}

}  // namespace
