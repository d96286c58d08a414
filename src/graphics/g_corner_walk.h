// The integer walk through one octant of a circle shared by the rounded boxes, circles and
// arcs: doubled coordinates X (from 0 up) and Y (from a start value down) with an error
// term E; the pixel offsets are a = X / 2 and b = Y / 2. Internal to the raster library.
#pragma once

#include "system/types.h"

// Walk variants: which test decreases Y and how E changes.
enum G_CORNER_WALK_KIND {
  G_WALK_OUTLINE,  // E += 2X + 1; Y - 1 when E > 0, E -= 2Y - 1; draws every step
  G_WALK_FILL,     // E += X; Y - 1 when E >= 0, E -= Y; draws on even X
  G_WALK_CIRCLE,   // E += 2X + 1; Y - 1 when E >= 0, E -= 2Y - 1; draws on even X
};

// Runs the walk from Y = s32Start, E = -s32Start and calls fDraw(a, b) on each drawing step
// until X > Y.
template <typename F>
void G_CORNER_vWalk(G_CORNER_WALK_KIND eKind, S32 s32Start, F&& fDraw) {
  S32 X = 0, Y = s32Start, E = -s32Start;
  while (X <= Y) {
    if (eKind == G_WALK_OUTLINE || (X & 1) == 0) fDraw(X / 2, Y / 2);
    if (eKind == G_WALK_FILL) {
      E += X;
      ++X;
      if (E >= 0) {
        E -= Y;
        --Y;
      }
    } else {
      E += 2 * X + 1;
      ++X;
      if (eKind == G_WALK_OUTLINE ? E > 0 : E >= 0) {
        E -= 2 * Y - 1;
        --Y;
      }
    }
  }
}
