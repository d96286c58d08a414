// Semaphores: signal and wait rules, the earliest-signal choice of the multiple wait, the one
// waiter rule, withdrawal, and the dump.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tl_fixture.h"

namespace {
// Tests semaphores first from the main thread alone and then against task 3. A signal is
// remembered until a wait consumes it or SetPending withdraws it, and the tests follow that state
// through return codes and the waiting-task query. Where a signal is expected from another task,
// the main thread uses limited waits, so a lost one shows up as a timeout and not as a hang.
constexpr TICKS LONG_WAIT = 20000;  // never reached when the code is right

class Sema : public ::testing::Test {
 protected:
  void SetUp() override { tl_initLayer(); }
};
}  // namespace

TEST_F(Sema, SignalBeforeWaitIsNotLost) {
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(10), -lsSEMA_PENDING);
  EXPECT_EQ(L_SEMA_Signal(10), 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(10), -lsSEMA_DONE);
  // The wait finds the stored signal, returns at once and consumes it, which puts the semaphore
  // back to pending.
  EXPECT_EQ(L_SEMA_WaitTicks(10, LONG_WAIT), 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(10), -lsSEMA_PENDING);
}

TEST_F(Sema, InvalidNumbersAndLists) {
  // The valid numbers are 1 to 317, so 0 and 318 lie just outside either end.
  for (SEMA s : {0, -1, 318, 100000}) {
    EXPECT_EQ(L_SEMA_Signal(s), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_Wait(s), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_WaitTicks(s, 1), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_SetPending(s), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_GetWaitingTaskID(s), -lsSEMA_INVALID) << s;
  }
  const SEMA empty[] = {0};
  // Lists end at 0. One with no valid entry must be refused, since a wait on it could never be
  // woken.
  const SEMA onlyInvalid[] = {-3, 400, 0};
  for (const SEMA *list : {static_cast<const SEMA *>(nullptr), empty, onlyInvalid}) {
    EXPECT_EQ(L_SEMA_WaitMultiple(list), -lsSEMA_INVALID);
    EXPECT_EQ(L_SEMA_SignalMultiple(list), -lsSEMA_INVALID);
    EXPECT_EQ(L_SEMA_SetPendingMultiple(list), -lsSEMA_INVALID);
  }
}

TEST_F(Sema, EarliestSignalWinsAndOthersStay) {
  const SEMA list[] = {5, 999, 6, 7, 0};  // 999 is skipped
  ASSERT_EQ(L_SEMA_Signal(7), 0);
  ASSERT_EQ(L_SEMA_Signal(5), 0);
  // 7 was signalled before 5, so it wins although 5 stands first in the list. Only 7 is consumed,
  // which leaves 5 for the next wait.
  EXPECT_EQ(L_SEMA_WaitMultiple(list), 7);
  EXPECT_EQ(L_SEMA_WaitMultiple(list), 5);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(6), -lsSEMA_PENDING);
}

TEST_F(Sema, SecondSignalCountsOnceAndKeepsFirstStamp) {
  ASSERT_EQ(L_SEMA_Signal(20), 0);
  ASSERT_EQ(L_SEMA_Signal(21), 0);
  // The overrun leaves the first time in place, so 20 still counts as earlier than 21. A new stamp
  // would make the wait below return 21 first.
  EXPECT_EQ(L_SEMA_Signal(20), -lsSEMA_OVERRUN);
  const SEMA list[] = {21, 20, 0};
  EXPECT_EQ(L_SEMA_WaitMultiple(list), 20);
  EXPECT_EQ(L_SEMA_WaitMultiple(list), 21);
  EXPECT_EQ(L_SEMA_WaitTicks(20, 10), -lsTIMEOUT);  // the second signal counted once
}

TEST_F(Sema, WaitTicksTimesOutAfterTheLimit) {
  const U64 before = L_CLOCK_qwGetTimeInTicks();
  EXPECT_EQ(L_SEMA_WaitTicks(30, 100), -lsTIMEOUT);
  EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - before, 100u);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(30), -lsSEMA_PENDING);  // unregistered again
}

TEST_F(Sema, SetPendingWithdrawsASignal) {
  ASSERT_EQ(L_SEMA_Signal(40), 0);
  EXPECT_EQ(L_SEMA_SetPending(40), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(40, 20), -lsTIMEOUT);
  const SEMA list[] = {41, 42, 0};
  EXPECT_EQ(L_SEMA_SignalMultiple(list), 0);
  EXPECT_EQ(L_SEMA_SetPendingMultiple(list), 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(41), -lsSEMA_PENDING);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(42), -lsSEMA_PENDING);
}

TEST_F(Sema, TaskWokenByAnotherTaskAndSecondWaiterRefused) {
  std::atomic<S32> woke{0};
  tl_setTaskBody(3, [&] {
    const SEMA list[] = {50, 51, 0};
    woke = L_SEMA_WaitMultiple(list);
  });
  ASSERT_EQ(L_TASK_Start(3), 0);
  // The task must be registered before the main thread tries 51; otherwise the main thread would
  // become the one waiter itself.
  ASSERT_TRUE(tl_waitFor([] { return L_SEMA_GetWaitingTaskID(51) == 3; }));
  EXPECT_EQ(L_SEMA_WaitTicks(51, 10), -lsSEMA_WAIT_CONFLICT);
  // 52 is free, but the conflict on 50 refuses the whole list.
  const SEMA mine[] = {52, 50, 0};
  EXPECT_EQ(L_SEMA_WaitMultiple(mine), -lsSEMA_WAIT_CONFLICT);
  EXPECT_EQ(L_SEMA_SetPending(51), 0);  // no effect while a task waits
  ASSERT_EQ(L_SEMA_Signal(51), 0);
  EXPECT_TRUE(tl_waitFor([&] { return woke.load() == 51; }));
  // Being woken through 51 must also remove the task from 50, the other semaphore in its list.
  EXPECT_TRUE(tl_waitFor([] { return L_SEMA_GetWaitingTaskID(50) == -lsSEMA_PENDING; }));
}

TEST_F(Sema, PingPongBetweenTasks) {
  constexpr int ROUNDS = 200;
  std::atomic<int> done{0};
  tl_setTaskBody(3, [&] {
    for (int i = 0; i < ROUNDS; ++i) {
      if (L_SEMA_WaitTicks(60, LONG_WAIT) != 0) return;
      L_SEMA_Signal(61);
    }
    done = 1;
  });
  ASSERT_EQ(L_TASK_Start(3), 0);
  // Each side signals only after the other has answered, so no signal is sent twice and a lost
  // wake-up stops the exchange at round i.
  for (int i = 0; i < ROUNDS; ++i) {
    L_SEMA_Signal(60);
    ASSERT_EQ(L_SEMA_WaitTicks(61, LONG_WAIT), 0) << i;
  }
  EXPECT_TRUE(tl_waitFor([&] { return done.load() == 1; }));
}

TEST_F(Sema, DumpFormat) {
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  tl_clearLog();
  L_SEMA_Debug();
  const auto lines = tl_logLines();
  // A header and 317 semaphores, so the line index equals the semaphore number.
  ASSERT_EQ(lines.size(), 318u);
  EXPECT_EQ(lines[0], "semaphore information (317 total)");
  EXPECT_EQ(lines[1], "  01 CBUGSEMA: pending task #0 () fired at 0 mutex.lock 0");
  EXPECT_TRUE(std::regex_match(lines[104], std::regex(R"(  104 SEMA_VIEW_UPDATE: done task #0 \(\) fired at \d+ mutex\.lock 0)")))
      << lines[104];
}
