// Fatal-error record: appends to "FATAL.LOG" in the data directory.
#pragma once

#include "system/types.h"

// Appends a record to "<data directory>/FATAL.LOG" (created 0666 when missing, never
// truncated): the calendar time in ctime layout, then "error: %s in %s at %d" and a line
// feed (description, reporting source file, line), and logs the record line. Does not stop
// the process: every caller follows it with U_RESET_vReset(0, 0).
void ERROR_error(const char* pFilename, U32 u32LineNumber, const char* pDescription);

// Writes the fatal record "rt_raise" (line 514) and resets. Never returns.
[[noreturn]] void __rt_raise();
