// 32-bit RGBA images blended over a bitmap: two upright blitters (per-pixel clipping with
// division by 255, and whole-image-inside direct writes with a shift by 8) and two
// rotating blitters with bilinear sampling.
//
// Pixel stream: 4-byte elements R, G, B, A (A = opacity), rows from the bottom row up,
// each left to right. An element with R = 0x5A ('Z') and A = 0 is a run: G + 256 * B more
// copies of the previous plain element, cut at the row's end. Before the first plain
// element the previous pixel is opaque black. The rotating blitters address pixels
// directly and need a stream without runs.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_icon.h"

typedef struct tag_IMAGE32 {
  const void* data;   // the pixel stream
  const void* mask;   // not read
  S32 s32Width;
  S32 s32Height;
  U32 eCompression;   // not read
} IMAGE32;

// Converts 8-bit channels to RGB565.
constexpr COLOR G_IMAGE32_colorFromRGB(U8 r, U8 g, U8 b) {
  return static_cast<COLOR>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Draws the RGBA stream of an encoding-5 icon with its lower-left pixel at the point, each
// pixel through the clip rule; partial alpha blends ((255 - A) * D + A * S) / 255.
void G_IMAGE32_vPutOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptLowerLeft);

// Draws the image only when it lies wholly inside the clip rectangle, writing the buffer
// directly; partial alpha blends ((255 - A) * D + A * S) >> 8.
void G_IMAGE32_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft);

// Identical to G_IMAGE32_vPut.
void G_IMAGE32_vPutBitmap(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft);

// Draws the image turned counter-clockwise by dRotateAngle (radians) about its point
// *pptRotateCenter (image pixels from the lower-left corner), which lands on *pptAnchor.
// Bilinear sampling in 16.16 fixed point; the visited box is held inside the bitmap's
// drawing area; channels scaled by 2^24. The stream must hold no runs.
void G_IMAGE32_vPutRotated(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptAnchor,
                           const POINT* pptRotateCenter, double dRotateAngle);

// As G_IMAGE32_vPutRotated for an encoding-5 icon, with the visited box held inside the
// 800 x 480 screen and the channels divided by 255 * 65536.
void G_IMAGE32_vPutRotatedOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptAnchor,
                              const POINT* pptRotateCenter, double dRotateAngle);
