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

// A log line that input from outside (a peer on a serial port, a PC) can trigger again and
// again: the first is written, then at most one each LOG_LIMIT_INTERVAL_MS, which ends with
// how many like it were left out since the last one written ("(N more like this)"). One
// zero-initialised LOG_LIMIT per kind of line (static storage). Any thread.
typedef struct tag_LOG_LIMIT {
  U32 u32LastMs;     // monotonic milliseconds of the last line written
  U32 u32Skipped;    // lines left out since
  BOOLEAN bWritten;  // a line has been written
} LOG_LIMIT;
inline constexpr U32 LOG_LIMIT_INTERVAL_MS = 60000;
void log_me_limited(LOG_LIMIT* pLimit, const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));
// The decision of log_me_limited at u32NowMs: TRUE when the line is to be written, with the
// number left out before it in *pu32Skipped; FALSE when it is left out (and counted).
BOOLEAN LM_bLimitAdmits(LOG_LIMIT* pLimit, U32 u32NowMs, U32* pu32Skipped);

// Logs "exit from file %s line #%d status %d" and ends the process with that status.
[[noreturn]] void lm_exit(const char* pcFile, int nLine, int nStatus);

// For main's option errors: logs the message even with `no_log`, then the exit line, and
// ends the process with status 1.
[[noreturn]] void bail_out(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));

// The monotonic clock in milliseconds (seconds * 1000 + ns / 1e6, kept to 32 bits); fills
// pTime with seconds and microseconds when it is given.
S32 lm_gettime(struct timeval* pTime);

// Begins a state dump: the log moves to standard error for good, other tasks that log are
// held 60 s per line, and the task layer's state is written (tasks, timers, semaphores,
// queues, resources, mailboxes, memory). The caller ends the process afterwards.
void LM_vStateDump();

// Called by main after the options: arms the `quit_sec` deadline (counted from process
// start), so a quiet process also ends on time with "quit seconds expired" and status 4,
// and starts the debug watchdog when `debug_sec` was given.
void LM_vArmTimers();
