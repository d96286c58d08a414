// Alarm manager module. Least body until the alarm task and the countdown timer are built:
// the once-a-second timer check has no running countdown to look at.
#include "services/t_alarm.h"

void T_ALARM_vCheckTimer(void) {}
