// NMEA task, GPS sentences: position, fix, satellites used, dilution, altitude and
// differential data from GGA; position, speed and course (smoothed), heading and UTC date and
// time from RMC; the receiver type or a restart from TXT, PEMT, PUBX and PSRF. Every value is
// written at the delivering port's writer priority with a 4 s validity, so the strongest fresh
// source holds an item. NMEA task thread only; the handlers cut the sentence buffer into
// fields in place.
#include <sys/time.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "chart/t_nav.h"
#include "instruments/t_nmea_internal.h"
#include "nav/u_datum.h"
#include "nav/u_geomag.h"
#include "platform/plat_fs.h"
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "util/u_convert.h"

namespace {

constexpr U32 kValidity = 4;  // seconds
constexpr float kKnotsAtRest = 0.09f;  // m/s: below it a speed at an unchanged position is 0
constexpr float kHeadingThresholdExternal = 0.09f;
constexpr float kHeadingThresholdOther = 0.12f;
constexpr float kCalculateCogSpeed = 0.25f;
constexpr float kHdopToMetres = 5.3f;
constexpr U32 kStdbValue = 1213461000;
constexpr int kSamples = 10;

// Speed smoothing of one source: the last ten speeds (m/s) and the course before.
struct SPEED_SET {
  float afSamples[kSamples];
  U32 u32Count;  // samples taken
  float fPreCourse;
};
SPEED_SET s_aSpeedSets[3];  // internal, external, network
POSITION s_CurPos;          // published by address as IPOS
U32 time_tLastTime = 0;
// The clock has been set from the fix now held; cleared when the fix is lost, so the clock is
// set at most once per fix acquisition (a receiver, or a peer, whose dates jump does not move
// it at every sentence).
bool s_bClockSetThisFix = false;
LOG_LIMIT s_logClock;

// Sets the system clock from GPS time, which nothing authenticates: on the host the request is
// only logged; on the board it is carried out only for a year not before the program's build.
void s_vSetSystemClock(U32 u32Seconds) {
  if (PLAT_bIsHost()) {
    log_me_limited(&s_logClock, "[%d]%s: GPS time %u not set as the system clock on the host", __LINE__, __func__,
                   u32Seconds);
    return;
  }
  const time_t t = static_cast<time_t>(u32Seconds);
  struct tm utc {};
  gmtime_r(&t, &utc);
  const int nBuildYear = std::atoi(&__DATE__[7]);  // "Mmm dd yyyy"
  if (utc.tm_year + 1900 < nBuildYear) {
    log_me_limited(&s_logClock, "[%d]%s: GPS time %u before the build year, clock not set", __LINE__, __func__,
                   u32Seconds);
    return;
  }
  struct timeval tv {};
  tv.tv_sec = t;
  settimeofday(&tv, nullptr);
}
NMEA_CLOCK_SETTER s_pfnSetClock = s_vSetSystemClock;

SPEED_SET* s_pSpeedSet(GPS_SOURCE_ID eSource) {
  switch (eSource) {
    case ID_INTERNAL_GPS: return &s_aSpeedSets[0];
    case ID_EXTERNAL_GPS: return &s_aSpeedSets[1];
    case ID_NETWORK_GPS: return &s_aSpeedSets[2];
    default: return nullptr;
  }
}

// ---- Fields. A field ends at the next comma; a handler stops where a field needs one and
// there is none.

bool s_bTakeField(char** pp, char** ppField) {
  char* pComma = std::strchr(*pp, ',');
  if (pComma == nullptr) return false;
  *pComma = '\0';
  *ppField = *pp;
  *pp = pComma + 1;
  return true;
}

// The last field: up to "*" or the end. TRUE when the sentence carried a "*".
bool s_bTakeLastField(char** pp, char** ppField) {
  *ppField = *pp;
  char* pStar = std::strchr(*pp, '*');
  if (pStar == nullptr) return false;
  *pStar = '\0';
  return true;
}

double s_dNumber(const char* pcField) { return std::strtod(pcField, nullptr); }
float s_fNumber(const char* pcField) { return static_cast<float>(std::strtod(pcField, nullptr)); }
U32 s_u32Integer(const char* pcField) { return static_cast<U32>(std::strtoul(pcField, nullptr, 10)); }
bool s_bIsDigit(char c) { return c >= '0' && c <= '9'; }

// The field holds a decimal number.
bool s_bHoldsNumber(const char* pcField) {
  char* pEnd = nullptr;
  std::strtod(pcField, &pEnd);
  return pEnd != pcField;
}

enum class COORD { OK, EMPTY, MALFORMED };

// nDegreeDigits degree digits, then two minute digits (below 60) and any number of decimals.
COORD s_eCoordinate(const char* pcField, int nDegreeDigits, double* pdDegrees) {
  if (*pcField == '\0') return COORD::EMPTY;
  int degrees = 0;
  for (int i = 0; i < nDegreeDigits; ++i) {
    if (!s_bIsDigit(pcField[i])) return COORD::MALFORMED;
    degrees = degrees * 10 + (pcField[i] - '0');
  }
  const char* pcMinutes = pcField + nDegreeDigits;
  if (!s_bIsDigit(pcMinutes[0]) || !s_bIsDigit(pcMinutes[1])) return COORD::MALFORMED;
  const char* p = pcMinutes + 2;
  if (*p == '.') {
    ++p;
    while (s_bIsDigit(*p)) ++p;
  }
  if (*p != '\0') return COORD::MALFORMED;
  const double minutes = std::strtod(pcMinutes, nullptr);
  if (minutes >= 60.0) return COORD::MALFORMED;
  *pdDegrees = degrees + minutes * (1.0 / 60.0);
  return COORD::OK;
}

enum class POS { OK, NO_POSITION, MALFORMED };

// Latitude, N/S, longitude, E/W (the last may end the sentence). Publishes the position.
POS s_eParsePosition(char** pp, ITEM_PRIORITY priority, double* pdLat, double* pdLon) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, &bValid, nullptr)) u32Time = static_cast<U32>(std::time(nullptr));
  char* pField = nullptr;
  double lat = 0.0, lon = 0.0;
  if (!s_bTakeField(pp, &pField)) return POS::NO_POSITION;
  const COORD eLat = s_eCoordinate(pField, 2, &lat);
  if (eLat == COORD::MALFORMED) return POS::MALFORMED;
  if (!s_bTakeField(pp, &pField)) return POS::NO_POSITION;
  if (std::strcmp(pField, "S") == 0) {
    lat = -lat;
  } else if (std::strcmp(pField, "N") != 0) {
    return POS::NO_POSITION;
  }
  if (!s_bTakeField(pp, &pField)) return POS::NO_POSITION;
  const COORD eLon = s_eCoordinate(pField, 3, &lon);
  if (eLon == COORD::MALFORMED) return POS::MALFORMED;
  // The hemisphere may be the last field of the sentence.
  if (!s_bTakeField(pp, &pField)) s_bTakeLastField(pp, &pField);
  if (std::strcmp(pField, "W") == 0) {
    lon = -lon;
  } else if (std::strcmp(pField, "E") != 0) {
    return POS::NO_POSITION;
  }
  if (eLat != COORD::OK || eLon != COORD::OK) return POS::NO_POSITION;
  if (pdLat != nullptr) *pdLat = lat;
  if (pdLon != nullptr) *pdLon = lon;
  POSITION pos = {lat, lon};
  return T_NMEA_bUpdateLatLon(&pos, u32Time, priority) ? POS::OK : POS::NO_POSITION;
}

void s_vWriteS32(FOURCHARID id, S32 v, ITEM_PRIORITY p, DATA_TYPE t, U32 timeout = kValidity) {
  H_DATABASE_bUpdateEverythingS32(id, v, p, t, nullptr, timeout);
}
void s_vWriteU32(FOURCHARID id, U32 v, ITEM_PRIORITY p, DATA_TYPE t, U32 timeout = kValidity) {
  H_DATABASE_bUpdateEverythingU32(id, v, p, t, nullptr, timeout);
}
void s_vWriteFloat(FOURCHARID id, float v, ITEM_PRIORITY p, DATA_TYPE t, U32 timeout = kValidity) {
  H_DATABASE_bUpdateEverythingFloat(id, v, p, t, nullptr, timeout);
}

// A GGA without valid position: the fix indicator drops to 0 and the last known position is
// published again, so that the boat keeps a position.
void s_vRepublishLastPosition(NMEA_PORT_INFO* pPort) {
  T_NMEA_vFixLost();
  pPort->u32PFI = 0;
  s_vWriteU32(FCID_IPFI, 0, pPort->GPSWritePriority, D_UNKNOWN);
  S32 slat = 0, slon = 0, ilat = 0, ilon = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchS32(FCID_SLAT, &slat, &bValid, nullptr)) return;
  H_DATABASE_bFetchS32(FCID_SLON, &slon, &bValid, nullptr);
  H_DATABASE_bFetchS32(FCID_ILAT, &ilat, &bValid, nullptr);
  H_DATABASE_bFetchS32(FCID_ILON, &ilon, &bValid, nullptr);
  if (ilat == slat && ilon == slon) return;
  s_vWriteS32(FCID_ILAT, slat, pPort->GPSWritePriority, D_POSITION_LAT_MM);
  s_vWriteS32(FCID_ILON, slon, pPort->GPSWritePriority, D_POSITION_LON_MM);
}

// Heading of an RMC: the course while moving, else the heading held (at rest the course is
// noise).
float s_fHeadingRMC(const NMEA_PORT_INFO* pPort, bool bCoursePresent, float fCourse, float fSpeed) {
  const float threshold = pPort->eSourceID == ID_EXTERNAL_GPS ? kHeadingThresholdExternal : kHeadingThresholdOther;
  float heading = fCourse;
  if (!(bCoursePresent && fSpeed >= threshold)) {
    float held = 0.0f;
    BOOLEAN bValid = FALSE;
    if (H_DATABASE_bFetchFloat(FCID_IHDG, &held, &bValid, nullptr)) heading = held;
  }
  s_vWriteFloat(FCID_IHDG, heading, pPort->GPSWritePriority, D_HEADING);
  return heading;
}

// Moving average of the last ten speeds; at an unchanged position the course is held and a
// speed below 0.09 m/s taken as 0.
void T_NMEA_vCalulateMovingAvgSOGAndCOG(NMEA_PORT_INFO* pPort, SPEED_SET& set, float* pfSpeed, float* pfCourse) {
  if (pPort->RMC_Lat == pPort->RMC_pre_Lat && pPort->RMC_Lon == pPort->RMC_pre_Lon) {
    *pfCourse = set.fPreCourse;
    if (*pfSpeed <= kKnotsAtRest) *pfSpeed = 0.0f;
  }
  set.afSamples[set.u32Count % kSamples] = *pfSpeed;
  ++set.u32Count;
  pPort->RMC_pre_Lat = pPort->RMC_Lat;
  pPort->RMC_pre_Lon = pPort->RMC_Lon;
  set.fPreCourse = *pfCourse;
  float sum = 0.0f;
  for (float f : set.afSamples) sum += f;
  *pfSpeed = sum * 0.1f;
}

// Whether the current source's smoothed speed skips this RMC (it publishes every second one).
bool s_bSkipSpeed(const NMEA_PORT_INFO* pPort) {
  if (pPort->eGPSType == GPS_TYPE_UBLOX) return false;
  const U32 u32Chosen = H_DATABASE_u32FetchOr(FCID_SGPP, ID_AUTO_SELECT);
  U32 u32Current = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_CGPS, &u32Current, &bValid, nullptr)) return false;
  const auto eCurrent = static_cast<GPS_SOURCE_ID>(u32Current);
  const bool bSmoothedSource =
      eCurrent == ID_EXTERNAL_GPS || eCurrent == ID_NETWORK_GPS ||
      (eCurrent == ID_INTERNAL_GPS && (u32Chosen == ID_AUTO_SELECT || pPort->GPSWritePriority <= P_SELECTED_GPS_OVERRIDE));
  const SPEED_SET* pSet = s_pSpeedSet(eCurrent);
  return bSmoothedSource && pSet != nullptr && (pSet->u32Count % 2) == 1;
}

// ddmmyy and hhmmss to seconds since 1970 UTC (whatever TZ says); -1 when not a date.
S64 s_s64DateTime(const char* pcDate, int hours, int minutes, int seconds) {
  for (int i = 0; i < 6; ++i) {
    if (!s_bIsDigit(pcDate[i])) return -1;
  }
  struct tm t {};
  t.tm_mday = (pcDate[0] - '0') * 10 + (pcDate[1] - '0');
  t.tm_mon = (pcDate[2] - '0') * 10 + (pcDate[3] - '0') - 1;
  t.tm_year = 2000 + (pcDate[4] - '0') * 10 + (pcDate[5] - '0') - 1900;
  t.tm_hour = hours;
  t.tm_min = minutes;
  t.tm_sec = seconds;
  return static_cast<S64>(timegm(&t));
}

}  // namespace

BOOLEAN T_NMEA_bParseLatLon(char** ppSentence, ITEM_PRIORITY GPSSourceWritePriority, double* pf_ParsedLat,
                            double* pf_ParsedLon) {
  return s_eParsePosition(ppSentence, GPSSourceWritePriority, pf_ParsedLat, pf_ParsedLon) == POS::OK ? TRUE : FALSE;
}

BOOLEAN T_NMEA_bUpdateLatLon(POSITION* NewPos, U32 TimeOfPos, ITEM_PRIORITY DBWritePriority) {
  POINT mm{};
  if (!NV_bUsable(nv_DegrToMeter(NewPos, &mm))) return FALSE;
  s_vWriteS32(FCID_ILAT, mm.y, DBWritePriority, D_POSITION_LAT_MM);
  s_vWriteS32(FCID_ILON, mm.x, DBWritePriority, D_POSITION_LON_MM);
  s_vWriteS32(FCID_SLAT, mm.y, DBWritePriority, D_POSITION_LAT_MM, DB_NEVER_STALE);
  s_vWriteS32(FCID_SLON, mm.x, DBWritePriority, D_POSITION_LON_MM, DB_NEVER_STALE);
  s_vWriteFloat(FCID_IMGV, static_cast<float>(dMagneticVariation(0.0, NewPos->lat, NewPos->lon, TimeOfPos)),
                DBWritePriority, D_UNKNOWN);
  U32 u32Datum = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, &bValid, nullptr)) {
    double lat = 0.0, lon = 0.0;
    WGS84_2_Datum(NewPos->lat, NewPos->lon, &lat, &lon, static_cast<DATUM_PLANE>(u32Datum));
    s_vWriteFloat(FCID_ILTD, static_cast<float>(lat), DBWritePriority, D_POSITION_LAT);
    s_vWriteFloat(FCID_ILND, static_cast<float>(lon), DBWritePriority, D_POSITION_LON);
    s_CurPos = {lat, lon};
    H_DATABASE_bUpdateEverythingVoidPointer(FCID_IPOS, &s_CurPos, DBWritePriority, D_POINTER, nullptr, kValidity);
  }
  return TRUE;
}

float T_NMEA_fUpdateHeading(BOOLEAN bCOGValid, float fCourseOvrGnd, float fSpeedOvrGnd,
                            ITEM_PRIORITY GPSSourceWritePriority) {
  float heading = fCourseOvrGnd;
  if (!(bCOGValid && fSpeedOvrGnd >= kCalculateCogSpeed)) {
    float held = 0.0f;
    BOOLEAN bValid = FALSE;
    if (H_DATABASE_bFetchFloat(FCID_IHDG, &held, &bValid, nullptr)) heading = held;
  }
  s_vWriteFloat(FCID_IHDG, heading, GPSSourceWritePriority, D_HEADING);
  return heading;
}

void T_NMEA_vParseGGA(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  NMEA_PORT_INFO& port = *pNMEAPortInfo;
  const ITEM_PRIORITY p = port.GPSWritePriority;
  char* pField = nullptr;
  if (!s_bTakeField(&pSentence, &pField)) return;  // time
  const POS ePos = s_eParsePosition(&pSentence, p, nullptr, nullptr);
  if (ePos == POS::MALFORMED) return;
  if (ePos != POS::OK) {
    s_vRepublishLastPosition(pNMEAPortInfo);
    return;
  }
  if (!s_bTakeField(&pSentence, &pField)) return;
  const U32 u32Fix = s_u32Integer(pField);
  if (u32Fix != port.u32PFI) {
    port.u32PFI = u32Fix;
    s_vWriteU32(FCID_UGPS, 1, P_NORMAL, D_UNKNOWN, 0);
  }
  s_vWriteU32(FCID_IPFI, u32Fix, p, D_UNKNOWN);
  if (!s_bTakeField(&pSentence, &pField)) return;
  const U32 u32Sats = s_u32Integer(pField);
  s_vWriteU32(FCID_ISAN, u32Sats == 0 && u32Fix != 0 ? 12 : u32Sats, p, D_UNKNOWN);
  if (!s_bTakeField(&pSentence, &pField)) return;
  const float fHdop = s_fNumber(pField);
  s_vWriteFloat(FCID_IHDP, fHdop, p, D_FLOAT);
  if (port.eGPSType == GPS_TYPE_LEGACY || port.eSourceID == ID_NMEA2K_GPS) {
    port.fPositionError = fHdop * kHdopToMetres;
    s_vWriteFloat(FCID_IEPE, port.fPositionError, p, D_DISTANCE);
  }
  if (!s_bTakeField(&pSentence, &pField)) return;
  s_vWriteFloat(FCID_IALT, static_cast<float>(dConvertToInternal(s_dNumber(pField), D_DEPTH, U_METRES)), p, D_DEPTH);
  for (int i = 0; i < 3; ++i) {
    if (!s_bTakeField(&pSentence, &pField)) return;  // altitude unit, geoid separation, its unit
  }
  if (!s_bTakeField(&pSentence, &pField)) return;
  s_vWriteFloat(FCID_IDGA, s_fNumber(pField), p, D_FLOAT);
  const bool bStar = s_bTakeLastField(&pSentence, &pField);
  s_vWriteU32(FCID_IDGS, bStar ? s_u32Integer(pField) : 0, p, D_UNKNOWN);
}

void T_NMEA_vParseRMC(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  NMEA_PORT_INFO& port = *pNMEAPortInfo;
  const ITEM_PRIORITY p = port.GPSWritePriority;
  char* pField = nullptr;
  if (!s_bTakeField(&pSentence, &pField) || std::strlen(pField) < 6) return;
  for (int i = 0; i < 6; ++i) {
    if (!s_bIsDigit(pField[i])) return;
  }
  const int hours = (pField[0] - '0') * 10 + (pField[1] - '0');
  const int minutes = (pField[2] - '0') * 10 + (pField[3] - '0');
  const int seconds = (pField[4] - '0') * 10 + (pField[5] - '0');
  if (!s_bTakeField(&pSentence, &pField)) return;
  if (std::strcmp(pField, "A") != 0) {
    T_NMEA_vFixLost();  // no valid fix
    return;
  }
  if (s_eParsePosition(&pSentence, p, &port.RMC_Lat, &port.RMC_Lon) != POS::OK) return;
  if (!s_bTakeField(&pSentence, &pField)) return;
  float fSpeed = static_cast<float>(dConvertToInternal(s_fNumber(pField), D_SPEED, U_KNOTS));
  if (!s_bTakeField(&pSentence, &pField)) return;
  float fCourse = s_fNumber(pField);
  const bool bCoursePresent = fCourse > 0.0f || s_bHoldsNumber(pField);

  SPEED_SET* pSet = s_pSpeedSet(port.eSourceID);
  if (bCoursePresent && pSet != nullptr && port.eGPSType != GPS_TYPE_UBLOX) {
    T_NMEA_vCalulateMovingAvgSOGAndCOG(pNMEAPortInfo, *pSet, &fSpeed, &fCourse);
  } else if (bCoursePresent) {
    s_vWriteFloat(FCID_ISOG, fSpeed, p, D_SPEED);
    s_fHeadingRMC(pNMEAPortInfo, bCoursePresent, fCourse, fSpeed);
  } else {
    s_vWriteFloat(FCID_ISOG, fSpeed, p, D_SPEED);
    if (port.eSourceID == ID_INTERNAL_GPS && fSpeed > kCalculateCogSpeed) {
      port.bCalculateCOG = TRUE;
      H_DATABASE_bUpdateValueBoolean(FCID_SCCG, TRUE, P_NORMAL);
    }
  }
  // Speed and course of an internal receiver that computes course come from its binary
  // velocity data instead.
  if (!(port.eSourceID == ID_INTERNAL_GPS && port.bCalculateCOG && port.bReceivedVELNED)) {
    if (!s_bSkipSpeed(pNMEAPortInfo)) s_vWriteFloat(FCID_ISOG, fSpeed, p, D_SPEED);
    s_fHeadingRMC(pNMEAPortInfo, bCoursePresent, fCourse, fSpeed);
  }

  if (!s_bTakeField(&pSentence, &pField) || std::strlen(pField) < 6) return;
  const S64 s64Time = s_s64DateTime(pField, hours, minutes, seconds);
  if (s64Time < 0 || s64Time > 0xFFFFFFFFLL) return;
  const U32 u32Time = static_cast<U32>(s64Time);
  s_vWriteU32(FCID_ITME, u32Time, p, D_DATETIME);
  s_vWriteU32(FCID_IDTM, u32Time, p, D_DATETIME);
  s_vWriteU32(FCID_STDB, kStdbValue, p, D_DATETIME);
  if (!s_bClockSetThisFix) {
    s_bClockSetThisFix = true;
    time_tLastTime = u32Time;
    s_pfnSetClock(u32Time);
  }
  if (T_NAV_bIsMyChartView(UNKNOWN_VIEW) || T_NAV_bIsMyBirdsEyeView(UNKNOWN_VIEW)) L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_NMEA_vParseReceiverRestart(NMEA_PORT_INFO* pNMEAPortInfo) { T_NMEA_vInitializeGPS(NMEA_RESET_HOT, pNMEAPortInfo); }

void T_NMEA_vParseUBlox(NMEA_PORT_INFO* pNMEAPortInfo) { pNMEAPortInfo->eGPSType = GPS_TYPE_UBLOX; }

void T_NMEA_vParseSiRF(NMEA_PORT_INFO* pNMEAPortInfo) {
  NMEA_PORT_INFO& port = *pNMEAPortInfo;
  if (!(port.eGPSType == GPS_TYPE_COMPASS && port.eState == NMEA_STATE_ONLINE)) port.eGPSType = GPS_TYPE_NAVMAN;
  if (port.eSourceID == ID_EXTERNAL_GPS && port.ePortType == NMEA_PORT_TYPE_SERIAL && port.pSerialInfo != nullptr) {
    port.pSerialInfo->nNewBaudRate = 38400;
  }
}

void T_NMEA_vFixLost(void) { s_bClockSetThisFix = false; }

void T_NMEA_vResetGpsState(void) {
  for (SPEED_SET& set : s_aSpeedSets) set = {};
  time_tLastTime = 0;
  s_bClockSetThisFix = false;
  s_CurPos = {};
}

void T_NMEA_vSetClockSetter(NMEA_CLOCK_SETTER pfn) { s_pfnSetClock = pfn != nullptr ? pfn : s_vSetSystemClock; }
