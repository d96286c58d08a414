// Tone task over the host buzzer, whose log records every frequency written and every close:
// the standard bursts and their pitches, the mode gates for clicks, play requests and fish
// alarms, the settings rules, and the tone lengths.
#include "services/t_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "drivers/h_tone.h"
#include "platform/buzzer_log.h"
#include "platform/host_root.h"
#include "platform/plat_board.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_options.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"

namespace {

// The tone task is reached only through its slot's weak entry: link its module in.
__attribute__((used)) void (*const kToneEntry)(void) = T_TONE_vMain;

using namespace std::chrono_literals;

constexpr SEMA kTestAck = 310;

std::vector<int> Frequencies() {
  std::vector<int> hz;
  for (const BuzzerEntry& e : BuzzerLog()) hz.push_back(e.hz);
  return hz;
}

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Waits until the log holds n entries and stays so for a while (the burst is over).
bool Settled(size_t n) {
  if (!WaitFor([n] { return BuzzerLog().size() >= n; })) return false;
  std::this_thread::sleep_for(300ms);
  return BuzzerLog().size() == n;
}

class ToneTask : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    L_MBOX_DefineSema(M_TONE, SEMA_MBOX_TONE);
  }
  void TearDown() override {
    EXPECT_EQ(TEST_nEndTasks(), 0);
    H_TONE_vStopTone();  // a buzzer the ended task left sounding falls silent under this root
    opt_notone = FALSE;  // as the program starts without the option
  }

  // Starts the task; in the all-sounds mode it plays its start tone, which is waited for
  // and then cleared from the log.
  void Start(bool bStartTone = true) {
    ASSERT_EQ(L_TASK_Start(TONETASK), 0);
    ASSERT_TRUE(WaitFor([] {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetchU32(FCID_TTON, &u32, &bValid, nullptr) && bValid;
    }));
    Sync();
    if (bStartTone) {
      ASSERT_TRUE(Settled(2));
      EXPECT_EQ(Frequencies(), (std::vector<int>{1000, 0}));
    }
    Clear();
  }

  static void Clear() { std::remove(PLAT_BOARD_sBuzzerLog().c_str()); }

  // Waits until the tone task has handled everything in its mailbox.
  static void Sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWait(M_TONE, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }

  static void Play(TONE_SEQUENCE id, BOOLEAN bAlarm, const TONE_BURST* pCustom = nullptr) {
    auto* pMsg = static_cast<MSG_PLAY_TONE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_PLAY_TONE)));
    pMsg->header.Cmd = CMD_ID_PLAY_TONE;
    pMsg->StandardToneID = id;
    pMsg->pCustomTone = pCustom;
    pMsg->bAlarmTone = bAlarm;
    ASSERT_EQ(L_MBOX_Send(M_TONE, pMsg, NORMAL_PRIORITY, 0), 0);
    Sync();
  }

  static void SetMode(TONE_MODE mode) {
    H_DATABASE_bUpdateValueU32(FCID_STMD, mode, P_NORMAL);
    Sync();
  }

  static U32 Setting(FOURCHARID id) {
    U32 u32 = 0;
    H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
    return u32;
  }
};

TEST_F(ToneTask, KeyClicksSoundTheirPulsesForTheirLengths) {
  Start();
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  ASSERT_TRUE(Settled(2));
  auto log = BuzzerLog();
  EXPECT_EQ(log[0].hz, 1010);
  EXPECT_EQ(log[1].hz, 0);
  EXPECT_GE(log[1].ms - log[0].ms, 65u);  // 70 ms sounding
  EXPECT_LT(log[1].ms - log[0].ms, 1000u);

  Clear();
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  ASSERT_TRUE(Settled(4));
  log = BuzzerLog();
  EXPECT_EQ(Frequencies(), (std::vector<int>{1010, 0, 990, 0}));
  EXPECT_GE(log[3].ms - log[2].ms, 105u);  // 110 ms sounding

  // Two clicks at once: the second finds a burst playing and is dropped.
  Clear();
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  ASSERT_TRUE(Settled(2));

  // Clicks off (CKCK FALSE): silent.
  Clear();
  H_DATABASE_bUpdateValueBoolean(FCID_CKCK, FALSE, P_NORMAL);
  Sync();
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  EXPECT_TRUE(Settled(0));
}

TEST_F(ToneTask, ModesGateClicksRequestsAndFishAlarms) {
  Start();
  SetMode(TONE_MODE_ALARMS_ONLY);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  Play(TONE_GENERAL_ALERT, FALSE);
  EXPECT_TRUE(Settled(0));
  Play(TONE_ALARM_ALERT, TRUE);
  ASSERT_TRUE(Settled(2));
  EXPECT_EQ(Frequencies(), (std::vector<int>{2070, 0}));
  Clear();
  L_SEMA_Signal(SEMA_FISH_ALARM_LARGE);
  ASSERT_TRUE(Settled(8));  // four repetitions
  EXPECT_EQ(Frequencies(), (std::vector<int>{2090, 0, 2090, 0, 2090, 0, 2090, 0}));

  Clear();
  SetMode(TONE_MODE_SILENT);
  L_SEMA_Signal(SEMA_FISH_ALARM_SMALL);
  Play(TONE_ALARM_ALERT, TRUE);
  H_DATABASE_bUpdateValueU32(FCID_STON, PITCH_HIGH, P_NORMAL);  // no sample in silence
  Sync();
  EXPECT_TRUE(Settled(0));
}

TEST_F(ToneTask, PitchChangesCorrectOutOfRangeValuesAndPlayTheSample) {
  Start();
  H_DATABASE_bUpdateValueU32(FCID_STON, 7, P_NORMAL);
  ASSERT_TRUE(WaitFor([] { return Setting(FCID_STON) == PITCH_LOW; }));
  // The corrected value is the new pitch: the test burst sounds at the low frequencies.
  ASSERT_TRUE(Settled(12));
  EXPECT_EQ(Frequencies(), (std::vector<int>{875, 0, 250, 0, 1500, 0, 875, 0, 250, 0, 1500, 0}));
  Clear();
  H_DATABASE_bUpdateValueU32(FCID_STON, 0, P_NORMAL);
  ASSERT_TRUE(WaitFor([] { return Setting(FCID_STON) == PITCH_HIGH; }));
  ASSERT_TRUE(WaitFor([] { return !BuzzerLog().empty(); }));
  EXPECT_EQ(BuzzerLog().front().hz, 2575);
  // A new request cuts the sample off.
  Play(TONE_START, FALSE);
  ASSERT_TRUE(WaitFor([] {
    const auto hz = Frequencies();
    return !hz.empty() && hz.back() == 0 && std::count(hz.begin(), hz.end(), 1500) == 1;
  }));
}

TEST_F(ToneTask, IceModeSwitchesToAlarmsOnlyAndSavesAtOnce) {
  Start();
  L_SEMA_SetPending(SEMA_NVRAM_UPDATE);
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, P_NORMAL);
  ASSERT_EQ(L_SEMA_WaitTicks(SEMA_NVRAM_UPDATE, 5000), 0);
  EXPECT_EQ(Setting(FCID_STMD), static_cast<U32>(TONE_MODE_ALARMS_ONLY));
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  EXPECT_TRUE(Settled(0));

  // Factory reset: pitch 2 and, in ice mode, alarms only.
  H_DATABASE_bUpdateValueU32(FCID_STON, PITCH_HIGH, P_NORMAL);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_RESET_POS;
  L_MBOX_Send(M_TONE, pMsg, NORMAL_PRIORITY, 0);
  Sync();
  EXPECT_EQ(Setting(FCID_STON), static_cast<U32>(PITCH_NORMAL));
  EXPECT_EQ(Setting(FCID_STMD), static_cast<U32>(TONE_MODE_ALARMS_ONLY));
}

TEST_F(ToneTask, StoredAlarmsOnlyModeStartsSilently) {
  H_DATABASE_bUpdateValueU32(FCID_STMD, TONE_MODE_ALARMS_ONLY, P_NORMAL);
  Start(false);
  EXPECT_TRUE(Settled(0));
}

TEST_F(ToneTask, CustomBurstRepeatsWithItsGapsAndMinimumSpace) {
  Start();
  static constexpr TONE_BURST kCustom = {2, 2, {{{0, 300, 0}, 20, 0}, {{0, 400, 0}, 20, 30}}, 0};
  Play(TONE_USE_CUSTOM, FALSE, &kCustom);
  ASSERT_TRUE(Settled(8));
  EXPECT_EQ(Frequencies(), (std::vector<int>{300, 0, 400, 0, 300, 0, 400, 0}));
  const auto log = BuzzerLog();
  EXPECT_GE(log[2].ms - log[1].ms, 1u);   // a silence of 0 still lasts 1 ms
  EXPECT_GE(log[4].ms - log[3].ms, 28u);  // 30 ms of silence, then the gap of 0
  // A request that names no burst stops the one that plays.
  static constexpr TONE_BURST kEndless = {1, -1, {{{0, 500, 0}, 1000, 0}}, 0};
  Clear();
  Play(TONE_USE_CUSTOM, FALSE, &kEndless);
  ASSERT_TRUE(WaitFor([] { return !BuzzerLog().empty(); }));
  Play(TONE_USE_CUSTOM, FALSE, nullptr);
  ASSERT_TRUE(Settled(2));
  EXPECT_EQ(Frequencies(), (std::vector<int>{500, 0}));
}

TEST_F(ToneTask, NoToneOptionNeverOpensTheBuzzer) {
  opt_notone = TRUE;
  Start(false);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  EXPECT_TRUE(Settled(0));
}

TEST(ToneLength, StandardAndCustomBursts) {
  static constexpr TONE_BURST kCustom = {2, 3, {{{1, 1, 1}, 10, 5}, {{1, 1, 1}, 20, 0}}, 100};
  const struct {
    TONE_SEQUENCE id;
    const TONE_BURST* pCustom;
    U32 u32Ms;
  } cases[] = {
      {TONE_ALARM_ALERT, nullptr, 200}, {TONE_GENERAL_ALERT, nullptr, 600}, {TONE_TEST, nullptr, 3000},
      {TONE_USE_CUSTOM, nullptr, 0},    {TONE_USE_CUSTOM, &kCustom, 405},   {NUM_STANDARD_TONES, &kCustom, 405},
      {TONE_KEYCLICK_BAD, &kCustom, 190},
  };
  for (const auto& c : cases) EXPECT_EQ(T_TONE_u32CalculateToneLength(c.id, c.pCustom), c.u32Ms) << c.id;
}

}  // namespace
