// Bitmap records, the logical-to-buffer mapping, the clip rule, pixel blending and the
// whole-bitmap fills and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/g_bitmap.h"

namespace {

// Holds a bitmap with its own pixels for one test and frees it at scope end, also when a failed
// ASSERT returns early. Reads through at() use logical coordinates, with row 0 at the bottom of
// the picture.
struct OwnedBitmap {
  BITMAP* p;
  OwnedBitmap(U32 w, U32 h) : p(G_BUFFERS_pCreateBitmap(w, h, nullptr, nullptr)) {}
  ~OwnedBitmap() { G_BUFFERS_vFreeBitmap(p); }
  COLOR at(PIXEL x, PIXEL y) const { return *G_PIXEL_pAddress(p, x, y); }
};

TEST(Bitmap, CreateGivesEvenPitchAndInclusiveClip) {
  OwnedBitmap b(5, 3);
  EXPECT_EQ(b.p->pixels_wide, 5);
  EXPECT_EQ(b.p->pixels_high, 3);
  EXPECT_EQ(b.p->s32ClipLeft, 0);
  EXPECT_EQ(b.p->s32ClipRight, 4);
  EXPECT_EQ(b.p->s32ClipBottom, 0);
  EXPECT_EQ(b.p->s32ClipTop, 2);
  EXPECT_EQ(b.p->s32ClipTop_full_screen, 2);
  EXPECT_EQ(b.p->s32ClipRight_full_screen, 4);
  // The buffer sizes are rounded up to even, 5 x 3 becoming 6 x 4, while the clip limits above
  // come from the requested size: 5 - 1 = 4 and 3 - 1 = 2.
  EXPECT_EQ(b.p->__u32PixelWidthOfBuffer, 6u);
  EXPECT_EQ(b.p->__u32PixelHeightOfBuffer, 4u);
  ASSERT_NE(b.p->pBuffer, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p->pBuffer) % 4, 0u);
  // The whole even-sized buffer is writable (the sanitizer build checks the bounds).
  G_BMP_vSet(b.p, 0x1234);
  // Index 23 is the last of the 24 pixels. It lies in the padding column and row, so the fill must
  // cover more than the visible 5 x 3.
  EXPECT_EQ(reinterpret_cast<COLOR*>(b.p->pBuffer)[6 * 4 - 1], 0x1234);
}

TEST(Bitmap, CallerBufferAndHeaderOwnNothing) {
  // Eight 16-bit pixels, two to a U32, take four words.
  alignas(4) static U32 s_au32Pixels[4 * 2 / 2];
  BITMAP rec;
  // Record and pixels both belong to the test here, so this bitmap is not passed to a free
  // function.
  BITMAP* p = G_BUFFERS_pCreateBitmap(4, 2, &rec, s_au32Pixels);
  EXPECT_EQ(p, &rec);
  EXPECT_EQ(rec.pBuffer, s_au32Pixels);
  BITMAP* pHeader = G_BUFFERS_pCreateFullScreenBitmapHeader();
  EXPECT_EQ(pHeader->pBuffer, nullptr);
  EXPECT_EQ(pHeader->__u32PixelWidthOfBuffer, 800u);
  EXPECT_EQ(pHeader->s32ClipTop, 479);
  G_BUFFERS_vFreeFullScreenBitmapHeader(pHeader);
}

TEST(Bitmap, LogicalRowsGrowUpward) {
  BITMAP* p = G_BUFFERS_pCreateFullScreenBitmap();
  COLOR* pBase = reinterpret_cast<COLOR*>(p->pBuffer);
  // Logical row y starts at pixel (479 - y) x 800, so row 0 starts at 479 x 800 = 383,200.
  EXPECT_EQ(G_PIXEL_pAddress(p, 0, 0) - pBase, 383200);
  EXPECT_EQ(G_PIXEL_pAddress(p, 0, 479) - pBase, 0);
  G_PIXEL_vPut(p, 3, 479, 0xABCD);
  EXPECT_EQ(G_PIXEL_colorGetPhysicalPixel(p, 3, 0), 0xABCD);
  G_PIXEL_vPutDirect(p, 7, 479, 0x1111);
  EXPECT_EQ(G_PIXEL_colorGetLogicalPixelProtected(p, 7, 0), 0x1111);
  G_BUFFERS_vFreeFullScreenBitmap(p);
}

TEST(Bitmap, ClipRuleIsInclusiveOnAllSides) {
  OwnedBitmap b(20, 20);
  G_BMP_vSet(b.p, 0);
  // The copied record shares the pixel buffer of b, which alone frees it. Narrowing the pane's
  // clip leaves b's at full size, so b can show what was written outside the pane.
  BITMAP pane = *b.p;
  pane.s32ClipLeft = 5;
  pane.s32ClipRight = 10;
  pane.s32ClipBottom = 4;
  pane.s32ClipTop = 12;
  struct Case { PIXEL x, y; bool drawn; };
  const Case aCases[] = {{10, 12, true}, {5, 4, true}, {11, 12, false}, {10, 13, false},
                         {4, 4, false},  {5, 3, false}, {7, 8, true}};
  for (const Case& c : aCases) {
    // The cases use different pixels, so an earlier white write cannot hide a rejected one.
    G_PIXEL_vPut(&pane, c.x, c.y, 0xFFFF);
    EXPECT_EQ(b.at(c.x, c.y) == 0xFFFF, c.drawn) << c.x << "," << c.y;
    EXPECT_EQ(G_PIXEL_colorGetLogicalPixelProtected(&pane, c.x, c.y), c.drawn ? 0xFFFF : 0);
  }
  // The fill ignores the clip rectangle.
  G_BMP_vSet(&pane, 0x0F0F);
  EXPECT_EQ(b.at(0, 0), 0x0F0F);
  EXPECT_EQ(b.at(19, 19), 0x0F0F);
}

// Alpha is the weight of the destination and 256 - alpha that of the source. Alpha 0 therefore
// gives the source its full 256/256, while alpha 255 still takes 1/256 from the destination: white
// over which black is put falls to 30, 62, 30.
TEST(Bitmap, PutAlphaBlendsPerChannelWithTruncation) {
  OwnedBitmap b(4, 2);
  struct Case { COLOR dst, src; U8 alpha; COLOR expected; };
  const Case aCases[] = {
      {0x0000, 0xFFFF, 0, 0xFFFF},    // alpha 0 writes the colour exactly
      {0x0000, 0xFFFF, 128, 0x7BEF},  // floor of the mean: (15, 31, 15)
      {0xFFFF, 0x0000, 128, 0x7BEF},
      {0xFFFF, 0x0000, 255, 0xF7DE},  // (255 * 31) >> 8 = 30, (255 * 63) >> 8 = 62
      {0xF800, 0x001F, 64, 0x3817},   // red 31*64>>8=7, blue 31*192>>8=23
  };
  for (const Case& c : aCases) {
    // The blend reads the pixel already there, so each case must first store its own destination
    // colour.
    G_PIXEL_vPut(b.p, 1, 1, c.dst);
    G_PIXEL_vPutAlpha(b.p, 1, 1, c.src, c.alpha);
    EXPECT_EQ(b.at(1, 1), c.expected) << std::hex << c.dst << " " << c.src;
  }
  G_PIXEL_vPutAlpha(b.p, 4, 1, 0xFFFF, 0);  // outside: nothing, and no fault
}

TEST(Bitmap, CopyPhysicalToLogicalKeepsPictureUprightAndSkipsTransparent) {
  OwnedBitmap src(4, 2), dst(6, 4);
  // Physical rows of the source: top row 1, 0xFFFE; bottom row 0, 3.
  G_PIXEL_vPutDirect(src.p, 0, 0, 1);
  G_PIXEL_vPutDirect(src.p, 1, 0, 0xFFFE);
  G_PIXEL_vPutDirect(src.p, 0, 1, 0);
  G_PIXEL_vPutDirect(src.p, 1, 1, 3);
  const POINT ptSrc{0, 0}, ptDst{2, 1};
  G_BMP_vSet(dst.p, 0x5555);
  // The source point counts rows from the top, the destination point is the lower left corner:
  // physical row 1 lands on logical row 1, physical row 0 on logical row 2. With 0xFFFE as the
  // last argument even a source pixel of that value is copied.
  G_BMP_vCopyPhysicalToLogical(dst.p, &ptDst, src.p, &ptSrc, 2, 2, 0xFFFE);
  EXPECT_EQ(dst.at(2, 2), 1);
  EXPECT_EQ(dst.at(3, 2), 0xFFFE);
  EXPECT_EQ(dst.at(2, 1), 0);
  EXPECT_EQ(dst.at(3, 1), 3);
  G_BMP_vSet(dst.p, 0x5555);
  G_BMP_vCopyPhysicalToLogical(dst.p, &ptDst, src.p, &ptSrc, 2, 2, 0x0000);
  EXPECT_EQ(dst.at(2, 1), 0x5555);  // black source left the destination
  EXPECT_EQ(dst.at(3, 2), 0xFFFE);
  // Clipped at the destination's right edge: nothing is written past column 5.
  const POINT ptEdge{5, 0};
  // Source column 0 lands on column 5, the last one; source column 1 would land on 6 and is
  // dropped.
  G_BMP_vCopyPhysicalToLogical(dst.p, &ptEdge, src.p, &ptSrc, 2, 2, 0xFFFE);
  EXPECT_EQ(dst.at(5, 1), 1);
}

TEST(Bitmap, RegionCopyAndPlacementCopyRowBands) {
  OwnedBitmap a(8, 4), b(8, 4);
  for (PIXEL y = 0; y < 4; ++y)
    for (PIXEL x = 0; x < 8; ++x) G_PIXEL_vPut(a.p, x, y, static_cast<COLOR>(y * 16 + x));
  G_BMP_vSet(b.p, 0xFFFF);
  // The source comes first here, unlike in the other copies. Columns 2 to 4 are copied on all four
  // rows.
  G_BMP_vCopyRegion(a.p, b.p, 2, 2, 3);
  for (PIXEL y = 0; y < 4; ++y) {
    EXPECT_EQ(b.at(1, y), 0xFFFF);
    EXPECT_EQ(b.at(2, y), y * 16 + 2);
    EXPECT_EQ(b.at(4, y), y * 16 + 4);
    EXPECT_EQ(b.at(5, y), 0xFFFF);
  }
  G_BMP_vSet(b.p, 0xFFFF);
  const POINT ptSrc{1, 1}, ptDst{4, 0};
  // Each pixel moves by (+3, -1), so (5, 2) receives source pixel (2, 3), worth 3 x 16 + 2 = 50.
  G_BMP_vPlaceLogicalOnLogical(b.p, &ptDst, a.p, &ptSrc, 2, 3);
  EXPECT_EQ(b.at(4, 0), 1 * 16 + 1);
  EXPECT_EQ(b.at(5, 2), 3 * 16 + 2);
  EXPECT_EQ(b.at(4, 3), 0xFFFF);
  EXPECT_EQ(b.at(6, 0), 0xFFFF);
}

}  // namespace
