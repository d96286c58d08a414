// Depth scale, depth lines and frequency labels over the sonar pictures. Runs on the view
// task's thread inside the sonar draw callbacks; the settings it reads come from the data
// store at draw time, so a change shows with the next frame.
#include "sonarview/s_depthscale.h"
#include "sonarview/s_sonarpalette.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "screen/t_view.h"
#include "sonar/s_transducer.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "util/u_wstring.h"


namespace {

// Turns depth ranges and frequency settings into text and places it in screen pixels, with y
// counted upward on a 480-row screen. A pane of height H and top offset T covers rows 480 - H - T
// to 479 - T, and the scale and the lines both derive their positions from that. Text is built in
// ASCII, widened to the current language's form, measured, and then drawn over a translucent box 5
// pixels wider than the text. The frequency labels first build their string, then check that it
// fits, and record in the data store whether it was shown.
constexpr U32 ENTRY_TEXT = 35;
constexpr U32 ENTRY_BLACK = 32;
constexpr U32 ENTRY_DIVIDER = 131;
constexpr U32 DATA_BOX_COLUMN = 160;
constexpr COLOR WHITE = 0xFFFF;
constexpr size_t TEXT_BYTES = 128;  // room for a wide label

U32 s_u32ScaleBoxLeft = 0;
U32 s_u32Flasher2DZoomIconX = 0;

// The table is read at each use and no colour is kept, so a changed table entry takes effect with
// the next draw.
COLOR s_color(U32 u32Entry) { return gCOLOR_pcolColorTable[u32Entry]; }

bool s_bIn(U32 u32, std::initializer_list<U32> values) {
  return std::find(values.begin(), values.end(), u32) != values.end();
}

// The ascender height of a font (the label boxes are sized by it).
S32 s_A(const FONT_DEF* pFont) { return static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont)); }

// An ASCII text in the current language's form.
void s_vWiden(char* pcOut, const char* pcAscii) { U_WSTRING_vAscii2Unicode(pcOut, pcAscii, 0, FALSE); }

void s_vWriteLabelShown(BOOLEAN bShown) { H_DATABASE_bUpdateValueBoolean(FCID_CCLO, bShown, 2); }

// A missing setting counts as on.
bool s_bFrequencyLabelOn() { return H_DATABASE_bFetchBooleanOr(FCID_SCFB, TRUE); }

// The data-box column start of a depth line: lines keep clear of the readout column.
S32 s_s32DepthLineStart(U32 u32LeftPixel, S32 y, S32 s32BoxHeight, bool bWhite) {
  S32 x = static_cast<S32>(u32LeftPixel);
  const LAYER_ID view = U_VIEW_eCurrentView();
  // The readout width is asked for the rows from y - 9 up by the box height, the same band the
  // line's label covers. Only panes starting left of column 160 are checked, and the maximum can
  // only move the start to the right.
  if (T_INFO_eDataBoxOption() == DATA_BOXES_ON && u32LeftPixel < DATA_BOX_COLUMN) {
    const S32 lo = y - 9, hi = y - 9 + s32BoxHeight;
    if (s_bIn(static_cast<U32>(view), {51, 59, 69}) || (!bWhite && s_bIn(static_cast<U32>(view), {103, 104}))) {
      x = std::max(x, T_INFO_nBoxWidth_TrackChartView(lo, hi));
    } else if (!(bWhite && view == 103)) {
      // White lines in view 103 skip both cases and keep the pane's left edge.
      x = std::max(x, T_INFO_nBoxWidth_SonarView(lo, hi));
    }
  }
  // For the outlined lines this replaces whatever start was worked out above.
  if (!bWhite && (view == MEGA_DIGIT_VIEW_PRIORITY || view == MEGA_DIGIT_ICE_VIEW_PRIORITY)) {
    x = static_cast<S32>(T_INFO_u32XOrigin());
  }
  return x;
}

void s_vHLine(BITMAP* pBitmap, COLOR color, S32 x0, S32 x1, S32 y) {
  // Readouts or a wide label can use up the whole width; the line is then left out instead of
  // being drawn backwards.
  if (x1 < x0) return;
  const POINT a = {x0, y}, b = {x1, y};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

void s_vVLine(BITMAP* pBitmap, COLOR color, S32 x, S32 y0, S32 y1) {
  const POINT a = {x, y0}, b = {x, y1};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

// A label: its box from (x, y), the text 3 pixels in and 3 up.
void s_vLabel(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, const FONT_DEF* pFont, const char* pcText) {
  const U32 w = S_DEPTHSCALE_u32TextWidth(pFont, pcText);
  S_DEPTHSCALE_vDrawLabelBox(pBitmap, x, y, w + 5, u32Height);
  S_DEPTHSCALE_vPutText(pBitmap, x + 3, y + 3, pFont, pcText);
}

// The common body of the two depth-line variants.
void s_vDepthLines(BITMAP* pBitmap, U32 N, U32 u32LeftPixel, U32 u32RightPixel, U32 H, U32 T, U32 U, U32 L,
                   bool bDrawOnLeft, bool bWhite) {
  // The range L - U is unsigned and is divided by below, so an empty or reversed range has to stop
  // here.
  if (N == 0 || U >= L) return;
  const COLOR background = S_SONARPALETTE_colorBackGround();
  COLOR line = s_color(background == WHITE ? ENTRY_BLACK : ENTRY_TEXT);
  // The white variant goes by the setting alone and ignores the background colour; a missing
  // setting gives the text colour.
  if (bWhite) line = s_color(H_DATABASE_u32FetchOr(FCID_SDSC, 6) == 2 ? ENTRY_BLACK : ENTRY_TEXT);
  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(14);
  const S32 boxHeight = 23 - s_A(pFont);
  const U32 R = L - U;
  const bool bPlumbviewBeside2D = !bWhite && U_VIEW_eCurrentView() == PLUMBVIEW_PLUS_2D_VIEW_PRIORITY;
  for (U32 i = 0; i < N; ++i) {
    // Lines come deepest first. With N = 3, U = 0, L = 40, H = 480 and T = 0, the first v is 300
    // tenths.
    const U32 v = S_DEPTHSCALE_u32DepthLineTenths(i, N, U, L, H);
    // Maps tenths to a row, with 5 * R added to round to the nearest pixel. In the example, (480 *
    // (400 - 300) + 200) / 400 = 120, so depth 30 of 40 lies a quarter of the way up. Using the
    // rounded v keeps the line at the depth its label names.
    const S32 y = static_cast<S32>((H * (10 * L - v) + 5 * R) / (10 * R) + 480 - H - T);
    char acText[16];
    S_DEPTHSCALE_vFormatTenths(v, acText, sizeof acText);
    const S32 width = static_cast<S32>(S_DEPTHSCALE_u32TextWidth(pFont, acText));
    const S32 xStart = s_s32DepthLineStart(u32LeftPixel, y, boxHeight, bWhite);
    S32 x0 = xStart, x1 = static_cast<S32>(u32RightPixel), labelX = 0;
    if (bDrawOnLeft && !bWhite) {
      labelX = static_cast<S32>(u32LeftPixel);
      // The line starts at the first pixel past the label box; this replaces the start that keeps
      // clear of the readouts.
      x0 = labelX + width + 5;
    } else {
      // With a right edge of 799 and text 20 wide, the text starts at 778, its box covers 775 to
      // 799 and the line ends at 774.
      labelX = static_cast<S32>(u32RightPixel) - width - 1;
      x1 = labelX - 4;
    }
    // These lines carry no label, so they run on to 3 pixels before the right edge.
    if (bPlumbviewBeside2D) x1 = static_cast<S32>(u32RightPixel) - 3;
    if (bWhite) {
      s_vHLine(pBitmap, line, x0, x1, y);
    } else {
      // Rows of background colour above and below outline the line, so it stands out from the
      // picture.
      s_vHLine(pBitmap, background, x0, x1, y - 1);
      s_vHLine(pBitmap, line, x0, x1, y);
      s_vHLine(pBitmap, background, x0, x1, y + 1);
    }
    if (bPlumbviewBeside2D) continue;
    if (bDrawOnLeft && !bWhite) {
      S_DEPTHSCALE_vDrawLabelBox(pBitmap, labelX, y - 9, static_cast<U32>(width + 5), static_cast<U32>(boxHeight));
      S_DEPTHSCALE_vPutText(pBitmap, labelX + 3, y - 6, pFont, acText);
    } else {
      S_DEPTHSCALE_vDrawLabelBox(pBitmap, labelX - 3, y - 9, static_cast<U32>(width + 5), static_cast<U32>(boxHeight));
      S_DEPTHSCALE_vPutText(pBitmap, labelX, y - 6, pFont, acText);
    }
  }
}

// The low (LF) and high (HF) parts of the 2-D frequency, 0 when absent; FALSE when the beam
// choice names no frequency.
bool s_b2DParts(U32* pLF, U32* pHF) {
  // Missing settings count as beam choice 1 and transducer type 0, which gives 200 alone. Type 28
  // with choice 5 and FCID_SICA at 1 gives 83 and 170.
  const U32 S = H_DATABASE_u32FetchOr(FCID_SSSV, 1);
  const U32 T = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  U32 hf = 200;
  if (T >= 27 && T <= 35 && T != 32) hf = H_DATABASE_u32FetchOr(FCID_SICA, 0) == 1 ? 170 : 210;
  *pLF = 0;
  *pHF = 0;
  switch (S) {
    case 0:
      if (s_bIn(T, {4, 5, 8, 18, 19, 22, 25})) *pLF = 50;
      else if (T == 15) *pHF = 455;
      else *pLF = 83;
      return true;
    case 1: *pHF = hf; return true;
    case 2: *pHF = 455; return true;
    case 5:
      *pLF = s_bIn(T, {4, 5, 8, 18, 22, 25}) ? 50 : 83;
      *pHF = hf;
      return true;
    default: return false;
  }
}

// Flankview transducers that are not plumbview transducers show their plumbview picture
// from the flankview elements (the composite plumbview).
bool s_bCompositePV(U32 T) {
  // Types 26 and 31 stand in both lists and so drop out, which leaves 5, 9, 10, 16, 25 and 34.
  return s_bIn(T, {5, 9, 10, 16, 25, 26, 31, 34}) && !s_bIn(T, {15, 17, 18, 26, 28, 30, 31, 33, 35});
}

}  // namespace

// Sizes other than 14 and 17 get the 21 font. The choice follows the current language, so measure
// and draw a text with the same returned pointer.
const FONT_DEF* S_DEPTHSCALE_pBoldFont(U32 u32Size) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  switch (u32Size) {
    case 14: return bWide ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    case 17: return bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
    default: return bWide ? arialuni_size21_font_def_ptr : myriad_pro_bold_size21_font_def_ptr;
  }
}

void S_DEPTHSCALE_vDrawLabelBox(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Height) {
  const POINT a = {x, y};
  G_BOX_vDrawFilledAlpha(pBitmap, SONAR_LABEL_BOX_COLOR, &a, u32Width, u32Height,
                         T_INFO_u8ConvertAlphaVector(SONAR_LABEL_ALPHA_VECTOR));
}

// The text must still fit in TEXT_BYTES once widened, since no length is passed to the conversion.
void S_DEPTHSCALE_vPutText(BITMAP* pBitmap, S32 x, S32 y, const FONT_DEF* pFont, const char* pcAscii) {
  char acText[TEXT_BYTES];
  s_vWiden(acText, pcAscii);
  POINT a = {x, y};
  G_STRING_vPut(pBitmap, s_color(ENTRY_TEXT), &a, pFont, acText);
}

// Measures the widened form, because that is what S_DEPTHSCALE_vPutText draws.
U32 S_DEPTHSCALE_u32TextWidth(const FONT_DEF* pFont, const char* pcAscii) {
  char acText[TEXT_BYTES];
  s_vWiden(acText, pcAscii);
  return G_STRING_u32GetWidth(pFont, acText);
}

// Both values date from the last vDrawDepthScale call, so draw the scale before reading them. The
// icon position changes only when the scale is drawn on the left.
U32 S_DEPTHSCALE_u32ScaleBoxLeft(void) { return s_u32ScaleBoxLeft; }
U32 S_DEPTHSCALE_u32Flasher2DZoomIconX(void) { return s_u32Flasher2DZoomIconX; }

void vDrawDepthScale(BITMAP* pBitmap, U32 u32LeftPixel, U32 u32RightPixel, U32 u32UpperDigits, U32 u32LowerDigits,
                     U32 u32Height, U32 u32TopOffset, BOOLEAN bManualFlag, BOOLEAN bSuppressDivider,
                     BOOLEAN bDrawOnLeft) {
  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(21);
  const S32 A = s_A(pFont);
  const S32 H = static_cast<S32>(u32Height), T = static_cast<S32>(u32TopOffset);
  const S32 R = static_cast<S32>(u32RightPixel);
  char acUpper[16], acLower[16];
  std::snprintf(acUpper, sizeof acUpper, "%u", u32UpperDigits);
  std::snprintf(acLower, sizeof acLower, "%u", u32LowerDigits);
  const S32 wU = static_cast<S32>(S_DEPTHSCALE_u32TextWidth(pFont, acUpper));
  const S32 wL = static_cast<S32>(S_DEPTHSCALE_u32TextWidth(pFont, acLower));
  const U32 boxHeight = static_cast<U32>(32 - A);
  // The font height cancels out: the box starts at 450 + A - T and is 32 - A high, so its upper
  // end is at 482 - T for each font.
  const S32 yUpper = 450 + A - T;
  const S32 yLower = 480 - H - T;

  // A pane ending at column 799 touches the screen edge and has no neighbour to be divided from.
  const bool bDivider = !bSuppressDivider && u32RightPixel != 799;
  if (bDivider) {
    s_vVLine(pBitmap, s_color(ENTRY_TEXT), R, 480 - H - T, 479 - T);
    s_vVLine(pBitmap, s_color(ENTRY_DIVIDER), R - 1, 480 - H - T, 479 - T);
    s_vVLine(pBitmap, s_color(ENTRY_TEXT), R - 2, 480 - H - T, 479 - T);
  }
  S32 xUpper = 0, xLower = 0;
  if (bDrawOnLeft) {
    xUpper = xLower = static_cast<S32>(u32LeftPixel);
    s_u32ScaleBoxLeft = u32LeftPixel;
    s_u32Flasher2DZoomIconX = u32LeftPixel + static_cast<U32>(wU) + 5;
  } else {
    // The shift makes the box end right beside the divider, or at column R without one. With R =
    // 399 and text 30 wide, the box covers 362 to 396 and the divider 397 to 399.
    const S32 shift = bDivider ? 6 : 3;
    xUpper = R - 1 - wU - shift;
    xLower = R - 1 - wL - shift;
    // Text wider than the pane can give a negative start, which would turn into a huge value in
    // the unsigned variable.
    s_u32ScaleBoxLeft = static_cast<U32>(std::max(xUpper, 0));
  }
  s_vLabel(pBitmap, xUpper, yUpper, boxHeight, pFont, acUpper);
  s_vLabel(pBitmap, xLower, yLower, boxHeight, pFont, acLower);
  // The manual-range mark, its right edge at the lower box.
  if (bManualFlag && U_VIEW_eCurrentView() != SONAR_2D_PLUS_FLASHER_ICE_PRIORITY) {
    const POINT a = {xLower - static_cast<S32>(G_ICON_u32GetWidth(&manual_icon)), yLower};
    G_ICON_vPut(pBitmap, &manual_icon, &a);
  }
}

U32 S_DEPTHSCALE_u32DepthLineTenths(U32 i, U32 N, U32 U, U32 L, U32 u32Height) {
  const U32 R = L - U;
  const U32 acc = N * 10 * R + (N + 1) / 2 - i * 10 * R;
  U32 v = acc / (N + 1) + 10 * U;
  if (u32Height / 2 < R) v = ((v + 5) / 10) * 10;
  return v;
}

// Whole values lose their decimal: 300 becomes 30, while 125 becomes 12.5.
void S_DEPTHSCALE_vFormatTenths(U32 u32Tenths, char* pcText, U32 u32Size) {
  if (u32Tenths % 10 == 0) {
    std::snprintf(pcText, u32Size, "%u", u32Tenths / 10);
  } else {
    std::snprintf(pcText, u32Size, "%u.%u", u32Tenths / 10, u32Tenths % 10);
  }
}

void vDrawDepthLines(BITMAP* pBitmap, U32 u32DepthLines, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                     U32 u32TopOffset, U32 u32UpperDigits, U32 u32LowerDigits, BOOLEAN bDrawOnLeft) {
  s_vDepthLines(pBitmap, u32DepthLines, u32LeftPixel, u32RightPixel, u32Height, u32TopOffset, u32UpperDigits,
                u32LowerDigits, bDrawOnLeft != FALSE, false);
}

void vDrawDepthLinesWhite(BITMAP* pBitmap, U32 u32DepthLines, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                          U32 u32TopOffset, U32 u32UpperDigits, U32 u32LowerDigits) {
  s_vDepthLines(pBitmap, u32DepthLines, u32LeftPixel, u32RightPixel, u32Height, u32TopOffset, u32UpperDigits,
                u32LowerDigits, false, true);
}

void T_N_HISTORY_vGet2DFreqencyString(char* sFreq, U32 u32ChirpType, BOOLEAN bAddUnits) {
  if (sFreq == nullptr) return;
  // Two zero bytes end the text in both the one-byte and the two-byte form, so early returns leave
  // a valid empty string.
  sFreq[0] = sFreq[1] = '\0';
  // No local chirp is built into this unit, so every chirp type shows the plain frequency.
  (void)u32ChirpType;
  U32 lf = 0, hf = 0;
  if (!s_b2DParts(&lf, &hf)) {
    s_vWriteLabelShown(FALSE);
    return;
  }
  char acAscii[32] = "";
  if (lf != 0 && hf != 0) std::snprintf(acAscii, sizeof acAscii, "%u/%u", lf, hf);
  else if (lf != 0 || hf != 0) std::snprintf(acAscii, sizeof acAscii, "%u", lf != 0 ? lf : hf);
  else return;
  // The space is added before widening; the unit is already in the language's form and has to be
  // appended afterwards.
  if (bAddUnits) std::strcat(acAscii, " ");
  s_vWiden(sFreq, acAscii);
  if (bAddUnits) U_WSTRING_vw_strncat(sFreq, kHz[nCurrentLanguage()], 0, FALSE);
}

void T_N_HISTORY_vDrawSonar2DFreqency(BITMAP* pBitmap, U32 u32x, U32 u32y, U32 u32xEnd, U32 u32ChirpType) {
  if (!s_bFrequencyLabelOn()) return;
  char acText[TEXT_BYTES];
  T_N_HISTORY_vGet2DFreqencyString(acText, u32ChirpType, TRUE);
  if (U_WSTRING_u32w_strlen(acText, FALSE) == 0) return;
  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(17);
  const U32 width = G_STRING_u32GetWidth(pFont, acText);
  // The label needs its width plus 10 pixels: at x 100 with text 60 wide, the end must be 170 or
  // more. Otherwise it is left out whole and recorded as not shown.
  if (u32xEnd < u32x + width + 10) {
    s_vWriteLabelShown(FALSE);
    return;
  }
  const S32 x = static_cast<S32>(u32x), y = static_cast<S32>(u32y);
  S_DEPTHSCALE_vDrawLabelBox(pBitmap, x, y, width + 5,
                             static_cast<U32>(static_cast<S32>(G_FONTS_u32GetHeight(pFont)) - s_A(pFont) + 4));
  POINT a = {x + 3, y + 3};
  G_STRING_vPut(pBitmap, s_color(ENTRY_TEXT), &a, pFont, acText);
  s_vWriteLabelShown(TRUE);
}

// Leaves the text empty for a frequency it does not know, and the draw function then draws
// nothing. The buffer must hold at least the widened number, as only the unit is checked against
// u32Size.
void S_DEPTHSCALE_vImagingFrequencyString(char* pcText, U32 u32Size, NET_SOURCE_TYPE eSourceType) {
  pcText[0] = pcText[1] = '\0';
  const U32 T = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  const bool bFlankview = eSourceType == SONAR_SOURCE_FV || s_bCompositePV(T);
  const U32 id = H_DATABASE_u32FetchOr(bFlankview ? FCID_YST3 : FCID_YST2, 0);
  // The lookup takes two steps: this entry holds the id of the entry that holds the frequency. A
  // key of 0 means none is set and ends in the default case.
  const FOURCHARID key = H_DATABASE_u32FetchOr(bFlankview ? FCID_SFVF : FCID_SPVF, 0);
  const U32 f = key != 0 ? H_DATABASE_u32FetchOr(key, 0) : 0;
  char acAscii[32] = "";
  LANGUAGE_MESSAGE unit = kHz;
  const bool bBand = H_DATABASE_u32FetchOr(FCID_SMPV, 1) == 0 && s_bIn(id, {30, 31, 35});
  // The band wording follows the requested source, not bFlankview, so a composite plumbview reads
  // the flankview entries but shows the plumbview band, such as 420-520.
  const bool bFV = eSourceType == SONAR_SOURCE_FV;
  switch (f) {
    case 462: std::snprintf(acAscii, sizeof acAscii, bBand ? (bFV ? "400-500 " : "420-520 ") : "455 "); break;
    case 262: std::snprintf(acAscii, sizeof acAscii, "262 "); break;
    case 812: std::snprintf(acAscii, sizeof acAscii, bBand ? "790-850 " : "800 "); break;
    case 1210:
      if (bBand) {
        std::snprintf(acAscii, sizeof acAscii, bFV ? "1.050-1.150 " : "1.075-1.175 ");
        unit = MHz;
      } else if (S_TRANSDUCER_bVoraImagingSupportedByModel()) {
        std::snprintf(acAscii, sizeof acAscii, "%.3f ", 1.2);
        unit = MHz;
      } else {
        // The number stays empty here, so the text is exactly this message and
        // T_N_HISTORY_vDrawImagingFreqency can recognise it by comparison.
        unit = Not_Supported;
      }
      break;
    default: return;
  }
  s_vWiden(pcText, acAscii);
  // The 2 leaves room for the terminator; if the unit does not fit, the number stands without it.
  if (U_WSTRING_u32w_strlen(pcText, FALSE) + U_WSTRING_u32w_strlen(unit[nCurrentLanguage()], FALSE) + 2 <= u32Size) {
    U_WSTRING_vw_strncat(pcText, unit[nCurrentLanguage()], 0, FALSE);
  }
}

void T_N_HISTORY_vDrawImagingFreqency(BITMAP* pBitmap, U32 u32x, U32 u32y, U32 u32xEnd, NET_SOURCE_TYPE eSourceType) {
  if (!s_bFrequencyLabelOn()) return;
  char acText[TEXT_BYTES];
  S_DEPTHSCALE_vImagingFrequencyString(acText, sizeof acText, eSourceType);
  if (U_WSTRING_u32w_strlen(acText, FALSE) == 0) return;
  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(17);
  const U32 width = G_STRING_u32GetWidth(pFont, acText);
  if (u32xEnd < u32x + width + 10) {
    s_vWriteLabelShown(FALSE);
    return;
  }
  const bool bNotSupported =
      U_WSTRING_s32w_strncmp(acText, Not_Supported[nCurrentLanguage()], 0) == 0;
  const S32 x = static_cast<S32>(u32x), y = static_cast<S32>(u32y);
  // The message gets a box 4 pixels taller, and its text sits 4 pixels higher to match.
  const S32 pad = bNotSupported ? 8 : 4;
  S_DEPTHSCALE_vDrawLabelBox(pBitmap, x, y, width + 5,
                             static_cast<U32>(pad + static_cast<S32>(G_FONTS_u32GetHeight(pFont)) - s_A(pFont)));
  POINT a = {x + 3, y + (bNotSupported ? 7 : 3)};
  G_STRING_vPut(pBitmap, s_color(ENTRY_TEXT), &a, pFont, acText);
  s_vWriteLabelShown(TRUE);
}
