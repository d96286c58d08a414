// Decoding of the 32-bit RGBA image stream, shared by the image blitters. Internal to the
// raster library.
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/g_image32.h"
#include "system/types.h"

struct G_RGBA {
  U8 r, g, b, a;
};

// Calls fSpan(column, row, count, pixel) for every plain element (count 1) and every run
// of a width x height stream, rows from the bottom (row 0) up: a run element (R 'Z', A 0)
// repeats the previous plain element G + 256 * B times, cut at the row's end; the previous
// element starts as opaque black and carries over between rows. Runs of 0 are skipped.
// Returns the number of stream bytes read.
template <typename F>
size_t G_IMAGE32_vDecodeSpans(const U8* pu8Data, S32 s32Width, S32 s32Height, F&& fSpan) {
  const U8* const pu8First = pu8Data;
  G_RGBA prev{0, 0, 0, 255};
  for (S32 row = 0; row < s32Height; ++row) {
    S32 col = 0;
    while (col < s32Width) {
      const G_RGBA e{pu8Data[0], pu8Data[1], pu8Data[2], pu8Data[3]};
      pu8Data += 4;
      if (e.r == 0x5A && e.a == 0) {
        const S32 n = e.g + 256 * e.b;
        const S32 count = (n < s32Width - col) ? n : s32Width - col;
        if (count > 0) fSpan(col, row, count, prev);
        col += count;
      } else {
        prev = e;
        fSpan(col, row, 1, e);
        ++col;
      }
    }
  }
  return static_cast<size_t>(pu8Data - pu8First);
}

// Calls fPixel(column, row, pixel) for every pixel of the stream, runs expanded.
template <typename F>
void G_IMAGE32_vDecodeStream(const U8* pu8Data, S32 s32Width, S32 s32Height, F&& fPixel) {
  G_IMAGE32_vDecodeSpans(pu8Data, s32Width, s32Height,
                         [&](S32 col, S32 row, S32 count, G_RGBA p) {
                           for (S32 k = 0; k < count; ++k) fPixel(col + k, row, p);
                         });
}

// Blends 8-bit source channels with opacity a over an RGB565 pixel, per channel
// ((255 - a) * D + a * S) / 255 (bDivide) or >> 8, S being the channel reduced to 5/6/5 bits.
inline COLOR G_IMAGE32_colorBlend(G_RGBA s, COLOR d, bool bDivide) {
  const U32 a = s.a, na = 255 - s.a;
  if (bDivide) {
    return G_PIXEL_colorBlendSpread(d, G_PIXEL_u64Spread(G_IMAGE32_colorFromRGB(s.r, s.g, s.b)) * a, na);
  }
  const U32 dr = (d >> 11) & 0x1F, dg = (d >> 5) & 0x3F, db = d & 0x1F;
  const U32 r = (na * dr + a * (s.r >> 3u)) >> 8, g = (na * dg + a * (s.g >> 2u)) >> 8,
            b = (na * db + a * (s.b >> 3u)) >> 8;
  return static_cast<COLOR>(r << 11 | g << 5 | b);
}

// Where an image of w x h pixels with its lower-left pixel at (x0, y0) lies against the clip
// rectangle: wholly outside it, wholly inside it, or across one of its edges.
typedef enum { G_IMAGE32_OUTSIDE, G_IMAGE32_INSIDE, G_IMAGE32_ACROSS } G_IMAGE32_PLACE;
inline G_IMAGE32_PLACE G_IMAGE32_ePlace(const BITMAP* pDest, S32 x0, S32 y0, S32 w, S32 h) {
  const S64 x1 = static_cast<S64>(x0) + w - 1, y1 = static_cast<S64>(y0) + h - 1;
  if (x0 > pDest->s32ClipRight || x1 < pDest->s32ClipLeft || y0 > pDest->s32ClipTop || y1 < pDest->s32ClipBottom)
    return G_IMAGE32_OUTSIDE;
  if (x0 >= pDest->s32ClipLeft && x1 <= pDest->s32ClipRight && y0 >= pDest->s32ClipBottom && y1 <= pDest->s32ClipTop)
    return G_IMAGE32_INSIDE;
  return G_IMAGE32_ACROSS;
}

// A stream decoded once for drawing again. For an image that is clipped (or narrower than 4):
// its opaque pixels as spans of one RGB565 colour and its translucent pixels each with its
// channels reduced to 5/6/5 bits, spread (G_PIXEL_u64Spread) and scaled by the opacity a, and
// 255 - a; transparent pixels left out; row by row from the bottom (row 0) up, rows without a
// pixel left out. For one wholly inside the clip rectangle: 4 pixels side by side at a time,
// covering each row from its first pixel that is not transparent to its last, each lane with
// 255 - a and the channels scaled by a; a lane that a chunk leaves as it is (a transparent
// pixel, or one the row's chunk before it blended) keeps 255 and adds 0. Each span, pixel and
// chunk also holds its offset from the lower-left pixel in a buffer of nPitch pixels a row,
// set again when drawn into another pitch.
struct G_IMAGE32_KEPT {
  typedef U16 V4 __attribute__((vector_size(8)));
  struct Fill {
    S32 s32Offset;
    U16 u16Column, u16Count;
    COLOR color;
  };
  struct Blend {
    U64 u64Source;
    S32 s32Offset;
    U16 u16Column;
    U8 u8Keep;
  };
  struct Row {
    S32 s32Row;
    U32 u32FillsEnd, u32BlendsEnd;  // its fills and blends end there, those of the next row begin there
  };
  struct Chunk {
    S32 s32Offset;
    U16 u16Row, u16Column;
    V4 keep, r, g, b;
  };
  S32 s32Width = 0, s32Height = 0;
  size_t nStreamBytes = 0;  // the stream bytes the decoding read
  ptrdiff_t nPitch = 0;
  std::vector<Row> rows;
  std::vector<Fill> fills;
  std::vector<Blend> blends;
  std::vector<Chunk> chunks;  // empty for an image narrower than 4
};

// Decodes the stream of a w x h image (each at most 65535) into *pKept.
void G_IMAGE32_vKeep(G_IMAGE32_KEPT* pKept, const U8* pu8Data, S32 s32Width, S32 s32Height);

// Draws a kept image with its lower-left pixel at the point as G_IMAGE32_vPutOld draws its
// stream; ePlace is G_IMAGE32_ePlace of the image there (outside draws nothing). Sets the
// offsets of *pKept for the destination's pitch: call it under the lock its keeper holds.
void G_IMAGE32_vPutKept(BITMAP* pDest, G_IMAGE32_KEPT* pKept, const POINT* pptLowerLeft, G_IMAGE32_PLACE ePlace);
