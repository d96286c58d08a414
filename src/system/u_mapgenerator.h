// Live-mapping notifier.
#pragma once

#include "system/types.h"

// Writes TRUE at writer priority 2 to CACD and CALL; returns the second write's result
// (TRUE when that write did not take).
BOOLEAN U_MAPGENERATOR_bSetCnlUpdated(void);
