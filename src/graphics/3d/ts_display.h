// Fixed-point 3-D renderer: the display record, its matrix stacks and the vertex pipeline.
//
// A small software renderer for textured surfaces seen in perspective, shaped like a
// fixed-function graphics library: client vertex and texture-coordinate arrays, a model-view
// and a projection stack, and drawing calls (ts_raster.h) into a 16-bit back buffer of
// Width x Height RGB565 pixels, RenderPitch bytes a row, row 0 first. All arithmetic is
// 16.16 fixed point (1.0 = 0x10000), products formed in 64 bits and shifted back by 16.
// Every routine works on the record it is given, on the caller's thread; nothing is shared.
#pragma once

#include "graphics/3d/ts_matrix.h"
#include "system/types.h"

// Rows of the scan table: the tallest target the renderer fills.
constexpr S32 TS_MAX_SCANS = 480;
// Depth of each matrix stack; a push beyond index 14 is refused.
constexpr S32 TS_STACK_DEPTH = 16;
constexpr S32 TS_STACK_TOP_LIMIT = 14;
// Entries of the clipper's work areas.
constexpr S32 TS_CLIP_VERTICES = 72;
constexpr S32 TS_TEXTURE_SLOTS = 128;

// Matrix modes (MatrixMode).
constexpr S32 TS_MODELVIEW = 0;
constexpr S32 TS_PROJECTION = 1;

// Outcode bits of a transformed vertex.
constexpr S32 TS_CLIP_BOTTOM = 0x1;   // y < -w
constexpr S32 TS_CLIP_TOP = 0x2;      // y > w
constexpr S32 TS_CLIP_LEFT = 0x4;     // x < -w
constexpr S32 TS_CLIP_RIGHT = 0x8;    // x > w
constexpr S32 TS_CLIP_NEAR = 0x10;    // z < 0
constexpr S32 TS_CLIP_FAR = 0x20;     // z > w
constexpr S32 TS_CLIP_W_ZERO = 0x40;  // w = 0: no projection possible
constexpr S32 TS_CLIP_ALL = 0x7F;

// Error codes left in Error.
constexpr S32 TS_ERROR_MODELVIEW_OVERFLOW = static_cast<S32>(0x80000001u);
constexpr S32 TS_ERROR_PROJECTION_OVERFLOW = static_cast<S32>(0x80000002u);
constexpr S32 TS_ERROR_MODELVIEW_UNDERFLOW = static_cast<S32>(0x80000003u);
constexpr S32 TS_ERROR_PROJECTION_UNDERFLOW = static_cast<S32>(0x80000004u);

// A vertex in clip coordinates with its texture coordinates and outcode.
typedef struct {
  S32 x, y, z, w;
  S32 u, v;
  U32 color;
  S32 clip;
} tsTVertex;

// A projected vertex: x, y in 16.16 pixels, iw = 2^32 / w (1/w with 16 fraction bits).
typedef struct {
  S32 x, y;
  S32 w;
  U32 iw;
  S32 u, v;
  U32 color;
} tsVertex;

// One row of the scan table: the span's two ends. z1 is the row's 1/w scaled by 2^24; u and
// v are kept divided by w (scaled by 2^16), so they interpolate linearly on the screen.
typedef struct {
  S32 points;
  S32 x1;
  S64 z1;
  S64 u1, v1;
  S32 x2;
  S64 u2, v2;
} tsScanInfo;

// Scan-cache entry of a tiled terrain (declared for the renderer's users; unused here).
typedef struct {
  S32 tile;
  S32 active;
  TICKS tix;
} tile_cache;

// The display record: one per render target.
typedef struct tsDisplay {
  S32 Width, Height;
  S32 DispSize;     // Width x Height
  S32 RenderPitch;  // Width x 2: bytes per row
  U32 ClientState;
  U32 GeneralState;  // enable bits
  S32 Error;         // last error (TS_ERROR_...)
  S32 RenderMode;    // 1: RGB565, vertices in the z = 0 plane; 0: 32-bit pixels, full 3-D
  U32 CurColor;      // line colour (low 16 bits)
  U32 ClearColor;

  const S32* VertexArray;
  S32 VertexSize, VertexStride, VertexType;  // stride in bytes, 0 for three packed S32
  const S32* ColorArray;
  S32 ColorSize, ColorStride, ColorType;
  const S32* TexCoordArray;
  S32 TexCoordSize, TexCoordStride, TexCoordType;  // stride in bytes, 0 for packed (u, v)

  tsTVertex* TVerts;
  S32 TVertCount;  // capacity of TVerts
  tsVertex* SVerts;
  S32 SVertCount;  // capacity of SVerts

  tsTVertex ClipTVerts[TS_CLIP_VERTICES];
  tsVertex ClipVerts[TS_CLIP_VERTICES];
  S32 ClipIndices[TS_CLIP_VERTICES];

  S32 MatrixMode;
  S32 MVStackPtr, ProjStackPtr;
  BOOLEAN UpdateOpenGlMatrix;
  tsMatrix OpenGlMatrix;
  S32 vertOffsetX, vertOffsetY;
  tsMatrix Combine;  // model-view, then projection
  tsMatrix ModelView[TS_STACK_DEPTH];
  tsMatrix Projection[TS_STACK_DEPTH];
  S32 CameraX, CameraY, CameraZ;

  U32* BackBuffer;
  U32* FrontBuffer;
  U32* RenderSurface;
  S32 ViewScaleX, ViewScaleY;  // Width / 2, Height / 2 (integers)
  S32 ViewTransX, ViewTransY;  // the same as 16.16 values

  U16* Texture[TS_TEXTURE_SLOTS];
  const U16* CurTexturePtr;  // tiled 512 x 512 RGB565 texture the spans sample
  S32 WireFrame, NoClipping;

  tsScanInfo Scans[TS_MAX_SCANS];
  S32 MinScan, MaxScan;

  // Which of TVerts and SVerts the renderer allocated (and may free); the caller's arrays
  // given by tsDisplay_SetVertexBuffers are never freed.
  BOOLEAN bOwnTVerts, bOwnSVerts;
} tsDisplay;

// The current display of a program that keeps one; the renderer never sets or reads it.
extern tsDisplay* g_CurDisplay;

// Clears the record and sets it up for a width x height target: sizes, view scale and
// translation, RenderMode 1, the front buffer, and the back buffer as drawing target and
// clear target. The record must not hold renderer-allocated vertex arrays (see
// tsDisplay_FreeVertexBuffers). Rows beyond TS_MAX_SCANS are never filled.
void tsDisplay_Init(tsDisplay* d, S32 width, S32 height, U32* front, U32* back);

// Sets the sizes, view scale and translation again for a new target size.
void tsDisplay_Resize(tsDisplay* d, S32 width, S32 height);

// Empties the scan table, exchanges front and back buffers and makes the new back buffer
// the clear target.
void tsDisplay_SwapBuffers(tsDisplay* d);

// Sets the line colour.
void tsDisplay_SetColor(tsDisplay* d, U32 color);

// Kept for the interface; they do nothing.
void tsDisplay_Reserve(tsDisplay* d);
void tsDisplay_UnReserve(tsDisplay* d);

// Uses the caller's arrays (count entries each) as transformed and screen vertices. Arrays
// the renderer allocated before are freed; the caller's are never freed by the renderer.
void tsDisplay_SetVertexBuffers(tsDisplay* d, tsTVertex* tverts, tsVertex* sverts, S32 count);

// Frees the vertex arrays the renderer allocated and forgets all vertex arrays.
void tsDisplay_FreeVertexBuffers(tsDisplay* d);

// Fills the clear target: with the 16-bit colour in RenderMode 1, else with 32-bit words of
// colour OR (alpha << 16).
void tsDisplay_ClearColorx(tsDisplay* d, U32 color, U32 alpha);

// Sets or clears bits of GeneralState.
void tsDisplay_Enable(tsDisplay* d, U32 bits);
void tsDisplay_Disable(tsDisplay* d, U32 bits);

// Store a client array's description (stride in bytes; 0 means packed).
void tsDisplay_VertexPointer(tsDisplay* d, S32 size, S32 type, S32 stride, const S32* pointer);
void tsDisplay_ColorPointer(tsDisplay* d, S32 size, S32 type, S32 stride, const S32* pointer);
void tsDisplay_TexCoordPointer(tsDisplay* d, S32 size, S32 type, S32 stride, const S32* pointer);

// Chooses the stack the following matrix operations act on (TS_MODELVIEW, TS_PROJECTION);
// with any other mode they do nothing.
void tsDisplay_MatrixMode(tsDisplay* d, S32 mode);

// The top of the current stack becomes the identity, or a copy of the matrix.
void tsDisplay_LoadIdentity(tsDisplay* d);
void tsDisplay_LoadMatrixx(tsDisplay* d, const tsMatrix* m);

// Multiplies the top by a translation (16.16) that acts on vertices before the old top.
void tsDisplay_Translatex(tsDisplay* d, S32 x, S32 y, S32 z);

// Multiplies the top by a perspective projection (tsMatrix_SetFOV) acting before the old top.
void tsDisplay_Perspective(tsDisplay* d, float fov, float aspect, float znear, float zfar);

// Kept for the interface; does nothing.
void tsDisplay_Rotatex(tsDisplay* d);

// Push copies the top one place up; at index 14 it sets the overflow error instead. Pop
// lowers the index; at index 0 it sets the underflow error instead.
void tsDisplay_PushMatrix(tsDisplay* d);
void tsDisplay_PopMatrix(tsDisplay* d);

// Combine = model-view top, then projection top (vertices pass the model-view first).
void tsDisplay_CombineMatrices(tsDisplay* d);

// Transforms client vertices first..end - 1 into TVerts[0..] and SVerts[0..] (growing the
// renderer's own arrays when needed). TRUE when the AND of their outcodes is 0; FALSE for
// an empty batch, a missing vertex array or a batch beyond the largest memory block.
BOOLEAN tsDisplay_ProcessVertices(tsDisplay* d, S32 first, S32 end);

// Projects the 16.16 point (x, y, z) (z into the screen) to whole pixels; FALSE when w = 0.
BOOLEAN tsDisplay_ProjectPoint(tsDisplay* d, S32 x, S32 y, S32 z, S32* sx, S32* sy);

// TRUE when the point's w is not 0 and its outcode has none of the given bits.
BOOLEAN tsDisplay_ClipCheck(tsDisplay* d, S32 x, S32 y, S32 z, S32 bits);

// The z (16.16, as tsDisplay_ProjectPoint takes it) at which the point (x, y, z) falls on the
// screen row; with a zero divisor z is +1.0 or -1.0 by the sign of the numerator.
void tsDisplay_CalcZ(tsDisplay* d, S32 row, S32 x, S32 y, S32* z);

// The x at which the point (x, y, z) falls on the screen column; zero divisor as above.
void tsDisplay_CalcX(tsDisplay* d, S32 column, S32* x, S32 y, S32 z);
