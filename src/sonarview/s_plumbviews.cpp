// Plumbview draw callbacks and the chart insets, run by the view task on its own thread. Each
// holds RES_S_INFO only for the view check and the snapshot of its windows, then rebuilds a
// flagged window from the column stores, copies the history into the frame and draws the
// scales, lines and labels from the copy; the plumbview panes end with the zoom window update.
#include "sonarview/s_plumbviews.h"

#include <algorithm>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_line.h"
#include "sonarview/s_depthscale.h"
#include "sonarview/s_historycopy.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_lpwcolumn.h"
#include "sonarview/s_pvzoom.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_totalupdate.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"

namespace {

// Screen height in pixels, with y counted upwards from 0 at the bottom. The full-height panes draw
// this many rows and the insets clamp their height to it.
constexpr U32 ROWS = 480;
constexpr U32 ENTRY_DIVIDER = 131;

COLOR s_color(U32 u32Entry) { return gCOLOR_pcolColorTable[u32Entry]; }

void s_vHLine(BITMAP* pBitmap, COLOR color, S32 x0, S32 x1, S32 y) {
  const POINT a = {x0, y}, b = {x1, y};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

// What a callback copies under RES_S_INFO.
struct Snapshot {
  // A copy of the window structure, but its ScreenHistory.pBmp still points at the shared history
  // bitmap. Reading pixels through it therefore needs the bitmap's own mutex, even though the
  // other fields can be used without a lock.
  SONAR_WINDOW w;
  U32 u32DepthLines;
  POST_PROCESS_MODE BottomView;
  UNIT_TYPE unitsDepth;
  BOOLEAN bFishID;
  U32 u32LPWWidth;
  BEAM LPWBeam;
};

// Reads SonarViewInfo directly, so the caller must hold RES_S_INFO. It leaves p->w alone; the
// caller copies the window it wants.
void s_vCopySettings(Snapshot* p) {
  p->u32DepthLines = SonarViewInfo.u32DepthLines;
  p->BottomView = SonarViewInfo.BottomView;
  p->unitsDepth = SonarViewInfo.unitsDepth;
  p->bFishID = SonarViewInfo.bFishID;
  p->u32LPWWidth = SonarViewInfo.u32LPWWidth;
  p->LPWBeam = SonarViewInfo.LPWBeam;
}

// The view check with the layer, then a copy of window n; a regular (not expedited) frame
// clears the shared window's total-update flag, the copy keeps it. FALSE: no history bitmap.
bool s_bSnapshot(LAYER_ID layer, const WINDOW_SPECIFICATION* pSpec, int n, Snapshot* p) {
  L_MUTEX_LockWait(RES_S_INFO);
  // Runs before the copy so that the snapshot holds the window settings as checked for this layer.
  vVerifyAndUpdateWindowSettings(layer);
  p->w = SonarViewInfo.Window[n];
  // Without a bitmap the function leaves before the flag is cleared and before the settings are
  // copied. A pending total update stays pending, and the caller may not read the settings in p.
  if (p->w.ScreenHistory.pBmp == nullptr) {
    L_MUTEX_Unlock(RES_S_INFO);
    return false;
  }
  if (!pSpec->bExpedited) SonarViewInfo.Window[n].bTriggerTotalScreenUpdate = FALSE;
  s_vCopySettings(p);
  L_MUTEX_Unlock(RES_S_INFO);
  return true;
}

// Rebuilds the history only when the snapshot carries the total-update flag. An expedited frame
// skips the rebuild, and s_bSnapshot leaves the shared flag set for it, so the next regular frame
// does the work. The width test comes before the cast, as a negative width would turn into a huge
// unsigned one. Call it before the history is copied to the frame, or the old picture is shown.
void s_vTotalUpdate(const WINDOW_SPECIFICATION* pSpec, SONAR_WINDOW& w, U32 u32Height, S32 s32Width,
                    POST_PROCESS_MODE eBottomView) {
  if (!pSpec->bExpedited && w.bTriggerTotalScreenUpdate && s32Width > 0)
    vTotalScreenUpdate(&w, u32Height, static_cast<U32>(s32Width), eBottomView, FALSE);
}

// Copies a window's history into the rectangle (L, y0) .. (R, y0 + 239), holding its mutex.
void s_vCopyHalf(BITMAP* pBitmap, SONAR_WINDOW& w, S32 L, S32 R, S32 y0) {
  // The deep end has the smaller y because y grows upwards. Both corners are inclusive: y0 = 0
  // covers rows 0 to 239 and y0 = 240 covers rows 240 to 479, so the two halves fill the screen
  // without overlap.
  POINT deep = {L, y0}, shallow = {R, y0 + 239};
  L_MUTEX_LockWait(w.ScreenHistory.Resource);
  vCopyHistoryToBitmapGeneric(pBitmap, w.ScreenHistory.pBmp, w.ScreenHistory.u16NextFreeColumn, FALSE, &deep,
                              &shallow, DRAW_HISTORY_FULL);
  L_MUTEX_Unlock(w.ScreenHistory.Resource);
}

// Gives window d the range (and the total-update flag) of window 0, so both halves of a
// 2-D over plumbview pane show the same depths. RES_S_INFO is held.
void s_vShareRange(SONAR_WINDOW& d) {
  // Window 0 must still have its total-update flag when this runs. Clearing that flag first would
  // leave the plumbview half with its old depths after a range change.
  const SONAR_WINDOW& s = SonarViewInfo.Window[0];
  S_SONARWINDOW_vCopyRange(s, d);
  d.bTriggerTotalScreenUpdate = s.bTriggerTotalScreenUpdate;
}

}  // namespace

void T_N_HISTORY_vDrawPlumbview(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  Snapshot s;
  if (!s_bSnapshot(PLUMBVIEW_VIEW_PRIORITY, psWindowSpec, 0, &s)) return S_SONAR2DVIEWS_vBlankPane(pBitmap, psWindowSpec);
  // Fish symbols only where the picture comes from the side elements: a true plumbview beam
  // has no fish list of its own.
  const BOOLEAN bFish = s.bFishID && !T_N_HISTORY_bIsTruePV() ? TRUE : FALSE;
  SonarHistoryState.CursorWindow = psWindowSpec->drawWindow;
  // The cursor area is widened to the screen edge whatever the pane's clip says, to match the
  // picture, which is drawn up to x 799.
  SonarHistoryState.CursorWindow.s32ClipRight = 799;
  s_vTotalUpdate(psWindowSpec, s.w, ROWS, 800, s.BottomView);
  vDrawSonarWindow(pBitmap, &s.w, 0, 799, ROWS, s.unitsDepth, s.u32DepthLines, bFish, TRUE);
  T_N_HISTORY_bUpdatePvZoomWindow(psWindowSpec);
  T_N_HISTORY_vDrawImagingFreqency(pBitmap, T_INFO_u32XOrigin(), static_cast<U32>(psWindowSpec->drawWindow.s32ClipBottom),
                                   S_DEPTHSCALE_u32ScaleBoxLeft(), SONAR_SOURCE_PV);
}

void T_N_HISTORY_vDrawPlumbviewSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const LAYER_ID layer = psWindowSpec->currentLayer;
  Snapshot s;
  if (!s_bSnapshot(layer, psWindowSpec, layer == PLUMBVIEW_PLUS_2D_VIEW_PRIORITY ? 1 : 0, &s))
    return S_SONAR2DVIEWS_vBlankPane(pBitmap, psWindowSpec);
  const WINDOW_LOCATION& clip = psWindowSpec->drawWindow;
  // The other pane of the split may own the cursor, so the shared cursor window is replaced only
  // when the cursor belongs to this pane.
  if (bCursorAppearsInThisWindow(psWindowSpec)) SonarHistoryState.CursorWindow = clip;
  // Both clip edges are inclusive, hence the + 1: a pane from 400 to 799 is 400 columns wide. A
  // reversed clip gives zero or less, which s_vTotalUpdate ignores, and the test below keeps it
  // from being cast to unsigned for the draw.
  s_vTotalUpdate(psWindowSpec, s.w, ROWS, clip.s32ClipRight - clip.s32ClipLeft + 1, s.BottomView);
  if (clip.s32ClipRight >= clip.s32ClipLeft)
    vDrawSonarWindow(pBitmap, &s.w, static_cast<U32>(clip.s32ClipLeft), static_cast<U32>(clip.s32ClipRight), ROWS,
                     s.unitsDepth, s.u32DepthLines, s.bFishID, TRUE);
  if (S_SONARWINDOW_eCurrentView() == PLUMBVIEW_PLUS_2D_VIEW_PRIORITY)
    vDrawDepthScale(pBitmap, static_cast<U32>(clip.s32ClipLeft), 799, s.w.u32UpperDigits, s.w.u32LowerDigits, ROWS, 0,
                    s.w.bManualDepthRange, FALSE, FALSE);
  T_N_HISTORY_bUpdatePvZoomWindow(psWindowSpec);
  T_N_HISTORY_vDrawImagingFreqency(pBitmap, static_cast<U32>(clip.s32ClipLeft), static_cast<U32>(clip.s32ClipBottom),
                                   static_cast<U32>(clip.s32ClipLeft) + S_DEPTHSCALE_u32ScaleBoxLeft(),
                                   SONAR_SOURCE_PV);
}

void T_N_HISTORY_vDrawPlumbviewSonarSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const LAYER_ID view = U_VIEW_eCurrentView();
  const bool bPvOnTop = view == PLUMBVIEW_PLUS_SIDESCAN_PLUS_2D_VIEW_PRIORITY;
  if (view != CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY && view != FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY &&
      view != CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY && !bPvOnTop) {
    log_me("[%d]%s: invalid view %d, return", __LINE__, "T_N_HISTORY_vDrawPlumbviewSonarSplit", static_cast<int>(view));
    return;
  }
  const S32 L = psWindowSpec->drawWindow.s32ClipLeft, R = psWindowSpec->drawWindow.s32ClipRight;
  if (R < L) return;
  // False for the chart-on-left view, which gets a reduced picture: both halves, the divider, the
  // two depth scales and the zoom update, but no fish, depth lines or frequency labels.
  const bool bFullDraw = view != CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY;

  // The plumbview window takes window 0's range: window 3 in layer 53 (and 37), window 1 in
  // layer 39 (window 3 too while the module's view is 53, 40 or 41).
  L_MUTEX_LockWait(RES_S_INFO);
  // The chart-on-left view skips the check and uses the windows as they stand.
  if (view != CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY) vVerifyAndUpdateWindowSettings(view);
  const int nPv = view == FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY ? 1 : 3;
  // Done before the copies below, so pv.w already carries window 0's range and flag.
  s_vShareRange(SonarViewInfo.Window[nPv]);
  // The sonar module's view can differ from the view read at the top. In the combinations tested
  // below, window 3 is kept on the same range too, although this call draws window 1.
  const LAYER_ID moduleView = S_SONARWINDOW_eCurrentView();
  if (nPv == 1 && (moduleView == CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY ||
                   moduleView == FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY ||
                   moduleView == CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY))
    s_vShareRange(SonarViewInfo.Window[3]);
  Snapshot pv, twoD;
  // Only the window part of pv is filled. The settings are copied into twoD alone, so both halves
  // must take units, depth lines and bottom view from there.
  pv.w = SonarViewInfo.Window[nPv];
  twoD.w = SonarViewInfo.Window[0];
  s_vCopySettings(&twoD);
  // Cleared only after the range was shared and both windows copied, so the request lives on in
  // twoD.w and pv.w for the rebuilds below.
  if (!psWindowSpec->bExpedited) SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = FALSE;
  L_MUTEX_Unlock(RES_S_INFO);
  // One missing history bitmap blanks the whole pane, since both halves are needed.
  if (pv.w.ScreenHistory.pBmp == nullptr || twoD.w.ScreenHistory.pBmp == nullptr)
    return S_SONAR2DVIEWS_vBlankPane(pBitmap, psWindowSpec);

  // A range change of the 2-D window redraws both halves: the plumbview window took its flag.
  s_vTotalUpdate(psWindowSpec, twoD.w, twoD.w.u32HistoryHeight, R - L + 1, twoD.BottomView);
  L_MUTEX_LockWait(RES_S_INFO);
  // The lock was released during the 2-D rebuild, so it is taken again to write the shared window.
  // The plumbview rebuild below tests the flag in pv.w, which this does not touch.
  if (!psWindowSpec->bExpedited) SonarViewInfo.Window[nPv].bTriggerTotalScreenUpdate = FALSE;
  L_MUTEX_Unlock(RES_S_INFO);
  s_vTotalUpdate(psWindowSpec, pv.w, pv.w.u32HistoryHeight, R - L + 1, twoD.BottomView);

  if (bCursorAppearsInThisWindow(psWindowSpec)) {
    // The cursor stays in the 2-D half.
    SonarHistoryState.CursorWindow = psWindowSpec->drawWindow;
    SonarHistoryState.CursorWindow.s32ClipBottom = 240;
  }
  const S32 yPv = bPvOnTop ? 240 : 0, y2D = bPvOnTop ? 0 : 240;
  s_vCopyHalf(pBitmap, pv.w, L, R, yPv);
  s_vCopyHalf(pBitmap, twoD.w, L, R, y2D);
  const COLOR background = S_SONARPALETTE_colorBackGround();
  // The divider takes rows 238 to 241: two coloured rows with a background row on either side. It
  // must follow the two copies, which fill all 480 rows and would paint over it.
  s_vHLine(pBitmap, background, L, R, 238);
  s_vHLine(pBitmap, background, L, R, 241);
  s_vHLine(pBitmap, s_color(ENTRY_DIVIDER), L, R, 239);
  s_vHLine(pBitmap, s_color(ENTRY_DIVIDER), L, R, 240);

  if (bFullDraw) {
    if (twoD.bFishID)
      S_HISTORYCOPY_vDrawFish(pBitmap, &twoD.w, static_cast<U32>(L), static_cast<U32>(R), 240, twoD.unitsDepth);
    vDrawDepthLines(pBitmap, twoD.u32DepthLines, static_cast<U32>(L), static_cast<U32>(R), 240, bPvOnTop ? 240 : 0,
                    pv.w.u32UpperDigits, pv.w.u32LowerDigits, FALSE);
    vDrawDepthLinesWhite(pBitmap, twoD.u32DepthLines, static_cast<U32>(L), static_cast<U32>(R), 240,
                         bPvOnTop ? 0 : 240, twoD.w.u32UpperDigits, twoD.w.u32LowerDigits);
  }
  // Each scale gets 238 rows, starting at 0 or 242. They cover rows 0 to 237 and 242 to 479, which
  // leaves the four divider rows free.
  vDrawDepthScale(pBitmap, static_cast<U32>(L), static_cast<U32>(R), pv.w.u32UpperDigits, pv.w.u32LowerDigits, 238,
                  bPvOnTop ? 242 : 0, pv.w.bManualDepthRange, TRUE, FALSE);
  vDrawDepthScale(pBitmap, static_cast<U32>(L), static_cast<U32>(R), twoD.w.u32UpperDigits, twoD.w.u32LowerDigits,
                  238, bPvOnTop ? 0 : 242, twoD.w.bManualDepthRange, TRUE, FALSE);
  T_N_HISTORY_bUpdatePvZoomWindow(psWindowSpec);
  if (!bFullDraw) return;
  const U32 u32BoxLeft = S_DEPTHSCALE_u32ScaleBoxLeft();
  const U32 u32PaneBottom = static_cast<U32>(psWindowSpec->drawWindow.s32ClipBottom);
  // The label of the upper half sits at 242, just above the divider, and the label of the lower
  // half at the pane's bottom edge. The two swap when the plumbview is on top.
  T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, static_cast<U32>(L), bPvOnTop ? u32PaneBottom : 242, u32BoxLeft, 0);
  T_N_HISTORY_vDrawImagingFreqency(pBitmap, static_cast<U32>(L), bPvOnTop ? 242 : u32PaneBottom,
                                   static_cast<U32>(L) + u32BoxLeft, SONAR_SOURCE_PV);
}

void T_N_HISTORY_vDrawComboViewPVOverlay(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  // The clamp to 800 keeps the left edge 800 - CW from going negative. A width of 300 puts the
  // inset at x 500 to 799.
  const S32 CW = static_cast<S32>(std::min<U32>(SonarHistoryState.u32ComboViewSonarWindowWidth, 800));
  const U32 CH = std::min<U32>(SonarHistoryState.u32ComboViewSonarWindowHeight, ROWS);
  Snapshot s;
  // The size is tested first, so an empty inset neither takes the snapshot nor clears the update
  // flag. Unlike the full panes, an inset that cannot be drawn leaves the frame as it is instead
  // of blanking it.
  if (CW <= 0 || CH == 0 || !s_bSnapshot(CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, psWindowSpec, 0, &s)) return;
  const BOOLEAN bFish = s.bFishID && !T_N_HISTORY_bIsTruePV() ? TRUE : FALSE;
  s_vTotalUpdate(psWindowSpec, s.w, CH, CW, s.BottomView);
  vDrawSonarWindow(pBitmap, &s.w, static_cast<U32>(800 - CW), 799, CH, s.unitsDepth, s.u32DepthLines, bFish, TRUE);
}

void T_N_HISTORY_vDrawComboViewSonarOverlay(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const S32 CW = static_cast<S32>(std::min<U32>(SonarHistoryState.u32ComboViewSonarWindowWidth, 800));
  const U32 CH = std::min<U32>(SonarHistoryState.u32ComboViewSonarWindowHeight, ROWS);
  L_MUTEX_LockWait(RES_S_INFO);
  // This check comes before the size test, so it runs for an empty inset too. s_bSnapshot checks
  // again with layer 69, and the copy reflects that second check.
  vVerifyAndUpdateWindowSettings(51);
  L_MUTEX_Unlock(RES_S_INFO);
  Snapshot s;
  if (CW <= 0 || CH == 0 || !s_bSnapshot(69, psWindowSpec, 0, &s)) return;
  const float fWidth = static_cast<float>(s.u32LPWWidth) * SonarHistoryState.fLpwWidthMultiplier;
  // Truncates to whole pixels: style 66 with a multiplier of 1.5 gives 99. A product of zero or
  // less means no column.
  const S32 w = fWidth > 0 ? static_cast<S32>(fWidth) : 0;
  bool bSuppressed = false;
  // There is room for the scrolling picture only while the column is narrower than the inset;
  // otherwise the history is neither rebuilt nor drawn.
  if (w < CW) {
    s_vTotalUpdate(psWindowSpec, s.w, CH, w != 0 ? CW - 4 - w : CW, s.BottomView);
    // The narrowest inset with the full LPW column has no room for the scale.
    bSuppressed = CW == 133 && w == 66;
    S_HISTORYCOPY_vSetDoNotDisplayScale(bSuppressed ? TRUE : FALSE);
    // Holds only while the column leaves at least 4 pixels. With CW 133 and w 130 the right edge
    // 666 would lie left of the left edge 667, so the history is skipped.
    if (796 - w >= 800 - CW)
      vDrawSonarWindow(pBitmap, &s.w, static_cast<U32>(800 - CW), static_cast<U32>(796 - w), CH, s.unitsDepth,
                       s.u32DepthLines, s.bFishID, TRUE);
  }
  if (w != 0 && s.LPWBeam < BEAM_BLENDED_DOWN) {
    // A coloured column starts one pixel further right than a mono one and is cut at the screen
    // edge. With w 66 it starts at 735 and is 65 wide; a mono column of 100 starts at 700 and
    // keeps its full 100. The test uses the style value, not the scaled width.
    const S32 x = s.u32LPWWidth == LPW_STYLE_MONO ? 800 - w : 801 - w;
    S_SONAR2DVIEWS_vDrawLpwColumn(pBitmap, s.LPWBeam, s.w.u32UpperSample, s.w.u32LowerSample - s.w.u32UpperSample,
                                  static_cast<U32>(x), static_cast<U32>(std::min(w, 800 - x)), s.u32LPWWidth);
  }
  // Covers the two cases where the history draw gave no scale: the column fills the inset, or the
  // scale was suppressed. Lines and scale then span the whole inset, and they come after the
  // column so that it does not cover them.
  if (CW == w || bSuppressed) {
    vDrawDepthLines(pBitmap, s.u32DepthLines, static_cast<U32>(800 - CW), 799, CH, 0, s.w.u32UpperDigits,
                    s.w.u32LowerDigits, FALSE);
    vDrawDepthScale(pBitmap, static_cast<U32>(800 - CW), 799, s.w.u32UpperDigits, s.w.u32LowerDigits, CH, 0,
                    s.w.bManualDepthRange, FALSE, FALSE);
    if (bSuppressed) {
      // With w 66 the line stands at x 732, in the gap between the history, which ends at 730, and
      // the column.
      const POINT a = {798 - w, static_cast<S32>(ROWS - CH)}, b = {798 - w, static_cast<S32>(ROWS)};
      G_LINE_vDraw(pBitmap, s_color(ENTRY_DIVIDER), &a, &b);
    }
  }
  // The setting outlasts this call, so it is put back on the way out. A return added after the
  // point where it is set must do the same, or later views would lose their scale.
  S_HISTORYCOPY_vSetDoNotDisplayScale(FALSE);
}
