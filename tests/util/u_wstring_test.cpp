// Current language and the wide-string helpers in both modes.

#include "util/u_wstring.h"

#include <gtest/gtest.h>

#include "system/task_layer_env.h"

#include <cstring>
#include <string>
#include <thread>

#include "lang_messages.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// Bytes of a UTF-16BE string with its zero unit.
std::string W(std::u16string_view text) {
  std::string out;
  for (char16_t u : text) {
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
  }
  out.append(2, '\0');
  return out;
}

// The bytes of a buffer up to and including its zero unit.
std::string WideIn(const char* p) {
  size_t n = 0;
  while (p[n] != 0 || p[n + 1] != 0) {
    n += 2;
  }
  return std::string(p, n + 2);
}

void SetLanguage(U32 u32Language) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, u32Language, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
}

class WideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    SetLanguage(LANGUAGE_JAPANESE);
    ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  }
};

TEST(LanguageTest, CurrentLanguageFollowsSlngAtEveryCall) {
  InitTaskLayerAndDatabase();
  // The wide mode is kept process-wide: start from the empty store's, as the program does at load
  // (an earlier test of this process may have chosen a wide language).
  U_WSTRING_vUpdateCurrentLanguage();
  EXPECT_EQ(nCurrentLanguage(), LANGUAGE_ENGLISH);  // absent
  EXPECT_FALSE(U_WSTRING_bIsUnicodeLanguage());
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 26, P_NORMAL);
  EXPECT_EQ(nCurrentLanguage(), LANGUAGE_ENGLISH_UNICODE);
  EXPECT_FALSE(U_WSTRING_bIsUnicodeLanguage());  // the mode changes only when updated
  U_WSTRING_vUpdateCurrentLanguage();
  EXPECT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 21, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  EXPECT_FALSE(U_WSTRING_bIsUnicodeLanguage());
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 27, P_NORMAL);
  EXPECT_EQ(nCurrentLanguage(), LANGUAGE_ENGLISH);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 21, P_NORMAL);
  EXPECT_EQ(nCurrentLanguage(), LANGUAGE_TURKISH);
  // Not valid (time-out 0): English.
  H_DATABASE_bUpdateEverythingU32(FCID_SLNG, 5, P_NORMAL, D_UNKNOWN, nullptr, 0);
  H_DATABASE_bUpdateEverythingU32(FCID_SLNG, 5, P_NORMAL, D_UNKNOWN, nullptr, 1);
  H_DATABASE_vDeleteEntry(FCID_SLNG);
  EXPECT_EQ(nCurrentLanguage(), LANGUAGE_ENGLISH);
}

// Between a write of SLNG and the menu task's update of the mode, a text looked up must still be
// in the mode's encoding where reading it otherwise would run past its end: while the mode is wide
// a narrow language gives the texts of the language the mode was set from.
TEST(LanguageTest, TextsKeepTheModesEncodingUntilTheModeIsUpdated) {
  InitTaskLayerAndDatabase();
  struct Case {
    U32 u32ModeFrom;      // SLNG when the mode was last updated
    S64 s64NewSlng;       // written afterwards; -1 deletes the item
    LANGUAGE eBefore;     // nCurrentLanguage until the mode is updated
    LANGUAGE eAfter;      // and after
  };
  const Case cases[] = {
      {LANGUAGE_ENGLISH_UNICODE, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH_UNICODE, LANGUAGE_ENGLISH},
      {LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_GERMAN, LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_GERMAN},
      {LANGUAGE_ENGLISH_UNICODE, 27, LANGUAGE_ENGLISH_UNICODE, LANGUAGE_ENGLISH},
      {LANGUAGE_JAPANESE, -1, LANGUAGE_JAPANESE, LANGUAGE_ENGLISH},
      {LANGUAGE_JAPANESE, LANGUAGE_KOREAN, LANGUAGE_KOREAN, LANGUAGE_KOREAN},  // wide to wide
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH_UNICODE, LANGUAGE_ENGLISH_UNICODE,  // read narrow: short
       LANGUAGE_ENGLISH_UNICODE},
      {LANGUAGE_GERMAN, LANGUAGE_DANISH, LANGUAGE_DANISH, LANGUAGE_DANISH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u32ModeFrom << " -> " << c.s64NewSlng);
    SetLanguage(c.u32ModeFrom);
    const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
    if (c.s64NewSlng < 0) {
      H_DATABASE_vDeleteEntry(FCID_SLNG);
    } else {
      H_DATABASE_bUpdateValueU32(FCID_SLNG, static_cast<U32>(c.s64NewSlng), P_NORMAL);
    }
    EXPECT_EQ(nCurrentLanguage(), c.eBefore);
    EXPECT_EQ(U_WSTRING_bIsUnicodeLanguage(), bWide);
    if (bWide) {  // a wide text, measured as one (the sanitizer build reports a read past a narrow one)
      const char* pText = Shutdown_in_seconds[nCurrentLanguage()];
      EXPECT_EQ(U_WSTRING_u32w_strlen(pText, FALSE) + 2, WideIn(pText).size());
    }
    U_WSTRING_vUpdateCurrentLanguage();
    EXPECT_EQ(nCurrentLanguage(), c.eAfter);
    EXPECT_EQ(U_WSTRING_bIsUnicodeLanguage(), c.eAfter >= FIRST_UNICODE_LANGUAGE);
  }
  SetLanguage(LANGUAGE_ENGLISH);
}

// A thread holding its language keeps its mode through updates that other threads see at once;
// SLNG applies inside the hold while it has the held mode's encoding.
TEST(LanguageTest, AHeldLanguageKeepsTheThreadsModeUntilReleased) {
  InitTaskLayerAndDatabase();
  struct Case {
    LANGUAGE eHeld;    // the mode's language when the hold starts
    LANGUAGE eNew;     // SLNG written and the mode updated inside the hold
    LANGUAGE eInside;  // nCurrentLanguage inside the hold afterwards
  };
  const Case cases[] = {
      {LANGUAGE_ENGLISH, LANGUAGE_JAPANESE, LANGUAGE_ENGLISH},
      {LANGUAGE_JAPANESE, LANGUAGE_GERMAN, LANGUAGE_JAPANESE},
      {LANGUAGE_JAPANESE, LANGUAGE_KOREAN, LANGUAGE_KOREAN},
      {LANGUAGE_GERMAN, LANGUAGE_DANISH, LANGUAGE_DANISH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eHeld << " -> " << c.eNew);
    SetLanguage(c.eHeld);
    const BOOLEAN bHeldWide = c.eHeld >= FIRST_UNICODE_LANGUAGE;
    U_WSTRING_vHoldLanguage();
    U_WSTRING_vHoldLanguage();  // holds nest
    SetLanguage(c.eNew);
    EXPECT_EQ(U_WSTRING_bIsUnicodeLanguage(), bHeldWide);
    EXPECT_EQ(nCurrentLanguage(), c.eInside);
    BOOLEAN bOther = FALSE;
    std::thread([&] { bOther = U_WSTRING_bIsUnicodeLanguage(); }).join();
    EXPECT_EQ(bOther, c.eNew >= FIRST_UNICODE_LANGUAGE);
    U_WSTRING_vReleaseLanguage();
    EXPECT_EQ(U_WSTRING_bIsUnicodeLanguage(), bHeldWide);  // still the outer hold
    U_WSTRING_vReleaseLanguage();
    EXPECT_EQ(U_WSTRING_bIsUnicodeLanguage(), c.eNew >= FIRST_UNICODE_LANGUAGE);
    EXPECT_EQ(nCurrentLanguage(), c.eNew);
  }
  SetLanguage(LANGUAGE_ENGLISH);
}

TEST(LanguageTest, MessagesPickTheTextOfTheLanguage) {
  InitTaskLayerAndDatabase();
  SetLanguage(LANGUAGE_GERMAN);
  EXPECT_STREQ(Shutdown_in_seconds[nCurrentLanguage()], "Abschaltung in {#} Sekunden");
  SetLanguage(LANGUAGE_DANISH);
  EXPECT_STREQ(Shutdown_in_seconds[nCurrentLanguage()], "Slukker om {#} sekunder");
  EXPECT_STREQ(Unit_Feet[nCurrentLanguage()], "ft");  // the English text kept on purpose
  SetLanguage(LANGUAGE_ENGLISH_UNICODE);
  EXPECT_EQ(WideIn(Shutdown_in_seconds[nCurrentLanguage()]), W(u"Shutdown in {#} seconds"));
}

TEST(NarrowTest, NarrowModeIsTheCLibrary) {
  InitTaskLayerAndDatabase();
  U_WSTRING_vUpdateCurrentLanguage();  // the empty store's mode, not an earlier test's
  char buf[32] = "xxxxxxxxxxxxxxx";
  U_WSTRING_vw_strncpy(buf, "abc", 0, FALSE);
  EXPECT_STREQ(buf, "abc");
  U_WSTRING_vw_strncat(buf, "def", 2, FALSE);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(U_WSTRING_u32w_strlen(buf, FALSE), 5u);
  EXPECT_LT(U_WSTRING_s32w_strncmp("abc", "abd", 0), 0);
  EXPECT_EQ(U_WSTRING_s32w_strncmp("abc", "abd", 2), 0);
  EXPECT_EQ(U_WSTRING_pw_strchr(buf, 'c'), buf + 2);
  EXPECT_EQ(U_WSTRING_pw_strstr(buf, "cd"), buf + 2);
  U_WSTRING_vAscii2Unicode(buf, "AB", 0, FALSE);
  EXPECT_STREQ(buf, "AB");
  U_WSTRING_vAscii2UnicodeCat(buf, "CD", 0);
  EXPECT_STREQ(buf, "ABCD");
  U_WSTRING_vUnicode2Ascii(buf, "xy", 0, FALSE);
  EXPECT_STREQ(buf, "xy");
  U_WSTRING_vReplaceNarrowWithWide(buf);  // narrow mode: nothing
  EXPECT_STREQ(buf, "xy");
  EXPECT_TRUE(U_WSTRING_bIsStringNull(""));
  // Forced widening in narrow mode.
  char wide[16];
  U_WSTRING_vAscii2Unicode(wide, "AB", 0, TRUE);
  EXPECT_EQ(WideIn(wide), W(u"AB"));
  EXPECT_EQ(U_WSTRING_u32w_strlen(wide, TRUE), 4u);
  // A forced source that is already wide is copied as a wide string, not cut at its first
  // zero byte.
  const std::string already = W(u"AB");
  U_WSTRING_vAscii2Unicode(wide, already.data(), 0, TRUE);
  EXPECT_EQ(WideIn(wide), already);
}

TEST_F(WideTest, LengthAndCopies) {
  EXPECT_EQ(U_WSTRING_u32w_strlen(std::string("\0A\0\0", 4).data(), FALSE), 2u);
  EXPECT_EQ(U_WSTRING_u32w_strlen(W(u"").data(), FALSE), 0u);

  char dest[16];
  std::memset(dest, 'z', sizeof dest);
  U_WSTRING_vw_strncpy(dest, W(u"ABC").data(), 4, FALSE);  // cut: no terminator
  EXPECT_EQ(std::string(dest, 6), std::string("\0A\0Bzz", 6));
  std::memset(dest, 'z', sizeof dest);
  U_WSTRING_vw_strncpy(dest, W(u"A").data(), 4, FALSE);
  EXPECT_EQ(std::string(dest, 4), std::string("\0A\0\0", 4));
  U_WSTRING_vw_strncpy(dest, W(u"ABC").data(), 0, FALSE);
  EXPECT_EQ(WideIn(dest), W(u"ABC"));
  U_WSTRING_vw_strncpy(dest, W(u"ABC").data(), 5, FALSE);  // odd limit: 4 bytes and a terminator
  EXPECT_EQ(WideIn(dest), W(u"AB"));

  U_WSTRING_vw_strncpy(dest, W(u"AB").data(), 0, FALSE);
  U_WSTRING_vw_strncat(dest, W(u"CDE").data(), 4, FALSE);  // limit counts the appended part
  EXPECT_EQ(std::string(dest, 8), std::string("\0A\0B\0C\0D", 8));
  U_WSTRING_vw_strncpy(dest, W(u"AB").data(), 0, FALSE);
  U_WSTRING_vw_strncat(dest, W(u"C").data(), 0, FALSE);
  EXPECT_EQ(WideIn(dest), W(u"ABC"));
}

TEST_F(WideTest, CompareAndSearch) {
  EXPECT_EQ(U_WSTRING_s32w_strncmp(W(u"AB").data(), W(u"A").data(), 0), 0x42);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(W(u"AB").data(), W(u"A").data(), 2), 0);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(W(u"").data(), W(u"").data(), 0), 0);
  EXPECT_LT(U_WSTRING_s32w_strncmp(W(u"A\u4E00").data(), W(u"A\u4E01").data(), 0), 0);

  const std::string s = W(u"xA\u4E00A");
  EXPECT_EQ(U_WSTRING_pw_strchr(s.data(), 'A'), s.data() + 2);
  EXPECT_EQ(U_WSTRING_pw_strchr(s.data(), 0x4E00), s.data() + 4);
  EXPECT_EQ(U_WSTRING_pw_strchr(s.data(), 0), s.data() + 8);
  EXPECT_EQ(U_WSTRING_pw_strchr(s.data(), 'q'), nullptr);
  // An odd byte offset never matches: the units are 78 00 41 ..., not 00 41 at offset 1.
  const std::string t = W(u"\u0100\u4100");
  EXPECT_EQ(U_WSTRING_pw_strstr(t.data(), W(u"A").data()), nullptr);
  EXPECT_EQ(U_WSTRING_pw_strstr(s.data(), W(u"\u4E00A").data()), s.data() + 4);
  EXPECT_EQ(U_WSTRING_pw_strstr(s.data(), W(u"").data()), s.data());
  EXPECT_EQ(U_WSTRING_pw_strstr(W(u"A").data(), W(u"AA").data()), nullptr);
}

TEST_F(WideTest, Widening) {
  char dest[32];
  U_WSTRING_vAscii2Unicode(dest, "AB", 0, FALSE);
  EXPECT_EQ(std::string(dest, 6), std::string("\0A\0B\0\0", 6));
  std::memset(dest, 'z', sizeof dest);
  U_WSTRING_vAscii2Unicode(dest, "AB", 4, FALSE);
  EXPECT_EQ(std::string(dest, 6), std::string("\0A\0Bzz", 6));
  U_WSTRING_vAscii2Unicode(dest, "AB", 6, FALSE);
  EXPECT_EQ(std::string(dest, 6), std::string("\0A\0B\0\0", 6));
  // Already wide (ASCII unit, marker unit, katakana): copied whole, limit ignored.
  for (const std::string& src : {W(u"AB"), W(u"\uFDD3x"), W(u"\u30A2\u30A4")}) {
    U_WSTRING_vAscii2Unicode(dest, src.data(), 2, FALSE);
    EXPECT_EQ(WideIn(dest), src);
  }
  U_WSTRING_vAscii2Unicode(dest, "12", 0, FALSE);
  U_WSTRING_vAscii2UnicodeCat(dest, "ab", 0);
  EXPECT_EQ(WideIn(dest), W(u"12ab"));
  U_WSTRING_vAscii2UnicodeCat(dest, W(u"\u30A2").data(), 0);  // katakana: already wide
  EXPECT_EQ(WideIn(dest), W(u"12ab\u30A2"));
  // A unit outside the wide-looking ranges marks 8-bit text: widened up to its zero byte.
  U_WSTRING_vAscii2UnicodeCat(dest, W(u"\u4E00").data(), 0);
  EXPECT_EQ(WideIn(dest), W(u"12ab\u30A2N"));
}

TEST_F(WideTest, Narrowing) {
  char dest[16];
  std::memset(dest, 'z', sizeof dest);
  U_WSTRING_vUnicode2Ascii(dest, W(u"\uFF21\u3000\u4E00A").data(), 0, FALSE);
  EXPECT_EQ(std::string(dest, 5), std::string("A _A\0", 5));
  U_WSTRING_vUnicode2Ascii(dest, W(u"\uFDD0AB").data(), 0, FALSE);
  EXPECT_STREQ(dest, "AB");
  U_WSTRING_vUnicode2Ascii(dest, W(u"A\u00BA\u00FF").data(), 0, FALSE);
  EXPECT_STREQ(dest, "A\xBA_");
  // Budget: u32MaxLen - 1 bytes of the source, characters rounded up.
  U_WSTRING_vUnicode2Ascii(dest, W(u"ABCDEF").data(), 6, FALSE);
  EXPECT_STREQ(dest, "ABC");
  U_WSTRING_vUnicode2Ascii(dest, W(u"ABCDEF").data(), 5, FALSE);
  EXPECT_STREQ(dest, "AB");
  // A source that is not wide-looking is 8-bit text.
  U_WSTRING_vUnicode2Ascii(dest, "Hello", 0, FALSE);
  EXPECT_STREQ(dest, "Hello");
}

TEST_F(WideTest, InPlaceWidening) {
  char buf[200] = "Depth";
  U_WSTRING_vReplaceNarrowWithWide(buf);
  EXPECT_EQ(WideIn(buf), W(u"Depth"));
  U_WSTRING_vReplaceNarrowWithWide(buf);  // already wide: unchanged
  EXPECT_EQ(WideIn(buf), W(u"Depth"));
  U_WSTRING_vReplaceNarrowWithWide(nullptr);
  EXPECT_TRUE(U_WSTRING_bIsStringNull(W(u"").data()));
  EXPECT_FALSE(U_WSTRING_bIsStringNull(W(u"\u0100").data()));
  // Longer than the work area: its first 158 bytes are taken rather than overrunning it.
  char big[400] = {};
  std::memset(big, 'Q', 199);
  U_WSTRING_vReplaceNarrowWithWide(big);
  EXPECT_EQ(U_WSTRING_u32w_strlen(big, FALSE), 2 * 158u);
}

TEST(CharTest, FullWidthEquality) {
  EXPECT_TRUE(U_WSTRING_bIsCharEqual(0xFF10, 0x30));
  EXPECT_TRUE(U_WSTRING_bIsCharEqual(0x0030, 0x30));
  EXPECT_FALSE(U_WSTRING_bIsCharEqual(0x0031, 0x30));
}

TEST_F(WideTest, Placeholders) {
  char out[200];
  const std::string arg50 = W(u"50");
  const char* args[] = {arg50.data()};
  U_WSTRING_vReplaceCrossHatchWithWString(W(u"Shutdown in {#} seconds").data(), out, args, 1, FALSE, TRUE);
  EXPECT_EQ(WideIn(out), W(u"Shutdown in 50 seconds"));

  const std::string version = W(u"2.000");
  const char* vargs[] = {version.data()};
  U_WSTRING_vReplaceCrossHatchWithWString(W(u"#.###.").data(), out, vargs, 1, TRUE, FALSE);
  EXPECT_EQ(WideIn(out), W(u"2.000."));
  // Fixed width at the very end of the template: stops at its end.
  U_WSTRING_vReplaceCrossHatchWithWString(W(u"v#").data(), out, vargs, 1, TRUE, FALSE);
  EXPECT_EQ(WideIn(out), W(u"v2.000"));

  U_WSTRING_vReplaceCrossHatchWithWString(W(u"# and #").data(), out, args, 1, FALSE, FALSE);
  EXPECT_EQ(WideIn(out), W(u"50 and #"));
  // Full-width placeholder and braces.
  U_WSTRING_vReplaceCrossHatchWithWString(W(u"\uFF5B\uFF03\uFF5D\u79D2").data(), out, args, 1, FALSE, TRUE);
  EXPECT_EQ(WideIn(out), W(u"50\u79D2"));
  // Unclosed brace: the output ends there.
  U_WSTRING_vReplaceCrossHatchWithWString(W(u"a{#").data(), out, args, 1, FALSE, TRUE);
  EXPECT_EQ(WideIn(out), W(u"a50"));

  const char* nargs[] = {"7", "ABCDEFGHIJKLMNOPQRST"};
  U_WSTRING_vReplaceCrossHatchWithNString(W(u"# of #!").data(), out, nargs, 2, FALSE, FALSE);
  EXPECT_EQ(WideIn(out), W(u"7 of ABCDEFGHIJKLMNO!"));  // 15 characters at most
}

}  // namespace

#include "tasklayer/h_memory.h"
#include "util/u_utils.h"

namespace {

TEST(StrdupTest, CopiesIntoPartitionMemory) {
  InitTaskLayerAndDatabase();
  char* p = U_UTILS_strdup("Depth \xBA");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "Depth \xBA");
  H_MEMORY_vFree(p);
  EXPECT_EQ(U_UTILS_strdup(nullptr), nullptr);
}

}  // namespace
