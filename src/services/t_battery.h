// Battery task (task 26, "BATTTASK", mailbox 25, published under TBAT): turns the supply
// reading AD05 into volts (IVLT) and a charge percentage (IBAT), raises the low-battery
// alarm and the high-input-voltage warning, and asks the key task to shut the unit down
// when the filtered supply falls below 8.0 V.
#pragma once

#include "system/types.h"

// The battery task's body (slot 26).
void T_BATTERY_vMain(void);

// Volts of an AD05 value (the 16-bit reading x 16): hundredths from the board's scale,
// then times 0.01 in single precision.
float T_BATTERY_fVolts(U32 u32Adc);

// Charge in percent (0..100) of a supply voltage, from the lead-acid breakpoints.
S32 T_BATTERY_s32Percent(float fVolts);
