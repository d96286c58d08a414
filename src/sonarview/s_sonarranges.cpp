// Depth ranges of the sonar windows and the zoom pane. Runs on the history task (change
// handler, keys), on the view task (view check) and on the processing thread (column intake),
// always under mutex 28, which guards the windows and this module's state alike.
#include "sonarview/s_sonarranges.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "lang_messages.h"
#include "sonar/s_depth.h"
#include "sonar/s_water.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarwindow.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/menu_priority.h"
#include "system/u_reset.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "ui/u_menu.h"
#include "util/u_convert.h"

namespace {

// Compared with the range last converted, not with that of the previous call, so a slow drift is
// still noticed once its sum passes the tolerance.
constexpr float RANGE_TOLERANCE = 1e-4f;     // metres: smaller moves are no change
constexpr TICKS DEEPEST_HOLD_MS = 5000;      // the deepest depth is kept this long
constexpr float SIDE_AUTO_MAX_LOWER = 2.0f;  // metres: side ranges up to this are automatic
constexpr float SIDE_DEPTH_STEP = 2.0f;      // metres the depth must move to be used again
constexpr float SIDE_OFFSET_MIN_RANGE = 16.0f;  // metres
constexpr U32 PRIORITY_STATE = 2;
constexpr double ROUNDING_ALLOWANCE = 1e-4;  // display units

// Module state, guarded by mutex 28.
float s_fDeepestDepth = 0.0f;
TICKS s_ticksDeepestSeen = 0;
// The last range picked by vAutoSelectLowerDepthRange, kept to report a change only once. A manual
// range does not alter it.
float s_fCurrentDisplayedLowerRange = 0.0f;
// -1 is no valid range edge, so the first calculation after start sees both edges as changed and
// converts them.
float s_fLastUpperMetres = -1.0f;
float s_fLastLowerMetres = -1.0f;
// The edges last given to the zoom pane, in display digits. They serve both to skip unchanged
// updates and as the starting point for moves by key.
U32 s_u32ZoomUpperDigits = 0;
U32 s_u32ZoomLowerDigits = 0;
U32 s_u32LastZoomLevel = 0;
// The tracked upper edge in unrounded metres. Keeping it apart from the digits stops rounding from
// feeding back into the tracking.
float s_fTrackedUpperMetres = 0.0f;
BOOLEAN s_bTrackBottomZoom = TRUE;
float s_fCurrentDepth = 0.0f;
// The depth that the automatic side range was last computed from; it lags the current depth by
// less than SIDE_DEPTH_STEP.
float s_fLastSideDepth = 0.0f;

}  // namespace

// Must repeat the initial values above, including the -1 edges and the tracking flag that starts
// TRUE; a new state variable needs a line in both places.
void S_SONARRANGES_vResetForTests(void) {
  s_fDeepestDepth = 0.0f;
  s_ticksDeepestSeen = 0;
  s_fCurrentDisplayedLowerRange = 0.0f;
  s_fLastUpperMetres = -1.0f;
  s_fLastLowerMetres = -1.0f;
  s_u32ZoomUpperDigits = 0;
  s_u32ZoomLowerDigits = 0;
  s_u32LastZoomLevel = 0;
  s_fTrackedUpperMetres = 0.0f;
  s_bTrackBottomZoom = TRUE;
  s_fCurrentDepth = 0.0f;
  s_fLastSideDepth = 0.0f;
}

namespace {

bool s_bIn(S32 v, std::initializer_list<S32> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// No bounds check: callers in this file pass 0..6 and must hold the mutex, as the reference goes
// straight into the shared view data.
SONAR_WINDOW& W(int n) { return SonarViewInfo.Window[n]; }
UNIT_TYPE s_Units() { return SonarViewInfo.unitsDepth; }
LAYER_ID s_View() { return S_SONARWINDOW_eCurrentView(); }

BOOLEAN s_bIce() {
  BOOLEAN b = FALSE;
  // A failed fetch counts as open water.
  return H_DATABASE_bFetchBoolean(FCID_SICE, &b, nullptr, nullptr) && b ? TRUE : FALSE;
}

// The window that mirrors Window[0] in the plumbview combo views (null in other views).
SONAR_WINDOW* s_pPlumbviewPaneOf(LAYER_ID view) {
  // View 26 keeps its mirror pane in Window[1], the other combo views in Window[3]. Callers have
  // to test for null, since other views have no such pane.
  if (view == 26) return &W(1);
  if (s_bIn(view, {39, 40, 41, 53})) return &W(3);
  return nullptr;
}

// The lower range of the flankview panes on a transducer without side beams, metres.
float s_fSideLimitMetres() {
  // The limit is a round number in the unit on display, so it differs slightly in metres: 50 m,
  // 160 ft (about 48.8 m) or 30 fathoms (about 54.9 m).
  switch (s_Units()) {
    case U_METRES: return 50.0f;
    case U_FEET: return static_cast<float>(S_SONARRANGES_dDigitsToMetres(160, U_FEET));
    case U_FATHOMS: return static_cast<float>(S_SONARRANGES_dDigitsToMetres(30, U_FATHOMS));
    default:
      ERROR_error(__FILE__, __LINE__, "Invalid Units");
      U_RESET_vReset(0, 0);
  }
}

// The automatic side range in feet for a depth in feet.
double s_dAutoSideRangeFeet(double d) {
  // The pieces join without a jump: 10 ft gives 50 either way, 25 ft gives 100 and 50 ft gives
  // 150. In between, 15 ft gives 75, 30 ft gives 120 and 60 ft gives 180; from 80 ft on the result
  // stays at 240.
  if (d <= 10) return 50;
  if (d <= 20) return 5 * d;
  if (d <= 25) return 100;
  if (d <= 40) return std::min(4 * d, 150.0);
  if (d <= 50) return 150;
  return std::min(3 * d, 240.0);
}

// Lower digits and samples of a window from its lower metres; upper at the surface.
void s_vSideDigits(SONAR_WINDOW& w) {
  w.fUpperDisplayedMetres = 0.0f;
  w.u32UpperDigits = 0;
  w.u32UpperSample = 0;
  // Samples are derived from the rounded digits and not from the metres, so the drawn scale
  // matches the number shown. The metres themselves keep their unrounded value.
  w.u32LowerDigits = S_SONARRANGES_u32MetresToDigits(w.fLowerDisplayedMetres, s_Units());
  w.u32LowerSample = S_SONARRANGES_u32DigitsToSamples(w.u32LowerDigits, s_Units());
  w.bTriggerTotalScreenUpdate = TRUE;
}

constexpr MENU_LIMITS BOTTOM_RANGE_LIMITS[] = {
    {U_FEET, 10, 60, 5}, {U_METRES, 3, 20, 1}, {U_FATHOMS, 2, 10, 1}, {U_NONE, 1, 10, 1}};
constexpr MENU_TEXT ZOOM_LEVEL_CHOICES[] = {Zoom_2x, Zoom_4x, Zoom_6x, Zoom_8x};
// Choice n stores n, which S_SONARRANGES_fZoomFactor uses as its index: Zoom_8x stores 3 and gives
// a factor of 8 in open water.
constexpr U32 ZOOM_LEVEL_VALUES[] = {0, 1, 2, 3};

}  // namespace

double S_SONARRANGES_dDigitsToMetres(U32 u32Digits, UNIT_TYPE eUnits) {
  return dGenericConvert(static_cast<double>(u32Digits), eUnits, U_METRES);
}

U32 S_SONARRANGES_u32MetresToSamples(double dMetres) {
  // Time for the way down and back in microseconds, hence 2 * 1000000. At 1500 m/s, 30 m take
  // 40000 microseconds.
  const double dMicroseconds = dMetres * 2000000.0 / g_u32SpeedOfSoundInWater;
  const U32 u32Time = dMicroseconds > 0 ? static_cast<U32>(dMicroseconds) : 0;
  // One sample spans 26 microseconds and adding half of it rounds to the nearest: 40000 gives
  // 40013 / 26 = 1538. Zero and negative metres give sample 0.
  return (u32Time + 13) / 26;
}

U32 S_SONARRANGES_u32DigitsToSamples(U32 u32Digits, UNIT_TYPE eUnits) {
  return S_SONARRANGES_u32MetresToSamples(S_SONARRANGES_dDigitsToMetres(u32Digits, eUnits));
}

U32 S_SONARRANGES_u32MetresToDigits(double dMetres, UNIT_TYPE eUnits) {
  // Half up; the small allowance keeps a value that is a half in exact arithmetic (30.5 ft from
  // float metres arrives as 30.49999) from rounding down.
  const double d = dGenericConvert(dMetres, U_METRES, eUnits) + 0.5 + ROUNDING_ALLOWANCE;
  // The cast truncates, which completes the rounding: 30.49999 becomes 31.00009 and so 31.
  // Negative values give 0, as they cannot be held in the unsigned result.
  return d > 0 ? static_cast<U32>(d) : 0;
}

float S_SONARRANGES_fZoomFactor(U32 u32ZoomLevel, BOOLEAN bIce) {
  constexpr float OPEN_WATER[] = {2, 4, 6, 8};
  constexpr float ICE[] = {1.5f, 3, 4.5f, 6};
  // Levels above 3 are treated as 3, so a stray setting cannot index past the tables. Each ice
  // factor is three quarters of the open-water one.
  const U32 n = std::min<U32>(u32ZoomLevel, 3);
  return bIce ? ICE[n] : OPEN_WATER[n];
}

void vAutoSelectLowerDepthRange(void) {
  // A depth equal to the deepest also renews the time stamp, so a level bottom does not start to
  // age.
  if (s_fCurrentDepth >= s_fDeepestDepth) {
    s_fDeepestDepth = s_fCurrentDepth;
    L_TIMER_GetElapsed(&s_ticksDeepestSeen);
  } else {
    TICKS stamp = s_ticksDeepestSeen;  // the clock keeps running from the deepest sighting
    const TICKS age = L_TIMER_GetElapsed(&stamp);
    // Past the hold time the excess over the current depth shrinks by 5000 / age. With 30 m held,
    // 10 m now and an age of 10000 ms the result is 10 + 20 * 0.5 = 20 m. The next call starts
    // from that 20, so the value closes in faster the more often this runs, but it does not drop
    // below the current depth.
    if (age > DEEPEST_HOLD_MS)
      s_fDeepestDepth = s_fCurrentDepth + (s_fDeepestDepth - s_fCurrentDepth) * DEEPEST_HOLD_MS / age;
  }
  // The upper edge is taken into account so that the range is also chosen to cover a window that
  // starts below the bottom.
  const float fDepth = std::max(s_fDeepestDepth, W(0).fUpperDisplayedMetres);
  const U32 u32Digits = S_SONARRANGES_u32MetresToDigits(fDepth, s_Units());
  // Limited before the cast, because a larger number would wrap in 16 bits and select a shallow
  // range.
  const U16 u16Range = S_DEPTH_u16SelectDepthRange(static_cast<U16>(std::min<U32>(u32Digits, 0xFFFF)), s_Units());
  const float fRange = static_cast<float>(S_SONARRANGES_dDigitsToMetres(u16Range, s_Units()));
  // Written on each call, even when the choice is unchanged, so it replaces any other lower range
  // the window held. The exact comparison below works because both values come from the same
  // conversion of whole digits.
  W(0).fLowerDisplayedMetres = fRange;
  if (fRange != s_fCurrentDisplayedLowerRange) {
    s_fCurrentDisplayedLowerRange = fRange;
    H_DATABASE_bUpdateValueBoolean(FCID_CLDC, TRUE, PRIORITY_STATE);
  }
}

void vCalculateDisplayedDepthRanges(BOOLEAN bForceRecalculation) {
  SONAR_WINDOW& w0 = W(0);
  SONAR_WINDOW* pPane = s_pPlumbviewPaneOf(s_View());
  bool bChanged = false;
  // The pane is filled only inside these blocks, so it takes over the range on a change or a
  // forced call. A caller that has switched to a combo view with unchanged edges needs to force
  // it.
  if (bForceRecalculation || std::fabs(w0.fUpperDisplayedMetres - s_fLastUpperMetres) > RANGE_TOLERANCE) {
    w0.u32UpperDigits = S_SONARRANGES_u32MetresToDigits(w0.fUpperDisplayedMetres, s_Units());
    w0.u32UpperSample = S_SONARRANGES_u32DigitsToSamples(w0.u32UpperDigits, s_Units());
    s_fLastUpperMetres = w0.fUpperDisplayedMetres;
    // Only digits and samples are mirrored; the metres of the pane are left alone.
    if (pPane != nullptr) {
      pPane->u32UpperDigits = w0.u32UpperDigits;
      pPane->u32UpperSample = w0.u32UpperSample;
    }
    bChanged = true;
  }
  // A changed upper edge also sends the lower one through, so the two are converted with the same
  // unit and the stored lower range is written again.
  if (bChanged || bForceRecalculation || std::fabs(w0.fLowerDisplayedMetres - s_fLastLowerMetres) > RANGE_TOLERANCE) {
    H_DATABASE_bUpdateValueFloat(FCID_CSLD, w0.fLowerDisplayedMetres, PRIORITY_STATE);
    w0.u32LowerDigits = S_SONARRANGES_u32MetresToDigits(w0.fLowerDisplayedMetres, s_Units());
    w0.u32LowerSample = S_SONARRANGES_u32DigitsToSamples(w0.u32LowerDigits, s_Units());
    s_fLastLowerMetres = w0.fLowerDisplayedMetres;
    if (pPane != nullptr) {
      pPane->u32LowerDigits = w0.u32LowerDigits;
      pPane->u32LowerSample = w0.u32LowerSample;
    }
    bChanged = true;
  }
  // Without this return each call would trigger a full redraw and a resample of the history.
  if (!bChanged) return;
  w0.bTriggerTotalScreenUpdate = TRUE;
  if (pPane != nullptr) pPane->bTriggerTotalScreenUpdate = TRUE;
  S_SONARHISTORY_vSetForceResample();
}

void vSetupZoomRange(BOOLEAN bForceRecalculation, S32 s32ZoomWindowOffset) {
  // Written as a negation so that a depth that is not a number is rejected along with zero and
  // negative ones. The pane then keeps its last range.
  if (!(s_fCurrentDepth > 0.0f)) return;
  SONAR_WINDOW& w1 = W(1);
  const UNIT_TYPE units = s_Units();
  const U32 u32Level = SonarViewInfo.u32ZoomLevel;

  if (SonarViewInfo.bBottomLockZoom) {
    // The pane shows the water around the bottom: upper = above it, lower = below it.
    const U32 u32Upper = S_SONARRANGES_u32MetresToDigits(SonarViewInfo.fBottomRange, units);
    w1.bManualDepthRange = FALSE;
    // A lower edge of 0 digits stands for the bottom-lock state here; a zoom range with a height
    // of at least one digit has a larger lower edge, so a switch from such a range gets past this
    // test.
    if (!bForceRecalculation && u32Upper == s_u32ZoomUpperDigits && s_u32ZoomLowerDigits == 0) return;
    w1.u32UpperDigits = u32Upper;
    w1.u32LowerDigits = 0;
    w1.u32UpperSample = S_SONARRANGES_u32DigitsToSamples(u32Upper, units);
    // The part below the bottom is one fifth of the part above it, in samples and in metres alike:
    // 20 ft above (6.096 m) goes with about 1.22 m below, while the lower digits stay 0.
    w1.u32LowerSample = w1.u32UpperSample / 5;
    w1.fUpperDisplayedMetres = static_cast<float>(S_SONARRANGES_dDigitsToMetres(u32Upper, units));
    w1.fLowerDisplayedMetres = 0.2f * w1.fUpperDisplayedMetres;
    w1.bTriggerTotalScreenUpdate = TRUE;
    S_SONARHISTORY_vSetForceResample();
    s_u32ZoomUpperDigits = u32Upper;
    s_u32ZoomLowerDigits = 0;
    s_u32LastZoomLevel = u32Level;
    return;
  }

  // The pane shows the 2-D window's span divided by the zoom factor: 0 to 60 ft at level 1 in open
  // water gives a height of 15 ft.
  const float fHeightMetres =
      (W(0).fLowerDisplayedMetres - W(0).fUpperDisplayedMetres) / S_SONARRANGES_fZoomFactor(u32Level, s_bIce());
  const U32 u32Height = S_SONARRANGES_u32MetresToDigits(fHeightMetres, units);
  U32 u32Upper = s_u32ZoomUpperDigits;
  U32 u32Lower = s_u32ZoomLowerDigits;

  if (s_bTrackBottomZoom) {
    // r is where the bottom lies in the pane, 0 at the top edge and 1 at the lower one. From 0.6
    // to 0.9 the edge stays put, so small depth changes do not scroll the picture.
    const float r = fHeightMetres > 0 ? (s_fCurrentDepth - s_fTrackedUpperMetres) / fHeightMetres : 0.0f;
    // With a height of 10 m and the bottom at 20 m, the first call moves the edge to 13.5 m, so r
    // is 0.65. The bottom may then sink to 22.5 m before the next jump. If it rises to 19 m, r is
    // 0.55 and the edge goes to 10.5 m, which puts the bottom at 0.85. Each jump leaves room in
    // the direction of travel, and the edge stops at the surface.
    if (r < 0.6f) s_fTrackedUpperMetres = std::max(0.0f, s_fCurrentDepth - 0.85f * fHeightMetres);
    else if (r > 0.9f) s_fTrackedUpperMetres = std::max(0.0f, s_fCurrentDepth - 0.65f * fHeightMetres);
    w1.bManualDepthRange = FALSE;
    u32Upper = S_SONARRANGES_u32MetresToDigits(s_fTrackedUpperMetres, units);
    u32Lower = u32Upper + u32Height;
  } else if (s32ZoomWindowOffset != 0) {
    // The offset counts whole display digits. The sum is formed in 64 bits and held at 0, because
    // a step up from 0 would wrap in the unsigned type.
    if (s32ZoomWindowOffset > 0 || u32Upper > 0)
      u32Upper = static_cast<U32>(std::max<S64>(0, static_cast<S64>(u32Upper) + s32ZoomWindowOffset));
    if (u32Lower > 0) u32Lower = u32Upper + u32Height;
  } else {
    // A new zoom level keeps the upper edge and takes the new height.
    u32Lower = u32Upper + u32Height;
  }

  // Compared in digits, so a tracked edge that moves by less than the rounding step causes no
  // redraw.
  if (!bForceRecalculation && u32Upper == s_u32ZoomUpperDigits && u32Lower == s_u32ZoomLowerDigits) return;
  w1.u32UpperDigits = u32Upper;
  w1.u32LowerDigits = u32Lower;
  w1.u32UpperSample = S_SONARRANGES_u32DigitsToSamples(u32Upper, units);
  w1.u32LowerSample = S_SONARRANGES_u32DigitsToSamples(u32Lower, units);
  w1.fUpperDisplayedMetres = static_cast<float>(S_SONARRANGES_dDigitsToMetres(u32Upper, units));
  w1.fLowerDisplayedMetres = static_cast<float>(S_SONARRANGES_dDigitsToMetres(u32Lower, units));
  w1.bTriggerTotalScreenUpdate = TRUE;
  S_SONARHISTORY_vSetForceResample();
  // Saved last, since the test above needs the previous edges.
  s_u32ZoomUpperDigits = u32Upper;
  s_u32ZoomLowerDigits = u32Lower;
  s_u32LastZoomLevel = u32Level;
}

void vSetupZoomLevelOrBottomRangeMenu(void) {
  const BOOLEAN bIce = s_bIce();
  const LAYER_ID view = bIce ? static_cast<LAYER_ID>(64) : static_cast<LAYER_ID>(32);
  struct Pane {
    LAYER_ID view;
    SPLIT_WINDOW_TYPE eSplit;
  };
  const Pane panes[] = {{view, SPLIT_FULL_WINDOW}, {static_cast<LAYER_ID>(61), SPLIT_RIGHT_WINDOW}};
  // Ice mode has two places to keep in step, view 64 and the right half of view 61; open water
  // uses view 32 alone.
  const size_t nPanes = bIce ? 2 : 1;
  for (size_t i = 0; i < nPanes; ++i) {
    const Pane& p = panes[i];
    // The two items exclude each other, so the other one is removed before this one is registered
    // in the same pane. Call this again after a change of the bottom-lock setting or of ice mode.
    if (SonarViewInfo.bBottomLockZoom) {
      U_MENU_bUnregisterHotMenuItem(Zoom_Level, p.view, p.eSplit);
      U_MENU_bRegisterHotSliderMenu(Bottom_Range, nullptr, MENU_SONAR_ZOOM, FCID_SSBR, BOTTOM_RANGE_LIMITS, nullptr,
                                    nullptr, nullptr, M_BASIC, p.view, p.eSplit);
    } else {
      U_MENU_bUnregisterHotMenuItem(Bottom_Range, p.view, p.eSplit);
      U_MENU_bRegisterHotSelectorMenu(Zoom_Level, nullptr, MENU_SONAR_ZOOM, FCID_SSZL, 4, ZOOM_LEVEL_CHOICES,
                                      ZOOM_LEVEL_VALUES, M_BASIC, p.view, p.eSplit);
    }
  }
}

void vSetSplitSonarRange(void) {
  SONAR_WINDOW& to = s_bIn(s_View(), {40, 41, 53}) ? W(3) : W(1);
  S_SONARWINDOW_vCopyRange(W(0), to);
  // The redraw flag is mirrored as well, FALSE included, so the copy must be made before the flag
  // of Window[0] is cleared.
  to.bTriggerTotalScreenUpdate = W(0).bTriggerTotalScreenUpdate;
}

void vSetSideBeamRange(void) {
  // Other views use these windows for other panes, so their ranges must not be overwritten here.
  if (!s_bIn(s_View(), {24, 36, 39, 40, 41})) return;
  const float fSideRange = H_DATABASE_fFetchOr(FCID_SSSR, 0.0f);
  const U32 u32Transducer = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  // For these transducers the stored side range applies, and only the odd windows are set because
  // the even ones receive copies later. A missing setting reads as 0, which leads to the automatic
  // range below.
  if (s_bIn(static_cast<S32>(u32Transducer), {3, 5, 9, 10, 16, 25, 26, 31, 34})) {
    for (int n : {1, 3, 5}) {
      W(n).fLowerDisplayedMetres = fSideRange;
      W(n).bManualDepthRange = TRUE;
    }
  } else {
    // Without side beams the side panes follow the 2-D range, up to a limit.
    const float fLimit = s_fSideLimitMetres();
    // In metres the limit is 50: a 2-D range of 30 m is taken over with its manual flag, while one
    // of 80 m is cut to 50 m and marked as not manual.
    const bool bFollow = fLimit >= W(0).fLowerDisplayedMetres;
    for (int n = 1; n <= 6; ++n) {
      W(n).fLowerDisplayedMetres = bFollow ? W(0).fLowerDisplayedMetres : fLimit;
      W(n).bManualDepthRange = bFollow ? W(0).bManualDepthRange : FALSE;
    }
  }

  // Stays 0 when the range is not automatic, and that 0 is stored too, so an earlier automatic
  // value does not linger in 'CFVR'.
  float fAutoSide = 0.0f;
  if (W(1).fLowerDisplayedMetres <= SIDE_AUTO_MAX_LOWER && H_DATABASE_u32FetchOr(FCID_YST3, 0) != 16) {
    // The depth in use changes only after a move of 2 m, which keeps the side scale from changing
    // with every small depth variation.
    if (std::fabs(s_fCurrentDepth - s_fLastSideDepth) >= SIDE_DEPTH_STEP) s_fLastSideDepth = s_fCurrentDepth;
    const double dFeet = dGenericConvert(s_fLastSideDepth, U_METRES, U_FEET);
    // The table works in feet whatever unit is shown: 12 m is about 39.4 ft, four times that
    // exceeds the cap, and the range becomes 150 ft or 45.72 m.
    fAutoSide = static_cast<float>(dGenericConvert(s_dAutoSideRangeFeet(dFeet), U_FEET, U_METRES));
    for (int n : {1, 3, 5}) W(n).fLowerDisplayedMetres = fAutoSide;
  }
  H_DATABASE_bUpdateValueFloat(FCID_CFVR, fAutoSide, PRIORITY_STATE);

  // The digits and samples of Window[1] have to be ready before the copy, as Window[2] takes them
  // over.
  s_vSideDigits(W(1));
  S_SONARWINDOW_vCopyRange(W(1), W(2));
  W(2).bTriggerTotalScreenUpdate = TRUE;
  S_SONARHISTORY_vSetForceResample();

  if (s_View() != 36) return;
  // Both the range in use and the stored setting must exceed 16 m, so an automatic range coming
  // from a small setting gets no offsets.
  const bool bOffsets = W(2).fLowerDisplayedMetres > SIDE_OFFSET_MIN_RANGE && fSideRange > SIDE_OFFSET_MIN_RANGE;
  const float fRight = H_DATABASE_fFetchOr(FCID_FVOR, 0.0f);
  const float fLeft = H_DATABASE_fFetchOr(FCID_FVOL, 0.0f);
  // Each row names the first window of a pair; the second is the one after it. 'FVOR' thus acts on
  // windows 3 and 4 and 'FVOL' on 5 and 6.
  const struct {
    int nLeft;
    float fOffset;
  } pairs[] = {{3, fRight}, {5, fLeft}};
  for (const auto& pair : pairs) {
    SONAR_WINDOW& l = W(pair.nLeft);
    S_SONARWINDOW_vCopyRange(W(1), l);
    // Only a negative offset shortens the range here: 30 m with -5 gives 25 m. The copy brought
    // the digits of Window[1], so they are computed afresh before the partner window is filled.
    if (bOffsets && pair.fOffset < 0) l.fLowerDisplayedMetres = fSideRange + pair.fOffset;
    s_vSideDigits(l);
    S_SONARWINDOW_vCopyRange(l, W(pair.nLeft + 1));
    W(pair.nLeft + 1).bTriggerTotalScreenUpdate = TRUE;
  }
}

BOOLEAN S_SONARRANGES_bMoveZoomWindow(S32 s32Direction) {
  // Held over both the test of the edges and the move, as vSetupZoomRange takes no lock itself and
  // expects the caller to have it.
  L_MUTEX_LockWait(RES_S_INFO);
  bool bMoved = false;
  const SONAR_WINDOW& w1 = W(1);
  if (s32Direction < 0) {
    // Tracking ends even if the pane is already at the surface. Left on, it would take precedence
    // over the offset in vSetupZoomRange and the key would have no effect.
    s_bTrackBottomZoom = FALSE;
    if (w1.u32UpperDigits != 0) {
      vSetupZoomRange(TRUE, -1);
      bMoved = true;
    }
  } else if (s32Direction > 0) {
    s_bTrackBottomZoom = FALSE;
    // The deeper of the bottom and the 2-D lower edge sets how far down the pane may go, compared
    // in display digits.
    const double dDepth = std::max(dGenericConvert(s_fCurrentDepth, U_METRES, s_Units()),
                                   static_cast<double>(W(0).u32LowerDigits));
    // One quarter beyond that depth is allowed: 60 gives 75. A lower edge of 75 still passes the
    // test, so the last step ends at 76.
    const U32 u32Reach = static_cast<U32>(static_cast<U32>(dDepth) * 1.25);
    if (u32Reach >= w1.u32LowerDigits) {
      vSetupZoomRange(TRUE, 1);
      bMoved = true;
    }
  }
  L_MUTEX_Unlock(RES_S_INFO);
  return bMoved ? TRUE : FALSE;
}

// Sets the flag alone; the pane changes when vSetupZoomRange next runs. It takes no lock, so the
// caller has to hold the mutex.
void S_SONARRANGES_vSetTrackBottomZoom(BOOLEAN bTrack) { s_bTrackBottomZoom = bTrack; }
BOOLEAN S_SONARRANGES_bTrackBottomZoom(void) { return s_bTrackBottomZoom; }

// The automatic range, the zoom pane and the side range all work from this value, so set it before
// calling them for a new depth.
void S_SONARRANGES_vSetCurrentDepth(float fMetres) { s_fCurrentDepth = fMetres; }
float S_SONARRANGES_fCurrentDepth(void) { return s_fCurrentDepth; }

float S_SONARRANGES_fDisplayedLowerRange(void) { return s_fCurrentDisplayedLowerRange; }
