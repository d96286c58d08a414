// Menus through the real program, driven by tools/unitctl: MENU opens the current view's hot
// menu and a second press the main menu, both on the screen; cursor keys move the highlight
// and change a setting; EXIT closes; the changed setting is still there after a restart.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "e2e_helpers.h"

namespace {

using namespace std::chrono_literals;

void StartNormalRun(UnitProcess& unit, bool bFirst) {
  if (bFirst) {
    SettingsFiles files;
    files.set(FCID_SENU, 1234);
    files.set(FCID_SDEN, 0);  // demo off: a normal run that saves every setting
    files.set(FCID_SQCD, 1);  // quick configuration done: no quick set-up menu
    files.set(FCID_SSEN, 0);  // pinging off: the sonar picture stands still, so screenshots settle
    files.write(unit.dataDir());
  }
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(1500ms);
}

// Pixels that differ between two screenshots in the box x0..x1, y0..y1 (y upward).
int Differ(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
  return DifferIn(a, b, x0, x1 + 1, a.h - 1 - y1, a.h - y0);
}

// The menus hang from the top of the screen, centred: the tab strip is rows 440..479, the
// first row 385..438.
constexpr int kLeft = 150, kRight = 650;

TEST(MenuE2e, MenuKeysOpenEditAndCloseAndTheSettingPersists) {
  UnitProcess unit;
  StartNormalRun(unit, true);
  const Shot view = SettledScreenshot(unit, "0-view.png");

  // MENU opens the sonar view's hot menu, a second MENU the main menu with the focus on the
  // tab strip.
  Key(unit, "MENU");
  const Shot hotMenu = ChangedScreenshot(unit, "1-hot.png", view);
  EXPECT_GT(Differ(view, hotMenu, kLeft, 200, kRight, 479), 5000);
  Key(unit, "MENU");
  const Shot main = ChangedScreenshot(unit, "1-main.png", hotMenu);
  EXPECT_GT(Differ(hotMenu, main, kLeft, 440, kRight, 479), 1000);

  // DOWN moves the highlight from the tab strip onto the first row (Units - Depth).
  Key(unit, "DOWN");
  const Shot down = ChangedScreenshot(unit, "2-down.png", main);
  EXPECT_GT(Differ(main, down, kLeft, 440, kRight, 479), 100);
  EXPECT_GT(Differ(main, down, kLeft, 385, kRight, 438), 100);

  // RIGHT changes the row's setting: its value text changes.
  Key(unit, "RIGHT");
  const Shot right = ChangedScreenshot(unit, "3-right.png", down);
  EXPECT_GT(Differ(down, right, kLeft, 385, kRight, 438), 50);
  EXPECT_EQ(Differ(down, right, kLeft, 439, kRight, 479), 0);

  // EXIT leaves the row for the tab strip, then closes the menu.
  Key(unit, "EXIT");
  const Shot tabs = ChangedScreenshot(unit, "4-tabs.png", right);
  Key(unit, "EXIT");
  const Shot closed = ChangedScreenshot(unit, "4-closed.png", tabs);
  EXPECT_EQ(Differ(view, closed, kLeft, 200, kRight, 479), 0);

  // Holding VIEW opens the view-selection hot menu with its "Views" title bar.
  ASSERT_EQ(Unitctl(unit, "hold VIEW 2500"), 0);
  const Shot hot = ChangedScreenshot(unit, "5-views.png", closed);
  EXPECT_GT(Differ(view, hot, kLeft, 200, kRight, 479), 5000);
  Key(unit, "EXIT");
  ChangedScreenshot(unit, "6-views-closed.png", hot);

  // Power off (saves the settings) and start again: the changed setting shows.
  ASSERT_TRUE(unit.pressKey("POWER", 4000ms));
  ASSERT_EQ(unit.waitExit(), 10);
  U32 u32Units = 0;
  ASSERT_TRUE(StoredValue(unit, FCID_SUDP, &u32Units));
  EXPECT_NE(u32Units, static_cast<U32>(U_FEET));
  StartNormalRun(unit, false);
  // Each key once the last one has shown, as above: a second MENU that comes before the hot
  // menu is up is not the one that opens the main menu.
  const Shot restarted = SettledScreenshot(unit, "7-view.png");
  Key(unit, "MENU");
  const Shot hotAgain = ChangedScreenshot(unit, "7-hot.png", restarted);
  Key(unit, "MENU");
  const Shot mainAgain = ChangedScreenshot(unit, "7-main.png", hotAgain);
  Key(unit, "DOWN");
  const Shot again = ChangedScreenshot(unit, "7-again.png", mainAgain);
  EXPECT_EQ(Differ(right, again, kLeft, 385, kRight, 479), 0);
  unit.signal(SIGTERM);
  unit.waitExit();
}

}  // namespace
