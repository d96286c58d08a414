// Circular flasher: ring raster, zoom band, cursor movement, the dial's depth values, and the
// draw callback: what it leaves alone outside ice mode, the cursor moving with each frame, the
// fatal tick layouts, and reference pictures of the full and half dial drawn from a fixed
// return (regenerate with UNIT_REGENERATE_GOLDEN=1; they live in tests/data/sonarview/).
#include "sonarview/s_flasherview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "sonar/s_water.h"
#include "sonar/t_n_accumulator.h"
#include "flasher_scene.h"
#include "sonar_draw_fixture.h"
#include "sonarview/s_circularflasher.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarviewsdraw.h"
#include "system/data_types.h"
#include "tasklayer/l_mutex.h"
#include "ui/reference_picture.h"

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

// The ring and the band about it are drawn by row spans (the band only where the ring will not
// draw) and sectors found once: the pixels must be those of the plain raster that clears the
// whole band, tests every pixel of the square and searches the sector table (kept here as the
// reference), with and without A-scope extents, clipped or not.
namespace plain {

S32 OctantSector(S32 dx, S32 dy) {
  if (dx == 0) return 0;
  std::vector<S32> t(128);
  t[0] = std::numeric_limits<S32>::max();
  for (int i = 1; i < 128; ++i) t[i] = static_cast<S32>(65536.0 / std::tan(i * 2.0 * M_PI / 1024.0));
  const S64 q = static_cast<S64>(dy) * 65536 / dx;
  S32 n = 0;
  while (n < 128 && t[n] >= q) ++n;
  return std::clamp<S32>(n - 1, 0, 127);
}

void ClearBand(BITMAP* b, PIXEL cx, PIXEL cy, U32 rInner, U32 rOuter, COLOR color) {
  const S32 R = static_cast<S32>(rOuter);
  const S64 innerSq = static_cast<S64>(rInner) * rInner, outerSq = static_cast<S64>(rOuter) * rOuter;
  for (S32 y = std::max(cy - R, b->s32ClipBottom); y <= std::min(cy + R, b->s32ClipTop); ++y) {
    for (S32 x = std::max(cx - R, b->s32ClipLeft); x <= std::min(cx + R, b->s32ClipRight); ++x) {
      const S64 d2 = static_cast<S64>(x - cx) * (x - cx) + static_cast<S64>(y - cy) * (y - cy);
      if (d2 >= innerSq && d2 < outerSq) *G_PIXEL_pAddress(b, x, y) = color;
    }
  }
}

void DrawSectors(BITMAP* b, PIXEL cx, PIXEL cy, U32 r0, U32 r1, const COLOR* pColors, const FLASHER_EXTENT* pExt) {
  const S32 R1 = static_cast<S32>(r1);
  if (cx - R1 < b->s32ClipLeft || cx + R1 > b->s32ClipRight || cy - R1 < b->s32ClipBottom || cy + R1 > b->s32ClipTop)
    return;
  for (S32 dy = 0; dy < R1; ++dy) {
    for (S32 dx = 0; dx <= dy; ++dx) {
      const S64 d2 = static_cast<S64>(dx) * dx + static_cast<S64>(dy) * dy;
      if (d2 < static_cast<S64>(r0) * r0 || d2 > static_cast<S64>(r1) * r1) continue;
      const S32 s = OctantSector(dx, dy);
      const S32 m[8][3] = {{s, cx + dx, cy + dy},       {255 - s, cx + dy, cy + dx}, {256 + s, cx + dy, cy - dx},
                           {511 - s, cx + dx, cy - dy}, {512 + s, cx - dx, cy - dy}, {767 - s, cx - dy, cy - dx},
                           {768 + s, cx - dy, cy + dx}, {1023 - s, cx - dx, cy + dy}};
      const float d = pExt ? std::sqrt(static_cast<float>(d2)) : 0.0f;
      for (const auto& k : m) {
        if (pExt && (pExt[k[0]].outer <= pExt[k[0]].inner || d < pExt[k[0]].inner || d > pExt[k[0]].outer)) continue;
        *G_PIXEL_pAddress(b, k[1], k[2]) = pColors[k[0]];
      }
    }
  }
}

}  // namespace plain

TEST(FlasherRing, RingAndBandAreThePlainRastersPixels) {
  std::vector<COLOR> colors(FLASHER_SECTORS);
  std::vector<S32> gray(FLASHER_SECTORS);
  for (U32 i = 0; i < FLASHER_SECTORS; ++i) {
    colors[i] = static_cast<COLOR>(i * 37 + 1);
    gray[i] = static_cast<S32>((i * 7) % 32);
  }
  colors[300] = 0xA8EF;  // a marker sector fills the ring's width
  const struct {
    PIXEL cx, cy;
    U32 r0, r1;
    bool bAScope;
    S32 clipLeft, clipBottom;
  } cases[] = {
      {400, 240, 182, 235, false, 0, 0}, {400, 240, 182, 235, true, 0, 0},  {247, 240, 182, 235, false, 0, 0},
      {236, 240, 115, 178, true, 0, 0},  {60, 60, 0, 12, false, 0, 0},      {400, 240, 240, 235, false, 0, 0},
      {400, 240, 180, 235, false, 250, 100}, {400, 240, 180, 235, false, 0, 8}, {5, 470, 3, 40, false, 0, 0},
      {400, 240, 1, 1, false, 0, 0},     {400, 240, 0, 3, false, 0, 0},
  };
  for (const auto& c : cases) {
    Canvas ours, plainOnes;
    for (Canvas* p : {&ours, &plainOnes}) {
      p->b->s32ClipLeft = c.clipLeft;
      p->b->s32ClipBottom = c.clipBottom;
    }
    std::vector<FLASHER_EXTENT> ext(FLASHER_SECTORS);
    S_FLASHER_vAScopeExtents(colors.data(), gray.data(), c.r0, c.r1, ext.data());
    const FLASHER_EXTENT* pExt = c.bAScope ? ext.data() : nullptr;
    // The band about the ring, as the frame clears it; cleared whole before an A-scope ring.
    const U32 rInner = c.r0 >= 2 ? c.r0 - 2 : 0, rOuter = c.r1 + 7;
    if (c.bAScope) {
      S_FLASHER_vClearBand(ours.b, c.cx, c.cy, rInner, rOuter, 0x7777);
    } else {
      S_FLASHER_vClearBandAroundRing(ours.b, c.cx, c.cy, rInner, rOuter, c.r0, c.r1, 0x7777);
    }
    plain::ClearBand(plainOnes.b, c.cx, c.cy, rInner, rOuter, 0x7777);
    S_FLASHER_vDrawSectors(ours.b, c.cx, c.cy, c.r0, c.r1, colors.data(), pExt);
    plain::DrawSectors(plainOnes.b, c.cx, c.cy, c.r0, c.r1, colors.data(), pExt);
    EXPECT_EQ(std::memcmp(ours.b->pBuffer, plainOnes.b->pBuffer, 800 * 480 * sizeof(COLOR)), 0)
        << c.cx << "," << c.cy << " r " << c.r0 << ".." << c.r1 << (c.bAScope ? " A-scope" : "") << " clip "
        << c.clipLeft << "," << c.clipBottom;
  }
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

// ---- The draw callback ----------------------------------------------------------------------

constexpr COLOR FRAME = 0x1111;

class FlasherDraw : public SonarDraw {
 protected:
  void SetUp() override {
    SonarDraw::SetUp();
    g_u32SpeedOfSoundInWater = 1463;
    vInitializeAccumulators();
    S_SONARPALETTE_vInitTables();
    S_SONARPALETTE_vRebuildStandardTable(10, 20, 10, POST_PROCESS_NONE, 140);
    FLASHER_SCENE_vSetUp();
    s_u8FlasherCursorPressed = 0;
    s_u8cursor_counter = 0;
    S_SONARRANGES_vSetCurrentDepth(12.5f);
    Put(FCID_SSTS, 1);
    PutS32(FCID_CVAS, SPLIT_FULL_WINDOW);
    PlaceReturn();
  }
  static void Put(FOURCHARID id, U32 u32) { FLASHER_SCENE_vPut(id, u32); }
  static void PutS32(FOURCHARID id, S32 s32) { FLASHER_SCENE_vPutS32(id, s32); }
  // A return of 1400 samples: surface clutter, a fish, and a bottom fading below it.
  static void PlaceReturn() {
    std::vector<U8> data(1400);
    for (U32 i = 0; i < data.size(); ++i) {
      U8 v = i < 40 ? 200 : 10;
      if (i >= 500 && i < 520) v = 150;
      if (i >= 1000) v = static_cast<U8>(std::max<int>(40, 250 - static_cast<int>(i - 1000)));
      data[i] = v;
    }
    PING_DESCRIPTOR p{};
    p.Beam = BEAM_HIGH_FREQUENCY;
    p.u32NumberOfSamples = static_cast<U32>(data.size());
    p.pu8TvgdData = data.data();
    p.u32SamplePeriodMicroSeconds = 26;
    p.fDepthMetres = 12.5f;
    p.u32TimeStampMilliSeconds = 1000;
    vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p, nullptr, data.data(), FALSE);
  }
  // The view of the layer on a blank frame.
  void Prepare(LAYER_ID layer) {
    FLASHER_SCENE_vShowLayer(layer);
    G_BMP_vSet(frame.p, FRAME);
  }
  static WINDOW_SPECIFICATION Spec(LAYER_ID layer, SPLIT_WINDOW_TYPE pane, S32 right) {
    WINDOW_SPECIFICATION s{};
    s.currentLayer = layer;
    s.activeWindow = pane;
    s.drawWindowType = pane;
    s.drawWindow = {0, 479, right, 0};
    return s;
  }
};

TEST_F(FlasherDraw, OutsideIceModeNothingIsDrawn) {
  Prepare(SONAR_FLASHER_ICE_PRIORITY);
  SonarHistoryState.bFlasherICEOn = FALSE;
  WINDOW_SPECIFICATION s = Spec(SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW, 799);
  T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
  EXPECT_TRUE(frame.changed(FRAME).empty());
}

TEST_F(FlasherDraw, HeldCursorKeyMovesTheCursorOncePerFrame) {
  Prepare(SONAR_FLASHER_ICE_PRIORITY);
  SonarHistoryState.bFlasherCursorOn = TRUE;
  s_u16FlasherCursorPos = 100;
  s_u8FlasherCursorPressed = 5;
  WINDOW_SPECIFICATION s = Spec(SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW, 799);
  for (int i = 0; i < 3; ++i) T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
  EXPECT_EQ(s_u16FlasherCursorPos.load(), 103);
  // The wedge lies across the ring at the cursor's sector (103 of 1024, about 36 degrees).
  const double a = (103.5 / 1024.0) * 2 * M_PI;
  EXPECT_EQ(frame.at(400 + static_cast<int>(210 * std::sin(a)), 240 + static_cast<int>(210 * std::cos(a))),
            0xA8EF);
  s_u8FlasherCursorPressed = 0;  // released: the cursor stays
  T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
  EXPECT_EQ(s_u16FlasherCursorPos.load(), 103);
}

TEST_F(FlasherDraw, BadTickLayoutIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  struct Case {
    U8 style, justification;
  } cases[] = {{3, 5}, {0, 9}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          Prepare(SONAR_FLASHER_ICE_PRIORITY);
          FlasherDescriptor.TickMark[4].Style = c.style;
          FlasherDescriptor.TickMark[4].Justification = c.justification;
          WINDOW_SPECIFICATION s = Spec(SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW, 799);
          T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
        },
        ::testing::ExitedWithCode(10), "")
        << int(c.style) << " " << int(c.justification);
  }
}

TEST_F(FlasherDraw, TicksWithoutLabelStyleAreSkipped) {
  Prepare(SONAR_FLASHER_ICE_PRIORITY);
  WINDOW_SPECIFICATION s = Spec(SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW, 799);
  T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
  // The label of tick 0 sits just above its anchor (400, 358): white text there.
  auto white = [&] {
    int n = 0;
    for (int y = 360; y < 376; ++y)
      for (int x = 390; x < 410; ++x) n += frame.at(x, y) == gCOLOR_pcolColorTable[35];
    return n;
  };
  EXPECT_GT(white(), 0);
  FlasherDescriptor.TickMark[0].Style = 2;
  T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
  EXPECT_EQ(white(), 0);
}

TEST_F(FlasherDraw, ReferencePictures) {
  {
    // Full dial, colour style, zoom band at 3 with the cursor read-out, the chirp transducer
    // with interference rejection 2.
    Prepare(SONAR_FLASHER_ICE_PRIORITY);
    SONAR_HISTORY_STATE& st = SonarHistoryState;
    st.bFlasherZoomOn = TRUE;
    st.u8FlasherZoomPos = 3;
    st.bFlasherCursorOn = TRUE;
    st.bShowCursorData = TRUE;
    st.eInterferenceRejection = 2;
    s_u16FlasherCursorPos = 600;
    Put(FCID_SSTS, 27);
    WINDOW_SPECIFICATION s = Spec(SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW, 799);
    T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
    CompareWithReference(frame, "flasher_full", "sonarview");
  }
  {
    // Half dial beside the 2-D: A-scope style, feet, 24-hour time, day-first date.
    Prepare(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY);
    SONAR_HISTORY_STATE& st = SonarHistoryState;
    st.bFlasherZoomOn = FALSE;
    st.bFlasherCursorOn = FALSE;
    st.bShowCursorData = FALSE;
    st.eInterferenceRejection = 0;
    st.u32FlasherLPW = 67;
    Put(FCID_SSTS, 1);
    Put(FCID_SUDP, U_FEET);
    Put(FCID_SUDS, 2);
    Put(FCID_SITF, 4);
    Put(FCID_SIDF, 1);
    Put(FCID_IBAT, 15);
    WINDOW_SPECIFICATION s = Spec(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW, 493);
    T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
    CompareWithReference(frame, "flasher_half", "sonarview");
  }
}

}  // namespace

namespace {

// Whatever lay between the ring and the dial's outer circle before (another view's labels,
// an earlier frame's cursor wedge) is gone once the dial is drawn.
TEST_F(FlasherDraw, NothingStaleStaysBetweenTheRingAndTheOuterCircle) {
  Prepare(SONAR_FLASHER_ICE_PRIORITY);
  SonarHistoryState.bFlasherZoomOn = FALSE;
  SonarHistoryState.bFlasherCursorOn = TRUE;
  s_u16FlasherCursorPos = 100;
  WINDOW_SPECIFICATION s = Spec(SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW, 799);
  T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
  s_u16FlasherCursorPos = 600;
  T_N_HISTORY_vDrawCircularFlasher(frame.p, &s);
  int nStale = 0, nOldWedge = 0;
  const double a = (100.5 / 1024.0) * 2 * M_PI;
  for (int y = 0; y < 480; ++y) {
    for (int x = 160; x < 640; ++x) {
      const double d = std::hypot(x - 400, y - 240);
      if (d < 243) nStale += frame.at(x, y) == FRAME;
    }
  }
  for (int r = 236; r <= 239; ++r)
    nOldWedge += frame.at(400 + static_cast<int>(r * std::sin(a)), 240 + static_cast<int>(r * std::cos(a))) == 0xA8EF;
  EXPECT_EQ(nStale, 0);
  EXPECT_EQ(nOldWedge, 0);
  SonarHistoryState.bFlasherCursorOn = FALSE;
}

}  // namespace
