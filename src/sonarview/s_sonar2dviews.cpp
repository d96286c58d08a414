// Draw callbacks of the 2-D sonar views, run by the view task on its own thread. Each one
// holds RES_S_INFO only for the snapshot of the windows and settings (after the view check
// has laid the windows out for the pane's layer), then copies the newest history columns
// into the frame and draws the scale, lines, LPW column and labels from the copy.
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_totalupdate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "sonar/s_transducer.h"
#include "sonar/t_n_accumulator.h"
#include "sonarview/s_depthscale.h"
#include "sonarview/s_historycopy.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_lpwcolumn.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "util/u_wstring.h"


namespace {

constexpr U32 ENTRY_BLACK = 32;
constexpr U32 ENTRY_WHITE = 35;
constexpr U32 ENTRY_DIVIDER = 131;
// The pictures' height and the size of s_au8Lpw. The literals 478, 479 and 480 used below rest on
// the same height, so changing this value alone would leave labels, brackets and dividers where
// they are.
constexpr U32 ROWS = 480;

// The LPW values of the column being drawn (view task only).
U8 s_au8Lpw[ROWS];

COLOR s_color(U32 u32Entry) { return gCOLOR_pcolColorTable[u32Entry]; }

// A failed fetch counts as ice mode off.
bool s_bIceMode() {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(FCID_SICE, &b, nullptr, nullptr) && b;
}

// The LPW pixel width: the style value times its multiplier, truncated.
U32 s_u32LpwWidth(U32 u32Style, float fMultiplier) {
  // For example 66 * 0.75 = 49.5 gives 49 pixels. A zero, negative or NaN product gives 0, which
  // the callers take as "no LPW column"; converting a negative float to U32 would be undefined.
  const float f = static_cast<float>(u32Style) * fMultiplier;
  return f > 0.0f ? static_cast<U32>(f) : 0;
}

// The gain adjustment of a beam's gray-scale mapping.
S8 s_s8Gain(BEAM beam) {
  const BEAM_INFO* p = S_SONARWINDOW_pBeamLinks(beam);
  return p != nullptr ? p->s8Gain : 0;
}

void s_vVLine(BITMAP* pBitmap, COLOR color, S32 x, S32 y0, S32 y1) {
  const POINT a = {x, y0}, b = {x, y1};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

// Sizes of zero or less are dropped before the casts, where a negative one would turn into a huge
// unsigned width or height. The zoom box and the bottom bracket rely on this when their bands get
// thin or leave the screen.
void s_vBox(BITMAP* pBitmap, COLOR color, S32 x, S32 y, S32 w, S32 h, bool bFilled) {
  if (w <= 0 || h <= 0) return;
  const POINT a = {x, y};
  if (bFilled) G_BOX_vDrawFilled(pBitmap, color, &a, static_cast<U32>(w), static_cast<U32>(h));
  else G_BOX_vDraw(pBitmap, color, &a, static_cast<U32>(w), static_cast<U32>(h));
}

// A pane with nothing to draw yet (no beam, no history bitmap, no range) is blanked.
void s_vBlankPane(BITMAP* pBitmap, const WINDOW_SPECIFICATION* pSpec) { S_SONAR2DVIEWS_vBlankPane(pBitmap, pSpec); }

// The snapshot every callback takes under RES_S_INFO.
struct Snapshot {
  // Copies, so that drawing can go on after the lock is released. w[1] is filled only when
  // s_bSnapshot gets a non-negative n1; the full-screen and split callbacks pass -1 and must not
  // read it.
  SONAR_WINDOW w[2];
  BEAM LPWBeam;
  U32 u32LPWWidth;
  U32 u32DepthLines;
  U32 u32ZoomLevel;
  POST_PROCESS_MODE BottomView;
  UNIT_TYPE unitsDepth;
  BOOLEAN bFishID;
  BOOLEAN bColorIntensityBar;
  BOOLEAN bBottomLockZoom;
};

// Frame steps 1 to 6: view check with the layer, copies of windows n0 (and n1 when not
// negative); FALSE (nothing to draw) when a needed history bitmap is missing. A regular
// (not expedited) frame clears the shared windows' total-update flags; the copies keep them.
bool s_bSnapshot(LAYER_ID layer, const WINDOW_SPECIFICATION* pSpec, int n0, int n1, Snapshot* pSnap) {
  L_MUTEX_LockWait(RES_S_INFO);
  // Must come before the copies: it settles the shared windows for this layer, and copies taken
  // earlier would hold the previous layout.
  vVerifyAndUpdateWindowSettings(layer);
  SONAR_VIEW_INFO& info = SonarViewInfo;
  pSnap->w[0] = info.Window[n0];
  if (n1 >= 0) pSnap->w[1] = info.Window[n1];
  // This exit comes before the flags are cleared, so a pending total update survives until a frame
  // that has its bitmaps.
  if (pSnap->w[0].ScreenHistory.pBmp == nullptr || (n1 >= 0 && pSnap->w[1].ScreenHistory.pBmp == nullptr)) {
    L_MUTEX_Unlock(RES_S_INFO);
    return false;
  }
  pSnap->LPWBeam = info.LPWBeam;
  pSnap->u32LPWWidth = info.u32LPWWidth;
  pSnap->u32DepthLines = info.u32DepthLines;
  pSnap->u32ZoomLevel = info.u32ZoomLevel;
  pSnap->BottomView = info.BottomView;
  pSnap->unitsDepth = info.unitsDepth;
  pSnap->bFishID = info.bFishID;
  pSnap->bColorIntensityBar = info.bColorIntensityBar;
  pSnap->bBottomLockZoom = info.bBottomLockZoom;
  // Cleared under the same lock as the copy. If the flag were cleared after the rebuild instead, a
  // request raised while this frame was being drawn would be lost.
  if (!pSpec->bExpedited) {
    info.Window[n0].bTriggerTotalScreenUpdate = FALSE;
    if (n1 >= 0) info.Window[n1].bTriggerTotalScreenUpdate = FALSE;
  }
  L_MUTEX_Unlock(RES_S_INFO);
  return true;
}

// Frame step 8: rebuild the window's history from the stored columns when it was flagged.
void s_vTotalUpdate(const WINDOW_SPECIFICATION* pSpec, SONAR_WINDOW& w, U32 u32Columns,
                    POST_PROCESS_MODE eBottomView, BOOLEAN bBottomLock) {
  // Tests the flag in the frame's copy, since the shared one is already cleared. An expedited
  // frame skips the rebuild and has left the shared flag set, so the next regular frame does it.
  // Callers run this before they copy the history into the frame, or the frame would show the old
  // columns.
  if (!pSpec->bExpedited && w.bTriggerTotalScreenUpdate && u32Columns > 0) {
    vTotalScreenUpdate(&w, ROWS, u32Columns, eBottomView, bBottomLock);
  }
}

void s_vFrequencyLabel(BITMAP* pBitmap, const WINDOW_SPECIFICATION* pSpec) {
  T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(), static_cast<U32>(pSpec->drawWindow.s32ClipBottom),
                                   S_DEPTHSCALE_u32ScaleBoxLeft(), 0);
}

// The three divider lines between a zoom LPW column and what lies right of it.
void s_vDivider(BITMAP* pBitmap, S32 x) {
  // Takes columns x to x + 2, so callers must keep three columns for it.
  s_vVLine(pBitmap, s_color(ENTRY_WHITE), x, 0, 480);
  s_vVLine(pBitmap, s_color(ENTRY_BLACK), x + 1, 0, 480);
  s_vVLine(pBitmap, s_color(ENTRY_WHITE), x + 2, 0, 480);
}

// A text label over the picture: box (width + 5) x (font height - ascender + 4) at (x, y),
// the text at (textX, y + 3).
void s_vTopLabel(BITMAP* pBitmap, const FONT_DEF* pFont, const char* pcText, S32 x, S32 textX, S32 y) {
  const S32 A = static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont));
  const S32 h = static_cast<S32>(G_FONTS_u32GetHeight(pFont)) - A + 4;
  S_DEPTHSCALE_vDrawLabelBox(pBitmap, x, y, G_STRING_u32GetWidth(pFont, pcText) + 5, static_cast<U32>(h));
  POINT a = {textX, y + 3};
  G_STRING_vPut(pBitmap, s_color(ENTRY_WHITE), &a, pFont, pcText);
}

// The label position of the zoom view's top-left label, clear of the readout column.
void s_vZoomLabel(BITMAP* pBitmap, const FONT_DEF* pFont, const char* pcText) {
  const S32 A = static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont));
  const S32 y = 478 - (static_cast<S32>(G_FONTS_u32GetHeight(pFont)) - A);
  S32 x = 0;
  // The label moves right of the data boxes that reach into its rows; the lower limit of 0 keeps
  // it on the screen when the box width is under 3.
  if (T_INFO_eDataBoxOption() == DATA_BOXES_ON) x = std::max(0, T_INFO_nBoxWidth_SonarView(y, 479) - 3);
  s_vTopLabel(pBitmap, pFont, pcText, x, x + 5, y);
}

// The full-screen body shared by layers 21, 63 and the right pane of 60.
void s_vFullScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION* pSpec) {
  // With no beam selected the pane is blanked without a snapshot, so the shared windows keep their
  // total-update flags for the first frame that has a beam.
  if (S_SONARWINDOW_u8BeamSelect() == BEAM_NONE) {
    L_MUTEX_LockWait(RES_S_INFO);
    L_MUTEX_Unlock(RES_S_INFO);
    s_vBlankPane(pBitmap, pSpec);
    return;
  }
  const LAYER_ID layer = pSpec->currentLayer;
  Snapshot s;
  if (!s_bSnapshot(layer, pSpec, 0, -1, &s)) return s_vBlankPane(pBitmap, pSpec);
  // The stored LPW width doubles as the style: here it is scaled to pixels, and further down it is
  // passed on unscaled to pick the drawing routine.
  const S32 w = static_cast<S32>(s_u32LpwWidth(s.u32LPWWidth, H_DATABASE_fFetchOr(FCID_SSRT, 1.0f)));
  const bool bFlasherPane = layer == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY;
  const bool bBar = s.bColorIntensityBar && (layer == SONAR_VIEW_PRIORITY || layer == SONAR_ICE_VIEW_PRIORITY);
  if (bBar) T_N_HISTORY_vDrawColorIntensityBar(pBitmap, POINT{769, 480}, 30, 15, ROWS);
  // X is the number of columns left of the bar. The swatches start at 769 and the bar's three
  // lines take 766 to 768, so the picture may use 0 to 765; without the bar all 800 columns are
  // free.
  const S32 X = bBar ? 766 : 800;
  S32 width = 0, left = 0, right = 0;
  SonarHistoryState.CursorWindow = pSpec->drawWindow;
  if (bFlasherPane) {
    const S32 clipLeft = pSpec->drawWindow.s32ClipLeft;
    // The pane starts at clipLeft instead of 0. With clipLeft 400 and w 66, width is 328 and right
    // is 730; the LPW column starts at 734, which leaves 731 to 733 between them.
    width = (w != 0 ? 794 - w : 797) - clipLeft;
    left = clipLeft;
    right = clipLeft + width + 2;
    SonarHistoryState.CursorWindow.s32ClipRight = clipLeft + width - 1;
  } else {
    // With the bar shown and w 66, X is 766 and width 697: history in 0 to 696, a gap of three
    // columns, then the LPW column in 700 to 765.
    width = w != 0 ? X - 3 - w : X;
    right = width - 1;
    SonarHistoryState.CursorWindow.s32ClipRight = right;
  }
  // A wide LPW column can leave no room for history. The edges are cast to unsigned below, so a
  // negative one must not get through.
  if (width > 0 && right >= left) {
    s_vTotalUpdate(pSpec, s.w[0], static_cast<U32>(width), s.BottomView, FALSE);
    vDrawSonarWindow(pBitmap, &s.w[0], static_cast<U32>(left), static_cast<U32>(right), ROWS, s.unitsDepth,
                     s.u32DepthLines, s.bFishID, TRUE);
  }
  // Uses the upper sample and sample count of the history window, so that an echo lies on the same
  // row in both. Beams from BEAM_BLENDED_DOWN on get no LPW column, though its width stays
  // reserved.
  if (w != 0 && s.LPWBeam < BEAM_BLENDED_DOWN) {
    S_SONAR2DVIEWS_vDrawLpwColumn(pBitmap, s.LPWBeam, s.w[0].u32UpperSample,
                                  s.w[0].u32LowerSample - s.w[0].u32UpperSample, static_cast<U32>(X - w),
                                  static_cast<U32>(w), s.u32LPWWidth);
  }
  if (!bFlasherPane) s_vFrequencyLabel(pBitmap, pSpec);
}

// The zoom view's geometry for a layer.
struct ZoomGeometry {
  bool bFlasher;  // layer 61: the zoom window alone in the right pane
  // U is the stored width of the unzoomed window, w the LPW column's width in pixels, and Z the
  // columns at the right of the screen that lie beyond the zoom window and its divider. U and Z
  // are 0 for layer 61.
  S32 U, w, Z;
};

// The unzoomed window's band box (not bottom-locked): where the zoom's range lies on it.
void s_vZoomBox(BITMAP* pBitmap, const Snapshot& s, const ZoomGeometry& g) {
  const S32 mu = static_cast<S32>(s.w[0].u32UpperDigits), ml = static_cast<S32>(s.w[0].u32LowerDigits);
  const S32 zu = static_cast<S32>(s.w[1].u32UpperDigits), zl = static_cast<S32>(s.w[1].u32LowerDigits);
  // Equal digits would divide by zero below, and a zoom that starts at or below the window's lower
  // limit has no band to show.
  if (ml == mu || zu >= ml) return;
  // Rows count up from the bottom, so y comes from the zoom's lower limit. With the window at 0 to
  // 40 and the zoom at 10 to 20, H is 10 * 480 / 40 = 120 and y is 20 * 480 / 40 = 240.
  S32 H = (zl - zu) * 480 / (ml - mu);
  S32 y = (ml - zl) * 480 / (ml - mu);
  // The zoom reaches below the window: the part under row 0 is cut from the height. A zoom of 30
  // to 50 on a window of 0 to 40 gives H 240 and y -120, which become 120 and 0.
  if (y < 0) {
    H = std::max(0, H + y);
    y = 0;
  }
  const S32 x = 799 - g.Z;
  // With U 320 and w 66 the box starts at column 416 and is 316 wide, so it ends at 731, short of
  // the LPW column at 734. With w 0 it runs from 479 to 799.
  const S32 W = g.w != 0 ? g.U - 4 : g.U + 1;
  const U32 entries[4] = {ENTRY_WHITE, ENTRY_BLACK, ENTRY_BLACK, ENTRY_WHITE};
  // Four nested outlines, each one pixel further in, make a frame four pixels thick. In a thin
  // band the inner ones reach zero size or less and s_vBox leaves them out.
  for (S32 i = 0; i < 4; ++i) s_vBox(pBitmap, s_color(entries[i]), x + i, y + i, W - 2 * i, H - 2 * i, false);
}

// A tick of the bottom bracket: a 14 x 4 box in white with a 12 x 2 box in entry 131 inside.
void s_vTick(BITMAP* pBitmap, S32 x, S32 y) {
  s_vBox(pBitmap, s_color(ENTRY_WHITE), x, y, 14, 4, true);
  s_vBox(pBitmap, s_color(ENTRY_DIVIDER), x + 1, y + 1, 12, 2, true);
}

// The bottom bracket (bottom-locked): the band the zoom follows, relative to the newest
// smoothed bottom D of the zoom's beam, on the unzoomed window.
void s_vBottomBracket(BITMAP* pBitmap, const Snapshot& s, const ZoomGeometry& g, S32 D) {
  const S32 span = static_cast<S32>(s.w[0].u32LowerSample) - static_cast<S32>(s.w[0].u32UpperSample);
  // Every row below is scaled by this span, so an empty or reversed range has to stop here.
  if (span <= 0) return;
  const S32 ml = static_cast<S32>(s.w[0].u32LowerSample);
  const S32 zu = static_cast<S32>(s.w[1].u32UpperSample), zl = static_cast<S32>(s.w[1].u32LowerSample);
  // While locked, the zoom's upper sample is a height above the bottom and its lower sample a
  // distance below it. With the window at 0 to 960, D 600, zu 200 and zl 40, the bottom lies on
  // row 180, the band's lower end on 160 and its upper end on 280.
  const S32 y0 = (ml - D) * 480 / span;
  const S32 yLow = (ml - D - zl) * 480 / span;
  const S32 yTop = y0 + zu * 480 / span;
  // An end of the band at or past the screen's edge gets no tick, so the bar simply runs out of
  // the picture there.
  if (yLow > 2) s_vTick(pBitmap, 786 - g.w, yLow - 3);
  if (yTop < 479) s_vTick(pBitmap, 786 - g.w, yTop);
  const S32 y1 = std::max(yLow, 0);
  // The bar is cut to the screen at both ends. A band wholly above or below the picture gives a
  // height of zero or less, which s_vBox drops.
  s_vBox(pBitmap, s_color(ENTRY_WHITE), 794 - g.w, y1, 5, std::min(yTop + 1, 479) - y1, true);
  s_vBox(pBitmap, s_color(ENTRY_DIVIDER), 795 - g.w, y1 + 1, 3, std::min(yTop, 479) - y1 - 1, true);
  // The lower limit keeps the label's box on the screen: it starts 1 + (19 - A) / 2 rows under the
  // bottom line, which is 10 rows when A is 0.
  if (y0 >= 10 && y0 <= 478) {
    const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(14);
    const S32 A = static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont));
    const S32 tw = static_cast<S32>(S_DEPTHSCALE_u32TextWidth(pFont, "0"));
    const S32 x = 790 - g.w - tw, y = y0 - 1 - (19 - A) / 2;
    S_DEPTHSCALE_vDrawLabelBox(pBitmap, x, y, static_cast<U32>(tw + 5), static_cast<U32>(23 - A));
    S_DEPTHSCALE_vPutText(pBitmap, x + 3, y + 3, pFont, "0");
  }
}

// The zoom window's scale while bottom-locked: a divider at S, the height above the bottom
// at the top and "0" at the bottom line.
void s_vBottomZoomDepthScale(BITMAP* pBitmap, const Snapshot& s, const ZoomGeometry& g, S32 S, S32 clipLeft) {
  s_vVLine(pBitmap, s_color(ENTRY_WHITE), S, 0, 479);
  s_vVLine(pBitmap, s_color(ENTRY_DIVIDER), S - 1, 0, 479);
  s_vVLine(pBitmap, s_color(ENTRY_WHITE), S - 2, 0, 479);
  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(21);
  const S32 A = static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont));
  char acTop[16];
  std::snprintf(acTop, sizeof acTop, "%u", s.w[1].u32UpperDigits);
  const S32 zu = static_cast<S32>(s.w[1].u32UpperSample), zl = static_cast<S32>(s.w[1].u32LowerSample);
  // The locked zoom covers zu samples above the bottom and zl below it, so the bottom line has a
  // fixed row whatever the depth: zu 200 and zl 40 give 40 * 480 / 240 = 80. An empty range falls
  // back to row 0 instead of dividing by zero.
  const S32 yB = zl + zu > 0 ? zl * 480 / (zl + zu) : 0;
  struct Label { const char* pc; S32 y; } labels[2] = {{acTop, 478 - (28 - A)}, {"0", yB - (30 - A) / 2}};
  for (const Label& l : labels) {
    const S32 tw = static_cast<S32>(S_DEPTHSCALE_u32TextWidth(pFont, l.pc));
    // Right-aligned beside the divider: the box is tw + 5 wide and ends at S - 3, next to the
    // divider's first line at S - 2. Layer 61 puts its labels at the pane's left edge instead.
    const S32 x = g.bFlasher ? clipLeft : S - 7 - tw;
    S_DEPTHSCALE_vDrawLabelBox(pBitmap, x, l.y, static_cast<U32>(tw + 5), static_cast<U32>(32 - A));
    S_DEPTHSCALE_vPutText(pBitmap, x + 3, l.y + 3, pFont, l.pc);
  }
  if (!g.bFlasher) {
    char acText[64];
    U_WSTRING_vw_strncpy(acText, Bottom_Lock[nCurrentLanguage()], sizeof acText - 2, FALSE);
    s_vZoomLabel(pBitmap, S_DEPTHSCALE_pBoldFont(17), acText);
  }
}

// Indexed by the stored zoom level, which s_vZoom limits to 5; that limit has to follow when
// entries are added or removed.
const LANGUAGE_MESSAGE ZoomLevelList[] = {Zoom_2x, Zoom_4x, Zoom_6x, Zoom_8x, Zoom_10x, Zoom_12x};

void s_vZoom(BITMAP* pBitmap, WINDOW_SPECIFICATION* pSpec) {
  const LAYER_ID layer = pSpec->currentLayer;
  Snapshot s;
  if (!s_bSnapshot(layer, pSpec, 0, 1, &s)) return s_vBlankPane(pBitmap, pSpec);
  ZoomGeometry g{};
  g.bFlasher = layer == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY;
  g.U = g.bFlasher ? 0 : static_cast<S32>(H_DATABASE_u32FetchOr(FCID_SSZW, 320));
  // The multiplier defaults to 0 here, so without a stored value there is no LPW column, unlike
  // the full-screen and split views, whose default is 1.
  g.w =
      g.bFlasher
          ? static_cast<S32>(s_u32LpwWidth(H_DATABASE_u32FetchOr(FCID_SFRW, 66), H_DATABASE_fFetchOr(FCID_SFRT, 0.0f)))
          : static_cast<S32>(s_u32LpwWidth(H_DATABASE_u32FetchOr(FCID_SZRW, 66), H_DATABASE_fFetchOr(FCID_SZRT, 0.0f)));
  const U32 u32Style = g.bFlasher ? H_DATABASE_u32FetchOr(FCID_SFRW, 66) : H_DATABASE_u32FetchOr(FCID_SZRW, 66);
  // With U 320 and w 66, Z is 383: zoom picture in 0 to 347, its LPW column from 349, divider at
  // 414 to 416, unzoomed picture in 417 to 733 and its LPW column from 734. Every horizontal
  // position below follows from Z and w, so a change here moves them all.
  g.Z = g.bFlasher ? 0 : (g.w != 0 ? g.U + g.w - 3 : g.U);
  const S32 clipLeft = pSpec->drawWindow.s32ClipLeft, clipRight = pSpec->drawWindow.s32ClipRight;
  SonarHistoryState.CursorWindow = pSpec->drawWindow;
  SonarHistoryState.CursorWindow.s32ClipRight = 800 - g.w;

  SONAR_WINDOW& w0 = s.w[0];
  SONAR_WINDOW& w1 = s.w[1];
  // Depths cannot be mapped to rows without a range, and a locked zoom with no height above the
  // bottom has nothing to show there. The test on w0 also applies to layer 61, although that layer
  // draws just the zoom window.
  if (w0.u32UpperDigits == w0.u32LowerDigits || w0.u32UpperSample == w0.u32LowerSample ||
      (s.bBottomLockZoom && w1.u32UpperSample == 0)) {
    s_vBlankPane(pBitmap, pSpec);
    return;
  }
  // The bottom that a locked zoom follows: the smoothed bottom of the zoom's beam (beam 1 for
  // the blended pair).
  const BEAM bottomBeam = w1.Beam == BEAM_BLENDED_DOWN ? BEAM_HIGH_FREQUENCY : w1.Beam;
  // Read once per frame, so the bracket and the zoom's LPW column agree on the bottom even if it
  // moves while the frame is drawn.
  const S32 D = static_cast<S32>(T_N_PROCESS_u32GetSmoothedDepthInSamples(bottomBeam));

  if (!g.bFlasher && g.U != 0) s_vTotalUpdate(pSpec, w0, static_cast<U32>(g.U), s.BottomView, FALSE);
  // The bottom lock is passed for the zoom window alone; the unzoomed window is rebuilt with plain
  // depths.
  if (797 - g.Z > 0) s_vTotalUpdate(pSpec, w1, static_cast<U32>(797 - g.Z), s.BottomView, s.bBottomLockZoom);

  S32 zoomRight = 0;
  if (!g.bFlasher) {
    // Skips an unzoomed window too narrow to hold a column. Its depth lines argument is 0 because
    // in this view the lines belong to the zoom picture and are drawn further down.
    if (g.U > 0 && 799 - g.w >= 800 - g.Z) {
      vDrawSonarWindow(pBitmap, &s.w[0], static_cast<U32>(800 - g.Z), static_cast<U32>(799 - g.w), ROWS, s.unitsDepth,
                       0, s.bFishID, FALSE);
    }
    zoomRight = 796 - g.Z - g.w;
    // The zoom picture is copied without vDrawSonarWindow; its fish, scale and depth lines follow
    // as separate steps, since they differ for a locked zoom and for layer 61. The test keeps an
    // empty range from being copied.
    if (zoomRight >= 0) {
      vCopyHistoryToBitmap(pBitmap, &s.w[1].ScreenHistory, static_cast<U32>(zoomRight + 1), static_cast<U32>(zoomRight));
    }
  } else {
    zoomRight = clipRight - g.w;
    if (zoomRight >= clipLeft) {
      vCopyHistoryToBitmap(pBitmap, &s.w[1].ScreenHistory, static_cast<U32>(zoomRight - clipLeft + 1),
                           static_cast<U32>(zoomRight));
    }
  }

  // The samples of a locked zoom are distances from the bottom, not depths, so no fish are placed
  // on it.
  if (s.bFishID && !s.bBottomLockZoom) {
    const S32 fishLeft = g.bFlasher ? clipLeft : 0;
    const S32 fishRight = g.bFlasher ? clipRight - 3 - g.w : 796 - g.Z;
    if (fishRight > fishLeft) {
      S_HISTORYCOPY_vDrawFish(pBitmap, &s.w[1], static_cast<U32>(fishLeft), static_cast<U32>(fishRight), ROWS,
                              s.unitsDepth);
    }
  }
  if (s.bBottomLockZoom) {
    if (!g.bFlasher) s_vBottomBracket(pBitmap, s, g, D);
  } else if (!g.bFlasher) {
    s_vZoomBox(pBitmap, s, g);
  }
  if (!g.bFlasher) {
    vDrawDepthScale(pBitmap, static_cast<U32>(clipLeft), static_cast<U32>(799 - g.w), w0.u32UpperDigits,
                    w0.u32LowerDigits, ROWS, 0, w0.bManualDepthRange, FALSE, FALSE);
  }
  // The column where the zoom's scale ends, just left of its LPW column or divider. With U 320 and
  // w 66 it is 349, without an LPW column 479; for layer 61 it is 732 or 799.
  const S32 S = g.bFlasher ? (g.w != 0 ? 799 - (g.w + 1) : 799) : (g.w != 0 ? 799 - g.Z - (g.w + 1) : 799 - g.Z);
  // A level past the end of ZoomLevelList shows the last entry.
  const U32 level = std::min<U32>(s.u32ZoomLevel, 5);
  if (!s.bBottomLockZoom) {
    vDrawDepthScale(pBitmap, static_cast<U32>(clipLeft), static_cast<U32>(std::max(S, 0)), w1.u32UpperDigits,
                    w1.u32LowerDigits, ROWS, 0, FALSE, FALSE, g.bFlasher ? TRUE : FALSE);
    char acText[64];
    U_WSTRING_vw_strncpy(acText, ZoomLevelList[level][nCurrentLanguage()], sizeof acText - 2, FALSE);
    if (g.bFlasher) {
      // The zoom factor beside the scale on the left.
      const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(17);
      const S32 x = static_cast<S32>(S_DEPTHSCALE_u32Flasher2DZoomIconX()) + 10;
      const S32 y = 478 - (static_cast<S32>(G_FONTS_u32GetHeight(pFont)) -
                           static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont)));
      s_vTopLabel(pBitmap, pFont, acText, x, x + 3, y);
    } else {
      s_vZoomLabel(pBitmap, S_DEPTHSCALE_pBoldFont(21), acText);
    }
  } else {
    s_vBottomZoomDepthScale(pBitmap, s, g, S, clipLeft);
  }
  if (g.bFlasher) {
    vDrawDepthLines(pBitmap, s.u32DepthLines, static_cast<U32>(clipLeft), static_cast<U32>(799 - g.w), ROWS, 0,
                    w1.u32UpperDigits, w1.u32LowerDigits, TRUE);
  } else {
    const S32 linesRight = g.w != 0 ? 796 - g.Z - (g.w + 1) : 796 - g.Z;
    if (linesRight > 0) {
      vDrawDepthLines(pBitmap, s.u32DepthLines, 0, static_cast<U32>(linesRight), ROWS, 0, w1.u32UpperDigits,
                      w1.u32LowerDigits, FALSE);
    }
  }
  if (g.w != 0 && s.LPWBeam < BEAM_BLENDED_DOWN) {
    // The side-by-side view has two LPW columns: this one follows the unzoomed window's range, the
    // one below the zoom's.
    if (!g.bFlasher && g.U != 0) {
      S_SONAR2DVIEWS_vDrawLpwColumn(pBitmap, s.LPWBeam, w0.u32UpperSample, w0.u32LowerSample - w0.u32UpperSample,
                                    static_cast<U32>(800 - g.w), static_cast<U32>(g.w), u32Style);
    }
    U32 zoomUpper = w1.u32UpperSample, zoomCount = w1.u32LowerSample - w1.u32UpperSample;
    if (s.bBottomLockZoom) {
      // Turns the locked range back into real samples: D 600, zu 200 and zl 40 give 400 and a
      // count of 240, so 400 to 640. When the bottom is shallower than the zoom's height above it,
      // the start is held at 0, as the unsigned subtraction would wrap.
      zoomUpper = static_cast<S32>(w1.u32UpperSample) > D ? 0 : static_cast<U32>(D) - w1.u32UpperSample;
      zoomCount = w1.u32UpperSample + w1.u32LowerSample;
    }
    S_SONAR2DVIEWS_vDrawLpwColumn(pBitmap, s.LPWBeam, zoomUpper, zoomCount, static_cast<U32>(798 - g.Z - g.w),
                                  static_cast<U32>(g.w), u32Style);
    // Drawn after the LPW column because they share a column: with U 320 and w 66 the LPW column
    // ends at 414, where the divider's first white line goes.
    s_vDivider(pBitmap, 797 - g.Z);
  }
  if (!g.bFlasher) s_vFrequencyLabel(pBitmap, pSpec);
}

}  // namespace

void S_SONAR2DVIEWS_vDrawLpwColumn(BITMAP* pBitmap, BEAM beam, U32 u32UpperSample, U32 u32SampleCount, U32 u32X,
                                   U32 u32Width, U32 u32Style) {
  U8* pBuffer = s_au8Lpw;
  // The buffer is shared by every LPW column, so it is cleared first; rows the fetch does not
  // write then read 0 and not the previous column's values.
  std::memset(pBuffer, 0, ROWS);
  T_N_PROCESS_vGetLpwDataForDisplay(beam, pBuffer, u32UpperSample, u32SampleCount, ROWS);
  // An unknown style draws nothing, and the space the caller kept for it stays as it was. The mono
  // style takes no gain; both colour styles use the beam's own.
  switch (u32Style) {
    case LPW_STYLE_MONO: vDrawMonoAScopeLPW(pBitmap, pBuffer, u32X, u32Width); break;
    case LPW_STYLE_COLOR_ASCOPE: vDrawColorAScopeLPW(pBitmap, pBuffer, u32X, u32Width, s_s8Gain(beam)); break;
    case LPW_STYLE_COLOR_FULL:
      vDrawFlasherLPW(pBitmap, pBuffer, static_cast<U16>(u32X), static_cast<U16>(u32Width), s_s8Gain(beam));
      break;
    default: break;
  }
}

void T_N_HISTORY_vDrawColorIntensityBar(BITMAP* pBitmap, POINT anchor, S32 s32SwatchWidth, S32 s32SwatchHeight,
                                        U32 u32ScreenHeight) {
  // Entry 31 goes at the top and entry 0 at the bottom. With the anchor at y 480 and swatches 15
  // high, entry 31 starts at row 465 and entry 0 at row 0, so 32 swatches fill 480 rows exactly.
  for (S32 k = 31; k >= 0; --k) {
    s_vBox(pBitmap, s_color(static_cast<U32>(k)), anchor.x, anchor.y - s32SwatchHeight * (32 - k), s32SwatchWidth,
           s32SwatchHeight, true);
  }
  const S32 top = static_cast<S32>(u32ScreenHeight) - 1;
  // This line stays at column 799 whatever the anchor, so the swatches have to end at 798, as 769
  // plus a width of 30 does.
  s_vVLine(pBitmap, s_color(ENTRY_WHITE), 799, 0, top);
  s_vVLine(pBitmap, s_color(ENTRY_WHITE), anchor.x - 1, 0, top);
  s_vVLine(pBitmap, s_color(ENTRY_DIVIDER), anchor.x - 2, 0, top);
  s_vVLine(pBitmap, s_color(ENTRY_WHITE), anchor.x - 3, 0, top);
}

void T_N_HISTORY_vDrawVerticalLine(BITMAP* pBitmap) { s_vVLine(pBitmap, s_color(ENTRY_BLACK), 0, 0, 480); }

BOOLEAN bCursorAppearsInThisWindow(const WINDOW_SPECIFICATION* psWindowSpec) {
  if (psWindowSpec->drawWindowType == SPLIT_FULL_WINDOW) return TRUE;
  const SPLIT_WINDOW_TYPE active = psWindowSpec->activeWindow;
  // A pane starting at column 0 counts as the left one. In the side-plus-side layer it also takes
  // the cursor while the right window is active.
  if (psWindowSpec->drawWindow.s32ClipLeft == 0) {
    return active == SPLIT_LEFT_WINDOW ||
                   (active == SPLIT_RIGHT_WINDOW && psWindowSpec->currentLayer == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY)
               ? TRUE
               : FALSE;
  }
  return active == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
}

void S_SONAR2DVIEWS_vBlankPane(BITMAP* pBitmap, const WINDOW_SPECIFICATION* psWindowSpec) {
  const WINDOW_LOCATION& r = psWindowSpec->drawWindow;
  // The clip edges are inclusive, hence the + 1: 0 to 799 is 800 columns.
  s_vBox(pBitmap, S_SONARPALETTE_colorBackGround(), r.s32ClipLeft, r.s32ClipBottom, r.s32ClipRight - r.s32ClipLeft + 1,
         r.s32ClipTop - r.s32ClipBottom + 1, true);
}

void T_N_HISTORY_vDrawFullScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  s_vFullScreen(pBitmap, psWindowSpec);
}

void T_N_HISTORY_vDrawSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  s_vFullScreen(pBitmap, psWindowSpec);
  // Comes last, as the picture would otherwise paint over it.
  T_N_HISTORY_vDrawVerticalLine(pBitmap);
}

void T_N_HISTORY_vDrawSonarSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  Snapshot s;
  if (!s_bSnapshot(psWindowSpec->currentLayer, psWindowSpec, 0, -1, &s)) return s_vBlankPane(pBitmap, psWindowSpec);
  const S32 w = static_cast<S32>(s_u32LpwWidth(s.u32LPWWidth, H_DATABASE_fFetchOr(FCID_SSRT, 1.0f)));
  // Both panes of a split come through here, so a pane without the cursor must leave the other
  // pane's window in place.
  if (bCursorAppearsInThisWindow(psWindowSpec)) SonarHistoryState.CursorWindow = psWindowSpec->drawWindow;
  const S32 left = psWindowSpec->drawWindow.s32ClipLeft;
  const S32 clipRight = psWindowSpec->drawWindow.s32ClipRight;
  // With clipRight 399 and w 66 the history ends at 330 and the LPW column runs from 334 to 399,
  // with three columns between them.
  const S32 right = w != 0 ? clipRight - (w + 3) : clipRight;
  // A pane too narrow for its LPW column keeps no room for history: copying no columns would
  // be fatal, so the history is left out.
  if (right >= left) {
    s_vTotalUpdate(psWindowSpec, s.w[0], static_cast<U32>(right - left + 1), s.BottomView, FALSE);
    vDrawSonarWindow(pBitmap, &s.w[0], static_cast<U32>(left), static_cast<U32>(right), ROWS, s.unitsDepth,
                     s.u32DepthLines, s.bFishID, TRUE);
  }
  if (w != 0 && s.LPWBeam < BEAM_BLENDED_DOWN) {
    S_SONAR2DVIEWS_vDrawLpwColumn(pBitmap, s.LPWBeam, s.w[0].u32UpperSample,
                                  s.w[0].u32LowerSample - s.w[0].u32UpperSample,
                                  static_cast<U32>(std::max(clipRight - w + 1, 0)), static_cast<U32>(w), s.u32LPWWidth);
  }
  s_vFrequencyLabel(pBitmap, psWindowSpec);
}

void T_N_HISTORY_vDrawDualBeamView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const U32 u32XOrigin = T_INFO_u32XOrigin();
  const bool bColumn = T_INFO_eDataBoxOption() == DATA_BOXES_ON && u32XOrigin > 0;
  const S32 L = bColumn ? static_cast<S32>(u32XOrigin) : 0;
  // With a data box column 160 wide, L is 160, C 480 and W 640: the left half takes 160 to 477 and
  // the right half 481 to 799. Without one the halves are 0 to 397 and 401 to 799.
  const S32 C = bColumn ? (L + 800) / 2 : 400;
  const S32 W = bColumn ? 800 - L : 800;
  Snapshot s;
  // The layer comes from the ice mode setting, not from the pane's currentLayer.
  if (!s_bSnapshot(s_bIceMode() ? SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY : SONAR_DUAL_BEAM_VIEW_PRIORITY, psWindowSpec,
                   0, 1, &s)) {
    s_vBlankPane(pBitmap, psWindowSpec);
    return;
  }
  SonarHistoryState.CursorWindow = psWindowSpec->drawWindow;
  SonarHistoryState.CursorWindow.s32ClipRight = 799;
  // The counts match the columns drawn below: W / 2 - 2 is 318 for 160 to 477, and W / 2 - 1 is
  // 319 for 481 to 799. Changing the edges means changing these too.
  s_vTotalUpdate(psWindowSpec, s.w[1], static_cast<U32>(W / 2 - 2), s.BottomView, FALSE);
  s_vTotalUpdate(psWindowSpec, s.w[0], static_cast<U32>(W / 2 - 1), s.BottomView, FALSE);
  vDrawSonarWindow(pBitmap, &s.w[1], static_cast<U32>(L), static_cast<U32>(C - 3), ROWS, s.unitsDepth, 0, s.bFishID,
                   TRUE);
  vDrawSonarWindow(pBitmap, &s.w[0], static_cast<U32>(C + 1), 799, ROWS, s.unitsDepth, 0, s.bFishID, TRUE);
  // One call draws the lines across both halves, from window 0's digits, which is why the two
  // calls above pass 0 for them. The lines fit the left half as long as both windows have the same
  // range.
  vDrawDepthLines(pBitmap, s.u32DepthLines, static_cast<U32>(L), 799, ROWS, 0, s.w[0].u32UpperDigits,
                  s.w[0].u32LowerDigits, FALSE);

  const FONT_DEF* pFont = S_DEPTHSCALE_pBoldFont(14);
  // The left half shows the transducer's own low-frequency beam; the model's beam bits
  // describe the unit's default transducer and must not rename it.
  const U32 beams =
      S_TRANSDUCER_u32GetBeamsForTransducerAndSource(static_cast<U8>(H_DATABASE_u32FetchOr(FCID_SSTS, 0)), 0);
  // Bit 0x2 is tested first, so it wins when both bits are set; with neither, the label falls back
  // to 455 kHz.
  const LANGUAGE_MESSAGE left = (beams & 0x2) ? Freq_83_kHz : (beams & 0x4) ? Freq_50_kHz : Freq_455_kHz;
  const S32 x0 = static_cast<S32>(u32XOrigin);
  s_vTopLabel(pBitmap, pFont, left[nCurrentLanguage()], x0, x0 + 2, 0);
  const S32 Cp = (x0 + 800) / 2;
  s_vTopLabel(pBitmap, pFont, Freq_200_kHz[nCurrentLanguage()], Cp + 1, Cp + 3, 0);
  // The halves, lines and labels start at L or further right, so the column left of them needs its
  // own fill.
  if (L > 0) s_vBox(pBitmap, S_SONARPALETTE_colorBackGround(), 0, 0, L, 480, true);
}

void T_N_HISTORY_vDrawZoomSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) { s_vZoom(pBitmap, psWindowSpec); }

void T_N_HISTORY_vDrawZoomSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  s_vZoom(pBitmap, psWindowSpec);
  T_N_HISTORY_vDrawVerticalLine(pBitmap);
}
