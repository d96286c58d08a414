// Fixed-point 3-D renderer, first half: the display record, its model-view and projection
// stacks, the transformation and projection of client vertices with their clip codes, and
// the inverse projections that find world points under screen rows and columns. No task
// starts the renderer; a caller uses it on its own thread with its own display record.
#include "graphics/3d/ts_display.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "graphics/3d/ts_pipeline.h"
#include "tasklayer/h_memory.h"

tsDisplay* g_CurDisplay = nullptr;

namespace {

constexpr S64 ONE = 0x10000;

tsMatrix* s_pTop(tsDisplay* d) {
  switch (d->MatrixMode) {
    case TS_MODELVIEW:
      return &d->ModelView[d->MVStackPtr];
    case TS_PROJECTION:
      return &d->Projection[d->ProjStackPtr];
    default:
      return nullptr;
  }
}

void s_vSetSizes(tsDisplay* d, S32 width, S32 height) {
  d->Width = std::max(width, 0);
  d->Height = std::max(height, 0);
  d->DispSize = d->Width * d->Height;
  d->RenderPitch = d->Width * 2;
  d->ViewScaleX = d->Width / 2;
  d->ViewScaleY = d->Height / 2;
  d->ViewTransX = (d->Width / 2) << 16;
  d->ViewTransY = (d->Height / 2) << 16;
}

// Element `index` of a client array of `count` S32 values per element, stride in bytes.
const S32* s_pElement(const S32* base, S32 stride, S32 count, S32 index) {
  const size_t step = stride > 0 ? static_cast<size_t>(stride) : sizeof(S32) * count;
  return reinterpret_cast<const S32*>(reinterpret_cast<const U8*>(base) + step * index);
}

void s_vFreeOwned(tsDisplay* d) {
  if (d->bOwnTVerts) H_MEMORY_vFree(d->TVerts);
  if (d->bOwnSVerts) H_MEMORY_vFree(d->SVerts);
  d->TVerts = nullptr;
  d->SVerts = nullptr;
  d->TVertCount = d->SVertCount = 0;
  d->bOwnTVerts = d->bOwnSVerts = FALSE;
}

// Grows the vertex arrays to n entries; only arrays the renderer allocated are freed.
bool s_bReserveVertices(tsDisplay* d, S32 n) {
  if (static_cast<size_t>(n) * sizeof(tsTVertex) > H_MEMORY_MAX_REQUEST ||
      static_cast<size_t>(n) * sizeof(tsVertex) > H_MEMORY_MAX_REQUEST) {
    return false;
  }
  if (d->TVertCount < n) {
    if (d->bOwnTVerts) H_MEMORY_vFree(d->TVerts);
    d->TVerts = static_cast<tsTVertex*>(H_MEMORY_pvMalloc(sizeof(tsTVertex) * n));
    d->TVertCount = n;
    d->bOwnTVerts = TRUE;
  }
  if (d->SVertCount < n) {
    if (d->bOwnSVerts) H_MEMORY_vFree(d->SVerts);
    d->SVerts = static_cast<tsVertex*>(H_MEMORY_pvMalloc(sizeof(tsVertex) * n));
    d->SVertCount = n;
    d->bOwnSVerts = TRUE;
  }
  return true;
}

// (x, y, z, 1) x Combine for a 16.16 model point.
TS_CLIP_POINT s_transform(const tsDisplay* d, S64 x, S64 y, S64 z) {
  const auto& c = d->Combine.m;
  S64 r[4];
  for (int j = 0; j < 4; ++j) {
    const U64 sum = static_cast<U64>(x) * static_cast<U64>(c[0][j]) +
                    static_cast<U64>(y) * static_cast<U64>(c[1][j]) +
                    static_cast<U64>(z) * static_cast<U64>(c[2][j]) +
                    static_cast<U64>(ONE) * static_cast<U64>(c[3][j]);
    r[j] = static_cast<S64>(sum) >> 16;
  }
  return {r[0], r[1], r[2], r[3]};
}

S32 s_s32Clamp32(S64 v) {
  return static_cast<S32>(std::clamp<S64>(v, std::numeric_limits<S32>::min(),
                                          std::numeric_limits<S32>::max()));
}

// Screen ratio r (16.16) of a row or column: rounded up so that the inverse lands on it.
S64 s_s64ScreenRatio(S32 pixel, S32 trans, S32 scale) {
  if (scale == 0) return 0;
  const S64 num = (static_cast<S64>(pixel) << 16) - trans + scale - 1;
  return num / scale;
}

S32 s_s32SolveOrUnit(S64 num, S64 den) {
  if (den == 0) return num < 0 ? -static_cast<S32>(ONE) : static_cast<S32>(ONE);
  return s_s32Clamp32((num << 16) / den);
}

}  // namespace

// ---- Helpers shared with the rasteriser (ts_pipeline.h) -------------------------------

S32 TS_s32Outcode(S64 x, S64 y, S64 z, S64 w) {
  if (w == 0) return TS_CLIP_W_ZERO;
  S32 code = 0;
  if (y < -w) code |= TS_CLIP_BOTTOM;
  if (y > w) code |= TS_CLIP_TOP;
  if (x < -w) code |= TS_CLIP_LEFT;
  if (x > w) code |= TS_CLIP_RIGHT;
  if (z < 0) code |= TS_CLIP_NEAR;
  if (z > w) code |= TS_CLIP_FAR;
  return code;
}

U32 TS_u32Reciprocal(S32 w) {
  if (w <= 0) return 0;
  // Rounded up, so that a point on a side plane (x = -w or x = w) projects onto or beyond
  // the target's edge and the span there reaches the first or last column.
  const U64 r = ((U64{1} << 32) + static_cast<U64>(w) - 1) / static_cast<U64>(w);
  return static_cast<U32>(std::min<U64>(r, 0xFFFFFFFFu));
}

S32 TS_s32ScreenX(const tsDisplay* d, S32 x, U32 iw) {
  const S64 ratio = (static_cast<S64>(x) * iw) >> 16;  // x / w in 16.16
  return s_s32Clamp32(d->ViewTransX + static_cast<S64>(d->ViewScaleX) * ratio);
}

S32 TS_s32ScreenY(const tsDisplay* d, S32 y, U32 iw) {
  const S64 ratio = (static_cast<S64>(y) * iw) >> 16;
  return s_s32Clamp32(d->ViewTransY + static_cast<S64>(d->ViewScaleY) * ratio);
}

// ---- Record and state ---------------------------------------------------------------

void tsDisplay_Init(tsDisplay* d, S32 width, S32 height, U32* front, U32* back) {
  if (d == nullptr) return;
  std::memset(static_cast<void*>(d), 0, sizeof *d);
  s_vSetSizes(d, width, height);
  d->RenderMode = 1;
  d->FrontBuffer = front;
  d->BackBuffer = back;
  d->RenderSurface = back;
  d->MinScan = TS_MAX_SCANS;
}

void tsDisplay_Resize(tsDisplay* d, S32 width, S32 height) {
  if (d != nullptr) s_vSetSizes(d, width, height);
}

void tsDisplay_SwapBuffers(tsDisplay* d) {
  if (d == nullptr) return;
  std::memset(static_cast<void*>(d->Scans), 0, sizeof d->Scans);
  std::swap(d->FrontBuffer, d->BackBuffer);
  d->RenderSurface = d->BackBuffer;
}

void tsDisplay_SetColor(tsDisplay* d, U32 color) {
  if (d != nullptr) d->CurColor = color;
}

void tsDisplay_Reserve(tsDisplay* /*d*/) {}

void tsDisplay_UnReserve(tsDisplay* /*d*/) {}

void tsDisplay_SetVertexBuffers(tsDisplay* d, tsTVertex* tverts, tsVertex* sverts, S32 count) {
  if (d == nullptr) return;
  s_vFreeOwned(d);
  d->TVerts = tverts;
  d->SVerts = sverts;
  d->TVertCount = d->SVertCount = (tverts != nullptr && sverts != nullptr) ? std::max(count, 0) : 0;
}

void tsDisplay_FreeVertexBuffers(tsDisplay* d) {
  if (d != nullptr) s_vFreeOwned(d);
}

void tsDisplay_ClearColorx(tsDisplay* d, U32 color, U32 alpha) {
  if (d == nullptr || d->RenderSurface == nullptr) return;
  if (d->RenderMode == 1) {
    const U32 u32Pair = (color & 0xFFFF) | (color << 16);
    std::fill_n(d->RenderSurface, d->DispSize / 2, u32Pair);
    // An odd pixel count leaves one 16-bit pixel after the last whole word.
    if (d->DispSize % 2 != 0) {
      reinterpret_cast<U16*>(d->RenderSurface)[d->DispSize - 1] = static_cast<U16>(color);
    }
  } else {
    std::fill_n(d->RenderSurface, d->DispSize, color | (alpha << 16));
  }
}

void tsDisplay_Enable(tsDisplay* d, U32 bits) {
  if (d != nullptr) d->GeneralState |= bits;
}

void tsDisplay_Disable(tsDisplay* d, U32 bits) {
  if (d != nullptr) d->GeneralState &= ~bits;
}

void tsDisplay_VertexPointer(tsDisplay* d, S32 size, S32 type, S32 stride, const S32* pointer) {
  if (d == nullptr) return;
  d->VertexSize = size;
  d->VertexType = type;
  d->VertexStride = stride;
  d->VertexArray = pointer;
}

void tsDisplay_ColorPointer(tsDisplay* d, S32 size, S32 type, S32 stride, const S32* pointer) {
  if (d == nullptr) return;
  d->ColorSize = size;
  d->ColorType = type;
  d->ColorStride = stride;
  d->ColorArray = pointer;
}

void tsDisplay_TexCoordPointer(tsDisplay* d, S32 size, S32 type, S32 stride,
                               const S32* pointer) {
  if (d == nullptr) return;
  d->TexCoordSize = size;
  d->TexCoordType = type;
  d->TexCoordStride = stride;
  d->TexCoordArray = pointer;
}

// ---- Matrix stacks ------------------------------------------------------------------

void tsDisplay_MatrixMode(tsDisplay* d, S32 mode) {
  if (d != nullptr) d->MatrixMode = mode;
}

void tsDisplay_LoadIdentity(tsDisplay* d) {
  if (d == nullptr) return;
  if (tsMatrix* top = s_pTop(d)) tsMatrix_Identity(top);
}

void tsDisplay_LoadMatrixx(tsDisplay* d, const tsMatrix* m) {
  if (d == nullptr || m == nullptr) return;
  if (tsMatrix* top = s_pTop(d)) *top = *m;
}

void tsDisplay_Translatex(tsDisplay* d, S32 x, S32 y, S32 z) {
  if (d == nullptr) return;
  tsMatrix* top = s_pTop(d);
  if (top == nullptr) return;
  tsMatrix t;
  tsMatrix_Identity(&t);
  tsMatrix_Translatex(&t, x, y, z);
  tsMatrix_Multiply(top, top, &t);
}

void tsDisplay_Perspective(tsDisplay* d, float fov, float aspect, float znear, float zfar) {
  if (d == nullptr) return;
  tsMatrix* top = s_pTop(d);
  if (top == nullptr) return;
  tsMatrix p;
  tsMatrix_SetFOV(&p, fov, aspect, znear, zfar);
  tsMatrix_Multiply(top, top, &p);
}

void tsDisplay_Rotatex(tsDisplay* /*d*/) {}

void tsDisplay_PushMatrix(tsDisplay* d) {
  if (d == nullptr) return;
  if (d->MatrixMode == TS_MODELVIEW) {
    if (d->MVStackPtr >= TS_STACK_TOP_LIMIT) {
      d->Error = TS_ERROR_MODELVIEW_OVERFLOW;
      return;
    }
    d->ModelView[d->MVStackPtr + 1] = d->ModelView[d->MVStackPtr];
    ++d->MVStackPtr;
  } else if (d->MatrixMode == TS_PROJECTION) {
    if (d->ProjStackPtr >= TS_STACK_TOP_LIMIT) {
      d->Error = TS_ERROR_PROJECTION_OVERFLOW;
      return;
    }
    d->Projection[d->ProjStackPtr + 1] = d->Projection[d->ProjStackPtr];
    ++d->ProjStackPtr;
  }
}

void tsDisplay_PopMatrix(tsDisplay* d) {
  if (d == nullptr) return;
  if (d->MatrixMode == TS_MODELVIEW) {
    if (d->MVStackPtr <= 0) {
      d->Error = TS_ERROR_MODELVIEW_UNDERFLOW;
      return;
    }
    --d->MVStackPtr;
  } else if (d->MatrixMode == TS_PROJECTION) {
    if (d->ProjStackPtr <= 0) {
      d->Error = TS_ERROR_PROJECTION_UNDERFLOW;
      return;
    }
    --d->ProjStackPtr;
  }
}

void tsDisplay_CombineMatrices(tsDisplay* d) {
  if (d == nullptr) return;
  tsMatrix_Multiply(&d->Combine, &d->Projection[d->ProjStackPtr], &d->ModelView[d->MVStackPtr]);
}

// ---- Vertex pipeline ----------------------------------------------------------------

BOOLEAN tsDisplay_ProcessVertices(tsDisplay* d, S32 first, S32 end) {
  if (d == nullptr || d->VertexArray == nullptr || first < 0 || end <= first) return FALSE;
  const S32 n = end - first;
  if (!s_bReserveVertices(d, n)) return FALSE;

  S32 s32And = ~0;
  for (S32 k = 0; k < n; ++k) {
    const S32* pv = s_pElement(d->VertexArray, d->VertexStride, 3, first + k);
    S32 u = 0;
    S32 v = 0;
    if (d->TexCoordArray != nullptr) {
      const S32* pt = s_pElement(d->TexCoordArray, d->TexCoordStride, 2, first + k);
      u = pt[0];
      v = pt[1];
    }
    // Model units: client values x 32; z points into the screen, and is 0 in the flat mode.
    const S64 mx = static_cast<S64>(pv[0]) * 32;
    const S64 my = static_cast<S64>(pv[1]) * 32;
    const S64 mz = d->RenderMode == 0 ? static_cast<S64>(pv[2]) * -32 : 0;
    const TS_CLIP_POINT c = s_transform(d, mx, my, mz);

    tsTVertex& t = d->TVerts[k];
    tsVertex& s = d->SVerts[k];
    t.x = s_s32Clamp32(c.x);
    t.y = s_s32Clamp32(c.y);
    t.z = s_s32Clamp32(c.z);
    t.w = s_s32Clamp32(c.w);
    t.color = 0;
    t.clip = TS_s32Outcode(t.x, t.y, t.z, t.w);
    s = {};
    if (t.clip == 0) {
      s.w = t.w;
      s.iw = TS_u32Reciprocal(t.w);
      s.x = TS_s32ScreenX(d, t.x, s.iw);
      s.y = TS_s32ScreenY(d, t.y, s.iw);
    }
    // The texture's rows run the other way from v.
    t.u = s.u = u;
    t.v = s.v = 0xFFFF - v;
    s32And &= t.clip;
  }
  return s32And == 0 ? TRUE : FALSE;
}

BOOLEAN tsDisplay_ProjectPoint(tsDisplay* d, S32 x, S32 y, S32 z, S32* sx, S32* sy) {
  if (d == nullptr) return FALSE;
  const TS_CLIP_POINT c = s_transform(d, x, y, -static_cast<S64>(z));
  if (c.w == 0) return FALSE;
  const S64 lim = c.w < 0 ? -c.w : c.w;
  const S64 px = std::clamp(c.x, -lim, lim);
  const S64 py = std::clamp(c.y, -lim, lim);
  const S64 rx = (px << 16) / c.w;
  const S64 ry = (py << 16) / c.w;
  if (sx != nullptr) *sx = static_cast<S32>((d->ViewTransX + d->ViewScaleX * rx + 0x8000) >> 16);
  if (sy != nullptr) *sy = static_cast<S32>((d->ViewTransY + d->ViewScaleY * ry + 0x8000) >> 16);
  return TRUE;
}

BOOLEAN tsDisplay_ClipCheck(tsDisplay* d, S32 x, S32 y, S32 z, S32 bits) {
  if (d == nullptr) return FALSE;
  const TS_CLIP_POINT c = s_transform(d, x, y, -static_cast<S64>(z));
  if (c.w == 0) return FALSE;
  return (TS_s32Outcode(c.x, c.y, c.z, c.w) & bits) == 0 ? TRUE : FALSE;
}

// Solves y' / w' = r for the point's third coordinate Z (the transform takes Z = -z):
// Z (C21 - r C23) = r (x C03 + y C13 + C33) - (x C01 + y C11 + C31).
void tsDisplay_CalcZ(tsDisplay* d, S32 row, S32 x, S32 y, S32* z) {
  if (d == nullptr || z == nullptr) return;
  const auto& c = d->Combine.m;
  const S64 r = s_s64ScreenRatio(row, d->ViewTransY, d->ViewScaleY);
  const S64 wPart = ((x * c[0][3] + y * c[1][3]) >> 16) + c[3][3];
  const S64 yPart = ((x * c[0][1] + y * c[1][1]) >> 16) + c[3][1];
  const S64 num = ((r * wPart) >> 16) - yPart;
  const S64 den = c[2][1] - ((r * c[2][3]) >> 16);
  *z = den == 0 ? s_s32SolveOrUnit(num, 0) : -s_s32SolveOrUnit(num, den);
}

// Solves x' / w' = r for x: x (C00 - r C03) = r (y C13 + Z C23 + C33) - (y C10 + Z C20 + C30).
void tsDisplay_CalcX(tsDisplay* d, S32 column, S32* x, S32 y, S32 z) {
  if (d == nullptr || x == nullptr) return;
  const auto& c = d->Combine.m;
  const S64 r = s_s64ScreenRatio(column, d->ViewTransX, d->ViewScaleX);
  const S64 zz = -static_cast<S64>(z);
  const S64 wPart = ((y * c[1][3] + zz * c[2][3]) >> 16) + c[3][3];
  const S64 xPart = ((y * c[1][0] + zz * c[2][0]) >> 16) + c[3][0];
  const S64 num = ((r * wPart) >> 16) - xPart;
  const S64 den = c[0][0] - ((r * c[0][3]) >> 16);
  *x = s_s32SolveOrUnit(num, den);
}
