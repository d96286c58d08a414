// Texture preparation for the 3-D renderer: terrain colouring from height and shade maps,
// photo blending, shading, resampling of 24-bit pictures, RGB565 expansion and mipmaps.
// Textures are 512 x 512 RGB565 texels stored as 32 x 32 tiles of 16 x 16 texels, tile
// rows first (TS_u32TexelIndex). Pure functions of their buffers, on the caller's thread;
// every buffer must hold the sizes given.
#pragma once

#include "system/types.h"

constexpr S32 TS_TEXTURE_SIZE = 512;
constexpr S32 TS_TEXTURE_TEXELS = TS_TEXTURE_SIZE * TS_TEXTURE_SIZE;

// Index of texel (row r, column c) of a tiled texture.
constexpr U32 TS_u32TexelIndex(S32 r, S32 c) {
  return static_cast<U32>((r >> 4) * 8192 + (c >> 4) * 256 + (r & 15) * 16 + (c & 15));
}

// Darkens a 256 x 256 RGB565 image in place: the pixel at row r, column c is scaled by
// min(s + 33, 256) >> 3 (4..32) / 32, s being byte (2r, 2c) of the 512-byte-wide shade map.
void tsDisplay_Shade(U16* land, const U8* shade);

// Builds a tiled texture: texel (i, j) = colorMap[height x 256 + shade], both bytes read at
// row 511 - i, column j of the 512 x 512 maps; colorMap holds 256 x 256 RGB565 entries.
void tsDisplay_FuseShadeHeight(U16* dst, const U8* shadeMap, const U8* heightMap,
                               const U16* colorMap);

// As tsDisplay_FuseShadeHeight, but where the height is above 128 the texel is the photo
// pixel scaled by min(shade + 16, 255) >> 3 (0..31) / 32. The photo is 512 x 512 RGB565, or
// 256 x 256 with enlarge (each pixel then covers 2 x 2 texels); its rows follow i.
void tsDisplay_FusePhotoShadeHeight(U16* dst, const U16* photoMap, const U8* shadeMap,
                                    const U8* heightMap, const U16* colorMap, BOOLEAN enlarge);

// Point-samples a 24-bit picture (bytes red, green, blue; width x height) every width / 512
// columns and height / 512 rows into 512 x 512 RGB565, rows in plain order from the top.
void tsDisplay_DownScale24(U16* dst, S32 width, S32 height, const U8* pixels);

// The same with the rows written from the bottom.
void tsDisplay_FlipDownScale24(U16* final, S32 width, S32 height, const U8* pixels);

// Expands width x height RGB565 pixels into 24-bit (red, green, blue bytes).
void tsDisplay_UpScale24(U8* dst, S32 width, S32 height, const U16* pixels);

// Halves a width x height RGB565 image into (width / 2) x (height / 2): each output pixel is
// the mean of its 2 x 2 block, except that the last pixel of each row copies the input pixel
// at its place and the last row averages horizontal pairs only.
void tsDisplay_DownScale(U16* dst, S32 width, S32 height, const U16* pixels);

// Places the width x height image (copied from pixels when they are not already at dst) at
// dst and appends `levels` halvings after it, each made from the one before.
void tsDisplay_CreateMipMap(U16* dst, S32 width, S32 height, const U16* pixels, S32 levels);
