// History to screen: the ring copy in at most two blocks, its fatal limits, and the generic
// copy in both orientations.
#include "sonarview/s_historycopy.h"

#include <gtest/gtest.h>

#include "sonar_draw_fixture.h"
#include "sonarview/s_historystate.h"

namespace {

int Row(COLOR c) { return (c >> 10) & 0x3F; }

using HistoryCopy = SonarDraw;

// Which ring column lands at each frame x for (write position, width, right edge).
TEST_F(HistoryCopy, NewestColumnLandsAtTheRightEdgeInAtMostTwoBlocks) {
  struct Case {
    U16 n;
    U32 W, X;
    int xProbe, column;
  } cases[] = {
      {0, 800, 799, 0, 20},     {0, 800, 799, 799, 819},  // one block: columns 20..819
      {100, 800, 799, 799, 99}, {100, 800, 799, 700, 0},  // first block 0..99 to 700..799
      {100, 800, 799, 699, 819}, {100, 800, 799, 0, 120},  // second block 120..819 to 0..699
      {5, 10, 400, 400, 4},     {5, 10, 400, 391, 815},   // a narrow window wraps too
  };
  for (const Case& c : cases) {
    TestRing ring;
    ring.history.u16NextFreeColumn = c.n;
    vCopyHistoryToBitmap(frame.p, &ring.history, c.W, c.X);
    EXPECT_EQ(Column(frame.at(c.xProbe, 479)), c.column) << "n " << c.n << " x " << c.xProbe;
    EXPECT_EQ(Row(frame.at(c.xProbe, 0)), 479 & 0x3F) << "bottom row is the last bitmap row";
  }
}

TEST_F(HistoryCopy, CopyTouchesOnlyItsColumns) {
  TestRing ring;
  ring.history.u16NextFreeColumn = 3;
  vCopyHistoryToBitmap(frame.p, &ring.history, 10, 500);
  EXPECT_EQ(frame.at(490, 100), 0x1111);
  EXPECT_EQ(frame.at(501, 100), 0x1111);
  EXPECT_NE(frame.at(491, 100), 0x1111);
}

TEST_F(HistoryCopy, InvalidWidthOrOffsetIsFatal) {
  struct Case {
    U32 W, X;
  } cases[] = {{0, 10}, {11, 9}, {821, 820}, {10, 800}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          TestRing ring;
          vCopyHistoryToBitmap(frame.p, &ring.history, c.W, c.X);
        },
        ::testing::ExitedWithCode(10), "")
        << c.W << " " << c.X;
  }
}

TEST_F(HistoryCopy, GenericSameOrientationPutsOldestLeftAndShallowestOnTop) {
  TestRing ring;
  POINT deep{100, 200}, shallow{199, 279};
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 50, FALSE, &deep, &shallow, DRAW_HISTORY_FULL);
  EXPECT_EQ(Column(frame.at(199, 279)), 49);   // newest at the right
  EXPECT_EQ(Column(frame.at(100, 279)), 770);  // 100 columns back, wrapped
  EXPECT_EQ(Row(frame.at(150, 279)), 0);       // top row: shallowest history row
  EXPECT_EQ(Row(frame.at(150, 200)), 79 & 0x3F);
  EXPECT_EQ(frame.at(99, 250), 0x1111);
  EXPECT_EQ(frame.at(150, 199), 0x1111);
}

TEST_F(HistoryCopy, GenericTurnedShowsNewestColumnOnTopAndScrollsRowByRow) {
  TestRing ring;
  POINT deep{10, 0}, shallow{409, 399};  // shallow side right: the left-hand picture
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 7, TRUE, &deep, &shallow, DRAW_HISTORY_FULL);
  EXPECT_EQ(Column(frame.at(300, 399)), 6);
  EXPECT_EQ(Column(frame.at(300, 398)), 5);
  EXPECT_EQ(Column(frame.at(300, 392)), 819);  // wraps from column 0 to 819
  EXPECT_EQ(Row(frame.at(409, 399)), 0);       // shallow edge: history row 0
  EXPECT_EQ(Row(frame.at(408, 399)), 1);
  TestBitmap before{800, 480, 0};
  vCopyHistoryToBitmapGeneric(before.p, ring.pBmp, 7, TRUE, &deep, &shallow, DRAW_HISTORY_FULL);
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 8, TRUE, &deep, &shallow, DRAW_HISTORY_FULL);
  for (int y = 0; y < 399; ++y) ASSERT_EQ(frame.at(200, y), before.at(200, y + 1)) << y;
}

TEST_F(HistoryCopy, GenericStripsSplitTheRectangle) {
  TestRing ring;
  POINT deep{0, 0}, shallow{99, 99};
  TestBitmap full{800, 480, 0};
  vCopyHistoryToBitmapGeneric(full.p, ring.pBmp, 30, TRUE, &deep, &shallow, DRAW_HISTORY_FULL);
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 30, TRUE, &deep, &shallow, DRAW_HISTORY_EXCEPT_OLDEST_STRIP);
  EXPECT_EQ(frame.at(50, 3), 0x1111);
  EXPECT_EQ(frame.at(50, 4), full.at(50, 4));
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 30, TRUE, &deep, &shallow, DRAW_HISTORY_ONLY_OLDEST_STRIP);
  for (int y = 0; y < 100; ++y) ASSERT_EQ(frame.at(50, y), full.at(50, y)) << y;
}

TEST_F(HistoryCopy, GenericPointsInTheWrongOrderDrawNothing) {
  TestRing ring;
  POINT deep{0, 300}, shallow{99, 200};
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 30, TRUE, &deep, &shallow, DRAW_HISTORY_FULL);
  POINT deep2{99, 0}, shallow2{0, 99};
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 30, FALSE, &deep2, &shallow2, DRAW_HISTORY_FULL);
  EXPECT_TRUE(frame.changed(0x1111).empty());
}

TEST_F(HistoryCopy, TerrainModeWithBothSidesFlattensBelowTheMiddle) {
  TestRing ring;
  H_DATABASE_bUpdateEverythingU32(FCID_SSWV, 3, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  SonarHistoryState.bTerrainMode = TRUE;
  POINT deep{479, 0}, shallow{0, 10};  // shallow side left: row grows to the right
  vCopyHistoryToBitmapGeneric(frame.p, ring.pBmp, 1, TRUE, &deep, &shallow, DRAW_HISTORY_FULL);
  EXPECT_EQ(Row(frame.at(242, 10)), 242 & 0x3F);
  EXPECT_EQ(Row(frame.at(400, 10)), 242 & 0x3F);
  SonarHistoryState.bTerrainMode = FALSE;
}

}  // namespace
