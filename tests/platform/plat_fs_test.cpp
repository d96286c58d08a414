#include "platform/plat_fs.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "host_root.h"

TEST(PlatFs, UnitPathsMoveUnderTheRootOnTheHost) {
  setenv("UNIT_PLATFORM", "host", 1);
  setenv("UNIT_ROOT", "/tmp/unit-root-x/", 1);
  PLAT_vReloadEnvironment();
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/usr/tessil/wpts/1", "/tmp/unit-root-x/usr/tessil/wpts/1"},
      {"/dev/ttyO4", "/tmp/unit-root-x/dev/ttyO4"},
      {"/mnt/mmc1/POSDemo.txt", "/tmp/unit-root-x/mnt/mmc1/POSDemo.txt"},
      {"/sys/class/backlight/pwm-backlight/brightness",
       "/tmp/unit-root-x/sys/class/backlight/pwm-backlight/brightness"},
      {"/tmp/tessil", "/tmp/unit-root-x/tmp/tessil"},
      {"/usr/tessilx", "/usr/tessilx"},          // only whole path components match
      {"/tmp/other/file", "/tmp/other/file"},    // a test's own folder stays
      {"relative/file", "relative/file"},
      {"/tmp/unit-root-x/dev/fb0", "/tmp/unit-root-x/dev/fb0"},  // already resolved
  };
  for (const Case& c : cases) EXPECT_EQ(PLAT_sResolve(c.in), c.out) << c.in;
}

TEST(PlatFs, BoardPathsStayAsTheyAre) {
  setenv("UNIT_PLATFORM", "board", 1);
  PLAT_vReloadEnvironment();
  EXPECT_EQ(PLAT_sResolve("/usr/tessil/wpts/1"), "/usr/tessil/wpts/1");
  EXPECT_FALSE(PLAT_bIsHost());
}

// The first use of a device path under a new root creates the board's files. Every thread that
// resolves one then finds them, not only the thread that happened to make them: the start-up
// task opens the ADC inputs while other tasks' first device paths are still being resolved.
TEST(PlatFs, EveryThreadResolvingADevicePathFindsTheBoardFiles) {
  const std::string base = TEST_sMakeTempDir("unit-fs-race-");
  setenv("UNIT_PLATFORM", "host", 1);
  int nMissing = 0;
  for (int round = 0; round < 100; ++round) {
    const std::string root = base + "/" + std::to_string(round);
    setenv("UNIT_ROOT", root.c_str(), 1);
    PLAT_vReloadEnvironment();
    std::atomic<int> missing{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        const std::string adc = PLAT_sResolve("/dev/ainput2");
        if (::access(adc.c_str(), R_OK) != 0) ++missing;
      });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    nMissing += missing.load();
  }
  EXPECT_EQ(nMissing, 0);
}

// The root is read while another thread reloads the environment (a test's fresh root while an
// earlier test's screen writer still names its picture): each read is one whole root, never a
// string freed or half replaced under the reader.
TEST(PlatFs, TheRootReadDuringAReloadIsOneWholeRoot) {
  setenv("UNIT_PLATFORM", "host", 1);
  const std::string roots[2] = {"/tmp/unit-root-a", "/tmp/unit-root-with-a-much-longer-name-b"};
  setenv("UNIT_ROOT", roots[0].c_str(), 1);
  PLAT_vReloadEnvironment();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const std::string root = PLAT_sRoot();
      const std::string path = PLAT_sResolve("/usr/tessil/settings");
      if (root != roots[0] && root != roots[1]) ++bad;
      if (path != roots[0] + "/usr/tessil/settings" && path != roots[1] + "/usr/tessil/settings") ++bad;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    setenv("UNIT_ROOT", roots[i % 2].c_str(), 1);
    PLAT_vReloadEnvironment();
  }
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}
