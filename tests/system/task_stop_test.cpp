// Ending a task that keeps taking the data store's, the memory partitions' and the log's locks:
// the locks are all free once it has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"

namespace {

std::atomic<int> s_rounds{0};

// True when the data store, a partition and the log can each be used within a generous
// deadline from another thread.
bool s_bLocksAreFree() {
  // The data store's resource, which only task threads take.
  if (!TEST_bWaitFor([] { return L_MUTEX_GetOwnerTaskID(RES_DATABASE) == 0; }, 5000)) return false;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([done] {
    H_DATABASE_bUpdateValueU32(FCID_SSTS, 7, 2);
    void* pv = H_MEMORY_pvMalloc(40);
    H_MEMORY_vFree(pv);
    log_me("locks free");
    *done = true;
  }).detach();  // stays blocked for good when a lock was left held
  return TEST_bWaitFor([&] { return done->load(); }, 5000);
}

}  // namespace

// A task that spends nearly all its time inside the locks.
void T_HTML_vMain(void) {
  for (U32 i = 0;; ++i) {
    for (int k = 0; k < 1000; ++k) {
      H_DATABASE_bUpdateValueU32(FCID_SSTS, i, 2);
      void* pv = H_MEMORY_pvMalloc(40);
      H_MEMORY_vFree(pv);
    }
    log_me("busy %u", static_cast<unsigned>(i));
    ++s_rounds;
    L_CLOCK_Sleep(0);
  }
}

TEST(TaskStop, ATaskEndedWhileBusyWithTheLocksLeavesThemFree) {
  TEST_sUseFreshRoot();
  InitTaskLayerAndDatabase();
  for (int round = 0; round < 30; ++round) {
    s_rounds = 0;
    ASSERT_EQ(L_TASK_Start(HTMLTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return s_rounds.load() > 2; }));
    EXPECT_EQ(L_TASK_Terminate(HTMLTASK), 0);
    ASSERT_TRUE(s_bLocksAreFree()) << "a lock was left held by the ended task, round " << round;
  }
}
