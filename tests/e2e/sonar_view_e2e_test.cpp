// The 2-D sonar view through the real program: in normal run over the simulated coprocessor
// the view shows the water column with its depth scale, and from one screenshot to the next
// the columns move left.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_png.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

// Settings files of a unit that has been set up: normal run with the demo off, the 2-D view
// saved as the view to start in.
void WriteSetUpUnit(const std::string& dir) {
  std::vector<U32> entries(NVRAM_SLOT_CREV + 1, 0), bits(NVRAM_STATBIT_WORDS, 0);
  auto set = [&](FOURCHARID id, U32 u32Value) {
    const U32 u32Slot = H_NVRAM_u32XlatID(id);
    entries[u32Slot] = u32Value;
    bits[u32Slot / 32] |= 1u << (u32Slot % 32);
  };
  set(FCID_SENU, 1234);
  set(FCID_SQCD, 1);
  set(FCID_SDEN, 0);
  set(FCID_SVEW, 21);  // the view shown at the start: the 2-D sonar
  set(FOURCHARID_MAKE("NVER"), NVRAM_VERSION);
  std::ofstream(dir + "/nvr_entries.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(entries.data()), static_cast<std::streamsize>(entries.size() * 4));
  std::ofstream(dir + "/nvr_statbit.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size() * 4));
}

int Unitctl(const UnitProcess& unit, const std::string& args) {
  const std::string tool = (std::filesystem::path(UNIT_EXE).parent_path() / "unitctl").string();
  const std::string command = "UNIT_ROOT='" + unit.unitRoot() + "' '" + tool + "' " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint16_t> Screenshot(const UnitProcess& unit, const std::string& name) {
  const std::string file = unit.unitRoot() + "/" + name;
  std::vector<uint16_t> pixels;
  int w = 0, h = 0;
  EXPECT_EQ(Unitctl(unit, "screenshot '" + file + "'"), 0);
  EXPECT_TRUE(PLAT_PNG_bReadRgb565(file, pixels, w, h)) << file;
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  return pixels;
}

// Distinct colours in the rectangle x0 .. x1 - 1, rows r0 .. r1 - 1 (top row first).
size_t Colours(const std::vector<uint16_t>& p, int x0, int x1, int r0, int r1) {
  std::vector<bool> seen(65536);
  size_t n = 0;
  for (int r = r0; r < r1; ++r)
    for (int x = x0; x < x1; ++x)
      if (!seen[p[r * 800 + x]]) seen[p[r * 800 + x]] = true, ++n;
  return n;
}

// Share of the pixels of the later picture in x 450 .. 649, rows 250 .. 469 that the earlier
// picture held s columns further right.
double Match(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after, int s) {
  size_t same = 0, all = 0;
  for (int r = 250; r < 470; ++r)
    for (int x = 450; x < 650; ++x, ++all) same += after[r * 800 + x] == before[r * 800 + x + s];
  return static_cast<double>(same) / static_cast<double>(all);
}

TEST(SonarViewE2e, TwoDViewScrollsTheWaterColumn) {
  UnitProcess unit;
  WriteSetUpUnit(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(20s);  // long enough for the columns to cross the screen
  const auto first = Screenshot(unit, "screen1.png");
  std::this_thread::sleep_for(1500ms);
  const auto second = Screenshot(unit, "screen2.png");
  ASSERT_EQ(first.size(), 800u * 480u);
  ASSERT_EQ(second.size(), first.size());
  // The water column: the bottom and its echoes in many palette colours.
  EXPECT_GT(Colours(second, 300, 650, 250, 470), 8u);
  // The columns moved left: some shift of 1 .. 120 columns repeats the earlier picture far
  // better than no shift does.
  int best = 0;
  double bestShare = 0;
  for (int s = 1; s <= 120; ++s) {
    const double share = Match(first, second, s);
    if (share > bestShare) bestShare = share, best = s;
  }
  EXPECT_GT(best, 0);
  EXPECT_GT(bestShare, 0.7);
  EXPECT_GT(bestShare, Match(first, second, 0) + 0.1);
  EXPECT_EQ(unit.waitExit(100ms), -1);
}

}  // namespace
