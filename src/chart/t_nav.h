// Navigation task: what the screen composition asks of the chart views.
#pragma once

#include "system/layer_id.h"
#include "system/types.h"

// TRUE when the view is one of the navigation task's instrument views.
BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view);
