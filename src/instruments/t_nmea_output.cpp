// NMEA task, output sentences: once a second a snapshot of the data store becomes NMEA 0183
// sentences on the external port (depth, heading, position, course and speed, time, water
// temperature, and the steering sentences while a waypoint is navigated). Every sentence is
// formatted with checked lengths, keeps within the 82 characters NMEA 0183 allows, and goes out
// in its no-data form when a value it carries is missing or not a finite number. NMEA task
// thread only.
#include <cmath>
#include <initializer_list>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "chart/t_nav.h"
#include "instruments/t_nmea_internal.h"
#include "instruments/u_uart.h"
#include "nav/t_nav_twr.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

// Sentence buffers here are one byte larger (83) to hold the NUL, and s_bFormat measures against
// this limit.
constexpr size_t kMaxSentence = 82;  // characters from '$' to LF
// A name therefore has at most 11 characters. RMB carries two of them and may have to shorten them
// further.
constexpr size_t kNameLimit = 12;    // bytes of a waypoint name with its terminator
constexpr const char* s_aNmeaTalkerId[] = {"IN", "GP"};

// Step of the four-step rotation in T_NMEA_vHandleTransmit, 0 to 3. It survives between calls and
// moves on even in a cycle that sends nothing.
int s_nState = 0;
// Null means the external UART.
NMEA_OUTPUT_SINK s_pfnSink = nullptr;

// One cycle's snapshot. The Enabled flags decide whether a sentence is sent at all, the Valid
// flags whether it carries data or goes out in its no-data form. Fields behind a FALSE Valid flag
// may be zero or half filled and must not be printed.
typedef struct tag_NMEA_OUT_DATA {
  BOOLEAN bNMEAOutEnabled;
  BOOLEAN bGPSOutEnabled;
  BOOLEAN bGPSValid;
  // Position, time and date texts each end in their own comma ("123519," is 7 characters and the
  // NUL). The formats that use them put no comma after the %s, and adding one would shift every
  // later field.
  char sPosition[26];
  char sTime[8];
  char sDate[8];
  U32 nFixIndicator;
  float fHeading;
  float fMagneticVariation;
  float fSpeed;
  // Minutes, with 60 added by T_NMEA_vFetchGps while FCID_SDST is not zero.
  S32 nLocalTimeZone;
  BOOLEAN bNavOutEnabled;
  BOOLEAN bNavValid;
  BOOLEAN bACE;
  BOOLEAN bPPD;
  char sOrigName[kNameLimit];
  char sDestName[kNameLimit];
  char sDestPosition[26];
  // fTRK and fBRG are printed as they are, in degrees. fXTE, fDTG and fDCV stay in internal units
  // until the sentence converts them.
  float fTRK;
  float fBRG;
  float fXTE;
  float fDTG;
  float fDCV;
  BOOLEAN bDepthValid;
  float fDepth;
  float fDepthOffset;
  BOOLEAN bTempValid;
  float fTemp;
  float fHeadingTrue;
  float fMagneticSensorHeading;
} NMEA_OUT_DATA;

const char* s_pcTalker(void) {
  const U32 index = static_cast<U32>(g_sNmea.eNmeaTalkerId);
  // Any value outside the table, a negative one included since it is cast to unsigned first, falls
  // back to "IN".
  return s_aNmeaTalkerId[index < 2 ? index : 0];
}

// Reads of the snapshot: TRUE when the item exists and is fresh.
bool s_bValidFloat(FOURCHARID id, float* pf) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchFloat(id, pf, &bValid, nullptr) && bValid;
}
bool s_bValidU32(FOURCHARID id, U32* pu) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id, pu, &bValid, nullptr) && bValid;
}
// The item's value whatever its age; not a number when it was never written.
float s_fAnyAge(FOURCHARID id) {
  float f = 0.0f;
  // NAN instead of 0 matters: s_bFinite then rejects the value and the sentence goes out empty,
  // where a 0 would be sent as a real heading or variation.
  return H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr) ? f : NAN;
}

// One value that is NaN or infinite is enough for FALSE. A NaN also survives the unit conversions'
// arithmetic, so callers test the converted results.
bool s_bFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// East variation is positive. True 10 with 15 east gives 355; true 350 with 20 west gives 730,
// reduced to 10. Adding 360 first keeps the fmod result from going negative, and a NaN in either
// argument comes out as NaN.
double s_dMagnetic(double dTrue, double dVariation) { return std::fmod(dTrue - dVariation + 360.0, 360.0); }

// Sentence text into pcOut (size kMaxSentence + 1 with room for the checksum); FALSE when it
// does not fit.
bool s_bFormat(char* pcOut, size_t nSize, const char* pcFormat, ...) __attribute__((format(printf, 3, 4)));
bool s_bFormat(char* pcOut, size_t nSize, const char* pcFormat, ...) {
  va_list args;
  va_start(args, pcFormat);
  // vsnprintf returns the length the whole text needs even when it cuts it, so a sentence that is
  // too long shows up in n. The text may have at most 78 characters up to and including '*'; with
  // the four that follow it reaches 82, and the NUL fills the 83rd byte.
  const int n = std::vsnprintf(pcOut, nSize, pcFormat, args);
  va_end(args);
  // Room is needed for the two checksum digits, CR and LF after the '*'.
  return n >= 0 && static_cast<size_t>(n) + 4 <= kMaxSentence && static_cast<size_t>(n) + 5 <= nSize;
}

// Names go to autopilots inside a sentence: the bytes that would end a field or a sentence,
// and anything outside printable ASCII, become '_'.
void s_vSanitiseName(char* pcName) {
  for (char* p = pcName; *p != '\0'; ++p) {
    // The cast makes bytes from 0x80 up compare as large values whether or not plain char is
    // signed. Each bad byte is replaced in place, so the length stays the same and a multi-byte
    // character becomes several '_'.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ',' || c == '*' || c == '$' || c == '!' || c < 0x20 || c > 0x7E) *p = '_';
  }
}

// pcSentence must end in '*' and have spare room behind it for the checksum and line end, as
// s_bFormat guarantees. The checksum goes on before the sink is chosen, so a test sees the same
// text as the port.
void s_vSend(char* pcSentence) {
  T_NMEA_vAppendChecksum(pcSentence);
  if (s_pfnSink != nullptr) {
    s_pfnSink(pcSentence);
  } else {
    T_NMEA_vTransmit(UART_EXTERNAL_PORT, pcSentence, static_cast<int>(std::strlen(pcSentence)));
  }
}

// Data form when bOk and it fits, otherwise the no-data form.
void s_vSendEither(bool bOk, char* pcData, const char* pcNoDataFormat) {
  // With bOk FALSE, pcData may never have been written, because callers run s_bFormat last in an
  // && chain. It must not be read on that path.
  if (bOk) {
    s_vSend(pcData);
    return;
  }
  char ac[kMaxSentence + 1];
  // The talker is the only argument, so a no-data format must contain exactly one %s and no other
  // conversion.
  std::snprintf(ac, sizeof ac, pcNoDataFormat, s_pcTalker());
  s_vSend(ac);
}

}  // namespace

// ---- Position text.

void T_NMEA_vPrintPosition(POSITION pos, char* string) {
  // Minutes are rounded to 1e-4 first, so 59.99995' carries into the degrees instead of
  // printing as 60.0000.
  auto part = [](double dDegrees, long long* pllDegrees, long long* pllMinutes, long long* pllFraction) {
    // Works in whole units of 1e-4 minute, 600000 to a degree. 48.123456 degrees is 28874074
    // units: 48 degrees, then 74074 left, which is 7 minutes and 4074, printed as 4807.4074. The
    // sign is dropped here and comes back as the hemisphere letter.
    const long long units = std::llround(std::fabs(dDegrees) * 600000.0);  // 1e-4 minute
    *pllDegrees = units / 600000;
    *pllMinutes = (units % 600000) / 10000;
    *pllFraction = units % 10000;
  };
  long long latDeg = 0, latMin = 0, latFrac = 0, lonDeg = 0, lonMin = 0, lonFrac = 0;
  part(pos.lat, &latDeg, &latMin, &latFrac);
  part(pos.lon, &lonDeg, &lonMin, &lonFrac);
  // Formatted in room to spare and copied into the caller's 26 bytes (25 characters).
  char ac[64];
  // The modulos hold the degrees to two and three digits, so the text is always 25 characters: 12
  // for latitude with its letter and commas, 13 for longitude.
  std::snprintf(ac, sizeof ac, "%02lld%02lld.%04lld,%c,%03lld%02lld.%04lld,%c,", latDeg % 100, latMin, latFrac,
                pos.lat < 0 ? 'S' : 'N', lonDeg % 1000, lonMin, lonFrac, pos.lon < 0 ? 'W' : 'E');
  const size_t nCopy = strnlen(ac, 25);
  std::memcpy(string, ac, nCopy);
  string[nCopy] = '\0';
}

namespace {

// ---- Snapshot.

// A calendar field as two digits.
unsigned s_u2(int n) { return static_cast<unsigned>(n) % 100u; }

// Copies a name into a name buffer of kNameLimit bytes.
void s_vCopyName(char* pcDest, const char* pcSource) {
  const size_t n = strnlen(pcSource, kNameLimit - 1);
  std::memcpy(pcDest, pcSource, n);
  pcDest[n] = '\0';
}

// Each early return leaves bGPSValid FALSE, and every position, course and time sentence then goes
// out in its no-data form. The flag is set last, once all the fields are filled.
void T_NMEA_vFetchGps(NMEA_OUT_DATA* pData) {
  U32 u32Dst = 0;
  S32 s32Zone = 0;
  U32 u32Fix = 0;
  S32 s32Lat = 0, s32Lon = 0;
  U32 u32DateTime = 0;
  BOOLEAN bValidLat = FALSE, bValidLon = FALSE;
  // Daylight saving and time zone are settings, so they need only exist; no freshness flag is
  // asked for. The measured items below must also be fresh.
  if (!H_DATABASE_bFetchU32(FCID_SDST, &u32Dst, nullptr, nullptr)) return;
  if (!H_DATABASE_bFetchS32(FCID_SLTZ, &s32Zone, nullptr, nullptr)) return;
  pData->nLocalTimeZone = s32Zone;
  // Indicator 0 means the receiver has no fix, so a stored position is not sent even if it is
  // still marked fresh.
  if (!s_bValidU32(FCID_IPFI, &u32Fix) || u32Fix == 0) return;
  pData->nFixIndicator = u32Fix;
  if (!H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, &bValidLat, nullptr) || !bValidLat) return;
  if (!H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, &bValidLon, nullptr) || !bValidLon) return;
  // POINT is x, y, so longitude comes first.
  POINT pt = {s32Lon, s32Lat};
  POSITION pos = {};
  if (!NV_bUsable(nv_MeterToDegr(&pt, &pos))) return;
  if (!s_bValidU32(FCID_IDTM, &u32DateTime)) return;
  if (!s_bValidFloat(FCID_IHDG, &pData->fHeading)) return;
  if (!s_bValidFloat(FCID_ISPD, &pData->fSpeed)) return;
  // IDTM counts UTC seconds.
  const time_t t = static_cast<time_t>(u32DateTime);
  struct tm tmUtc = {};
  if (gmtime_r(&t, &tmUtc) == nullptr) return;
  // A zone of 60 becomes 120, which ZDA prints as 02,00.
  if (u32Dst != 0) pData->nLocalTimeZone += 60;
  std::snprintf(pData->sTime, sizeof pData->sTime, "%02u%02u%02u,", s_u2(tmUtc.tm_hour), s_u2(tmUtc.tm_min),
                s_u2(tmUtc.tm_sec));
  // tm_mon counts from 0, hence the + 1. The year 2024 gives 124, and s_u2 keeps 24.
  std::snprintf(pData->sDate, sizeof pData->sDate, "%02u%02u%02u,", s_u2(tmUtc.tm_mday), s_u2(tmUtc.tm_mon + 1),
                s_u2(tmUtc.tm_year + 1900 - 2000 + 100));
  T_NMEA_vPrintPosition(pos, pData->sPosition);
  pData->bGPSValid = TRUE;
}

void T_NMEA_vFetchNav(NMEA_OUT_DATA* pData) {
  U32 u32Orig = 0, u32Dest = 0, u32Ace = 0, u32Ppd = 0;
  // Steering data is built only on a valid GPS snapshot; BWR also prints its time. This is why
  // T_NMEA_vFetchData calls T_NMEA_vFetchGps first.
  if (!pData->bGPSValid) return;
  // These items are accepted at any age; a single one that was never written leaves bNavValid
  // FALSE.
  if (!H_DATABASE_bFetchU32(FCID_IOWP, &u32Orig, nullptr, nullptr) ||
      !H_DATABASE_bFetchU32(FCID_IDWP, &u32Dest, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_ITRK, &pData->fTRK, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_IXTE, &pData->fXTE, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_IBRG, &pData->fBRG, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_IDTG, &pData->fDTG, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_IDCV, &pData->fDCV, nullptr, nullptr) ||
      !H_DATABASE_bFetchU32(FCID_IACE, &u32Ace, nullptr, nullptr) ||
      !H_DATABASE_bFetchU32(FCID_IPPD, &u32Ppd, nullptr, nullptr)) {
    return;
  }
  // A destination that names no waypoint gives no steering data.
  POINT ptDest = {INT32_MIN, INT32_MIN};
  T_NAV_vCopyWaypointPoint(static_cast<U16>(u32Dest), &ptDest);
  POSITION posDest = {};
  // x still at INT32_MIN is the sign that no waypoint point was copied in.
  if (ptDest.x == INT32_MIN || !NV_bUsable(nv_MeterToDegr(&ptDest, &posDest))) return;
  // Only the low byte of each flag item counts.
  pData->bACE = static_cast<BOOLEAN>(u32Ace & 0xff);
  pData->bPPD = static_cast<BOOLEAN>(u32Ppd & 0xff);
  // In these languages fixed ASCII names are sent, since s_vSanitiseName would turn names in other
  // scripts into rows of '_'.
  if (U_WSTRING_bIsUnicodeLanguage()) {
    std::snprintf(pData->sOrigName, sizeof pData->sOrigName, "PREV_WPT");
    std::snprintf(pData->sDestName, sizeof pData->sDestName, "NEXT_WPT");
  } else {
    T_NAV_vCopyWaypointName(u32Orig, pData->sOrigName, kNameLimit);
    T_NAV_vCopyWaypointName(u32Dest, pData->sDestName, kNameLimit);
    // The terminators must be in place before the sanitiser runs, as it walks to the NUL.
    pData->sOrigName[kNameLimit - 1] = pData->sDestName[kNameLimit - 1] = '\0';
    s_vSanitiseName(pData->sOrigName);
    s_vSanitiseName(pData->sDestName);
  }
  T_NMEA_vPrintPosition(posDest, pData->sDestPosition);
  pData->bNavValid = TRUE;
}

// Starts from an all-zero record, so whatever a later step skips reads as disabled and not valid.
void T_NMEA_vFetchData(NMEA_OUT_DATA* pData) {
  *pData = {};
  // Master switch. When it is off or missing, all flags stay FALSE and T_NMEA_vHandleTransmit
  // sends nothing.
  if (!H_DATABASE_bFetchBooleanOr(FCID_SNOE, FALSE)) return;
  BOOLEAN bGps = FALSE;
  pData->bNMEAOutEnabled = TRUE;
  pData->bGPSOutEnabled = H_DATABASE_bFetchBoolean(FCID_SNGE, &bGps, nullptr, nullptr) && bGps ? TRUE : FALSE;
  pData->fMagneticVariation = s_fAnyAge(FCID_IMGV);
  pData->fHeadingTrue = s_fAnyAge(FCID_IHDC);
  pData->fMagneticSensorHeading = s_fAnyAge(FCID_IHDM);
  if (pData->bGPSOutEnabled) T_NMEA_vFetchGps(pData);
  BOOLEAN bNav = FALSE;
  U32 u32Nip = 0;
  // Steering sentences need both the setting and a nonzero FCID_INIP. Without them they are not
  // sent at all, not even in the no-data form.
  if (H_DATABASE_bFetchBoolean(FCID_SNNE, &bNav, nullptr, nullptr) && bNav &&
      H_DATABASE_bFetchU32(FCID_INIP, &u32Nip, nullptr, nullptr) && u32Nip != 0) {
    pData->bNavOutEnabled = TRUE;
    T_NMEA_vFetchNav(pData);
  }
  // The depth must be fresh, while its offset is a setting and may have any age.
  pData->bDepthValid = s_bValidFloat(FCID_IDEP, &pData->fDepth) &&
                               H_DATABASE_bFetchFloat(FCID_SDPO, &pData->fDepthOffset, nullptr, nullptr)
                           ? TRUE
                           : FALSE;
  pData->bTempValid = s_bValidFloat(FCID_ITMP, &pData->fTemp) ? TRUE : FALSE;
}

// ---- Sentences.

void T_NMEA_vTransmitDPT(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const double dOffset = dConvertFromInternal(pData->fDepthOffset, D_DEPTH, U_METRES);
  // The stored depth includes the offset, so it is taken out again: 5.0 m stored with an offset of
  // 0.5 is sent as 4.5,0.5, and a listener that adds the two fields gets 5.0 back.
  const double dDepth = dConvertFromInternal(pData->fDepth, D_DEPTH, U_METRES) - dOffset;
  const bool bOk = pData->bDepthValid && s_bFinite({dDepth, dOffset}) &&
                   s_bFormat(ac, sizeof ac, "$%sDPT,%3.1f,%3.1f*", s_pcTalker(), dDepth, dOffset);
  s_vSendEither(bOk, ac, "$%sDPT,,*");
}

void T_NMEA_vTransmitHDG(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  float fDeviation = 0.0f;
  char cDirection = '\0';
  T_NMEA_vGetMagDeviation(&fDeviation, &cDirection);
  // The deviation fields stay empty until a heading sentence has told a deviation.
  char acDeviation[24] = ",";
  // A known deviation fills two fields, such as 1.5,E. Otherwise the lone comma keeps both empty
  // and the variation in its place: 123.4,,,2.5,E.
  if ((cDirection == 'E' || cDirection == 'W') && std::isfinite(fDeviation)) {
    std::snprintf(acDeviation, sizeof acDeviation, "%3.1f,%c", static_cast<double>(fDeviation), cDirection);
  }
  const double dVariation = pData->fMagneticVariation;
  // Variation is sent as a magnitude with a letter, so -3.2 becomes 3.2,W. The sensor heading is
  // taken at any age, but the sentence still needs a valid GPS snapshot.
  const bool bOk = pData->bGPSValid && s_bFinite({pData->fMagneticSensorHeading, dVariation}) &&
                   s_bFormat(ac, sizeof ac, "$%sHDG,%3.1f,%s,%3.1f,%c*", s_pcTalker(),
                             static_cast<double>(pData->fMagneticSensorHeading), acDeviation, std::fabs(dVariation),
                             dVariation < 0 ? 'W' : 'E');
  s_vSendEither(bOk, ac, "$%sHDG,,,V,,V*");
}

void T_NMEA_vTransmitHDT(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const bool bOk = pData->bGPSValid && s_bFinite({pData->fHeadingTrue}) &&
                   s_bFormat(ac, sizeof ac, "$%sHDT,%3.1f,T*", s_pcTalker(), static_cast<double>(pData->fHeadingTrue));
  s_vSendEither(bOk, ac, "$%sHDT,,T*");
}

void T_NMEA_vTransmitGLL(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  // No s_bFinite test is needed, as the sentence is built from finished texts only. The closing A
  // follows the comma that sTime brings.
  const bool bOk =
      pData->bGPSValid && s_bFormat(ac, sizeof ac, "$%sGLL,%s%sA*", s_pcTalker(), pData->sPosition, pData->sTime);
  s_vSendEither(bOk, ac, "$%sGLL,,,,,,V*");
}

void T_NMEA_vTransmitVTG(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const double dHeading = pData->fHeading;
  // If the variation was never written, this is NaN and the whole VTG goes out without data, even
  // though the true course is known.
  const double dMagnetic = s_dMagnetic(dHeading, pData->fMagneticVariation);
  const double dKnots = dConvertFromInternal(pData->fSpeed, D_SPEED, U_KNOTS);
  const double dKph = dConvertFromInternal(pData->fSpeed, D_SPEED, U_KPH);
  const bool bOk = pData->bGPSValid && s_bFinite({dHeading, dMagnetic, dKnots, dKph}) &&
                   s_bFormat(ac, sizeof ac, "$%sVTG,%3.1f,T,%3.1f,M,%3.1f,N,%3.1f,K*", s_pcTalker(), dHeading,
                             dMagnetic, dKnots, dKph);
  s_vSendEither(bOk, ac, "$%sVTG,,T,,M,,N,,K*");
}

void T_NMEA_vTransmitRMC(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const double dKnots = dConvertFromInternal(pData->fSpeed, D_SPEED, U_KNOTS);
  const double dHeading = pData->fHeading;
  const double dVariation = pData->fMagneticVariation;
  const bool bOk = pData->bGPSValid && s_bFinite({dKnots, dHeading, dVariation}) &&
                   s_bFormat(ac, sizeof ac, "$%sRMC,%sA,%s%3.1f,%3.1f,%s%3.1f,%c*", s_pcTalker(), pData->sTime,
                             pData->sPosition, dKnots, dHeading, pData->sDate, std::fabs(dVariation),
                             dVariation < 0 ? 'W' : 'E');
  s_vSendEither(bOk, ac, "$%sRMC,,V,,,,,,,,,*");
}

void T_NMEA_vTransmitGGA(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  // Each of these fields may stay empty by itself; a missing satellite count or altitude does not
  // turn the sentence into its no-data form.
  char acSats[16] = "", acHdop[24] = "", acAlt[24] = "", acAge[24] = "", acStation[16] = "";
  U32 u32 = 0;
  float f = 0.0f;
  if (s_bValidU32(FCID_ISAN, &u32)) std::snprintf(acSats, sizeof acSats, "%02u", u32 % 100);
  // The bound keeps the text within its buffer. A large float can print as some 40 characters and
  // would be cut to a wrong number.
  if (s_bValidFloat(FCID_IHDP, &f) && std::isfinite(f) && std::fabs(f) < 1e6f) {
    std::snprintf(acHdop, sizeof acHdop, "%3.1f", static_cast<double>(f));
  }
  if (s_bValidFloat(FCID_IALT, &f) && std::isfinite(f) && std::fabs(f) < 1e7f) {
    std::snprintf(acAlt, sizeof acAlt, "%3.1f", static_cast<double>(f));
  }
  float fAge = 0.0f;
  U32 u32Station = 0;
  // Correction age and station go out only for a differential fix (indicator 2), and only
  // together.
  if (pData->nFixIndicator == 2 && s_bValidFloat(FCID_IDGA, &fAge) && s_bValidU32(FCID_IDGS, &u32Station) &&
      std::isfinite(fAge) && std::fabs(fAge) < 1e6f) {
    std::snprintf(acAge, sizeof acAge, "%3.1f", static_cast<double>(fAge));
    std::snprintf(acStation, sizeof acStation, "%04u", u32Station % 10000);
  }
  // The "," argument stands for the geoid separation and its unit: with the commas around it, both
  // fields come out empty.
  const bool bOk = pData->bGPSValid &&
                   s_bFormat(ac, sizeof ac, "$%sGGA,%s%s%u,%s,%s,%s,M,%s,%s,%s*", s_pcTalker(), pData->sTime,
                             pData->sPosition, pData->nFixIndicator % 10, acSats, acHdop, acAlt, ",", acAge, acStation);
  s_vSendEither(bOk, ac, "$%sGGA,,,,,,0,,,,,,,,*");
}

void T_NMEA_vTransmitZDA(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const S32 zone = pData->nLocalTimeZone;
  // The sign is printed apart from the magnitude, since -30 / 60 is 0 and would lose it: -30 gives
  // -00,30 and -210 gives -03,30.
  const S32 magnitude = zone < 0 ? -zone : zone;
  // Picks the digits out of "ddmmyy,"; the format supplies the century as 20. The text is empty
  // without a GPS snapshot, so bGPSValid is tested before it is used.
  const char* d = pData->sDate;
  const bool bOk = pData->bGPSValid && zone > -100000 && zone < 100000 &&
                   s_bFormat(ac, sizeof ac, "$%sZDA,%s%c%c,%c%c,20%c%c,%s%02d,%02d*", s_pcTalker(), pData->sTime, d[0],
                             d[1], d[2], d[3], d[4], d[5], zone < 0 ? "-" : "", magnitude / 60, magnitude % 60);
  s_vSendEither(bOk, ac, "$%sZDA,,,,,,*");
}

void T_NMEA_vTransmitMTW(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const double dCelsius = dConvertFromInternal(pData->fTemp, D_TEMPERATURE, U_CELSIUS);
  const bool bOk = pData->bTempValid && s_bFinite({dCelsius}) &&
                   s_bFormat(ac, sizeof ac, "$%sMTW,%3.1f,C*", s_pcTalker(), dCelsius);
  s_vSendEither(bOk, ac, "$%sMTW,,*");
}

// A navigation sentence with waypoint names: when it would be too long, the longer name is
// shortened a byte at a time until it fits.
template <typename FORMAT>
bool s_bFormatWithNames(char* pcOut, size_t nSize, char* pcName1, char* pcName2, FORMAT format) {
  // format must read the names through these same pointers, so that each retry sees the shortened
  // text. On equal lengths the first name gives way; pcName1 is null for sentences with one name.
  // Every round removes a byte, so the loop ends, with FALSE if even empty names do not fit.
  for (;;) {
    if (format(pcOut, nSize)) return true;
    const size_t n1 = pcName1 != nullptr ? std::strlen(pcName1) : 0;
    const size_t n2 = std::strlen(pcName2);
    if (n1 == 0 && n2 == 0) return false;
    if (n1 >= n2) {
      pcName1[n1 - 1] = '\0';
    } else {
      pcName2[n2 - 1] = '\0';
    }
  }
}

void T_NMEA_vTransmitAPB(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const double dXte = dConvertFromInternal(pData->fXTE, D_DISTANCE, U_NAUT_MILES);
  const double dTrk = pData->fTRK, dBrg = pData->fBRG;
  char acDest[kNameLimit];
  // Works on a copy, because shortening must not reach the snapshot that the next sentence of the
  // cycle reads.
  s_vCopyName(acDest, pData->sDestName);
  const bool bOk = pData->bNavValid && s_bFinite({dXte, dTrk, dBrg}) &&
                   s_bFormatWithNames(ac, sizeof ac, nullptr, acDest, [&](char* pc, size_t n) {
                     // A negative cross-track error prints as R, so -0.25 gives 0.250,R. The
                     // bearing fills both the bearing and the heading-to-steer fields.
                     return s_bFormat(pc, n, "$%sAPB,A,A,%5.3f,%c,N,%c,%c,%3.1f,T,%s,%3.1f,T,%3.1f,T*", s_pcTalker(),
                                      std::fabs(dXte), dXte < 0 ? 'R' : 'L', pData->bACE ? 'A' : 'V',
                                      pData->bPPD ? 'A' : 'V', dTrk, acDest, dBrg, dBrg);
                   });
  s_vSendEither(bOk, ac, "$%sAPB,A,V,,,,V,V,,,,,,,*");
}

void T_NMEA_vTransmitBWR(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const double dBrg = pData->fBRG;
  const double dMagnetic = s_dMagnetic(dBrg, pData->fMagneticVariation);
  const double dDtg = dConvertFromInternal(pData->fDTG, D_DISTANCE, U_NAUT_MILES);
  char acDest[kNameLimit];
  s_vCopyName(acDest, pData->sDestName);
  const bool bOk = pData->bNavValid && s_bFinite({dBrg, dMagnetic, dDtg}) &&
                   s_bFormatWithNames(ac, sizeof ac, nullptr, acDest, [&](char* pc, size_t n) {
                     // sTime and sDestPosition bring their own commas, so the first number follows
                     // them directly.
                     return s_bFormat(pc, n, "$%sBWR,%s%s%3.1f,T,%3.1f,M,%5.3f,N,%s*", s_pcTalker(), pData->sTime,
                                      pData->sDestPosition, dBrg, dMagnetic, dDtg, acDest);
                   });
  s_vSendEither(bOk, ac, "$%sBWR,,,,,,,,,,,,*");
}

void T_NMEA_vTransmitRMB(NMEA_OUT_DATA* pData) {
  char ac[kMaxSentence + 1];
  const double dXte = dConvertFromInternal(pData->fXTE, D_DISTANCE, U_NAUT_MILES);
  // Caps the printed value at the field's limit: an error of 12.4 miles goes out as 9.990. The
  // side letter still comes from the uncapped value.
  const double dXteMagnitude = std::fmin(std::fabs(dXte), 9.99);
  const double dDtg = std::fmin(dConvertFromInternal(pData->fDTG, D_DISTANCE, U_NAUT_MILES), 999.9);
  const double dBrg = pData->fBRG;
  const double dDcv = dConvertFromInternal(pData->fDCV, D_SPEED, U_KNOTS);
  char acOrig[kNameLimit], acDest[kNameLimit];
  s_vCopyName(acOrig, pData->sOrigName);
  s_vCopyName(acDest, pData->sDestName);
  const bool bOk = pData->bNavValid && s_bFinite({dXte, dDtg, dBrg, dDcv}) &&
                   s_bFormatWithNames(ac, sizeof ac, acOrig, acDest, [&](char* pc, size_t n) {
                     return s_bFormat(pc, n, "$%sRMB,A,%5.3f,%c,%s,%s,%s%5.3f,%3.1f,%3.1f,%c*", s_pcTalker(),
                                      dXteMagnitude, dXte < 0 ? 'R' : 'L', acOrig, acDest, pData->sDestPosition, dDtg,
                                      dBrg, dDcv, pData->bACE || pData->bPPD ? 'A' : 'V');
                   });
  s_vSendEither(bOk, ac, "$%sRMB,V,,,,,,,,,,,,V*");
}

}  // namespace

// Sends the text as it stands, with no checksum added and without passing through the test sink.
void T_NMEA_vTransmitString(const char* s) {
  if (s == nullptr) return;
  T_NMEA_vTransmit(UART_EXTERNAL_PORT, s, static_cast<int>(std::strlen(s)));
}

void T_NMEA_vSetOutputSink(NMEA_OUTPUT_SINK pfnSink) { s_pfnSink = pfnSink; }

// The sink is left as it is.
void T_NMEA_vResetOutputState(void) { s_nState = 0; }

void T_NMEA_vHandleTransmit(void) {
  NMEA_OUT_DATA data;
  // One snapshot serves the whole cycle, so its sentences agree with each other. Depth and the two
  // heading sentences go out on every call, the rest by rotation.
  T_NMEA_vFetchData(&data);
  if (data.bNMEAOutEnabled) T_NMEA_vTransmitDPT(&data);
  if (data.bGPSOutEnabled) {
    T_NMEA_vTransmitHDG(&data);
    T_NMEA_vTransmitHDT(&data);
  }
  const bool bNav = data.bNavOutEnabled, bGps = data.bGPSOutEnabled, bAll = data.bNMEAOutEnabled;
  switch (s_nState) {
    case 0:
    case 2:
      if (bNav) {
        T_NMEA_vTransmitAPB(&data);
        T_NMEA_vTransmitBWR(&data);
      }
      if (bGps) {
        // Steps 0 and 2 differ only in this pair, so GLL, VTG, GGA and ZDA each come every fourth
        // call, while APB, BWR and MTW come every second.
        if (s_nState == 0) {
          T_NMEA_vTransmitGLL(&data);
          T_NMEA_vTransmitVTG(&data);
        } else {
          T_NMEA_vTransmitGGA(&data);
          T_NMEA_vTransmitZDA(&data);
        }
      }
      if (bAll) T_NMEA_vTransmitMTW(&data);
      break;
    // Steps 1 and 3: RMB and RMC, also every second call, which spreads the traffic over the line.
    default:
      if (bNav) T_NMEA_vTransmitRMB(&data);
      if (bGps) T_NMEA_vTransmitRMC(&data);
      break;
  }
  s_nState = (s_nState + 1) % 4;
}
