// Command-line options of the process: set by main before the task layer starts, read-only
// afterwards (except `opt_noadc`, which the ADC driver also sets).
#pragma once

#include "system/types.h"

// Number of task slots the options address (1..71).
constexpr int LM_NUM_TASK_SLOTS = 71;
// One per task slot 1..71 (index = task number - 1): a disabled slot is not started.
extern BOOLEAN task_disabled[LM_NUM_TASK_SLOTS];
