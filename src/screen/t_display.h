// Display task (task 4, "DISPTASK", mailbox 4): owns the LCD, the run state's palette and
// backlight, the POWER key's short press (the power-key menu) and standby.
#pragma once

#include "system/types.h"

// The display task's body (slot 4). Opens the LCD, publishes TDSP and DSFB, creates the
// palette, zoom, ice-mode and standby items, then signals SEMA_DISPINIT_COMPLETE.
void T_DISPLAY_vMain(void);
