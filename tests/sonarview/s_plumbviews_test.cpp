// The plumbview draw callbacks: which window each pane shows and where, the 2-D over
// plumbview pane with its shared range and divider, and reference pictures of the views drawn
// from fixed history columns (tests/data/sonarview/, regenerate with UNIT_REGENERATE_GOLDEN=1).
#include "sonarview/s_plumbviews.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/g_color.h"
#include "sonar_draw_fixture.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "system/data_types.h"
#include "tasklayer/l_mutex.h"
#include "ui/reference_picture.h"

namespace {

// Runs the plumbview draw callbacks on rings of known content and checks which ring column lands
// on which frame pixel. Prepare stores the view, lays out the windows and overwrites their ranges
// and ring pixels; Spec describes the pane; the callback then draws into the frame. At reads a
// ring column back from the frame and Back says which column belongs there, counting from the
// newest one, 249, which is just before the next free column. Frame y counts upwards, so the upper
// half of a pane starts at y 240.
constexpr U16 NEXT_FREE = 250;

class PlumbviewDraw : public SonarWindowsDraw {
 protected:
  void SetUp() override {
    SonarWindowsDraw::SetUp();
    S_SONARWINDOW_vSetBeamSelect(BEAM_HIGH_FREQUENCY);
    S_SONARWINDOW_vSetCurrentView(NO_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    T_N_HISTORY_vSetSonarColorTable(0);
    Put(FCID_SSTS, 15);
    T_N_HISTORY_vSetPVBeamBlend();
  }
  // Stores the view and its active pane in the database, apart from the layer passed in the window
  // specification, so a test can change either one.
  static void View(LAYER_ID view, SPLIT_WINDOW_TYPE active) {
    H_DATABASE_bUpdateEverythingS32(FCID_CVEW, view, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_CVAS, active, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }

  // Lays the windows out for the layer, then gives every ring a known content and range: the
  // column and window code (window k painted k + 1), or a water column in palette colours.
  void Prepare(LAYER_ID layer, SPLIT_WINDOW_TYPE active, bool bPicture = false) {
    View(layer, active);
    // The window settings are shared state guarded by this lock, so the layout and the overrides
    // that follow are made as one step.
    L_MUTEX_LockWait(RES_S_INFO);
    // The layout has to run before the loop, which reads each window's beam and ring and replaces
    // the ranges the layout left.
    vVerifyAndUpdateWindowSettings(layer);
    SonarViewInfo.u32DepthLines = 3;
    SonarViewInfo.bFishID = FALSE;
    SonarViewInfo.unitsDepth = U_FEET;
    for (int k = 0; k < SONAR_WINDOWS; ++k) {
      SONAR_WINDOW& w = SonarViewInfo.Window[k];
      w.bTriggerTotalScreenUpdate = FALSE;
      w.bManualDepthRange = FALSE;
      w.ScreenHistory.u16NextFreeColumn = NEXT_FREE;
      w.u32UpperDigits = 0;
      w.u32LowerDigits = 60;
      w.u32UpperSample = 0;
      w.u32LowerSample = 1400;
      // A window on the combined plumbview beam gets the imaging part of the colour table, the
      // others the first part.
      Paint(w.ScreenHistory.pBmp, k, bPicture, w.Beam == BEAM_PLUMBVIEW_COMBINED);
    }
    L_MUTEX_Unlock(RES_S_INFO);
  }

  static void Paint(BITMAP* p, int k, bool bPicture, bool bImaging) {
    COLOR* px = reinterpret_cast<COLOR*>(p->pBuffer);
    // Rows are stepped by the buffer's width, which may differ from the pixels_wide columns that
    // are painted.
    const int pitch = static_cast<int>(p->__u32PixelWidthOfBuffer);
    // Entries stay within 4 to 31, so the colours used are 4 to 31 for a 2-D window and 204 to 231
    // for an imaging one.
    const U32 first = bImaging ? 200 : 0;
    for (int r = 0; r < 480; ++r) {
      for (int c = 0; c < p->pixels_wide; ++c) {
        COLOR v = WindowPixel(c, k);
        if (bPicture) {
          // The bottom swings between ring rows 130 and 170 along the columns.
          const int bottom = 150 + static_cast<int>(20 * std::sin(c * 0.04));
          // The fish is centred on column 190, which is 59 columns older than the newest, so it is
          // visible in each of the panes drawn.
          const int dc = c - (NEXT_FREE - 60);
          // The arch peaks at row 90 and sinks to row 98 at nine columns from its centre (81 / 10
          // = 8), and is five rows thick.
          const bool bFish = std::abs(dc) < 10 && std::abs(r - (90 + dc * dc / 10)) <= 2;
          U32 entry = 4 + static_cast<U32>((r / 6 + c / 9) % 5);
          if (bFish) entry = 29;
          else if (r >= bottom) entry = 31 - static_cast<U32>(std::min(27, (r - bottom) / 4));
          v = gCOLOR_pcolColorTable[first + entry];
        }
        px[r * pitch + c] = v;
      }
    }
  }

  static WINDOW_SPECIFICATION Spec(LAYER_ID layer, SPLIT_WINDOW_TYPE pane, SPLIT_WINDOW_TYPE active, S32 left,
                                   S32 right, BOOLEAN bExpedited = FALSE) {
    WINDOW_SPECIFICATION s{};
    s.currentLayer = layer;
    s.activeWindow = active;
    s.drawWindowType = pane;
    s.drawWindow = {left, 479, right, 0};
    s.bExpedited = bExpedited;
    return s;
  }
  // The ring column k columns older than the newest, in window n's ring as the layout made it.
  int Back(int k, int n = 0) const {
    const int P = bmps[n]->pixels_wide;
    // The remainder of a negative number is negative in C++, hence the second step. In a ring of
    // 820 columns, k 779 gives 249 - 779 = -530 and so column 290.
    return ((NEXT_FREE - 1 - k) % P + P) % P;
  }
};

TEST_F(PlumbviewDraw, EachPaneShowsItsWindowNewestAtTheRight) {
  struct Case {
    LAYER_ID layer;
    SPLIT_WINDOW_TYPE pane;
    S32 left, right;
    int window;
    void (*draw)(BITMAP*, WINDOW_SPECIFICATION*);
  } cases[] = {{PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799, 0, T_N_HISTORY_vDrawPlumbview},
               {PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 400, 799, 1, T_N_HISTORY_vDrawPlumbviewSplit},
               {CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 0, 399, 0, T_N_HISTORY_vDrawPlumbviewSplit}};
  for (const Case& c : cases) {
    Prepare(c.layer, c.pane);
    G_BMP_vSet(frame.p, FRAME);
    WINDOW_SPECIFICATION s = Spec(c.layer, c.pane, c.pane, c.left, c.right);
    c.draw(frame.p, &s);
    EXPECT_EQ(At(c.right - 100, c.window), Back(100, c.window)) << c.layer;
    // Near the left edge the expected column is older than the ring's start, so this also covers
    // the wrap: in the pane from 400 to 799 it is 379 columns back, or 249 - 379 = -130 before
    // wrapping.
    EXPECT_EQ(At(c.left + 20, c.window), Back(c.right - c.left - 20, c.window)) << c.layer;
    EXPECT_EQ(SonarHistoryState.CursorWindow.s32ClipLeft, c.left) << c.layer;
    EXPECT_EQ(SonarHistoryState.CursorWindow.s32ClipRight, c.right == 399 ? 399 : 799) << c.layer;
  }
}

TEST_F(PlumbviewDraw, TwoDOverPlumbviewSharesTheRangeAndKeepsTheCursorAbove) {
  Prepare(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
  L_MUTEX_LockWait(RES_S_INFO);
  // These values differ from the 60 and 1400 that Prepare gave every window, so finding them in
  // window 3 proves they were copied from window 0.
  SonarViewInfo.Window[0].u32LowerDigits = 77;
  SonarViewInfo.Window[0].u32LowerSample = 1800;
  SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = TRUE;
  L_MUTEX_Unlock(RES_S_INFO);
  G_BMP_vSet(frame.p, FRAME);
  WINDOW_SPECIFICATION s = Spec(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, SPLIT_RIGHT_WINDOW, 400, 799);
  T_N_HISTORY_vDrawPlumbviewSonarSplit(frame.p, &s);
  // Window 3 took window 0's range; the regular frame cleared both flags after using them.
  EXPECT_EQ(SonarViewInfo.Window[3].u32LowerDigits, 77u);
  EXPECT_EQ(SonarViewInfo.Window[3].u32LowerSample, 1800u);
  EXPECT_FALSE(SonarViewInfo.Window[3].bTriggerTotalScreenUpdate);
  EXPECT_FALSE(SonarViewInfo.Window[0].bTriggerTotalScreenUpdate);
  // Pixel 700 is 99 left of the pane's right edge at 799, so both halves must show the column 99
  // older than the newest.
  EXPECT_EQ(At(700, 3, 100), Back(99, 3));  // plumbview in the lower half
  EXPECT_EQ(At(700, 0, 330), Back(99));     // 2-D in the upper half
  // The divider is the two rows on either side of the middle of the 480 rows; row 238 below it is
  // already background.
  EXPECT_EQ(frame.at(500, 239), gCOLOR_pcolColorTable[131]);
  EXPECT_EQ(frame.at(500, 240), gCOLOR_pcolColorTable[131]);
  EXPECT_EQ(frame.at(500, 238), S_SONARPALETTE_colorBackGround());
  // Clipping at 240 keeps the cursor in the 2-D half, off the plumbview and the lower divider row.
  EXPECT_EQ(SonarHistoryState.CursorWindow.s32ClipBottom, 240);
  EXPECT_EQ(frame.at(300, 200), FRAME);  // nothing outside the pane
}

TEST_F(PlumbviewDraw, TwoDOverPlumbviewRefusesAnotherView) {
  Prepare(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
  // The windows stay laid out for the combined view; only the stored view and the layer in the
  // specification change, so an untouched frame means the callback turned the request down.
  View(SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  G_BMP_vSet(frame.p, FRAME);
  WINDOW_SPECIFICATION s = Spec(SONAR_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, SPLIT_RIGHT_WINDOW, 400, 799);
  T_N_HISTORY_vDrawPlumbviewSonarSplit(frame.p, &s);
  EXPECT_TRUE(frame.changed(FRAME).empty());
}

TEST_F(PlumbviewDraw, InsetFillsTheLowerRightCorner) {
  SonarHistoryState.u32ComboViewSonarWindowWidth = 300;
  SonarHistoryState.u32ComboViewSonarWindowHeight = 480;
  Prepare(CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  G_BMP_vSet(frame.p, FRAME);
  WINDOW_SPECIFICATION s = Spec(CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, SPLIT_FULL_WINDOW, 0, 799);
  T_N_HISTORY_vDrawComboViewPVOverlay(frame.p, &s);
  // The inset is 300 wide and ends at x 799, so it starts at 500: pixel 600 is 199 columns back,
  // pixel 500 is 299 back, and 499 still belongs to the frame.
  EXPECT_EQ(At(600, 0), Back(199));
  EXPECT_EQ(At(500, 0), Back(299));
  EXPECT_EQ(frame.at(499, 200), FRAME);
}

// ---- Reference pictures from the same columns ------------------------------------------

TEST_F(PlumbviewDraw, ReferencePictures) {
  struct Reference {
    const char* name;
    LAYER_ID layer;
    SPLIT_WINDOW_TYPE pane;
    S32 left, right;
    void (*draw)(BITMAP*, WINDOW_SPECIFICATION*);
  } refs[] = {
      {"plumbview_full", PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799, T_N_HISTORY_vDrawPlumbview},
      {"plumbview_split", PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 400, 799,
       T_N_HISTORY_vDrawPlumbviewSplit},
      {"plumbview_over_2d", CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 400, 799,
       T_N_HISTORY_vDrawPlumbviewSonarSplit},
      {"plumbview_inset", CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799,
       T_N_HISTORY_vDrawComboViewPVOverlay},
  };
  SonarHistoryState.u32ComboViewSonarWindowWidth = 280;
  SonarHistoryState.u32ComboViewSonarWindowHeight = 480;
  for (const Reference& r : refs) {
    Prepare(r.layer, r.pane, true);
    // Prepare clears this flag in every window, so it has to be set after that call and again for
    // each picture.
    SonarViewInfo.Window[0].bManualDepthRange = TRUE;
    G_BMP_vSet(frame.p, 0x0000);
    WINDOW_SPECIFICATION s = Spec(r.layer, r.pane, r.pane, r.left, r.right);
    r.draw(frame.p, &s);
    CompareWithReference(frame, r.name, "sonarview");
  }
}

}  // namespace
