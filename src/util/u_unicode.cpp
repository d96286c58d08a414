// Code-page conversions between UTF-16 and the 8-bit texts of font sets 1 and 2, driven by
// the generated code-point table. Stateless; runs on the caller's thread.

#include "util/u_unicode.h"

#include <algorithm>
#include <cstring>

#include "lang_messages.h"

static constexpr U16 s_u16NoCharacter = 0x002E;  // '.' for a code the page lacks
static constexpr char s_acError[] = "U-ERR";

// The 8-bit font set of a language, or -1 for an unknown or wide language.
static int s_nEightBitSet(U32 u32Language) {
  if (u32Language >= static_cast<U32>(NUMBER_OF_LANGUAGES)) {
    return -1;
  }
  const FONT_SET eSet = g_eFontSet[u32Language];
  return eSet <= FONT_SET_2 ? static_cast<int>(eSet) : -1;
}

// The code of a code point in a set: the first row with that code point and a code there.
static U8 s_u8Encode(U16 u16Unit, int nSet) {
  for (U32 i = 0; i < g_u32UnicodeTableRows; ++i) {
    if (Unicode_Table_Hex[i].uniValue == u16Unit && Unicode_Table_Hex[i].charMap[nSet] != 0) {
      return Unicode_Table_Hex[i].charMap[nSet];
    }
  }
  return 0;
}

void U_UNICODE_vFromCV(U16* pDest, const char* pSource, int nMaxLen, U32 u32Language) {
  if (nMaxLen < 1) {
    return;
  }
  const int nSet = s_nEightBitSet(u32Language);
  int n = 0;
  if (nSet >= 0 && pSource != nullptr && nMaxLen >= 2) {
    for (; n < nMaxLen - 1 && pSource[n] != '\0'; ++n) {
      // The fonts' character map holds, for each code, the first row that carries it.
      const U16 u = g_au16FontSetCharMap[nSet][static_cast<U8>(pSource[n])];
      pDest[n] = u != 0 ? u : s_u16NoCharacter;
    }
  }
  pDest[n] = 0;
}

void U_UNICODE_vToCV(char* pDest, const U16* pSource, int nMaxLen, U32 u32Language) {
  if (nMaxLen < 1) {
    return;
  }
  const int nSet = s_nEightBitSet(u32Language);
  int n = 0;
  if (nSet >= 0 && nMaxLen >= 2 && pSource != nullptr) {
    for (const U16* p = pSource; *p != 0 && n < nMaxLen - 1; ++p) {
      const U8 code = s_u8Encode(*p, nSet);
      if (code != 0) {
        pDest[n++] = static_cast<char>(code);
      }
    }
  }
  if (n == 0) {
    // The error text, cut so that it never overruns a destination shorter than 6 bytes.
    const int nChars = std::min<int>(static_cast<int>(sizeof s_acError) - 1, nMaxLen - 1);
    std::memcpy(pDest, s_acError, static_cast<size_t>(nChars));
    n = nChars;
  }
  pDest[n] = '\0';
}
