#include <algorithm>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <vector>

#include "graphics/3d/ts_display.h"
#include "graphics/3d/ts_raster.h"
#include "graphics/3d/ts_texture.h"
#include "graphics/g_bitmap.h"
#include "tasklayer/l_mem.h"

namespace {

constexpr S32 ONE = 0x10000;
constexpr S32 SIZE = 64;  // target width and height
constexpr COLOR BACKGROUND = 0x0841;
constexpr COLOR LINE = 0xFFE0;

// Colour of the 64 x 64-texel block of texel (r, c): distinct for every block.
COLOR BlockColor(S32 r, S32 c) { return static_cast<COLOR>(0x8000 | (r / 64) << 5 | (c / 64)); }

// Client vertex value that lands on screen pixel p in the flat mode with an identity
// matrix: p = 32 + 32 x (value x 32 / 65,536).
S32 Px(S32 p) { return 64 * (p - 32); }

// A 64 x 64 display drawing into a bitmap's pixels, with a tiled block texture.
class Render3d : public ::testing::Test {
 protected:
  void SetUp() override {
    MEM_Init();  // the renderer's vertex arrays come from the memory partitions
    bmp = G_BUFFERS_pCreateBitmap(SIZE, SIZE, nullptr, nullptr);
    front.assign(SIZE * SIZE / 2, 0);
    d = std::make_unique<tsDisplay>();
    tsDisplay_Init(d.get(), SIZE, SIZE, front.data(), bmp->pBuffer);
    tsDisplay_ClearColorx(d.get(), BACKGROUND, 0);
    texture.resize(TS_TEXTURE_TEXELS);
    for (S32 r = 0; r < TS_TEXTURE_SIZE; ++r) {
      for (S32 c = 0; c < TS_TEXTURE_SIZE; ++c) texture[TS_u32TexelIndex(r, c)] = BlockColor(r, c);
    }
    d->CurTexturePtr = texture.data();
    for (S32 mode : {TS_PROJECTION, TS_MODELVIEW}) {
      tsDisplay_MatrixMode(d.get(), mode);
      tsDisplay_LoadIdentity(d.get());
    }
    tsDisplay_CombineMatrices(d.get());
  }
  void TearDown() override {
    tsDisplay_FreeVertexBuffers(d.get());
    G_BUFFERS_vFreeBitmap(bmp);
  }

  COLOR At(S32 x, S32 row) const { return G_PIXEL_colorGetPhysicalPixel(bmp, x, row); }

  std::vector<COLOR> Pixels() const {
    std::vector<COLOR> v(SIZE * SIZE);
    for (S32 r = 0; r < SIZE; ++r) {
      for (S32 x = 0; x < SIZE; ++x) v[r * SIZE + x] = At(x, r);
    }
    return v;
  }

  S32 CountNot(COLOR c) const {
    const auto v = Pixels();
    return static_cast<S32>(std::count_if(v.begin(), v.end(), [c](COLOR p) { return p != c; }));
  }

  // Loads client vertices (x, y, z) and texture coordinates and transforms them.
  BOOLEAN Load(const std::vector<S32>& xyz, const std::vector<S32>& uv) {
    verts = xyz;
    uvs = uv;
    tsDisplay_VertexPointer(d.get(), 3, 0, 0, verts.data());
    tsDisplay_TexCoordPointer(d.get(), 2, 0, 0, uvs.data());
    return tsDisplay_ProcessVertices(d.get(), 0, static_cast<S32>(verts.size() / 3));
  }

  void ExpectScanTableEmpty() const {
    for (const tsScanInfo& s : d->Scans) ASSERT_EQ(s.points, 0);
  }

  BITMAP* bmp = nullptr;
  std::vector<U32> front;
  std::unique_ptr<tsDisplay> d;
  std::vector<U16> texture;
  std::vector<S32> verts, uvs;
};

}  // namespace

TEST_F(Render3d, MatrixStacksReportOverflowAndUnderflow) {
  tsDisplay_MatrixMode(d.get(), TS_MODELVIEW);
  for (int i = 0; i < 14; ++i) tsDisplay_PushMatrix(d.get());
  EXPECT_EQ(d->MVStackPtr, 14);
  EXPECT_EQ(d->Error, 0);
  tsDisplay_PushMatrix(d.get());
  EXPECT_EQ(d->Error, TS_ERROR_MODELVIEW_OVERFLOW);
  EXPECT_EQ(d->MVStackPtr, 14);
  for (int i = 0; i < 14; ++i) tsDisplay_PopMatrix(d.get());
  d->Error = 0;
  tsDisplay_PopMatrix(d.get());
  EXPECT_EQ(d->Error, TS_ERROR_MODELVIEW_UNDERFLOW);
  EXPECT_EQ(d->MVStackPtr, 0);

  tsDisplay_MatrixMode(d.get(), TS_PROJECTION);
  tsDisplay_PopMatrix(d.get());
  EXPECT_EQ(d->Error, TS_ERROR_PROJECTION_UNDERFLOW);
  for (int i = 0; i < 15; ++i) tsDisplay_PushMatrix(d.get());
  EXPECT_EQ(d->Error, TS_ERROR_PROJECTION_OVERFLOW);
  EXPECT_EQ(d->ProjStackPtr, 14);

  // A push copies the top; a translation then acts on vertices before the old top.
  tsDisplay_MatrixMode(d.get(), TS_MODELVIEW);
  tsMatrix scale;
  tsMatrix_Identity(&scale);
  scale.m[0][0] = 2 * ONE;
  tsDisplay_LoadMatrixx(d.get(), &scale);
  tsDisplay_PushMatrix(d.get());
  tsDisplay_Translatex(d.get(), ONE, 0, 0);
  EXPECT_EQ(d->ModelView[1].m[3][0], 2 * ONE);
  EXPECT_EQ(d->ModelView[1].m[0][0], 2 * ONE);
  EXPECT_EQ(d->ModelView[0].m[3][0], 0);

  // Another mode leaves both stacks alone.
  tsDisplay_MatrixMode(d.get(), 7);
  tsDisplay_LoadIdentity(d.get());
  tsDisplay_PushMatrix(d.get());
  EXPECT_EQ(d->ModelView[1].m[3][0], 2 * ONE);
  EXPECT_EQ(d->MVStackPtr, 1);
}

TEST_F(Render3d, VertexPipelineProjectsAndCodesVertices) {
  ASSERT_TRUE(Load({0, 0, 0, Px(8), Px(40), 0, -3 * 2048, 0, 0}, {0, 0, ONE / 4, ONE, 0, 0}));
  // (0, 0, 0) lands in the centre; the v coordinate is flipped.
  EXPECT_EQ(d->SVerts[0].x, 32 * ONE);
  EXPECT_EQ(d->SVerts[0].y, 32 * ONE);
  EXPECT_EQ(d->SVerts[0].v, 0xFFFF);
  EXPECT_EQ(d->SVerts[1].x, 8 * ONE);
  EXPECT_EQ(d->SVerts[1].y, 40 * ONE);
  EXPECT_EQ(d->SVerts[1].u, ONE / 4);
  EXPECT_EQ(d->SVerts[1].v, 0xFFFF - ONE);
  EXPECT_EQ(d->SVerts[1].iw, 65536u);
  EXPECT_EQ(d->TVerts[1].clip, 0);
  // x = -3 w lies left of the view: outcode 0x4, screen (0, 0).
  EXPECT_EQ(d->TVerts[2].clip, TS_CLIP_LEFT);
  EXPECT_EQ(d->SVerts[2].x, 0);

  // A batch that lies entirely left of -w is rejected.
  EXPECT_FALSE(Load({-3 * 2048, 0, 0, -4 * 2048, 2048, 0}, {0, 0, 0, 0}));
  // An empty batch too.
  EXPECT_FALSE(tsDisplay_ProcessVertices(d.get(), 2, 2));

  // With the identity no depth moves a point on the screen: the inverse has a zero divisor
  // and answers 1.0 or -1.0 by the sign of the numerator.
  S32 z = 0;
  tsDisplay_CalcZ(d.get(), 48, 0, 0, &z);  // row 48 is y / w = 0.5: numerator 0.5
  EXPECT_EQ(z, ONE);
  tsDisplay_CalcZ(d.get(), 16, 0, 0, &z);
  EXPECT_EQ(z, -ONE);

  // w = 0: outcode 0x40 only.
  tsMatrix zero{};
  tsDisplay_MatrixMode(d.get(), TS_MODELVIEW);
  tsDisplay_LoadMatrixx(d.get(), &zero);
  tsDisplay_CombineMatrices(d.get());
  EXPECT_FALSE(Load({0, 0, 0}, {0, 0}));
  EXPECT_EQ(d->TVerts[0].clip, TS_CLIP_W_ZERO);
}

TEST_F(Render3d, CallerVertexArraysAreUsedAndNeverFreed) {
  std::vector<tsTVertex> tv(2);
  std::vector<tsVertex> sv(2);
  tsDisplay_SetVertexBuffers(d.get(), tv.data(), sv.data(), 2);
  ASSERT_TRUE(Load({0, 0, 0, Px(10), Px(10), 0}, {0, 0, 0, 0}));
  EXPECT_EQ(d->TVerts, tv.data());
  EXPECT_EQ(sv[1].x, 10 * ONE);
  // A larger batch gets arrays of the renderer's own; the caller's stay untouched.
  ASSERT_TRUE(Load({0, 0, 0, Px(10), Px(10), 0, Px(20), Px(20), 0}, {0, 0, 0, 0, 0, 0}));
  EXPECT_NE(d->TVerts, tv.data());
  EXPECT_NE(d->SVerts, sv.data());
  EXPECT_EQ(d->TVertCount, 3);
  EXPECT_EQ(d->SVerts[2].x, 20 * ONE);
  EXPECT_EQ(sv[1].x, 10 * ONE);
  // The renderer's arrays stay for a smaller batch, then grow again.
  tsTVertex* own = d->TVerts;
  ASSERT_TRUE(Load({0, 0, 0}, {0, 0}));
  EXPECT_EQ(d->TVerts, own);
  std::vector<S32> many(3 * 40, 0);
  std::vector<S32> manyUv(2 * 40, 0);
  ASSERT_TRUE(Load(many, manyUv));
  EXPECT_EQ(d->TVertCount, 40);
}

TEST_F(Render3d, ClearAndSwap) {
  EXPECT_EQ(CountNot(BACKGROUND), 0);
  tsDisplay_ClearColorx(d.get(), 0x1234, 0);
  EXPECT_EQ(bmp->pBuffer[0], 0x12341234u);
  d->Scans[5].points = 3;
  tsDisplay_SwapBuffers(d.get());
  EXPECT_EQ(d->Scans[5].points, 0);
  EXPECT_EQ(d->BackBuffer, front.data());
  EXPECT_EQ(d->RenderSurface, front.data());
  EXPECT_EQ(d->FrontBuffer, bmp->pBuffer);
}

// The reference picture: a textured quad and a line strip in the flat mode. The quad covers
// pixels 8..39 on both axes and maps the texture once, 16 texels a pixel, so every pixel's
// texel is known exactly; the strip is a horizontal, a vertical and a diagonal segment.
TEST_F(Render3d, TexturedQuadAndLineStripMatchTheReferencePicture) {
  ASSERT_TRUE(Load({Px(8), Px(8), 0, Px(40), Px(8), 0, Px(40), Px(40), 0, Px(8), Px(40), 0,
                    Px(4), Px(50), 0, Px(60), Px(50), 0, Px(60), Px(60), 0, Px(50), Px(52), 0},
                   {0, 0, ONE, 0, ONE, ONE, 0, ONE, 0, 0, 0, 0, 0, 0, 0, 0}));
  const S32 quad[4] = {0, 1, 2, 3};
  tsDisplay_DrawTextureQuad(d.get(), 4, quad);
  tsDisplay_SetColor(d.get(), 0xABCD0000u | LINE);
  const S32 strip[4] = {4, 5, 6, 7};
  tsDisplay_DrawLineStrip(d.get(), 4, strip);
  ExpectScanTableEmpty();

  std::vector<COLOR> expected(SIZE * SIZE, BACKGROUND);
  for (S32 row = 8; row < 40; ++row) {
    // Row 8 has v = 0, flipped to 0xFFFF: texel row 511, then 16 texel rows up per row.
    const S32 texRow = 511 - 16 * (row - 8);
    for (S32 x = 8; x < 40; ++x) expected[row * SIZE + x] = BlockColor(texRow, 16 * (x - 8));
  }
  for (S32 x = 4; x < 60; ++x) expected[50 * SIZE + x] = LINE;
  for (S32 row = 50; row < 60; ++row) expected[row * SIZE + 60] = LINE;
  // (60, 60) to (50, 52): x is the major axis, 10 pixels, the end (50, 52) left out.
  const S32 diagonalRows[10] = {60, 59, 58, 58, 57, 56, 55, 54, 54, 53};
  for (S32 k = 0; k < 10; ++k) expected[diagonalRows[k] * SIZE + 60 - k] = LINE;

  const auto actual = Pixels();
  for (S32 i = 0; i < SIZE * SIZE; ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "column " << i % SIZE << " row " << i / SIZE;
  }
  EXPECT_EQ(CountNot(BACKGROUND), 32 * 32 + 56 + 10 + 10);
}

TEST_F(Render3d, LineDrawerWritesTheMajorAxisSpanWithoutTheEnd) {
  tsDisplay_DrawLine(d.get(), 0, 0, 10 * ONE, 3 * ONE, LINE);
  EXPECT_EQ(CountNot(BACKGROUND), 10);
  EXPECT_EQ(At(0, 0), LINE);
  EXPECT_EQ(At(10, 3), BACKGROUND);
  EXPECT_EQ(At(9, 3), LINE);
  // Ends beyond the target are held inside it, on both sides.
  tsDisplay_ClearColorx(d.get(), BACKGROUND, 0);
  tsDisplay_DrawLine(d.get(), -5 * ONE, 70 * ONE, 100 * ONE, 70 * ONE, LINE);
  EXPECT_EQ(CountNot(BACKGROUND), 63);
  EXPECT_EQ(At(0, 63), LINE);
}

TEST_F(Render3d, LineStripIsClippedAtTheViewEdges) {
  // From 48 pixels left of the target to its middle, and up beyond its top.
  ASSERT_TRUE(Load({Px(-48), Px(10), 0, Px(20), Px(10), 0, Px(20), Px(200), 0},
                   {0, 0, 0, 0, 0, 0}));
  tsDisplay_SetColor(d.get(), LINE);
  const S32 strip[3] = {0, 1, 2};
  tsDisplay_DrawLineStrip(d.get(), 3, strip);
  for (S32 x = 0; x < 20; ++x) EXPECT_EQ(At(x, 10), LINE) << x;
  // Cut at y = w, the top row of the target: as every segment, it leaves its end out.
  for (S32 row = 10; row < 63; ++row) EXPECT_EQ(At(20, row), LINE) << row;
  EXPECT_EQ(CountNot(BACKGROUND), 20 + 53);
  // A strip of one index draws nothing; indices outside the arrays are skipped.
  tsDisplay_ClearColorx(d.get(), BACKGROUND, 0);
  const S32 bad[3] = {0, 7, -1};
  tsDisplay_DrawLineStrip(d.get(), 1, strip);
  tsDisplay_DrawLineStrip(d.get(), 3, bad);
  EXPECT_EQ(CountNot(BACKGROUND), 0);
}

TEST_F(Render3d, QuadCrossingTheLeftEdgeIsCutAndFillsFromColumnZero) {
  // Pixels -16..16 wide, rows 8..40: the left half lies outside x = -w.
  ASSERT_TRUE(Load({Px(-16), Px(8), 0, Px(16), Px(8), 0, Px(16), Px(40), 0, Px(-16), Px(40), 0},
                   {0, 0, ONE, 0, ONE, ONE, 0, ONE}));
  const S32 quad[4] = {0, 1, 2, 3};
  tsDisplay_DrawTextureQuad(d.get(), 4, quad);
  for (S32 x = 0; x < 16; ++x) {
    // Column x shows u = (x + 16) / 32: texel column 16 (x + 16).
    EXPECT_EQ(At(x, 20), BlockColor(511 - 16 * 12, 16 * (x + 16))) << x;
  }
  EXPECT_EQ(At(16, 20), BACKGROUND);
  EXPECT_EQ(CountNot(BACKGROUND), 16 * 32);
  ExpectScanTableEmpty();
}

TEST_F(Render3d, QuadTallerThanTheTargetFillsEveryRowAndNoMore) {
  ASSERT_TRUE(Load({Px(10), Px(-100), 0, Px(20), Px(-100), 0, Px(20), Px(300), 0,
                    Px(10), Px(300), 0},
                   {0, 0, ONE, 0, ONE, ONE, 0, ONE}));
  const S32 quad[4] = {0, 1, 2, 3};
  tsDisplay_DrawTextureQuad(d.get(), 4, quad);
  EXPECT_EQ(CountNot(BACKGROUND), 10 * SIZE);
  ExpectScanTableEmpty();
  EXPECT_EQ(d->MinScan, TS_MAX_SCANS);
  EXPECT_EQ(d->MaxScan, 0);
}

TEST_F(Render3d, TriangleGivenAsQuadAndHorizontalEdges) {
  // A horizontal edge records nothing.
  tsVertex a{};
  tsVertex b{};
  a.x = 0;
  b.x = 30 * ONE;
  a.y = b.y = 10 * ONE;
  tsDisplay_CalcScans(d.get(), &a, &b);
  EXPECT_EQ(d->Scans[10].points, 0);
  EXPECT_EQ(d->MinScan, TS_MAX_SCANS);

  // Triangle (10, 10), (30, 10), (10, 30) with its last corner given twice.
  ASSERT_TRUE(Load({Px(10), Px(10), 0, Px(30), Px(10), 0, Px(10), Px(30), 0},
                   {0, 0, ONE, 0, 0, ONE}));
  const S32 quad[4] = {0, 1, 2, 2};
  tsDisplay_DrawTextureQuad(d.get(), 4, quad);
  // Row 10 + k covers columns 10 .. 29 - k.
  S32 s32Expected = 0;
  for (S32 k = 0; k < 20; ++k) s32Expected += 20 - k;
  EXPECT_EQ(CountNot(BACKGROUND), s32Expected);
  EXPECT_NE(At(10, 29), BACKGROUND);
  EXPECT_EQ(At(11, 29), BACKGROUND);
  ExpectScanTableEmpty();
}

// A ground plane seen in perspective: camera 1.5 above it, the quad from 2 to 6 deep.
class Perspective3d : public Render3d {
 protected:
  void SetUp() override {
    Render3d::SetUp();
    d->RenderMode = 0;
    tsDisplay_MatrixMode(d.get(), TS_PROJECTION);
    tsDisplay_LoadIdentity(d.get());
    tsDisplay_Perspective(d.get(), 90.0f, 1.0f, 1.0f, 100.0f);
    tsDisplay_MatrixMode(d.get(), TS_MODELVIEW);
    tsDisplay_LoadIdentity(d.get());
    tsDisplay_Translatex(d.get(), 0, -3 * ONE / 2, 0);
    tsDisplay_CombineMatrices(d.get());
    // The texture: rows below 256 one colour, the rest another.
    for (S32 r = 0; r < TS_TEXTURE_SIZE; ++r) {
      for (S32 c = 0; c < TS_TEXTURE_SIZE; ++c) texture[TS_u32TexelIndex(r, c)] = r < 256 ? 0x001F : 0xF800;
    }
  }
  // Client value of a model coordinate m (16.16): x and y are m / 32, z is -m / 32.
  static S32 M(double m) { return static_cast<S32>(m * ONE / 32); }
};

TEST_F(Perspective3d, GroundPlaneIsPerspectiveCorrectAlongItsDepth) {
  ASSERT_TRUE(Load({M(-1), 0, -M(2), M(1), 0, -M(2), M(1), 0, -M(6), M(-1), 0, -M(6)},
                   {0, ONE / 16, ONE, ONE / 16, ONE, ONE * 15 / 16, 0, ONE * 15 / 16}));
  const S32 quad[4] = {0, 1, 2, 3};
  tsDisplay_DrawTextureQuad(d.get(), 4, quad);
  // Near edge at row 32 - 32 x 1.5 / 2 = 8, far edge at 32 - 32 x 1.5 / 6 = 24 (the far
  // edge's row may round either way).
  EXPECT_EQ(At(32, 7), BACKGROUND);
  EXPECT_NE(At(32, 8), BACKGROUND);
  EXPECT_NE(At(32, 23), BACKGROUND);
  EXPECT_EQ(At(32, 25), BACKGROUND);
  // Wider near the viewer: row 8 spans 16..47, row 23 (depth 5.33) 26..37.
  EXPECT_NE(At(16, 8), BACKGROUND);
  EXPECT_NE(At(47, 8), BACKGROUND);
  EXPECT_EQ(At(15, 8), BACKGROUND);
  EXPECT_EQ(At(48, 8), BACKGROUND);
  EXPECT_EQ(At(24, 23), BACKGROUND);
  EXPECT_NE(At(27, 23), BACKGROUND);

  // The texture's middle (v = 0.5) lies at depth 4, which projects to row 20, not to the
  // middle row 16 that a linear interpolation would give.
  S32 sx = 0;
  S32 sy = 0;
  ASSERT_TRUE(tsDisplay_ProjectPoint(d.get(), 0, 0, -4 * ONE, &sx, &sy));
  EXPECT_EQ(sx, 32);
  EXPECT_EQ(sy, 20);
  S32 firstFar = -1;
  for (S32 row = 8; row < 24 && firstFar < 0; ++row) {
    if (At(32, row) == 0x001F) firstFar = row;
  }
  EXPECT_NEAR(firstFar, 20, 1);

  // Inverse projections: row 20 at x = y = 0 is depth 4; column 40 at depth 4 is x = 1.
  S32 z = 0;
  tsDisplay_CalcZ(d.get(), 20, 0, 0, &z);
  EXPECT_NEAR(z, -4 * ONE, ONE / 8);
  S32 x = 0;
  tsDisplay_CalcX(d.get(), 40, &x, 0, -4 * ONE);
  EXPECT_NEAR(x, ONE, ONE / 64);

  // Point tests: behind the camera fails the near plane, not the far one.
  EXPECT_FALSE(tsDisplay_ClipCheck(d.get(), 0, 0, ONE, TS_CLIP_NEAR));
  EXPECT_TRUE(tsDisplay_ClipCheck(d.get(), 0, 0, ONE, TS_CLIP_FAR));
  EXPECT_TRUE(tsDisplay_ClipCheck(d.get(), 0, 0, -4 * ONE, TS_CLIP_ALL));
  EXPECT_FALSE(tsDisplay_ClipCheck(d.get(), 10 * ONE, 0, -4 * ONE, TS_CLIP_RIGHT));
}

TEST_F(Perspective3d, QuadsBehindOrThroughTheNearPlane) {
  // Entirely behind the viewer: every outcode has the near bit, nothing is drawn.
  Load({M(-1), 0, M(2), M(1), 0, M(2), M(1), 0, M(6), M(-1), 0, M(6)},
       {0, 0, ONE, 0, ONE, ONE, 0, ONE});
  for (S32 k = 0; k < 4; ++k) EXPECT_NE(d->TVerts[k].clip & TS_CLIP_NEAR, 0);
  const S32 quad[4] = {0, 1, 2, 3};
  tsDisplay_DrawTextureQuad(d.get(), 4, quad);
  EXPECT_EQ(CountNot(BACKGROUND), 0);

  // From behind the viewer to depth 6 and wider than the view: cut at the near plane and
  // both sides, the rows beyond the target left to the scan conversion.
  ASSERT_TRUE(Load({M(-20), 0, M(3), M(20), 0, M(3), M(20), 0, -M(6), M(-20), 0, -M(6)},
                   {0, 0, ONE, 0, ONE, ONE, 0, ONE}));
  tsDisplay_DrawTextureQuad(d.get(), 4, quad);
  // Every row from the bottom of the target up to the far edge (row 24) is full width.
  for (S32 row : {0, 10, 23}) {
    EXPECT_NE(At(0, row), BACKGROUND) << row;
    EXPECT_NE(At(63, row), BACKGROUND) << row;
  }
  EXPECT_EQ(At(32, 25), BACKGROUND);
  const S32 filled = CountNot(BACKGROUND);
  EXPECT_TRUE(filled == 24 * SIZE || filled == 25 * SIZE) << filled;
  ExpectScanTableEmpty();
}
