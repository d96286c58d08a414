// Code-page conversions and the generated code-point table.

#include "util/u_unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lang_messages.h"

namespace {

TEST(CodePageTest, TableKeepsLatin1InPlaceAndControlsFree) {
  EXPECT_EQ(g_au16FontSetCharMap[0][0xBA], 0x00BA);  // the degree-like "º"
  EXPECT_EQ(g_au16FontSetCharMap[1][0xBA], 0x00BA);
  EXPECT_EQ(g_au16FontSetCharMap[1][0xC0], 0x0410);  // Cyrillic A in set 2
  EXPECT_EQ(g_au16FontSetCharMap[0]['A'], 'A');     // Greek capital Alpha is only a look-alike
  for (int set = 0; set < 2; ++set) {
    EXPECT_EQ(g_au16FontSetCharMap[set][0], 0);
    for (int c : {0x03, 0x09, 0x0A, 0x0D}) {
      EXPECT_EQ(g_au16FontSetCharMap[set][c], c);
    }
  }
  // Each code decodes to the first row that carries it.
  for (U32 i = 0; i < g_u32UnicodeTableRows; ++i) {
    for (int set = 0; set < 2; ++set) {
      const U8 code = Unicode_Table_Hex[i].charMap[set];
      if (code != 0 && g_au16FontSetCharMap[set][code] == Unicode_Table_Hex[i].uniValue) {
        for (U32 j = 0; j < i; ++j) {
          EXPECT_NE(Unicode_Table_Hex[j].charMap[set], code);
        }
      }
    }
  }
}

TEST(CodePageTest, FromCodePage) {
  U16 out[16];
  U_UNICODE_vFromCV(out, "A\xBA\xC0", 16, LANGUAGE_RUSSIAN);
  EXPECT_EQ(out[0], 'A');
  EXPECT_EQ(out[1], 0x00BA);
  EXPECT_EQ(out[2], 0x0410);
  EXPECT_EQ(out[3], 0);
  // Set 1: 0xC0 is Latin-1; a code without character gives '.'.
  U_UNICODE_vFromCV(out, "\xC0\x02", 16, LANGUAGE_ENGLISH);
  EXPECT_EQ(out[0], 0x00C0);
  EXPECT_NE(out[1], '.');  // 0x02 carries a letter in set 1
  U_UNICODE_vFromCV(out, "\xFF\x7F", 16, LANGUAGE_RUSSIAN);
  EXPECT_EQ(out[0], 0x044F);
  EXPECT_EQ(out[1], '.');
  // Length limit: nMaxLen - 1 characters.
  U_UNICODE_vFromCV(out, "ABCDEF", 3, LANGUAGE_ENGLISH);
  EXPECT_EQ(out[1], 'B');
  EXPECT_EQ(out[2], 0);
  // Wide language, unknown language, empty source, short limit: one zero unit.
  for (U32 lang : {22u, 27u}) {
    out[0] = 1;
    U_UNICODE_vFromCV(out, "A", 16, lang);
    EXPECT_EQ(out[0], 0);
  }
  out[0] = 1;
  U_UNICODE_vFromCV(out, "A", 1, LANGUAGE_ENGLISH);
  EXPECT_EQ(out[0], 0);
}

TEST(CodePageTest, ToCodePage) {
  char out[16];
  const U16 greek[] = {0x0394, 0x0395, 0x039B, 0x0391, 0};  // ΔΕΛΑ: two letters, two look-alikes
  U_UNICODE_vToCV(out, greek, sizeof out, LANGUAGE_GREEK);
  ASSERT_EQ(std::strlen(out), 4u);
  EXPECT_EQ(out[1], 'E');
  EXPECT_EQ(out[3], 'A');
  EXPECT_EQ(static_cast<U16>(g_au16FontSetCharMap[0][static_cast<U8>(out[0])]), 0x0394);

  const U16 mixed[] = {0x0416, 0x4E00, 'x', 0};  // Ж, an ideograph (dropped), x
  U_UNICODE_vToCV(out, mixed, sizeof out, LANGUAGE_BULGARIAN);
  EXPECT_STREQ(out, "\xC6x");
  U_UNICODE_vToCV(out, mixed, 2, LANGUAGE_BULGARIAN);
  EXPECT_STREQ(out, "\xC6");

  const U16 han[] = {0x4E00, 0};
  U_UNICODE_vToCV(out, han, sizeof out, LANGUAGE_ENGLISH);
  EXPECT_STREQ(out, "U-ERR");
  U_UNICODE_vToCV(out, mixed, sizeof out, LANGUAGE_JAPANESE);
  EXPECT_STREQ(out, "U-ERR");
  // A short destination gets the error text cut, never overrun.
  char small[4] = {'z', 'z', 'z', 'z'};
  U_UNICODE_vToCV(small, han, 3, LANGUAGE_ENGLISH);
  EXPECT_STREQ(small, "U-");
  EXPECT_EQ(small[3], 'z');
}

TEST(CodePageTest, RoundTripOfEveryEncodableCharacter) {
  for (U32 i = 0; i < g_u32UnicodeTableRows; ++i) {
    const UNICODE_TABLE_ROW& row = Unicode_Table_Hex[i];
    for (U32 lang : {static_cast<U32>(LANGUAGE_ENGLISH), static_cast<U32>(LANGUAGE_RUSSIAN)}) {
      const int set = g_eFontSet[lang];
      if (row.charMap[set] == 0) {
        continue;
      }
      const U16 in[] = {row.uniValue, 0};
      char narrow[4];
      U_UNICODE_vToCV(narrow, in, sizeof narrow, lang);
      ASSERT_EQ(static_cast<U8>(narrow[0]), row.charMap[set]) << std::hex << row.uniValue;
      U16 back[4];
      U_UNICODE_vFromCV(back, narrow, 4, lang);
      // Look-alikes come back as the character whose code they share.
      EXPECT_EQ(back[0], g_au16FontSetCharMap[set][row.charMap[set]]);
    }
  }
}

}  // namespace
