// Languages, font sets and the layout of a language message.
//
// A language message is a constant array of 27 texts indexed by LANGUAGE: entries 0..21
// are NUL-terminated 8-bit texts in the code page of the language's font set, entries
// 22..26 UTF-16 big-endian texts ended by a zero unit. No entry is null. The messages
// themselves are generated from data/lang/messages.tsv into "lang_messages.h"; code names
// a message only by its C name and picks a text with nCurrentLanguage (util/u_wstring.h).
#pragma once

#include "system/types.h"

typedef enum tag_LANGUAGE {
  LANGUAGE_ENGLISH = 0,
  LANGUAGE_DANISH = 1,
  LANGUAGE_DUTCH = 2,
  LANGUAGE_FINNISH = 3,
  LANGUAGE_FRENCH = 4,
  LANGUAGE_GERMAN = 5,
  LANGUAGE_GREEK = 6,
  LANGUAGE_HUNGARIAN = 7,
  LANGUAGE_ITALIAN = 8,
  LANGUAGE_NORWEGIAN = 9,
  LANGUAGE_POLISH = 10,
  LANGUAGE_PORTUGUESE = 11,
  LANGUAGE_SPANISH = 12,
  LANGUAGE_SWEDISH = 13,
  LANGUAGE_CZECH = 14,
  LANGUAGE_CROATIAN = 15,
  LANGUAGE_RUSSIAN = 16,
  LANGUAGE_BULGARIAN = 17,
  LANGUAGE_ESTONIAN = 18,
  LANGUAGE_LATVIAN = 19,
  LANGUAGE_LITHUANIAN = 20,
  LANGUAGE_TURKISH = 21,
  LANGUAGE_JAPANESE = 22,
  LANGUAGE_KOREAN = 23,
  LANGUAGE_CHINESE_SIMPLIFIED = 24,
  LANGUAGE_CHINESE_TRADITIONAL = 25,
  LANGUAGE_ENGLISH_UNICODE = 26,
  // Older values kept for their names; nothing selects them.
  LANGUAGE_CROATIAN_OBSOLETE = 1,
  LANGUAGE_RUSSIAN_OBSOLETE = 2,
} LANGUAGE;

// Number of texts in a language message.
inline constexpr int NUMBER_OF_LANGUAGES = 27;
// The first language whose texts are UTF-16BE.
inline constexpr int FIRST_UNICODE_LANGUAGE = LANGUAGE_JAPANESE;

// Font sets: 1 and 2 are the two 8-bit code pages, 3 and 4 the wide languages.
typedef enum tag_FONT_SET {
  FONT_SET_1 = 0,
  FONT_SET_2 = 1,
  FONT_SET_3 = 2,
  FONT_SET_4 = 3,
} FONT_SET;

// The font set of each language.
inline constexpr FONT_SET g_eFontSet[NUMBER_OF_LANGUAGES] = {
    FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1,
    FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1,
    FONT_SET_1, FONT_SET_2, FONT_SET_2, FONT_SET_2, FONT_SET_1, FONT_SET_1, FONT_SET_1,
    FONT_SET_1, FONT_SET_3, FONT_SET_4, FONT_SET_4, FONT_SET_4, FONT_SET_4,
};

// A language message: 27 texts indexed by LANGUAGE. Passed around as a pointer to its
// first entry (const char* const*).
typedef const char* ARRAY_OF_STRING_PTRS[NUMBER_OF_LANGUAGES];

// One character of the 8-bit code pages: its UTF-16 code point and its code in font set 1
// and font set 2 (0 where the set has none).
typedef struct tag_UNICODE_TABLE_ROW {
  U16 uniValue;
  U8 charMap[2];
} UNICODE_TABLE_ROW;

// The code-point table (data/lang/codepage.tsv, in file order) and its row count. A code
// decodes to the first row that carries it; later rows with the same code are look-alikes
// used only to encode.
extern const UNICODE_TABLE_ROW Unicode_Table_Hex[];
extern const U32 g_u32UnicodeTableRows;

// The character map of each 8-bit font set, as the fonts carry it: the code point of each
// code 0..255 (0 where the set has no character), built from the same table.
extern const U16 g_au16FontSetCharMap[2][256];
