// The 2-D sonar view through the real program: in normal run over the simulated coprocessor
// the view shows the water column with its depth scale, and from one screenshot to the next
// the columns move left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;

// Settings files of a unit that has been set up: normal run with the demo off, the 2-D view
// saved as the view to start in.
void WriteSetUpUnit(const std::string& dir) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SVEW, 21);  // the view shown at the start: the 2-D sonar
  files.write(dir);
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

// Share of the echo pixels (not the background, the region's most common colour) of the later
// picture in x 450 .. 649, rows 250 .. 469 that the earlier picture held s columns further right.
double Match(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after, int s) {
  std::vector<int> counts(65536);
  for (int r = 250; r < 470; ++r)
    for (int x = 450; x < 650; ++x) ++counts[after[r * 800 + x]];
  const uint16_t background = static_cast<uint16_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  size_t same = 0, all = 0;
  for (int r = 250; r < 470; ++r)
    for (int x = 450; x < 650; ++x) {
      if (after[r * 800 + x] == background) continue;
      ++all;
      same += after[r * 800 + x] == before[r * 800 + x + s];
    }
  return all != 0 ? static_cast<double>(same) / static_cast<double>(all) : 0.0;
}

// The 2-D view scrolls: the water column in many palette colours, and from one picture to the
// next the columns moved left (some shift of 1 .. 120 columns repeats the earlier picture far
// better than no shift does). An automatic range change redraws the whole picture to a new
// scale, and on a loaded machine a screenshot can take seconds, so that the columns moved
// further than the compared shifts: pairs of pictures are taken until one shows the scroll, the
// wait between them halved after a pair that matched at no shift and doubled after one that
// had not moved, for at most a minute.
void ExpectScrolling(const UnitProcess& unit, std::chrono::seconds wait = 20s) {
  std::this_thread::sleep_for(wait);  // long enough for the columns to reach the compared box
  double bestShare = 0, unshifted = 0;
  int best = 0;
  Shot shot;
  std::vector<uint16_t> second;
  std::chrono::milliseconds apart = 1500ms, lastApart = apart;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  do {
    const auto first = Screenshot(unit, "screen1.png").px;
    std::this_thread::sleep_for(apart);
    lastApart = apart;
    shot = Screenshot(unit, "screen2.png");
    second = shot.px;
    ASSERT_EQ(first.size(), 800u * 480u);
    ASSERT_EQ(second.size(), first.size());
    bestShare = 0, best = 0;
    for (int s = 1; s <= 120; ++s) {
      const double share = Match(first, second, s);
      if (share > bestShare) bestShare = share, best = s;
    }
    unshifted = Match(first, second, 0);
    if (bestShare > 0.6 && bestShare > unshifted + 0.1) break;
    apart = unshifted > 0.6 ? std::min(apart * 2, std::chrono::milliseconds(6000))
                            : std::max(apart / 2, std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  const bool bScrolls = Colours(second, 300, 650, 250, 470) > 8u && best > 0 && bestShare > 0.6 &&
                        bestShare > unshifted + 0.1;
  EXPECT_TRUE(bScrolls) << Colours(second, 300, 650, 250, 470) << " colours; best shift " << best << " repeats "
                        << bestShare << " of the picture, no shift " << unshifted << " (the last pair "
                        << lastApart.count() << " ms apart); last screen kept as "
                        << KeepMismatchingScreen(shot, "sonar_view_scrolling");
}

TEST(SonarViewE2e, TwoDViewScrollsTheWaterColumn) {
  UnitProcess unit;
  WriteSetUpUnit(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  ExpectScrolling(unit);
  EXPECT_EQ(unit.waitExit(100ms), -1);
}

// Chosen from the start-up menu, the simulator plays its recording into the same 2-D view.
TEST(SonarViewE2e, SimulatorScrollsItsRecording) {
  UnitProcess unit;
  WriteSetUpUnit(unit.dataDir());
  // UP UP onto Normal, the first line, wherever the menu opened, then DOWN onto Simulator.
  ASSERT_TRUE(StartFromStartupMenu(unit, {"UP", "UP", "DOWN"}, 4)) << unit.stdoutText();
  ExpectScrolling(unit);
  EXPECT_EQ(unit.waitExit(100ms), -1);
}

// In shop demo (a unit set up before, no transducer) a language without a demo script plays
// the default cycle: its first views are the 2-D sonar over the recordings.
TEST(SonarViewE2e, ShopDemoScrollsTheRecordings) {
  UnitProcess unit;
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_FRENCH);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 1, view 21"));
  ExpectScrolling(unit, 8s);
  EXPECT_EQ(unit.waitExit(100ms), -1);
}

}  // namespace
