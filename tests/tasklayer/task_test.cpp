// Task slots: start, end, identity, disabled slots, priorities and the dump.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "system/lm_options.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tl_fixture.h"

namespace {
std::string dumpLineOf(TASK n) {
  char prefix[16];
  snprintf(prefix, sizeof prefix, "  %02d %s:", n, str_tasks[n]);
  for (const std::string &line : tl_logLines())
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}
}  // namespace

TEST(Task, IdentityOfThreadsOutsideTheTable) {
  tl_expectInFreshProcess([] { EXPECT_EQ(L_TASK_GetID(0), MAIN_THREAD_TASK); });  // before TASK_Init
  tl_initLayer();
  EXPECT_EQ(L_TASK_GetID(0), MAIN_THREAD_TASK);
  TASK other = 0;
  std::thread([&] { other = L_TASK_GetID(0); }).join();
  EXPECT_EQ(other, MAIN_THREAD_TASK);
}

TEST(Task, InvalidNumbers) {
  tl_expectInFreshProcess([] { EXPECT_EQ(L_TASK_Start(3), -lsTASK_INVALID); });  // before TASK_Init
  tl_initLayer();
  for (TASK n : {73, -1, 1000}) {
    EXPECT_EQ(L_TASK_Start(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_Terminate(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_GetPriority(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_SetPriority(n, 50), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_LockMutex(n), -lsTASK_INVALID) << n;
  }
}

TEST(Task, StartedTaskKnowsItselfAndItsSlotEmptiesWhenItEnds) {
  tl_initLayer();
  std::atomic<TASK> seen{0};
  std::atomic<pthread_t> thread{0};
  std::atomic<bool> release{false};
  tl_setTaskBody(3, [&] {
    thread = pthread_self();
    seen = L_TASK_GetID(0);
    tl_waitFor([&] { return release.load(); });
  });
  ASSERT_EQ(L_TASK_Start(3), 0);
  // L_TASK_Start returns only after the kick-off: the slot holds the thread already.
  ASSERT_TRUE(tl_waitFor([&] { return thread.load() != 0; }));
  EXPECT_EQ(seen.load(), 3);
  EXPECT_EQ(L_TASK_GetID(thread.load()), 3);
  char name[32] = {};
  pthread_getname_np(thread.load(), name, sizeof name);
  EXPECT_STREQ(name, "DUMMYTASK");
  release = true;
  EXPECT_TRUE(tl_waitFor([&] { return L_TASK_GetID(thread.load()) == MAIN_THREAD_TASK; }));

  // The slot starts again after it ended.
  seen = 0;
  release = true;
  ASSERT_EQ(L_TASK_Start(3), 0);
  EXPECT_TRUE(tl_waitFor([&] { return seen.load() == 3; }));
}

TEST(Task, TerminateSelfDoesNotReturn) {
  tl_initLayer();
  std::atomic<int> stage{0};
  tl_setTaskBody(23, [&] {
    stage = 1;
    L_TASK_Terminate(0);
    stage = 2;
  });
  ASSERT_EQ(L_TASK_Start(23), 0);
  ASSERT_TRUE(tl_waitFor([&] { return stage.load() == 1; }));
  tl_clearLog();
  L_TASK_Debug();
  EXPECT_TRUE(tl_waitFor([&] {
    tl_clearLog();
    L_TASK_Debug();
    return dumpLineOf(23).find("pthread ID #0 ") != std::string::npos;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stage.load(), 1);
}

// Counts the task bodies' objects whose destructors ran.
std::atomic<int> g_unwound{0};
struct Unwound {
  ~Unwound() { ++g_unwound; }
};

TEST(Task, TerminateStopsAnotherTaskAtItsNextWait) {
  // Each kind of wait of the layer; the task's stack is unwound when it ends there.
  const struct {
    const char *what;
    std::function<void()> wait;
  } cases[] = {
      {"semaphore", [] { L_SEMA_Wait(SEMA_VIEW_UPDATE); }},
      {"several semaphores",
       [] {
         const SEMA list[] = {SEMA_VIEW_UPDATE, SEMA_KEYCLICK_GOOD, 0};
         L_SEMA_WaitMultiple(list);
       }},
      {"mailbox", [] { L_MBOX_ReceiveWait(M_PING); }},
      {"queue", [] {
         alignas(8) unsigned char element[256] = {};  // wider than any queue's element
         L_QUEUE_GetWait(Q_PING, element);
       }},
      {"sleep", [] { L_CLOCK_Sleep(600000); }},
      {"limited wait", [] { L_SEMA_WaitSeconds(SEMA_VIEW_UPDATE, 600); }},
  };
  tl_initLayer();
  for (const auto &c : cases) {
    std::atomic<pthread_t> thread{0};
    std::atomic<bool> returned{false};
    g_unwound = 0;
    tl_setTaskBody(28, [&] {
      Unwound guard;
      thread = pthread_self();
      for (;;) c.wait();
      returned = true;
    });
    ASSERT_EQ(L_TASK_Start(28), 0) << c.what;
    ASSERT_TRUE(tl_waitFor([&] { return thread.load() != 0; })) << c.what;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it reach its wait
    EXPECT_EQ(L_TASK_Terminate(28), 0) << c.what;
    EXPECT_EQ(L_TASK_GetID(thread.load()), MAIN_THREAD_TASK) << c.what;
    EXPECT_EQ(g_unwound.load(), 1) << c.what;
    EXPECT_FALSE(returned.load()) << c.what;
  }
}

// The wait for another task's end keeps its 2 s however the calendar clock is set meanwhile:
// with the calendar an hour behind (as before a GPS fix sets it), a task that lets go of its
// resource shortly after the request still ends within the wait.
TEST(Task, TheWaitForATasksEndIgnoresTheCalendarClock) {
  tl_initLayer();
  std::atomic<bool> holding{false};
  tl_setTaskBody(28, [&] {
    L_MUTEX_LockWait(RES_DATABASE);
    holding = true;
    while (!L_TASK_bStopRequested()) L_CLOCK_Sleep(5);
    L_CLOCK_Sleep(50);  // still inside the lock a while after the request
    L_MUTEX_Unlock(RES_DATABASE);
    for (;;) L_CLOCK_Sleep(5);
  });
  ASSERT_EQ(L_TASK_Start(28), 0);
  ASSERT_TRUE(tl_waitFor([&] { return holding.load(); }));
  tl_shiftCalendarClock(-3600);
  const ERC erc = L_TASK_Terminate(28);
  tl_shiftCalendarClock(0);
  EXPECT_EQ(erc, 0);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_DATABASE), 0);
}

TEST(Task, ATaskHoldingAResourceStopsOnlyOnceItLetsGo) {
  tl_initLayer();
  std::atomic<bool> holding{false}, release{false};
  tl_setTaskBody(28, [&] {
    L_MUTEX_LockWait(RES_DATABASE);
    holding = true;
    while (!release.load()) L_CLOCK_Sleep(5);  // waits while it owns the resource
    L_MUTEX_Unlock(RES_DATABASE);
    for (;;) L_CLOCK_Sleep(5);
  });
  ASSERT_EQ(L_TASK_Start(28), 0);
  ASSERT_TRUE(tl_waitFor([&] { return holding.load(); }));
  // Not ended inside the lock: the request stands.
  EXPECT_EQ(L_TASK_Terminate(28), -lsTIMEOUT);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_DATABASE), 28);
  release = true;
  EXPECT_TRUE(tl_waitFor([] { return L_MUTEX_GetOwnerTaskID(RES_DATABASE) == 0; }));
  EXPECT_TRUE(tl_waitFor([] {
    tl_clearLog();
    L_TASK_Debug();
    return dumpLineOf(28).find("pthread ID #0 ") != std::string::npos;
  }));
  // The slot starts afresh, without the old request.
  std::atomic<bool> ran{false};
  tl_setTaskBody(28, [&] {
    L_CLOCK_Sleep(1);
    ran = true;
  });
  ASSERT_EQ(L_TASK_Start(28), 0);
  EXPECT_TRUE(tl_waitFor([&] { return ran.load(); }));
}

TEST(Task, ALoopSeesTheRequestAndReturns) {
  tl_initLayer();
  std::atomic<bool> started{false}, sawIt{false};
  tl_setTaskBody(28, [&] {
    started = true;
    while (!L_TASK_bStopRequested()) std::this_thread::yield();  // busy, never waits
    sawIt = true;
  });
  ASSERT_EQ(L_TASK_Start(28), 0);
  ASSERT_TRUE(tl_waitFor([&] { return started.load(); }));
  EXPECT_FALSE(L_TASK_bStopRequested());  // the main thread is never asked
  EXPECT_EQ(L_TASK_Terminate(28), 0);
  EXPECT_TRUE(sawIt.load());
  EXPECT_EQ(L_TASK_Terminate(28), 0);  // a slot without a thread: nothing to do
}

TEST(Task, AbsentFeatureTaskEndsAtOnce) {
  tl_initLayer();
  EXPECT_EQ(L_TASK_Start(BTNCTASK), 0);
  EXPECT_TRUE(tl_waitFor([] {
    tl_clearLog();
    L_TASK_Debug();
    return dumpLineOf(BTNCTASK).find("pthread ID #0 ") != std::string::npos;
  }));
}

TEST(Task, DisabledSlotStartsNothing) {
  task_disabled[31 - 1] = TRUE;
  struct Enable {
    ~Enable() { task_disabled[31 - 1] = FALSE; }  // the slot is enabled again for later tests
  } enableAtEnd;
  tl_initLayer();
  std::atomic<bool> ran{false};
  tl_setTaskBody(31, [&] { ran = true; });
  EXPECT_EQ(L_TASK_Start(31), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(ran.load());
}

TEST(Task, PrioritiesAreRecordedOnly) {
  tl_initLayer();
  for (TASK n : {1, 2, 18, 13, 71, 72}) EXPECT_EQ(L_TASK_GetPriority(n), 100) << n;
  EXPECT_EQ(L_TASK_SetPriority(0, 60), 0);
  EXPECT_EQ(L_TASK_GetPriority(0), 100);
  int policy = -1;
  struct sched_param param {};
  pthread_getschedparam(pthread_self(), &policy, &param);
  EXPECT_EQ(policy, SCHED_OTHER);
}

TEST(Task, DumpFormat) {
  tl_initLayer();
  tl_clearLog();
  L_TASK_Debug();
  const auto lines = tl_logLines();
  ASSERT_EQ(lines.size(), 2u + 72u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(run time \d+\.\d{6} accumulated time \d+\.\d{6})"))) << lines[0];
  EXPECT_EQ(lines[1], "task information (72 total)");
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(  01 RTXCBUG: active 0 time \(0%\) 0\.000000 priority 0 pthread ID #0 mutex\.lock 0)")))
      << lines[2];
  EXPECT_TRUE(std::regex_match(lines[73], std::regex(R"(  72 MAINTHREAD: active 1 time \(100%\) \d+\.\d{6} priority 0 pthread ID #-?\d+ mutex\.lock 0)")))
      << lines[73];
}
