// 32-bit images: stream decoding with runs, both blend conventions, the clip rules of the
// two upright blitters, the icons drawn from their kept form against a per-pixel reference,
// and the rotating blitters' placement and channel scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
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

// ---- RGBA icons against a per-pixel reference --------------------------------------------

// The rule of G_IMAGE32_vPutOld written out pixel by pixel: the stream decoded element by
// element (runs expanded), and each pixel inside the clip rectangle blended per channel as
// ((255 - a) * D + a * S) / 255, S the channel reduced to 5/6/5 bits (a = 255 gives S, a = 0
// leaves D).
void s_vReferencePut(const BITMAP* pDest, const U8* pu8, S32 w, S32 h, POINT at) {
  U8 prev[4] = {0, 0, 0, 255};
  auto put = [&](S32 col, S32 row, const U8* e) {
    const S32 x = at.x + col, y = at.y + row;
    if (x < pDest->s32ClipLeft || x > pDest->s32ClipRight || y < pDest->s32ClipBottom || y > pDest->s32ClipTop) return;
    COLOR* p = G_PIXEL_pAddress(pDest, x, y);
    const U32 a = e[3], D[3] = {U32(*p >> 11), U32((*p >> 5) & 0x3F), U32(*p & 0x1F)};
    const U32 S[3] = {U32(e[0] >> 3), U32(e[1] >> 2), U32(e[2] >> 3)};
    U32 c[3];
    for (int k = 0; k < 3; ++k) c[k] = ((255 - a) * D[k] + a * S[k]) / 255;
    *p = COLOR(c[0] << 11 | c[1] << 5 | c[2]);
  };
  for (S32 row = 0; row < h; ++row) {
    for (S32 col = 0; col < w;) {
      const U8* e = pu8;
      pu8 += 4;
      if (e[0] == 0x5A && e[3] == 0) {
        for (S32 n = e[1] + 256 * e[2]; n > 0 && col < w; --n) put(col++, row, prev);
      } else {
        std::memcpy(prev, e, 4);
        put(col++, row, e);
      }
    }
  }
}

// A background where neighbouring pixels differ in every channel, over the whole buffer.
void s_vPaint(const TestBitmap& b, U32 u32Seed) {
  const size_t n = size_t(b.p->__u32PixelWidthOfBuffer) * size_t(b.p->pixels_high_full_screen);
  COLOR* p = reinterpret_cast<COLOR*>(b.p->pBuffer);
  for (size_t i = 0; i < n; ++i) {
    U32 x = U32(i) * 2654435761u + u32Seed;
    x ^= x >> 15;
    p[i] = COLOR(x * 2246822519u >> 16);
  }
  if (u32Seed == 1) std::fill(p, p + n, COLOR{0x0000});
  if (u32Seed == 2) std::fill(p, p + n, COLOR{0xFFFF});
}

// Every alpha 0..255 in one 16 x 16 stream, each with its own colour.
std::vector<U8> s_everyAlpha() {
  std::vector<U8> v;
  for (U32 i = 0; i < 256; ++i) v.insert(v.end(), {U8(i * 37 + 3), U8(i * 91 + 17), U8(i * 53 + 5), U8(i)});
  return v;
}

// Runs of each kind: before any plain element (opaque black), of a translucent, an opaque and a
// transparent element, of 0, cut at the row's end, carried into the next row, and of a
// 16-bit count; and a plain element with R 'Z' that is not a run (its A is not 0).
std::vector<U8> s_withRuns() {
  return s_stream({{0x5A, 3, 0, 0}, {10, 200, 90, 128}, {0x5A, 4, 0, 0}, {0x5A, 0, 0, 0},
                   {250, 10, 10, 255}, {0x5A, 2, 0, 0}, {0, 0, 0, 0}, {0x5A, 9, 0, 0},   // row 0, cut
                   {0x5A, 2, 0, 0}, {0x5A, 77, 0, 70}, {0x5A, 1, 0, 9}, {1, 2, 3, 4},     // row 1
                   {200, 100, 50, 255}, {0x5A, 0, 1, 0},                                  // row 2
                   {0x5A, 3, 0, 200}, {0x5A, 5, 0, 0}, {0, 0, 0, 0}, {0x5A, 3, 0, 0}});   // row 3
}

// Each RGBA icon, drawn through G_ICON_vPut (from its kept form, or decoded as drawn when it is
// large) and through G_IMAGE32_vPutOld, gives the reference's pixels over backgrounds of every
// colour, at places inside, flush with and across each edge and corner of the clip rectangle,
// and just beyond it, in bitmaps of two pitches drawn in turn.
TEST(Image32, IconsGiveTheReferencePixelsInsideAcrossAndOutsideTheClip) {
  const std::vector<U8> every = s_everyAlpha(), runs = s_withRuns();
  std::vector<U8> slim;  // narrower than the 4 pixels drawn side by side
  for (U32 i = 0; i < 3 * 5; ++i) slim.insert(slim.end(), {U8(i * 71), U8(i * 23 + 9), U8(i * 11), U8(i * 61 % 256)});
  std::vector<U8> large;  // above the size that is kept
  for (U32 i = 0; i < 100 * 97; ++i) large.insert(large.end(), {U8(i * 7), U8(i * 13 + 1), U8(i / 3), U8(i * 29 % 256)});
  struct Case { std::string name; ICON icon; };
  std::vector<Case> cases = {{"every alpha", s_icon(every, 16, 16)}, {"runs", s_icon(runs, 8, 4)},
                             {"narrow", s_icon(slim, 3, 5)},
                             {"large", s_icon(large, 100, 97)}, {"Wpt_pin_icon", Wpt_pin_icon},
                             {"Wpt_pin_start_icon", Wpt_pin_start_icon}, {"Waypoint_dctr_icon", Waypoint_dctr_icon},
                             {"wpt_icon_1", wpt_icon_1}};
  const ICON* const apSaved[] = {&Wpt_Save1, &Wpt_Save2, &Wpt_Save3, &Wpt_Save4, &Wpt_Save5, &Wpt_Save6,
                                 &Wpt_Save7, &Wpt_Save8, &Wpt_Save9, &Wpt_Save10, &Wpt_Save11};
  for (size_t k = 0; k < 11; ++k) cases.push_back({"Wpt_Save" + std::to_string(k + 1), *apSaved[k]});
  ASSERT_EQ(std::count(runs.begin(), runs.end(), 0x5A), 13);  // the runs stream holds its runs

  constexpr S32 kLeft = 120, kBottom = 110, kRight = 239, kTop = 219;  // the clip rectangle
  TestBitmap wide(360, 330), narrow(347, 330), expected(360, 330);
  for (const Case& c : cases) {
    const S32 w = c.icon.nWidth, h = c.icon.nHeight;
    // Columns (and rows) of the lower-left pixel: beyond, across by one, halfway and all but one,
    // flush, in the middle, and so on the far side.
    auto places = [w, h](S32 lo, S32 hi, bool bX) {
      const S32 n = bX ? w : h;
      return std::vector<S32>{lo - n, lo - n + 1, lo - n / 2, lo - 1, lo, (lo + hi - n) / 2, hi - n + 1, hi - n / 2 + 1,
                              hi, hi + 1};
    };
    for (const S32 x : places(kLeft, kRight, true)) {
      for (const S32 y : places(kBottom, kTop, false)) {
        for (const bool bOld : {false, true}) {
          TestBitmap& bmp = (x + y + bOld) % 2 == 0 ? wide : narrow;
          const U32 u32Seed = U32(x * 7 + y * 3 + bOld);
          s_vPaint(bmp, u32Seed % 5);
          BITMAP pane = *bmp.p;
          pane.s32ClipLeft = kLeft;
          pane.s32ClipRight = kRight;
          pane.s32ClipBottom = kBottom;
          pane.s32ClipTop = kTop;
          const size_t nBytes = size_t(pane.__u32PixelWidthOfBuffer) * size_t(pane.pixels_high_full_screen) * sizeof(COLOR);
          BITMAP ref = pane;
          ref.pBuffer = expected.p->pBuffer;
          std::memcpy(ref.pBuffer, pane.pBuffer, nBytes);
          const POINT at{x, y};
          s_vReferencePut(&ref, static_cast<const U8*>(c.icon.pBitmap), w, h, at);
          if (bOld) {
            G_IMAGE32_vPutOld(&pane, &c.icon, &at);
          } else {
            G_ICON_vPut(&pane, &c.icon, &at);
          }
          const COLOR* pGot = reinterpret_cast<const COLOR*>(pane.pBuffer);
          const COLOR* pWant = reinterpret_cast<const COLOR*>(ref.pBuffer);
          if (std::memcmp(pGot, pWant, nBytes) != 0) {
            size_t i = 0;
            while (pGot[i] == pWant[i]) ++i;
            FAIL() << c.name << (bOld ? " G_IMAGE32_vPutOld" : " G_ICON_vPut") << " at " << x << "," << y
                   << ": buffer pixel " << i << " is " << std::hex << pGot[i] << ", not " << pWant[i];
          }
        }
      }
    }
  }
}

// An RGBA icon kept in its decoded form is decoded again when its stream changes under the
// same ICON, in its colours, its opacities or its runs.
TEST(Image32, AKeptIconFollowsNewStreamBytes) {
  std::vector<U8> data = s_everyAlpha();
  const ICON icon = s_icon(data, 16, 16);
  auto check = [&](const char* what) {
    TestBitmap got(20, 20), want(20, 20);
    s_vPaint(got, 7);
    s_vPaint(want, 7);
    const POINT at{2, 3};
    G_ICON_vPut(got.p, &icon, &at);
    s_vReferencePut(want.p, data.data(), 16, 16, at);
    EXPECT_EQ(std::memcmp(got.p->pBuffer, want.p->pBuffer, 20 * 20 * sizeof(COLOR)), 0) << what;
  };
  check("first");
  check("again");
  data[4 * 37] ^= 0x80;  // a colour
  check("new colour");
  data[4 * 200 + 3] = 255;  // an opacity
  check("new opacity");
  const U8 aRun[4] = {0x5A, 5, 0, 0};
  std::memcpy(&data[4 * 250], aRun, 4);  // a run in the last row: fewer elements than pixels
  check("a run");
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
