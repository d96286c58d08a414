// Strings and font metrics: height formulas by language mode, one-character calls, outlined
// text, and the expansion of the waypoint-type marker in wide names.
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "text_fixture.h"

#include <cstdlib>
#include <filesystem>

TEST_F(TextTest, HeightsFollowTheLanguageMode) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  EXPECT_EQ(G_FONTS_u32GetHeight(f), 23u);
  EXPECT_EQ(G_FONTS_u32GetCoreHeight(f), 23u);
  EXPECT_EQ(G_STRING_u32GetHeight(f), 23u);
  EXPECT_EQ(G_FONTS_u32GetAscenderHeight(f), f->u32Ascender - 23u);
  EXPECT_EQ(G_FONTS_u32GetDescenderHeight(f), f->u32Descender);
  EXPECT_EQ(G_FONTS_u32GetMaxWidth(f), f->u32MaxWidth);
  EXPECT_EQ(G_FONTS_u32GetInterCharSpacing(f), 0u);
  TextSetLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  EXPECT_EQ(G_FONTS_u32GetHeight(arialuni_size17_font_def_ptr), 26u);
  EXPECT_EQ(G_FONTS_u32GetCoreHeight(arialuni_size17_font_def_ptr), 23u);
  for (auto fn : {G_FONTS_u32GetHeight, G_FONTS_u32GetCoreHeight, G_FONTS_u32GetAscenderHeight,
                  G_FONTS_u32GetDescenderHeight, G_FONTS_u32GetMaxWidth,
                  G_FONTS_u32GetInterCharSpacing}) {
    EXPECT_EQ(fn(nullptr), 0u);
  }
}

TEST_F(TextTest, OneCharacterInBothModes) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  EXPECT_EQ(G_FONTS_u32GetWidth(f, 'A'), G_TRUETYPE_M_u32GetWidth("A", f));
  EXPECT_EQ(G_FONTS_u32GetWidth(nullptr, 'A'), 0u);
  TestBitmap t(60, 40);
  POINT a{3, 10};
  G_FONTS_vPut(t.p, 0xFFFF, &a, f, 'A');
  EXPECT_EQ(a.x, 3 + static_cast<S32>(G_FONTS_u32GetWidth(f, 'A')));
  TextSetLanguage(LANGUAGE_JAPANESE);
  const std::string wideA = TextWide(u"A");
  EXPECT_EQ(G_FONTS_u32GetWidth(arialuni_size17_font_def_ptr, 'A'),
            G_TRUETYPE_M_u32GetWidth(wideA.c_str(), arialuni_size17_font_def_ptr));
}

TEST_F(TextTest, NullFontForOneCharacterResetsTheUnit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  const auto dir = std::filesystem::temp_directory_path() /
                   ("text-fatal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  setenv("TESSIL_CWD", dir.c_str(), 1);
  TestBitmap t(60, 40);
  POINT a{3, 10};
  EXPECT_EXIT(G_FONTS_vPut(t.p, 0xFFFF, &a, nullptr, 'A'), ::testing::ExitedWithCode(10), "");
  EXPECT_EXIT(G_FONTS_vPut(t.p, 0xFFFF, nullptr, myriad_pro_size17_font_def_ptr, 'A'),
              ::testing::ExitedWithCode(10), "");
  std::filesystem::remove_all(dir);
}

TEST_F(TextTest, OutlineDrawsAroundAndMovesTheAnchorOnce) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  TestBitmap plain(100, 40), outlined(100, 40);
  POINT a1{10, 10}, a2{10, 10};
  G_STRING_vPut(plain.p, 0xFFFF, &a1, f, "Hi");
  G_STRING_vPutWithOutline(outlined.p, 0xFFFF, &a2, f, "Hi", 0x001F);
  EXPECT_EQ(a1.x, a2.x);
  EXPECT_EQ(a2.x, 10 + static_cast<S32>(G_STRING_u32GetWidth(f, "Hi")));
  // text pixels are the text colour; outline pixels reach one column and row beyond
  for (auto [x, y] : plain.changed()) {
    if (plain.at(x, y) == 0xFFFF) {
      EXPECT_EQ(outlined.at(x, y), 0xFFFF);
    }
  }
  const auto p = plain.changed(), o = outlined.changed();
  EXPECT_EQ(o.begin()->first, p.begin()->first - 1);
  EXPECT_GT(o.size(), p.size());
  G_STRING_vPut(plain.p, 0xFFFF, &a1, f, nullptr);  // null string: nothing
  EXPECT_EQ(G_STRING_u32GetWidth(f, nullptr), 0u);
}

TEST_F(TextTest, WaypointMarkerExpandsToTheTypeName) {
  TextSetLanguage(LANGUAGE_KOREAN);
  const FONT_DEF* f = arialuni_size17_font_def_ptr;
  auto width = [&](const std::string& s) { return G_STRING_u32GetWidth(f, s.c_str()); };
  auto raw = [&](const char* s) { return G_TRUETYPE_M_u32GetWidth(s, f); };
  const std::string airport12 = TextWide(u"\xFDD0" u"12");
  const std::string twelve = TextWide(u"12");
  const U32 wName = raw(Wypt_Airport[LANGUAGE_KOREAN]);
  ASSERT_GT(wName, 0u);
  EXPECT_EQ(width(airport12), wName + raw(twelve.c_str()));
  EXPECT_EQ(width(TextWide(u"\xFDFF" u"A")), raw(TextWide(u"A").c_str()));
  EXPECT_EQ(width(TextWide(u"\xFDD5")), raw(Wypt_Buoy[LANGUAGE_KOREAN]));
  EXPECT_EQ(width(TextWide(u"")), 0u);

  // drawn: the type name and then the digits right after it
  TestBitmap expanded(200, 40), parts(200, 40);
  POINT a{4, 10}, b{4, 10};
  G_STRING_vPut(expanded.p, 0xFFFF, &a, f, airport12.c_str());
  G_TRUETYPE_M_vPut(parts.p, Wypt_Airport[LANGUAGE_KOREAN], &b, 0xFFFF, f);
  G_TRUETYPE_M_vPut(parts.p, twelve.c_str(), &b, 0xFFFF, f);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(expanded.changed(), parts.changed());
}

TEST_F(TextTest, EightBitNamesKeepALeadingMarkerByte) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  const char name[] = {static_cast<char>(0xFD), 'A', 0};
  EXPECT_EQ(G_STRING_u32GetWidth(f, name), G_TRUETYPE_M_u32GetWidth(name, f));
  EXPECT_EQ(std::string(Wypt_Airport[LANGUAGE_ENGLISH]), "/Wypt_Airport");
}
