// Boxes for frames, panes, menus and data boxes: outlines and fills built from the line
// spans, rounded corners from the shared corner walk. Runs on the drawing thread.
#include "graphics/g_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/g_corner_walk.h"
#include "graphics/g_line.h"

namespace {

struct BoxEdges {
  S32 x0, y0, xr, yt, r;
};

BoxEdges s_edges(const POINT* pAnchor, U32 u32Width, U32 u32Height, U32 u32Radius = 0) {
  return {pAnchor->x, pAnchor->y, pAnchor->x + static_cast<S32>(u32Width) - 1,
          pAnchor->y + static_cast<S32>(u32Height) - 1, static_cast<S32>(u32Radius)};
}

void s_vSpan(BITMAP* pDest, COLOR color, S32 xa, S32 xb, S32 y) {
  const POINT a{xa, y}, b{xb, y};
  G_LINE_vDraw(pDest, color, &a, &b);
}

void s_vSpanAlpha(BITMAP* pDest, COLOR color, S32 xa, S32 xb, S32 y, U8 u8Alpha) {
  const POINT a{xa, y}, b{xb, y};
  G_LINE_vDrawAlpha(pDest, color, &a, &b, u8Alpha);
}

void s_vLine(BITMAP* pDest, COLOR color, S32 xa, S32 ya, S32 xb, S32 yb, bool bAlpha,
             U8 u8Alpha) {
  const POINT a{xa, ya}, b{xb, yb};
  if (bAlpha)
    G_LINE_vDrawAlpha(pDest, color, &a, &b, u8Alpha);
  else
    G_LINE_vDraw(pDest, color, &a, &b);
}

void s_vOutline(BITMAP* pDest, COLOR color, const BoxEdges& e, bool bAlpha, U8 u8Alpha) {
  s_vLine(pDest, color, e.x0, e.y0, e.x0, e.yt, bAlpha, u8Alpha);
  s_vLine(pDest, color, e.xr, e.y0, e.xr, e.yt, bAlpha, u8Alpha);
  s_vLine(pDest, color, e.x0, e.y0, e.xr, e.y0, bAlpha, u8Alpha);
  s_vLine(pDest, color, e.x0, e.yt, e.xr, e.yt, bAlpha, u8Alpha);
}

void s_vRoundedOutline(BITMAP* pDest, COLOR color, const BoxEdges& e, bool bAlpha,
                       U8 u8Alpha) {
  const S32 r = e.r;
  s_vLine(pDest, color, e.xr - r, e.y0, e.x0 + r, e.y0, bAlpha, u8Alpha);
  s_vLine(pDest, color, e.xr - r, e.yt, e.x0 + r, e.yt, bAlpha, u8Alpha);
  s_vLine(pDest, color, e.xr, e.yt - r, e.xr, e.y0 + r, bAlpha, u8Alpha);
  s_vLine(pDest, color, e.x0, e.yt - r, e.x0, e.y0 + r, bAlpha, u8Alpha);
  const S32 xl = e.x0 + r, xrr = e.xr - r, yu = e.yt - r, yd = e.y0 + r;
  G_CORNER_vWalk(G_WALK_OUTLINE, 2 * r, [&](S32 a, S32 b) {
    const POINT aPoints[8] = {{xl - b, yu + a}, {xl - b, yd - a}, {xl - a, yu + b},
                              {xl - a, yd - b}, {xrr + b, yu + a}, {xrr + b, yd - a},
                              {xrr + a, yu + b}, {xrr + a, yd - b}};
    for (const POINT& p : aPoints) {
      if (bAlpha)
        G_PIXEL_vPutAlpha(pDest, p.x, p.y, color, u8Alpha);
      else
        G_PIXEL_vPut(pDest, p.x, p.y, color);
    }
  });
}

// Calls fSpan(xLeft, xRight, y) for every span the rounded fill draws, in drawing order.
template <typename F>
void s_vRoundedFillSpans(const BoxEdges& e, F&& fSpan) {
  const S32 r = e.r;
  for (S32 y = e.y0 + r; y <= e.yt - r; ++y) fSpan(e.x0, e.xr, y);
  const S32 xl = e.x0 + r, xrr = e.xr - r, yu = e.yt - r, yd = e.y0 + r;
  G_CORNER_vWalk(G_WALK_FILL, 2 * r, [&](S32 a, S32 b) {
    fSpan(xl - a, xrr + a, yu + b);
    fSpan(xl - b, xrr + b, yu + a);
    fSpan(xl - a, xrr + a, yd - b);
    fSpan(xl - b, xrr + b, yd - a);
  });
}

// A blended box reads every pixel it writes: drawn a few rows behind its prefetches, it finds
// the page's lines in the caches.
constexpr S32 kPrefetchRowsAhead = 4;

}  // namespace

void G_BOX_vDraw(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                 U32 u32Height) {
  s_vOutline(pDest, color, s_edges(pAnchor, u32Width, u32Height), false, 0);
}

void G_BOX_vDrawFilled(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                       U32 u32Height) {
  const BoxEdges e = s_edges(pAnchor, u32Width, u32Height);
  // Rows outside the clip rectangle draw nothing; skip them without visiting each.
  const S32 yFrom = std::max(e.y0, pDest->s32ClipBottom), yTo = std::min(e.yt, pDest->s32ClipTop);
  if (yFrom > yTo) return;
  s_vSpan(pDest, color, e.x0, e.xr, yFrom);
  const S32 xFrom = std::max(e.x0, pDest->s32ClipLeft), xTo = std::min(e.xr, pDest->s32ClipRight);
  if (u32Width == 0 || xFrom > xTo) {  // (a box of no width still draws its span's two pixels)
    for (S32 y = yFrom + 1; y <= yTo; ++y) s_vSpan(pDest, color, e.x0, e.xr, y);
    return;
  }
  // Every other row is a copy of the first: the C library's copy runs several times as fast
  // as a span fill over a pane.
  const COLOR* pFirst = G_PIXEL_pAddress(pDest, xFrom, yFrom);
  const size_t nBytes = static_cast<size_t>(xTo - xFrom + 1) * sizeof(COLOR);
  for (S32 y = yFrom + 1; y <= yTo; ++y) std::memcpy(G_PIXEL_pAddress(pDest, xFrom, y), pFirst, nBytes);
}

void G_BOX_vDrawAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                      U32 u32Height, U8 u8Alpha) {
  s_vOutline(pDest, color, s_edges(pAnchor, u32Width, u32Height), true, u8Alpha);
}

void G_BOX_vDrawFilledAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                            U32 u32Height, U8 u8Alpha) {
  const BoxEdges e = s_edges(pAnchor, u32Width, u32Height);
  const S32 yFrom = std::max(e.y0, pDest->s32ClipBottom), yTo = std::min(e.yt, pDest->s32ClipTop);
  const S32 xFrom = std::max(e.x0, pDest->s32ClipLeft), xTo = std::min(e.xr, pDest->s32ClipRight);
  for (S32 y = yFrom; y <= yTo; ++y) {
    if (y + kPrefetchRowsAhead <= yTo) G_PIXEL_vPrefetchSpan(pDest, y + kPrefetchRowsAhead, xFrom, xTo);
    s_vSpanAlpha(pDest, color, e.x0, e.xr, y, u8Alpha);
  }
}

void G_BOX_vDrawRounded(BITMAP* pDest, COLOR color, const POINT* pAnchor, U32 u32Width,
                        U32 u32Height, U32 u32Radius) {
  s_vRoundedOutline(pDest, color, s_edges(pAnchor, u32Width, u32Height, u32Radius), false, 0);
}

void G_BOX_vDrawRoundedFilled(BITMAP* pDest, COLOR color, const POINT* pAnchor,
                              U32 u32Width, U32 u32Height, U32 u32Radius) {
  s_vRoundedFillSpans(s_edges(pAnchor, u32Width, u32Height, u32Radius),
                      [&](S32 xa, S32 xb, S32 y) { s_vSpan(pDest, color, xa, xb, y); });
}

void G_BOX_vDrawRoundedAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor,
                             U32 u32Width, U32 u32Height, U32 u32Radius, U8 u8Alpha) {
  s_vRoundedOutline(pDest, color, s_edges(pAnchor, u32Width, u32Height, u32Radius), true,
                    u8Alpha);
}

void G_BOX_vDrawRoundedFilledAlpha(BITMAP* pDest, COLOR color, const POINT* pAnchor,
                                   U32 u32Width, U32 u32Height, U32 u32Radius, U8 u8Alpha) {
  const BoxEdges e = s_edges(pAnchor, u32Width, u32Height, u32Radius);
  // Every span of a row is centred on the box, so the union is the widest one: collect
  // the widest span per row, then blend each row once.
  const S32 yLow = std::min(e.y0, e.yt - e.r), yHigh = std::max(e.yt, e.y0 + e.r);
  struct Span { S32 lo, hi; bool bSet; };
  std::vector<Span> aRows(static_cast<size_t>(yHigh - yLow + 1), Span{0, 0, false});
  s_vRoundedFillSpans(e, [&](S32 xa, S32 xb, S32 y) {
    Span& s = aRows[static_cast<size_t>(y - yLow)];
    const S32 lo = std::min(xa, xb), hi = std::max(xa, xb);
    if (!s.bSet) s = {lo, hi, true};
    s.lo = std::min(s.lo, lo);
    s.hi = std::max(s.hi, hi);
  });
  for (size_t i = 0; i < aRows.size(); ++i)
    if (aRows[i].bSet)
      s_vSpanAlpha(pDest, color, aRows[i].lo, aRows[i].hi, yLow + static_cast<S32>(i), u8Alpha);
}
