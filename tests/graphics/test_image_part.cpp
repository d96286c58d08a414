// 16-bit images with their run escape, and the partial, half, line-side and sector puts.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/g_image.h"
#include "raster_fixture.h"

namespace {

TEST(Image16, EscapeRepeatsTheLastColourAndEndsAtTheRow) {
  // Row 0: 0x1234 and a run of 5 (cut to 3); row 1: a run of 2 from black, then 0x0F0F x2.
  const std::vector<U16> data{0x1234, 0xFFFF, 0x0005, 0xFFFF, 0x0002, 0x0F0F, 0xFFFF, 0x0000,
                              0x0F0F};
  const IMAGE img{data.data(), nullptr, 4, 2, 0};
  TestBitmap bmp(6, 4, 0x5555);
  const POINT at{1, 1};
  G_IMAGE_vPut(bmp.p, &img, &at);
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(bmp.at(x, 1), 0x1234) << x;
  EXPECT_EQ(bmp.at(1, 2), 0x0000);
  EXPECT_EQ(bmp.at(2, 2), 0x0000);
  EXPECT_EQ(bmp.at(3, 2), 0x0F0F);
  EXPECT_EQ(bmp.at(4, 2), 0x0F0F);
  EXPECT_EQ(bmp.at(5, 1), 0x5555);
  // Zero height draws nothing.
  const IMAGE flat{data.data(), nullptr, 4, 0, 0};
  TestBitmap none(6, 4);
  G_IMAGE_vPut(none.p, &flat, &at);
  EXPECT_TRUE(none.changed().empty());
}

TEST(Image16, PartialPutsTakeTheLowerLeftPart) {
  std::vector<U16> plain;
  for (int i = 0; i < 40; ++i) plain.push_back(U16(0x100 + i));
  const IMAGE img{plain.data(), nullptr, 10, 4, 0};
  struct Case { float fw, fh; int cols, rows; };
  for (const Case& c : {Case{0.5f, 2.0f, 5, 4}, Case{0.25f, 0.5f, 2, 2}, Case{-1, 1, 0, 4},
                        Case{1, 1, 10, 4}}) {
    TestBitmap a(12, 6), b(12, 6);
    const POINT at{0, 0};
    G_IMAGE_PART_vPut(a.p, &img, &at, c.fw, c.fh);
    G_IMAGE_PART_vPutNew(b.p, &img, &at, c.fw, c.fh);  // no escapes: the same picture
    PixelSet expected;
    for (int y = 0; y < c.rows && c.cols > 0; ++y)
      for (int x = 0; x < c.cols; ++x) expected.insert({x, y});
    EXPECT_EQ(a.changed(), expected) << c.fw << " " << c.fh;
    EXPECT_EQ(b.changed(), expected) << c.fw << " " << c.fh;
    if (!expected.empty()) {
      EXPECT_EQ(a.at(c.cols - 1, c.rows - 1), 0x100 + (c.rows - 1) * 10 + c.cols - 1);
    }
  }
}

std::vector<U8> s_opaque(int w, int h, U8 r = 255) {
  std::vector<U8> v;
  for (int i = 0; i < w * h; ++i) v.insert(v.end(), {r, 255, 255, 255});
  return v;
}

TEST(Image32Part, FractionsAndHalves) {
  const std::vector<U8> data = s_opaque(10, 10);
  const IMAGE32 img{data.data(), nullptr, 10, 10, 0};
  const POINT at{2, 2};
  TestBitmap part(16, 16);
  G_IMAGE32_PART_vPutNew(part.p, &img, &at, 0.35f, 5.0f);
  EXPECT_EQ(part.changed().size(), 30u);  // 3 columns of 10 rows
  struct Case { U8 top, left; int rowLo, rowHi, colLo, colHi; };
  for (const Case& c : {Case{1, 0, 0, 5, 0, 9}, Case{2, 0, 5, 9, 0, 9}, Case{0, 1, 0, 9, 0, 5},
                        Case{2, 2, 5, 9, 5, 9}, Case{7, 7, 0, 9, 0, 9}}) {
    TestBitmap bmp(16, 16);
    G_IMAGE32_vPut_Half(bmp.p, &img, &at, c.top, c.left);
    PixelSet expected;
    for (int y = c.rowLo; y <= c.rowHi; ++y)
      for (int x = c.colLo; x <= c.colHi; ++x) expected.insert({2 + x, 2 + y});
    EXPECT_EQ(bmp.changed(), expected) << int(c.top) << "," << int(c.left);
  }
  // The half put keeps the whole-image rule: one pixel over the clip draws nothing.
  TestBitmap clipped(11, 16);
  G_IMAGE32_vPut_Half(clipped.p, &img, &at, 1, 1);
  EXPECT_TRUE(clipped.changed().empty());
}

TEST(Image32Part, LineSideSelection) {
  const std::vector<U8> data = s_opaque(10, 10);
  const IMAGE32 img{data.data(), nullptr, 10, 10, 0};
  const POINT at{0, 0}, centre{5, 5};
  auto draw = [&](U32 angle) {
    TestBitmap bmp(10, 10);
    G_IMAGE32_PART_vPut(bmp.p, &img, &at, &centre, angle);
    return bmp.changed();
  };
  PixelSet lowerLeft, leftHalf, notLowerRight;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      if (x < 5 && y < 5) lowerLeft.insert({x, y});
      if (x <= 5) leftHalf.insert({x, y});
      if (x <= 5 || y >= 5) notLowerRight.insert({x, y});
    }
  EXPECT_EQ(draw(90), lowerLeft);
  EXPECT_EQ(draw(0), leftHalf);
  EXPECT_EQ(draw(270), notLowerRight);
  EXPECT_FALSE(draw(180).empty());  // tan(180) is tiny: no fault from the huge limit
}

TEST(Image32Part, SectorAroundTheAnchor) {
  const std::vector<U8> data = s_opaque(40, 40);
  const IMAGE32 img{data.data(), nullptr, 40, 40, 0};
  const POINT at{0, 0};
  POINT anchor{20, 20};
  // Angles run from the left (0) downward (90) for direction 1.
  TestBitmap quarter(40, 40);
  G_IMAGE32_vPutCondition(quarter.p, &img, &at, 10, 0, 90, &anchor, 1);
  PixelSet lowerLeft;
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 20; ++x) lowerLeft.insert({x, y});
  EXPECT_EQ(quarter.changed(), lowerLeft);

  TestBitmap wedge(40, 40);
  G_IMAGE32_vPutCondition(wedge.p, &img, &at, 10, 0, 45, &anchor, 1);
  EXPECT_NE(wedge.at(5, 18), 0);   // just below the left ray
  EXPECT_EQ(wedge.at(15, 5), 0);   // past the 45-degree end line
  EXPECT_EQ(wedge.at(25, 18), 0);  // right of the anchor
  for (const auto& [x, y] : wedge.changed()) EXPECT_TRUE(x <= 20 && y <= 20 && y >= x);

  // Angles of 360 and more fold back into the circle; no fault.
  TestBitmap wrapped(40, 40);
  G_IMAGE32_vPutCondition(wrapped.p, &img, &at, 10, 360, 450, &anchor, 1);
  EXPECT_EQ(wrapped.changed(), lowerLeft);
}

}  // namespace
