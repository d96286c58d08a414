// Sonar window layout per view and the view queries of the history task.
#include "sonarview/s_sonarwindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/g_bitmap.h"
#include "sonarview/s_sonarpalette.h"
#include "screen/t_view.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_historystore.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/sonar_test_fixture.h"
#include "sonarview/t_n_history.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// Lays out the sonar windows for a view and checks the resulting beams, heights, links and
// bitmaps. Setup stores the beam selection and the view, then runs the layout, which combines them
// with database settings and fills the global SonarViewInfo, the beam links and FCID_CSRB.
// Settings are read during the layout, so a test writes them first and calls Setup again after a
// change. The later tests query views by pane and drive the view check, which decides whether a
// layout is needed at all.
class SonarWindows : public SonarTest {
 protected:
  // The selection and the view must be in place before the layout runs, because it derives the
  // windows from both.
  static void Setup(LAYER_ID view, U8 beamSelect = 1) {
    S_SONARWINDOW_vSetBeamSelect(beamSelect);
    S_SONARWINDOW_vSetCurrentView(view, SPLIT_FULL_WINDOW);
    vSetupSonarWindows();
  }
  // Refers to the live global window, so the values seen through it change with the next layout.
  static const SONAR_WINDOW& W(int n) { return SonarViewInfo.Window[n]; }
  // Null when no window shows the beam as its main picture.
  static SONAR_WINDOW* Main(BEAM b) { return S_SONARWINDOW_pBeamLinks(b)->pMain; }
  // Fetch success is checked separately because 0 is itself a valid beam number and could not be
  // told from a missing item.
  static U32 Csrb() {
    U32 u = 0;
    EXPECT_TRUE(H_DATABASE_bFetchU32(FCID_CSRB, &u, nullptr, nullptr));
    return u;
  }
};

struct Win {
  int n;
  BEAM beam;
  // For a vertically scrolling window this is measured across the 800 pixel screen width, which is
  // why it can exceed 480.
  U32 height;
  bool vertical;
};
struct ViewLayout {
  LAYER_ID view;
  U8 beamSelect;
  std::vector<Win> windows;  // every other window shows no beam
  // Expected both in SonarViewInfo and in the database item FCID_CSRB.
  BEAM lpw;
};

// Window numbers are not always consecutive: view 53 uses 0 and 3. Side windows share the screen
// width, 398 + 400 = 798 in view 24 and 399 + 400 = 799 in view 36. View 32 shows one beam twice,
// and view 33 shows beams 1 and 0 separately although the selection is 5.
const ViewLayout kLayouts[] = {
    {21, 1, {{0, 1, 480, false}}, 1},
    {63, 0, {{0, 0, 480, false}}, 0},
    {22, 5, {{0, 5, 480, false}}, 1},  // both down beams: the LPW column uses the 200 kHz beam
    {23, 1, {{0, 6, 480, false}}, 6},
    {59, 1, {{0, 6, 480, false}}, BEAM_NONE},
    {26, 1, {{0, 1, 480, false}, {1, 6, 480, false}}, 1},
    {53, 0, {{0, 0, 240, false}, {3, 6, 240, false}}, BEAM_NONE},
    {32, 1, {{0, 1, 480, false}, {1, 1, 480, false}}, 1},
    {33, 5, {{0, 1, 480, false}, {1, 0, 480, false}}, BEAM_NONE},
    {24, 1, {{0, 1, 240, false}, {1, 2, 398, true}, {2, 3, 400, true}}, BEAM_NONE},
    {36, 1, {{0, 1, 480, false}, {1, 2, 399, true}, {2, 3, 400, true}, {3, 2, 399, true},
             {4, 3, 400, true}, {5, 2, 399, true}, {6, 3, 400, true}}, BEAM_NONE},
    {54, 1, {}, BEAM_NONE},
};

}  // namespace

TEST_F(SonarWindows, EachViewGetsItsWindowsHeightsAndLpwBeam) {
  for (const ViewLayout& c : kLayouts) {
    SCOPED_TRACE(c.view);
    Setup(c.view, c.beamSelect);
    // Visits all windows, not just the listed ones. The views follow each other without a reset,
    // so a beam left over from the previous view would show up here: view 54 must end with none
    // after view 36 filled seven.
    for (int n = 0; n < SONAR_WINDOWS; ++n) {
      const Win* pWant = nullptr;
      for (const Win& w : c.windows)
        if (w.n == n) pWant = &w;
      SCOPED_TRACE(n);
      if (pWant == nullptr) {
        // The height of a window without a beam is not compared, as it may still hold a value.
        EXPECT_EQ(W(n).Beam, BEAM_NONE);
        continue;
      }
      EXPECT_EQ(W(n).Beam, pWant->beam);
      EXPECT_EQ(W(n).u32HistoryHeight, pWant->height);
      EXPECT_EQ(W(n).bVerticalScroll, pWant->vertical ? TRUE : FALSE);
    }
    EXPECT_EQ(SonarViewInfo.LPWBeam, c.lpw);
    EXPECT_EQ(Csrb(), c.lpw);
  }
}

TEST_F(SonarWindows, BeamsLinkToTheirWindowsAndStaleLinksAreCleared) {
  // Each layout here starts from the links of the one before, so the order of the views is part of
  // the test.
  Setup(26);
  EXPECT_EQ(Main(1), &SonarViewInfo.Window[0]);
  EXPECT_EQ(Main(6), &SonarViewInfo.Window[1]);
  Setup(32);
  EXPECT_EQ(Main(6), nullptr);
  EXPECT_EQ(Main(1), &SonarViewInfo.Window[0]);
  // When two windows show the same beam, the first becomes its main window and the second its zoom
  // window.
  EXPECT_EQ(S_SONARWINDOW_pBeamLinks(1)->pZoom, &SonarViewInfo.Window[1]);
  Setup(33);
  EXPECT_EQ(Main(1), &SonarViewInfo.Window[0]);
  EXPECT_EQ(Main(0), &SonarViewInfo.Window[1]);
  // View 32 had set this link; view 33 shows beam 1 once, so it has to be gone.
  EXPECT_EQ(S_SONARWINDOW_pBeamLinks(1)->pZoom, nullptr);
  Setup(53);
  EXPECT_EQ(Main(6), &SonarViewInfo.Window[3]);
  Setup(54);
  for (BEAM b = 0; b < SONAR_HISTORY_BEAMS; ++b) EXPECT_EQ(Main(b), nullptr);
}

// A new layout clears a 2-D window's history to the 2-D palette's background (white on a
// white palette, not black); windows without a 2-D beam are cleared to colour 0.
TEST_F(SonarWindows, NewLayoutClearsTheHistoriesToThePaletteBackground) {
  // The bitmaps must exist before the layout, which clears their pixels.
  S_SONARHISTORY_vCreateHistoryBitmaps();
  for (U32 palette : {1u, 8u}) {  // white and black background
    SCOPED_TRACE(palette);
    H_DATABASE_bUpdateValueU32(FCID_SSPL, palette, 2);
    T_N_HISTORY_vSet2DColorTable(COLOR_PALETTE_ID{});
    // A marker that is neither background colour nor 0, so a pixel the layout skipped is noticed.
    for (const SONAR_WINDOW& w : SonarViewInfo.Window) G_BMP_vSet(w.ScreenHistory.pBmp, 0x1234);
    Setup(21);
    for (const SONAR_WINDOW& w : SonarViewInfo.Window) {
      const COLOR expected = w.Beam == BEAM_NONE ? COLOR{0} : S_SONARPALETTE_colorBackGround();
      const COLOR* p = reinterpret_cast<const COLOR*>(w.ScreenHistory.pBmp->pBuffer);
      EXPECT_EQ(p[0], expected);
      // The last pixel of the 800 by 480 buffer, which shows that the clearing reaches the end.
      EXPECT_EQ(p[800 * 480 - 1], expected);
    }
    // Guards the loop above: if no window had a beam, the background colour would never have been
    // compared.
    EXPECT_NE(SonarViewInfo.Window[0].Beam, BEAM_NONE);
    EXPECT_EQ(S_SONARPALETTE_colorBackGround(), palette == 1 ? 0xFFFF : 0x0000);
  }
}

TEST_F(SonarWindows, ZoomLookbackIsTheUnzoomedWidthCappedAt200) {
  Setup(64);
  // The smaller of the unzoomed width and 200: 320 gives 200, and 150 below stays 150.
  EXPECT_EQ(W(0).u32DepthRangeLookback, 200u);  // 'SSZW' missing: 320
  H_DATABASE_bUpdateValueU32(FCID_SSZW, 150, 2);
  Setup(61);
  EXPECT_EQ(W(0).u32DepthRangeLookback, 150u);
  EXPECT_EQ(W(1).u32DepthRangeLookback, 40u);
}

// The side-beam setting of view 24: which side windows show a beam and how high they are.
TEST_F(SonarWindows, SideViewSettingChoosesTheSideWindows) {
  // A side shown alone takes all 800 pixels, while the hidden window keeps its half, 400 or 398,
  // without a beam. With both sides shown the halves are 398 and 400.
  struct Case {
    U32 sswv;
    BEAM w1, w2;
    U32 h1, h2;
  } const cases[] = {
      {1, 2, BEAM_NONE, 800, 400},
      {2, BEAM_NONE, 3, 398, 800},
      {3, 2, 3, 398, 400},
      {0, 2, 3, 398, 400},  // out of range reads as both
      {7, 2, 3, 398, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sswv);
    H_DATABASE_bUpdateValueU32(FCID_SSWV, c.sswv, 2);
    Setup(24);
    EXPECT_EQ(W(1).Beam, c.w1);
    EXPECT_EQ(W(2).Beam, c.w2);
    EXPECT_EQ(W(1).u32HistoryHeight, c.h1);
    EXPECT_EQ(W(2).u32HistoryHeight, c.h2);
    // In this view a hidden side also loses its main link, unlike the lower and upper pairs of
    // view 36.
    EXPECT_EQ(Main(2), c.w1 == BEAM_NONE ? nullptr : &SonarViewInfo.Window[1]);
    EXPECT_EQ(Main(3), c.w2 == BEAM_NONE ? nullptr : &SonarViewInfo.Window[2]);
    U32 stored = 0;
    H_DATABASE_bFetchU32(FCID_SSWV, &stored, nullptr, nullptr);
    EXPECT_EQ(stored, c.sswv);  // never reset
  }
}

TEST_F(SonarWindows, DataBoxesNarrowTheSideViewOnlyWithReadoutsOn) {
  H_DATABASE_bUpdateValueU32(FCID_SDBO, 2, 2);
  S_SONARWINDOW_vSetAtLeastOneDataboxOn(TRUE);
  H_DATABASE_bUpdateValueBoolean(FCID_FVRO, FALSE, 2);
  // A data box is switched on but the readouts are off, so the side windows keep their full 398
  // and 400.
  Setup(24);
  EXPECT_EQ(W(1).u32HistoryHeight, 398u);
  H_DATABASE_bUpdateValueBoolean(FCID_FVRO, TRUE, 2);
  Setup(24);
  // Each side gives up 80 pixels: 398 - 80 = 318 and 400 - 80 = 320.
  EXPECT_EQ(W(1).u32HistoryHeight, 318u);
  EXPECT_EQ(W(2).u32HistoryHeight, 320u);
  Setup(36);  // view 36 needs no readouts
  // The same 80 pixels come off the 399 and 400 of view 36.
  EXPECT_EQ(W(3).u32HistoryHeight, 319u);
  EXPECT_EQ(W(4).u32HistoryHeight, 320u);
}

TEST_F(SonarWindows, SidePlusSideLinksEveryPairEvenWithoutBeams) {
  H_DATABASE_bUpdateValueU32(FCID_SSWV, 3, 2);
  H_DATABASE_bUpdateValueU32(FCID_SSWL, 1, 2);
  H_DATABASE_bUpdateValueU32(FCID_SSWU, 2, 2);
  // The lower pair follows FCID_SSWL and the upper pair FCID_SSWU, so each hides a different side
  // although FCID_SSWV asks for both.
  Setup(36);
  EXPECT_EQ(W(3).Beam, 2);
  EXPECT_EQ(W(3).u32HistoryHeight, 800u);
  EXPECT_EQ(W(4).Beam, BEAM_NONE);
  // The link stays although window 4 has no beam, so code that follows it must check the window's
  // Beam and not just the pointer.
  EXPECT_EQ(S_SONARWINDOW_pBeamLinks(3)->pLowerMain, &SonarViewInfo.Window[4]);
  EXPECT_EQ(W(5).Beam, BEAM_NONE);
  EXPECT_EQ(W(6).u32HistoryHeight, 800u);
  EXPECT_EQ(S_SONARWINDOW_pBeamLinks(2)->pUpperMain, &SonarViewInfo.Window[5]);
}

TEST_F(SonarWindows, SideScanPlus2DSplitsTheRightPaneWidth) {
  H_DATABASE_bUpdateValueU32(FCID_SSWV, 3, 2);
  H_DATABASE_bUpdateValueU32(FCID_SZS2, 50, 2);
  Setup(29);
  // The expected width comes from the same split function and the same 50 stored in FCID_SZS2. A
  // right pane of 400 pixels would give side windows of 199 and 200.
  const U32 w = static_cast<U32>(T_VIEW_s32SplitViewRightWidth(800, 50));
  EXPECT_EQ(W(1).u32HistoryHeight, w / 2 - 1);
  EXPECT_EQ(W(2).u32HistoryHeight, w / 2);
  H_DATABASE_bUpdateValueU32(FCID_SSWV, 2, 2);
  Setup(29);
  // With one side left, it takes the whole pane and not half of it.
  EXPECT_EQ(W(2).u32HistoryHeight, w);
}

TEST_F(SonarWindows, BitmapGeometryFollowsTheScrollingDirection) {
  std::vector<U32> pixels(800 * 480, 0x1234);
  // bmpV gets no pixel buffer, so the layout has to cope with a null one and only its geometry is
  // checked.
  BITMAP bmpH{}, bmpV{};
  bmpH.pBuffer = pixels.data();
  SonarViewInfo.Window[0].ScreenHistory.pBmp = &bmpH;
  SonarViewInfo.Window[1].ScreenHistory.pBmp = &bmpV;
  // View 24 gives both cases at once: window 0 scrolls horizontally and window 1 vertically.
  Setup(24);
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  Setup(24);  // a new set-up clears the history laid out before
  EXPECT_EQ(bmpH.pixels_wide, 800);
  EXPECT_EQ(bmpH.pixels_high, 480);
  // Clip limits are the last valid index, one less than the size: 480 gives 479, and 800 gives
  // 799.
  EXPECT_EQ(bmpH.s32ClipTop, 479);
  EXPECT_EQ(bmpH.__u32PixelHeightOfBuffer, 480u);
  // One U32 spans two 16-bit pixels, and the factor 0x10001 repeats the colour in both halves:
  // 0xFFFF becomes 0xFFFFFFFF.
  EXPECT_EQ(pixels[0], S_SONARPALETTE_colorBackGround() * 0x10001u);  // the 2-D history cleared to its water
  // Width and height swap for vertical scrolling, so a history line runs along the 480 side and
  // 800 of them fit.
  EXPECT_EQ(bmpV.pixels_wide, 480);
  EXPECT_EQ(bmpV.pixels_high_full_screen, 800);
  EXPECT_EQ(bmpV.s32ClipRight_full_screen, 479);
  EXPECT_EQ(bmpV.s32ClipTop, 799);
  // The bitmaps are locals of this test while SonarViewInfo is global, so the pointers must not
  // outlive them.
  SonarViewInfo.Window[0].ScreenHistory.pBmp = nullptr;
  SonarViewInfo.Window[1].ScreenHistory.pBmp = nullptr;
}

TEST_F(SonarWindows, NoWindowsWhileTheBeamSelectionIsUnknown) {
  Setup(21, 255);
  EXPECT_EQ(W(0).Beam, BEAM_NONE);
  // The item is still written, so its readers see that there is no beam and do not keep the last
  // one.
  EXPECT_EQ(Csrb(), BEAM_NONE);
}

// Needs no fixture because view and pane are passed in. The answer belongs to the pane: view 29
// scrolls vertically on the right but not on the left.
TEST(SonarViewQueries, VerticalScrollingPanes) {
  struct Case {
    LAYER_ID view;
    SPLIT_WINDOW_TYPE split;
    BOOLEAN want;
  } const cases[] = {
      {24, SPLIT_FULL_WINDOW, TRUE}, {36, SPLIT_LEFT_WINDOW, TRUE},  {29, SPLIT_RIGHT_WINDOW, TRUE},
      {29, SPLIT_LEFT_WINDOW, FALSE}, {49, SPLIT_LEFT_WINDOW, TRUE}, {39, SPLIT_RIGHT_WINDOW, FALSE},
      {40, SPLIT_LEFT_WINDOW, TRUE},  {41, SPLIT_RIGHT_WINDOW, TRUE}, {41, SPLIT_LEFT_WINDOW, FALSE},
      {21, SPLIT_FULL_WINDOW, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(bVerticalScrollingWindow(c.view, c.split), c.want) << c.view << " " << c.split;
}

TEST_F(SonarWindows, CurrentPaneQueries) {
  struct Case {
    LAYER_ID view;
    SPLIT_WINDOW_TYPE split;
    // The first two answers are for the current pane, the last two for the view as a whole. The
    // left pane of view 41 shows neither kind, yet both whole-view answers are TRUE because of its
    // right pane.
    BOOLEAN flank, plumb, flankAnyPane, plumbAnyPane;
  } const cases[] = {
      {24, SPLIT_FULL_WINDOW, TRUE, FALSE, TRUE, FALSE},  {36, SPLIT_RIGHT_WINDOW, TRUE, FALSE, TRUE, FALSE},
      {39, SPLIT_LEFT_WINDOW, TRUE, FALSE, TRUE, TRUE},   {39, SPLIT_RIGHT_WINDOW, FALSE, TRUE, TRUE, TRUE},
      {41, SPLIT_RIGHT_WINDOW, TRUE, TRUE, TRUE, TRUE},   {41, SPLIT_LEFT_WINDOW, FALSE, FALSE, TRUE, TRUE},
      {23, SPLIT_FULL_WINDOW, FALSE, TRUE, FALSE, TRUE},  {26, SPLIT_LEFT_WINDOW, FALSE, FALSE, FALSE, TRUE},
      {26, SPLIT_RIGHT_WINDOW, FALSE, TRUE, FALSE, TRUE}, {59, SPLIT_LEFT_WINDOW, FALSE, TRUE, FALSE, TRUE},
      {53, SPLIT_RIGHT_WINDOW, FALSE, TRUE, FALSE, TRUE}, {21, SPLIT_FULL_WINDOW, FALSE, FALSE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.split);
    H_DATABASE_bUpdateValueS32(FCID_CVEW, c.view, 2);
    H_DATABASE_bUpdateValueS32(FCID_CVAS, c.split, 2);
    EXPECT_EQ(T_N_HISTORY_bInFlankviewView(), c.flank);
    EXPECT_EQ(T_N_HISTORY_bInPlumbviewView(), c.plumb);
    // UNKNOWN_VIEW makes the query use the current view, which was stored in the database just
    // above.
    EXPECT_EQ(T_N_HISTORY_bIsFlankviewViewWithoutSplit(UNKNOWN_VIEW), c.flankAnyPane);
    EXPECT_EQ(T_N_HISTORY_bIsPlumbviewViewWithoutSplit(UNKNOWN_VIEW), c.plumbAnyPane);
    // Needs no expected value of its own: unknown arguments must give the same answer as naming
    // the current view and pane.
    EXPECT_EQ(T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT),
              T_N_HISTORY_bIsMyCursorView(c.view, c.split));
  }
}

TEST_F(SonarWindows, TheViewCheckLaysOutOnlyWhenTheViewOrPaneChanges) {
  S_HISTORYSTORE_vCreate();
  H_DATABASE_bUpdateValueS32(FCID_CVAS, SPLIT_FULL_WINDOW, 2);
  H_DATABASE_bUpdateValueFloat(FCID_SSUD, 4.0f, 2);
  S_SONARWINDOW_vSetBeamSelect(1);
  vVerifyAndUpdateWindowSettings(SONAR_VIEW_PRIORITY);
  EXPECT_EQ(S_SONARWINDOW_eCurrentView(), SONAR_VIEW_PRIORITY);
  EXPECT_EQ(W(0).Beam, 1);
  EXPECT_FLOAT_EQ(W(0).fUpperDisplayedMetres, 4.0f);
  // Windows without a beam are marked for a full redraw as well.
  for (const SONAR_WINDOW& w : SonarViewInfo.Window) EXPECT_TRUE(w.bTriggerTotalScreenUpdate);
  // The same view and pane again: no second set-up.
  SonarViewInfo.Window[0].Beam = 4;
  // Beam 4 is planted as a marker that a layout would overwrite with 1, so finding it afterwards
  // proves that none ran.
  vVerifyAndUpdateWindowSettings(SONAR_VIEW_PRIORITY);
  EXPECT_EQ(W(0).Beam, 4);
  // Another pane of the same view is a change.
  H_DATABASE_bUpdateValueS32(FCID_CVAS, SPLIT_LEFT_WINDOW, 2);
  vVerifyAndUpdateWindowSettings(SONAR_VIEW_PRIORITY);
  EXPECT_EQ(W(0).Beam, 1);
}

TEST_F(SonarWindows, TheViewCheckMarksLiveLpwViewsAndZoomViewsStartAtTheSurface) {
  S_HISTORYSTORE_vCreate();
  H_DATABASE_bUpdateValueFloat(FCID_SSUD, 4.0f, 2);
  // The dual-beam view has to stay last, because the checks after the loop read the layout it
  // leaves behind.
  struct Case {
    LAYER_ID view;
    bool lpw;
    float upper;
  } const cases[] = {
      {SONAR_VIEW_PRIORITY, true, 4.0f},
      {PLUMBVIEW_VIEW_PRIORITY, false, 4.0f},
      {SONAR_ZOOM_VIEW_PRIORITY, true, 0.0f},
      {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, true, 0.0f},
      {SONAR_DUAL_BEAM_VIEW_PRIORITY, false, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    vVerifyAndUpdateWindowSettings(c.view);
    EXPECT_EQ(SonarHistoryState.bLpwWindowUpdateable, c.lpw ? TRUE : FALSE);
    // Zoom views start at 0 although FCID_SSUD holds 4; the others take over the stored value.
    EXPECT_FLOAT_EQ(W(0).fUpperDisplayedMetres, c.upper);
  }
  // The dual-beam view gives its second pane the first pane's range.
  EXPECT_EQ(W(1).u32LowerSample, W(0).u32LowerSample);
  EXPECT_FLOAT_EQ(W(1).fUpperDisplayedMetres, 4.0f);
}
