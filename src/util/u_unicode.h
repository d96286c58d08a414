// Conversion between UTF-16 (host-order units) and the two 8-bit font code pages.
// Pure functions on caller buffers; callable from any thread.
#pragma once

#include "system/types.h"

// Decodes the 8-bit text pSource of language u32Language into pDest: each byte up to the
// NUL, at most nMaxLen - 1 of them, becomes its code point in the language's code page
// ('.' for a code the page lacks), then a zero unit. A language above 26 or a wide one, an
// empty or null source, or nMaxLen below 2 give just the zero unit (nothing when nMaxLen
// is below 1).
void U_UNICODE_vFromCV(U16* pDest, const char* pSource, int nMaxLen, U32 u32Language);

// Encodes the UTF-16 text pSource into language u32Language's 8-bit code page: each unit
// up to the zero unit gives its code, or nothing when the page lacks it; at most
// nMaxLen - 1 bytes, then a NUL. When nothing was written, or the language, its set or
// nMaxLen is unusable, pDest receives "U-ERR" (cut to nMaxLen - 1 characters and its NUL
// when nMaxLen is below 6; nothing when nMaxLen is below 1).
void U_UNICODE_vToCV(char* pDest, const U16* pSource, int nMaxLen, U32 u32Language);
