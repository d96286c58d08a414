// The end-to-end harness itself: a test that overruns its time limit stops the program with the
// test's name and leaves no process it started behind, and the limit counts from each test's
// start, so that a run of the whole program goes on for as long as its tests take. The program runs itself for these, on the disabled
// tests below (each sleeps; they run only when asked for).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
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

// Starts a helper program that would run for five minutes (its pid on the output), as a test
// starts an X server or gpsd, and sleeps a minute.
TEST(HarnessE2e, DISABLED_StartsAHelperAndSleepsAMinute) {
  const pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    const int fd = open("/dev/null", O_WRONLY);  // the output pipe stays free either way
    dup2(fd, 1);
    dup2(fd, 2);
    execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::printf("helper pid %d\n", static_cast<int>(helper));
  std::fflush(stdout);
  std::this_thread::sleep_for(60s);
}

// Whether the process runs (a zombie waiting for its reaper does not).
bool Runs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

TEST(HarnessE2e, ATestPastItsLimitStopsTheProgramWithItsName) {
  std::string output;
  EXPECT_EQ(RunSelf("2", "--gtest_also_run_disabled_tests --gtest_filter=HarnessE2e.DISABLED_SleepsAMinute", &output),
            1)
      << output;
  EXPECT_NE(output.find("---- HarnessE2e.DISABLED_SleepsAMinute has run 2 s and is stopped"), std::string::npos)
      << output;
}

TEST(HarnessE2e, AStoppedTestLeavesNoProcessItStartedBehind) {
  std::string output;
  EXPECT_EQ(RunSelf("2", "--gtest_also_run_disabled_tests --gtest_filter=HarnessE2e.DISABLED_StartsAHelperAndSleepsAMinute",
                    &output),
            1)
      << output;
  const size_t at = output.find("helper pid ");
  ASSERT_NE(at, std::string::npos) << output;
  const pid_t helper = static_cast<pid_t>(std::stol(output.substr(at + 11)));
  const auto deadline = std::chrono::steady_clock::now() + 10s;  // init reaps it in its own time
  while (Runs(helper) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(Runs(helper)) << "the helper " << helper << " outlived the stopped test";
  kill(helper, SIGKILL);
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
