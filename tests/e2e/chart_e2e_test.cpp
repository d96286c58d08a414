// The chart through the real program. In the shop demo (the NMEA task announces its GPS and
// the boat simulator drives) a script on the card shows the chart view at a close scale: its
// grid moves as the boat drives, the data boxes and the navigation menus exist, the hot
// menu's zoom changes the scale and the scale bar, and the chart with 2-D sonar scrolls the
// sonar beside the chart. Without a GPS outside the shop demo none of it appears.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;

// A unit set up before without a transducer starts in the shop demo.
// A customer key pauses the demo's cycle; the keys then work as usual.
void StartPausedShopDemo(UnitProcess& unit) {
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  std::this_thread::sleep_for(2s);  // the NMEA task has announced its GPS by now
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 10s));
  Key(unit, "EXIT");
  std::this_thread::sleep_for(500ms);
}

// Presses VIEW until the view is shown (at most 16 presses); FALSE when it never came.
bool ShowView(const UnitProcess& unit, int nView) {
  for (int i = 0; i < 16; ++i) {
    if (ReadItem(unit, "CVEW").integer() == nView) return true;
    Key(unit, "VIEW");
    std::this_thread::sleep_for(700ms);
  }
  return ReadItem(unit, "CVEW").integer() == nView;
}

// Columns x0..x1 - 1: the count of the second most common colour (the most common is the
// chart background), that is the grid lines of a chart pane.
int GridPixels(const Shot& s, int x0, int x1) {
  std::map<uint16_t, int> count;
  for (int r = 0; r < s.h; ++r)
    for (int x = x0; x < x1; ++x) ++count[s.top(x, r)];
  uint16_t background = 0;
  int nMost = 0;
  for (auto [c, n] : count)
    if (n > nMost) background = c, nMost = n;
  int nGrid = 0;
  for (auto [c, n] : count)
    if (c != background && n > nGrid) nGrid = n;
  return nGrid;
}

int Differ(const Shot& a, const Shot& b, int x0, int x1) {
  int n = 0;
  for (int r = 0; r < a.h; ++r)
    for (int x = x0; x < x1; ++x) n += a.top(x, r) != b.top(x, r);
  return n;
}

// With the hot menu open: moves to its "Zoom" row (the selection starts on "Mark" above
// it, or stays where it was) and steps the slider to nScale. FALSE when SNCS never got there.
bool ZoomTo(const UnitProcess& unit, long long nScale) {
  for (const char* move : {"", "DOWN"}) {
    if (*move) {
      Key(unit, move);
      std::this_thread::sleep_for(800ms);
    }
    const long long before = ReadItem(unit, "SNCS").integer();
    Key(unit, before > nScale ? "LEFT" : "RIGHT");
    std::this_thread::sleep_for(800ms);
    if (ReadItem(unit, "SNCS").integer() != before) break;
  }
  for (int i = 0; i < 14 && ReadItem(unit, "SNCS").integer() != nScale; ++i) {
    Key(unit, ReadItem(unit, "SNCS").integer() > nScale ? "LEFT" : "RIGHT");
    std::this_thread::sleep_for(600ms);
  }
  return ReadItem(unit, "SNCS").integer() == nScale;
}

TEST(ChartE2e, ShopDemoChartMovesZoomsAndSitsBesideTheSonar) {
  UnitProcess unit;
  StartPausedShopDemo(unit);
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  EXPECT_TRUE(ReadItem(unit, "BSOG").bPresent);  // the data boxes of speed and course
  EXPECT_TRUE(ReadItem(unit, "BHDG").bPresent);

  // The hot menu's "Zoom" slider: in to step 11.
  Key(unit, "MENU");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ReadItem(unit, "CMNU").integer(), 2);  // the hot menu
  Screenshot(unit, "chart-hot.png");
  ASSERT_TRUE(ZoomTo(unit, 11));
  Key(unit, "EXIT");
  const Shot first = SettledScreenshot(unit, "chart-1.png");
  EXPECT_EQ(ReadItem(unit, "ICPM").integer(), 1 << 21);
  ASSERT_GT(GridPixels(first, 200, 800), 400) << "the chart view shows no grid";
  std::this_thread::sleep_for(4s);
  const Shot second = Screenshot(unit, "chart-2.png");
  // At step 11 a pixel is half a metre: the driving boat moves the grid.
  EXPECT_GT(Differ(first, second, 200, 800), 200);

  // One step out: another scale and another scale bar.
  Key(unit, "MENU");
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(ZoomTo(unit, 12));
  Key(unit, "EXIT");
  const Shot zoomed = SettledScreenshot(unit, "chart-zoomed.png");
  EXPECT_EQ(ReadItem(unit, "ICPM").integer(), 1 << 20);
  EXPECT_GT(Differ(second, zoomed, 0, 80), 20);  // the scale bar at the left edge

  // The chart with 2-D sonar: the sonar scrolls on the left, the chart on the right.
  ASSERT_TRUE(ShowView(unit, 51)) << "VIEW never reached the chart with 2-D sonar";
  const Shot combo1 = SettledScreenshot(unit, "combo-1.png");
  std::this_thread::sleep_for(3s);
  const Shot combo2 = Screenshot(unit, "combo-2.png");
  EXPECT_GT(Differ(combo1, combo2, 0, 300), 1000);
  EXPECT_GT(GridPixels(combo2, 500, 800), 200);

  // MENU twice: the main menu.
  Key(unit, "MENU");
  Key(unit, "MENU");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ReadItem(unit, "CMNU").integer(), 3);  // the main menu
  Screenshot(unit, "main-menu.png");
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(ChartE2e, WithoutAGpsNothingOfTheChartAppears) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SVEW, 21);
  files.set(FCID_SSTS, 10);  // an imaging transducer: every combined view would exist
  files.write(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(8s);
  for (const char* id : {"BSOG", "BPOS", "ICPM", "QCTD"}) EXPECT_FALSE(ReadItem(unit, id).bPresent) << id;
  // VIEW never reaches a chart view.
  for (int i = 0; i < 8; ++i) {
    Key(unit, "VIEW");
    std::this_thread::sleep_for(700ms);
  }
  EXPECT_EQ(unit.stdoutText().find("update CVEW to 54"), std::string::npos);
  EXPECT_EQ(unit.stdoutText().find("update CVEW to 51"), std::string::npos);
  EXPECT_FALSE(ReadItem(unit, "ICPM").bPresent);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
