// Latitude and longitude as UI text (readouts, lists, forms, the cursor box) and back,
// plus heading difference and sum. The texts are UI strings: 8-bit in a font code page,
// or UTF-16 big-endian in the wide languages.
#pragma once

#include "system/data_types.h"
#include "system/types.h"

// Date, time and position display formats; the last three are the position formats.
typedef enum tag_NAV_FORMAT_ENUM {
  F_MMDDYY = 0,
  F_DDMMYY = 1,
  F_YYMMDD = 2,
  F_12HOUR = 3,
  F_24HOUR = 4,
  F_DD_DDDDD = 5,   // decimal degrees
  F_DD_MM_MMM = 6,  // degrees and decimal minutes
  F_DD_MM_SS = 7,   // degrees, minutes and seconds
} NAV_FORMAT_ENUM;

// Whether a blank separates the hemisphere letter from the number.
typedef enum tag_INFO_POSITION_SPACING {
  IPS_NO_SPACE = 0,
  IPS_SPACE = 1,
} INFO_POSITION_SPACING;

// The hemisphere letters of one coordinate in one language, as UI strings of that
// language (for a latitude N and S, for a longitude E and W).
typedef struct tag_NAV_HEMISPHERE_TEXTS {
  const char *psPositive;  // north or east
  const char *psNegative;  // south or west
  BOOLEAN bWide;           // the texts, and the text made or read, are UTF-16BE
} NAV_HEMISPHERE_TEXTS;

// Largest text U_NAV_vFormatPositionText writes, in bytes with the terminator: up to 4
// letter characters, a blank and 30 number characters, two bytes each when wide.
inline constexpr int NAV_POSITION_TEXT_BYTES = 72;

// The degree sign in the position texts (both forms hold it as the character 0xBA).
inline constexpr char NAV_DEGREE_SIGN = '\xBA';

// Writes dValue (degrees, south and west negative) into sValue: the hemisphere letter,
// an optional blank, then the magnitude in eFormat (latitude when bLatitude, else
// longitude: one more degree digit). sValue holds NAV_POSITION_TEXT_BYTES. A format that
// is not a position format writes only the letter (and blank).
void U_NAV_vFormatPositionText(BOOLEAN bLatitude, double dValue, char *sValue,
                               NAV_FORMAT_ENUM eFormat, const NAV_HEMISPHERE_TEXTS *pTexts,
                               INFO_POSITION_SPACING ePositionHasSpace);

// Reads a coordinate back from a UI string as the form editor leaves it: the hemisphere
// letter, a blank (or an ideographic space in a wide text), then degrees before the
// degree sign, minutes before an apostrophe and seconds before a double quote, each part
// optional. FALSE without a value when the second character is not a blank. Otherwise
// *pdValue is stored (negated for the southern or western letter) and the result is
// TRUE when the first character is one of the two letters, FALSE when it is neither.
BOOLEAN U_NAV_bParsePositionText(const char *sValue, double *pdValue,
                                 const NAV_HEMISPHERE_TEXTS *pTexts);

// Writes a latitude (eType D_POSITION_LAT) or longitude (D_POSITION_LON) in degrees,
// south and west negative, as a UI string of language nLang: the first character of
// Direction_N/Direction_S (latitude) or Direction_E/Direction_W (longitude) in that
// language, then as U_NAV_vFormatPositionText. sValue holds NAV_POSITION_TEXT_BYTES.
void U_NAV_vFormatPosition(DATA_TYPE eType, double dValue, char *sValue, NAV_FORMAT_ENUM eFormat,
                           U32 nLang, INFO_POSITION_SPACING ePositionHasSpace);

// Reads a coordinate of eType back from a UI string of the current language, with that
// language's hemisphere letters (see U_NAV_bParsePositionText). eFormat is not used: the
// text decides which parts are present.
BOOLEAN U_NAV_bParsePosition(DATA_TYPE eType, const char *sValue, double *pdValue,
                             NAV_FORMAT_ENUM eFormat);

// nHeading1 - nHeading2 in (-180, 180] degrees.
S16 U_NAV_nHeadingDiff(U16 nHeading1, U16 nHeading2);

// nHeading + nOffset in [0, 360) degrees.
U16 U_NAV_nHeadingSum(U16 nHeading, S16 nOffset);
