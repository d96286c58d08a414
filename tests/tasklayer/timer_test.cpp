// Timers, clock and tick service: start rules, one-shot and periodic expiries, ownership,
// exhaustion, elapsed time and the dump.
#include <gtest/gtest.h>

#include <atomic>

#include "tasklayer/h_tick.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"
#include "tl_fixture.h"

namespace {
// A tick is a millisecond. This bounds waits that should succeed: they return as soon as the
// signal arrives, so the full time is spent only when a test fails.
constexpr TICKS LONG_WAIT = 20000;

class Timer : public ::testing::Test {
 protected:
  // Tests count on finding the timers free here: ExhaustionAndRelease takes all of them and
  // DumpFormat expects its own in slot 1.
  void SetUp() override { tl_initLayer(); }
};
}  // namespace

TEST_F(Timer, StartZeroZeroSignalsAtOnceAndStaysIdle) {
  TIMER_INFO *t = L_TIMER_Start(nullptr, 0, 0, 70);
  ASSERT_NE(t, nullptr);
  // A negative result gives the semaphore's state: DONE for a signal already there, PENDING for
  // none.
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(70), -lsSEMA_DONE);
  EXPECT_EQ(L_TIMER_GetRemaining(t), 0u);
  EXPECT_EQ(L_TIMER_Stop(t), -lsTIMER_INACTIVE);
}

TEST_F(Timer, OneShotExpiresOnceThenIdle) {
  TIMER_INFO *t = L_TIMER_Allocate();
  ASSERT_NE(t, nullptr);
  // Read before the start, so a late wake-up can only lengthen the measured time; 49 leaves one
  // tick of slack below the 50 asked for.
  const U64 before = L_CLOCK_qwGetTimeInTicks();
  ASSERT_EQ(L_TIMER_Start(t, 50, 0, 71), t);
  EXPECT_GT(L_TIMER_GetRemaining(t), 0u);
  EXPECT_EQ(L_SEMA_WaitTicks(71, LONG_WAIT), 0);
  EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - before, 49u);
  EXPECT_TRUE(tl_waitFor([&] { return L_TIMER_Stop(t) == -lsTIMER_INACTIVE; }));
  // 150 ticks is three times the delay, long enough for a wrongly repeated expiry to show.
  EXPECT_EQ(L_SEMA_WaitTicks(71, 150), -lsTIMEOUT);
}

TEST_F(Timer, StartZeroWithRepeatSignalsAtOnceThenPeriodically) {
  TIMER_INFO *t = L_TIMER_Start(nullptr, 0, 100, 72);
  ASSERT_NE(t, nullptr);
  // Read after the start, so the expiries may seem slightly early; hence the one tick of slack
  // below, where the third must come at 299 or later.
  const U64 start = L_CLOCK_qwGetTimeInTicks();
  EXPECT_EQ(L_SEMA_WaitTicks(72, 0), 0);  // signalled by the start itself
  for (U64 i = 1; i <= 3; ++i) {
    ASSERT_EQ(L_SEMA_WaitTicks(72, LONG_WAIT), 0);
    // The i-th expiry keeps the period's grid, not a burst. Measured from the start: a test
    // thread that wakes late must not make the next expiry look early.
    EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - start, 100 * i - 1) << i;
  }
  EXPECT_EQ(L_TIMER_Stop(t), 0);
  EXPECT_EQ(L_TIMER_Stop(t), -lsTIMER_INACTIVE);
}

TEST_F(Timer, RestartReArmsAndWithdrawsPendingSignal) {
  TIMER_INFO *t = L_TIMER_Start(nullptr, 100000, 0, 73);
  ASSERT_NE(t, nullptr);
  // Leaves a stale signal that the restart has to withdraw, or the state below would read DONE.
  L_SEMA_Signal(73);
  ASSERT_EQ(L_TIMER_Start(t, 5000, 0, 73), t);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(73), -lsSEMA_PENDING);
  const TICKS left = L_TIMER_GetRemaining(t);
  // At most 5000 shows that the new delay replaced the 100000; more than 4000 allows the test
  // thread almost a second of delay.
  EXPECT_GT(left, 4000u);
  EXPECT_LE(left, 5000u);
}

TEST_F(Timer, NegativeSemaphoreKeepsThePreviousOne) {
  TIMER_INFO *t = L_TIMER_Start(nullptr, 0, 0, 74);
  // Takes the signal of the first start; left there, it would satisfy the last wait without the
  // timer ever expiring.
  ASSERT_EQ(L_SEMA_WaitTicks(74, 0), 0);
  ASSERT_EQ(L_TIMER_Start(t, 20, 0, -1), t);
  EXPECT_EQ(L_SEMA_WaitTicks(74, LONG_WAIT), 0);
}

TEST_F(Timer, OnlyTheOwnerControlsATimer) {
  std::atomic<TIMER_INFO *> theirs{nullptr};
  // The body writes to the test's local once, then waits forever without touching it, so the task
  // lives on as the timer's owner.
  tl_setTaskBody(3, [&] {
    theirs = L_TIMER_Start(nullptr, 100000, 0, 75);
    for (;;) L_SEMA_Wait(300);
  });
  ASSERT_EQ(L_TASK_Start(3), 0);
  ASSERT_TRUE(tl_waitFor([&] { return theirs.load() != nullptr; }));
  TIMER_INFO *t = theirs.load();
  EXPECT_EQ(L_TIMER_Stop(t), -lsTIMER_ILLEGAL);
  EXPECT_EQ(L_TIMER_Release(t), -lsTIMER_ILLEGAL);
  // A 0, 0 start signals at once when accepted, so the PENDING state below proves that the refused
  // one had no effect.
  EXPECT_EQ(L_TIMER_Start(t, 0, 0, 76), nullptr);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(76), -lsSEMA_PENDING);
  EXPECT_GT(L_TIMER_GetRemaining(t), 90000u);  // still armed
  EXPECT_EQ(L_TIMER_Stop(nullptr), -lsTIMER_ILLEGAL);
  EXPECT_EQ(L_TIMER_Release(nullptr), -lsTIMER_ILLEGAL);
}

TEST_F(Timer, ExhaustionAndRelease) {
  TIMER_INFO *timers[ntmrs];
  for (TIMER_INFO *&t : timers) {
    t = L_TIMER_Allocate();
    ASSERT_NE(t, nullptr);
  }
  EXPECT_EQ(L_TIMER_Allocate(), nullptr);
  // Starting without a timer allocates one, so it fails too once the pool is used up.
  EXPECT_EQ(L_TIMER_Start(nullptr, 10, 0, 77), nullptr);
  EXPECT_EQ(L_TIMER_Release(timers[10]), 0);
  // Only the released timer is free, so the allocation can return no other.
  EXPECT_EQ(L_TIMER_Allocate(), timers[10]);
}

// A plain TEST, since the fixture's SetUp would initialise the layer in the fresh process as well.
TEST(TimerUninit, RefusesBeforeInit) {
  tl_expectInFreshProcess([] {
    EXPECT_EQ(L_TIMER_Release(nullptr), -lsTIMER_UNINIT);
    EXPECT_EQ(L_TIMER_Allocate(), nullptr);
  });
}

TEST_F(Timer, ElapsedTicks) {
  TICKS stamp = 0;
  // Each call also stores the current time in the stamp; this first one only sets it, and its
  // result means nothing.
  L_TIMER_GetElapsed(&stamp);
  L_CLOCK_Sleep(250);
  const TICKS elapsed = L_TIMER_GetElapsed(&stamp);
  EXPECT_GE(elapsed, 250u);
  EXPECT_LT(elapsed, 10000u);
  TICKS wrapped = 0xFFFFFFF0u;
  // 0x10 ticks up to the wrap and 0x10 after it make 0x20.
  EXPECT_EQ(H_TICK_u32ElapsedTime(0xFFFFFFF0u, 0x10u), 0x20u);
  const TICKS sinceWrapped = L_TIMER_GetElapsed(&wrapped);
  EXPECT_EQ(sinceWrapped, wrapped + 0x10u);  // modulo 2^32
}

TEST(Clock, DeadlinesAndTimerSettings) {
  struct itimerspec setting;
  L_CLOCK_StoreTimerspec(&setting, 1500, 250);
  EXPECT_EQ(setting.it_value.tv_sec, 1);
  EXPECT_EQ(setting.it_value.tv_nsec, 500000000);
  EXPECT_EQ(setting.it_interval.tv_nsec, 250000000);
  // Remaining time rounds to the nearest tick: 499999 ns is dropped, while 500000 ns counts as one
  // more.
  setting.it_value = {2, 499999};
  EXPECT_EQ(L_CLOCK_ScanTimerspec(&setting), 2000u);
  setting.it_value = {2, 500000};
  EXPECT_EQ(L_CLOCK_ScanTimerspec(&setting), 2001u);
  struct timespec now, deadline;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 1999 ticks is 1 s and 999 ms, so the nanoseconds nearly always overflow and must carry into
  // the seconds.
  L_CLOCK_PrepTimeoutTicks(&deadline, 1999);
  EXPECT_LT(deadline.tv_nsec, 1000000000L);
  EXPECT_GE(deadline.tv_sec, now.tv_sec + 1);
  EXPECT_LE(L_CLOCK_qwGetTimeInMillis(), L_CLOCK_qwGetTimeInMicros() / 1000 + 1);
  EXPECT_LE(H_TICK_u32ReadFreeRunningTimerInMilliSeconds(), static_cast<U32>(L_CLOCK_qwGetTimeInMillis()));
}

TEST_F(Timer, DumpFormat) {
  TIMER_INFO *t = L_TIMER_Start(nullptr, 100000, 0, SEMA_TIMER_STARTUP);
  ASSERT_NE(t, nullptr);
  // Cleared after the start, so that the log holds the dump alone: one heading and 75 timers, 76
  // lines.
  tl_clearLog();
  L_TIMER_Debug();
  const auto lines = tl_logLines();
  ASSERT_EQ(lines.size(), 76u);
  EXPECT_EQ(lines[0], "timer information (75 total 0 fired 0 queued)");
  EXPECT_EQ(lines[1], "  01: running not queued owner task #72 (MAINTHREAD) semaphore #76 (SEMA_TIMER_STARTUP) fired 0 queued 0");
  EXPECT_EQ(lines[2], "  02: idle not queued owner task #0 () semaphore #0 () fired 0 queued 0");
}
