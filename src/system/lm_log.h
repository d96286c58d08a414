// Running log, orderly exits, termination signals, the debug watchdog and the state dump.
#pragma once

#include <sys/time.h>

#include "system/types.h"

// Writes one log line "%5d.%03d %5d.%03d %2d %s %s\r\n": seconds.milliseconds since the
// previous line, the monotonic clock, the caller's task number and name, and the message
// (printf rules, cut to 255 characters). The whole line goes out in one write, so lines
// from different threads never interleave. Callable from any thread, before and after the
// task layer exists. The first call takes over SIGINT and SIGTERM (a thread waits for them).
// Also ends the process with status 4 once `quit_sec` has run out.
void log_me(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
