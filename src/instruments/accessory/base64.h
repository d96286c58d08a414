// Base64 text coding of byte buffers: the alphabet of RFC 4648 section 4 with "=" padding and
// no line breaks. Returned buffers come from the memory partitions (release them with
// H_MEMORY_vFree). No state of its own: callable from any thread once the task layer is up.
#pragma once

#include "system/types.h"

// The Base64 text of nBufferLen bytes, NUL-terminated. None for a null buffer, for 0 bytes,
// and for a buffer whose text would not fit the largest memory partition.
char* BASE64_pcEncode(const U8* pu8Buffer, int nBufferLen);

// The bytes of a Base64 text; their number goes to *pnBufferLen. The text is checked first:
// groups of four alphabet characters, the last of which may hold only two or three of them,
// padded with "=" to four or left unpadded. Anything else (a character outside the alphabet,
// "=" before the end, a last group of one character) gives none and a count of 0. The empty
// text gives an empty buffer.
U8* BASE64_pu8Decode(const char* pcInput, int* pnBufferLen);

// Whether a text is acceptable Base64: its length a multiple of 4 (the empty text included),
// every character in the alphabet or "=", and "=" only among the last three. The order of
// "=" and other characters within those three is not examined ("QQ=Q" passes).
BOOLEAN BASE64_bIsBase64(const char* pcInput);
