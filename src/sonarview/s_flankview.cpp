// The flankview draw callback, run by the view task on its own thread. The side windows'
// history rings scroll vertically: ring column c is one ping, ring row r the distance r from
// the boat, so the copy turns the ring a quarter and the newest ping lands on the pane's top
// row. RES_S_INFO is held only for the snapshot of each window; each ring is then read under
// its own mutex, never both at once.
#include "sonarview/s_flankview.h"

#include <cstdio>
#include <initializer_list>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "sonar/s_fishid.h"
#include "sonarview/s_depthscale.h"
#include "sonarview/s_historycopy.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/s_totalupdate.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "util/u_wstring.h"

namespace {

constexpr U32 ENTRY_BLACK = 32;
constexpr U32 ENTRY_WHITE = 35;
constexpr U32 ENTRY_DIVIDER = 131;
constexpr U32 SIDE_LEFT = 1;
constexpr U32 SIDE_RIGHT = 2;
constexpr U32 SIDE_BOTH = 3;
constexpr S32 FULL_ROWS = 480;
constexpr S32 CURSOR_TOP = 424;              // the cursor stays below the top labels
constexpr S32 UPPER_PANE_CURSOR_DROP = 56;   // the same margin in the upper pane of layer 36
constexpr S32 CURSOR_LABEL_DROP = 59;        // side labels move below the cursor read-outs
constexpr S32 LABEL_BYTES = 256;

SPLIT_WINDOW_TYPE s_eHorizontalWindowSplit = NO_SPLIT_WINDOW;
SPLIT_WINDOW_TYPE s_eHorizontalWindowActive = NO_SPLIT_WINDOW;

COLOR s_color(U32 u32Entry) { return gCOLOR_pcolColorTable[u32Entry]; }

bool s_bAmong(LAYER_ID layer, std::initializer_list<LAYER_ID> list) {
  for (LAYER_ID l : list)
    if (l == layer) return true;
  return false;
}

void s_vVLine(BITMAP* pBitmap, U32 u32Entry, S32 x, S32 y0, S32 y1) {
  const POINT a = {x, y0}, b = {x, y1};
  G_LINE_vDraw(pBitmap, s_color(u32Entry), &a, &b);
}

// Where the pane lies and which windows and side setting it shows.
struct Pane {
  LAYER_ID layer;      // the current view
  bool bOwnRows;       // layers 36, 39, 40: the pane spans only its own rows
  bool bUpper36;       // upper pane of layer 36 (split 2)
  bool bLower36;       // lower pane of layer 36 (split 3)
  int nLeft;           // left window; the right one follows it
  FOURCHARID sideId;   // 'SSWV', 'SSWU' or 'SSWL'
  S32 L, R, C;         // left edge, right edge, centre
  S32 y0, H;           // bottom row and height of the picture
  S32 T;               // the top row of the picture (the newest ping)
  S32 top;             // the row the labels, lines and boat are measured down from
};

Pane s_Pane(const WINDOW_SPECIFICATION* pSpec) {
  const WINDOW_LOCATION& w = pSpec->drawWindow;
  Pane p{};
  p.layer = pSpec->currentLayer;
  p.bOwnRows = s_bAmong(p.layer, {SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY,
                                  FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY});
  const bool b36 = p.layer == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY;
  p.bUpper36 = b36 && pSpec->drawWindowType == SPLIT_LEFT_WINDOW;
  p.bLower36 = b36 && !p.bUpper36;
  p.nLeft = p.bUpper36 ? 5 : p.bLower36 ? 3 : 1;
  p.sideId = p.bUpper36 ? FCID_SSWU : p.bLower36 ? FCID_SSWL : FCID_SSWV;

  p.R = w.s32ClipRight;
  p.L = w.s32ClipLeft;
  const S32 xOrigin = static_cast<S32>(T_INFO_u32XOrigin());
  if (T_INFO_eDataBoxOption() == DATA_BOXES_ON && xOrigin > p.L) p.L = xOrigin;
  // Without the flankview read-outs the data boxes are overlays: the picture runs under them.
  if (!H_DATABASE_bFetchBooleanOr(FCID_SIRO, TRUE) &&
      s_bAmong(p.layer, {SONAR_SIDEVIEW, SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY})) {
    p.L = 0;
  }
  p.C = (p.L + p.R) / 2;
  p.y0 = p.bOwnRows ? w.s32ClipBottom : 0;
  p.H = p.bOwnRows ? w.s32ClipTop + 1 - p.y0 : FULL_ROWS;
  p.T = p.bOwnRows ? w.s32ClipTop : p.H - 1;
  p.top = p.bOwnRows ? w.s32ClipTop : p.H;
  return p;
}

// A side's window can be drawn when it is laid out as a vertically scrolling beam window.
bool s_bDrawable(const SONAR_WINDOW& w) {
  return w.ScreenHistory.pBmp != nullptr && w.bVerticalScroll && w.Beam != BEAM_NONE;
}

struct Snapshot {
  SONAR_WINDOW left, right;
  U32 S;  // side selection
  POST_PROCESS_MODE BottomView;
  UNIT_TYPE unitsDepth;
  BOOLEAN bFishID;
};

// Copies window n (call under RES_S_INFO) and, on a regular frame with the side shown, clears
// its total-update flag (the copy keeps it).
SONAR_WINDOW s_TakeWindow(int n, bool bShown, const WINDOW_SPECIFICATION* pSpec) {
  SONAR_WINDOW w = SonarViewInfo.Window[n];
  if (!pSpec->bExpedited && bShown) SonarViewInfo.Window[n].bTriggerTotalScreenUpdate = FALSE;
  return w;
}

void s_vTotalUpdate(const WINDOW_SPECIFICATION* pSpec, SONAR_WINDOW& w, bool bShown, const Pane& p,
                    POST_PROCESS_MODE eBottomView) {
  if (!pSpec->bExpedited && bShown && w.bTriggerTotalScreenUpdate && s_bDrawable(w)) {
    vTotalScreenUpdate(&w, w.u32HistoryHeight, static_cast<U32>(p.H), eBottomView, FALSE);
  }
}

// The sonar cursor's clip: the whole picture below the top labels, in the pane that holds it.
void s_vCursorClip(const WINDOW_SPECIFICATION* pSpec, const Pane& p) {
  S32 top = 0;
  if (p.layer == SONAR_SIDEVIEW) {
    top = CURSOR_TOP;
  } else if (s_bAmong(p.layer, {FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY, FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY})) {
    if (pSpec->activeWindow != SPLIT_LEFT_WINDOW) return;
    top = CURSOR_TOP;
  } else if (p.layer == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY) {
    if (pSpec->drawWindowType != pSpec->activeWindow) return;
    top = pSpec->drawWindow.s32ClipTop - (p.bUpper36 ? UPPER_PANE_CURSOR_DROP : 0);
  } else {
    return;
  }
  SonarHistoryState.CursorWindow = {p.L, top, p.R, pSpec->drawWindow.s32ClipBottom};
}

// The two corners of one half: the deep-old corner at the outer edge of the bottom row, the
// shallow-young corner next to the boat on the top row.
struct Corners {
  POINT deep, shallow;
};

Corners s_LeftCorners(const Pane& p, U32 S, bool bTerrain) {
  const S32 x = S == SIDE_LEFT ? p.R : p.C - 3 + (bTerrain ? 3 : 0);
  return {{p.L, p.y0}, {x, p.T}};
}

Corners s_RightCorners(const Pane& p, U32 S, bool bTerrain) {
  const S32 x = S == SIDE_RIGHT ? p.L : p.C + 2 - (bTerrain ? 2 : 0);
  return {{p.R, p.y0}, {x, p.T}};
}

// Copies window n's ring into the half: the oldest strip first, then the rest. The write
// position is read from the live window under the ring's mutex, so the newest column copied
// is the newest one written.
void s_vCopySide(BITMAP* pBitmap, int n, const SONAR_WINDOW& w, Corners c) {
  const SONAR_HISTORY& live = SonarViewInfo.Window[n].ScreenHistory;
  L_MUTEX_LockWait(w.ScreenHistory.Resource);
  const U16 u16Position = live.u16NextFreeColumn;
  vCopyHistoryToBitmapGeneric(pBitmap, w.ScreenHistory.pBmp, u16Position, TRUE, &c.deep, &c.shallow,
                              DRAW_HISTORY_ONLY_OLDEST_STRIP);
  vCopyHistoryToBitmapGeneric(pBitmap, w.ScreenHistory.pBmp, u16Position, TRUE, &c.deep, &c.shallow,
                              DRAW_HISTORY_EXCEPT_OLDEST_STRIP);
  L_MUTEX_Unlock(w.ScreenHistory.Resource);
}

void s_vFish(BITMAP* pBitmap, const SONAR_WINDOW& w, Corners c, UNIT_TYPE unitsDepth) {
  const BEAM_INFO* pBeam = S_SONARWINDOW_pBeamLinks(w.Beam);
  if (pBeam == nullptr) return;
  S_FISHID_vDrawVerticalFishHistory(&pBeam->FishHistory, pBitmap, &c.deep, &c.shallow, w.u32LowerSample, unitsDepth,
                                    TRUE);
}

// The centre divider between the halves: a black band with white and gray lines up to the
// boat.
void s_vDivider(BITMAP* pBitmap, const Pane& p) {
  const POINT a = {p.C - 2, p.y0};
  G_BOX_vDrawFilled(pBitmap, s_color(ENTRY_BLACK), &a, 4, static_cast<U32>(p.H));
  const S32 y1 = p.top - 1 - static_cast<S32>(G_ICON_u32GetHeight(&XTE_boat_icon));
  s_vVLine(pBitmap, ENTRY_WHITE, p.C - 2, p.y0, y1);
  s_vVLine(pBitmap, ENTRY_WHITE, p.C + 1, p.y0, y1);
  s_vVLine(pBitmap, ENTRY_DIVIDER, p.C - 1, p.y0, y1);
  s_vVLine(pBitmap, ENTRY_DIVIDER, p.C, p.y0, y1);
}

// A side label: the message, with the range before ("12 Left") or after ("Right 12") it.
void s_vSideText(char* pcOut, LANGUAGE_MESSAGE message, bool bWithRange, U32 u32Digits, bool bRangeFirst) {
  char acNumber[16];
  std::snprintf(acNumber, sizeof acNumber, bRangeFirst ? "%u " : " %u", u32Digits);
  const char* pcMessage = message[nCurrentLanguage()];
  constexpr U32 MESSAGE_BYTES = LABEL_BYTES - 40;
  if (bWithRange && bRangeFirst) {
    U_WSTRING_vAscii2Unicode(pcOut, acNumber, 0, FALSE);
    U_WSTRING_vw_strncat(pcOut, pcMessage, MESSAGE_BYTES, FALSE);
  } else {
    U_WSTRING_vw_strncpy(pcOut, pcMessage, MESSAGE_BYTES, FALSE);
    if (bWithRange) U_WSTRING_vAscii2UnicodeCat(pcOut, acNumber, 0);
  }
}

void s_vSideLabels(BITMAP* pBitmap, const Pane& p, const Snapshot& s, bool bLeft, bool bRight, bool bLines) {
  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(14);
  const S32 fh = static_cast<S32>(G_FONTS_u32GetHeight(pFont));
  const S32 A = static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont));
  const bool bCursor = H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE);
  S32 y = p.top + 2 + A - fh;
  if (bCursor && !p.bLower36) y -= CURSOR_LABEL_DROP;
  // Without the cursor the top row holds the range numbers: the labels go one row lower.
  if (!bCursor || p.bLower36) y -= fh + 3;
  const bool bWithRange = bCursor && !bLines && !p.bLower36;
  char acText[LABEL_BYTES];
  if (bLeft) {
    s_vSideText(acText, Left, bWithRange, s.left.u32LowerDigits, true);
    POINT a = {p.L + 4, y};
    G_STRING_vPut(pBitmap, s_color(ENTRY_WHITE), &a, pFont, acText);
  }
  if (bRight) {
    s_vSideText(acText, Right, bWithRange, s.right.u32LowerDigits, false);
    POINT a = {p.R - 2 - static_cast<S32>(G_STRING_u32GetWidth(pFont, acText)), y};
    G_STRING_vPut(pBitmap, s_color(ENTRY_WHITE), &a, pFont, acText);
  }
}

void s_vNumber(BITMAP* pBitmap, const FONT_DEF* pFont, U32 u32Value, S32 x, S32 y, int nAlign) {
  char acText[16];
  std::snprintf(acText, sizeof acText, "%u", u32Value);
  const S32 w = static_cast<S32>(S_DEPTHSCALE_u32TextWidth(pFont, acText));
  S_DEPTHSCALE_vPutText(pBitmap, nAlign == 0 ? x : nAlign > 0 ? x - w : x - w / 2, y, pFont, acText);
}

// The ranges along the top row and, with the range lines on, seven lines across the picture
// labelled with their distance from the boat.
void s_vRanges(BITMAP* pBitmap, const Pane& p, const Snapshot& s, bool bLeft, bool bRight, bool bLines,
               bool bTerrain) {
  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(14);
  const S32 y = p.top + 2 - static_cast<S32>(G_FONTS_u32GetHeight(pFont));
  const U32 uLeft = s.left.u32LowerDigits, uRight = s.right.u32LowerDigits;
  if (bLeft) s_vNumber(pBitmap, pFont, uLeft, p.L + 3, y, 0);
  if (bRight) s_vNumber(pBitmap, pFont, uRight, p.R - 1, y, 1);
  if (!bLines) return;
  const bool bBoth = bLeft && bRight;
  const S32 step = (p.R - p.L) / 8;
  for (U32 k = 1; k <= 7; ++k) {
    if (bBoth && k == 4) continue;
    const S32 x = p.L + 1 + static_cast<S32>(k) * step;
    s_vVLine(pBitmap, ENTRY_WHITE, x, p.y0, y);
    if (bTerrain) continue;
    U32 u32Value = 0;
    if (bBoth) u32Value = k < 4 ? uLeft * (4 - k) / 4 : uRight * (k - 4) / 4;
    else if (bLeft) u32Value = uLeft * (8 - k) / 8;
    else u32Value = uRight * k / 8;
    s_vNumber(pBitmap, pFont, u32Value, x, y, -1);
  }
}

void s_vBoat(BITMAP* pBitmap, const Pane& p, bool bLeft, bool bRight) {
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(&XTE_boat_icon));
  const S32 h = static_cast<S32>(G_ICON_u32GetHeight(&XTE_boat_icon));
  S32 x = p.C - w / 2;
  if (bLeft && !bRight) x = p.R - 1 - w / 2;
  if (bRight && !bLeft) x = p.L + 2 - w / 2;
  const POINT a = {x, p.top - h};
  G_ICON_vPut(pBitmap, &XTE_boat_icon, &a);
}

}  // namespace

SPLIT_WINDOW_TYPE S_FLANKVIEW_eHorizontalWindowSplit(void) { return s_eHorizontalWindowSplit; }
SPLIT_WINDOW_TYPE S_FLANKVIEW_eHorizontalWindowActive(void) { return s_eHorizontalWindowActive; }

void T_N_HISTORY_vDrawVerticalScrollView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const Pane p = s_Pane(psWindowSpec);
  if (p.layer == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY) {
    // The terrain clamp of the turned copy reads the side setting of the pane being drawn.
    s_eHorizontalWindowSplit = psWindowSpec->drawWindowType;
    s_eHorizontalWindowActive = psWindowSpec->activeWindow;
    S_HISTORYCOPY_vSetHorizontalWindowSplit(static_cast<U32>(psWindowSpec->drawWindowType));
  }

  Snapshot s{};
  L_MUTEX_LockWait(RES_S_INFO);
  vVerifyAndUpdateWindowSettings(p.layer);
  s.BottomView = SonarViewInfo.BottomView;
  s.unitsDepth = SonarViewInfo.unitsDepth;
  s.bFishID = SonarViewInfo.bFishID;
  s.S = S_SONARWINDOW_u32SideBeamView(p.sideId);
  const bool bLeft = s.S == SIDE_LEFT || s.S == SIDE_BOTH;
  const bool bRight = s.S == SIDE_RIGHT || s.S == SIDE_BOTH;
  s.left = s_TakeWindow(p.nLeft, bLeft, psWindowSpec);
  L_MUTEX_Unlock(RES_S_INFO);
  s_vTotalUpdate(psWindowSpec, s.left, bLeft, p, s.BottomView);

  L_MUTEX_LockWait(RES_S_INFO);
  s.right = s_TakeWindow(p.nLeft + 1, bRight, psWindowSpec);
  L_MUTEX_Unlock(RES_S_INFO);
  s_vTotalUpdate(psWindowSpec, s.right, bRight, p, s.BottomView);

  s_vCursorClip(psWindowSpec, p);
  if ((bLeft && !s_bDrawable(s.left)) || (bRight && !s_bDrawable(s.right)) || p.R <= p.L || p.H <= 0) {
    S_SONAR2DVIEWS_vBlankPane(pBitmap, psWindowSpec);
    return;
  }

  const bool bTerrain = SonarHistoryState.bTerrainMode != FALSE;
  const bool bLines = H_DATABASE_bFetchBooleanOr(FCID_SSVL, FALSE);
  const Corners left = s_LeftCorners(p, s.S, bTerrain);
  const Corners right = s_RightCorners(p, s.S, bTerrain);
  if (bLeft) s_vCopySide(pBitmap, p.nLeft, s.left, left);
  if (bRight) s_vCopySide(pBitmap, p.nLeft + 1, s.right, right);
  if (s.bFishID) {
    if (bLeft) s_vFish(pBitmap, s.left, left, s.unitsDepth);
    if (bRight) s_vFish(pBitmap, s.right, right, s.unitsDepth);
  }
  if (bLeft && bRight && !bTerrain) s_vDivider(pBitmap, p);
  s_vSideLabels(pBitmap, p, s, bLeft, bRight, bLines);
  s_vRanges(pBitmap, p, s, bLeft, bRight, bLines, bTerrain);
  s_vBoat(pBitmap, p, bLeft, bRight);
  T_N_HISTORY_vDrawImagingFreqency(pBitmap, static_cast<U32>(p.L), static_cast<U32>(psWindowSpec->drawWindow.s32ClipBottom),
                                   static_cast<U32>(psWindowSpec->drawWindow.s32ClipRight), SONAR_SOURCE_FV);
}
