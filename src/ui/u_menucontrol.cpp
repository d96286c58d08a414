// Menu controls: the drawing of each kind of menu control into a bitmap at a given place, for
// the menu rows and for the screens that show look-alike controls (power-key menu, start-up
// menu, navigation editors, date and time editor). Runs on the caller's thread; no state.
#include "ui/u_menucontrol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/g_fonts.h"
#include "system/h_database.h"
#include "system/key_types.h"
#include "ui/u_menu_control.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"

using namespace menudraw;

namespace {

// Colour numbers as the drawing calls take them.
constexpr U32 kText = 35;
constexpr U32 kDimText = 239;
constexpr U32 kEntryFill = 66;
constexpr U32 kEntryLine = 67;
constexpr U32 kEntryText = 68;
constexpr U32 kPopupSelected = 64;
constexpr U32 kPopupOther = 65;
constexpr S32 kPopupRow = 39;       // action-list popup row pitch
constexpr U32 kPopupMaxRows = 11;   // action lists hold no more choices
// A 132-pixel bar has 132 - 6 = 126 inner columns, so there one step is one column.
constexpr S32 kSliderSteps = 126;   // fill columns of a full 132-px bar

// A MENU_TEXT is a table indexed by language; a null table gives a null string instead of being
// read.
const char* s_text(MENU_TEXT p) { return p == nullptr ? nullptr : p[nCurrentLanguage()]; }

// Makes an even size odd so that the triangles end in a single-pixel tip: 24 becomes 23, 23 stays,
// and 0 stays 0.
S32 s_odd(U32 u32Size) { return static_cast<S32>(u32Size % 2 == 0 && u32Size > 0 ? u32Size - 1 : u32Size); }

// A triangle whose base is a vertical line (dx = -1 grows left, +1 right).
void s_vHorizontalArrow(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color, S32 dx) {
  // Each column is shorter by one pixel at both ends. For height 23, k runs from 0 (y to y + 22)
  // to 11, where the line is the single point y + 11. The test on s keeps a height of 0 from
  // drawing a stray line.
  const S32 s = s_odd(u32Height);
  for (S32 k = 0; k <= s / 2 && s > 0; ++k) Line(pBitmap, u32Color, x + dx * k, y + k, x + dx * k, y + s - 1 - k);
}

// A triangle whose base is a horizontal line (dy = +1 grows up, -1 down).
void s_vVerticalArrow(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color, S32 dy) {
  // The same shape turned: x is the left end of the base, and the rows shrink towards the middle
  // as y moves by dy.
  const S32 s = s_odd(u32Width);
  for (S32 k = 0; k <= s / 2 && s > 0; ++k) Line(pBitmap, u32Color, x + k, y + dy * k, x + s - 1 - k, y + dy * k);
}

// Number of fill columns of a bar of width w for value v in min..max.
S32 s_s32FillColumns(DB_DATA_TYPE v, DB_DATA_TYPE min, DB_DATA_TYPE max, DATA_FORMAT format, U32 u32Width) {
  // The result is computed in two stages, first as a step of 126 and then scaled to the inner
  // width. For width 69 (inner 63) and value 50 in 0 to 100, the step is 50 * 126 / 100 = 63 and
  // the fill 63 * 63 / 126 = 31 columns.
  const S32 inner = static_cast<S32>(u32Width) - 6;
  S32 f = 0;
  if (format == DF_FLOAT) {
    // Below the minimum the bar is empty, and an empty range returns here before it can become a
    // division by zero.
    if (v.fVal < min.fVal || max.fVal == min.fVal) return 0;
    f = static_cast<S32>(((v.fVal - min.fVal) * kSliderSteps / (max.fVal - min.fVal)) * (1.0f / kSliderSteps) *
                         static_cast<float>(inner));
  } else if (format == DF_UNSIGNED32) {
    // The comparison must precede the subtraction, which would wrap round to a huge number for an
    // unsigned value below the minimum.
    if (v.u32Val < min.u32Val || max.u32Val == min.u32Val) return 0;
    // 64 bits, because a 32-bit difference times 126 can overflow.
    const U64 q = static_cast<U64>(v.u32Val - min.u32Val) * kSliderSteps / (max.u32Val - min.u32Val);
    // A width under 6 makes inner negative; it is raised to 0 before the cast to unsigned.
    f = static_cast<S32>(static_cast<U64>(inner < 0 ? 0 : inner) * q / kSliderSteps);
  } else {
    if (v.s32Val < min.s32Val || max.s32Val == min.s32Val) return 0;
    // Widened before subtracting, as the distance between a negative minimum and a large maximum
    // may not fit in 32 bits.
    const S64 q = (static_cast<S64>(v.s32Val) - min.s32Val) * kSliderSteps / (static_cast<S64>(max.s32Val) - min.s32Val);
    f = static_cast<S32>(inner * q / kSliderSteps);
  }
  // A value above the maximum still fills only the tray.
  return std::clamp(f, 0, std::max(inner, 0));
}

// Shared by slider and progress bar. A label from the control texts goes before the limit's own
// string, each side on its own, so one end can have a word and the other a number.
void s_vBar(BITMAP* pBitmap, S32 x, S32 y, DB_DATA_TYPE v, DB_DATA_TYPE min, DB_DATA_TYPE max, DATA_FORMAT format,
            U32 u32Width, MENU_TEXT pLeft, MENU_TEXT pRight, const char* pcMin, const char* pcMax) {
  const FONT_DEF* pFont = Regular17();
  const char* pcLeft = pLeft != nullptr ? s_text(pLeft) : pcMin;
  const char* pcRight = pRight != nullptr ? s_text(pRight) : pcMax;
  // The left label is measured so that it ends 5 pixels before x, and the right one starts 5
  // pixels after the bar.
  Text(pBitmap, kText, x - 5 - Width(pFont, pcLeft), y + 8, pFont, pcLeft);
  Text(pBitmap, kText, x + static_cast<S32>(u32Width) + 5, y + 8, pFont, pcRight);
  Icon(pBitmap, &CV_Tarno_Slider_Tray, x - 3, y + 3);
  const S32 f = s_s32FillColumns(v, min, max, format, u32Width);
  // The fill is laid over the tray one icon per column, so the tray has to be drawn first; a fill
  // of 0 leaves it empty.
  for (S32 i = 0; i < f; ++i) Icon(pBitmap, &CV_Tarno_Slider_Fill, x + i, y + 11);
}

// -1 below, 0 inside, +1 above the limits.
int s_nCompare(DB_DATA_TYPE v, DB_DATA_TYPE limit, DATA_FORMAT format) {
  // Formats other than float and unsigned are compared as signed, the same split as in
  // s_s32FillColumns and s_vNumber. The union member read must match the format.
  if (format == DF_FLOAT) return v.fVal < limit.fVal ? -1 : v.fVal > limit.fVal ? 1 : 0;
  if (format == DF_UNSIGNED32) return v.u32Val < limit.u32Val ? -1 : v.u32Val > limit.u32Val ? 1 : 0;
  return v.s32Val < limit.s32Val ? -1 : v.s32Val > limit.s32Val ? 1 : 0;
}

// The number in the current text form (float with the precision's decimals).
void s_vNumber(char (&ac)[80], DB_DATA_TYPE v, DATA_FORMAT format, U8 u8Precision) {
  // U_MENU_vPrecisionFormat already converts to the wide form, so this branch must return before
  // the conversion at the end runs a second time.
  if (format == DF_FLOAT) {
    U_MENU_vPrecisionFormat(ac, v.fVal, u8Precision);
    return;
  }
  if (format == DF_UNSIGNED32) {
    // The limit of 38 keeps the narrow text under half of the 80-byte buffer, which leaves room
    // for the widening in place.
    std::snprintf(ac, 38, "%u", static_cast<unsigned>(v.u32Val));
  } else {
    std::snprintf(ac, 38, "%d", static_cast<int>(v.s32Val));
  }
  U_WSTRING_vReplaceNarrowWithWide(ac);
}

// The popup of a sub-menu row; bArrow chooses the action arrow or the drawn triangle.
void s_vSubMenuPopup(BITMAP* pBitmap, S32 x, S32 y, U32 u32Selected, const M_SUB_MENU_PARAMETERS* p,
                     U32 u32RowWidth, U32 u32RowHeight, bool bArrow) {
  // With one choice there is nothing to pick from, so the plain action control is drawn instead of
  // a popup; an inactive row looks the same.
  if (!p->bIsActive || p->numberChoices == 1) {
    U_MENU_vDrawControlAction(pBitmap, POINT{x, y}, 0, u32RowWidth, u32RowHeight);
    return;
  }
  const FONT_DEF* pFont = Bold17();
  const S32 n = static_cast<S32>(p->numberChoices);
  const S32 rh = static_cast<S32>(u32RowHeight);
  S32 widest = 0;
  for (S32 i = 0; i < n && p->pSubMenuChoices != nullptr; ++i)
    widest = std::max(widest, Width(pFont, s_text(p->pSubMenuChoices[i])));
  // All rows get the width of the longest label plus 22 pixels, so the labels must be measured
  // before anything is drawn.
  const S32 P = widest + 22;
  const S32 BW = pBitmap->pixels_wide, BH = pBitmap->pixels_high;
  // The popup begins on the last column of the row so that their borders meet; if it would leave
  // the bitmap it is moved left until it ends at the right edge.
  S32 px = x + static_cast<S32>(u32RowWidth) - 1;
  if (px + P >= BW) px = BW - P;
  // y grows upwards. y0 is the lower edge of choice 0, the topmost row, and starts half the list's
  // height above the row: with 4 choices of height 30, y + 60.
  S32 y0 = y + rh * n / 2;
  // Too high: move down by whole rows until the top row fits. The test on rh prevents an endless
  // loop when the height is 0.
  if (y0 + rh >= BH) {
    while (y0 + rh >= BH && rh > 0) y0 -= rh;
  } else if (y0 - rh * (n - 1) <= 0 && rh > 0) {
    // Too low: move up by the fewest whole rows that bring the last one above 0. With y = 20, rh =
    // 30 and 4 choices, y0 = 80 and 80 - 90 is below 0; one row up gives y0 = 110.
    S32 j = 1;
    while (y0 + j * rh - rh * (n - 1) <= 0) ++j;
    y0 += j * rh;
  }
  for (S32 i = 0; i < n; ++i) {
    // The pitch is one less than the height, so neighbouring rows share a border line.
    const S32 ry = y0 - i * (rh - 1);
    const bool bSelected = static_cast<U32>(i) == u32Selected;
    RoundedFill(pBitmap, bSelected ? kPopupSelected : kPopupOther, px, ry, P, rh, 4);
    RoundedOutline(pBitmap, kEntryLine, px, ry, P, rh, 4);
    if (p->pSubMenuChoices != nullptr) Text(pBitmap, kEntryText, px + 4, ry + 4, pFont, s_text(p->pSubMenuChoices[i]));
    // Only the selected row gets a marker; an index beyond the list selects none.
    if (!bSelected) continue;
    if (bArrow) {
      Icon(pBitmap, &CV_Tarno_Action_Arrow, px + static_cast<S32>(u32RowWidth) - 30 - 2, ry);
    } else {
      // Triangle of 12 columns, 23 pixels high at the base and 1 at the tip, centred in the height
      // of the row.
      const S32 tx = px + P - rh / 2, ty = ry + (rh - 23) / 2 + 1;
      for (S32 k = 0; k < 12; ++k) Line(pBitmap, kEntryLine, tx + k, ty + k, tx + k, ty + 22 - k);
    }
  }
}

// The active icon needs four things at once: an active control, this side's key as the last one, a
// continuous action and an icon for it. Otherwise the normal icon is used.
void s_vComboSide(BITMAP* pBitmap, const COMBO_BOX_ACTION& a, BOOLEAN bActive, U32 u32LastKey, U32 u32Key, S32 x,
                  S32 y) {
  const ICON* pIcon = bActive && u32LastKey == u32Key && a.bContinuousAction && a.pActiveIcon != nullptr
                          ? a.pActiveIcon
                          : a.pIcon;
  Icon(pBitmap, pIcon, x, y);
}

}  // namespace

// x is the column of the base; the tip lies further left, at x - 11 for a height of 23 or 24.
void U_MENU_vDrawArrowLeft(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color) {
  s_vHorizontalArrow(pBitmap, x, y, u32Height, u32Color, -1);
}

void U_MENU_vDrawArrowRight(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color) {
  s_vHorizontalArrow(pBitmap, x, y, u32Height, u32Color, 1);
}

// y is the row of the base, with the tip above it.
void U_MENU_vDrawArrowUp(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color) {
  s_vVerticalArrow(pBitmap, x, y, u32Width, u32Color, 1);
}

void U_MENU_vDrawArrowDown(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color) {
  s_vVerticalArrow(pBitmap, x, y, u32Width, u32Color, -1);
}

// pcOut must have room for the converted text, up to 39 characters before widening; s_vNumber
// passes 80 bytes. Precisions above 3 are treated as 3, so 7 gives three decimals and the format
// table is not overrun.
void U_MENU_vPrecisionFormat(char* pcOut, float fValue, U8 u8Precision) {
  static constexpr const char* kFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f"};
  const int nDecimals = u8Precision <= 2 ? u8Precision : 3;
  char acNarrow[40];
  std::snprintf(acNarrow, sizeof acNarrow, kFormats[nDecimals], static_cast<double>(fValue));
  std::strcpy(pcOut, acNarrow);
  U_WSTRING_vReplaceNarrowWithWide(pcOut);
}

// Any state other than 0 counts as on. The icon is placed from the right end of the row: for a
// width of 300 it starts at x + 241.
void U_MENU_vDrawControlCheckList(BITMAP* pBitmap, S32 x, S32 y, U32 u32State, U32 u32RowWidth) {
  Icon(pBitmap, u32State != 0 ? &CV_Tarno_Radio_On : &CV_Tarno_Radio_Off, x + static_cast<S32>(u32RowWidth) - 54 - 5,
       y);
}

void U_MENU_vDrawControlCheckBox(BITMAP* pBitmap, S32 x, S32 y, U32 u32State, U32 u32RowWidth) {
  U_MENU_vDrawControlCheckList(pBitmap, x, y, u32State, u32RowWidth);
}

// Without parameters there are no limits to scale by, so nothing is drawn.
void U_MENU_vDrawControlSlider(BITMAP* pBitmap, S32 x, S32 y, DB_DATA_TYPE value, const M_SLIDER_PARAMETERS* p,
                               DATA_FORMAT format, U32 u32Width) {
  if (p == nullptr) return;
  s_vBar(pBitmap, x, y, value, p->minValue, p->maxValue, format, u32Width, p->pCtrlTextLeft, p->pCtrlTextRight,
         p->minString, p->maxString);
}

void U_MENU_vDrawControlProgressBar(BITMAP* pBitmap, S32 x, S32 y, DB_DATA_TYPE value,
                                    const M_PROGRESS_BAR_PARAMETERS* p, DATA_FORMAT format, U32 u32Width) {
  if (p == nullptr) return;
  s_vBar(pBitmap, x, y, value, p->minValue, p->maxValue, format, u32Width, p->pCtrlTextLeft, p->pCtrlTextRight,
         p->minString, p->maxString);
}

// Labels stand outside the box with the arrows between them and the box. The box shows the number
// or, at a limit, that limit's control text.
void U_MENU_vDrawControlNumericEntry(BITMAP* pBitmap, S32 x, S32 y, DB_DATA_TYPE value,
                                     const M_NUMERIC_ENTRY_PARAMETERS* p, DATA_FORMAT format, U32 u32BoxWidth,
                                     U32 u32BoxHeight) {
  if (p == nullptr) return;
  const FONT_DEF* pFont = Bold17();
  const S32 bw = static_cast<S32>(u32BoxWidth), bh = static_cast<S32>(u32BoxHeight);
  const S32 h = static_cast<S32>(G_STRING_u32GetHeight(pFont));
  const S32 d = static_cast<S32>(G_FONTS_u32GetDescenderHeight(pFont));
  // One text line for box and labels: half the box height, corrected by font height and descender.
  const S32 ty = y + 1 + (bh - 4) / 2 + d - h / 2;
  const char* pcLeft = p->pCtrlTextLeft != nullptr ? s_text(p->pCtrlTextLeft) : p->minString;
  const char* pcRight = p->pCtrlTextRight != nullptr ? s_text(p->pCtrlTextRight) : p->maxString;
  // The gaps grow with the box because the arrows do: for a height of 24 the left arrow reaches x
  // - 15 and the label ends at x - 20.
  Text(pBitmap, kEntryText, x - bh / 2 - 8 - Width(pFont, pcLeft), ty, pFont, pcLeft);
  Text(pBitmap, kEntryText, x + bw + 4 + bh / 2, ty, pFont, pcRight);

  // Values outside the limits count as being at the limit, so they also show the label and lose
  // the arrow.
  const bool bAtMin = s_nCompare(value, p->minValue, format) <= 0;
  const bool bAtMax = s_nCompare(value, p->maxValue, format) >= 0;
  char acNumber[80];
  const char* pcValue = acNumber;
  // The minimum is tested first, so when both limits are equal the left text wins.
  if (bAtMin && p->pCtrlTextLeft != nullptr) {
    pcValue = s_text(p->pCtrlTextLeft);
  } else if (bAtMax && p->pCtrlTextRight != nullptr) {
    pcValue = s_text(p->pCtrlTextRight);
  } else {
    s_vNumber(acNumber, value, format, p->u8precision);
  }
  const U32 u32Arrow = static_cast<U32>(s_odd(u32BoxHeight));
  // An arrow appears only where the value can still move in that direction.
  if (!bAtMin) U_MENU_vDrawArrowLeft(pBitmap, x - 4, y, u32Arrow, kEntryLine);
  if (!bAtMax) U_MENU_vDrawArrowRight(pBitmap, x + bw + 1, y, u32Arrow, kEntryLine);
  Outline(pBitmap, kEntryLine, x, y, bw, bh);
  Fill(pBitmap, kEntryFill, x + 1, y + 1, bw - 2, bh - 2);
  // Drawn after the fill, which would otherwise cover it.
  Text(pBitmap, kEntryText, x + 1 + (bw - Width(pFont, pcValue) - 4) / 2, ty, pFont, pcValue);
}

void U_MENU_vDrawControlSelectionBox(BITMAP* pBitmap, S32 x, S32 y, U8 u8Choice, const M_SELECTION_BOX_PARAMETERS* p,
                                     U32 u32SelectorWidth) {
  // The range check also covers an empty selection, as no index is below 0 entries.
  if (p == nullptr || u8Choice >= p->numberSelections) return;
  const S32 sw = static_cast<S32>(u32SelectorWidth);
  const S32 yr = y - 2;
  // Text or icon sets the width and the centred start, and the arrows are then placed against
  // these, so they move with the content.
  S32 w = 0, cx = x;
  if (p->pSelectionList != nullptr) {
    const char* pc = s_text(p->pSelectionList[u8Choice]);
    w = Width(Bold17(), pc);
    cx = x + (sw - w) / 2;
    Text(pBitmap, kText, cx, yr + 6, Bold17(), pc);
  } else if (p->pSelectionIcons != nullptr) {
    const ICON* pIcon = p->pSelectionIcons[u8Choice];
    w = IconWidth(pIcon);
    cx = x + (sw - w) / 2;
    // Icons of this one selector sit 6 pixels higher than the others.
    Icon(pBitmap, pIcon, cx, p->FourCharId == FCID_CPSM ? yr + 6 : yr);
  }
  // No arrow to the left on the first choice and none to the right on the last: with 3 selections,
  // choice 2 has just the left one.
  if (u8Choice > 0) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Left, cx - 29 - 3, yr);
  if (u8Choice + 1U != p->numberSelections) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Right, cx + w + 3, yr);
}

void U_MENU_vDrawControlActionList(BITMAP* pBitmap, S32 x, S32 y, U32 u32Highlighted,
                                   const M_ACTION_LIST_PARAMETERS* p, U32 u32RowWidth) {
  if (p == nullptr || !p->bIsActive || p->numberChoices == 1) {
    U_MENU_vDrawControlAction(pBitmap, POINT{x, y}, 0, u32RowWidth, 0);
    return;
  }
  const FONT_DEF* pFont = Regular17();
  const U32 n = std::min(p->numberChoices, kPopupMaxRows);  // the popup has room for 11 rows
  const S32 R = static_cast<S32>(n);
  S32 m = 0;
  for (U32 j = 0; j < n && p->pActionListChoices != nullptr; ++j) {
    // Null entries are skipped when measuring.
    if (p->pActionListChoices[j] != nullptr) m = std::max(m, Width(pFont, s_text(p->pActionListChoices[j])));
  }
  const S32 b = 30 + 12 + m;
  // Short lists keep a fixed width of 208. A text of 100 pixels gives b = 142 and so 208; one of
  // 150 gives b = 192 and a width of 222.
  const S32 P = b > 177 ? b + 30 : 208;
  const S32 rw = static_cast<S32>(u32RowWidth);
  // The list hangs down from the row and is raised if it would pass the lower edge. With 5 choices
  // and y = 100, 154 is less than 197, so s = 43 and the frame starts at py = 1.
  const S32 s = y + 54 >= kPopupRow * R + 2 ? 0 : kPopupRow * R - y - 52;
  // Measured against a fixed width of 800, not against the bitmap. For x = 0, a row of 600 and P =
  // 208 the sum 808 is too wide; d = 11 puts the frame's last column at 799.
  const S32 d = x + rw + P < 800 ? 0 : x + rw + P - 797;
  const S32 L = x + rw - d;
  const S32 py = y + s - kPopupRow * R + 53;
  Outline(pBitmap, 32, L + 1, py, P + 2, kPopupRow * R + 2);
  Fill(pBitmap, 237, L + 2, py + 1, P, kPopupRow * R);
  Line(pBitmap, 236, L + 2, py + kPopupRow * R, L + 1 + P, py + kPopupRow * R);
  for (S32 j = 0; j < R; ++j) {
    // Choice 0 is at the top and each further one 39 pixels lower.
    const S32 yj = y + s + 15 - kPopupRow * j;
    if (static_cast<U32>(j) == u32Highlighted) {
      // Three nested outlines make a border 3 pixels thick.
      Outline(pBitmap, 241, L + 2, yj, P, kPopupRow);
      Outline(pBitmap, 241, L + 3, yj + 1, P - 2, kPopupRow - 2);
      Outline(pBitmap, 241, L + 4, yj + 2, P - 4, kPopupRow - 4);
      Fill(pBitmap, 237, L + 5, yj + 3, P - 6, kPopupRow - 6);
      Icon(pBitmap, &CV_Tarno_Action_Arrow, L + P - 31, yj + 3);
    } else if (j == R - 1) {
      // The bottom row has a line over the full width, the rows above it dividers inset by 10
      // pixels.
      Line(pBitmap, 239, L + 2, yj, L + P + 1, yj);
    } else {
      Line(pBitmap, 236, L + 10, yj, L + P - 10, yj);
    }
    if (p->pActionListChoices != nullptr) Text(pBitmap, kText, L + 10, yj + 12, pFont, s_text(p->pActionListChoices[j]));
  }
}

// The arrow version and the one below differ in the marker of the selected row; placing and labels
// are common.
void U_MENU_vDrawControlSubMenu(BITMAP* pBitmap, S32 x, S32 y, U32 u32Selected, const M_SUB_MENU_PARAMETERS* p,
                                U32 u32RowWidth, U32 u32RowHeight) {
  if (p != nullptr) s_vSubMenuPopup(pBitmap, x, y, u32Selected, p, u32RowWidth, u32RowHeight, true);
}

void U_MENU_vDrawControlSubMenuWithNoArrow(BITMAP* pBitmap, S32 x, S32 y, U32 u32Selected,
                                           const M_SUB_MENU_PARAMETERS* p, U32 u32RowWidth, U32 u32RowHeight) {
  if (p != nullptr) s_vSubMenuPopup(pBitmap, x, y, u32Selected, p, u32RowWidth, u32RowHeight, false);
}

// The unnamed argument is not used. A side is shown as held if its cursor key was the last one and
// bContinuous is set.
void U_MENU_vDrawLeftRightAction(BITMAP* pBitmap, S32 x, S32 y, const M_LEFT_RIGHT_ACTION_PARAMETERS* p,
                                 U32 u32Width, U32, BOOLEAN bContinuous, U32 u32LastCursor) {
  if (p == nullptr) return;
  const FONT_DEF* pFont = Bold14();
  // A side without text is left out entirely, arrow included.
  if (p->left.pText != nullptr) {
    const bool bHeld = u32LastCursor == CURSOR_WEST && bContinuous;
    Icon(pBitmap, bHeld ? &arrow_left_highlight_icon : &CV_Tarno_Action_Arrow_Left, x - 6, y - 5);
    Text(pBitmap, kText, x - 6 + 30, y + 5, pFont, s_text(p->left.pText));
  }
  if (p->right.pText != nullptr) {
    const S32 cw = static_cast<S32>(u32Width);
    const char* pc = s_text(p->right.pText);
    // Measured from the right so that the text ends just before its arrow.
    Text(pBitmap, kText, x + cw - 30 - 13 - Width(pFont, pc), y + 5, pFont, pc);
    const bool bHeld = u32LastCursor == CURSOR_EAST && bContinuous;
    Icon(pBitmap, bHeld ? &arrow_right_highlight_icon : &CV_Tarno_Action_Arrow, x + cw - 30 - 12, y - 5);
  }
}

// Four sides round a centre. bDisabled dims the texts, while the icons are chosen without regard
// to it.
void U_MENU_vDrawControlComboBox(BITMAP* pBitmap, S32 x, S32 y, float fValue, const M_COMBO_BOX_PARAMETERS* p, U32,
                                 U32 u32BoxWidth, U32 u32BoxHeight, BOOLEAN bActive, U32 u32LastKey,
                                 BOOLEAN bDisabled) {
  if (p == nullptr) return;
  const S32 bw = static_cast<S32>(u32BoxWidth);
  // Everything is placed relative to this centre, apart from the left and right sides, which keep
  // to the box edges in x.
  const S32 cx = x + bw / 2, cy = y + static_cast<S32>(u32BoxHeight) / 2;
  const U32 u32Color = bDisabled ? kDimText : kText;
  const FONT_DEF* pFont = Regular17();
  auto centred = [&](const FONT_DEF* pF, const char* pc, S32 ty) { Text(pBitmap, u32Color, cx - Width(pF, pc) / 2, ty, pF, pc); };

  Text(pBitmap, u32Color, x + 12, cy - 32, pFont, s_text(p->left.pText));
  s_vComboSide(pBitmap, p->left, bActive, u32LastKey, CURSOR_WEST, x + 5, cy - IconHeight(p->left.pIcon) / 2);
  const char* pcRight = s_text(p->right.pText);
  Text(pBitmap, u32Color, x + bw - 12 - Width(pFont, pcRight), cy - 32, pFont, pcRight);
  s_vComboSide(pBitmap, p->right, bActive, u32LastKey, CURSOR_EAST, x + bw - IconWidth(p->right.pIcon) - 5,
               cy - IconHeight(p->right.pIcon) / 2);
  // Upper and lower icons are centred 59 pixels above and below the middle.
  s_vComboSide(pBitmap, p->top, bActive, u32LastKey, 32, cx - IconWidth(p->top.pIcon) / 2,
               cy - IconHeight(p->top.pIcon) / 2 + 59);
  centred(pFont, s_text(p->top.pText), cy + 28);
  s_vComboSide(pBitmap, p->lower, bActive, u32LastKey, 64, cx - IconWidth(p->lower.pIcon) / 2,
               cy - IconHeight(p->lower.pIcon) / 2 - 59);
  centred(pFont, s_text(p->lower.pText), cy - 44);

  // Decides the layout: with an upper or lower text the title is large and near the middle,
  // without them it is small and lower, between two dividing lines.
  const bool bTopOrLower = p->top.pText != nullptr || p->lower.pText != nullptr;
  if (p->pTitle != nullptr) {
    // An icon takes precedence over the number, and neither is drawn without a title.
    if (p->pIcon != nullptr) {
      Icon(pBitmap, p->pIcon, cx - IconWidth(p->pIcon) / 2, cy - IconHeight(p->pIcon) / 2 + 14);
    } else if (p->bDisplayNumeric) {
      char ac[80];
      std::snprintf(ac, 38, "%.1f", static_cast<double>(fValue));
      U_WSTRING_vReplaceNarrowWithWide(ac);
      // A unit moves the number up by 3 pixels and is written beneath it.
      const bool bUnit = p->eUnitType != U_NONE;
      centred(Bold38(), ac, bUnit ? cy + 3 : cy);
      if (bUnit) centred(Bold9(), H_DATABASE_pcUnitsString(p->eUnitType, nCurrentLanguage()), cy - 11);
    }
    if (bTopOrLower) {
      centred(Regular26(), s_text(p->pTitle), cy - 11);
    } else {
      centred(pFont, s_text(p->pTitle), cy - 32);
    }
  }
  // The dividers run 45 pixels either side of the centre, where an upper or lower text could cross
  // them.
  if (!bTopOrLower) {
    Line(pBitmap, 236, cx - 45, cy - 62, cx - 45, cy + 62);
    Line(pBitmap, 236, cx + 45, cy - 62, cx + 45, cy + 62);
  }
}
