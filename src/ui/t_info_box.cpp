// Info bars, digit boxes and titles: every digital readout of the system is drawn here,
// a bar of one of 16 styles with the value, its tenths, units and title. Runs in draw
// callbacks on the view task's thread; reads the data store, the blink phase and the
// alpha byte of the information task, and keeps no state.
#include "ui/t_info_box.h"

#include <algorithm>
#include <cstring>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "ui/t_info_format.h"
#include "util/u_wstring.h"

namespace {

// Widest value, in pixels, that keeps the 62-point face. T_INFO_nDrawDigitsInfoBox switches to the
// 44-point face above it. A width of exactly 158 still fits.
constexpr S32 MAX_VALUE_WIDTH = 158;

bool bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// Turns edge-relative coordinates into plain ones: x = -10 on a bitmap 158 wide becomes 148, while
// 0 and positive values pass unchanged. A result that is not negative can go through again without
// moving, which the digit box relies on when it hands its resolved corner to T_INFO_vDrawInfoBar.
POINT ptAbsolute(const BITMAP* pBitmap, S32 x, S32 y) {
  return {x < 0 ? x + pBitmap->pixels_wide : x, y < 0 ? y + pBitmap->pixels_high : y};
}

void vFill(BITMAP* pBitmap, U32 u32Color, const POINT& p, S32 w, S32 h) {
  // Must come before the casts: a negative size converted to U32 would become a huge one.
  if (w <= 0 || h <= 0) return;
  G_BOX_vDrawFilled(pBitmap, T_INFO_colColor(u32Color), &p, static_cast<U32>(w), static_cast<U32>(h));
}

void vRoundedFill(BITMAP* pBitmap, U32 u32Color, const POINT& p, S32 w, S32 h, U32 u32Radius) {
  if (w <= 0 || h <= 0) return;
  G_BOX_vDrawRoundedFilled(pBitmap, T_INFO_colColor(u32Color), &p, static_cast<U32>(w), static_cast<U32>(h),
                           u32Radius);
}

// Builds a frame three pixels thick from nested outlines, then fills what is left inside. A 158 x
// 94 box gets outlines of 158 x 94, 156 x 92 and 154 x 90, and an interior of 152 x 88. With
// bBlendFill the interior is blended with the alpha byte last stored by T_INFO_vSetAlpha, so a
// draw callback has to set that byte first.
void vRoundedBorder(BITMAP* pBitmap, const POINT& p, S32 w, S32 h, bool bBlendFill) {
  const COLOR border = T_INFO_colColor(INFO_COLOR_BORDER);
  G_BOX_vDrawRounded(pBitmap, border, &p, static_cast<U32>(w), static_cast<U32>(h), 5);
  for (S32 k = 1; k <= 2; ++k) {
    const POINT q = {p.x + k, p.y + k};
    // Small boxes run out of room for the inner outlines. The test keeps the unsigned sizes from
    // wrapping.
    if (w - 2 * k > 0 && h - 2 * k > 0)
      G_BOX_vDrawRounded(pBitmap, border, &q, static_cast<U32>(w - 2 * k), static_cast<U32>(h - 2 * k), 3);
  }
  const POINT q = {p.x + 3, p.y + 3};
  if (w - 6 <= 0 || h - 6 <= 0) return;
  if (bBlendFill) {
    G_BOX_vDrawRoundedFilledAlpha(pBitmap, T_INFO_colColor(INFO_COLOR_BACKGROUND), &q, static_cast<U32>(w - 6),
                                  static_cast<U32>(h - 6), 3, T_INFO_u8GetAlpha());
  } else {
    vRoundedFill(pBitmap, INFO_COLOR_BACKGROUND, q, w - 6, h - 6, 3);
  }
}

// The title message of a measured item, or nullptr.
const char* const* ppcTitle(FOURCHARID fcid) {
  // Temperature titles are numbered only when SFEF can be fetched and equals exactly 1. A failed
  // fetch or another value gives the descriptive names. The validity flag is fetched but does not
  // affect the choice.
  U32 u32Numbered = 0;
  BOOLEAN bValid = FALSE;
  const bool bNumbered = H_DATABASE_bFetchU32(FCID_SFEF, &u32Numbered, &bValid, nullptr) && u32Numbered == 1;
  switch (fcid) {
    case FCID_IDEP: return Depth;
    case FCID_IDER: return R_Depth;
    case FCID_ISPD: return Speed;
    case FCID_ISTW: return STW;
    case FCID_ISOG: return SOG;
    // The item ids do not match the titles one to one: IHDG is titled COG, and IHDC is the one
    // titled Heading.
    case FCID_IHDG: return COG;
    case FCID_IHDC: return Heading;
    case FCID_IBRG: return Bearing;
    case FCID_IXTE: return XTE;
    case FCID_IDTG: case FCID_IDTF: return DTG;
    case FCID_ITTG: case FCID_ITTF: return TTG;
    case FCID_IETA: case FCID_IETF: return ETA;
    case FCID_ICMG: return CMG;
    case FCID_ISMG: return SMG;
    case FCID_IVMG: return VMG;
    case FCID_ITRK: return TRK;
    case FCID_IDST: return DIST;
    case FCID_ITMO: return Time;
    case FCID_ITAW: return Timer;
    case FCID_IBAT: return Battery;
    case FCID_IVLT: return VLT;
    case FCID_IPTH: return Pitch;
    case FCID_IROL: return Roll;
    case FCID_ITMP: case FCID_ITMT: return bNumbered ? Temp_1 : Temp;
    case FCID_ITMS: return bNumbered ? Temp_2 : Aux_Temp;
    case FCID_IRTP: return bNumbered ? Temp_3 : R_Temp;
    case FCID_IRTS: return bNumbered ? Temp_4 : R_A_Temp;
    default: return nullptr;
  }
}

// Titles right-aligned near the column's right edge when drawn in the 14-point face.
bool bRightAlignedTitle(FOURCHARID fcid) {
  switch (fcid) {
    case FCID_IXTE: case FCID_IDTG: case FCID_IDST: case FCID_ITTG: case FCID_ICMG: case FCID_ISMG:
    case FCID_ITRK: case FCID_ITTF: case FCID_IDTF: case FCID_IETA: case FCID_IETF:
      return true;
    default:
      return false;
  }
}

// Compares font pointers against both the 8-bit and the wide face, so the answer does not depend
// on the current language. A font obtained any other way than through these pointers counts as a
// different size.
bool bIs14(const FONT_DEF* pFont) {
  return pFont == myriad_pro_bold_size14_font_def_ptr || pFont == arialuni_size14_font_def_ptr;
}
bool bIs62(const FONT_DEF* pFont) {
  return pFont == myriad_pro_bold_size62_font_def_ptr || pFont == arialuni_size62_font_def_ptr;
}

// A forced format wins. Otherwise SFMT decides, and a missing item or a value outside 1..3 falls
// back to small tenths, so callers never get DONT_FORCE back.
DIGITS_FORMAT eFormatInForce(DIGITS_FORMAT eForceFormat) {
  if (eForceFormat != DONT_FORCE) return eForceFormat;
  U32 u32 = SMALL_TENTHS;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_SFMT, &u32, &bValid, nullptr) || u32 < SMALL_TENTHS || u32 > NO_TENTHS)
    return SMALL_TENTHS;
  return static_cast<DIGITS_FORMAT>(u32);
}

// Recognises the placeholder in the encoding of the current language. Wide text starts with a zero
// byte, where strcmp would stop at once, so eight bytes are compared instead: three dashes, high
// byte first, and the two-byte terminator.
bool bIsInvalidText(const char* pcValue) {
  if (!bWide()) return std::strcmp(pcValue, INFO_INVALID_TEXT) == 0;
  const char acWide[] = {0, '-', 0, '-', 0, '-', 0, 0};
  return std::memcmp(pcValue, acWide, sizeof acWide) == 0;
}

// Writes the placeholder in the encoding that bIsInvalidText tests for. The two must change
// together, or the box width would be worked out as for a real value.
void vSetInvalidText(char* pcValue) {
  if (bWide()) {
    U_WSTRING_vAscii2Unicode(pcValue, INFO_INVALID_TEXT, 0, TRUE);
  } else {
    std::strcpy(pcValue, INFO_INVALID_TEXT);
  }
}

}  // namespace

// The mask keeps the index within 0..255, so 291 reads entry 35.
COLOR T_INFO_colColor(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index & 0xFF]; }

const FONT_DEF* T_INFO_pFont(U32 u32Size) {
  const bool w = bWide();
  switch (u32Size) {
    case 14: return w ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    case 21: return w ? arialuni_size21_font_def_ptr : myriad_pro_bold_size21_font_def_ptr;
    case 32: return w ? arialuni_size32_font_def_ptr : myriad_pro_bold_size32_font_def_ptr;
    case 44: return w ? arialuni_size44_font_def_ptr : myriad_pro_bold_size44_font_def_ptr;
    case 62: return w ? arialuni_size62_font_def_ptr : myriad_pro_bold_size62_font_def_ptr;
    case 100: return w ? arialuni_size100_font_def_ptr : myriad_pro_bold_size100_font_def_ptr;
    default: return w ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  }
}

void T_INFO_vDrawInfoBar(BITMAP* pBitmap, S32 nBoxWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                         INFO_BOX_STYLE eBoxStyle) {
  POINT p = ptAbsolute(pBitmap, nXPosition, nYPosition);
  S32 w = nBoxWidth, h = nHeight;
  // Extends the bar by one row at the bottom and one at the top: y = 10 with height 94 becomes y =
  // 9 with height 96. At y = 0 there is no row below, so the bar stays as requested. The test
  // needs the resolved y, hence ptAbsolute first.
  if (p.y > 0) p.y -= 1, h += 2;
  switch (eBoxStyle) {
    case IBS_GRAY_ROUNDED_BORDER: vRoundedBorder(pBitmap, p, w, h, false); break;
    case IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER: vRoundedBorder(pBitmap, p, w, h, true); break;
    case IBS_ALWAYS_BLACK_ROUNDED_BAR: vRoundedFill(pBitmap, INFO_COLOR_CONTRAST, p, w, h, 10); break;
    case IBS_DK_GRAY_ROUNDED_BAR: vRoundedFill(pBitmap, INFO_COLOR_BORDER, p, w, h, 10); break;
    case IBS_LT_GRAY_ROUNDED_BAR: vRoundedFill(pBitmap, INFO_COLOR_LIGHT_GRAY_BAR, p, w, h, 10); break;
    case IBS_WHITE_ROUNDED_BAR: vRoundedFill(pBitmap, INFO_COLOR_BACKGROUND, p, w, h, 10); break;
    case IBS_BLACK_BAR: vFill(pBitmap, INFO_COLOR_BLACK_BAR, p, w, h); break;
    case IBS_RED_BAR: vFill(pBitmap, INFO_COLOR_RED, p, w, h); break;
    case IBS_WHITE_BAR: vFill(pBitmap, INFO_COLOR_BACKGROUND, p, w, h); break;
    case IBS_ALWAYS_WHITE_BAR: vFill(pBitmap, INFO_COLOR_TEXT, p, w, h); break;
    case IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR:
      // This style calls the blending function directly instead of going through vFill, so it
      // needs its own size check.
      if (w > 0 && h > 0)
        G_BOX_vDrawFilledAlpha(pBitmap, T_INFO_colColor(INFO_COLOR_DARK_GRAY), &p, static_cast<U32>(w),
                               static_cast<U32>(h), T_INFO_u8GetAlpha());
      break;
    case IBS_TARNO_LIGHT_GRAY_BAR: vFill(pBitmap, INFO_COLOR_LIGHT_GRAY, p, w, h); break;
    case IBS_TARNO_DARK_GRAY_BAR: vFill(pBitmap, INFO_COLOR_DARK_GRAY, p, w, h); break;
    case IBS_TARNO_CORVANE_YELLOW_BAR: vFill(pBitmap, INFO_COLOR_YELLOW, p, w, h); break;
    default: break;  // IBS_NONE, IBS_GRAY_ROUNDED_BORDER_SANS_BACKGROUND
  }
}

// Works in a fixed order: choose format and fonts, get the texts and widths, settle the box width,
// draw the bar, then the value, units and title on top. Every change of font or text has to happen
// before the width is computed, because all later positions derive from W, V and U.
S32 T_INFO_nDrawDigitsInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                              FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                              const FONT_DEF* pTenthsFont, DIGITS_FORMAT eForceFormat, INFO_BOX_STYLE eBoxStyle,
                              INFO_JUSTIFICATION eJustification, U32 nLang) {
  const DIGITS_FORMAT eFormat = eFormatInForce(eForceFormat);
  // Large tenths means one font for the whole number, and equal fonts also switch off the split
  // further down.
  if (eFormat == LARGE_TENTHS) pTenthsFont = pValueFont;
  if (fcid == FCID_ITAW) pValueFont = T_INFO_pFont(44);

  char acValue[INFO_VALUE_BUFFER_BYTES] = {};
  const char* pcUnits = U_WSTRING_acEmpty;
  BOOLEAN bValid = FALSE;
  S32 V = 0, U = 0;
  // Tests existence only. An item that exists but is invalid continues and gets its bar, with the
  // text blinking.
  if (!H_DATABASE_bFetch(fcid, nullptr, nullptr, nullptr)) return 0;
  T_INFO_nInfoStrings(acValue, &pcUnits, &bValid, nMinWidth, fcid, pValueFont, pUnitsFont, pTenthsFont, eFormat,
                      nLang, INFO_VALUE_CHARACTERS, &V, &U);
  // A value too wide in the 62-point face, such as V = 170, is formatted and measured again in the
  // 44-point face, which replaces V and U. There is no further step down: if the text is still too
  // wide, the box grows with it.
  if (V > MAX_VALUE_WIDTH && bIs62(pValueFont)) {
    pValueFont = T_INFO_pFont(44);
    if (eFormat == LARGE_TENTHS) pTenthsFont = pValueFont;
    T_INFO_nInfoStrings(acValue, &pcUnits, &bValid, nMinWidth, fcid, pValueFont, pUnitsFont, pTenthsFont, eFormat,
                        nLang, INFO_VALUE_CHARACTERS, &V, &U);
  }
  // XTE and VMG show the placeholder while SNCM and CCNC are both valid and not 0. The units are
  // emptied and V and U redone so that the layout fits the new text. bValid stays as fetched, so
  // the dashes blink only if the item itself is invalid.
  if ((fcid == FCID_IXTE || fcid == FCID_IVMG) && T_INFO_bFCIDNonZero(FCID_SNCM) && T_INFO_bFCIDNonZero(FCID_CCNC)) {
    vSetInvalidText(acValue);
    pcUnits = U_WSTRING_acEmpty;
    U = 0;
    V = static_cast<S32>(G_STRING_u32GetWidth(pValueFont, acValue));
  }
  const bool bHasUnits = !U_WSTRING_bIsStringNull(pcUnits);

  S32 W = 0;
  if (bIsInvalidText(acValue)) {
    W = std::max({static_cast<S32>(G_STRING_u32GetWidth(pValueFont, acValue)), 4, nMinWidth});
  } else {
    // Takes the wider of value and units, not their sum, since most layouts put them on separate
    // rows. V = 120, U = 30 and nMinWidth = 100 give 120.
    W = std::max({V, U + 4, nMinWidth});
  }
  const POINT box = ptAbsolute(pBitmap, nXPosition, nYPosition);
  T_INFO_vDrawInfoBar(pBitmap, W, nHeight, box.x, box.y, eBoxStyle);
  // The bar is already drawn at this point, so only the text blinks. W is returned in both phases,
  // which keeps the caller's layout steady.
  if (!bValid && !T_INFO_bBlinkState()) return W;

  // bSuspended puts the units in the upper right corner and the title at the upper left. When it
  // is false, the units follow the value on its own row. bTick asks for the separator beside the
  // units.
  bool bSuspended = true, bTick = false;
  S32 xValue = 0;
  // With box.x = 0, W = 158, V = 60 and U = 20, the value starts at 74 for
  // INSTRUMENTATION_JUSTIFY_LEFT, 98 for RIGHT_NO_TICK, 4 for JUSTIFY_LEFT, 72 for JUSTIFY_RIGHT
  // and 96 by default. The centred, indented and chartplotter choices all take the default branch.
  switch (eJustification) {
    case INSTRUMENTATION_JUSTIFY_LEFT:
      xValue = bHasUnits ? box.x + W - U - V - 4 : box.x + W - V;
      break;
    case INSTRUMENTATION_JUSTIFY_RIGHT_NO_TICK:
      xValue = box.x + W - V;
      break;
    case JUSTIFY_LEFT:
      xValue = box.x + 4;
      bSuspended = false;
      break;
    case JUSTIFY_RIGHT:
      xValue = bHasUnits ? box.x + W - U - V - 6 : box.x + W - V;
      bSuspended = false;
      break;
    default:
      xValue = box.x + W - V - 2;
      bTick = true;
      break;
  }
  const COLOR text = T_INFO_colColor(INFO_COLOR_TEXT);
  POINT anchor = {xValue, box.y + 4};
  char acInteger[INFO_VALUE_BUFFER_BYTES + 2];
  const char* pcTenths = nullptr;
  // Both parts share one anchor, and the inline units later start at anchor.x + 2. This depends on
  // G_STRING_vPut advancing the point past the text it draws, so the order of the calls matters.
  if (pValueFont != pTenthsFont && T_INFO_pSplitTenths(acValue, acInteger, &pcTenths, FALSE)) {
    G_STRING_vPut(pBitmap, text, &anchor, pValueFont, acInteger);
    G_STRING_vPut(pBitmap, text, &anchor, pTenthsFont, pcTenths);
  } else {
    G_STRING_vPut(pBitmap, text, &anchor, pValueFont, acValue);
  }

  // The height comes from the caller's units font although the units are drawn in the 14-point
  // face. That font therefore sets how far units and title hang below the top: with height 94 and
  // c = 12, the units go to box.y + 89 and the title to box.y + 80.
  const S32 c = static_cast<S32>(G_FONTS_u32GetCoreHeight(pUnitsFont));
  if (bHasUnits) {
    const FONT_DEF* pF14 = T_INFO_pFont(14);
    if (bSuspended) {
      const S32 nUnits14 = static_cast<S32>(G_STRING_u32GetWidth(pF14, pcUnits));
      POINT u = {box.x + W - nUnits14 - 2 - (fcid == FCID_STLD ? 1 : 0), box.y + nHeight - c + 7};
      // Only boxes at least 158 wide get the separator, a line two pixels thick made of two
      // neighbouring columns.
      if (bTick && W > 157) {
        for (S32 dx : {4, 5}) {
          const POINT a = {u.x - dx, u.y}, b = {u.x - dx, u.y + 16};
          G_LINE_vDraw(pBitmap, T_INFO_colColor(INFO_COLOR_LIGHT_GRAY), &a, &b);
        }
      }
      G_STRING_vPut(pBitmap, text, &u, pF14, pcUnits);
    } else {
      POINT u = {anchor.x + 2, anchor.y};
      G_STRING_vPut(pBitmap, text, &u, pF14, pcUnits);
    }
  }

  // With inline units the title starts at a fixed 98 pixels from the left edge, whatever the
  // value's width.
  const POINT title = {bSuspended ? box.x + 4 : box.x + 98, box.y + nHeight - c - 2};
  T_INFO_vDrawInfoBoxTitle(pBitmap, &title, fcid, bSuspended ? T_INFO_pFont(17) : pUnitsFont, nLang);
  return W;
}

S32 T_INFO_nDrawInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                        FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                        INFO_BOX_STYLE eBoxStyle, INFO_JUSTIFICATION eJustification, U32 nLang) {
  // DONT_FORCE lets SFMT still decide how the value is formatted, including leaving out the
  // tenths.
  return T_INFO_nDrawDigitsInfoBox(pBitmap, nMinWidth, nHeight, nXPosition, nYPosition, fcid, pValueFont,
                                   pUnitsFont, pValueFont, DONT_FORCE, eBoxStyle, eJustification, nLang);
}

// Runs only the text formatting and uses its returned width; nothing is drawn, so the null outputs
// are not needed.
S32 T_INFO_nMeasureDigitsInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont,
                                 const FONT_DEF* pUnitsFont, const FONT_DEF* pTenthsFont, DIGITS_FORMAT eForceFormat,
                                 INFO_BOX_STYLE eBoxStyle, U32 nLang) {
  if (!H_DATABASE_bFetch(fcid, nullptr, nullptr, nullptr)) return 0;
  char acValue[INFO_VALUE_BUFFER_BYTES] = {};
  const DIGITS_FORMAT eFormat = eFormatInForce(eForceFormat);
  if (eFormat == LARGE_TENTHS) pTenthsFont = pValueFont;
  S32 nWidth = T_INFO_nInfoStrings(acValue, nullptr, nullptr, nMinWidth, fcid, pValueFont, pUnitsFont, pTenthsFont,
                                   eFormat, nLang, INFO_VALUE_CHARACTERS, nullptr, nullptr);
  // The margin is added before the minimum applies: a content width of 120 gives 133 with a filled
  // rounded border and 121 otherwise, and both become 158 when nMinWidth is 158.
  nWidth += eBoxStyle == IBS_GRAY_ROUNDED_BORDER || eBoxStyle == IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER ? 13 : 1;
  return std::max(nWidth, nMinWidth);
}

S32 T_INFO_nMeasureInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                           INFO_BOX_STYLE eBoxStyle, U32 nLang) {
  return T_INFO_nMeasureDigitsInfoBox(nMinWidth, fcid, pValueFont, pUnitsFont, pValueFont, DONT_FORCE, eBoxStyle,
                                      nLang);
}

void T_INFO_vDrawInfoBoxTitle(BITMAP* pBitmap, const POINT* ppt, FOURCHARID fcid, const FONT_DEF* pUnitsFont,
                              U32 nLang) {
  const char* const* ppcMessage = ppcTitle(fcid);
  if (ppcMessage == nullptr) return;
  // Wide languages ignore the caller's font, so their titles always follow the 14-point placement
  // below.
  const FONT_DEF* pFont = bWide() ? T_INFO_pFont(14) : pUnitsFont;
  POINT p = ptAbsolute(pBitmap, ppt->x, ppt->y);
  if (bIs14(pFont)) {
    if (!bWide() && fcid == FCID_ISPD) ppcMessage = SOG;
    if (bRightAlignedTitle(fcid)) {
      // Replaces the caller's x with an absolute bitmap column, so the title ends at column 156: a
      // 40-pixel title starts at 116. This suits a bitmap that holds a single box 158 wide.
      p.x = 156 - static_cast<S32>(G_STRING_u32GetWidth(pFont, T_INFO_pcMessage(ppcMessage, nLang)));
    } else {
      p.x += 2;
    }
    // Together with the lift below, 14-point titles end up six pixels above the given point and
    // other sizes five.
    p.y += 1;
  }
  p.y += 5;
  G_STRING_vPut(pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &p, pFont, T_INFO_pcMessage(ppcMessage, nLang));
}

void T_INFO_vDrawText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, const char* const* ppcMessage,
                      const FONT_DEF* pFont, U32 nLang) {
  POINT p = ptAbsolute(pBitmap, nXPosition, nYPosition);
  G_STRING_vPut(pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &p, pFont, T_INFO_pcMessage(ppcMessage, nLang));
}

void T_INFO_vDrawInfoTitleText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, const char* const* ppcMessage,
                               const FONT_DEF* pFont, U32 nLang) {
  // A negative y is resolved before the lift: -20 on a bitmap 94 high becomes 74, then 79.
  POINT p = ptAbsolute(pBitmap, nXPosition, nYPosition);
  p.y += 5;
  G_STRING_vPut(pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &p, pFont, T_INFO_pcMessage(ppcMessage, nLang));
}

void T_INFO_vDrawTextRight(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, const char* const* ppcMessage,
                           const FONT_DEF* pFont, U32 nLang) {
  const char* pcText = T_INFO_pcMessage(ppcMessage, nLang);
  POINT p = ptAbsolute(pBitmap, nXPosition, nYPosition);
  // The edge is resolved before the width is subtracted. A text 50 wide that should end at 30
  // would start at -20; it starts at 0 instead and runs past the requested edge.
  p.x = std::max<S32>(0, p.x - static_cast<S32>(G_STRING_u32GetWidth(pFont, pcText)));
  G_STRING_vPut(pBitmap, T_INFO_colColor(INFO_COLOR_BLACK_BAR), &p, pFont, pcText);
}
