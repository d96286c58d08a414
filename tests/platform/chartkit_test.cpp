// The chart kit's graphics layer: rotation values, far-end clipping, inclusive ends and
// clip area, palette against direct colours, pattern phase across a polyline, brush
// widths, bitmap printing, and solid lines that match the raster library's pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_line.h"
#include "nav/u_nav.h"
#include "platform/chartkit/chartkit.h"

namespace {

constexpr S32 W = 64, H = 48;
constexpr COLOR kInk = 0xFFFF;
constexpr S32 kDirectInk = static_cast<S32>(0x80000000u | kInk);

struct Canvas {
  std::vector<U16> px = std::vector<U16>(W * H, 0);
  GR_CONTEXT gc{};
  Canvas() {
    gr_InitGC(&gc, W, H, px.data());
    gr_SetColor(&gc, kDirectInk);
  }
  U16 at(S32 x, S32 y) const { return px[(H - 1 - y) * W + x]; }
  bool on(S32 x, S32 y) const { return at(x, y) != 0; }
  int count() const {
    int n = 0;
    for (U16 v : px) n += v != 0;
    return n;
  }
  void line(S32 x0, S32 y0, S32 x1, S32 y1) {
    gr_SetAbsPenPos(&gc, x0, y0);
    gr_DrawAbsLine(&gc, x1, y1);
  }
};

TEST(ChartKit, RotationContextValues) {
  struct Case {
    double deg;
    S32 sin, cos;
    double folded;
  } cases[] = {
      {0, 0, 1024, 0},      {30, 511, 886, 30},     {-30, -511, 886, -30},
      {90, 1024, 0, 90},    {200, -350, -962, -160}, {540, 0, -1024, 180},
      {-190, 177, -1008, 170},
  };
  for (const Case& c : cases) {
    GP_ROTCONTEXT rot;
    gr_ResetRotationContext(&rot);
    EXPECT_EQ(rot.IntSinAngle, 0);
    EXPECT_EQ(rot.IntCosAngle, 1024);
    gr_SetRotationAngle(&rot, c.deg);
    EXPECT_EQ(rot.IntSinAngle, c.sin) << c.deg;
    EXPECT_EQ(rot.IntCosAngle, c.cos) << c.deg;
    EXPECT_DOUBLE_EQ(rot.AngleDeg, c.folded) << c.deg;
    EXPECT_NEAR(rot.AngleRad, c.folded * M_PI / 180.0, 1e-12) << c.deg;
  }
}

TEST(ChartKit, StraightPointUndoesTheChartRotation) {
  GP_ROTCONTEXT rot;
  gr_ResetRotationContext(&rot);
  gr_SetRotationAngle(&rot, 90.0);
  // Course up heading east: screen up is east on the chart.
  S32 x = 0, y = 1024;
  gr_PutStraightPoint(&rot, &x, &y);
  EXPECT_EQ(x, 1024);
  EXPECT_EQ(y, 0);
  for (double deg : {17.0, 123.0, -77.0}) {
    gr_SetRotationAngle(&rot, deg);
    const POINT world{300000, -120000};
    POINT screen;
    U_NAV_vRotatePoint(&rot, &world, &screen);
    S32 bx = screen.x, by = screen.y;
    gr_PutStraightPoint(&rot, &bx, &by);
    // sin^2 + cos^2 of the truncated values is a little under 1024^2.
    EXPECT_NEAR(bx, world.x, 0.004 * std::abs(world.x) + 2) << deg;
    EXPECT_NEAR(by, world.y, 0.004 * std::abs(world.y) + 2) << deg;
  }
}

TEST(ChartKit, FarEndsAreClippedBeforeRasterising) {
  const S32 big = 2000000000;
  {  // horizontal across everything: exactly the visible row
    Canvas c;
    c.line(-big, 7, big, 7);
    for (S32 x = 0; x < W; ++x) EXPECT_TRUE(c.on(x, 7)) << x;
    EXPECT_EQ(c.count(), W);
  }
  {  // vertical
    Canvas c;
    c.line(9, big, 9, -big);
    EXPECT_EQ(c.count(), H);
    for (S32 y = 0; y < H; ++y) EXPECT_TRUE(c.on(9, y));
  }
  {  // the diagonal through the origin: one pixel per row on x == y
    Canvas c;
    c.line(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(c.count(), H);
    for (S32 y = 0; y < H; ++y) EXPECT_TRUE(c.on(y, y)) << y;
  }
  {  // slope 1/2 from far left to far right: one pixel per column, on the ideal line
    Canvas c;
    c.line(-200000000, -100000000 + 10, 200000000, 100000000 + 10);
    EXPECT_EQ(c.count(), W);
    for (S32 x = 0; x < W; ++x) {
      int hits = 0;
      for (S32 y = 0; y < H; ++y)
        if (c.on(x, y)) {
          ++hits;
          EXPECT_LE(std::abs(2 * y - (x + 20)), 2) << x;
        }
      EXPECT_EQ(hits, 1) << x;
    }
  }
  {  // far line that misses the buffer entirely, and one far end beyond each corner
    Canvas c;
    c.line(-big, -big, big, -big + 10);
    c.line(-big, big, -big + 5, -big);
    EXPECT_EQ(c.count(), 0);
  }
}

TEST(ChartKit, EndsAndClipAreaAreInclusive) {
  Canvas c;
  gr_SetClipArea(&c.gc, 2, 3, 6, 4);  // x 2..7, y 3..6
  c.line(0, 3, 20, 3);
  c.line(7, 0, 7, 20);
  c.line(3, 5, 3, 5);  // a single point
  EXPECT_EQ(c.count(), 6 + 3 + 1);
  EXPECT_TRUE(c.on(2, 3));
  EXPECT_TRUE(c.on(7, 6));
  EXPECT_FALSE(c.on(1, 3));
  EXPECT_FALSE(c.on(7, 7));
  EXPECT_TRUE(c.on(3, 5));
  // The pen ends at the last point: a following line continues from there.
  gr_SetAbsPenPos(&c.gc, 4, 4);
  gr_DrawAbsLine(&c.gc, 5, 4);
  gr_DrawAbsLine(&c.gc, 5, 5);
  EXPECT_TRUE(c.on(4, 4) && c.on(5, 4) && c.on(5, 5));
  EXPECT_EQ(gr_SetClipArea(&c.gc, 100, 100, 5, 5), GR_ERR_PARAM);
  EXPECT_EQ(gr_SetClipArea(&c.gc, 0, 0, 0, 5), GR_ERR_PARAM);
}

TEST(ChartKit, PaletteAgainstDirectColours) {
  COLOR palette[GR_PALETTE_SIZE] = {};
  palette[3] = 0x1111;
  palette[47] = 0x4747;
  gr_SetColorPalette(palette);
  Canvas c;
  gr_SetColor(&c.gc, 3);
  palette[3] = 0x2222;  // the palette is read when the line is drawn
  c.line(0, 0, 0, 0);
  EXPECT_EQ(c.at(0, 0), 0x2222);
  gr_SetColor(&c.gc, 47);
  c.line(1, 0, 1, 0);
  EXPECT_EQ(c.at(1, 0), 0x4747);
  gr_SetColor(&c.gc, static_cast<S32>(0x80000000u | 0x1234));
  c.line(2, 0, 2, 0);
  EXPECT_EQ(c.at(2, 0), 0x1234);
  // Bits 16..30 of a direct colour are ignored; a palette index past the end is refused.
  gr_SetColor(&c.gc, static_cast<S32>(0xFFFF0003u));
  c.line(3, 0, 3, 0);
  EXPECT_EQ(c.at(3, 0), 0x0003);
  EXPECT_EQ(gr_SetColor(&c.gc, GR_PALETTE_SIZE), GR_ERR_PARAM);
  c.line(4, 0, 4, 0);
  EXPECT_EQ(c.at(4, 0), 0x0003);
  gr_SetColorPalette(nullptr);
}

// The row of pixels a patterned horizontal polyline leaves on y = 0, as a string.
std::string PatternRow(const std::vector<S32>& xs, bool bResetBetween, S32 nIndex = 0) {
  const U8 rows[8] = {0xF0, 0xCC, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0x0F};
  gr_InitPattern(49, rows);
  Canvas c;
  gr_SetPatternType(&c.gc, 49);
  gr_SetPatternIndex(&c.gc, nIndex);
  gr_ResetPattern(&c.gc);
  gr_SetPatternStatus(&c.gc, 1);
  gr_SetAbsPenPos(&c.gc, xs[0], 0);
  for (size_t i = 1; i < xs.size(); ++i) {
    if (bResetBetween) gr_ResetPattern(&c.gc);
    gr_DrawAbsLine(&c.gc, xs[i], 0);
  }
  std::string s;
  for (S32 x = 0; x < W; ++x) s += c.on(x, 0) ? '#' : '.';
  return s;
}

TEST(ChartKit, PatternPhaseRunsOnAcrossAPolylineUntilReset) {
  const std::string whole = PatternRow({0, 20}, false);
  EXPECT_EQ(whole.substr(0, 21), "####....##..##..####.");
  EXPECT_EQ(PatternRow({0, 5, 13, 20}, false), whole);
  // Reset before each segment: the second segment starts at phase 0 on its first pixel.
  const std::string reset = PatternRow({0, 5, 20}, true);
  EXPECT_EQ(reset.substr(0, 21), "####.####....##..##..");
  // The index shifts where the pattern starts, and a reset returns to it.
  EXPECT_EQ(PatternRow({0, 20}, false, 4).substr(0, 8), "....##..");
  // A line that starts far off the buffer keeps the phase of its clipped part.
  EXPECT_EQ(PatternRow({-64000, 20}, false), whole);
  // Patterns off after status 0.
  Canvas c;
  gr_SetPatternType(&c.gc, 49);
  gr_SetPatternStatus(&c.gc, 1);
  gr_SetPatternStatus(&c.gc, 0);
  c.line(0, 0, 20, 0);
  EXPECT_EQ(c.count(), 21);
  EXPECT_EQ(gr_SetPatternType(&c.gc, 50), GR_ERR_NOT_REGISTERED);
}

TEST(ChartKit, BrushWidths) {
  struct Case {
    S32 tool, size, rows_lo, rows_hi;
  } cases[] = {
      {STD_PEN, 3, 10, 10},  // the pen is one pixel whatever the size
      {BRUSH, 1, 10, 10},
      {BRUSH, 2, 10, 11},
      {BRUSH, 3, 9, 11},
  };
  for (const Case& k : cases) {
    Canvas c;
    gr_SetDrawingTool(&c.gc, k.tool);
    gr_SetPixelSize(&c.gc, k.size);
    c.line(5, 10, 30, 10);
    const int rows = k.rows_hi - k.rows_lo + 1;
    const int lo = -(k.tool == BRUSH ? (k.size - 1) / 2 : 0);
    const int hi = k.tool == BRUSH ? k.size / 2 : 0;
    EXPECT_EQ(c.count(), rows * (26 + hi - lo)) << k.tool << "/" << k.size;
    for (S32 y = k.rows_lo; y <= k.rows_hi; ++y) EXPECT_TRUE(c.on(5 + lo, y) && c.on(30 + hi, y));
  }
  Canvas c;
  EXPECT_EQ(gr_SetPixelSize(&c.gc, 4), GR_ERR_PARAM);
  EXPECT_EQ(gr_SetPixelSize(&c.gc, 0), GR_ERR_PARAM);
  EXPECT_EQ(gr_SetDrawingTool(&c.gc, 2), GR_ERR_PARAM);
}

TEST(ChartKit, SolidLinesMatchTheRasterLibrary) {
  std::mt19937 rng(41);
  std::uniform_int_distribution<S32> xs(-300, W + 300), ys(-300, H + 300);
  for (int i = 0; i < 400; ++i) {
    POINT a{xs(rng), ys(rng)}, b{xs(rng), ys(rng)};
    if (i % 4 == 0) a = POINT{xs(rng) % W, ys(rng) % H};
    Canvas c;
    gr_SetClipArea(&c.gc, 3, 2, W - 10, H - 6);
    c.line(a.x, a.y, b.x, b.y);

    std::vector<U16> ref(W * H, 0);
    BITMAP bm{};
    G_BUFFERS_pCreateBitmap(W, H, &bm, reinterpret_cast<const U32*>(ref.data()));
    bm.s32ClipLeft = 3;
    bm.s32ClipBottom = 2;
    bm.s32ClipRight = 3 + W - 10 - 1;
    bm.s32ClipTop = 2 + H - 6 - 1;
    G_LINE_vDraw(&bm, kInk, &a, &b);
    ASSERT_EQ(c.px, ref) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
  }
}

// Pen and brush lines walk only the part of the line near the clip area but leave exactly
// the pixels of a walk over every step: Bresenham from the pen, a brush square stamped at
// each pattern-lit step, each pixel clipped on its own.
TEST(ChartKit, BrushAndPatternLinesEqualAWalkOverEveryStep) {
  const U8 rows[8] = {0xF0, 0xCC, 0xF0, 0xA5, 0xF0, 0x3C, 0xF0, 0x0F};
  gr_InitPattern(48, rows);
  U64 bits = 0;
  for (U8 r : rows) bits = bits << 8 | r;
  constexpr S32 kL = 5, kB = 4, kR = W - 7, kT = H - 3;  // clip area, inclusive
  auto reference = [&](S32 x0, S32 y0, S32 x1, S32 y1, S32 n, bool bPattern, U32 phase) {
    std::vector<U16> px(W * H, 0);
    const S32 lo = -(n - 1) / 2, hi = n / 2;
    const S32 dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const S32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    S32 err = dx + dy, x = x0, y = y0;
    for (U32 k = 0;; ++k) {
      if (!bPattern || ((bits >> (63 - ((phase + k) & 63))) & 1))
        for (S32 oy = lo; oy <= hi; ++oy)
          for (S32 ox = lo; ox <= hi; ++ox)
            if (x + ox >= kL && x + ox <= kR && y + oy >= kB && y + oy <= kT)
              px[(H - 1 - (y + oy)) * W + x + ox] = kInk;
      if (x == x1 && y == y1) break;
      const S32 e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
    return px;
  };
  std::mt19937 rng(7);
  // Ends near the area (every octant, lines that graze a corner or an edge) and up to 900
  // pixels away, so long stretches lie outside.
  std::uniform_int_distribution<S32> nearX(-6, W + 6), nearY(-6, H + 6), farX(-900, W + 900),
      farY(-900, H + 900), size(1, 3), phase(0, 63);
  for (int i = 0; i < 3000; ++i) {
    const bool far0 = i % 3 != 0, far1 = i % 5 != 0;
    const S32 x0 = far0 ? farX(rng) : nearX(rng), y0 = far0 ? farY(rng) : nearY(rng);
    S32 x1 = far1 ? farX(rng) : nearX(rng), y1 = far1 ? farY(rng) : nearY(rng);
    if (i % 17 == 0) x1 = x0;  // vertical
    if (i % 19 == 0) y1 = y0;  // horizontal
    if (i % 23 == 0) y1 = y0 + (x1 - x0);  // diagonal
    const bool bPattern = i % 2 == 0;
    // A solid one-pixel line is the raster library's (above): unpatterned lines get a brush.
    const S32 n = bPattern ? size(rng) : 2 + i % 4 / 2;
    const S32 index = phase(rng);
    Canvas c;
    gr_SetClipArea(&c.gc, kL, kB, kR - kL + 1, kT - kB + 1);
    gr_SetDrawingTool(&c.gc, BRUSH);
    gr_SetPixelSize(&c.gc, n);
    gr_SetPatternType(&c.gc, 48);
    gr_SetPatternIndex(&c.gc, index);
    gr_SetPatternStatus(&c.gc, bPattern ? 1 : 0);
    c.line(x0, y0, x1, y1);
    ASSERT_EQ(c.px, reference(x0, y0, x1, y1, n, bPattern, static_cast<U32>(index)))
        << x0 << "," << y0 << " -> " << x1 << "," << y1 << " size " << n << " pattern " << bPattern;
  }
}

TEST(ChartKit, PaletteBitmapsPrintAtThePen) {
  COLOR palette[GR_PALETTE_SIZE] = {};
  palette[1] = 0x0101;
  palette[2] = 0x0202;
  gr_SetColorPalette(palette);
  gr_ClearRegistrations();
  const U8 pix[6] = {1, 15, 1,   // top row
                     2, 2, 2};
  ASSERT_EQ(gr_InitBitmap(4, 3, 2, pix), GR_SUCCESS);
  EXPECT_EQ(gr_InitBitmap(GR_MAX_BITMAPS, 3, 2, pix), GR_ERR_PARAM);
  EXPECT_EQ(gr_InitBitmap(5, GR_MAX_BITMAP_SIDE + 1, 1, pix), GR_ERR_PARAM);

  Canvas c;
  gr_SetTranspAttr(&c.gc, 1, 15);
  gr_SetAbsPenPos(&c.gc, 10, 20);
  EXPECT_EQ(gr_PrintBitmapWithType(&c.gc, 4, 0), GR_SUCCESS);
  EXPECT_EQ(c.at(10, 20), 0x0202);  // lower-left corner at the pen
  EXPECT_EQ(c.at(12, 20), 0x0202);
  EXPECT_EQ(c.at(10, 21), 0x0101);
  EXPECT_EQ(c.at(11, 21), 0);       // transparent
  EXPECT_EQ(c.count(), 5);
  EXPECT_EQ(gr_PrintBitmapWithType(&c.gc, 5, 0), GR_ERR_NOT_REGISTERED);

  // Zoomed and clipped at the buffer's corner.
  Canvas z;
  gr_SetBitmapZoom(&z.gc, 2, 2);
  gr_SetAbsPenPos(&z.gc, W - 3, -1);
  gr_PrintBitmapWithType(&z.gc, 4, 0);
  EXPECT_EQ(z.at(W - 3, 0), 0x0202);
  EXPECT_EQ(z.at(W - 2, 1), 0x0101);
  EXPECT_EQ(z.at(W - 3, 2), 0x0101);
  EXPECT_EQ(z.at(W - 1, 2), 0);  // transparency is off: index 15 prints palette entry 15
  gr_ClearRegistrations();
  gr_SetColorPalette(nullptr);
}

}  // namespace
