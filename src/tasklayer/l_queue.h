// Queues: 13 bounded first-in-first-out rings of fixed-width elements that can signal
// semaphores when they become not empty, not full, full or empty. Every slot of the ring is
// used; a full queue refuses a put and never overwrites.
#pragma once

#include "system/types.h"
#include "tasklayer/l_tables.h"

// Conditions a queue signals a semaphore on.
typedef enum tag_QUEUE_CONDITION {
  QNE = 0,  // an element was put (signalled on every put)
  QNF = 1,  // an element was taken from a full queue
  QF = 2,   // the queue became full
  QE = 3,   // the last element was taken
} QUEUE_CONDITION;

// Creates the 13 queues with their generated width and depth; each takes its buffer from the
// general heap at its first put or get. Called once by main. Returns 0. A later call puts
// every queue back in that state: generated shape, empty, no condition semaphores.
ERC QUEUE_Init(void);

// Copies one element (width bytes) in. 0; -19 when full; -16 for an invalid queue or when its
// buffer cannot be made.
ERC L_QUEUE_Put(QUEUE q, const void *element);

// Copies the oldest element out. 0; -20 when empty; -16 invalid.
ERC L_QUEUE_Get(QUEUE q, void *element);

// Put or get, waiting without limit while the queue is full or empty. 0; -16 invalid.
ERC L_QUEUE_PutWait(QUEUE q, const void *element);
ERC L_QUEUE_GetWait(QUEUE q, void *element);

// As the waiting calls with a limit; -19 or -20 after it.
ERC L_QUEUE_PutWaitTicks(QUEUE q, const void *element, TICKS ticks);
ERC L_QUEUE_PutWaitSeconds(QUEUE q, const void *element, U32 seconds);
ERC L_QUEUE_GetWaitTicks(QUEUE q, void *element, TICKS ticks);
ERC L_QUEUE_GetWaitSeconds(QUEUE q, void *element, U32 seconds);

// Empties the queue (signals QNF when it was full and QE when it held elements). 0; -16.
ERC L_QUEUE_Purge(QUEUE q);

// Elements held; -16 for an invalid queue.
S32 L_QUEUE_Inquire(QUEUE q);

// Binds a semaphore (0 unbinds) to a condition. 0; -16 invalid queue; -17 condition above 3;
// -2 semaphore outside 0..317.
ERC L_QUEUE_DefineSema(QUEUE q, SEMA sema, QUEUE_CONDITION condition);

// Re-shapes a queue to depth elements of width bytes. With a caller's buffer (which must stay
// valid for the run), the queue works over it and already holds count elements from its start;
// without one, the layer allocates (or reuses) its own buffer and the queue starts empty.
// 0; -16 invalid queue; -18 when the buffer cannot be made or the shape is impossible.
ERC L_QUEUE_Define(QUEUE q, U32 width, U32 depth, void *buffer, U32 count);

// Queue part of the state dump, written through log_me.
void L_QUEUE_Debug(void);
