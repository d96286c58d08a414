// Sonar history task, the queries of the screen composition. No sonar view is registered in
// this build yet, so no pane shows Flankview.
#include "sonarview/t_n_history.h"

BOOLEAN T_N_HISTORY_bInFlankviewView(void) { return FALSE; }
