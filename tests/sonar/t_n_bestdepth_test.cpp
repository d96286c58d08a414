// Best depth: the choice rules between beams, the run-length counters, the plumbview rule
// and its shallow-water count, the re-render variant without side effects, and 'IDEP' with
// its 250 ms pacing and the depth alarm.
#include "sonar/t_n_bestdepth.h"

#include <gtest/gtest.h>

#include "platform/host_root.h"
#include "sonar/s_depthalarm.h"
#include "sonar/s_transducer.h"
#include "system/h_database.h"
#include "system/system_state.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"

namespace {

U32 g_u32Now = 50000;
U32 Now() { return g_u32Now; }

class BestDepth : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    T_N_PROCESS_vInitBeamDepthHistory();
    S_DEPTHALARM_vInitDepthAlarms();  // as the processing task starts: no alarm of an earlier test
    T_N_PROCESS_vSetBestDepthClock(Now);
    Apply();
  }
  void TearDown() override { T_N_PROCESS_vSetBestDepthClock(nullptr); }
  void Apply() { T_N_PROCESS_vSetBestDepthSettings(&settings); }
  static void Item(FOURCHARID id, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, D_DEPTH, nullptr, 2);
  }
  BEST_DEPTH_SETTINGS settings{WATER_FRESH, 0.0f, 1, -2, 1, STATE_NORMAL_RUN, 0.0f};
};

TEST_F(BestDepth, ChoiceBetweenTwoValidBeamsByWaterAndRange) {
  struct Case {
    WATER_TYPE water;
    float lower, f200, fLF, expected;
  } cases[] = {
      {WATER_FRESH, 0, 100, 160, 100},      // 200 kHz up to 175 m
      {WATER_FRESH, 0, 180, 160, 160},
      {WATER_FRESH, 400, 100, 160, 160},    // a deep lower range prefers the low frequency
      {WATER_SALT_DEEP, 0, 100, 105, 100},  // within 10 %
      {WATER_SALT_DEEP, 0, 100, 160, 160},
      {WATER_SALT_DEEP, 0, 155, 160, 160},  // 200 kHz beyond 150 m
      {WATER_SALT_DEEP, 400, 100, 102, 102},
      {WATER_FRESH, 0, 0, 160, 160},        // only the low frequency, deep enough
      {WATER_FRESH, 0, 0, 120, 0},          // low frequency shallower than 150 m: no depth
      {WATER_SALT_DEEP, 0, 0, 120, 120},
  };
  for (const Case& c : cases) {
    T_N_PROCESS_vInitBeamDepthHistory();
    settings.eWaterType = c.water;
    settings.fLowerDepth = c.lower;
    Apply();
    EXPECT_FLOAT_EQ(T_N_PROCESS_fSelectBestDepthInMeters(c.f200, c.fLF, 0), c.expected)
        << c.water << " " << c.lower << " " << c.f200 << " " << c.fLF;
  }
}

TEST_F(BestDepth, RunLengthCounters) {
  // A shallow short-transmit depth wins; once it has been missing for more than seven
  // readings it no longer holds the others back.
  EXPECT_FLOAT_EQ(T_N_PROCESS_fSelectBestDepthInMeters(10, 0, 3), 3);
  for (int i = 0; i < 6; ++i) T_N_PROCESS_fSelectBestDepthInMeters(10, 0, 3);
  // Six valid short readings: the short beam alone is used, so a dropout gives no depth.
  EXPECT_FLOAT_EQ(T_N_PROCESS_fSelectBestDepthInMeters(10, 0, 0), 10);
  BEAM_DEPTH_HISTORY h = T_N_PROCESS_GetBeamDepthHistory();
  EXPECT_EQ(h.u32ShortTxBeamValidCnt, 0u);
  EXPECT_EQ(h.u32ShortTxBeamInValidCnt, 1u);
  EXPECT_EQ(h.u32HFBeamValidCnt, 8u);

  // A 200 kHz depth beyond 150 m counts only while the 200 kHz beam alone is shown.
  settings.BeamSelected = 5;
  Apply();
  T_N_PROCESS_fSelectBestDepthInMeters(160, 0, 0);
  h = T_N_PROCESS_GetBeamDepthHistory();
  EXPECT_EQ(h.u32HFBeamValidCnt, 8u);
  EXPECT_EQ(h.u32HFBeamInValidCnt, 0u);
  settings.BeamSelected = 1;
  Apply();
  T_N_PROCESS_fSelectBestDepthInMeters(160, 0, 0);
  EXPECT_EQ(T_N_PROCESS_GetBeamDepthHistory().u32HFBeamValidCnt, 9u);

  T_N_PROCESS_vFavourLowFrequencyDepth();
  h = T_N_PROCESS_GetBeamDepthHistory();
  EXPECT_EQ(h.u32HFBeamValidCnt, 0u);
  EXPECT_EQ(h.u32LFBeamValidCnt, 6u);
}

TEST_F(BestDepth, PlumbviewRule) {
  struct Case {
    WATER_TYPE water;
    float lower, f200, f455, expected;
  } cases[] = {
      {WATER_FRESH, 0, 40, 20, 20},   {WATER_FRESH, 0, 40, 35, 40},   {WATER_SALT_DEEP, 0, 40, 38, 40},
      {WATER_SALT_DEEP, 0, 40, 30, 40}, {WATER_SALT_DEEP, 400, 40, 30, 30}, {WATER_FRESH, 0, 0, 35, 35},
      {WATER_FRESH, 0, 12, 0, 12},    {WATER_FRESH, 0, -1, -2, 0},
  };
  for (const Case& c : cases) {
    settings.eWaterType = c.water;
    settings.fLowerDepth = c.lower;
    Apply();
    EXPECT_FLOAT_EQ(T_N_PROCESS_fSelectBestDepthInMetersPVModels(c.f200, c.f455), c.expected);
  }
}

TEST_F(BestDepth, ShallowPlumbviewCountsReadingsWithoutA455Depth) {
  S_TRANSDUCER_vSet2DTransducer(15);
  settings.u32DigitalDepthSource = 0;
  Apply();
  std::vector<float> got;
  for (int i = 0; i < 8; ++i) {
    Item(FCID_IDE2, 2.0f);
    got.push_back(fSelectBestDepth());
  }
  // Six readings take the (absent) 455 kHz depth, the seventh the 200 kHz one and restarts.
  EXPECT_EQ(got, (std::vector<float>{0, 0, 0, 0, 0, 0, 2, 0}));

  // In simulation the 200 kHz depth is kept.
  settings.u32SystemState = STATE_SIMULATION;
  Apply();
  EXPECT_FLOAT_EQ(fSelectBestDepth(), 2.0f);
  // A valid 455 kHz depth below 5 m wins by the plumbview rule.
  settings.u32SystemState = STATE_NORMAL_RUN;
  Apply();
  Item(FCID_IDE4, 1.5f);
  EXPECT_FLOAT_EQ(fSelectBestDepth(), 1.5f);
}

TEST_F(BestDepth, LiveSelectionIgnoresTheLowFrequencyDepth) {
  S_TRANSDUCER_vSet2DTransducer(1);
  Item(FCID_IDE8, 180.0f);
  Item(FCID_IDE2, 12.0f);
  EXPECT_FLOAT_EQ(fSelectBestDepth(), 12.0f);
  // Low frequency alone shown (beam select 0): a 200 kHz depth that is not valid is not
  // taken, and the low-frequency depth never enters: no depth at all.
  settings.BeamSelected = 0;
  Apply();
  H_DATABASE_vDeleteEntry(FCID_IDE2);
  EXPECT_FLOAT_EQ(fSelectBestDepth(), 0.0f);
  S_TRANSDUCER_vSet2DTransducer(19);
  Item(FCID_IDE2, 12.0f);
  EXPECT_FLOAT_EQ(fSelectBestDepth(), 0.0f);
}

TEST_F(BestDepth, ReRenderLeavesTheLiveCountersAlone) {
  S_TRANSDUCER_vSet2DTransducer(1);
  T_N_PROCESS_fSelectBestDepthInMeters(10, 0, 0);
  const BEAM_DEPTH_HISTORY before = T_N_PROCESS_GetBeamDepthHistory();
  EXPECT_EQ(T_N_PROCESS_u32SelectBestDepthInSamples(1000, 0), 1000u);
  for (int i = 0; i < 20; ++i) T_N_PROCESS_u32SelectBestDepthInSamples(0, 9000);
  const BEAM_DEPTH_HISTORY after = T_N_PROCESS_GetBeamDepthHistory();
  EXPECT_EQ(after.u32HFBeamValidCnt, before.u32HFBeamValidCnt);
  EXPECT_EQ(after.u32HFBeamInValidCnt, before.u32HFBeamInValidCnt);
  EXPECT_EQ(after.u32LFBeamValidCnt, before.u32LFBeamValidCnt);
  EXPECT_EQ(after.u32ShortTxBeamInValidCnt, before.u32ShortTxBeamInValidCnt);
  // Transducers 19 and 20 give the low-frequency depth; plumbview ones the plumbview rule.
  S_TRANSDUCER_vSet2DTransducer(19);
  EXPECT_EQ(T_N_PROCESS_u32SelectBestDepthInSamples(1000, 2000), 2000u);
  S_TRANSDUCER_vSet2DTransducer(15);
  EXPECT_EQ(T_N_PROCESS_u32SelectBestDepthInSamples(3000, 1000), 1000u);  // 455 place, < 30 m
}

TEST_F(BestDepth, IdepAtMostEvery250msAndOnlyPositive) {
  H_DATABASE_bUpdateEverythingU32(FCID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  settings.fDepthAlarm = 3.0f;
  Apply();
  float f = 0;
  T_N_PROCESS_vUpdateDepthInDatabase(0.0f);  // never published, never alarmed
  g_u32Now += 300;
  T_N_PROCESS_vUpdateDepthInDatabase(-4.0f);
  EXPECT_FALSE(H_DATABASE_bFetchFloat(FCID_IDEP, &f, nullptr, nullptr));
  EXPECT_EQ(L_MBOX_Receive(M_ALARM), nullptr);

  g_u32Now += 300;
  T_N_PROCESS_vUpdateDepthInDatabase(10.0f);
  g_u32Now += 250;
  T_N_PROCESS_vUpdateDepthInDatabase(11.0f);
  DB_ATTRIBUTES a{};
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchFloat(FCID_IDEP, &f, &bValid, &a));
  EXPECT_FLOAT_EQ(f, 10.0f);
  EXPECT_TRUE(bValid);
  EXPECT_EQ(a.u32TimeOut, 6u);
  g_u32Now += 1;
  T_N_PROCESS_vUpdateDepthInDatabase(2.0f);
  H_DATABASE_bFetchFloat(FCID_IDEP, &f, nullptr, nullptr);
  EXPECT_FLOAT_EQ(f, 2.0f);
  EXPECT_FLOAT_EQ(T_N_PROCESS_fCurrentDepth(), 2.0f);
  void* pv = L_MBOX_Receive(M_ALARM);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(static_cast<GENERIC_MESSAGE*>(pv)->Cmd, CMD_ID_SET_ALARM);
  H_MEMORY_vDumpMail(pv);
}

}  // namespace
