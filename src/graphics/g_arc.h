// One-pixel circular arcs (instrument dials). Angles are degrees, counter-clockwise from
// the +x axis (y upward); the arc runs counter-clockwise from the start to the end angle.
#pragma once

#include "graphics/g_bitmap.h"

// State of one 45-degree octant of an arc.
typedef enum {
  NO_PART = 0,
  STARTS_HERE = 1,
  ENTIRELY_FILLED = 2,
  ENDS_HERE = 3,
  ALL_HERE = 4,
  STARTS_ENDS_HERE = 5,
} ARC_CONDITIONS;

// Draws the arc of the given radius about *pCenter through the clip rule. A negative angle,
// a radius of 0 or a radius with bit 30 set draws nothing; angles of 360 or more are
// reduced below 360.
void G_ARC_vDraw(BITMAP* pDest, COLOR color, const POINT* pCenter, U32 u32Radius,
                 float fStartAngle, float fEndAngle);
