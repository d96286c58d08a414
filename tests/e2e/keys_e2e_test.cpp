// Keys and tones through the real program, driven by tools/unitctl: a POWER key held for
// 3 s shuts the unit down in order with status 10; a 1.5 s hold shows the shutdown notice
// and removes it again; key clicks reach the buzzer log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"

namespace {

using namespace std::chrono_literals;

// Starts the program and waits for the system start: until then the start-up screens hold
// every key.
void StartUnit(UnitProcess& unit) {
  unit.start({"nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("T_KEYBOARD_vMain: LWP ID"));
  ASSERT_TRUE(unit.waitForLine("T_TONE_vMain: LWP ID"));
  ASSERT_TRUE(unit.waitForLine("system start"));
  std::this_thread::sleep_for(500ms);
}

struct Entry {
  unsigned long long ms;
  int hz;
};

std::vector<Entry> BuzzerLog(const UnitProcess& unit) {
  std::vector<Entry> entries;
  std::istringstream in(e2e_readFile(unit.unitRoot() + "/buzzer.log"));
  Entry e{};
  while (in >> e.ms >> e.hz) entries.push_back(e);
  return entries;
}

// Pixels that differ between two screenshots inside a centred box of the given size.
int CentreDifference(const Shot& a, const Shot& b) {
  int n = 0;
  for (int r = a.h / 2 - 30; r < a.h / 2 + 30; ++r)
    for (int x = a.w / 2 - 100; x < a.w / 2 + 100; ++x)
      if (a.top(x, r) != b.top(x, r)) ++n;
  return n;
}


TEST(KeysE2e, PowerHeldThreeSecondsShutsDownInOrderWithStatusTen) {
  UnitProcess unit;
  StartUnit(unit);
  std::thread hold([&] { Unitctl(unit, "hold POWER 3300"); });
  EXPECT_EQ(unit.waitExit(), 10);
  hold.join();
  EXPECT_TRUE(std::regex_search(unit.stdoutText(), std::regex("exit from file \\S+ line #\\d+ status 10\r\n$")));
  // The settings task saved before the end, and the tone task silenced the buzzer.
  EXPECT_FALSE(unit.readDataFile("nvr_entries.dat").empty());
  const auto log = BuzzerLog(unit);
  if (!log.empty()) {
    EXPECT_EQ(log.back().hz, 0);
  }
}

TEST(KeysE2e, ShortPowerHoldShowsTheNoticeAndRemovesIt) {
  UnitProcess unit;
  StartUnit(unit);
  const auto before = Screenshot(unit, "before.png");
  std::thread hold([&] { Unitctl(unit, "hold POWER 1500"); });
  std::this_thread::sleep_for(1300ms);
  const auto during = Screenshot(unit, "during.png");
  hold.join();
  std::this_thread::sleep_for(500ms);
  const auto after = Screenshot(unit, "after.png");
  ASSERT_EQ(before.px.size(), static_cast<size_t>(before.w * before.h));
  ASSERT_EQ(during.px.size(), before.px.size());
  ASSERT_EQ(after.px.size(), before.px.size());
  EXPECT_GT(CentreDifference(before, during), 1000);
  EXPECT_GT(CentreDifference(during, after), 1000);
  // Still running.
  EXPECT_EQ(unit.waitExit(2000ms), -1);
  EXPECT_EQ(unit.stdoutText().find("status 10"), std::string::npos);
}

TEST(KeysE2e, KeyClicksSoundOnTheBuzzer) {
  UnitProcess unit;
  StartUnit(unit);
  const size_t start = BuzzerLog(unit).size();
  ASSERT_EQ(Unitctl(unit, "key UP"), 0);
  std::vector<Entry> log;
  for (int i = 0; i < 100 && log.size() < start + 2; ++i) {
    std::this_thread::sleep_for(50ms);
    log = BuzzerLog(unit);
  }
  std::this_thread::sleep_for(500ms);
  log = BuzzerLog(unit);
  ASSERT_GE(log.size(), start + 2);
  // A click: 1010 Hz for 70 ms (the bad click then adds 990 Hz for 110 ms).
  EXPECT_EQ(log[start].hz, 1010);
  EXPECT_EQ(log[start + 1].hz, 0);
  EXPECT_GE(log[start + 1].ms - log[start].ms, 65u);
  if (log.size() >= start + 4) {
    EXPECT_EQ(log[start + 2].hz, 990);
    EXPECT_GE(log[start + 3].ms - log[start + 2].ms, 105u);
  }
}

}  // namespace
