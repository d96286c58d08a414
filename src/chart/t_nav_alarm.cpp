// Navigation alarms and notes (navigation module, called on the navigation task and on the
// threads of the menu actions). Least body until the alarms are built: no alarm reaches the
// alarm task and notes and errors are only logged; what navigation needs of the module is
// kept: an arrival or past-waypoint condition that starts advances the route five calls
// later.
#include "chart/t_nav_alarm.h"

#include "system/lm_log.h"
#include "util/language.h"

namespace {

// Calls left until the arrival function runs; 0 when none is due.
U32 s_u32ArrivalCountdown = 0;
BOOLEAN s_bArrivalCondition = FALSE;

constexpr U32 kArrivalDelay = 5;

}  // namespace

void T_NAV_ALARM_vInit(void) {}

void T_NAV_vUpdateAlarms(BOOLEAN, BOOLEAN, BOOLEAN bPastWaypoint, BOOLEAN bArrival,
                         NAV_ARRIVAL_FUNCTION* pfnArrival) {
  const BOOLEAN bCondition = bPastWaypoint || bArrival ? TRUE : FALSE;
  if (bCondition && !s_bArrivalCondition && s_u32ArrivalCountdown == 0) s_u32ArrivalCountdown = kArrivalDelay;
  s_bArrivalCondition = bCondition;
  if (s_u32ArrivalCountdown > 0 && --s_u32ArrivalCountdown == 0 && pfnArrival != nullptr) pfnArrival(nullptr);
}

void T_NAV_vUpdateAisAlarm(BOOLEAN, ais_DeviceInfo*) {}

void T_NAV_vSetNavUIError(const char* const* pMessage) {
  if (pMessage != nullptr) log_me("nav error: %s", pMessage[0]);
}

void T_NAV_vClearNavUIError(void) {}

void T_NAV_vSetNavUINote(const char* const* pMessage, const char* pcParameter, BOOLEAN) {
  if (pMessage != nullptr) log_me("nav note: %s (%s)", pMessage[0], pcParameter != nullptr ? pcParameter : "");
}

void T_NAV_vSetNavUINoteWithTimeout(const char* const* pMessage, const char* pcParameter, BOOLEAN bWaypointName,
                                    U32) {
  T_NAV_vSetNavUINote(pMessage, pcParameter, bWaypointName);
}
