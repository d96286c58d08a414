// Timers: 75 one-shot or periodic countdowns that signal a semaphore when they expire. The
// expiries arrive as POSIX timer signals and are turned into semaphore signals on the "timer"
// thread, so no task-layer call is ever made from a signal handler. A timer belongs to the task
// that allocated it; only that task may start, stop or release it.
#pragma once

#include <time.h>

#include <atomic>

#include "system/types.h"
#include "tasklayer/l_tables.h"

// One timer. A timer handle is the address of its TIMER_INFO; callers never touch the fields.
typedef struct tag_TIMER_INFO {
  std::atomic<U8> u8TimerState;        // 0 idle, 1 running once, 2 running periodically
  std::atomic<U8> u8TimerSignal;       // expiries not yet passed on by the timer thread
  TASK OwningTaskID;                   // 0 when free; written under the timer lock
  SEMA Semaphore;                      // signalled on expiry, 0 none
  timer_t TimerID;                     // the platform timer, created once per entry
  std::atomic<U32> timer_fired_count;  // expiries seen
  std::atomic<U32> timer_queue_count;  // expiries queued to the timer thread
  BOOLEAN bCreated;                    // TimerID exists
} TIMER_INFO;
// The name some modules use for a timer handle's target.
typedef TIMER_INFO CLKBLK;

// Timer states.
enum { TIMER_IDLE = 0, TIMER_RUNNING_ONCE = 1, TIMER_RUNNING_PERIODIC = 2 };

// Creates the 75 timers, the pipe and the "timer" thread, installs the SIGUSR1 handler and
// creates each entry's platform timer. Called once by main. Returns 0, or -11 when the pipe,
// the thread or the signal handler cannot be made; every timer call then refuses. A later call
// only sets the expiry counts back to 0.
ERC TIMER_Init(void);

// Reserves the first free timer for the calling task, idle and without semaphore.
// None when all 75 are taken or TIMER_Init did not succeed.
TIMER_INFO *L_TIMER_Allocate(void);

// Starts a timer of the caller (none = allocate one first): signals sema after start ms, then
// every repeat ms when repeat > 0. start 0 signals at once (then periodic when repeat > 0).
// sema < 0 keeps the previous semaphore; 0 or a number replaces it; a pending signal of the
// semaphore is withdrawn first. A running timer is re-armed from now.
// Returns the handle; none when no timer is free or the timer belongs to another task.
TIMER_INFO *L_TIMER_Start(TIMER_INFO *timer, TICKS start, TICKS repeat, SEMA sema);

// Disarms a running timer of the caller. 0; -12 for none or another task's timer; -14 idle.
// An expiry already on its way to the timer thread is then dropped.
ERC L_TIMER_Stop(TIMER_INFO *timer);

// Disarms and frees a timer of the caller. 0; -13 before TIMER_Init; -12 for none or another
// task's timer.
ERC L_TIMER_Release(TIMER_INFO *timer);

// Disarms and frees every timer of task owner, which has ended (a task started again allocates
// its own afresh); returns how many. Called from outside the task, never while it runs.
U32 L_TIMER_u32ReleaseAllOf(TASK owner);

// Milliseconds until the next expiry, rounded; 0 for none or an idle timer.
TICKS L_TIMER_GetRemaining(TIMER_INFO *timer);

// Ticks since *stamp (modulo 2^32); stores the current tick count in *stamp.
TICKS L_TIMER_GetElapsed(TICKS *stamp);

// Re-initialises one entry (idle, no semaphore, counts 0) for an owner and makes sure its
// platform timer exists. 0; -11 when the platform timer cannot be created; -12 for none.
ERC L_TIMER_InitTimer(TIMER_INFO *timer, TASK owner);

// Timer part of the state dump, written through log_me.
void L_TIMER_Debug(void);
