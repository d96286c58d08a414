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

std::atomic<const COLOR*> s_pPalette{nullptr};

struct Pattern {
  bool bSet = false;
  U64 u64Bits = 0;  // bit 63 is phase 0
};

struct PaletteBitmap {
  bool bSet = false;
  S32 nWidth = 0;
  S32 nHeight = 0;
  U8 au8Pixels[GR_MAX_BITMAP_SIDE * GR_MAX_BITMAP_SIDE] = {};
};

// Registrations are rare (start-up) and reads are short; one lock keeps a reader from
// seeing a half-written entry.
std::mutex s_mutex;
Pattern s_aPatterns[GR_MAX_PATTERNS];
PaletteBitmap s_aBitmaps[GR_MAX_BITMAPS];

// How far beyond the clip area a line end may lie before it is clipped analytically. Ends
// within it are rasterised as given, so lines agree with the raster library's exactly;
// the walk over the invisible part stays short.
constexpr S64 kNearMargin = 1024;

COLOR s_ResolveColor(S32 nColor) {
  if (nColor < 0) return static_cast<COLOR>(static_cast<U32>(nColor) & 0xFFFF);
  const COLOR* p = s_pPalette.load(std::memory_order_acquire);
  return p ? p[nColor] : 0;
}

inline void s_Put(const GR_CONTEXT* pGC, S32 x, S32 y, COLOR c) {
  if (x < pGC->nClipLeft || x > pGC->nClipRight || y < pGC->nClipBottom || y > pGC->nClipTop)
    return;
  pGC->pBuffer[static_cast<ptrdiff_t>(pGC->nHeight - 1 - y) * pGC->nWidth + x] = c;
}

// Brush square of side n: offsets lo .. hi on both axes around (x, y), lo = -(n-1)/2, hi = n/2.
struct Brush {
  S32 lo, hi;
};

Brush s_Brush(const GR_CONTEXT* pGC) {
  const S32 n = pGC->nTool == BRUSH ? pGC->nPixelSize : 1;
  return Brush{-(n - 1) / 2, n / 2};
}

void s_Stamp(const GR_CONTEXT* pGC, Brush br, S32 x, S32 y, COLOR c) {
  if (x + br.lo >= pGC->nClipLeft && x + br.hi <= pGC->nClipRight &&
      y + br.lo >= pGC->nClipBottom && y + br.hi <= pGC->nClipTop) {
    // Wholly inside: no clip test per pixel.
    for (S32 dy = br.lo; dy <= br.hi; ++dy) {
      U16* row = pGC->pBuffer + static_cast<ptrdiff_t>(pGC->nHeight - 1 - (y + dy)) * pGC->nWidth;
      std::fill(row + x + br.lo, row + x + br.hi + 1, c);
    }
    return;
  }
  for (S32 dy = br.lo; dy <= br.hi; ++dy)
    for (S32 dx = br.lo; dx <= br.hi; ++dx) s_Put(pGC, x + dx, y + dy, c);
}

// Liang-Barsky clip of (x0,y0)-(x1,y1) to the box; false when nothing is left. The
// results are rounded to whole pixels.
bool s_bClipToBox(S64& x0, S64& y0, S64& x1, S64& y1, S64 l, S64 b, S64 r, S64 t) {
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
  const S64 ox = x0, oy = y0;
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

bool s_bPatternBit(U64 u64Bits, U32 u32Phase) { return (u64Bits >> (63 - (u32Phase & 63))) & 1; }

// The walk below (Bresenham over every octant) takes max(|dx|, |dy|) steps and moves along
// the major axis on every step; after k steps the minor axis has moved
// floor((2 k minor + major) / (2 major)) pixels and the error term is fixed by both. So the
// walk can start at any step with the state it would have reached.
struct WalkState {
  S64 x, y, err;
};

WalkState s_WalkAt(S64 x0, S64 y0, S64 dx, S64 ady, S64 sx, S64 sy, S64 k) {
  if (dx >= ady) {
    const S64 m = dx == 0 ? 0 : (2 * k * ady + dx) / (2 * dx);
    return WalkState{x0 + sx * k, y0 + sy * m, dx - ady - k * ady + m * dx};
  }
  const S64 n = (2 * k * dx + ady) / (2 * ady);
  return WalkState{x0 + sx * n, y0 + sy * k, dx - ady + k * dx - n * ady};
}

// Walks the line from (x0, y0) to (x1, y1) in order (Bresenham), stamping each pixel the
// pattern lets through. Only the steps whose stamp can reach the clip area are walked: each
// axis moves monotonically with the step, so they form one range, found by bisection; the
// pattern phase counts every step from the start all the same.
void s_Walk(const GR_CONTEXT* pGC, S32 x0, S32 y0, S32 x1, S32 y1, COLOR c, bool bPattern,
            U64 u64Bits, U32 u32Phase) {
  const S64 dx = std::llabs(static_cast<S64>(x1) - x0), ady = std::llabs(static_cast<S64>(y1) - y0);
  const S64 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const S64 nSteps = std::max(dx, ady);
  const Brush br = s_Brush(pGC);
  auto at = [&](S64 k) { return s_WalkAt(x0, y0, dx, ady, sx, sy, k); };
  // The stamp at step k lies wholly before the clip area (on the side the walk comes from)
  // or wholly after it, on either axis.
  auto before = [&](S64 k) {
    const WalkState w = at(k);
    return (sx > 0 ? w.x + br.hi < pGC->nClipLeft : w.x + br.lo > pGC->nClipRight) ||
           (sy > 0 ? w.y + br.hi < pGC->nClipBottom : w.y + br.lo > pGC->nClipTop);
  };
  auto after = [&](S64 k) {
    const WalkState w = at(k);
    return (sx > 0 ? w.x + br.lo > pGC->nClipRight : w.x + br.hi < pGC->nClipLeft) ||
           (sy > 0 ? w.y + br.lo > pGC->nClipTop : w.y + br.hi < pGC->nClipBottom);
  };
  // "before" holds on a leading run of steps and "after" on a trailing one (each axis is
  // monotonic in k), so both ends of the visible range are partition points.
  // (A search over step numbers: std::ranges::partition_point over an iota view does not
  // build with clang and libstdc++ 12, the fuzzing tree's toolchain.)
  auto partitionPoint = [](S64 lo, S64 hi, auto pred) {
    while (lo < hi) {
      const S64 mid = lo + (hi - lo) / 2;
      if (pred(mid)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
  const S64 kFirst = partitionPoint(0, nSteps + 1, before);
  const S64 kEnd = partitionPoint(kFirst, nSteps + 1, [&](S64 k) { return !after(k); });
  if (kFirst >= kEnd) return;

  const WalkState w0 = at(kFirst);
  S64 x = w0.x, y = w0.y, err = w0.err;
  const S64 dy = -ady;
  for (S64 k = kFirst;;) {
    if (!bPattern || s_bPatternBit(u64Bits, u32Phase + static_cast<U32>(k)))
      s_Stamp(pGC, br, static_cast<S32>(x), static_cast<S32>(y), c);
    if (++k >= kEnd) break;
    const S64 e2 = 2 * err;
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

GR_RESULT gr_SetColorPalette(const COLOR* pPalette) {
  s_pPalette.store(pPalette, std::memory_order_release);
  return GR_SUCCESS;
}

GR_RESULT gr_InitPattern(S32 nType, const U8 au8Rows[8]) {
  if (nType < 0 || nType >= GR_MAX_PATTERNS || !au8Rows) return GR_ERR_PARAM;
  U64 bits = 0;
  for (int r = 0; r < 8; ++r) bits = bits << 8 | au8Rows[r];
  std::lock_guard<std::mutex> lock(s_mutex);
  s_aPatterns[nType].u64Bits = bits;
  s_aPatterns[nType].bSet = true;
  return GR_SUCCESS;
}

GR_RESULT gr_InitBitmap(S32 nNumber, S32 nWidth, S32 nHeight, const U8* pu8Indices) {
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

GR_RESULT gr_InitGC(GR_CONTEXT* pGC, S32 nWidth, S32 nHeight, U16* pu16Buffer) {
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

GR_RESULT gr_SetClipArea(GR_CONTEXT* pGC, S32 nLeft, S32 nBottom, S32 nWidth, S32 nHeight) {
  if (nWidth < 1 || nHeight < 1) return GR_ERR_PARAM;
  const S64 l = std::max<S64>(nLeft, 0), b = std::max<S64>(nBottom, 0);
  const S64 r = std::min<S64>(static_cast<S64>(nLeft) + nWidth - 1, pGC->nWidth - 1);
  const S64 t = std::min<S64>(static_cast<S64>(nBottom) + nHeight - 1, pGC->nHeight - 1);
  if (l > r || b > t) return GR_ERR_PARAM;
  pGC->nClipLeft = static_cast<S32>(l);
  pGC->nClipBottom = static_cast<S32>(b);
  pGC->nClipRight = static_cast<S32>(r);
  pGC->nClipTop = static_cast<S32>(t);
  return GR_SUCCESS;
}

GR_RESULT gr_GetClipArea(const GR_CONTEXT* pGC, S32* pnLeft, S32* pnBottom, S32* pnRight, S32* pnTop) {
  if (!pGC || !pnLeft || !pnBottom || !pnRight || !pnTop) return GR_ERR_PARAM;
  *pnLeft = pGC->nClipLeft;
  *pnBottom = pGC->nClipBottom;
  *pnRight = pGC->nClipRight;
  *pnTop = pGC->nClipTop;
  return GR_SUCCESS;
}

GR_RESULT gr_SetColor(GR_CONTEXT* pGC, S32 nColor) {
  if (nColor >= GR_PALETTE_SIZE) return GR_ERR_PARAM;
  pGC->nColor = nColor;
  return GR_SUCCESS;
}

GR_RESULT gr_SetDrawingTool(GR_CONTEXT* pGC, S32 nTool) {
  if (nTool != STD_PEN && nTool != BRUSH) return GR_ERR_PARAM;
  pGC->nTool = nTool;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPixelSize(GR_CONTEXT* pGC, S32 nSize) {
  if (nSize < 1 || nSize > 3) return GR_ERR_PARAM;
  pGC->nPixelSize = nSize;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPatternStatus(GR_CONTEXT* pGC, S32 nOn) {
  if (nOn != 0 && nOn != 1) return GR_ERR_PARAM;
  pGC->bPattern = nOn ? TRUE : FALSE;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPatternType(GR_CONTEXT* pGC, S32 nType) {
  if (nType < 0 || nType >= GR_MAX_PATTERNS) return GR_ERR_PARAM;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_aPatterns[nType].bSet) return GR_ERR_NOT_REGISTERED;
  }
  pGC->nPatternType = nType;
  return GR_SUCCESS;
}

GR_RESULT gr_SetPatternIndex(GR_CONTEXT* pGC, S32 nIndex) {
  if (nIndex < 0 || nIndex > 63) return GR_ERR_PARAM;
  pGC->nPatternIndex = nIndex;
  pGC->u32Phase = static_cast<U32>(nIndex);
  return GR_SUCCESS;
}

GR_RESULT gr_ResetPattern(GR_CONTEXT* pGC) {
  pGC->u32Phase = static_cast<U32>(pGC->nPatternIndex);
  return GR_SUCCESS;
}

GR_RESULT gr_SetBitmapZoom(GR_CONTEXT* pGC, S32 nZoomX, S32 nZoomY) {
  if (nZoomX < 1 || nZoomX > 8 || nZoomY < 1 || nZoomY > 8) return GR_ERR_PARAM;
  pGC->nBitmapZoomX = nZoomX;
  pGC->nBitmapZoomY = nZoomY;
  return GR_SUCCESS;
}

GR_RESULT gr_SetBitmapDirection(GR_CONTEXT* pGC, S32 nDirection) {
  if (nDirection != 0) return GR_ERR_PARAM;
  pGC->nBitmapDirection = nDirection;
  return GR_SUCCESS;
}

GR_RESULT gr_SetTranspAttr(GR_CONTEXT* pGC, S32 nOn, S32 nIndex) {
  if ((nOn != 0 && nOn != 1) || nIndex < 0 || nIndex > 255) return GR_ERR_PARAM;
  pGC->bTransparent = nOn ? TRUE : FALSE;
  pGC->nTranspIndex = nIndex;
  return GR_SUCCESS;
}

GR_RESULT gr_SetAbsPenPos(GR_CONTEXT* pGC, S32 nX, S32 nY) {
  pGC->nPenX = nX;
  pGC->nPenY = nY;
  return GR_SUCCESS;
}

GR_RESULT gr_DrawAbsLine(GR_CONTEXT* pGC, S32 nX, S32 nY) {
  S64 x0 = pGC->nPenX, y0 = pGC->nPenY, x1 = nX, y1 = nY;
  pGC->nPenX = nX;
  pGC->nPenY = nY;
  const S64 nFullSteps = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
  const U32 u32Phase = pGC->u32Phase;
  pGC->u32Phase = static_cast<U32>((u32Phase + static_cast<U64>(nFullSteps)) & 63);

  // Ends far outside are brought in; the pattern phase skips what was cut from the start.
  const S64 l = pGC->nClipLeft - kNearMargin, r = pGC->nClipRight + kNearMargin;
  const S64 b = pGC->nClipBottom - kNearMargin, t = pGC->nClipTop + kNearMargin;
  const S64 sx = x0, sy = y0;
  auto bFar = [&](S64 x, S64 y) { return x < l || x > r || y < b || y > t; };
  if (bFar(x0, y0) || bFar(x1, y1)) {
    if (!s_bClipToBox(x0, y0, x1, y1, l, b, r, t)) return GR_SUCCESS;
  }
  const U32 u32StartPhase =
      static_cast<U32>((u32Phase + static_cast<U64>(std::max(std::llabs(x0 - sx),
                                                              std::llabs(y0 - sy)))) & 63);
  const COLOR c = s_ResolveColor(pGC->nColor);

  if (!pGC->bPattern && (pGC->nTool == STD_PEN || pGC->nPixelSize == 1)) {
    BITMAP bm{};
    bm.pBuffer = reinterpret_cast<U32*>(pGC->pBuffer);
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
    bm.__u32PixelWidthOfBuffer = static_cast<U32>(pGC->nWidth);
    bm.__u32PixelHeightOfBuffer = static_cast<U32>(pGC->nHeight);
    const POINT a{static_cast<S32>(x0), static_cast<S32>(y0)};
    const POINT e{static_cast<S32>(x1), static_cast<S32>(y1)};
    G_LINE_vDraw(&bm, c, &a, &e);
    return GR_SUCCESS;
  }

  U64 u64Bits = 0;
  if (pGC->bPattern) {
    std::lock_guard<std::mutex> lock(s_mutex);
    const Pattern& p = s_aPatterns[pGC->nPatternType];
    u64Bits = p.bSet ? p.u64Bits : ~0ull;
  }
  s_Walk(pGC, static_cast<S32>(x0), static_cast<S32>(y0), static_cast<S32>(x1),
         static_cast<S32>(y1), c, pGC->bPattern, u64Bits, u32StartPhase);
  return GR_SUCCESS;
}

GR_RESULT gr_PrintBitmapWithType(GR_CONTEXT* pGC, S32 nNumber, S32 /*nType*/) {
  if (nNumber < 0 || nNumber >= GR_MAX_BITMAPS) return GR_ERR_PARAM;
  std::lock_guard<std::mutex> lock(s_mutex);
  const PaletteBitmap& bm = s_aBitmaps[nNumber];
  if (!bm.bSet) return GR_ERR_NOT_REGISTERED;
  const S32 zx = pGC->nBitmapZoomX, zy = pGC->nBitmapZoomY;
  const S64 top = static_cast<S64>(pGC->nPenY) + static_cast<S64>(bm.nHeight) * zy - 1;
  for (S32 row = 0; row < bm.nHeight; ++row) {
    for (S32 col = 0; col < bm.nWidth; ++col) {
      const U8 idx = bm.au8Pixels[row * bm.nWidth + col];
      if (pGC->bTransparent && idx == pGC->nTranspIndex) continue;
      if (idx >= GR_PALETTE_SIZE) continue;
      const COLOR c = s_ResolveColor(idx);
      for (S32 iy = 0; iy < zy; ++iy) {
        const S64 y = top - static_cast<S64>(row) * zy - iy;
        for (S32 ix = 0; ix < zx; ++ix) {
          const S64 x = static_cast<S64>(pGC->nPenX) + static_cast<S64>(col) * zx + ix;
          if (x < pGC->nClipLeft || x > pGC->nClipRight || y < pGC->nClipBottom ||
              y > pGC->nClipTop)
            continue;
          s_Put(pGC, static_cast<S32>(x), static_cast<S32>(y), c);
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
  pRot->IntSinAngle = static_cast<S32>(std::sin(rad) * 1024.0);
  pRot->IntCosAngle = static_cast<S32>(std::cos(rad) * 1024.0);
  return GR_SUCCESS;
}

GR_RESULT gr_PutStraightPoint(const GP_ROTCONTEXT* pRot, S32* pnX, S32* pnY) {
  const S64 x = *pnX, y = *pnY;
  const S64 nx = (x * pRot->IntCosAngle + y * pRot->IntSinAngle + 512) >> 10;
  const S64 ny = (y * pRot->IntCosAngle - x * pRot->IntSinAngle + 512) >> 10;
  *pnX = static_cast<S32>(std::clamp<S64>(nx, INT32_MIN, INT32_MAX));
  *pnY = static_cast<S32>(std::clamp<S64>(ny, INT32_MIN, INT32_MAX));
  return GR_SUCCESS;
}
