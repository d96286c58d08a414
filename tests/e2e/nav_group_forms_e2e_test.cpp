// The waypoint manager's forms through the real program in the shop demo: the window from
// the main menu's "Nav" tab, "New Waypoint" from its options menu saved at the simulated
// boat, then "Edit" from the new waypoint's own menu giving it another icon; the window
// lists the waypoint after each. (The shop demo keeps the store's files as they are; that
// the items reach their files is shown in-process.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "e2e_nav_store.h"
#include "platform/plat_png.h"
#include "nav/nav_records.h"
#include "system/version.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;


// Keys of the window and its forms, each sent once the window has logged the one before;
// LEFT and RIGHT come 0.6 s after it, past the menus' hold-off for sideways keys.
void Keys(const UnitProcess& unit, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (std::strcmp(key, "LEFT") == 0 || std::strcmp(key, "RIGHT") == 0) std::this_thread::sleep_for(600ms);
    Press(unit, key);
  }
}

TEST(NavGroupFormsE2e, NewWaypointFromTheOptionsMenuThenEditedFromItsMenu) {
  UnitProcess unit;
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);  // no demo script: the default cycle, which a key pauses
  files.set(FCID_SUID, 64);
  files.set(FCID_SFVR, VERSION_u32Number);
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  ASSERT_TRUE(unit.waitForLine("NAV: GPS detected, navigation menus registered"));
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 60s));
  // EXIT, each press seen to close a menu, until none is open.
  ASSERT_TRUE(WaitUntil([&] {
    const long long menu = ReadItem(unit, "CMNU").integer();
    if (menu == 0) return true;
    Key(unit, "EXIT");
    WaitUntil([&] { return ReadItem(unit, "CMNU").integer() != menu; }, 20s);
    return false;
  }, 60s)) << "the menu the demo's pause opened did not close";
  // The boat's simulated position is known: New Waypoint needs it.
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ILAT").bPresent; }, 40s)) << "no boat position";

  // The window: main menu, Nav tab, "Waypoints, Routes, Tracks".
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;

  // The empty Home group leaves the input on the options bar: RIGHT opens the options menu,
  // RIGHT opens "New", DOWN to "New Waypoint", RIGHT opens the form; DOWN six times to Save,
  // RIGHT saves.
  Keys(unit, {"RIGHT", "RIGHT", "DOWN", "RIGHT"});
  Keys(unit, {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "RIGHT"});
  // The window lists it, highlighted.
  ExpectFirstListRow(unit, "e2e_forms_new_row");
  EXPECT_EQ(ReadItem(unit, "CMNU").integer(), 13) << "the window closed";

  // The highlighted new waypoint's menu: RIGHT opens it on "Edit", RIGHT opens the form;
  // DOWN twice to the icon row, LEFT takes the next icon, DOWN four times to Save, RIGHT.
  Keys(unit, {"RIGHT", "RIGHT"});
  Keys(unit, {"DOWN", "DOWN", "LEFT", "DOWN", "DOWN", "DOWN", "DOWN", "RIGHT"});
  ExpectFirstListRow(unit, "e2e_forms_edited_row");
  EXPECT_EQ(ReadItem(unit, "CMNU").integer(), 13) << "the window closed";

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
