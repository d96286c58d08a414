// Alarm manager task (task 21, "ALARMTASK", mailbox 20, published under TALR): keeps one
// alarm per seriousness slot, shows the most serious one over every view, sounds its tones
// through the tone task until a key acknowledges it, and calls the raiser back. The same
// module runs the user countdown timer (set-up dialog, run-out alarm, its menu actions).
#pragma once

#include "graphics/g_icon.h"
#include "services/t_tone.h"
#include "system/message.h"
#include "system/types.h"

// Slot of an alarm: a smaller number is more serious and is shown first.
typedef enum tag_ALARM_PRIORITY : S32 {
  NO_ALARM_SHOWN = -1,
  MOST_SERIOUS_ALARM = 0,
  HARDWARE_FAULT_ALARM = 1,
  SOFTWARE_FAULT_ALARM = 2,
  DEPTH_ALARM = 3,
  REMOTE_DEPTH_ALARM = 4,
  LOW_BATTERY_ALARM = 5,
  DOWNRIGGER_DEPTH_ALARM = 6,
  NAV_OFF_COURSE_ALARM = 7,
  NAV_IP_OFFCOURSE_ALARM = 8,
  NAV_PAST_WAYPOINT_ALARM = 9,
  NAV_ARRIVAL_ALARM = 10,
  NAV_IP_ARRIVAL_ALARM = 11,
  NAV_DRIFT_ALARM = 12,
  NAV_UI_ALARM = 13,
  GATEWAY_UI_ALARM = 14,
  AIS_CPA_ALARM = 15,
  BAROMETER_FAILURE_ALARM = 16,
  ATMOSPHERIC_PRESSURE_RISING_ALARM = 17,
  ATMOSPHERIC_PRESSURE_FALLING_ALARM = 18,
  SKYRELAY_ALARM_HARDWARE_FAILURE = 19,
  SKYRELAY_ALARM_CHECK_ANTENNA = 20,
  SKYRELAY_ALARM_NVN_CLEAR_SUCCESS = 21,
  SKYRELAY_ALARM_NVN_CLEAR_FAILURE = 22,
  BAROMETER_BATTERY_LOW_ALARM = 23,
  AUX_WATER_TEMPERATURE_ALARM = 24,
  WATER_TEMPERATURE_ALARM = 25,
  REMOTE_AUX_WATER_TEMPERATURE_ALARM = 26,
  REMOTE_WATER_TEMPERATURE_ALARM = 27,
  HEADING_LOST_ALARM = 28,
  WATER_TEMP_LOST = 29,
  ACCESSORY_LOST_ALARM = 30,
  TIMER_ALARM = 31,
  VOLTAGE_LOW_WARNING = 32,
  VOLTAGE_HIGH_WARNING = 33,
  LEAST_IMPORTANT_ALARM = 34,
  NUMBER_OF_SUPPORTED_ALARMS = 35,
} ALARM_PRIORITY;

typedef void ALARM_CALLBACK(void);

// CMD_ID_SET_ALARM (plain) or CMD_ID_SET_EXT_ALARM (two choices). Allocated by the sender
// from the partitions, posted at message priority 3 without acknowledgement; the alarm task
// owns it from then on. The texts and bursts must stay alive while the alarm exists.
typedef struct tag_ALARM_SET_MESSAGE {
  GENERIC_MESSAGE header;
  ALARM_PRIORITY Priority;
  BOOLEAN bExtended;  // set by the alarm task from the command
  const ICON* pLeftIcon;
  const ICON* pRightIcon;
  const char* pMessageString;  // UI string; null: the alarm sounds but draws nothing
  const char* pLeftChoice;
  const char* pRightChoice;
  ALARM_CALLBACK* pFunctionCbLeftKeyAction;
  ALARM_CALLBACK* pFunctionCbRightKeyAction;
  TONE_SEQUENCE InitialToneID;
  const TONE_BURST* pInitialCustomTone;
  TONE_SEQUENCE ReminderToneID;
  const TONE_BURST* pReminderCustomTone;
  ALARM_CALLBACK* pFunctionAlarmCancel;  // acknowledged, replaced, or refused in the in-line test
} ALARM_SET_MESSAGE;

// CMD_ID_CLEAR_ALARM: withdraws the alarm of a slot without calling it back.
typedef struct tag_ALARM_CLEAR_MESSAGE {
  GENERIC_MESSAGE header;
  ALARM_PRIORITY Priority;
} ALARM_CLEAR_MESSAGE;

// The alarm task's body (slot 21).
void T_ALARM_vMain(void);

// Posts a set message to the mailbox in TALR (FALSE, message freed, when TALR is missing or
// invalid). The message becomes the alarm task's.
BOOLEAN T_ALARM_bPostSet(ALARM_SET_MESSAGE* pMsg);
// Posts a clear message for the slot to the mailbox in TALR; FALSE when TALR is missing.
BOOLEAN T_ALARM_bPostClear(ALARM_PRIORITY slot);

// The slot shown now, NO_ALARM_SHOWN when none (any thread).
ALARM_PRIORITY T_ALARM_eShownAlarm(void);

// ---- User countdown timer.

// Menu action "Timer Setup": opens the set-up dialog (menu task's thread).
void T_ALARM_vInitTimer(void);
// Menu action "Start Timer": starts the countdown; a bad click when it is 0.
void T_ALARM_vStartTimer(void);
// Menu action "Stop Timer" and the run-out dialog's "Clear".
void T_ALARM_vClearTimer(void);
// The once-a-second check (information task's thread): time left, run-out, dismissal.
void T_ALARM_vCheckTimer(void);
// The countdown in seconds, and whether it runs (any thread; for readouts and tests).
U32 T_ALARM_u32TimerValue(void);
BOOLEAN T_ALARM_bTimerRunning(void);

// Replaces the millisecond clock the countdown reads (nullptr: the free-running clock).
// For tests of the 2^32 wrap.
void T_ALARM_vSetClock(U32 (*pfnNowMs)(void));

// Puts the alarm list and the countdown timer back to their load values (no alarm kept or
// shown, no countdown set or running, the dialog closed), for tests: both are process-wide
// and may be used before the alarm task starts.
void T_ALARM_vResetForTests(void);
