// Water-temperature task (task 25, "WTEMPTASK", mailbox 24, published under TTEM): the
// water temperature from the transducer's thermistor, its offset, unit and alarm.
#pragma once

#include "system/types.h"

// Alarm states of one sensor record.
typedef enum tag_TEMP_ALARM_STATE : S32 {
  INITIAL_STATE = 0,
  WAITING_TO_EXCEED_SP = 1,
  WAITING_TO_DROP_BELOW_SP = 2,
  WAITING_TO_EXCEED_SP_PLUS_HYST = 3,
  WAITING_TO_DROP_BELOW_SP_LESS_HYST = 4,
} TEMP_ALARM_STATE;

// The task's body (slot 25).
void T_TEMP_vMain(void);

// TRUE when sensor record 0 (transducer) or 1 (external) has given a plausible reading.
BOOLEAN T_TEMP_bIsSensorPresent(int nSensorIndex);

// Degrees Celsius of an ADC value (the 10-bit reading x 64), before the offset.
float T_TEMP_fLookup(U32 u32Counts);

// One step of the alarm hysteresis at temperature fTemp (all in degC); *pbRaise is set
// when the step raises the alarm.
TEMP_ALARM_STATE T_TEMP_eNextAlarmState(TEMP_ALARM_STATE state, float fTemp, float fSetPoint, float fWindow,
                                        float fHysteresis, BOOLEAN* pbRaise);
