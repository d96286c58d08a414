// Icon drawing: decodes the 4-bit palette encodings pixel by pixel through a put-pixel
// function chosen for the rotation, and hands RGBA icons to the image blitters. Runs on
// the drawing thread; the only state is the icon palette pointer, set once at start-up.
#include "graphics/g_icon.h"

#include "graphics/g_color.h"
#include "graphics/g_image32.h"
#include "util/u_rle.h"

namespace {

// Until start-up points it elsewhere, the icon palette is the colour table's section.
const COLOR* s_pcolorLookup = gCOLOR_pcolColorTable + COLOR_INDEX_ICON_PALETTE;

constexpr U8 s_kMaskTransparent = 0xF;

// Nibble i of a continuous stream, high nibble first.
U8 s_u8StreamNibble(const U8* pu8Data, S32 i) {
  const U8 b = pu8Data[i / 2];
  return static_cast<U8>((i % 2 == 0) ? b >> 4 : b & 0x0F);
}

// Reads one 4-bit value per call in the icon's data order (top row first).
class NibbleSource {
 public:
  NibbleSource(const void* pv, ICON_COMPRESSION e) : m_bRle(e == ICON_RLE_BUFFERS ||
                                                            e == ICON_RLE_TRANSPARENT_COLOR) {
    m_pu8 = static_cast<const U8*>(pv);
    if (m_bRle) U_RLE_NIBBLE_vInit(&m_state, m_pu8);
  }
  U8 u8Next() { return m_bRle ? U_RLE_NIBBLE_u8GetNext(&m_state) : s_u8StreamNibble(m_pu8, m_i++); }

 private:
  bool m_bRle;
  const U8* m_pu8 = nullptr;
  S32 m_i = 0;
  NIBBLE_RLE_STATE m_state{};
};

G_ICON_PUT_PIXEL_FUNCTION s_pfnForRotation(int nRotation) {
  switch (nRotation) {
    case G_ICON_ROTATE_90: return G_ICON_vRot90PutPixel;
    case G_ICON_ROTATE_180: return G_ICON_vRot180PutPixel;
    case G_ICON_ROTATE_270: return G_ICON_vRot270PutPixel;
    default: return G_ICON_vRot0PutPixel;
  }
}

}  // namespace

// The nibble at data row nY (0 = top row) and column nX of an encoding-0 record: the first
// pixel of each group of eight is the most significant nibble of its 32-bit word.
static U8 G_ICON_u8GetIconPixelColor(const BITMAP* pSrc, PIXEL nX, PIXEL nY) {
  const U32 u32Index = static_cast<U32>(nX) + static_cast<U32>(nY) * pSrc->__u32PixelWidthOfBuffer;
  const U32 u32Word = pSrc->pBuffer[u32Index / 8];
  return static_cast<U8>((u32Word >> (4 * (7 - (u32Index % 8)))) & 0xF);
}

static void G_ICON_vDecompressAndPutIndirect(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                                             G_ICON_PUT_PIXEL_FUNCTION pPutPixel, void* vpOther) {
  if (pIcon == nullptr || pIcon->pBitmap == nullptr) return;
  const ICON_COMPRESSION e = pIcon->eCompression;
  if (e > ICON_RLE_TRANSPARENT_COLOR) return;
  const bool bTransparentIndex = e == ICON_TRANSPARENT_COLOR || e == ICON_RLE_TRANSPARENT_COLOR;
  if (bTransparentIndex && pIcon->pMask == nullptr) return;
  const S32 w = pIcon->nWidth, h = pIcon->nHeight;

  if (e == ICON_PADDED_BITMAPS) {
    const BITMAP* pData = static_cast<const BITMAP*>(pIcon->pBitmap);
    const BITMAP* pMask = static_cast<const BITMAP*>(pIcon->pMask);
    for (S32 k = 0; k < h; ++k) {
      for (S32 x = 0; x < w; ++x) {
        if (pMask != nullptr && G_ICON_u8GetIconPixelColor(pMask, x, k) == s_kMaskTransparent)
          continue;
        pPutPixel(pDest, pptAnchor, x, h - 1 - k,
                  s_pcolorLookup[G_ICON_u8GetIconPixelColor(pData, x, k)], vpOther);
      }
    }
    return;
  }

  NibbleSource data(pIcon->pBitmap, e);
  const bool bMaskStream = !bTransparentIndex && pIcon->pMask != nullptr;
  NibbleSource mask(bMaskStream ? pIcon->pMask : pIcon->pBitmap, e);
  const U8 u8Transparent = bTransparentIndex ? *static_cast<const U8*>(pIcon->pMask) : 0;
  for (S32 y = h - 1; y >= 0; --y) {
    for (S32 x = 0; x < w; ++x) {
      const U8 u8Index = data.u8Next();
      if (bMaskStream && mask.u8Next() == s_kMaskTransparent) continue;
      if (bTransparentIndex && u8Index == u8Transparent) continue;
      pPutPixel(pDest, pptAnchor, x, y, s_pcolorLookup[u8Index], vpOther);
    }
  }
}

void G_ICON_vRot0PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                          void*) {
  G_PIXEL_vPut(pDest, pptAnchor->x + nX, pptAnchor->y + nY, color);
}

void G_ICON_vRot90PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY,
                           COLOR color, void*) {
  G_PIXEL_vPut(pDest, pptAnchor->x + nY, pptAnchor->y - nX, color);
}

void G_ICON_vRot180PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY,
                            COLOR color, void*) {
  G_PIXEL_vPut(pDest, pptAnchor->x - nX, pptAnchor->y - nY, color);
}

void G_ICON_vRot270PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY,
                            COLOR color, void*) {
  G_PIXEL_vPut(pDest, pptAnchor->x - nY, pptAnchor->y + nX, color);
}

void G_ICON_vPut(BITMAP* pDest, const ICON* pIcon, const POINT* pptLowerLeft) {
  if (pIcon == nullptr) return;
  if (pIcon->eCompression == ICON_PNG_IMAGE32) {
    G_IMAGE32_vPutOld(pDest, pIcon, pptLowerLeft);
    return;
  }
  G_ICON_vDecompressAndPutIndirect(pDest, pIcon, pptLowerLeft, G_ICON_vRot0PutPixel, nullptr);
}

void G_ICON_vPutRotated(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                        G_ICON_ROTATION eRotation) {
  if (pIcon == nullptr || pIcon->eCompression == ICON_PNG_IMAGE32) return;
  G_ICON_vDecompressAndPutIndirect(pDest, pIcon, pptAnchor, s_pfnForRotation(eRotation),
                                   nullptr);
}

void G_ICON_vPutRotatedAngle(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                             const POINT* pptRotateCenter, double dRotateAngle) {
  if (pIcon == nullptr) return;
  if (pIcon->eCompression == ICON_PNG_IMAGE32) {
    G_IMAGE32_vPutRotatedOld(pDest, pIcon, pptAnchor, pptRotateCenter, dRotateAngle);
    return;
  }
  const double dQuarter = (45 + dRotateAngle * 57.29577951471995) * 0.011111111111111112;
  // Out-of-range angles (and NaN) draw unrotated, like every q outside 1..3.
  const int q = (dQuarter > 0 && dQuarter < 4) ? static_cast<int>(dQuarter) : 0;
  G_ICON_vDecompressAndPutIndirect(pDest, pIcon, pptAnchor, s_pfnForRotation(q), nullptr);
}

U32 G_ICON_u32GetWidth(const ICON* pIcon) {
  return pIcon == nullptr ? 0 : static_cast<U32>(pIcon->nWidth);
}

U32 G_ICON_u32GetHeight(const ICON* pIcon) {
  return pIcon == nullptr ? 0 : static_cast<U32>(pIcon->nHeight);
}

void G_ICON_vSetIconPalette(const COLOR* pcolorTable) { s_pcolorLookup = pcolorTable; }
