// Semaphores: 317 event flags (signalled or not, never counted), at most one waiting task each,
// and the multiple wait that every task loop is built on.
#pragma once

#include "system/types.h"
#include "tasklayer/l_tables.h"

// Creates the 317 semaphores, none signalled or waited on. Called once by main. Returns 0.
ERC SEMA_Init(void);

// Signals s and wakes its waiting task. 0; -3 when already signalled (the first signal and its
// time stamp stay); -2 for s outside 1..317. Never blocks beyond the semaphore's short lock.
ERC L_SEMA_Signal(SEMA s);

// Signals every valid member of a 0-terminated list, skipping members already signalled.
// 0; -2 when the list is missing, empty or has no valid member.
ERC L_SEMA_SignalMultiple(const SEMA *list);

// Withdraws a pending signal of s unless a task waits on it. 0; -2 for an invalid s.
ERC L_SEMA_SetPending(SEMA s);

// L_SEMA_SetPending for every valid member of a 0-terminated list; -2 as L_SEMA_SignalMultiple.
ERC L_SEMA_SetPendingMultiple(const SEMA *list);

// Waits without limit until s is signalled and consumes the signal. 0; -2 invalid s; -6 when
// another task already waits on s.
ERC L_SEMA_Wait(SEMA s);

// As L_SEMA_Wait with a limit in milliseconds (ticks) or seconds; -1 after the limit.
ERC L_SEMA_WaitTicks(SEMA s, TICKS ticks);
ERC L_SEMA_WaitSeconds(SEMA s, U32 seconds);

// Waits without limit until one member of a 0-terminated list is signalled and returns that
// member's number, consuming only its signal; among several signalled members the earliest
// signal wins (the front of the list on equal stamps). Members outside 1..317 are skipped.
// -2 when the list has no valid member; -6 when a member already has a waiting task.
S32 L_SEMA_WaitMultiple(const SEMA *list);

// The waiting task of s; else -5 when s is signalled, -4 when not; -2 for an invalid s.
S32 L_SEMA_GetWaitingTaskID(SEMA s);

// Semaphore part of the state dump, written through log_me: one line per semaphore.
void L_SEMA_Debug(void);
