// View owners (any thread, no lock): which feature a view and pane belong to, from the view
// and pane numbers alone (and 'YST3' for the side view), so that the view task, the
// information layers and the features need not include each other to ask.
#include "screen/u_viewowner.h"

#include <algorithm>
#include <initializer_list>

#include "screen/t_view.h"
#include "system/h_database.h"

namespace {

struct Pane {
  LAYER_ID view;
  S32 nSplit;
};

// -3 for the view or the split stands for the current one.
Pane s_Resolve(LAYER_ID view, S32 nSplit) {
  return {view == UNKNOWN_VIEW ? U_VIEW_eCurrentView() : view,
          nSplit == UNKNOWN_SPLIT ? static_cast<S32>(U_VIEW_eCurrentSplit()) : nSplit};
}

bool s_bIn(LAYER_ID view, std::initializer_list<LAYER_ID> views) {
  return std::find(views.begin(), views.end(), view) != views.end();
}

// A view in any pane, in the left pane or in the right pane.
bool s_bPaneIn(const Pane& p, std::initializer_list<LAYER_ID> any, std::initializer_list<LAYER_ID> left,
               std::initializer_list<LAYER_ID> right) {
  if (s_bIn(p.view, any)) return true;
  if (p.nSplit == SPLIT_LEFT_WINDOW && s_bIn(p.view, left)) return true;
  return p.nSplit == SPLIT_RIGHT_WINDOW && s_bIn(p.view, right);
}

BOOLEAN s_b(bool b) { return b ? TRUE : FALSE; }

}  // namespace

// ---- Navigation panes.

BOOLEAN T_NAV_bIsMyView(LAYER_ID view, S32 nSplitSide) {
  return s_b(s_bPaneIn(s_Resolve(view, nSplitSide), {54, 67, 58, 55, 56, 57}, {53, 41}, {51, 69, 59, 68}));
}

BOOLEAN T_NAV_bIsMyChartView(LAYER_ID view) {
  return s_b(s_bPaneIn(s_Resolve(view, UNKNOWN_SPLIT), {54, 67, 51, 69, 59, 56, 55, 57}, {53, 41}, {68}));
}

BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID view, S32 nSplitSide) {
  return s_b(s_bPaneIn(s_Resolve(view, nSplitSide), {54, 67, 55}, {53, 41}, {68, 51, 69, 59, 56, 57}));
}

BOOLEAN T_NAV_bIsMyChartMainView(LAYER_ID view, S32 nSplitSide) {
  return s_b(s_bPaneIn(s_Resolve(view, nSplitSide), {54, 67, 55}, {}, {51, 69, 68, 59, 56, 57}));
}

BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID view) {
  return s_b(s_bPaneIn(s_Resolve(view, UNKNOWN_SPLIT), {58, 56}, {57}, {}));
}

BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID view, S32 nSplitSide) {
  return s_b(s_bPaneIn(s_Resolve(view, nSplitSide), {58}, {56, 57}, {}));
}

BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view) {
  return s_b(s_bIn(s_Resolve(view, UNKNOWN_SPLIT).view, {55, 57}));
}

// ---- Sonar panes.

BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID view, S32 nSplitSide) {
  const Pane p = s_Resolve(view, nSplitSide);
  if (p.view == SONAR_SIDEVIEW) {
    U32 u32 = 0;
    return s_b(!(H_DATABASE_bFetchU32(FCID_YST3, &u32, nullptr, nullptr) && u32 == 3));
  }
  return s_b(s_bPaneIn(p, {21, 23, 26, 30, 32, 33, 36, 39, 40, 63, 64, 66}, {29, 43, 49, 51, 59, 69},
                       {29, 41, 53, 60, 61}));
}

BOOLEAN T_N_HISTORY_bInFlankviewView(void) {
  return s_b(s_bPaneIn(s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT), {24, 36}, {39, 40}, {41}));
}
