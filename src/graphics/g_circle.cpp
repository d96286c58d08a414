// Circle outlines (range rings, dials) and filled circles from the corner walk, on the
// drawing thread.
#include "graphics/g_circle.h"

#include <algorithm>

#include "graphics/g_corner_walk.h"
#include "graphics/g_line.h"

namespace {

// Mirrors each octant offset (a, b) of the walk into eight points about the centre; a diameter of
// 0 still plots the centre pixel.
void s_vOutline(BITMAP* pDest, COLOR color, const POINT* pCenter, U32 u32Diameter,
                bool bHold) {
  const S32 cx = pCenter->x, cy = pCenter->y;
  const S32 xMax = pDest->pixels_wide - 1, yMax = pDest->pixels_high - 1;
  G_CORNER_vWalk(G_WALK_CIRCLE, static_cast<S32>(u32Diameter), [&](S32 a, S32 b) {
    const POINT aPoints[8] = {{cx + a, cy + b}, {cx + a, cy - b}, {cx - a, cy - b},
                              {cx - a, cy + b}, {cx + b, cy + a}, {cx + b, cy - a},
                              {cx - b, cy - a}, {cx - b, cy + a}};
    for (const POINT& p : aPoints) {
      // Holding precedes the clip test in G_PIXEL_vPut, so a point left of column 0 moves to
      // column 0. The inner max covers a bitmap of zero size, because std::clamp needs its low
      // bound not above its high one.
      if (bHold)
        G_PIXEL_vPut(pDest, std::clamp(p.x, 0, std::max(xMax, 0)),
                     std::clamp(p.y, 0, std::max(yMax, 0)), color);
      else
        G_PIXEL_vPut(pDest, p.x, p.y, color);
    }
  });
}

void s_vSpan(BITMAP* pDest, COLOR color, S32 xa, S32 xb, S32 y) {
  const POINT a{xa, y}, b{xb, y};
  G_LINE_vDraw(pDest, color, &a, &b);
}

}  // namespace

void G_CIRCLE_vDraw(BITMAP* pDest, COLOR color, const POINT* pCenter, U32 u32Diameter) {
  s_vOutline(pDest, color, pCenter, u32Diameter, true);
}

void G_CIRCLE_vDrawWithNoBound(BITMAP* pDest, COLOR color, const POINT* pCenter,
                               U32 u32Diameter) {
  s_vOutline(pDest, color, pCenter, u32Diameter, false);
}

void G_CIRCLE_vDrawFilled(BITMAP* pDest, COLOR color, const POINT* pCenter, U32 u32Diameter) {
  const S32 cx = pCenter->x, cy = pCenter->y;
  // Diameter 4 makes the walk yield (0, 2) and (1, 1), giving half-widths 2, 1 and 0 at rows cy,
  // cy +/- 1 and cy +/- 2. Rows can be drawn more than once, so a blended span here would blend
  // them repeatedly.
  G_CORNER_vWalk(G_WALK_CIRCLE, static_cast<S32>(u32Diameter), [&](S32 a, S32 b) {
    s_vSpan(pDest, color, cx - a, cx + a, cy + b);
    s_vSpan(pDest, color, cx - a, cx + a, cy - b);
    s_vSpan(pDest, color, cx - b, cx + b, cy + a);
    s_vSpan(pDest, color, cx - b, cx + b, cy - a);
  });
}
