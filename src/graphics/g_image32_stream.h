// Decoding of the 32-bit RGBA image stream, shared by the image blitters. Internal to the
// raster library.
#pragma once

#include "graphics/g_image32.h"
#include "system/types.h"

struct G_RGBA {
  U8 r, g, b, a;
};

// Calls fSpan(column, row, count, pixel) for every plain element (count 1) and every run
// of a width x height stream, rows from the bottom (row 0) up: a run element (R 'Z', A 0)
// repeats the previous plain element G + 256 * B times, cut at the row's end; the previous
// element starts as opaque black and carries over between rows. Runs of 0 are skipped.
template <typename F>
void G_IMAGE32_vDecodeSpans(const U8* pu8Data, S32 s32Width, S32 s32Height, F&& fSpan) {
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
