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

template <typename T>
void WriteItemFile(const fs::path& dir, U16 u16Index, const T& record) {
  fs::create_directories(dir);
  const FILE_HEADER header = {NAV_FILE_MAGIC, NAV_TYPE_SLOT, NAV_RECORD_VERSION, u16Index};
  std::ofstream out(dir / std::to_string(u16Index), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

GROUP_SLOT Header(const char* pcName, U16 u16Parent, U16 u16FirstBody, bool bLocked) {
  GROUP_SLOT s = {};
  s.header.u8Status = WPT_STATUS_GROUP_HEADER;
  s.header.bWpNotShared = bLocked ? 1 : 0;
  s.header.u32DateTime = 1700000000;
  s.header.u16ParentIndex = u16Parent;
  s.header.u16FirstBodyIndex = u16FirstBody;
  std::memcpy(s.header.sName, pcName, std::strlen(pcName));
  return s;
}

GROUP_SLOT Body(U16 u16Next, std::initializer_list<U16> items, bool bLocked) {
  GROUP_SLOT s = {};
  s.body.u8Status = WPT_STATUS_GROUP_BODY;
  s.body.bWpNotShared = bLocked ? 1 : 0;
  s.body.u16NextIndex = u16Next;
  std::fill(std::begin(s.body.u16Item), std::end(s.body.u16Item), NONE);
  int c = 0;
  for (U16 item : items) s.body.u16Item[c++] = item;
  return s;
}

WAYPOINT Waypoint(const char* pcName, int n, bool bLocked) {
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  wp.bWpNotShared = bLocked ? 1 : 0;
  wp.u32DateTime = 1700000000 + 60 * n;
  wp.pt = {-9000000 + 400 * n, 6000000 + 300 * n};
  std::memcpy(wp.sName, pcName, std::strlen(pcName));
  return wp;
}

// Home holds the shared group Shared (Bass hole, Weed bed), the waypoint Dock and, in its
// locked chain, the locked group Locked (Reef).
void WriteStore(const fs::path& wpts) {
  WriteItemFile(wpts, 0, Header("Home", NONE, 0xC001, false));
  WriteItemFile(wpts, 1, Body(0xCFFF, {SHARED, DOCK}, false));
  WriteItemFile(wpts, 2999, Body(NONE, {LOCKED}, true));
  WriteItemFile(wpts, 2, Header("Shared", HOME, 0xC003, false));
  WriteItemFile(wpts, 3, Body(NONE, {BASS, WEED}, false));
  WriteItemFile(wpts, 2998, Header("Locked", HOME, 0xCBB5, true));
  WriteItemFile(wpts, 2997, Body(NONE, {REEF}, true));
  WriteItemFile(wpts, BASS, Waypoint("Bass hole", 0, false));
  WriteItemFile(wpts, WEED, Waypoint("Weed bed", 1, false));
  WriteItemFile(wpts, DOCK, Waypoint("Dock", 2, false));
  WriteItemFile(wpts, REEF, Waypoint("Reef", 3, true));
}

// The shop demo, paused by a customer key, in German (the demo's default cycle runs in it);
// the window's log names menu entries by their English texts.
void StartPausedShopDemoWithStore(UnitProcess& unit) {
  WriteStore(fs::path(unit.unitRoot()) / "usr/tessil/wpts");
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
  std::this_thread::sleep_for(500ms);
}

bool WaitItem(const UnitProcess& unit, const char* pcId, long long value) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadItem(unit, pcId).integer() == value) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

void OpenWindow(const UnitProcess& unit) {
  // MENU twice: the main menu on its Setup tab; LEFT the Nav tab; its second row.
  Key(unit, "MENU");
  Key(unit, "MENU");
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(WaitItem(unit, "CMNU", 3)) << "the main menu did not open";
  for (const char* key : {"LEFT", "DOWN", "DOWN", "RIGHT"}) {
    Key(unit, key);
    std::this_thread::sleep_for(600ms);
  }
  ASSERT_TRUE(WaitItem(unit, "CMNU", 13)) << "the window did not open; the unit's output ends:\n"
                                          << unit.stdoutText().substr(unit.stdoutText().size() > 6000 ? unit.stdoutText().size() - 6000 : 0);
}

// The window's state after a key, from its line "WPM: input I mode M dir 0xD item 0xT menu
// LABEL".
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

// Presses a key and returns the window's state once the window has logged it. A note of
// the window (the totals of a paste) takes the first key that comes while it is shown, to
// close itself: a key that the window has not logged after 15 s is pressed once more.
WindowState Press(const UnitProcess& unit, const char* pcKey) {
  const size_t nBefore = StateLines(unit).size();
  for (int nTry = 0; nTry < 2; ++nTry) {
    Key(unit, pcKey);
    const auto deadline = std::chrono::steady_clock::now() + (nTry == 0 ? 15s : 30s);
    while (std::chrono::steady_clock::now() < deadline) {
      if (StateLines(unit).size() > nBefore) {
        std::this_thread::sleep_for(300ms);  // a held key's repeat, if any, comes with it
        return Parse(StateLines(unit).back());
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  ADD_FAILURE() << "the window logged no state after " << pcKey;
  return {};
}

// Presses the keys `next` chooses until `done` holds (at most 16): a repeat that moves one
// step too far is corrected by the next choice.
template <typename Next, typename Done>
WindowState Reach(const UnitProcess& unit, WindowState w, Next next, Done done, const std::string& goal) {
  for (int i = 0; i < 16 && !done(w) && !::testing::Test::HasFailure(); ++i) w = Press(unit, next(w));
  EXPECT_TRUE(done(w)) << "not reached: " << goal << " (input " << w.nInput << ", mode " << w.nMode << ", dir "
                       << w.u16Dir << ", item " << w.u16Item << ", menu " << w.menu << ")";
  return w;
}

class Window {
 public:
  explicit Window(const UnitProcess& unit) : m_unit(unit) {}
  WindowState w;

  // The item highlighted in the list, the menus closed; found by walking down from the top.
  void Highlight(U16 u16Item) {
    // Down the list; at its end (the row did not change) up again.
    bool bDown = true;
    U16 u16Last = NONE;
    w = Reach(
        m_unit, w,
        [&](const WindowState& s) {
          if (s.menu != "-") return "EXIT";
          if (s.nInput != 1) return "DOWN";
          if (s.u16Item == u16Last) bDown = !bDown;
          u16Last = s.u16Item;
          return bDown ? "DOWN" : "UP";
        },
        [&](const WindowState& s) { return s.nInput == 1 && s.menu == "-" && s.u16Item == u16Item; },
        "highlight " + std::to_string(u16Item));
  }
  // A directory listed in the current one, entered by its menu's "Open" (or, while pasting,
  // at once).
  void Enter(U16 u16Dir) {
    Highlight(u16Dir);
    w = Reach(
        m_unit, w, [](const WindowState& s) { return s.menu == "-" || s.menu == Menu_Open[LANGUAGE_ENGLISH] ? "RIGHT" : "UP"; },
        [&](const WindowState& s) { return s.u16Dir == u16Dir && s.menu == "-"; }, "enter " + std::to_string(u16Dir));
  }
  void Up(U16 u16Parent) {
    w = Reach(
        m_unit, w, [](const WindowState& s) { return s.menu != "-" ? "EXIT" : s.nInput == 1 ? "LEFT" : "DOWN"; },
        [&](const WindowState& s) { return s.u16Dir == u16Parent && s.menu == "-"; }, "up");
  }
  void OptionsBar() {
    w = Reach(
        m_unit, w, [](const WindowState& s) { return s.menu != "-" ? "EXIT" : s.nInput == 3 ? "DOWN" : "UP"; },
        [](const WindowState& s) { return s.nInput == 2 && s.menu == "-"; }, "the options bar");
  }
  // In an open menu: down to the entry and RIGHT on it.
  void Choose(const char* const* ppMessage) {
    const std::string label = ppMessage[LANGUAGE_ENGLISH];
    w = Reach(
        m_unit, w, [](const WindowState&) { return "DOWN"; }, [&](const WindowState& s) { return s.menu == label; },
        "menu entry " + label);
    w = Press(m_unit, "RIGHT");
  }
  // The ids listed in the current directory.
  std::set<U16> Listed() {
    OptionsBar();
    std::set<U16> ids;
    w = Press(m_unit, "DOWN");
    for (int i = 0; i < 6 && w.nInput == 1; ++i) {
      ids.insert(w.u16Item);
      const U16 u16Before = w.u16Item;
      w = Press(m_unit, "DOWN");
      if (w.u16Item == u16Before) break;
    }
    if (w.nInput == 1) ids.insert(w.u16Item);
    return ids;
  }

 private:
  const UnitProcess& m_unit;
};

// A waypoint id of the locked region (the high slots) or of the shared one.
bool LockedSlot(U16 u16Id) { return u16Id < 3000 && u16Id > 1500; }
bool SharedSlot(U16 u16Id) { return u16Id < 1500; }

TEST(NavGroupOpsE2e, DuplicateMoveDeleteHideAndShowInTheShopDemo) {
  UnitProcess unit;
  StartPausedShopDemoWithStore(unit);
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;
  Window win(unit);
  win.w = Press(unit, "DOWN");

  // Duplicate Bass hole from Shared into Locked: Locked gets a locked copy.
  win.Enter(SHARED);
  win.Highlight(BASS);
  win.w = Press(unit, "RIGHT");
  win.Choose(Menu_Duplicate);
  EXPECT_EQ(win.w.nMode, 6) << "not pasting";
  win.Up(HOME);
  win.Enter(LOCKED);
  win.OptionsBar();
  win.w = Press(unit, "RIGHT");
  ASSERT_TRUE(unit.waitForLine("WPM: copied 1 items into 0xCBB6", 30s));
  EXPECT_EQ(win.w.nMode, 1);
  std::set<U16> locked = win.Listed();
  EXPECT_EQ(locked.size(), 2u);
  EXPECT_TRUE(locked.count(REEF));
  EXPECT_TRUE(std::all_of(locked.begin(), locked.end(), LockedSlot)) << "a shared waypoint in the locked group";

  // Move Reef from Locked into Shared: Shared gets a shared copy, Locked keeps the copy of
  // Bass hole only.
  win.Highlight(REEF);
  win.w = Press(unit, "RIGHT");
  win.Choose(Menu_Move);
  EXPECT_EQ(win.w.nMode, 6);
  win.Up(HOME);
  win.Enter(SHARED);
  win.OptionsBar();
  win.w = Press(unit, "RIGHT");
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
  win.w = Press(unit, "RIGHT");
  win.Choose(Select_Multiple_And);
  win.Choose(Delete_Item);
  EXPECT_EQ(win.w.nMode, 4) << "not selecting";
  win.Highlight(DOCK);
  win.w = Press(unit, "RIGHT");
  win.Enter(SHARED);
  win.Highlight(WEED);
  win.w = Press(unit, "RIGHT");
  win.OptionsBar();
  win.w = Press(unit, "RIGHT");  // Done: "Confirm deletion"
  std::this_thread::sleep_for(1s);
  Key(unit, "RIGHT");  // Yes
  ASSERT_TRUE(unit.waitForLine("WPM: deleting 2 selected items", 30s));
  win.w = Press(unit, "DOWN");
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
    win.w = Press(unit, "RIGHT");
    win.Choose(Select_Multiple_And);
    win.Choose(ppAction);
    win.Highlight(SHARED);
    win.w = Press(unit, "RIGHT");  // the group's menu: Open, Select
    win.Choose(Select);
    win.OptionsBar();
    win.w = Press(unit, "RIGHT");  // Done
    ASSERT_TRUE(unit.waitForLine(std::string("WPM: ") + (bHide ? "hiding" : "showing") +
                                     " 1 selected items",
                                 30s));
    EXPECT_EQ(win.w.nMode, 1) << bHide;
  }
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
