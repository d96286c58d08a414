// Requests to the information layer from other tasks.
#pragma once

#include "system/fourcharid.h"
#include "system/types.h"

// Asks for the box item id to be shown, preferably in readout slot u32Window (1..5): TRUE
// when it already stands in one of SIS1..SIS5 or was written (priority 2) into the first
// empty slot from that window on, then from the first; FALSE when no slot is empty, the
// window is above 5, or five requests have already been made since start.
BOOLEAN U_INFO_bDisplayInInfoBox(FOURCHARID id, U32 u32Window);
