// Navigation alarms and notes: the off-course, drift, past-waypoint, arrival and AIS
// collision alarms the one-second update decides, and the navigation notes and errors.
#pragma once

#include "chart/t_nav.h"
#include "instruments/t_nmea_ais.h"
#include "system/types.h"

typedef void NAV_ARRIVAL_FUNCTION(NAV_COMPLETE_FUNCTION* pComplete);

// Called once at the navigation task's start.
void T_NAV_ALARM_vInit(void);
// Called once a second with the conditions of the pass. A past-waypoint or arrival
// condition that starts calls pfnArrival five calls later.
void T_NAV_vUpdateAlarms(BOOLEAN bOffCourse, BOOLEAN bDrift, BOOLEAN bPastWaypoint, BOOLEAN bArrival,
                         NAV_ARRIVAL_FUNCTION* pfnArrival);
// The collision alarm of one AIS target.
void T_NAV_vUpdateAisAlarm(BOOLEAN bAisAlarm, ais_DeviceInfo* pTarget);
// Navigation error (replacing the one shown), and its removal.
void T_NAV_vSetNavUIError(const char* const* pMessage);
void T_NAV_vClearNavUIError(void);
// Navigation note with its parameter (or NULL) in place of "{XXX}"; the note clears itself
// after 5 ticks, or after u32Ticks.
void T_NAV_vSetNavUINote(const char* const* pMessage, const char* pcParameter, BOOLEAN bWaypointName);
void T_NAV_vSetNavUINoteWithTimeout(const char* const* pMessage, const char* pcParameter, BOOLEAN bWaypointName,
                                    U32 u32Ticks);
