// The current language and the wide-string helpers.
//
// A UI string is a byte buffer holding a NUL-terminated 8-bit string while the language
// mode is narrow, and a UTF-16BE string ended by a zero unit while it is wide (languages
// 22..26). The helpers below follow the mode (or a caller's bForceUnicode); all lengths
// and limits count bytes in both modes. Every helper writes only into the destination the
// caller passes and never checks its size beyond the limits stated: callers size their
// buffers (2 x characters + 2 bytes for a widened string). Callable from any thread.
#pragma once

#include "system/types.h"
#include "util/language.h"

// The current language: the setting SLNG, read from the data store at every call;
// LANGUAGE_ENGLISH when SLNG is absent, not valid, or 27 and above. While the language mode
// is wide and SLNG names a narrow language (a change the mode has not followed yet), the
// language the mode was set from, so that no narrow text is read as a wide one.
LANGUAGE nCurrentLanguage(void);

// Sets the language mode from SLNG: wide while it names 22..26, narrow otherwise.
// Called by the menu task at its start and on every change of SLNG.
void U_WSTRING_vUpdateCurrentLanguage(void);

// Keeps the calling thread's language mode as it is now until the matching release (holds
// nest), while other threads see updates: a frame composed during a change of language looks
// up and reads every text in one encoding. Inside a hold nCurrentLanguage gives SLNG while it
// has the held mode's encoding, else the held language.
void U_WSTRING_vHoldLanguage(void);
void U_WSTRING_vReleaseLanguage(void);

// TRUE while the language mode (the calling thread's held one inside a hold) is wide. Starts
// FALSE.
BOOLEAN U_WSTRING_bIsUnicodeLanguage(void);

// Length in bytes: strlen, or in wide behaviour 2 x the units before the zero unit.
U32 U_WSTRING_u32w_strlen(const char* pUniStr, BOOLEAN bForceUnicode);

// strcpy (u32MaxLen 0) or strncpy. Wide: copies min(length, u32MaxLen) bytes rounded down
// to even and a zero unit unless the limit cut the string (the destination then holds
// u32MaxLen rounded up to even bytes).
void U_WSTRING_vw_strncpy(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode);

// strcat (u32MaxLen 0) or strncat. Wide: as U_WSTRING_vw_strncpy onto the end of pDest;
// the limit counts the appended bytes only.
void U_WSTRING_vw_strncat(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode);

// strcmp (u32MaxLen 0) or strncmp. Wide (by mode only): compares big-endian units over
// the longer length (at most u32MaxLen bytes); the first difference of units, or 0.
S32 U_WSTRING_s32w_strncmp(const char* pSource1, const char* pSource2, U32 u32MaxLen);

// strchr. Wide: the first unit equal to the low 16 bits of sChar (0 finds the zero
// unit), or NULL.
char* U_WSTRING_pw_strchr(const char* pSource, S32 sChar);

// strstr. Wide: the first unit position of pS1 where all units of pS2 follow; pS1 when
// pS2 is empty; NULL when absent.
char* U_WSTRING_pw_strstr(const char* pS1, const char* pS2);

// strcpy (u32MaxLen 0) or strncpy. Wide: a source that is already wide is copied whole as
// a wide string; an 8-bit source has each byte widened to 00 c, at most u32MaxLen / 2
// characters, followed by a zero unit unless that limit was reached.
void U_WSTRING_vAscii2Unicode(char* pUnicode, const char* pASCII, U32 u32MaxLen, BOOLEAN bForceUnicode);

// strcat (u32MaxLen 0) or strncat. Wide (by mode only): widens pASCII onto the end of the
// wide string in pUnicode, as U_WSTRING_vAscii2Unicode.
void U_WSTRING_vAscii2UnicodeCat(char* pUnicode, const char* pASCII, U32 u32MaxLen);

// strcpy (u32MaxLen 0) or strncpy. Wide: narrows a wide source to 8-bit text (markers
// dropped, full-width ASCII and the ideographic space folded, other units above 0xFE as
// '_'), reading at most u32MaxLen - 1 bytes of it when u32MaxLen > 1; an 8-bit source is
// copied with strcpy. Always NUL-terminated.
void U_WSTRING_vUnicode2Ascii(char* pASCII, const char* pUnicode, U32 u32MaxLen, BOOLEAN bForceUnicode);

// Wide mode only: widens an 8-bit pString in place (its buffer must hold 2 x length + 2
// bytes); a string that is already wide stays as it is. Nothing for NULL or narrow mode.
// Only the first 158 bytes of the string are taken (the 160-byte work area).
void U_WSTRING_vReplaceNarrowWithWide(char* pString);

// TRUE when the widening helpers take pString as wide text already and copy it unchanged:
// its first big-endian unit is an ASCII unit (zero first byte), a full-width form, katakana
// or a marker unit. Reads two bytes.
BOOLEAN U_WSTRING_bLooksWide(const char* pString);

// An empty text in both modes: a zero byte that is also a zero unit. The literal "" holds
// one byte, so read as a wide text it is read past its end.
inline constexpr char U_WSTRING_acEmpty[2] = {0, 0};

// TRUE when the string is empty: its first byte (narrow) or first unit (wide) is 0.
BOOLEAN U_WSTRING_bIsStringNull(const char* pString);

// TRUE when u16Unicode is u16Char or its full-width form (u16Char + 0xFEE0).
BOOLEAN U_WSTRING_bIsCharEqual(U16 u16Unicode, U16 u16Char);

// Wide texts only: copies the template pUnicodeIn to pUnicodeOut, replacing each
// placeholder ('#' or U+FF03; with bBraceBracketed also '{' or U+FF5B, the rest up to '}'
// or U+FF5D skipped) by the next of nArgCount wide argument strings. With bFixedWidth the
// argument overwrites as many template units as it has (at least one). Placeholders beyond
// the arguments stay as they are.
void U_WSTRING_vReplaceCrossHatchWithWString(const char* pUnicodeIn, char* pUnicodeOut,
                                             const char* const* ppArgs, int nArgCount,
                                             BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed);

// As U_WSTRING_vReplaceCrossHatchWithWString with 8-bit arguments, each widened first: at
// most 10 arguments (further ones are not used) of at most 15 characters (longer ones are
// cut).
void U_WSTRING_vReplaceCrossHatchWithNString(const char* pUnicodeIn, char* pUnicodeOut,
                                             const char* const* ppArgs, int nArgCount,
                                             BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed);
