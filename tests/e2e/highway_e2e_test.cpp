// The highway view through the real program: in the shop demo (the NMEA task announces its
// GPS and the boat simulator drives) VIEW reaches the full-screen highway view, which shows
// the sky band above a perspective grid that moves and turns as the simulated boat drives,
// and publishes its geometry for the overlay.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;

TEST(HighwayE2e, ShopDemoHighwayGridMovesAsTheBoatDrives) {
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
  ASSERT_TRUE(ShowView(unit, 58)) << "VIEW never reached the highway view";
  // The view drawn: its sky band. (The grid moves on as the boat drives, so the screen never
  // settles; waiting for that would spend the demo's 180 s pause after the last key.)
  const Shot first = ScreenshotUntil(unit, "highway-1.png", [](const Shot& s) {
    return s.top(5, 10) == 0x3B51 && s.top(790, 60) == 0x3B51;
  });
  EXPECT_EQ(ReadItem(unit, "IBEO").integer(), 4096);  // step 18
  EXPECT_EQ(ReadItem(unit, "IBCY").integer(), 551);
  // The sky band across the top rows, in its fixed colour.
  EXPECT_EQ(first.top(5, 10), 0x3B51);
  EXPECT_EQ(first.top(790, 60), 0x3B51);
  // The boat drives on: within a generous bound the grid has moved.
  const Shot second = ScreenshotUntil(unit, "highway-2.png", [&](const Shot& s) {
    return DifferIn(first, s, 0, s.w, 110, s.h) > 200;
  });
  // The compass posts and their labels stand in the sky's lower rows and turn with the boat.
  EXPECT_EQ(DifferIn(first, second, 0, second.w, 0, 50), 0) << "the sky above the compass posts stays";
  EXPECT_GT(DifferIn(first, second, 0, second.w, 110, second.h), 200) << "the grid moves with the boat";
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
