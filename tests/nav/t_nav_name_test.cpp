// Names of waypoints, routes and tracks: the type-code table and its steps, the name-entry
// alphabets by language, the case-insensitive comparisons, and the widths and drawing of
// names in 8-bit and wide languages, with the caller's name field never written.
#include "nav/t_nav_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/g_string.h"
#include "graphics/text_fixture.h"
#include "lang_messages.h"

namespace {

U16 Wide(const char16_t c) { return static_cast<U16>(c); }

class NavNameDraw : public TextTest {};

TEST(NavNameTable, CodesIndicesAndSteps) {
  EXPECT_EQ(T_NAV_EDIT_u8GetChineseWyptIndex(0xFDD0), 0);
  EXPECT_EQ(T_NAV_EDIT_u8GetChineseWyptIndex(0xFDED), 29);
  EXPECT_EQ(T_NAV_EDIT_u8GetChineseWyptIndex(0xFDFF), 30);  // the end entry is never matched
  EXPECT_EQ(T_NAV_EDIT_u8GetChineseWyptIndex(0x0041), 30);
  EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(12)->u16Id, 0xFDDC);
  EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(12)->sName, Wypt_Fish);
  EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(30)->sName, nullptr);
  EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(200)->u16Id, 0xFDFF);

  struct Step {
    U16 code, next, prev;
  };
  for (const Step& s : {Step{0xFDD0, 0xFDD1, 0xFDFF}, Step{0xFDD1, 0xFDD2, 0xFDD0}, Step{0xFDED, 0xFDFF, 0xFDEC},
                        Step{0xFDFF, 0xFDD0, 0xFDED}, Step{0x0041, 0xFDD0, 0xFDED}}) {
    EXPECT_EQ(T_NAV_EDIT_u16NextChineseWaypoint(s.code), s.next) << std::hex << s.code;
    EXPECT_EQ(T_NAV_EDIT_u16PrevChineseWaypoint(s.code), s.prev) << std::hex << s.code;
  }
  // The cycle has 31 values.
  U16 c = 0xFDFF;
  for (int i = 0; i < 31; ++i) c = T_NAV_EDIT_u16NextChineseWaypoint(c);
  EXPECT_EQ(c, 0xFDFF);
}

TEST(NavNameTable, CaseInsensitiveComparisons) {
  EXPECT_EQ(T_NAV_EDIT_s32StrcmpIgnoreCase("abc", "ABD"), -1);
  EXPECT_EQ(T_NAV_EDIT_s32StrcmpIgnoreCase("Abc", "aBC"), 0);
  EXPECT_EQ(T_NAV_EDIT_s32StrcmpIgnoreCase("abcd", "ABC"), 1);
  EXPECT_EQ(T_NAV_EDIT_s32StrcmpIgnoreCase("", ""), 0);
  EXPECT_EQ(T_NAV_EDIT_s32StrcmpIgnoreCase("\xE9", "a"), 1);  // bytes compare unsigned
  EXPECT_EQ(T_NAV_EDIT_s32StrcmpIgnoreCase("[", "a"), -1);    // only A..Z fold
  EXPECT_EQ(T_NAV_EDIT_s32StrncmpIgnoreCase("ab", "ac", 1), 0);
  EXPECT_EQ(T_NAV_EDIT_s32StrncmpIgnoreCase("ab", "ac", 0), 0);
  EXPECT_EQ(T_NAV_EDIT_s32StrncmpIgnoreCase("ab", "ac", 2), -1);
  EXPECT_EQ(T_NAV_EDIT_s32StrncmpIgnoreCase("ab", "AB", 10), 0);
}

TEST_F(NavNameDraw, AlphabetStepsPerLanguage) {
  struct Case {
    LANGUAGE current;
    U32 lang;
    bool wide;
    char16_t c, next, prev;
  };
  const Case cases[] = {
      // English, narrow and wide Latin.
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, u'Z', u'a', u'Y'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, u'z', u'0', u'y'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, u'9', u' ', u'8'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, u'+', u'A', u'/'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, u'A', u'B', u'+'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, u' ', u'-', u'9'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, u'*', u'A', u'+'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH, false, 0, u'A', u'+'},
      {LANGUAGE_ENGLISH, LANGUAGE_ENGLISH_UNICODE, true, u'z', u'0', u'y'},
      // While the current language is English the wide steps use the wide Latin alphabet.
      {LANGUAGE_ENGLISH, LANGUAGE_JAPANESE, true, u'+', u'A', u'/'},
      {LANGUAGE_ENGLISH, LANGUAGE_JAPANESE, true, u'\u30A2', u'A', u'+'},
      // Japanese katakana.
      {LANGUAGE_JAPANESE, LANGUAGE_JAPANESE, true, u'\u30F3', u'\u30AC', u'\u30F2'},
      {LANGUAGE_JAPANESE, LANGUAGE_JAPANESE, true, u'\u30E7', u'0', u'\u30E5'},
      {LANGUAGE_JAPANESE, LANGUAGE_JAPANESE, true, u'\u30A2', u'\u30A4', u'+'},
      {LANGUAGE_JAPANESE, LANGUAGE_JAPANESE, true, u'+', u'\u30A2', u'/'},
      {LANGUAGE_JAPANESE, LANGUAGE_JAPANESE, true, u'\uFF21', u'\u30A2', u'+'},  // full-width A
      // Korean and Chinese share the wide Latin alphabet.
      {LANGUAGE_KOREAN, LANGUAGE_KOREAN, true, u'Z', u'a', u'Y'},
      {LANGUAGE_KOREAN, LANGUAGE_CHINESE_TRADITIONAL, true, u'\u30A2', u'A', u'+'},
      // An 8-bit language of its own: German umlauts follow Z and z.
      {LANGUAGE_GERMAN, LANGUAGE_GERMAN, false, u'Z', 0xC4, u'Y'},
      {LANGUAGE_GERMAN, LANGUAGE_GERMAN, false, 0xDF, u'0', 0xFC},
  };
  for (const Case& k : cases) {
    TextSetLanguage(k.current);
    SCOPED_TRACE(::testing::Message() << "language " << k.lang << " char U+" << std::hex << U32(k.c));
    if (k.wide) {
      EXPECT_EQ(T_NAV_u16NextWCharInAlphabet(k.lang, Wide(k.c)), Wide(k.next));
      EXPECT_EQ(T_NAV_u16PrevWCharInAlphabet(k.lang, Wide(k.c)), Wide(k.prev));
    } else {
      EXPECT_EQ(static_cast<U8>(T_NAV_cNextCharInAlphabet(k.lang, static_cast<char>(k.c))), k.next);
      EXPECT_EQ(static_cast<U8>(T_NAV_cPrevCharInAlphabet(k.lang, static_cast<char>(k.c))), k.prev);
    }
  }
}

TEST_F(NavNameDraw, AlphabetsHaveNoRepeatsAndShareTexts) {
  for (U32 lang = 0; lang < static_cast<U32>(FIRST_UNICODE_LANGUAGE); ++lang) {
    const std::string a = Alphabet[lang];
    EXPECT_GE(a.size(), 62u) << lang;
    EXPECT_LE(a.size(), 95u) << lang;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a.find(a[i]), i) << "language " << lang << " repeats a letter";
    // Walking the whole alphabet forward returns to the start.
    char c = a[0];
    for (size_t i = 0; i < a.size(); ++i) c = T_NAV_cNextCharInAlphabet(lang, c);
    EXPECT_EQ(c, a[0]) << lang;
  }
  EXPECT_STREQ(Alphabet[LANGUAGE_DANISH], Alphabet[LANGUAGE_NORWEGIAN]);
  EXPECT_STREQ(Alphabet[LANGUAGE_FINNISH], Alphabet[LANGUAGE_SWEDISH]);
  // The Japanese alphabet holds 94 units.
  TextSetLanguage(LANGUAGE_JAPANESE);
  U16 c = 0x30A2;
  int n = 0;
  do {
    c = T_NAV_u16NextWCharInAlphabet(LANGUAGE_JAPANESE, c);
    ++n;
  } while (c != 0x30A2 && n < 200);
  EXPECT_EQ(n, 94);
}

TEST_F(NavNameDraw, WaypointNameWidthsWithTypeWords) {
  const FONT_DEF* f = arialuni_size14_font_def_ptr;
  TextSetLanguage(LANGUAGE_KOREAN);
  const std::string fish12 = TextWide(u"\uFDDC12");
  const std::string rest = TextWide(u"12");
  const U32 wordWidth = G_STRING_u32GetWidth(f, Wypt_Fish[LANGUAGE_KOREAN]);
  ASSERT_GT(wordWidth, 0u);
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthChineseWypt(f, 0xFDDC), wordWidth);
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthWaypointName(f, fish12.c_str()), wordWidth + G_STRING_u32GetWidth(f, rest.c_str()));
  TextSetLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  const std::string none = TextWide(u"\uFDFFAB");
  const std::string ab = TextWide(u"AB");
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthWaypointName(f, none.c_str()), G_STRING_u32GetWidth(f, ab.c_str()) + 2);
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthChineseWypt(f, 0xFDFF), 2u);
  // Outside Korean and Chinese the whole name is measured.
  TextSetLanguage(LANGUAGE_ENGLISH);
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthWaypointName(myriad_pro_bold_size14_font_def_ptr, "WPT 12"),
            G_STRING_u32GetWidth(myriad_pro_bold_size14_font_def_ptr, "WPT 12"));
}

TEST_F(NavNameDraw, TypeWordDrawnOrAnchorMovedByTwo) {
  const FONT_DEF* f = arialuni_size17_font_def_ptr;
  TextSetLanguage(LANGUAGE_KOREAN);
  TestBitmap a(200, 40), b(200, 40);
  POINT p{5, 10}, q{5, 10};
  T_NAV_EDIT_vPutChineseWypt(a.p, 0xFFFF, &p, f, 0xFDDC);
  G_STRING_vPut(b.p, 0xFFFF, &q, f, Wypt_Fish[LANGUAGE_KOREAN]);
  EXPECT_EQ(p.x, q.x);
  EXPECT_EQ(a.changed(), b.changed());
  POINT r{5, 10};
  TestBitmap c(200, 40);
  T_NAV_EDIT_vPutChineseWypt(c.p, 0xFFFF, &r, f, 0xFDFF);
  EXPECT_EQ(r.x, 7);
  EXPECT_TRUE(c.changed().empty());
}

// A 12-byte name field between two other fields, as in a record of the store.
struct Record {
  char before[4];
  char sName[12];
  char after[16];
};

TEST_F(NavNameDraw, DrawingNeverWritesTheCallersField) {
  const FONT_DEF* f = arialuni_size14_font_def_ptr;
  TextSetLanguage(LANGUAGE_KOREAN);
  Record rec;
  std::memset(&rec, 0x5A, sizeof rec);
  std::memcpy(rec.sName, "ABCDEFGHIJK", 12);  // a narrow name filling its field
  const Record copy = rec;
  TestBitmap t(400, 40), expected(400, 40);
  POINT p{5, 10};
  T_NAV_EDIT_vRenderWyptRteTrkName(t.p, 0xFFFF, &p, f, rec.sName);
  EXPECT_EQ(std::memcmp(&rec, &copy, sizeof rec), 0);
  // Drawn widened, as the text primitive draws the wide name.
  const std::string wide = TextWide(u"ABCDEFGHIJK");
  POINT q{5, 13};
  G_STRING_vPut(expected.p, 0xFFFF, &q, f, wide.c_str());
  EXPECT_EQ(t.changed(), expected.changed());
  EXPECT_EQ(p.x, q.x);
  EXPECT_EQ(p.y, 13);
}

TEST_F(NavNameDraw, NarrowNamesDrawWholeOrNotAtAll) {
  const FONT_DEF* f = myriad_pro_bold_size14_font_def_ptr;
  TestBitmap t(200, 40);
  const char* track = "ABCDEFGHIJKLMNOPQRST";  // 20 characters, no room for them all
  const U32 w = G_STRING_u32GetWidth(f, track);
  ASSERT_GT(w, 60u);
  POINT p{static_cast<S32>(200 - w / 2), 10};
  T_NAV_EDIT_vRenderWyptRteTrkName(t.p, 0xFFFF, &p, f, track);
  EXPECT_TRUE(t.changed().empty());
  EXPECT_EQ(p.y, 13);
  EXPECT_EQ(p.x, static_cast<S32>(200 - w / 2));  // not drawn: x unchanged
  // The same name with room draws exactly what the text primitive draws.
  TestBitmap a(400, 40), b(400, 40);
  POINT pa{4, 10}, pb{4, 13};
  T_NAV_EDIT_vRenderWyptRteTrkName(a.p, 0xFFFF, &pa, f, track);
  G_STRING_vPut(b.p, 0xFFFF, &pb, f, track);
  EXPECT_FALSE(a.changed().empty());
  EXPECT_EQ(a.changed(), b.changed());
  // An anchor outside the clip box draws nothing.
  for (POINT out : {POINT{-1, 10}, POINT{401, 10}, POINT{4, -5}, POINT{4, 40}}) {
    TestBitmap c(400, 40);
    T_NAV_EDIT_vRenderWyptRteTrkName(c.p, 0xFFFF, &out, f, "A");
    EXPECT_TRUE(c.changed().empty()) << out.x << "," << out.y;
  }
  // A name stored in a wide language is narrowed, its type code dropped.
  const std::string stored = TextWide(u"\uFDD5AB");
  TestBitmap d(200, 40), e(200, 40);
  POINT pd{4, 10}, pe{4, 13};
  T_NAV_EDIT_vRenderWyptRteTrkName(d.p, 0xFFFF, &pd, f, stored.c_str());
  G_STRING_vPut(e.p, 0xFFFF, &pe, f, "AB");
  EXPECT_EQ(d.changed(), e.changed());
}

TEST_F(NavNameDraw, JapaneseSkipsATypeCodeAndWideFitUsesTheWordOnly) {
  const FONT_DEF* f = arialuni_size14_font_def_ptr;
  TextSetLanguage(LANGUAGE_JAPANESE);
  const std::string name = TextWide(u"\uFDD5A");
  const std::string a = TextWide(u"A");
  TestBitmap t(100, 40), expected(100, 40);
  POINT p{4, 10}, q{4, 13};
  T_NAV_EDIT_vRenderWyptRteTrkName(t.p, 0xFFFF, &p, f, name.c_str());
  G_STRING_vPut(expected.p, 0xFFFF, &q, f, a.c_str());
  EXPECT_FALSE(t.changed().empty());
  EXPECT_EQ(t.changed(), expected.changed());
  // Near the right edge: the fit test uses 2 pixels (no word for "A"), so a long name is
  // drawn and cut by the bitmap.
  const std::string longName = TextWide(u"ABCDEFGHI");
  TestBitmap c(100, 40);
  POINT r{90, 10};
  T_NAV_EDIT_vRenderWyptRteTrkName(c.p, 0xFFFF, &r, f, longName.c_str());
  EXPECT_FALSE(c.changed().empty());
  POINT s{99, 10};
  TestBitmap d(100, 40);
  T_NAV_EDIT_vRenderWyptRteTrkName(d.p, 0xFFFF, &s, f, longName.c_str());
  EXPECT_TRUE(d.changed().empty());  // 99 + 2 passes the clip right
}

}  // namespace
