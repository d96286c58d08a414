// Icons: the small pictures of the user interface, compiled in as constant data. Five
// encodings hold 4-bit indices into the 16-colour icon palette (plain or nibble run-length
// coded, with a mask or a transparent index); the sixth holds 32-bit RGBA pixels and is
// drawn by the image blitters. Icon pixel (x, y) has x = 0 at the left and y = 0 at the
// bottom; the 4-bit data begin with the top row.
#pragma once

#include <array>
#include <cstddef>

#include "graphics/g_bitmap.h"

// A fixed 32-bit type: a record may carry any value, and unknown ones draw nothing.
typedef enum : U32 {
  ICON_PADDED_BITMAPS = 0,         // pBitmap: BITMAP record of nibbles, 8 per 32-bit word
  ICON_UNPADDED_BUFFERS = 1,       // continuous nibble stream; pMask: mask nibbles or null
  ICON_TRANSPARENT_COLOR = 2,      // continuous nibble stream; pMask: one transparent index
  ICON_RLE_BUFFERS = 3,            // nibble-RLE stream; pMask: nibble-RLE mask or null
  ICON_RLE_TRANSPARENT_COLOR = 4,  // nibble-RLE stream; pMask: one transparent index
  ICON_PNG_IMAGE32 = 5,            // RGBA image stream, bottom row first
} ICON_COMPRESSION;

typedef struct tag_ICON {
  const void* pBitmap;  // pixel data, laid out as the encoding says
  const void* pMask;    // mask or transparent index as the encoding says; may be null
  S32 nWidth;
  S32 nHeight;
  ICON_COMPRESSION eCompression;
} ICON;

// Small white pictures built at compile time from a shape: pixel (x, y), y from the bottom, is
// icon-palette index 4 (white) where inside(x, y) holds and the transparent index elsewhere;
// top row first, two pixels a byte. G_ICON_ShapeIcon makes the ICON that draws them.
inline constexpr U8 G_ICON_u8ShapeTransparent = 0xF;

template <int W, int H, typename Shape>
constexpr std::array<U8, (W * H + 1) / 2> G_ICON_aShapeNibbles(Shape inside) {
  std::array<U8, (W * H + 1) / 2> a{};
  for (int i = 0; i < W * H; ++i) {
    const int x = i % W, yFromTop = i / W;
    const U8 v = inside(x, H - 1 - yFromTop) ? 4 : G_ICON_u8ShapeTransparent;
    a[i / 2] = static_cast<U8>(i % 2 == 0 ? (v << 4) | 0xF : (a[i / 2] & 0xF0) | v);
  }
  return a;
}

constexpr ICON G_ICON_ShapeIcon(const U8* pData, S32 w, S32 h) {
  return ICON{pData, &G_ICON_u8ShapeTransparent, w, h, ICON_TRANSPARENT_COLOR};
}

// Quarter-turn rotations of 4-bit icons (clockwise).
typedef enum : U32 {
  G_ICON_ROTATE_0 = 0,
  G_ICON_ROTATE_90 = 1,
  G_ICON_ROTATE_180 = 2,
  G_ICON_ROTATE_270 = 3,
} G_ICON_ROTATION;

// Puts icon pixel (nX, nY) relative to the anchor; vpOther is passed along unread.
typedef void (*G_ICON_PUT_PIXEL_FUNCTION)(BITMAP* pDest, const POINT* pptAnchor, S32 nX,
                                          S32 nY, COLOR color, void* vpOther);

// The four placements, each through the clipped pixel put: unrotated (anchor = lower-left
// corner), a quarter turn clockwise, a half turn and a quarter turn counter-clockwise.
void G_ICON_vRot0PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                          void* vpOther);
void G_ICON_vRot90PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY,
                           COLOR color, void* vpOther);
void G_ICON_vRot180PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY,
                            COLOR color, void* vpOther);
void G_ICON_vRot270PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY,
                            COLOR color, void* vpOther);

// Draws the icon with its lower-left corner at the point: RGBA icons as G_IMAGE32_vPutOld
// draws them (small ones from a decoded copy kept for the next draw), 4-bit icons unrotated.
// A null icon draws nothing.
void G_ICON_vPut(BITMAP* pDest, const ICON* pIcon, const POINT* pptLowerLeft);

// Draws the icon at each of the n lower-left corners in turn, as n calls of G_ICON_vPut do; a
// small RGBA icon's kept form is found and checked once for them all.
void G_ICON_vPutAt(BITMAP* pDest, const ICON* pIcon, const POINT* aCorners, size_t n);

// Draws a 4-bit icon turned by the quarter turn (other values: unrotated) about the
// anchor. An RGBA icon draws nothing.
void G_ICON_vPutRotated(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                        G_ICON_ROTATION eRotation);

// RGBA icons: turned counter-clockwise by dRotateAngle (radians) about their point
// *pptRotateCenter, which lands on *pptAnchor (G_IMAGE32_vPutRotatedOld). 4-bit icons: the
// angle snaps to a clockwise quarter turn ((degrees + 45) / 90, truncated; 1..3 turn,
// anything else unrotated) about *pptAnchor; pptRotateCenter is not used.
void G_ICON_vPutRotatedAngle(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                             const POINT* pptRotateCenter, double dRotateAngle);

// Width and height of the icon; 0 for a null icon.
U32 G_ICON_u32GetWidth(const ICON* pIcon);
U32 G_ICON_u32GetHeight(const ICON* pIcon);

// Points the icon palette at 16 colours (start-up points it at colour-table entry 80).
void G_ICON_vSetIconPalette(const COLOR* pcolorTable);
