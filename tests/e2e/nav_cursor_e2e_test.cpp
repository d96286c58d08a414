// The chart cursor through the real program in the shop demo: the cursor pad moves the
// cursor, the hot menu's "Mark" creates a waypoint at it, a release near the
// waypoint snaps the cursor back onto it, EXIT drops the cursor, and "Go To" then "GoTo
// Position" starts navigation to the cursor with the leg values published.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;

TEST(NavCursorE2e, ShopDemoCursorMarkSnapAndGoTo) {
  UnitProcess unit;
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  ASSERT_TRUE(unit.waitForLine("NAV: GPS detected, navigation menus registered"));
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused"));
  Key(unit, "EXIT");
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICPM").bPresent; })) << "the chart never drew";

  // The cursor pad: the cursor appears at the boat and moves east, then north.
  Key(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICAC").integer() == 1; })) << "no cursor";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICLN").bPresent; }));
  const long long x0 = ReadItem(unit, "ICLN").integer();
  const long long y0 = ReadItem(unit, "ICLT").integer();
  Key(unit, "UP");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICLT").integer() > y0; })) << "UP did not move the cursor";
  EXPECT_EQ(ReadItem(unit, "ICLN").integer(), x0);
  const long long y1 = ReadItem(unit, "ICLT").integer();

  // "Mark", the first row of the hot menu: a waypoint at the cursor, which becomes the
  // cursor waypoint (the shop demo keeps it in memory only).
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 2; })) << "no hot menu";
  std::this_thread::sleep_for(1s);  // the menu is drawn and takes keys
  Key(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CLWC").bPresent; })) << "Mark made no waypoint";
  const long long wp = ReadItem(unit, "CLWC").integer();
  EXPECT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICWP").integer() == wp; }));
  // EXIT until the menu is closed (a note on the screen may take the first press).
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadItem(unit, "CMNU").integer() == 0) return true;
    Key(unit, "EXIT");
    std::this_thread::sleep_for(700ms);
    return false;
  })) << "the hot menu did not close";
  std::this_thread::sleep_for(2s);  // the mark's note is gone

  // One step west and a release: after the stop timer the cursor snaps back to the waypoint.
  Key(unit, "LEFT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICLN").integer() == x0 && ReadItem(unit, "ICWP").integer() == wp; }))
      << "the cursor did not snap back onto the waypoint";
  EXPECT_EQ(ReadItem(unit, "ICLT").integer(), y1);

  // EXIT drops the cursor and its waypoint (a note on the screen may take the first press).
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadItem(unit, "ICAC").integer() == 0) return true;
    Key(unit, "EXIT");
    std::this_thread::sleep_for(700ms);
    return false;
  })) << "EXIT did not drop the cursor";
  EXPECT_EQ(ReadItem(unit, "ICWP").integer(), 0xFFFF);

  // Far from the waypoint the cursor is on open water; "Go To" (the third row), then "GoTo
  // Position" (the floating menu's first row) navigates to it.
  ASSERT_EQ(Unitctl(unit, "hold DOWN 1500"), 0);
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICAC").integer() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICWP").integer() == 0xFFFF; }));
  std::this_thread::sleep_for(1s);  // the stop timer has looked for a waypoint
  const long long yGo = ReadItem(unit, "ICLT").integer();
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 2; }));
  Key(unit, "DOWN");
  std::this_thread::sleep_for(500ms);
  Key(unit, "DOWN");
  std::this_thread::sleep_for(500ms);
  Key(unit, "RIGHT");
  std::this_thread::sleep_for(1s);
  Screenshot(unit, "goto-menu.png");
  Key(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "INIP").integer() == 1; })) << "navigation did not start";
  const long long dest = ReadItem(unit, "IDWP").integer();
  EXPECT_EQ(ReadItem(unit, "ICWP").integer(), dest) << "the temporary waypoint is the cursor waypoint";
  EXPECT_NE(dest, wp);
  EXPECT_LT(yGo, y0);
  EXPECT_TRUE(WaitUntil([&] { return ReadItem(unit, "IDTG").bPresent; })) << "no leg values";
  Screenshot(unit, "goto-leg.png");

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
