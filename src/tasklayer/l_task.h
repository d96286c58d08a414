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
// monotonic conditions, the start handshake, and the SIGUSR2 handler that ends a task's thread.
// Called once by main after the other objects of the layer. Returns 0.
ERC TASK_Init(void);

// Starts slot n (0 = the caller's own slot) as a detached thread running the slot's entry.
// Returns 0 once the new thread has passed its kick-off (or at once for a slot disabled on the
// command line); -7 for n outside 1..72 or before TASK_Init; -8 bad thread attributes or no
// entry routine linked; -9 no stack; -10 thread creation failed.
ERC L_TASK_Start(TASK n);

// Ends slot n (0 = the caller). Clears the slot's thread identity and sends the thread SIGUSR2.
// Ending oneself never returns. Returns 0, or -7 for an invalid n. Stack and locks stay for a
// later start; mailboxes, semaphores, resources and timers are not touched.
ERC L_TASK_Terminate(TASK n);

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
