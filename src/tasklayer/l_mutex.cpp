// Resources: locks owned by task number and re-enterable by their owner. Any thread calls them;
// threads outside the task table all count as task 72. Lock order between resources is the
// callers' affair.
#include "tasklayer/l_mutex.h"

#include <errno.h>
#include <pthread.h>

#include <atomic>

#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_task.h"

namespace {

typedef struct tag_MUTEX_INFO {
  std::atomic<TASK> OwningTaskID{0};  // 0 when free; read without the lock by other tasks
  U32 NestLevel = 0;                  // touched only by the owner
  pthread_mutex_t MutexStruct = PTHREAD_MUTEX_INITIALIZER;  // held while the resource is owned
} MUTEX_INFO;

MUTEX_INFO s_mutexes[nres + 1];
std::atomic<bool> s_bInit{false};

bool s_valid(MUTEX r) { return s_bInit.load() && r >= 1 && r <= nres; }

// The caller already owns r: one level deeper.
ERC s_nest(MUTEX_INFO &res) {
  ++res.NestLevel;
  return -lsMUTEX_NESTED;
}

ERC s_own(MUTEX_INFO &res, TASK self) {
  res.OwningTaskID.store(self);
  res.NestLevel = 1;
  return lsSUCCESS;
}

}  // namespace

ERC MUTEX_Init(void) {
  for (MUTEX r = 1; r <= nres; ++r) {
    s_mutexes[r].OwningTaskID.store(0);
    s_mutexes[r].NestLevel = 0;
  }
  s_bInit.store(true);
  return lsSUCCESS;
}

ERC L_MUTEX_LockWait(MUTEX r) {
  if (!s_valid(r)) return -lsMUTEX_INVALID;
  MUTEX_INFO &res = s_mutexes[r];
  const TASK self = L_TASK_GetID(0);
  if (res.OwningTaskID.load() == self) return s_nest(res);
  pthread_mutex_lock(&res.MutexStruct);
  return s_own(res, self);
}

ERC L_MUTEX_Lock(MUTEX r) {
  if (!s_valid(r)) return -lsMUTEX_INVALID;
  MUTEX_INFO &res = s_mutexes[r];
  const TASK self = L_TASK_GetID(0);
  if (res.OwningTaskID.load() == self) return s_nest(res);
  if (pthread_mutex_trylock(&res.MutexStruct) != 0) return -lsMUTEX_BUSY;
  return s_own(res, self);
}

ERC L_MUTEX_LockTime(MUTEX r, TICKS ticks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, ticks);
  if (!s_valid(r)) return -lsMUTEX_INVALID;
  MUTEX_INFO &res = s_mutexes[r];
  const TASK self = L_TASK_GetID(0);
  if (res.OwningTaskID.load() == self) return s_nest(res);
  if (pthread_mutex_clocklock(&res.MutexStruct, CLOCK_MONOTONIC, &deadline) != 0) return -lsMUTEX_BUSY;
  return s_own(res, self);
}

ERC L_MUTEX_Unlock(MUTEX r) {
  if (!s_valid(r)) return -lsMUTEX_INVALID;
  MUTEX_INFO &res = s_mutexes[r];
  if (res.OwningTaskID.load() != L_TASK_GetID(0)) return -lsMUTEX_BUSY;
  if (--res.NestLevel > 0) return -lsMUTEX_NESTED;
  res.OwningTaskID.store(0);
  pthread_mutex_unlock(&res.MutexStruct);
  return lsSUCCESS;
}

S32 L_MUTEX_GetOwnerTaskID(MUTEX r) {
  if (!s_valid(r)) return -lsMUTEX_INVALID;
  return s_mutexes[r].OwningTaskID.load();
}

BOOLEAN L_MUTEX_bOwnsAny(TASK n) {
  if (!s_bInit.load()) return FALSE;
  for (MUTEX r = 1; r <= nres; ++r) {
    if (s_mutexes[r].OwningTaskID.load() == n) return TRUE;
  }
  return FALSE;
}

void L_MUTEX_Debug(void) {
  log_me("mutex information (%d total)", nres);
  for (MUTEX r = 1; r <= nres; ++r) {
    const MUTEX_INFO &res = s_mutexes[r];
    const TASK owner = res.OwningTaskID.load();
    log_me("  %02d %s: task #%d (%s) nest %d mutex.lock %d", r, str_mutexes[r], owner,
           owner >= 0 && owner <= MAIN_THREAD_TASK ? str_tasks[owner] : "INVALID", static_cast<int>(res.NestLevel),
           res.MutexStruct.__data.__lock);
  }
}
