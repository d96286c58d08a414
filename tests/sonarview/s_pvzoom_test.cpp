// The plumbview zoom window: the zoom columns taken from the imaging stores, when a zoom
// window is shown and where, that an unchanged cursor keeps the picture, and a reference
// picture of the window drawn from fixed stored columns (tests/data/sonarview/,
// regenerate with UNIT_REGENERATE_GOLDEN=1).
#include "sonarview/s_pvzoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "screen/t_view.h"
#include "sonar/s_water.h"
#include "sonar_draw_fixture.h"
#include "sonarview/s_historystore.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "tasklayer/l_mutex.h"
#include "ui/reference_picture.h"

namespace {

// Tests the zoom window on imaging stores filled with a computed pattern, so the expected bytes
// can be read straight from the store. SetUp creates the stores, fills every column, lays out a
// full-screen plumbview and turns on the cursor and a zoom. T_N_HISTORY_bUpdatePvZoomWindow then
// decides whether a zoom window is shown, places it and builds its picture in the global
// PvZoomWin, and T_N_HISTORY_bDrawPvZoomWindow puts that result on the frame, so the update has to
// come first. The newest stored column is 499, one before the next free one.
constexpr U32 NEWEST_NEXT_FREE = 500;
constexpr U32 SAMPLES = 600;  // stored samples per column, at sample factor 2

// The stored sample s of column c of beam b: a sloping bottom band with a fish arch above it,
// over a faint gradient; each beam a little different.
U8 Sample(BEAM b, U32 c, U32 s) {
  // The bottom lies between samples 340 and 420, plus six for each beam number, so it stays below
  // the arch, whose deepest sample is 323.
  const int bottom = 380 + static_cast<int>(40 * std::sin(c * 0.05)) + 6 * b;
  const int dc = static_cast<int>(c) - 215;
  // The arch spans columns 204 to 226, peaks at sample 300 and sinks to 320 at its ends (121 / 6 =
  // 20), three samples thick to either side.
  if (std::abs(dc) < 12 && std::abs(static_cast<int>(s) - (300 + dc * dc / 6)) <= 3) return 230;
  // The echo fades by two per sample from 250 and rests at 60 after 95 samples, which is still
  // above the gradient's highest value of 49.
  if (static_cast<int>(s) >= bottom) return static_cast<U8>(std::max(60, 250 - (static_cast<int>(s) - bottom) * 2));
  // The step of 10 per beam, modulo 50, gives beams whose numbers differ by one to four different
  // values at the same place, so a column read from the wrong store does not match.
  return static_cast<U8>((s / 8 + c % 16 + 10 * b) % 50);
}

class PvZoom : public SonarDraw {
 protected:
  void SetUp() override {
    SonarDraw::SetUp();
    g_u32SpeedOfSoundInWater = 1463;
    S_HISTORYSTORE_vCreate();
    T_N_HISTORY_vSetSonarColorTable(0);
    S_SONARPALETTE_vInitTables();
    T_N_HISTORY_bCalculatePlumbviewGrayScaleTable(10, 10, 10);
    for (BEAM b = BEAM_HIGH_FREQUENCY; b <= BEAM_PLUMBVIEW; ++b) {
      FULL_SCREEN_TSU* p = S_HISTORYSTORE_pBeamInfo(b)->pTSUStore;
      p->u32NextFreeColumn = NEWEST_NEXT_FREE;
      // All columns of the ring are filled, so whichever column the cursor or the zoom reaches
      // holds valid samples.
      for (U32 c = 0; c < TSU_COLUMNS; ++c) {
        TSU_STORE_COLUMN& col = p->aTsuStore[c];
        col.u8SampleFactor = 2;
        col.u32SamplesInStore = SAMPLES;
        for (U32 s = 0; s < SAMPLES; ++s) col.au8Data[s] = Sample(b, c, s);
      }
    }
    Transducer(15, 0);
    S_SONARWINDOW_vSetCurrentView(NO_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    PutS32(FCID_CVEW, PLUMBVIEW_VIEW_PRIORITY);
    PutS32(FCID_CVAS, SPLIT_FULL_WINDOW);
    L_MUTEX_LockWait(RES_S_INFO);
    vVerifyAndUpdateWindowSettings(PLUMBVIEW_VIEW_PRIORITY);
    SONAR_WINDOW& w = SonarViewInfo.Window[0];
    w.u32UpperSample = 0;
    // Ranges count raw samples: 600 stored samples at factor 2 cover 1200, so the window shows the
    // whole stored column.
    w.u32LowerSample = 2 * SAMPLES;
    L_MUTEX_Unlock(RES_S_INFO);
    Put(FCID_ICAC, 1);
    Put(FCID_IPVZ, 1);
    Cursor(400, 300);
  }
  static void Put(FOURCHARID id, U32 u32) { H_DATABASE_bUpdateEverythingU32(id, u32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE); }
  static void PutS32(FOURCHARID id, S32 s32) {
    H_DATABASE_bUpdateEverythingS32(id, s32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void Cursor(S32 x, S32 y) {
    PutS32(FCID_ICPX, x);
    PutS32(FCID_ICPY, y);
  }
  // The beam blend is set again after each change of transducer, because the choice of imaging
  // stores is tested per transducer.
  static void Transducer(U32 u32Ssts, U32 u32Yst2) {
    Put(FCID_SSTS, u32Ssts);
    Put(FCID_YST2, u32Yst2);
    T_N_HISTORY_vSetPVBeamBlend();
  }
  static WINDOW_SPECIFICATION Spec(LAYER_ID layer, SPLIT_WINDOW_TYPE pane, S32 left, S32 right) {
    WINDOW_SPECIFICATION s{};
    s.currentLayer = layer;
    s.activeWindow = pane;
    s.drawWindowType = pane;
    s.drawWindow = {left, 479, right, 0};
    return s;
  }
  // All pixels of the zoom bitmap, for comparing two pictures.
  static std::vector<COLOR> Picture() {
    // The pixels are copied out, so a picture taken earlier stays as it was when the zoom bitmap
    // is rebuilt.
    std::vector<COLOR> v;
    for (S32 j = 0; j < PvZoomWin.s32ZoomHeight; ++j)
      for (S32 i = 0; i < PvZoomWin.s32ZoomWidth; ++i) v.push_back(G_PIXEL_colorGetPhysicalPixel(PvZoomWin.pBitmap, i, j));
    return v;
  }
  static const U8* Stored(BEAM b, U32 c) { return S_HISTORYSTORE_pBeamInfo(b)->pTSUStore->aTsuStore[c].au8Data; }
};

TEST_F(PvZoom, ZoomColumnsComeFromTheTransducersImagingStores) {
  struct Case {
    U32 ssts, yst2;
    BEAM left, right, down;  // BEAM_NONE: the down column is not written
  } cases[] = {{15, 0, BEAM_PLUMBVIEW, BEAM_PLUMBVIEW, BEAM_NONE},
               {9, 0, BEAM_FLANKVIEW_LEFT, BEAM_FLANKVIEW_RIGHT, BEAM_NONE},
               {34, 34, BEAM_FLANKVIEW_LEFT, BEAM_FLANKVIEW_RIGHT, BEAM_HIGH_FREQUENCY}};
  constexpr U32 C = 123, N = 120;  // raw samples 100 .. 340 at factor 2: stored 50 .. 169
  for (const Case& k : cases) {
    Transducer(k.ssts, k.yst2);
    // The filler 0xEE marks bytes that were not written; the stored samples in this range are all
    // gradient, below 50, so they cannot be mistaken for it.
    std::vector<U8> l(N, 0xEE), r(N, 0xEE), d(N, 0xEE);
    T_N_HISTORY_vBuildPvZoomColumn(C, l.data(), r.data(), d.data(), N, 100, 340, 100, 340, k.yst2);
    EXPECT_EQ(std::vector<U8>(Stored(k.left, C) + 50, Stored(k.left, C) + 50 + N), l) << k.ssts;
    // The zero is no copied sample: stored sample 169 of column 123 is 21 + 11 plus ten per beam
    // number, modulo 50, which always ends in 2.
    EXPECT_EQ(r[N - 1], 0) << k.ssts;  // the right column's last byte stays clear
    EXPECT_EQ(r[0], Stored(k.right, C)[50]) << k.ssts;
    if (k.down == BEAM_NONE)
      EXPECT_EQ(d[0], 0xEE) << k.ssts;
    else
      EXPECT_EQ(std::vector<U8>(Stored(k.down, C) + 50, Stored(k.down, C) + 50 + N), d) << k.ssts;
  }
}

TEST_F(PvZoom, StoredColumnWithoutTheRangeGivesAnEmptyZoomColumn) {
  TSU_STORE_COLUMN& col = S_HISTORYSTORE_pBeamInfo(BEAM_PLUMBVIEW)->pTSUStore->aTsuStore[7];
  // The range starts at raw sample 100, which is stored index 50 at factor 2, while 50 samples end
  // at index 49. Both buffers must then be zeroed in full, with no filler left.
  col.u32SamplesInStore = 50;  // not above the first sample
  std::vector<U8> l(64, 0xEE), r(64, 0xEE);
  T_N_HISTORY_vBuildPvZoomColumn(7, l.data(), r.data(), nullptr, 64, 100, 340, 100, 340, 0);
  EXPECT_EQ(l, std::vector<U8>(64, 0));
  EXPECT_EQ(r, std::vector<U8>(64, 0));
}

TEST_F(PvZoom, NoZoomWindowUnlessTheCursorIsActiveWithAZoomInAPlumbviewPane) {
  struct Case {
    const char* what;
    LAYER_ID layer;
    SPLIT_WINDOW_TYPE active;
    U32 icac, ipvz;
  } cases[] = {{"2-D view", SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 1, 1},
               {"2-D pane of 26", PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 1, 1},
               {"cursor off", PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 1},
               {"no zoom", PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 1, 0}};
  for (const Case& c : cases) {
    // An update without a window specification reports no zoom window; the next update turns one
    // on, so that each case has an active window to switch off.
    ASSERT_TRUE(T_N_HISTORY_bUpdatePvZoomWindow(nullptr) == FALSE);
    WINDOW_SPECIFICATION on = Spec(PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
    Put(FCID_ICAC, 1);
    Put(FCID_IPVZ, 1);
    ASSERT_TRUE(T_N_HISTORY_bUpdatePvZoomWindow(&on));
    Put(FCID_ICAC, c.icac);
    Put(FCID_IPVZ, c.ipvz);
    WINDOW_SPECIFICATION s = Spec(c.layer, c.active, 0, 799);
    EXPECT_FALSE(T_N_HISTORY_bUpdatePvZoomWindow(&s)) << c.what;
    EXPECT_FALSE(PvZoomWin.bActive) << c.what;
    // Both outputs start at a value other than zero, to show that the draw call clears them even
    // when it draws no zoom window.
    S32 factor = 7, offset = 7;
    // The draw is given the plumbview specification, which would qualify in the first two cases,
    // yet it returns false: it follows the state left by the last update.
    EXPECT_FALSE(T_N_HISTORY_bDrawPvZoomWindow(frame.p, &on, &factor, &offset)) << c.what;
    EXPECT_EQ(factor, 0);
    EXPECT_EQ(offset, 0);
  }
}

TEST_F(PvZoom, InactiveWindowStillShowsTheCursorInThePlumbviewHalf) {
  PutS32(FCID_CVEW, CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY);
  PutS32(FCID_CVAS, SPLIT_RIGHT_WINDOW);
  Put(FCID_ICAC, 0);
  // The cursor is stored at y 400, in the 2-D half, and is expected 240 rows lower, around y 160
  // in the plumbview half.
  Cursor(600, 400);
  WINDOW_SPECIFICATION s = Spec(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 400, 799);
  EXPECT_FALSE(T_N_HISTORY_bDrawPvZoomWindow(frame.p, &s, nullptr, nullptr));
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(&Cursor_icon)), h = static_cast<S32>(G_ICON_u32GetHeight(&Cursor_icon));
  bool bLower = false, bUpper = false;
  for (S32 y = 0; y < h; ++y)
    for (S32 x = 0; x < w; ++x) {
      // Both boxes have the size and x position of the cursor icon; any pixel that no longer holds
      // the frame's 0x1111 counts as drawn.
      bLower |= frame.at(600 - w / 2 + 1 + x, 400 - h / 2 - 240 + y) != 0x1111;
      bUpper |= frame.at(600 - w / 2 + 1 + x, 400 - h / 2 + y) != 0x1111;
    }
  EXPECT_TRUE(bLower);
  EXPECT_FALSE(bUpper);
}

TEST_F(PvZoom, WindowSitsAroundTheCursorInsideThePane) {
  // The pane is 800 by 480, so a quarter is 200 by 120. For the centred case 400 - 200 + 5 = 205
  // and 300 - 120 + 5 = 185. In the upper-right case 404 + 391 = 795 and 244 + 231 = 475, so the
  // window still ends inside the pane.
  struct Case {
    S32 cx, cy;
    U32 ipvz;
    S32 wx, wy;  // ptWindow
  } cases[] = {{400, 300, 1, 205, 185},   // centred: a quarter of the pane left and below
               {50, 20, 2, 4, 4},         // near the lower-left corner: at the pane's corner
               {790, 470, 3, 404, 244}};  // near the upper-right corner: against the top and right
  for (const Case& c : cases) {
    Cursor(c.cx, c.cy);
    Put(FCID_IPVZ, c.ipvz);
    WINDOW_SPECIFICATION s = Spec(PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
    ASSERT_TRUE(T_N_HISTORY_bUpdatePvZoomWindow(&s));
    EXPECT_EQ(PvZoomWin.s32ZoomWidth, 391);
    EXPECT_EQ(PvZoomWin.s32ZoomHeight, 231);
    // The stored zoom setting counts in steps of two: 1 magnifies by 2 and 3 by 6.
    EXPECT_EQ(PvZoomWin.s32ZoomFactor, static_cast<S32>(2 * c.ipvz));
    EXPECT_EQ(PvZoomWin.ptWindow.x, c.wx) << c.cx;
    EXPECT_EQ(PvZoomWin.ptWindow.y, c.wy) << c.cy;
    S32 factor = 0;
    EXPECT_TRUE(T_N_HISTORY_bDrawPvZoomWindow(frame.p, &s, &factor, nullptr));
    EXPECT_EQ(factor, static_cast<S32>(2 * c.ipvz));
  }
}

TEST_F(PvZoom, UnchangedCursorKeepsThePictureUntilARebuildIsForced) {
  WINDOW_SPECIFICATION s = Spec(PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
  ASSERT_TRUE(T_N_HISTORY_bUpdatePvZoomWindow(&s));
  const std::vector<COLOR> before = Picture();
  // Only this store is changed, as transducer 15 takes both zoom columns from it. The new level is
  // uniform, so any rebuild would alter the picture.
  for (TSU_STORE_COLUMN& col : S_HISTORYSTORE_pBeamInfo(BEAM_PLUMBVIEW)->pTSUStore->aTsuStore)
    std::fill(col.au8Data, col.au8Data + SAMPLES, 250);
  ASSERT_TRUE(T_N_HISTORY_bUpdatePvZoomWindow(&s));
  EXPECT_EQ(Picture(), before);
  // The cursor has still not moved, so the flag alone must make the update read the stores again.
  PvZoomWin.bForceUpdate = TRUE;
  ASSERT_TRUE(T_N_HISTORY_bUpdatePvZoomWindow(&s));
  EXPECT_NE(Picture(), before);
}

TEST_F(PvZoom, ReferencePicture) {
  Put(FCID_SSDL, 1);
  Put(FCID_IPVZ, 2);
  Cursor(520, 200);
  G_BMP_vSet(frame.p, 0x0000);
  WINDOW_SPECIFICATION s = Spec(PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 799);
  // The plumbview itself is not drawn, so the picture holds only what the zoom call puts on the
  // cleared frame, here at factor 4.
  ASSERT_TRUE(T_N_HISTORY_bUpdatePvZoomWindow(&s));
  ASSERT_TRUE(T_N_HISTORY_bDrawPvZoomWindow(frame.p, &s, nullptr, nullptr));
  CompareWithReference(frame, "plumbview_zoom", "sonarview");
}

}  // namespace
