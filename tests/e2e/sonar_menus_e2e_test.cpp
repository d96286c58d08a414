// Sonar menus, views and the fishing-mode switch through the real program over the host
// coprocessor. The transducer is the stored setting read at start-up, so the 2-D and the
// imaging transducer are compared in two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"

namespace {

using namespace std::chrono_literals;

// A set-up unit in normal run showing the 2-D view; u32Transducer 0 leaves the default.
// Without bPinging the picture stands still, so a key's effect shows as a change.
void WriteSetUpUnit(const std::string& dir, U32 u32Transducer, bool bPinging = true) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SVEW, 21);
  if (u32Transducer != 0) files.set(FCID_SSTS, u32Transducer);
  if (!bPinging) files.set(FCID_SSEN, 0);
  files.write(dir);
}

void Start(UnitProcess& unit) {
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  ASSERT_TRUE(unit.waitForLine("update CVEW to"));
  std::this_thread::sleep_for(3s);  // the transducer's views and menus follow the start
}

// The views chosen so far, in order.
std::vector<int> Views(const UnitProcess& unit) {
  std::vector<int> out;
  static const std::string kTag = "update CVEW to ";
  for (const std::string& line : unit.stdoutLines()) {
    const size_t at = line.find(kTag);
    if (at != std::string::npos) out.push_back(std::stoi(line.substr(at + kTag.size())));
  }
  return out;
}

// VIEW pressed n times: the views it stepped to.
std::vector<int> StepViews(const UnitProcess& unit, int n) {
  const size_t before = Views(unit).size();
  for (int i = 0; i < n; ++i) {
    Key(unit, "VIEW");
    std::this_thread::sleep_for(900ms);
  }
  std::vector<int> all = Views(unit);
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
}

// The hot menu of the 2-D view hangs from the top of the screen, centred; its five basic rows
// ("Chart Speed", "Sensitivity", "Sonar Colors", "Lower Range", "Contrast") are 270 rows high.
constexpr int kMenuLeft = 215, kMenuRight = 585, kMenuRows = 265;

int InMenu(const Shot& a, const Shot& b) { return DifferIn(a, b, kMenuLeft, kMenuRight, 0, kMenuRows); }

// The 2-D view's hot menu once shown in full over `view` (the screen before MENU): the sonar
// scrolls on under it, so the whole screen never settles and a slow frame would pass for a
// settled one; the menu's own box is waited for, and then for two captures that agree in it.
Shot HotMenu(const UnitProcess& unit, const std::string& name, const Shot& view) {
  Shot shown = ScreenshotUntil(unit, name, [&](const Shot& shot) { return InMenu(view, shot) > 20000; });
  return SettleFrom(unit, name, std::move(shown), [](const Shot& a, const Shot& b) { return InMenu(a, b) == 0; });
}

// VIEW steps through the views of the transducer found at start-up, and MENU opens the hot
// menu of the view shown: the 2-D view's is the same for both transducers, the side view's
// (imaging transducer only) is another.
TEST(SonarMenusE2e, ViewStepsThroughTheTransducersViewsAndMenuOpensTheirHotMenus) {
  Shot hot2dImaging, hotSide;
  {
    UnitProcess unit;
    WriteSetUpUnit(unit.dataDir(), 10);  // 2-D + side and down imaging
    Start(unit);
    // Full-screen 2-D, large digits, plumbview, side view, plumbview + 2-D, 2-D zoom.
    EXPECT_EQ(StepViews(unit, 6), (std::vector<int>{22, 23, 24, 26, 32, 21}));
    const Shot view = SettledScreenshot(unit, "imaging-2d.png");
    Key(unit, "MENU");
    hot2dImaging = HotMenu(unit, "imaging-2d-hot.png", view);
    EXPECT_GT(InMenu(view, hot2dImaging), 20000);
    Key(unit, "EXIT");
    EXPECT_EQ(StepViews(unit, 3), (std::vector<int>{22, 23, 24}));
    Key(unit, "MENU");
    hotSide = SettledScreenshot(unit, "imaging-side-hot.png");
    unit.signal(SIGTERM);
    unit.waitExit();
  }
  EXPECT_GT(InMenu(hot2dImaging, hotSide), 1000);

  UnitProcess unit;
  WriteSetUpUnit(unit.dataDir(), 1);  // 2-D only: no imaging views
  Start(unit);
  EXPECT_EQ(StepViews(unit, 6), (std::vector<int>{22, 32, 21, 22, 32, 21}));
  const Shot view = SettledScreenshot(unit, "2d.png");
  Key(unit, "MENU");
  const Shot hot2d = HotMenu(unit, "2d-hot.png", view);
  EXPECT_EQ(InMenu(hot2dImaging, hot2d), 0);
  unit.signal(SIGTERM);
  unit.waitExit();
}

// A cursor key on the 2-D view switches the sonar cursor on in the middle of the picture; its
// data bar ("Cursor" with the depth under it, distance and bearing) then covers the top of the
// scrolling picture and stands still.
TEST(SonarMenusE2e, CursorKeyShowsTheSonarCursorAndItsData) {
  UnitProcess unit;
  WriteSetUpUnit(unit.dataDir(), 0);
  Start(unit);
  const Shot before = SettledScreenshot(unit, "before-cursor.png");
  Key(unit, "LEFT");
  ASSERT_TRUE(unit.waitForLine("T_N_HISTORY_vSetCursorActive: cursor on at 382, 239 in view 21", 10s));
  const Shot after = SettledScreenshot(unit, "cursor.png");
  std::this_thread::sleep_for(1500ms);
  const Shot later = Screenshot(unit, "cursor-later.png");
  constexpr int kBarRows = 50;
  EXPECT_GT(DifferIn(before, after, 0, 800, 0, kBarRows), 10000);
  EXPECT_EQ(DifferIn(after, later, 0, 800, 0, kBarRows), 0);
  unit.signal(SIGTERM);
  unit.waitExit();
}

// "Ice Fishing" is the last row of the Sonar tab; choosing it asks twice (the menu's
// confirmation, then the restart notice), and "Yes" ends the program with status 25. The
// next start is in ice mode, on the ice transducer.
TEST(SonarMenusE2e, ChoosingIceFishingRestartsTheUnitInIceMode) {
  UnitProcess unit;
  WriteSetUpUnit(unit.dataDir(), 0, false);
  Start(unit);
  // Each key once the last one has shown: a key that comes before its menu is up goes
  // elsewhere.
  Shot shot = SettledScreenshot(unit, "view.png");
  Key(unit, "MENU");  // the 2-D view's hot menu
  shot = ChangedScreenshot(unit, "hot.png", shot);
  Key(unit, "MENU");  // the main menu, on the Setup tab
  shot = ChangedScreenshot(unit, "main.png", shot);
  Key(unit, "LEFT");  // the Sonar tab
  shot = ChangedScreenshot(unit, "sonar-tab.png", shot);
  Key(unit, "UP");  // its last row
  shot = ChangedScreenshot(unit, "ice-fishing.png", shot);
  Key(unit, "RIGHT");  // the action, confirmed by the menu
  shot = ChangedScreenshot(unit, "confirm.png", shot);
  Key(unit, "RIGHT");  // "Yes"
  ChangedScreenshot(unit, "restart-notice.png", shot);
  Key(unit, "RIGHT");  // "Yes" to the restart notice
  ASSERT_TRUE(unit.waitForLine("ice mode change done", 20s)) << unit.stdoutText();
  EXPECT_EQ(unit.waitExit(), 25);
  const std::string viewsBefore = ::testing::PrintToString(Views(unit));
  U32 u32Ice = 0;
  ASSERT_TRUE(StoredValue(unit, FCID_SICE, &u32Ice));
  EXPECT_EQ(u32Ice, 1u);

  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  EXPECT_TRUE(unit.waitForLine("vMenuJigging: 2D 21", 20s));  // the ice unit's transducer
  // An ice view: the one shown when the unit shut down for the restart (the views are
  // registered anew for ice mode, so it is the 2-D view beside the flasher or its zoom
  // variant, whichever was current as the shutdown came), or, when none was saved, the first
  // ice view, which the view task steps to from the saved open-water view.
  const std::vector<int> kIceViews = {60, 61, 62, 63, 64, 65, 66, 68, 69};
  const auto bIceView = [&](int view) {
    return std::find(kIceViews.begin(), kIceViews.end(), view) != kIceViews.end();
  };
  std::vector<int> views;
  const bool bIce = WaitUntil([&] {
    views = Views(unit);
    return !views.empty() && bIceView(views.back());
  }, 20s);
  EXPECT_TRUE(bIce) << "views: " << ::testing::PrintToString(views) << "; before the restart: " << viewsBefore;
  unit.signal(SIGTERM);
  unit.waitExit();
}

}  // namespace
