// Fixed-point math: sine and cosine from a quarter-wave table, square roots and vector
// helpers on 16.16 numbers. Pure functions with no state; they run on the caller's thread.
#include "util/u_fixed_point.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr S64 DEG_90 = 0x5A0000;
constexpr S64 DEG_180 = 0xB40000;
constexpr S64 DEG_360 = 0x1680000;

constexpr S32 s_s32Round(double v) { return static_cast<S32>(v + 0.5); }

constexpr std::array<S32, FIXED_POINT_SIN_TABLE_SIZE> s_makeSinTable() {
  constexpr double PI = 3.14159265358979323846;
  std::array<S32, FIXED_POINT_SIN_TABLE_SIZE> table{};
  for (int i = 0; i < FIXED_POINT_SIN_TABLE_SIZE; ++i) {
    table[i] = s_s32Round(U_FIXED_POINT_dConstexprSin(i / 16.0 * PI / 180.0) * 65536.0);
  }
  return table;
}

constexpr auto s_kSinTable = s_makeSinTable();
static_assert(s_kSinTable[0] == 0 && s_kSinTable[480] == 32768 && s_kSinTable[1440] == 65536);

// floor(sqrt(v)) for any 64-bit unsigned value: a double estimate, then corrected by one
// either way, since the double cannot hold every 64-bit value exactly.
U64 s_u64ISqrt(U64 v) {
  U64 r = static_cast<U64>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && (r > 0xFFFFFFFFull || r * r > v)) --r;
  while (r < 0xFFFFFFFFull && (r + 1) * (r + 1) <= v) ++r;
  return r;
}

S64 s_s64Square(S64 v) { return v * v; }

U64 s_u64SumOfSquares(S64 x, S64 y, S64 z) {
  // Each square of a 32-bit value fits in 62 bits; three of them fit in an unsigned 64.
  return static_cast<U64>(s_s64Square(x)) + static_cast<U64>(s_s64Square(y)) +
         static_cast<U64>(s_s64Square(z));
}

// 16.16 product kept to 32 bits, the fraction below 1/65,536 dropped.
S32 s_s32MulFixed(S32 a, S32 b) {
  return static_cast<S32>(static_cast<U32>((static_cast<S64>(a) * b) >> 16));
}

}  // namespace

const std::array<S32, FIXED_POINT_SIN_TABLE_SIZE> fpnSinLookupTable = s_kSinTable;

FIXED_POINT U_FIXED_POINT_fpnSin(FIXED_POINT fpnAngle) {
  bool bNegate = fpnAngle < 0;
  S64 a = bNegate ? -static_cast<S64>(fpnAngle) : fpnAngle;
  // A whole number of turns is removed; exactly 360 degrees stays and reads as sin 0 below.
  if (a > DEG_360) a = (a - 1) % DEG_360 + 1;
  if (a < DEG_180) {
    if (a > DEG_90) a = DEG_180 - a;
  } else {
    bNegate = !bNegate;
    a = (a - DEG_180 > DEG_90) ? DEG_360 - a : a - DEG_180;
  }
  const S32 s32Value = fpnSinLookupTable[static_cast<size_t>((a + 2048) >> 12)];
  return bNegate ? -s32Value : s32Value;
}

FIXED_POINT U_FIXED_POINT_fpnCos(FIXED_POINT fpnAngle) {
  // Formed in 64 bits so that angles near the top of the range do not wrap.
  const S64 a = static_cast<S64>(fpnAngle) + DEG_90;
  return U_FIXED_POINT_fpnSin(static_cast<FIXED_POINT>(a > INT32_MAX ? a - DEG_360 : a));
}

FIXED_POINT U_FIXED_POINT_fpnSqrt(FIXED_POINT fpnA) {
  if (fpnA <= 0) return 0;
  return static_cast<FIXED_POINT>(s_u64ISqrt(static_cast<U64>(fpnA)) << 8);
}

FIXED_POINT U_FIXED_POINT_fpnVectorLength(const POINT_3D* pVector) {
  if (pVector == nullptr) return 0;
  const U64 u64Length = s_u64ISqrt(s_u64SumOfSquares(pVector->x, pVector->y, pVector->z));
  if (u64Length > static_cast<U64>(std::numeric_limits<FIXED_POINT>::max())) {
    return std::numeric_limits<FIXED_POINT>::max();
  }
  return static_cast<FIXED_POINT>(u64Length);
}

void U_FIXED_POINT_vNormalizedCrossProduct(POINT_3D* pResult, const POINT_3D* pLeft,
                                          const POINT_3D* pRight) {
  if (pResult == nullptr || pLeft == nullptr || pRight == nullptr) return;
  const POINT_3D l = *pLeft;
  const POINT_3D r = *pRight;
  // Each difference is taken in 64 bits and kept to 32, as the components are 16.16.
  const S32 x = static_cast<S32>(static_cast<U32>(
      static_cast<S64>(s_s32MulFixed(l.y, r.z)) - s_s32MulFixed(l.z, r.y)));
  const S32 y = static_cast<S32>(static_cast<U32>(
      static_cast<S64>(s_s32MulFixed(l.z, r.x)) - s_s32MulFixed(l.x, r.z)));
  const S32 z = static_cast<S32>(static_cast<U32>(
      static_cast<S64>(s_s32MulFixed(l.x, r.y)) - s_s32MulFixed(l.y, r.x)));
  const S64 s64Length = static_cast<S64>(s_u64ISqrt(s_u64SumOfSquares(x, y, z)));
  if (s64Length == 0) {
    *pResult = {x, y, z};
    return;
  }
  pResult->x = static_cast<S32>((static_cast<S64>(x) * 65536) / s64Length);
  pResult->y = static_cast<S32>((static_cast<S64>(y) * 65536) / s64Length);
  pResult->z = static_cast<S32>((static_cast<S64>(z) * 65536) / s64Length);
}
