// Fixed-point trigonometry, square roots and 3-D vector helpers on 16.16 numbers.
#pragma once

#include <array>

#include "system/types.h"

// 16.16 fixed-point number (65,536 = 1.0). Angles are degrees in this format
// (90 degrees = 0x5A0000).
typedef S32 FIXED_POINT;

// A point or vector in 16.16 coordinates.
typedef struct tag_POINT_3D {
  FIXED_POINT x;
  FIXED_POINT y;
  FIXED_POINT z;
} POINT_3D;

// sin(x) for 0 <= x <= pi/2 by its Taylor series, for sine tables built at compile time;
// exact to a few units of the last bit of a double, far below the half-unit that rounding
// to 1/65,536 could notice.
constexpr double U_FIXED_POINT_dConstexprSin(double x) {
  double term = x;
  double sum = x;
  for (int n = 1; n < 20; ++n) {
    term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

// Number of entries of the quarter-wave sine table (0 to 90 degrees in 1/16 degree steps).
constexpr int FIXED_POINT_SIN_TABLE_SIZE = 1441;

// The quarter-wave sine table: entry i = round(sin(i / 16 degrees) x 65,536).
extern const std::array<S32, FIXED_POINT_SIN_TABLE_SIZE> fpnSinLookupTable;

// Sine of an angle in 16.16 degrees, to the nearest 1/16 degree of the table. Any angle,
// negative ones included, is accepted. Pure; never fails.
FIXED_POINT U_FIXED_POINT_fpnSin(FIXED_POINT fpnAngle);

// Cosine of an angle in 16.16 degrees: the sine of the angle + 90 degrees.
FIXED_POINT U_FIXED_POINT_fpnCos(FIXED_POINT fpnAngle);

// Square root of a 16.16 value: floor(sqrt(a as an integer)) x 256; 0 for a <= 0.
FIXED_POINT U_FIXED_POINT_fpnSqrt(FIXED_POINT fpnA);

// Length of a 16.16 vector: floor(sqrt(x^2 + y^2 + z^2)), summed without overflow.
// A length beyond the 16.16 range gives the largest FIXED_POINT.
FIXED_POINT U_FIXED_POINT_fpnVectorLength(const POINT_3D* pVector);

// Writes L x R scaled to unit length (1.0 = 65,536) into pResult; when the product is the
// zero vector it is written unscaled. pResult may be one of the operands.
void U_FIXED_POINT_vNormalizedCrossProduct(POINT_3D* pResult, const POINT_3D* pLeft,
                                          const POINT_3D* pRight);
