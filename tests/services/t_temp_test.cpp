// Water-temperature task: the thermistor table, the offset and unit rules, plausibility, and
// the alarm hysteresis with its start delay.
#include "services/t_temp.h"

#include "services/t_alarm.h"
#include "services_fixture.h"
#include "tasklayer/l_tables.h"

namespace {

// Exercises the temperature code at two levels: some tests call the lookup and the alarm step
// directly, while the fixture tests run the real task and drive it through the database and its
// mailbox. There a raw count goes in through AD02, a sync on M_WTEMP lets the task handle it, and
// the result is read from the database or from M_ALARM. The task runs on its own thread, so a
// check made without that sync could see the previous result. The pointer below refers to the
// task's entry, so the linker has to bring its module in.
__attribute__((used)) void (*const kTempEntry)(void) = T_TEMP_vMain;

TEST(TempTable, CalibrationPointsAndPlausibleRange) {
  EXPECT_FLOAT_EQ(T_TEMP_fLookup(0), 99.9f);
  EXPECT_FLOAT_EQ(T_TEMP_fLookup(66 * 64), 99.9f);
  EXPECT_FLOAT_EQ(T_TEMP_fLookup(38400), 17.14f);
  EXPECT_FLOAT_EQ(T_TEMP_fLookup(7424), 80.12f);
  EXPECT_FLOAT_EQ(T_TEMP_fLookup(7488), 79.82f);
  EXPECT_FLOAT_EQ(T_TEMP_fLookup(1022 * 64), -83.96f);
  EXPECT_FLOAT_EQ(T_TEMP_fLookup(65535), -65.0f);
  // One table entry spans 64 counts. The loop stops at entry 1022 because the last entry breaks
  // the fall: it holds -65.0 after -83.96.
  for (U32 i = 1; i < 1023; ++i) EXPECT_LE(T_TEMP_fLookup(i * 64), T_TEMP_fLookup((i - 1) * 64)) << i;
  // Entries 117 to 925 are exactly those strictly between -20 and 80: entry 116 (7424 counts)
  // gives 80.12, and entry 926 is already at or below -20.
  for (U32 i = 117; i <= 925; ++i) {
    EXPECT_GT(T_TEMP_fLookup(i * 64), -20.0f) << i;
    EXPECT_LT(T_TEMP_fLookup(i * 64), 80.0f) << i;
  }
  EXPECT_LE(T_TEMP_fLookup(926 * 64), -20.0f);
}

TEST(TempAlarm, HysteresisAroundTheSetPoint) {
  // Set point 20, window and hysteresis 0.5: one alarm rising at 19.5, re-armed above 21.0
  // (then an alarm falling below 20.5) or below 19.0.
  struct Step {
    float t;
    TEMP_ALARM_STATE next;
    bool raise;
  };
  const Step steps[] = {
      {18.0f, WAITING_TO_EXCEED_SP, false},
      {19.4f, WAITING_TO_EXCEED_SP, false},
      {19.5f, WAITING_TO_EXCEED_SP_PLUS_HYST, true},
      {20.9f, WAITING_TO_EXCEED_SP_PLUS_HYST, false},
      {21.1f, WAITING_TO_DROP_BELOW_SP, false},
      {20.6f, WAITING_TO_DROP_BELOW_SP, false},
      {20.4f, WAITING_TO_DROP_BELOW_SP_LESS_HYST, true},
      {19.1f, WAITING_TO_DROP_BELOW_SP_LESS_HYST, false},
      {18.9f, WAITING_TO_EXCEED_SP, false},
      {19.6f, WAITING_TO_EXCEED_SP_PLUS_HYST, true},
      {19.0f, WAITING_TO_EXCEED_SP, false},
  };
  TEMP_ALARM_STATE state = INITIAL_STATE;
  for (const Step& s : steps) {
    // Cleared for each step, so that an alarm raised by an earlier step cannot count for this one.
    BOOLEAN bRaise = FALSE;
    state = T_TEMP_eNextAlarmState(state, s.t, 20.0f, 0.5f, 0.5f, &bRaise);
    EXPECT_EQ(state, s.next) << s.t;
    EXPECT_EQ(bRaise != FALSE, s.raise) << s.t;
  }
  BOOLEAN bRaise = FALSE;
  EXPECT_EQ(T_TEMP_eNextAlarmState(INITIAL_STATE, 25.0f, 20.0f, 0.5f, 0.5f, &bRaise), WAITING_TO_DROP_BELOW_SP);
  // A value outside the enumeration falls back to the initial state, whatever the temperature.
  EXPECT_EQ(T_TEMP_eNextAlarmState(static_cast<TEMP_ALARM_STATE>(9), 25.0f, 20.0f, 0.5f, 0.5f, &bRaise),
            INITIAL_STATE);
}

// Counts whose table temperature lies in [lo, hi].
U32 CountsFor(float lo, float hi) {
  for (U32 i = 0; i < 1024; ++i) {
    const float t = T_TEMP_fLookup(i * 64);
    if (t >= lo && t <= hi) return i * 64;
  }
  ADD_FAILURE() << "no entry in " << lo << ".." << hi;
  return 0;
}

// Until the first thermistor reading comes (a unit that makes no sonar receive yet), the task
// sleeps; the reading then starts it.
TEST_F(ServiceTask, TempTaskSleepsUntilTheFirstReading) {
  TEST_vPublishMailbox(FCID_TALR, M_ALARM);
  ASSERT_EQ(L_TASK_Start(WTEMPTASK), 0);
  ASSERT_TRUE(TEST_bWaitFor([] { return H_DATABASE_bFetch(FCID_TTEM, nullptr, nullptr, nullptr) != FALSE; }));
  L_CLOCK_Sleep(100);
  const unsigned long long u64Before = TEST_u64ThreadSwitches("WTEMPTASK");
  L_CLOCK_Sleep(1000);
  // A task that polled every 50 ms or faster would reach 20 switches in this second.
  EXPECT_LT(TEST_u64ThreadSwitches("WTEMPTASK") - u64Before, 20u);
  H_DATABASE_bUpdateEverythingU32(FCID_AD02, 38400, P_NORMAL, D_UNSIGNED32, nullptr, 4000);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_TEMP_INIT, 5000), 0);
  TEST_vSync(M_WTEMP);
}

class TempTask : public ServiceTask {
 protected:
  void SetUp() override {
    ServiceTask::SetUp();
    TEST_vPublishMailbox(FCID_TALR, M_ALARM);
    H_DATABASE_bUpdateEverythingU32(FCID_SLNS, 1, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);  // Celsius
    // Stored before the start, since the task signals SEMA_TEMP_INIT only after a first reading
    // and nothing else here supplies one.
    Reading(38400);
    ASSERT_EQ(L_TASK_Start(WTEMPTASK), 0);
    ASSERT_EQ(L_SEMA_WaitTicks(SEMA_TEMP_INIT, 5000), 0);
    TEST_vSync(M_WTEMP);
  }
  static void Reading(U32 counts) {
    H_DATABASE_bUpdateEverythingU32(FCID_AD02, counts, P_NORMAL, D_UNSIGNED32, nullptr, 4000);
  }
  static void Feed(U32 counts) {
    Reading(counts);
    TEST_vSync(M_WTEMP);
  }
  // Ignores validity; -999 is what remains if the fetch writes nothing.
  static float Item(FOURCHARID id) {
    float f = -999;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr);
    return f;
  }
  static std::vector<ALARM_SET_MESSAGE> Alarms() { return TEST_vTake<ALARM_SET_MESSAGE>(M_ALARM, CMD_ID_SET_ALARM); }
};

TEST_F(TempTask, PublishesTheReadingWithItsOffset) {
  EXPECT_NEAR(Item(FCID_ITMT), 17.14f, 0.001f);
  EXPECT_NEAR(Item(FCID_ITMP), 17.14f, 0.001f);
  BOOLEAN bFound = FALSE;
  BOOLEAN bValid = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_IFTS, &bFound, &bValid, nullptr) && bFound);
  EXPECT_TRUE(T_TEMP_bIsSensorPresent(0));
  U32 u32Box = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_BTMP, &u32Box, &bValid, nullptr));
  EXPECT_EQ(u32Box, FCID_ITMP);

  // The unit changes before the offset is set, because a unit switch rescales a stored offset. The
  // 2.0 is then in Fahrenheit degrees: 2.0 / 1.8 = 1.11, and 17.14 + 1.11 = 18.25, still published
  // in Celsius.
  H_DATABASE_bUpdateValueU32(FCID_SUTE, U_FAHRENHEIT, P_NORMAL);
  TEST_vSync(M_WTEMP);
  H_DATABASE_bUpdateValueFloat(FCID_SCAT, 2.0f, P_NORMAL);
  TEST_vSync(M_WTEMP);
  Feed(38400);
  EXPECT_NEAR(Item(FCID_ITMP), 18.25f, 0.01f);

  Feed(7424);  // 80.12: implausible, nothing published
  EXPECT_NEAR(Item(FCID_ITMP), 18.25f, 0.01f);
  // Entry 157, well inside the plausible range: at entry 117 the offset alone would lift 79.82 to
  // 80.93, past the bound checked next.
  Feed(7488 + 64 * 40);
  EXPECT_LT(Item(FCID_ITMP), 80.0f);
  EXPECT_GT(Item(FCID_ITMP), 60.0f);
}

TEST_F(TempTask, UnitSwitchScalesAndLimitsTheOffset) {
  H_DATABASE_bUpdateValueFloat(FCID_SCAT, 8.0f, P_NORMAL);
  TEST_vSync(M_WTEMP);
  H_DATABASE_bUpdateValueU32(FCID_SUTE, U_FAHRENHEIT, P_NORMAL);
  TEST_vSync(M_WTEMP);
  // An offset is a difference, so it scales by 1.8 without the 32: 8.0 would become 14.4, which is
  // held to 10.0.
  EXPECT_FLOAT_EQ(Item(FCID_SCAT), 10.0f);
  H_DATABASE_bUpdateValueU32(FCID_SUTE, U_CELSIUS, P_NORMAL);
  TEST_vSync(M_WTEMP);
  // The limit is not undone on the way back: 10.0 / 1.8 = 5.56, not the 8.0 first set.
  EXPECT_NEAR(Item(FCID_SCAT), 5.555556f, 0.0001f);
}

TEST_F(TempTask, AlarmAfterTheStartDelayOnly) {
  H_DATABASE_bUpdateValueFloat(FCID_SATM, 20.0f, P_NORMAL);
  TEST_vSync(M_WTEMP);
  // With the set point at 20, cold lies below the 19.5 where the rising alarm starts, and warm
  // lies above it but under the 21.0 that would re-arm.
  const U32 cold = CountsFor(17.0f, 18.5f);
  const U32 warm = CountsFor(19.6f, 20.4f);
  Feed(cold);
  Feed(warm);  // within 5 s of start: not evaluated
  EXPECT_TRUE(Alarms().empty());
  L_CLOCK_Sleep(5100);
  // The cold reading comes first again so that the warm one is a fresh rise through 19.5; the
  // second warm reading must not raise another alarm.
  Feed(cold);
  Feed(warm);
  Feed(warm);
  const auto alarms = Alarms();
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(alarms[0].Priority, WATER_TEMPERATURE_ALARM);
  EXPECT_EQ(alarms[0].InitialToneID, TONE_GENERAL_ALERT);
  EXPECT_STREQ(alarms[0].pMessageString, "Temp. Alarm");
  // Switching the alarm off withdraws it (and the external sensor's, which shares SATM).
  H_DATABASE_bUpdateValueFloat(FCID_SATM, 0.0f, P_NORMAL);
  TEST_vSync(M_WTEMP);
  const auto clears = TEST_vTake<ALARM_CLEAR_MESSAGE>(M_ALARM, CMD_ID_CLEAR_ALARM);
  ASSERT_EQ(clears.size(), 2u);
  EXPECT_EQ(clears[0].Priority, WATER_TEMPERATURE_ALARM);
  EXPECT_EQ(clears[1].Priority, AUX_WATER_TEMPERATURE_ALARM);
}

TEST_F(TempTask, ShopDemoCyclesAndRewritesDefaults) {
  // A nonzero set point, so that the 0.0 found after the run command shows the demo's rewrite.
  H_DATABASE_bUpdateValueFloat(FCID_SATM, 25.0f, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 6, P_NORMAL);
  GENERIC_MESSAGE run{};
  run.Cmd = CMD_ID_RUN_SYSTEM;
  TEST_vSendWait(M_WTEMP, run);
  TEST_vSync(M_WTEMP);
  EXPECT_FLOAT_EQ(Item(FCID_SATM), 0.0f);
  Feed(38400);  // the value is ignored: the demo position 34 gives 41600 - 906 counts
  // Integer arithmetic, multiplying first: 6400 * 34 / 240 = 906, leaving 40694 counts, or entry
  // 635. The 38400 fed above would select entry 600 instead.
  EXPECT_NEAR(Item(FCID_ITMP), T_TEMP_fLookup(41600 - 6400 * 34 / 240), 0.001f);
}

}  // namespace
