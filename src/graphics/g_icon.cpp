// Icon drawing: decodes the 4-bit palette encodings pixel by pixel through a put-pixel
// function chosen for the rotation, and hands RGBA icons to the image blitters. Large icons
// drawn upright (the full-screen backgrounds drawn on every frame) are decoded once into a
// small cache of their colours and opaque runs, and copied from there; smaller upright ones
// are decoded once too, the RGBA ones into the blitters' kept form (the chart's and the
// highway's icons, tens of thousands a frame). State: the icon palette pointer, set once at
// start-up, and those caches under one lock.
#include "graphics/g_icon.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "graphics/g_color.h"
#include "graphics/g_image32.h"
#include "graphics/g_image32_stream.h"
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

namespace {

// Icons of at least this many pixels are cached when drawn upright.
constexpr S32 s_kCachedIconPixels = 64 * 1024;
constexpr size_t s_kCacheEntries = 4;

// One decoded icon: its colours row by row (icon row 0 is its bottom row) and, per row, the
// runs of opaque pixels as [start, end) pairs.
struct DecodedIcon {
  const ICON* pIcon = nullptr;
  std::array<COLOR, 16> palette{};  // the icon palette it was decoded with
  S32 w = 0, h = 0;
  std::vector<COLOR> colors;
  std::vector<U8> opaque;
  std::vector<std::vector<std::pair<S32, S32>>> runs;
  U64 u64LastUse = 0;
};

std::mutex s_cacheMutex;
std::vector<DecodedIcon> s_cache;
U64 s_u64UseCount = 0;

void s_vCapturePixel(BITMAP*, const POINT*, S32 nX, S32 nY, COLOR color, void* vpOther) {
  DecodedIcon& d = *static_cast<DecodedIcon*>(vpOther);
  if (nX < 0 || nX >= d.w || nY < 0 || nY >= d.h) return;
  const size_t i = static_cast<size_t>(nY) * d.w + nX;
  d.colors[i] = color;
  d.opaque[i] = 1;
}

void s_vDecode(DecodedIcon& d, const ICON* pIcon);

// The cache entry of the icon with the current palette, decoding it on a miss.
const DecodedIcon& s_decoded(const ICON* pIcon) {
  std::array<COLOR, 16> palette;
  std::copy(s_pcolorLookup, s_pcolorLookup + 16, palette.begin());
  ++s_u64UseCount;
  for (DecodedIcon& d : s_cache) {
    if (d.pIcon == pIcon && d.palette == palette) {
      d.u64LastUse = s_u64UseCount;
      return d;
    }
  }
  if (s_cache.size() < s_kCacheEntries) {
    s_cache.emplace_back();
  }
  DecodedIcon& d = *std::min_element(s_cache.begin(), s_cache.end(), [](const DecodedIcon& a, const DecodedIcon& b) {
    return a.u64LastUse < b.u64LastUse;
  });
  d.pIcon = pIcon;
  d.palette = palette;
  d.u64LastUse = s_u64UseCount;
  s_vDecode(d, pIcon);
  return d;
}

// Decodes the icon into d's colours and opaque runs with the current icon palette.
void s_vDecode(DecodedIcon& d, const ICON* pIcon) {
  d.w = pIcon->nWidth;
  d.h = pIcon->nHeight;
  const size_t n = static_cast<size_t>(d.w) * d.h;
  d.colors.assign(n, COLOR{0});
  d.opaque.assign(n, 0);
  const POINT origin = {0, 0};
  G_ICON_vDecompressAndPutIndirect(nullptr, pIcon, &origin, s_vCapturePixel, &d);
  d.runs.assign(static_cast<size_t>(d.h), {});
  for (S32 y = 0; y < d.h; ++y) {
    const U8* pRow = &d.opaque[static_cast<size_t>(y) * d.w];
    for (S32 x = 0; x < d.w;) {
      if (pRow[x] == 0) {
        ++x;
        continue;
      }
      const S32 start = x;
      while (x < d.w && pRow[x] != 0) ++x;
      d.runs[static_cast<size_t>(y)].emplace_back(start, x);
    }
  }
  d.opaque.clear();
  d.opaque.shrink_to_fit();
}

// Reads a nibble stream a row at a time: the run-length code a run per step, the plain code
// by index.
class RowSource {
 public:
  RowSource(const void* pv, bool bRle) : m_pu8(static_cast<const U8*>(pv)), m_bRle(bRle) {
    if (m_bRle) U_RLE_NIBBLE_vInit(&m_state, m_pu8);
  }
  // How many bytes of the code the values read so far took.
  size_t nBytesRead() const {
    if (!m_bRle) return (static_cast<size_t>(m_i) + 1) / 2;
    return static_cast<size_t>(m_state.pu8Data - m_pu8) + (m_state.bHighNibble ? 0 : 1);
  }
  void vRead(U8* pu8Row, S32 n) {
    if (!m_bRle) {
      for (S32 x = 0; x < n; ++x) pu8Row[x] = s_u8StreamNibble(m_pu8, m_i++);
      return;
    }
    for (S32 x = 0; x < n;) {
      U8 u8 = 0;
      const int k = U_RLE_NIBBLE_nGetRun(&m_state, &u8, n - x);
      std::fill_n(pu8Row + x, k, u8);
      x += k;
    }
  }

 private:
  const U8* m_pu8;
  bool m_bRle;
  S32 m_i = 0;
  NIBBLE_RLE_STATE m_state{};
};

// Draws an icon of the continuous-stream encodings upright: each data row decoded whole, then
// its visible pixels written straight into the destination. The same pixels as the put-pixel
// path, clipped as G_PIXEL_vPut clips.
void s_vPutUpright(BITMAP* pDest, const ICON* pIcon, const POINT* pptLowerLeft) {
  const ICON_COMPRESSION e = pIcon->eCompression;
  const bool bRle = e == ICON_RLE_BUFFERS || e == ICON_RLE_TRANSPARENT_COLOR;
  const bool bTransparentIndex = e == ICON_TRANSPARENT_COLOR || e == ICON_RLE_TRANSPARENT_COLOR;
  if (bTransparentIndex && pIcon->pMask == nullptr) return;
  const bool bMaskStream = !bTransparentIndex && pIcon->pMask != nullptr;
  const U8 u8Transparent = bTransparentIndex ? *static_cast<const U8*>(pIcon->pMask) : 0xFF;
  const S32 w = pIcon->nWidth, h = pIcon->nHeight;
  const S32 xFrom = std::max<S32>(0, pDest->s32ClipLeft - pptLowerLeft->x);
  const S32 xTo = std::min<S32>(w, pDest->s32ClipRight - pptLowerLeft->x + 1);
  // Row buffers kept per drawing thread: icons are drawn on the frame path.
  thread_local std::vector<U8> data, mask;
  data.resize(static_cast<size_t>(w));
  if (bMaskStream) mask.resize(static_cast<size_t>(w));
  RowSource dataSource(pIcon->pBitmap, bRle);
  RowSource maskSource(bMaskStream ? pIcon->pMask : pIcon->pBitmap, bRle);
  for (S32 y = h - 1; y >= 0; --y) {
    dataSource.vRead(data.data(), w);
    if (bMaskStream) maskSource.vRead(mask.data(), w);
    const PIXEL py = pptLowerLeft->y + y;
    if (py < pDest->s32ClipBottom || py > pDest->s32ClipTop || xFrom >= xTo) continue;
    COLOR* pRow = G_PIXEL_pAddress(pDest, pptLowerLeft->x, py);
    for (S32 x = xFrom; x < xTo; ++x) {
      const U8 u8Index = data[static_cast<size_t>(x)];
      if (bMaskStream ? mask[static_cast<size_t>(x)] == s_kMaskTransparent : u8Index == u8Transparent) continue;
      pRow[x] = s_pcolorLookup[u8Index];
    }
  }
}

// Small upright icons are decoded once too, each kept with a copy of the code bytes it was
// decoded from: an icon built at run time over data that changes (the same ICON, new bytes)
// is decoded again, as is one drawn with another icon palette. The RGBA ones are kept in the
// blitters' form (G_IMAGE32_KEPT), up to s_kKeptImage32Pixels each. Bounded by the bytes
// kept (an RGBA icon's kept form takes several times the bytes of a 4-bit one's a pixel).
struct SmallIcon {
  ICON icon{};                    // the fields it was decoded from
  std::vector<U8> code, maskCode; // the bytes its decoding read from pBitmap and pMask
  DecodedIcon decoded;            // a 4-bit icon's colours and runs
  G_IMAGE32_KEPT image32;         // an RGBA icon's spans and blended pixels
  size_t nBytes = 0;              // what it is charged
};
constexpr size_t s_kSmallIconBytes = 8u << 20;
constexpr S64 s_kKeptImage32Pixels = 96 * 96;

// Whether an RGBA icon is drawn from its kept form: a small one with pixels.
bool s_bKeptImage32(const ICON* pIcon) {
  return pIcon->pBitmap != nullptr && pIcon->nWidth > 0 && pIcon->nHeight > 0 &&
         static_cast<S64>(pIcon->nWidth) * pIcon->nHeight <= s_kKeptImage32Pixels;
}

std::unordered_map<const ICON*, SmallIcon> s_small;
size_t s_nSmallBytes = 0;

size_t s_nPixels(const ICON& icon) { return static_cast<size_t>(icon.nWidth) * static_cast<size_t>(icon.nHeight); }

// The bytes a decoding of nValues values reads from the code at pv.
size_t s_nCodeBytes(const void* pv, bool bRle, S32 w, S32 h) {
  RowSource source(pv, bRle);
  std::vector<U8> row(static_cast<size_t>(w));
  for (S32 y = 0; y < h; ++y) source.vRead(row.data(), w);
  return source.nBytesRead();
}

// The entry kept of the icon, else a new empty one: all are dropped first when its pixels
// would pass the bound. Under s_cacheMutex.
SmallIcon& s_smallEntry(const ICON* pIcon) {
  auto it = s_small.find(pIcon);
  if (it != s_small.end()) return it->second;
  if (s_nSmallBytes + 4 * s_nPixels(*pIcon) > s_kSmallIconBytes) {
    s_small.clear();
    s_nSmallBytes = 0;
  }
  return s_small[pIcon];
}

// Whether k was decoded from the icon's fields and code as they are now.
bool s_bSameCode(const SmallIcon& k, const ICON* pIcon) {
  const ICON& i = k.icon;
  return i.pBitmap == pIcon->pBitmap && i.pMask == pIcon->pMask && i.nWidth == pIcon->nWidth &&
         i.nHeight == pIcon->nHeight && i.eCompression == pIcon->eCompression &&
         std::memcmp(k.code.data(), pIcon->pBitmap, k.code.size()) == 0 &&
         (k.maskCode.empty() || std::memcmp(k.maskCode.data(), pIcon->pMask, k.maskCode.size()) == 0);
}

// Keeps in k the icon's fields and the first nCode bytes of its code and nMask of its mask,
// those its decoding reads.
void s_vKeepCode(SmallIcon& k, const ICON* pIcon, size_t nCode, size_t nMask) {
  k.icon = *pIcon;
  const U8* pCode = static_cast<const U8*>(pIcon->pBitmap);
  k.code.assign(pCode, pCode + nCode);
  const U8* pMask = static_cast<const U8*>(pIcon->pMask);
  if (pMask != nullptr) {
    k.maskCode.assign(pMask, pMask + nMask);
  } else {
    k.maskCode.clear();
  }
}

// Charges k what it now holds.
void s_vCharge(SmallIcon& k) {
  const DecodedIcon& d = k.decoded;
  const G_IMAGE32_KEPT& m = k.image32;
  size_t n = sizeof(SmallIcon) + 32 + k.code.capacity() + k.maskCode.capacity() + d.colors.capacity() * sizeof(COLOR) +
             d.opaque.capacity() + d.runs.capacity() * sizeof(d.runs[0]) + m.rows.capacity() * sizeof(m.rows[0]) +
             m.fills.capacity() * sizeof(m.fills[0]) + m.blends.capacity() * sizeof(m.blends[0]) +
             m.chunks.capacity() * sizeof(m.chunks[0]);
  for (const auto& row : d.runs) n += row.capacity() * sizeof(row[0]);
  s_nSmallBytes += n - k.nBytes;
  k.nBytes = n;
}

// The decoded copy of a small upright icon with the current palette, decoding it when its
// fields, its code or the palette changed. Under s_cacheMutex.
const DecodedIcon& s_smallDecoded(const ICON* pIcon) {
  std::array<COLOR, 16> palette;
  std::copy(s_pcolorLookup, s_pcolorLookup + 16, palette.begin());
  SmallIcon& k = s_smallEntry(pIcon);
  if (k.decoded.palette == palette && s_bSameCode(k, pIcon)) return k.decoded;
  const ICON_COMPRESSION e = pIcon->eCompression;
  const bool bRle = e == ICON_RLE_BUFFERS || e == ICON_RLE_TRANSPARENT_COLOR;
  const bool bTransparentIndex = e == ICON_TRANSPARENT_COLOR || e == ICON_RLE_TRANSPARENT_COLOR;
  const size_t nMask = pIcon->pMask == nullptr ? 0
                       : bTransparentIndex     ? 1
                                               : s_nCodeBytes(pIcon->pMask, bRle, pIcon->nWidth, pIcon->nHeight);
  s_vKeepCode(k, pIcon, s_nCodeBytes(pIcon->pBitmap, bRle, pIcon->nWidth, pIcon->nHeight), nMask);
  k.image32 = G_IMAGE32_KEPT{};
  k.decoded.pIcon = pIcon;
  k.decoded.palette = palette;
  s_vDecode(k.decoded, pIcon);
  s_vCharge(k);
  return k.decoded;
}

// The kept form of a small RGBA icon, decoding it when its fields or its code changed. Under
// s_cacheMutex.
G_IMAGE32_KEPT& s_smallImage32(const ICON* pIcon) {
  SmallIcon& k = s_smallEntry(pIcon);
  if (s_bSameCode(k, pIcon)) return k.image32;
  G_IMAGE32_vKeep(&k.image32, static_cast<const U8*>(pIcon->pBitmap), pIcon->nWidth, pIcon->nHeight);
  s_vKeepCode(k, pIcon, k.image32.nStreamBytes, 0);
  k.decoded = DecodedIcon{};
  s_vCharge(k);
  return k.image32;
}

// Copies the decoded icon's opaque runs to the destination, clipped as G_PIXEL_vPut clips.
void s_vPutDecoded(BITMAP* pDest, const DecodedIcon& d, const POINT* pptLowerLeft) {
  for (S32 y = 0; y < d.h; ++y) {
    const PIXEL py = pptLowerLeft->y + y;
    if (py < pDest->s32ClipBottom || py > pDest->s32ClipTop) continue;
    const COLOR* pRow = &d.colors[static_cast<size_t>(y) * d.w];
    for (const auto& [x0, x1] : d.runs[static_cast<size_t>(y)]) {
      const PIXEL left = std::max<PIXEL>(pptLowerLeft->x + x0, pDest->s32ClipLeft);
      const PIXEL right = std::min<PIXEL>(pptLowerLeft->x + x1 - 1, pDest->s32ClipRight);
      if (left > right) continue;
      std::memcpy(G_PIXEL_pAddress(pDest, left, py), pRow + (left - pptLowerLeft->x),
                  static_cast<size_t>(right - left + 1) * sizeof(COLOR));
    }
  }
}

}  // namespace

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
    // Small ones (the chart's and the highway's icons, tens of thousands a frame) from their
    // kept form, once they touch the clip rectangle; larger ones decoded as drawn.
    if (s_bKeptImage32(pIcon)) {
      const G_IMAGE32_PLACE ePlace =
          G_IMAGE32_ePlace(pDest, pptLowerLeft->x, pptLowerLeft->y, pIcon->nWidth, pIcon->nHeight);
      if (ePlace == G_IMAGE32_OUTSIDE) return;
      std::lock_guard<std::mutex> lock(s_cacheMutex);
      G_IMAGE32_vPutKept(pDest, &s_smallImage32(pIcon), pptLowerLeft, ePlace);
      return;
    }
    G_IMAGE32_vPutOld(pDest, pIcon, pptLowerLeft);
    return;
  }
  if (pIcon->pBitmap != nullptr && pIcon->nWidth > 0 && pIcon->nHeight > 0 &&
      static_cast<S64>(pIcon->nWidth) * pIcon->nHeight >= s_kCachedIconPixels) {
    std::lock_guard<std::mutex> lock(s_cacheMutex);
    s_vPutDecoded(pDest, s_decoded(pIcon), pptLowerLeft);
    return;
  }
  if (pIcon->pBitmap != nullptr && pIcon->eCompression >= ICON_UNPADDED_BUFFERS &&
      pIcon->eCompression <= ICON_RLE_TRANSPARENT_COLOR && pIcon->nWidth > 0) {
    const bool bTransparentIndex =
        pIcon->eCompression == ICON_TRANSPARENT_COLOR || pIcon->eCompression == ICON_RLE_TRANSPARENT_COLOR;
    if (pIcon->nHeight > 0 && !(bTransparentIndex && pIcon->pMask == nullptr)) {
      std::lock_guard<std::mutex> lock(s_cacheMutex);
      s_vPutDecoded(pDest, s_smallDecoded(pIcon), pptLowerLeft);
      return;
    }
    s_vPutUpright(pDest, pIcon, pptLowerLeft);
    return;
  }
  G_ICON_vDecompressAndPutIndirect(pDest, pIcon, pptLowerLeft, G_ICON_vRot0PutPixel, nullptr);
}

void G_ICON_vPutAt(BITMAP* pDest, const ICON* pIcon, const POINT* aCorners, size_t n) {
  if (pIcon == nullptr || n == 0) return;
  if (pIcon->eCompression != ICON_PNG_IMAGE32 || !s_bKeptImage32(pIcon)) {
    for (size_t k = 0; k < n; ++k) G_ICON_vPut(pDest, pIcon, &aCorners[k]);
    return;
  }
  std::lock_guard<std::mutex> lock(s_cacheMutex);
  G_IMAGE32_KEPT* pKept = nullptr;  // found at the first corner that touches the clip rectangle
  for (size_t k = 0; k < n; ++k) {
    const G_IMAGE32_PLACE ePlace =
        G_IMAGE32_ePlace(pDest, aCorners[k].x, aCorners[k].y, pIcon->nWidth, pIcon->nHeight);
    if (ePlace == G_IMAGE32_OUTSIDE) continue;
    if (pKept == nullptr) pKept = &s_smallImage32(pIcon);
    G_IMAGE32_vPutKept(pDest, pKept, &aCorners[k], ePlace);
  }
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
