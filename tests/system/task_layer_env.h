// Brings up the task layer in a test, benchmark or fuzz process (mutexes, semaphores,
// partitions, timers, mailboxes, queues, tasks; the calling thread becomes the main thread)
// and empties the data store: what Main has done before any data-store call. Also waits on
// the task layer's clock.
#pragma once

#include "system/h_database.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"

// The task layer alone, in the order the program's entry initialises it.
inline void InitTaskLayer() {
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
