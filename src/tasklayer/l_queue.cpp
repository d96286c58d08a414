// Queues: bounded rings of fixed-width elements that signal semaphores on their changes between
// empty, not empty, full and not full. Any thread puts and gets; each queue's state is guarded by
// its own recursive lock, and one condition serves both waits for space and for an element.
// The semaphores of a change are signalled once the queue's lock is let go, so a task woken
// by one finds the queue free to take from.
#include "tasklayer/l_queue.h"

#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"

namespace {

constexpr int CONDITIONS = 4;

typedef struct tag_QUEUE_INFO {
  QUEUE_PARAM QueueParam;
  U8 *ptrQueueBase;
  U8 *ptrQueueEnd;
  U32 QueueCount;
  U8 *ptrQueuePut;
  U8 *ptrQueueGet;
  U8 *ptrQueueCreated;  // the buffer the layer allocated, none when it is the caller's
  size_t sizQueueCreated;
  SEMA QueueSemas[CONDITIONS];
  pthread_mutex_t QueueMutex;  // recursive
  pthread_condattr_t QueueCondAttr;
  pthread_cond_t QueueCond;  // monotonic; any change of the count
} QUEUE_INFO;

QUEUE_INFO s_queues[nqueues + 1];
std::atomic<bool> s_bInit{false};

bool s_valid(QUEUE q) { return s_bInit.load() && q >= 1 && q <= nqueues; }

// The semaphores one change signals (at most two: not empty and full, or not full and
// empty), noted under the queue's lock and signalled after it in the order noted.
struct Signals {
  SEMA asSema[2] = {0, 0};
  int n = 0;
  void note(const QUEUE_INFO &queue, QUEUE_CONDITION condition) {
    if (queue.QueueSemas[condition] != 0 && n < 2) asSema[n++] = queue.QueueSemas[condition];
  }
  void send() const {
    for (int i = 0; i < n; ++i) L_SEMA_Signal(asSema[i]);
  }
};

// Makes the queue's own buffer on first use; the queue lock is held.
bool s_ensureBuffer(QUEUE_INFO &queue) {
  if (queue.ptrQueueBase != nullptr) return true;
  const size_t bytes = static_cast<size_t>(queue.QueueParam.QParamWidth) * queue.QueueParam.QParamDepth;
  U8 *buffer = bytes != 0 ? static_cast<U8 *>(calloc(1, bytes)) : nullptr;
  if (buffer == nullptr) return false;
  queue.ptrQueueCreated = buffer;
  queue.sizQueueCreated = bytes;
  queue.ptrQueueBase = queue.ptrQueueGet = queue.ptrQueuePut = buffer;
  queue.ptrQueueEnd = buffer + bytes;
  queue.QueueCount = 0;
  return true;
}

U8 *s_advance(const QUEUE_INFO &queue, U8 *position) {
  position += queue.QueueParam.QParamWidth;
  return position >= queue.ptrQueueEnd ? queue.ptrQueueBase : position;
}

ERC s_putLocked(QUEUE_INFO &queue, const void *element, Signals &signals) {
  if (!s_ensureBuffer(queue)) return -lsQUEUE_INVALID;
  if (queue.QueueCount >= queue.QueueParam.QParamDepth) return -lsQUEUE_FULL;
  memcpy(queue.ptrQueuePut, element, queue.QueueParam.QParamWidth);
  queue.ptrQueuePut = s_advance(queue, queue.ptrQueuePut);
  ++queue.QueueCount;
  signals.note(queue, QNE);
  if (queue.QueueCount == queue.QueueParam.QParamDepth) signals.note(queue, QF);
  pthread_cond_broadcast(&queue.QueueCond);
  return lsSUCCESS;
}

ERC s_getLocked(QUEUE_INFO &queue, void *element, Signals &signals) {
  if (!s_ensureBuffer(queue)) return -lsQUEUE_INVALID;
  if (queue.QueueCount == 0) return -lsQUEUE_EMPTY;
  const bool wasFull = queue.QueueCount == queue.QueueParam.QParamDepth;
  memcpy(element, queue.ptrQueueGet, queue.QueueParam.QParamWidth);
  queue.ptrQueueGet = s_advance(queue, queue.ptrQueueGet);
  --queue.QueueCount;
  if (wasFull) signals.note(queue, QNF);
  if (queue.QueueCount == 0) signals.note(queue, QE);
  pthread_cond_broadcast(&queue.QueueCond);
  return lsSUCCESS;
}

// Repeats a put or get while it reports `busy`, waiting on the condition until the deadline
// (none: without limit).
template <typename Op>
ERC s_retry(QUEUE q, Op op, ERC busy, const struct timespec *deadline) {
  if (!s_valid(q)) return -lsQUEUE_INVALID;
  QUEUE_INFO &queue = s_queues[q];
  Signals signals;
  pthread_mutex_lock(&queue.QueueMutex);
  ERC rc = op(queue, signals);
  bool stop = false;
  while (rc == busy) {
    const int waited = L_TASK_iWaitCondition(&queue.QueueCond, &queue.QueueMutex, deadline);
    stop = waited == ECANCELED;
    if (stop) break;
    rc = op(queue, signals);
    if (waited != 0) break;
  }
  pthread_mutex_unlock(&queue.QueueMutex);
  signals.send();
  if (stop) L_TASK_Terminate(0);  // a task asked to stop ends here, the queue's lock let go
  return rc;
}

ERC s_putWait(QUEUE q, const void *element, const struct timespec *deadline) {
  return s_retry(
      q, [element](QUEUE_INFO &queue, Signals &signals) { return s_putLocked(queue, element, signals); },
      -lsQUEUE_FULL, deadline);
}

ERC s_getWait(QUEUE q, void *element, const struct timespec *deadline) {
  return s_retry(
      q, [element](QUEUE_INFO &queue, Signals &signals) { return s_getLocked(queue, element, signals); },
      -lsQUEUE_EMPTY, deadline);
}

}  // namespace

ERC QUEUE_Init(void) {
  if (s_bInit.load()) {
    // A second start of the layer (a test program starts it for each test): every queue is
    // back in its generated shape, empty and without condition semaphores, and no longer
    // refers to a buffer an earlier caller lent it.
    for (QUEUE q = 1; q <= nqueues; ++q) {
      QUEUE_INFO &queue = s_queues[q];
      pthread_mutex_lock(&queue.QueueMutex);
      free(queue.ptrQueueCreated);
      queue.ptrQueueCreated = nullptr;
      queue.sizQueueCreated = 0;
      queue.ptrQueueBase = queue.ptrQueueEnd = queue.ptrQueuePut = queue.ptrQueueGet = nullptr;
      queue.QueueCount = 0;
      queue.QueueParam = QueueParams[q];
      for (SEMA &sema : queue.QueueSemas) sema = 0;
      pthread_cond_broadcast(&queue.QueueCond);
      pthread_mutex_unlock(&queue.QueueMutex);
    }
    return lsSUCCESS;
  }
  for (QUEUE q = 1; q <= nqueues; ++q) {
    QUEUE_INFO &queue = s_queues[q];
    queue.QueueParam = QueueParams[q];
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&queue.QueueMutex, &attr);
    pthread_mutexattr_destroy(&attr);
    pthread_condattr_init(&queue.QueueCondAttr);
    pthread_condattr_setclock(&queue.QueueCondAttr, CLOCK_MONOTONIC);
    pthread_cond_init(&queue.QueueCond, &queue.QueueCondAttr);
  }
  s_bInit.store(true);
  return lsSUCCESS;
}

ERC L_QUEUE_Put(QUEUE q, const void *element) {
  if (!s_valid(q)) return -lsQUEUE_INVALID;
  QUEUE_INFO &queue = s_queues[q];
  Signals signals;
  pthread_mutex_lock(&queue.QueueMutex);
  const ERC rc = s_putLocked(queue, element, signals);
  pthread_mutex_unlock(&queue.QueueMutex);
  signals.send();
  return rc;
}

ERC L_QUEUE_Get(QUEUE q, void *element) {
  if (!s_valid(q)) return -lsQUEUE_INVALID;
  QUEUE_INFO &queue = s_queues[q];
  Signals signals;
  pthread_mutex_lock(&queue.QueueMutex);
  const ERC rc = s_getLocked(queue, element, signals);
  pthread_mutex_unlock(&queue.QueueMutex);
  signals.send();
  return rc;
}

ERC L_QUEUE_PutWait(QUEUE q, const void *element) { return s_putWait(q, element, nullptr); }

ERC L_QUEUE_GetWait(QUEUE q, void *element) { return s_getWait(q, element, nullptr); }

ERC L_QUEUE_PutWaitTicks(QUEUE q, const void *element, TICKS ticks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, ticks);
  return s_putWait(q, element, &deadline);
}

ERC L_QUEUE_PutWaitSeconds(QUEUE q, const void *element, U32 seconds) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, seconds);
  return s_putWait(q, element, &deadline);
}

ERC L_QUEUE_GetWaitTicks(QUEUE q, void *element, TICKS ticks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, ticks);
  return s_getWait(q, element, &deadline);
}

ERC L_QUEUE_GetWaitSeconds(QUEUE q, void *element, U32 seconds) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, seconds);
  return s_getWait(q, element, &deadline);
}

ERC L_QUEUE_Purge(QUEUE q) {
  if (!s_valid(q)) return -lsQUEUE_INVALID;
  QUEUE_INFO &queue = s_queues[q];
  Signals signals;
  pthread_mutex_lock(&queue.QueueMutex);
  if (queue.QueueCount > 0) {
    const bool wasFull = queue.QueueCount == queue.QueueParam.QParamDepth;
    queue.QueueCount = 0;
    queue.ptrQueueGet = queue.ptrQueuePut;
    if (wasFull) signals.note(queue, QNF);
    signals.note(queue, QE);
    pthread_cond_broadcast(&queue.QueueCond);
  }
  pthread_mutex_unlock(&queue.QueueMutex);
  signals.send();
  return lsSUCCESS;
}

S32 L_QUEUE_Inquire(QUEUE q) {
  if (!s_valid(q)) return -lsQUEUE_INVALID;
  QUEUE_INFO &queue = s_queues[q];
  pthread_mutex_lock(&queue.QueueMutex);
  const S32 count = static_cast<S32>(queue.QueueCount);
  pthread_mutex_unlock(&queue.QueueMutex);
  return count;
}

ERC L_QUEUE_DefineSema(QUEUE q, SEMA sema, QUEUE_CONDITION condition) {
  if (!s_valid(q)) return -lsQUEUE_INVALID;
  if (static_cast<unsigned>(condition) >= CONDITIONS) return -lsQCOND_INVALID;
  if (sema < 0 || sema > nsemas) return -lsSEMA_INVALID;
  QUEUE_INFO &queue = s_queues[q];
  pthread_mutex_lock(&queue.QueueMutex);
  queue.QueueSemas[condition] = sema;
  pthread_mutex_unlock(&queue.QueueMutex);
  return lsSUCCESS;
}

ERC L_QUEUE_Define(QUEUE q, U32 width, U32 depth, void *buffer, U32 count) {
  if (!s_valid(q)) return -lsQUEUE_INVALID;
  // An empty shape, or more elements than the buffer holds, cannot make a queue.
  if (width == 0 || depth == 0 || count > depth) return -lsQUEUE_NO_MEMORY;
  const size_t bytes = static_cast<size_t>(width) * depth;
  QUEUE_INFO &queue = s_queues[q];
  ERC rc = lsSUCCESS;
  pthread_mutex_lock(&queue.QueueMutex);
  if (buffer != nullptr) {
    free(queue.ptrQueueCreated);
    queue.ptrQueueCreated = nullptr;
    queue.sizQueueCreated = 0;
    queue.ptrQueueBase = static_cast<U8 *>(buffer);
    queue.QueueCount = count;
  } else {
    if (queue.ptrQueueCreated == nullptr || queue.sizQueueCreated < bytes) {
      U8 *own = static_cast<U8 *>(calloc(1, bytes));
      if (own == nullptr) {
        rc = -lsQUEUE_NO_MEMORY;
      } else {
        free(queue.ptrQueueCreated);
        queue.ptrQueueCreated = own;
        queue.sizQueueCreated = bytes;
      }
    }
    if (rc == lsSUCCESS) {
      queue.ptrQueueBase = queue.ptrQueueCreated;
      queue.QueueCount = 0;
    }
  }
  if (rc == lsSUCCESS) {
    queue.QueueParam = {width, depth};
    queue.ptrQueueEnd = queue.ptrQueueBase + bytes;
    queue.ptrQueueGet = queue.ptrQueueBase;
    // A full buffer wraps its write position back to the base.
    queue.ptrQueuePut = queue.ptrQueueBase + static_cast<size_t>(width) * (queue.QueueCount % depth);
    pthread_cond_broadcast(&queue.QueueCond);
  }
  pthread_mutex_unlock(&queue.QueueMutex);
  return rc;
}

void L_QUEUE_Debug(void) {
  log_me("queue information (%d total)", nqueues);
  if (!s_bInit.load()) return;
  for (QUEUE q = 1; q <= nqueues; ++q) {
    const QUEUE_INFO &queue = s_queues[q];
    log_me("  %02d %s: width %d depth %d count %d QNE %d QNF %d QF %d QE %d mutex.lock %d", q, str_queues[q],
           static_cast<int>(queue.QueueParam.QParamWidth), static_cast<int>(queue.QueueParam.QParamDepth),
           static_cast<int>(queue.QueueCount), queue.QueueSemas[QNE], queue.QueueSemas[QNF], queue.QueueSemas[QF],
           queue.QueueSemas[QE], queue.QueueMutex.__data.__lock);
  }
}
