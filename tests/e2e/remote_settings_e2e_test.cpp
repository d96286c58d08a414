// The remote's key assignments in the real program: stored choices survive a start (the
// defaults do not overwrite them) and a factory reset brings the defaults back.
#include <gtest/gtest.h>

#include "e2e_helpers.h"

namespace {

using namespace std::chrono_literals;

U32 Stored(const UnitProcess& unit, FOURCHARID id) {
  U32 u32 = 0xDEAD;
  EXPECT_TRUE(StoredValue(unit, id, &u32)) << "no stored value";
  return u32;
}

void RunAndPowerOff(UnitProcess& unit) {
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("T_BTREMOTE_vMain: LWP ID"));
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  ASSERT_TRUE(unit.pressKey("POWER", 4000ms));
  ASSERT_EQ(unit.waitExit(), 10) << unit.stdoutText();
}

TEST(RemoteSettingsE2e, StoredAssignmentsSurviveAStartAndAFactoryResetRestoresTheDefaults) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SK62, 2);  // chart +/-: "Shaded Depth"
  files.set(FCID_SK13, 4);  // 2D menu key: "Sonar Colors"
  files.write(unit.dataDir());
  RunAndPowerOff(unit);
  EXPECT_EQ(Stored(unit, FCID_SK62), 2u);
  EXPECT_EQ(Stored(unit, FCID_SK13), 4u);
  EXPECT_EQ(Stored(unit, FCID_SK24), 1u);  // a default where nothing was stored

  // The start-up's factory reset (as after a software update) restores the defaults.
  files.set(FCID_SSRD, 1);
  files.write(unit.dataDir());
  RunAndPowerOff(unit);
  EXPECT_EQ(Stored(unit, FCID_SK62), 0u);
  EXPECT_EQ(Stored(unit, FCID_SK13), 0u);
  EXPECT_EQ(Stored(unit, FCID_SK23), 1u);
}

}  // namespace
