// Lines: clipping of the spans, the exact pixels of the double-step algorithm, blended,
// thick and dashed lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "graphics/g_line.h"
#include "raster_fixture.h"

namespace {

PixelSet s_draw(POINT a, POINT b, U32 w = 64, U32 h = 64) {
  TestBitmap bmp(w, h);
  G_LINE_vDraw(bmp.p, 0xFFFF, &a, &b);
  return bmp.changed();
}

TEST(Line, SpansClipToTheClipRectangle) {
  struct Case { POINT a, b; PixelSet expected; };
  const Case aCases[] = {
      {{10, -5}, {10, 5}, {{10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 5}}},
      {{10, 500}, {10, 600}, {}},
      {{-10, 3}, {-5, 3}, {}},
      {{0, 0}, {0, 0}, {{0, 0}}},
      {{-3, 2}, {1, 2}, {{0, 2}, {1, 2}}},
      {{62, 63}, {70, 63}, {{62, 63}, {63, 63}}},
  };
  for (const Case& c : aCases) {
    EXPECT_EQ(s_draw(c.a, c.b), c.expected) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
  }
  // A narrowed clip confines spans and general lines alike.
  TestBitmap bmp(32, 32);
  BITMAP pane = *bmp.p;
  pane.s32ClipLeft = 4; pane.s32ClipRight = 8; pane.s32ClipBottom = 2; pane.s32ClipTop = 6;
  const POINT a{0, 4}, b{31, 4}, c{0, 0}, d{31, 20};
  G_LINE_vDraw(&pane, 1, &a, &b);
  G_LINE_vDraw(&pane, 1, &c, &d);
  for (const auto& [x, y] : bmp.changed()) {
    EXPECT_TRUE(x >= 4 && x <= 8 && y >= 2 && y <= 6) << x << "," << y;
  }
  EXPECT_EQ(bmp.row(4), (std::set<int>{4, 5, 6, 7, 8}));
}

TEST(Line, GeneralLineSetsTheExpectedPixelsFromEitherEnd) {
  const PixelSet expected{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}};
  EXPECT_EQ(s_draw({0, 0}, {7, 3}), expected);
  EXPECT_EQ(s_draw({7, 3}, {0, 0}), expected);
  // The same line mirrored and transposed.
  PixelSet mirrored, transposed;
  for (const auto& [x, y] : expected) {
    mirrored.insert({x, 10 - y});
    transposed.insert({y, x});
  }
  EXPECT_EQ(s_draw({0, 10}, {7, 7}), mirrored);
  EXPECT_EQ(s_draw({3, 7}, {0, 0}), transposed);
}

// Every line sets one pixel per step of its major axis, includes both ends, is 8-connected,
// stays within a pixel of the ideal line and does not depend on the drawing direction.
TEST(Line, GeneralLinePropertiesOverManyLines) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 63);
  for (int n = 0; n < 600; ++n) {
    const POINT a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
    const PixelSet s = s_draw(a, b);
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const bool bMajorX = dx >= dy;
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << " -> " << b.x << "," << b.y);
    ASSERT_EQ(static_cast<int>(s.size()), std::max(dx, dy) + 1);
    EXPECT_TRUE(s.count({a.x, a.y}) && s.count({b.x, b.y}));
    std::set<int> major;
    for (const auto& [x, y] : s) {
      major.insert(bMajorX ? x : y);
      // Distance from the ideal line along the minor axis.
      if (dx != 0 || dy != 0) {
        const double t = bMajorX ? double(x - a.x) / (b.x - a.x) : double(y - a.y) / (b.y - a.y);
        const double ideal = bMajorX ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
        EXPECT_LE(std::fabs((bMajorX ? y : x) - ideal), 1.0) << x << "," << y;
      }
    }
    EXPECT_EQ(static_cast<int>(major.size()), std::max(dx, dy) + 1);
    EXPECT_EQ(s_draw(b, a), s);
  }
}

TEST(Line, AlphaBlendsSpansOnlyAndAlphaZeroIsPlain) {
  TestBitmap plain(40, 40, 0x0000), blended(40, 40, 0x0000);
  const POINT h0{3, 5}, h1{30, 5}, v0{7, 2}, v1{7, 33}, d0{1, 1}, d1{20, 9};
  for (const auto& [a, b] : {std::pair{h0, h1}, std::pair{v0, v1}, std::pair{d0, d1}}) {
    G_LINE_vDraw(plain.p, 0xFFFF, &a, &b);
    G_LINE_vDrawAlpha(blended.p, 0xFFFF, &a, &b, 0);
  }
  EXPECT_EQ(plain.changed(), blended.changed());

  TestBitmap bmp(40, 40, 0x0000);
  G_LINE_vDrawAlpha(bmp.p, 0xFFFF, &h0, &h1, 128);
  G_LINE_vDrawAlpha(bmp.p, 0xFFFF, &v0, &v1, 128);
  G_LINE_vDrawAlpha(bmp.p, 0xFFFF, &d0, &d1, 128);
  EXPECT_EQ(bmp.at(3, 5), 0x7BEF);
  EXPECT_EQ(bmp.at(30, 5), 0x7BEF);
  EXPECT_EQ(bmp.at(7, 33), 0x7BEF);
  EXPECT_EQ(bmp.at(7, 5), 0xBDF7);   // crossing point blended twice: (31 + 15) / 2
  EXPECT_EQ(bmp.at(1, 1), 0xFFFF);   // a diagonal line stays opaque
  EXPECT_EQ(bmp.at(20, 9), 0xFFFF);
  // The blended horizontal span equals the single-pixel formula at every offset.
  TestBitmap ramp(40, 2);
  for (PIXEL x = 0; x < 40; ++x) G_PIXEL_vPut(ramp.p, x, 0, static_cast<COLOR>(x * 1657));
  const POINT r0{1, 0}, r1{38, 0};
  G_LINE_vDrawAlpha(ramp.p, 0xA51F, &r0, &r1, 77);
  for (PIXEL x = 1; x <= 38; ++x)
    EXPECT_EQ(ramp.at(x, 0), G_PIXEL_colorBlend(0xA51F, static_cast<COLOR>(x * 1657), 77)) << x;
}

TEST(Line, ThickLinesAddParallelCopies) {
  struct Case { POINT a, b; U8 t; std::set<int> rowsAtX10; };
  const Case aCases[] = {
      {{2, 20}, {30, 20}, 3, {19, 20, 21}},
      {{2, 20}, {30, 20}, 4, {18, 19, 20, 21}},
      {{2, 20}, {30, 20}, 1, {20}},
      {{2, 20}, {30, 20}, 0, {}},
  };
  for (const Case& c : aCases) {
    TestBitmap bmp(40, 40);
    G_LINE_vDrawThick(bmp.p, 1, &c.a, &c.b, c.t);
    std::set<int> rows;
    for (const auto& [x, y] : bmp.changed())
      if (x == 10) rows.insert(y);
    EXPECT_EQ(rows, c.rowsAtX10) << int(c.t);
  }
  TestBitmap bmp(40, 40);
  const POINT a{5, 5}, b{25, 25};
  G_LINE_vDrawThick(bmp.p, 1, &a, &b, 2);
  PixelSet expected;
  for (int i = 5; i <= 25; ++i) {
    expected.insert({i, i});
    expected.insert({i, i - 1});
  }
  EXPECT_EQ(bmp.changed(), expected);
}

TEST(Line, PatternedLinesDashAndClampToTheFullScreenClip) {
  TestBitmap bmp(64, 16);
  POINT a{10, 4}, b{29, 4};
  G_LINE_vDrawPatterned(bmp.p, 1, &a, &b, 0xF0F0);
  std::set<int> expected;
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19}) expected.insert(10 + i);
  EXPECT_EQ(bmp.row(4), expected);

  // Clamped to the full-screen clip (not the narrowed clip), end points written back.
  TestBitmap v(16, 16);
  BITMAP pane = *v.p;
  pane.s32ClipTop = 3;
  POINT c{5, -4}, d{5, 40};
  G_LINE_vDrawPatterned(&pane, 1, &c, &d, 0xAAAA);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(d.y, 15);
  for (PIXEL y = 0; y < 16; ++y) EXPECT_EQ(v.at(5, y) != 0, y % 2 == 0) << y;

  // A span clamped to one pixel is drawn whatever the pattern; a diagonal draws nothing;
  // a line wholly outside draws nothing.
  TestBitmap s(16, 16);
  POINT e{-5, 2}, f{0, 2}, g{1, 1}, h{5, 6}, i{20, 3}, j{30, 3};
  G_LINE_vDrawPatterned(s.p, 1, &e, &f, 0x0000);
  G_LINE_vDrawPatterned(s.p, 1, &g, &h, 0xFFFF);
  G_LINE_vDrawPatterned(s.p, 1, &i, &j, 0xFFFF);
  EXPECT_EQ(s.changed(), (PixelSet{{0, 2}}));
}

}  // namespace
