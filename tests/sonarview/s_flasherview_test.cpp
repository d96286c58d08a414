// Circular flasher: ring raster, zoom band, cursor movement and the dial's depth values.
#include "sonarview/s_flasherview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(FlasherZoom, BandCoversHalfTheDialAtEitherEnd) {
  // Recover which of the 2048 source values each sector took, by low and high byte.
  auto select = [](U8 pos) {
    std::vector<U8> lo(2048), hi(2048), dlo(1024), dhi(1024);
    for (U32 i = 0; i < 2048; ++i) {
      lo[i] = static_cast<U8>(i & 0xFF);
      hi[i] = static_cast<U8>(i >> 8);
    }
    S_FLASHER_vZoomSelect(lo.data(), dlo.data(), pos);
    S_FLASHER_vZoomSelect(hi.data(), dhi.data(), pos);
    std::vector<U32> src(1024);
    for (U32 s = 0; s < 1024; ++s) src[s] = dlo[s] | (dhi[s] << 8);
    return src;
  };
  auto p0 = select(0);
  EXPECT_EQ(p0[0], 0u);
  EXPECT_EQ(p0[511], 511u);
  EXPECT_EQ(p0[512], 512u);
  EXPECT_EQ(p0[513], 515u);
  EXPECT_EQ(p0[1023], 512u + 3 * 511);
  auto p10 = select(10);
  EXPECT_EQ(p10[1], 3u);
  EXPECT_EQ(p10[511], 1533u);
  EXPECT_EQ(p10[512], 1536u);
  EXPECT_EQ(p10[1023], 2047u);
  auto p5 = select(5);
  EXPECT_EQ(p5[256], 768u);
  EXPECT_EQ(p5[767], 768u + 511);
}

TEST(FlasherCursor, HeldKeyAcceleratesAndStopsAtTheEnds) {
  struct Case {
    U16 start;
    U8 key;
    int frames;
    U16 end;
  };
  const Case cases[] = {
      {500, 5, 10, 510},   // 1 per frame for 10 frames
      {500, 5, 11, 520},   // then 10 on the 11th
      {500, 5, 13, 522},   // 1 on the two frames between
      {500, 5, 14, 532},   // 10 again on every third frame
      {500, 1, 14, 468},
      {30, 1, 14, 1},      // back fast from 10 or below stops at 1
      {1005, 5, 11, 1023}, // forward fast stops at 1023
      {1000, 5, 14, 1022}, // a slow step stops below 1022
      {0, 1, 3, 0},
      {1023, 5, 3, 1023},
      {500, 0, 5, 500},    // no key
  };
  for (const Case& c : cases) {
    s_u16FlasherCursorPos = c.start;
    s_u8FlasherCursorPressed = c.key;
    s_u8cursor_counter = 0;
    for (int i = 0; i < c.frames; ++i) S_FLASHER_vMoveCursor();
    EXPECT_EQ(s_u16FlasherCursorPos.load(), c.end) << c.start << " key " << int(c.key);
  }
}

struct Canvas {
  BITMAP* b = G_BUFFERS_pCreateFullScreenBitmap();
  Canvas() { std::memset(b->pBuffer, 0, b->__u32PixelWidthOfBuffer * b->__u32PixelHeightOfBuffer * 2); }
  ~Canvas() { G_BUFFERS_vFreeFullScreenBitmap(b); }
  COLOR at(PIXEL x, PIXEL y) const { return *G_PIXEL_pAddress(b, x, y); }
};

TEST(FlasherRing, SectorsRunClockwiseFromTwelve) {
  Canvas c;
  std::vector<COLOR> colors(FLASHER_SECTORS);
  for (U32 i = 0; i < FLASHER_SECTORS; ++i) colors[i] = static_cast<COLOR>(i + 1);
  S_FLASHER_vDrawSectors(c.b, 400, 240, 182, 235, colors.data(), nullptr);
  EXPECT_EQ(c.at(400 + 1, 240 + 200), 1);    // right of 12 o'clock: sector 0
  EXPECT_EQ(c.at(400 - 1, 240 + 200), 1024);  // just left of it: the last sector
  EXPECT_NEAR(c.at(400 + 200, 240), 257, 1);  // 3 o'clock
  EXPECT_NEAR(c.at(400, 240 - 200), 513, 1);  // 6 o'clock
  EXPECT_NEAR(c.at(400 - 200, 240), 769, 1);  // 9 o'clock
  EXPECT_NEAR(c.at(400 + 141, 240 + 141), 129, 1);  // 45 degrees
  EXPECT_EQ(c.at(400, 240 + 170), 0);         // inside r0
  EXPECT_EQ(c.at(400, 240 + 236), 0);         // outside r1
  EXPECT_EQ(c.at(400, 240), 0);
}

TEST(FlasherRing, NotDrawnUnlessTheCircleFitsTheClip) {
  Canvas c;
  c.b->s32ClipLeft = 200;
  std::vector<COLOR> colors(FLASHER_SECTORS, 0xFFFF);
  S_FLASHER_vDrawSectors(c.b, 400, 240, 182, 235, colors.data(), nullptr);
  for (PIXEL x = 0; x < 800; x += 7) EXPECT_EQ(c.at(x, 240 + 200 - x % 2), 0);
}

TEST(FlasherRing, AScopeBarsFollowTheGrayLevel) {
  Canvas c;
  std::vector<COLOR> colors(FLASHER_SECTORS, 0x1234);
  std::vector<S32> gray(FLASHER_SECTORS, 0);
  for (U32 i = 256; i < 512; ++i) gray[i] = 31;  // right-bottom quarter full
  for (U32 i = 768; i < 1024; ++i) gray[i] = 15; // left-top quarter: a middle bar
  colors[0] = 0xA8EF;                             // marker colour fills the ring
  std::vector<FLASHER_EXTENT> ext(FLASHER_SECTORS);
  S_FLASHER_vAScopeExtents(colors.data(), gray.data(), 182, 235, ext.data());
  EXPECT_EQ(ext[300].inner, 182);
  EXPECT_EQ(ext[300].outer, 235);
  EXPECT_EQ(ext[100].outer, ext[100].inner);
  EXPECT_EQ(ext[0].inner, 182);
  S_FLASHER_vDrawSectors(c.b, 400, 240, 182, 235, colors.data(), ext.data());
  EXPECT_EQ(c.at(400 + 10, 240 + 200), 0);    // level 0: nothing
  EXPECT_EQ(c.at(400, 240 + 184), 0xA8EF);    // marker sector across the ring
  EXPECT_EQ(c.at(400, 240 + 233), 0xA8EF);
  EXPECT_EQ(c.at(400 + 183, 240 - 10), 0x1234);  // level 31 at the inner edge
  EXPECT_EQ(c.at(400 + 234, 240 - 10), 0x1234);  // and the outer edge
  // Level 15: 128/256 of the width, centred.
  EXPECT_EQ(c.at(400 - 208, 240 + 10), 0x1234);
  EXPECT_EQ(c.at(400 - 184, 240 + 10), 0);
  EXPECT_EQ(c.at(400 - 233, 240 + 10), 0);
}

TEST(FlasherDepths, ZoomTicksAndCursorDepth) {
  float v[20];
  S_FLASHER_vZoomDepthValues(0.0f, 40.0f, 0, v);
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[9], 9.0f);    // band: a quarter of the range in ten steps
  EXPECT_FLOAT_EQ(v[10], 10.0f);
  EXPECT_FLOAT_EQ(v[19], 37.0f);
  S_FLASHER_vZoomDepthValues(10.0f, 50.0f, 4, v);
  EXPECT_FLOAT_EQ(v[3], 19.0f);   // compressed part before the band
  EXPECT_FLOAT_EQ(v[4], 22.0f);   // band start U + 4 * 0.075 R
  EXPECT_FLOAT_EQ(v[14], 32.0f);  // continues after the band

  EXPECT_FLOAT_EQ(S_FLASHER_fCursorDepth(0.0f, 1024.0f, 511, FALSE, 0), 512.0f);
  EXPECT_FLOAT_EQ(S_FLASHER_fCursorDepth(0.0f, 40.0f, 0, TRUE, 0), 0.0f);
  EXPECT_FLOAT_EQ(S_FLASHER_fCursorDepth(0.0f, 40.0f, 256, TRUE, 0), 5.0f);
  EXPECT_NEAR(S_FLASHER_fCursorDepth(0.0f, 40.0f, 1023, TRUE, 0), 39.94f, 0.01f);
  EXPECT_FLOAT_EQ(S_FLASHER_fCursorDepth(0.0f, 40.0f, 512, TRUE, 10), 30.0f);
}

TEST(FlasherLabels, TickTextConeBatteryAndHour) {
  char s[16];
  const struct {
    float v;
    BOOLEAN zoom;
    const char* text;
  } ticks[] = {{12.0f, FALSE, "12"}, {12.5f, FALSE, "12.5"}, {1200.5f, FALSE, "1200"},
               {120.5f, TRUE, "120"}, {99.5f, TRUE, "99.5"}};
  for (const auto& t : ticks) {
    S_FLASHER_vFormatTick(s, sizeof s, t.v, t.zoom);
    EXPECT_STREQ(s, t.text);
  }
  const struct {
    U32 xdcr, rej, cone, sssv;
    BOOLEAN shown;
    S32 angle;
    FLASHER_CONE icon;
  } cones[] = {{27, 3, 0, 0, TRUE, 21, CONE_WIDE}, {27, 4, 0, 0, TRUE, 17, CONE_NARROW},
               {27, 7, 0, 0, FALSE, 0, CONE_WIDE}, {27, 0, 2, 0, TRUE, 15, CONE_NARROW},
               {1, 0, 0, 5, TRUE, 60, CONE_DUAL},  {4, 0, 0, 0, TRUE, 74, CONE_WIDE},
               {4, 0, 0, 2, TRUE, 20, CONE_NARROW}, {9, 0, 0, 0, FALSE, 0, CONE_WIDE}};
  for (const auto& c : cones) {
    S32 a = 0;
    FLASHER_CONE e = CONE_WIDE;
    EXPECT_EQ(S_FLASHER_bCone(c.xdcr, c.rej, c.cone, c.sssv, &a, &e), c.shown) << c.xdcr;
    if (c.shown) {
      EXPECT_EQ(a, c.angle);
      EXPECT_EQ(e, c.icon);
    }
  }
  const S32 pct[] = {0, 1, 5, 6, 20, 21, 30, 31, 90, 91, 100};
  const U32 icon[] = {0, 1, 1, 2, 4, 5, 5, 6, 11, 12, 12};
  for (size_t i = 0; i < std::size(pct); ++i) EXPECT_EQ(S_FLASHER_u32BatteryIcon(pct[i]), icon[i]);
  EXPECT_EQ(S_FLASHER_s32Hour12(0), 12);
  EXPECT_EQ(S_FLASHER_s32Hour12(13), 1);
  EXPECT_EQ(S_FLASHER_s32Hour12(12), 12);
}

}  // namespace
