// Integer geometry of the chart and highway panes: fixed-point sine and cosine, rotation,
// Mercator metres to pixels (plain and in perspective), segment intersection and
// clipping, a cheap distance test and the Mercator scale per band of northing. Integer
// arithmetic only, no allocation: these run per drawn vertex on the view task.
#pragma once

#include <cstddef>

#include "system/types.h"

// GP_ROTCONTEXT is the chart kit's rotation context; these helpers read only its integer
// sine and cosine, scaled by 1024.
#include "platform/chartkit/chartkit.h"

// floor(log2 |nVal|); 0 for 0 and +-1.
S32 U_NAV_nIntLog2(S32 nVal);

// Sine of a whole-degree angle (any value) scaled by 65,536.
S32 U_NAV_nIntSin(S32 nAngle);

// Cosine of a whole-degree angle scaled by 65,536 (the sine of nAngle + 90).
S32 U_NAV_nIntCos(S32 nAngle);

// Rotates a point by the context: x' = (x cos - y sin + 512) >> 10,
// y' = (y cos + x sin + 512) >> 10 (64-bit products).
void U_NAV_vRotatePoint(const GP_ROTCONTEXT *pRot, const POINT *pBefore, POINT *pAfter);

// Replaces *pPoint, an offset from the pane centre in Mercator metres, by its pixel:
// rotated when pRot is given, scaled by nPixelsPerMMM (pixels per Mercator metre x 2^20)
// and moved to the pane centre *pCenterOffset.
void U_NAV_vConvertMMToPixel(POINT *pPoint, const GP_ROTCONTEXT *pRot, const POINT *pCenterOffset,
                             S32 nPixelsPerMMM);

// U_NAV_vConvertMMToPixel of each of the n points, in place.
void U_NAV_vConvertMMToPixels(POINT *pPoints, size_t n, const GP_ROTCONTEXT *pRot, const POINT *pCenterOffset,
                              S32 nPixelsPerMMM);

// As U_NAV_vConvertMMToPixel without the rotation.
void U_NAV_vConvertMMToPixelNoRotation(POINT *pPoint, const POINT *pCenterOffset, S32 nPixelsPerMMM);

// Perspective projection of the highway view: *pPoint, an offset from the boat in
// Mercator metres, seen from an eye nEyeOffsetMM behind the boat at height nAltitude.
// A point at or behind the eye becomes the pixel (0, 0).
void U_NAV_vConvertMMToHighwayViewPixel(POINT *pPoint, S32 nAltitude, const GP_ROTCONTEXT *pRot,
                                        const POINT *pCenterOffset, S32 nPixelsPerMMM,
                                        S32 nEyeOffsetMM);

// The offsets whose highway pixels (U_NAV_vConvertMMToHighwayViewPixel at altitude 0) lie
// within nReach of a pixel in x and in y, as the rounded quotients of the projection's two
// divisions: an offset is tested against the window with its turn and a few
// multiplications instead of being divided out.
typedef struct {
  S64 nPerDepth, nPerHalfDepth, nConstant;  // the least numerator for depth D: a D + b (D / 2) + c
} U_NAV_HIGHWAY_BOUND;

typedef struct {
  BOOLEAN bValid;
  S64 nUnit;  // 16 where the projection scales the offset up before its turn, else 1
  S64 nEye;   // the eye's distance in those units
  // The depths (the eye's distance plus the turned offset's y) whose y quotients lie in the
  // window: the y division's numerator is the same for every offset, so they are a range.
  // Within it the x bounds are computed without overflow.
  S64 nDepthLow, nDepthHigh;
  // The least x numerators whose quotients reach the window and pass it.
  U_NAV_HIGHWAY_BOUND aBoundX[2];
} U_NAV_HIGHWAY_WINDOW;

void U_NAV_vHighwayWindow(U_NAV_HIGHWAY_WINDOW *pWindow, POINT pixel, S32 nReach, const POINT *pCenterOffset,
                          S32 nPixelsPerMMM, S32 nEyeOffsetMM);

// The part of a window that depends on the pixel's row alone, for a caller that makes many
// windows on a few rows: the window of a pixel is its row's, made with the same reach,
// centre, scale and eye, completed by U_NAV_vHighwayWindowInRow with the pixel's x.
typedef struct {
  BOOLEAN bValid;
  S32 nBits;                  // the bit length of the row's largest quotient bound
  S64 nDepthLow, nDepthHigh;  // the window's depth range, for depths up to 2^(61 - nBits)
} U_NAV_HIGHWAY_ROW;

void U_NAV_vHighwayRow(U_NAV_HIGHWAY_ROW *pRow, S32 nPixelY, S32 nReach, const POINT *pCenterOffset,
                       S32 nPixelsPerMMM, S32 nEyeOffsetMM);
void U_NAV_vHighwayWindowInRow(U_NAV_HIGHWAY_WINDOW *pWindow, const U_NAV_HIGHWAY_ROW *pRow, S32 nPixelX,
                               S32 nReach, const POINT *pCenterOffset, S32 nPixelsPerMMM, S32 nEyeOffsetMM);

// The least numerator of a bound for depth d: a d + b (d / 2) + c.
inline S64 U_NAV_nHighwayBound(const U_NAV_HIGHWAY_BOUND *pBound, S64 d) {
  return pBound->nPerDepth * d + pBound->nPerHalfDepth * (d >> 1) + pBound->nConstant;
}

// Turns (x, y) by the context's angle, in the context's 1/1024 fixed point, rounded.
inline void U_NAV_vTurn(const GP_ROTCONTEXT *pRot, S64 *pX, S64 *pY) {
  const S64 x = *pX, y = *pY;
  *pX = (x * pRot->IntCosAngle - y * pRot->IntSinAngle + 512) >> 10;
  *pY = (y * pRot->IntCosAngle + x * pRot->IntSinAngle + 512) >> 10;
}

// Whether the offset projects (U_NAV_vConvertMMToHighwayViewPixel at altitude 0, turned by
// *pRot) into the window. FALSE for an invalid window, for an offset at or behind the eye
// and where a product would overflow: the projection then tells. Inline: the highway view
// tests each point of its saved tracks.
inline BOOLEAN U_NAV_bInHighwayWindow(const U_NAV_HIGHWAY_WINDOW *pWindow, const POINT *pOffset,
                                      const GP_ROTCONTEXT *pRot) {
  if (!pWindow->bValid) return FALSE;
  S64 x = S64{pOffset->x} * pWindow->nUnit, y = S64{pOffset->y} * pWindow->nUnit;
  if (pRot != nullptr) U_NAV_vTurn(pRot, &x, &y);
  const S64 e = pWindow->nEye, d = e + y;
  if (d < pWindow->nDepthLow || d > pWindow->nDepthHigh) return FALSE;
  S64 nX = 0;
  if (__builtin_mul_overflow(e, x, &nX)) return FALSE;
  return nX >= U_NAV_nHighwayBound(&pWindow->aBoundX[0], d) && nX < U_NAV_nHighwayBound(&pWindow->aBoundX[1], d)
             ? TRUE
             : FALSE;
}

// Clips the segment *ppt0 -> *ppt1 (offsets from the boat) to the visible pentagon of the
// highway view. FALSE (points unchanged) when nothing of it is visible; else TRUE with
// the points moved onto the visible part.
BOOLEAN U_NAV_bClipLineToHighwayView(POINT *ppt0, POINT *ppt1, const GP_ROTCONTEXT *pRot,
                                     S32 nEyeOffsetMM);

// Keeps the segment inside the square [nLowerLimit, nUpperLimit] on both axes. Never
// rejects: a segment that misses the square ends as two points on its border.
void U_NAV_vClipLineToBox(POINT *ppt0, POINT *ppt1, S32 nLowerLimit, S32 nUpperLimit);

// Fraction (16.16) along pt1 -> pt2 at which the line through pt3 and pt4 is crossed,
// saturated to S32; 0x7FFFFFFF for parallel lines. *ps32CrossProduct (when given)
// receives the cross product of the two directions, saturated to S32: negative when
// pt1 -> pt2 crosses from the right of pt3 -> pt4 to its left.
S32 U_NAV_s32LineSegmentIntersection(POINT pt1, POINT pt2, POINT pt3, POINT pt4,
                                     S32 *ps32CrossProduct);

// TRUE when the offset ptMM lies within nThresholdMM of the origin (integer test).
BOOLEAN U_NAV_bDistanceLessThanOrEqual(POINT ptMM, S32 nThresholdMM);

// Mercator scale F at a northing: Mercator metres = ground metres x F / 1024.
U16 U_NAV_u16ScalingMMPerKm(S32 nLatMM);
