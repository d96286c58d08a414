// Fixed-point 4x4 matrices for the model-view and projection stacks of the 3-D renderer.
// Pure functions of their arguments; they run on the caller's thread.
#include "graphics/3d/ts_matrix.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "util/u_fixed_point.h"

namespace {

constexpr S64 ONE = 0x10000;

// Entry i holds the sine of i/1023 of a quarter turn with 14 fractional bits, so 90 degrees
// already falls on entry 1023. Entry 1024 repeats it, because the angle 0x10000 shifted right by 6
// gives index 1024.
constexpr std::array<S16, 1025> s_makeSinTab() {
  constexpr double PI = 3.14159265358979323846;
  std::array<S16, 1025> table{};
  for (int i = 0; i < 1024; ++i) {
    // The small bias keeps exact values (sin 30 degrees = 0.5 at entry 341) from falling
    // one unit short through the last bit of the series.
    const double v = 16384.0 * U_FIXED_POINT_dConstexprSin(i * (PI / 2.0) / 1023.0) + 1e-9;
    table[i] = static_cast<S16>(static_cast<int>(v));
  }
  table[1024] = 16384;
  return table;
}

constexpr auto s_kSinTab = s_makeSinTab();
static_assert(s_kSinTab[0] == 0 && s_kSinTab[341] == 8192 && s_kSinTab[1023] == 16384 &&
              s_kSinTab[1024] == 16384);

// Products keep their low 64 bits: formed unsigned, where wrapping is defined.
S64 s_s64Mul(S64 a, S64 b) {
  return static_cast<S64>(static_cast<U64>(a) * static_cast<U64>(b));
}

S64 s_s64Add(S64 a, S64 b) { return static_cast<S64>(static_cast<U64>(a) + static_cast<U64>(b)); }

S64 s_s64Sub(S64 a, S64 b) { return static_cast<S64>(static_cast<U64>(a) - static_cast<U64>(b)); }

// Factors within the 32-bit range cannot wrap here, as their product is at most 2^62. The right
// shift rounds towards minus infinity, not towards zero.
S64 s_s64MulShift(S64 a, S64 b) { return s_s64Mul(a, b) >> 16; }

// Float to 64-bit by truncation, held to the 64-bit range (0 for not-a-number).
S64 s_s64FromFloat(float f) {
  if (std::isnan(f)) return 0;
  // The range is tested before the cast, since casting an out-of-range float to an integer is
  // undefined.
  constexpr float fLimit = 9.2233720368547758e18f;  // 2^63, exactly representable
  if (f >= fLimit) return std::numeric_limits<S64>::max();
  if (f <= -fLimit) return std::numeric_limits<S64>::min();
  return static_cast<S64>(f);
}

// A full turn is 0x40000, and the mask wraps larger and negative angles into it. Bits 16 and 17
// pick the quadrant; odd quadrants read the table backwards and the upper two negate it. For
// example, 0x18000 (135 degrees) reads entry 0x8000 >> 6 = 512, as 45 degrees does.
S32 s_s32Sine(S32 a) {
  a &= 0x3FFFF;
  switch (a >> 16) {
    case 0:
      return s_kSinTab[a >> 6];
    case 1:
      return s_kSinTab[(0x20000 - a) >> 6];
    case 2:
      return -s_kSinTab[(a - 0x20000) >> 6];
    default:
      return -s_kSinTab[(0x40000 - a) >> 6];
  }
}

}  // namespace

const std::array<S16, 1025> SinTab = s_kSinTab;

void tsMatrix_Identity(tsMatrix* m) {
  if (m == nullptr) return;
  *m = {};
  for (int i = 0; i < 4; ++i) m->m[i][i] = ONE;
}

// With row vectors the result applies m2 first, then m1. It is built in a local matrix, so m0 may
// be the same object as m1 or m2, which the display's stack operations rely on.
void tsMatrix_Multiply(tsMatrix* m0, const tsMatrix* m1, const tsMatrix* m2) {
  if (m0 == nullptr || m1 == nullptr || m2 == nullptr) return;
  tsMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      S64 s64Sum = 0;
      for (int k = 0; k < 4; ++k) s64Sum = s_s64Add(s64Sum, s_s64Mul(m2->m[i][k], m1->m[k][j]));
      // Shifting once after the sum keeps the fraction bits of all four products until the end.
      r.m[i][j] = s64Sum >> 16;
    }
  }
  *m0 = r;
}

void tsMatrix_Translatex(tsMatrix* m, S32 x, S32 y, S32 z) {
  if (m == nullptr) return;
  m->m[3][0] = s_s64Add(m->m[3][0], x);
  m->m[3][1] = s_s64Add(m->m[3][1], y);
  m->m[3][2] = s_s64Add(m->m[3][2], z);
}

// fov is the full vertical angle in degrees; the constant is pi / 360, giving half of it in
// radians. Depth becomes (z - zn) * q and w becomes z, so zn maps to 0 and zf to w, matching the
// near and far outcodes. With zn = 1 and zf = 101, q is 1.01 and z = 101 gives 100 * 1.01 = 101.
void tsMatrix_SetFOV(tsMatrix* m, float fov, float aspect, float zn, float zf) {
  if (m == nullptr) return;
  const float h = 1.0f / std::tan(fov * 0.008726647f);
  const float w = h / aspect;
  const float q = zf / (zf - zn);
  *m = {};
  m->m[0][0] = s_s64FromFloat(w * 65536.0f);
  m->m[1][1] = s_s64FromFloat(h * 65536.0f);
  m->m[2][2] = s_s64FromFloat(q * 65536.0f);
  m->m[2][3] = ONE;
  m->m[3][2] = s_s64FromFloat(-(zn * 65536.0f * q));
}

void tsMatrix_Trig(S32 angle, TrigRec* t) {
  if (t == nullptr) return;
  // Shifted as unsigned: the table's 14 fractional bits become 30.
  t->sin = static_cast<S32>(static_cast<U32>(s_s32Sine(angle)) << 16);
  // Cosine is the sine a quarter turn ahead; the unsigned addition lets angles near the S32
  // maximum wrap.
  t->cos = static_cast<S32>(static_cast<U32>(s_s32Sine(static_cast<S32>(
                                static_cast<U32>(angle) + 0x10000u))) << 16);
}

// Builds a translation by center, then the yaw about y, then the pitch about x. Row 3 is therefore
// center multiplied by the rotation; a null center counts as zero, and roll has no effect.
void tsMatrix_Set(tsMatrix* mat, S32 yaw, S32 pitch, S32 /*roll*/, const S32* center) {
  if (mat == nullptr) return;
  TrigRec yawTrig;
  TrigRec pitchTrig;
  tsMatrix_Trig(yaw, &yawTrig);
  tsMatrix_Trig(pitch, &pitchTrig);
  // Drops 30 fractional bits to 16, so 1.0 goes from 0x40000000 to 0x10000.
  const S64 sy = yawTrig.sin >> 14;
  const S64 cy = yawTrig.cos >> 14;
  const S64 sp = pitchTrig.sin >> 14;
  const S64 cp = pitchTrig.cos >> 14;
  const S64 cx = center != nullptr ? center[0] : 0;
  const S64 c1 = center != nullptr ? center[1] : 0;
  const S64 cz = center != nullptr ? center[2] : 0;
  // Depth of center after the yaw alone, which the pitch then mixes with c1 in row 3.
  const S64 tz = s_s64Add(s_s64Mul(cz, cy), s_s64Mul(cx, sy)) >> 16;

  mat->m[0][0] = cy;
  mat->m[0][1] = s_s64MulShift(sp, sy);
  mat->m[0][2] = s_s64MulShift(cp, sy);
  mat->m[0][3] = 0;
  mat->m[1][0] = 0;
  mat->m[1][1] = cp;
  mat->m[1][2] = -sp;
  mat->m[1][3] = 0;
  mat->m[2][0] = -sy;
  mat->m[2][1] = s_s64MulShift(sp, cy);
  mat->m[2][2] = s_s64MulShift(cp, cy);
  mat->m[2][3] = 0;
  mat->m[3][0] = s_s64Sub(s_s64Mul(cx, cy), s_s64Mul(cz, sy)) >> 16;
  mat->m[3][1] = s_s64Add(s_s64Mul(c1, cp), s_s64Mul(tz, sp)) >> 16;
  mat->m[3][2] = s_s64Sub(s_s64Mul(tz, cp), s_s64Mul(c1, sp)) >> 16;
  mat->m[3][3] = ONE;
}

void tsMatrix_ToFloat(float* dst, const tsMatrix* m) {
  if (dst == nullptr || m == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) dst[4 * i + j] = static_cast<float>(m->m[i][j]) / 65536.0f;
  }
}

// Writes row by row and keeps the low 32 bits of each element, so values outside the S32 range
// wrap instead of saturating.
void tsMatrix_ToFix(S32* dst, const tsMatrix* m) {
  if (dst == nullptr || m == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) dst[4 * i + j] = static_cast<S32>(static_cast<U64>(m->m[i][j]));
  }
}
