// Boxes, rounded boxes, circles and arcs: exact rows of the worked examples, coverage of
// the blended fills, clipping and arc octants.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "graphics/g_arc.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "raster_fixture.h"

namespace {

// Both ends are included, so s_range(10, 14) holds five columns; a b below a gives an empty set.
std::set<int> s_range(int a, int b) {
  std::set<int> s;
  for (int i = a; i <= b; ++i) s.insert(i);
  return s;
}

// The position is the box's lower left corner, and the last column is x + w - 1: 10 + 5 - 1 = 14.
// The outline is two full rows of 5 plus 2 side pixels in the middle row, 12 in all, against 5 * 3
// = 15 for the fill.
TEST(Box, OutlineAndFillCoverTheInclusiveEdges) {
  TestBitmap outline(32, 32), filled(32, 32);
  const POINT at{10, 20};
  G_BOX_vDraw(outline.p, 1, &at, 5, 3);
  G_BOX_vDrawFilled(filled.p, 1, &at, 5, 3);
  EXPECT_EQ(outline.row(20), s_range(10, 14));
  EXPECT_EQ(outline.row(21), (std::set<int>{10, 14}));
  EXPECT_EQ(outline.row(22), s_range(10, 14));
  EXPECT_EQ(outline.changed().size(), 12u);
  EXPECT_EQ(filled.changed().size(), 15u);
  for (int y = 20; y <= 22; ++y) EXPECT_EQ(filled.row(y), s_range(10, 14));
  // Height 0 fills nothing; a box over the clip edge is cut at it.
  TestBitmap clipped(8, 8);
  // This box spans columns 5 to 14 and rows -2 to 1. Inside the 8 x 8 bitmap that leaves columns 5
  // to 7 of rows 0 and 1, hence 6 pixels.
  const POINT edge{5, -2};
  G_BOX_vDrawFilled(clipped.p, 1, &at, 5, 0);
  G_BOX_vDrawFilled(clipped.p, 1, &edge, 10, 4);
  EXPECT_EQ(clipped.changed().size(), 6u);
}

// Each row of the box inside the clip rectangle is filled, over exactly the columns of the
// box inside it, and no other pixel changes (the background differs from pixel to pixel, so
// a row written from another row's pixels shows).
TEST(Box, FillCoversExactlyTheBoxInsideTheClipRectangle) {
  struct Case {
    const char* what;
    POINT at;
    U32 w, h;
  } const cases[] = {
      {"inside", {8, 6}, 9, 5},        {"across every edge", {1, 1}, 30, 20}, {"across the left", {2, 7}, 9, 3},
      {"across the top", {10, 15}, 4, 9}, {"one column", {12, 5}, 1, 8},      {"one row", {5, 9}, 12, 1},
      {"left of it", {0, 6}, 4, 5},       {"above it", {8, 17}, 5, 3},
  };
  // The clip rectangle: columns 4 to 19, rows 3 to 16 of a 24 x 20 bitmap.
  constexpr int kLeft = 4, kRight = 19, kBottom = 3, kTop = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBitmap bmp(24, 20);
    // A row adds 32 and the bitmap is 24 wide, so no two pixels share a value. The largest is
    // 0x100 + 32 * 19 + 23 = 0x377, which stays below the fill colour 0x1234, so a filled pixel
    // cannot pass for background.
    auto background = [](int x, int y) { return static_cast<COLOR>(0x100 + 32 * y + x); };
    for (PIXEL y = 0; y < 20; ++y)
      for (PIXEL x = 0; x < 24; ++x) *G_PIXEL_pAddress(bmp.p, x, y) = background(x, y);
    bmp.p->s32ClipLeft = kLeft;
    bmp.p->s32ClipRight = kRight;
    bmp.p->s32ClipBottom = kBottom;
    bmp.p->s32ClipTop = kTop;
    G_BOX_vDrawFilled(bmp.p, 0x1234, &c.at, c.w, c.h);
    for (PIXEL y = 0; y < 20; ++y) {
      for (PIXEL x = 0; x < 24; ++x) {
        // The expected area is the overlap of two inclusive ranges on each axis. "across the left"
        // covers columns 2 to 10, cut to 4 to 10; "left of it" ends at column 3, before kLeft, so
        // the range is empty and the whole background must survive.
        const bool bInBox = x >= std::max<int>(c.at.x, kLeft) && x <= std::min<int>(c.at.x + c.w - 1, kRight) &&
                            y >= std::max<int>(c.at.y, kBottom) && y <= std::min<int>(c.at.y + c.h - 1, kTop);
        ASSERT_EQ(bmp.at(x, y), bInBox ? 0x1234 : background(x, y)) << "at " << x << ", " << y;
      }
    }
  }
}

// White over black at alpha 128 turns the channels 31, 63, 31 into 15, 31, 15, which is 0x7BEF. A
// second blend gives 23, 47, 23, or 0xBDF7, so the pixel value tells how often it was drawn.
// Corners belong to two edges and are blended by both.
TEST(Box, BlendedBoxesBlendCornersTwiceAndFillsOnce) {
  TestBitmap bmp(16, 16, 0x0000);
  const POINT at{2, 2};
  G_BOX_vDrawAlpha(bmp.p, 0xFFFF, &at, 6, 4, 128);
  EXPECT_EQ(bmp.at(4, 2), 0x7BEF);  // edge pixel once
  EXPECT_EQ(bmp.at(2, 2), 0xBDF7);  // corner pixel twice
  EXPECT_EQ(bmp.at(4, 3), 0x0000);
  TestBitmap fill(16, 16, 0x0000);
  G_BOX_vDrawFilledAlpha(fill.p, 0xFFFF, &at, 6, 4, 128);
  for (const auto& [x, y] : fill.changed()) EXPECT_EQ(fill.at(x, y), 0x7BEF);
  EXPECT_EQ(fill.changed().size(), 24u);
}

// Rows count upward from the bottom, so listing from h - 1 down lets the expected tables read like
// the picture.
std::vector<std::set<int>> s_rowsTopDown(const TestBitmap& b, int h) {
  std::vector<std::set<int>> v;
  for (int y = h - 1; y >= 0; --y) v.push_back(b.row(y));
  return v;
}

TEST(Box, RoundedCornersMatchTheWorkedExamples) {
  TestBitmap outline(10, 8), fill(10, 8);
  const POINT at{0, 0};
  G_BOX_vDrawRounded(outline.p, 1, &at, 10, 8, 3);
  G_BOX_vDrawRoundedFilled(fill.p, 1, &at, 10, 8, 3);
  const std::vector<std::set<int>> expectedOutline = {
      s_range(2, 7), {1, 2, 7, 8}, {0, 1, 8, 9}, {0, 9}, {0, 9}, {0, 1, 8, 9}, {1, 2, 7, 8},
      s_range(2, 7)};
  const std::vector<std::set<int>> expectedFill = {
      s_range(2, 7), s_range(1, 8), s_range(0, 9), s_range(0, 9),
      s_range(0, 9), s_range(0, 9), s_range(1, 8), s_range(2, 7)};
  EXPECT_EQ(s_rowsTopDown(outline, 8), expectedOutline);
  EXPECT_EQ(s_rowsTopDown(fill, 8), expectedFill);

  // At radius 5 the fill is wider than the outline: the top row is filled from 3 to 12 while the
  // outline has 4 to 11. At radius 3 the outer columns agree, so neither shape's expected rows can
  // be derived from the other's in general.
  TestBitmap o2(16, 12), f2(16, 12);
  G_BOX_vDrawRounded(o2.p, 1, &at, 16, 12, 5);
  G_BOX_vDrawRoundedFilled(f2.p, 1, &at, 16, 12, 5);
  EXPECT_EQ(o2.row(11), s_range(4, 11));
  EXPECT_EQ(o2.row(10), (std::set<int>{2, 3, 12, 13}));
  EXPECT_EQ(f2.row(11), s_range(3, 12));
  EXPECT_EQ(f2.row(10), s_range(1, 14));
}

// Comparing the changed sets finds gaps and stray pixels; the value check finds overlaps between
// the parts of the fill, because a pixel blended twice would be 0xBDF7.
TEST(Box, BlendedRoundedFillCoversTheOpaqueFillOnce) {
  for (U32 r : {2u, 3u, 5u, 9u}) {
    TestBitmap opaque(40, 40), blended(40, 40, 0x0000);
    const POINT at{5, 6};
    G_BOX_vDrawRoundedFilled(opaque.p, 0xFFFF, &at, 24, 22, r);
    G_BOX_vDrawRoundedFilledAlpha(blended.p, 0xFFFF, &at, 24, 22, r, 128);
    EXPECT_EQ(blended.changed(), opaque.changed()) << r;
    for (const auto& [x, y] : blended.changed()) ASSERT_EQ(blended.at(x, y), 0x7BEF) << r;
  }
}

// Only positions are compared, with alpha 0, so this says nothing about how often a pixel is
// drawn.
TEST(Box, BlendedRoundedOutlineMatchesTheOpaqueOutline) {
  TestBitmap opaque(20, 20), blended(20, 20);
  const POINT at{2, 3};
  G_BOX_vDrawRounded(opaque.p, 0xFFFF, &at, 14, 12, 4);
  G_BOX_vDrawRoundedAlpha(blended.p, 0xFFFF, &at, 14, 12, 4, 0);
  EXPECT_EQ(blended.changed(), opaque.changed());
}

TEST(Circle, DiameterGivesRadiusByIntegerDivision) {
  struct Case { U32 d; int reach; };
  for (const Case& c : {Case{1, 0}, Case{4, 2}, Case{5, 2}, Case{20, 10}}) {
    TestBitmap bmp(40, 40);
    const POINT centre{20, 20};
    G_CIRCLE_vDraw(bmp.p, 1, &centre, c.d);
    int reach = 0;
    // The reach is the largest offset along either axis, which for a circle is its radius:
    // diameters 4 and 5 both give 2.
    for (const auto& [x, y] : bmp.changed())
      reach = std::max({reach, std::abs(x - 20), std::abs(y - 20)});
    EXPECT_EQ(reach, c.reach) << c.d;
    if (c.d == 1) {
      EXPECT_EQ(bmp.changed(), (PixelSet{{20, 20}}));
    }
    // Outline points lie within a pixel of the circle.
    for (const auto& [x, y] : bmp.changed())
      EXPECT_NEAR(std::hypot(x - 20, y - 20), c.reach, 1.0);
    // The fill covers the outline and is symmetric.
    TestBitmap fill(40, 40);
    G_CIRCLE_vDrawFilled(fill.p, 1, &centre, c.d);
    for (const auto& [x, y] : bmp.changed()) EXPECT_TRUE(fill.changed().count({x, y}));
    // 40 - x mirrors a column about the centre column 20, so 18 pairs with 22.
    for (const auto& [x, y] : fill.changed()) EXPECT_TRUE(fill.changed().count({40 - x, y}));
  }
}

// Diameter 20 around column 3 spans columns -7 to 13. The held variant moves the points left of
// the bitmap to column 0, while the unbounded one drops them, so its pixels are a subset of the
// held ones.
TEST(Circle, PointsOutsideAreHeldOnTheNearEdge) {
  TestBitmap held(30, 30), free(30, 30);
  const POINT centre{3, 15};
  G_CIRCLE_vDraw(held.p, 1, &centre, 20);
  G_CIRCLE_vDrawWithNoBound(free.p, 1, &centre, 20);
  EXPECT_FALSE(held.row(15).empty());
  EXPECT_TRUE(held.at(0, 15) != 0);  // the left part runs down column 0
  EXPECT_EQ(free.at(0, 15), 0);
  for (const auto& [x, y] : held.changed()) EXPECT_LT(x, 14);  // never on the right edge
  for (const auto& [x, y] : free.changed()) EXPECT_TRUE(held.changed().count({x, y}));
}

// atan2 returns -180 to 180 degrees; negative results get 360 added, so straight below the centre
// is 270 rather than -90.
double s_angle(int x, int y, int cx, int cy) {
  double a = std::atan2(y - cy, x - cx) * 180.0 / M_PI;
  return a < 0 ? a + 360 : a;
}

TEST(Arc, OctantsAndEndPointsBoundTheArc) {
  const POINT c{50, 50};
  struct Case { float start, end; double lo, hi; };  // arc is lo..hi (wrapping when lo > hi)
  // An arc whose start exceeds its end passes through 0: 300 to 30 accepts angles from 298 up or
  // up to 32. A start of 370 counts as 10. The 2 degrees of slack match about one pixel, since a
  // pixel at radius 30 spans roughly 1.9 degrees.
  for (const Case& k : {Case{10, 80, 10, 80}, Case{80, 10, 80, 10}, Case{370, 20, 10, 20},
                        Case{100, 260, 100, 260}, Case{300, 30, 300, 30}}) {
    TestBitmap bmp(100, 100);
    G_ARC_vDraw(bmp.p, 1, &c, 30, k.start, k.end);
    const PixelSet s = bmp.changed();
    // Without this check an arc that drew nothing would pass the loop below.
    ASSERT_FALSE(s.empty());
    for (const auto& [x, y] : s) {
      const double a = s_angle(x, y, 50, 50);
      const bool inside = k.lo <= k.hi ? (a >= k.lo - 2 && a <= k.hi + 2)
                                       : (a >= k.lo - 2 || a <= k.hi + 2);
      EXPECT_TRUE(inside) << k.start << "->" << k.end << " at " << x << "," << y << " " << a;
      EXPECT_NEAR(std::hypot(x - 50, y - 50), 30, 1.0);
    }
  }
  // Nothing for a negative angle or a zero radius.
  TestBitmap none(100, 100);
  G_ARC_vDraw(none.p, 1, &c, 30, -1, 20);
  G_ARC_vDraw(none.p, 1, &c, 0, 0, 20);
  G_ARC_vDraw(none.p, 1, &c, 0x40000001u, 0, 20);
  EXPECT_TRUE(none.changed().empty());
}

TEST(Arc, SpanningArcsCoverTheCircle) {
  // 10->80 and 80->10 together give the whole walk of the circle outline.
  const POINT c{50, 50};
  TestBitmap a(100, 100), b(100, 100), whole(100, 100);
  G_ARC_vDraw(a.p, 1, &c, 30, 10, 80);
  G_ARC_vDraw(b.p, 1, &c, 30, 80, 10);
  // The end stays just under 360 because angles fold, as 370 does to 10 above, and 360 would then
  // name the same angle as the start. Pixels drawn by both partial arcs near 10 and 80 degrees
  // merge in the set.
  G_ARC_vDraw(whole.p, 1, &c, 30, 0, 359.9f);
  PixelSet u = a.changed();
  for (const auto& p : b.changed()) u.insert(p);
  EXPECT_EQ(u, whole.changed());
}

}  // namespace
