// Data-box slot requests: a task that finds a source of data asks for its item to be shown
// in a free data-box slot (settings SIS1..SIS5) near a slot of its choice. The requests are
// kept so that they can be placed again after the slots were cleared.
#pragma once

#include "system/fourcharid.h"
#include "system/types.h"

// Places the item in a data-box slot: TRUE when one of SIS1..SIS5 already holds it, or when a
// free slot (its setting exists and holds 0) took it, searching from slot u32Desired_window
// (1..5) up to 5, then from slot 1 up to the one before it; the write is at priority 2.
// FALSE, nothing written, when no slot is free or the slot number is not 1..5. Caller's thread.
BOOLEAN U_INFO_bSelectBox(FOURCHARID fcidItemToBeDisplayed, U32 u32Desired_window);

// Keeps the request (at most five, never removed) and places it as U_INFO_bSelectBox does.
// FALSE, neither kept nor placed, when five requests are kept already.
BOOLEAN U_INFO_bDisplayInInfoBox(FOURCHARID fcidItemToBeDisplayed, U32 u32Desired_window);

// Places every kept request again, oldest first (after the slots were cleared).
void U_INFO_vReinitializeInfoBoxes(void);

// For tests: forgets every kept request, as at load (the requests are the process's, and a
// test program runs many units' starts in one process).
void U_INFO_vForgetRequestsForTests(void);
