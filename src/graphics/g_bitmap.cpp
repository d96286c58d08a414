// Bitmap records and their pixel buffers, single-pixel access and whole-bitmap fills and
// copies. Keeps no state; every routine runs on the calling thread (in practice the view
// task, or a task drawing into an off-screen bitmap of its own).
#include "graphics/g_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The blend helpers of g_bitmap.h: the division by 255 is exact, each channel's over
// its whole range while its neighbours hold other sums, and spreading and gathering give every
// colour back.
static_assert([] {
  constexpr U64 kMax = 255 * 255;
  for (U64 x = 0; x <= kMax; ++x) {
    if (G_PIXEL_tDiv255(x) != x / 255) return false;
    const U64 q = G_PIXEL_u64Div255(x | (kMax - x) << 16 | x << 32);
    if (q != (x / 255 | (kMax - x) / 255 << 16 | x / 255 << 32)) return false;
  }
  // Spreading and gathering work on each channel alone (no carries): each channel's every
  // value, beside the others at their largest and at 0.
  for (U32 v = 0; v < 64; ++v) {
    for (const U32 others : {0u, 0xFFFFu}) {
      for (const U32 c : {(others & 0x07FF) | (v & 0x1F) << 11, (others & 0xF81F) | v << 5, (others & 0xFFE0) | (v & 0x1F)}) {
        if (G_PIXEL_colorGather(G_PIXEL_u64Spread(static_cast<COLOR>(c))) != c) return false;
      }
    }
  }
  return true;
}());

// An owned pixel block keeps the allocator's block pointer in the pointer-wide word just
// before pBuffer; the buffer is 8-byte aligned after that word.
constexpr size_t s_kBlockSlack = sizeof(void*) + 7;

// Records and pixel blocks come from the C heap, not the memory partitions: a full-screen
// block (768,000 bytes) is larger than the largest partition, and off-screen bitmaps would
// otherwise hold the few large partition blocks that messages and views need.
void* s_pvAllocate(size_t n) { return std::malloc(n); }

U32* s_pu32AllocatePixels(U32 u32Pitch, U32 u32Rows) {
  const size_t nBytes = static_cast<size_t>(u32Pitch) * u32Rows * sizeof(COLOR);
  U8* pBlock = static_cast<U8*>(s_pvAllocate(nBytes + s_kBlockSlack));
  if (pBlock == nullptr) return nullptr;
  const uintptr_t uBuffer = (reinterpret_cast<uintptr_t>(pBlock) + s_kBlockSlack) & ~uintptr_t{7};
  U8* pBuffer = reinterpret_cast<U8*>(uBuffer);
  std::memcpy(pBuffer - sizeof(void*), &pBlock, sizeof(void*));
  return reinterpret_cast<U32*>(pBuffer);
}

void s_vFreePixels(U32* pBuffer) {
  if (pBuffer == nullptr) return;
  void* pBlock = nullptr;
  std::memcpy(&pBlock, reinterpret_cast<U8*>(pBuffer) - sizeof(void*), sizeof(void*));
  std::free(pBlock);
}

void s_vSetGeometry(BITMAP* p, U32 u32Width, U32 u32Height) {
  const S32 w = static_cast<S32>(u32Width), h = static_cast<S32>(u32Height);
  p->pixels_wide = w;
  p->pixels_high = h;
  p->s32ClipLeft = 0;
  p->s32ClipTop = h - 1;
  p->s32ClipRight = w - 1;
  p->s32ClipBottom = 0;
  p->pixels_wide_full_screen = w;
  p->pixels_high_full_screen = h;
  p->s32ClipLeft_full_screen = 0;
  p->s32ClipTop_full_screen = h - 1;
  p->s32ClipRight_full_screen = w - 1;
  p->s32ClipBottom_full_screen = 0;
  p->__u32PixelWidthOfBuffer = (u32Width + 1) & ~1u;
  p->__u32PixelHeightOfBuffer = (u32Height + 1) & ~1u;
}

BITMAP* s_pNewRecord(void) {
  BITMAP* p = static_cast<BITMAP*>(s_pvAllocate(sizeof(BITMAP)));
  if (p != nullptr) std::memset(p, 0, sizeof(BITMAP));
  return p;
}

}  // namespace

BITMAP* G_BUFFERS_pCreateBitmap(U32 u32Width, U32 u32Height, BITMAP* pBitmap,
                                const U32* pu32Buffer) {
  if (pBitmap == nullptr) pBitmap = s_pNewRecord();
  if (pBitmap == nullptr) return nullptr;
  s_vSetGeometry(pBitmap, u32Width, u32Height);
  if (pu32Buffer != nullptr) {
    pBitmap->pBuffer = const_cast<U32*>(pu32Buffer);
  } else {
    pBitmap->pBuffer = s_pu32AllocatePixels(pBitmap->__u32PixelWidthOfBuffer,
                                            pBitmap->__u32PixelHeightOfBuffer);
  }
  return pBitmap;
}

void G_BUFFERS_vFreeBitmap(BITMAP* pBitmap) {
  if (pBitmap == nullptr) return;
  s_vFreePixels(pBitmap->pBuffer);
  std::free(pBitmap);
}

BITMAP* G_BUFFERS_pCreateFullScreenBitmapHeader(void) {
  BITMAP* p = s_pNewRecord();
  if (p != nullptr) s_vSetGeometry(p, G_SCREEN_WIDTH, G_SCREEN_HEIGHT);
  return p;
}

void G_BUFFERS_vFreeFullScreenBitmapHeader(BITMAP* pBitmap) { std::free(pBitmap); }

BITMAP* G_BUFFERS_pCreateFullScreenBitmap(void) {
  return G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, nullptr, nullptr);
}

void G_BUFFERS_vFreeFullScreenBitmap(BITMAP* pBitmap) { G_BUFFERS_vFreeBitmap(pBitmap); }

void G_PIXEL_vPut(const BITMAP* pDest, PIXEL nX, PIXEL nY, COLOR color) {
  if (G_PIXEL_bInsideClip(pDest, nX, nY)) *G_PIXEL_pAddress(pDest, nX, nY) = color;
}

void G_PIXEL_vPutAlpha(const BITMAP* pDest, PIXEL nX, PIXEL nY, COLOR color, U8 u8Alpha) {
  if (!G_PIXEL_bInsideClip(pDest, nX, nY)) return;
  COLOR* p = G_PIXEL_pAddress(pDest, nX, nY);
  *p = G_PIXEL_colorBlend(color, *p, u8Alpha);
}

void G_PIXEL_vPutDirect(const BITMAP* pDest, PIXEL nX, PIXEL nY, COLOR color) {
  reinterpret_cast<COLOR*>(pDest->pBuffer)[nX + static_cast<ptrdiff_t>(nY) *
                                                    pDest->__u32PixelWidthOfBuffer] = color;
}

COLOR G_PIXEL_colorGetPhysicalPixel(const BITMAP* pSrc, PIXEL nX, PIXEL nY) {
  return reinterpret_cast<const COLOR*>(
      pSrc->pBuffer)[nX + static_cast<ptrdiff_t>(nY) * pSrc->__u32PixelWidthOfBuffer];
}

COLOR G_PIXEL_colorGetLogicalPixelProtected(const BITMAP* pSrc, PIXEL nX, PIXEL nY) {
  return G_PIXEL_bInsideClip(pSrc, nX, nY) ? *G_PIXEL_pAddress(pSrc, nX, nY) : COLOR{0};
}

void G_BMP_vSet(const BITMAP* pDest, COLOR color) {
  if (pDest->pBuffer == nullptr) return;
  const size_t nPixels =
      static_cast<size_t>(pDest->__u32PixelWidthOfBuffer) * pDest->__u32PixelHeightOfBuffer;
  // The first block is stored two pixels per 32-bit word; the rest of the buffer is copied
  // from it block by block, which runs at the speed of the C library's copy.
  constexpr size_t s_kBlockPixels = 2048;
  COLOR* p = reinterpret_cast<COLOR*>(pDest->pBuffer);
  const size_t nFirst = std::min(nPixels, s_kBlockPixels);
  const U32 u32Pair = color * 0x10001u;
  U32* pu32 = pDest->pBuffer;
  for (size_t i = 0; i < nFirst / 2; ++i) pu32[i] = u32Pair;
  if (nFirst % 2 != 0) p[nFirst - 1] = color;
  for (size_t i = nFirst; i < nPixels; i += s_kBlockPixels)
    std::memcpy(p + i, p, std::min(s_kBlockPixels, nPixels - i) * sizeof(COLOR));
}

void G_BMP_vCopyRegion(BITMAP* pbitmapSource, BITMAP* pbitmapDestination, PIXEL pixSource,
                       PIXEL pixDestination, U32 u32Length) {
  if (u32Length == 0 || pbitmapSource->pixels_high_full_screen <= 0) return;
  const COLOR* pSrc = reinterpret_cast<const COLOR*>(pbitmapSource->pBuffer) + pixSource;
  COLOR* pDst = reinterpret_cast<COLOR*>(pbitmapDestination->pBuffer) + pixDestination;
  if (u32Length == pbitmapSource->__u32PixelWidthOfBuffer &&
      u32Length == pbitmapDestination->__u32PixelWidthOfBuffer) {
    // Whole rows of equal pitch are one contiguous block.
    std::memcpy(pDst, pSrc,
                static_cast<size_t>(u32Length) * pbitmapSource->pixels_high_full_screen * sizeof(COLOR));
    return;
  }
  for (S32 r = 0; r < pbitmapSource->pixels_high_full_screen; ++r) {
    std::memcpy(pDst, pSrc, u32Length * sizeof(COLOR));
    pSrc += pbitmapSource->__u32PixelWidthOfBuffer;
    pDst += pbitmapDestination->__u32PixelWidthOfBuffer;
  }
}

void G_BMP_vCopyPhysicalToLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pSrc, U32 u32Width,
                                  U32 u32Height, COLOR colorTransparency) {
  const bool bCopyAll = colorTransparency == 0xFFFE;
  for (U32 j = 0; j < u32Height; ++j) {
    const PIXEL nRow = pSrc->y + static_cast<PIXEL>(u32Height - 1 - j);
    for (U32 i = 0; i < u32Width; ++i) {
      const COLOR c = G_PIXEL_colorGetPhysicalPixel(pSrcBitmap, pSrc->x + static_cast<PIXEL>(i), nRow);
      if (!bCopyAll && c == colorTransparency) continue;
      G_PIXEL_vPut(pDestBitmap, pLogicalDest->x + static_cast<PIXEL>(i),
                   pLogicalDest->y + static_cast<PIXEL>(j), c);
    }
  }
}

void G_BMP_vPlaceLogicalOnLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pLogicalSrc,
                                  U32 u32Width, U32 u32Height) {
  if (u32Height == 0) return;
  const PIXEL nTop = static_cast<PIXEL>(u32Height) - 1;
  const COLOR* pSrc = G_PIXEL_pAddress(pSrcBitmap, pLogicalSrc->x, pLogicalSrc->y + nTop);
  COLOR* pDst = G_PIXEL_pAddress(pDestBitmap, pLogicalDest->x, pLogicalDest->y + nTop);
  for (U32 r = 0; r < u32Height; ++r) {
    std::memcpy(pDst, pSrc, u32Width * sizeof(COLOR));
    pSrc += pSrcBitmap->__u32PixelWidthOfBuffer;
    pDst += pDestBitmap->__u32PixelWidthOfBuffer;
  }
}
