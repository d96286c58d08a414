// Gray-scale tables: the sensitivity tables at known entries, the standard clips, the
// contrast, white-line and side-scan maps, and categorizing a column.
#include "sonarview/s_grayscale.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/g_color.h"
#include "system/task_layer_env.h"

namespace {

class GrayscaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    // A palette where each entry's colour names the entry.
    for (U32 i = 0; i < 256; ++i) gCOLOR_pcolColorTable[i] = COLOR(0x4000 + i);
    table.ps32IndexTable = index;
  }
  // Entry drawn for a level, read back from the colour.
  U32 Entry(U32 level) const { return U32(table.acColor[level] - 0x4000); }
  // The clips of a linear side-scan table (gamma and contrast 10): the first level at
  // index 0 is the upper clip; the lower clip is the one whose linear ramp gives the table.
  std::pair<S32, S32> SideScanClips() const {
    S32 upper = 256;
    for (S32 i = 255; i >= 0; --i)
      if (index[i] == 0) upper = i;
    for (S32 lower = 0; lower <= std::min(upper, 255); ++lower) {
      bool match = true;
      for (S32 i = 0; i < 256 && match; ++i) {
        const S32 want = i <= lower ? 31 : (i >= upper ? 0 : 1 + 31 * (upper - i) / (upper - lower));
        match = index[i] == want;
      }
      if (match) return {lower, upper};
    }
    return {-1, upper};
  }
  GRAYSCALE_TABLE table{};
  S32 index[256]{};
};

TEST_F(GrayscaleTest, SideScanSensitivityTablesAtKnownEntries) {
  struct Case {
    FOURCHARID freq;
    U8 sensitivity;
    U32 generation;
    U8 upper, lower;
  } cases[] = {
      {FCID_SSF5, 0, 1, 250, 75},    // 800 kHz Gen2
      {FCID_SSF5, 10, 2, 224, 40},   // generation 2 up to sensitivity 10: Gen2
      {FCID_SSF5, 11, 2, 200, 38},   // generation 2 above 10: plain tables
      {FCID_SSF5, 13, 0, 190, 32},
      {FCID_SSF1, 12, 1, 215, 40},   // 1,200 kHz ignores the generation
      {FCID_SSF1, 30, 0, 80, 5},
      {FCID_SSF4, 13, 1, 244, 75},   // 455 kHz Gen2, the table's own 244 after 243
      {FCID_SSF4, 30, 0, 100, 4},
      {FCID_SSF3, 31, 0, 0, 0},      // any other frequency is 455 kHz
      {FCID_SSF4, 41, 0, 0, 0},      // past the last row (sensitivity + 10): the last row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityUE(c.freq, c.sensitivity, c.generation), c.upper)
        << c.sensitivity;
    EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityLE(c.freq, c.sensitivity, c.generation), c.lower)
        << c.sensitivity;
  }
}

TEST_F(GrayscaleTest, StandardClipsBySensitivityTransducerAndGainView) {
  struct Case {
    U32 transducer;
    BOOLEAN gainView;
    U8 sensitivity;
    S32 lower, upper;
  } cases[] = {
      {0, FALSE, 20, 0, 80},     // clips B and T exactly
      {0, FALSE, 1, 120, 200},   // raised by the full spans
      {11, FALSE, 20, 0, 100},
      {11, TRUE, 1, 36, 124},    // transducer 11 wins over the gain view
      {0, TRUE, 1, 100, 180},
      {0, TRUE, 20, 0, 60},      // -20 clamps at 0
      {15, TRUE, 1, 80, 160},
  };
  for (const Case& c : cases) {
    H_DATABASE_bUpdateValueU32(FCID_SSTS, c.transducer, 2);
    H_DATABASE_bUpdateValueBoolean(FCID_STVG, c.gainView, 2);
    S_GRAYSCALE_vRecalulateGrayScaleTable(&table, c.sensitivity, 20, 10, POST_PROCESS_NONE, 0, 0);
    // Gamma 20: k = trunc(16 + (i - mid) x 32 / span), so mid maps to 16 and each clip
    // sits 16 entries either side of it.
    const S32 mid = (c.lower + c.upper) / 2;
    EXPECT_EQ(index[mid], 16) << c.transducer << " " << c.sensitivity;
    EXPECT_EQ(index[c.upper], 31) << c.transducer << " " << c.sensitivity;
    if (c.lower > 2) {
      EXPECT_EQ(index[c.lower], 0);
    }
    EXPECT_EQ(Entry(mid), 16u);
  }
}

TEST_F(GrayscaleTest, LowLevelsDrawAsEntryZeroAndEqualClipsStayFinite) {
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&table, POST_PROCESS_NONE, 0, 3, 0);
  for (U32 i = 0; i < 3; ++i) EXPECT_EQ(Entry(i), 0u) << i;
  EXPECT_EQ(Entry(3), 31u);
  // Clips that meet (or cross) keep a span of one: a hard step at the clip.
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&table, POST_PROCESS_NONE, 100, 100, 0);
  EXPECT_EQ(index[80], 0);
  EXPECT_EQ(index[100], 16);
  EXPECT_EQ(index[120], 31);
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&table, POST_PROCESS_INVERSE, 200, 50, 0);
  EXPECT_EQ(table.ePostProcessMode, POST_PROCESS_INVERSE);
  EXPECT_EQ(index[2], 0);
  EXPECT_EQ(index[255], 31);
}

TEST_F(GrayscaleTest, WhiteLineWhitensFromItsLevel) {
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&table, POST_PROCESS_WHITE_LINE, 10, 100, 0);
  for (U32 i = 0; i < 256; ++i) {
    ASSERT_EQ(Entry(i), GRAYSCALE_WHITE_LINE_ENTRY) << i;
    ASSERT_EQ(index[i], 0);
  }
  S_GRAYSCALE_vRecalulateGrayScaleTable(&table, 20, 20, 10, POST_PROCESS_WHITE_LINE, 200, 0);
  EXPECT_EQ(Entry(199), 31u);
  EXPECT_EQ(Entry(200), GRAYSCALE_WHITE_LINE_ENTRY);
  EXPECT_EQ(Entry(255), GRAYSCALE_WHITE_LINE_ENTRY);
}

TEST_F(GrayscaleTest, LinearSideScanTable) {
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&table, POST_PROCESS_SIDESCAN, 50, 150, 0);
  struct {
    U32 level;
    S32 index;
  } cases[] = {{0, 31}, {50, 31}, {51, 31}, {100, 16}, {149, 1}, {150, 0}, {255, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(index[c.level], c.index) << c.level;
    EXPECT_EQ(Entry(c.level), GRAYSCALE_SIDESCAN_FIRST_ENTRY + U32(c.index)) << c.level;
  }
}

TEST_F(GrayscaleTest, ShapedSideScanTablesFallFromWeakToStrong) {
  // Knee (gamma below and above 10) and arc-tangent contrast (below and above 10) tables.
  H_DATABASE_bUpdateValueU32(FCID_SFVF, FCID_SSF5, 2);
  struct {
    U8 gamma, contrast;
  } cases[] = {{5, 10}, {0, 10}, {15, 10}, {20, 10}, {10, 3}, {10, 0}, {10, 14}, {10, 20}};
  for (const auto& c : cases) {
    S_GRAYSCALE_vRecalulateGrayScaleTable(&table, 13, c.gamma, c.contrast, POST_PROCESS_SIDESCAN, 0, 4);
    // 800 kHz, sensitivity 13: clips 32 and 190.
    for (U32 i = 0; i <= 32; ++i) ASSERT_EQ(index[i], 31) << i;
    for (U32 i = 190; i < 256; ++i) ASSERT_EQ(index[i], 0) << i;
    for (U32 i = 33; i < 256; ++i) {
      ASSERT_LE(index[i], index[i - 1]) << int(c.gamma) << "/" << int(c.contrast) << " level " << i;
      ASSERT_GE(index[i], 0);
      ASSERT_EQ(Entry(i), GRAYSCALE_SIDESCAN_FIRST_ENTRY + U32(index[i]));
    }
    EXPECT_LT(index[150], 31) << int(c.gamma) << "/" << int(c.contrast);
  }
}

TEST_F(GrayscaleTest, DynamicTablesFor1200kHzImaging) {
  H_DATABASE_bUpdateValueU32(FCID_SFVF, FCID_SSF1, 2);
  H_DATABASE_bUpdateValueU32(FCID_SPVF, FCID_SSF1, 2);
  auto clips = [&](U8 flags, U8 sensitivity, U8 dynamicIndex) {
    S_GRAYSCALE_vRecalulateGrayScaleTable(&table, sensitivity, 10, 10, POST_PROCESS_SIDESCAN, dynamicIndex, flags);
    return SideScanClips();
  };
  EXPECT_EQ(clips(4, 0, 0), std::make_pair(95, 252));
  EXPECT_EQ(clips(5, 0, 0), std::make_pair(95, 252));
  EXPECT_EQ(clips(4, 30, 74), std::make_pair(4, 67));
  EXPECT_EQ(clips(5, 30, 74), std::make_pair(4, 67));
  // Beyond the table both clips are 0: level 0 stays empty, every other level is strongest.
  EXPECT_EQ(clips(4, 0, 75), std::make_pair(0, 1));
  EXPECT_EQ(clips(5, 31, 0), std::make_pair(0, 1));
  // Never rising with the sensitivity or the index.
  for (U8 s = 0; s < 30; s += 3)
    for (U8 d = 0; d < 74; d += 7) {
      const auto here = clips(4, s, d), deeper = clips(4, s, U8(d + 7)), higher = clips(4, U8(s + 3), d);
      ASSERT_GE(here.first, deeper.first);
      ASSERT_GE(here.second, deeper.second);
      ASSERT_GE(here.first, higher.first);
      ASSERT_GE(here.second, higher.second);
    }
  // Flags 2 read 'SPVF' but take the static tables: 1,200 kHz, sensitivity 5.
  EXPECT_EQ(clips(2, 5, 0), std::make_pair(45, 220));
}

TEST_F(GrayscaleTest, CategorizeWithBottomBlackAndGain) {
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&table, POST_PROCESS_BOTTOM_BLACK, 0, 64, 0);
  const std::vector<U8> column = {0, 10, 40, 250, 60, 0, 32, 33};
  std::vector<COLOR> colours(column.size());
  std::vector<S32> indices(column.size(), -1);
  for (U32 bottom : {0u, 8u, 100u}) {  // 0 or beyond the column: all drawn normally
    S_GRAYSCALE_vCategorize(column.data(), colours.data(), indices.data(), 8, &table, bottom, 0);
    for (U32 i = 0; i < 8; ++i) {
      ASSERT_EQ(colours[i], table.acColor[column[i]]);
      ASSERT_EQ(indices[i], index[column[i]]);
    }
  }
  S_GRAYSCALE_vCategorize(column.data(), colours.data(), indices.data(), 8, &table, 5, 0);
  for (U32 i = 5; i < 8; ++i) {
    EXPECT_EQ(colours[i], gCOLOR_pcolColorTable[GRAYSCALE_BELOW_BOTTOM_ENTRY]);
    EXPECT_EQ(indices[i], 0);
  }
  EXPECT_EQ(colours[4], table.acColor[60]);
  // A gain adjustment moves non-zero samples, clamped, and never lifts an empty one.
  S_GRAYSCALE_vCategorize(column.data(), colours.data(), nullptr, 8, &table, 0, 10);
  EXPECT_EQ(colours[0], table.acColor[0]);
  EXPECT_EQ(colours[1], table.acColor[20]);
  EXPECT_EQ(colours[3], table.acColor[255]);
  S_GRAYSCALE_vCategorize(column.data(), colours.data(), nullptr, 8, &table, 0, -50);
  EXPECT_EQ(colours[2], table.acColor[0]);
  EXPECT_EQ(colours[4], table.acColor[10]);
}

}  // namespace
