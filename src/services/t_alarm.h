// Alarm manager task: the calls other tasks make into the alarm module.
#pragma once

// The countdown timer's once-a-second check; called by the information task's blink tick.
void T_ALARM_vCheckTimer(void);
