// Sonar history task: what the screen composition asks of the sonar views.
#pragma once

#include "system/types.h"

// TRUE when the current view shows Flankview in its active pane.
BOOLEAN T_N_HISTORY_bInFlankviewView(void);
