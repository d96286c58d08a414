// Plumbview enhance dialog drawing (view task): the "PV Enhance" panel over the plumbview
// picture with its sensitivity, contrast and sharpness rows, the focused row with a bar or
// selection arrows and a focus frame. The history task handles the dialog's keys and sets the
// focused row; the values come from the data store at each frame.
#include "sonarview/s_pvenhance.h"

#include <cstdio>

#include "graphics/g_fonts.h"
#include "lang_messages.h"
#include "sonarview/s_historystate.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "ui/t_info.h"
#include "ui/u_menu.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"

using namespace menudraw;

namespace {

constexpr U32 ENTRY_FRAME = 32;
constexpr U32 ENTRY_BODY = 237;
constexpr U32 ENTRY_TITLE_BAR = 238;
constexpr U32 ENTRY_LIGHT = 236;
constexpr U32 ENTRY_DARK = 239;
constexpr U32 ENTRY_LABEL = 35;
constexpr U32 ENTRY_VALUE = 241;
constexpr S32 PANEL_WIDTH = 266;
constexpr S32 PANEL_HEIGHT = 195;
constexpr S32 ROW_HEIGHT = 54;
constexpr S32 VALUE_RIGHT = 254;  // right edge of the values, from the panel's left edge
constexpr U32 BAR_WIDTH = 132;

// The sharpness choices, by the value of 'SDSL'.
const LANGUAGE_MESSAGE s_aSharpness[4] = {Off, Low, Med, High};

const FONT_DEF* s_pTitleFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
}

const char* s_pcText(LANGUAGE_MESSAGE m) { return m[nCurrentLanguage()]; }

// A number in the current text form.
void s_vNumber(char* pcOut, size_t size, S32 s32Value) {
  char ac[16];
  std::snprintf(ac, sizeof ac, "%d", static_cast<int>(s32Value));
  U_WSTRING_vAscii2Unicode(pcOut, ac, static_cast<U32>(size / 2 - 1), FALSE);
}

void s_vRightAligned(BITMAP* pBitmap, U32 u32Entry, S32 xRight, S32 y, const FONT_DEF* pFont, const char* pc) {
  Text(pBitmap, u32Entry, xRight - Width(pFont, pc), y, pFont, pc);
}

// A row with a number: the bar and the value on the label's line while focused, the value
// alone lower down otherwise.
void s_vNumberRow(BITMAP* pBitmap, S32 x0, S32 yBottom, bool bActive, S32 s32Shown, S32 s32Bar, U32 u32Max) {
  char ac[64];
  s_vNumber(ac, sizeof ac, s32Shown);
  if (bActive) {
    M_PROGRESS_BAR_PARAMETERS params = {};
    params.maxValue.u32Val = u32Max;
    DB_DATA_TYPE value = {};
    value.u32Val = s32Bar > 0 ? static_cast<U32>(s32Bar) : 0;
    U_MENU_vDrawControlProgressBar(pBitmap, x0 + 67, yBottom, value, &params, DF_UNSIGNED32, BAR_WIDTH);
    s_vRightAligned(pBitmap, ENTRY_VALUE, x0 + VALUE_RIGHT, yBottom + 32, Bold17(), ac);
  } else {
    s_vRightAligned(pBitmap, ENTRY_VALUE, x0 + VALUE_RIGHT, yBottom + 8, Bold17(), ac);
  }
}

void s_vSharpnessRow(BITMAP* pBitmap, S32 x0, bool bActive) {
  const S32 s32Value = H_DATABASE_s32FetchOr(FCID_SDSL, 0);
  const U32 u32Index = s32Value >= 0 && s32Value <= 3 ? static_cast<U32>(s32Value) : 0;
  const char* pc = s_pcText(s_aSharpness[u32Index]);
  if (!bActive) {
    s_vRightAligned(pBitmap, ENTRY_VALUE, x0 + VALUE_RIGHT, 8, Bold17(), pc);
    return;
  }
  const S32 w = Width(Bold17(), pc);
  const S32 x = x0 + (PANEL_WIDTH - w) / 2;
  Text(pBitmap, ENTRY_LABEL, x, 9, Bold17(), pc);
  if (u32Index < 3) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Right, x + w + 3, 2);
  if (u32Index > 0) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Left, x - 3 - IconWidth(&CV_Tarno_Selection_Arrow_Left), 2);
}

}  // namespace

void T_N_HISTORY_vRenderPvEnhance(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  // Centred between the data-box column and x = 534.
  const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 x0 = X + (534 - X) / 2;
  Outline(pBitmap, ENTRY_FRAME, x0, 0, PANEL_WIDTH, PANEL_HEIGHT);
  Fill(pBitmap, ENTRY_BODY, x0 + 1, 1, PANEL_WIDTH - 2, PANEL_HEIGHT - 2);

  // Title bar with its bevel.
  const S32 tx = x0 + 1, ty = 162, tw = 264, th = 31;
  Fill(pBitmap, ENTRY_TITLE_BAR, tx, ty, tw, th);
  Line(pBitmap, ENTRY_LIGHT, tx, ty, tx, ty + th - 1);
  Line(pBitmap, ENTRY_LIGHT, tx, ty + th - 1, tx + tw - 1, ty + th - 1);
  Line(pBitmap, ENTRY_DARK, tx + tw - 1, ty, tx + tw - 1, ty + th - 1);
  Line(pBitmap, ENTRY_DARK, tx, ty, tx + tw - 1, ty);
  Line(pBitmap, ENTRY_FRAME, tx, ty - 1, tx + tw - 1, ty - 1);
  Text(pBitmap, ENTRY_LABEL, x0 + 10, 170, s_pTitleFont(), s_pcText(PV_Enhance));

  const LANGUAGE_MESSAGE labels[3] = {Sensitivity_Label, Contrast_Label, Sharpness};
  for (S32 k = 0; k < 3; ++k) Text(pBitmap, ENTRY_LABEL, x0 + 10, 140 - ROW_HEIGHT * k, Regular17(), s_pcText(labels[k]));
  Line(pBitmap, ENTRY_LIGHT, x0 + 10, 108, x0 + 254, 108);
  Line(pBitmap, ENTRY_LIGHT, x0 + 10, 54, x0 + 254, 54);

  const S32 s32Active = SonarHistoryState.s32PvActiveDialogItem;
  const S32 s32Sensitivity = H_DATABASE_s32FetchOr(FCID_SDSS, 0);
  const S32 s32Contrast = H_DATABASE_s32FetchOr(FCID_SDSN, 0);
  s_vNumberRow(pBitmap, x0, 108, s32Active == 1, s32Sensitivity, s32Sensitivity + 11, 31);
  s_vNumberRow(pBitmap, x0, 54, s32Active == 2, s32Contrast, s32Contrast, 20);
  s_vSharpnessRow(pBitmap, x0, s32Active == 3);

  if (s32Active >= 1 && s32Active <= 3) {
    const S32 yRow = ROW_HEIGHT * (3 - s32Active);
    for (S32 i = 0; i < 3; ++i)
      Outline(pBitmap, ENTRY_VALUE, x0 + 1 + i, yRow + i, 264 - 2 * i, ROW_HEIGHT - 2 * i);
  }
}
