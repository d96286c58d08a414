// Sonar palettes and the imaging gray-scale rebuilds.
#include "sonarview/s_sonarpalette.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/g_color.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// Fixture for the palettes. The loading calls write into the global colour table, which the tests
// then read back entry by entry.
class SonarPalette : public SonarTest {
 protected:
  // The setting has to be stored before the load: the call is given only DEFAULT_PALETTE and takes
  // the palette number from the database.
  static void Palette(U32 sspl) {
    H_DATABASE_bUpdateEverythingU32(FCID_SSPL, sspl, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_N_HISTORY_vSet2DColorTable(DEFAULT_PALETTE);
  }
  // Only the colours are compared. The tables also hold an index pointer, which may differ between
  // two tables with equal colours.
  static bool SameTable(const GRAYSCALE_TABLE& a, const GRAYSCALE_TABLE& b) {
    return std::memcmp(a.acColor, b.acColor, sizeof a.acColor) == 0;
  }
};

}  // namespace

TEST_F(SonarPalette, TwoDPaletteLoadsEntriesAndSetsTheBackground) {
  struct {
    U32 sspl;
    COLOR entry0, entry1, entry31, background, indicator;
  } cases[] = {
      {1, 0xFFFF, 0x0000, 0xFFE0, 0xFFFF, 0x4208},
      {8, 0x0000, 0x0000, 0xFFE0, 0x0000, 0x8410},   // the black twin differs only in entry 0
      {23, 0xFFFF, 0x0000, 0xFFE0, 0xFFFF, 0x4208},  // no palette of its own: palette 1
      {20, 0x0000, 0x07E0, 0xF800, 0x0000, 0x8410},
  };
  // Each load has to replace the one before; going from palette 8 to 23 turns the background from
  // black back to white.
  for (const auto& k : cases) {
    Palette(k.sspl);
    EXPECT_EQ(gCOLOR_pcolColorTable[0], k.entry0) << k.sspl;
    EXPECT_EQ(gCOLOR_pcolColorTable[1], k.entry1) << k.sspl;
    EXPECT_EQ(gCOLOR_pcolColorTable[31], k.entry31) << k.sspl;
    EXPECT_EQ(S_SONARPALETTE_colorBackGround(), k.background) << k.sspl;
    EXPECT_EQ(S_SONARPALETTE_colorFrequencyIndicator(), k.indicator) << k.sspl;
  }
  EXPECT_EQ(S_SONARPALETTE_pc2DPalette(1)[6], 0x2812);
  EXPECT_EQ(S_SONARPALETTE_pc2DPalette(21)[11], 0x07E0);
  EXPECT_EQ(S_SONARPALETTE_pc2DPalette(22)[7], 0x07FE);
  // No ramp colour of a white- or black-background palette is its background.
  for (U32 p = 0; p < 20; ++p) {
    // Starts at entry 2 because entry 1 may equal the background: in palette 8 both are 0x0000.
    for (U32 i = 2; i < 32; ++i) EXPECT_NE(S_SONARPALETTE_pc2DPalette(p)[i], S_SONARPALETTE_pc2DPalette(p)[0]) << p << " " << i;
  }
}

TEST_F(SonarPalette, PlumbviewPaletteByScheme) {
  T_N_HISTORY_vSetSonarColorTable(2);
  // The plumbview palette occupies entries 200 to 231 of the shared table, so palette entry i is
  // found at 200 + i.
  EXPECT_EQ(gCOLOR_pcolColorTable[200], 0x0000);
  EXPECT_EQ(gCOLOR_pcolColorTable[201], 0x0841);
  EXPECT_EQ(gCOLOR_pcolColorTable[230], 0xF79E);
  EXPECT_EQ(gCOLOR_pcolColorTable[231], 0xFFFF);
  // Schemes 6 and 99 return the very table of scheme 0, so an unknown number falls back to it and
  // does not give null.
  EXPECT_EQ(S_SONARPALETTE_pcPlumbviewPalette(6), S_SONARPALETTE_pcPlumbviewPalette(0));
  EXPECT_EQ(S_SONARPALETTE_pcPlumbviewPalette(99), S_SONARPALETTE_pcPlumbviewPalette(0));
  EXPECT_NE(S_SONARPALETTE_pcPlumbviewPalette(7), S_SONARPALETTE_pcPlumbviewPalette(0));
}

TEST_F(SonarPalette, ImagingRebuildsByFrequency) {
  S_SONARPALETTE_vInitTables();
  EXPECT_NE(S_SONARPALETTE_pStandardTable()->ps32IndexTable, nullptr);
  // Index 75 is out of range and gives null; 74, used below, is still valid.
  EXPECT_EQ(S_SONARPALETTE_pPlumbviewTable(75), nullptr);
  GRAYSCALE_TABLE expected{};
  // Frequency SSF1: the whole family, start scale 0 below a sensitivity of -10.
  S_SONARPALETTE_vRebuildPlumbviewTables(FCID_SSF1, -12, 12, 14, 10, 10);
  // The expected table is computed directly with arguments worked out by hand: -12 + 10 is below
  // 0, so the start scale is held at 0.
  S_GRAYSCALE_vRecalulateGrayScaleTable(&expected, 0, 12, 14, POST_PROCESS_SIDESCAN, 74, 5);
  EXPECT_TRUE(SameTable(*S_SONARPALETTE_pPlumbviewTable(74), expected));
  // Another frequency: entry 0 alone with (s + 10) mod 256 and the flankview gamma and contrast.
  S_SONARPALETTE_vRebuildPlumbviewTables(FCID_SSF4, -12, 12, 14, 10, 8);
  // Here -12 + 10 = -2 wraps to 254, and gamma and contrast are the last two arguments, 10 and 8,
  // not 12 and 14.
  S_GRAYSCALE_vRecalulateGrayScaleTable(&expected, 254, 10, 8, POST_PROCESS_SIDESCAN, 0, 2);
  EXPECT_TRUE(SameTable(*S_SONARPALETTE_pPlumbviewTable(0), expected));
  S_SONARPALETTE_vRebuildSideScanTables(FCID_SSF1, 5, 10, 10);
  // A sensitivity of 5 gives a start scale of 5 + 10 = 15.
  S_GRAYSCALE_vRecalulateGrayScaleTable(&expected, 15, 10, 10, POST_PROCESS_SIDESCAN, 30, 4);
  EXPECT_TRUE(SameTable(*S_SONARPALETTE_pSidescanTable(30), expected));
}
