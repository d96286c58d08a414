// Battery task: the voltage and percentage rules, the filtered low-supply shutdown, the
// low-battery alarm and the high-voltage warning.
#include "services/t_battery.h"

#include <cmath>

#include "services/t_alarm.h"
#include "services_fixture.h"
#include "tasklayer/l_tables.h"

namespace {

// Checks the conversion rules directly, then runs the battery task on made-up AD05 readings. Feed
// stores a reading and waits until the task has handled it; the test then reads the published IVLT
// and IBAT, or the messages the task sent to the key and alarm mailboxes. Those mailboxes have no
// real task behind them, and reading one empties it, so each count covers only the time since the
// last look. The pointer below keeps the task's entry function referenced.
__attribute__((used)) void (*const kBatteryEntry)(void) = T_BATTERY_vMain;

constexpr MBOX kKeyTaskStandIn = M_KEYB;
constexpr MBOX kAlarmTaskStandIn = M_ALARM;

TEST(BatteryRules, VoltsAndPercentFromReadings) {
  struct Case {
    U32 reading;
    float volts;
    S32 percent;
  };
  // The percentage is held at both ends: 17.73 V still gives 100 and 6.38 V gives 0.
  const Case cases[] = {
      {1992, 12.01f, 55}, {2052, 12.35f, 99}, {2056, 12.38f, 100}, {1920, 11.61f, 11},
      {3000, 17.73f, 100}, {3080, 18.19f, 100}, {1000, 6.38f, 0},
  };
  for (const Case& c : cases) {
    // AD05 carries the reading times 16, so 1992 goes in as 31872.
    const float v = T_BATTERY_fVolts(c.reading * 16);
    EXPECT_NEAR(v, c.volts, 0.001f) << c.reading;
    EXPECT_EQ(T_BATTERY_s32Percent(v), c.percent) << c.reading;
  }
}

class BatteryTask : public ServiceTask {
 protected:
  void SetUp() override {
    ServiceTask::SetUp();
    TEST_vPublishMailbox(FCID_TKBD, kKeyTaskStandIn);
    TEST_vPublishMailbox(FCID_TALR, kAlarmTaskStandIn);
    // Stored before the start, because the task sleeps until a first reading exists.
    Reading(1992);
    ASSERT_EQ(L_TASK_Start(BATTTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetchU32(FCID_TBAT, &u32, &bValid, nullptr) && bValid;
    }));
    TEST_vSync(M_BATTERY);
  }

  static void Reading(U32 reading) {
    H_DATABASE_bUpdateEverythingU32(FCID_AD05, reading * 16, P_NORMAL, D_UNSIGNED32, nullptr, 4000);
  }
  // The wait after each reading makes the task handle every one separately, which the counts in
  // the shutdown test depend on.
  static void Feed(U32 reading) {
    Reading(reading);
    TEST_vSync(M_BATTERY);
  }
  static float Volts() {
    float f = 0;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchFloat(FCID_IVLT, &f, &bValid, nullptr);
    return f;
  }
  static U32 Percent() {
    U32 u = 0;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(FCID_IBAT, &u, &bValid, nullptr);
    return u;
  }
  static size_t Shutdowns() { return TEST_vTake<GENERIC_MESSAGE>(kKeyTaskStandIn, CMD_ID_SHUTDOWN).size(); }
  // Returns alarm sets and clears in the order sent. A clear becomes a record with just its
  // command and slot filled in, so check header.Cmd before relying on the other fields.
  static std::vector<ALARM_SET_MESSAGE> Sets() {
    std::vector<ALARM_SET_MESSAGE> out;
    std::vector<ALARM_CLEAR_MESSAGE> clears;
    while (void* pv = L_MBOX_Receive(kAlarmTaskStandIn)) {
      if (static_cast<GENERIC_MESSAGE*>(pv)->Cmd == CMD_ID_SET_ALARM) out.push_back(*static_cast<ALARM_SET_MESSAGE*>(pv));
      if (static_cast<GENERIC_MESSAGE*>(pv)->Cmd == CMD_ID_CLEAR_ALARM) {
        ALARM_SET_MESSAGE marker{};
        marker.header.Cmd = CMD_ID_CLEAR_ALARM;
        marker.Priority = static_cast<ALARM_CLEAR_MESSAGE*>(pv)->Priority;
        out.push_back(marker);
      }
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
};

TEST_F(BatteryTask, SteadySupplyPublishesVoltsAndPercentWithoutShutdown) {
  for (int i = 0; i < 30; ++i) Feed(1992);
  EXPECT_NEAR(Volts(), 12.01f, 0.001f);
  EXPECT_EQ(Percent(), 55u);
  EXPECT_EQ(Shutdowns(), 0u);
  DB_ATTRIBUTES attr{};
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetch(FCID_IVLT, nullptr, &bValid, &attr));
  EXPECT_EQ(attr.u32TimeOut, 8000u);  // twice AD05's
}

TEST_F(BatteryTask, LowSupplyShutsDownOnlyWhenTheFilteredValueFalls) {
  // Settles the filter at 12.01 V first, so the count below starts from a known state.
  for (int i = 0; i < 300; ++i) Feed(1992);
  int n = 0;
  while (Shutdowns() == 0 && n < 40) {
    Feed(1108);  // 7.00 V
    ++n;
  }
  // The drop to 7.00 V takes 21 readings to pull the filtered value down far enough. A change to
  // the filter or the limit moves this number; the 40 above only ends the loop if no request
  // comes.
  EXPECT_EQ(n, 21);
  for (int i = 0; i < 5; ++i) Feed(1108);
  EXPECT_EQ(Shutdowns(), 0u);  // asked once
}

TEST_F(BatteryTask, ShownPercentHoldsBackSmallRises) {
  struct Step {
    U32 reading;
    U32 shown;
  };
  // Falls show at once, as 55 to 43 does. A small rise is held back: 1988 lies between the
  // readings for 51 and 55 but still shows 51, while 1992 is far enough up to show 55.
  const Step steps[] = {{1984, 51}, {1988, 51}, {1992, 55}, {1968, 43}, {1972, 43}, {2056, 100}};
  for (const Step& s : steps) {
    Feed(s.reading);
    EXPECT_EQ(Percent(), s.shown) << s.reading;
  }
}

TEST_F(BatteryTask, HighVoltageWarningRaisedOnceAndCleared) {
  Sets();
  Feed(3000);  // 17.73 V
  EXPECT_TRUE(Sets().empty());
  Feed(3080);  // 18.19 V
  // The second reading above the limit must not send the warning again.
  Feed(3080);
  auto sets = Sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].Priority, VOLTAGE_HIGH_WARNING);
  EXPECT_EQ(sets[0].InitialToneID, TONE_USE_CUSTOM);
  EXPECT_STREQ(sets[0].pMessageString, "Input Voltage High");
  // Back at 17.73 V, which raised nothing before, the warning is cleared with one message.
  Feed(3000);
  sets = Sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].header.Cmd, CMD_ID_CLEAR_ALARM);
  EXPECT_EQ(sets[0].Priority, VOLTAGE_HIGH_WARNING);
}

TEST_F(BatteryTask, LowBatteryAlarmFollowsTheSetPoint) {
  H_DATABASE_bUpdateValueFloat(FCID_SLBV, 11.0f, P_NORMAL);
  // The new set point must be handled before the readings that are measured against it.
  TEST_vSync(M_BATTERY);
  Sets();
  Feed(1812);  // 10.99 V
  Feed(1812);
  auto sets = Sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].Priority, LOW_BATTERY_ALARM);
  EXPECT_EQ(sets[0].InitialToneID, TONE_GENERAL_ALERT);
  EXPECT_STREQ(sets[0].pMessageString, "Low Voltage");
  Feed(1864);  // 11.29 V re-arms without clearing
  EXPECT_TRUE(Sets().empty());
  Feed(1812);
  EXPECT_EQ(Sets().size(), 1u);
  // The supply is still at 10.99 V, now above the set point, so the change alone clears the alarm
  // without a new reading.
  H_DATABASE_bUpdateValueFloat(FCID_SLBV, 8.0f, P_NORMAL);
  TEST_vSync(M_BATTERY);
  sets = Sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].header.Cmd, CMD_ID_CLEAR_ALARM);
  EXPECT_EQ(sets[0].Priority, LOW_BATTERY_ALARM);
}

// Until the first supply reading comes (a unit that makes no sonar receive yet, as in the
// shop demo's pre-state), the task sleeps; the reading then starts it.
TEST_F(ServiceTask, BatteryTaskSleepsUntilTheFirstReading) {
  // Built on ServiceTask, because the BatteryTask fixture would store a reading before the start.
  TEST_vPublishMailbox(FCID_TKBD, kKeyTaskStandIn);
  TEST_vPublishMailbox(FCID_TALR, kAlarmTaskStandIn);
  ASSERT_EQ(L_TASK_Start(BATTTASK), 0);
  ASSERT_TRUE(TEST_bWaitFor([] { return H_DATABASE_bFetch(FCID_TBAT, nullptr, nullptr, nullptr) != FALSE; }));
  // Lets the switches of the task's start pass before the count is taken.
  L_CLOCK_Sleep(100);
  const unsigned long long u64Before = TEST_u64ThreadSwitches("BATTTASK");
  L_CLOCK_Sleep(1000);
  // A 1 ms poll makes hundreds of switches a second even on a loaded machine.
  EXPECT_LT(TEST_u64ThreadSwitches("BATTTASK") - u64Before, 20u);
  // Without a reading no voltage may be published, not even a zero.
  EXPECT_FALSE(H_DATABASE_bFetch(FCID_IVLT, nullptr, nullptr, nullptr));
  H_DATABASE_bUpdateEverythingU32(FCID_AD05, 1992 * 16, P_NORMAL, D_UNSIGNED32, nullptr, 4000);
  EXPECT_TRUE(TEST_bWaitFor([] { return H_DATABASE_bFetch(FCID_IVLT, nullptr, nullptr, nullptr) != FALSE; }));
  TEST_vSync(M_BATTERY);
}

}  // namespace
