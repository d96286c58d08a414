// Current language and wide-string helpers: one code path for the 8-bit languages and the
// UTF-16BE languages. The language mode is one value written by the menu task and read by
// every task; the string helpers are pure and run on the caller's thread.

#include "util/u_wstring.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "system/fourcharid.h"
#include "system/h_database.h"

// The language the mode was last set from; the mode is wide while it is a wide language.
// Written by the menu task, read by every task without a lock; one atomic, so that a reader
// sees a mode and its language together.
static std::atomic<LANGUAGE> s_eModeLanguage{LANGUAGE_ENGLISH};

// The mode's language this thread holds (U_WSTRING_vHoldLanguage), and how deep the holds nest.
static thread_local LANGUAGE s_eHeldLanguage = LANGUAGE_ENGLISH;
static thread_local int s_nHolds = 0;

static bool s_bIsWide(LANGUAGE eLanguage) { return eLanguage >= FIRST_UNICODE_LANGUAGE; }

// The language the calling thread's mode follows: the held one inside a hold.
static LANGUAGE s_eMode(void) {
  return s_nHolds > 0 ? s_eHeldLanguage : s_eModeLanguage.load(std::memory_order_relaxed);
}

static bool s_bModeIsWide(void) { return s_bIsWide(s_eMode()); }

// Work area of the in-place widening; each call has its own, so the operation is re-entrant.
static constexpr U32 s_u32WideWorkBytes = 160;

// Placeholder arguments of U_WSTRING_vReplaceCrossHatchWithNString: 10 slots of 32 bytes,
// each a widened argument of at most 15 characters and its zero unit.
static constexpr int s_nMaxNarrowArgs = 10;
static constexpr U32 s_u32ArgSlotBytes = 32;

static bool s_bWide(BOOLEAN bForceUnicode) {
  return s_bModeIsWide() || bForceUnicode;
}

// The big-endian unit at unit index i.
static U16 s_u16Unit(const char* p, U32 i) {
  const U8* b = reinterpret_cast<const U8*>(p) + 2 * i;
  return static_cast<U16>((b[0] << 8) | b[1]);
}

static void s_vPutUnit(char* p, U32 i, U16 u) {
  p[2 * i] = static_cast<char>(u >> 8);
  p[2 * i + 1] = static_cast<char>(u & 0xFF);
}

// Units before the zero unit.
static U32 s_u32Units(const char* p) {
  U32 n = 0;
  while (s_u16Unit(p, n) != 0) {
    ++n;
  }
  return n;
}

// A source given as 8-bit text is taken as already wide when its first big-endian unit is
// an ASCII unit (zero first byte), a full-width form, katakana or a marker unit.
static bool s_bLooksWide(const char* p) {
  const U16 a = s_u16Unit(p, 0);
  return a <= 0x007F || a >= 0xFF00 || (a >= 0x30A0 && a <= 0x30FF) || (a >= 0xFDD0 && a <= 0xFDFF);
}

// Copies a wide string with its zero unit.
static void s_vCopyWide(char* pDest, const char* pSource) {
  std::memmove(pDest, pSource, 2 * s_u32Units(pSource) + 2);
}

// The widening rule into pDest (which holds the start of the result).
static void s_vWiden(char* pDest, const char* pASCII, U32 u32MaxLen) {
  if (s_bLooksWide(pASCII)) {
    s_vCopyWide(pDest, pASCII);
    return;
  }
  U32 n = static_cast<U32>(std::strlen(pASCII));
  if (u32MaxLen > 0 && n > u32MaxLen / 2) {
    n = u32MaxLen / 2;
  }
  // Backwards, so that widening a string into its own buffer works.
  for (U32 i = n; i-- > 0;) {
    s_vPutUnit(pDest, i, static_cast<U8>(pASCII[i]));
  }
  if (!(u32MaxLen > 0 && n >= u32MaxLen / 2)) {
    s_vPutUnit(pDest, n, 0);
  }
}

// The byte that one unit narrows to; false when the unit gives nothing.
static bool s_bNarrowUnit(U16 u, char* pc) {
  if (u >= 0xFDD0 && u <= 0xFDFF) {
    return false;
  }
  if (u <= 0x00FE) {
    *pc = static_cast<char>(u);
  } else if (u == 0x3000) {
    *pc = ' ';
  } else if (u >= 0xFF01 && u <= 0xFF5E) {
    *pc = static_cast<char>(u - 0xFEE0);
  } else {
    *pc = '_';
  }
  return true;
}

static LANGUAGE s_eStoredLanguage(void) {
  U32 u32Language = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_SLNG, &u32Language, &bValid, nullptr) || !bValid ||
      u32Language >= static_cast<U32>(NUMBER_OF_LANGUAGES)) {
    return LANGUAGE_ENGLISH;
  }
  return static_cast<LANGUAGE>(u32Language);
}

LANGUAGE nCurrentLanguage(void) {
  const LANGUAGE eLanguage = s_eStoredLanguage();
  // A narrow text read as a wide one runs past its end. From a write of SLNG to the mode's
  // update the wide mode keeps the texts of its own language; a wide text read narrow merely
  // ends early, so the other way round SLNG applies at once.
  // Inside a hold the mode does not change, so both ways the held language applies.
  const LANGUAGE eMode = s_eMode();
  if (s_nHolds > 0) return s_bIsWide(eLanguage) == s_bIsWide(eMode) ? eLanguage : eMode;
  return !s_bIsWide(eLanguage) && s_bIsWide(eMode) ? eMode : eLanguage;
}

void U_WSTRING_vUpdateCurrentLanguage(void) {
  s_eModeLanguage.store(s_eStoredLanguage(), std::memory_order_relaxed);
}

void U_WSTRING_vHoldLanguage(void) {
  if (s_nHolds++ == 0) s_eHeldLanguage = s_eModeLanguage.load(std::memory_order_relaxed);
}

void U_WSTRING_vReleaseLanguage(void) {
  if (s_nHolds > 0) --s_nHolds;
}

BOOLEAN U_WSTRING_bIsUnicodeLanguage(void) { return s_bModeIsWide() ? TRUE : FALSE; }

U32 U_WSTRING_u32w_strlen(const char* pUniStr, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    return static_cast<U32>(std::strlen(pUniStr));
  }
  return 2 * s_u32Units(pUniStr);
}

// Copy rules 1 and 2: n bytes of the source, then a zero unit unless the limit cut it.
static void s_vCopyLimited(char* pDest, const char* pSource, U32 u32MaxLen) {
  const U32 L = 2 * s_u32Units(pSource);
  const U32 n = u32MaxLen > 0 ? std::min(L, u32MaxLen) & ~1u : L;
  std::memmove(pDest, pSource, n);
  if (u32MaxLen == 0 || n < u32MaxLen) {
    pDest[n] = 0;
    pDest[n + 1] = 0;
  }
}

void U_WSTRING_vw_strncpy(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    if (u32MaxLen == 0) {
      std::strcpy(pDest, pSource);
    } else {
      std::strncpy(pDest, pSource, u32MaxLen);
    }
    return;
  }
  s_vCopyLimited(pDest, pSource, u32MaxLen);
}

void U_WSTRING_vw_strncat(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    if (u32MaxLen == 0) {
      std::strcat(pDest, pSource);
    } else {
      std::strncat(pDest, pSource, u32MaxLen);
    }
    return;
  }
  s_vCopyLimited(pDest + 2 * s_u32Units(pDest), pSource, u32MaxLen);
}

S32 U_WSTRING_s32w_strncmp(const char* pSource1, const char* pSource2, U32 u32MaxLen) {
  if (!s_bWide(FALSE)) {
    return u32MaxLen == 0 ? std::strcmp(pSource1, pSource2) : std::strncmp(pSource1, pSource2, u32MaxLen);
  }
  U32 M = std::max(2 * s_u32Units(pSource1), 2 * s_u32Units(pSource2));
  if (u32MaxLen > 0 && M >= u32MaxLen) {
    M = u32MaxLen;
  }
  // The shorter string's zero unit differs from the other's unit there, so the loop never
  // reads past either terminator.
  for (U32 i = 0; i < M / 2; ++i) {
    const S32 d = static_cast<S32>(s_u16Unit(pSource1, i)) - static_cast<S32>(s_u16Unit(pSource2, i));
    if (d != 0) {
      return d;
    }
  }
  return 0;
}

char* U_WSTRING_pw_strchr(const char* pSource, S32 sChar) {
  if (!s_bWide(FALSE)) {
    return const_cast<char*>(std::strchr(pSource, sChar));
  }
  const U16 c = static_cast<U16>(sChar & 0xFFFF);
  for (U32 i = 0;; ++i) {
    const U16 u = s_u16Unit(pSource, i);
    if (u == c) {
      return const_cast<char*>(pSource + 2 * i);
    }
    if (u == 0) {
      return nullptr;
    }
  }
}

char* U_WSTRING_pw_strstr(const char* pS1, const char* pS2) {
  if (!s_bWide(FALSE)) {
    return const_cast<char*>(std::strstr(pS1, pS2));
  }
  const U32 n1 = s_u32Units(pS1);
  const U32 n2 = s_u32Units(pS2);
  if (n2 == 0) {
    return const_cast<char*>(pS1);
  }
  if (n2 > n1) {
    return nullptr;
  }
  for (U32 i = 0; i + n2 <= n1; ++i) {
    if (std::memcmp(pS1 + 2 * i, pS2, 2 * n2) == 0) {
      return const_cast<char*>(pS1 + 2 * i);
    }
  }
  return nullptr;
}

void U_WSTRING_vAscii2Unicode(char* pUnicode, const char* pASCII, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    if (u32MaxLen == 0) {
      std::strcpy(pUnicode, pASCII);
    } else {
      std::strncpy(pUnicode, pASCII, u32MaxLen);
    }
    return;
  }
  // A source that is already wide is copied as a wide string in both the wide mode and the
  // forced case: a byte-wise strcpy would stop at its first zero byte and cut it.
  s_vWiden(pUnicode, pASCII, u32MaxLen);
}

void U_WSTRING_vAscii2UnicodeCat(char* pUnicode, const char* pASCII, U32 u32MaxLen) {
  if (!s_bWide(FALSE)) {
    if (u32MaxLen == 0) {
      std::strcat(pUnicode, pASCII);
    } else {
      std::strncat(pUnicode, pASCII, u32MaxLen);
    }
    return;
  }
  s_vWiden(pUnicode + 2 * s_u32Units(pUnicode), pASCII, u32MaxLen);
}

void U_WSTRING_vUnicode2Ascii(char* pASCII, const char* pUnicode, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    if (u32MaxLen == 0) {
      std::strcpy(pASCII, pUnicode);
    } else {
      std::strncpy(pASCII, pUnicode, u32MaxLen);
    }
    return;
  }
  if (!s_bLooksWide(pUnicode)) {
    std::strcpy(pASCII, pUnicode);
    return;
  }
  const U32 L = 2 * s_u32Units(pUnicode);
  const U32 B = u32MaxLen > 1 ? std::min(L, u32MaxLen - 1) : L;
  U32 out = 0;
  for (U32 consumed = 0, i = 0; consumed < B; consumed += 2, ++i) {
    const U16 u = s_u16Unit(pUnicode, i);
    if (u == 0) {
      break;
    }
    char c;
    if (s_bNarrowUnit(u, &c)) {
      pASCII[out++] = c;
    }
  }
  pASCII[out] = '\0';
}

void U_WSTRING_vReplaceNarrowWithWide(char* pString) {
  if (pString == nullptr || !s_bWide(FALSE)) {
    return;
  }
  // The string goes into the zeroed work area unit by unit; the last unit of the area stays
  // zero, so a string longer than the area is cut rather than overrunning it.
  char acWork[s_u32WideWorkBytes] = {};
  for (U32 i = 0; 2 * i + 2 < s_u32WideWorkBytes; ++i) {
    const U16 u = s_u16Unit(pString, i);
    if (u == 0) {
      break;
    }
    s_vPutUnit(acWork, i, u);
  }
  s_vWiden(pString, acWork, 0);
}

BOOLEAN U_WSTRING_bLooksWide(const char* pString) { return s_bLooksWide(pString) ? TRUE : FALSE; }

BOOLEAN U_WSTRING_bIsStringNull(const char* pString) {
  if (!s_bWide(FALSE)) {
    return pString[0] == 0 ? TRUE : FALSE;
  }
  return s_u16Unit(pString, 0) == 0 ? TRUE : FALSE;
}

BOOLEAN U_WSTRING_bIsCharEqual(U16 u16Unicode, U16 u16Char) {
  return (u16Unicode == u16Char || u16Unicode == static_cast<U16>(u16Char + 0xFEE0)) ? TRUE : FALSE;
}

static bool s_bIsPlaceholder(U16 u, BOOLEAN bBraceBracketed) {
  return u == 0x0023 || u == 0xFF03 || (bBraceBracketed && (u == 0x007B || u == 0xFF5B));
}

void U_WSTRING_vReplaceCrossHatchWithWString(const char* pUnicodeIn, char* pUnicodeOut,
                                             const char* const* ppArgs, int nArgCount,
                                             BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed) {
  U32 in = 0;
  U32 out = 0;
  int i = 0;
  for (;;) {
    const U16 u = s_u16Unit(pUnicodeIn, in);
    if (u == 0) {
      break;
    }
    if (i >= nArgCount) {
      s_vCopyWide(pUnicodeOut + 2 * out, pUnicodeIn + 2 * in);
      return;
    }
    if (!s_bIsPlaceholder(u, bBraceBracketed)) {
      s_vPutUnit(pUnicodeOut, out++, u);
      ++in;
      continue;
    }
    const U32 k = s_u32Units(ppArgs[i]);
    std::memcpy(pUnicodeOut + 2 * out, ppArgs[i], 2 * k);
    out += k;
    ++i;
    // Skip the placeholder, or as many template units as the argument filled, but never
    // past the template's end.
    const U32 skip = bFixedWidth ? std::max<U32>(1, k) : 1;
    for (U32 s = 0; s < skip && s_u16Unit(pUnicodeIn, in) != 0; ++s) {
      ++in;
    }
    if (bBraceBracketed) {
      for (;;) {
        const U16 v = s_u16Unit(pUnicodeIn, in);
        if (v == 0) {
          break;
        }
        ++in;
        if (v == 0x007D || v == 0xFF5D) {
          break;
        }
      }
    }
  }
  s_vPutUnit(pUnicodeOut, out, 0);
}

void U_WSTRING_vReplaceCrossHatchWithNString(const char* pUnicodeIn, char* pUnicodeOut,
                                             const char* const* ppArgs, int nArgCount,
                                             BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed) {
  const int nArgs = std::clamp(nArgCount, 0, s_nMaxNarrowArgs);
  char aacSlots[s_nMaxNarrowArgs][s_u32ArgSlotBytes] = {};
  const char* apcWide[s_nMaxNarrowArgs] = {};
  for (int i = 0; i < nArgs; ++i) {
    // 15 characters at most; the slot's last unit stays zero as the terminator.
    const U32 u32SlotChars = s_u32ArgSlotBytes / 2 - 1;
    if (s_bLooksWide(ppArgs[i])) {
      const U32 n = std::min(s_u32Units(ppArgs[i]), u32SlotChars);
      std::memcpy(aacSlots[i], ppArgs[i], 2 * n);
    } else {
      s_vWiden(aacSlots[i], ppArgs[i], 2 * u32SlotChars);
    }
    apcWide[i] = aacSlots[i];
  }
  U_WSTRING_vReplaceCrossHatchWithWString(pUnicodeIn, pUnicodeOut, apcWide, nArgs, bFixedWidth, bBraceBracketed);
}
