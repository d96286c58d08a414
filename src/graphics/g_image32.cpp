// 32-bit RGBA image blitters: the start-up picture, RGBA icons, chart overlay pictures and
// rotated text scratch images are drawn with them on the drawing thread. Small RGBA icons are
// drawn from a decoded form (G_IMAGE32_KEPT) that the icon cache keeps and guards.
#include "graphics/g_image32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/g_image32_stream.h"

namespace {

const U8* s_pu8Pixels(const void* pv) { return static_cast<const U8*>(pv); }

// n pixels of a row from pPixel on: filled with an opaque element, else blended along the row.
void s_vPutOldSpan(COLOR* pPixel, S32 n, G_RGBA p) {
  if (p.a == 255) {
    G_PIXEL_vFillSpan(pPixel, n, G_IMAGE32_colorFromRGB(p.r, p.g, p.b));
    return;
  }
  for (S32 i = 0; i < n; ++i) pPixel[i] = G_IMAGE32_colorBlend(p, pPixel[i], true);
}

void s_vPutOld(BITMAP* pDest, const U8* pu8Data, S32 w, S32 h, const POINT* pptLowerLeft) {
  if (h <= 0 || w <= 0) return;
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  const G_IMAGE32_PLACE ePlace = G_IMAGE32_ePlace(pDest, x0, y0, w, h);
  // An image wholly outside the clip rectangle writes nothing: its data is not decoded. (A
  // perspective track puts most of its points' icons beyond the pane.)
  if (ePlace == G_IMAGE32_OUTSIDE) return;
  // Wholly inside (as most icons are): no clipping, and each row's address is found once.
  if (ePlace == G_IMAGE32_INSIDE) {
    S32 rowAt = -1;
    COLOR* pRow = nullptr;
    G_IMAGE32_vDecodeSpans(pu8Data, w, h, [&](S32 col, S32 row, S32 n, G_RGBA p) {
      if (p.a == 0) return;
      if (row != rowAt) {
        rowAt = row;
        pRow = G_PIXEL_pAddress(pDest, x0, y0 + row);
      }
      s_vPutOldSpan(pRow + col, n, p);
    });
    return;
  }
  G_IMAGE32_vDecodeSpans(pu8Data, w, h, [&](S32 col, S32 row, S32 n, G_RGBA p) {
    if (p.a == 0) return;
    // A span is clipped once: the pixels outside the clip rectangle are neither read nor
    // written, those inside are filled (opaque) or blended along the row.
    const S32 y = y0 + row;
    if (y < pDest->s32ClipBottom || y > pDest->s32ClipTop) return;
    const S32 lo = std::max(x0 + col, pDest->s32ClipLeft);
    const S32 hi = std::min(x0 + col + n - 1, pDest->s32ClipRight);
    if (lo > hi) return;
    s_vPutOldSpan(G_PIXEL_pAddress(pDest, lo, y), hi - lo + 1, p);
  });
}

void s_vPutFast(BITMAP* pDest, const IMAGE32* pImage, const POINT* pptLowerLeft) {
  const S32 w = pImage->s32Width, h = pImage->s32Height;
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  if (h <= 0 || w <= 0) return;
  if (x0 < pDest->s32ClipLeft || x0 + w - 1 > pDest->s32ClipRight ||
      y0 < pDest->s32ClipBottom || y0 + h - 1 > pDest->s32ClipTop)
    return;
  const U32 u32Wide = static_cast<U32>(pDest->pixels_wide);
  const U32 u32High = static_cast<U32>(pDest->pixels_high);
  G_IMAGE32_vDecodeSpans(s_pu8Pixels(pImage->data), w, h, [&](S32 col, S32 row, S32 n, G_RGBA p) {
    const S32 y = y0 + row;
    if (p.a == 0 || static_cast<U32>(y) >= u32High) return;
    COLOR* pRow = G_PIXEL_pAddress(pDest, 0, y);
    if (p.a == 255 && x0 + col >= 0 && static_cast<U32>(x0 + col + n - 1) < u32Wide) {
      G_PIXEL_vFillSpan(pRow + x0 + col, n, G_IMAGE32_colorFromRGB(p.r, p.g, p.b));
      return;
    }
    for (S32 x = x0 + col; x < x0 + col + n; ++x) {
      if (static_cast<U32>(x) >= u32Wide) continue;
      pRow[x] = (p.a == 255) ? G_IMAGE32_colorFromRGB(p.r, p.g, p.b)
                             : G_IMAGE32_colorBlend(p, pRow[x], false);
    }
  });
}

// The box of the image's corners turned by (s, c) about the centre and placed at the origin.
struct TurnedBox {
  double dMinX = 1e300, dMaxX = -1e300, dMinY = 1e300, dMaxY = -1e300;
};
TurnedBox s_turnedBox(S32 w, S32 h, S32 cx, S32 cy, double s, double c, double ox, double oy) {
  TurnedBox b;
  for (const auto& [u, v] : {std::pair{0, 0}, std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}}) {
    const double X = ox + c * (u - cx) - s * (v - cy);
    const double Y = oy + s * (u - cx) + c * (v - cy);
    b.dMinX = std::min(b.dMinX, X); b.dMaxX = std::max(b.dMaxX, X);
    b.dMinY = std::min(b.dMinY, Y); b.dMaxY = std::max(b.dMaxY, Y);
  }
  return b;
}

S32 s_s32Held(double d) { return static_cast<S32>(std::clamp(d, -1.0e9, 1.0e9)); }

// A turned image as the pixels it covers, by their offset from the anchor: the bilinear sums
// of a pixel depend on that offset only (the anchor is a whole pixel), so an image turned by
// one angle about one centre is sampled once and then only placed and blended. AIS targets
// and the boat turn in 10-degree steps, each of a few dozen images.
struct TurnedPixel {
  S32 dx, dy;
  U32 q;           // (1 << 24) - sumA for a blended pixel; 0 for an opaque one
  U32 sr, sg, sb;  // a blended pixel's sums (red and blue / 8, green / 4); an opaque one's colour in sr
};
struct Turned {
  const U8* pu8Data = nullptr;
  S32 w = 0, h = 0, cx = 0, cy = 0;
  double dAngle = 0.0;
  bool bOld = false;
  std::vector<U8> bytes;  // the image data sampled, so a buffer drawn again with new pixels is sampled again
  std::vector<TurnedPixel> pixels;  // row by row, left to right
};

// Both rotating blitters: bilinear sampling of the turned image in 16.16 fixed point. The
// pixels with offsets [x0, x1) x [y0, y1) from the anchor that take a colour.
void s_vTurn(Turned& t, S32 x0, S32 x1, S32 y0, S32 y1) {
  const U8* const pu8Data = t.pu8Data;
  const S32 w = t.w, h = t.h, cx = t.cx, cy = t.cy;
  const double s = std::sin(t.dAngle), c = std::cos(t.dAngle);
  const S64 S = std::clamp<S64>(static_cast<S64>(s * 65536), -65536, 65536);
  const S64 C = std::clamp<S64>(static_cast<S64>(c * 65536), -65536, 65536);
  const S64 uMax = static_cast<S64>(w) * 65536 + 65535, vMax = static_cast<S64>(h) * 65536 + 65535;
  t.pixels.clear();
  for (S32 dy = y0; dy < y1; ++dy) {
    // u and v step by C and -S per column; the sums are kept wide and taken as 32-bit
    // values, as the 32-bit arithmetic of the formula gives them.
    S64 u64 = static_cast<S64>(cx) * 65536 + C * x0 + S * dy;
    S64 v64 = static_cast<S64>(cy) * 65536 + C * dy - S * x0;
    for (S32 dx = x0; dx < x1; ++dx, u64 += C, v64 -= S) {
      const S32 u = static_cast<S32>(u64);
      const S32 v = static_cast<S32>(v64);
      if (!(u > -65536 && u <= uMax && v >= -65535 && v <= vMax)) continue;
      const S32 sx0 = u >> 16, sy0 = v >> 16;
      const U32 wx0 = (65536u - (static_cast<U32>(u) & 0xFFFFu)) >> 8, wx1 = 256 - wx0;
      const U32 wy0 = (65536u - (static_cast<U32>(v) & 0xFFFFu)) >> 8, wy1 = 256 - wy0;
      U32 sumA = 0, sumR = 0, sumG = 0, sumB = 0;
      auto sample = [&](S32 sx, S32 sy, U32 k) {
        if (sx < 0 || sx >= w || sy < 0 || sy >= h) return;
        const U8* p = pu8Data + 4 * (static_cast<size_t>(sy) * w + sx);
        if (p[3] == 0) return;
        const U32 kA = k * p[3];
        sumA += kA;
        sumR += kA * p[0];
        sumG += kA * p[1];
        sumB += kA * p[2];
      };
      sample(sx0, sy0, wx0 * wy0);
      sample(sx0, sy0 + 1, wx0 * wy1);
      sample(sx0 + 1, sy0, wx1 * wy0);
      sample(sx0 + 1, sy0 + 1, wx1 * wy1);
      if (sumA <= 65536) continue;

      TurnedPixel px{dx, dy, 0, sumR >> 3, sumG >> 2, sumB >> 3};
      if (sumA >= 254u * 65536u) {
        U32 r, g, b;
        if (t.bOld) {
          r = px.sr / (255u * 65536u); g = px.sg / (255u * 65536u); b = px.sb / (255u * 65536u);
        } else {
          r = sumR >> 27; g = sumG >> 26; b = sumB >> 27;
        }
        r = std::min(r, 31u); g = std::min(g, 63u); b = std::min(b, 31u);
        px.sr = r << 11 | g << 5 | b;
      } else {
        px.q = (1u << 24) - sumA;
      }
      t.pixels.push_back(px);
    }
  }
}

// The turned image of these data, angle and centre: the kept one, else sampled now. Kept per
// thread (each drawing thread keeps its own), images up to kKeptPixels only, all dropped when
// the kept ones would pass kKeptBytes.
const Turned& s_turned(const U8* pu8Data, S32 w, S32 h, const POINT* pptRotateCenter, double dAngle, bool bOld) {
  constexpr size_t kKeptPixels = 96 * 96, kKeptBytes = size_t{4} << 20;
  thread_local std::vector<Turned> t_kept;
  thread_local size_t t_nKeptBytes = 0;
  thread_local Turned t_scratch;
  const size_t nPixels = static_cast<size_t>(w) * static_cast<size_t>(h), nBytes = 4 * nPixels;
  const S32 cx = pptRotateCenter->x, cy = pptRotateCenter->y;
  for (const Turned& t : t_kept) {
    if (t.pu8Data == pu8Data && t.w == w && t.h == h && t.cx == cx && t.cy == cy && t.dAngle == dAngle &&
        t.bOld == bOld && std::memcmp(t.bytes.data(), pu8Data, nBytes) == 0)
      return t;
  }
  const bool bKeep = nPixels <= kKeptPixels;
  Turned& t = bKeep ? t_kept.emplace_back() : t_scratch;
  t.pu8Data = pu8Data;
  t.w = w;
  t.h = h;
  t.cx = cx;
  t.cy = cy;
  t.dAngle = dAngle;
  t.bOld = bOld;
  if (bKeep) t.bytes.assign(pu8Data, pu8Data + nBytes);
  // The turned corners' box about the anchor and a margin: the pixels that take a colour lie
  // within a pixel and a half of it.
  const TurnedBox b = s_turnedBox(w, h, cx, cy, std::sin(dAngle), std::cos(dAngle), 0.0, 0.0);
  s_vTurn(t, s_s32Held(std::floor(b.dMinX)) - 3, s_s32Held(std::ceil(b.dMaxX)) + 4, s_s32Held(std::floor(b.dMinY)) - 3,
          s_s32Held(std::ceil(b.dMaxY)) + 4);
  if (!bKeep) return t;
  const size_t nKept = t.bytes.size() + t.pixels.size() * sizeof(TurnedPixel);
  if (t_nKeptBytes + nKept > kKeptBytes) {  // start over with this one
    std::swap(t, t_kept.front());
    t_kept.resize(1);
    t_nKeptBytes = 0;
  }
  t_nKeptBytes += nKept;
  return t_kept.back();
}

void s_vPutRotated(BITMAP* pDest, const U8* pu8Data, S32 w, S32 h, const POINT* pptAnchor,
                   const POINT* pptRotateCenter, double dAngle, bool bOld) {
  if (w <= 0 || h <= 0) return;
  const S32 ax = pptAnchor->x, ay = pptAnchor->y;

  // Bounding box of the turned image, held inside the drawing area.
  const TurnedBox box = s_turnedBox(w, h, pptRotateCenter->x, pptRotateCenter->y, std::sin(dAngle), std::cos(dAngle),
                                    ax, ay);
  const S32 s32Wide = bOld ? G_SCREEN_WIDTH : pDest->pixels_wide;
  const S32 s32High = bOld ? G_SCREEN_HEIGHT : pDest->pixels_high;
  const S32 xFrom = std::clamp(s_s32Held(box.dMinX) - 1, 0, s32Wide);
  const S32 xTo = std::clamp(s_s32Held(box.dMaxX) + 2, 0, s32Wide);
  const S32 yFrom = std::clamp(s_s32Held(box.dMinY) - 1, 0, s32High);
  const S32 yTo = std::clamp(s_s32Held(box.dMaxY) + 2, 0, s32High);
  if (xFrom >= xTo || yFrom >= yTo) return;

  const Turned& t = s_turned(pu8Data, w, h, pptRotateCenter, dAngle, bOld);
  for (const TurnedPixel& px : t.pixels) {
    const S32 X = ax + px.dx, Y = ay + px.dy;
    if (X < xFrom || X >= xTo || Y < yFrom || Y >= yTo) continue;
    if (px.q == 0) {
      G_PIXEL_vPut(pDest, X, Y, static_cast<COLOR>(px.sr));
      continue;
    }
    const COLOR d = G_PIXEL_colorGetLogicalPixelProtected(pDest, X, Y);
    const U32 dr = (d >> 11) & 0x1F, dg = (d >> 5) & 0x3F, db = d & 0x1F;
    U32 r, g, b;
    if (bOld) {
      r = (dr * px.q + px.sr) / (255u * 65536u);
      g = (dg * px.q + px.sg) / (255u * 65536u);
      b = (db * px.q + px.sb) / (255u * 65536u);
    } else {
      r = (dr * px.q + px.sr) >> 24;
      g = (dg * px.q + px.sg) >> 24;
      b = (db * px.q + px.sb) >> 24;
    }
    r = std::min(r, 31u); g = std::min(g, 63u); b = std::min(b, 31u);
    G_PIXEL_vPut(pDest, X, Y, static_cast<COLOR>(r << 11 | g << 5 | b));
  }
}

// One pixel of a kept image as a chunk's lane holds it; transparent until the stream sets it.
struct KeptLane {
  U16 keep = 255, r = 0, g = 0, b = 0;
  bool bSet = false;
};

// The chunks of 4 pixels of each row of a w x h image from its lanes (row by row from the
// bottom): from the row's first pixel that is not transparent to its last, every chunk inside
// the image, the last moved back to end at the image's right edge when it would pass it.
void s_vChunks(G_IMAGE32_KEPT& k, const std::vector<KeptLane>& lanes, S32 w, S32 h) {
  constexpr S32 kLanes = 4;
  k.chunks.clear();
  if (w < kLanes) return;
  for (S32 row = 0; row < h; ++row) {
    const KeptLane* pRow = &lanes[static_cast<size_t>(row) * static_cast<size_t>(w)];
    S32 c0 = 0, c1 = w;
    while (c0 < w && !pRow[c0].bSet) ++c0;
    while (c1 > c0 && !pRow[c1 - 1].bSet) --c1;
    for (S32 c = c0; c < c1; c += kLanes) {
      const S32 start = std::min(c, w - kLanes);
      G_IMAGE32_KEPT::Chunk chunk{0, static_cast<U16>(row), static_cast<U16>(start), {}, {}, {}, {}};
      for (S32 i = 0; i < kLanes; ++i) {
        const KeptLane lane = start + i < c ? KeptLane{} : pRow[start + i];  // blended by the chunk before
        chunk.keep[i] = lane.keep;
        chunk.r[i] = lane.r;
        chunk.g[i] = lane.g;
        chunk.b[i] = lane.b;
      }
      k.chunks.push_back(chunk);
    }
  }
}

// Sets the offsets of the kept image's spans, pixels and chunks for a buffer of nPitch pixels
// a row: image row r lies r rows above the lower-left pixel, towards lower addresses.
void s_vSetPitch(G_IMAGE32_KEPT& k, ptrdiff_t nPitch) {
  k.nPitch = nPitch;
  size_t iFill = 0, iBlend = 0;
  for (const G_IMAGE32_KEPT::Row& r : k.rows) {
    const ptrdiff_t nRowOffset = -nPitch * r.s32Row;
    for (; iFill < r.u32FillsEnd; ++iFill) k.fills[iFill].s32Offset = static_cast<S32>(nRowOffset + k.fills[iFill].u16Column);
    for (; iBlend < r.u32BlendsEnd; ++iBlend) {
      k.blends[iBlend].s32Offset = static_cast<S32>(nRowOffset + k.blends[iBlend].u16Column);
    }
  }
  for (G_IMAGE32_KEPT::Chunk& c : k.chunks) c.s32Offset = static_cast<S32>(-nPitch * c.u16Row + c.u16Column);
}

// Four pixels from p on blended with a chunk: in each lane, each channel (keep * D + scaled
// source) / 255.
void s_vPutChunk(COLOR* p, const G_IMAGE32_KEPT::Chunk& c) {
  typedef G_IMAGE32_KEPT::V4 V4;
  V4 d;
  std::memcpy(&d, p, sizeof d);
  const V4 r = G_PIXEL_tDiv255((d >> 11) * c.keep + c.r);
  const V4 g = G_PIXEL_tDiv255(((d >> 5) & 0x3F) * c.keep + c.g);
  const V4 b = G_PIXEL_tDiv255((d & 0x1F) * c.keep + c.b);
  const V4 out = r << 11 | g << 5 | b;
  std::memcpy(p, &out, sizeof out);
}

}  // namespace

void G_IMAGE32_vKeep(G_IMAGE32_KEPT* pKept, const U8* pu8Data, S32 s32Width, S32 s32Height) {
  G_IMAGE32_KEPT& k = *pKept;
  k.s32Width = s32Width;
  k.s32Height = s32Height;
  k.nPitch = 0;
  k.rows.clear();
  k.fills.clear();
  k.blends.clear();
  std::vector<KeptLane> lanes(static_cast<size_t>(s32Width) * static_cast<size_t>(s32Height));
  size_t nRowFills = 0;  // where the fills of the last row kept begin
  k.nStreamBytes = G_IMAGE32_vDecodeSpans(pu8Data, s32Width, s32Height, [&](S32 col, S32 row, S32 n, G_RGBA p) {
    if (p.a == 0) return;
    for (S32 i = 0; i < n; ++i) {
      lanes[static_cast<size_t>(row) * static_cast<size_t>(s32Width) + static_cast<size_t>(col + i)] = {
          static_cast<U16>(255 - p.a), static_cast<U16>((p.r >> 3) * p.a), static_cast<U16>((p.g >> 2) * p.a),
          static_cast<U16>((p.b >> 3) * p.a), true};
    }
    if (k.rows.empty() || k.rows.back().s32Row != row) {
      nRowFills = k.fills.size();
      k.rows.push_back({row, static_cast<U32>(k.fills.size()), static_cast<U32>(k.blends.size())});
    }
    G_IMAGE32_KEPT::Row& r = k.rows.back();
    const COLOR color = G_IMAGE32_colorFromRGB(p.r, p.g, p.b);
    if (p.a == 255) {
      // Opaque pixels of one colour side by side are one span, whether runs or plain elements.
      if (k.fills.size() > nRowFills && k.fills.back().u16Column + k.fills.back().u16Count == col &&
          k.fills.back().color == color) {
        k.fills.back().u16Count = static_cast<U16>(k.fills.back().u16Count + n);
        return;
      }
      k.fills.push_back({0, static_cast<U16>(col), static_cast<U16>(n), color});
      r.u32FillsEnd = static_cast<U32>(k.fills.size());
      return;
    }
    const U64 u64Source = G_PIXEL_u64Spread(color) * p.a;
    for (S32 i = 0; i < n; ++i) {
      k.blends.push_back({u64Source, 0, static_cast<U16>(col + i), static_cast<U8>(255 - p.a)});
    }
    r.u32BlendsEnd = static_cast<U32>(k.blends.size());
  });
  s_vChunks(k, lanes, s32Width, s32Height);
}

void G_IMAGE32_vPutKept(BITMAP* pDest, G_IMAGE32_KEPT* pKept, const POINT* pptLowerLeft, G_IMAGE32_PLACE ePlace) {
  G_IMAGE32_KEPT& k = *pKept;
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  if (ePlace == G_IMAGE32_INSIDE) {
    // Every pixel lies in the clip rectangle: each is found by its offset.
    const ptrdiff_t nPitch = static_cast<ptrdiff_t>(pDest->__u32PixelWidthOfBuffer);
    if (k.nPitch != nPitch) s_vSetPitch(k, nPitch);
    COLOR* const pOrigin = G_PIXEL_pAddress(pDest, x0, y0);
    if (!k.chunks.empty()) {
      for (const G_IMAGE32_KEPT::Chunk& c : k.chunks) s_vPutChunk(pOrigin + c.s32Offset, c);
      return;
    }
    for (const G_IMAGE32_KEPT::Fill& f : k.fills) G_PIXEL_vFillSpan(pOrigin + f.s32Offset, f.u16Count, f.color);
    for (const G_IMAGE32_KEPT::Blend& b : k.blends) {
      COLOR* const p = pOrigin + b.s32Offset;
      *p = G_PIXEL_colorBlendSpread(*p, b.u64Source, b.u8Keep);
    }
    return;
  }
  if (ePlace != G_IMAGE32_ACROSS) return;
  // Across an edge: the clip rectangle in image columns and rows; a span is clipped once, and
  // the pixels outside are neither read nor written.
  const S32 colLo = pDest->s32ClipLeft - x0, colHi = pDest->s32ClipRight - x0;
  const S32 rowLo = pDest->s32ClipBottom - y0, rowHi = pDest->s32ClipTop - y0;
  size_t iFill = 0, iBlend = 0;
  for (const G_IMAGE32_KEPT::Row& r : k.rows) {
    if (r.s32Row < rowLo || r.s32Row > rowHi) {
      iFill = r.u32FillsEnd;
      iBlend = r.u32BlendsEnd;
      continue;
    }
    const S32 y = y0 + r.s32Row;
    for (; iFill < r.u32FillsEnd; ++iFill) {
      const G_IMAGE32_KEPT::Fill& f = k.fills[iFill];
      const S32 lo = std::max<S32>(f.u16Column, colLo), hi = std::min<S32>(f.u16Column + f.u16Count - 1, colHi);
      if (lo <= hi) G_PIXEL_vFillSpan(G_PIXEL_pAddress(pDest, x0 + lo, y), hi - lo + 1, f.color);
    }
    for (; iBlend < r.u32BlendsEnd; ++iBlend) {
      const G_IMAGE32_KEPT::Blend& b = k.blends[iBlend];
      if (b.u16Column < colLo || b.u16Column > colHi) continue;
      COLOR* const p = G_PIXEL_pAddress(pDest, x0 + b.u16Column, y);
      *p = G_PIXEL_colorBlendSpread(*p, b.u64Source, b.u8Keep);
    }
  }
}

void G_IMAGE32_vPutOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptLowerLeft) {
  if (pImage32 == nullptr || pImage32->pBitmap == nullptr) return;
  s_vPutOld(pDest, s_pu8Pixels(pImage32->pBitmap), pImage32->nWidth, pImage32->nHeight,
            pptLowerLeft);
}

void G_IMAGE32_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft) {
  if (pImage32 == nullptr || pImage32->data == nullptr) return;
  s_vPutFast(pDest, pImage32, pptLowerLeft);
}

void G_IMAGE32_vPutBitmap(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft) {
  G_IMAGE32_vPut(pDest, pImage32, pptLowerLeft);
}

void G_IMAGE32_vPutRotated(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptAnchor,
                           const POINT* pptRotateCenter, double dRotateAngle) {
  if (pImage32 == nullptr || pImage32->data == nullptr) return;
  s_vPutRotated(pDest, s_pu8Pixels(pImage32->data), pImage32->s32Width, pImage32->s32Height,
                pptAnchor, pptRotateCenter, dRotateAngle, false);
}

void G_IMAGE32_vPutRotatedOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptAnchor,
                              const POINT* pptRotateCenter, double dRotateAngle) {
  if (pImage32 == nullptr || pImage32->pBitmap == nullptr) return;
  s_vPutRotated(pDest, s_pu8Pixels(pImage32->pBitmap), pImage32->nWidth, pImage32->nHeight,
                pptAnchor, pptRotateCenter, dRotateAngle, true);
}
