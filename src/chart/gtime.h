// Time helpers on GTIME values (seconds and nanoseconds), used by the almanac, and the two
// ways of setting the system clock (a universal time, or a time server).
#pragma once

#include <ctime>
#include <string>

#include "system/types.h"

typedef struct timespec GTIME;

extern const GTIME gGTIME_tInfinite;  // {2147483647 s, 999999999 ns}
extern const GTIME gGTIME_tZero;

// Milliseconds into a GTIME.
BOOLEAN GTIME_bInitTime(GTIME* pTime, S32 nMilliseconds);
// Hours, minutes, seconds and milliseconds into a GTIME.
BOOLEAN GTIME_bMakeTime(GTIME* pTime, S32 nHours, S32 nMinutes, S32 nSeconds, S32 nMilliseconds);
// Midnight of the date (month 1..12) as universal time when bFromUTC, else as local time;
// FALSE, *pTime untouched, when the calendar cannot convert it.
BOOLEAN GTIME_bMakeDate(GTIME* pTime, S32 nYear, S32 nMonth, S32 nDay, BOOLEAN bFromUTC);
// The real-time clock.
BOOLEAN GTIME_bGetTime(GTIME* pTime);
// Sets the system clock to the universal time. On the host the request is only recorded.
BOOLEAN GTIME_bSetTime(const GTIME* pTime);
// Sets the system clock from a time server (host name or address: letters, digits, '.', '-'
// and ':', at most 253 characters; anything else is refused). Runs "sudo ntpdate -s -u"
// directly, without a shell. On the host the request is only recorded.
BOOLEAN GTIME_bSetTimeWithNtpServer(const char* pNtpServer);
// 1 when A is later, -1 when earlier, 0 when equal.
int GTIME_nCompareTime(const GTIME* pTimeA, const GTIME* pTimeB);
// Sum with the nanosecond carry.
BOOLEAN GTIME_bAddTime(const GTIME* pTimeA, const GTIME* pTimeB, GTIME* pTimeSum);
// A - B; when A is earlier both fields of the result are at most zero.
BOOLEAN GTIME_bSubTime(const GTIME* pTimeA, const GTIME* pTimeB, GTIME* pTimeDiff);
// Absolute value of each field.
BOOLEAN GTIME_bAbsTime(GTIME* pTime);

// The last clock request recorded on the host ("date <asctime>" or "ntp <server>"), empty
// when none; and forgetting it.
std::string GTIME_sLastClockRequest(void);
void GTIME_vForgetClockRequest(void);
