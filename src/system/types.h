// Fixed-width types and small value types shared by every module of the unit program.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t U8;
typedef uint16_t U16;
typedef uint32_t U32;
typedef uint64_t U64;
typedef int8_t S8;
typedef int16_t S16;
typedef int32_t S32;
typedef int64_t S64;
typedef uint8_t BYTE;

// The system's boolean: an unsigned char holding FALSE 0 or TRUE 1.
typedef unsigned char BOOLEAN;
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// Milliseconds of the task layer's clock, counted from its first reading in this process.
typedef U32 TICKS;

// Task-layer object numbers (1-based; 0 means "the caller" in task calls and ends a semaphore list).
typedef S32 TASK;
typedef S32 MBOX;
typedef S32 SEMA;
typedef S32 MUTEX;
typedef S32 QUEUE;
// Message and task priority, smaller is more urgent.
typedef U16 PRIORITY;
// Result of a task-layer call: 0 success, the negated LINUX_SVC_RETURN_CODES value on failure.
typedef S32 ERC;

// RGB565 colour.
typedef U16 COLOR;

// A pixel position in drawing, a Mercator-metre position (x east, y north) in navigation.
typedef struct tag_POINT {
  S32 x;
  S32 y;
} POINT;
