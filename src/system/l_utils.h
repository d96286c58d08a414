// Small utilities of the process shell: data directory, service threads, system date, whole
// writes, object names for the log and the state dump, number conversions.
#pragma once

#include <pthread.h>

#include <cstddef>

#include "system/types.h"

// The data directory: TESSIL_CWD (read once, trailing "/" removed), else "/usr/tessil".
const char* L_UTILS_cpGetPathnamePtr();

// Reads TESSIL_CWD again at the next L_UTILS_cpGetPathnamePtr (a test that points the data
// directory elsewhere). A pointer returned before stays valid only until that next call.
void L_UTILS_vReloadDataDirectory();

// Starts a detached service thread (256 KiB stack on the host) and logs
// "pthread_create (%s): %d". Returns the thread, or 0 after logging the failure.
pthread_t L_UTILS_threadCreateSimpleThread(const char* pThreadName, void* (*start_routine)(void*),
                                           void* arg);

// Sets the system clock (UTC seconds since 1970) when it differs by 3,600 s or more from the
// last time set through this call (the first call compares with 0). Only the board runs the
// "date" command; the host logs the command it would run and changes nothing.
void L_UTILS_vSetSysDate(U32 u32DateTime);

// Writes the whole buffer to fd, again after an interrupted or partial write; gives up
// silently on any other error (the callers are the log and the fatal-error record).
void L_UTILS_vWriteAll(int fd, const char* pc, size_t n);

// Names of task-layer objects, "INVALID" outside the tables; get_semaphore_name(-1) is
// "RC_TIMEOUT"; get_memory_name knows only 0.
const char* get_task_name(int nTask);
const char* get_semaphore_name(int nSema);
const char* get_mailbox_name(int nMbox);
const char* get_mutex_name(int nMutex);
const char* get_queue_name(int nQueue);
const char* get_memory_name(int nMap);

// Writes nValue in radix 2..36 (digits 0-9, then A..Z) with a leading "-" when negative and
// a NUL; pcOut must hold 34 bytes for radix 2. Another radix writes "". Returns pcOut.
char* itoa(int nValue, char* pcOut, int nRadix);

// Reads a hexadecimal number: 0-9 count 0..9, letters count 10 upward from A or a (so "G" is
// 16); each character shifts the value left by 4 bits; the first other character ends it.
U32 atoh(const char* pcText);

// Logs the real-time priority range (first call only) and the calling thread's priority.
void show_linux_priority(const char* pcName);

// Entry of task slot 1, which is never started: does nothing.
void rtxcbug(void);
