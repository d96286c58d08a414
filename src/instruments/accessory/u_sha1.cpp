// SHA-1 digest of the accessory protocol toolkit: the FIPS 180-1 compression over 64-byte
// blocks, fed incrementally through a caller-owned context. Pure computation; runs on the
// caller's thread.
#include "instruments/accessory/u_sha1.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr U32 s_au32InitialHash[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                      0xC3D2E1F0u};
constexpr U32 s_au32RoundConstant[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};

inline U32 s_u32Rotl(U32 x, int n) { return (x << n) | (x >> (32 - n)); }

// One compression of the full block into H; empties the block.
void U_SHA1_vProcessBlock(SHA1_CTX* pSha1) {
  U32 W[80];
  for (int t = 0; t < 16; ++t) {
    const U8* p = &pSha1->au8Block[t * 4];
    W[t] = (U32{p[0]} << 24) | (U32{p[1]} << 16) | (U32{p[2]} << 8) | U32{p[3]};
  }
  for (int t = 16; t < 80; ++t) W[t] = s_u32Rotl(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);

  U32 A = pSha1->H[0], B = pSha1->H[1], C = pSha1->H[2], D = pSha1->H[3], E = pSha1->H[4];
  // The four rounds of 20 steps, each with its own function and constant.
  auto step = [&](U32 f, U32 k, U32 w) {
    const U32 temp = s_u32Rotl(A, 5) + f + E + w + k;
    E = D;
    D = C;
    C = s_u32Rotl(B, 30);
    B = A;
    A = temp;
  };
  for (int t = 0; t < 20; ++t) step((B & C) | (~B & D), s_au32RoundConstant[0], W[t]);
  for (int t = 20; t < 40; ++t) step(B ^ C ^ D, s_au32RoundConstant[1], W[t]);
  for (int t = 40; t < 60; ++t) step((B & C) | (B & D) | (C & D), s_au32RoundConstant[2], W[t]);
  for (int t = 60; t < 80; ++t) step(B ^ C ^ D, s_au32RoundConstant[3], W[t]);
  pSha1->H[0] += A;
  pSha1->H[1] += B;
  pSha1->H[2] += C;
  pSha1->H[3] += D;
  pSha1->H[4] += E;
  pSha1->nIndex = 0;
}

}  // namespace

void U_SHA1_vReset(SHA1_CTX* pSha1) {
  std::memcpy(pSha1->H, s_au32InitialHash, sizeof pSha1->H);
  pSha1->u32LengthLow = 0;
  pSha1->u32LengthHigh = 0;
  std::memset(pSha1->au8Block, 0, sizeof pSha1->au8Block);
  pSha1->nIndex = 0;
  pSha1->bComputed = FALSE;
  pSha1->bCorrupted = FALSE;
}

void U_SHA1_vInput(SHA1_CTX* pSha1, const void* pvData, U32 u32Length) {
  if (pSha1->bComputed) {
    pSha1->bCorrupted = TRUE;
    return;
  }
  if (pSha1->bCorrupted) return;
  // The bit count must stay below 2^64: bytes past that point corrupt the context.
  const U64 u64Bits = (U64{pSha1->u32LengthHigh} << 32) | pSha1->u32LengthLow;
  const U64 u64Room = ~u64Bits / 8;
  U32 u32Take = u32Length;
  if (U64{u32Length} > u64Room) u32Take = static_cast<U32>(u64Room);
  const U64 u64NewBits = u64Bits + U64{u32Take} * 8;
  pSha1->u32LengthLow = static_cast<U32>(u64NewBits);
  pSha1->u32LengthHigh = static_cast<U32>(u64NewBits >> 32);

  const U8* pu8 = static_cast<const U8*>(pvData);
  while (u32Take > 0) {
    const U32 u32Chunk = std::min<U32>(u32Take, static_cast<U32>(64 - pSha1->nIndex));
    std::memcpy(&pSha1->au8Block[pSha1->nIndex], pu8, u32Chunk);
    pSha1->nIndex += static_cast<int>(u32Chunk);
    pu8 += u32Chunk;
    u32Take -= u32Chunk;
    if (pSha1->nIndex == 64) U_SHA1_vProcessBlock(pSha1);
  }
  if (U64{u32Length} > u64Room) pSha1->bCorrupted = TRUE;
}

BOOLEAN U_SHA1_bFinal(SHA1_CTX* pSha1) {
  if (pSha1->bComputed || pSha1->bCorrupted) return pSha1->bCorrupted;
  // The 0x80 byte and the 8-byte length must share one block: with more than 55 bytes
  // already in it, the length moves to a block of its own.
  const bool bSpill = pSha1->nIndex > 55;
  pSha1->au8Block[pSha1->nIndex++] = 0x80;
  if (bSpill) {
    while (pSha1->nIndex < 64) pSha1->au8Block[pSha1->nIndex++] = 0;
    U_SHA1_vProcessBlock(pSha1);
  }
  while (pSha1->nIndex < 56) pSha1->au8Block[pSha1->nIndex++] = 0;
  const U32 au32Length[2] = {pSha1->u32LengthHigh, pSha1->u32LengthLow};
  for (int w = 0; w < 2; ++w) {
    for (int b = 0; b < 4; ++b) {
      pSha1->au8Block[56 + w * 4 + b] = static_cast<U8>(au32Length[w] >> (24 - 8 * b));
    }
  }
  U_SHA1_vProcessBlock(pSha1);
  pSha1->bComputed = TRUE;
  return pSha1->bCorrupted;
}

void U_SHA1_vDigestBytes(const SHA1_CTX* pSha1, U8 au8Digest[20]) {
  for (int w = 0; w < 5; ++w) {
    for (int b = 0; b < 4; ++b) au8Digest[w * 4 + b] = static_cast<U8>(pSha1->H[w] >> (24 - 8 * b));
  }
}
