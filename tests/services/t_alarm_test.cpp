// Alarm manager task: seriousness order, tones and reminders, acknowledgement by key,
// replacement, clearing, the in-line test state; and the countdown timer across the 2^32
// millisecond wrap, its run-out and its set-up dialog keys.
#include "services/t_alarm.h"

#include <atomic>

#include "screen/t_view.h"
#include "services_fixture.h"
#include "system/layer_id.h"
#include "tasklayer/l_tables.h"
#include "screen/u_keyboard.h"

namespace {

// Drives the alarm manager task from the test thread and checks what it sends out. A test posts
// alarms or keys to M_ALARM, waits until the task has handled them, then reads the tone and layer
// messages from mailboxes that no real task empties, next to the shown alarm and the callback
// counters. The countdown tests replace the millisecond clock with g_nowMs and call
// T_ALARM_vCheckTimer themselves, so time moves only when a test moves it. Reading a mailbox also
// empties it, so each check sees just what came since the last one. The pointer below keeps the
// task's entry function referenced.
__attribute__((used)) void (*const kAlarmEntry)(void) = T_ALARM_vMain;

// Atomic because the callbacks run as the alarm task handles a message, while the test thread
// reads the counts.
std::atomic<int> g_cancel3{0}, g_cancel25{0}, g_left{0}, g_right{0};
void Cancel3() { ++g_cancel3; }
void Cancel25() { ++g_cancel25; }
void Left() { ++g_left; }
void Right() { ++g_right; }

class AlarmTask : public ServiceTask {
 protected:
  void SetUp() override {
    ServiceTask::SetUp();
    // The counters are globals and outlive a test, so each one starts them from zero.
    g_cancel3 = g_cancel25 = g_left = g_right = 0;
    TEST_vPublishMailbox(FCID_TTON, M_TONE);
    TEST_vPublishMailbox(FCID_TVUE, M_VIEW);
    TEST_vPublishMailbox(FCID_TKBD, M_KEYB);
    // With 9 here instead of 3 the task refuses alarms, as InlineTestRefusesAlarms shows.
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
    ASSERT_EQ(L_TASK_Start(ALARMTASK), 0);
    // The task publishes TALR itself, and this fixture has not done so before, so a valid entry
    // means that the task has started.
    ASSERT_TRUE(TEST_bWaitFor([] {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetchU32(FCID_TALR, &u32, &bValid, nullptr) && bValid;
    }));
    TEST_vSync(M_ALARM);
    // The results are dropped on purpose: this empties both mailboxes, so a test's first check
    // sees only its own messages.
    Tones();
    Layers();
  }

  // Posts one alarm and returns once the task has handled it, so the caller can check at once.
  // TONE_USE_CUSTOM as a tone leads to no play message in these tests.
  static void Set(ALARM_PRIORITY slot, TONE_SEQUENCE initial, TONE_SEQUENCE reminder = TONE_USE_CUSTOM,
                  ALARM_CALLBACK* cancel = nullptr, CMD_ID cmd = CMD_ID_SET_ALARM) {
    auto* p = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
    p->header.Cmd = cmd;
    p->Priority = slot;
    p->pMessageString = "alarm";
    p->InitialToneID = initial;
    p->ReminderToneID = reminder;
    p->pFunctionAlarmCancel = cancel;
    // The choices go into plain alarms too; only CMD_ID_SET_EXT_ALARM makes them count, which
    // ExtendedAlarmAnswersOnlyLeftOrRight relies on.
    p->pLeftChoice = "No";
    p->pRightChoice = "Yes";
    p->pFunctionCbLeftKeyAction = Left;
    p->pFunctionCbRightKeyAction = Right;
    // The message is handed over here and must not be freed or touched afterwards.
    ASSERT_TRUE(T_ALARM_bPostSet(p));
    TEST_vSync(M_ALARM);
  }
  static void Key(U32 key, CURSOR_POSITION cursor = CURSOR_UP, KEY_STATE state = KEY_DOWN) {
    MSG_KEY_CHANGE k{};
    k.Header.Cmd = CMD_ID_KEY_CHANGE;
    k.key = key;
    k.state = state;
    k.cursor = cursor;
    TEST_vSendWait(M_ALARM, k, EXTREMELY_HIGH_PRIORITY);
  }
  // Returns the standard tones asked for since the last call, oldest first, and checks that each
  // is marked as an alarm tone. A bare call just discards them.
  static std::vector<TONE_SEQUENCE> Tones() {
    std::vector<TONE_SEQUENCE> out;
    for (const auto& m : TEST_vTake<MSG_PLAY_TONE>(M_TONE, CMD_ID_PLAY_TONE)) {
      EXPECT_TRUE(m.bAlarmTone);
      out.push_back(m.StandardToneID);
    }
    return out;
  }
  // Layer registrations (+layer) and removals (-layer) sent to the view task, in order.
  static std::vector<S32> Layers() {
    std::vector<S32> out;
    // TEST_vTake releases messages of other commands, so two calls of it would lose the removals
    // and the order; one loop keeps both.
    while (void* pv = L_MBOX_Receive(M_VIEW)) {
      const auto* h = static_cast<GENERIC_MESSAGE*>(pv);
      if (h->Cmd == CMD_ID_REGISTER_LAYER) out.push_back(static_cast<MSG_REGISTER_LAYER*>(pv)->layer);
      if (h->Cmd == CMD_ID_UNREGISTER_LAYER) out.push_back(-static_cast<MSG_UNREGISTER_LAYER*>(pv)->layer);
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
};

TEST_F(AlarmTask, MostSeriousShownFirstAndAcknowledgedByKey) {
  Set(WATER_TEMPERATURE_ALARM, TONE_GENERAL_ALERT, TONE_USE_CUSTOM, Cancel25);
  EXPECT_EQ(T_ALARM_eShownAlarm(), WATER_TEMPERATURE_ALARM);
  // This also empties the mailbox, so the check of the layers at the end covers everything from
  // the second alarm on.
  EXPECT_EQ(Layers(), std::vector<S32>{ALARM_LAYER});
  Set(DEPTH_ALARM, TONE_ALARM_ALERT, TONE_USE_CUSTOM, Cancel3);
  EXPECT_EQ(T_ALARM_eShownAlarm(), DEPTH_ALARM);
  EXPECT_EQ(Tones(), (std::vector<TONE_SEQUENCE>{TONE_GENERAL_ALERT, TONE_ALARM_ALERT}));
  L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  Key(KEY_BIT_EXIT);
  EXPECT_TRUE(TEST_bTakeSignal(SEMA_KEYCLICK_GOOD));
  EXPECT_EQ(g_cancel3, 1);
  EXPECT_EQ(T_ALARM_eShownAlarm(), WATER_TEMPERATURE_ALARM);
  // Its initial tone sounded when it was first shown; it does not sound again.
  EXPECT_TRUE(Tones().empty());
  Key(KEY_BIT_MENU);
  EXPECT_EQ(g_cancel25, 1);
  EXPECT_EQ(T_ALARM_eShownAlarm(), NO_ALARM_SHOWN);
  // A single removal and no new registration: the layer stayed up while the shown alarm changed
  // from water to depth and back.
  EXPECT_EQ(Layers(), std::vector<S32>{-ALARM_LAYER});
  // No alarm: a key only clicks.
  Key(KEY_BIT_MENU);
  EXPECT_TRUE(TEST_bTakeSignal(SEMA_KEYCLICK_GOOD));
}

TEST_F(AlarmTask, LessSeriousAlarmWaitsWithItsFirstTone) {
  Set(DEPTH_ALARM, TONE_ALARM_ALERT);
  Set(WATER_TEMPERATURE_ALARM, TONE_GENERAL_ALERT, TONE_USE_CUSTOM, Cancel25);
  EXPECT_EQ(T_ALARM_eShownAlarm(), DEPTH_ALARM);
  EXPECT_EQ(Tones(), std::vector<TONE_SEQUENCE>{TONE_ALARM_ALERT});
  Key(KEY_BIT_EXIT);
  EXPECT_EQ(T_ALARM_eShownAlarm(), WATER_TEMPERATURE_ALARM);
  EXPECT_EQ(Tones(), std::vector<TONE_SEQUENCE>{TONE_GENERAL_ALERT});
  // Coming to the front is not an acknowledgement, so the cancel callback has not run.
  EXPECT_EQ(g_cancel25, 0);
}

TEST_F(AlarmTask, ReplacingTheShownAlarmCancelsItAndSoundsAgain) {
  Set(DEPTH_ALARM, TONE_ALARM_ALERT, TONE_USE_CUSTOM, Cancel3);
  Set(WATER_TEMPERATURE_ALARM, TONE_GENERAL_ALERT);
  Tones();
  Set(DEPTH_ALARM, TONE_ALARM_ALERT, TONE_USE_CUSTOM, Cancel3);
  // Setting an occupied slot again runs the cancel callback once for the alarm that is replaced;
  // the new one stays shown.
  EXPECT_EQ(g_cancel3, 1);
  EXPECT_EQ(T_ALARM_eShownAlarm(), DEPTH_ALARM);
  EXPECT_EQ(Tones(), std::vector<TONE_SEQUENCE>{TONE_ALARM_ALERT});
  // The waiting alarm kept its first tone.
  Key(KEY_BIT_EXIT);
  EXPECT_EQ(Tones(), std::vector<TONE_SEQUENCE>{TONE_GENERAL_ALERT});
}

TEST_F(AlarmTask, ReminderRepeatsUntilAcknowledged) {
  // No initial tone, only a reminder, so every tone heard below comes from the repeat.
  Set(DEPTH_ALARM, TONE_USE_CUSTOM, TONE_ALARM_ALERT);
  EXPECT_TRUE(Tones().empty());
  std::vector<TONE_SEQUENCE> heard;
  ASSERT_TRUE(TEST_bWaitFor([&] {
    for (auto t : Tones()) heard.push_back(t);
    return heard.size() >= 3;
  }));
  for (auto t : heard) EXPECT_EQ(t, TONE_ALARM_ALERT);
  Key(KEY_BIT_EXIT);
  L_CLOCK_Sleep(300);  // well past a 200 ms reminder
  // Drops reminders sent before the key was handled. The second 300 ms is longer than the 200 ms
  // period, so a reminder still running would be caught in it.
  Tones();
  L_CLOCK_Sleep(300);
  EXPECT_TRUE(Tones().empty());
}

TEST_F(AlarmTask, ClearingAndClearAll) {
  Set(DEPTH_ALARM, TONE_ALARM_ALERT, TONE_USE_CUSTOM, Cancel3);
  Set(WATER_TEMPERATURE_ALARM, TONE_GENERAL_ALERT, TONE_USE_CUSTOM, Cancel25);
  Tones();
  // Three clears that must leave the shown alarm alone: one for a waiting alarm, one for no alarm
  // and one for a slot that was not set.
  T_ALARM_bPostClear(WATER_TEMPERATURE_ALARM);
  T_ALARM_bPostClear(NO_ALARM_SHOWN);
  T_ALARM_bPostClear(TIMER_ALARM);
  TEST_vSync(M_ALARM);
  EXPECT_EQ(T_ALARM_eShownAlarm(), DEPTH_ALARM);
  EXPECT_TRUE(Tones().empty());
  Set(WATER_TEMPERATURE_ALARM, TONE_GENERAL_ALERT, TONE_USE_CUSTOM, Cancel25);
  Layers();
  L_SEMA_Signal(SEMA_CLEAR_ALARMS);
  ASSERT_TRUE(TEST_bWaitFor([] { return T_ALARM_eShownAlarm() == NO_ALARM_SHOWN; }));
  // Lets the task finish its pass, so that the layer removal is in the mailbox before it is read.
  TEST_vSync(M_ALARM);
  // Neither a posted clear nor the clear-all signal runs a cancel callback; only a key, a
  // replacement or a refusal does so in these tests.
  EXPECT_EQ(g_cancel3 + g_cancel25, 0);
  EXPECT_EQ(Layers(), std::vector<S32>{-ALARM_LAYER});
}

TEST_F(AlarmTask, InlineTestRefusesAlarms) {
  H_DATABASE_bUpdateValueU32(FCID_CCST, 9, P_NORMAL);
  Set(DEPTH_ALARM, TONE_ALARM_ALERT, TONE_USE_CUSTOM, Cancel3);
  // A refused alarm is cancelled at once, so its sender still gets the callback.
  EXPECT_EQ(g_cancel3, 1);
  EXPECT_EQ(T_ALARM_eShownAlarm(), NO_ALARM_SHOWN);
  EXPECT_TRUE(Tones().empty());
}

TEST_F(AlarmTask, ExtendedAlarmAnswersOnlyLeftOrRight) {
  Set(NAV_UI_ALARM, TONE_GENERAL_ALERT, TONE_USE_CUSTOM, nullptr, CMD_ID_SET_EXT_ALARM);
  L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  Key(KEY_BIT_EXIT);
  EXPECT_TRUE(TEST_bTakeSignal(SEMA_KEYCLICK_BAD));
  // North is neither of the two choices, so the alarm stays; east picks the right one and closes
  // it.
  Key(KEY_BIT_CURSOR, CURSOR_NORTH);
  EXPECT_EQ(T_ALARM_eShownAlarm(), NAV_UI_ALARM);
  Key(KEY_BIT_CURSOR, CURSOR_EAST);
  EXPECT_EQ(g_right, 1);
  EXPECT_EQ(g_left, 0);
  EXPECT_EQ(T_ALARM_eShownAlarm(), NO_ALARM_SHOWN);
  // A plain alarm loses its choices.
  Set(NAV_UI_ALARM, TONE_GENERAL_ALERT);
  Key(KEY_BIT_CURSOR, CURSOR_WEST);
  EXPECT_EQ(g_left, 0);
}

// ---- Countdown timer.

std::atomic<U32> g_nowMs{0};
// A plain function over a global, because the clock is installed as a function pointer.
U32 FakeNow() { return g_nowMs; }

class CountdownTimer : public ServiceTask {
 protected:
  void SetUp() override {
    ServiceTask::SetUp();
    TEST_vPublishMailbox(FCID_TALR, M_ALARM);  // the alarm task's mailbox, read by the test
    T_ALARM_vSetClock(FakeNow);
  }
  void TearDown() override {
    T_ALARM_vSetClock(nullptr);
    ServiceTask::TearDown();
  }
  // Gives -1 when ITAW holds no value, which no expected time equals.
  static S32 TimeLeft() {
    S32 s = -1;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchS32(FCID_ITAW, &s, &bValid, nullptr);
    return s;
  }
};

TEST_F(CountdownTimer, RunsOutAcrossTheClockWrapNotBefore) {
  // The set-up dialog is reached through the alarm task's keys; here the value is loaded as
  // the task does at start, from STAW.
  H_DATABASE_bUpdateEverythingU32(FCID_STAW, 59, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  TEST_vPublishMailbox(FCID_TTON, M_TONE);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
  ASSERT_EQ(L_TASK_Start(ALARMTASK), 0);  // loads STAW; republishes TALR as its own
  ASSERT_TRUE(TEST_bWaitFor([] { return T_ALARM_u32TimerValue() == 59; }));
  // This is 2^32 - 10000, ten seconds before the wrap. Adding 30000 gives 20000 after it, and the
  // elapsed 30 s leave 59 - 30 = 29.
  g_nowMs = 0xFFFFFFFFu - 10000 + 1;
  T_ALARM_vStartTimer();
  ASSERT_TRUE(T_ALARM_bTimerRunning());
  g_nowMs = g_nowMs + 30000;  // wrapped
  T_ALARM_vCheckTimer();
  EXPECT_TRUE(T_ALARM_bTimerRunning());
  EXPECT_EQ(TimeLeft(), 29);
  g_nowMs = g_nowMs + 29000;  // exactly at the end
  T_ALARM_vCheckTimer();
  EXPECT_TRUE(T_ALARM_bTimerRunning());
  EXPECT_EQ(TimeLeft(), 0);
  // At exactly 59000 ms the timer still runs with 0 left; it ends only when the elapsed time
  // exceeds the set time, here at 59001 ms.
  g_nowMs = g_nowMs + 1;
  T_ALARM_vCheckTimer();
  EXPECT_FALSE(T_ALARM_bTimerRunning());
  ASSERT_TRUE(TEST_bWaitFor([] { return T_ALARM_eShownAlarm() == TIMER_ALARM; }));
}

// No task runs and no value was loaded, so the set time is zero and the start is refused with the
// bad click.
TEST_F(CountdownTimer, ZeroDoesNotStart) {
  L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  T_ALARM_vStartTimer();
  EXPECT_FALSE(T_ALARM_bTimerRunning());
  EXPECT_TRUE(TEST_bTakeSignal(SEMA_KEYCLICK_BAD));
}

class CountdownWithTask : public CountdownTimer {
 protected:
  void SetUp() override {
    CountdownTimer::SetUp();
    TEST_vPublishMailbox(FCID_TTON, M_TONE);
    TEST_vPublishMailbox(FCID_TKBD, M_KEYB);
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
    ASSERT_EQ(L_TASK_Start(ALARMTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetchU32(FCID_TALR, &u32, &bValid, nullptr) && u32 == M_ALARM && bValid;
    }));
    // The base SetUp already published TALR with this same value, so it is this sync that waits
    // for the task itself.
    TEST_vSync(M_ALARM);
  }
  static void Key(U32 key, CURSOR_POSITION cursor = CURSOR_UP, KEY_STATE state = KEY_DOWN) {
    MSG_KEY_CHANGE k{};
    k.Header.Cmd = CMD_ID_KEY_CHANGE;
    k.key = key;
    k.state = state;
    k.cursor = cursor;
    TEST_vSendWait(M_ALARM, k, EXTREMELY_HIGH_PRIORITY);
  }
  // The odd start value comes back when STAW was never stored, which tells that apart from a
  // stored 0.
  static U32 Stored() {
    U32 u = 12345;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(FCID_STAW, &u, &bValid, nullptr);
    return u;
  }
};

TEST_F(CountdownWithTask, SetUpDialogEditsSavesAndDiscards) {
  T_ALARM_vInitTimer();
  Key(KEY_BIT_CURSOR, CURSOR_EAST);   // hours 1
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);  // minutes
  Key(KEY_BIT_CURSOR, CURSOR_WEST);   // at 0: bad click, no change
  Key(KEY_BIT_CURSOR, CURSOR_EAST);   // minutes 1
  // One hour and one minute: 3600 + 60. The refused step down at 0 did not borrow from the hours.
  EXPECT_EQ(T_ALARM_u32TimerValue(), 3660u);
  Key(KEY_BIT_EXIT);                  // changed: "Save Changes?"
  Key(KEY_BIT_CURSOR, CURSOR_WEST);   // No: the old value back, closed
  EXPECT_EQ(T_ALARM_u32TimerValue(), 0u);
  EXPECT_EQ(Stored(), 12345u);        // never written

  T_ALARM_vInitTimer();
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);  // seconds
  Key(KEY_BIT_CURSOR, CURSOR_EAST);
  Key(KEY_BIT_CURSOR, CURSOR_EAST);
  Key(KEY_BIT_EXIT);
  Key(KEY_BIT_CURSOR, CURSOR_EAST);   // Yes: stored
  // The two steps on the seconds row. Saving stores the value but does not start the countdown.
  EXPECT_EQ(Stored(), 2u);
  EXPECT_FALSE(T_ALARM_bTimerRunning());

  T_ALARM_vInitTimer();
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);  // Start row
  // Set before the key, because the start takes its time from this clock.
  g_nowMs = 1000;
  Key(KEY_BIT_CURSOR, CURSOR_EAST);
  EXPECT_TRUE(T_ALARM_bTimerRunning());
}

TEST_F(CountdownWithTask, UnansweredRunOutIsDismissedAfterThirtySeconds) {
  // The task is already running when this is stored, and the 5 does not enter the count: one step
  // in the dialog gives 1 s, as the last check confirms.
  H_DATABASE_bUpdateValueU32(FCID_STAW, 5, P_NORMAL);
  T_ALARM_vInitTimer();
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  Key(KEY_BIT_CURSOR, CURSOR_EAST);  // 1 s
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  g_nowMs = 500;
  Key(KEY_BIT_CURSOR, CURSOR_EAST);  // Start
  ASSERT_TRUE(T_ALARM_bTimerRunning());
  g_nowMs = 2000;
  T_ALARM_vCheckTimer();  // run out: the timer alarm
  TEST_vSync(M_ALARM);
  EXPECT_EQ(T_ALARM_eShownAlarm(), TIMER_ALARM);
  // The clock stands still at 2000 here, so the dismissal counts calls of the check and not
  // milliseconds.
  for (int i = 0; i < 30; ++i) T_ALARM_vCheckTimer();
  TEST_vSync(M_ALARM);
  EXPECT_EQ(T_ALARM_eShownAlarm(), TIMER_ALARM);
  T_ALARM_vCheckTimer();  // the 31st tick dismisses
  TEST_vSync(M_ALARM);
  EXPECT_EQ(T_ALARM_eShownAlarm(), NO_ALARM_SHOWN);
  // After the dismissal the time left is back at the set 1 s, ready for another start.
  EXPECT_EQ(TimeLeft(), 1);
}

TEST_F(CountdownWithTask, RepeatRestartsTheSameCountdown) {
  T_ALARM_vInitTimer();
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  Key(KEY_BIT_CURSOR, CURSOR_EAST);
  Key(KEY_BIT_CURSOR, CURSOR_EAST);  // 2 s
  Key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  g_nowMs = 0;
  Key(KEY_BIT_CURSOR, CURSOR_EAST);
  // 2500 ms is past the 2 s set, so the next check raises the alarm.
  g_nowMs = 2500;
  T_ALARM_vCheckTimer();
  TEST_vSync(M_ALARM);
  ASSERT_EQ(T_ALARM_eShownAlarm(), TIMER_ALARM);
  // The run-out alarm needs a left or right answer, so EXIT does not dismiss it.
  Key(KEY_BIT_EXIT);  // ignored
  EXPECT_EQ(T_ALARM_eShownAlarm(), TIMER_ALARM);
  Key(KEY_BIT_CURSOR, CURSOR_EAST);  // Repeat
  TEST_vSync(M_ALARM);
  EXPECT_EQ(T_ALARM_eShownAlarm(), NO_ALARM_SHOWN);
  EXPECT_TRUE(T_ALARM_bTimerRunning());
}

}  // namespace
