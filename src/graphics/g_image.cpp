// Partial, half and sector image puts and the 16-bit image format, on the drawing thread.
#include "graphics/g_image.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/g_image32_stream.h"

namespace {

// Draws 16-bit and 32-bit images, whole or cut down to a fraction, a half, one side of a line or
// an angular sector. Except in G_IMAGE_PART_vPut, which indexes its uncompressed data directly, a
// decoder walks the stream and hands each pixel to a lambda that decides whether to draw it.
// Selection sits in that lambda because a row's start in a stream is known only once the rows
// before it are decoded. The sector put first builds a Sector, then tests pixels against it.
constexpr U16 s_kEscape = 0xFFFF;

// Calls fPixel(column, row, colour) for every pixel of a 16-bit stream with escapes.
template <typename F>
void s_vDecode16(const U16* pData, S32 w, S32 h, F&& fPixel) {
  for (S32 row = 0; row < h; ++row) {
    COLOR last = 0;
    S32 col = 0;
    while (col < w) {
      const U16 e = *pData++;
      if (e == s_kEscape) {
        const S32 n = *pData++;
        // Comparing n with the room left cuts a run at the row's end: with w 10, col 7 and n 5,
        // end is 10 and the two surplus pixels are dropped, not carried into the next row.
        const S32 end = (n < w - col) ? col + n : w;
        for (; col < end; ++col) fPixel(col, row, last);
      } else {
        last = e;
        fPixel(col, row, e);
        ++col;
      }
    }
  }
}

// floor(fraction * size) with the fraction limited to 0..1 (NaN counts as 0).
S32 s_s32Part(float fFraction, S32 s32Size) {
  // NaN must be caught first, because std::clamp would hand it through and converting it to an
  // integer is undefined.
  const float f = std::isnan(fFraction) ? 0.0f : std::clamp(fFraction, 0.0f, 1.0f);
  return static_cast<S32>(f * static_cast<float>(s32Size));
}

const U8* s_pu8(const void* pv) { return static_cast<const U8*>(pv); }

// The per-pixel rule of G_IMAGE32_vPutOld: opaque, blended by division by 255, or skipped.
void s_vPutOldPixel(BITMAP* pDest, S32 x, S32 y, G_RGBA p) {
  if (p.a == 0) return;
  if (p.a == 255) {
    G_PIXEL_vPut(pDest, x, y, G_IMAGE32_colorFromRGB(p.r, p.g, p.b));
    return;
  }
  // The destination is read only for partly transparent pixels; the flag true selects the division
  // by 255.
  G_PIXEL_vPut(pDest, x, y,
               G_IMAGE32_colorBlend(p, G_PIXEL_colorGetLogicalPixelProtected(pDest, x, y), true));
}

// Saturating conversion of a double to U32 (negative and NaN give 0).
U32 s_u32Saturate(double d) {
  // Written as a negated comparison so that NaN, for which each ordered comparison is false, also
  // ends here.
  if (!(d > 0)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<U32>::max())) return std::numeric_limits<U32>::max();
  return static_cast<U32>(d);
}

// ---- Sector selection of G_IMAGE32_vPutCondition ---------------------------------------

struct Sector {
  ePARTSTATUS aeState[4];
  S32 cx, cy, xe, direction;
  // The end line as y = ke * x + be.
  float ke, be;
};

U32 s_u32Quadrant(float fAngle) {
  // Angles are taken modulo 360 so that every angle has one of the four quadrants.
  double d = std::isfinite(fAngle) ? std::fmod(static_cast<double>(fAngle), 360.0) : 0.0;
  // fmod keeps the sign of its dividend: -90 stays -90 and becomes 270, quadrant 3.
  if (d < 0) d += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which would give quadrant 4 and index
  // past aeState; the minimum holds it at 3.
  return std::min<U32>(static_cast<U32>(d) / 90, 3);
}

void s_vSectorStates(Sector& s, float fStart, float fEnd) {
  for (ePARTSTATUS& e : s.aeState) e = EMPTY;
  const U32 qs = s_u32Quadrant(fStart), qe = s_u32Quadrant(fEnd);
  if (qs < qe) {
    s.aeState[qs] = START;
    for (U32 q = qs + 1; q < qe; ++q) s.aeState[q] = FULL;
    s.aeState[qe] = END;
  } else if (qs > qe) {
    // The sector passes through 0 degrees: from 300 to 100, quadrant 3 is START, 0 is FULL, 1 is
    // END and 2 stays EMPTY.
    s.aeState[qs] = START;
    for (U32 q = qs + 1; q < 4; ++q) s.aeState[q] = FULL;
    for (U32 q = 0; q < qe; ++q) s.aeState[q] = FULL;
    s.aeState[qe] = END;
  } else {
    s.aeState[qs] = std::fmod(fStart, 360.0f) < std::fmod(fEnd, 360.0f) ? SAME_LOW : SAME_HIGH;
  }
}

bool G_IMAGE32_Valid(const Sector& s, S32 x, S32 y) {
  // An end point this close to the centre column means a nearly vertical line; pixels right of the
  // centre are then refused whatever their quadrant's state.
  if (std::abs(s.xe - s.cx) <= 2 && x > s.cx) return false;
  const bool bRight = x > s.cx, bAbove = y > s.cy, bDown = s.direction <= 0;
  U32 q;
  if (bRight)
    q = bAbove ? (bDown ? 1 : 2) : (bDown ? 2 : 1);
  else
    q = bAbove ? (bDown ? 0 : 3) : (bDown ? 3 : 0);
  // START and FULL admit the whole quadrant, so the start angle counts only by its quadrant. END
  // and both SAME states go on to the line test.
  switch (s.aeState[q]) {
    case START:
    case FULL: return true;
    case EMPTY: return false;
    default: break;
  }
  // Signed height of the end line above the pixel. With direction 1, centre (100,100), ke 1 and be
  // 0, pixel (60,80) in quadrant 0 gives -20 and is admitted, while (80,60) gives 20 and is
  // refused.
  const float d = static_cast<float>(s.direction) * (s.be + s.ke * static_cast<float>(x) - static_cast<float>(y));
  return (q == 0 || q == 3) ? d <= 0 : d >= 0;
}

}  // namespace

void G_IMAGE_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft) {
  if (pImage == nullptr || pImage->data == nullptr || pImage->s32Height <= 0) return;
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  s_vDecode16(static_cast<const U16*>(pImage->data), pImage->s32Width, pImage->s32Height,
              [&](S32 col, S32 row, COLOR c) { G_PIXEL_vPut(pDest, x0 + col, y0 + row, c); });
}

void G_IMAGE_PART_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft,
                       float fwidthPercent, float fHightPercent) {
  if (pImage == nullptr || pImage->data == nullptr || pImage->s32Width <= 0) return;
  const S32 w = pImage->s32Width;
  const S32 cols = s_s32Part(fwidthPercent, w), rows = s_s32Part(fHightPercent, pImage->s32Height);
  const U16* pData = static_cast<const U16*>(pImage->data);
  // Rows are found by the full width, not by cols: with w 40, row 3 starts at element 120. An
  // element of 0xFFFF is drawn here as a colour.
  for (S32 r = 0; r < rows; ++r)
    for (S32 c = 0; c < cols; ++c)
      G_PIXEL_vPut(pDest, pptLowerLeft->x + c, pptLowerLeft->y + r, pData[r * w + c]);
}

void G_IMAGE_PART_vPutNew(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft,
                          float fwidthPercent, float fHightPercent) {
  if (pImage == nullptr || pImage->data == nullptr || pImage->s32Height <= 0) return;
  const S32 cols = s_s32Part(fwidthPercent, pImage->s32Width);
  const S32 rows = s_s32Part(fHightPercent, pImage->s32Height);
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  // Decoding may stop after the last wanted row, but must use the full width, or the next row
  // would start in the middle of this one.
  s_vDecode16(static_cast<const U16*>(pImage->data), pImage->s32Width, rows,
              [&](S32 col, S32 row, COLOR c) {
                if (col < cols) G_PIXEL_vPut(pDest, x0 + col, y0 + row, c);
              });
}

void G_IMAGE32_PART_vPutNew(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                            float fwidthPercent, float fHightPercent) {
  if (pImage32 == nullptr || pImage32->data == nullptr || pImage32->s32Height <= 0) return;
  const S32 cols = s_s32Part(fwidthPercent, pImage32->s32Width);
  const S32 rows = s_s32Part(fHightPercent, pImage32->s32Height);
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  G_IMAGE32_vDecodeStream(s_pu8(pImage32->data), pImage32->s32Width, rows,
                          [&](S32 col, S32 row, G_RGBA p) {
                            if (col < cols) s_vPutOldPixel(pDest, x0 + col, y0 + row, p);
                          });
}

void G_IMAGE32_vPut_Half(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                         U8 u8Top, U8 u8Left) {
  if (pImage32 == nullptr || pImage32->data == nullptr) return;
  const S32 w = pImage32->s32Width, h = pImage32->s32Height;
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  if (h <= 0 || w <= 0) return;
  // The test covers the whole image even when one half is wanted, so a hidden right half also
  // suppresses the left one.
  if (x0 < pDest->s32ClipLeft || x0 + w - 1 > pDest->s32ClipRight ||
      y0 < pDest->s32ClipBottom || y0 + h - 1 > pDest->s32ClipTop)
    return;
  // With h 8 the halves are rows 0..4 and 4..7; drawing both blends a translucent row 4 twice.
  const S32 rowLo = (u8Top == 2) ? h / 2 : 0, rowHi = (u8Top == 1) ? h / 2 : h - 1;
  const S32 colLo = (u8Left == 2) ? w / 2 : 0, colHi = (u8Left == 1) ? w / 2 : w - 1;
  const U32 u32Wide = static_cast<U32>(pDest->pixels_wide);
  const U32 u32High = static_cast<U32>(pDest->pixels_high);
  G_IMAGE32_vDecodeStream(s_pu8(pImage32->data), w, h, [&](S32 col, S32 row, G_RGBA p) {
    if (row < rowLo || row > rowHi || col < colLo || col > colHi || p.a == 0) return;
    const S32 x = x0 + col, y = y0 + row;
    // The write below goes straight to memory, so the buffer's bounds are checked here as well;
    // the unsigned cast turns a negative coordinate into a huge one that fails.
    if (static_cast<U32>(x) >= u32Wide || static_cast<U32>(y) >= u32High) return;
    COLOR* pPixel = G_PIXEL_pAddress(pDest, x, y);
    *pPixel = (p.a == 255) ? G_IMAGE32_colorFromRGB(p.r, p.g, p.b)
                           : G_IMAGE32_colorBlend(p, *pPixel, false);
  });
}

void G_IMAGE32_PART_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                         const POINT* pptCenter, U32 u32RotatedAngle) {
  if (pImage32 == nullptr || pImage32->data == nullptr || pImage32->s32Height <= 0) return;
  const double t = std::tan(u32RotatedAngle * M_PI / 180.0);
  const S32 cx = pptCenter->x, cy = pptCenter->y;
  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  const bool bUpperHalfTurn = u32RotatedAngle >= 1 && u32RotatedAngle <= 180;
  G_IMAGE32_vDecodeStream(s_pu8(pImage32->data), pImage32->s32Width, pImage32->s32Height,
                          [&](S32 col, S32 row, G_RGBA p) {
    const S32 x = x0 + col, y = y0 + row;
    bool bDraw;
    if (bUpperHalfTurn) {
      // At 45 degrees with centre (100,100), column 90 is drawn below about row 90. The strict x <
      // cx keeps the quotient from becoming 0/0, and a limit below zero saturates to 0, leaving
      // the column empty.
      bDraw = x < cx && static_cast<U32>(y) < s_u32Saturate(cy - (cx - x) / t);
    } else {
      // Everything up to the centre column stays drawn; at 225 degrees column 120 is added from
      // about row 120 upwards.
      bDraw = x <= cx || static_cast<U32>(y) >= s_u32Saturate(cy + (x - cx) / t);
    }
    if (bDraw) s_vPutOldPixel(pDest, x, y, p);
  });
}

void G_IMAGE32_vPutCondition(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                             U32 u32Radius, float fStartAngle, float fEndAngle,
                             POINT* archor, S32 direction) {
  if (pImage32 == nullptr || pImage32->data == nullptr || archor == nullptr) return;
  Sector s;
  s_vSectorStates(s, fStartAngle, fEndAngle);
  s.cx = archor->x;
  s.cy = archor->y;
  s.direction = direction;
  const double r = u32Radius, a = static_cast<double>(fEndAngle) * 0.017453;
  // Angle 0 points left of the centre: with cx 100 and radius 50, xe is 50.
  s.xe = static_cast<S32>(s.cx - r * std::cos(a));
  const S32 ye = static_cast<S32>(s.cy - direction * r * std::sin(a));
  // Equal columns, as with radius 0, would divide by zero below, so a steep slope stands in.
  if (s.xe == s.cx) {
    s.ke = static_cast<float>(direction) * 10000.0f;
    s.be = 0.0f;
  } else {
    // Slope from the centre to the end point, then the intercept solved at the end point:
    // (100,100) and (50,50) give ke 1 and be 0.
    s.ke = static_cast<float>(ye - s.cy) / static_cast<float>(s.xe - s.cx);
    s.be = static_cast<float>(ye) - s.ke * static_cast<float>(s.xe);
  }

  const S32 x0 = pptLowerLeft->x, y0 = pptLowerLeft->y;
  S32 s32Row = -1;
  bool bAdmitted = false, bRowDone = false;
  G_IMAGE32_vDecodeStream(s_pu8(pImage32->data), pImage32->s32Width, pImage32->s32Height,
                          [&](S32 col, S32 row, G_RGBA p) {
    // The flags belong to one row, which relies on the decoder delivering pixels row by row;
    // starting at -1 makes row 0 reset them too.
    if (row != s32Row) {
      s32Row = row;
      bAdmitted = bRowDone = false;
    }
    if (bRowDone) return;
    const S32 x = x0 + col, y = y0 + row;
    if (!G_IMAGE32_Valid(s, x, y)) {
      // After an admitted pixel, the first refused one ends the row, unless the image's
      // left column lies below this column (compared unsigned, as the scan always did).
      if (bAdmitted && !(static_cast<U32>(x0) < static_cast<U32>(x))) bRowDone = true;
      return;
    }
    // Set before the transparency and screen tests, so an admitted pixel that is not drawn still
    // counts for the row-end rule.
    bAdmitted = true;
    if (p.a == 0 || x < 0 || x >= G_SCREEN_WIDTH || y < 0 || y >= G_SCREEN_HEIGHT) return;
    if (p.a == 255) {
      G_PIXEL_vPut(pDest, x, y, G_IMAGE32_colorFromRGB(p.r, p.g, p.b));
    } else {
      // This blend uses the shift by 8, so s_vPutOldPixel cannot replace it without changing
      // colours.
      const COLOR d = G_PIXEL_colorGetLogicalPixelProtected(pDest, x, y);
      G_PIXEL_vPut(pDest, x, y, G_IMAGE32_colorBlend(p, d, false));
    }
  });
}
