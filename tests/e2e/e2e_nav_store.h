// End-to-end helpers of the navigation store and the waypoint manager's window: item files
// written under usr/tessil before the program starts (group headers and bodies built here),
// the window opened from the main menu, its state read from its log line after a key, and
// walks to an item, a directory, the options bar or a menu entry.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "platform/plat_png.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "util/language.h"

// One record in its own item file, DIR/INDEX, behind the store's file header.
template <typename T>
void WriteItemFile(const std::filesystem::path& dir, U8 u8Type, U16 u16Index, const T& record) {
  std::filesystem::create_directories(dir);
  const FILE_HEADER header = {NAV_FILE_MAGIC, u8Type, NAV_RECORD_VERSION, u16Index};
  std::ofstream out(dir / std::to_string(u16Index), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

// A name copied into a fixed field, cut to the field and not terminated when it fills it.
inline void CopyName(char* pcField, size_t nField, const char* pcName) {
  std::memcpy(pcField, pcName, std::min(nField, std::strlen(pcName)));
}

// A slot of the waypoint table (waypoint, group header or body) in TESSIL/wpts.
template <typename T>
void WriteSlot(const std::filesystem::path& tessil, U16 u16Slot, const T& slot) {
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, u16Slot, slot);
}

inline GROUP_SLOT Header(const char* pcName, U16 u16Parent, U16 u16FirstBody, bool bLocked = false) {
  GROUP_SLOT s = {};
  s.header.u8Status = WPT_STATUS_GROUP_HEADER;
  s.header.bWpNotShared = bLocked ? 1 : 0;
  s.header.u32DateTime = 1700000000;
  s.header.u16ParentIndex = u16Parent;
  s.header.u16FirstBodyIndex = u16FirstBody;
  CopyName(s.header.sName, sizeof s.header.sName, pcName);
  return s;
}

// A group body holding the items in its first cells; the others are empty.
inline GROUP_SLOT Body(U16 u16Next, std::initializer_list<U16> items, bool bLocked = false) {
  GROUP_SLOT s = {};
  s.body.u8Status = WPT_STATUS_GROUP_BODY;
  s.body.bWpNotShared = bLocked ? 1 : 0;
  s.body.u16NextIndex = u16Next;
  std::fill(std::begin(s.body.u16Item), std::end(s.body.u16Item), NAV_ID_NONE);
  int c = 0;
  for (U16 item : items) s.body.u16Item[c++] = item;
  return s;
}

// The window's state after a key, from its log line "WPM: input I mode M dir 0xD item 0xT
// menu LABEL".
struct WindowState {
  int nInput = -1;
  int nMode = -1;
  U16 u16Dir = NAV_ID_NONE;
  U16 u16Item = NAV_ID_NONE;
  std::string menu;
};

inline std::vector<std::string> StateLines(const UnitProcess& unit) {
  std::vector<std::string> v;
  for (const std::string& line : unit.stdoutLines()) {
    if (line.find("WPM: input ") != std::string::npos) v.push_back(line);
  }
  return v;
}

inline WindowState ParseWindowState(const std::string& line) {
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

// Presses a key of the keypad and returns the window's state once the window has logged it
// (the last line: a held key's repeat may add one). A key that the window never reports
// fails the test after 30 s. With bPressAgain, a key the window has not logged after 15 s is
// pressed once more: a note of the window (the totals of a paste) takes the first key that
// comes while it is shown, to close itself.
inline WindowState Press(const UnitProcess& unit, const char* pcKey, bool bPressAgain = false) {
  using namespace std::chrono_literals;
  const size_t nBefore = StateLines(unit).size();
  const int nTries = bPressAgain ? 2 : 1;
  for (int nTry = 0; nTry < nTries; ++nTry) {
    Key(unit, pcKey);
    const auto deadline = std::chrono::steady_clock::now() + (nTry + 1 < nTries ? 15s : 30s);
    while (std::chrono::steady_clock::now() < deadline) {
      if (StateLines(unit).size() > nBefore) {
        std::this_thread::sleep_for(300ms);  // a late repeat's line, if any, comes with it
        return ParseWindowState(StateLines(unit).back());
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  ADD_FAILURE() << "the window logged no state after " << pcKey;
  return {};
}

// Presses keys chosen by `next` from the state until `done` holds, at most nMaxPresses: a
// held key's repeat can move one step too far, and the next choice corrects it. bPressAgain
// is Press's.
template <typename Next, typename Done>
WindowState Reach(const UnitProcess& unit, WindowState w, Next next, Done done, const std::string& goal,
                  int nMaxPresses = 12, bool bPressAgain = false) {
  for (int i = 0; i < nMaxPresses && !done(w) && !::testing::Test::HasFailure(); ++i)
    w = Press(unit, next(w), bPressAgain);
  EXPECT_TRUE(done(w)) << "not reached: " << goal << " (input " << w.nInput << ", mode " << w.nMode << ", dir "
                       << w.u16Dir << ", item " << w.u16Item << ", menu " << w.menu << ")";
  return w;
}

// TRUE once the data-store item holds `value`, within 30 s.
inline bool WaitItem(const UnitProcess& unit, const char* pcId, long long value) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadItem(unit, pcId).integer() == value) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

// Opens the window from the main menu's row "Waypoints, Routes, Tracks" on its Nav tab and
// waits until the menu task works in the window's menu state. The main menu opens where it
// was last left, so the walk goes by the tab and row it reports, each key's effect seen
// before the next (LEFT wraps round the tabs).
inline void OpenWindow(const UnitProcess& unit) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (ReadItem(unit, "CMNU").integer() != 3 && std::chrono::steady_clock::now() < deadline) {
    const long long menu = ReadItem(unit, "CMNU").integer();
    Key(unit, "MENU");
    const auto keyDeadline = std::chrono::steady_clock::now() + 30s;
    while (ReadItem(unit, "CMNU").integer() == menu && std::chrono::steady_clock::now() < keyDeadline)
      std::this_thread::sleep_for(200ms);
  }
  ASSERT_EQ(ReadItem(unit, "CMNU").integer(), 3) << "the main menu did not open";
  const std::string tab = Nav_Tab[LANGUAGE_ENGLISH], row = Waypoints_Routes_Tracks[LANGUAGE_ENGLISH];
  for (int i = 0; i < 40; ++i) {
    const MenuHighlight h = ReadMenuHighlight(unit);
    if (h.tab == tab && h.row == row) break;
    const char* pcKey = h.tab != tab ? (h.row != "-" ? "UP" : "LEFT") : "DOWN";
    // The menu takes no LEFT or RIGHT for half a second after it opened or moved up or down.
    if (std::strcmp(pcKey, "LEFT") == 0) std::this_thread::sleep_for(700ms);
    Key(unit, pcKey);
    const auto keyDeadline = std::chrono::steady_clock::now() + 30s;
    MenuHighlight after = ReadMenuHighlight(unit);
    while (after.tab == h.tab && after.row == h.row && std::chrono::steady_clock::now() < keyDeadline) {
      std::this_thread::sleep_for(200ms);
      after = ReadMenuHighlight(unit);
    }
  }
  const MenuHighlight h = ReadMenuHighlight(unit);
  ASSERT_TRUE(h.tab == tab && h.row == row) << "the main menu is on " << h.tab << " / " << h.row;
  // RIGHT opens the window. It comes 0.7 s after the row was seen highlighted, past the menu's
  // 0.5 s hold-off for sideways keys, so one press is taken however slowly it is handled (a
  // second press would open the first item's menu in the window).
  std::this_thread::sleep_for(700ms);
  Key(unit, "RIGHT");
  WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 13; }, 60s);
  if (!WaitItem(unit, "CMNU", 13)) {
    Screenshot(unit, "window-not-open.png");
    const MenuHighlight after = ReadMenuHighlight(unit);
    FAIL() << "the window did not open: menu " << after.nMenu << " " << after.tab << " / " << after.row;
  }
}

// Walks of the window by keys, each key's effect read from the window's log line. The walks
// are long, and a note of the window (the totals of a paste) takes the first key that comes
// while it is shown: a walk takes up to 16 keys, and a key the window has not logged after
// 15 s is pressed once more.
class WptWindow {
 public:
  static constexpr int kMaxPresses = 16;
  static constexpr bool kPressAgain = true;
  explicit WptWindow(const UnitProcess& unit) : m_unit(unit) {}
  WindowState w;

  // The item highlighted in the list, the menus closed; found by walking down from the top.
  void Highlight(U16 u16Item) {
    // Down the list; at its end (the row did not change) up again.
    bool bDown = true;
    U16 u16Last = NAV_ID_NONE;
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
        "highlight " + std::to_string(u16Item), kMaxPresses, kPressAgain);
  }
  // A directory listed in the current one, entered by its menu's "Open" (or, while pasting,
  // at once).
  void Enter(U16 u16Dir) {
    Highlight(u16Dir);
    w = Reach(
        m_unit, w, [](const WindowState& s) { return s.menu == "-" || s.menu == Menu_Open[LANGUAGE_ENGLISH] ? "RIGHT" : "UP"; },
        [&](const WindowState& s) { return s.u16Dir == u16Dir && s.menu == "-"; }, "enter " + std::to_string(u16Dir),
        kMaxPresses, kPressAgain);
  }
  void Up(U16 u16Parent) {
    w = Reach(
        m_unit, w, [](const WindowState& s) { return s.menu != "-" ? "EXIT" : s.nInput == 1 ? "LEFT" : "DOWN"; },
        [&](const WindowState& s) { return s.u16Dir == u16Parent && s.menu == "-"; }, "up", kMaxPresses, kPressAgain);
  }
  void OptionsBar() {
    w = Reach(
        m_unit, w, [](const WindowState& s) { return s.menu != "-" ? "EXIT" : s.nInput == 3 ? "DOWN" : "UP"; },
        [](const WindowState& s) { return s.nInput == 2 && s.menu == "-"; }, "the options bar", kMaxPresses,
        kPressAgain);
  }
  // In an open menu: down to the entry and RIGHT on it.
  void Choose(const char* const* ppMessage) {
    const std::string label = ppMessage[LANGUAGE_ENGLISH];
    w = Reach(
        m_unit, w, [](const WindowState&) { return "DOWN"; }, [&](const WindowState& s) { return s.menu == label; },
        "menu entry " + label, kMaxPresses, kPressAgain);
    w = Press(m_unit, "RIGHT", kPressAgain);
  }
  // The ids listed in the current directory.
  std::set<U16> Listed() {
    OptionsBar();
    std::set<U16> ids;
    w = Press(m_unit, "DOWN", kPressAgain);
    for (int i = 0; i < 6 && w.nInput == 1; ++i) {
      ids.insert(w.u16Item);
      const U16 u16Before = w.u16Item;
      w = Press(m_unit, "DOWN", kPressAgain);
      if (w.u16Item == u16Before) break;
    }
    if (w.nInput == 1) ids.insert(w.u16Item);
    return ids;
  }

  // Closes the window from the options bar in browse mode (EXIT) and waits until no menu is
  // open.
  void Close() {
    OptionsBar();
    w = Press(m_unit, "EXIT", kPressAgain);
    EXPECT_TRUE(WaitItem(m_unit, "CMNU", 0)) << "the window did not close";
  }

 private:
  const UnitProcess& m_unit;
};

// The waypoint manager's list: its first row, screen rows from the top.
constexpr int kListRowX0 = 0, kListRowX1 = 396, kListRowR0 = 148, kListRowR1 = 192;

inline std::vector<uint16_t> FirstListRow(const Shot& shot) {
  std::vector<uint16_t> row;
  for (int r = kListRowR0; r < kListRowR1; ++r) {
    for (int x = kListRowX0; x < kListRowX1; ++x) row.push_back(shot.top(x, r));
  }
  return row;
}

// Waits (generously: the keys' effects come late on a loaded machine) until the first row of
// the window's list (its icon and name, no time or position) shows the reference picture
// tests/data/wptmgr/NAME.png (rewritten with UNIT_REGENERATE_GOLDEN from the settled
// screen); a mismatch keeps the screen in the build tree's test-failures/.
inline void ExpectFirstListRow(const UnitProcess& unit, const std::string& name) {
  using namespace std::chrono_literals;
  const std::string path = std::string(UNIT_TEST_DATA) + "/wptmgr/" + name + ".png";
  if (std::getenv("UNIT_REGENERATE_GOLDEN") != nullptr) {
    std::this_thread::sleep_for(5s);
    const std::vector<uint16_t> row = FirstListRow(SettledScreenshot(unit, name + ".png"));
    constexpr int w = kListRowX1 - kListRowX0, h = kListRowR1 - kListRowR0;
    ASSERT_TRUE(PLAT_PNG_bWriteRgb565(path, row.data(), w, h, w));
  }
  std::vector<uint16_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(path, expected, w, h)) << path;
  ASSERT_EQ(w, kListRowX1 - kListRowX0);
  ASSERT_EQ(h, kListRowR1 - kListRowR0);
  Shot shot;
  const auto deadline = std::chrono::steady_clock::now() + 40s;
  do {
    shot = Screenshot(unit, name + ".png");
    if (FirstListRow(shot) == expected) return;
    std::this_thread::sleep_for(250ms);
  } while (std::chrono::steady_clock::now() < deadline);
  ADD_FAILURE() << name << ": the list's first row never showed the reference; screen kept as "
                << KeepMismatchingScreen(shot, name);
}

// The fish waypoint icon's ground (30, 130, 80) in RGB565: on the chart only waypoints show it.
constexpr uint16_t kFishIconGround = (30 >> 3) << 11 | (130 >> 2) << 5 | (80 >> 3);

// The bounding boxes of the fish icons on the screen: pixels of their ground colour, grouped
// when closer than 10 pixels; groups of 200 pixels or more.
struct IconBlob {
  int x0, x1, r0, r1;
  size_t n;
  double cx() const { return (x0 + x1) / 2.0; }
  double cr() const { return (r0 + r1) / 2.0; }
};

inline std::vector<IconBlob> FishIcons(const Shot& s) {
  std::vector<IconBlob> all;
  for (int r = 0; r < s.h; ++r)
    for (int x = 0; x < s.w; ++x) {
      if (s.top(x, r) != kFishIconGround) continue;
      auto it = std::find_if(all.begin(), all.end(), [&](const IconBlob& b) {
        return x > b.x0 - 10 && x < b.x1 + 10 && r > b.r0 - 10 && r < b.r1 + 10;
      });
      if (it == all.end()) {
        all.push_back(IconBlob{x, x, r, r, 1});
      } else {
        it->x0 = std::min(it->x0, x), it->x1 = std::max(it->x1, x);
        it->r0 = std::min(it->r0, r), it->r1 = std::max(it->r1, r);
        ++it->n;
      }
    }
  std::vector<IconBlob> icons;
  for (const IconBlob& b : all)
    if (b.n >= 200) icons.push_back(b);
  return icons;
}
