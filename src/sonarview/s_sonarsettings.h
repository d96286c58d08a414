// The sonar history task's reactions to its settings: each change notice copies the value
// into the view state and runs the follow-up it needs (gray-scale tables, window set-up,
// ranges, a total redraw, the fishing-mode switch). Runs on the history task with RES_S_INFO
// (28) held.
#pragma once

#include "system/fourcharid.h"
#include "system/types.h"

// Applies a change of the item id (its 32-bit value at pValue); an id the history does not
// react to has no effect.
void vHandleNewData(FOURCHARID id, const U32* pValue);

// TRUE when one of the five data-box slots names an item: 'SC50'..'SC54' while navigating
// ('INIP' non-zero), else 'SIS1'..'SIS5'.
BOOLEAN S_SONARSETTINGS_bAnyDataBoxOn(void);
