// Full re-render of a sonar window from the column stores, checked against live drawing of
// the same columns.
#include "sonarview/s_totalupdate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "screen/t_view.h"
#include "sonar/s_fresample.h"
#include "sonar/s_water.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"

namespace {

constexpr U32 H = 480;

// Column stores of beams 0 and 1 with their sample blocks.
struct Stores {
  FULL_SCREEN_TSU tsu[2];
  std::vector<U8> data = std::vector<U8>(2 * TSU_COLUMNS * 2048);
  S8 gain[2] = {0, 0};
  Stores() {
    for (int b = 0; b < 2; ++b) {
      tsu[b].u32NextFreeColumn = 0;
      for (U32 c = 0; c < TSU_COLUMNS; ++c) {
        TSU_STORE_COLUMN& col = tsu[b].aTsuStore[c];
        col = {};
        col.au8Data = &data[(b * TSU_COLUMNS + c) * 2048];
        col.u32TSUDataLength = 2048;
      }
    }
  }
};

class TotalUpdate : public SonarHistoryTest {
 protected:
  void SetUp() override {
    SonarHistoryTest::SetUp();
    S_SONARWINDOW_vSetBeamSelect(1);
    S_SONARWINDOW_vSetCurrentView(21, SPLIT_FULL_WINDOW);
    vSetupSonarWindows();
    S_SONARPALETTE_vInitTables();
    S_SONARPALETTE_vRebuildStandardTable(10, 20, 10, POST_PROCESS_NONE, 140);
    stores = std::make_unique<Stores>();
    TOTAL_UPDATE_SOURCES sources = {};
    sources.apStore[0] = &stores->tsu[0];
    sources.apStore[1] = &stores->tsu[1];
    sources.aps8Gain[0] = &stores->gain[0];
    sources.aps8Gain[1] = &stores->gain[1];
    S_TOTALUPDATE_vSetSources(&sources);
  }
  void TearDown() override { S_TOTALUPDATE_vSetSources(nullptr); }

  static SONAR_WINDOW& W(int n) { return SonarViewInfo.Window[n]; }
  static COLOR Pixel(int n, S32 x, S32 row) { return *G_PIXEL_pAddress(W(n).ScreenHistory.pBmp, x, 479 - row); }

  // Stores one column of beam b: 600 samples of a ramp with a strong band at u32Bottom.
  void Store(BEAM b, U32 u32Seed, float fDepth = 0.0f, U32 u32Smoothed = 0) {
    TSU_STORE_COLUMN& col = stores->tsu[b].aTsuStore[stores->tsu[b].u32NextFreeColumn];
    col.u8SampleFactor = 1;
    col.u32SamplesInStore = 600;
    for (U32 i = 0; i < 600; ++i) col.au8Data[i] = static_cast<U8>((i * 3 + u32Seed * 7) % 200);
    col.fDepthMetres = fDepth;
    col.u32SmoothedDepthInSamples = u32Smoothed;
    stores->tsu[b].u32NextFreeColumn = (stores->tsu[b].u32NextFreeColumn + 1) % TSU_COLUMNS;
  }
  // Live drawing of a stored column into window n at that window's range, as the column
  // intake draws a column it fetched at full resolution.
  void Live(BEAM b, int n, U32 u32Column) {
    const TSU_STORE_COLUMN& col = stores->tsu[b].aTsuStore[u32Column];
    const SONAR_WINDOW& w = W(n);
    U8 samples[H];
    COLOR colors[H];
    const U32 span = w.u32LowerSample - w.u32UpperSample;
    S_FRESAMPLE_vFastResample(col.au8Data + w.u32UpperSample, span, std::min(span, 600 - w.u32UpperSample), samples, H);
    S_GRAYSCALE_vCategorize(samples, colors, nullptr, H, S_SONARPALETTE_pStandardTable(), H, 0);
    vDrawColumnInHistory(colors, &W(n).ScreenHistory, 479, 0);
  }
  static void Range(int n, U32 upper, U32 lower) {
    W(n).u32UpperSample = upper;
    W(n).u32LowerSample = lower;
  }
  std::unique_ptr<Stores> stores;
};

}  // namespace

TEST_F(TotalUpdate, RerenderAfterARangeChangeMatchesLiveDrawingPixelForPixel) {
  // Window 0 runs live at 0..600 samples; window 2 (the reference) live at 100..400.
  Range(0, 0, 600);
  Range(2, 100, 400);
  W(2).Beam = 1;
  for (U32 i = 0; i < 120; ++i) {
    const U32 c = stores->tsu[1].u32NextFreeColumn;
    Store(1, i);
    Live(1, 0, c);
    Live(1, 2, c);
  }
  ASSERT_EQ(W(0).ScreenHistory.u16NextFreeColumn, 120);
  Range(0, 100, 400);
  vTotalScreenUpdate(&W(0), H, 100, POST_PROCESS_NONE, FALSE);
  EXPECT_EQ(W(0).ScreenHistory.u16NextFreeColumn, 120);  // the ring does not move
  int differences = 0;
  for (S32 x = 20; x < 120; ++x)
    for (S32 row = 0; row < 480; ++row) differences += Pixel(0, x, row) != Pixel(2, x, row);
  EXPECT_EQ(differences, 0);
  // Columns older than the width keep the old range's picture.
  EXPECT_NE(Pixel(0, 19, 10), Pixel(2, 19, 10));
}

TEST_F(TotalUpdate, WidthZeroLeavesTheBitmapAlone) {
  Range(0, 0, 600);
  *G_PIXEL_pAddress(W(0).ScreenHistory.pBmp, 5, 300) = 0x1357;
  for (int i = 0; i < 10; ++i) S_SONARHISTORY_vAdvance(&W(0).ScreenHistory);
  vTotalScreenUpdate(&W(0), H, 0, POST_PROCESS_NONE, FALSE);
  EXPECT_EQ(*G_PIXEL_pAddress(W(0).ScreenHistory.pBmp, 5, 300), 0x1357);
}

// Columns with nothing stored (just after the start, or older than the pings since a clear)
// show the palette's empty water, not what the bitmap held: the bitmaps are made before the
// palettes are loaded, and a window may have shown another beam before.
TEST_F(TotalUpdate, UnfilledColumnsShowTheEmptyWaterColour) {
  struct Case {
    const char* name;
    LAYER_ID view;
    U32 u32Palette;  // 'SSPL'
  } const cases[] = {{"2-D, white background", 21, 1}, {"2-D, black background", 21, 8},
                     {"plumbview", PLUMBVIEW_VIEW_PRIORITY, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    H_DATABASE_bUpdateEverythingU32(FCID_SSPL, c.u32Palette, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_N_HISTORY_vSet2DColorTable(COLOR_PALETTE_ID{});
    T_N_HISTORY_vSetSonarColorTable(0);
    S_SONARPALETTE_vRebuildStandardTable(10, 20, 10, POST_PROCESS_NONE, 140);
    S_SONARPALETTE_vRebuildPlumbviewTables(FCID_SSF4, 10, 10, 10, 10, 10);
    S_SONARWINDOW_vSetCurrentView(c.view, SPLIT_FULL_WINDOW);
    vSetupSonarWindows();
    Range(0, 0, 600);
    const BITMAP* p = W(0).ScreenHistory.pBmp;
    G_BMP_vSet(const_cast<BITMAP*>(p), 0x1357);  // what the bitmap held before
    W(0).ScreenHistory.u16NextFreeColumn = 10;
    stores->tsu[1].u32NextFreeColumn = 10;  // columns never filled
    vTotalScreenUpdate(&W(0), H, 10, POST_PROCESS_NONE, FALSE);
    const bool bImaging = W(0).Beam == BEAM_PLUMBVIEW_COMBINED;
    const COLOR empty = bImaging ? gCOLOR_pcolColorTable[231] : S_SONARPALETTE_colorBackGround();
    EXPECT_EQ(empty, bImaging ? S_SONARPALETTE_pcPlumbviewPalette(0)[31] : (c.u32Palette == 8 ? 0x0000 : 0xFFFF));
    for (S32 x = 0; x < 10; ++x)
      for (S32 row : {0, 240, 479}) ASSERT_EQ(Pixel(0, x, row), empty) << x << "," << row;
    EXPECT_EQ(Pixel(0, 10, 240), 0x1357);  // outside the width
  }
}

TEST_F(TotalUpdate, BottomLockBlanksTheRowsAboveTheSurface) {
  SonarViewInfo.unitsDepth = U_FEET;
  // Bottom range 15 ft above the bottom, 3 ft below; the bottom at 10 ft.
  const U32 U = 94, L = U / 5, D = 63;
  Range(0, U, L);
  Store(1, 0, 3.048f, D);
  S_SONARHISTORY_vAdvance(&W(0).ScreenHistory);
  vTotalScreenUpdate(&W(0), H, 1, POST_PROCESS_NONE, TRUE);
  const U32 blank = H * (U - D) / (U + L);  // about 5/18 of the rows
  const COLOR empty = S_SONARPALETTE_pStandardTable()->acColor[0];
  EXPECT_NEAR(blank, H * 5 / 18, 6);
  for (U32 row = 0; row < blank; ++row) ASSERT_EQ(Pixel(0, 0, row), empty) << row;
  int coloured = 0;
  for (U32 row = blank; row < H; ++row) coloured += Pixel(0, 0, row) != empty;
  EXPECT_GT(coloured, 0);
}

TEST_F(TotalUpdate, BottomBlackHoldsOverColumnsWithoutDepth) {
  S_SONARPALETTE_vRebuildStandardTable(10, 20, 10, POST_PROCESS_BOTTOM_BLACK, 140);
  W(0).fUpperDisplayedMetres = 0.0f;
  W(0).fLowerDisplayedMetres = 20.0f;
  Range(0, 0, 600);
  Store(1, 0, 10.0f);  // the bottom half way down
  for (int i = 0; i < 7; ++i) Store(1, 1);  // no depth: five hold the row, then none
  for (int i = 0; i < 8; ++i) S_SONARHISTORY_vAdvance(&W(0).ScreenHistory);
  vTotalScreenUpdate(&W(0), H, 8, POST_PROCESS_BOTTOM_BLACK, FALSE);
  const COLOR black = gCOLOR_pcolColorTable[32];
  for (S32 x = 0; x < 6; ++x) {
    EXPECT_EQ(Pixel(0, x, 300), black) << x;
    EXPECT_EQ(Pixel(0, x, 479), black) << x;
  }
  EXPECT_NE(Pixel(0, 0, 200), black);
  EXPECT_NE(Pixel(0, 7, 479), Pixel(0, 5, 479));
}

TEST_F(TotalUpdate, AViewChangeStopsTheRerenderWithinSixteenColumns) {
  Range(0, 0, 600);
  for (int i = 0; i < 100; ++i) {
    Store(1, i);
    S_SONARHISTORY_vAdvance(&W(0).ScreenHistory);
  }
  const COLOR fill = 0x0F0F;
  for (S32 x = 0; x < 100; ++x) *G_PIXEL_pAddress(W(0).ScreenHistory.pBmp, x, 0) = fill;
  T_VIEW_vMarkViewChanged();
  vTotalScreenUpdate(&W(0), H, 100, POST_PROCESS_NONE, FALSE);
  EXPECT_NE(*G_PIXEL_pAddress(W(0).ScreenHistory.pBmp, 15, 0), fill);
  EXPECT_EQ(*G_PIXEL_pAddress(W(0).ScreenHistory.pBmp, 16, 0), fill);
}

TEST_F(TotalUpdate, DualBeamWindowLeavesNoisyLowFrequencyColumnsOut) {
  S_SONARWINDOW_vSetCurrentView(22, SPLIT_FULL_WINDOW);
  S_SONARWINDOW_vSetBeamSelect(5);
  vSetupSonarWindows();
  ASSERT_EQ(W(0).Beam, BEAM_BLENDED_DOWN);
  Range(0, 0, 600);
  Store(0, 3);
  stores->tsu[0].aTsuStore[0].bNoiseTooHighForBlend = TRUE;
  Store(0, 3);
  stores->tsu[1].u32NextFreeColumn = 2;  // the 200 kHz beam has nothing
  S_SONARHISTORY_vAdvance(&W(0).ScreenHistory);
  S_SONARHISTORY_vAdvance(&W(0).ScreenHistory);
  *G_PIXEL_pAddress(W(0).ScreenHistory.pBmp, 0, 200) = 0x0F0F;
  vTotalScreenUpdate(&W(0), H, 2, POST_PROCESS_NONE, FALSE);
  const COLOR bg = S_SONARPALETTE_colorBackGround();
  int coloured0 = 0, coloured1 = 0;
  for (S32 row = 0; row < 480; ++row) {
    coloured0 += Pixel(0, 0, row) != bg;
    coloured1 += Pixel(0, 1, row) != bg;
  }
  EXPECT_EQ(coloured0, 0);  // the noisy column: background only
  EXPECT_GT(coloured1, 0);
}
