// Speed task: pulse rate to speed, the task over the paddle-wheel stand-in (water speed,
// calibration, boat speed from the GPS, the trip log and its reset), the run states and a
// missing device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "drivers/h_speed.h"
#include "platform/host_root.h"
#include "platform/plat_dev.h"
#include "services/t_speed.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "ui/t_info.h"
#include "ui/u_info.h"
#include "util/u_convert.h"

namespace {

__attribute__((used)) void (*const kSpeedEntry)(void) = T_SPEED_vMain;
constexpr SEMA kTestAck = 310;
constexpr double KNOT = 1852.0 / 3600.0;

template <typename Pred>
bool WaitFor(Pred pred, TICKS limit = 8000) {
  return TEST_bWaitFor(pred, limit);
}

bool Valid(FOURCHARID id) {
  DB_DATA_TYPE v{};
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetch(id, &v, &bValid, nullptr) && bValid;
}
float Float(FOURCHARID id) {
  float f = -1;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr);
  return f;
}
U32 Word(FOURCHARID id) {
  U32 u = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(id, &u, &bValid, nullptr);
  return u;
}

TEST(SpeedSensor, PulseRateToSpeed) {
  const struct {
    double rate;
    double knots;
  } cases[] = {
      {25, 4.41278},  // band 2: 25 x 1.765111 x 0.1
      {5, 1.10319},   // band 0
      {0.5, 0.11032},
      {101, 19.37991},  // band 10 starts at 101
      {100, 19.34801},  // band 9
      {400, 76.75212},  // bands above 10 use the last factor
  };
  for (const auto& c : cases) {
    const double ms = H_SPEED_fSpeedFromPulseRate(c.rate);
    EXPECT_NEAR(ms / KNOT, c.knots, 1e-3) << c.rate;
  }
  EXPECT_NEAR(H_SPEED_fSpeedFromPulseRate(25), 2.27, 0.005);
}

class SpeedTask : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    U_INFO_vForgetRequestsForTests();  // no data-box request of an earlier test's unit
    mkdir((m_root + "/dev").c_str(), 0755);
    Rate(0);
    // the empty readout slots, as the information task's settings make them
    for (FOURCHARID id : {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5}) {
      H_DATABASE_bUpdateEverythingU32(id, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
  }
  void TearDown() override { EXPECT_EQ(TEST_nEndTasks(), 0); }
  void Rate(double r) { std::ofstream(m_root + "/dev/paddlewheel") << r << "\n"; }
  static void Start(U32 u32State, bool bRun = true) {
    H_DATABASE_bUpdateEverythingU32(FCID_CCST, u32State, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    ASSERT_EQ(L_MBOX_DefineSema(M_SPEED, SEMA_MBOX_SPEED), 0);
    ASSERT_EQ(L_TASK_Start(SPEEDTASK), 0);
    ASSERT_TRUE(WaitFor([] { return Valid(FCID_TSPD); }));
    if (bRun) Command(CMD_ID_RUN_SYSTEM);
  }
  static void Command(CMD_ID cmd) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = cmd;
    ASSERT_EQ(L_MBOX_SendWait(M_SPEED, pMsg, NORMAL_PRIORITY, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }
  std::string m_root;
};

TEST_F(SpeedTask, PaddleWheelGivesWaterAndBoatSpeedAndTheTripLogCounts) {
  Rate(25);
  Start(3);
  // the second valid reading publishes the water speed; the first one the boat speed
  ASSERT_TRUE(WaitFor([] { return Valid(FCID_ISTW); }));
  EXPECT_NEAR(Float(FCID_ISTW), 2.27, 0.2);
  EXPECT_NEAR(Float(FCID_ISPD), 2.27, 0.2);
  EXPECT_EQ(Word(FCID_BSTW), FCID_ISTW);
  EXPECT_EQ(Word(FCID_BSPD), FCID_ISPD);
  void* pRenderer = nullptr;
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchVoidPointer(FCID_BTLX, &pRenderer, &bValid, nullptr));
  EXPECT_EQ(pRenderer, reinterpret_cast<void*>(&IBRF_vRenderTripLogInfoBox));
  // the speed box was offered to readout slot 4, once
  EXPECT_EQ(Word(FCID_SIS4), FCID_BSPD);
  EXPECT_EQ(Word(FCID_SFSP), 1u);
  // the trip log counts seconds and metres
  ASSERT_TRUE(WaitFor([] { return Word(FCID_STLT) >= 3; }));
  const float fDistance = Float(FCID_STLD);
  const U32 u32Seconds = Word(FCID_STLT);
  EXPECT_NEAR(fDistance, 2.27 * u32Seconds, 2.27 * 1.5);
  EXPECT_NEAR(Float(FCID_ITLS), 2.27, 0.6);
  // the reset clears both; counting goes on from zero
  T_SPEED_vResetTripLog();
  EXPECT_LE(Word(FCID_STLT), 1u);
  EXPECT_LT(Float(FCID_STLD), 2.27f * 1.5f);
}

TEST_F(SpeedTask, CalibrationAndGpsSpeed) {
  H_DATABASE_bUpdateEverythingS32(FCID_SCAS, 10, P_NORMAL, D_PERCENT, nullptr, DB_NEVER_STALE);
  Rate(25);
  Start(3);
  ASSERT_TRUE(WaitFor([] { return Valid(FCID_ISTW); }));
  EXPECT_NEAR(Float(FCID_ISTW), 2.27 * 1.1, 0.2);
  // the calibration setting is followed while running: -20 %
  H_DATABASE_bUpdateValueS32(FCID_SCAS, -20, P_NORMAL);
  ASSERT_TRUE(WaitFor([] { return std::fabs(Float(FCID_ISTW) - 2.27 * 0.8) < 0.15; }));
  // a valid GPS speed over ground overrides the wheel for the boat speed
  H_DATABASE_bUpdateEverythingFloat(FCID_ISOG, 5.0f, P_NORMAL, D_SPEED, nullptr, 4);
  ASSERT_TRUE(WaitFor([] { return std::fabs(Float(FCID_ISPD) - 5.0f) < 1e-4; }));
  EXPECT_NEAR(Float(FCID_ISTW), 2.27 * 0.8, 0.15);
}

TEST_F(SpeedTask, NothingBeforeTheSystemRunsExceptInTheInlineTest) {
  Rate(25);
  Start(3, false);
  L_CLOCK_Sleep(2500);
  EXPECT_FALSE(Valid(FCID_ISPD));
  // factory defaults on a reset
  H_DATABASE_bUpdateValueU32(FCID_SUSP, U_KNOTS, P_NORMAL);
  Command(CMD_ID_RESET_POS);
  EXPECT_EQ(Word(FCID_SUSP), static_cast<U32>(U_MPH));
  EXPECT_EQ(Word(FCID_SUDS), static_cast<U32>(U_STAT_MILES));
  // the in-line test state runs at the next tick, and counts the wheel as seen at once
  H_DATABASE_bUpdateValueU32(FCID_CCST, 9, P_NORMAL);
  // (the boat speed is written just after the water speed)
  EXPECT_TRUE(WaitFor([] { return Valid(FCID_ISTW) && Valid(FCID_ISPD); }, 10000));
}

TEST_F(SpeedTask, ShopDemoMakesUpASpeedWithoutAWheel) {
  Start(6);
  ASSERT_TRUE(WaitFor([] { return Valid(FCID_ISPD); }));
  const float f = Float(FCID_ISPD);
  EXPECT_GE(f, 4.0f);
  EXPECT_LE(f, 9.9f);
}

TEST_F(SpeedTask, MissingPaddleWheelIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the run has task threads
  EXPECT_EXIT(
      {
        PLAT_vSetDeviceAbsent("/dev/paddlewheel", true);  // in the child only
        Start(3, false);
        for (;;) L_CLOCK_Sleep(100);
      },
      ::testing::ExitedWithCode(10), "");
}

}  // namespace
