// The 2-D draw callbacks: where each view puts its windows, LPW columns and scales, what an
// expedited frame leaves alone, and reference pictures of each view drawn from a fixed set of
// columns. Regenerate the pictures with UNIT_REGENERATE_GOLDEN=1 (they live in
// tests/data/sonarview/).
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarpalette.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/g_color.h"
#include "sonar_draw_fixture.h"
#include "sonarview/s_historycopy.h"
#include "sonarview/s_historystate.h"
#include "system/data_types.h"
#include "tasklayer/l_mutex.h"
#include "ui/reference_picture.h"


namespace {

// The newest stored column is therefore 249. Back() and the fish arch in Paint() are both placed
// relative to this value, so they move along if it changes.
constexpr U16 NEXT_FREE = 250;

// A drawing test calls Prepare() for a layer, builds the pane with Spec(), runs a draw callback
// and compares the frame with what Back() predicts. Settings such as the intensity bar, the manual
// range or the total update flag must be changed after Prepare(), which resets them.
class SonarViewDraw : public SonarWindowsDraw {
 protected:
  void SetUp() override {
    SonarWindowsDraw::SetUp();
    S_SONARWINDOW_vSetBeamSelect(BEAM_HIGH_FREQUENCY);
    S_SONARWINDOW_vSetCurrentView(NO_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    Put(FCID_SSSV, 1);
    Put(FCID_SSTS, 1);
  }

  // Lays the windows out for the layer, then gives every ring a known content and range:
  // either the column/window code (bPicture FALSE) or a water column with a bottom and a fish
  // arch in palette colours.
  void Prepare(LAYER_ID layer, bool bPicture = false, U32 u32LpwStyle = 0) {
    // The lock is held from the layout until the last ring is painted, so a task that takes
    // RES_S_INFO cannot meet half-prepared windows. The assignments follow the layout call so that
    // they stand whatever that call has set.
    L_MUTEX_LockWait(RES_S_INFO);
    vVerifyAndUpdateWindowSettings(layer);
    SonarViewInfo.u32LPWWidth = u32LpwStyle;
    SonarViewInfo.u32DepthLines = 3;
    SonarViewInfo.bFishID = FALSE;
    SonarViewInfo.bColorIntensityBar = FALSE;
    SonarViewInfo.bBottomLockZoom = FALSE;
    SonarViewInfo.unitsDepth = U_FEET;
    for (int k = 0; k < SONAR_WINDOWS; ++k) {
      SONAR_WINDOW& w = SonarViewInfo.Window[k];
      w.bTriggerTotalScreenUpdate = FALSE;
      w.bManualDepthRange = FALSE;
      w.ScreenHistory.u16NextFreeColumn = NEXT_FREE;
      // Window 1 runs from 20 to 40 under layers 32 and 64; otherwise a window runs from 0 to 60.
      // The two limits must differ, because a zoom view whose window 0 has equal limits is
      // expected to come out blank.
      w.u32UpperDigits = k == 1 && (layer == 32 || layer == 64) ? 20 : 0;
      w.u32LowerDigits = k == 1 && (layer == 32 || layer == 64) ? 40 : 60;
      w.u32UpperSample = 0;
      w.u32LowerSample = 1400;
      Paint(w.ScreenHistory.pBmp, k, bPicture);
    }
    L_MUTEX_Unlock(RES_S_INFO);
  }

  static void Paint(BITMAP* p, int k, bool bPicture) {
    COLOR* px = reinterpret_cast<COLOR*>(p->pBuffer);
    // Rows are stepped by the width of the buffer, not by pixels_wide: where the buffer is wider
    // than the picture, the smaller step would shift each row against the one before.
    const int pitch = static_cast<int>(p->__u32PixelWidthOfBuffer);
    for (int r = 0; r < 480; ++r) {
      for (int c = 0; c < p->pixels_wide; ++c) {
        COLOR v = WindowPixel(c, k);
        if (bPicture) {
          // The bottom waves between rows 270 and 330 in window 0 and lies 10 rows further along
          // for each higher window, so pictures taken from the wrong window differ.
          const int bottom = 300 + static_cast<int>(30 * std::sin(c * 0.03)) + 10 * k;
          const int dc = c - (NEXT_FREE - 60);
          // The arch is a parabola around column 190, three rows thick and 27 columns wide. At its
          // centre it lies on row 150; at dc = 13 the integer division gives 169 / 12 = 14, so row
          // 164.
          const bool bFish = std::abs(dc) < 14 && std::abs(r - (150 + dc * dc / 12)) <= 1;
          U32 entry = 0;
          // The order decides overlaps: the first six rows win over the fish, and the fish over
          // the bottom. Below the bottom line the entry falls by one every five rows, so 50 rows
          // on it is 31 - 10 = 21. The cap of 30 holds it at 1 or more, since 0 is kept for open
          // water.
          if (r < 6) entry = 18;
          else if (bFish) entry = 28;
          else if (r >= bottom) entry = 31 - static_cast<U32>(std::min(30, (r - bottom) / 5));
          v = entry == 0 ? S_SONARPALETTE_colorBackGround() : gCOLOR_pcolColorTable[entry];
        }
        px[r * pitch + c] = v;
      }
    }
  }

  // The pane drawn is also the active one, which is what the drawing tests need; the cursor test
  // overwrites activeWindow to separate the two.
  static WINDOW_SPECIFICATION Spec(LAYER_ID layer, SPLIT_WINDOW_TYPE pane, S32 left, S32 right,
                                   BOOLEAN bExpedited = FALSE) {
    WINDOW_SPECIFICATION s{};
    s.currentLayer = layer;
    s.activeWindow = pane;
    s.drawWindowType = pane;
    s.drawWindow = {left, 479, right, 0};
    s.bExpedited = bExpedited;
    return s;
  }
  // The ring column k columns older than the newest, in a ring as wide as the set-up made it.
  int Back(int k) const {
    const int P = bmps[0]->pixels_wide;
    // The remainder of a negative number is negative in C++, so P is added and the remainder taken
    // again. For k = 398 the first sum is 249 - 398 = -149, which the second step brings back into
    // 0 .. P - 1.
    return ((NEXT_FREE - 1 - k) % P + P) % P;
  }
};

// The LPW column costs its style times the multiplier plus 3 pixels, and the bar costs 34 more:
// 799 - (100 * 2 + 3) = 596, and 596 - 34 = 562 with the bar. A multiplier of 0 drops the 3 pixels
// as well, so the sonar reaches 799 again.
TEST_F(SonarViewDraw, FullScreenFillsTheWidthLessTheLpwColumnAndTheBar) {
  struct Case {
    U32 style;
    float multiplier;
    bool bar;
    int right;  // the sonar's right pixel
  } cases[] = {{0, 1.0f, false, 799}, {100, 2.0f, false, 596}, {66, 1.0f, false, 730},
               {0, 1.0f, true, 765},  {100, 2.0f, true, 562},  {66, 0.0f, false, 799}};
  for (const Case& c : cases) {
    Prepare(SONAR_VIEW_PRIORITY, false, c.style);
    SonarViewInfo.bColorIntensityBar = c.bar ? TRUE : FALSE;
    PutFloat(FCID_SSRT, c.multiplier);
    G_BMP_vSet(frame.p, FRAME);
    WINDOW_SPECIFICATION s = Spec(SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
    T_N_HISTORY_vDrawFullScreenSonar(frame.p, &s);
    EXPECT_EQ(At(c.right - 40, 0), Back(40)) << c.style << " bar " << c.bar;
    // The cursor pane has to end with the sonar, or the cursor could be moved onto the LPW column
    // or the bar, where no history column lies.
    EXPECT_EQ(SonarHistoryState.CursorWindow.s32ClipRight, c.right);
    if (c.bar) {
      EXPECT_EQ(frame.at(780, 470), gCOLOR_pcolColorTable[31]);
      EXPECT_EQ(frame.at(780, 5), gCOLOR_pcolColorTable[0]);
      EXPECT_EQ(frame.at(767, 300), gCOLOR_pcolColorTable[131]);
    }
  }
}

// Column 99 back at x = 700 puts the newest one at 799, while the cursor pane stops three pixels
// earlier. The last check looks at x = 0, outside the pane passed in, so the callback also draws
// to the left of it.
TEST_F(SonarViewDraw, FlasherPaneKeepsTheSonarAtTheRightEdge) {
  Prepare(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY);
  WINDOW_SPECIFICATION s = Spec(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW, 400, 799);
  T_N_HISTORY_vDrawSonarFlasherSplit(frame.p, &s);
  EXPECT_EQ(At(700, 0), Back(99));
  EXPECT_EQ(SonarHistoryState.CursorWindow.s32ClipRight, 796);
  EXPECT_EQ(frame.at(0, 200), gCOLOR_pcolColorTable[32]);
}

TEST_F(SonarViewDraw, SplitPaneLeavesRoomForItsLpwColumn) {
  Prepare(PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, false, 100);
  PutFloat(FCID_SSRT, 1.0f);
  WINDOW_SPECIFICATION s = Spec(PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 0, 396);
  T_N_HISTORY_vDrawSonarSplit(frame.p, &s);
  EXPECT_EQ(At(293, 0), Back(0));  // ends 103 pixels left of the pane's right edge
  EXPECT_EQ(At(294, 0), -1);
  EXPECT_EQ(At(0, 0), Back(293));
  // After the last sonar pixel at 293 come 3 pixels of gap, 294 to 296, so 297 is the first of the
  // 100 pixels up to the pane's edge at 396.
  EXPECT_EQ(frame.at(297, 200), S_SONARPALETTE_colorBackGround());  // the mono column, cleared
}

// The pane is 51 pixels wide but the LPW column with its gap needs 66 + 3 = 69, so the sonar would
// end at 281, left of where the pane starts.
TEST_F(SonarViewDraw, SplitPaneTooNarrowForHistoryDrawsNone) {
  Prepare(PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, false, 66);
  PutFloat(FCID_SSRT, 1.0f);
  WINDOW_SPECIFICATION s = Spec(PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 300, 350);
  T_N_HISTORY_vDrawSonarSplit(frame.p, &s);  // a fatal copy would end the test here
  for (int x = 300; x <= 350; ++x) ASSERT_EQ(At(x, 0), -1) << x;
}

// Each half scrolls on its own, with its newest column at its own right edge: 397 on the left and
// 799 on the right, hence 799 - 401 = 398 columns back at x = 401.
TEST_F(SonarViewDraw, DualBeamPutsLowFrequencyLeftAndTwoHundredRight) {
  Prepare(SONAR_DUAL_BEAM_VIEW_PRIORITY);
  WINDOW_SPECIFICATION s = Spec(SONAR_DUAL_BEAM_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
  T_N_HISTORY_vDrawDualBeamView(frame.p, &s);
  EXPECT_EQ(At(397, 1), Back(0));
  EXPECT_EQ(At(0, 1), Back(397));
  EXPECT_EQ(At(401, 0), Back(398));
  EXPECT_EQ(At(790 - 40, 0), Back(49));
  EXPECT_EQ(SonarHistoryState.CursorWindow.s32ClipRight, 799);
}

// Without LPW columns the unzoomed part takes the 320 pixels from 480 to 799. With them, each part
// gives up 66 pixels on its right: 734 to 799, and 348 to 413 just before the divider. Divider and
// unzoomed sonar then share the 320 pixels from 414 to 733.
TEST_F(SonarViewDraw, ZoomViewGeometry) {
  struct Case {
    U32 lpw;
    float multiplier;
    int zoomRight, unzoomedLeft, unzoomedRight;
  } cases[] = {{66, 0.0f, 476, 480, 799}, {66, 1.0f, 347, 417, 733}};
  for (const Case& c : cases) {
    Prepare(SONAR_ZOOM_VIEW_PRIORITY);
    Put(FCID_SSZW, 320);
    // The zoom view takes its LPW width and multiplier from these two entries; the width that
    // Prepare() stores is 0 here.
    Put(FCID_SZRW, c.lpw);
    PutFloat(FCID_SZRT, c.multiplier);
    G_BMP_vSet(frame.p, FRAME);
    WINDOW_SPECIFICATION s = Spec(SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
    T_N_HISTORY_vDrawZoomSonar(frame.p, &s);
    EXPECT_EQ(At(c.zoomRight - 100, 1), Back(100)) << c.multiplier;
    EXPECT_EQ(At(c.zoomRight + 1, 1), -1) << c.multiplier;
    EXPECT_EQ(At(c.unzoomedLeft + 20, 0), Back(c.unzoomedRight - c.unzoomedLeft - 20)) << c.multiplier;
    EXPECT_EQ(At(c.unzoomedLeft - 1, 0), -1) << c.multiplier;
    if (c.unzoomedRight < 799) {
      EXPECT_EQ(At(c.unzoomedRight + 1, 0), -1) << c.multiplier;
    }
  }
  // With the LPW column the divider lines sit at 414 .. 416.
  EXPECT_EQ(frame.at(414, 200), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(frame.at(415, 200), gCOLOR_pcolColorTable[32]);
}

// A pane with nothing to show is blanked to the sonar background, not left with an old frame.
void ExpectBlank(const TestBitmap& frame) {
  // If the background equalled the fill colour FRAME, a callback that drew nothing would pass as
  // well.
  ASSERT_NE(S_SONARPALETTE_colorBackGround(), FRAME);
  EXPECT_TRUE(frame.changed(S_SONARPALETTE_colorBackGround()).empty());
}

TEST_F(SonarViewDraw, ZoomViewWithoutRangeBlanksThePaneButSetsTheCursorPane) {
  Prepare(SONAR_ZOOM_VIEW_PRIORITY);
  SonarViewInfo.Window[0].u32LowerDigits = SonarViewInfo.Window[0].u32UpperDigits;
  Put(FCID_SZRW, 66);
  PutFloat(FCID_SZRT, 1.0f);
  WINDOW_SPECIFICATION s = Spec(SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
  T_N_HISTORY_vDrawZoomSonar(frame.p, &s);
  ExpectBlank(frame);
  EXPECT_EQ(SonarHistoryState.CursorWindow.s32ClipRight, 800 - 66);
}

TEST_F(SonarViewDraw, OnlyARegularFrameClearsTheTotalUpdateFlag) {
  Prepare(SONAR_VIEW_PRIORITY);
  SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = TRUE;
  // The expedited frame has to come first, since the regular one clears the flag that it must
  // leave alone.
  WINDOW_SPECIFICATION s = Spec(SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799, TRUE);
  T_N_HISTORY_vDrawFullScreenSonar(frame.p, &s);
  EXPECT_TRUE(SonarViewInfo.Window[0].bTriggerTotalScreenUpdate);
  s.bExpedited = FALSE;
  T_N_HISTORY_vDrawFullScreenSonar(frame.p, &s);
  EXPECT_FALSE(SonarViewInfo.Window[0].bTriggerTotalScreenUpdate);
}

TEST_F(SonarViewDraw, NoBeamSelectedBlanksThePane) {
  Prepare(SONAR_VIEW_PRIORITY);
  S_SONARWINDOW_vSetBeamSelect(BEAM_NONE);
  WINDOW_SPECIFICATION s = Spec(SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
  T_N_HISTORY_vDrawFullScreenSonar(frame.p, &s);
  ExpectBlank(frame);
}

// A full window shows the cursor whichever pane is active, and a split pane only when it is the
// active one. Layer 36 is the exception: its left pane shows the cursor although the right one is
// active.
TEST_F(SonarViewDraw, CursorPaneTest) {
  struct Case {
    SPLIT_WINDOW_TYPE pane, active;
    S32 left;
    LAYER_ID layer;
    bool expected;
  } cases[] = {
      {SPLIT_FULL_WINDOW, SPLIT_LEFT_WINDOW, 0, 21, true},   {SPLIT_LEFT_WINDOW, SPLIT_LEFT_WINDOW, 0, 26, true},
      {SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW, 0, 26, false}, {SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW, 0, 36, true},
      {SPLIT_RIGHT_WINDOW, SPLIT_RIGHT_WINDOW, 400, 26, true}, {SPLIT_RIGHT_WINDOW, SPLIT_LEFT_WINDOW, 400, 26, false},
  };
  for (const Case& c : cases) {
    WINDOW_SPECIFICATION s = Spec(c.layer, c.pane, c.left, 799);
    s.activeWindow = c.active;
    EXPECT_EQ(bCursorAppearsInThisWindow(&s) != FALSE, c.expected) << c.pane << " " << c.active << " " << c.layer;
  }
}

// ---- Reference pictures of each view from the same columns --------------------------------

struct Reference {
  const char* name;
  LAYER_ID layer;
  SPLIT_WINDOW_TYPE pane;
  S32 left, right;
  U32 lpwStyle;
  bool bar;
  void (*draw)(BITMAP*, WINDOW_SPECIFICATION*);
};

TEST_F(SonarViewDraw, ReferencePictures) {
  const Reference refs[] = {
      {"sonar_2d", SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799, 100, true, T_N_HISTORY_vDrawFullScreenSonar},
      {"sonar_split", PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 0, 396, 67, false,
       T_N_HISTORY_vDrawSonarSplit},
      {"sonar_dual_beam", SONAR_DUAL_BEAM_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799, 0, false,
       T_N_HISTORY_vDrawDualBeamView},
      {"sonar_zoom", SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799, 66, false, T_N_HISTORY_vDrawZoomSonar},
  };
  // These entries hold for the whole loop. The zoom picture therefore uses a width of 100 from
  // FCID_SZRW, not the 66 in its table row.
  Put(FCID_SZRW, 100);
  PutFloat(FCID_SZRT, 1.0f);
  PutFloat(FCID_SSRT, 1.0f);
  for (const Reference& r : refs) {
    Prepare(r.layer, true, r.lpwStyle);
    SonarViewInfo.bColorIntensityBar = r.bar ? TRUE : FALSE;
    SonarViewInfo.Window[0].bManualDepthRange = TRUE;
    // Each view starts from a cleared frame, so pixels its callback leaves alone are the same in
    // every run and not remains of the view before.
    G_BMP_vSet(frame.p, 0x0000);
    WINDOW_SPECIFICATION s = Spec(r.layer, r.pane, r.left, r.right);
    r.draw(frame.p, &s);
    CompareWithReference(frame, r.name, "sonarview");
  }
}

}  // namespace
