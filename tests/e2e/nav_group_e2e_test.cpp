// The waypoint manager through the real program in the shop demo: a store of waypoints,
// groups, routes and a track written under usr/tessil before the start, the main menu's
// "Waypoints, Routes, Tracks" in the "Nav" tab, and the window on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "e2e_nav_store.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "platform/plat_png.h"
#include "system/version.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr U16 NONE = 0xFFFF;
constexpr U16 UNIT_ID = 64;  // 'SUID': the unit bits of this unit's track ids

// Home (slots 0, 1 and the locked chain in 2999) holds the group Lakes (slots 2, 3), the
// waypoint Dock and the route Across; Lakes holds three waypoints and a track.
void WriteStore(const fs::path& tessil) {
  const U16 lakes = 0xC002;
  const U16 route = 0x8800;
  const U16 track = static_cast<U16>(0x8000 | UNIT_ID | 0);
  WriteSlot(tessil, 0, Header("Home", NONE, 0xC001));
  WriteSlot(tessil, 1, Body(0xCFFF, {lakes, 13, route}));
  WriteSlot(tessil, 2999, Body(NONE, {}, true));
  WriteSlot(tessil, 2, Header("Lakes", 0xC000, 0xC003));
  WriteSlot(tessil, 3, Body(NONE, {10, 11, 12, track}));
  const char* apcNames[] = {"Bass hole", "Weed bed", "Point", "Dock"};
  for (U16 i = 0; i < 4; ++i) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.u32DateTime = 1700000000 + 60 * i;
    wp.pt = {-9000000 + 400 * i, 6000000 + 300 * i};
    CopyName(wp.sName, sizeof wp.sName, apcNames[i]);
    WriteSlot(tessil, static_cast<U16>(10 + i), wp);
  }
  ROUTE r = {};
  r.nCount = 3;
  r.u32DateTime = 1700001000;
  r.anWaypoint[0] = 10;
  r.anWaypoint[1] = 11;
  r.anWaypoint[2] = 12;
  CopyName(r.sName, sizeof r.sName, "Across");
  WriteItemFile(tessil / "routes", NAV_TYPE_ROUTE, 0, r);
  static TRACK s_track = {};
  s_track.sHeader.u16Count = 1;
  s_track.sHeader.u32DateTime = 1700002000;
  s_track.sHeader.ptFirst = {-9000000, 6000000};
  CopyName(s_track.sHeader.sName, sizeof s_track.sHeader.sName, "Morning");
  WriteItemFile(tessil / "tracks", NAV_TYPE_TRACK, 0, s_track);
}

// A data-store item of the running unit as unitctl prints it; -1 when absent.
long long ItemNumber(const UnitProcess& unit, const std::string& id) {
  const Item item = ReadItem(unit, id);
  return item.bPresent ? item.integer() : -1;
}

// A unit set up before, with the store above, in the shop demo (no transducer; the NMEA
// task announces its GPS, which brings the navigation menus); a customer key pauses the
// demo's cycle and the keys then work as usual.
void StartPausedShopDemoWithStore(UnitProcess& unit) {
  WriteStore(fs::path(unit.unitRoot()) / "usr/tessil");
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);
  files.set(FCID_SUID, UNIT_ID);
  // This version has run before with the grouped store: the stored tree is kept.
  files.set(FCID_SFVR, VERSION_u32Number);
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  ASSERT_TRUE(unit.waitForLine("NAV: GPS detected, navigation menus registered"));
  // The simulated GPS has given the boat's position: the navigation menus work with it.
  const auto fixDeadline = std::chrono::steady_clock::now() + 40s;
  while (ItemNumber(unit, "ILAT") == -1 && std::chrono::steady_clock::now() < fixDeadline) {
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_NE(ItemNumber(unit, "ILAT"), -1) << "no boat position";
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 30s));
  // EXIT, each press seen to close a menu, until none is open.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (ItemNumber(unit, "CMNU") != 0 && std::chrono::steady_clock::now() < deadline) {
    const long long menu = ItemNumber(unit, "CMNU");
    Key(unit, "EXIT");
    const auto keyDeadline = std::chrono::steady_clock::now() + 20s;
    while (ItemNumber(unit, "CMNU") == menu && std::chrono::steady_clock::now() < keyDeadline) {
      std::this_thread::sleep_for(200ms);
    }
  }
  ASSERT_EQ(ItemNumber(unit, "CMNU"), 0) << "the menu the demo's pause opened did not close";
}

// The screen against the reference picture tests/data/wptmgr/NAME.png (rewritten first with
// UNIT_REGENERATE_GOLDEN); a mismatch keeps the screen in the build tree's test-failures/.
void CompareScreen(const UnitProcess&, const Shot& shot, const std::string& name) {
  const std::string path = std::string(UNIT_TEST_DATA) + "/wptmgr/" + name + ".png";
  if (std::getenv("UNIT_REGENERATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(PLAT_PNG_bWriteRgb565(path, shot.px.data(), shot.w, shot.h, shot.w));
  }
  std::vector<uint16_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(path, expected, w, h)) << path;
  ASSERT_EQ(w, shot.w);
  ASSERT_EQ(h, shot.h);
  size_t nDiff = 0;
  for (size_t i = 0; i < expected.size(); ++i) nDiff += expected[i] != shot.px[i];
  if (nDiff != 0) {
    ADD_FAILURE() << name << ": " << nDiff << " pixels differ; screen kept as " << KeepMismatchingScreen(shot, name);
  }
}

TEST(NavGroupE2e, TheNavTabOpensTheWindowOnTheStoredTree) {
  UnitProcess unit;
  StartPausedShopDemoWithStore(unit);
  OpenWindow(unit);
  // Home lists Across, Dock and Lakes; the route is highlighted and its three points set the
  // preview's scale (800 by 600 metres: step 14).
  EXPECT_EQ(ItemNumber(unit, "INCN"), 14);
  // A loaded machine may still be drawing the window and its preview: wait for the picture.
  Shot shot = SettledScreenshot(unit, "window.png");
  std::vector<uint16_t> expected;
  int w = 0, h = 0;
  if (std::getenv("UNIT_REGENERATE_GOLDEN") == nullptr &&
      PLAT_PNG_bReadRgb565(std::string(UNIT_TEST_DATA) + "/wptmgr/e2e_window_home.png", expected, w, h)) {
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    while (shot.px != expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(500ms);
      shot = SettledScreenshot(unit, "window.png");
    }
  }
  CompareScreen(unit, shot, "e2e_window_home");
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(NavGroupE2e, TheCursorPadWalksTheWindowAndExitShowsTheChartAgain) {
  constexpr U16 HOME = 0xC000, LAKES = 0xC002, ACROSS = 0x8800, DOCK = 13;
  UnitProcess unit;
  StartPausedShopDemoWithStore(unit);
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;
  const Shot window = SettledScreenshot(unit, "walk-window.png");

  // Home lists Across, Dock and Lakes: down the list to Lakes, passing Dock.
  const size_t nLinesBefore = StateLines(unit).size();
  WindowState w = Press(unit, "DOWN");
  w = Reach(
      unit, w, [](const WindowState&) { return "DOWN"; },
      [](const WindowState& s) { return s.nInput == 1 && s.u16Item == LAKES; }, "Lakes highlighted");
  EXPECT_EQ(w.u16Dir, HOME);
  const std::vector<std::string> walked = StateLines(unit);
  EXPECT_TRUE(std::any_of(walked.begin() + static_cast<std::ptrdiff_t>(nLinesBefore), walked.end(),
                          [&](const std::string& line) { return ParseWindowState(line).u16Item == DOCK; }))
      << "Dock was never highlighted on the way";

  // Closes any menu with EXIT, then RIGHT opens the item's menu and RIGHT chooses "Open".
  auto enter = [&](WindowState s, U16 u16Dir, const char* pcGoal) {
    return Reach(
        unit, s, [](const WindowState& t) { return t.u16Dir != HOME && t.menu != "-" ? "EXIT" : "RIGHT"; },
        [&](const WindowState& t) { return t.u16Dir == u16Dir && t.menu == "-"; }, pcGoal);
  };
  // Back up with LEFT, closing any menu first; the directory left is highlighted.
  auto leave = [&](WindowState s, U16 u16Left, const char* pcGoal) {
    return Reach(
        unit, s, [](const WindowState& t) { return t.menu != "-" ? "EXIT" : "LEFT"; },
        [&](const WindowState& t) { return t.u16Dir == HOME && t.u16Item == u16Left && t.menu == "-"; }, pcGoal);
  };
  w = enter(w, LAKES, "inside Lakes");
  EXPECT_EQ(w.nInput, 1);
  w = leave(w, LAKES, "back in Home on Lakes");

  // Up to the route, into it and back.
  w = Reach(
      unit, w, [](const WindowState&) { return "UP"; },
      [](const WindowState& s) { return s.nInput == 1 && s.u16Item == ACROSS; }, "Across highlighted");
  w = enter(w, ACROSS, "inside Across");
  EXPECT_EQ(w.u16Item, 10u);  // its first point
  w = leave(w, ACROSS, "back in Home on Across");

  // North from the top row reaches the options bar, then the sort bar, and south comes back.
  w = Reach(
      unit, w, [](const WindowState& s) { return s.nInput == 3 ? "DOWN" : "UP"; },
      [](const WindowState& s) { return s.nInput == 2; }, "the options bar");
  EXPECT_EQ(w.u16Item, NONE);
  w = Reach(
      unit, w, [](const WindowState&) { return "UP"; }, [](const WindowState& s) { return s.nInput == 3; },
      "the sort bar");
  w = Reach(
      unit, w, [](const WindowState& s) { return s.nInput == 1 ? "UP" : "DOWN"; },
      [](const WindowState& s) { return s.nInput == 2; }, "the options bar again");

  // RIGHT on the options bar opens the options menu; EXIT closes it.
  w = Press(unit, "RIGHT");
  EXPECT_TRUE(w.menu == "New" || w.menu == "New Group") << w.menu;
  w = Reach(
      unit, w, [](const WindowState&) { return "EXIT"; }, [](const WindowState& s) { return s.menu == "-"; },
      "the menu closed");
  EXPECT_EQ(w.nInput, 2);

  // EXIT on the bar in browse mode closes the window and the chart shows again.
  w = Press(unit, "EXIT");
  EXPECT_EQ(w.nInput, 0);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (ItemNumber(unit, "CMNU") != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
  EXPECT_EQ(ItemNumber(unit, "CMNU"), 0);
  const Shot chart = ChangedScreenshot(unit, "walk-chart.png", window);
  size_t nDiff = 0;
  for (size_t i = 0; i < chart.px.size() && i < window.px.size(); ++i) nDiff += chart.px[i] != window.px[i];
  EXPECT_GT(nDiff, window.px.size() / 3) << "the window is still on the screen";
}

void Keys(const UnitProcess& unit, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    Key(unit, key);
    std::this_thread::sleep_for(700ms);
  }
}

TEST(NavGroupE2e, ANewRouteIsPlannedInTheFormAndBuiltInRouteEditMode) {
  UnitProcess unit;
  StartPausedShopDemoWithStore(unit);
  Keys(unit, {"MENU", "MENU"});
  ASSERT_EQ(ItemNumber(unit, "CMNU"), 3) << "the main menu did not open";
  std::this_thread::sleep_for(1s);  // the second MENU brings the Setup tab after the menu opened
  Keys(unit, {"LEFT", "DOWN", "DOWN", "RIGHT"});
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (ItemNumber(unit, "CMNU") != 13 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
  ASSERT_EQ(ItemNumber(unit, "CMNU"), 13) << "the window did not open";
  // Up from the first row to the options bar; its menu, New, New Route: the form proposes
  // RT002 (route 0 is taken); down to "Plan Route" and save.
  Keys(unit, {"UP", "RIGHT", "RIGHT", "DOWN", "DOWN", "RIGHT"});
  Keys(unit, {"DOWN", "DOWN", "RIGHT"});
  ASSERT_TRUE(unit.waitForLine("T_NAV_nAddRoute: CLRT updated to 1", 30s)) << "the new route was not added";
  // Route-edit mode on Home (Across, Dock, Lakes, RT002 with RT002 highlighted): Dock, then
  // into Lakes and its first waypoint, Bass hole; EXIT to the options bar, whose "Save
  // RT002" keeps the route (the shop demo writes no files: the screen shows it).
  Keys(unit, {"UP", "UP", "RIGHT", "DOWN", "RIGHT", "RIGHT", "EXIT", "RIGHT"});
  // Back up to Home, down to RT002, its menu's "Open": the route lists Dock, Bass hole.
  Keys(unit, {"LEFT", "DOWN", "RIGHT", "RIGHT"});
  // A loaded machine may still be working through the keys: wait for the route's list.
  Shot shot = SettledScreenshot(unit, "route.png");
  std::vector<uint16_t> expected;
  int w = 0, h = 0;
  if (std::getenv("UNIT_REGENERATE_GOLDEN") == nullptr &&
      PLAT_PNG_bReadRgb565(std::string(UNIT_TEST_DATA) + "/wptmgr/e2e_new_route_points.png", expected, w, h)) {
    deadline = std::chrono::steady_clock::now() + 30s;
    while (shot.px != expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(500ms);
      shot = SettledScreenshot(unit, "route.png");
    }
  }
  CompareScreen(unit, shot, "e2e_new_route_points");
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace

namespace {

TEST(NavGroupE2e, ARouteBuiltInTheWindowIsTravelledFromTheChart) {
  constexpr U16 LAKES = 0xC002, DOCK = 13, BASS_HOLE = 10;
  UnitProcess unit;
  StartPausedShopDemoWithStore(unit);
  if (::testing::Test::HasFatalFailure()) return;
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;

  // Up from the first row to the options bar; its menu, "New", "New Route": the form
  // proposes RT002 (route 0 is taken); down to "Plan Route" and save. Every key waits for the
  // window's state line.
  WindowState w = Press(unit, "UP");
  w = Reach(
      unit, w, [](const WindowState& s) { return s.nInput == 3 ? "DOWN" : "UP"; },
      [](const WindowState& s) { return s.nInput == 2; }, "the options bar");
  w = Press(unit, "RIGHT");
  ASSERT_EQ(w.menu, "New") << "the options menu does not open on New";
  w = Press(unit, "RIGHT");
  w = Reach(
      unit, w, [](const WindowState&) { return "DOWN"; }, [](const WindowState& s) { return s.menu == "New Route"; },
      "New Route");
  w = Press(unit, "RIGHT");
  ASSERT_EQ(w.menu, "form") << "New Route opened no form";
  for (const char* key : {"DOWN", "DOWN", "RIGHT"}) Press(unit, key);
  ASSERT_TRUE(unit.waitForLine("T_NAV_nAddRoute: CLRT updated to 1", 30s)) << "the new route was not added";

  // Route-edit mode on Home (Across, Dock, Lakes, RT002): Dock, then into Lakes and its
  // first waypoint, Bass hole; EXIT to the options bar, whose "Save RT002" ends the mode and
  // the window browses again.
  const auto lastState = [&] {
    const std::vector<std::string> v = StateLines(unit);
    return v.empty() ? WindowState{} : ParseWindowState(v.back());
  };
  ASSERT_TRUE(WaitUntil([&] { return lastState().nMode == 3; })) << "route-edit mode did not start";
  w = Reach(
      unit, lastState(), [](const WindowState&) { return "UP"; },
      [](const WindowState& s) { return s.nInput == 1 && s.u16Item == DOCK; }, "Dock highlighted");
  Press(unit, "RIGHT");
  w = Reach(
      unit, lastState(), [](const WindowState&) { return "DOWN"; },
      [](const WindowState& s) { return s.nInput == 1 && s.u16Item == LAKES; }, "Lakes highlighted");
  w = Press(unit, "RIGHT");
  ASSERT_EQ(w.u16Dir, LAKES) << "not inside Lakes";
  ASSERT_EQ(w.u16Item, BASS_HOLE);
  Press(unit, "RIGHT");
  w = Reach(
      unit, lastState(), [](const WindowState&) { return "EXIT"; }, [](const WindowState& s) { return s.nInput == 2; },
      "the options bar");
  Press(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return lastState().nMode == 1; })) << "route-edit mode did not end with the route saved";

  // EXIT until the window is closed, then VIEW until the chart shows.
  ASSERT_TRUE(WaitUntil([&] {
    if (ItemNumber(unit, "CMNU") == 0) return true;
    Press(unit, "EXIT");
    return false;
  })) << "the window did not close";
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  EXPECT_EQ(ItemNumber(unit, "CLRT"), 1) << "the last saved route is not the new one";
  EXPECT_NE(ItemNumber(unit, "INIP"), 1) << "navigating before the route was travelled";

  // The hot menu: Mark, Zoom, Go To, Save Current Track, Clear Current Track, then "Route",
  // the last saved route (CLRT, RT002); its list opens on "Travel Forward".
  ASSERT_TRUE(MenuKey(unit, "MENU")) << "no hot menu";
  std::vector<std::string> seen;
  for (int i = 0; i < 10 && ReadMenuHighlight(unit).row != "Route"; ++i) {
    ASSERT_TRUE(MenuKey(unit, "DOWN")) << "DOWN did not move";
    seen.push_back(ReadMenuHighlight(unit).row);
  }
  ASSERT_EQ(ReadMenuHighlight(unit).row, "Route") << "rows seen: " << ::testing::PrintToString(seen);
  ASSERT_TRUE(MenuKey(unit, "RIGHT")) << "the route's list did not open";
  ASSERT_EQ(ReadMenuHighlight(unit).choice, "Travel Forward");
  SidewaysKey(unit, "RIGHT");
  // Navigation follows the route from its first point, Dock, with the leg's values.
  ASSERT_TRUE(WaitUntil([&] { return ItemNumber(unit, "INIP") == 1; })) << "navigation did not start";
  EXPECT_TRUE(WaitUntil([&] { return ItemNumber(unit, "CCRT") == 1; })) << "the travelled route is not RT002";
  EXPECT_TRUE(WaitUntil([&] { return ItemNumber(unit, "IDWP") == DOCK; })) << "the leg does not lead to Dock";
  EXPECT_TRUE(WaitUntil([&] { return ItemNumber(unit, "IDTG") >= 0; })) << "no leg values";
  Screenshot(unit, "route-travelled.png");

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
