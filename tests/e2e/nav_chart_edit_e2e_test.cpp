// A waypoint edited from the chart through the real program in the shop demo: "Mark" puts a
// waypoint at the cursor, the cursor waypoint's hot menu "Edit" opens its form, which gives it
// another icon; the chart around the waypoint redraws with it and the waypoint manager's window
// lists the waypoint with the new icon.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "e2e_nav_store.h"
#include "platform/plat_png.h"
#include "system/version.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;

// The window's state lines ("WPM: input ...", see StateLines) are logged once for each key it
// takes, also while one of its forms is open over the chart.
std::string LastStateLine(const UnitProcess& unit) {
  std::string last;
  for (const std::string& line : unit.stdoutLines()) {
    if (line.find("WPM: input ") != std::string::npos) last = line;
  }
  return last;
}

// A key of a form: the window has logged that it took it.
bool FormKey(const UnitProcess& unit, const char* key) {
  const size_t n = StateLines(unit).size();
  Key(unit, key);
  return WaitUntil([&] { return StateLines(unit).size() > n; }, 30s);
}

// The unit's last log lines, for a failure's message.
std::string Tail(const UnitProcess& unit, size_t n = 30) {
  const std::vector<std::string> lines = unit.stdoutLines();
  std::string out;
  for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

// EXIT, one press at a time and each seen to act, until no menu is open.
bool ExitMenus(const UnitProcess& unit) {
  for (int i = 0; i < 8; ++i) {
    if (ReadItem(unit, "CMNU").integer() == 0) return true;
    MenuKey(unit, "EXIT");
  }
  return ReadItem(unit, "CMNU").integer() == 0;
}

// The inside of the cursor waypoint's icon disc, centred on the screen, rows from the top.
constexpr int kIconX0 = 384, kIconX1 = 414, kIconR0 = 225, kIconR1 = 256;


TEST(NavChartEditE2e, CursorWaypointEditedFromTheChartShowsOnTheChartAndInTheWindow) {
  UnitProcess unit;
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);
  files.set(FCID_SUID, 64);
  files.set(FCID_SFVR, VERSION_u32Number);
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  // The simulated GPS has given the boat's position: the chart's menus work with it.
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ILAT").bPresent; })) << "no boat position";
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 30s));
  ASSERT_TRUE(ExitMenus(unit)) << "the menu the demo's pause opened did not close";
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICPM").bPresent; })) << "the chart never drew";

  // The cursor, then the hot menu's "Mark": a waypoint at the cursor, which becomes the
  // cursor waypoint.
  Key(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICAC").integer() == 1; })) << "no cursor";
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadMenuHighlight(unit).row == "Mark"; }))
      << "no hot menu on Mark (highlighted: " << ReadMenuHighlight(unit).row << ")";
  SidewaysKey(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CLWC").bPresent; })) << "Mark made no waypoint; menu " << ReadMenuHighlight(unit).nMenu << " on " << ReadMenuHighlight(unit).row << "\n"
      << Tail(unit);
  const long long wp = ReadItem(unit, "CLWC").integer();
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICWP").integer() == wp; })) << "not the cursor waypoint";
  ASSERT_TRUE(ExitMenus(unit)) << "the hot menu did not close";
  Shot chartBefore;
  ASSERT_TRUE(WaitUntil([&] {
    chartBefore = SettledScreenshot(unit, "chart-before.png");
    return ReadItem(unit, "CMNU").integer() == 0;
  })) << "a menu came back over the chart";

  // The hot menu's first row is now the cursor waypoint's menu: RIGHT opens it on "Edit",
  // RIGHT opens the form.
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 2 && ReadMenuHighlight(unit).row != "-"; }))
      << "no hot menu on the waypoint";
  const std::string waypointRow = ReadMenuHighlight(unit).row;
  ASSERT_TRUE(MenuKey(unit, "RIGHT")) << "the waypoint's menu " << waypointRow << " did not open";
  ASSERT_EQ(ReadMenuHighlight(unit).choice, "Edit") << "the waypoint's menu does not open on Edit";
  SidewaysKey(unit, "RIGHT");
  ASSERT_TRUE(unit.waitForLine("WPM: form open", 30s)) << "Edit opened no form";
  // The form over the chart: DOWN twice to the icon row, LEFT takes the next icon, DOWN four
  // times to Save, RIGHT saves; the window logs every key the form takes.
  for (const char* key : {"DOWN", "DOWN", "LEFT", "DOWN", "DOWN", "DOWN", "DOWN"}) {
    ASSERT_TRUE(FormKey(unit, key)) << "the form did not take " << key;
    ASSERT_NE(LastStateLine(unit).find("menu form"), std::string::npos) << LastStateLine(unit);
  }
  ASSERT_TRUE(FormKey(unit, "RIGHT")) << "the form did not take Save";
  ASSERT_TRUE(WaitUntil([&] { return LastStateLine(unit).find("menu form") == std::string::npos; }))
      << "the form did not close: " << LastStateLine(unit);
  ASSERT_TRUE(ExitMenus(unit)) << "the menus did not close";
  EXPECT_EQ(ReadItem(unit, "ICWP").integer(), wp) << "the cursor left the waypoint";

  // The chart keeps the cursor, and with it the waypoint, in the middle of the screen: the
  // inside of the icon's disc there (clear of the name, the bearing line and the data boxes,
  // which change as the boat moves) comes to show the new icon.
  Shot chartAfter;
  EXPECT_TRUE(WaitUntil([&] {
    chartAfter = SettledScreenshot(unit, "chart-after.png");
    return DifferIn(chartBefore, chartAfter, kIconX0, kIconX1, kIconR0, kIconR1) > 50;
  })) << "the icon on the chart did not change";

  // The window lists it with the new icon: the main menu (a second MENU past the hot menu),
  // its "Nav" tab, the row "Waypoints, Routes, Tracks".
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadItem(unit, "CMNU").integer() == 3) return true;
    MenuKey(unit, "MENU");
    return false;
  })) << "the main menu did not open";
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadMenuHighlight(unit).tab == "Nav") return true;
    MenuKey(unit, "LEFT");
    return false;
  })) << "no Nav tab (on " << ReadMenuHighlight(unit).tab << ")";
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadMenuHighlight(unit).row == "Waypoints, Routes, Tracks") return true;
    MenuKey(unit, "DOWN");
    return false;
  })) << "no window row (on " << ReadMenuHighlight(unit).row << ")";
  SidewaysKey(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 13; })) << "the window did not open";
  ExpectFirstListRow(unit, "e2e_forms_edited_row");

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
