// Navigation alarms and notes: the off-course, drift, past-waypoint, arrival and AIS
// collision alarms the one-second update decides, and the navigation notes and errors, all
// shown through the alarm task (mailbox in 'TALR'). The update and the posts run on the
// navigation task (or the caller's thread); the cancel callbacks on the alarm task's.
#pragma once

#include "chart/t_nav.h"
#include "nav/t_nmea_ais.h"
#include "services/t_alarm.h"
#include "system/types.h"

typedef void NAV_ARRIVAL_FUNCTION(NAV_COMPLETE_FUNCTION* pComplete);

// Called once at the navigation task's start: no alarm, arrival hand-off or note is under way.
void T_NAV_ALARM_vInit(void);
// Called once a second, while the boat has a valid position, with the conditions of the
// pass. Raises off course (slot 7) and drift (slot 12) once per excursion and clears them
// when the excursion ends (unless dismissed); raises past waypoint (9) or arrival (10) and,
// five updates later or at its dismissal, takes it down and hands it to pfnArrival, which
// advances the route and re-arms the alarm through the completion callback. Then times the
// navigation note out.
void T_NAV_vUpdateAlarms(BOOLEAN bOffCourse, BOOLEAN bDrift, BOOLEAN bPastWaypoint, BOOLEAN bArrival,
                         NAV_ARRIVAL_FUNCTION* pfnArrival);
// The collision alarm of one AIS target (slot 15, "AIS Alarm for <MMSI>"). The caller holds
// RES_AIS_DATA.
void T_NAV_vUpdateAisAlarm(BOOLEAN bAisAlarm, ais_DeviceInfo* pTarget);
// Raises a navigation alarm slot (7, 9, 10, 12 with their own texts; 15 with pcText, which
// must live as long as the alarm); other slots send nothing. And takes a slot down.
void T_NAV_vSetAlarm(ALARM_PRIORITY eSlot, const char* pcText);
void T_NAV_vClearAlarm(ALARM_PRIORITY eSlot);

// Cancel callbacks of the alarms (alarm task's thread) and the completion callbacks the
// arrival function runs.
void T_NAV_vOffCourseAlarmCancelled(void);
void T_NAV_vDriftAlarmCancelled(void);
void T_NAV_vPastWaypointAlarmCancelled(void);
void T_NAV_vArrivalAlarmCancelled(void);
void T_NAV_vAisAlarmCancelled(void);
void T_NAV_vPastWaypointAlarmCancelledComplete(void);
void T_NAV_vArrivalAlarmCancelledComplete(void);

// Tone bursts of the off-course and drift alarms.
extern const TONE_BURST OffCourseTone;
extern const TONE_BURST OffCourseReminderTone;

// ---- Notes and errors (slot 13, shared: the newest replaces the one shown).

// Navigation error: stays until dismissed or cleared; posting one clears the previous error.
void T_NAV_vSetNavUIError(const char* const* pMessage);
// Takes slot 13 down, note or error.
void T_NAV_vClearNavUIError(void);
// Navigation note in the current language with pcParameter (or nothing when NULL) in place
// of its "{...}" placeholder; bWaypointName says the parameter is a name in the language's
// own encoding (UTF-16BE in the wide languages), else it is 8-bit text. The note goes after
// 5 navigation updates, or after nTicks (0: stays until replaced or cleared).
void T_NAV_vSetNavUINote(const char* const* pMessage, const char* pcParameter, BOOLEAN bWaypointName);
void T_NAV_vSetNavUINoteWithTimeout(const char* const* pMessage, const char* pcParameter, S32 nTicks,
                                    BOOLEAN bWaypointName);
// A note of already composed text (nothing happens without the alarm task's mailbox).
void T_NAV_ALARM_vSetNavUIRawNote(const char* pcText);
void T_NAV_ALARM_vSetNavUIRawNoteWithTimeout(const char* pcText, U32 u32Ticks);
// Cancel callbacks of errors and notes (alarm task's thread).
void T_NAV_vUIErrorCancelled(void);
void T_NAV_vUINoteCancelled(void);
