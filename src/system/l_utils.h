// Small utilities of the process shell: data directory, service threads, system date,
// object names for the log and the state dump, number conversions.
#pragma once

#include <pthread.h>

#include "system/types.h"

// Starts a detached service thread (256 KiB stack on the host) and logs
// "pthread_create (%s): %d". Returns the thread, or 0 after logging the failure.
pthread_t L_UTILS_threadCreateSimpleThread(const char* pThreadName, void* (*start_routine)(void*),
                                           void* arg);
// Names of task-layer objects, "INVALID" outside the tables; get_semaphore_name(-1) is
// "RC_TIMEOUT"; get_memory_name knows only 0.
const char* get_task_name(int nTask);
const char* get_semaphore_name(int nSema);
const char* get_mailbox_name(int nMbox);
const char* get_mutex_name(int nMutex);
const char* get_queue_name(int nQueue);
const char* get_memory_name(int nMap);
