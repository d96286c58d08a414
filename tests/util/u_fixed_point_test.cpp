#include "util/u_fixed_point.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr FIXED_POINT DEG(int d) { return d * 65536; }

}  // namespace

TEST(FixedPoint, SineTableIsTheRoundedQuarterWave) {
  for (int i = 0; i < FIXED_POINT_SIN_TABLE_SIZE; ++i) {
    const double expected = std::round(std::sin(i / 16.0 * M_PI / 180.0) * 65536.0);
    ASSERT_EQ(fpnSinLookupTable[i], static_cast<S32>(expected)) << "entry " << i;
  }
}

TEST(FixedPoint, SineAndCosineFoldEveryQuadrantAndTurn) {
  struct Case {
    FIXED_POINT angle;
    FIXED_POINT sine;
  } cases[] = {
      {DEG(0), 0},           {DEG(30), 32768},      {DEG(-30), -32768},   {DEG(90), 65536},
      {DEG(150), 32768},     {DEG(180), 0},         {DEG(210), -32768},   {DEG(270), -65536},
      {DEG(330), -32768},    {DEG(360), 0},         {DEG(390), 32768},    {DEG(-390), -32768},
      {DEG(720 + 30), 32768}, {DEG(-270), 65536},
      // The nearest 1/16 degree is taken: 30 degrees + 1/64 reads entry 480.
      {DEG(30) + 1024, 32768},
  };
  for (const Case& c : cases) EXPECT_EQ(U_FIXED_POINT_fpnSin(c.angle), c.sine) << c.angle / 65536.0;
  EXPECT_EQ(U_FIXED_POINT_fpnCos(0), 65536);
  EXPECT_EQ(U_FIXED_POINT_fpnCos(DEG(60)), 32768);
  EXPECT_EQ(U_FIXED_POINT_fpnCos(DEG(180)), -65536);
  // Extreme angles neither wrap nor read outside the table.
  // -32,768 degrees is -8 degrees; 32,767.99998 degrees reads the entry of 8 degrees.
  EXPECT_EQ(U_FIXED_POINT_fpnSin(INT32_MIN), -U_FIXED_POINT_fpnSin(DEG(8)));
  EXPECT_EQ(U_FIXED_POINT_fpnSin(INT32_MAX), U_FIXED_POINT_fpnSin(DEG(8)));
  const FIXED_POINT big = U_FIXED_POINT_fpnCos(INT32_MAX);
  EXPECT_LE(std::abs(big), 65536);
}

TEST(FixedPoint, SquareRootAndVectorLength) {
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0x40000), 0x20000);
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0x10000), 0x10000);
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0x20000), 362 * 256);  // floor(sqrt(131072)) = 362
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0), 0);
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(-5), 0);
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(INT32_MAX), 46340 * 256);

  POINT_3D v{3 * 65536, 4 * 65536, 12 * 65536};
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&v), 13 * 65536);
  v = {-65536, 0, 0};
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&v), 65536);
  // Squares that overflow a signed 64-bit sum still give the true length (here saturated).
  v = {INT32_MIN, INT32_MIN, INT32_MIN};
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&v), INT32_MAX);
  v = {INT32_MAX, 0, 0};
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&v), INT32_MAX);
}

TEST(FixedPoint, NormalizedCrossProduct) {
  const POINT_3D x{2 * 65536, 0, 0};
  const POINT_3D y{0, 3 * 65536, 0};
  POINT_3D r{};
  U_FIXED_POINT_vNormalizedCrossProduct(&r, &x, &y);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 65536);
  U_FIXED_POINT_vNormalizedCrossProduct(&r, &y, &x);
  EXPECT_EQ(r.z, -65536);

  // A slanted pair: (1, 1, 0) x (0, 0, 1) = (1, -1, 0), of unit length 46341 per component.
  const POINT_3D a{65536, 65536, 0};
  const POINT_3D b{0, 0, 65536};
  U_FIXED_POINT_vNormalizedCrossProduct(&r, &a, &b);
  EXPECT_EQ(r.x, 46341);
  EXPECT_EQ(r.y, -46341);
  EXPECT_EQ(r.z, 0);

  // Parallel vectors: the zero product is left as it is; the result may alias an operand.
  POINT_3D p{65536, 2 * 65536, 0};
  const POINT_3D q{2 * 65536, 4 * 65536, 0};
  U_FIXED_POINT_vNormalizedCrossProduct(&p, &p, &q);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, 0);
}
