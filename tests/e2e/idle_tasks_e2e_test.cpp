// Tasks that have nothing to do sleep. A unit that makes no sonar receive while it waits (an ice unit in the shop demo's
// pre-state: the ice transducer chosen and the demo not switched off) keeps the tasks that
// wait for their first ADC reading asleep: the battery and water-temperature tasks make no
// context switches while nothing comes.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_helpers.h"

namespace {

using namespace std::chrono_literals;

// The unit's process: the one whose environment holds its UNIT_ROOT; -1 when none.
pid_t UnitPid(const UnitProcess& unit) {
  const std::string wanted = "UNIT_ROOT=" + unit.unitRoot();
  DIR* pDir = opendir("/proc");
  pid_t found = -1;
  while (const dirent* pEntry = pDir != nullptr ? readdir(pDir) : nullptr) {
    const std::string name = pEntry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ("/proc/" + name + "/environ", std::ios::binary);
    for (std::string var; std::getline(environ, var, '\0');) {
      if (var == wanted) found = static_cast<pid_t>(std::stol(name));
    }
  }
  if (pDir != nullptr) closedir(pDir);
  return found;
}

// Context switches so far of the unit's threads named pcName.
unsigned long long ThreadSwitches(pid_t pid, const std::string& name) {
  unsigned long long u64Total = 0;
  const std::string base = "/proc/" + std::to_string(pid) + "/task";
  DIR* pDir = opendir(base.c_str());
  if (pDir == nullptr) return 0;
  while (const dirent* pEntry = readdir(pDir)) {
    if (pEntry->d_name[0] == '.') continue;
    const std::string dir = base + "/" + pEntry->d_name;
    std::string comm;
    std::getline(std::ifstream(dir + "/comm"), comm);
    if (comm != name) continue;
    std::ifstream status(dir + "/status");
    for (std::string line; std::getline(status, line);) {
      const size_t at = line.find("ctxt_switches:");  // voluntary and nonvoluntary
      if (at != std::string::npos) u64Total += std::stoull(line.substr(at + 14));
    }
  }
  closedir(pDir);
  return u64Total;
}

TEST(IdleTasksE2e, IceUnitWaitingInTheShopDemoPreStateKeepsItsReadingTasksAsleep) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SSTS, 27);
  files.set(FCID_SDEN, 1);
  files.write(unit.dataDir());
  unit.start({});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 5"));
  const pid_t pid = UnitPid(unit);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(2s);
  for (const char* pcTask : {"BATTTASK", "WTEMPTASK"}) {
    const unsigned long long u64Before = ThreadSwitches(pid, pcTask);
    std::this_thread::sleep_for(3s);
    // A 1 ms poll makes hundreds of switches a second even on a loaded machine.
    EXPECT_LT(ThreadSwitches(pid, pcTask) - u64Before, 30u) << pcTask;
  }
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// With every key up the key task sleeps until the keypad reports a record (it used to poll
// every 25 ms: 40 wake-ups a second, 120 over the window), and a key then still acts at once.
TEST(IdleTasksE2e, KeyTaskSleepsWhileNoKeyIsDownAndWakesForAKey) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.write(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  const pid_t pid = UnitPid(unit);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(2s);
  const unsigned long long u64Before = ThreadSwitches(pid, "KBDTASK");
  std::this_thread::sleep_for(3s);
  EXPECT_LT(ThreadSwitches(pid, "KBDTASK") - u64Before, 30u);
  const long long menu = ReadItem(unit, "CMNU").integer();
  Key(unit, "MENU");
  EXPECT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() != menu; }, 30s)) << "MENU opened no menu";
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
