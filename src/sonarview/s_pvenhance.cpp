// Plumbview enhance dialog drawing (view task). Least body: the layer draws nothing yet; the
// dialog's keys still work and EXIT closes it.
#include "sonarview/s_pvenhance.h"

void T_N_HISTORY_vRenderPvEnhance(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
