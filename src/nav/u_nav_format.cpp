// Position text for the readouts, data boxes, waypoint lists and forms, the cursor box
// and the NMEA diagnostics, and its parser for edited coordinates; the two heading
// helpers. Runs on the caller's task; no state.
#include "nav/u_nav_format.h"

#include "lang_messages.h"
#include "util/language.h"
#include "util/u_wstring.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxLetterChars = 4;
constexpr int kMaxNumberChars = 30;
constexpr int kMaxParsedWide = 40;
constexpr int kMaxParsedNarrow = 20;

// Appends up to nMaxChars characters of a UI string (8-bit or UTF-16BE) at *pOut.
char *s_pAppendUi(char *pOut, const char *psText, int nMaxChars, bool bWide) {
  for (int i = 0; i < nMaxChars; ++i) {
    if (bWide) {
      if (psText[2 * i] == 0 && psText[2 * i + 1] == 0) break;
      *pOut++ = psText[2 * i];
      *pOut++ = psText[2 * i + 1];
    } else {
      if (psText[i] == 0) break;
      *pOut++ = psText[i];
    }
  }
  return pOut;
}

// Appends an 8-bit text in the UI form: each byte becomes a UTF-16BE unit when wide.
char *s_pAppendNarrow(char *pOut, const char *psText, int nMaxChars, bool bWide) {
  for (int i = 0; i < nMaxChars && psText[i] != 0; ++i) {
    if (bWide) *pOut++ = 0;
    *pOut++ = psText[i];
  }
  return pOut;
}

void s_vTerminate(char *pOut, bool bWide) {
  pOut[0] = 0;
  if (bWide) pOut[1] = 0;
}

// The number part of the text, from the magnitude of the value.
void s_vFormatNumber(char *psOut, size_t nSize, double dMagnitude, bool bLatitude,
                     NAV_FORMAT_ENUM eFormat) {
  const char *psDegrees = bLatitude ? "%02.0f" : "%03.0f";
  char sDegrees[8] = {};
  switch (eFormat) {
    case F_DD_DDDDD:
      std::snprintf(psOut, nSize, bLatitude ? "%08.5f\xBA" : "%09.5f\xBA", dMagnitude);
      break;
    case F_DD_MM_MMM: {
      double d = std::floor(dMagnitude);
      double m = (dMagnitude - d) * 60.0;
      if (m >= 59.9995) {  // would print as 60.000
        d += 1.0;
        m = 0.0;
      }
      std::snprintf(sDegrees, sizeof sDegrees, psDegrees, d);
      std::snprintf(psOut, nSize, "%s\xBA%06.3f'", sDegrees, m);
      break;
    }
    case F_DD_MM_SS: {
      double d = std::floor(dMagnitude);
      double minutes = (dMagnitude - d) * 60.0;
      double m = std::floor(minutes);
      double s = std::floor(0.5 + (minutes - m) * 60.0);
      if (s >= 59.5) {  // the seconds round up to a whole minute
        m += 1.0;
        s = 0.0;
      }
      if (m >= 59.5) {  // and the minutes to a whole degree
        d += 1.0;
        m = 0.0;
      }
      std::snprintf(sDegrees, sizeof sDegrees, psDegrees, d);
      std::snprintf(psOut, nSize, "%s\xBA%02.0f'%02.0f\"", sDegrees, m, s);
      break;
    }
    default:
      psOut[0] = 0;
      break;
  }
}

// The number at the start of a text segment (leading blanks skipped); 0 when none.
double s_dNumber(const char *pBegin, const char *pEnd) {
  while (pBegin < pEnd && *pBegin == ' ') ++pBegin;
  double d = 0.0;
  if (std::from_chars(pBegin, pEnd, d).ec != std::errc()) return 0.0;
  return d;
}

// Narrows the body of a wide text: units up to 0xFF stay, the ideographic space becomes
// a blank, full-width forms their ASCII letters, private units vanish, others "_".
void s_vNarrow(char *psOut, const char *psWide, int nMaxChars) {
  int n = 0;
  for (int i = 0; i < nMaxChars; ++i) {
    U16 u = static_cast<U16>((static_cast<U8>(psWide[2 * i]) << 8) | static_cast<U8>(psWide[2 * i + 1]));
    if (u == 0) break;
    if (u <= 0xFF) {
      psOut[n++] = static_cast<char>(u);
    } else if (u == 0x3000) {
      psOut[n++] = ' ';
    } else if (u >= 0xFF01 && u <= 0xFF5E) {
      psOut[n++] = static_cast<char>(u - 0xFF01 + 0x21);
    } else if (u < 0xFDD0 || u > 0xFDFF) {
      psOut[n++] = '_';
    }
  }
  psOut[n] = 0;
}

U16 s_nFirstUnit(const char *psText, bool bWide) {
  if (bWide) return static_cast<U16>((static_cast<U8>(psText[0]) << 8) | static_cast<U8>(psText[1]));
  return static_cast<U8>(psText[0]);
}

}  // namespace

void U_NAV_vFormatPositionText(BOOLEAN bLatitude, double dValue, char *sValue,
                               NAV_FORMAT_ENUM eFormat, const NAV_HEMISPHERE_TEXTS *pTexts,
                               INFO_POSITION_SPACING ePositionHasSpace) {
  const bool bWide = pTexts->bWide != FALSE;
  char *pOut = s_pAppendUi(sValue, dValue < 0 ? pTexts->psNegative : pTexts->psPositive,
                           kMaxLetterChars, bWide);
  if (ePositionHasSpace == IPS_SPACE) pOut = s_pAppendNarrow(pOut, " ", 1, bWide);
  char sNumber[64];
  s_vFormatNumber(sNumber, sizeof sNumber, std::fabs(dValue), bLatitude != FALSE, eFormat);
  pOut = s_pAppendNarrow(pOut, sNumber, kMaxNumberChars, bWide);
  s_vTerminate(pOut, bWide);
}

BOOLEAN U_NAV_bParsePositionText(const char *sValue, double *pdValue,
                                 const NAV_HEMISPHERE_TEXTS *pTexts) {
  const bool bWide = pTexts->bWide != FALSE;
  char sBody[kMaxParsedWide + 1];
  if (bWide) {
    if (s_nFirstUnit(sValue, true) == 0) return FALSE;
    U16 nSecond = s_nFirstUnit(sValue + 2, true);
    if (nSecond != 0x0020 && nSecond != 0x3000) return FALSE;
    s_vNarrow(sBody, sValue + 4, kMaxParsedWide);
  } else {
    if (sValue[0] == 0 || sValue[1] != ' ') return FALSE;
    std::strncpy(sBody, sValue + 2, kMaxParsedNarrow);
    sBody[kMaxParsedNarrow] = 0;
  }

  const char *pDegree = std::strchr(sBody, NAV_DEGREE_SIGN);
  const char *pMinute = std::strchr(sBody, '\'');
  const char *pSecond = std::strchr(sBody, '"');
  const char *pNext = sBody;
  double dValue = 0.0;
  if (pDegree != nullptr) {
    dValue = s_dNumber(sBody, pDegree);
    pNext = pDegree + 1;
  }
  if (pMinute != nullptr && pMinute >= pNext) {
    dValue += s_dNumber(pNext, pMinute) * 0.016666666666666666;
    pNext = pMinute + 1;
  }
  if (pSecond != nullptr && pSecond >= pNext) {
    dValue += s_dNumber(pNext, pSecond) * 0.0002777777777777778;
  }

  U16 nLetter = s_nFirstUnit(sValue, bWide);
  if (nLetter == s_nFirstUnit(pTexts->psNegative, bWide)) {
    *pdValue = -dValue;
    return TRUE;
  }
  *pdValue = dValue;
  return nLetter == s_nFirstUnit(pTexts->psPositive, bWide) ? TRUE : FALSE;
}

S16 U_NAV_nHeadingDiff(U16 nHeading1, U16 nHeading2) {
  S32 d = static_cast<S32>(nHeading1) - nHeading2;
  while (d > 180) d -= 360;
  while (d <= -180) d += 360;
  return static_cast<S16>(d);
}

U16 U_NAV_nHeadingSum(U16 nHeading, S16 nOffset) {
  S32 s = (static_cast<S32>(nHeading) + nOffset) % 360;
  if (s < 0) s += 360;
  return static_cast<U16>(s);
}

namespace {

// The hemisphere letters of one coordinate in one language: the first character of the
// direction messages, as one-character UI strings.
struct HemisphereLetters {
  char acPositive[4];
  char acNegative[4];
  NAV_HEMISPHERE_TEXTS texts;
};

void s_vFirstCharacter(char *psOut, const char *psText, bool bWide) {
  std::memset(psOut, 0, 4);
  if (psText == nullptr) return;
  psOut[0] = psText[0];
  if (bWide) psOut[1] = psText[1];
}

void s_vLetters(HemisphereLetters *pLetters, DATA_TYPE eType, U32 nLang) {
  if (nLang >= NUMBER_OF_LANGUAGES) nLang = LANGUAGE_ENGLISH;
  const bool bWide = nLang >= static_cast<U32>(FIRST_UNICODE_LANGUAGE);
  const bool bLatitude = eType != D_POSITION_LON;
  s_vFirstCharacter(pLetters->acPositive, (bLatitude ? Direction_N : Direction_E)[nLang], bWide);
  s_vFirstCharacter(pLetters->acNegative, (bLatitude ? Direction_S : Direction_W)[nLang], bWide);
  pLetters->texts = {pLetters->acPositive, pLetters->acNegative, static_cast<BOOLEAN>(bWide)};
}

}  // namespace

void U_NAV_vFormatPosition(DATA_TYPE eType, double dValue, char *sValue, NAV_FORMAT_ENUM eFormat,
                           U32 nLang, INFO_POSITION_SPACING ePositionHasSpace) {
  HemisphereLetters letters;
  s_vLetters(&letters, eType, nLang);
  U_NAV_vFormatPositionText(eType != D_POSITION_LON ? TRUE : FALSE, dValue, sValue, eFormat,
                            &letters.texts, ePositionHasSpace);
}

BOOLEAN U_NAV_bParsePosition(DATA_TYPE eType, const char *sValue, double *pdValue,
                             NAV_FORMAT_ENUM /*eFormat*/) {
  HemisphereLetters letters;
  s_vLetters(&letters, eType, static_cast<U32>(nCurrentLanguage()));
  return U_NAV_bParsePositionText(sValue, pdValue, &letters.texts);
}
