// Ping mode of the sonar views: which beams the ping task pings for the current view (the
// beams its windows show, the imaging beams the transducer has, every imaging beam in the
// shop demo), and the composite plumbview flag of the selected transducer.
//
// vSelectPingMode runs under mutex 28 on the history task (change handler) and on the view
// task (view check); each add to the ping list is made holding resource 29.
#pragma once

#include "sonar/s_beam.h"
#include "system/types.h"

// Rebuilds the ping list in the order 0, 1, 2, 3, 4, each chosen beam once, and marks every
// beam 0..4 as pinging or not.
void vSelectPingMode(void);

// TRUE while beam 0..4 is in the ping list (as last chosen by vSelectPingMode); FALSE above.
BOOLEAN S_PINGMODE_bPinging(BEAM beam);

// Sets the composite plumbview flag from the transducer 'SSTS': TRUE for the flankview
// transducers 5, 9, 10, 16, 25 and 34, else FALSE.
void T_N_HISTORY_vSetCompositePVMode(void);

// The composite plumbview flag (read by the imaging frequency menus).
BOOLEAN T_N_HISTORY_bGetCompositePVMode(void);
