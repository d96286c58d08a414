// Copy, byte-order and blit routines used by the task layer, the stores, the sonar
// processing, the menus, the bitmap library and the LCD driver. They keep no state and run
// on the caller's thread.
#include "drivers/dd_util.h"

#include <cstring>

namespace {

// Copies a fixed small size; the compiler turns each into plain register moves.
template <size_t N>
inline void s_copy(unsigned char*& d, const unsigned char*& s) {
  std::memcpy(d, s, N);
  d += N;
  s += N;
}

// Pixels per step of the blit: the compiler vectorises the select over a group.
constexpr int s_nBlitGroup = 16;

}  // namespace

void* DD_UTIL_Memcpy(void* pDest, const void* pSrc, size_t nBytes) {
  auto* d = static_cast<unsigned char*>(pDest);
  auto* s = static_cast<const unsigned char*>(pSrc);
  if (nBytes >= 16) {
    // Align the destination to 16 bytes; the source may stay unaligned.
    auto address = [&] { return reinterpret_cast<uintptr_t>(d); };
    if (address() & 1) { s_copy<1>(d, s); nBytes -= 1; }
    if (address() & 2) { s_copy<2>(d, s); nBytes -= 2; }
    if (address() & 4) { s_copy<4>(d, s); nBytes -= 4; }
    if (address() & 8) { s_copy<8>(d, s); nBytes -= 8; }
    // The 32-byte blocks and the one 16-byte block go in one library call, which streams
    // them with the widest moves this processor has.
    size_t nBlocks = nBytes & ~static_cast<size_t>(15);
    std::memcpy(d, s, nBlocks);
    d += nBlocks;
    s += nBlocks;
    nBytes -= nBlocks;
  }
  // Tail by the low bits of the count.
  if (nBytes & 8) s_copy<8>(d, s);
  if (nBytes & 4) s_copy<4>(d, s);
  if (nBytes & 2) s_copy<2>(d, s);
  if (nBytes & 1) s_copy<1>(d, s);
  return pDest;
}

void* DD_UTIL_FastMemcpyProxy(void* pDest, const void* pSrc, size_t nBytes) {
  return DD_UTIL_Memcpy(pDest, pSrc, nBytes);
}

void* DD_UTIL_MemcpyProxy(void* pDest, const void* pSrc, size_t nBytes, const char*, int) {
  return std::memcpy(pDest, pSrc, nBytes);
}

void* DD_UTIL_MemsetProxy(void* pDest, int nValue, size_t nBytes, const char*, int) {
  return std::memset(pDest, nValue, nBytes);
}

U32 DD_UTIL_EndianSwap(U32 u32Value) { return __builtin_bswap32(u32Value); }

int DD_UTIL_XlatCapNumeric(int nChar) {
  int c = nChar & 0x7F;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 0;
}

int DD_UTIL_FormCapNumeric(int nValue) { return nValue + 48 < 58 ? nValue + 48 : nValue + 55; }

U16* Neon_ChromaBlit16(U16* pDest, const U16* pSrc, int nPixels, U16 u16Key) {
  int i = 0;
  for (; i + s_nBlitGroup <= nPixels; i += s_nBlitGroup) {
    for (int k = 0; k < s_nBlitGroup; ++k) {
      U16 d = pDest[i + k];
      pDest[i + k] = d == u16Key ? pSrc[i + k] : d;
    }
  }
  for (; i < nPixels; ++i) {
    if (pDest[i] == u16Key) pDest[i] = pSrc[i];
  }
  return pDest;
}
