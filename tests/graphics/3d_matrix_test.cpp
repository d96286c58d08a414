#include "graphics/3d/ts_matrix.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr S64 ONE = 65536;

tsMatrix Sample() {
  tsMatrix m;
  S64 v = -7 * ONE;
  for (auto& row : m.m) {
    for (S64& e : row) {
      e = v;
      v += 3 * ONE + 12345;
    }
  }
  return m;
}

// p x M for a 16.16 row vector (x, y, z, 1).
std::array<S64, 4> Apply(const tsMatrix& m, S64 x, S64 y, S64 z) {
  std::array<S64, 4> r{};
  for (int j = 0; j < 4; ++j) {
    r[j] = (x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + ONE * m.m[3][j]) >> 16;
  }
  return r;
}

}  // namespace

TEST(Matrix3d, SineTableAndTrigQuadrants) {
  EXPECT_EQ(SinTab[0], 0);
  EXPECT_EQ(SinTab[341], 8192);
  EXPECT_EQ(SinTab[1023], 16384);
  EXPECT_EQ(SinTab[1024], 16384);
  for (int i = 0; i < 1024; ++i) {
    ASSERT_NEAR(SinTab[i], 16384.0 * std::sin(i * M_PI / 2 / 1023), 1.0) << i;
  }
  struct Case {
    S32 angle;
    S32 sin;
    S32 cos;
  } cases[] = {
      {0, 0, 1 << 30},          {0x10000, 1 << 30, 0},   {0x20000, 0, -(1 << 30)},
      {0x30000, -(1 << 30), 0}, {0x40000, 0, 1 << 30},   {-0x10000, -(1 << 30), 0},
      {0x5000, SinTab[320] << 16, SinTab[704] << 16},  // cosine from (0x20000 - 0x15000) >> 6
  };
  for (const Case& c : cases) {
    TrigRec t;
    tsMatrix_Trig(c.angle, &t);
    EXPECT_EQ(t.sin, c.sin) << std::hex << c.angle;
    EXPECT_EQ(t.cos, c.cos) << std::hex << c.angle;
  }
}

TEST(Matrix3d, IdentityMultiplyAndTranslate) {
  tsMatrix id;
  tsMatrix_Identity(&id);
  const tsMatrix a = Sample();
  tsMatrix r;
  tsMatrix_Multiply(&r, &a, &id);
  EXPECT_EQ(0, memcmp(&r, &a, sizeof r));
  tsMatrix_Multiply(&r, &id, &a);
  EXPECT_EQ(0, memcmp(&r, &a, sizeof r));

  // m0 = m2 x m1: with T a translation and S a scale, p x (T x S) translates first.
  tsMatrix t = id;
  tsMatrix_Translatex(&t, ONE, 2 * ONE, -3 * ONE);
  EXPECT_EQ(t.m[3][0], ONE);
  EXPECT_EQ(t.m[3][2], -3 * ONE);
  EXPECT_EQ(t.m[3][3], ONE);
  tsMatrix s = id;
  s.m[0][0] = s.m[1][1] = s.m[2][2] = 2 * ONE;
  tsMatrix_Multiply(&r, &s, &t);
  const auto p = Apply(r, ONE, ONE, ONE);
  EXPECT_EQ(p[0], 4 * ONE);
  EXPECT_EQ(p[1], 6 * ONE);
  EXPECT_EQ(p[2], -4 * ONE);
  EXPECT_EQ(p[3], ONE);

  // The result may be one of the operands.
  tsMatrix b = a;
  tsMatrix_Multiply(&b, &b, &t);
  tsMatrix expected;
  tsMatrix_Multiply(&expected, &a, &t);
  EXPECT_EQ(0, memcmp(&b, &expected, sizeof b));
}

TEST(Matrix3d, PerspectiveMatrix) {
  tsMatrix m = Sample();
  tsMatrix_SetFOV(&m, 90.0f, 1.0f, 1.0f, 2.0f);
  EXPECT_NEAR(m.m[0][0], ONE, 2);
  EXPECT_NEAR(m.m[1][1], ONE, 2);
  EXPECT_EQ(m.m[2][2], 2 * ONE);
  EXPECT_EQ(m.m[3][2], -2 * ONE);
  EXPECT_EQ(m.m[2][3], ONE);
  EXPECT_EQ(m.m[3][3], 0);
  EXPECT_EQ(m.m[0][1], 0);
  tsMatrix_SetFOV(&m, 90.0f, 2.0f, 1.0f, 2.0f);
  EXPECT_NEAR(m.m[0][0], ONE / 2, 2);
  // Equal near and far planes give a saturated entry, not undefined behaviour.
  tsMatrix_SetFOV(&m, 90.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(m.m[2][2], INT64_MAX);
}

TEST(Matrix3d, RotationAboutACentre) {
  tsMatrix m;
  const S32 centre[3] = {2 * (S32)ONE, 3 * (S32)ONE, 5 * (S32)ONE};
  tsMatrix_Set(&m, 0, 0, 0x1234, centre);
  tsMatrix id;
  tsMatrix_Identity(&id);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], id.m[i][j]) << i << j;
  }
  EXPECT_EQ(m.m[3][0], 2 * ONE);
  EXPECT_EQ(m.m[3][1], 3 * ONE);
  EXPECT_EQ(m.m[3][2], 5 * ONE);

  // A quarter turn of yaw: row 0 = (cy, 0, sy), row 2 = (-sy, 0, cy).
  tsMatrix_Set(&m, 0x10000, 0, 0, centre);
  EXPECT_EQ(m.m[0][0], 0);
  EXPECT_EQ(m.m[0][2], ONE);
  EXPECT_EQ(m.m[2][0], -ONE);
  // Row 3 is the centre carried by the rotation of rows 0..2.
  const auto p = Apply(m, 0, 0, 0);
  EXPECT_EQ(p[0], -5 * ONE);
  EXPECT_EQ(p[1], 3 * ONE);
  EXPECT_EQ(p[2], 2 * ONE);

  // A quarter turn of pitch: row 1 = (0, cp, -sp) = (0, 0, -1).
  tsMatrix_Set(&m, 0, 0x10000, 0, nullptr);
  EXPECT_EQ(m.m[1][1], 0);
  EXPECT_EQ(m.m[1][2], -ONE);
  EXPECT_EQ(m.m[2][1], ONE);
  EXPECT_EQ(m.m[3][0], 0);
}

TEST(Matrix3d, ExportToFloatAndFix) {
  tsMatrix m;
  tsMatrix_Identity(&m);
  m.m[3][0] = -ONE / 2;
  m.m[1][2] = 0x123456789ABCLL;
  float f[16];
  tsMatrix_ToFloat(f, &m);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[5], 1.0f);
  EXPECT_EQ(f[15], 1.0f);
  EXPECT_EQ(f[12], -0.5f);
  EXPECT_EQ(f[1], 0.0f);
  S32 x[16];
  tsMatrix_ToFix(x, &m);
  EXPECT_EQ(x[0], ONE);
  EXPECT_EQ(x[12], -ONE / 2);
  EXPECT_EQ(x[6], static_cast<S32>(0x56789ABC));
}
