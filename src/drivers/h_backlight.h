// LCD backlight: brightness and PWM run switch in sysfs, and the level setting SBAK (0..10).
#pragma once

#include "system/types.h"

// Level names of SBAK.
typedef enum tag_DISPLAY_BACKLIGHT {
  DISPLAY_BACKLIGHT_OFF = 0,
  DISPLAY_BACKLIGHT_1 = 1,
  DISPLAY_BACKLIGHT_2 = 2,
  DISPLAY_BACKLIGHT_LOW = 3,
  DISPLAY_BACKLIGHT_4 = 4,
  DISPLAY_BACKLIGHT_5 = 5,
  DISPLAY_BACKLIGHT_MEDIUM = 6,
  DISPLAY_BACKLIGHT_7 = 7,
  DISPLAY_BACKLIGHT_8 = 8,
  DISPLAY_BACKLIGHT_HIGH = 9,
  DISPLAY_BACKLIGHT_MAX = 10,
  DISPLAY_BACKLIGHT_DEFAULT = 10
} DISPLAY_BACKLIGHT;

// Device value of one level.
typedef struct tag_BACKLIGHT_LEVELS {
  int analog;
  int digital;
} BACKLIGHT_LEVELS;

// Start-up set-up, once the settings are loaded: logs the board's system id, creates SBAK
// with its default, subscribes the mailbox to its changes and applies the stored level
// (levels up to 4 are raised to 5).
void H_BACKLIGHT_vSetup(MBOX mailbox);

// Writes the table value of a level 0..10 to the brightness file; other levels do nothing.
void H_BACKLIGHT_vChangeIntensity(U32 intensityIndex);

// Writes "1" (bOn exactly 1) or "0" to the PWM run file.
void H_BACKLIGHT_vEnableDisableBacklight(BOOLEAN bOn);

// Steps SBAK by s32Amount within 0..10 (priority 2); FALSE when SBAK is invalid, the amount
// is 0, or the level is already at the end the step goes to.
BOOLEAN H_BACKLIGHT_bChange(S32 s32Amount);

// Keeps the valid SBAK over standby; the restore writes it back at priority 2.
void H_BACKLIGHT_vSave();
void H_BACKLIGHT_vRestore();

// Accepted and ignored (the unit header's CREV).
void H_BACKLIGHT_vProcessRevisionBits(U32 RevisionBits);
