// LPW column renderers: mono bar lengths, the colour A-scope's centred bars, the full column.
#include "sonarview/s_lpwcolumn.h"
#include "sonarview/s_sonarpalette.h"

#include <gtest/gtest.h>

#include <array>

#include "sonar_draw_fixture.h"
#include "sonarview/s_grayscale.h"
#include "system/data_types.h"


namespace {

// Draws a column of samples into a strip 66 pixels wide from x 100 and reads the frame back. The
// fixture gives each sample value its own colour and a level, so Bar can pick out one element's
// bar by colour and report where it starts and ends. Element i lies on frame row 479 - i, so
// element 0 is the top row. Pixel 166, the first one right of the strip, is checked to show that
// clearing and drawing stop there.
class LpwColumn : public SonarDraw {
 protected:
  std::array<U8, LPW_ROWS> column{};
  S32 levels[256];
  void SetUp() override {
    SonarDraw::SetUp();
    // Level k for samples 8k .. 8k + 7; colour 0 only for sample 0.
    for (int s = 0; s < 256; ++s) {
      levels[s] = s / 8;
      S_SONARPALETTE_pStandardTable()->acColor[s] = static_cast<COLOR>(s == 0 ? 0 : 0x0800 + s);
    }
    S_SONARPALETTE_pStandardTable()->ps32IndexTable = levels;
  }
  // The level table is a member of the fixture, so the shared palette must drop its pointer before
  // the fixture is destroyed.
  void TearDown() override { S_SONARPALETTE_pStandardTable()->ps32IndexTable = nullptr; }
  // Pixels of the row of column element i that are not background, from x 100.
  std::pair<int, int> Bar(int i, COLOR bar) const {
    // Both ends stay -1 when the colour is not in the row, which the return turns into the pair
    // -101, -101.
    int first = -1, last = -1;
    // The scan runs on to x 299, far beyond the strip's last pixel at 165, so a bar that overruns
    // the strip is measured in full.
    for (int x = 100; x < 300; ++x)
      if (frame.at(x, 479 - i) == bar) {
        if (first < 0) first = x;
        last = x;
      }
    return {first - 100, last - 100};
  }
};

TEST_F(LpwColumn, MonoBarLengthFollowsTheSampleAndMayLeaveTheStrip) {
  column[0] = 255;
  column[1] = 180;
  column[2] = 0;
  const COLOR bar = gCOLOR_pcolColorTable[32];
  vDrawMonoAScopeLPW(frame.p, column.data(), 100, 66);
  EXPECT_EQ(Bar(0, bar), std::make_pair(0, 65));
  EXPECT_EQ(Bar(2, bar), std::make_pair(-101, -101));
  EXPECT_EQ(frame.at(120, 479 - 2), S_SONARPALETTE_colorBackGround());  // the strip is cleared
  EXPECT_EQ(frame.at(166, 479 - 2), 0x1111);
  S_LPWCOLUMN_vSetSelectTvgView(TRUE);
  vDrawMonoAScopeLPW(frame.p, column.data(), 100, 66);
  S_LPWCOLUMN_vSetSelectTvgView(FALSE);
  // With the TVG view selected, sample 180 already fills the 66 pixels, and 255 runs on to offset
  // 93, 28 pixels past the strip's last one.
  EXPECT_EQ(Bar(1, bar), std::make_pair(0, 65));
  EXPECT_EQ(Bar(0, bar), std::make_pair(0, 93));
}

TEST_F(LpwColumn, MonoBarsAreWhiteOnDarkPalettes) {
  H_DATABASE_bUpdateEverythingU32(FCID_SSPL, 10, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  column[0] = 255;
  vDrawMonoAScopeLPW(frame.p, column.data(), 100, 66);
  EXPECT_EQ(frame.at(130, 479), gCOLOR_pcolColorTable[35]);
}

TEST_F(LpwColumn, ColorAScopeCentresBarsByLevel) {
  column[0] = 8;    // level 1: 16/256 of 66 = 4 pixels at 31..34
  column[1] = 255;  // level 31: the whole strip
  column[2] = 0;    // level 0, black: background
  column[3] = 1;    // level 0, not black: white
  vDrawColorAScopeLPW(frame.p, column.data(), 100, 66, 0);
  EXPECT_EQ(Bar(0, 0x0808), std::make_pair(31, 34));
  EXPECT_EQ(frame.at(130, 479), S_SONARPALETTE_colorBackGround());
  EXPECT_EQ(frame.at(135, 479), S_SONARPALETTE_colorBackGround());
  EXPECT_EQ(Bar(1, 0x08FF), std::make_pair(0, 65));
  EXPECT_EQ(frame.at(100, 477), S_SONARPALETTE_colorBackGround());
  EXPECT_EQ(frame.at(165, 477), S_SONARPALETTE_colorBackGround());
  EXPECT_EQ(Bar(3, gCOLOR_pcolColorTable[35]), std::make_pair(0, 65));
  EXPECT_EQ(frame.at(166, 479), 0x1111);
}

TEST_F(LpwColumn, FullColumnColoursEveryRowAcross) {
  column[5] = 100;
  vDrawFlasherLPW(frame.p, column.data(), 100, 66, 0);
  EXPECT_EQ(Bar(5, 0x0800 + 100), std::make_pair(0, 65));
  EXPECT_EQ(frame.at(166, 479 - 5), 0x1111);
}

TEST_F(LpwColumn, LengthTable) {
  EXPECT_EQ(S_LPWCOLUMN_s32ColorAScopeLength(0), 0);
  EXPECT_EQ(S_LPWCOLUMN_s32ColorAScopeLength(1), 16);
  EXPECT_EQ(S_LPWCOLUMN_s32ColorAScopeLength(31), 256);
}

}  // namespace
