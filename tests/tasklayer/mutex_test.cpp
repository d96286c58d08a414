// Resources: nesting by the owner, refusals to other tasks, time limits and the dump.
#include <gtest/gtest.h>

#include <atomic>

#include "tasklayer/l_clock.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tl_fixture.h"

namespace {
// Checks the resource locks from the main thread, with task 3 or 23 as the competing owner where
// one is needed. Tests synchronise with those tasks through semaphores, atomics and the owner
// query before they check a refusal. Some end with a resource still locked, so each locks a
// different one; RES_DATABASE, which the dump test expects to be free, is fully released by the
// nesting test.
class Mutex : public ::testing::Test {
 protected:
  void SetUp() override { tl_initLayer(); }
};
}  // namespace

TEST_F(Mutex, OwnerNests) {
  EXPECT_EQ(L_MUTEX_LockWait(RES_DATABASE), 0);
  // A nested lock returns a negative code yet counts as taken. Three locks therefore need three
  // unlocks: the first two answer nested and the third answers 0 and clears the owner.
  EXPECT_EQ(L_MUTEX_LockWait(RES_DATABASE), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_Lock(RES_DATABASE), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_DATABASE), MAIN_THREAD_TASK);
  EXPECT_EQ(L_MUTEX_Unlock(RES_DATABASE), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_Unlock(RES_DATABASE), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_DATABASE), MAIN_THREAD_TASK);
  EXPECT_EQ(L_MUTEX_Unlock(RES_DATABASE), 0);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_DATABASE), 0);
  EXPECT_EQ(L_MUTEX_Unlock(RES_DATABASE), -lsMUTEX_BUSY);  // not the owner any more
}

TEST_F(Mutex, InvalidNumbers) {
  // The valid numbers are 1 to 117, so 0 and 118 lie just outside either end.
  for (MUTEX r : {0, -1, 118}) {
    EXPECT_EQ(L_MUTEX_LockWait(r), -lsMUTEX_INVALID) << r;
    EXPECT_EQ(L_MUTEX_Lock(r), -lsMUTEX_INVALID) << r;
    EXPECT_EQ(L_MUTEX_LockTime(r, 1), -lsMUTEX_INVALID) << r;
    EXPECT_EQ(L_MUTEX_Unlock(r), -lsMUTEX_INVALID) << r;
    EXPECT_EQ(L_MUTEX_GetOwnerTaskID(r), -lsMUTEX_INVALID) << r;
  }
}

TEST_F(Mutex, AnotherTasksResource) {
  // Semaphore 90 keeps the task inside the lock until the main thread lets it go on; 91 reports
  // that it has unlocked.
  tl_setTaskBody(3, [] {
    L_MUTEX_LockWait(RES_TRUETYPE_FONT);
    L_SEMA_Wait(90);
    L_MUTEX_Unlock(RES_TRUETYPE_FONT);
    L_SEMA_Signal(91);
  });
  ASSERT_EQ(L_TASK_Start(3), 0);
  // Without this wait the main thread could take the resource first, and the refusals below would
  // not occur.
  ASSERT_TRUE(tl_waitFor([] { return L_MUTEX_GetOwnerTaskID(RES_TRUETYPE_FONT) == 3; }));
  EXPECT_EQ(L_MUTEX_Lock(RES_TRUETYPE_FONT), -lsMUTEX_BUSY);
  const U64 before = L_CLOCK_qwGetTimeInTicks();
  EXPECT_EQ(L_MUTEX_LockTime(RES_TRUETYPE_FONT, 100), -lsMUTEX_BUSY);
  EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - before, 100u);
  EXPECT_EQ(L_MUTEX_Unlock(RES_TRUETYPE_FONT), -lsMUTEX_BUSY);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_TRUETYPE_FONT), 3);
  L_SEMA_Signal(90);
  EXPECT_EQ(L_MUTEX_LockTime(RES_TRUETYPE_FONT, 20000), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(91, 20000), 0);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_TRUETYPE_FONT), MAIN_THREAD_TASK);
}

TEST_F(Mutex, LockWaitBlocksUntilReleased) {
  ASSERT_EQ(L_MUTEX_LockWait(RES_VIEW_LIST), 0);
  std::atomic<int> stage{0};
  tl_setTaskBody(23, [&] {
    // Stage 1 is set just before the lock call, so a stage still at 1 after the sleep means the
    // task is blocked; 2 means that it got the lock, 3 that the call failed.
    stage = 1;
    stage = L_MUTEX_LockWait(RES_VIEW_LIST) == 0 ? 2 : 3;
  });
  ASSERT_EQ(L_TASK_Start(23), 0);
  ASSERT_TRUE(tl_waitFor([&] { return stage.load() == 1; }));
  L_CLOCK_Sleep(50);
  EXPECT_EQ(stage.load(), 1);
  EXPECT_EQ(L_MUTEX_Unlock(RES_VIEW_LIST), 0);
  EXPECT_TRUE(tl_waitFor([&] { return stage.load() == 2; }));
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_VIEW_LIST), 23);
}

TEST_F(Mutex, DumpFormat) {
  L_MUTEX_LockWait(RES_ALARMLIST);
  L_MUTEX_LockWait(RES_ALARMLIST);
  tl_clearLog();
  L_MUTEX_Debug();
  const auto lines = tl_logLines();
  // A header and 117 resources, so the line index equals the resource number.
  ASSERT_EQ(lines.size(), 118u);
  EXPECT_EQ(lines[0], "mutex information (117 total)");
  EXPECT_EQ(lines[1], "  01 RES_DATABASE: task #0 () nest 0 mutex.lock 0");
  EXPECT_EQ(lines[13], "  13 RES_ALARMLIST: task #72 (MAINTHREAD) nest 2 mutex.lock 1");
}
