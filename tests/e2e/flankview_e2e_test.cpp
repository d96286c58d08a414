// The flankview view through the real program: a unit set up with a flankview transducer
// starts in the flankview view in normal run over the host coprocessor; both side beams'
// returns come in on the top row and move downward, filling the pane from the top.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_helpers.h"

namespace {

using namespace std::chrono_literals;

constexpr U32 FLANKVIEW_TRANSDUCER = 9;  // 2-D 200/83 kHz with the 455 kHz side elements
constexpr U32 FLANKVIEW_VIEW = 24;
constexpr int FIRST_ROW = 60;  // below the side labels and range numbers

// The halves compared, clear of the boat, the divider and the read-outs at the lower left.
constexpr std::pair<int, int> HALVES[2] = {{150, 380}, {420, 780}};

// The first screen row (top first, from FIRST_ROW) of the half that still holds no ping: it
// and the 15 rows below it are all of them but a few pixels the colour the history starts
// with (that of the pane's lowest row in the first shot). That is also the colour of water
// without returns, so a row of pings over open water differs only where something returned,
// and faint returns leave single rows without any; 480 when every row holds pings.
int FilledTo(const Shot& s, std::pair<int, int> half, uint16_t empty) {
  const auto [x0, x1] = half;
  auto bEmptyRow = [&](int r) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += s.top(x, r) == empty;
    return n >= x1 - x0 - 2;
  };
  for (int r = FIRST_ROW; r < 480; ++r) {
    bool bEmpty = true;
    for (int k = r; k < std::min(r + 16, 480) && bEmpty; ++k) bEmpty = bEmptyRow(k);
    if (bEmpty) return r;
  }
  return 480;
}

// Distinct colours of the half over rows FIRST_ROW .. r1 - 1.
size_t Colours(const Shot& s, std::pair<int, int> half, int r1) {
  std::vector<bool> seen(65536);
  size_t n = 0;
  for (int r = FIRST_ROW; r < r1; ++r)
    for (int x = half.first; x < half.second; ++x)
      if (!seen[s.top(x, r)]) seen[s.top(x, r)] = true, ++n;
  return n;
}

TEST(FlankviewE2e, SideBeamsComeInAtTheTopAndMoveDown) {
  UnitProcess unit;
  SettingsFiles settings = SettingsFiles::SetUpUnit();
  settings.set(FCID_SSTS, FLANKVIEW_TRANSDUCER);
  settings.set(FCID_SVEW, FLANKVIEW_VIEW);
  settings.write(unit.dataDir());
  // The same transducer plugged into the sonar: its side elements answer.
  unit.setEnv("UNIT_TRANSDUCER", std::to_string(FLANKVIEW_TRANSDUCER));
  unit.start({"nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));

  // Wait until both halves have pings on their upper rows with room below to fill (about 5 s
  // after the start). The wait is bounded in time, not in screenshots: on a loaded machine a
  // screenshot can take seconds, and the test must fail with its own message well inside the
  // test runner's limit.
  Shot first;
  int filled[2] = {0, 0};
  uint16_t empty = 0;
  bool bFilling = false;
  const auto giveUp = std::chrono::steady_clock::now() + 120s;
  while (!bFilling && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(1s);
    first = Screenshot(unit, "flank1.png");
    ASSERT_EQ(first.px.size(), 800u * 480u);
    empty = first.top(HALVES[1].second - 1, 479);
    for (int h = 0; h < 2; ++h) filled[h] = FilledTo(first, HALVES[h], empty);
    bFilling = filled[0] >= FIRST_ROW + 20 && filled[1] >= FIRST_ROW + 20 && filled[0] < 380 && filled[1] < 380;
  }
  ASSERT_TRUE(bFilling) << "the halves never showed pings partly down the pane: " << filled[0] << " " << filled[1];

  std::this_thread::sleep_for(2s);
  const Shot second = Screenshot(unit, "flank2.png");
  for (int h = 0; h < 2; ++h) {
    SCOPED_TRACE(h == 0 ? "left" : "right");
    // The pings seen before moved down: the filled rows reach lower now.
    EXPECT_GT(FilledTo(second, HALVES[h], empty), filled[h]);
    // What fills them is the beam's returns in the palette, not one flat colour.
    EXPECT_GT(Colours(second, HALVES[h], filled[h]), 3u);
  }
  EXPECT_EQ(unit.waitExit(100ms), -1);
}

}  // namespace
