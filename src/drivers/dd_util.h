// Copy, byte-order and blit routines shared across the system. No state; every routine
// runs on the caller's thread.
#pragma once

#include <cstddef>

#include "system/types.h"

// Copies nBytes from pSrc to pDest (the areas must not overlap); returns pDest. The
// system's general bulk copy: a whole 768,000-byte LCD page is one call.
void* DD_UTIL_Memcpy(void* pDest, const void* pSrc, size_t nBytes);

// Forwards to DD_UTIL_Memcpy.
void* DD_UTIL_FastMemcpyProxy(void* pDest, const void* pSrc, size_t nBytes);

// The C library's memcpy and memset; the file name and line are ignored.
void* DD_UTIL_MemcpyProxy(void* pDest, const void* pSrc, size_t nBytes, const char* pcFile,
                          int nLine);
void* DD_UTIL_MemsetProxy(void* pDest, int nValue, size_t nBytes, const char* pcFile, int nLine);

// The value with its four bytes in reverse order.
U32 DD_UTIL_EndianSwap(U32 u32Value);

// The base-36 digit value of a character taken modulo 128: "0".."9" give 0..9, "A".."Z"
// 10..35, anything else (lower case included) 0.
int DD_UTIL_XlatCapNumeric(int nChar);

// The character of a digit value: value + 48 below 10, else value + 55 ("A" for 10 .. "Z"
// for 35; larger values give the characters after "Z").
int DD_UTIL_FormCapNumeric(int nValue);

// Colour-key blit of nPixels RGB565 pixels: every destination pixel equal to u16Key takes
// the source pixel at the same place, every other stays. nPixels <= 0 does nothing.
// Returns pDest.
U16* Neon_ChromaBlit16(U16* pDest, const U16* pSrc, int nPixels, U16 u16Key);
