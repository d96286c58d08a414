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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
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

template <typename T>
void WriteItemFile(const fs::path& dir, U8 u8Type, U16 u16Index, const T& record) {
  fs::create_directories(dir);
  const FILE_HEADER header = {NAV_FILE_MAGIC, u8Type, NAV_RECORD_VERSION, u16Index};
  std::ofstream out(dir / std::to_string(u16Index), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

void Name(char* pcField, size_t nField, const char* pcName) {
  std::memcpy(pcField, pcName, std::min(nField, std::strlen(pcName)));
}

void WriteSlot(const fs::path& tessil, U16 u16Slot, const GROUP_SLOT& slot) {
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, u16Slot, slot);
}

GROUP_SLOT Header(const char* pcName, U16 u16Parent, U16 u16FirstBody) {
  GROUP_SLOT s = {};
  s.header.u8Status = WPT_STATUS_GROUP_HEADER;
  s.header.u32DateTime = 1700000000;
  s.header.u16ParentIndex = u16Parent;
  s.header.u16FirstBodyIndex = u16FirstBody;
  Name(s.header.sName, sizeof s.header.sName, pcName);
  return s;
}

GROUP_SLOT Body(U16 u16Next, std::initializer_list<U16> items, bool bLocked = false) {
  GROUP_SLOT s = {};
  s.body.u8Status = WPT_STATUS_GROUP_BODY;
  s.body.bWpNotShared = bLocked ? 1 : 0;
  s.body.u16NextIndex = u16Next;
  std::fill(std::begin(s.body.u16Item), std::end(s.body.u16Item), NONE);
  int c = 0;
  for (U16 item : items) s.body.u16Item[c++] = item;
  return s;
}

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
    Name(wp.sName, sizeof wp.sName, apcNames[i]);
    WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, static_cast<U16>(10 + i), wp);
  }
  ROUTE r = {};
  r.nCount = 3;
  r.u32DateTime = 1700001000;
  r.anWaypoint[0] = 10;
  r.anWaypoint[1] = 11;
  r.anWaypoint[2] = 12;
  Name(r.sName, sizeof r.sName, "Across");
  WriteItemFile(tessil / "routes", NAV_TYPE_ROUTE, 0, r);
  static TRACK s_track = {};
  s_track.sHeader.u16Count = 1;
  s_track.sHeader.u32DateTime = 1700002000;
  s_track.sHeader.ptFirst = {-9000000, 6000000};
  Name(s_track.sHeader.sName, sizeof s_track.sHeader.sName, "Morning");
  WriteItemFile(tessil / "tracks", NAV_TYPE_TRACK, 0, s_track);
}

// A data-store item of the running unit as unitctl prints it; -1 when absent.
long long ItemNumber(const UnitProcess& unit, const std::string& id) {
  const std::string tool = (fs::path(UNIT_EXE).parent_path() / "unitctl").string();
  const std::string command = "UNIT_ROOT='" + unit.unitRoot() + "' '" + tool + "' item " + id + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char ac[256] = "";
  const bool bRead = std::fgets(ac, sizeof ac, pipe) != nullptr;
  ::pclose(pipe);
  if (!bRead) return -1;
  std::istringstream in(ac);
  std::string name, format, value;
  int nKind = 0;
  if (!(in >> name >> nKind >> format >> value)) return -1;
  return std::strtoll(value.c_str(), nullptr, 0);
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
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 10s));
  Key(unit, "EXIT");
  std::this_thread::sleep_for(500ms);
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

// Opens the window from the main menu's "Nav" tab and waits until the menu task works in
// the waypoint manager's menu state.
void OpenWindow(const UnitProcess& unit) {
  // MENU twice: the main menu on its Setup tab; LEFT the Nav tab; its second row.
  Key(unit, "MENU");
  Key(unit, "MENU");
  const auto menuDeadline = std::chrono::steady_clock::now() + 20s;
  while (ItemNumber(unit, "CMNU") != 3 && std::chrono::steady_clock::now() < menuDeadline) {
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_EQ(ItemNumber(unit, "CMNU"), 3) << "the main menu did not open";
  std::this_thread::sleep_for(1s);  // the second MENU brings the Setup tab after the menu opened
  for (const char* key : {"LEFT", "DOWN", "DOWN", "RIGHT"}) {
    Key(unit, key);
    std::this_thread::sleep_for(600ms);
  }
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (ItemNumber(unit, "CMNU") != 13 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
  ASSERT_EQ(ItemNumber(unit, "CMNU"), 13) << "the window did not open";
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

// The window's state after a key, from its log line "WPM: input I mode M dir 0xD item 0xT
// menu LABEL".
struct WindowState {
  int nInput = -1;
  int nMode = -1;
  U16 u16Dir = NONE;
  U16 u16Item = NONE;
  std::string menu;
};

std::vector<std::string> StateLines(const UnitProcess& unit) {
  std::vector<std::string> v;
  for (const std::string& line : unit.stdoutLines()) {
    if (line.find("WPM: input ") != std::string::npos) v.push_back(line);
  }
  return v;
}

WindowState Parse(const std::string& line) {
  WindowState w;
  unsigned dir = 0, item = 0;
  char acMenu[64] = "";
  const char* pc = std::strstr(line.c_str(), "WPM: input ");
  if (pc != nullptr && std::sscanf(pc, "WPM: input %d mode %d dir 0x%x item 0x%x menu %63[^\n]", &w.nInput, &w.nMode,
                                   &dir, &item, acMenu) == 5) {
    w.u16Dir = static_cast<U16>(dir);
    w.u16Item = static_cast<U16>(item);
    w.menu = acMenu;
  }
  return w;
}

// Presses a key of the keypad and returns the window's state once the window has logged
// it (the last line: a repeat of a held key may add one). A key that the window never
// reports fails the test after 30 s.
WindowState Press(const UnitProcess& unit, const char* pcKey) {
  const size_t nBefore = StateLines(unit).size();
  Key(unit, pcKey);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::vector<std::string> v = StateLines(unit);
    if (v.size() > nBefore) {
      std::this_thread::sleep_for(300ms);  // a late repeat's line, if any, comes with it
      return Parse(StateLines(unit).back());
    }
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "the window logged no state after " << pcKey;
  return {};
}

// Presses keys chosen by `next` from the state until `done` holds, at most 12 presses: a
// held key's repeat can move one step too far, and the next choice corrects it.
template <typename Next, typename Done>
WindowState Reach(const UnitProcess& unit, WindowState w, Next next, Done done, const char* pcGoal) {
  for (int i = 0; i < 12 && !done(w) && !::testing::Test::HasFailure(); ++i) w = Press(unit, next(w));
  EXPECT_TRUE(done(w)) << "not reached: " << pcGoal << " (input " << w.nInput << ", dir " << w.u16Dir << ", item "
                       << w.u16Item << ", menu " << w.menu << ")";
  return w;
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
                          [&](const std::string& line) { return Parse(line).u16Item == DOCK; }))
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
