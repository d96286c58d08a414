// Processing task: with the test standing in for the ping task (exact returns, pacing of
// columns by the chart speed, the ping-sequence duplication, the depth offset, the returns
// that are only given back, shutdown and a long soak), and end to end with the ping task
// over the host coprocessor on a scene whose bottom the test moves: the depth follows the
// bottom, fish reach the columns, and the depth alarm is raised and withdrawn on the screen
// and on the buzzer.
#include "sonar/t_n_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/h_coproc.h"
#include "platform/buzzer_log.h"
#include "platform/host_root.h"
#include "platform/plat_board.h"
#include "platform/plat_coproc.h"
#include "services/t_alarm.h"
#include "services/t_tone.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_transducer.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "sonar/t_n_bestdepth.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_pingpool.h"
#include "sonarview/s_historystore.h"
#include "sonarview/t_n_history.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_options.h"
#include "system/system_state.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"

namespace {

// Task entries are reached only through the task table: link their modules in.
__attribute__((used)) void (*const kEntries[])(void) = {T_N_PROCESS_vMain, T_N_PING_vMain, T_TONE_vMain,
                                                        T_ALARM_vMain};

template <typename Pred>
bool WaitFor(Pred pred) {
  return TEST_bWaitFor(pred, 20000);
}

// The semaphore the test thread waits on for acknowledgements (no task here uses it).
constexpr SEMA kTestAck = 310;

float SampleDepth() { return 26.0f * g_u32SpeedOfSoundInWater * 5e-7f; }  // metres per sample
// The depth of the sample a depth is rendered at.
float OnSample(float fMetres) { return std::lround(fMetres / SampleDepth()) * SampleDepth(); }
// Two samples' depth (and a little for float rounding).
float TwoSamples() { return 2.0f * SampleDepth() + 1e-4f; }

// The scene as display levels: a hard bottom at fBottom metres (a sharp leading edge and a
// slow tail) and, when fFish > 0, a fish echo peaking at fFish metres; turned into raw levels
// with the reverse gain.
void Render(PING_DESCRIPTOR* p, float fBottom, float fFish) {
  const U32 n = p->u32NumberOfSamples;
  std::memset(p->pu8RawSonarData, 0, n);
  const U32 u32Bottom = static_cast<U32>(std::lround(fBottom / SampleDepth()));
  for (U32 i = 0; u32Bottom + i < n && i < 400; ++i)
    p->pu8RawSonarData[u32Bottom + i] = static_cast<U8>(std::max(230 * std::pow(0.99, i), 1.0));
  const S32 s32Fish = static_cast<S32>(std::lround(fFish / SampleDepth()));
  for (S32 j = -5; fFish > 0 && j <= 5; ++j) {
    if (s32Fish + j >= 0 && static_cast<U32>(s32Fish + j) < n)
      p->pu8RawSonarData[s32Fish + j] = static_cast<U8>(150 - 20 * std::abs(j));
  }
  S_TVG_ReverseTvgSonar(p, p->pu8RawSonarData, p->pu8RawSonarData);
}

// The scene of the host coprocessor: the bottom the test sets and a fish at 4 m.
std::atomic<float> g_fBottom{12.0f};

void Scene(uint8_t u8Beam, uint32_t u32Hz, uint32_t, uint32_t u32Samples, uint8_t* pu8Raw, uint32_t*) {
  PING_DESCRIPTOR ping{};
  ping.Beam = u8Beam <= BEAM_PLUMBVIEW ? u8Beam : BEAM_HIGH_FREQUENCY;
  ping.u32TransmitFrequencyHertz = u32Hz;
  ping.u32SamplePeriodMicroSeconds = 26;
  ping.u32NumberOfSamples = u32Samples;
  ping.pu8RawSonarData = pu8Raw;
  Render(&ping, g_fBottom.load(), 4.0f);
}

void DefineMailboxes() {
  L_MBOX_DefineSema(M_PROCESS, SEMA_MBOX_PROCESS);
  L_MBOX_DefineSema(M_PING, SEMA_MBOX_PING);
  L_MBOX_DefineSema(M_TONE, SEMA_MBOX_TONE);
  L_MBOX_DefineSema(M_ALARM, SEMA_MBOX_ALARM);
}

U32 Columns(BEAM b) { return T_N_HISTORY_u32ColumnsTaken(b, nullptr, nullptr); }

float Item(FOURCHARID id) {
  float f = -1;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}

// ---- The test stands in for the ping task.
class ProcessTask : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    DefineMailboxes();
    S_HISTORYSTORE_vCreate();  // as the history task does before it lets the processing task go
    T_N_HISTORY_vRegisterWithSonar();  // the history's intake, as Main registers it
    T_N_PING_vInitDescriptorPool();
    H_DATABASE_bUpdateValueU32(FCID_SSTS, 1, P_NORMAL);
    S_TRANSDUCER_vSet2DTransducer(1);
    H_DATABASE_bUpdateValueU32(FCID_SSSP, 5, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(FCID_SSLD, 30.0f, P_NORMAL);
    PLAT_COPROC_vResetForTests();
    PLAT_COPROC_vSetScene(Scene);
    ASSERT_EQ(L_TASK_Start(PROCESSTASK), 0);
    ASSERT_TRUE(WaitFor([] { return H_DATABASE_bFetch(FCID_TSNR, nullptr, nullptr, nullptr) != FALSE; }));
    if (!bHeld) L_SEMA_Signal(SEMA_TNHIST_WAIT);  // the history's bitmaps exist
  }
  void TearDown() override {
    EXPECT_EQ(TEST_nEndTasks(), 0);
    PLAT_COPROC_vSetScene(nullptr);
  }
  // The task waits for the history before it serves its mailbox.
  bool bHeld = false;

  // A return of the beam; simulated ones carry their depth, live ones a rendered scene.
  static void Send(BEAM beam, U8 cycles = 8, float fBottom = 10.0f, bool bSimulated = false, U32 samples = 2048,
                   U32 period = 26) {
    PING_DESCRIPTOR* p = T_N_PING_pTakeDescriptor();
    p->Beam = beam;
    p->u8TransmitCycles = cycles;
    p->u32NumberOfSamples = samples;
    p->u32SamplePeriodMicroSeconds = period;
    p->u32TransmitFrequencyHertz = beam == 0 ? 83000 : beam == 1 ? 200000 : 455000;
    p->u8Transducer = 1;
    p->u8NoiseLevel = 5;
    p->u8PeakNoiseLevel = 10;
    p->bSimulated = bSimulated ? TRUE : FALSE;
    p->fDepthMetres = fBottom;
    p->SimulatedFishList = FISH_TARGET_LIST{};
    p->u32TimeStampMilliSeconds = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
    g_fBottom = fBottom;
    U32 u32Random = 7;
    PLAT_COPROC_vRenderBeam(beam, p->u32TransmitFrequencyHertz, cycles, 0, samples, p->pu8RawSonarData, &u32Random);
    ASSERT_TRUE(T_N_PING_bPostDescriptor(p));
  }
  // Waits until every descriptor is back in the pool: all returns sent so far are done.
  static void Idle() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWait(M_PROCESS, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck), 0);
    ASSERT_EQ(L_QUEUE_Inquire(Q_PING), 18);
  }
  static void Set(FOURCHARID id, U32 u) { H_DATABASE_bUpdateValueU32(id, u, P_NORMAL); }
  static void SetFloat(FOURCHARID id, float f) { H_DATABASE_bUpdateValueFloat(id, f, P_NORMAL); }
};

TEST_F(ProcessTask, SettingsDefaultsBeamSelectAndFactoryReset) {
  Idle();
  struct Default {
    FOURCHARID id;
    U32 value;
  } defaults[] = {{FCID_SSCL, 5},   {FCID_SSNF, 25},  {FCID_SSWA, 0},  {FCID_SDBW, 2},  {FCID_SSFS, 5},
                  {FCID_SSN8, 100}, {FCID_SSN5, 80},  {FCID_SSN2, 160}, {FCID_SSN4, 255}, {FCID_CSRB, 255},
                  {FCID_BDEP, FCID_IDEP}, {FCID_TSNR, M_PROCESS}, {FCID_SEAF, 3}, {FCID_SDDS, 1}};
  for (const Default& d : defaults) {
    U32 u = 0;
    EXPECT_TRUE(H_DATABASE_bFetchU32(d.id, &u, nullptr, nullptr));
    EXPECT_EQ(u, d.value) << d.id;
  }
  // Showing the low-frequency beam alone favours its depth.
  Set(FCID_SSSV, 0);
  Idle();
  EXPECT_EQ(T_N_PROCESS_GetBeamDepthHistory().u32LFBeamValidCnt, 6u);
  // A factory reset writes the defaults over the user's values.
  Set(FCID_SSCL, 8);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_RESET_POS;
  ASSERT_EQ(L_MBOX_Send(M_PROCESS, pMsg, NORMAL_PRIORITY, 0), 0);
  Idle();
  U32 u = 0;
  H_DATABASE_bFetchU32(FCID_SSCL, &u, nullptr, nullptr);
  EXPECT_EQ(u, 5u);
}

TEST_F(ProcessTask, ColumnsFollowTheChartSpeed) {
  struct Case {
    U32 speed, pings, columns;
  } cases[] = {{5, 10, 10}, {10, 4, 8}, {1, 10, 2}, {1, 4, 0}, {3, 5, 3}, {3, 10, 6}, {0, 10, 0}};
  for (const Case& c : cases) {
    Set(FCID_SSSP, c.speed);
    Idle();
    const U32 before = Columns(1);
    for (U32 i = 0; i < c.pings; ++i) Send(1);
    Idle();
    EXPECT_EQ(Columns(1) - before, c.columns) << "speed " << c.speed << " pings " << c.pings;
  }
  // A change of chart speed restarts the count: 3 pings at speed 1, then speed 2 and back.
  Set(FCID_SSSP, 1);
  for (int i = 0; i < 3; ++i) Send(1);
  Idle();
  Set(FCID_SSSP, 2);
  Send(1);
  Idle();
  Set(FCID_SSSP, 1);
  const U32 before = Columns(1);
  for (int i = 0; i < 4; ++i) Send(1);
  Idle();
  EXPECT_EQ(Columns(1) - before, 0u);
  Send(1);
  Idle();
  EXPECT_EQ(Columns(1) - before, 1u);
}

TEST_F(ProcessTask, BeamsMissingFromOneCycleGetTheSameColumns) {
  for (BEAM b : {1, 0, 1, 2, 1}) Send(b);
  Idle();
  EXPECT_EQ(Columns(1), 3u);
  EXPECT_EQ(Columns(0), 2u);
  EXPECT_EQ(Columns(2), 2u);
}

TEST_F(ProcessTask, JiggingModeNeitherDuplicatesNorPacesSideBeamsAhead) {
  Set(FCID_SJIG, 1);
  Send(2);  // before any 200 kHz return: no column
  for (BEAM b : {1, 0, 1, 2, 1, 3, 3}) Send(b);
  Idle();
  EXPECT_EQ(Columns(1), 3u);
  EXPECT_EQ(Columns(0), 1u);
  EXPECT_EQ(Columns(2), 1u);
  EXPECT_EQ(Columns(3), 1u);  // the second beam-3 return waits for a new 200 kHz return
}

TEST_F(ProcessTask, ReturnsThatAreOnlyGivenBack) {
  Send(1, 0);  // no transmit cycles: no depth, no column
  Idle();
  EXPECT_EQ(Columns(1), 0u);
  EXPECT_FALSE(H_DATABASE_bFetch(FCID_IDE2, nullptr, nullptr, nullptr));
  // 'IDEP' once the bottom is found (a return without one also holds 'IDEP' for 250 ms).
  ASSERT_TRUE(WaitFor([] {
    Send(1);
    return H_DATABASE_bFetch(FCID_IDEP, nullptr, nullptr, nullptr) != FALSE;
  }));
  Idle();
  const U32 u32Columns = Columns(1);
  // Sonar off: 'IDEP' goes at once and returns are only given back.
  Set(FCID_SSEN, 0);
  for (int i = 0; i < 5; ++i) Send(1);
  Idle();
  EXPECT_FALSE(H_DATABASE_bFetch(FCID_IDEP, nullptr, nullptr, nullptr));
  EXPECT_EQ(Columns(1), u32Columns);
}

TEST_F(ProcessTask, DepthOfALiveReturnAndTheDepthOffset) {
  for (int i = 0; i < 6; ++i) Send(1, 8, 10.0f);
  Idle();
  // The detector's smoothing weighs returns by age; sent back to back they land a little
  // deeper than the paced returns of the end-to-end test below.
  const float tolerance = 2 * TwoSamples();
  EXPECT_NEAR(Item(FCID_IDE2), OnSample(10.0f), tolerance);
  float column = 0;
  T_N_HISTORY_u32ColumnsTaken(1, &column, nullptr);
  EXPECT_NEAR(column, OnSample(10.0f), tolerance);

  struct Case {
    float offset, expected;
  } cases[] = {{0.03f, 10.0f}, {-0.03f, 10.0f}, {1.0f, 11.0f}, {-1.0f, 9.0f}};
  for (const Case& c : cases) {
    SetFloat(FCID_SDPO, c.offset);
    for (int i = 0; i < 6; ++i) Send(1, 8, 10.0f);
    Idle();
    EXPECT_NEAR(Item(FCID_IDE2), c.expected, tolerance) << c.offset;
  }
  // A simulated return adds the offset to its own depth.
  SetFloat(FCID_SDPO, 2.0f);
  Send(1, 8, 7.0f, true);
  Idle();
  EXPECT_NEAR(Item(FCID_IDE2), 9.0f, 1e-4);
}

TEST_F(ProcessTask, OffsetsBeyondTheReturnAndARecordedPeriodOfZero) {
  for (float offset : {700.0f, -700.0f, -5.0f}) {
    SetFloat(FCID_SDPO, offset);
    Send(1, 8, 10.0f, false, 2048, 0);  // a recording that says 0 us per sample
    Send(0, 8, 10.0f, false, 100);
    Idle();
  }
  EXPECT_EQ(Columns(1), 3u);
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 18);
}

class ProcessTaskHeld : public ProcessTask {
 protected:
  void SetUp() override {
    bHeld = true;
    ProcessTask::SetUp();
  }
};

TEST_F(ProcessTaskHeld, ShutdownGivesBackWhatStillArrives) {
  for (int i = 0; i < 3; ++i) Send(1);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_SHUTDOWN;
  ASSERT_EQ(L_MBOX_Send(M_PROCESS, pMsg, NORMAL_PRIORITY, 0), 0);
  for (int i = 0; i < 3; ++i) Send(1);
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  ASSERT_TRUE(WaitFor([] { return L_QUEUE_Inquire(Q_PING) == 18; }));
  EXPECT_EQ(Columns(1), 3u);
}

TEST_F(ProcessTask, SoakOfTenThousandReturnsKeepsThePoolWhole) {
  H_DATABASE_bUpdateValueU32(FCID_SSSP, 10, P_NORMAL);
  for (int i = 0; i < 10000; ++i) Send(static_cast<BEAM>(i % 3 == 2 ? 0 : 1), 8, 10.0f, i % 7 == 0, 512);
  Idle();
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 18);
  EXPECT_GE(Columns(1), 2 * 6667u);
}

TEST(ProcessNoiseHistory, SixReturnsEachWaySwitchTheEnergyCriterion) {
  PING_DESCRIPTOR p{};
  auto Feed = [&p](BEAM b, U8 level, int n) {
    p.Beam = b;
    p.u8NoiseLevel = level;
    for (int i = 0; i < n; ++i) vAddToNoiseHistory(&p);
  };
  Feed(1, 10, 6);  // quiet, the ring filling counts as quiet too
  EXPECT_FALSE(T_N_PROCESS_bUseEnergyAboveThreshold());
  Feed(0, 200, 20);  // the low-frequency ring never switches it
  EXPECT_FALSE(T_N_PROCESS_bUseEnergyAboveThreshold());
  // The five-return average passes 50 at the fifth loud return; six such returns switch.
  Feed(1, 60, 9);
  EXPECT_FALSE(T_N_PROCESS_bUseEnergyAboveThreshold());
  Feed(1, 60, 1);
  EXPECT_TRUE(T_N_PROCESS_bUseEnergyAboveThreshold());
  Feed(1, 0, 5);
  EXPECT_TRUE(T_N_PROCESS_bUseEnergyAboveThreshold());
  Feed(1, 0, 1);
  EXPECT_FALSE(T_N_PROCESS_bUseEnergyAboveThreshold());
}

// ---- End to end with the ping task over the host coprocessor.

class SonarEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    DefineMailboxes();
    S_HISTORYSTORE_vCreate();  // as the history task does before it lets the processing task go
    T_N_HISTORY_vRegisterWithSonar();  // the history's intake, as Main registers it
    opt_noadc = TRUE;
    g_fBottom = 12.0f;
    PLAT_COPROC_vResetForTests();
    H_COPROC_vCloseForTests();
    PLAT_COPROC_vSetScene(Scene);
    PLAT_COPROC_vSetPaced(true);
    PLAT_COPROC_vSetTransducer(true);
    // Stand-ins for the view and key tasks the alarm task talks to.
    for (auto [id, mbox] : {std::pair{FCID_TVUE, M_VIEW}, std::pair{FCID_TKBD, M_KEYB}})
      H_DATABASE_bUpdateEverythingU32(id, mbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueU32(FCID_TSMG, M_HISTORY, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SSTS, 1, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_ITXD, 1, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SSSP, 5, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(FCID_SSLD, 30.0f, P_NORMAL);
    T_N_PING_vResetPingListForTests();
    T_N_PING_bAddBeamToPingList(1, FALSE);
    L_SEMA_Signal(SEMA_TNHIST_WAIT);
    ASSERT_EQ(L_TASK_Start(TONETASK), 0);
    ASSERT_EQ(L_TASK_Start(ALARMTASK), 0);
    ASSERT_EQ(L_TASK_Start(PROCESSTASK), 0);
    ASSERT_EQ(L_TASK_Start(PINGTASK), 0);
  }
  void TearDown() override {
    PLAT_COPROC_vSetScene(nullptr);
    while (void* pv = L_MBOX_Receive(M_VIEW)) H_MEMORY_vDumpMail(pv);
    EXPECT_EQ(TEST_nEndTasks(), 0);
  }

  // Waits for n more columns of the 200 kHz beam (one per ping at chart speed 5) and
  // returns the newest one's depth.
  static float AfterPings(U32 n) {
    const U32 target = Columns(1) + n;
    EXPECT_TRUE(WaitFor([&] { return Columns(1) >= target; }));
    float f = 0;
    T_N_HISTORY_u32ColumnsTaken(1, &f, nullptr);
    return f;
  }
};

TEST_F(SonarEngine, DepthFollowsTheBottomAndTheAlarmFollowsTheDepth) {
  const float tolerance = TwoSamples();
  // The tracker reports the bottom once it has locked on, a few pings in; the time-weighted
  // smoothing bridges those pings only while they come quickly, so a slow machine needs all
  // of them.
  float fFirst = 0;
  for (int i = 0; i < 12; ++i) {
    fFirst = AfterPings(1);
    if (std::fabs(fFirst - OnSample(12.0f)) <= tolerance) break;
  }
  EXPECT_NEAR(fFirst, OnSample(12.0f), tolerance);
  ASSERT_TRUE(WaitFor([&] { return std::fabs(Item(FCID_IDEP) - OnSample(12.0f)) <= tolerance; }));

  // A bottom that slopes away in steps: each step is found within six pings.
  for (float f = 12.3f; f < 14.0f; f += 0.3f) {
    g_fBottom = f;
    EXPECT_NEAR(AfterPings(6), OnSample(f), tolerance);
  }
  EXPECT_TRUE(WaitFor([&] { return std::fabs(Item(FCID_IDEP) - OnSample(g_fBottom)) <= tolerance; }));

  // The 200 kHz ping period is measured.
  U32 u32Period = 0;
  EXPECT_TRUE(H_DATABASE_bFetchU32(FCID_CSPT, &u32Period, nullptr, nullptr));
  EXPECT_GT(u32Period, 0u);

  // Fish reach the columns at their depth.
  FISH_TARGET_LIST fish{};
  EXPECT_TRUE(WaitFor([&] {
    T_N_HISTORY_u32ColumnsTaken(1, nullptr, &fish);
    return fish.u8NumberOfTargets > 0;
  }));
  if (fish.u8NumberOfTargets > 0) {
    EXPECT_NEAR(fish.target[0].u32DepthInSamples * SampleDepth(), 4.0f, 0.3f);
  }

  // The bottom rises above the alarm's set point: the box and the tone; it falls: both go.
  H_DATABASE_bUpdateValueFloat(FCID_SSDA, 8.0f, P_NORMAL);
  g_fBottom = 7.0f;
  ASSERT_TRUE(WaitFor([] { return T_ALARM_eShownAlarm() == DEPTH_ALARM; }));
  ASSERT_TRUE(WaitFor([] {
    const std::vector<BuzzerEntry> log = BuzzerLog();
    return std::any_of(log.begin(), log.end(), [](const BuzzerEntry& e) { return e.hz == 2500; });
  }));
  g_fBottom = 14.0f;
  ASSERT_TRUE(WaitFor([] { return T_ALARM_eShownAlarm() == NO_ALARM_SHOWN; }));
  EXPECT_TRUE(WaitFor([] {
    const std::vector<BuzzerEntry> log = BuzzerLog();
    return !log.empty() && log.back().hz == 0;
  }));
}

}  // namespace
