// Cursor bar and cursor icon: while a cursor is active, a bar across the top of the screen
// shows what lies under it (bearing, distance and depths in the sonar views, bearing,
// distance and position in the chart views). Runs in the information layers' draw
// callbacks on the view task's thread; the values are data-store items of the sonar views
// and the navigation task.
#include "info/t_info_cursor.h"

#include <cstdio>

#include "chart/t_nav.h"
#include "graphics/g_box.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "nav/u_nav_format.h"
#include "sonarview/t_n_history.h"
#include "system/h_database.h"
#include "ui/t_info.h"
#include "ui/t_info_box.h"
#include "ui/t_info_format.h"
#include "util/u_wstring.h"

namespace {

constexpr S32 BAR_HEIGHT = 56;

struct Bar {
  BITMAP* pBitmap;
  S32 x;      // the start line
  S32 y;      // lower edge of the bar proper
  S32 c;      // column width
  S32 r;      // remainder, on the right edge
  S32 right;  // first column right of the bar proper
  U32 nLang;
};

void vFill(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT p = {x, y};
  G_BOX_vDrawFilled(pBitmap, T_INFO_colColor(u32Color), &p, static_cast<U32>(w), static_cast<U32>(h));
}

S32 nIconWidth(const ICON* p) { return static_cast<S32>(G_ICON_u32GetWidth(p)); }
S32 nIconHeight(const ICON* p) { return static_cast<S32>(G_ICON_u32GetHeight(p)); }

// Left edge of column i counted from the right (0 the rightmost).
S32 nColumnLeft(const Bar& b, S32 i) { return b.right - b.r - (i + 1) * b.c; }

// The bar proper, its edge lines and the start line.
void vFrame(const Bar& b, S32 nWidth, S32 nStartLineHeight) {
  vFill(b.pBitmap, INFO_COLOR_LINE_GRAY, b.x, b.y - 1, 1, nStartLineHeight);
  T_INFO_vDrawInfoBar(b.pBitmap, nWidth, BAR_HEIGHT, b.x + 1, b.y, IBS_TARNO_DARK_GRAY_BAR);
  vFill(b.pBitmap, INFO_COLOR_LINE_GRAY, b.x + 1, b.y - 1, nWidth, 1);
  vFill(b.pBitmap, INFO_COLOR_LINE_GRAY, b.x + nWidth, b.y - 1, 1, BAR_HEIGHT + 1);
}

void vSeparator(const Bar& b, S32 i) { vFill(b.pBitmap, INFO_COLOR_LIGHT_GRAY, nColumnLeft(b, i) + 2, b.y + 2, 2, 52); }

// A labelled column: the label near the top, the value filling the column below it.
void vColumn(const Bar& b, S32 i, const char* const* ppcLabel, FOURCHARID id, bool bShowValue = true) {
  const S32 left = nColumnLeft(b, i);
  T_INFO_vDrawText(b.pBitmap, left + 5, b.y + BAR_HEIGHT - 16, ppcLabel, T_INFO_pFont(14), b.nLang);
  if (!bShowValue) return;
  const FONT_DEF* f32 = T_INFO_pFont(32);
  if (T_INFO_nDrawDigitsInfoBox(b.pBitmap, b.c - 6, BAR_HEIGHT - 16, left + 4, b.y, id, f32, T_INFO_pFont(14), f32,
                                DONT_FORCE, IBS_NONE, JUSTIFY_RIGHT, b.nLang) == 0) {
    // No value (no boat position for distance and bearing): the invalid text, where the
    // value would stand, so the column does not read as broken.
    char acWide[16];
    U_WSTRING_vAscii2Unicode(acWide, "---", 0, FALSE);
    POINT a = {left + 4 + b.c - 6 - static_cast<S32>(G_STRING_u32GetWidth(f32, acWide)), b.y + 4};
    G_STRING_vPut(b.pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &a, f32, acWide);
  }
}

// The zoom factor as "%d" in 32 points and "x" in 14 points, in colour 128.
void vZoomColumn(const Bar& b, S32 i, S32 s32Zoom) {
  const S32 left = nColumnLeft(b, i);
  T_INFO_vDrawText(b.pBitmap, left + 5, b.y + BAR_HEIGHT - 16, Zoom, T_INFO_pFont(14), b.nLang);
  char ac[16], acWide[34];
  std::snprintf(ac, sizeof ac, "%d", static_cast<int>(s32Zoom));
  U_WSTRING_vAscii2Unicode(acWide, ac, 0, FALSE);
  POINT a = {left + 5, b.y + 4};
  const COLOR color = T_INFO_colColor(INFO_COLOR_BACKGROUND);
  G_STRING_vPut(b.pBitmap, color, &a, T_INFO_pFont(32), acWide);
  U_WSTRING_vAscii2Unicode(acWide, "x", 0, FALSE);
  G_STRING_vPut(b.pBitmap, color, &a, T_INFO_pFont(14), acWide);
}

// The bearing column with a zoom window open: "BRG" and the bearing above, "Zoom Nx" below.
void vBearingZoomColumn(const Bar& b, S32 i, S32 s32Zoom) {
  const S32 left = nColumnLeft(b, i);
  const FONT_DEF* f14 = T_INFO_pFont(14);
  T_INFO_vDrawText(b.pBitmap, left + 5, b.y + 34, BRG, f14, b.nLang);
  T_INFO_nDrawDigitsInfoBox(b.pBitmap, b.c - 40, 28, left + 36, b.y + 28, FCID_ICBH, f14, f14, f14, DONT_FORCE,
                            IBS_NONE, JUSTIFY_LEFT, b.nLang);
  vFill(b.pBitmap, INFO_COLOR_LIGHT_GRAY, left + 4, b.y + 27, b.c - 8, 2);
  char acZoom[64], ac[16];
  std::snprintf(ac, sizeof ac, " %dx", static_cast<int>(s32Zoom));
  U_WSTRING_vw_strncpy(acZoom, T_INFO_pcMessage(Zoom, b.nLang), 0, FALSE);
  U_WSTRING_vAscii2UnicodeCat(acZoom, ac, 0);
  POINT a = {left + (b.c - static_cast<S32>(G_STRING_u32GetWidth(f14, acZoom))) / 2, b.y + 8};
  G_STRING_vPut(b.pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &a, f14, acZoom);
}

void vSonarCursorBar(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, S32 x, S32 y, U32 nLang) {
  S32 s32Zoom = 0;
  const bool bZoom = T_N_HISTORY_bDrawPvZoomWindow(pBitmap, psWindowSpec, &s32Zoom, nullptr) != FALSE;
  if (!bZoom) T_INFO_vDrawCursor(pBitmap, nLang, FALSE);
  if ((psWindowSpec->currentLayer == 32 || psWindowSpec->currentLayer == 64) && !T_INFO_bFCIDNonZero(FCID_ICCV))
    return;
  const S32 w = nIconWidth(&Cursor_white_icon);
  Bar b{pBitmap, x, y + 1, (781 - x - w) / 4, (781 - x - w) % 4, 0, nLang};
  S32 nColumns = 0, nWidth = 0;
  if (T_INFO_bFCIDNonZero(FCID_ICLV)) {
    nColumns = 4;
    nWidth = w + 4 * b.c + 19 + b.r;
  } else {
    nColumns = bZoom ? 3 : 2;
    nWidth = (b.c + 2) * nColumns + w + 11 + b.r;
  }
  b.right = x + 1 + nWidth;
  vFrame(b, nWidth, 57);
  S32 i = 0;
  if (nColumns == 4) {
    if (bZoom) {
      vBearingZoomColumn(b, i++, s32Zoom);
    } else {
      vColumn(b, i++, Bearing, FCID_ICBH);
    }
    vColumn(b, i++, Distance, FCID_ICBD);
  } else if (bZoom) {
    vZoomColumn(b, i++, s32Zoom);
  }
  vColumn(b, i++, Depth, FCID_ICDP, T_INFO_bFCIDNonZero(FCID_ICDP) != FALSE);
  vColumn(b, i++, Cursor, FCID_ICCD);
  for (S32 k = 0; k < nColumns - 1; ++k) vSeparator(b, k);
  const POINT p = {nColumnLeft(b, nColumns - 1) - 4 - w, b.y + 28 - nIconHeight(&Cursor_white_icon) / 2};
  G_ICON_vPut(pBitmap, &Cursor_white_icon, &p);
}

// A position line centred in the column, measured as the position format writes it.
void vPositionBox(const Bar& b, S32 left, S32 y, FOURCHARID id, DATA_TYPE eType) {
  float f = 0;
  BOOLEAN bValid = FALSE;
  U32 u32Format = F_DD_MM_MMM;
  H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr);
  H_DATABASE_bFetchU32(FCID_SIPF, &u32Format, &bValid, nullptr);
  char ac[NAV_POSITION_TEXT_BYTES] = {};
  U_NAV_vFormatPosition(eType, f, ac, static_cast<NAV_FORMAT_ENUM>(u32Format), b.nLang, IPS_SPACE);
  const FONT_DEF* f17 = T_INFO_pFont(17);
  const S32 nWidth = static_cast<S32>(G_STRING_u32GetWidth(f17, ac)) + 4;
  T_INFO_nDrawDigitsInfoBox(b.pBitmap, nWidth, 28, left + (b.c - nWidth) / 2, y, id, f17, f17, f17, DONT_FORCE,
                            IBS_NONE, INSTRUMENTATION_JUSTIFY_RIGHT, b.nLang);
}

void vChartCursorBar(BITMAP* pBitmap, S32 x, S32 y, U32 nLang) {
  const S32 w = nIconWidth(&Cursor_white_icon);
  Bar b{pBitmap, x, y + 1, (783 - x - w) / 3, (783 - x - w) % 3, 0, nLang};
  const S32 nWidth = w + 3 * b.c + 17 + b.r;
  b.right = x + 1 + nWidth;
  vFrame(b, nWidth, 58);
  vColumn(b, 0, Bearing, FCID_ICBH);
  vColumn(b, 1, Distance, FCID_ICBD);
  const S32 left = nColumnLeft(b, 2);
  vPositionBox(b, left, b.y + 28, FCID_ICND, D_POSITION_LON);
  vPositionBox(b, left, b.y, FCID_ICTD, D_POSITION_LAT);
  vSeparator(b, 0);
  vSeparator(b, 1);
  const POINT p = {left - 5 - w, b.y + 28 - nIconHeight(&Cursor_white_icon) / 2};
  G_ICON_vPut(pBitmap, &Cursor_white_icon, &p);
  T_INFO_vDrawCursor(pBitmap, nLang, TRUE);
}

}  // namespace

void T_INFO_vDrawCursor(BITMAP* pBitmap, U32, BOOLEAN) {
  S32 x = 0, y = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchS32(FCID_ICPX, &x, &bValid, nullptr) || !H_DATABASE_bFetchS32(FCID_ICPY, &y, &bValid, nullptr))
    return;
  const ICON* pIcon =
      T_N_HISTORY_bInFlankviewView() || T_N_HISTORY_bInPlumbviewView() ? &Cursor_white_icon : &Cursor_icon;
  const S32 w = nIconWidth(pIcon), h = nIconHeight(pIcon);
  const POINT p = {x - w / 2 + 1, y - h / 2};
  G_ICON_vPut(pBitmap, pIcon, &p);
  const LAYER_ID eView = U_VIEW_eCurrentView();
  if (U_VIEW_eCurrentSplit() != SPLIT_RIGHT_WINDOW) return;
  if (eView == 53) {
    const POINT q = {p.x, p.y - 240};
    G_ICON_vPut(pBitmap, pIcon, &q);
  } else if (eView == 40) {
    const POINT q = {p.x + static_cast<S32>(T_INFO_u32XOrigin()) / 2 - 400, p.y};
    G_ICON_vPut(pBitmap, pIcon, &q);
  }
}

void T_INFO_vDrawInfoLayer_ActiveCursor(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, S32 pt_x, S32) {
  if (!T_INFO_bFCIDNonZero(FCID_ICAC)) return;
  const LAYER_ID eLayer = psWindowSpec->currentLayer;
  const S32 nSide = psWindowSpec->drawWindowType;
  if (T_NAV_bIsMyBirdsEyeCursorView(eLayer, nSide)) return;
  S32 s32Alarm = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchS32(FCID_HACH, &s32Alarm, &bValid, nullptr);
  S32 y = 423 - s32Alarm;
  if (T_NAV_bIsMyInstrumentView(eLayer)) y -= 86;
  BOOLEAN bReadouts = TRUE;
  if (!H_DATABASE_bFetchBoolean(FCID_SIRO, &bReadouts, &bValid, nullptr)) bReadouts = TRUE;
  S32 x = pt_x + 2;
  if (T_INFO_eDataBoxOption() == DATA_BOXES_ON && !(!bReadouts && (eLayer == 24 || eLayer == 36))) x = pt_x + 161;
  const U32 nLang = nCurrentLanguage();
  if (T_N_HISTORY_bIsMyCursorView(eLayer, nSide)) {
    vSonarCursorBar(pBitmap, psWindowSpec, x, y, nLang);
  } else if (T_NAV_bIsMyChartCursorView(eLayer, nSide)) {
    vChartCursorBar(pBitmap, x, y, nLang);
  }
}
