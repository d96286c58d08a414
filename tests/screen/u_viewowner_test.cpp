// The view owners: the seven navigation view tests over every pane of the chart views (and one
// sonar view), with explicit arguments and with -3 for the current view and pane; the sonar
// cursor panes.
#include <gtest/gtest.h>

#include "platform/host_root.h"
#include "screen/u_viewowner.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"

namespace {

// Per view, the answers for the splits full, left and right ('1' TRUE): the split is the
// argument of the pane tests and the current pane of the view tests.
struct Row {
  // Passed as the explicit argument and also written to CVEW, so one row drives both forms of each
  // call.
  LAYER_ID view;
  // Every string needs three characters, because the loop indexes 0 to 2 without checking the
  // length.
  const char* pcMyView;
  // The chart, bird's-eye and instrument tests take no split, so for them the digit depends on the
  // pane held in CVAS even when the view is given.
  const char* pcChart;
  const char* pcChartCursor;
  const char* pcChartMain;
  const char* pcBirdsEye;
  const char* pcBirdsEyeCursor;
  const char* pcInstrument;
};

// View 57 read across: the chart cursor "001" is TRUE in the right pane alone, the bird's-eye
// "010" in the left alone, and the instrument "111" whatever the pane.
constexpr Row kRows[] = {
    //       MyView  Chart  Cursor  Main   Bird   BirdCur Instr
    {54, "111", "111", "111", "111", "000", "000", "000"},
    {67, "111", "111", "111", "111", "000", "000", "000"},
    {58, "111", "000", "000", "000", "111", "111", "000"},
    {55, "111", "111", "111", "111", "000", "000", "111"},
    {57, "111", "111", "001", "001", "010", "010", "111"},
    {51, "001", "111", "001", "001", "000", "000", "000"},
    {69, "001", "111", "001", "001", "000", "000", "000"},
    {53, "010", "010", "010", "000", "000", "000", "000"},
    {59, "001", "111", "001", "001", "000", "000", "000"},
    {56, "111", "111", "001", "001", "111", "010", "000"},
    {68, "001", "001", "001", "001", "000", "000", "000"},
    {41, "010", "010", "010", "000", "000", "000", "000"},
    {21, "000", "000", "000", "000", "000", "000", "000"},  // a sonar view
};

class NavViews : public ::testing::Test {
 protected:
  // A fresh database for each test keeps CVEW, CVAS and YST3 values of one test from deciding the
  // answers of the next.
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
  }
  // Sets the pair that the owner tests fall back on when they are passed UNKNOWN_VIEW and
  // UNKNOWN_SPLIT.
  static void Current(LAYER_ID view, S32 nSplit) {
    H_DATABASE_bUpdateValueS32(FCID_CVEW, view, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_CVAS, nSplit, P_NORMAL);
  }
};

TEST_F(NavViews, EveryPaneOfEveryChartView) {
  for (const Row& r : kRows) {
    for (int i = 0; i < 3; ++i) {
      // Relies on the full, left and right enumerators being consecutive, in the order of the
      // digits.
      const S32 nSplit = SPLIT_FULL_WINDOW + i;
      // Must come before the explicit calls too, since those without a split argument still read
      // the current pane.
      Current(r.view, nSplit);
      // Checks both forms against the same digit. For view 53, i = 1 picks the '1' of "010", so
      // the left pane must give TRUE from the arguments and from the database alike.
      const auto expect = [&](const char* pcName, const char* pcRow, BOOLEAN bExplicit, BOOLEAN bCurrent) {
        const BOOLEAN bWanted = pcRow[i] == '1' ? TRUE : FALSE;
        EXPECT_EQ(bExplicit, bWanted) << pcName << " view " << r.view << " split " << nSplit;
        EXPECT_EQ(bCurrent, bWanted) << pcName << " (current) view " << r.view << " split " << nSplit;
      };
      expect("MyView", r.pcMyView, T_NAV_bIsMyView(r.view, nSplit), T_NAV_bIsMyView(UNKNOWN_VIEW, UNKNOWN_SPLIT));
      expect("ChartView", r.pcChart, T_NAV_bIsMyChartView(r.view), T_NAV_bIsMyChartView(UNKNOWN_VIEW));
      expect("ChartCursorView", r.pcChartCursor, T_NAV_bIsMyChartCursorView(r.view, nSplit),
             T_NAV_bIsMyChartCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT));
      expect("ChartMainView", r.pcChartMain, T_NAV_bIsMyChartMainView(r.view, nSplit),
             T_NAV_bIsMyChartMainView(UNKNOWN_VIEW, UNKNOWN_SPLIT));
      expect("BirdsEyeView", r.pcBirdsEye, T_NAV_bIsMyBirdsEyeView(r.view), T_NAV_bIsMyBirdsEyeView(UNKNOWN_VIEW));
      expect("BirdsEyeCursorView", r.pcBirdsEyeCursor, T_NAV_bIsMyBirdsEyeCursorView(r.view, nSplit),
             T_NAV_bIsMyBirdsEyeCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT));
      expect("InstrumentView", r.pcInstrument, T_NAV_bIsMyInstrumentView(r.view),
             T_NAV_bIsMyInstrumentView(UNKNOWN_VIEW));
    }
  }
}

// The tests without a split argument follow the current pane, not a pane of their view.
TEST_F(NavViews, ViewOnlyTestsReadTheCurrentPane) {
  // The current view differs from the views asked about and stays the same throughout; only the
  // pane changes below, so a changed answer can come only from CVAS.
  Current(CHART_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  EXPECT_TRUE(T_NAV_bIsMyChartView(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY));
  EXPECT_TRUE(T_NAV_bIsMyBirdsEyeView(CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY));
  Current(CHART_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
  EXPECT_FALSE(T_NAV_bIsMyChartView(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY));
  EXPECT_FALSE(T_NAV_bIsMyBirdsEyeView(CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY));
  // The right pane does not rule out every chart view: this one is still TRUE there.
  EXPECT_TRUE(T_NAV_bIsMyChartView(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY));
}

TEST_F(NavViews, SonarCursorPanes) {
  struct Case {
    LAYER_ID view;
    SPLIT_WINDOW_TYPE split;
    BOOLEAN want;
  } const cases[] = {
      {21, SPLIT_FULL_WINDOW, TRUE},  {66, SPLIT_RIGHT_WINDOW, TRUE}, {29, SPLIT_LEFT_WINDOW, TRUE},
      {29, SPLIT_RIGHT_WINDOW, TRUE}, {43, SPLIT_LEFT_WINDOW, TRUE},  {43, SPLIT_RIGHT_WINDOW, FALSE},
      {60, SPLIT_LEFT_WINDOW, FALSE}, {60, SPLIT_RIGHT_WINDOW, TRUE}, {59, SPLIT_LEFT_WINDOW, TRUE},
      {53, SPLIT_LEFT_WINDOW, FALSE}, {62, SPLIT_FULL_WINDOW, FALSE}, {24, SPLIT_FULL_WINDOW, TRUE},
      {54, SPLIT_FULL_WINDOW, FALSE},
  };
  for (const Case& c : cases) {
    // Runs before Current, while the database still holds the previous case. For view 43 right,
    // that is 43 left, which is TRUE, so the expected FALSE proves the arguments are used.
    EXPECT_EQ(T_N_HISTORY_bIsMyCursorView(c.view, c.split), c.want) << c.view << " " << c.split;
    Current(c.view, c.split);
    EXPECT_EQ(T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT), c.want) << c.view << " " << c.split;
  }
  // View 24 was TRUE in the loop with YST3 unwritten; the value 3 turns it off.
  H_DATABASE_bUpdateValueU32(FCID_YST3, 3, P_NORMAL);
  EXPECT_FALSE(T_N_HISTORY_bIsMyCursorView(24, SPLIT_FULL_WINDOW));
  // Writing 2 brings it back, so the value matters and not merely the presence of the entry.
  H_DATABASE_bUpdateValueU32(FCID_YST3, 2, P_NORMAL);
  EXPECT_TRUE(T_N_HISTORY_bIsMyCursorView(24, SPLIT_FULL_WINDOW));
}

}  // namespace
