// Navigation view tests (navigation module, any thread, no lock): which view and pane is a
// navigation pane, a chart, a chart with a cursor, a bird's-eye chart or an instrument view.
// The value -3 stands for the current view or active pane.
#include "chart/t_nav.h"
#include "chart/t_nav_internal.h"
#include "screen/t_view.h"

// Answers yes or no about a view number and a pane. Each test first replaces the "current"
// placeholders with what the screen module reports, then compares the view with fixed number lists
// and, for some split views, the side of the pane. The two tables hold view and pane pairs by name
// and are not read by the tests, so a new view has to be entered in both places. No state is kept
// here.
const VIEW_AND_SPLIT s_aNavViews[NAV_VIEW_COUNT] = {
    {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
};

// Compared with the table above, this one leaves out the full-window bird's-eye view and the left
// pane of the two chart plus bird's-eye views.
const VIEW_AND_SPLIT s_aChartViews[NAV_CHART_VIEW_COUNT] = {
    {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
};

namespace {

// The screen module is asked only when the placeholder is passed, so an explicit view need not be
// the one on screen.
LAYER_ID s_eView(LAYER_ID view) { return view == UNKNOWN_VIEW ? U_VIEW_eCurrentView() : view; }
S32 s_nSplit(S32 nSplit) { return nSplit == UNKNOWN_SPLIT ? U_VIEW_eCurrentSplit() : nSplit; }

BOOLEAN s_b(bool b) { return b ? TRUE : FALSE; }

bool s_bIn(LAYER_ID view, std::initializer_list<LAYER_ID> views) {
  for (LAYER_ID v : views) {
    if (v == view) return true;
  }
  return false;
}

}  // namespace

// Views 54, 67, 58, 55, 56 and 57 match in either pane. The rest depend on the side: 51 passes
// with the right pane and fails with the left.
BOOLEAN T_NAV_bIsMyView(LAYER_ID view, S32 nSplitSide) {
  view = s_eView(view);
  const S32 nSplit = s_nSplit(nSplitSide);
  return s_b(s_bIn(view, {54, 67, 58, 55, 56, 57}) ||
             (s_bIn(view, {51, 69, 59, 68}) && nSplit == SPLIT_RIGHT_WINDOW) ||
             (s_bIn(view, {53, 41}) && nSplit == SPLIT_LEFT_WINDOW));
}

// There is no pane argument, so the active pane decides even when another view is passed in. Views
// 51, 69 and 59 match here whichever pane is active, unlike in T_NAV_bIsMyView.
BOOLEAN T_NAV_bIsMyChartView(LAYER_ID view) {
  view = s_eView(view);
  const S32 nSplit = U_VIEW_eCurrentSplit();
  return s_b(s_bIn(view, {54, 67, 51, 69, 59, 56, 55, 57}) ||
             (s_bIn(view, {53, 41}) && nSplit == SPLIT_LEFT_WINDOW) ||
             (view == 68 && nSplit == SPLIT_RIGHT_WINDOW));
}

// Views 56 and 57 need the right pane here and the left one in T_NAV_bIsMyBirdsEyeCursorView, so
// one view and pane never passes both tests.
BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID view, S32 nSplitSide) {
  view = s_eView(view);
  const S32 nSplit = s_nSplit(nSplitSide);
  return s_b(s_bIn(view, {54, 67, 55}) || (s_bIn(view, {53, 41}) && nSplit == SPLIT_LEFT_WINDOW) ||
             (s_bIn(view, {68, 51, 69, 59, 56, 57}) && nSplit == SPLIT_RIGHT_WINDOW));
}

// Same result as the cursor test, except that views 53 and 41 fail in both panes.
BOOLEAN T_NAV_bIsMyChartMainView(LAYER_ID view, S32 nSplitSide) {
  view = s_eView(view);
  const S32 nSplit = s_nSplit(nSplitSide);
  return s_b(s_bIn(view, {54, 67, 55}) || (s_bIn(view, {51, 69, 68, 59, 56, 57}) && nSplit == SPLIT_RIGHT_WINDOW));
}

// View 56 matches whichever pane is active, while 57 needs the active pane to be the left one.
BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID view) {
  view = s_eView(view);
  return s_b(s_bIn(view, {58, 56}) || (view == 57 && U_VIEW_eCurrentSplit() == SPLIT_LEFT_WINDOW));
}

BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID view, S32 nSplitSide) {
  view = s_eView(view);
  const S32 nSplit = s_nSplit(nSplitSide);
  return s_b(view == 58 || (s_bIn(view, {56, 57}) && nSplit == SPLIT_LEFT_WINDOW));
}

BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view) { return s_b(s_bIn(s_eView(view), {55, 57})); }
