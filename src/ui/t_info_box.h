// Info bars, digit boxes and titles: the one box drawer of every digital readout (a bar
// in one of 16 styles, a value with optional small tenths, a units text and a title), and
// the readout text drawers. Runs in draw callbacks on the view task's thread; keeps no
// state. Positions are BITMAP coordinates (y up), a box's position is its lower-left
// corner; a negative x counts from the right edge, a negative y from the top edge.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_truetype.h"
#include "system/fourcharid.h"
#include "system/types.h"
#include "ui/t_info.h"

// How a bar is filled (colours are colour-table entries).
typedef enum tag_INFO_BOX_STYLE : U32 {
  IBS_NONE = 1,
  IBS_GRAY_ROUNDED_BORDER = 2,
  IBS_GRAY_ROUNDED_BORDER_SANS_BACKGROUND = 3,
  IBS_ALWAYS_BLACK_ROUNDED_BAR = 4,
  IBS_DK_GRAY_ROUNDED_BAR = 5,
  IBS_LT_GRAY_ROUNDED_BAR = 6,
  IBS_WHITE_ROUNDED_BAR = 7,
  IBS_BLACK_BAR = 8,
  IBS_RED_BAR = 9,
  IBS_WHITE_BAR = 10,
  IBS_ALWAYS_WHITE_BAR = 11,
  IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR = 12,
  IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER = 13,
  IBS_TARNO_LIGHT_GRAY_BAR = 14,
  IBS_TARNO_DARK_GRAY_BAR = 15,
  IBS_TARNO_CORVANE_YELLOW_BAR = 16,
} INFO_BOX_STYLE;

// Placement of value and units inside a digit box.
typedef enum tag_INFO_JUSTIFICATION : U32 {
  INSTRUMENTATION_JUSTIFY_LEFT = 1,
  INSTRUMENTATION_JUSTIFY_CENTER = 2,
  INSTRUMENTATION_JUSTIFY_RIGHT = 3,
  INSTRUMENTATION_JUSTIFY_RIGHT_NO_TICK = 4,
  CHARTPLOTTER_JUSTIFY_RIGHT = 5,
  JUSTIFY_LEFT = 6,
  JUSTIFY_CENTER = 7,
  JUSTIFY_RIGHT = 8,
  JUSTIFY_LEFT_INDENTED = 9,
} INFO_JUSTIFICATION;

// Colour-table entries of the readouts.
inline constexpr U32 INFO_COLOR_TEXT = 35;
inline constexpr U32 INFO_COLOR_CONTRAST = 32;
inline constexpr U32 INFO_COLOR_BACKGROUND = 128;
inline constexpr U32 INFO_COLOR_LIGHT_GRAY_BAR = 129;
inline constexpr U32 INFO_COLOR_BORDER = 130;
inline constexpr U32 INFO_COLOR_BLACK_BAR = 131;
inline constexpr U32 INFO_COLOR_RED = 132;
inline constexpr U32 INFO_COLOR_LIGHT_GRAY = 236;
inline constexpr U32 INFO_COLOR_DARK_GRAY = 238;
inline constexpr U32 INFO_COLOR_LINE_GRAY = 239;
inline constexpr U32 INFO_COLOR_YELLOW = 241;

// The colour of a colour-table entry.
COLOR T_INFO_colColor(U32 u32Index);

// The bold face of size u32Size (14, 17, 21, 32, 44, 62 or 100) in the 8-bit languages, the
// Unicode face of that size in the wide languages; the 17-point face for other sizes.
const FONT_DEF* T_INFO_pFont(U32 u32Size);

// Draws a bar of the style; a bar above row 0 starts one row lower and is two rows taller.
void T_INFO_vDrawInfoBar(BITMAP* pBitmap, S32 nBoxWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                         INFO_BOX_STYLE eBoxStyle);

// Draws one readout box for the measured item fcid and returns its width: 0, nothing
// drawn, when the item does not exist. DONT_FORCE takes the format from SFMT. An invalid
// value's digits, units and title show only in blink phase 1; the bar always.
S32 T_INFO_nDrawDigitsInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                              FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                              const FONT_DEF* pTenthsFont, DIGITS_FORMAT eForceFormat, INFO_BOX_STYLE eBoxStyle,
                              INFO_JUSTIFICATION eJustification, U32 nLang);

// The digit box with the value font as tenths font and SFMT as format.
S32 T_INFO_nDrawInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                        FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                        INFO_BOX_STYLE eBoxStyle, INFO_JUSTIFICATION eJustification, U32 nLang);

// The width a box would take: value plus units, plus 13 for the styles 2 and 13 or 1 for
// the others, at least nMinWidth; 0 when the item does not exist.
S32 T_INFO_nMeasureInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                           INFO_BOX_STYLE eBoxStyle, U32 nLang);
S32 T_INFO_nMeasureDigitsInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont,
                                 const FONT_DEF* pUnitsFont, const FONT_DEF* pTenthsFont, DIGITS_FORMAT eForceFormat,
                                 INFO_BOX_STYLE eBoxStyle, U32 nLang);

// Draws the title of the measured item fcid ("Depth", "SOG", ...) at *ppt; nothing for an
// item without a title.
void T_INFO_vDrawInfoBoxTitle(BITMAP* pBitmap, const POINT* ppt, FOURCHARID fcid, const FONT_DEF* pUnitsFont,
                              U32 nLang);

// Draws the message in language nLang at the position in colour 35.
void T_INFO_vDrawText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, const char* const* ppcMessage,
                      const FONT_DEF* pFont, U32 nLang);
// The same, five pixels higher.
void T_INFO_vDrawInfoTitleText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, const char* const* ppcMessage,
                               const FONT_DEF* pFont, U32 nLang);
// The message right-aligned to end at x (never left of 0), in colour 131.
void T_INFO_vDrawTextRight(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, const char* const* ppcMessage,
                           const FONT_DEF* pFont, U32 nLang);
