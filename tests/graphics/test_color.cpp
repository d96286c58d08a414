// The colour table: known initial entries and the section copies.
#include <gtest/gtest.h>

#include "graphics/g_color.h"

namespace {

TEST(ColorTable, InitialEntries) {
  struct Case { U32 index; COLOR value; };
  const Case aCases[] = {{0, 0xFFFF},   {1, 0xA618},   {33, 0x528A},  {64, 0xFDC4},
                         {79, 0x4318},  {112, 0x0000}, {127, 0x0000}, {166, 0x2308},
                         {167, 0xC400}, {199, 0x0000}, {200, 0xA600}, {237, 0x5ACB},
                         {240, 0xFF12}, {254, 0xE710}, {255, 0xFFFF}};
  for (const Case& c : aCases) EXPECT_EQ(gCOLOR_pcolColorTable[c.index], c.value) << c.index;
  // The icon palette: black, three greys, white, red, oranges and yellow, greens, blues.
  const COLOR aIcon[16] = {0x0000, 0x4208, 0x8410, 0xA510, 0xFFFF, 0xF800, 0xE400, 0xE600,
                           0xE708, 0x0300, 0x07E0, 0x0008, 0x2210, 0x0318, 0x6418, 0x8618};
  // The icon palette is entries 80 to 95, so index 5 here is entry 85, 0xF800.
  for (U32 i = 0; i < 16; ++i) EXPECT_EQ(gCOLOR_pcolColorTable[80 + i], aIcon[i]) << i;
}

TEST(ColorTable, SectionSetFetchAndCopy) {
  const COLOR aNew[4] = {1, 2, 3, 4};
  // Read before the write, so that the fetch below can show that setting entries 128 to 131 leaves
  // the neighbour on each side alone.
  const COLOR before127 = gCOLOR_pcolColorTable[127], before132 = gCOLOR_pcolColorTable[132];
  COLOR_vSetColorTableSection(128, 4, aNew);
  COLOR aOut[6] = {};
  // Starts one entry early and ends one late: aOut[1] to aOut[4] are entries 128 to 131.
  COLOR_vFetchColorTableSection(127, 6, aOut);
  EXPECT_EQ(aOut[0], before127);
  EXPECT_EQ(aOut[1], 1);
  EXPECT_EQ(aOut[4], 4);
  EXPECT_EQ(aOut[5], before132);
  // A count of 0 must write nothing, so a null source is allowed here.
  COLOR_vSetColorTableSection(128, 0, nullptr);
  EXPECT_EQ(gCOLOR_pcolColorTable[128], 1);

  const COLOR old10 = gCOLOR_pcolColorTable[10];
  // Source 10 to 12 overlaps destination 11 to 13. The expected result needs an ascending copy,
  // entry by entry, that rereads what it just wrote, so old10 spreads; memmove would shift the old
  // entries instead.
  COLOR_vCopyColorTableSection(10, 11, 3);
  for (U32 i = 11; i <= 13; ++i) EXPECT_EQ(gCOLOR_pcolColorTable[i], old10);
  EXPECT_EQ(gCOLOR_pcolColorTable[14], COLOR_colorInitialEntry(14));
}

TEST(ColorTable, ShopDemoVariationKeepsEntry166) {
  // Overwritten first, so the check after the call proves that COLOR_vSetPOSPalette writes 0x2308
  // itself.
  gCOLOR_pcolColorTable[166] = 0x1234;
  COLOR_vSetPOSPalette();
  EXPECT_EQ(gCOLOR_pcolColorTable[166], 0x2308);
  COLOR_vSetStandardPalette();
  EXPECT_EQ(gCOLOR_pcolColorTable[166], 0x2308);
}

}  // namespace
