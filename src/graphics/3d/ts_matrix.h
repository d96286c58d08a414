// Fixed-point 4x4 matrices of the 3-D renderer: 64-bit entries with 16 fractional bits.
// Points are row vectors multiplied from the left (p' = p x M): row 3 holds the
// translation, column 3 the projective terms. Every routine is a pure function.
#pragma once

#include <array>

#include "system/types.h"

// A 4x4 matrix, row-major, each entry 16.16 (65,536 = 1.0) in 64 bits.
typedef struct _tsMatrix {
  S64 m[4][4];
} tsMatrix;

// Sine and cosine with 30 fractional bits (1.0 = 2^30).
typedef struct {
  S32 sin;
  S32 cos;
} TrigRec;

// Quarter-wave sine table with 14 fractional bits: entry i = floor(16,384 x sin(i x 90 / 1023
// degrees)) for i = 0..1023 (1.0 at entry 1023), and entry 1024 = 16,384 as well.
extern const std::array<S16, 1025> SinTab;

// Sets m to the identity.
void tsMatrix_Identity(tsMatrix* m);

// m0 = m2 x m1 (16.16 products summed in 64 bits, then shifted right by 16). m0 may be the
// same matrix as m1 or m2: the product is formed aside and then stored.
void tsMatrix_Multiply(tsMatrix* m0, const tsMatrix* m1, const tsMatrix* m2);

// Adds the 16.16 offsets x, y, z to the translation row (m[3][0..2]); nothing else changes.
void tsMatrix_Translatex(tsMatrix* m, S32 x, S32 y, S32 z);

// Perspective matrix for a vertical field of view in degrees, an aspect ratio and the near
// and far planes. Entries that do not fit (a zero field of view, equal planes) are set to
// the nearest 64-bit value (0 for a value that is not a number).
void tsMatrix_SetFOV(tsMatrix* m, float fov, float aspect, float zn, float zf);

// Sine and cosine of an angle in which 0x10000 is a quarter turn (only the low 18 bits count).
void tsMatrix_Trig(S32 angle, TrigRec* t);

// Rotation by yaw, then pitch (angles as for tsMatrix_Trig; roll is ignored), with the
// rotated centre (x, y, z in 16.16; none counts as the origin) as its translation.
void tsMatrix_Set(tsMatrix* mat, S32 yaw, S32 pitch, S32 roll, const S32* center);

// dst[4i + j] = m[i][j] / 65,536 as float.
void tsMatrix_ToFloat(float* dst, const tsMatrix* m);

// dst[4i + j] = the low 32 bits of m[i][j].
void tsMatrix_ToFix(S32* dst, const tsMatrix* m);
