// Driving the waypoint manager's window by keys in an end-to-end test: opening it from the
// main menu, its state after each key (read from its log line "WPM: input I mode M dir 0xD
// item 0xT menu LABEL"), and walking to an item, a directory, the options bar or a menu entry.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "lang_messages.h"
#include "util/language.h"

namespace wptmgr_e2e {

using namespace std::chrono_literals;

constexpr U16 kNoId = 0xFFFF;

// TRUE once the data-store item holds `value`, within 30 s.
inline bool WaitItem(const UnitProcess& unit, const char* pcId, long long value) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadItem(unit, pcId).integer() == value) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

// The open menu, the main menu's tab and its highlighted row (English titles, "-" for none),
// as the menu task reports them.
struct MenuHighlight {
  int nMenu = -1;
  std::string tab, row;
};

inline MenuHighlight ReadMenuHighlight(const UnitProcess& unit) {
  MenuHighlight h;
  std::string text;
  if (Unitctl(unit, "menu @highlight", &text) != 0) return h;
  std::istringstream in(text);
  std::string menu;
  if (!std::getline(in, menu) || !std::getline(in, h.tab) || !std::getline(in, h.row)) return h;
  h.nMenu = std::atoi(menu.c_str());
  return h;
}

// Opens the window from the main menu's row "Waypoints, Routes, Tracks" on its Nav tab and
// waits until the menu task works in the window's menu state. The main menu opens where it
// was last left, so the walk goes by the tab and row it reports, each key's effect seen
// before the next (LEFT wraps round the tabs).
inline void OpenWindow(const UnitProcess& unit) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (ReadItem(unit, "CMNU").integer() != 3 && std::chrono::steady_clock::now() < deadline) {
    const long long menu = ReadItem(unit, "CMNU").integer();
    Key(unit, "MENU");
    const auto keyDeadline = std::chrono::steady_clock::now() + 10s;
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
    const auto keyDeadline = std::chrono::steady_clock::now() + 10s;
    MenuHighlight after = ReadMenuHighlight(unit);
    while (after.tab == h.tab && after.row == h.row && std::chrono::steady_clock::now() < keyDeadline) {
      std::this_thread::sleep_for(200ms);
      after = ReadMenuHighlight(unit);
    }
  }
  const MenuHighlight h = ReadMenuHighlight(unit);
  ASSERT_TRUE(h.tab == tab && h.row == row) << "the main menu is on " << h.tab << " / " << h.row;
  // RIGHT opens the window; a press that the menu did not take (it came within its hold-off
  // after the last step) is pressed again while the row stays highlighted.
  const auto openDeadline = std::chrono::steady_clock::now() + 60s;
  bool bOpen = false;
  while (!bOpen && std::chrono::steady_clock::now() < openDeadline) {
    std::this_thread::sleep_for(700ms);
    const MenuHighlight now = ReadMenuHighlight(unit);
    if (ReadItem(unit, "CMNU").integer() == 13) break;
    if (now.nMenu == 3 && now.tab == tab && now.row == row) Key(unit, "RIGHT");
    const auto keyDeadline = std::chrono::steady_clock::now() + 10s;
    while (!(bOpen = ReadItem(unit, "CMNU").integer() == 13) && std::chrono::steady_clock::now() < keyDeadline)
      std::this_thread::sleep_for(200ms);
  }
  if (!WaitItem(unit, "CMNU", 13)) {
    Screenshot(unit, "window-not-open.png");
    const MenuHighlight after = ReadMenuHighlight(unit);
    FAIL() << "the window did not open: menu " << after.nMenu << " " << after.tab << " / " << after.row;
  }
}

struct WindowState {
  int nInput = -1;
  int nMode = -1;
  U16 u16Dir = kNoId;
  U16 u16Item = kNoId;
  std::string menu;
};

inline std::vector<std::string> StateLines(const UnitProcess& unit) {
  std::vector<std::string> v;
  for (const std::string& line : unit.stdoutLines()) {
    if (line.find("WPM: input ") != std::string::npos) v.push_back(line);
  }
  return v;
}

inline WindowState Parse(const std::string& line) {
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

// Presses a key and returns the window's state once the window has logged it. A note of the
// window takes the first key that comes while it is shown, to close itself: a key that the
// window has not logged after 15 s is pressed once more.
inline WindowState Press(const UnitProcess& unit, const char* pcKey) {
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

  // The item highlighted in the list, the menus closed: down the list, and at its end (the
  // row did not change) up again.
  void Highlight(U16 u16Item) {
    bool bDown = true;
    U16 u16Last = kNoId;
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
  // Closes the window from the options bar in browse mode (EXIT) and waits until no menu is
  // open.
  void Close() {
    OptionsBar();
    w = Press(m_unit, "EXIT");
    EXPECT_TRUE(WaitItem(m_unit, "CMNU", 0)) << "the window did not close";
  }

 private:
  const UnitProcess& m_unit;
};

}  // namespace wptmgr_e2e
