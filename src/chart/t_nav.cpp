// Navigation task, the queries of the screen composition. No chart or instrument view is
// registered in this build yet, so no view is one of its instrument views.
#include "chart/t_nav.h"

BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID) { return FALSE; }
