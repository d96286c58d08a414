// Bitmaps, pixel buffers and single pixels: the record every drawing routine draws into.
//
// A BITMAP describes a buffer of RGB565 pixels, the inclusive clip rectangle that may be
// drawn and the geometry of the full area its logical coordinates refer to. Logical
// coordinates have x growing to the right and y growing upward (0 is the bottom row);
// logical (x, y) is buffer element x + pitch * (pixels_high_full_screen - y - 1).
// Physical coordinates (column, row) count rows from the top of the buffer.
// A BITMAP is a value: to draw into a pane, copy the record and narrow the copy's clip.
#pragma once

#include <cstring>

#include "system/types.h"

// One coordinate in pixels.
typedef S32 PIXEL;

typedef struct tag_BITMAP {
  U32* pBuffer;             // first pixel; row 0 of the buffer is the top row
  S32 pixels_wide;          // drawing area width
  S32 pixels_high;          // drawing area height
  PIXEL s32ClipLeft;        // inclusive clip rectangle, logical coordinates
  PIXEL s32ClipTop;         // the upper edge (larger y)
  PIXEL s32ClipRight;
  PIXEL s32ClipBottom;
  S32 pixels_wide_full_screen;   // size of the area the logical coordinates refer to
  S32 pixels_high_full_screen;   // fixes the logical-row to buffer-row mapping
  PIXEL s32ClipLeft_full_screen; // outer clip rectangle (bounds of the full area)
  PIXEL s32ClipTop_full_screen;
  PIXEL s32ClipRight_full_screen;
  PIXEL s32ClipBottom_full_screen;
  U32 __u32PixelWidthOfBuffer;   // row pitch in pixels (even)
  U32 __u32PixelHeightOfBuffer;  // rows in the buffer (even)
} BITMAP;

// Screen geometry of the full-screen bitmaps.
constexpr S32 G_SCREEN_WIDTH = 800;
constexpr S32 G_SCREEN_HEIGHT = 480;

// ---- Creation and release -------------------------------------------------------------

// Fills *pBitmap (or a newly allocated record when pBitmap is null) for a width x height
// drawing area: clip and full-screen clip cover it, pitch and buffer height are the size
// rounded up to even. pu32Buffer, when given, becomes pBuffer unchanged (it must have the
// even pitch and height); otherwise an owned pixel block is allocated, its block pointer
// kept in the pointer-wide word just before pBuffer. Returns the record.
BITMAP* G_BUFFERS_pCreateBitmap(U32 u32Width, U32 u32Height, BITMAP* pBitmap,
                                const U32* pu32Buffer);

// Frees the owned pixel block (when pBuffer is not null) and then the record. Only for
// records and buffers allocated by G_BUFFERS_pCreateBitmap.
void G_BUFFERS_vFreeBitmap(BITMAP* pBitmap);

// Allocates a record with the 800 x 480 screen geometry and no buffer (pBuffer null; the
// caller points it at an LCD page).
BITMAP* G_BUFFERS_pCreateFullScreenBitmapHeader(void);

// Frees a record made by G_BUFFERS_pCreateFullScreenBitmapHeader; never touches pBuffer.
void G_BUFFERS_vFreeFullScreenBitmapHeader(BITMAP* pBitmap);

// Allocates a record with the screen geometry and an owned 800 x 480 pixel block.
BITMAP* G_BUFFERS_pCreateFullScreenBitmap(void);

// Same as G_BUFFERS_vFreeBitmap.
void G_BUFFERS_vFreeFullScreenBitmap(BITMAP* pBitmap);

// ---- Pixels ---------------------------------------------------------------------------

// TRUE when logical (nX, nY) lies inside the inclusive clip rectangle.
inline bool G_PIXEL_bInsideClip(const BITMAP* pDest, PIXEL nX, PIXEL nY) {
  return nX >= pDest->s32ClipLeft && nX <= pDest->s32ClipRight &&
         nY >= pDest->s32ClipBottom && nY <= pDest->s32ClipTop;
}

// Address of logical (nX, nY) in the buffer; no clipping.
inline COLOR* G_PIXEL_pAddress(const BITMAP* pDest, PIXEL nX, PIXEL nY) {
  return reinterpret_cast<COLOR*>(pDest->pBuffer) + nX +
         static_cast<ptrdiff_t>(pDest->__u32PixelWidthOfBuffer) *
             (pDest->pixels_high_full_screen - nY - 1);
}

// Asks for the cache lines of row nY from nXFrom to nXTo (inclusive, clipped columns) with
// intent to write: a page out of the caches is then fetched many lines at once rather than one
// line per write.
inline void G_PIXEL_vPrefetchSpan(const BITMAP* pDest, PIXEL nY, PIXEL nXFrom, PIXEL nXTo) {
  constexpr PIXEL kLinePixels = 64 / sizeof(COLOR);
  const COLOR* pRow = G_PIXEL_pAddress(pDest, 0, nY);
  for (PIXEL x = nXFrom; x < nXTo; x += kLinePixels) __builtin_prefetch(pRow + x, 1);
  if (nXFrom <= nXTo) __builtin_prefetch(pRow + nXTo, 1);
}

// Blends colour over the existing pixel: u8Alpha is the existing pixel's share in 256ths,
// each channel (src * (256 - a) + dst * a) >> 8 on its own bit width; alpha 0 gives src.
inline COLOR G_PIXEL_colorBlend(COLOR src, COLOR dst, U8 u8Alpha) {
  if (u8Alpha == 0) return src;
  const U32 a = u8Alpha, b = 256 - a;
  const U32 r = (((src >> 11) & 0x1F) * b + ((dst >> 11) & 0x1F) * a) >> 8;
  const U32 g = (((src >> 5) & 0x3F) * b + ((dst >> 5) & 0x3F) * a) >> 8;
  const U32 bl = ((src & 0x1F) * b + (dst & 0x1F) * a) >> 8;
  return static_cast<COLOR>(r << 11 | g << 5 | bl);
}

// An RGB565 colour with its channels 16 bits apart (blue at 0, red at 16, green at 32), so
// that one multiplication by at most 255 scales all three and no product reaches the next
// channel. Two shifts spread it; one multiplication gathers it back (G_PIXEL_colorGather).
constexpr U64 G_PIXEL_u64Spread(COLOR c) {
  const U64 v = c;
  return (v | v << 5 | v << 27) & 0x0000003F001F001FULL;
}

// The RGB565 colour of spread channels, each within its 5 or 6 bits: the product puts blue,
// green and red side by side from bit 27 up, every other copy falls below bit 27 (without a
// carry) or above bit 42.
constexpr COLOR G_PIXEL_colorGather(U64 q) {
  return static_cast<COLOR>((q * ((U64{1} << 27) + (U64{1} << 22) + 1)) >> 27);
}

// x / 255 for 0 <= x <= 255 * 255, rounded down, as (x + 1 + (x >> 8)) >> 8: of a number, or
// of each lane of a vector of 16-bit or wider lanes.
template <typename T>
constexpr T G_PIXEL_tDiv255(T x) {
  return (x + 1 + (x >> 8)) >> 8;
}

// Each 16-bit channel of x (each at most 255 * 255) divided by 255, rounded down: x / 255 is
// (x + 1 + (x >> 8)) >> 8, exact in that range, and no sum reaches the next channel.
constexpr U64 G_PIXEL_u64Div255(U64 x) {
  constexpr U64 kLow = 0x0001000100010001ULL;   // 1 in each channel
  constexpr U64 kByte = 0x00FF00FF00FF00FFULL;  // the low byte of each channel
  return ((x + kLow + ((x >> 8) & kByte)) >> 8) & kByte;
}

// A source over the pixel d: each channel (u64Source + u32Keep * D) / 255, rounded down, where
// u64Source holds the source's spread channels already scaled by its opacity a (at most 255 *
// the channel's maximum) and u32Keep is 255 - a.
constexpr COLOR G_PIXEL_colorBlendSpread(COLOR d, U64 u64Source, U32 u32Keep) {
  return G_PIXEL_colorGather(G_PIXEL_u64Div255(u64Source + G_PIXEL_u64Spread(d) * u32Keep));
}

// Fills n consecutive buffer pixels from p on with colour (eight per vector store); no
// clipping.
inline void G_PIXEL_vFillSpan(COLOR* p, S32 n, COLOR color) {
  typedef U16 V8 __attribute__((vector_size(16)));
  const V8 v = {color, color, color, color, color, color, color, color};
  S32 i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(p + i, &v, sizeof v);
  for (; i < n; ++i) p[i] = color;
}

// Writes colour at logical (nX, nY) when it passes the clip rule; otherwise nothing.
void G_PIXEL_vPut(const BITMAP* pDest, PIXEL nX, PIXEL nY, COLOR color);

// Blends colour into logical (nX, nY) (G_PIXEL_colorBlend) when it passes the clip rule.
void G_PIXEL_vPutAlpha(const BITMAP* pDest, PIXEL nX, PIXEL nY, COLOR color, U8 u8Alpha);

// Writes colour at physical (column nX, row nY); no clipping: the caller stays inside.
void G_PIXEL_vPutDirect(const BITMAP* pDest, PIXEL nX, PIXEL nY, COLOR color);

// Reads physical (column nX, row nY); no clipping.
COLOR G_PIXEL_colorGetPhysicalPixel(const BITMAP* pSrc, PIXEL nX, PIXEL nY);

// Reads logical (nX, nY) when it passes the clip rule, else returns 0 (black).
COLOR G_PIXEL_colorGetLogicalPixelProtected(const BITMAP* pSrc, PIXEL nX, PIXEL nY);

// ---- Whole bitmaps --------------------------------------------------------------------

// Fills the whole buffer (pitch x buffer height) with colour, ignoring the clip rectangle.
void G_BMP_vSet(const BITMAP* pDest, COLOR color);

// For every row r below the source's pixels_high_full_screen, copies u32Length pixels
// from source element pixSource + r * source pitch to destination element
// pixDestination + r * destination pitch. No clipping: the band must fit both pitches.
void G_BMP_vCopyRegion(BITMAP* pbitmapSource, BITMAP* pbitmapDestination, PIXEL pixSource,
                       PIXEL pixDestination, U32 u32Length);

// Copies the u32Width x u32Height rectangle whose top-left physical corner is *pSrc in the
// source to the rectangle whose lower-left logical corner is *pLogicalDest, through the
// clip rule, upright, skipping source pixels equal to colorTransparency (0xFFFE: none).
void G_BMP_vCopyPhysicalToLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pSrc, U32 u32Width,
                                  U32 u32Height, COLOR colorTransparency);

// Copies a rectangle given by its lower-left logical corner in both bitmaps, row by row,
// without clipping (the caller keeps both rectangles inside their buffers).
void G_BMP_vPlaceLogicalOnLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pLogicalSrc,
                                  U32 u32Width, U32 u32Height);
