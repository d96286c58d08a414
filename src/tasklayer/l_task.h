// Tasks over POSIX threads: the fixed table of task slots, starting and ending a task, the
// calling task's identity, the per-slot lock and condition on which semaphore waits are built,
// and the activity accounting shown by the state dump. Also the result codes of the whole layer.
#pragma once

#include <pthread.h>
#include <time.h>

#include "system/types.h"
#include "tasklayer/l_tables.h"

// Failure codes of the task layer; a call returns 0 or the negated code (ERC).
enum LINUX_SVC_RETURN_CODES {
  lsSUCCESS = 0,
  lsTIMEOUT = 1,
  lsSEMA_INVALID = 2,
  lsSEMA_OVERRUN = 3,
  lsSEMA_PENDING = 4,
  lsSEMA_DONE = 5,
  lsSEMA_WAIT_CONFLICT = 6,
  lsTASK_INVALID = 7,
  lsTASK_PARAMS = 8,
  lsTASK_MEMORY = 9,
  lsTASK_START = 10,
  lsNO_TIMER = 11,
  lsTIMER_ILLEGAL = 12,
  lsTIMER_UNINIT = 13,
  lsTIMER_INACTIVE = 14,
  lsNO_CLOCK = 15,
  lsQUEUE_INVALID = 16,
  lsQCOND_INVALID = 17,
  lsQUEUE_NO_MEMORY = 18,
  lsQUEUE_FULL = 19,
  lsQUEUE_EMPTY = 20,
  lsMUTEX_INVALID = 21,
  lsMUTEX_BUSY = 22,
  lsMUTEX_NESTED = 23,
  lsMAP_INVALID = 24,
  lsMAP_CROSSED = 25,
  lsMAP_NO_MEMORY = 26,
  lsMAP_NONE_AVAIL = 27,
  lsMBOX_INVALID = 28,
  lsCOUNT = 29,
};

// Slots disabled on the command line are read from task_disabled (system/lm_options.h).

// Creates the 72 slots (71 from TaskParams, 72 = the calling thread), their recursive locks and
// monotonic conditions, and the start handshake. Called once by main after the other objects of
// the layer. Returns 0. A later call only starts the active-time accounting afresh.
ERC TASK_Init(void);

// Starts slot n (0 = the caller's own slot) as a detached thread running the slot's entry.
// Returns 0 once the new thread has passed its kick-off (or at once for a slot disabled on the
// command line); -7 for n outside 1..72 or before TASK_Init; -8 bad thread attributes or no
// entry routine linked; -9 no stack; -10 thread creation failed.
ERC L_TASK_Start(TASK n);

// Ends slot n (0 = the caller). Ending oneself ends the thread at once and never returns.
// Another task is never ended from outside, as it might hold a lock: it is asked to stop and
// woken from any wait of this layer; it stops at its next semaphore, mailbox, queue or sleep
// wait made while it owns no resource (L_MUTEX), or earlier where its loop sees
// L_TASK_bStopRequested and returns from its entry routine. The thread then ends with its stack
// unwound (destructors run). The caller waits for that up to 2 s: 0 when the task ended (or the
// slot had no thread), -1 (lsTIMEOUT) when it has not ended yet (the request stands), -7 for an
// invalid n. Stack and locks stay for a later start; mailboxes, semaphores, resources and
// timers are not touched.
ERC L_TASK_Terminate(TASK n);

// TRUE once the calling task has been asked to stop: its loop should return from its entry
// routine. Never blocks.
BOOLEAN L_TASK_bStopRequested(void);

// TRUE when the calling task has been asked to stop and owns no resource: a wait of this layer
// then gives up, lets go of its own locks and ends the task (L_TASK_Terminate(0)). Never blocks.
BOOLEAN L_TASK_bMustStop(void);

// For the waits of this layer: pthread_cond_wait (deadline null) or pthread_cond_timedwait on
// cond, whose mutex the caller holds, that also ends when the calling task must stop (see
// L_TASK_bMustStop). Returns what the wait returned (0, ETIMEDOUT), or ECANCELED, without
// waiting, when the task must stop.
int L_TASK_iWaitCondition(pthread_cond_t *cond, pthread_mutex_t *mutex, const struct timespec *deadline);

// Sleeps until the monotonic deadline; a task asked to stop (see L_TASK_bMustStop) ends here
// instead.
void L_TASK_vSleepUntil(const struct timespec *deadline);

// Task number of a thread (0 = the calling thread); 72 for any thread that is not a task and
// before TASK_Init. Never blocks.
TASK L_TASK_GetID(pthread_t thread);

// 100 - the platform priority of slot n (100 for every task on Linux); -7 for an invalid n.
S32 L_TASK_GetPriority(TASK n);

// Records a new priority for slot n (0 re-applies the stored one) and applies it to the slot's
// thread. Changes nothing on Linux. Returns 0, -8 when applying failed, -7 for an invalid n.
ERC L_TASK_SetPriority(TASK n, PRIORITY priority);

// Activity accounting of the calling thread's slot (72 for non-task threads): Deactivate before
// a blocking wait, Activate after it.
void L_TASK_Activate(void);
void L_TASK_Deactivate(void);

// Lock or unlock slot n's own recursive lock (0 = caller). -7 for an invalid n; 0 without
// locking when the slot has no thread.
ERC L_TASK_LockMutex(TASK n);
ERC L_TASK_UnlockMutex(TASK n);

// Wakes whoever waits on slot n's condition (taken under the slot lock). 0; no effect when the
// slot has no thread.
ERC L_TASK_SignalConditional(TASK n);

// Waits on slot n's condition; the caller holds the slot lock. Marks the caller inactive while
// it sleeps. Returns 0 (spurious wake-ups included: callers re-check their condition).
ERC L_TASK_WaitConditional(TASK n);

// As L_TASK_WaitConditional with an absolute deadline on the monotonic clock: 0 when woken,
// -1 when the deadline passed or the wait failed.
ERC L_TASK_WaitConditionalTimed(TASK n, const struct timespec *deadline);

// Task part of the state dump, written through log_me: run and accumulated time, then one line
// per slot 1..72.
void L_TASK_Debug(void);
