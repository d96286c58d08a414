// Sonar history task (task 30, mailbox M_HISTORY, published as 'TSMG'): what the screen
// composition and the sonar engine ask of the sonar views.
#pragma once

#include "system/types.h"

// The task body.
void T_N_HISTORY_vMain(void);

// TRUE when the current view shows Flankview in its active pane.
BOOLEAN T_N_HISTORY_bInFlankviewView(void);

// The lower range of the sonar display in metres; 0 while no sonar view shows one.
float T_N_HISTORY_fGetLowerRangeForDisplay(void);
