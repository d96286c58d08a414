// Classification, cycles and planning on the live data-store items.
#include <gtest/gtest.h>

#include <thread>

#include "sonar/s_demultiplex.h"
#include "sonar/s_transducer.h"
#include "sonar/s_txcycles.h"
#include "sonar/t_n_pingplan.h"
#include "sonar/u_ping.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"

namespace {

// Gives each test the same starting point. The depth values are set through program-wide
// functions, so whatever one test leaves behind would otherwise carry into the next.
class SonarItems : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    // The shared depth state as at load: no depth known, not searching deep water, no view,
    // the range of no particular transducer (other tests select one).
    U_PING_vSetCurrentView(NO_VIEW_PRIORITY);
    S_TRANSDUCER_vSetMaximumDepthRangeMetres(200.0f);
    U_PING_vSetDeepWaterMode(FALSE);
    // The planning test expects this count to read 1 after its first call, so it has to start from
    // zero.
    U_PING_vSetDepthKnownCnt(0);
    U_PING_vSetCurrentDepth(0.0f);
    T_N_PING_vResetPlanState();
  }
};

// Builds an echo in which only the frequency and the receive-enable byte vary. The value
// initialisation zeroes everything else in the sequence, so no stray field can sway the
// classification.
TX_SEQUENCE Echo(U16 kHz, U8 rxEnable) {
  TX_SEQUENCE s{};
  s.TxPulse[0].u16TxFreq = kHz;
  s.TxPulse[0].u8TxCycles = 9;
  s.bRxEnable = rxEnable;
  s.u16Samples = 100;
  return s;
}

}  // namespace

TEST_F(SonarItems, ClassificationReadsTheHighFrequencyOrientationAndTransducer) {
  H_DATABASE_bUpdateValueU32(FCID_CSF2, 200, 2);
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 9, 2);
  PING_DESCRIPTOR ping{};
  TX_SEQUENCE echo = Echo(200, 253);
  vConvertSideScanTxSequenceToPingDescriptor(&echo, &ping);
  EXPECT_EQ(ping.Beam, 1);
  EXPECT_EQ(ping.u8Transducer, 9);

  // The echo stays at 200 and only the item moves, so the change from beam 1 to beam 0 comes from
  // the stored value alone.
  H_DATABASE_bUpdateValueU32(FCID_CSF2, 210, 2);  // ice cone angle
  vConvertSideScanTxSequenceToPingDescriptor(&echo, &ping);
  EXPECT_EQ(ping.Beam, 0);

  // The same echo is classified twice, as beam 2 before FCID_SFVO is written and as beam 3 after
  // it, so these steps must keep their order.
  echo = Echo(462, 251);
  vConvertSideScanTxSequenceToPingDescriptor(&echo, &ping);
  EXPECT_EQ(ping.Beam, 2);
  H_DATABASE_bUpdateValueU32(FCID_SFVO, 1, 2);
  vConvertSideScanTxSequenceToPingDescriptor(&echo, &ping);
  EXPECT_EQ(ping.Beam, 3);

  // The second converter is checked with the items set afresh, since the steps above left
  // FCID_CSF2 at 210.
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 15, 2);
  H_DATABASE_bUpdateValueU32(FCID_CSF2, 200, 2);
  H_DATABASE_bUpdateValueU32(FCID_CSFL, 83, 2);
  echo = Echo(83, 253);
  vConvertPVTxSequenceToPingDescriptor(&echo, &ping);
  EXPECT_EQ(ping.Beam, 0);
  echo = Echo(812, 239);
  vConvertPVTxSequenceToPingDescriptor(&echo, &ping);
  EXPECT_EQ(ping.Beam, 4);
  EXPECT_EQ(ping.u32TransmitFrequencyHertz, 812000u);
}

TEST_F(SonarItems, CyclesFollowTheLowFrequencyAndFlankviewItems) {
  H_DATABASE_bUpdateValueU32(FCID_CSFL, 83, 2);
  EXPECT_EQ(S_TXCYCLES_u8CalculateTxCycles(0, 100.0f, 0.0f, 1), 11);
  H_DATABASE_bUpdateValueU32(FCID_CSFL, 50, 2);
  EXPECT_EQ(S_TXCYCLES_u8CalculateTxCycles(0, 100.0f, 0.0f, 4), 10);
  // This call and the last one take identical arguments. The rise from 7 to 17 cycles therefore
  // comes only from FCID_SFVF, whose value is itself an item identifier.
  EXPECT_EQ(S_TXCYCLES_u8CalculateTxCycles(2, 10.0f, 0.0f, 10), 7);
  H_DATABASE_bUpdateValueU32(FCID_SFVF, FCID_SSF5, 2);
  EXPECT_EQ(S_TXCYCLES_u8CalculateTxCycles(2, 10.0f, 0.0f, 10), 17);
}

TEST_F(SonarItems, PlanningKeepsTheSharedDepthState) {
  H_DATABASE_bUpdateValueFloat(FCID_IDEP, 4.0f, 2);
  H_DATABASE_bUpdateValueFloat(FCID_CSLD, 10.0f, 2);
  U_PING_vSetDeepWaterMode(TRUE);
  float listen = 0.0f;
  EXPECT_FLOAT_EQ(fLocalFindDepthToPing(&listen), 200.0f);  // deep-water search
  EXPECT_EQ(U_PING_u32GetDepthKnownCnt(), 1u);
  // With the call above this makes five. By then the search mode is off and the stored 4.0 has
  // become the current depth, so the sixth call plans 12.5 instead of 200.
  for (int i = 0; i < 4; ++i) fLocalFindDepthToPing(&listen);
  EXPECT_FALSE(U_PING_bGetDeepWaterMode());
  EXPECT_FLOAT_EQ(U_PING_fGetCurrentDepth(), 4.0f);
  EXPECT_FLOAT_EQ(fLocalFindDepthToPing(&listen), 12.5f);
  EXPECT_GT(listen, 22.0f);
  EXPECT_LT(listen, 24.0f);

  EXPECT_EQ(u8FetchBandwidth(1), 3);  // 'STVG' absent counts as on
  H_DATABASE_bUpdateValueBoolean(FCID_STVG, FALSE, 2);
  EXPECT_EQ(u8FetchBandwidth(1), 1);
  // FCID_STVG is still off here, so the result moves from 1 to 2 through FCID_SSW2 alone.
  H_DATABASE_bUpdateValueU32(FCID_SSW2, 2, 2);
  EXPECT_EQ(u8FetchBandwidth(1), 2);
  EXPECT_EQ(u8FetchPVBandwidth(3, 800000), 3);
}

TEST_F(SonarItems, HeldPlanSettingsStayAsReadUntilTheLastRelease) {
  H_DATABASE_bUpdateValueU32(FCID_SSW2, 2, 2);
  T_N_PING_vHoldPlanSettings();
  H_DATABASE_bUpdateValueU32(FCID_SSW2, 4, 2);
  EXPECT_EQ(u8FetchBandwidth(1), 2);  // the settings of the hold
  T_N_PING_vHoldPlanSettings();       // a hold within it keeps them
  EXPECT_EQ(u8FetchBandwidth(1), 2);
  T_N_PING_vReleasePlanSettings();
  EXPECT_EQ(u8FetchBandwidth(1), 2);
  // Another thread reads the store, held or not.
  U8 u8Other = 0;
  // Joining at once makes the other thread finish before u8Other is read. It sees 4 while this
  // thread still gets 2, so a hold binds only the thread that took it.
  std::thread([&] { u8Other = u8FetchBandwidth(1); }).join();
  EXPECT_EQ(u8Other, 4);
  T_N_PING_vReleasePlanSettings();
  EXPECT_EQ(u8FetchBandwidth(1), 4);  // released: the store again
  T_N_PING_vReleasePlanSettings();    // one release too many changes nothing
  // A new value is needed here: 4 would also be read from a stale copy, whereas 3 can only come
  // from the store.
  H_DATABASE_bUpdateValueU32(FCID_SSW2, 3, 2);
  EXPECT_EQ(u8FetchBandwidth(1), 3);
}
