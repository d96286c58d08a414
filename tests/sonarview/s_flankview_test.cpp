// The flankview callback: where each half of each pane lands and how its ring is turned, the
// divider, the cursor clip, what the side labels show, and reference pictures drawn from fixed
// rings (regenerate with UNIT_REGENERATE_GOLDEN=1; they live in tests/data/sonarview/).
#include "sonarview/s_flankview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/g_color.h"
#include "sonar_draw_fixture.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonarpalette.h"
#include "system/data_types.h"
#include "tasklayer/l_mutex.h"
#include "ui/reference_picture.h"

namespace {

constexpr COLOR FRAME = 0x1111;
constexpr U16 NEXT_FREE = 250;  // the newest ping is ring column 249
constexpr int RING_COLUMNS = 480;

// A turned ring's pixel at ring column c (one ping) and ring row r (distance from the boat).
COLOR Code(int c, int r) { return static_cast<COLOR>((c & 0x1FF) | ((r & 0x7F) << 9)); }
int ColumnOf(COLOR v) { return v & 0x1FF; }
int RowOf(COLOR v) { return (v >> 9) & 0x7F; }
int Ring(int c) { return ((c % RING_COLUMNS) + RING_COLUMNS) % RING_COLUMNS; }

class FlankviewDraw : public SonarWindowsDraw {
 protected:
  void SetUp() override {
    SonarWindowsDraw::SetUp();
    Put(FCID_SSTS, 31);
    SonarHistoryState.bTerrainMode = FALSE;
  }

  // Lays the windows out for the layer afresh and gives every ring a known content: the
  // column/row code, or a side-imaging picture (a bottom line at a distance that changes from
  // ping to ping, a rock and a fish).
  void Prepare(LAYER_ID layer, bool bPicture = false, U32 u32LeftRange = 60, U32 u32RightRange = 60) {
    H_DATABASE_bUpdateEverythingS32(FCID_CVEW, layer, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    L_MUTEX_LockWait(RES_S_INFO);
    S_SONARWINDOW_vSetCurrentView(NO_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    vVerifyAndUpdateWindowSettings(layer);
    SonarViewInfo.bFishID = FALSE;
    SonarViewInfo.unitsDepth = U_FEET;
    for (int k = 0; k < SONAR_WINDOWS; ++k) {
      SONAR_WINDOW& w = SonarViewInfo.Window[k];
      w.bTriggerTotalScreenUpdate = FALSE;
      w.ScreenHistory.u16NextFreeColumn = NEXT_FREE;
      w.u32UpperDigits = 0;
      w.u32LowerDigits = k % 2 == 1 ? u32LeftRange : u32RightRange;
      Paint(w.ScreenHistory.pBmp, k, bPicture);
    }
    L_MUTEX_Unlock(RES_S_INFO);
  }

  static void Paint(BITMAP* p, int k, bool bPicture) {
    COLOR* px = reinterpret_cast<COLOR*>(p->pBuffer);
    const int pitch = static_cast<int>(p->__u32PixelWidthOfBuffer);
    for (int r = 0; r < p->pixels_high_full_screen; ++r) {
      for (int c = 0; c < p->pixels_wide; ++c) {
        COLOR v = Code(c, r);
        if (bPicture) {
          const int age = Ring(NEXT_FREE - 1 - c);  // pings before the newest
          const int bottom = 180 + static_cast<int>(50 * std::sin(age * 0.02 + k)) + 15 * k;
          const int da = age - 80;
          const bool bRock = std::abs(da) < 18 && std::abs(r - bottom - 30) < 12 - std::abs(da) / 2;
          const bool bFish = std::abs(age - 30) < 3 && std::abs(r - 90) < 6;
          U32 entry = 0;
          if (r < 4) entry = 8;
          else if (bFish || bRock) entry = 28;
          else if (r >= bottom) entry = 31 - static_cast<U32>(std::min(27, (r - bottom) / 6));
          else if ((c * 7 + r * 13) % 29 == 0) entry = 5;
          v = entry == 0 ? S_SONARPALETTE_colorBackGround() : gCOLOR_pcolColorTable[entry];
        }
        px[r * pitch + c] = v;
      }
    }
  }

  static WINDOW_SPECIFICATION Spec(LAYER_ID layer, SPLIT_WINDOW_TYPE pane, S32 bottom, S32 top,
                                   SPLIT_WINDOW_TYPE active = SPLIT_LEFT_WINDOW, BOOLEAN bExpedited = FALSE) {
    WINDOW_SPECIFICATION s{};
    s.currentLayer = layer;
    s.activeWindow = active;
    s.drawWindowType = pane;
    s.drawWindow = {0, top, 799, bottom};
    s.bExpedited = bExpedited;
    return s;
  }
};

// One pane: where its halves must end, read on one row free of labels.
struct Geometry {
  const char* name;
  LAYER_ID layer;
  SPLIT_WINDOW_TYPE pane;
  S32 bottom, top;   // the pane's clip rows
  FOURCHARID side;   // the side setting of the pane
  U32 S;
  bool terrain;
  int leftEnd;       // last x of the left half, -1 none
  int rightStart;    // first x of the right half, -1 none
};

TEST_F(FlankviewDraw, HalvesAreTurnedRingsMeetingAtTheBoat) {
  const Geometry cases[] = {
      {"both", SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479, FCID_SSWV, 3, false, 396, 401},
      {"both terrain", SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479, FCID_SSWV, 3, true, 399, 399},
      {"left only", SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479, FCID_SSWV, 1, false, 799, -1},
      {"right only", SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479, FCID_SSWV, 2, false, -1, 0},
      {"upper of 36", SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 243, 479, FCID_SSWU, 3, false, 396, 401},
      {"lower of 36", SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 0, 237, FCID_SSWL, 2, false, -1, 0},
  };
  for (const Geometry& g : cases) {
    SCOPED_TRACE(g.name);
    Put(g.side, g.S);
    Prepare(g.layer);
    SonarHistoryState.bTerrainMode = g.terrain ? TRUE : FALSE;
    G_BMP_vSet(frame.p, FRAME);
    WINDOW_SPECIFICATION s = Spec(g.layer, g.pane, g.bottom, g.top);
    T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);

    // Nothing is drawn outside the pane.
    for (int y = 0; y < 480; ++y) {
      if (y >= g.bottom && y <= g.top) continue;
      ASSERT_EQ(frame.row(y, FRAME).size(), 0u) << "row " << y;
    }
    // The newest ping is on the top row, older ones below, one per row.
    const int y = (g.bottom + g.top) / 2;
    const int age = g.top - y;
    if (g.leftEnd >= 0) {
      EXPECT_EQ(ColumnOf(frame.at(0, y)), Ring(NEXT_FREE - 1 - age));
      EXPECT_EQ(ColumnOf(frame.at(g.leftEnd, g.top)), NEXT_FREE - 1);
      // Distance grows from the boat outwards to the left edge.
      EXPECT_EQ(RowOf(frame.at(g.leftEnd, y)), 0);
      EXPECT_EQ(RowOf(frame.at(g.leftEnd - 100, y)), 100);
      EXPECT_EQ(RowOf(frame.at(0, y)), g.leftEnd & 0x7F);
    }
    if (g.rightStart >= 0) {
      EXPECT_EQ(ColumnOf(frame.at(799, y)), Ring(NEXT_FREE - 1 - age));
      EXPECT_EQ(RowOf(frame.at(g.rightStart, y)), 0);
      EXPECT_EQ(RowOf(frame.at(g.rightStart + 100, y)), 100);
    }
    // Between two shown halves lies the divider, unless in terrain mode.
    if (g.leftEnd >= 0 && g.rightStart >= 0 && !g.terrain) {
      EXPECT_EQ(frame.at(397, y), gCOLOR_pcolColorTable[35]);
      EXPECT_EQ(frame.at(398, y), gCOLOR_pcolColorTable[131]);
      EXPECT_EQ(frame.at(399, y), gCOLOR_pcolColorTable[131]);
      EXPECT_EQ(frame.at(400, y), gCOLOR_pcolColorTable[35]);
    }
  }
}

// Over plumbview (layers 39 and 40) the flankview pane is the upper one: its labels, ranges
// and boat are measured from the pane's own top, so nothing lands in the pane below.
TEST_F(FlankviewDraw, UpperPaneOverPlumbviewKeepsItsLabelsInThePane) {
  PutBool(FCID_SSVL, true);
  for (bool bCursor : {false, true}) {
    PutBool(FCID_ICAC, bCursor);
    for (LAYER_ID layer : {FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY, FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY}) {
      SCOPED_TRACE(layer);
      Put(FCID_SSWV, 3);
      Prepare(SONAR_SIDEVIEW);  // windows 1 and 2 laid out as the two turned side windows
      L_MUTEX_LockWait(RES_S_INFO);
      S_SONARWINDOW_vSetCurrentView(layer, SPLIT_FULL_WINDOW);
      L_MUTEX_Unlock(RES_S_INFO);
      G_BMP_vSet(frame.p, FRAME);
      WINDOW_SPECIFICATION s = Spec(layer, SPLIT_LEFT_WINDOW, 243, 479);
      T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
      for (int y = 0; y < 243; ++y) ASSERT_EQ(frame.row(y, FRAME).size(), 0u) << "row " << y;
      EXPECT_EQ(ColumnOf(frame.at(0, 300)), Ring(NEXT_FREE - 1 - 179));
    }
  }
}

TEST_F(FlankviewDraw, ShownSideWithoutATurnedRingBlanksThePane) {
  Put(FCID_SSWV, 3);
  Prepare(SONAR_SIDEVIEW);
  SonarViewInfo.Window[2].bVerticalScroll = FALSE;
  WINDOW_SPECIFICATION s = Spec(SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479);
  T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
  EXPECT_TRUE(frame.changed(S_SONARPALETTE_colorBackGround()).empty());
}

TEST_F(FlankviewDraw, OnlyARegularFrameClearsTheShownSidesTotalUpdateFlags) {
  Put(FCID_SSWV, 1);
  Prepare(SONAR_SIDEVIEW);
  SonarViewInfo.Window[1].bTriggerTotalScreenUpdate = TRUE;
  SonarViewInfo.Window[2].bTriggerTotalScreenUpdate = TRUE;
  WINDOW_SPECIFICATION s = Spec(SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479, SPLIT_FULL_WINDOW, TRUE);
  T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
  EXPECT_TRUE(SonarViewInfo.Window[1].bTriggerTotalScreenUpdate);
  s.bExpedited = FALSE;
  T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
  EXPECT_FALSE(SonarViewInfo.Window[1].bTriggerTotalScreenUpdate);
  EXPECT_TRUE(SonarViewInfo.Window[2].bTriggerTotalScreenUpdate);  // the right side is not shown
}

TEST_F(FlankviewDraw, CursorClip) {
  const WINDOW_LOCATION untouched = {-1, -1, -1, -1};
  struct Case {
    LAYER_ID layer;
    SPLIT_WINDOW_TYPE pane, active;
    S32 bottom, top;
    WINDOW_LOCATION expected;
  } cases[] = {
      {SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, SPLIT_FULL_WINDOW, 0, 479, {0, 424, 799, 0}},
      {FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, SPLIT_LEFT_WINDOW, 243, 479, {0, 424, 799, 243}},
      {FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW, 243, 479, untouched},
      {SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, SPLIT_LEFT_WINDOW, 243, 479, {0, 423, 799, 243}},
      {SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, SPLIT_RIGHT_WINDOW, 0, 237, {0, 237, 799, 0}},
      {SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, SPLIT_LEFT_WINDOW, 0, 237, untouched},
  };
  Put(FCID_SSWV, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    Prepare(c.layer);
    SonarHistoryState.CursorWindow = untouched;
    WINDOW_SPECIFICATION s = Spec(c.layer, c.pane, c.bottom, c.top, c.active);
    T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
    const WINDOW_LOCATION& w = SonarHistoryState.CursorWindow;
    EXPECT_EQ(w.s32ClipLeft, c.expected.s32ClipLeft);
    EXPECT_EQ(w.s32ClipTop, c.expected.s32ClipTop);
    EXPECT_EQ(w.s32ClipRight, c.expected.s32ClipRight);
    EXPECT_EQ(w.s32ClipBottom, c.expected.s32ClipBottom);
  }
  EXPECT_EQ(S_FLANKVIEW_eHorizontalWindowSplit(), SPLIT_RIGHT_WINDOW);
  EXPECT_EQ(S_FLANKVIEW_eHorizontalWindowActive(), SPLIT_LEFT_WINDOW);
}

// The x columns at which two drawings of the same pane differ, over rows y0 .. y1.
std::set<int> DiffColumns(const TestBitmap& a, const TestBitmap& b, int y0, int y1) {
  std::set<int> xs;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < 800; ++x)
      if (a.at(x, y) != b.at(x, y)) xs.insert(x);
  return xs;
}

TEST_F(FlankviewDraw, SideLabelsShowTheRangeOnlyWithTheCursorAndNeverInTheLowerPane) {
  struct Case {
    SPLIT_WINDOW_TYPE pane;
    S32 bottom, top;
    bool cursor;
    bool rangeInLabels;
  } cases[] = {
      {SPLIT_LEFT_WINDOW, 243, 479, true, true},
      {SPLIT_LEFT_WINDOW, 243, 479, false, false},
      {SPLIT_RIGHT_WINDOW, 0, 237, true, false},
  };
  Put(FCID_SSWU, 3);
  Put(FCID_SSWL, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    PutBool(FCID_ICAC, c.cursor);
    TestBitmap other{800, 480, FRAME};
    WINDOW_SPECIFICATION s = Spec(SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, c.pane, c.bottom, c.top, c.pane);
    Prepare(SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, false, 30, 30);
    G_BMP_vSet(frame.p, FRAME);
    T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
    Prepare(SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, false, 90, 90);
    T_N_HISTORY_vDrawVerticalScrollView(other.p, &s);
    // Below the top row of range numbers only a label with the range can differ: "30 Left"
    // against "90 Left" near the left edge and "Right 30" against "Right 90" near the right.
    const std::set<int> xs = DiffColumns(frame, other, c.bottom, c.top - 24);
    EXPECT_EQ(!xs.empty(), c.rangeInLabels);
    if (!xs.empty()) {
      EXPECT_LT(*xs.begin(), 40);
      EXPECT_GT(*xs.rbegin(), 760);
    }
    // The top row always shows both ranges.
    EXPECT_FALSE(DiffColumns(frame, other, c.top - 23, c.top).empty());
  }
}

TEST_F(FlankviewDraw, RangeLinesAreLabelledFromTheBoatOutExceptInTerrainMode) {
  PutBool(FCID_SSVL, true);
  PutBool(FCID_ICAC, false);
  struct Case {
    U32 S;
    bool terrain;
    bool labelsOnLines;
  } cases[] = {{3, false, true}, {1, false, true}, {3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.S);
    Put(FCID_SSWV, c.S);
    SonarHistoryState.bTerrainMode = c.terrain ? TRUE : FALSE;
    WINDOW_SPECIFICATION s = Spec(SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479);
    TestBitmap other{800, 480, FRAME};
    Prepare(SONAR_SIDEVIEW, false, 40, 40);
    G_BMP_vSet(frame.p, FRAME);
    T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
    Prepare(SONAR_SIDEVIEW, false, 80, 80);
    T_N_HISTORY_vDrawVerticalScrollView(other.p, &s);
    // Lines every (799 - 0) / 8 = 99 pixels from x 1: 100, 199, 298, (397,) 496, ...
    for (int k = 1; k <= 7; ++k) {
      if (c.S == 3 && k == 4) continue;
      EXPECT_EQ(frame.at(1 + 99 * k, 200), gCOLOR_pcolColorTable[35]) << k;
    }
    // The line labels depend on the range: columns around the lines of k = 2 and 6 differ.
    const std::set<int> xs = DiffColumns(frame, other, 440, 479);
    const bool bNearLine2 = std::any_of(xs.begin(), xs.end(), [](int x) { return std::abs(x - 199) < 12; });
    const bool bNearLine6 = std::any_of(xs.begin(), xs.end(), [](int x) { return std::abs(x - 595) < 12; });
    EXPECT_EQ(bNearLine2, c.labelsOnLines);
    EXPECT_EQ(bNearLine6, c.labelsOnLines);
  }
  SonarHistoryState.bTerrainMode = FALSE;
}

// ---- Reference pictures ------------------------------------------------------------------

TEST_F(FlankviewDraw, ReferencePictures) {
  PutBool(FCID_ICAC, false);
  struct Reference {
    const char* name;
    LAYER_ID layer;
    U32 SSWV, SSWU, SSWL;
    bool lines, terrain;
  } refs[] = {
      {"flankview_both", SONAR_SIDEVIEW, 3, 3, 3, true, false},
      {"flankview_left", SONAR_SIDEVIEW, 1, 3, 3, false, false},
      {"flankview_upper_lower", SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, 3, 3, 2, false, true},
  };
  for (const Reference& r : refs) {
    SCOPED_TRACE(r.name);
    Put(FCID_SSWV, r.SSWV);
    Put(FCID_SSWU, r.SSWU);
    Put(FCID_SSWL, r.SSWL);
    PutBool(FCID_SSVL, r.lines);
    SonarHistoryState.bTerrainMode = r.terrain ? TRUE : FALSE;
    G_BMP_vSet(frame.p, 0x0000);
    if (r.layer == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY) {
      Prepare(SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, true, 60, 80);
      WINDOW_SPECIFICATION upper = Spec(SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 243, 479);
      T_N_HISTORY_vDrawVerticalScrollView(frame.p, &upper);
      WINDOW_SPECIFICATION lower = Spec(SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 0, 237);
      T_N_HISTORY_vDrawVerticalScrollView(frame.p, &lower);
    } else {
      Prepare(SONAR_SIDEVIEW, true, 60, 80);
      WINDOW_SPECIFICATION s = Spec(SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, 0, 479);
      T_N_HISTORY_vDrawVerticalScrollView(frame.p, &s);
    }
    CompareWithReference(frame, r.name, "sonarview");
  }
  SonarHistoryState.bTerrainMode = FALSE;
}

}  // namespace
