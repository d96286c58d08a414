// Resources: 117 locks owned by task number and re-enterable by their owner. Every thread that
// is not a task counts as task 72, so two such threads must not hold one resource at a time.
#pragma once

#include "system/types.h"
#include "tasklayer/l_tables.h"

// Creates the 117 free resources. Called first by main. Returns 0.
ERC MUTEX_Init(void);

// Takes resource r, blocking while another task owns it. 0 when taken; -23 when the caller
// already owned it (nesting counted; callers treat 0 and -23 alike); -21 outside 1..117.
ERC L_MUTEX_LockWait(MUTEX r);

// As L_MUTEX_LockWait without blocking: -22 when another task owns it.
ERC L_MUTEX_Lock(MUTEX r);

// As L_MUTEX_LockWait with a limit in milliseconds: -22 when the limit passes.
ERC L_MUTEX_LockTime(MUTEX r, TICKS ticks);

// Releases one level of nesting. 0 when the resource became free; -23 while the caller still
// holds it; -22 when the caller is not the owner (nothing changes); -21 invalid.
ERC L_MUTEX_Unlock(MUTEX r);

// The owner of r (0 when free); -21 for an invalid r.
S32 L_MUTEX_GetOwnerTaskID(MUTEX r);

// TRUE when task n owns at least one resource. Never blocks.
BOOLEAN L_MUTEX_bOwnsAny(TASK n);

// Resource part of the state dump, written through log_me.
void L_MUTEX_Debug(void);
