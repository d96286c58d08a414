// Line drawing for the raster library: clipped horizontal and vertical spans written
// straight into the buffer, the symmetric double-step algorithm (two pixels per step from
// each end) for every other line, thick and dashed variants. Runs on the drawing thread.
#include "graphics/g_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Clamps the span lo..hi (lo <= hi) to min..max; false when they do not meet.
bool s_bClampSpan(PIXEL& lo, PIXEL& hi, PIXEL min, PIXEL max) {
  // The test for a gap has to come before the clamp: the span 20..30 against 0..10 would otherwise
  // leave as lo 20, hi 10, an inverted span that the horizontal callers would turn into a negative
  // pixel count.
  if (hi < min || lo > max) return false;
  lo = std::max(lo, min);
  hi = std::min(hi, max);
  return true;
}

typedef U16 V8 __attribute__((vector_size(16)));

void line_FastVertical(const BITMAP* pDest, COLOR color, PIXEL x, PIXEL y0, PIXEL y1) {
  if (x < pDest->s32ClipLeft || x > pDest->s32ClipRight) return;
  PIXEL lo = std::min(y0, y1), hi = std::max(y0, y1);
  if (!s_bClampSpan(lo, hi, pDest->s32ClipBottom, pDest->s32ClipTop)) return;
  // Higher y lies at the lower address, so starting at the top pixel and adding one buffer row per
  // step walks down the screen without computing an address again.
  COLOR* p = G_PIXEL_pAddress(pDest, x, hi);
  for (PIXEL y = hi; y >= lo; --y, p += pDest->__u32PixelWidthOfBuffer) *p = color;
}

void line_FastHorizontal(const BITMAP* pDest, COLOR color, PIXEL x0, PIXEL x1, PIXEL y) {
  if (y < pDest->s32ClipBottom || y > pDest->s32ClipTop) return;
  PIXEL lo = std::min(x0, x1), hi = std::max(x0, x1);
  if (!s_bClampSpan(lo, hi, pDest->s32ClipLeft, pDest->s32ClipRight)) return;
  G_PIXEL_vFillSpan(G_PIXEL_pAddress(pDest, lo, y), hi - lo + 1, color);
}

void line_FastVerticalAlpha(const BITMAP* pDest, COLOR color, PIXEL x, PIXEL y0, PIXEL y1,
                            U8 u8Alpha) {
  if (x < pDest->s32ClipLeft || x > pDest->s32ClipRight) return;
  PIXEL lo = std::min(y0, y1), hi = std::max(y0, y1);
  if (!s_bClampSpan(lo, hi, pDest->s32ClipBottom, pDest->s32ClipTop)) return;
  COLOR* p = G_PIXEL_pAddress(pDest, x, hi);
  for (PIXEL y = hi; y >= lo; --y, p += pDest->__u32PixelWidthOfBuffer)
    *p = G_PIXEL_colorBlend(color, *p, u8Alpha);
}

void line_FastHorizontalAlpha(const BITMAP* pDest, COLOR color, PIXEL x0, PIXEL x1, PIXEL y,
                              U8 u8Alpha) {
  if (y < pDest->s32ClipBottom || y > pDest->s32ClipTop) return;
  PIXEL lo = std::min(x0, x1), hi = std::max(x0, x1);
  if (!s_bClampSpan(lo, hi, pDest->s32ClipLeft, pDest->s32ClipRight)) return;
  COLOR* p = G_PIXEL_pAddress(pDest, lo, y);
  const S32 n = hi - lo + 1;
  // With alpha 0 the blend below would give the plain colour anyway (each channel times 256,
  // shifted by 8), so filling is the same result without reading the buffer.
  if (u8Alpha == 0) {
    G_PIXEL_vFillSpan(p, n, color);
    return;
  }
  // Source terms are constant over the span. Eight pixels at a time in 16-bit lanes (the
  // sums stay below 2^16: 63 * 256 + 63 * 255), then the rest singly; same arithmetic.
  const U16 a = u8Alpha, b = static_cast<U16>(256 - a);
  // Each channel of the colour is weighted once by 256 - a. For a = 64 a red of 31 gives 31 * 192
  // = 5952; over an existing red of 8 the sum is 5952 + 8 * 64 = 6464, and >> 8 leaves 25.
  const U16 sr = static_cast<U16>(((color >> 11) & 0x1F) * b);
  const U16 sg = static_cast<U16>(((color >> 5) & 0x3F) * b);
  const U16 sb = static_cast<U16>((color & 0x1F) * b);
  S32 i = 0;
  for (; i + 8 <= n; i += 8) {
    V8 d;
    // Copied through memcpy because p + i need only be aligned for one pixel, not for a 16-byte
    // vector.
    std::memcpy(&d, p + i, sizeof d);
    const V8 r = (((d >> 11) & 0x1F) * a + sr) >> 8;
    const V8 g = (((d >> 5) & 0x3F) * a + sg) >> 8;
    const V8 bl = ((d & 0x1F) * a + sb) >> 8;
    const V8 out = (r << 11) | (g << 5) | bl;
    std::memcpy(p + i, &out, sizeof out);
  }
  for (; i < n; ++i) {
    const U32 d = p[i];
    const U32 r = (sr + ((d >> 11) & 0x1F) * a) >> 8;
    const U32 g = (sg + ((d >> 5) & 0x3F) * a) >> 8;
    const U32 bl = (sb + (d & 0x1F) * a) >> 8;
    p[i] = static_cast<COLOR>(r << 11 | g << 5 | bl);
  }
}

// Symmetric double-step line (Wyvill): both ends advance toward the middle, choosing one
// of four two-pixel patterns per step from the decision variable D.
void line_Draw(const BITMAP* pDest, COLOR color, PIXEL a1, PIXEL b1, PIXEL a2, PIXEL b2) {
  S32 dx = std::abs(a2 - a1), dy = std::abs(b2 - b1);
  // Direction of y while x grows. It depends only on whether the two differences share a sign, so
  // neither the axis swap nor the exchange of ends below changes it.
  const S32 step = ((a2 - a1 < 0) == (b2 - b1 < 0)) ? 1 : -1;
  const bool bReverse = dy > dx;
  // From here x is the longer axis, so every column holds exactly one pixel; plot swaps the
  // coordinates back for steep lines.
  if (bReverse) {
    std::swap(a1, b1);
    std::swap(a2, b2);
    std::swap(dx, dy);
  }
  auto plot = [&](PIXEL u, PIXEL v) {
    if (bReverse)
      G_PIXEL_vPut(pDest, v, u, color);
    else
      G_PIXEL_vPut(pDest, u, v, color);
  };
  PIXEL x, y, x1, y1;
  // The near end must have the smaller x, since the loops only increment x and decrement x1.
  if (a1 > a2) {
    x = a2; y = b2; x1 = a1; y1 = b1;
  } else {
    x = a1; y = b1; x1 = a2; y1 = b2;
  }
  plot(x, y);
  // dx is the larger difference by now, so 0 means a single point, which is already drawn.
  if (dx == 0) return;
  plot(x1, y1);
  // With both ends drawn, dx - 1 pixels remain; a pass draws four, two from each end. For dx = 10
  // that is two passes and one pixel left over for the middle.
  const S32 nPasses = (dx - 1) / 4, nLeft = (dx - 1) % 4;
  // Its sign splits the slopes at 1/2: below that two steps in a row cannot occur, from there on
  // two flat pixels cannot, so each branch needs only three of the patterns.
  const S32 incr2 = 4 * dy - 2 * dx;

  // The three patterns shared by both slope ranges; each advances both ends by two.
  auto pattern1 = [&] {  // flat
    plot(x, y); plot(++x, y);
    plot(x1, y1); plot(--x1, y1);
  };
  auto pattern2 = [&] {  // flat, then a step
    plot(x, y); plot(++x, y += step);
    plot(x1, y1); plot(--x1, y1 -= step);
  };
  auto pattern3 = [&] {  // a step, then flat
    plot(x, y += step); plot(++x, y);
    plot(x1, y1 -= step); plot(--x1, y1);
  };
  auto pattern4 = [&] {  // two steps
    plot(x, y += step); plot(++x, y += step);
    plot(x1, y1 -= step); plot(--x1, y1 -= step);
  };

  if (incr2 < 0) {  // slope below 1/2
    const S32 c = 2 * dy, incr1 = 2 * c;
    S32 D = incr1 - dx;
    for (S32 i = 0; i < nPasses; ++i) {
      ++x;
      --x1;
      if (D < 0) {
        pattern1();
        D += incr1;
      } else {
        if (D < c) pattern2(); else pattern3();
        D += incr2;
      }
    }
    if (nLeft == 0) return;
    // The one to three pixels left follow the pattern D selects next: the near end takes the first
    // two, the far end the third.
    if (D < 0) {
      plot(++x, y);
      if (nLeft > 1) plot(++x, y);
      if (nLeft > 2) plot(--x1, y1);
    } else if (D < c) {
      plot(++x, y);
      if (nLeft > 1) plot(++x, y += step);
      if (nLeft > 2) plot(--x1, y1);
    } else {
      plot(++x, y += step);
      if (nLeft > 1) plot(++x, y);
      if (nLeft > 2) plot(--x1, y1 -= step);
    }
  } else {  // slope 1/2 or more
    // Here c and incr1 are zero or negative and incr2 is zero or positive, so the tests on D are
    // mirrored. A true diagonal has incr1 = 0 and keeps D above 0, stepping on every pixel.
    const S32 c = 2 * (dy - dx), incr1 = 2 * c;
    S32 D = incr1 + dx;
    for (S32 i = 0; i < nPasses; ++i) {
      ++x;
      --x1;
      if (D > 0) {
        pattern4();
        D += incr1;
      } else {
        if (D < c) pattern2(); else pattern3();
        D += incr2;
      }
    }
    if (nLeft == 0) return;
    if (D > 0) {
      plot(++x, y += step);
      if (nLeft > 1) plot(++x, y += step);
      if (nLeft > 2) plot(--x1, y1 -= step);
    } else if (D < c) {
      plot(++x, y);
      if (nLeft > 1) plot(++x, y += step);
      if (nLeft > 2) plot(--x1, y1);
    } else {
      plot(++x, y += step);
      if (nLeft > 1) plot(++x, y);
      if (nLeft > 2) {
        if (D > c) plot(--x1, y1 -= step); else plot(--x1, y1);
      }
    }
  }
}

void line_PutPatterned(const BITMAP* pDest, COLOR color, PIXEL x0, PIXEL y0, PIXEL x1,
                       PIXEL y1, PATTERN pattern) {
  const S32 nStepX = (x1 > x0) - (x1 < x0), nStepY = (y1 > y0) - (y1 < y0);
  const S32 nCount = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
  // The direct put takes rows counted from the top of the full screen, so logical y is flipped
  // here. The callers have already clamped the points to the full-screen clip rectangle.
  const PIXEL nRowBase = pDest->pixels_high_full_screen - 1;
  if (nCount == 1) {
    G_PIXEL_vPutDirect(pDest, x0, nRowBase - y0, color);
    return;
  }
  // The pattern is doubled into both halves of 32 bits, so the mask can run from bit 31 to bit 0
  // and start over: 0xF000 becomes 0xF000F000, four pixels drawn and twelve left out, twice.
  const U32 u32Pattern = pattern * 0x10001u;
  U32 u32Mask = 0x80000000u;
  for (S32 i = 0; i < nCount; ++i) {
    if (u32Pattern & u32Mask) G_PIXEL_vPutDirect(pDest, x0, nRowBase - y0, color);
    x0 += nStepX;
    y0 += nStepY;
    u32Mask = (u32Mask >> 1) != 0 ? u32Mask >> 1 : 0x80000000u;
  }
}

void line_PutPatternedHorizontal(const BITMAP* pDest, COLOR color, POINT* pStart, POINT* pEnd,
                                 PATTERN pattern) {
  const PIXEL y = pStart->y;
  if (y < pDest->s32ClipBottom_full_screen || y > pDest->s32ClipTop_full_screen) return;
  const PIXEL lo = pDest->s32ClipLeft_full_screen, hi = pDest->s32ClipRight_full_screen;
  // Must be taken before the clamp, which moves a span lying wholly to one side onto the edge,
  // where it would look like a one-pixel line.
  const bool bMeets = std::max(pStart->x, pEnd->x) >= lo && std::min(pStart->x, pEnd->x) <= hi;
  // Each end is clamped on its own, which keeps the direction from start to end. The dashes count
  // from the clamped start, so a cut-off beginning shifts the pattern. The points are rewritten
  // even when nothing is drawn, but not when y is outside.
  pStart->x = std::clamp(pStart->x, lo, hi);
  pEnd->x = std::clamp(pEnd->x, lo, hi);
  if (bMeets) line_PutPatterned(pDest, color, pStart->x, y, pEnd->x, y, pattern);
}

void line_PutPatternedVertical(const BITMAP* pDest, COLOR color, POINT* pStart, POINT* pEnd,
                               PATTERN pattern) {
  const PIXEL x = pStart->x;
  if (x < pDest->s32ClipLeft_full_screen || x > pDest->s32ClipRight_full_screen) return;
  const PIXEL lo = pDest->s32ClipBottom_full_screen, hi = pDest->s32ClipTop_full_screen;
  const bool bMeets = std::max(pStart->y, pEnd->y) >= lo && std::min(pStart->y, pEnd->y) <= hi;
  pStart->y = std::clamp(pStart->y, lo, hi);
  pEnd->y = std::clamp(pEnd->y, lo, hi);
  if (bMeets) line_PutPatterned(pDest, color, x, pStart->y, x, pEnd->y, pattern);
}

}  // namespace

void G_LINE_vDraw(BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd) {
  if (pStart->x == pEnd->x)
    line_FastVertical(pDest, color, pStart->x, pStart->y, pEnd->y);
  else if (pStart->y == pEnd->y)
    line_FastHorizontal(pDest, color, pStart->x, pEnd->x, pStart->y);
  else
    line_Draw(pDest, color, pStart->x, pStart->y, pEnd->x, pEnd->y);
}

void G_LINE_vDrawAlpha(BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       U8 u8Alpha) {
  if (pStart->x == pEnd->x)
    line_FastVerticalAlpha(pDest, color, pStart->x, pStart->y, pEnd->y, u8Alpha);
  else if (pStart->y == pEnd->y)
    line_FastHorizontalAlpha(pDest, color, pStart->x, pEnd->x, pStart->y, u8Alpha);
  else
    line_Draw(pDest, color, pStart->x, pStart->y, pEnd->x, pEnd->y);
}

void G_LINE_vDrawThick(BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       U8 thickness) {
  if (thickness == 0) return;
  G_LINE_vDraw(pDest, color, pStart, pEnd);
  if (thickness == 1) return;
  const double dx = static_cast<double>(pEnd->x) - pStart->x;
  const double dy = static_cast<double>(pEnd->y) - pStart->y;
  // A line of zero length stays the single pixel drawn above; going on would divide by zero.
  if (dx * dx + dy * dy == 0) return;
  const double len = std::sqrt(dx * dx + dy * dy);
  const bool bSteep = std::fabs(dy) > std::fabs(dx);
  // The copies are shifted along one axis, so the count is the thickness stretched by length over
  // the longer difference. At 45 degrees a thickness of 4 gives 4 * 1.414, cut to 5 copies.
  const S32 n = static_cast<S32>(thickness * len / (bSteep ? std::fabs(dy) : std::fabs(dx)));
  // An odd count lies evenly about the line, 5 giving -2..2; an even one has its extra copy on the
  // negative side, 4 giving -2..1.
  const S32 oLow = (n % 2 != 0) ? -(n - 1) / 2 : -n / 2;
  const S32 oHigh = (n % 2 != 0) ? (n - 1) / 2 : (n - 2) / 2;
  for (S32 o = oLow; o <= oHigh; ++o) {
    if (o == 0) continue;
    POINT a = *pStart, b = *pEnd;
    // Shifting across the longer axis makes neighbouring copies touch in every row or column, so
    // the band has no holes.
    if (bSteep) {
      a.x += o;
      b.x += o;
    } else {
      a.y += o;
      b.y += o;
    }
    G_LINE_vDraw(pDest, color, &a, &b);
  }
}

void G_LINE_vDrawPatterned(BITMAP* pDest, COLOR color, POINT* pStart, POINT* pEnd,
                           PATTERN pattern) {
  // A single point counts as vertical, so only its y is clamped; its x must already lie inside the
  // clip columns for it to be drawn.
  if (pStart->x == pEnd->x)
    line_PutPatternedVertical(pDest, color, pStart, pEnd, pattern);
  else if (pStart->y == pEnd->y)
    line_PutPatternedHorizontal(pDest, color, pStart, pEnd, pattern);
}
