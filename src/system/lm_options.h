// Command-line options of the process: set by main before the task layer starts, read-only
// afterwards (except `opt_noadc`, which the ADC driver also sets).
#pragma once

#include "system/types.h"

// Number of task slots the options address (1..71).
constexpr int LM_NUM_TASK_SLOTS = 71;

// One per task slot 1..71 (index = task number - 1): a disabled slot is not started.
extern BOOLEAN task_disabled[LM_NUM_TASK_SLOTS];
// `quit_sec`: milliseconds after process start at which the process ends (0: off).
extern S64 quit_seconds;
// `fake_key`: key slot the keypad driver toggles by itself (-1: off).
extern S32 opt_fakekey;
// `debug_sec`: watchdog period in seconds (0: off).
extern S32 debug_seconds;
// `sleeper`: microseconds the simulator sleeps before each synthesised sonar return.
extern S64 opt_sleeper;
extern BOOLEAN opt_fake_transducer;  // report no transducer without probing
extern BOOLEAN opt_nolog;            // write no log lines (time stamps are still kept)
extern BOOLEAN opt_noadc;            // do not read the ADC inputs
extern BOOLEAN opt_fsync;            // fsync standard output after each log line
extern BOOLEAN opt_nodisclaimer;     // accepted; changes nothing
extern BOOLEAN opt_notone;           // never open or sound the buzzer
// `factory_mode`: the production line's start. Only with it does the factory test station's
// shell command run and its settings erase act; off by default.
extern BOOLEAN opt_factory_mode;

// Reads the options from argv[1] on, in order. An unknown argument ends the process with
// "invalid argument %s", a missing value with "specifier required for argument %s" (status
// 1 both). Task numbers outside 1..71 in `task_add`/`task_rem` count as invalid arguments.
void LM_vParseOptions(int argc, char* argv[]);
