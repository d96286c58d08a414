// The ping task end to end over the host coprocessor: this test stands in for the processing
// task (it takes the descriptors from mailbox 9 and gives them back to the pool).
#include "sonar/t_n_ping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "drivers/h_coproc.h"
#include "platform/host_root.h"
#include "platform/plat_coproc.h"
#include "sonar/s_synthsim.h"
#include "sonar/t_n_pingpool.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_options.h"
#include "system/system_state.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"

namespace {

struct Got {
  BEAM beam;
  U32 samples;
  U32 hz;
  U8 noise, peak, transducer;
  U8 first;  // the first raw sample
  U64 ms;    // when it arrived
  U32 stamp;  // the task's own clock reading at ping time
};

class PingTask : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    L_MBOX_DefineSema(M_PING, SEMA_MBOX_PING);
    opt_noadc = TRUE;
    PLAT_COPROC_vResetForTests();
    H_COPROC_vCloseForTests();
    PLAT_COPROC_vSetScene(S_SYNTHSIM_vRenderRawBeam);
    PLAT_COPROC_vSetPaced(false);
    H_DATABASE_bUpdateValueU32(FCID_TSMG, M_HISTORY, 2);  // the history task is there
    T_N_PING_vResetPingListForTests();  // each test lists its own beams
  }
  void TearDown() override {
    EXPECT_EQ(TEST_nEndTasks(), 0);
    S_SYNTHSIM_vCloseRecording();  // the next test plays its own recording from the start
  }

  // Writes the items the ping task reads, then starts it.
  void Start(U32 transducer, SYSTEM_STATE state, std::vector<BEAM> list) {
    H_DATABASE_bUpdateValueU32(FCID_SSTS, transducer, 2);
    H_DATABASE_bUpdateValueU32(FCID_CCST, state, 2);
    H_DATABASE_bUpdateValueU32(FCID_ITXD, 1, 2);  // a transducer was detected
    for (BEAM b : list) T_N_PING_bAddBeamToPingList(b, FALSE);
    ASSERT_EQ(L_TASK_Start(PINGTASK), 0);
    // Its items exist once it has published its mailbox.
    const U64 end = L_CLOCK_qwGetTimeInMillis() + 20000;
    while (!H_DATABASE_bFetch(FCID_TPNG, nullptr, nullptr, nullptr) && L_CLOCK_qwGetTimeInMillis() < end)
      L_CLOCK_Sleep(2);
  }

  // The next descriptor posted to the processing task within the time limit, given back.
  bool Next(Got* pGot, TICKS limitMs = 5000) {
    void* pv = L_MBOX_ReceiveWaitTicks(M_PROCESS, limitMs);
    if (pv == nullptr) return false;
    auto* pMsg = static_cast<PING_MESSAGE*>(pv);
    EXPECT_EQ(pMsg->Header.Cmd, CMD_ID_SONAR_PROCESS_PING);
    PING_DESCRIPTOR* p = pMsg->pReturnDescriptor;
    *pGot = Got{p->Beam, p->u32NumberOfSamples, p->u32TransmitFrequencyHertz, p->u8NoiseLevel, p->u8PeakNoiseLevel,
                p->u8Transducer, p->u32NumberOfSamples > 0 ? p->pu8RawSonarData[0] : U8{0},
                L_CLOCK_qwGetTimeInMillis(), p->u32TimeStampMilliSeconds};
    if (p->u32NumberOfSamples > 0) {
      EXPECT_EQ(p->u32SamplePeriodMicroSeconds, expectedPeriod);
    }
    L_QUEUE_Put(Q_PING, &p);
    H_MEMORY_vDumpMail(pv);
    return true;
  }

  std::vector<Got> Take(int n) {
    std::vector<Got> got;
    Got g{};
    while (static_cast<int>(got.size()) < n && Next(&g)) got.push_back(g);
    return got;
  }

  // Writes a recording of records on the 200 kHz beam with the given sample counts and
  // periods (samples of 0x33).
  static void WriteRecords(const std::vector<std::pair<U32, U32>>& samplesAndPeriods) {
    const std::string dir = PLAT_sResolve("/usr/tessil/SONARSIM");
    std::filesystem::create_directories(dir);
    FILE* son = std::fopen((dir + "/PVREV2.SON").c_str(), "wb");
    FILE* idx = std::fopen((dir + "/PVREV2.IDX").c_str(), "wb");
    U32 offset = 0;
    for (auto [samples, period] : samplesAndPeriods) {
      SIM_RECORD_HEADER h{1, 200000u, 0, 0, 8, 1, samples, period};
      U8 bytes[SIM_RECORD_HEADER_BYTES];
      S_SYNTHSIM_vEncodeRecordHeader(&h, bytes);
      std::fwrite(bytes, 1, sizeof bytes, son);
      std::vector<U8> data(samples, 0x33);
      std::fwrite(data.data(), 1, data.size(), son);
      const U8 o[4] = {U8(offset >> 24), U8(offset >> 16), U8(offset >> 8), U8(offset)};
      std::fwrite(o, 1, 4, idx);
      offset += static_cast<U32>(SIM_RECORD_HEADER_BYTES + samples);
    }
    std::fclose(son);
    std::fclose(idx);
  }

  U32 expectedPeriod = 26;

  // Writes a recording of the given beams (100 samples of 0x33 each).
  static void WriteRecording(const std::vector<U8>& beams) {
    const std::string dir = PLAT_sResolve("/usr/tessil/SONARSIM");
    std::filesystem::create_directories(dir);
    FILE* son = std::fopen((dir + "/PVREV2.SON").c_str(), "wb");
    FILE* idx = std::fopen((dir + "/PVREV2.IDX").c_str(), "wb");
    U32 offset = 0;
    for (U8 beam : beams) {
      SIM_RECORD_HEADER h{beam, beam == 1 ? 200000u : 455000u, 0, 0, 8, 1, 100, 26};
      U8 bytes[SIM_RECORD_HEADER_BYTES];
      S_SYNTHSIM_vEncodeRecordHeader(&h, bytes);
      std::fwrite(bytes, 1, sizeof bytes, son);
      std::vector<U8> samples(100, 0x33);
      std::fwrite(samples.data(), 1, samples.size(), son);
      const U8 o[4] = {U8(offset >> 24), U8(offset >> 16), U8(offset >> 8), U8(offset)};
      std::fwrite(o, 1, 4, idx);
      offset += SIM_RECORD_HEADER_BYTES + 100;
    }
    std::fclose(son);
    std::fclose(idx);
  }
};

}  // namespace

TEST_F(PingTask, LiveTwoDPingsAlternateTheListsBeams) {
  Start(1, STATE_NORMAL_RUN, {1, 0});
  std::vector<Got> got = Take(6);
  ASSERT_EQ(got.size(), 6u);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].beam, i % 2 == 0 ? 1 : 0);
    EXPECT_EQ(got[i].hz, i % 2 == 0 ? 200000u : 83000u);
    EXPECT_EQ(got[i].transducer, 1);
    EXPECT_GT(got[i].samples, 1000u);  // searching for the bottom: deep listening
    EXPECT_LE(got[i].samples, 33000u);
    // Water noise on the noise frames, the pulse's ring-down first.
    EXPECT_GE(got[i].noise, PLAT_COPROC_NOISE_FLOOR);
    EXPECT_LT(got[i].peak, PLAT_COPROC_NOISE_FLOOR + PLAT_COPROC_NOISE_SPREAD);
    EXPECT_GE(got[i].peak, got[i].noise);
    EXPECT_GE(got[i].first, 240);
  }
  float planned = 0;
  EXPECT_TRUE(H_DATABASE_bFetchFloat(FCID_CSPD, &planned, nullptr, nullptr));
  EXPECT_GT(planned, 10.0f);
}

TEST_F(PingTask, LivePingsComeAtTheDevicesPace) {
  PLAT_COPROC_vSetPaced(true);
  Start(1, STATE_NORMAL_RUN, {1});
  std::vector<Got> got = Take(5);
  ASSERT_EQ(got.size(), 5u);
  // Four intervals of at least (samples + 50 noise) x 26 us each, less a generous margin.
  const double want = 4 * (got[1].samples + 50) * 26e-3 * 0.8;
  EXPECT_GE(static_cast<double>(got[4].ms - got[0].ms), want);
}

TEST_F(PingTask, FlankviewPingGivesThreeReturnsFromTheThreeChannels) {
  Start(9, STATE_NORMAL_RUN, {2});
  std::vector<Got> got = Take(3);
  ASSERT_EQ(got.size(), 3u);
  for (const Got& g : got) {
    EXPECT_EQ(g.beam, 2);
    EXPECT_EQ(g.hz, 462000u);
    EXPECT_EQ(g.transducer, 9);
  }
}

// Transducer 26 pings each down beam of its list on its own and all its imaging beams at
// once: the imaging ping's three returns are the plumbview and the left and right sides.
TEST_F(PingTask, AllBeamsTransducerPingsItsDownBeamsAndAllItsImagingBeams) {
  Start(26, STATE_NORMAL_RUN, {1, 4});
  std::vector<Got> got = Take(6);
  ASSERT_EQ(got.size(), 6u);
  const BEAM kBeams[] = {1, 1, 1, 4, 2, 3};
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].beam, kBeams[i]);
    EXPECT_EQ(got[i].hz, i < 3 ? 200000u : 462000u);
    EXPECT_EQ(got[i].transducer, 26);
    EXPECT_GT(got[i].samples, 0u);
  }
}

TEST_F(PingTask, PlumbviewTransducer15SendsBeamTwoAt462kHzAndGetsBeamZeroBack) {
  Start(15, STATE_NORMAL_RUN, {2});
  Got g{};
  ASSERT_TRUE(Next(&g));
  EXPECT_EQ(g.beam, 0);
  EXPECT_EQ(g.hz, 462000u);
}

TEST_F(PingTask, AnUnknownTransducerOnlyIdles) {
  Start(3, STATE_NORMAL_RUN, {1});
  Got g{};
  EXPECT_FALSE(Next(&g, 400));
  // The idle task keeps the pool whole.
  const U64 end = L_CLOCK_qwGetTimeInMillis() + 5000;
  while (L_QUEUE_Inquire(Q_PING) != 18 && L_CLOCK_qwGetTimeInMillis() < end) L_CLOCK_Sleep(2);
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 18);
}

TEST_F(PingTask, Transducer16PingsOnlyInSimulation) {
  WriteRecording({2, 3});
  Start(16, STATE_NORMAL_RUN, {2});
  Got g{};
  EXPECT_FALSE(Next(&g, 400));
  H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_SIMULATION, 2);
  ASSERT_TRUE(Next(&g));
  // Flankview simulation posts the recorded left return as beam 0 and drops beam 4.
  EXPECT_EQ(g.beam, 0);
  EXPECT_EQ(g.transducer, 16);
}

TEST_F(PingTask, SimulationPlaysTheRecordingInALoop) {
  WriteRecording({1, 2, 3});
  Start(1, STATE_SIMULATION, {1});
  std::vector<Got> got = Take(7);
  ASSERT_EQ(got.size(), 7u);
  const BEAM want[] = {1, 0, 4, 1, 0, 4, 1};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].beam, want[i]) << i;
    EXPECT_EQ(got[i].samples, 100u);
    EXPECT_EQ(got[i].noise, 0);
    EXPECT_EQ(got[i].transducer, 1);  // set from 'SSTS' like a live return's
  }
  // Each return is followed by its simulated duration (100 x 26 us, under 3 ms), not by the
  // failed-ping pause (40 ms), which would hold every gap at 40 ms or more: at least one gap is
  // shorter (a busy machine may stretch some, hardly all six).
  U64 u64Shortest = ~U64{0};
  for (size_t i = 1; i < got.size(); ++i) u64Shortest = std::min<U64>(u64Shortest, got[i].ms - got[i - 1].ms);
  EXPECT_LT(u64Shortest, 40u);
}

TEST_F(PingTask, SimulationWithoutARecordingDoesNotSpin) {
  // Measured from before the start: the test may take the first return late, while the task
  // has already paused after it.
  const U64 start = L_CLOCK_qwGetTimeInMillis();
  Start(1, STATE_SIMULATION, {1});
  std::vector<Got> got = Take(4);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_GE(got[3].ms - start, 3 * 40u - 5);
}

TEST_F(PingTask, ARecordedPeriodBeyondItsLimitDoesNotPutTheTaskToSleep) {
  // 1000 samples 4,294,967 us apart: 71 minutes in 32 bits. The record is skipped and the
  // good one after it keeps playing.
  const std::string dir = PLAT_sResolve("/usr/tessil/SONARSIM");
  std::filesystem::create_directories(dir);
  const std::string data = std::string(UNIT_TEST_DATA) + "/reliability/recordings/HUGEPERIOD";
  std::filesystem::copy_file(data + ".SON", dir + "/PVREV2.SON");
  std::filesystem::copy_file(data + ".IDX", dir + "/PVREV2.IDX");
  Start(1, STATE_SIMULATION, {1});
  std::vector<Got> got = Take(3);
  ASSERT_EQ(got.size(), 3u);
  for (const Got& g : got) EXPECT_EQ(g.samples, 100u);
}

TEST_F(PingTask, ThePauseAfterARecordedReturnIsCapped) {
  // 33,000 samples 1 ms apart last 33 s; the pause after each stops at 1 s (each return comes
  // within Next's 5 s). Measured on the task's own stamps: the test may take a return late.
  expectedPeriod = SIM_MAX_SAMPLE_PERIOD_US;
  WriteRecords({{33000, SIM_MAX_SAMPLE_PERIOD_US}});
  Start(1, STATE_SIMULATION, {1});
  std::vector<Got> got = Take(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_GE(got[2].stamp - got[0].stamp, 2 * 1000u);
}

TEST_F(PingTask, IceModeChangeEndsTheProcessWithStatus25) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Start(1, STATE_NORMAL_RUN, {1});
        H_DATABASE_bUpdateValueBoolean(FCID_CSIC, TRUE, 2);
        for (;;) L_CLOCK_Sleep(1000);
      },
      ::testing::ExitedWithCode(25), "");
}
