// The history store and column intake: known columns placed in the processing task's
// accumulator come back out of the beam's column store and the window's history bitmap; the
// blended 2-D window, the frozen history under the cursor, beams without a window and the
// ring wrap.
#include "sonarview/s_historystore.h"

#include <gtest/gtest.h>

#include <vector>

#include "sonar/s_water.h"
#include "sonar/t_n_accumulator.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_pingmode.h"
#include "sonarview/sonar_test_fixture.h"

namespace {

constexpr COLOR BACKGROUND = 0xFFFF;

class HistoryStore : public SonarTest {
 protected:
  void SetUp() override {
    SonarTest::SetUp();
    vInitializeAccumulators();
    ASSERT_EQ(S_SONARPALETTE_colorBackGround(), BACKGROUND);
    // Level n shows as colour n, level 0 as the background: a pixel names its sample.
    GRAYSCALE_TABLE* pTable = S_SONARPALETTE_pStandardTable();
    for (U32 i = 0; i < 256; ++i) pTable->acColor[i] = static_cast<COLOR>(i);
    pTable->acColor[0] = BACKGROUND;
    pTable->ps32IndexTable = nullptr;
    pTable->ePostProcessMode = POST_PROCESS_NONE;
    S_HISTORYSTORE_vCreate();
    SonarHistoryState.bCursorActive = FALSE;
  }
  // Lays out a view with the given 2-D beam and gives window 0 the range of the first 480
  // samples, one sample per row.
  static void View(LAYER_ID view, U8 beamSelect) {
    S_SONARWINDOW_vSetBeamSelect(beamSelect);
    S_SONARWINDOW_vSetCurrentView(view, SPLIT_FULL_WINDOW);
    vSetupSonarWindows();
    SonarViewInfo.Window[0].u32UpperSample = 0;
    SonarViewInfo.Window[0].u32LowerSample = 480;
    SonarViewInfo.Window[0].bManualDepthRange = TRUE;
  }
  // Places one return of 480 samples (sample i = level(i)) into the beam's accumulator.
  template <typename F>
  static void Place(BEAM beam, F level, BOOLEAN bNoise = FALSE) {
    std::vector<U8> data(480);
    for (U32 i = 0; i < data.size(); ++i) data[i] = level(i);
    PING_DESCRIPTOR p{};
    p.Beam = beam;
    p.u32NumberOfSamples = 480;
    p.pu8TvgdData = data.data();
    p.u32SamplePeriodMicroSeconds = 26;
    p.fDepthMetres = 10.0f;
    p.u32TimeStampMilliSeconds = 1000;
    vPlaceInAccumulator(beam, &p, nullptr, data.data(), bNoise);
  }
  // Pixel of window w, ring column x, row i from the top.
  static COLOR Pixel(int w, U32 x, U32 i) {
    const BITMAP* b = SonarViewInfo.Window[w].ScreenHistory.pBmp;
    return reinterpret_cast<const COLOR*>(b->pBuffer)[x + b->__u32PixelWidthOfBuffer * i];
  }
  static FULL_SCREEN_TSU& Store(BEAM b) { return *S_HISTORYSTORE_pBeamInfo(b)->pTSUStore; }
};

}  // namespace

TEST_F(HistoryStore, KnownColumnsComeBackFromTheStoreAndTheBitmap) {
  View(SONAR_VIEW_PRIORITY, BEAM_HIGH_FREQUENCY);
  const U8 levels[] = {10, 20, 30};
  for (U8 level : levels) {
    Place(BEAM_HIGH_FREQUENCY, [level](U32 i) { return static_cast<U8>(i < 240 ? level : level + 1); });
    T_N_HISTORY_vAddColumns(1, BEAM_HIGH_FREQUENCY, 0);
  }
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).u32NextFreeColumn, 3u);
  EXPECT_EQ(SonarViewInfo.Window[0].ScreenHistory.u16NextFreeColumn, 3);
  for (U32 c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const TSU_STORE_COLUMN& col = Store(BEAM_HIGH_FREQUENCY).aTsuStore[c];
    EXPECT_EQ(col.u32SamplesInStore, 480u);
    EXPECT_EQ(col.au8Data[0], levels[c]);
    EXPECT_EQ(col.au8Data[479], levels[c] + 1);
    EXPECT_FLOAT_EQ(col.fDepthMetres, 10.0f);
    // The surface sample is the top row; the lower half shows the stronger level.
    EXPECT_EQ(Pixel(0, c, 0), levels[c]);
    EXPECT_EQ(Pixel(0, c, 239), levels[c]);
    EXPECT_EQ(Pixel(0, c, 240), levels[c] + 1);
    EXPECT_EQ(Pixel(0, c, 479), levels[c] + 1);
  }
  // The next column still holds what the layout cleared it to: the 2-D palette's water.
  EXPECT_EQ(Pixel(0, 3, 0), S_SONARPALETTE_colorBackGround());
  // Another beam's store did not move.
  EXPECT_EQ(Store(BEAM_LOW_FREQUENCY).u32NextFreeColumn, 0u);
}

TEST_F(HistoryStore, WithoutNewDataAPingedBeamRepeatsItsColumnAndAnIdleBeamEmptiesIt) {
  View(SONAR_VIEW_PRIORITY, BEAM_HIGH_FREQUENCY);
  Place(BEAM_HIGH_FREQUENCY, [](U32) { return U8(50); });
  T_N_HISTORY_vAddColumns(1, BEAM_HIGH_FREQUENCY, 0);
  vSelectPingMode();  // the 2-D view pings its beam
  ASSERT_TRUE(S_PINGMODE_bPinging(BEAM_HIGH_FREQUENCY));
  T_N_HISTORY_vAddColumns(1, BEAM_HIGH_FREQUENCY, 0);
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).aTsuStore[1].u32SamplesInStore, 480u);
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).aTsuStore[1].au8Data[5], 50);
  EXPECT_EQ(Pixel(0, 1, 100), 50);
  S_SONARWINDOW_vSetBeamSelect(BEAM_LOW_FREQUENCY);
  S_SONARWINDOW_vSetCurrentView(NO_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  vSetupSonarWindows();
  vSelectPingMode();
  ASSERT_FALSE(S_PINGMODE_bPinging(BEAM_HIGH_FREQUENCY));
  T_N_HISTORY_vAddColumns(1, BEAM_HIGH_FREQUENCY, 0);
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).aTsuStore[2].u32SamplesInStore, 0u);
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).aTsuStore[2].fDepthMetres, 0.0f);
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).u32NextFreeColumn, 3u);
}

TEST_F(HistoryStore, TheCursorFreezesTheHistoryAndDiscardsWhatWasGathered) {
  View(SONAR_VIEW_PRIORITY, BEAM_HIGH_FREQUENCY);
  Place(BEAM_HIGH_FREQUENCY, [](U32) { return U8(70); });
  SonarHistoryState.bCursorActive = TRUE;
  T_N_HISTORY_vAddColumns(3, BEAM_HIGH_FREQUENCY, 0);
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).u32NextFreeColumn, 0u);
  EXPECT_EQ(SonarViewInfo.Window[0].ScreenHistory.u16NextFreeColumn, 0);
  SonarHistoryState.bCursorActive = FALSE;
  T_N_HISTORY_vAddColumns(1, BEAM_HIGH_FREQUENCY, 0);
  // The return gathered under the cursor is gone: the history resumes with an empty column.
  EXPECT_EQ(Store(BEAM_HIGH_FREQUENCY).aTsuStore[0].u32SamplesInStore, 0u);
}

TEST_F(HistoryStore, ABeamWithoutAWindowStillFillsItsStoreAndTheStoreWraps) {
  View(NO_VIEW_PRIORITY, BEAM_HIGH_FREQUENCY);
  Store(BEAM_LOW_FREQUENCY).u32NextFreeColumn = TSU_COLUMNS - 1;
  Place(BEAM_LOW_FREQUENCY, [](U32) { return U8(33); });
  T_N_HISTORY_vAddColumns(1, BEAM_LOW_FREQUENCY, 0);
  EXPECT_EQ(Store(BEAM_LOW_FREQUENCY).aTsuStore[TSU_COLUMNS - 1].au8Data[0], 33);
  EXPECT_EQ(Store(BEAM_LOW_FREQUENCY).u32NextFreeColumn, 0u);
  EXPECT_EQ(S_HISTORYSTORE_pBeamInfo(BEAM_LOW_FREQUENCY)->FishHistory.u16IndexToMostRecentTargets, 1);
  for (const SONAR_WINDOW& w : SonarViewInfo.Window) EXPECT_EQ(w.ScreenHistory.u16NextFreeColumn, 0);
}

TEST_F(HistoryStore, TheBlendedWindowShowsTheHighFrequencyOverTheLowFrequencyAndCutsANoisyLowBeam) {
  View(SONAR_VIEW_PRIORITY, BEAM_BLENDED_DOWN);
  ASSERT_EQ(SonarViewInfo.Window[0].Beam, BEAM_BLENDED_DOWN);
  SONAR_WINDOW& w0 = SonarViewInfo.Window[0];
  // Both down beams give window 0's range to the blend (their own windows do not exist).
  for (bool bNoisy : {false, true}) {
    SCOPED_TRACE(bNoisy);
    Place(BEAM_LOW_FREQUENCY, [](U32) { return U8(40); }, bNoisy ? TRUE : FALSE);
    T_N_HISTORY_vAddColumns(1, BEAM_LOW_FREQUENCY, 0);
    Place(BEAM_HIGH_FREQUENCY, [](U32 i) { return U8(i < 240 ? 0 : 60); });
    T_N_HISTORY_vAddColumns(1, BEAM_HIGH_FREQUENCY, 0);
    const U32 x = bNoisy ? 1 : 0;
    EXPECT_EQ(Pixel(0, x, 10), bNoisy ? BACKGROUND : COLOR(40));
    EXPECT_EQ(Pixel(0, x, 300), 60);
  }
  // Only the closing beam advances the blended column.
  EXPECT_EQ(w0.ScreenHistory.u16NextFreeColumn, 2);
}
