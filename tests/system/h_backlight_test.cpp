// Backlight: levels written to the sysfs files under UNIT_ROOT, the start-up rules of SBAK,
// stepping.
#include "drivers/h_backlight.h"

#include <fstream>
#include <sstream>

#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/nvram_env.h"

namespace {

// The set-up makes only the parent directories; the brightness and run files themselves are left
// for the driver to write.
class Backlight : public ::testing::Test {
 protected:
  void SetUp() override {
    NvrSetUpDirectories();
    InitTaskLayerAndDatabase();
    PLAT_vMakeParents(PLAT_sResolve(kBrightness));
    PLAT_vMakeParents(PLAT_sResolve(kRun));
  }
  // A file that cannot be opened gives an empty string, which is how a test sees that nothing was
  // written.
  static std::string Read(const char* path) {
    std::ifstream in(PLAT_sResolve(path));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The fetch result and validity are ignored, so a stale level counts like a fresh one.
  static U32 Level() {
    U32 v = 0;
    BOOLEAN b = FALSE;
    H_DATABASE_bFetchU32(FCID_SBAK, &v, &b, nullptr);
    return v;
  }
  static constexpr const char* kBrightness = "/sys/class/backlight/pwm-backlight/brightness";
  static constexpr const char* kRun = "/sys/class/pwm/ehrpwm.2:0/run";
};

TEST_F(Backlight, StoredLevelAtStart) {
  struct {
    U32 stored;
    U32 after;
    const char* written;
  } cases[] = {{3, 5, "50"}, {8, 8, "150"}, {10, 10, "250"}, {12, 12, ""}};
  for (const auto& c : cases) {
    // Without this, the 250 from the round for 10 would still be there when 12 expects an empty
    // file.
    std::remove(PLAT_sResolve(kBrightness).c_str());
    H_DATABASE_vDeleteEntry(FCID_SBAK);
    H_DATABASE_bUpdateEverythingU32(FCID_SBAK, c.stored, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_BACKLIGHT_vSetup(4);
    EXPECT_EQ(Level(), c.after) << c.stored;
    EXPECT_EQ(Read(kBrightness), c.written) << c.stored;
  }
}

TEST_F(Backlight, DefaultWhenNothingIsStored) {
  H_BACKLIGHT_vSetup(4);
  EXPECT_EQ(Level(), 10u);
  EXPECT_EQ(Read(kBrightness), "250");
}

TEST_F(Backlight, SteppingAndTheDeviceFiles) {
  H_BACKLIGHT_vSetup(4);
  EXPECT_FALSE(H_BACKLIGHT_bChange(1));  // at 10
  H_DATABASE_bUpdateValueU32(FCID_SBAK, 8, P_NORMAL);
  // 8 + 4 is held at 10; the result is TRUE because the level still moved.
  EXPECT_TRUE(H_BACKLIGHT_bChange(4));
  EXPECT_EQ(Level(), 10u);
  H_DATABASE_bUpdateValueU32(FCID_SBAK, 6, P_NORMAL);
  // 6 - 10 stops at 0 instead of wrapping the unsigned level.
  EXPECT_TRUE(H_BACKLIGHT_bChange(-10));
  EXPECT_EQ(Level(), 0u);
  EXPECT_FALSE(H_BACKLIGHT_bChange(-1));
  EXPECT_FALSE(H_BACKLIGHT_bChange(0));

  H_BACKLIGHT_vChangeIntensity(0);
  EXPECT_EQ(Read(kBrightness), "1");
  // 11 is out of range, so the 1 written for level 0 stays.
  H_BACKLIGHT_vChangeIntensity(11);
  EXPECT_EQ(Read(kBrightness), "1");
  H_BACKLIGHT_vEnableDisableBacklight(TRUE);
  EXPECT_EQ(Read(kRun), "1");
  // 2 counts as off: non-zero alone does not enable.
  H_BACKLIGHT_vEnableDisableBacklight(2);
  EXPECT_EQ(Read(kRun), "0");

  H_DATABASE_bUpdateValueU32(FCID_SBAK, 7, P_NORMAL);
  H_BACKLIGHT_vSave();
  // Overwriting the saved 7 makes the restore observable.
  H_DATABASE_bUpdateValueU32(FCID_SBAK, 2, P_NORMAL);
  H_BACKLIGHT_vRestore();
  EXPECT_EQ(Level(), 7u);
}

}  // namespace
