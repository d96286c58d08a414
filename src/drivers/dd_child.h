// Children that the program starts without waiting for them: they are reaped later, one at a
// time, by the framebuffer driver after each page show, and by nobody else, so that the exit
// status of a command another thread runs and waits for (system(), a spawned tool) is never
// taken from it.
#pragma once

#include <sys/types.h>

// Records a child the program started and will not wait for. Callable from any thread.
void DD_CHILD_vAdopt(pid_t pid);

// Reaps at most one recorded child that has ended, without waiting. TRUE when one was
// reaped. Callable from any thread.
bool DD_CHILD_bReapOne();
