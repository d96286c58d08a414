// Seconds since 1970 of a UTC date and time, as the NMEA task stores them in 'IDTM'.
#pragma once

#include <ctime>

#include "system/types.h"

inline U32 UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<U32>(timegm(&t));
}
