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

namespace {

// The outlined string as it is defined: four passes in the outline colour from the anchor
// moved by (-1,-1), (+1,+1), (-1,+1) and (+1,-1), then the text at the anchor.
void PutFivePasses(BITMAP* p, COLOR text, POINT* pAnchor, const FONT_DEF* f, const char* s, COLOR outline) {
  for (POINT o : {POINT{-1, -1}, POINT{+1, +1}, POINT{-1, +1}, POINT{+1, -1}}) {
    POINT pt{pAnchor->x + o.x, pAnchor->y + o.y};
    G_STRING_vPut(p, outline, &pt, f, s);
  }
  G_STRING_vPut(p, text, pAnchor, f, s);
}

void FillNoise(BITMAP* p, unsigned seed) {
  for (PIXEL y = 0; y < p->pixels_high; ++y)
    for (PIXEL x = 0; x < p->pixels_wide; ++x) {
      seed = seed * 1103515245u + 12345u;
      *G_PIXEL_pAddress(p, x, y) = static_cast<COLOR>(seed >> 12);
    }
}

// Draws the string both ways on equal backgrounds (twice, so the kept form is used too) and
// reports the first pixel or anchor that differs.
void ExpectOutlineAsFivePasses(const FONT_DEF* f, const char* s, COLOR text, COLOR outline, POINT anchor,
                               unsigned seed, S32 clipLeft, S32 clipRight, const std::string& what) {
  TestBitmap got(180, 120), want(180, 120);
  for (BITMAP* p : {got.p, want.p}) {
    if (seed == 0) {
      G_BMP_vSet(p, outline);
    } else {
      FillNoise(p, seed);
    }
    p->s32ClipLeft = clipLeft;
    p->s32ClipRight = clipRight;
  }
  for (int round = 0; round < 2; ++round) {
    POINT a = anchor, b = anchor;
    G_STRING_vPutWithOutline(got.p, text, &a, f, s, outline);
    PutFivePasses(want.p, text, &b, f, s, outline);
    ASSERT_EQ(a.x, b.x) << what;
    ASSERT_EQ(a.y, b.y) << what;
    for (PIXEL y = 0; y < 120; ++y)
      for (PIXEL x = 0; x < 180; ++x)
        ASSERT_EQ(got.at(x, y), want.at(x, y)) << what << " round " << round << " at " << x << "," << y;
  }
}

}  // namespace

// A kept string drawn again at one place over backgrounds that change between draws (and
// back), as a readout over a scrolling picture is.
TEST_F(TextTest, OutlinedTextOverChangingBackgroundsEqualsItsFivePasses) {
  const FONT_DEF* f = myriad_pro_bold_size44_font_def_ptr;
  for (POINT a : {POINT{20, 40}, POINT{1, 40}})
    for (unsigned seed : {7u, 9u, 7u, 0u, 9u}) {
      ExpectOutlineAsFivePasses(f, "12.5", 0xFFFF, 0x0000, a, seed, 0, 179,
                                "seed " + std::to_string(seed) + " at " + std::to_string(a.x));
      if (HasFatalFailure()) return;
    }
}

TEST_F(TextTest, OutlinedTextEqualsItsFivePassesEverywhere) {
  struct Text {
    const FONT_DEF* f;
    const char* s;
  };
  const Text texts[] = {
      {myriad_pro_bold_size62_font_def_ptr, "13"}, {myriad_pro_bold_size32_font_def_ptr, ".5"},
      {myriad_pro_bold_size21_font_def_ptr, "kts"}, {myriad_pro_bold_size44_font_def_ptr, "12:47"},
      {myriad_pro_size14_font_def_ptr, "AVAT Ty. W"}, {myriad_pro_bold_size17_font_def_ptr, " "},
      {myriad_pro_bold_size17_font_def_ptr, ""},
  };
  struct Colours {
    COLOR text, outline;
  };
  const Colours colours[] = {{0xFFFF, 0x0000}, {0x001F, 0xF800}, {0x7BEF, 0x7BEF}, {0x0000, 0xFFFF}};
  struct Place {
    POINT a;
    S32 clipLeft, clipRight;
  };
  // Inside; at and near the left edge and the clip columns; past the right edge; glyphs
  // leaving the bitmap at the bottom and the top.
  const Place places[] = {
      {{20, 40}, 0, 179},  {{1, 40}, 0, 179},   {{2, 40}, 0, 179},   {{0, 40}, 0, 179},
      {{-6, 40}, -50, 179}, {{20, 40}, 20, 179}, {{20, 40}, 21, 179}, {{20, 40}, 0, 21}, {{20, 40}, 0, 20},
      {{150, 40}, 0, 179}, {{178, 40}, 0, 179}, {{179, 40}, 0, 179}, {{20, 1}, 0, 179},
      {{20, 14}, 0, 179},  {{20, 70}, 0, 179},  {{20, 100}, 0, 179}, {{20, 119}, 0, 179},
  };
  for (const Text& t : texts) {
    // Also each text just fitting, and cut in one outline pass only, at the bottom and the top.
    G_TRUETYPE_MASK m;
    ASSERT_TRUE(G_TRUETYPE_bGetMask(t.s, t.f, &m));
    std::vector<Place> edges(std::begin(places), std::end(places));
    for (S32 y : {-m.s32GlyphLow, 1 - m.s32GlyphLow, 118 - m.s32GlyphTop, 119 - m.s32GlyphTop})
      edges.push_back(Place{{20, y}, 0, 179});
    for (const Colours& c : colours)
      for (const Place& pl : edges)
        for (unsigned seed : {0u, 7u}) {
          ExpectOutlineAsFivePasses(t.f, t.s, c.text, c.outline, pl.a, seed, pl.clipLeft, pl.clipRight,
                                    std::string("'") + t.s + "' at " + std::to_string(pl.a.x) + "," +
                                        std::to_string(pl.a.y) + " clip " + std::to_string(pl.clipLeft) + ".." +
                                        std::to_string(pl.clipRight));
          if (HasFatalFailure()) return;
        }
  }
}

TEST_F(TextTest, OutlinedWideNamesEqualTheirFivePasses) {
  TextSetLanguage(LANGUAGE_JAPANESE);
  const FONT_DEF* f = arialuni_size21_font_def_ptr;
  const std::string names[] = {TextWide(u"\xFDD0" u"12"), TextWide(u"\xFDD5"), TextWide(u"\x6C34\x6DF1 9.5"),
                               TextWide(u"\xFDFF" u"A")};
  for (const std::string& name : names)
    for (POINT a : {POINT{10, 40}, POINT{1, 40}, POINT{120, 40}, POINT{10, 3}})
      for (unsigned seed : {0u, 11u}) {
        ExpectOutlineAsFivePasses(f, name.c_str(), 0xFFE0, 0x0010, a, seed, 0, 179,
                                  "wide at " + std::to_string(a.x) + "," + std::to_string(a.y));
        if (HasFatalFailure()) return;
      }
  // A new mapping of the same bytes is not drawn from the wide form kept above.
  TextSetLanguage(LANGUAGE_ENGLISH);
  for (const std::string& name : names) {
    ExpectOutlineAsFivePasses(myriad_pro_bold_size21_font_def_ptr, name.c_str(), 0xFFE0, 0x0010, POINT{10, 40}, 5, 0,
                              179, "8-bit");
    if (HasFatalFailure()) return;
  }
}
