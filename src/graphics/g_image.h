// Partial, half and sector puts of images (gauges, sweeping reveals) and the 16-bit image
// format. Every selection is applied to the decoded pixels: pixels outside it are neither
// drawn nor blended, and the decoding of the rest of the stream is not disturbed.
//
// 16-bit stream: U16 elements, rows from the bottom up, each left to right. A plain
// element is an RGB565 colour (drawn; it becomes the row's last colour). 0xFFFF is an
// escape: the next element is a count n, and n more pixels of the last colour follow, cut
// at the row's end. The last colour starts as black on every row.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_image32.h"

typedef struct tag_IMAGE {
  const void* data;   // the 16-bit stream
  const void* mask;   // not read
  S32 s32Width;
  S32 s32Height;
  U32 eCompression;   // not read
} IMAGE;

// Quadrants of a sector put and their states.
typedef enum { PART0 = 0, PART1 = 1, PART2 = 2, PART3 = 3 } ePART;
typedef enum {
  EMPTY = 0,
  START = 1,
  FULL = 2,
  END = 3,
  SAME_LOW = 4,
  SAME_HIGH = 5,
} ePARTSTATUS;

// Draws the 16-bit stream with its lower-left pixel at the point, opaque, through the clip
// rule. A height of 0 or less draws nothing.
void G_IMAGE_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft);

// Draws the lower-left floor(fw * width) columns and floor(fh * height) rows of a 16-bit
// image stored without escapes (row r begins at element r * width). The fractions are
// limited to 0..1 so the image is never read past its end.
void G_IMAGE_PART_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft,
                       float fwidthPercent, float fHightPercent);

// As G_IMAGE_PART_vPut for a 16-bit stream with escapes; fractions limited to 0..1.
void G_IMAGE_PART_vPutNew(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft,
                          float fwidthPercent, float fHightPercent);

// The lower-left part of a 32-bit stream, fractions limited to 0..1, blended and clipped
// as G_IMAGE32_vPutOld (division by 255).
void G_IMAGE32_PART_vPutNew(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                            float fwidthPercent, float fHightPercent);

// One half or quarter of a 32-bit image under the rules of G_IMAGE32_vPut (whole image
// inside the clip rectangle, direct writes, shift by 8). u8Top 1 selects rows
// 0..height/2, 2 rows height/2..height-1, anything else all rows; u8Left likewise for
// columns 0..width/2 and width/2..width-1. The middle row and column belong to both halves.
void G_IMAGE32_vPut_Half(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                         U8 u8Top, U8 u8Left);

// The pixels of a 32-bit image on one side of the line through *pptCenter at
// u32RotatedAngle degrees (bitmap coordinates), blended and clipped as G_IMAGE32_vPutOld.
void G_IMAGE32_PART_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                         const POINT* pptCenter, U32 u32RotatedAngle);

// The pixels of a 32-bit image in the angular sector from fStartAngle to fEndAngle
// (degrees) around *archor, the end line found on the circle of radius u32Radius; direction
// flips the sense of the y axis. Admitted pixels inside the 800 x 480 screen are drawn
// opaque or blended with the shift by 8.
void G_IMAGE32_vPutCondition(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                             U32 u32Radius, float fStartAngle, float fEndAngle,
                             POINT* archor, S32 direction);
