// End-to-end helpers of the navigation store and the waypoint manager's window: item files
// written under usr/tessil before the program starts (group headers and bodies built here),
// and the window's state read from its log line after a key.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"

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
