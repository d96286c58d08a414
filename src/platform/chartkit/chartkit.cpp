// The chart kit's graphics layer on the host: contexts over RGB565 buffers, clipped pen and
// brush lines with 8 x 8 patterns, registered palette bitmaps and the rotation context.
// Solid one-pixel lines go through the raster library's line so both agree pixel for pixel;
// patterned and brush lines walk the line in order from the pen so the pattern phase can
// run on across a polyline.
#include "platform/chartkit/chartkit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>

#include "graphics/g_bitmap.h"
#include "graphics/g_line.h"

namespace {

std::atomic<const std::uint16_t*> s_pPalette{nullptr};

struct Pattern {
  bool bSet = false;
  std::uint64_t u64Bits = 0;  // bit 63 is phase 0
};

struct PaletteBitmap {
  bool bSet = false;
  std::int32_t nWidth = 0;
  std::int32_t nHeight = 0;
  std::uint8_t au8Pixels[GR_MAX_BITMAP_SIDE * GR_MAX_BITMAP_SIDE] = {};
};

// Registrations are rare (start-up) and reads are short; one lock keeps a reader from
// seeing a half-written entry.
std::mutex s_mutex;
Pattern s_aPatterns[GR_MAX_PATTERNS];
PaletteBitmap s_aBitmaps[GR_MAX_BITMAPS];

// How far beyond the clip area a line end may lie before it is clipped analytically. Ends
// within it are rasterised as given, so lines agree with the raster library's exactly;
// the walk over the invisible part stays short.
constexpr std::int64_t kNearMargin = 1024;

std::uint16_t s_ResolveColor(std::int32_t nColor) {
  if (nColor < 0) return static_cast<std::uint16_t>(static_cast<std::uint32_t>(nColor) & 0xFFFF);
  const std::uint16_t* p = s_pPalette.load(std::memory_order_acquire);
  return p ? p[nColor] : 0;
}

inline void s_Put(const GR_CONTEXT* pGC, std::int32_t x, std::int32_t y, std::uint16_t c) {
  if (x < pGC->nClipLeft || x > pGC->nClipRight || y < pGC->nClipBottom || y > pGC->nClipTop)
    return;
  pGC->pBuffer[static_cast<ptrdiff_t>(pGC->nHeight - 1 - y) * pGC->nWidth + x] = c;
}

// Brush square of side n: offsets lo .. hi on both axes around (x, y), lo = -(n-1)/2, hi = n/2.
struct Brush {
  std::int32_t lo, hi;
};

Brush s_Brush(const GR_CONTEXT* pGC) {
  const std::int32_t n = pGC->nTool == BRUSH ? pGC->nPixelSize : 1;
  return Brush{-(n - 1) / 2, n / 2};
}

void s_Stamp(const GR_CONTEXT* pGC, Brush br, std::int32_t x, std::int32_t y, std::uint16_t c) {
  if (x + br.lo >= pGC->nClipLeft && x + br.hi <= pGC->nClipRight &&
      y + br.lo >= pGC->nClipBottom && y + br.hi <= pGC->nClipTop) {
    // Wholly inside: no clip test per pixel.
    for (std::int32_t dy = br.lo; dy <= br.hi; ++dy) {
      std::uint16_t* row = pGC->pBuffer + static_cast<ptrdiff_t>(pGC->nHeight - 1 - (y + dy)) * pGC->nWidth;
      std::fill(row + x + br.lo, row + x + br.hi + 1, c);
    }
    return;
  }
  for (std::int32_t dy = br.lo; dy <= br.hi; ++dy)
    for (std::int32_t dx = br.lo; dx <= br.hi; ++dx) s_Put(pGC, x + dx, y + dy, c);
}

// The pixels (xa .. xb, y) and (x, ya .. yb) within the clip area.
void s_RowSpan(const GR_CONTEXT* pGC, std::int32_t y, std::int32_t xa, std::int32_t xb, std::uint16_t c) {
  if (y < pGC->nClipBottom || y > pGC->nClipTop) return;
  xa = std::max(xa, pGC->nClipLeft);
  xb = std::min(xb, pGC->nClipRight);
  if (xa > xb) return;
  std::uint16_t* row = pGC->pBuffer + static_cast<ptrdiff_t>(pGC->nHeight - 1 - y) * pGC->nWidth;
  std::fill(row + xa, row + xb + 1, c);
}
void s_ColumnSpan(const GR_CONTEXT* pGC, std::int32_t x, std::int32_t ya, std::int32_t yb, std::uint16_t c) {
  if (x < pGC->nClipLeft || x > pGC->nClipRight) return;
  ya = std::max(ya, pGC->nClipBottom);
  yb = std::min(yb, pGC->nClipTop);
  if (ya > yb) return;
  std::uint16_t* p = pGC->pBuffer + static_cast<ptrdiff_t>(pGC->nHeight - 1 - ya) * pGC->nWidth + x;
  for (std::int32_t y = ya; y <= yb; ++y, p -= pGC->nWidth) *p = c;
}

// Liang-Barsky clip of (x0,y0)-(x1,y1) to the box; false when nothing is left. The
// results are rounded to whole pixels.
bool s_bClipToBox(std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1, std::int64_t l, std::int64_t b, std::int64_t r, std::int64_t t) {
  const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(x0 - l), static_cast<double>(r - x0),
                       static_cast<double>(y0 - b), static_cast<double>(t - y0)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0.0) {
      if (u > t1) return false;
      t0 = std::max(t0, u);
    } else {
      if (u < t0) return false;
      t1 = std::min(t1, u);
    }
  }
  const std::int64_t ox = x0, oy = y0;
  if (t1 < 1.0) {
    x1 = ox + std::llround(t1 * dx);
    y1 = oy + std::llround(t1 * dy);
  }
  if (t0 > 0.0) {
    x0 = ox + std::llround(t0 * dx);
    y0 = oy + std::llround(t0 * dy);
  }
  return true;
}

bool s_bPatternBit(std::uint64_t u64Bits, std::uint32_t u32Phase) { return (u64Bits >> (63 - (u32Phase & 63))) & 1; }

// The walk below (Bresenham over every octant) takes max(|dx|, |dy|) steps and moves along
// the major axis on every step; after k steps the minor axis has moved
// floor((2 k minor + major) / (2 major)) pixels and the error term is fixed by both. So the
// walk can start at any step with the state it would have reached.
struct WalkState {
  std::int64_t x, y, err;
};

WalkState s_WalkAt(std::int64_t x0, std::int64_t y0, std::int64_t dx, std::int64_t ady, std::int64_t sx, std::int64_t sy, std::int64_t k) {
  if (dx >= ady) {
    const std::int64_t m = dx == 0 ? 0 : (2 * k * ady + dx) / (2 * dx);
    return WalkState{x0 + sx * k, y0 + sy * m, dx - ady - k * ady + m * dx};
  }
  const std::int64_t n = (2 * k * dx + ady) / (2 * ady);
  return WalkState{x0 + sx * n, y0 + sy * k, dx - ady + k * dx - n * ady};
}

// Walks the line from (x0, y0) to (x1, y1) in order (Bresenham), stamping each pixel the
// pattern lets through. Only the steps whose stamp can reach the clip area are walked: each
// axis moves monotonically with the step, so they form one range, found by bisection; the
// pattern phase counts every step from the start all the same.
void s_Walk(const GR_CONTEXT* pGC, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint16_t c, bool bPattern,
            std::uint64_t u64Bits, std::uint32_t u32Phase) {
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x1) - x0), ady = std::llabs(static_cast<std::int64_t>(y1) - y0);
  const std::int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const std::int64_t nSteps = std::max(dx, ady);
  const Brush br = s_Brush(pGC);
  auto at = [&](std::int64_t k) { return s_WalkAt(x0, y0, dx, ady, sx, sy, k); };
  // The stamp at step k lies wholly before the clip area (on the side the walk comes from)
  // or wholly after it, on either axis.
  auto before = [&](std::int64_t k) {
    const WalkState w = at(k);
    return (sx > 0 ? w.x + br.hi < pGC->nClipLeft : w.x + br.lo > pGC->nClipRight) ||
           (sy > 0 ? w.y + br.hi < pGC->nClipBottom : w.y + br.lo > pGC->nClipTop);
  };
  auto after = [&](std::int64_t k) {
    const WalkState w = at(k);
    return (sx > 0 ? w.x + br.lo > pGC->nClipRight : w.x + br.hi < pGC->nClipLeft) ||
           (sy > 0 ? w.y + br.lo > pGC->nClipTop : w.y + br.hi < pGC->nClipBottom);
  };
  // "before" holds on a leading run of steps and "after" on a trailing one (each axis is
  // monotonic in k), so both ends of the visible range are partition points.
  // (A search over step numbers: std::ranges::partition_point over an iota view does not
  // build with clang and libstdc++ 12, the fuzzing tree's toolchain.)
  auto partitionPoint = [](std::int64_t lo, std::int64_t hi, auto pred) {
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (pred(mid)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
  const std::int64_t kFirst = partitionPoint(0, nSteps + 1, before);
  const std::int64_t kEnd = partitionPoint(kFirst, nSteps + 1, [&](std::int64_t k) { return !after(k); });
  if (kFirst >= kEnd) return;

  const WalkState w0 = at(kFirst);
  std::int64_t x = w0.x, y = w0.y, err = w0.err;
  const std::int64_t dy = -ady;
  if (!bPattern && br.hi > br.lo) {
    // Every step stamps the same colour, so only what a square adds to the one before is
    // written: the column it moved into and, when it moved on the other axis too, the row.
    s_Stamp(pGC, br, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), c);
    for (std::int64_t k = kFirst + 1; k < kEnd; ++k) {
      const std::int64_t e2 = 2 * err;
      const bool bX = e2 >= dy, bY = e2 <= dx;
      if (bX) {
        err += dy;
        x += sx;
      }
      if (bY) {
        err += dx;
        y += sy;
      }
      const auto x32 = static_cast<std::int32_t>(x), y32 = static_cast<std::int32_t>(y);
      if (bX) s_ColumnSpan(pGC, x32 + (sx > 0 ? br.hi : br.lo), y32 + br.lo, y32 + br.hi, c);
      if (bY) s_RowSpan(pGC, y32 + (sy > 0 ? br.hi : br.lo), x32 + br.lo, x32 + br.hi, c);
    }
    return;
  }
  for (std::int64_t k = kFirst;;) {
    if (!bPattern || s_bPatternBit(u64Bits, u32Phase + static_cast<std::uint32_t>(k)))
      s_Stamp(pGC, br, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), c);
    if (++k >= kEnd) break;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace

GR_RESULT gr_SetColorPalette(const std::uint16_t* pPalette) {
  s_pPalette.store(pPalette, std::memory_order_release);
  return GR_SUCCESS;
}

GR_RESULT gr_InitPattern(std::int32_t nType, const std::uint8_t au8Rows[8]) {
  if (nType < 0 || nType >= GR_MAX_PATTERNS || !au8Rows) return GR_ERR_PARAM;
  std::uint64_t bits = 0;
  for (int r = 0; r < 8; ++r) bits = bits << 8 | au8Rows[r];
  std::lock_guard<std::mutex> lock(s_mutex);
  s_aPatterns[nType].u64Bits = bits;
  s_aPatterns[nType].bSet = true;
  return GR_SUCCESS;
}

GR_RESULT gr_InitBitmap(std::int32_t nNumber, std::int32_t nWidth, std::int32_t nHeight, const std::uint8_t* pu8Indices) {
  if (nNumber < 0 || nNumber >= GR_MAX_BITMAPS || !pu8Indices || nWidth < 1 ||
      nHeight < 1 || nWidth > GR_MAX_BITMAP_SIDE || nHeight > GR_MAX_BITMAP_SIDE)
    return GR_ERR_PARAM;
  std::lock_guard<std::mutex> lock(s_mutex);
  PaletteBitmap& bm = s_aBitmaps[nNumber];
  bm.nWidth = nWidth;
  bm.nHeight = nHeight;
  std::copy(pu8Indices, pu8Indices + nWidth * nHeight, bm.au8Pixels);
  bm.bSet = true;
  return GR_SUCCESS;
}

void gr_ClearRegistrations(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  for (auto& p : s_aPatterns) p = Pattern{};
  for (auto& b : s_aBitmaps) b.bSet = false;
}

GR_RESULT gr_InitGC(GR_CONTEXT* pGC, std::int32_t nWidth, std::int32_t nHeight, std::uint16_t* pu16Buffer) {
  if (!pGC || !pu16Buffer || nWidth < 1 || nHeight < 1) return GR_ERR_PARAM;
  *pGC = GR_CONTEXT{};
  pGC->pBuffer = pu16Buffer;
  pGC->nWidth = nWidth;
  pGC->nHeight = nHeight;
  pGC->nClipLeft = 0;
  pGC->nClipBottom = 0;
  pGC->nClipRight = nWidth - 1;
  pGC->nClipTop = nHeight - 1;
  pGC->nTool = STD_PEN;
  pGC->nPixelSize = 1;
  pGC->nBitmapZoomX = 1;
  pGC->nBitmapZoomY = 1;
  pGC->nTranspIndex = 15;
  return GR_SUCCESS;
}

GR_RESULT gr_SetClipArea(GR_CONTEXT* pGC, std::int32_t nLeft, std::int32_t nBottom, std::int32_t nWidth, std::int32_t nHeight) {
  if (nWidth < 1 || nHeight < 1) return GR_ERR_PARAM;
  const std::int64_t l = std::max<std::int64_t>(nLeft, 0), b = std::max<std::int64_t>(nBottom, 0);
  const std::int64_t r = std::min<std::int64_t>(static_cast<std::int64_t>(nLeft) + nWidth - 1, pGC->nWidth - 1);
  const std::int64_t t = std::min<std::int64_t>(static_cast<std::int64_t>(nBottom) + nHeight - 1, pGC->nHeight - 1);
  if (l > r || b > t) return GR_ERR_PARAM;
  pGC->nClipLeft = static_cast<std::int32_t>(l);
  pGC->nClipBottom = static_cast<std::int32_t>(b);
  pGC->nClipRight = static_cast<std::int32_t>(r);
  pGC->nClipTop = static_cast<std::int32_t>(t);
  return GR_SUCCESS;
}

GR_RESULT gr_GetClipArea(const GR_CONTEXT* pGC, std::int32_t* pnLeft, std::int32_t* pnBottom, std::int32_t* pnRight, std::int32_t* pnTop) {
  if (!pGC || !pnLeft || !pnBottom || !pnRight || !pnTop) return GR_ERR_PARAM;
  *pnLeft = pGC->nClipLeft;
  *pnBottom = pGC->nClipBottom;
  *pnRight = pGC->nClipRight;
  *pnTop = pGC->nClipTop;
  return GR_SUCCESS;
}

GR_RESULT gr_SetColor(GR_CONTEXT* pGC, std::int32_t nColor) {
  if (nColor >= GR_PALETTE_SIZE) return GR_ERR_PARAM;
  pGC->nColor = nColor;
  return GR_SUCCESS;
}

GR_RESULT gr_SetDrawingTool(GR_CONTEXT* pGC, std::int32_t nTool) {
  if (nTool != STD_PEN && nTool != BRUSH) return GR_ERR_PARAM;
  pGC->nTool = nTool;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPixelSize(GR_CONTEXT* pGC, std::int32_t nSize) {
  if (nSize < 1 || nSize > 3) return GR_ERR_PARAM;
  pGC->nPixelSize = nSize;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPatternStatus(GR_CONTEXT* pGC, std::int32_t nOn) {
  if (nOn != 0 && nOn != 1) return GR_ERR_PARAM;
  pGC->bPattern = nOn ? 1 : 0;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPatternType(GR_CONTEXT* pGC, std::int32_t nType) {
  if (nType < 0 || nType >= GR_MAX_PATTERNS) return GR_ERR_PARAM;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_aPatterns[nType].bSet) return GR_ERR_NOT_REGISTERED;
  }
  pGC->nPatternType = nType;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPatternIndex(GR_CONTEXT* pGC, std::int32_t nIndex) {
  if (nIndex < 0 || nIndex > 63) return GR_ERR_PARAM;
  pGC->nPatternIndex = nIndex;
  pGC->u32Phase = static_cast<std::uint32_t>(nIndex);
  return GR_SUCCESS;
}

GR_RESULT gr_ResetPattern(GR_CONTEXT* pGC) {
  pGC->u32Phase = static_cast<std::uint32_t>(pGC->nPatternIndex);
  return GR_SUCCESS;
}

GR_RESULT gr_SetBitmapZoom(GR_CONTEXT* pGC, std::int32_t nZoomX, std::int32_t nZoomY) {
  if (nZoomX < 1 || nZoomX > 8 || nZoomY < 1 || nZoomY > 8) return GR_ERR_PARAM;
  pGC->nBitmapZoomX = nZoomX;
  pGC->nBitmapZoomY = nZoomY;
  return GR_SUCCESS;
}

GR_RESULT gr_SetBitmapDirection(GR_CONTEXT* pGC, std::int32_t nDirection) {
  if (nDirection != 0) return GR_ERR_PARAM;
  pGC->nBitmapDirection = nDirection;
  return GR_SUCCESS;
}

GR_RESULT gr_SetTranspAttr(GR_CONTEXT* pGC, std::int32_t nOn, std::int32_t nIndex) {
  if ((nOn != 0 && nOn != 1) || nIndex < 0 || nIndex > 255) return GR_ERR_PARAM;
  pGC->bTransparent = nOn ? 1 : 0;
  pGC->nTranspIndex = nIndex;
  return GR_SUCCESS;
}

GR_RESULT gr_SetAbsPenPos(GR_CONTEXT* pGC, std::int32_t nX, std::int32_t nY) {
  pGC->nPenX = nX;
  pGC->nPenY = nY;
  return GR_SUCCESS;
}

GR_RESULT gr_DrawAbsLine(GR_CONTEXT* pGC, std::int32_t nX, std::int32_t nY) {
  std::int64_t x0 = pGC->nPenX, y0 = pGC->nPenY, x1 = nX, y1 = nY;
  pGC->nPenX = nX;
  pGC->nPenY = nY;
  const std::int64_t nFullSteps = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
  const std::uint32_t u32Phase = pGC->u32Phase;
  pGC->u32Phase = static_cast<std::uint32_t>((u32Phase + static_cast<std::uint64_t>(nFullSteps)) & 63);

  // Ends far outside are brought in; the pattern phase skips what was cut from the start.
  const std::int64_t l = pGC->nClipLeft - kNearMargin, r = pGC->nClipRight + kNearMargin;
  const std::int64_t b = pGC->nClipBottom - kNearMargin, t = pGC->nClipTop + kNearMargin;
  const std::int64_t sx = x0, sy = y0;
  auto bFar = [&](std::int64_t x, std::int64_t y) { return x < l || x > r || y < b || y > t; };
  if (bFar(x0, y0) || bFar(x1, y1)) {
    if (!s_bClipToBox(x0, y0, x1, y1, l, b, r, t)) return GR_SUCCESS;
  }
  const std::uint32_t u32StartPhase =
      static_cast<std::uint32_t>((u32Phase + static_cast<std::uint64_t>(std::max(std::llabs(x0 - sx),
                                                              std::llabs(y0 - sy)))) & 63);
  const std::uint16_t c = s_ResolveColor(pGC->nColor);

  if (!pGC->bPattern && (pGC->nTool == STD_PEN || pGC->nPixelSize == 1)) {
    BITMAP bm{};
    bm.pBuffer = reinterpret_cast<std::uint32_t*>(pGC->pBuffer);
    bm.pixels_wide = bm.pixels_wide_full_screen = pGC->nWidth;
    bm.pixels_high = bm.pixels_high_full_screen = pGC->nHeight;
    bm.s32ClipLeft = pGC->nClipLeft;
    bm.s32ClipRight = pGC->nClipRight;
    bm.s32ClipBottom = pGC->nClipBottom;
    bm.s32ClipTop = pGC->nClipTop;
    bm.s32ClipLeft_full_screen = 0;
    bm.s32ClipBottom_full_screen = 0;
    bm.s32ClipRight_full_screen = pGC->nWidth - 1;
    bm.s32ClipTop_full_screen = pGC->nHeight - 1;
    bm.__u32PixelWidthOfBuffer = static_cast<std::uint32_t>(pGC->nWidth);
    bm.__u32PixelHeightOfBuffer = static_cast<std::uint32_t>(pGC->nHeight);
    const POINT a{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0)};
    const POINT e{static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1)};
    G_LINE_vDraw(&bm, c, &a, &e);
    return GR_SUCCESS;
  }

  std::uint64_t u64Bits = 0;
  if (pGC->bPattern) {
    std::lock_guard<std::mutex> lock(s_mutex);
    const Pattern& p = s_aPatterns[pGC->nPatternType];
    u64Bits = p.bSet ? p.u64Bits : ~0ull;
  }
  s_Walk(pGC, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1),
         static_cast<std::int32_t>(y1), c, pGC->bPattern, u64Bits, u32StartPhase);
  return GR_SUCCESS;
}

GR_RESULT gr_PrintBitmapWithType(GR_CONTEXT* pGC, std::int32_t nNumber, std::int32_t /*nType*/) {
  if (nNumber < 0 || nNumber >= GR_MAX_BITMAPS) return GR_ERR_PARAM;
  std::lock_guard<std::mutex> lock(s_mutex);
  const PaletteBitmap& bm = s_aBitmaps[nNumber];
  if (!bm.bSet) return GR_ERR_NOT_REGISTERED;
  const std::int32_t zx = pGC->nBitmapZoomX, zy = pGC->nBitmapZoomY;
  const std::int64_t top = static_cast<std::int64_t>(pGC->nPenY) + static_cast<std::int64_t>(bm.nHeight) * zy - 1;
  for (std::int32_t row = 0; row < bm.nHeight; ++row) {
    for (std::int32_t col = 0; col < bm.nWidth; ++col) {
      const std::uint8_t idx = bm.au8Pixels[row * bm.nWidth + col];
      if (pGC->bTransparent && idx == pGC->nTranspIndex) continue;
      if (idx >= GR_PALETTE_SIZE) continue;
      const std::uint16_t c = s_ResolveColor(idx);
      for (std::int32_t iy = 0; iy < zy; ++iy) {
        const std::int64_t y = top - static_cast<std::int64_t>(row) * zy - iy;
        for (std::int32_t ix = 0; ix < zx; ++ix) {
          const std::int64_t x = static_cast<std::int64_t>(pGC->nPenX) + static_cast<std::int64_t>(col) * zx + ix;
          if (x < pGC->nClipLeft || x > pGC->nClipRight || y < pGC->nClipBottom ||
              y > pGC->nClipTop)
            continue;
          s_Put(pGC, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), c);
        }
      }
    }
  }
  return GR_SUCCESS;
}

GR_RESULT gr_ResetRotationContext(GP_ROTCONTEXT* pRot) {
  *pRot = GP_ROTCONTEXT{0, 1024, 0.0, 0.0};
  return GR_SUCCESS;
}

GR_RESULT gr_SetRotationAngle(GP_ROTCONTEXT* pRot, double dDegrees) {
  if (!std::isfinite(dDegrees)) return GR_ERR_PARAM;
  double a = std::fmod(dDegrees, 360.0);
  if (a > 180.0) a -= 360.0;
  if (a < -180.0) a += 360.0;
  const double rad = a * std::numbers::pi / 180.0;
  pRot->AngleDeg = a;
  pRot->AngleRad = rad;
  pRot->IntSinAngle = static_cast<std::int32_t>(std::sin(rad) * 1024.0);
  pRot->IntCosAngle = static_cast<std::int32_t>(std::cos(rad) * 1024.0);
  return GR_SUCCESS;
}

GR_RESULT gr_PutStraightPoint(const GP_ROTCONTEXT* pRot, std::int32_t* pnX, std::int32_t* pnY) {
  const std::int64_t x = *pnX, y = *pnY;
  const std::int64_t nx = (x * pRot->IntCosAngle + y * pRot->IntSinAngle + 512) >> 10;
  const std::int64_t ny = (y * pRot->IntCosAngle - x * pRot->IntSinAngle + 512) >> 10;
  *pnX = static_cast<std::int32_t>(std::clamp<std::int64_t>(nx, INT32_MIN, INT32_MAX));
  *pnY = static_cast<std::int32_t>(std::clamp<std::int64_t>(ny, INT32_MIN, INT32_MAX));
  return GR_SUCCESS;
}
