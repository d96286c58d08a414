// Memory maps: numbered pools of equal-sized blocks with an owner per block. The partitions of
// the allocator (h_memory.h) are eight such maps; nothing else creates maps in this program.
#pragma once

#include "system/types.h"
#include "tasklayer/l_tables.h"

// A map number (1..8).
typedef S32 MAP;

// Creates the 8 map descriptors with their locks and conditions, no blocks yet. Called once by
// main. Returns 0.
ERC MEM_Init(void);

// Makes a map over a caller's area of count blocks of block_size bytes (the area must stay for
// the run). Returns the map number 1..8; -24 when an argument is 0; -26 when the owner table
// cannot be made or MEM_Init has not run; -27 when all 8 maps are used.
S32 L_MEM_Create(void *area, U32 block_size, U32 count);

// The lowest-numbered free block, owned by the calling task; none when the map is full or
// invalid. Never blocks beyond the map's lock.
void *L_MEM_Allocate(MAP map);

// As L_MEM_Allocate, waiting until a block is freed; none only for an invalid map.
void *L_MEM_AllocateWait(MAP map);

// As L_MEM_AllocateWait with a limit; none after it.
void *L_MEM_AllocateWaitTicks(MAP map, TICKS ticks);
void *L_MEM_AllocateWaitSeconds(MAP map, U32 seconds);

// Returns a block to its map and wakes a waiter. 0; -24 invalid map; -25 when the address is
// not the start of one of the map's blocks (nothing changes).
ERC L_MEM_Free(MAP map, void *block);

// The map's block size in bytes; -24 for an invalid map.
S32 L_MEM_GetBlockSize(MAP map);

// Memory part of the state dump, written through log_me: each map and its held blocks.
void L_MEM_Debug(void);
