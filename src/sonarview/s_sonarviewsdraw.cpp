// Draw callbacks of the large-digit, flankview, plumbview and circular-flasher views (view
// task). Least bodies: these views are not built yet, so each callback leaves its pane in
// the background colour the frame was cleared to and draws nothing.
#include "sonarview/s_sonarviewsdraw.h"

void T_N_HISTORY_vDrawMegaDigitsScreenSonar(BITMAP*, WINDOW_SPECIFICATION*) {}
void T_N_HISTORY_vDrawVerticalScrollView(BITMAP*, WINDOW_SPECIFICATION*) {}
void T_N_HISTORY_vDrawPlumbview(BITMAP*, WINDOW_SPECIFICATION*) {}
void T_N_HISTORY_vDrawPlumbviewSplit(BITMAP*, WINDOW_SPECIFICATION*) {}
void T_N_HISTORY_vDrawCircularFlasher(BITMAP*, WINDOW_SPECIFICATION*) {}
