// Keys and tones through the real program, driven by tools/unitctl: a POWER key held for
// 3 s shuts the unit down in order with status 10; a 2 s hold shows the shutdown notice
// and removes it again; key clicks reach the buzzer log.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "platform/plat_keypad.h"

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

// Pixels that differ between two screenshots inside a centred 200 x 60 box, at the horizontal
// shift of `b` (up to 3 px either way) where the fewest differ. A new unit's "Burn-In" box sits
// in the centre, and its running clock re-centres the line by a pixel or two whenever the digits'
// widths change; the shutdown notice differs from it at every shift.
int CentreDifference(const Shot& a, const Shot& b) {
  const int x0 = a.w / 2 - 100;
  const int r0 = a.h / 2 - 30;
  int best = -1;
  for (int dx = -3; dx <= 3; ++dx) {
    const int n = DifferIn(a, b, x0, x0 + 200, r0, r0 + 60, dx);
    if (best < 0 || n < best) best = n;
  }
  return best;
}


TEST(KeysE2e, PowerHeldThreeSecondsShutsDownInOrderWithStatusTen) {
  UnitProcess unit;
  StartUnit(unit);
  // Held well past 3 s: a busy unit may read the press late and time the hold from then (the
  // shutdown then waits for the release).
  std::thread hold([&] { Unitctl(unit, "hold POWER 6000"); });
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

// POWER held on the unit's keypad from a thread of the test for `hold`, then released; done
// once the release is written. The release keeps its time whatever the test does meanwhile.
class PowerHold {
 public:
  PowerHold(const UnitProcess& unit, std::chrono::milliseconds hold) {
    const int fd = ::open((unit.unitRoot() + "/dev/input/event6").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      m_bWritten = false;
      m_bDone = true;
      return;
    }
    m_thread = std::thread([this, fd, hold] {
      const int nCode = PLAT_KEYPAD_iKeyCode("POWER");
      for (int32_t s32Value : {1, 0}) {
        PLAT_INPUT_EVENT aEvents[2];
        PLAT_KEYPAD_vMakeKeyEvent(static_cast<uint16_t>(nCode), s32Value, aEvents);
        m_bWritten = ::write(fd, aEvents, sizeof aEvents) == static_cast<ssize_t>(sizeof aEvents) && m_bWritten;
        if (s32Value == 1) std::this_thread::sleep_for(hold);
      }
      ::close(fd);
      m_bDone = true;
    });
  }
  ~PowerHold() { finish(); }
  // Waits for the release; FALSE when the keypad could not be written.
  bool finish() {
    if (m_thread.joinable()) m_thread.join();
    return m_bWritten;
  }
  bool done() const { return m_bDone; }

 private:
  std::atomic<bool> m_bDone{false};
  std::atomic<bool> m_bWritten{true};
  std::thread m_thread;
};

TEST(KeysE2e, ShortPowerHoldShowsTheNoticeAndRemovesIt) {
  UnitProcess unit;
  StartUnit(unit);
  // The view as drawn once the system has started: a loaded machine may not have drawn its
  // first frame yet half a second after the start.
  const auto before = SettledScreenshot(unit, "before.png");
  ASSERT_EQ(before.px.size(), static_cast<size_t>(before.w * before.h));
  // The notice shows from 1 s of hold until the release, and 3 s power the unit down, so the
  // hold is 2 s whatever the screenshots cost. A loaded machine may take no screenshot inside
  // that second: the hold is then tried again once the screen is back as it was.
  Shot during;
  bool bSeen = false;
  for (int nTry = 0; nTry < 6 && !bSeen; ++nTry) {
    PowerHold hold(unit, 2000ms);
    while (!bSeen && !hold.done()) {
      during = Screenshot(unit, "during.png");
      ASSERT_EQ(during.px.size(), before.px.size());
      bSeen = CentreDifference(before, during) > 1000;
    }
    ASSERT_TRUE(hold.finish()) << "the keypad could not be written";
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    Shot now = Screenshot(unit, "after.png");
    while (CentreDifference(before, now) > 1000 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(200ms);
      now = Screenshot(unit, "after.png");
    }
    if (CentreDifference(before, now) > 1000) {
      FAIL() << "the notice stayed on the screen after POWER was released (screens kept: "
             << KeepMismatchingScreen(before, "power-hold-before") << ", "
             << KeepMismatchingScreen(now, "power-hold-after") << ")";
    }
  }
  ASSERT_TRUE(bSeen) << "no screenshot showed the notice while POWER was held";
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
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (log.size() < start + 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    log = BuzzerLog(unit);
  }
  std::this_thread::sleep_for(500ms);
  log = BuzzerLog(unit);
  ASSERT_GE(log.size(), start + 2) << "the click did not reach the buzzer";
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
