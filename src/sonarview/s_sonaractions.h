// Small operations of the sonar history that other tasks call: the current transducer and the
// displayed lower range for the ping and navigation tasks, view-kind queries, and the actions
// behind the sonar views' menu items. The queries read module state and the data store without
// a lock and run on any task; the actions run on the menu task.
#pragma once

#include "system/layer_id.h"
#include "system/types.h"

// The transducer id last set by 'SSTS' (its low byte).
U8 T_N_HISTORY_u8CurrentTransducer(void);

// The displayed lower range in feet: T_N_HISTORY_fGetLowerRangeForDisplay converted, plus 0.5,
// truncated.
U32 T_N_HISTORY_u32GetDisplayedLowerRangeInFeet(void);

// TRUE for the views 23, 24, 26, 36, 39, 40, 41, 49, 53, 59.
BOOLEAN T_N_HISTORY_bIsSideOrDownView(LAYER_ID eView);

// TRUE for the 2-D views 21, 22, 26, 29, 30, 32, 43, 51, 60 to 65, 68 and 69; UNKNOWN_VIEW
// asks about the current view.
BOOLEAN T_N_HISTORY_bIs2DiewWithoutSplit(LAYER_ID eView);

// Whether the last imaging view visited is to be shown again: always TRUE.
BOOLEAN T_N_HISTORY_bLastVisitedImagingView(void);
