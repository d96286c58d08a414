// Fixed-point 3-D renderer, drawing half: clips textured quads and line strips against the
// view volume, converts polygons into a per-row table of span ends, fills the spans from a
// tiled 512 x 512 RGB565 texture with one perspective divide per row, and draws lines.
// Runs on the caller's thread on the caller's display record.
#include "graphics/3d/ts_raster.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/3d/ts_pipeline.h"
#include "graphics/3d/ts_texture.h"

namespace {

// A vertex on its way through the clipper: clip coordinates and texture coordinates.
struct ClipVertex {
  S64 x, y, z, w;
  S64 u, v;
};

enum class Plane { Near, Left, Right, Bottom, Top };

constexpr S32 HALF_CLIP_AREA = TS_CLIP_VERTICES / 2;

// Products keep their low 64 bits: formed unsigned, where wrapping is defined. Only values
// far outside any sensible scene wrap, and every result is held inside the target anyway.
S64 s_s64Mul(S64 a, S64 b) { return static_cast<S64>(static_cast<U64>(a) * static_cast<U64>(b)); }

S32 s_s32Ceil16(S64 v) { return static_cast<S32>((v + 0xFFFF) >> 16); }

S32 s_s32Rows(const tsDisplay* d) { return std::min(d->Height, TS_MAX_SCANS); }

U16* s_pRow(const tsDisplay* d, S32 row) {
  return reinterpret_cast<U16*>(d->BackBuffer) + static_cast<ptrdiff_t>(row) * d->Width;
}

bool s_bValidIndex(const tsDisplay* d, S32 index) {
  return d->TVerts != nullptr && d->SVerts != nullptr && index >= 0 &&
         index < std::min(d->TVertCount, d->SVertCount);
}

ClipVertex s_fromTVertex(const tsTVertex& t) { return {t.x, t.y, t.z, t.w, t.u, t.v}; }

// Signed distance to a plane: inside when not negative.
S64 s_s64Distance(const ClipVertex& p, Plane plane) {
  switch (plane) {
    case Plane::Near:
      return p.z;
    case Plane::Left:
      return p.x + p.w;
    case Plane::Right:
      return p.w - p.x;
    case Plane::Bottom:
      return p.y + p.w;
    case Plane::Top:
      return p.w - p.y;
  }
  return 0;
}

// The point where edge a-b crosses the plane: t = d(a) / (d(a) - d(b)) as a 16.16 fraction;
// the coordinate the plane fixes is set exactly.
ClipVertex s_crossing(const ClipVertex& a, const ClipVertex& b, Plane plane) {
  const S64 da = s_s64Distance(a, plane);
  const S64 db = s_s64Distance(b, plane);
  const S64 t = (da << 16) / (da - db);
  auto lerp = [t](S64 p, S64 q) { return p + (s_s64Mul(q - p, t) >> 16); };
  ClipVertex c{lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z),
               lerp(a.w, b.w), lerp(a.u, b.u), lerp(a.v, b.v)};
  switch (plane) {
    case Plane::Near:
      c.z = 0;
      break;
    case Plane::Left:
      c.x = -c.w;
      break;
    case Plane::Right:
      c.x = c.w;
      break;
    case Plane::Bottom:
      c.y = -c.w;
      break;
    case Plane::Top:
      c.y = c.w;
      break;
  }
  return c;
}

S32 s_s32Clamp32(S64 v) {
  return static_cast<S32>(std::clamp<S64>(v, INT32_MIN, INT32_MAX));
}

tsTVertex s_toTVertex(const ClipVertex& c) {
  tsTVertex t{};
  t.x = s_s32Clamp32(c.x);
  t.y = s_s32Clamp32(c.y);
  t.z = s_s32Clamp32(c.z);
  t.w = s_s32Clamp32(c.w);
  t.u = s_s32Clamp32(c.u);
  t.v = s_s32Clamp32(c.v);
  t.clip = TS_s32Outcode(t.x, t.y, t.z, t.w);
  return t;
}

// Projects a clipped vertex; false when it has no positive w.
bool s_bProject(const tsDisplay* d, const tsTVertex& t, tsVertex* s) {
  if (t.w <= 0) return false;
  *s = {};
  s->w = t.w;
  s->iw = TS_u32Reciprocal(t.w);
  s->x = TS_s32ScreenX(d, t.x, s->iw);
  s->y = TS_s32ScreenY(d, t.y, s->iw);
  s->u = t.u;
  s->v = t.v;
  return true;
}

// One pass of the polygon clipper: keeps inside vertices and the crossing of every edge
// that changes side. Returns the new vertex count.
S32 s_s32ClipPolygon(const tsTVertex* in, S32 n, tsTVertex* out, Plane plane) {
  S32 m = 0;
  for (S32 i = 0; i < n && m + 2 <= HALF_CLIP_AREA; ++i) {
    const ClipVertex a = s_fromTVertex(in[i]);
    const ClipVertex b = s_fromTVertex(in[(i + 1) % n]);
    const bool bInA = s_s64Distance(a, plane) >= 0;
    const bool bInB = s_s64Distance(b, plane) >= 0;
    if (bInA) out[m++] = in[i];
    if (bInA != bInB) out[m++] = s_toTVertex(s_crossing(a, b, plane));
  }
  return m;
}

void s_vResetScanRange(tsDisplay* d) {
  d->MinScan = TS_MAX_SCANS;
  d->MaxScan = 0;
}

void s_vFillPolygon(tsDisplay* d, const tsVertex* const* ppVerts, S32 n) {
  s_vResetScanRange(d);
  for (S32 i = 0; i < n; ++i) tsDisplay_CalcScans(d, ppVerts[i], ppVerts[(i + 1) % n]);
  tsDisplay_DrawScans(d);
}

void s_vClipAndFillQuad(tsDisplay* d, const S32* idx) {
  tsTVertex* bufA = d->ClipTVerts;
  tsTVertex* bufB = d->ClipTVerts + HALF_CLIP_AREA;
  for (S32 k = 0; k < 4; ++k) bufA[k] = d->TVerts[idx[k]];
  S32 n = 4;
  for (Plane plane : {Plane::Near, Plane::Left, Plane::Right}) {
    n = s_s32ClipPolygon(bufA, n, bufB, plane);
    std::swap(bufA, bufB);
    if (n < 3) return;
  }
  const tsVertex* apVerts[HALF_CLIP_AREA];
  for (S32 k = 0; k < n; ++k) {
    if (!s_bProject(d, bufA[k], &d->ClipVerts[k])) return;
    d->ClipIndices[k] = k;
    apVerts[k] = &d->ClipVerts[k];
  }
  s_vFillPolygon(d, apVerts, n);
}

void s_vDrawQuad(tsDisplay* d, const S32* idx) {
  for (S32 k = 0; k < 4; ++k) {
    if (!s_bValidIndex(d, idx[k])) return;
  }
  const tsTVertex* t[4] = {&d->TVerts[idx[0]], &d->TVerts[idx[1]], &d->TVerts[idx[2]],
                           &d->TVerts[idx[3]]};
  const S32 s32And = t[0]->clip & t[1]->clip & t[2]->clip & t[3]->clip;
  const S32 s32Or = t[0]->clip | t[1]->clip | t[2]->clip | t[3]->clip;
  if (s32And != 0) return;
  if ((s32Or & TS_CLIP_ALL) == 0) {
    const tsVertex* apVerts[4] = {&d->SVerts[idx[0]], &d->SVerts[idx[1]], &d->SVerts[idx[2]],
                                  &d->SVerts[idx[3]]};
    s_vFillPolygon(d, apVerts, 4);
    return;
  }
  if ((s32Or & TS_CLIP_W_ZERO) != 0) return;
  s_vClipAndFillQuad(d, idx);
}

void s_vDrawSegment(tsDisplay* d, S32 ia, S32 ib) {
  if (!s_bValidIndex(d, ia) || !s_bValidIndex(d, ib)) return;
  const tsTVertex& ta = d->TVerts[ia];
  const tsTVertex& tb = d->TVerts[ib];
  const U32 color = d->CurColor & 0xFFFF;
  if ((ta.clip & tb.clip) != 0) return;
  if (ta.clip == 0 && tb.clip == 0) {
    tsDisplay_DrawLine(d, d->SVerts[ia].x, d->SVerts[ia].y, d->SVerts[ib].x, d->SVerts[ib].y,
                       color);
    return;
  }
  if (((ta.clip | tb.clip) & TS_CLIP_W_ZERO) != 0) return;
  ClipVertex a = s_fromTVertex(ta);
  ClipVertex b = s_fromTVertex(tb);
  for (Plane plane : {Plane::Near, Plane::Left, Plane::Right, Plane::Bottom, Plane::Top}) {
    const bool bInA = s_s64Distance(a, plane) >= 0;
    const bool bInB = s_s64Distance(b, plane) >= 0;
    if (!bInA && !bInB) return;
    if (!bInA) {
      a = s_crossing(a, b, plane);
    } else if (!bInB) {
      b = s_crossing(a, b, plane);
    }
  }
  tsVertex sa;
  tsVertex sb;
  if (!s_bProject(d, s_toTVertex(a), &sa) || !s_bProject(d, s_toTVertex(b), &sb)) return;
  tsDisplay_DrawLine(d, sa.x, sa.y, sb.x, sb.y, color);
}

// Per-row step of a value along an edge of height dy (16.16 rows).
S64 s_s64Step(S64 from, S64 to, S64 dy) { return s_s64Mul(to - from, 0x10000) / dy; }

// Fills one row between its two ends, sampling the texture along the span.
void s_vFillRow(tsDisplay* d, S32 row, const tsScanInfo& sc) {
  const S32 xs = std::clamp(s_s32Ceil16(sc.x1), 0, d->Width);
  const S32 xe = std::clamp(s_s32Ceil16(sc.x2), 0, d->Width);
  if (xe <= xs || sc.z1 <= 0 || sc.x2 <= sc.x1) return;
  // One division per row: w x 2^32 from the row's 1/w, then the ends back in 16.16.
  const S64 wq = (S64{1} << 56) / sc.z1;
  const S64 uL = s_s64Mul(wq, sc.u1) >> 32;
  const S64 uR = s_s64Mul(wq, sc.u2) >> 32;
  const S64 vL = s_s64Mul(wq, sc.v1) >> 32;
  const S64 vR = s_s64Mul(wq, sc.v2) >> 32;
  const S64 recip = (S64{1} << 32) / (static_cast<S64>(sc.x2) - sc.x1);  // 1/dx, 16.16
  const S64 du = s_s64Mul(uR - uL, recip) >> 16;
  const S64 dv = s_s64Mul(vR - vL, recip) >> 16;
  const S64 pre = (static_cast<S64>(xs) << 16) - sc.x1;
  S64 u = uL + (s_s64Mul(du, pre) >> 16);
  S64 v = vL + (s_s64Mul(dv, pre) >> 16);
  const U16* tex = d->CurTexturePtr;
  U16* out = s_pRow(d, row);
  for (S32 x = xs; x < xe; ++x) {
    // 16.16 coordinates of one texture width: 512 texels, wrapped.
    const S32 c = static_cast<S32>(u >> 7) & 511;
    const S32 r = static_cast<S32>(v >> 7) & 511;
    out[x] = tex[TS_u32TexelIndex(r, c)];
    u += du;
    v += dv;
  }
}

}  // namespace

void tsDisplay_DrawTextureQuad(tsDisplay* d, S32 count, const S32* indices) {
  if (d == nullptr || indices == nullptr) return;
  for (S32 q = 0; q + 4 <= count; q += 4) s_vDrawQuad(d, indices + q);
}

void tsDisplay_DrawLineStrip(tsDisplay* d, S32 count, const S32* indices) {
  if (d == nullptr || indices == nullptr) return;
  for (S32 k = 0; k + 1 < count; ++k) s_vDrawSegment(d, indices[k], indices[k + 1]);
}

void tsDisplay_CalcScans(tsDisplay* d, const tsVertex* v0, const tsVertex* v1) {
  if (d == nullptr || v0 == nullptr || v1 == nullptr || v0->y == v1->y) return;
  const tsVertex* a = v0;
  const tsVertex* b = v1;
  if (a->y > b->y) std::swap(a, b);
  const S32 rowFirst = std::max(0, s_s32Ceil16(a->y));
  const S32 rowEnd = std::min(s_s32Ceil16(b->y), s_s32Rows(d));
  if (rowFirst >= rowEnd) return;
  d->MinScan = std::min(d->MinScan, rowFirst);
  d->MaxScan = std::max(d->MaxScan, rowEnd);

  // Along the edge x, 1/w and u/w, v/w change linearly with the screen row.
  const S64 dy = static_cast<S64>(b->y) - a->y;
  const S64 za = static_cast<S64>(a->iw) << 8;
  const S64 zb = static_cast<S64>(b->iw) << 8;
  const S64 ua = s_s64Mul(a->u, a->iw) >> 16;
  const S64 ub = s_s64Mul(b->u, b->iw) >> 16;
  const S64 va = s_s64Mul(a->v, a->iw) >> 16;
  const S64 vb = s_s64Mul(b->v, b->iw) >> 16;
  const S64 sx = s_s64Step(a->x, b->x, dy);
  const S64 sz = s_s64Step(za, zb, dy);
  const S64 su = s_s64Step(ua, ub, dy);
  const S64 sv = s_s64Step(va, vb, dy);
  const S64 pre = (static_cast<S64>(rowFirst) << 16) - a->y;
  S64 x = a->x + (s_s64Mul(sx, pre) >> 16);
  S64 z = za + (s_s64Mul(sz, pre) >> 16);
  S64 u = ua + (s_s64Mul(su, pre) >> 16);
  S64 v = va + (s_s64Mul(sv, pre) >> 16);
  const S64 xMax = static_cast<S64>(d->Width) << 16;

  for (S32 row = rowFirst; row < rowEnd; ++row) {
    tsScanInfo& sc = d->Scans[row];
    const S32 xc = static_cast<S32>(std::clamp<S64>(x, 0, xMax));
    sc.z1 = z;
    if (sc.points == 0) {
      sc.x1 = sc.x2 = xc;
      sc.u1 = sc.u2 = u;
      sc.v1 = sc.v2 = v;
    } else if (xc < sc.x1) {
      sc.x1 = xc;
      sc.u1 = u;
      sc.v1 = v;
    } else {
      sc.x2 = xc;
      sc.u2 = u;
      sc.v2 = v;
    }
    ++sc.points;
    x += sx;
    z += sz;
    u += su;
    v += sv;
  }
}

void tsDisplay_DrawScans(tsDisplay* d) {
  if (d == nullptr) return;
  const S32 first = std::max(d->MinScan, 0);
  const S32 end = std::min(d->MaxScan, s_s32Rows(d));
  const bool bCanDraw = d->CurTexturePtr != nullptr && d->BackBuffer != nullptr;
  for (S32 row = first; row < end; ++row) {
    tsScanInfo& sc = d->Scans[row];
    if (sc.points >= 2 && bCanDraw) s_vFillRow(d, row, sc);
    sc.points = 0;
  }
  s_vResetScanRange(d);
}

void tsDisplay_DrawLine(tsDisplay* d, S32 x0, S32 y0, S32 x1, S32 y1, U32 color) {
  if (d == nullptr || d->BackBuffer == nullptr || d->Width <= 0 || d->Height <= 0) return;
  // Whole pixels, held inside the target on both sides.
  S32 x = std::clamp(x0 >> 16, 0, d->Width - 1);
  S32 y = std::clamp(y0 >> 16, 0, d->Height - 1);
  const S32 xEnd = std::clamp(x1 >> 16, 0, d->Width - 1);
  const S32 yEnd = std::clamp(y1 >> 16, 0, d->Height - 1);
  const S32 dx = std::abs(xEnd - x);
  const S32 dy = std::abs(yEnd - y);
  const S32 stepX = xEnd >= x ? 1 : -1;
  const S32 stepY = yEnd >= y ? 1 : -1;
  const U16 pixel = static_cast<U16>(color);
  // Bresenham along the major axis; as many pixels as it spans, the far end left out.
  if (dx >= dy) {
    S32 err = 2 * dy - dx;
    for (S32 i = 0; i < dx; ++i) {
      s_pRow(d, y)[x] = pixel;
      if (err > 0) {
        y += stepY;
        err -= 2 * dx;
      }
      err += 2 * dy;
      x += stepX;
    }
  } else {
    S32 err = 2 * dx - dy;
    for (S32 i = 0; i < dy; ++i) {
      s_pRow(d, y)[x] = pixel;
      if (err > 0) {
        x += stepX;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += stepY;
    }
  }
}
