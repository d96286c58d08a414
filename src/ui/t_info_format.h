// Readout value formatting: a data-store value as a value text and a units text in the
// user's units, the time-of-day and date texts, and the split at the decimal point. Every
// readout of the system formats through here. Callable from any thread; reads the data
// store and the information task's blink phase.
#pragma once

#include "graphics/g_truetype.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/types.h"
#include "ui/t_info.h"

// The text shown for an invalid value, a negative time and a missing setting.
inline constexpr const char* INFO_INVALID_TEXT = "---";
// The value-size limit callers pass (characters), and the longest units text.
inline constexpr S32 INFO_VALUE_CHARACTERS = 40;
inline constexpr U32 INFO_UNITS_CHARACTERS = 20;
// Bytes of a value buffer that holds any value text widened (2 per character + zero unit).
inline constexpr U32 INFO_VALUE_BUFFER_BYTES = 2 * INFO_VALUE_CHARACTERS + 2;

// Fetches item fcid and writes its value text (a UI string: widened in the wide languages;
// at most nValueStringSize characters, so sValue holds nValueStringSize + 1 bytes, or
// 2 x nValueStringSize + 2 in the wide languages), points *psUnits at its units text
// (language nLang), sets *pbDataValid and returns the drawn width of value plus units in
// pixels; the two widths go to *pnValueWidth and *pnUnitsWidth when given. With
// SMALL_TENTHS, two different fonts and a decimal point, the value width is the integer
// part in pValueFont + the digit 4 in pTenthsFont + 8. A missing item: returns 0 and
// leaves every output untouched. nMinWidth limits only waypoint names (pixels).
S32 T_INFO_nInfoStrings(char* sValue, const char** psUnits, BOOLEAN* pbDataValid, S32 nMinWidth, FOURCHARID fcid,
                        const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont, const FONT_DEF* pTenthsFont,
                        DIGITS_FORMAT eDigitsFormat, U32 nLang, S32 nValueStringSize, S32* pnValueWidth,
                        S32* pnUnitsWidth);

// Formats a UTC time in seconds as local time (time zone SLTZ and daylight saving SDST)
// and date (SIDF); either text may be absent (nullptr). Time 0 gives empty texts. The
// time text follows SITF (4: 24-hour clock) with seconds and an AM/PM suffix when asked.
// With bForceUnicode the texts are widened in the wide languages; without it they stay
// ASCII. *pbBlinkStateOn, when given, receives the blink phase. sTime holds 64 bytes,
// sDate 20.
void T_INFO_vFormatTimeAscii(S32 nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime, char* sDate,
                             BOOLEAN* pbBlinkStateOn, BOOLEAN bForceUnicode);
// T_INFO_vFormatTimeAscii with bForceUnicode TRUE.
void T_INFO_vFormatTime(S32 nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime, char* sDate,
                        BOOLEAN* pbBlinkStateOn);

// Formats an internal distance (metres) in *pUnits, without sign; below 0.1 (1 for
// kilometres) it switches to feet or metres and writes that unit back. Widened.
void T_INFO_vFormatDistance(double dDistance, UNIT_TYPE* pUnits, char* sValue);

// Formats an internal depth (metres) in units: tenths below 99.95 in metres, feet and
// fathoms unless bNoTenths; whole numbers otherwise. Widened.
void T_INFO_vFormatDepth(double dDepth, UNIT_TYPE units, char* sValue, BOOLEAN bNoTenths);

// Copies pSource to pInteger and splits it at its first ".": TRUE with *ppTenths pointing
// at the point inside pSource and pInteger cut at the point (just after it with
// bKeepDecimal); FALSE with *ppTenths NULL when there is no point (pInteger holds it all),
// or when pInteger or ppTenths is absent.
BOOLEAN T_INFO_pSplitTenths(const char* pSource, char* pInteger, const char** ppTenths, BOOLEAN bKeepDecimal);

// Value and units texts of the Bluetooth remote's data bar: at most 4 value characters;
// psUnits (42 bytes) receives at most 20 characters of the units, or "  " when the item
// is missing.
void T_INFO_vGetData(FOURCHARID fcid, BOOLEAN* pbDataValid, char* psValue, char* psUnits,
                     const FONT_DEF* pValueFont, const FONT_DEF* pUnitFont, U32 nLang);

// The text of a language message in language nLang (0..26; others give English).
const char* T_INFO_pcMessage(const char* const* ppcMessage, U32 nLang);
