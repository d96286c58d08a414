// History bitmaps: the column ring, the colour blends and the combined plumbview column.
#include "sonarview/s_sonarhistory.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/g_bitmap.h"
#include "sonar/s_water.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// Fixture for the history bitmaps. Its static helpers reach straight into the global
// SonarViewInfo, so a test checks the state a drawing call leaves in a window and not only return
// values.
class SonarHistory : public SonarHistoryTest {
 protected:
  static SONAR_HISTORY& H(int n) { return SonarViewInfo.Window[n].ScreenHistory; }
  // Here x is a ring column, not a screen position, and y counts up from the bottom, so row 479 is
  // the top of a 480-row history.
  static COLOR Pixel(int n, S32 x, S32 y) { return *G_PIXEL_pAddress(H(n).pBmp, x, y); }
  static void SetU32(FOURCHARID id, U32 v) { H_DATABASE_bUpdateEverythingU32(id, v, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE); }
  static void SetFloat(FOURCHARID id, float v) {
    H_DATABASE_bUpdateEverythingFloat(id, v, 2, D_DEPTH, nullptr, DB_NEVER_STALE);
  }
};

}  // namespace

TEST_F(SonarHistory, RingWrapsAfterItsWidthAndTheNewestColumnIsTheOneBefore) {
  // The column has 480 entries because upper pixel 479 down to lower pixel 0 is 480 rows.
  std::vector<U16> column(480, 0x1234);
  EXPECT_EQ(H(0).pBmp->pixels_wide, 820);
  // One draw short of the width: columns 0 to 818 are filled and 819 is next, so the following
  // draw takes the last column and wraps the index to 0.
  for (int i = 0; i < 819; ++i) vDrawColumnInHistory(column.data(), &H(0), 479, 0);
  EXPECT_EQ(H(0).u16NextFreeColumn, 819);
  column.assign(480, 0x4321);
  vDrawColumnInHistory(column.data(), &H(0), 479, 0);
  EXPECT_EQ(H(0).u16NextFreeColumn, 0);
  EXPECT_EQ(Pixel(0, 819, 0), 0x4321);  // the newest is column 819
  EXPECT_EQ(Pixel(0, 818, 0), 0x1234);
}

TEST_F(SonarHistory, ColumnFillsFromTheTopAndBackgroundBelowItsLowerPixel) {
  std::vector<U16> column(480);
  // Storing i + 1 lets a pixel name its source: a pixel of 200 came from column[199].
  for (U16 i = 0; i < 480; ++i) column[i] = static_cast<U16>(i + 1);
  // Rows 479 down to 280 are 200 rows, so only values 1 to 200 are used and the rest of the column
  // is ignored.
  vDrawColumnInHistory(column.data(), &H(2), 479, 480 - 200);
  const COLOR bg = S_SONARPALETTE_colorBackGround();
  EXPECT_EQ(Pixel(2, 0, 479), 1);    // value 0 at the top row
  EXPECT_EQ(Pixel(2, 0, 280), 200);  // value 199 at the lower pixel
  EXPECT_EQ(Pixel(2, 0, 279), bg);
  EXPECT_EQ(Pixel(2, 0, 0), bg);
  EXPECT_EQ(H(2).u16NextFreeColumn, 1);

  // An upper pixel below the top row writes from there down and never past the bitmap.
  *G_PIXEL_pAddress(H(2).pBmp, 1, 300) = 0x7777;
  // The first draw moved the ring on, so this one lands in column 1, where the marker was put.
  // Rows 200 down to 100 take column[0] to column[100], hence 101 at row 100. The marker at row
  // 300 shows that rows above the upper pixel keep their old content.
  vDrawColumnInHistory(column.data(), &H(2), 200, 100);
  EXPECT_EQ(Pixel(2, 1, 300), 0x7777);
  EXPECT_EQ(Pixel(2, 1, 200), 1);
  EXPECT_EQ(Pixel(2, 1, 100), 101);
  EXPECT_EQ(Pixel(2, 1, 99), bg);
  EXPECT_EQ(Pixel(2, 1, 0), bg);
}

TEST_F(SonarHistory, BlendFunctions) {
  const COLOR bg = S_SONARPALETTE_colorBackGround();
  // The index has no effect here; the flag alone decides between the colour and the background.
  EXPECT_EQ(colorBlend83(0x1111, 5, FALSE), 0x1111);
  EXPECT_EQ(colorBlend83(0x1111, 5, TRUE), bg);
  // Neighbouring indices pin the exact limit. It shrinks as sound gets faster: 1463 x 11566 =
  // 16,921,058 and 1500 x 11281 = 16,921,500 are nearly equal, so the limit stands for about the
  // same depth in both waters.
  struct {
    U32 c, passes, blanked;
  } cases[] = {{1463, 11566, 11567}, {1500, 11281, 11282}};
  for (const auto& k : cases) {
    g_u32SpeedOfSoundInWater = k.c;
    EXPECT_EQ(colorBlend200(0x2222, k.passes, FALSE), 0x2222) << k.c;
    EXPECT_EQ(colorBlend200(0x2222, k.blanked, FALSE), bg) << k.c;
  }
  // The two plumbview blends pass the colour through whatever the index or flag, unlike the two
  // above.
  EXPECT_EQ(colorBlendPVLeft(0x3333, 99999, TRUE), 0x3333);
  EXPECT_EQ(colorBlendPVRight(0x3333, 99999, TRUE), 0x3333);
}

TEST_F(SonarHistory, BlendAssignmentFollowsTheTransducer) {
  // Set at creation: both down beams into beam 5.
  EXPECT_EQ(S_SONARHISTORY_pBeamBlend(0)->beamBlend, BEAM_BLENDED_DOWN);
  EXPECT_EQ(S_SONARHISTORY_pBeamBlend(0)->pfBlend, &colorBlend83);
  EXPECT_EQ(S_SONARHISTORY_pBeamBlend(1)->pfBlend, &colorBlend200);
  // b1 to b4 are the beams expected in blend entries 1 to 4 after the update.
  struct {
    U32 transducer, yst2;
    BOOLEAN truePV;
    BEAM b1, b2, b3, b4;
  } cases[] = {
      {15, 0, TRUE, 5, 255, 255, 6},
      {5, 0, FALSE, 5, 6, 6, 255},
      {34, 34, FALSE, 6, 6, 6, 255},
      {1, 0, FALSE, 5, 255, 255, 255},  // beam 1 back in the dual-beam picture after 34
      {5, 0, FALSE, 5, 6, 6, 255},
  };
  // The rows share one state and their order matters: transducer 34 moves entry 1 to beam 6, and
  // the later rows prove that it returns to 5.
  for (const auto& k : cases) {
    SetU32(FCID_SSTS, k.transducer);
    SetU32(FCID_YST2, k.yst2);
    // This call derives the assignment from the database, so both settings have to be written
    // first.
    T_N_HISTORY_vSetPVBeamBlend();
    EXPECT_EQ(T_N_HISTORY_bIsTruePV(), k.truePV) << k.transducer;
    EXPECT_EQ(S_SONARHISTORY_pBeamBlend(1)->beamBlend, k.b1) << k.transducer;
    EXPECT_EQ(S_SONARHISTORY_pBeamBlend(2)->beamBlend, k.b2) << k.transducer;
    EXPECT_EQ(S_SONARHISTORY_pBeamBlend(3)->beamBlend, k.b3) << k.transducer;
    EXPECT_EQ(S_SONARHISTORY_pBeamBlend(4)->beamBlend, k.b4) << k.transducer;
  }
  EXPECT_EQ(S_SONARHISTORY_pBeamBlend(2)->pfBlend, &colorBlendPVLeft);
  EXPECT_EQ(S_SONARHISTORY_pBeamBlend(3)->pfBlend, &colorBlendPVRight);
  // An index without an entry gives null, so a caller has to check before using the result.
  EXPECT_EQ(S_SONARHISTORY_pBeamBlend(7), nullptr);
}

TEST_F(SonarHistory, CombinedPlumbviewMixesMinimumAndMaximumBySetting) {
  S_SONARWINDOW_vSetBeamSelect(1);
  S_SONARWINDOW_vSetCurrentView(23, SPLIT_FULL_WINDOW);
  vSetupSonarWindows();
  std::vector<U8> left(480, 100), right(480, 40), down(480, 250), out(480);
  // Setting 0 takes the minimum, 2 the maximum and 1 a weighted mix whose weights add up to 256:
  // (9000 + 6640) >> 8 = 61. With no setting stored the result is the maximum.
  struct {
    bool set;
    U32 sdbw;
    U8 expected;
  } cases[] = {{true, 0, 40}, {true, 1, (90 * 100 + 166 * 40) >> 8}, {true, 2, 100}, {false, 0, 100}};
  for (const auto& k : cases) {
    // Starting from a fresh database keeps the previous row's setting from leaking into the last
    // row, which needs it absent.
    H_DATABASE_vInit();
    if (k.set) SetU32(FCID_SDBW, k.sdbw);
    vCombinePlumbviewBeams(left.data(), right.data(), down.data(), out.data(), 5.0f, FALSE);
    EXPECT_EQ(out[0], k.expected) << k.sdbw;
    EXPECT_EQ(out[479], k.expected) << k.sdbw;  // the down column is not read
  }
}

TEST_F(SonarHistory, FlankviewWithDownBeamMixesTheDownColumnBelowTheBottom) {
  S_SONARWINDOW_vSetBeamSelect(1);
  S_SONARWINDOW_vSetCurrentView(23, SPLIT_FULL_WINDOW);
  vSetupSonarWindows();
  SetU32(FCID_YST2, 34);
  SetU32(FCID_SDBW, 2);            // maximum
  SetFloat(FCID_SSLD, 40.0f);      // a manual lower range of 40 m, upper 0
  SonarViewInfo.unitsDepth = U_METRES;
  S_SONARHISTORY_vSetAmplitudeAdjust(30);
  // Three different levels show which column supplied the result.
  std::vector<U8> left(480, 10), right(480, 20), down(480, 200), out(480);
  // Bottom at 10 m: a quarter of the 480 rows.
  vCombinePlumbviewBeams(left.data(), right.data(), down.data(), out.data(), 10.0f, FALSE);
  // The bottom falls at 10 / 40 x 480 = row 120. Above it only the side columns count, so the
  // maximum of 10 and 20 is 20. Row 120 itself is left unchecked.
  EXPECT_EQ(out[0], 20);
  EXPECT_EQ(out[119], 20);
  EXPECT_EQ(out[121], 170);  // 200 less the amplitude adjustment
  // The zoom takes the down column in every row, without the adjustment.
  vCombinePlumbviewBeams(left.data(), right.data(), down.data(), out.data(), 10.0f, TRUE);
  EXPECT_EQ(out[0], 200);
  // A down sample below the adjustment never wraps into a strong value.
  SetU32(FCID_SDBW, 0);            // minimum
  std::fill(down.begin(), down.end(), 5);
  vCombinePlumbviewBeams(left.data(), right.data(), down.data(), out.data(), 10.0f, FALSE);
  // 5 - 30 has to stop at 0. Wrapped to 231 in a U8 it would lose to the left column, and the
  // minimum would be 10.
  EXPECT_EQ(out[300], 0);
}
