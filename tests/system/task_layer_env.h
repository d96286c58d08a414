// Brings up the task layer in a test, benchmark or fuzz process (mutexes, semaphores,
// partitions, timers, mailboxes, queues, tasks; the calling thread becomes the main thread)
// and empties the data store with its narrow text mode: what Main has done before any
// data-store call. Also waits on the task layer's clock.
#pragma once

#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"
#include "util/u_wstring.h"

// Ends every task still running in this process, frees their timers and the test thread's, and
// empties every mailbox, so that what a test started does not run on into the next test of the
// process (a GoogleTest program runs all its tests in one process). Returns the number of tasks that did not end (each was asked
// to stop and is waited for 2 s; see L_TASK_Terminate). Nothing to do before the layer is up.
inline int TEST_nEndTasks() {
  if (L_TASK_GetPriority(1) < 0) return 0;  // the task layer is not up yet
  int nStuck = 0;
  for (TASK n = 1; n <= ntasks; ++n) {
    if (L_TASK_Terminate(n) != 0) {
      ++nStuck;
    } else {
      L_TIMER_u32ReleaseAllOf(n);  // the timers it held, else a few dozen starts use them up
    }
  }
  L_TIMER_u32ReleaseAllOf(MAIN_THREAD_TASK);  // and the test's own
  // Messages left for a task of the test: the next test's task must not take them. A record
  // from the partitions goes back to them (a record of the test's own is only dropped).
  for (MBOX m = 1; m <= nmboxes; ++m) {
    while (void* pv = L_MBOX_Receive(m)) H_MEMORY_vFree(pv);
  }
  return nStuck;
}

// The task layer alone, in the order the program's entry initialises it. A second call in the
// same process (the next test) first ends the tasks the earlier test left running, then
// returns the semaphores and resources to their initial state.
inline void InitTaskLayer() {
  TEST_nEndTasks();
  MUTEX_Init();
  SEMA_Init();
  MEM_Init();
  TIMER_Init();
  MBOX_Init();
  QUEUE_Init();
  TASK_Init();
}

// The task layer and an empty data store.
inline void InitTaskLayerAndDatabase() {
  InitTaskLayer();
  H_DATABASE_vInit();
  // The text mode of the empty store, as the program starts with, not an earlier test's.
  U_WSTRING_vUpdateCurrentLanguage();
}

inline TICKS TEST_ticksNow() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

// Waits (generously) until pred holds, on the task layer's clock; FALSE when it never did.
template <typename Pred>
bool TEST_bWaitFor(Pred pred, TICKS limit = 5000) {
  const TICKS start = TEST_ticksNow();
  while (!pred()) {
    if (TEST_ticksNow() - start > limit) return false;
    L_CLOCK_Sleep(2);
  }
  return true;
}
