// Menu keys and value editing of the menu task: which key opens, moves, edits, confirms and
// closes, which click sounds, and when an edited value reaches the data store (writer
// priority 2). Runs on the menu task with RES_MENU held.
#pragma once

#include "screen/t_view.h"
#include "system/key_types.h"
#include "ui/t_menustate.h"

// Step of a variable-step slider, in display units.
typedef enum tag_STEP_LEVEL : S32 {
  VAR_STEP_1 = 1,
  VAR_STEP_2 = 5,
  VAR_STEP_3 = 10,
} STEP_LEVEL;

// CMD_ID_KEY_CHANGE as the menu task takes it: cancels the exit-key timer for keys other
// than EXIT (EXIT while it runs is dropped), handles the key and asks for a redraw.
void T_MENU_vKeyChange(const MSG_KEY_CHANGE* pMsg);
// The key handler proper.
void T_MENU_vHandleKeys(const MSG_KEY_CHANGE* pMsg);

// The step (1, 5 or 10) of a variable-step slider at val with the thresholds lowerStep and
// upperStep, going up or down by *increment steps; near a threshold the step changes and
// *increment becomes 1.
STEP_LEVEL T_MENU_eGetStepLevel(DB_DATA_TYPE val, DB_DATA_TYPE lowerStep, DB_DATA_TYPE upperStep, U32* increment,
                                BOOLEAN bUp);

// Moves *unitsValue (display unit) u32Count steps up to *maxValue and sets *value to it in
// the item's internal unit. Floats snap to the step grid first (ties to even). FALSE, value
// at the maximum, when it already was there.
BOOLEAN T_MENU_bIncrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* maxValue,
                               DB_DATA_TYPE* stepValue, U32 u32Count);
// The same downwards to *minValue; an unsigned value that would pass below zero becomes the
// minimum.
BOOLEAN T_MENU_bDecrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* minValue,
                               DB_DATA_TYPE* maxValue, DB_DATA_TYPE* stepValue, U32 u32Count);

// Draw callback of CONFIRM_MENU_LAYER: "Confirm:" with the highlighted row's title, "No"
// and "Yes". View task; takes RES_MENU.
void T_MENU_vDrawConfirmMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
