// Transducer detection over the host coprocessor.
#include "sonar/s_detect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "drivers/h_coproc.h"
#include "platform/host_root.h"
#include "platform/plat_coproc.h"
#include "sonar/s_synthsim.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_options.h"
#include "system/task_layer_env.h"

namespace {

class Detect : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    PLAT_COPROC_vResetForTests();  // connected, simulated water column, no command counted
    H_COPROC_vCloseForTests();     // the ADC inputs opened afresh, under this root
    opt_noadc = FALSE;              // as at start (other tests switch the ADC off)
    PLAT_COPROC_vSetScene(S_SYNTHSIM_vRenderRawBeam);
    PLAT_COPROC_vSetPaced(false);
    // No temperature sensor in the cable unless a test says so (the input reads open).
    std::filesystem::create_directories(root + "/dev");
    TEST_vWriteFile(root + "/dev/ainput2", "4095\n");
  }

  // Returns whose noise frames hold `noise` and whose samples hold `noise + difference`.
  static void LevelsAbove(int difference) {
    PLAT_COPROC_vSetWaterColumn([difference](const uint8_t*, uint8_t* pFrames, uint16_t noise, uint16_t samples) {
      std::memset(pFrames, 10, 3 * noise);
      std::memset(pFrames + 3 * noise, 10 + difference, 3 * samples);
    });
  }

  static U32 Item(FOURCHARID id) {
    U32 v = 0xDEAD;
    H_DATABASE_bFetchU32(id, &v, nullptr, nullptr);
    return v;
  }

  std::string root;
};

}  // namespace

TEST_F(Detect, FakeTransducerOptionAnswersFalseWithoutPinging) {
  opt_fake_transducer = TRUE;
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(PLAT_COPROC_u32CommandCount(), 0u);
  opt_fake_transducer = FALSE;
}

TEST_F(Detect, ANonDefaultTransducerSettingIsProofEnough) {
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 1, 2);
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(PLAT_COPROC_u32CommandCount(), 0u);
}

TEST_F(Detect, EchoAboveNoiseBySixOfTenAttempts) {
  LevelsAbove(91);  // margin 32: (32 x 256) / 90 = 91
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(PLAT_COPROC_u32CommandCount(), 1u);
  EXPECT_EQ(Item(FCID_SDET), 32u);  // missing: written back
  EXPECT_EQ(Item(FCID_DET1), 91u * 90 / 256);
}

TEST_F(Detect, EchoJustBelowTheMarginFailsAndRecordsFiveValues) {
  H_DATABASE_bUpdateValueU32(FCID_SDET, 0, 2);
  LevelsAbove(90);
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(Item(FCID_SDET), 32u);  // 0 is replaced
  for (FOURCHARID id : {FCID_DET1, FCID_DET2, FCID_DET3, FCID_DET4, FCID_DET5}) EXPECT_EQ(Item(id), 31u);
}

TEST_F(Detect, ATemperatureSensorInTheCableIsProof) {
  LevelsAbove(0);
  TEST_vWriteFile(root + "/dev/ainput2", "4047\n");  // 64,752
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
}

TEST_F(Detect, AnOpenTemperatureInputIsNot) {
  LevelsAbove(0);
  TEST_vWriteFile(root + "/dev/ainput2", "4048\n");  // 64,768
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
}

TEST_F(Detect, TheSimulatedTransducerIsFoundAndItsAbsenceToo) {
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
  PLAT_COPROC_vSetTransducer(false);
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
}
