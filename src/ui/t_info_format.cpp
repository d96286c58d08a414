// Readout value formatting: turns a data-store value into the value and units texts that
// every readout draws, by the value's kind and the user's unit, digits, time and position
// settings. Texts are built as ASCII and widened for the wide languages. Runs on the
// caller's thread (mostly the view task's, in draw callbacks); keeps no state.
#include "ui/t_info_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "nav/t_nav_twr.h"
#include "nav/u_nav_format.h"
#include "system/h_database.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

// Every intermediate ASCII text here is built in a buffer of this size. The snprintf calls are
// bounded by it, and vStore cuts to 63 characters plus the terminator.
constexpr size_t ASCII_BYTES = 64;
constexpr U32 SITF_24_HOUR = 4;

// The text mode is asked for on each call and not cached, so a language switch takes effect with
// the next text that is formatted.
bool bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// The units text of a unit; the empty text for units the table has no text for.
const char* pcUnits(UNIT_TYPE eUnits, U32 nLang) {
  // The cast to unsigned also turns a negative unit value into a large one, so a single comparison
  // rejects both ends of the range before the table is consulted.
  if (eUnits == U_MINUTES || static_cast<U32>(eUnits) > U_KPA) return U_WSTRING_acEmpty;
  return H_DATABASE_pcUnitsString(eUnits, nLang);
}

// Copies at most nLimit characters of the ASCII text into sValue, widened in wide mode.
void vStore(char* sValue, const char* pcAscii, S32 nLimit) {
  char acCut[ASCII_BYTES];
  // A negative limit counts as 0 and gives an empty text. The upper bound leaves one byte of acCut
  // free for the terminator.
  const size_t uMax = nLimit < 0 ? 0 : std::min<size_t>(static_cast<size_t>(nLimit), sizeof acCut - 1);
  std::strncpy(acCut, pcAscii, uMax);
  // strncpy writes no terminator when the text is as long as the limit, so it is set here. With a
  // limit of 4, "12.34" is stored as "12.3".
  acCut[uMax] = '\0';
  if (bWide()) {
    U_WSTRING_vAscii2Unicode(sValue, acCut, 0, TRUE);
  } else {
    std::strcpy(sValue, acCut);
  }
}

// The distance rule: format by magnitude, then the switch to the smaller unit.
void vDistanceAscii(double dDistance, UNIT_TYPE* pUnits, char* pcAscii) {
  // The sign is dropped here, so a distance left or right of a line reads the same. The magnitude
  // then picks the decimals at the rounding points: 9.994 gives "9.99", 9.996 gives "10.0" and
  // 99.96 gives "100", so the text never grows to "10.00" or "100.0".
  double c = std::fabs(dConvertFromInternal(dDistance, D_DISTANCE, *pUnits));
  const char* pcFormat = c >= 99.95 ? "%.0f" : c >= 9.995 ? "%.1f" : "%.2f";
  // Each case changes the value, the unit and the format together. The new unit goes back through
  // pUnits, because the caller looks up the units text afterwards and would otherwise label feet
  // or metres with the larger unit.
  switch (*pUnits) {
    case U_NAUT_MILES_FT:
      // For example, 0.05 nautical miles becomes 303.8 and is written as "304" with the unit set
      // to feet.
      if (c < 0.1) c *= 6076.1, *pUnits = U_FEET, pcFormat = "%.0f";
      break;
    case U_NAUT_MILES_M:
      if (c < 0.1) c *= 1852, *pUnits = U_METRES, pcFormat = "%.0f";
      break;
    case U_KM:
      // Kilometres switch already below 1, not 0.1, and keep two decimals: 0.5 becomes "500.00" in
      // metres.
      if (c < 1) c *= 1000, *pUnits = U_METRES, pcFormat = "%.2f";
      break;
    default:
      // Any unit not listed above is treated as statute miles here, with 5280 feet to the mile.
      if (c < 0.1) c *= 5280, *pUnits = U_FEET, pcFormat = "%.0f";
      break;
  }
  std::snprintf(pcAscii, ASCII_BYTES, pcFormat, c);
}

void vDepthAscii(double dDepth, UNIT_TYPE eUnits, bool bNoTenths, char* pcAscii) {
  const double d = dConvertFromInternal(dDepth, D_DEPTH, eUnits);
  // The limit is 99.95 because "%.1f" would round from there to "100.0". So 99.9 keeps its tenth
  // and 99.96 is written as "100". Units other than these three get whole numbers.
  const bool bTenths = !bNoTenths && (eUnits == U_METRES || eUnits == U_FEET || eUnits == U_FATHOMS) && d < 99.95;
  std::snprintf(pcAscii, ASCII_BYTES, bTenths ? "%.1f" : "%.0f", d);
}

// Heading text: degrees true, or magnetic with the variation IMGV; FALSE when magnetic
// and the variation is missing.
bool bHeadingAscii(float fValue, UNIT_TYPE eUnits, char* pcAscii) {
  double h = fValue;
  if (eUnits == U_DEG_MAGNETIC) {
    float fVariation = 0;
    BOOLEAN bValid = FALSE;
    if (!H_DATABASE_bFetchFloat(FCID_IMGV, &fVariation, &bValid, nullptr)) return false;
    // Adding 360 before the subtraction keeps the argument of fmod positive when the variation
    // exceeds the heading: heading 5 with variation 10 gives 355, not -5.
    h = std::fmod(h + 360.0 - fVariation, 360.0);
  }
  // From 359.5 on, "%03.0f" would round to "360". Setting 0 first makes the text "000", so north
  // has one spelling.
  if (h >= 359.5) h = 0;
  std::snprintf(pcAscii, ASCII_BYTES, "%03.0f", h);
  return true;
}

// Copies a waypoint name cut to the characters whose summed widths stay within nMaxWidth.
void vWaypointName(char* sValue, U32 u32Index, S32 nValueStringSize, S32 nMaxWidth, const FONT_DEF* pFont) {
  char acName[INFO_VALUE_BUFFER_BYTES + 2] = {};
  // The limit counts bytes in both modes, so in the wide languages a limit of 40 admits at most 20
  // two-byte characters. A negative size counts as 0, and the last two bytes of acName stay free
  // for a zero unit.
  const U32 u32Limit = std::min<U32>(static_cast<U32>(std::max(nValueStringSize, 0)), sizeof acName - 2);
  T_NAV_vCopyWaypointName(u32Index, acName, u32Limit);
  S32 nWidth = 0;
  size_t i = 0;
  if (bWide()) {
    for (; i + 1 < u32Limit && (acName[i] != 0 || acName[i + 1] != 0); i += 2) {
      // The width function takes a terminated string, so each two-byte character is copied out
      // with a zero unit behind it and measured alone.
      const char acUnit[4] = {acName[i], acName[i + 1], 0, 0};
      nWidth += static_cast<S32>(G_STRING_u32GetWidth(pFont, acUnit));
      // The loop stops before i moves past the character that overflowed, so that character is
      // left out of the copy below. A first character wider than nMaxWidth gives an empty name.
      if (nWidth > nMaxWidth) break;
    }
    std::memcpy(sValue, acName, i);
    sValue[i] = sValue[i + 1] = 0;
  } else {
    for (; i < u32Limit && acName[i] != 0; ++i) {
      nWidth += static_cast<S32>(G_FONTS_u32GetWidth(pFont, static_cast<U8>(acName[i])));
      if (nWidth > nMaxWidth) break;
    }
    std::memcpy(sValue, acName, i);
    sValue[i] = 0;
  }
}

bool bFetchS32(FOURCHARID id, S32* ps32) {
  BOOLEAN bValid = FALSE;
  // The result says only that the item could be fetched. The validity flag is read and dropped, so
  // a stored setting marked invalid is still used.
  return H_DATABASE_bFetchS32(id, ps32, &bValid, nullptr) != FALSE;
}

// Writes the value text of the item (already widened where needed) and returns its units.
const char* pcValueText(char* sValue, DB_DATA_TYPE v, DATA_TYPE eType, DIGITS_FORMAT eFormat, U32 nLang,
                        S32 nMinWidth, S32 nValueStringSize, const FONT_DEF* pValueFont) {
  char acAscii[ASCII_BYTES] = {};
  const bool bNoTenths = eFormat == NO_TENTHS;
  // The unit comes from the user's setting for this kind of value. The numeric cases convert to it
  // and then look up its text, so the number and the label must use the same variable.
  const UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(eType);
  const char* pcUnitsText = U_WSTRING_acEmpty;
  // Most cases fill acAscii and leave through the vStore call at the end, which cuts and widens.
  // The date-time, position and waypoint cases write sValue themselves and return early, because
  // their text is already in the language's form and must not be widened twice.
  switch (eType) {
    case D_TEMPERATURE:
      std::snprintf(acAscii, sizeof acAscii, bNoTenths ? "%.0f" : "%.1f",
                    dConvertFromInternal(v.fVal, eType, eUnits));
      pcUnitsText = pcUnits(eUnits, nLang);
      break;
    case D_SPEED: {
      const double s = dConvertFromInternal(v.fVal, eType, eUnits);
      // The tenth is dropped from 9.95 on, where "%.1f" would begin to need two digits before the
      // point: 9.4 stays "9.4" and 12.3 becomes "12". The absolute value applies the same rule to
      // negative speeds.
      std::snprintf(acAscii, sizeof acAscii, bNoTenths || std::fabs(s) >= 9.95 ? "%.0f" : "%.1f", s);
      pcUnitsText = pcUnits(eUnits, nLang);
      break;
    }
    case D_DISTANCE: {
      // A copy of the unit is passed because vDistanceAscii may change it to feet or metres. The
      // label must come from eUsed, not eUnits.
      UNIT_TYPE eUsed = eUnits;
      vDistanceAscii(v.fVal, &eUsed, acAscii);
      pcUnitsText = pcUnits(eUsed, nLang);
      break;
    }
    case D_HEADING:
      if (bHeadingAscii(v.fVal, eUnits, acAscii)) {
        pcUnitsText = pcUnits(eUnits, nLang);
      } else {
        std::strcpy(acAscii, INFO_INVALID_TEXT);
      }
      break;
    case D_DEPTH:
      vDepthAscii(v.fVal, eUnits, bNoTenths, acAscii);
      pcUnitsText = pcUnits(eUnits, nLang);
      break;
    case D_DATETIME:
      // The short time of day, already in the language's form.
      T_INFO_vFormatTime(v.s32Val, FALSE, FALSE, sValue, nullptr, nullptr);
      return U_WSTRING_acEmpty;
    case D_TIME: {
      const S32 s = v.s32Val;
      if (s < 0) {
        // This branch comes first because the divisions and remainders below would yield negative
        // parts for a negative time.
        std::strcpy(acAscii, INFO_INVALID_TEXT);
      } else if (s >= 3600) {
        // From one hour on the text is hours and minutes, below it minutes and seconds. So 3725
        // seconds reads "1:02" and 125 seconds reads "2:05"; the shape alone does not tell which
        // is meant.
        std::snprintf(acAscii, sizeof acAscii, "%d:%02d", s / 3600, (s / 60) % 60);
      } else {
        std::snprintf(acAscii, sizeof acAscii, "%d:%02d", s / 60, s % 60);
      }
      break;
    }
    case D_LONG_TIME: {
      const S32 s = v.s32Val;
      if (s < 0) {
        std::strcpy(acAscii, INFO_INVALID_TEXT);
      } else {
        // All three parts are shown at every length: 3725 seconds gives "01:02:05". Hours are not
        // wrapped at 24.
        std::snprintf(acAscii, sizeof acAscii, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
      }
      break;
    }
    case D_PRESSURE:
      // Only inches of mercury show a tenth. Other pressure units are written as whole numbers,
      // whatever the digits format.
      std::snprintf(acAscii, sizeof acAscii, eUnits == U_INCHESHG && !bNoTenths ? "%.1f" : "%.0f",
                    dConvertFromInternal(v.fVal, eType, eUnits));
      pcUnitsText = pcUnits(eUnits, nLang);
      break;
    case D_VOLTAGE:
      // Voltage is written as stored, with no unit conversion, and its label comes from the
      // message table instead of the units table.
      std::snprintf(acAscii, sizeof acAscii, bNoTenths ? "%.0f" : "%.1f", static_cast<double>(v.fVal));
      pcUnitsText = T_INFO_pcMessage(Unit_Volts, nLang);
      break;
    case D_POSITION_LAT:
    case D_POSITION_LON: {
      U32 u32Format = 0;
      BOOLEAN bValid = FALSE;
      // Without the position format setting there is no way to choose a layout, so the text
      // becomes "---" and leaves through vStore like an ordinary value.
      if (!H_DATABASE_bFetchU32(FCID_SIPF, &u32Format, &bValid, nullptr)) {
        std::strcpy(acAscii, INFO_INVALID_TEXT);
        break;
      }
      char acPosition[NAV_POSITION_TEXT_BYTES] = {};
      U_NAV_vFormatPosition(eType, v.fVal, acPosition, static_cast<NAV_FORMAT_ENUM>(u32Format), nLang, IPS_SPACE);
      std::memcpy(sValue, acPosition, sizeof acPosition);
      return U_WSTRING_acEmpty;
    }
    case D_UNKNOWN:
      std::snprintf(acAscii, sizeof acAscii, "%u", v.u32Val);
      break;
    case D_PERCENT:
      std::snprintf(acAscii, sizeof acAscii, "%u", v.u32Val);
      pcUnitsText = T_INFO_pcMessage(Percent, nLang);
      break;
    case D_WAYPOINT:
      vWaypointName(sValue, v.u32Val, nValueStringSize, nMinWidth, pValueFont);
      return U_WSTRING_acEmpty;
    case D_FLOAT:
      std::snprintf(acAscii, sizeof acAscii, "%.2f", static_cast<double>(v.fVal));
      break;
    case D_SIGNED32:
      std::snprintf(acAscii, sizeof acAscii, "%d", v.s32Val);
      break;
    case D_FIXED_POINT:
      // The stored integer counts 65536ths, so 98304 is written as "1.50".
      std::snprintf(acAscii, sizeof acAscii, "%.2f", v.s32Val / 65536.0);
      break;
    case D_ELEVATION_ANGLE:
      std::snprintf(acAscii, sizeof acAscii, "%d", v.s32Val);
      pcUnitsText = pcUnits(U_DEG_GEOMETRIC, nLang);
      break;
    default:
      // A kind with no case of its own shows its raw 32 bits as eight hexadecimal digits and has
      // no units.
      std::snprintf(acAscii, sizeof acAscii, "%08x", v.u32Val);
      break;
  }
  vStore(sValue, acAscii, nValueStringSize);
  return pcUnitsText;
}

void vSetText(char* pcText, const char* pcAscii, BOOLEAN bForceUnicode) {
  // Widening needs both the request and a wide language. A caller that passes FALSE gets plain
  // ASCII in every language.
  if (bForceUnicode && bWide()) {
    U_WSTRING_vAscii2Unicode(pcText, pcAscii, 0, TRUE);
  } else {
    std::strcpy(pcText, pcAscii);
  }
}

// An empty text: a zero unit when made wide, else a zero byte. (Widening the literal "" would
// read its second byte, past its end, to decide whether it is already wide.)
void vSetEmpty(char* pcText, BOOLEAN bForceUnicode) {
  pcText[0] = '\0';
  if (bForceUnicode && bWide()) pcText[1] = '\0';
}

}  // namespace

const char* T_INFO_pcMessage(const char* const* ppcMessage, U32 nLang) {
  // An index outside the table falls back to entry 0, so a bad language setting cannot read past
  // the array.
  return ppcMessage[nLang < static_cast<U32>(NUMBER_OF_LANGUAGES) ? nLang : 0u];
}

S32 T_INFO_nInfoStrings(char* sValue, const char** psUnits, BOOLEAN* pbDataValid, S32 nMinWidth, FOURCHARID fcid,
                        const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont, const FONT_DEF* pTenthsFont,
                        DIGITS_FORMAT eDigitsFormat, U32 nLang, S32 nValueStringSize, S32* pnValueWidth,
                        S32* pnUnitsWidth) {
  DB_DATA_TYPE value{};
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES attributes{};
  // Leaving before anything is written keeps the caller's buffers and pointers as they were, so
  // callers that use them must set them up first or test for 0.
  if (!H_DATABASE_bFetch(fcid, &value, &bValid, &attributes)) return 0;
  const char* pcUnitsText = pcValueText(sValue, value, attributes.DataType, eDigitsFormat, nLang, nMinWidth,
                                        nValueStringSize, pValueFont);
  // Only this item has its text replaced when invalid. Other invalid items keep their last value
  // text, and the caller learns of it through *pbDataValid, for instance to blink the digits.
  if (fcid == FCID_IHDC && !bValid) {
    vStore(sValue, INFO_INVALID_TEXT, nValueStringSize);
    pcUnitsText = U_WSTRING_acEmpty;
  }
  if (psUnits != nullptr) *psUnits = pcUnitsText;
  if (pbDataValid != nullptr) *pbDataValid = bValid;

  S32 nValueWidth = 0;
  char acInteger[INFO_VALUE_BUFFER_BYTES + 2];
  const char* pcTenths = nullptr;
  // The fonts are compared as pointers: with the same font for both parts nothing is drawn
  // smaller, so the whole string is measured in the other branch.
  if (eDigitsFormat == SMALL_TENTHS && pValueFont != pTenthsFont &&
      T_INFO_pSplitTenths(sValue, acInteger, &pcTenths, FALSE)) {
    // Character 52 is the digit 4. Measuring it in place of the actual tenth keeps the width the
    // same while the tenths change, so 12.1 and 12.8 reserve equal room.
    nValueWidth = static_cast<S32>(G_STRING_u32GetWidth(pValueFont, acInteger) + G_FONTS_u32GetWidth(pTenthsFont, 52)) + 8;
  } else {
    nValueWidth = static_cast<S32>(G_STRING_u32GetWidth(pValueFont, sValue));
  }
  const S32 nUnitsWidth = static_cast<S32>(G_STRING_u32GetWidth(pUnitsFont, pcUnitsText));
  if (pnValueWidth != nullptr) *pnValueWidth = nValueWidth;
  if (pnUnitsWidth != nullptr) *pnUnitsWidth = nUnitsWidth;
  return nValueWidth + nUnitsWidth;
}

void T_INFO_vFormatTimeAscii(S32 nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime, char* sDate,
                             BOOLEAN* pbBlinkStateOn, BOOLEAN bForceUnicode) {
  // The blink phase is delivered before the test for time 0, so the caller gets it with empty
  // texts too.
  if (pbBlinkStateOn != nullptr) *pbBlinkStateOn = T_INFO_bBlinkState();
  if (nTime == 0) {
    if (sTime != nullptr) vSetEmpty(sTime, bForceUnicode);
    if (sDate != nullptr) vSetEmpty(sDate, bForceUnicode);
    return;
  }
  S32 s32Zone = 0;
  S32 s32Dst = 0;
  time_t tLocal = static_cast<time_t>(nTime);
  // Both settings must be present, otherwise the time stays in UTC. The zone is in minutes and any
  // non-zero daylight value adds one hour: -300 with daylight saving shifts by -18000 + 3600 =
  // -14400 seconds.
  if (bFetchS32(FCID_SLTZ, &s32Zone) && bFetchS32(FCID_SDST, &s32Dst)) {
    tLocal += static_cast<time_t>(s32Zone) * 60 + (s32Dst != 0 ? 3600 : 0);
  }
  // The zone is applied above; the breakdown must not apply the host's zone again.
  struct tm tm {};
  gmtime_r(&tLocal, &tm);

  if (sTime != nullptr) {
    char acAscii[ASCII_BYTES];
    S32 s32Format = 0;
    if (!bFetchS32(FCID_SITF, &s32Format)) {
      vSetText(sTime, INFO_INVALID_TEXT, bForceUnicode);
    } else if (static_cast<U32>(s32Format) == SITF_24_HOUR) {
      if (bIncludeSeconds) {
        std::snprintf(acAscii, sizeof acAscii, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
      } else {
        std::snprintf(acAscii, sizeof acAscii, "%02d:%02d", tm.tm_hour, tm.tm_min);
      }
      vSetText(sTime, acAscii, bForceUnicode);
    } else {
      // On the 12-hour clock hour 0 reads 12 and hours above 12 lose 12: 00:05 is 12:05 AM, 12:05
      // is 12:05 PM and 13:05 is 1:05 PM.
      const int h = tm.tm_hour == 0 ? 12 : tm.tm_hour > 12 ? tm.tm_hour - 12 : tm.tm_hour;
      const bool bPM = tm.tm_hour >= 12;
      // In ASCII the suffix is part of the format. In wide form the digits are widened first and
      // the language's own mark, already wide, is appended as bytes.
      if (!bWide() || !bForceUnicode) {
        const char* pcSuffix = bIncludeAMPM ? (bPM ? " PM" : " AM") : "";
        if (bIncludeSeconds) {
          std::snprintf(acAscii, sizeof acAscii, "%d:%02d:%02d%s", h, tm.tm_min, tm.tm_sec, pcSuffix);
        } else {
          std::snprintf(acAscii, sizeof acAscii, "%d:%02d%s", h, tm.tm_min, pcSuffix);
        }
        std::strcpy(sTime, acAscii);
      } else {
        if (bIncludeSeconds) {
          std::snprintf(acAscii, sizeof acAscii, "%d:%02d:%02d ", h, tm.tm_min, tm.tm_sec);
        } else {
          std::snprintf(acAscii, sizeof acAscii, "%d:%02d", h, tm.tm_min);
        }
        U_WSTRING_vAscii2Unicode(sTime, acAscii, 0, TRUE);
        if (bIncludeAMPM) {
          // At most 20 characters of the language's "am" or "pm".
          const char* pcMark = (bPM ? pm : am)[nCurrentLanguage()];
          const U32 u32Used = U_WSTRING_u32w_strlen(sTime, TRUE);
          // Lengths here are byte counts, so the cap is 40 bytes for 20 characters. The longest
          // case fits the 64 bytes of sTime: nine characters of "12:34:56 " take 18 bytes, the
          // mark 40 and the zero unit 2.
          U32 u32Mark = std::min<U32>(U_WSTRING_u32w_strlen(pcMark, TRUE), 2 * INFO_UNITS_CHARACTERS);
          std::memcpy(sTime + u32Used, pcMark, u32Mark);
          sTime[u32Used + u32Mark] = sTime[u32Used + u32Mark + 1] = 0;
        }
      }
    }
  }

  if (sDate != nullptr) {
    char acAscii[ASCII_BYTES];
    S32 s32Format = 0;
    // The year is counted from 2000, so 2031 prints as "31". Each date is then eight characters,
    // which take 18 bytes when widened and fit the 20 bytes of sDate.
    const int nYear = tm.tm_year + 1900 - 2000;
    if (!bFetchS32(FCID_SIDF, &s32Format)) {
      std::strcpy(acAscii, INFO_INVALID_TEXT);
    } else if (s32Format == 1) {
      std::snprintf(acAscii, sizeof acAscii, "%02d.%02d.%02d", tm.tm_mday, tm.tm_mon + 1, nYear);
    } else if (s32Format == 2) {
      std::snprintf(acAscii, sizeof acAscii, "%02d.%02d.%02d", nYear, tm.tm_mon + 1, tm.tm_mday);
    } else {
      std::snprintf(acAscii, sizeof acAscii, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, nYear);
    }
    vSetText(sDate, acAscii, bForceUnicode);
  }
}

void T_INFO_vFormatTime(S32 nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime, char* sDate,
                        BOOLEAN* pbBlinkStateOn) {
  T_INFO_vFormatTimeAscii(nTime, bIncludeSeconds, bIncludeAMPM, sTime, sDate, pbBlinkStateOn, TRUE);
}

void T_INFO_vFormatDistance(double dDistance, UNIT_TYPE* pUnits, char* sValue) {
  char acAscii[ASCII_BYTES];
  // vDistanceAscii must run before the caller looks up a units text, since it may change *pUnits.
  vDistanceAscii(dDistance, pUnits, acAscii);
  vStore(sValue, acAscii, INFO_VALUE_CHARACTERS);
}

void T_INFO_vFormatDepth(double dDepth, UNIT_TYPE units, char* sValue, BOOLEAN bNoTenths) {
  char acAscii[ASCII_BYTES];
  vDepthAscii(dDepth, units, bNoTenths != FALSE, acAscii);
  vStore(sValue, acAscii, INFO_VALUE_CHARACTERS);
}

BOOLEAN T_INFO_pSplitTenths(const char* pSource, char* pInteger, const char** ppTenths, BOOLEAN bKeepDecimal) {
  if (pInteger == nullptr || ppTenths == nullptr) return FALSE;
  // The whole source is copied before the point is looked for, so pInteger is complete even when
  // the result is FALSE. It must therefore be as large as the source, not just the integer part.
  U_WSTRING_vw_strncpy(pInteger, pSource, 0, FALSE);
  const char* pPoint = U_WSTRING_pw_strchr(pSource, '.');
  if (pPoint == nullptr) {
    *ppTenths = nullptr;
    return FALSE;
  }
  *ppTenths = pPoint;
  // The offset is in bytes and holds for both buffers because pInteger is a copy of pSource. For
  // "12.3" it is 2 in ASCII and 4 in wide form, and keeping the point adds one character: 3 or 6.
  size_t uCut = static_cast<size_t>(pPoint - pSource);
  if (bWide()) {
    if (bKeepDecimal) uCut += 2;
    pInteger[uCut] = pInteger[uCut + 1] = 0;
  } else {
    if (bKeepDecimal) uCut += 1;
    pInteger[uCut] = 0;
  }
  return TRUE;
}

void T_INFO_vGetData(FOURCHARID fcid, BOOLEAN* pbDataValid, char* psValue, char* psUnits,
                     const FONT_DEF* pValueFont, const FONT_DEF* pUnitFont, U32 nLang) {
  const char* pcUnitsText = nullptr;
  DB_DATA_TYPE value{};
  // The item is probed first because T_INFO_nInfoStrings writes nothing for a missing one. On this
  // path psValue and *pbDataValid stay as the caller left them.
  if (!H_DATABASE_bFetch(fcid, &value, nullptr, nullptr)) {
    std::strcpy(psUnits, "  ");
    return;
  }
  // The limit of 4 cuts "12.34" to "12.3". DONT_FORCE avoids the small-tenths measurement, and
  // both widths are ignored because only the texts are wanted.
  T_INFO_nInfoStrings(psValue, &pcUnitsText, pbDataValid, 1, fcid, pValueFont, pUnitFont, pValueFont, DONT_FORCE,
                      nLang, 4, nullptr, nullptr);
  // The fallback covers an item that disappears between the two fetches, when the units pointer is
  // still null.
  U_WSTRING_vw_strncpy(psUnits, pcUnitsText != nullptr ? pcUnitsText : U_WSTRING_acEmpty,
                       bWide() ? 2 * INFO_UNITS_CHARACTERS : INFO_UNITS_CHARACTERS, FALSE);
  const U32 u32End = bWide() ? 2 * INFO_UNITS_CHARACTERS : INFO_UNITS_CHARACTERS;
  // The copy is ended explicitly at the limit. In wide mode the zero unit takes bytes 40 and 41,
  // the last two of the 42 that psUnits must hold.
  psUnits[u32End] = 0;
  if (bWide()) psUnits[u32End + 1] = 0;
}
