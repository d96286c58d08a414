// Circular arcs for dials: the circle's corner walk proposes eight candidates per step, one
// per octant, and each octant's state and the arc's end points decide which are drawn.
// Runs on the drawing thread.
#include "graphics/g_arc.h"

#include <cmath>

#include "graphics/g_corner_walk.h"

namespace {

constexpr double s_kDegToRad = 0.017453;

// State per octant, numbered counter-clockwise from the +x axis, and the arc's start and end
// points in bitmap coordinates.
struct ArcLimits {
  ARC_CONDITIONS aeState[8];
  S32 xs, ys, xe, ye;
};

int s_nOctant(float fAngle) { return (static_cast<int>(fAngle) / 45) % 8; }

// Decides one candidate: test value and limits already carry the octant's sign.
void arc_plot(const BITMAP* pDest, COLOR color, ARC_CONDITIONS eState, S32 x, S32 y, S32 test,
              S32 startLimit, S32 endLimit) {
  // The caller signs the test value so that it grows counter-clockwise: at or above the start
  // limit is past the start, at or below the end limit is before the end.
  bool bDraw = false;
  switch (eState) {
    case ENTIRELY_FILLED: bDraw = true; break;
    case STARTS_HERE: bDraw = test >= startLimit; break;
    case ENDS_HERE: bDraw = test <= endLimit; break;
    case ALL_HERE: bDraw = startLimit <= test && test <= endLimit; break;
    // The arc leaves and re-enters this octant, so only the gap between end and start stays empty.
    case STARTS_ENDS_HERE: bDraw = test <= endLimit || test >= startLimit; break;
    case NO_PART: break;
  }
  if (bDraw) G_PIXEL_vPut(pDest, x, y, color);
}

void s_vSetStates(ArcLimits& l, float fStart, float fEnd) {
  for (ARC_CONDITIONS& e : l.aeState) e = NO_PART;
  const int os = s_nOctant(fStart), oe = s_nOctant(fEnd);
  if (os != oe) {
    l.aeState[os] = STARTS_HERE;
    l.aeState[oe] = ENDS_HERE;
    // Wraps from octant 7 to 0: an arc from 300 to 100 degrees starts in 6, ends in 2 and fills 7,
    // 0 and 1.
    for (int o = (os + 1) % 8; o != oe; o = (o + 1) % 8) l.aeState[o] = ENTIRELY_FILLED;
  } else if (fEnd < fStart) {
    // The end lies just behind the start, so the arc runs nearly all the way round.
    for (ARC_CONDITIONS& e : l.aeState) e = ENTIRELY_FILLED;
    l.aeState[os] = STARTS_ENDS_HERE;
  } else {
    l.aeState[os] = ALL_HERE;
  }
}

}  // namespace

void G_ARC_vDraw(BITMAP* pDest, COLOR color, const POINT* pCenter, U32 u32Radius,
                 float fStartAngle, float fEndAngle) {
  if (fStartAngle < 0 || fEndAngle < 0) return;
  // A radius of 2^30 would make the diameter 2 * r overflow 32 signed bits.
  if (u32Radius == 0 || (u32Radius & 0x40000000u) != 0) return;
  // NaN passes the sign test above, and converting it to an octant number would be undefined.
  if (!std::isfinite(fStartAngle) || !std::isfinite(fEndAngle)) return;
  fStartAngle = std::fmod(fStartAngle, 360.0f);
  fEndAngle = std::fmod(fEndAngle, 360.0f);

  const S32 cx = pCenter->x, cy = pCenter->y, r = static_cast<S32>(u32Radius);
  ArcLimits l;
  s_vSetStates(l, fStartAngle, fEndAngle);
  l.xs = static_cast<S32>(cx + std::cos(fStartAngle * s_kDegToRad) * r);
  l.ys = static_cast<S32>(cy + std::sin(fStartAngle * s_kDegToRad) * r);
  l.xe = static_cast<S32>(cx + std::cos(fEndAngle * s_kDegToRad) * r);
  l.ye = static_cast<S32>(cy + std::sin(fEndAngle * s_kDegToRad) * r);

  // Octants 0, 3, 4 and 7 are tested by y, the others by x, negated where that coordinate falls
  // counter-clockwise. With centre (0, 0), radius 100 and a start at 60 degrees, xs is 50: in
  // octant 1, x = 40 passes as -40 >= -50, x = 60 does not.
  G_CORNER_vWalk(G_WALK_OUTLINE, 2 * r, [&](S32 a, S32 b) {
    arc_plot(pDest, color, l.aeState[0], cx + b, cy + a, cy + a, l.ys, l.ye);
    arc_plot(pDest, color, l.aeState[1], cx + a, cy + b, -(cx + a), -l.xs, -l.xe);
    arc_plot(pDest, color, l.aeState[2], cx - a, cy + b, -(cx - a), -l.xs, -l.xe);
    arc_plot(pDest, color, l.aeState[3], cx - b, cy + a, -(cy + a), -l.ys, -l.ye);
    arc_plot(pDest, color, l.aeState[4], cx - b, cy - a, -(cy - a), -l.ys, -l.ye);
    arc_plot(pDest, color, l.aeState[5], cx - a, cy - b, cx - a, l.xs, l.xe);
    arc_plot(pDest, color, l.aeState[6], cx + a, cy - b, cx + a, l.xs, l.xe);
    arc_plot(pDest, color, l.aeState[7], cx + b, cy - a, cy - a, l.ys, l.ye);
  });
}
