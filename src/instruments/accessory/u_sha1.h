// Incremental SHA-1 message digest (FIPS 180-1) with explicit error states: the caller owns
// the context, feeds the message in chunks of any size and completes it with one final step.
// No state of its own: callable from any thread, one thread per context.
#pragma once

#include "system/types.h"

typedef struct _tag_SHA1_CTX {
  U32 H[5];             // hash words; the digest after a successful final step
  U32 u32LengthLow;     // message length in bits, low 32 bits
  U32 u32LengthHigh;    // message length in bits, high 32 bits
  U8 au8Block[64];      // the message block being filled
  int nIndex;           // bytes in au8Block
  BOOLEAN bComputed;    // the final step has been done
  BOOLEAN bCorrupted;   // unusable: input after the final step, or 2^64 message bits or more
} SHA1_CTX;

// Starts a digest: the initial hash words, length 0, an empty block, both flags FALSE.
void U_SHA1_vReset(SHA1_CTX* pSha1);

// Adds u32Length bytes to the message. After the final step the context becomes corrupted
// and nothing is added; a corrupted context takes nothing. A message that would reach 2^64
// bits corrupts the context and the rest of the input is dropped.
void U_SHA1_vInput(SHA1_CTX* pSha1, const void* pvData, U32 u32Length);

// Completes the digest (padding and length) unless it is already complete or corrupted, and
// returns the corrupted flag: FALSE when H holds a good digest, TRUE when it does not.
// A second call on a good digest changes nothing and returns FALSE again.
BOOLEAN U_SHA1_bFinal(SHA1_CTX* pSha1);

// The 20 digest bytes (H[0] to H[4], each most significant byte first).
void U_SHA1_vDigestBytes(const SHA1_CTX* pSha1, U8 au8Digest[20]);
