// History to screen: the ring copy in at most two blocks, its fatal limits, and the generic
// copy in both orientations.
#include "sonarview/s_historycopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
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

// The turned copy against the pixel rule over the whole rectangle: destination row y shows
// ring column newest - (shallow.y - y), destination x ring row |x - shallow.x| (at most the
// deepest row); the ring's pixels are all but unique, the rows are copied in bands, so the
// cases put the ring's wrap at and inside a band, start and end rows between bands, reach
// past the frame's top and flatten below the middle in terrain mode.
TEST_F(HistoryCopy, GenericTurnedMatchesThePixelRuleEverywhere) {
  TestRing ring;
  COLOR* pRing = reinterpret_cast<COLOR*>(ring.pBmp->pBuffer);
  const int pitch = static_cast<int>(ring.pBmp->__u32PixelWidthOfBuffer);
  auto value = [](int c, int r) { return static_cast<COLOR>((c * 73 + r * 821 + 5) & 0xFFFF); };
  for (int r = 0; r < 480; ++r)
    for (int c = 0; c < 820; ++c) pRing[r * pitch + c] = value(c, r);
  H_DATABASE_bUpdateEverythingU32(FCID_SSWV, 3, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  struct Case {
    U16 position;
    POINT deep, shallow;
    bool bTerrain;
  } cases[] = {
      {300, {0, 0}, {397, 445}, false},    {300, {799, 0}, {402, 445}, false},  // both halves
      {64, {0, 0}, {397, 479}, false},     {81, {0, 0}, {397, 479}, false},     // wrap at / inside a band
      {1, {10, 5}, {409, 470}, false},     {819, {700, 37}, {420, 38}, false},  // partial bands
      {0, {0, 300}, {250, 520}, false},    {500, {479, 0}, {0, 100}, true},     // past the top; terrain
  };
  for (const Case& c : cases) {
    SonarHistoryState.bTerrainMode = c.bTerrain ? TRUE : FALSE;
    TestBitmap out{800, 480, 0x1111};
    POINT deep = c.deep, shallow = c.shallow;
    vCopyHistoryToBitmapGeneric(out.p, ring.pBmp, c.position, TRUE, &deep, &shallow, DRAW_HISTORY_FULL);
    const int deepest = c.bTerrain ? 242 : 479;
    const int xMin = std::min(c.deep.x, c.shallow.x), xMax = std::max(c.deep.x, c.shallow.x);
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) {
        COLOR want = 0x1111;
        if (y >= c.deep.y && y <= c.shallow.y && x >= xMin && x <= xMax) {
          const int column = ((c.position - 1 - (c.shallow.y - y)) % 820 + 820) % 820;
          want = value(column, std::min(std::abs(x - c.shallow.x), deepest));
        }
        if (out.at(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "position " << c.position << " at " << x << "," << y;
      }
    }
  }
  SonarHistoryState.bTerrainMode = FALSE;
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
