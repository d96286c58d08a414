// The waypoint manager's operations through the real program in the shop demo, by keys: a
// waypoint duplicated from a shared into a locked group (a locked copy) and one moved back
// (a shared copy), two items selected and deleted, and a group hidden and shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "e2e_nav_store.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "system/version.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr U16 NONE = 0xFFFF;
constexpr U16 HOME = 0xC000, SHARED = 0xC002, LOCKED = 0xCBB6;  // Locked: slot 2998
constexpr U16 BASS = 10, WEED = 11, DOCK = 13, REEF = 2996;

WAYPOINT Waypoint(const char* pcName, int n, bool bLocked) {
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  wp.bWpNotShared = bLocked ? 1 : 0;
  wp.u32DateTime = 1700000000 + 60 * n;
  wp.pt = {-9000000 + 400 * n, 6000000 + 300 * n};
  CopyName(wp.sName, sizeof wp.sName, pcName);
  return wp;
}

// Home holds the shared group Shared (Bass hole, Weed bed), the waypoint Dock and, in its
// locked chain, the locked group Locked (Reef).
void WriteStore(const fs::path& tessil) {
  WriteSlot(tessil, 0, Header("Home", NONE, 0xC001, false));
  WriteSlot(tessil, 1, Body(0xCFFF, {SHARED, DOCK}, false));
  WriteSlot(tessil, 2999, Body(NONE, {LOCKED}, true));
  WriteSlot(tessil, 2, Header("Shared", HOME, 0xC003, false));
  WriteSlot(tessil, 3, Body(NONE, {BASS, WEED}, false));
  WriteSlot(tessil, 2998, Header("Locked", HOME, 0xCBB5, true));
  WriteSlot(tessil, 2997, Body(NONE, {REEF}, true));
  WriteSlot(tessil, BASS, Waypoint("Bass hole", 0, false));
  WriteSlot(tessil, WEED, Waypoint("Weed bed", 1, false));
  WriteSlot(tessil, DOCK, Waypoint("Dock", 2, false));
  WriteSlot(tessil, REEF, Waypoint("Reef", 3, true));
}

// The shop demo, paused by a customer key, in German (the demo's default cycle runs in it);
// the window's log names menu entries by their English texts.
void StartPausedShopDemoWithStore(UnitProcess& unit, void (*pfnWriteStore)(const fs::path&) = WriteStore) {
  pfnWriteStore(fs::path(unit.unitRoot()) / "usr/tessil");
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
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused"));
  Key(unit, "EXIT");
  std::this_thread::sleep_for(500ms);
}

// A waypoint id of the locked region (the high slots) or of the shared one.
bool LockedSlot(U16 u16Id) { return u16Id < 3000 && u16Id > 1500; }
bool SharedSlot(U16 u16Id) { return u16Id < 1500; }

TEST(NavGroupOpsE2e, DuplicateMoveDeleteHideAndShowInTheShopDemo) {
  UnitProcess unit;
  StartPausedShopDemoWithStore(unit);
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;
  WptWindow win(unit);
  win.w = Press(unit, "DOWN", WptWindow::kPressAgain);

  // Duplicate Bass hole from Shared into Locked: Locked gets a locked copy.
  win.Enter(SHARED);
  win.Highlight(BASS);
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  win.Choose(Menu_Duplicate);
  EXPECT_EQ(win.w.nMode, 6) << "not pasting";
  win.Up(HOME);
  win.Enter(LOCKED);
  win.OptionsBar();
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  ASSERT_TRUE(unit.waitForLine("WPM: copied 1 items into 0xCBB6", 30s));
  EXPECT_EQ(win.w.nMode, 1);
  std::set<U16> locked = win.Listed();
  EXPECT_EQ(locked.size(), 2u);
  EXPECT_TRUE(locked.count(REEF));
  EXPECT_TRUE(std::all_of(locked.begin(), locked.end(), LockedSlot)) << "a shared waypoint in the locked group";

  // Move Reef from Locked into Shared: Shared gets a shared copy, Locked keeps the copy of
  // Bass hole only.
  win.Highlight(REEF);
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  win.Choose(Menu_Move);
  EXPECT_EQ(win.w.nMode, 6);
  win.Up(HOME);
  win.Enter(SHARED);
  win.OptionsBar();
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  ASSERT_TRUE(unit.waitForLine("WPM: moved 1 items into 0xC002", 30s));
  std::set<U16> shared = win.Listed();
  EXPECT_EQ(shared.size(), 3u);
  EXPECT_TRUE(shared.count(BASS) && shared.count(WEED));
  EXPECT_TRUE(std::all_of(shared.begin(), shared.end(), SharedSlot)) << "a locked waypoint in the shared group";
  win.Up(HOME);
  win.Enter(LOCKED);
  locked = win.Listed();
  EXPECT_EQ(locked.size(), 1u);
  EXPECT_FALSE(locked.count(REEF));

  // Select Dock in Home and Weed bed in Shared, and delete them.
  win.Up(HOME);
  win.OptionsBar();
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  win.Choose(Select_Multiple_And);
  win.Choose(Delete_Item);
  EXPECT_EQ(win.w.nMode, 4) << "not selecting";
  win.Highlight(DOCK);
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  win.Enter(SHARED);
  win.Highlight(WEED);
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  win.OptionsBar();
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);  // Done: "Confirm deletion"
  std::this_thread::sleep_for(1s);
  Key(unit, "RIGHT");  // Yes
  ASSERT_TRUE(unit.waitForLine("WPM: deleting 2 selected items", 30s));
  win.w = Press(unit, "DOWN", WptWindow::kPressAgain);
  shared = win.Listed();
  EXPECT_EQ(shared.size(), 2u);
  EXPECT_FALSE(shared.count(WEED));
  win.Up(HOME);
  const std::set<U16> home = win.Listed();
  EXPECT_EQ(home, (std::set<U16>{SHARED, LOCKED}));

  // Hide the group Shared, then show it again.
  for (const char* const* ppAction : {Menu_Hide, Menu_Show}) {
    const bool bHide = ppAction == Menu_Hide;
    win.OptionsBar();
    win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
    win.Choose(Select_Multiple_And);
    win.Choose(ppAction);
    win.Highlight(SHARED);
    win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);  // the group's menu: Open, Select
    win.Choose(Select);
    win.OptionsBar();
    win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);  // Done
    ASSERT_TRUE(unit.waitForLine(std::string("WPM: ") + (bHide ? "hiding" : "showing") +
                                     " 1 selected items",
                                 30s));
    EXPECT_EQ(win.w.nMode, 1) << bHide;
  }
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// Home holds the groups One (Buoy, then Buoy 1 .. Buoy 6) and Two (Buoy again, and Pier):
// Buoy's instance in Two lies past the first page of a search that lists everything.
constexpr U16 ONE = 0xC002, TWO = 0xC004, BUOY = 20, PIER = 27;
void WriteSearchStore(const fs::path& tessil) {
  WriteSlot(tessil, 0, Header("Home", NONE, 0xC001, false));
  WriteSlot(tessil, 1, Body(0xCFFF, {ONE, TWO}, false));
  WriteSlot(tessil, 2999, Body(NONE, {}, true));
  WriteSlot(tessil, 2, Header("One", HOME, 0xC003, false));
  WriteSlot(tessil, 3, Body(NONE, {BUOY, 21, 22, 23, 24, 25, 26}, false));
  WriteSlot(tessil, 4, Header("Two", HOME, 0xC005, false));
  WriteSlot(tessil, 5, Body(NONE, {BUOY, PIER}, false));
  WriteSlot(tessil, BUOY, Waypoint("Buoy", 0, false));
  for (int i = 1; i <= 6; ++i) {
    WriteSlot(tessil, static_cast<U16>(BUOY + i), Waypoint(("Buoy " + std::to_string(i)).c_str(), i, false));
  }
  WriteSlot(tessil, PIER, Waypoint("Pier", 7, false));
}

// Search by an empty name (every item), scroll down to Buoy in Two, past the first page, and
// delete that result: the link leaves Two, and One keeps its own.
TEST(NavGroupOpsE2e, SearchResultPastTheFirstPageIsDeletedFromItsOwnContainer) {
  UnitProcess unit;
  StartPausedShopDemoWithStore(unit, WriteSearchStore);
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;
  WptWindow win(unit);
  win.w = Press(unit, "DOWN", WptWindow::kPressAgain);
  win.OptionsBar();
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  win.Choose(Search_By);
  win.Choose(Name);  // the form: its name row, then "Enter"
  ASSERT_EQ(win.w.menu, "form");
  win.w = Press(unit, "DOWN", WptWindow::kPressAgain);
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);
  ASSERT_EQ(win.w.nMode, 5) << "not searching";
  ASSERT_EQ(win.w.nInput, 1);
  // Down the results (One, its seven waypoints, Two) to the Buoy that follows Two.
  std::vector<U16> seen = {win.w.u16Item};
  for (int i = 0; i < 12 && !(seen.size() >= 2 && seen[seen.size() - 2] == TWO && seen.back() == BUOY); ++i) {
    win.w = Press(unit, "DOWN", WptWindow::kPressAgain);
    seen.push_back(win.w.u16Item);
  }
  ASSERT_EQ(seen, (std::vector<U16>{ONE, BUOY, 21, 22, 23, 24, 25, 26, TWO, BUOY}));
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);  // "Jump To", "Delete"
  win.Choose(Delete_Item);                                // "Confirm deletion"
  std::this_thread::sleep_for(1s);
  Key(unit, "RIGHT");  // Yes
  EXPECT_TRUE(unit.waitForLine("WPM: search result 0x0014 unlinked from 0xC004", 30s));

  // Back to browsing: Two keeps only Pier, One still holds Buoy.
  win.OptionsBar();
  win.w = Press(unit, "RIGHT", WptWindow::kPressAgain);  // "Done"
  EXPECT_EQ(win.w.nMode, 1);
  win.Enter(TWO);
  EXPECT_EQ(win.Listed(), (std::set<U16>{PIER}));
  win.Up(HOME);
  win.Enter(ONE);
  EXPECT_TRUE(win.Listed().count(BUOY)) << "Buoy's link in One was removed";
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
