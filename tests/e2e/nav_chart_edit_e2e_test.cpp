// A waypoint edited from the chart through the real program in the shop demo: "Mark" puts a
// waypoint at the cursor, the cursor waypoint's hot menu "Edit" opens its form, which gives it
// another icon; the chart around the waypoint redraws with it and the waypoint manager's window
// lists the waypoint with the new icon.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "platform/plat_png.h"
#include "system/version.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& pred, std::chrono::seconds limit = 40s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(200ms);
  }
  return true;
}

// A key, then the screen once the key's effect has come and settled.
Shot KeyAndWait(const UnitProcess& unit, const char* key, const std::string& name) {
  const Shot before = SettledScreenshot(unit, name);
  Key(unit, key);
  return ChangedScreenshot(unit, name, before);
}

// Presses EXIT until the item holds the value (a note on the screen may take a press).
bool ExitUntil(const UnitProcess& unit, const char* id, long long value) {
  return WaitUntil([&] {
    if (ReadItem(unit, id).integer() == value) return true;
    Key(unit, "EXIT");
    std::this_thread::sleep_for(700ms);
    return false;
  });
}

// Pixels that differ between two screens inside the box [x0, x1) x [r0, r1) (rows from the top).
int Differing(const Shot& a, const Shot& b, int x0, int x1, int r0, int r1) {
  int n = 0;
  for (int r = r0; r < r1; ++r) {
    for (int x = x0; x < x1; ++x) n += a.top(x, r) != b.top(x, r) ? 1 : 0;
  }
  return n;
}

// The inside of the cursor waypoint's icon disc, centred on the screen, rows from the top.
constexpr int kIconX0 = 384, kIconX1 = 414, kIconR0 = 225, kIconR1 = 256;

constexpr int X0 = 0, X1 = 396, R0 = 148, R1 = 192;  // the window list's first row

std::vector<uint16_t> Row(const Shot& shot) {
  std::vector<uint16_t> row;
  for (int r = R0; r < R1; ++r) {
    for (int x = X0; x < X1; ++x) row.push_back(shot.top(x, r));
  }
  return row;
}

// Waits until the window list's first row shows the reference picture tests/data/wptmgr/NAME.png.
void ExpectRow(const UnitProcess& unit, const std::string& name) {
  const std::string path = std::string(UNIT_TEST_DATA) + "/wptmgr/" + name + ".png";
  std::vector<uint16_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(path, expected, w, h)) << path;
  ASSERT_EQ(w, X1 - X0);
  ASSERT_EQ(h, R1 - R0);
  Shot shot;
  const auto deadline = std::chrono::steady_clock::now() + 40s;
  do {
    shot = Screenshot(unit, name + ".png");
    if (Row(shot) == expected) return;
    std::this_thread::sleep_for(250ms);
  } while (std::chrono::steady_clock::now() < deadline);
  PLAT_PNG_bWriteRgb565(unit.unitRoot() + "/" + name + "-actual.png", shot.px.data(), shot.w, shot.h, shot.w);
  ADD_FAILURE() << name << ": the list's first row never showed the reference; screen kept as " << unit.unitRoot()
                << "/" << name << "-actual.png";
}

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
  std::this_thread::sleep_for(2s);  // the NMEA task has announced its GPS by now
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 10s));
  Key(unit, "EXIT");
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadItem(unit, "CVEW").integer() == 54) return true;
    Key(unit, "VIEW");
    std::this_thread::sleep_for(500ms);
    return false;
  })) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICPM").bPresent; })) << "the chart never drew";

  // The cursor, then "Mark": a waypoint at the cursor, which becomes the cursor waypoint.
  Key(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICAC").integer() == 1; })) << "no cursor";
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 2; })) << "no hot menu";
  std::this_thread::sleep_for(1s);  // the menu is drawn and takes keys
  Key(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CLWC").bPresent; })) << "Mark made no waypoint";
  const long long wp = ReadItem(unit, "CLWC").integer();
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICWP").integer() == wp; }));
  ASSERT_TRUE(ExitUntil(unit, "CMNU", 0)) << "the hot menu did not close";
  const Shot chartBefore = SettledScreenshot(unit, "chart-before.png");

  // The hot menu's first row is now the cursor waypoint's menu: RIGHT opens it on "Edit",
  // RIGHT opens the form.
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 2; })) << "no hot menu on the waypoint";
  std::this_thread::sleep_for(1s);  // the menu is drawn and takes keys
  KeyAndWait(unit, "RIGHT", "waypoint-menu.png");
  KeyAndWait(unit, "RIGHT", "edit-form.png");
  // DOWN twice to the icon row, LEFT takes the next icon, DOWN four times to Save, RIGHT saves.
  for (const char* key : {"DOWN", "DOWN", "LEFT", "DOWN", "DOWN", "DOWN", "DOWN"}) KeyAndWait(unit, key, "form.png");
  Key(unit, "RIGHT");
  ASSERT_TRUE(ExitUntil(unit, "CMNU", 0)) << "the menus did not close";
  EXPECT_EQ(ReadItem(unit, "ICWP").integer(), wp) << "the cursor left the waypoint";

  // The chart keeps the cursor, and with it the waypoint, in the middle of the screen: the
  // inside of the icon's disc there (clear of the name, the bearing line and the data boxes,
  // which change as the boat moves) shows the new icon.
  const Shot chartAfter = SettledScreenshot(unit, "chart-after.png");
  EXPECT_GT(Differing(chartBefore, chartAfter, kIconX0, kIconX1, kIconR0, kIconR1), 50)
      << "the icon on the chart did not change";

  // The window lists it with the new icon.
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadItem(unit, "CMNU").integer() == 3) return true;
    Key(unit, "MENU");
    std::this_thread::sleep_for(700ms);
    return false;
  })) << "the main menu did not open";
  for (const char* key : {"LEFT", "DOWN", "DOWN", "RIGHT"}) KeyAndWait(unit, key, "menu.png");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 13; })) << "the window did not open";
  ExpectRow(unit, "e2e_forms_edited_row");

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
