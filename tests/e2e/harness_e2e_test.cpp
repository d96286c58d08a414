// The end-to-end harness itself: a test that overruns its time limit stops the program with the
// test's name, and the limit counts from each test's start, so that a run of the whole program
// goes on for as long as its tests take. The program runs itself for these, on the disabled
// tests below (each sleeps; they run only when asked for).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// This program with the options given and UNIT_E2E_TEST_LIMIT set, not sharded as a shard of
// the whole run may be; its exit status (-1 when it did not exit) and in *pOutput what it
// printed.
int RunSelf(const std::string& limit, const std::string& options, std::string* pOutput) {
  const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE UNIT_E2E_TEST_LIMIT=" +
                              limit + " /proc/" + std::to_string(getpid()) + "/exe " + options + " 2>&1";
  FILE* pPipe = popen(command.c_str(), "r");
  if (pPipe == nullptr) return -1;
  char ac[256];
  while (std::fgets(ac, sizeof ac, pPipe) != nullptr) *pOutput += ac;
  const int status = pclose(pPipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HarnessE2e, DISABLED_SleepsSixSeconds) { std::this_thread::sleep_for(6s); }
TEST(HarnessE2e, DISABLED_SleepsSixSecondsToo) { std::this_thread::sleep_for(6s); }
TEST(HarnessE2e, DISABLED_SleepsAMinute) { std::this_thread::sleep_for(60s); }

TEST(HarnessE2e, ATestPastItsLimitStopsTheProgramWithItsName) {
  std::string output;
  EXPECT_EQ(RunSelf("2", "--gtest_also_run_disabled_tests --gtest_filter=HarnessE2e.DISABLED_SleepsAMinute", &output),
            1)
      << output;
  EXPECT_NE(output.find("---- HarnessE2e.DISABLED_SleepsAMinute has run 2 s and is stopped"), std::string::npos)
      << output;
}

TEST(HarnessE2e, TheLimitCountsFromEachTestsStart) {
  // Twelve seconds together, six each: within a limit of ten for each test.
  std::string output;
  EXPECT_EQ(RunSelf("10", "--gtest_also_run_disabled_tests --gtest_filter='HarnessE2e.DISABLED_SleepsSix*'", &output),
            0)
      << output;
  EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
}

}  // namespace
