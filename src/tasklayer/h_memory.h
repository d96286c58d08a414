// The allocator of the application's dynamic data: eight fixed-block partitions with usable
// sizes 60, 340, 1024, 4096, 8796, 16384, 131076 and 409696 bytes. A request takes a block of
// the smallest partition that fits, falls back to larger ones when that one is full, and waits
// when all of them are full. Payloads are aligned for any type (16 bytes).
#pragma once

#include <cstddef>


// Largest request any partition serves.
inline constexpr size_t H_MEMORY_MAX_REQUEST = 409696;

// A block of at least size bytes. Never returns none: waits while every fitting partition is
// full; a request above 409,696 bytes is fatal ("Requesting a partition that is too large",
// recorded in FATAL.LOG, then the program resets).
void *H_MEMORY_pvMalloc(size_t size);

// As H_MEMORY_pvMalloc without waiting: none when every fitting partition is full.
void *H_MEMORY_pvMallocNoWait(size_t size);

// H_MEMORY_pvMalloc of count * size bytes, zero-filled.
void *H_MEMORY_pvCalloc(size_t count, size_t size);

// Resizes a block: none behaves as H_MEMORY_pvMalloc; the same pointer when the smallest
// partition fitting size is the block's own; otherwise a new block (shrinks move down too)
// receives the smaller of the two usable sizes and the old block is freed.
void *H_MEMORY_pvRealloc(void *block, size_t size);

// Returns a block to its partition and wakes one waiter. none is ignored. Freeing twice or a
// pointer that is not from the partitions is the caller's fault.
void H_MEMORY_vFree(void *block);

// A receiver's disposal of a message: signals its acknowledgement semaphore and leaves the
// record to the sender when it has one, else frees it.
void H_MEMORY_vDumpMail(void *msg);

// For tests of the allocator: every block of the partitions goes back, as at the program's
// start. Only where nothing still uses a block (blocks held by running tasks or kept by
// modules would be handed out twice).
void H_MEMORY_vFreeAllForTests(void);
