// Nibble and byte run-length codecs. The icon generator encodes; the raster library
// decodes palette icons pixel by pixel on the drawing thread. No state of its own.
#include "util/u_rle.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The pointer advances only after the low nibble, so a byte is visited twice and bHighNibble tells
// which half is due.
U8 s_u8ReadNibble(NIBBLE_RLE_STATE* p) {
  U8 s;
  if (p->bHighNibble) {
    s = static_cast<U8>(*p->pu8Data >> 4);
    p->bHighNibble = FALSE;
  } else {
    s = static_cast<U8>(*p->pu8Data & 0x0F);
    ++p->pu8Data;
    p->bHighNibble = TRUE;
  }
  return s;
}

// Writes 4-bit symbols two per byte, high nibble first; bPut reports FALSE once the
// symbol limit has been reached.
class NibbleWriter {
 public:
  NibbleWriter(U8* pu8Out, int nLimit) : m_pu8Out(pu8Out), m_nLimit(nLimit) {}
  bool bPut(U8 s) {
    if (m_nCount >= m_nLimit) return false;
    U8& b = m_pu8Out[m_nCount / 2];
    // The high nibble assigns the whole byte, so the output needs no clearing beforehand and an
    // odd symbol count leaves the last low nibble 0.
    if (m_nCount % 2 == 0)
      b = static_cast<U8>(s << 4);
    else
      b = static_cast<U8>(b | (s & 0x0F));
    ++m_nCount;
    return m_nCount < m_nLimit;
  }
  int nCount() const { return m_nCount; }

 private:
  U8* m_pu8Out;
  int m_nLimit;
  int m_nCount = 0;
};

U8 s_u8Symbol(const U8* pu8Long, int i) {
  const U8 b = pu8Long[i / 2];
  return static_cast<U8>((i % 2 == 0) ? b >> 4 : b & 0x0F);
}

}  // namespace

void U_RLE_NIBBLE_vInit(NIBBLE_RLE_STATE* pState, const U8* pu8Data) {
  pState->pu8Data = pu8Data;
  pState->u8Marker = static_cast<U8>(pu8Data[0] >> 4);
  pState->bHighNibble = FALSE;
  pState->u8Nibble = 0;
  // Zero makes the first U_RLE_NIBBLE_u8GetNext read the stream instead of repeating u8Nibble.
  pState->nRepeat = 0;
}

U8 U_RLE_NIBBLE_u8GetNext(NIBBLE_RLE_STATE* pState) {
  if (pState->nRepeat > 0) {
    --pState->nRepeat;
    return pState->u8Nibble;
  }
  const U8 s = s_u8ReadNibble(pState);
  // Stored before the marker test so that an escaped marker repeats correctly: the return for n <
  // 3 relies on u8Nibble already holding the marker.
  pState->u8Nibble = s;
  if (s != pState->u8Marker) return s;
  const U8 c = s_u8ReadNibble(pState);
  int n = c;
  // Counts from 8 up take a second nibble. With marker 0, the symbols 0, 9, 4, 5 give n = 1 * 16 +
  // 4 = 20: one 5 is returned now and 20 more follow from nRepeat.
  if (c >= 8) n = (c - 8) * 16 + s_u8ReadNibble(pState);
  pState->nRepeat = n;
  if (n < 3) return pState->u8Marker;  // the marker value itself, n + 1 times
  pState->u8Nibble = s_u8ReadNibble(pState);
  return pState->u8Nibble;
}

int U_RLE_NIBBLE_nGetRun(NIBBLE_RLE_STATE* pState, U8* pu8Value, int nMax) {
  int n = 0;
  if (pState->nRepeat == 0) {
    *pu8Value = U_RLE_NIBBLE_u8GetNext(pState);
    n = 1;
  } else {
    *pu8Value = pState->u8Nibble;
  }
  // What exceeds nMax stays in nRepeat for the next call: a run of 21 taken with nMax 8 comes as
  // 8, 8 and 5. Equal values stored as plain symbols come back one at a time, so neighbouring runs
  // may share a value.
  const int nMore = std::min(pState->nRepeat, nMax - n);
  pState->nRepeat -= nMore;
  return n + nMore;
}

void U_RLE_NIBBLE_vDecompress(U8* pu8Long, const U8* pu8Short, int nLength) {
  if (nLength <= 0) return;
  NIBBLE_RLE_STATE st;
  U_RLE_NIBBLE_vInit(&st, pu8Short);
  for (int i = 0; i < nLength; ++i) {
    // Two separate statements fix the order of the calls; inside one expression C++ would not
    // promise that the high nibble is decoded first.
    const U8 hi = U_RLE_NIBBLE_u8GetNext(&st);
    const U8 lo = U_RLE_NIBBLE_u8GetNext(&st);
    pu8Long[i] = static_cast<U8>(hi << 4 | lo);
  }
}

BOOLEAN U_RLE_NIBBLE_bVerify(const U8* pu8Long, const U8* pu8Short, int nLength) {
  if (nLength <= 0) return TRUE;
  NIBBLE_RLE_STATE st;
  U_RLE_NIBBLE_vInit(&st, pu8Short);
  for (int i = 0; i < 2 * nLength; ++i)
    if (U_RLE_NIBBLE_u8GetNext(&st) != s_u8Symbol(pu8Long, i)) return FALSE;
  return TRUE;
}

int U_RLE_NIBBLE_nCompress(const U8* pu8Long, U8* pu8Short, int nLength) {
  if (nLength <= 0) return -1;
  const int nSymbols = 2 * nLength;
  std::array<int, 16> anCount{};
  for (int i = 0; i < nSymbols; ++i) ++anCount[s_u8Symbol(pu8Long, i)];
  // The rarest value costs least as marker, because even a single occurrence of it takes two
  // symbols. Ties go to the lowest value.
  U8 M = 0;
  for (U8 v = 1; v < 16; ++v)
    if (anCount[v] < anCount[M]) M = v;

  // Reaching 2 * nLength output symbols means the result is not shorter: give up.
  NibbleWriter w(pu8Short, nSymbols);
  if (!w.bPut(M)) return -1;
  for (int i = 0; i < nSymbols;) {
    const U8 v = s_u8Symbol(pu8Long, i);
    int len = 1;
    while (i + len < nSymbols && len < 128 && s_u8Symbol(pu8Long, i + len) == v) ++len;
    bool bRoom = true;
    // Runs of 4 or more have n >= 3, which is how the decoder tells them from an escaped marker. A
    // run of 21 gives n = 20, written as 9 and 4; the cap of 128 gives n = 127, written as 15 and
    // 15, the largest count that fits.
    if (len >= 4) {
      const int n = len - 1;
      bRoom = w.bPut(M);
      if (bRoom && n <= 7) {
        bRoom = w.bPut(static_cast<U8>(n));
      } else if (bRoom) {
        bRoom = w.bPut(static_cast<U8>(8 + n / 16)) && w.bPut(static_cast<U8>(n % 16));
      }
      bRoom = bRoom && w.bPut(v);
    } else if (v == M) {
      bRoom = w.bPut(M) && w.bPut(static_cast<U8>(len - 1));
    } else {
      for (int k = 0; k < len && bRoom; ++k) bRoom = w.bPut(v);
    }
    // pu8Short already holds part of an encoding at this point, so its contents mean nothing after
    // -1.
    if (!bRoom) return -1;
    i += len;
  }
  return (w.nCount() + 1) / 2;
}

U32 U_RLE_Compress(const U8* in, U8* out, U32 insize) {
  if (insize == 0) return 0;
  std::array<U32, 256> au32Count{};
  for (U32 i = 0; i < insize; ++i) ++au32Count[in[i]];
  U8 M = 0;
  for (int v = 1; v < 256; ++v)
    if (au32Count[v] < au32Count[M]) M = static_cast<U8>(v);

  U32 o = 0;
  out[o++] = M;
  for (U32 i = 0; i < insize;) {
    const U8 v = in[i];
    U32 len = 1;
    while (i + len < insize && len < 32768 && in[i + len] == v) ++len;
    // Same scheme with byte counts: a run of 300 gives n = 299, stored as 0x81 and 43. The cap of
    // 32768 gives n = 32767, stored as 0xFF and 0xFF.
    if (len >= 4) {
      const U32 n = len - 1;
      out[o++] = M;
      if (n <= 127) {
        out[o++] = static_cast<U8>(n);
      } else {
        out[o++] = static_cast<U8>(0x80 + n / 256);
        out[o++] = static_cast<U8>(n % 256);
      }
      out[o++] = v;
    } else if (v == M) {
      out[o++] = M;
      out[o++] = static_cast<U8>(len - 1);
    } else {
      for (U32 k = 0; k < len; ++k) out[o++] = v;
    }
    i += len;
  }
  return o;
}

void U_RLE_Uncompress(const U8* in, U8* out, U32 insize) {
  if (insize == 0) return;
  const U8 M = in[0];
  size_t o = 0;
  for (U32 i = 1; i < insize;) {
    const U8 b = in[i++];
    if (b != M) {
      out[o++] = b;
      continue;
    }
    if (i >= insize) return;
    const U8 c = in[i++];
    // Counts 0 to 2 stand for 1 to 3 literal marker bytes, and no value byte follows.
    if (c < 3) {
      for (U32 k = 0; k <= c; ++k) out[o++] = M;
      continue;
    }
    U32 n = c;
    if (c & 0x80) {
      if (i >= insize) return;
      // Reverses the two-byte count: 0x81 and 43 give 256 + 43 = 299, and the loop below, which
      // includes n, writes 300 bytes.
      n = (c & 0x7Fu) * 256 + in[i++];
    }
    if (i >= insize) return;
    const U8 v = in[i++];
    for (U32 k = 0; k <= n; ++k) out[o++] = v;
  }
}
