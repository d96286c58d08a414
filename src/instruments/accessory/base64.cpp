// Base64 coding of the accessory protocol toolkit. The decoder checks the whole text before
// it writes a byte, so no input reads past the text's terminator.
#include "instruments/accessory/base64.h"

#include <cstring>

#include "tasklayer/h_memory.h"

namespace {

constexpr char s_cBase64Chars[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr U8 BASE64_PAD = 64;     // table value of "="
constexpr U8 BASE64_OTHER = 65;   // table value of every byte outside the alphabet

// Character code -> 0..63 for the alphabet, 64 for "=", 65 for everything else.
constexpr auto s_u8Base64Decode = [] {
  struct Table {
    U8 v[256];
  } t{};
  for (int i = 0; i < 256; ++i) t.v[i] = BASE64_OTHER;
  for (int i = 0; i < 64; ++i) t.v[static_cast<U8>(s_cBase64Chars[i])] = static_cast<U8>(i);
  t.v[static_cast<U8>('=')] = BASE64_PAD;
  return t;
}();

inline U8 s_u8Value(char c) { return s_u8Base64Decode.v[static_cast<U8>(c)]; }

// Number of meaningful characters of a checked text (without the padding), or -1 when the
// text is not Base64 as BASE64_pu8Decode accepts it.
long s_lCheckedLength(const char* pcInput, size_t len) {
  size_t data = len;
  size_t pads = 0;
  while (data > 0 && pcInput[data - 1] == '=') {
    --data;
    ++pads;
  }
  if (pads > 2) return -1;
  for (size_t i = 0; i < data; ++i) {
    if (s_u8Value(pcInput[i]) >= BASE64_PAD) return -1;
  }
  const size_t tail = data % 4;
  if (tail == 1) return -1;                         // one character cannot hold a byte
  if (pads > 0 && (tail == 0 || tail + pads != 4)) return -1;  // padding only fills the last group
  return static_cast<long>(data);
}

}  // namespace

char* BASE64_pcEncode(const U8* pu8Buffer, int nBufferLen) {
  if (pu8Buffer == nullptr || nBufferLen <= 0) return nullptr;
  const size_t n = static_cast<size_t>(nBufferLen);
  const size_t outLen = (n + 2) / 3 * 4 + 1;
  if (outLen > H_MEMORY_MAX_REQUEST) return nullptr;
  char* pcOut = static_cast<char*>(H_MEMORY_pvMalloc(outLen));
  char* p = pcOut;
  for (size_t i = 0; i < n; i += 3) {
    const size_t take = n - i < 3 ? n - i : 3;
    U32 group = U32{pu8Buffer[i]} << 16;
    if (take > 1) group |= U32{pu8Buffer[i + 1]} << 8;
    if (take > 2) group |= U32{pu8Buffer[i + 2]};
    for (size_t k = 0; k <= take; ++k) *p++ = s_cBase64Chars[(group >> (18 - 6 * k)) & 0x3F];
  }
  while ((p - pcOut) % 4 != 0) *p++ = '=';
  *p = '\0';
  return pcOut;
}

U8* BASE64_pu8Decode(const char* pcInput, int* pnBufferLen) {
  *pnBufferLen = 0;
  if (pcInput == nullptr) return nullptr;
  const size_t len = std::strlen(pcInput);
  const long data = s_lCheckedLength(pcInput, len);
  if (data < 0) return nullptr;
  const size_t count = static_cast<size_t>(data) / 4 * 3 + (data % 4 == 0 ? 0 : data % 4 - 1);
  if (count > H_MEMORY_MAX_REQUEST) return nullptr;
  U8* pu8Out = static_cast<U8*>(H_MEMORY_pvMalloc(count > 0 ? count : 1));
  U8* p = pu8Out;
  for (long i = 0; i < data; i += 4) {
    const long take = data - i < 4 ? data - i : 4;
    U32 group = 0;
    for (long k = 0; k < 4; ++k) group = (group << 6) | (k < take ? s_u8Value(pcInput[i + k]) : 0);
    for (long k = 0; k < take - 1; ++k) *p++ = static_cast<U8>(group >> (16 - 8 * k));
  }
  *pnBufferLen = static_cast<int>(count);
  return pu8Out;
}

BOOLEAN BASE64_bIsBase64(const char* pcInput) {
  if (pcInput == nullptr) return FALSE;
  const size_t len = std::strlen(pcInput);
  if (len % 4 != 0) return FALSE;
  for (size_t i = 0; i < len; ++i) {
    const U8 v = s_u8Value(pcInput[i]);
    if (v == BASE64_OTHER) return FALSE;
    if (v == BASE64_PAD && i + 3 < len) return FALSE;
  }
  return TRUE;
}
