// 32-bit images: stream decoding with runs, both blend conventions, the clip rules of the
// two upright blitters, and the rotating blitters' placement and channel scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/g_image32.h"
#include "raster_fixture.h"

namespace {

struct Px { U8 r, g, b, a; };

std::vector<U8> s_stream(std::initializer_list<Px> px) {
  std::vector<U8> v;
  for (const Px& p : px) v.insert(v.end(), {p.r, p.g, p.b, p.a});
  return v;
}

ICON s_icon(const std::vector<U8>& data, S32 w, S32 h) {
  return ICON{data.data(), nullptr, w, h, ICON_PNG_IMAGE32};
}
IMAGE32 s_image(const std::vector<U8>& data, S32 w, S32 h) {
  return IMAGE32{data.data(), nullptr, w, h, 0};
}

TEST(Image32, RunsRepeatThePreviousPixelAndStopAtTheRowEnd) {
  // Row 0: red, run of 5 (cut to 1); row 1: run of 1 (repeats red), green.
  const std::vector<U8> data = s_stream({{255, 0, 0, 255}, {0x5A, 5, 0, 0},
                                         {0x5A, 1, 0, 0}, {0, 255, 0, 255}});
  TestBitmap bmp(4, 4, 0x1111);
  const ICON icon = s_icon(data, 2, 2);
  const POINT at{1, 1};
  G_IMAGE32_vPutOld(bmp.p, &icon, &at);
  EXPECT_EQ(bmp.at(1, 1), 0xF800);
  EXPECT_EQ(bmp.at(2, 1), 0xF800);
  EXPECT_EQ(bmp.at(1, 2), 0xF800);
  EXPECT_EQ(bmp.at(2, 2), 0x07E0);
  EXPECT_EQ(bmp.at(3, 1), 0x1111);

  // A run before any plain element repeats opaque black; a count of 0 adds nothing; a
  // 16-bit count takes its high byte from B.
  const std::vector<U8> lead = s_stream({{0x5A, 0, 0, 0}, {0x5A, 2, 0, 0}, {0, 0, 255, 255},
                                         {0x5A, 0, 1, 0}});
  TestBitmap b2(4, 2, 0x1111);
  const IMAGE32 img = s_image(lead, 4, 1);
  const POINT origin{0, 0};
  G_IMAGE32_vPut(b2.p, &img, &origin);
  EXPECT_EQ(b2.at(0, 0), 0x0000);
  EXPECT_EQ(b2.at(1, 0), 0x0000);
  EXPECT_EQ(b2.at(2, 0), 0x001F);
  EXPECT_EQ(b2.at(3, 0), 0x001F);
}

TEST(Image32, BlendConventionsOfTheTwoUprightBlitters) {
  struct Case { COLOR bg; Px px; COLOR fast, old; };
  const Case aCases[] = {
      {0xFFFF, {0, 0, 0, 0}, 0xFFFF, 0xFFFF},                // transparent leaves the pixel
      {0xFFFF, {255, 255, 255, 128}, 0xF7DE, 0xFFFF},       // (30, 62, 30) vs (31, 63, 31)
      {0x0000, {255, 255, 255, 128}, 0x7BEF, 0x7BEF},
      {0x0000, {248, 252, 248, 255}, 0xFFFF, 0xFFFF},       // opaque: converted exactly
      {0xF800, {0, 0, 255, 64}, 0xB807, 0xB807},
  };
  for (const Case& c : aCases) {
    const std::vector<U8> data = s_stream({c.px});
    TestBitmap fast(2, 2, c.bg), old(2, 2, c.bg);
    const IMAGE32 img = s_image(data, 1, 1);
    const ICON icon = s_icon(data, 1, 1);
    const POINT at{0, 0};
    G_IMAGE32_vPut(fast.p, &img, &at);
    G_IMAGE32_vPutOld(old.p, &icon, &at);
    EXPECT_EQ(fast.at(0, 0), c.fast) << std::hex << c.bg << " a=" << int(c.px.a);
    EXPECT_EQ(old.at(0, 0), c.old) << std::hex << c.bg << " a=" << int(c.px.a);
  }
}

TEST(Image32, FastBlitterDrawsOnlyImagesWhollyInsideTheClip) {
  std::vector<U8> data;
  for (int i = 0; i < 9; ++i) data.insert(data.end(), {255, 255, 255, 255});
  const IMAGE32 img = s_image(data, 3, 3);
  const ICON icon = s_icon(data, 3, 3);
  TestBitmap fast(8, 8), old(8, 8);
  BITMAP paneFast = *fast.p, paneOld = *old.p;
  paneFast.s32ClipRight = paneOld.s32ClipRight = 4;
  const POINT over{3, 1}, inside{1, 1};
  G_IMAGE32_vPut(&paneFast, &img, &over);
  EXPECT_TRUE(fast.changed().empty());
  G_IMAGE32_vPutOld(&paneOld, &icon, &over);
  EXPECT_EQ(old.changed().size(), 6u);  // all but the overlapping column
  G_IMAGE32_vPut(&paneFast, &img, &inside);
  EXPECT_EQ(fast.changed().size(), 9u);
  // Zero height draws nothing.
  const IMAGE32 flat = s_image(data, 3, 0);
  TestBitmap none(8, 8);
  G_IMAGE32_vPut(none.p, &flat, &inside);
  EXPECT_TRUE(none.changed().empty());
}

TEST(Image32, OldBlitterDrawsAnImageTouchingTheClipByOnePixelAndNothingOfOneBeyondIt) {
  std::vector<U8> data;
  for (int i = 0; i < 9; ++i) data.insert(data.end(), {255, 255, 255, 255});
  const ICON icon = s_icon(data, 3, 3);
  // Clip rectangle x 2..5, y 2..5 of an 8 x 8 bitmap; the 3 x 3 image's lower-left corner at.
  struct Case { POINT at; size_t changed; };
  const Case aCases[] = {
      {{5, 2}, 3}, {{6, 2}, 0},    // right edge
      {{0, 2}, 3}, {{-1, 2}, 0},   // left edge
      {{2, 5}, 3}, {{2, 6}, 0},    // top edge
      {{2, 0}, 3}, {{2, -1}, 0},   // bottom edge
      {{5, 5}, 1}, {{-1, -1}, 0},  // corners
  };
  for (const Case& c : aCases) {
    TestBitmap bmp(8, 8);
    BITMAP pane = *bmp.p;
    pane.s32ClipLeft = pane.s32ClipBottom = 2;
    pane.s32ClipRight = pane.s32ClipTop = 5;
    G_IMAGE32_vPutOld(&pane, &icon, &c.at);
    EXPECT_EQ(bmp.changed().size(), c.changed) << c.at.x << "," << c.at.y;
  }
}

std::vector<U8> s_gradientImage(int w, int h) {
  std::vector<U8> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.insert(v.end(), {U8(8 * x + 7), U8(255 - 8 * y), 248, 255});
  return v;
}

TEST(Image32, RotationByZeroPutsEveryPixelUpright) {
  const std::vector<U8> data = s_gradientImage(6, 4);
  const IMAGE32 img = s_image(data, 6, 4);
  const ICON icon = s_icon(data, 6, 4);
  TestBitmap rot(20, 20), old(20, 20);
  const POINT anchor{5, 7}, centre{0, 0};
  G_IMAGE32_vPutRotated(rot.p, &img, &anchor, &centre, 0.0);
  G_IMAGE32_vPutRotatedOld(old.p, &icon, &anchor, &centre, 0.0);
  EXPECT_EQ(rot.changed().size(), 24u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const U32 r = 8 * x + 7, g = 255 - 8 * y, b = 248;
      const COLOR expected = COLOR((r * 255) >> 11 << 11 | (g * 255) >> 10 << 5 | (b * 255) >> 11);
      EXPECT_EQ(rot.at(5 + x, 7 + y), expected) << x << "," << y;
      // The old blitter divides by 255 * 65536 and reaches the plain conversion.
      EXPECT_EQ(old.at(5 + x, 7 + y), G_IMAGE32_colorFromRGB(U8(r), U8(g), U8(b)));
    }
  EXPECT_EQ((248 * 255) >> 11, 30);  // 248 stays below the maximum in the new blitter
}

TEST(Image32, QuarterTurnMapsTheBottomRowOntoAColumn) {
  // 4 x 2 image: bottom row red with distinct green ramps, top row blue.
  std::vector<U8> data;
  for (int x = 0; x < 4; ++x) data.insert(data.end(), {255, U8(64 * x), 0, 255});
  for (int x = 0; x < 4; ++x) data.insert(data.end(), {0, 0, 255, 255});
  const IMAGE32 img = s_image(data, 4, 2);
  TestBitmap bmp(30, 30);
  const POINT anchor{10, 10}, centre{1, 1};
  G_IMAGE32_vPutRotated(bmp.p, &img, &anchor, &centre, M_PI / 2);
  // Bottom row (v = 0) lands on column ax + cy = 11, from Y = ay - cx = 9 upward.
  for (int u = 0; u < 4; ++u) {
    const COLOR c = bmp.at(11, 9 + u);
    EXPECT_EQ(c >> 11, 31) << u;
    EXPECT_EQ((c >> 5) & 0x3F, (64 * u * 255) >> 10 & 0x3F) << u;
  }
  for (int u = 0; u < 4; ++u) EXPECT_EQ(bmp.at(10, 9 + u) & 0x1F, 31);  // top row: blue
  EXPECT_EQ(bmp.changed().size(), 8u);
}

TEST(Image32, RotationBlendsPartialCoverageOverTheBackground) {
  std::vector<U8> data;
  for (int i = 0; i < 16 * 16; ++i) data.insert(data.end(), {255, 255, 255, 255});
  const IMAGE32 img = s_image(data, 16, 16);
  TestBitmap bmp(40, 40, 0x0000);
  const POINT anchor{20, 20}, centre{8, 8};
  G_IMAGE32_vPutRotated(bmp.p, &img, &anchor, &centre, M_PI / 4);
  EXPECT_EQ(bmp.at(20, 20), 0xFFFF);                 // the centre is covered fully
  EXPECT_EQ(bmp.at(29, 29), 0x0000);                 // beside the turned corner
  bool bPartial = false;
  for (const auto& [x, y] : bmp.changed()) {
    const COLOR c = bmp.at(x, y);
    bPartial |= (c != 0xFFFF && c != 0);
    EXPECT_LT(std::hypot(x - 20, y - 20), 8 * std::sqrt(2.0) + 2);
  }
  EXPECT_TRUE(bPartial);  // the edges are blended, not cut
  // Far outside the bitmap: nothing, and no fault.
  const POINT far{5000, -7000};
  G_IMAGE32_vPutRotated(bmp.p, &img, &far, &centre, 1.0);
}

// A turned image is the same wherever it is placed, cut only by the drawing area; and a buffer
// turned again after its pixels changed shows the new pixels.
TEST(Image32, ATurnedImagePlacedAgainMovesWholeAndFollowsNewPixels) {
  std::vector<U8> data(4 * 9 * 12);
  // 9 x 12 pixels of a gradient, the left column half covered.
  auto firstPixels = [&data] {
    for (size_t n = 0; n < 9 * 12; ++n) {
      data[4 * n] = U8(20 * (n % 9));
      data[4 * n + 1] = U8(20 * (n / 9));
      data[4 * n + 2] = 90;
      data[4 * n + 3] = U8(n % 9 == 0 ? 128 : 255);
    }
  };
  firstPixels();
  const IMAGE32 img = s_image(data, 9, 12);
  const ICON icon = s_icon(data, 9, 12);
  const POINT centre{4, 6};
  const double dAngle = 130 * M_PI / 180;
  for (const bool bOld : {false, true}) {
    auto put = [&](TestBitmap& bmp, POINT at) {
      if (bOld) G_IMAGE32_vPutRotatedOld(bmp.p, &icon, &at, &centre, dAngle);
      else G_IMAGE32_vPutRotated(bmp.p, &img, &at, &centre, dAngle);
    };
    TestBitmap first(40, 40, 0x1234), moved(40, 40, 0x1234), cut(40, 40, 0x1234);
    put(first, POINT{20, 20});
    put(moved, POINT{23, 17});
    put(cut, POINT{3, 20});  // the image's left part falls beyond column 0
    ASSERT_GT(first.changed(0x1234).size(), 80u);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        if (x + 3 < 40 && y - 3 >= 0) {
          EXPECT_EQ(moved.at(x + 3, y - 3), first.at(x, y)) << bOld << " " << x << "," << y;
        }
        if (x - 17 >= 0) {
          EXPECT_EQ(cut.at(x - 17, y), first.at(x, y)) << bOld << " " << x << "," << y;
        }
      }
    // The same buffer, now opaque blue: turned again with the same angle and centre.
    for (size_t i = 0; i < data.size(); i += 4) {
      data[i] = 0;
      data[i + 1] = 0;
      data[i + 2] = 255;
      data[i + 3] = 255;
    }
    TestBitmap again(40, 40, 0x1234);
    put(again, POINT{20, 20});
    EXPECT_EQ(again.at(20, 20), 0x001F) << bOld;
    firstPixels();  // back to the first pixels for the other blitter
  }
}

}  // namespace
