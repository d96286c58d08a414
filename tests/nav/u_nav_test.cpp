// Integer trigonometry, projections to pixels, clipping and the scale lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <random>

#include "nav/u_nav.h"

namespace {

// A highway view of the projection tests: the eye, the scale and the heading's turn (radians),
// the pane's centre and the projection through them.
struct HighwayView {
  HighwayView(S32 eye, S32 pixelsPerMMM, double a)
      : e(eye), n(pixelsPerMMM), rot{static_cast<S32>(std::sin(a) * 1024), static_cast<S32>(std::cos(a) * 1024)} {}
  POINT project(POINT p) const {
    U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &rot, &centre, n, e);
    return p;
  }
  S32 e, n;
  GP_ROTCONTEXT rot;
  POINT centre{400, 240};
};

}  // namespace

TEST(UNavTrig, SineCosineAndLog2) {
  struct Case {
    S32 angle, sin, cos;
  } cases[] = {
      {0, 0, 65536},        {30, 32768, 56756},    {-30, -32768, 56756}, {390, 32768, 56756},
      {750, 32768, 56756},  {90, 65536, 0},        {180, 0, -65536},     {270, -65536, 0},
      {-90, -65536, 0},     {359, -1144, 65526},   {1000, -64540, 11380},  // 1000 = 280
  };
  for (const auto &c : cases) {
    EXPECT_EQ(U_NAV_nIntSin(c.angle), c.sin) << c.angle;
    EXPECT_EQ(U_NAV_nIntCos(c.angle), c.cos) << c.angle;
  }
  // Extreme angles reduce without overflow.
  EXPECT_EQ(U_NAV_nIntSin(INT_MIN), -U_NAV_nIntSin(static_cast<S32>(2147483648LL % 360)));
  EXPECT_EQ(U_NAV_nIntCos(INT_MAX), U_NAV_nIntSin(static_cast<S32>((2147483647LL + 90) % 360)));

  struct LogCase {
    S32 in, out;
  } logs[] = {{0, 0}, {1, 0}, {-1, 0}, {2, 1}, {65535, 15}, {-65536, 16}, {INT_MAX, 30}, {INT_MIN, 31}};
  for (const auto &c : logs) EXPECT_EQ(U_NAV_nIntLog2(c.in), c.out) << c.in;
}

TEST(UNavProjection, RotateAndScaleToPixels) {
  const GP_ROTCONTEXT quarter{1024, 0};  // 90 degrees
  POINT out{};
  POINT in{100, 0};
  U_NAV_vRotatePoint(&quarter, &in, &out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 100);

  const POINT centre{400, 240};
  struct Case {
    POINT mm;
    S32 scale;
    POINT px;
  } cases[] = {
      {{100, -50}, 1 << 20, {500, 190}},      // one pixel per metre (large-scale path)
      {{3200, -3200}, 0x8000, {500, 140}},    // 1/32 pixel per metre: +100.5 -> 100, -99.5 -> -100
      {{0, 0}, 0x8000, {400, 240}},
  };
  for (const auto &c : cases) {
    POINT p = c.mm;
    U_NAV_vConvertMMToPixelNoRotation(&p, &centre, c.scale);
    EXPECT_EQ(p.x, c.px.x) << c.mm.x;
    EXPECT_EQ(p.y, c.px.y) << c.mm.x;
  }
  POINT p{3200, 0};
  U_NAV_vConvertMMToPixel(&p, &quarter, &centre, 0x8000);
  EXPECT_EQ(p.x, 400);
  EXPECT_EQ(p.y, 340);
  // Far off the pane: saturated, never wrapped back onto it.
  p = {INT_MAX, INT_MIN};
  U_NAV_vConvertMMToPixel(&p, nullptr, &centre, 0x7FFFFFFF);
  EXPECT_GT(p.x, 800);
  EXPECT_LT(p.y, 0);

  // Many points at once: each as it would be alone, with and without a turn, on both scale paths.
  const GP_ROTCONTEXT turned{724, 724};  // 45 degrees
  const POINT many[] = {{100, -50}, {3200, -3200}, {0, 0}, {-7, 13}, {INT_MAX, INT_MIN}, {-123456, 654321}};
  for (const GP_ROTCONTEXT *pRot : {static_cast<const GP_ROTCONTEXT *>(nullptr), &quarter, &turned}) {
    for (const S32 scale : {0x8000, 1 << 20, 0x7FFFFFFF}) {
      POINT batch[std::size(many)];
      std::copy(std::begin(many), std::end(many), batch);
      U_NAV_vConvertMMToPixels(batch, std::size(batch), pRot, &centre, scale);
      for (size_t i = 0; i < std::size(many); ++i) {
        POINT one = many[i];
        U_NAV_vConvertMMToPixel(&one, pRot, &centre, scale);
        EXPECT_TRUE(batch[i].x == one.x && batch[i].y == one.y) << i << " scale " << scale;
      }
    }
  }

  // The turns whose sine or cosine alone is that of north up (a half turn, a hundredth of a
  // degree either way) and north up itself, against the turn's formula.
  for (const GP_ROTCONTEXT rot : {GP_ROTCONTEXT{0, 1024}, GP_ROTCONTEXT{0, -1024}, GP_ROTCONTEXT{1, 1024},
                                  GP_ROTCONTEXT{-1, 1024}}) {
    for (const S32 scale : {0x8000, 1 << 20}) {
      for (const POINT mm : {POINT{100, -50}, POINT{-7, 13}, POINT{-123456, 654321}}) {
        const S64 k = scale > 0x10000 ? 16 : 1, nScale = scale > 0x10000 ? scale >> 4 : scale;
        const S64 x = mm.x * k, y = mm.y * k;
        const S64 tx = (x * rot.IntCosAngle - y * rot.IntSinAngle + 512) >> 10;
        const S64 ty = (y * rot.IntCosAngle + x * rot.IntSinAngle + 512) >> 10;
        POINT p = mm;
        U_NAV_vConvertMMToPixel(&p, &rot, &centre, scale);
        EXPECT_EQ(p.x, centre.x + ((tx * nScale + 0x80000) >> 20)) << rot.IntSinAngle << " " << rot.IntCosAngle;
        EXPECT_EQ(p.y, centre.y + ((ty * nScale + 0x80000) >> 20)) << rot.IntSinAngle << " " << rot.IntCosAngle;
      }
    }
  }
}

TEST(UNavProjection, HighwayPerspective) {
  const POINT centre{400, 100};
  const S32 e = 1000, a = 300, scale = 1 << 16;  // 1/16 pixel per metre
  POINT boat{0, 0};
  U_NAV_vConvertMMToHighwayViewPixel(&boat, a, nullptr, &centre, scale, e);
  EXPECT_EQ(boat.x, 400);
  EXPECT_EQ(boat.y, 100 + (((a - e / 2) * scale + 0x80000) >> 20));

  POINT eye{123, -e};
  U_NAV_vConvertMMToHighwayViewPixel(&eye, a, nullptr, &centre, scale, e);
  EXPECT_EQ(eye.x, 0);
  EXPECT_EQ(eye.y, 0);

  // A point E ahead sits at half its offset: X = (E x +- D/2) / D with D = 2E.
  POINT ahead{1600, e};
  U_NAV_vConvertMMToHighwayViewPixel(&ahead, a, nullptr, &centre, scale, e);
  EXPECT_EQ(ahead.x, 400 + 50);  // 800 m -> 50 pixels
  POINT left{-1600, e};
  U_NAV_vConvertMMToHighwayViewPixel(&left, a, nullptr, &centre, scale, e);
  EXPECT_EQ(left.x, 400 - 50);
}

TEST(UNavClip, SegmentIntersection) {
  S32 cross = 0;
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {10, 0}, {5, -1}, {5, 1}, &cross), 32768);
  EXPECT_EQ(cross, 20);
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {10, 0}, {5, 1}, {5, -1}, &cross), 32768);
  EXPECT_EQ(cross, -20);
  // The edge is a line: the crossing may lie beyond the segment.
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {10, 0}, {20, -1}, {20, 1}, nullptr), 131072);
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {10, 0}, {0, 5}, {10, 5}, &cross), 0x7FFFFFFF);
  EXPECT_EQ(cross, 0);
  // Full-range coordinates stay exact.
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({-2000000000, 0}, {2000000000, 0}, {0, -5}, {0, 5}, nullptr),
            32768);
  // A numerator of 61 bits over an almost-parallel edge (cross product -1) saturates.
  const S32 g = 1 << 29;
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({g, -g}, {g + 1, -g + 1}, {-g, g},
                                             {g, (1 << 30) + g - 1}, &cross),
            0x7FFFFFFF);
  EXPECT_EQ(cross, -1);
  // 47 bits and more: both terms lose low bits, the fraction stays right.
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {1 << 20, 0}, {1 << 28, -(1 << 28)},
                                             {1 << 28, 1 << 28}, nullptr),
            1 << 24);  // crossed at 256 segment lengths
}

TEST(UNavClip, HighwayView) {
  const S32 e = 1000;
  struct Case {
    POINT p0, p1;
    BOOLEAN visible;
  } cases[] = {
      {{-100, -2000}, {100, -2000}, FALSE},  // wholly behind the eye
      {{-10, -700}, {10, -700}, FALSE},      // between the eye and the near edge, parallel to it
      {{0, 5000}, {100, 6000}, FALSE},       // beyond the far corner
      {{-10, 0}, {10, 0}, TRUE},             // inside
  };
  for (const auto &c : cases) {
    POINT p0 = c.p0, p1 = c.p1;
    EXPECT_EQ(U_NAV_bClipLineToHighwayView(&p0, &p1, nullptr, e), c.visible) << c.p0.y;
    EXPECT_EQ(p0.x, c.p0.x);  // unchanged when rejected or wholly inside
    EXPECT_EQ(p1.x, c.p1.x);
  }
  // Crossing the near edge: starts on it.
  POINT p0{0, -900}, p1{0, 1000};
  EXPECT_TRUE(U_NAV_bClipLineToHighwayView(&p0, &p1, nullptr, e));
  EXPECT_GE(p0.y, -500);
  EXPECT_LE(p0.y, -495);
  EXPECT_EQ(p1.y, 1000);
  // Leaving through the right side (x = (y + E) / 2 there).
  p0 = {0, 0};
  p1 = {10000, 0};
  EXPECT_TRUE(U_NAV_bClipLineToHighwayView(&p0, &p1, nullptr, e));
  EXPECT_EQ(p0.x, 0);
  EXPECT_GE(p1.x, 499);
  EXPECT_LE(p1.x, 500);
  // The rotation applies to the test, the cut to the input coordinates: rotated by 90
  // degrees, a segment along +x runs straight ahead, out through the apex at 4E.
  const GP_ROTCONTEXT quarter{1024, 0};
  p0 = {0, 0};
  p1 = {10000, 0};
  EXPECT_TRUE(U_NAV_bClipLineToHighwayView(&p0, &p1, &quarter, e));
  EXPECT_GE(p1.x, 3990);
  EXPECT_LE(p1.x, 4000);
  EXPECT_EQ(p1.y, 0);
}

TEST(UNavProjection, TheHighwayWindowHoldsExactlyTheOffsetsProjectingWithinItsReach) {
  std::mt19937 rng(20);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int nIn = 0, nOut = 0;
  for (int view = 0; view < 600; ++view) {
    // 20 m to 2,000 km to the eye; in half the views an eye of a few metres, where the
    // divisions' roundings meet the window's edges often.
    const bool bSmall = view >= 300;
    const S32 e = static_cast<S32>(bSmall ? 2 + u(rng) * 40 : std::exp(std::log(20.0) + u(rng) * std::log(1e5)));
    // Both sides of the scale where the projection scales the offset up before its turn.
    const double k = bSmall ? std::exp(std::log(0.06) + u(rng) * std::log(70.0))
                            : std::exp(std::log(1e-5) + u(rng) * std::log(4e5));
    const S32 n = view % 3 == 0 ? 0x40000 + (view % 2) : static_cast<S32>(k * 1048576.0);
    const double a = (u(rng) * 2 - 1) * M_PI;
    const HighwayView hv{e, n, a};
    const GP_ROTCONTEXT &rot = hv.rot;
    const POINT &centre = hv.centre;
    auto project = [&hv](POINT p) { return hv.project(p); };
    for (int from = 0; from < 20; ++from) {
      const POINT last{static_cast<S32>((u(rng) * 2 - 1) * 4 * e), static_cast<S32>((u(rng) * 2 - 1) * 4 * e)};
      const POINT pLast = project(last);
      const S32 nReach = from % 4;
      U_NAV_HIGHWAY_WINDOW window;
      U_NAV_vHighwayWindow(&window, pLast, nReach, &centre, n, e);
      ASSERT_TRUE(window.bValid);
      // Offsets from the last one out to about ten times the reach's distance, on both sides
      // of its edge, and some anywhere in front of the eye or behind it.
      const double nScale = bSmall ? 1.0 : std::max(1.0, 4.0 * e / std::max(1, std::abs(pLast.y - centre.y) + 1));
      for (int i = 0; i < 200; ++i) {
        const double r = i < 150 ? nScale * u(rng) * u(rng) * 10 : 8.0 * e * u(rng);
        const double t = u(rng) * 2 * M_PI;
        const POINT p{last.x + static_cast<S32>(std::lround(r * std::cos(t))),
                      last.y + static_cast<S32>(std::lround(r * std::sin(t)))};
        POINT turned = p;
        U_NAV_vRotatePoint(&rot, &p, &turned);
        const POINT q = project(p);
        const bool bBeforeEye = S64{turned.y} * (n > 0x40000 ? 16 : 1) > -S64{e} * (n > 0x40000 ? 16 : 1) + 16;
        const bool bWithin =
            std::abs(S64{q.x} - pLast.x) <= nReach && std::abs(S64{q.y} - pLast.y) <= nReach;  // q may be saturated
        const bool bWindow = U_NAV_bInHighwayWindow(&window, &p, &rot) != FALSE;
        if (bBeforeEye) {
          ASSERT_EQ(bWindow, bWithin) << "e " << e << " n " << n << " angle " << a << " from " << last.x << ","
                                      << last.y << " to " << p.x << "," << p.y << " reach " << nReach;
        } else {
          ASSERT_FALSE(bWindow && !bWithin);
        }
        (bWithin ? nIn : nOut)++;
      }
    }
  }
  // Both sides were met often.
  EXPECT_GT(nIn, 50000);
  EXPECT_GT(nOut, 200000);
  // Not valid where the pixel or the eye gives nothing to test.
  U_NAV_HIGHWAY_WINDOW window;
  const POINT centre{400, 240};
  U_NAV_vHighwayWindow(&window, POINT{0, 0}, 3, &centre, 1 << 14, 0);
  EXPECT_FALSE(window.bValid);
  U_NAV_vHighwayWindow(&window, POINT{INT32_MAX, 0}, 3, &centre, 1 << 14, 1000);
  EXPECT_FALSE(window.bValid);
  U_NAV_vHighwayWindow(&window, POINT{400, 240}, 3, &centre, 1 << 20, INT32_MAX);  // an eye beyond any chart
  EXPECT_FALSE(window.bValid);
  const POINT behind{0, -1000};
  U_NAV_vHighwayWindow(&window, POINT{400, 240}, 3, &centre, 1 << 14, 1000);
  EXPECT_FALSE(U_NAV_bInHighwayWindow(&window, &behind, nullptr));
}

TEST(UNavClip, Box) {
  struct Case {
    POINT p0, p1, out0, out1;
  } cases[] = {
      {{10, 10}, {20, 20}, {10, 10}, {20, 20}},
      {{-50, 50}, {150, 50}, {0, 50}, {99, 50}},
      {{150, 50}, {-50, 50}, {99, 50}, {0, 50}},
      {{-50, 200}, {150, 200}, {0, 100}, {99, 100}},  // misses: ends on the border
      {{50, -100}, {50, 300}, {50, 0}, {50, 99}},
  };
  for (const auto &c : cases) {
    POINT p0 = c.p0, p1 = c.p1;
    U_NAV_vClipLineToBox(&p0, &p1, 0, 100);
    EXPECT_EQ(p0.x, c.out0.x) << c.p0.x << "," << c.p0.y;
    EXPECT_EQ(p0.y, c.out0.y) << c.p0.x << "," << c.p0.y;
    EXPECT_NEAR(p1.x, c.out1.x, 1) << c.p0.x << "," << c.p0.y;
    EXPECT_NEAR(p1.y, c.out1.y, 1) << c.p0.x << "," << c.p0.y;
  }
  // A full-range diagonal: 2.30 fractions of a 2^32 span are good to a few units.
  POINT p0{INT_MIN, INT_MIN}, p1{INT_MAX, INT_MAX};
  U_NAV_vClipLineToBox(&p0, &p1, 0, 100);
  EXPECT_LE(p0.x, 5);
  EXPECT_EQ(p0.x, p0.y);
  EXPECT_GE(p1.x, 95);
  EXPECT_EQ(p1.x, p1.y);
}

TEST(UNavDistance, ThresholdTestAndScale) {
  struct Case {
    POINT pt;
    S32 threshold;
    BOOLEAN result;
  } cases[] = {
      {{3, 4}, 5, TRUE},           {{3, 4}, 4, FALSE},          {{30000, 40000}, 50000, TRUE},
      {{30000, 40000}, 49999, FALSE}, {{-3, -4}, 5, TRUE},     {{0, 6}, 5, FALSE},
      {{INT_MIN, 0}, INT_MAX, FALSE}, {{1, 1}, -1, FALSE},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(U_NAV_bDistanceLessThanOrEqual(c.pt, c.threshold), c.result)
        << c.pt.x << "," << c.pt.y << " " << c.threshold;
  }
  struct Scale {
    S32 y;
    U16 f;
  } scales[] = {{0, 1019}, {15433198, 5820}, {-15433198, 5820}, {20000000, 7129},
                {INT_MIN, 7129}, {50 * 65536, 1160}, {100 * 65536 + 32767, 1619}};
  for (const auto &c : scales) EXPECT_EQ(U_NAV_u16ScalingMMPerKm(c.y), c.f) << c.y;
}
