#include "platform/plat_fs.h"

#include <cstdlib>
#include <gtest/gtest.h>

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
