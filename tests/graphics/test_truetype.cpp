// Text engine: the embedded faces and their character maps, sizes and metrics, the advance
// rule, kerning, placement and blending of glyphs, the ends of a string, and wide text.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lang_messages.h"
#include "text_fixture.h"
#include "util/language.h"

namespace {

U32 Width(const char* s, const FONT_DEF* f) { return G_TRUETYPE_M_u32GetWidth(s, f); }

// Renders one glyph straight through FreeType, as the engine's caches load it.
struct DirectGlyph {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  DirectGlyph(const FONT_DEF& faceRecord, U32 u32Size) {
    FT_Init_FreeType(&lib);
    FT_New_Memory_Face(lib, faceRecord.pu8TTFdata, faceRecord.u32MaxWidth, 0, &face);
    FT_Set_Pixel_Sizes(face, u32Size * 60 / 44, u32Size * 60 / 44);
  }
  ~DirectGlyph() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  FT_GlyphSlot Render(U32 u32CodePoint) {
    FT_Load_Char(face, u32CodePoint, FT_LOAD_RENDER);
    return face->glyph;
  }
};

}  // namespace

TEST(TrueTypeFaces, EightBitFacesCarryBothCodePagesThenUnicode) {
  for (const FONT_DEF* pFace : {&MyriadPro_Bold_CVcoding, &MyriadPro_Regular_CVcoding}) {
    DirectGlyph d(*pFace, 17);
    ASSERT_EQ(d.face->num_charmaps, 3);
    EXPECT_EQ(d.face->charmaps[2]->encoding, FT_ENCODING_UNICODE);
    EXPECT_EQ(d.face->charmap, d.face->charmaps[2]);  // the default map is Unicode
    for (int set = 0; set < 2; ++set) {
      int nMapped = 0;
      for (U32 code = 1; code < 256; ++code) {
        const U16 cp = g_au16FontSetCharMap[set][code];
        FT_Set_Charmap(d.face, d.face->charmaps[set]);
        const FT_UInt gCode = FT_Get_Char_Index(d.face, code);
        FT_Set_Charmap(d.face, d.face->charmaps[2]);
        const FT_UInt gUni = cp >= 0x20 ? FT_Get_Char_Index(d.face, cp) : 0;
        EXPECT_EQ(gCode, gUni) << "set " << set + 1 << " code " << code;
        EXPECT_TRUE(cp < 0x20 || gUni != 0) << "no glyph for U+" << std::hex << cp;
        nMapped += gCode != 0;
      }
      EXPECT_GT(nMapped, 150);
    }
  }
}

TEST(TrueTypeFaces, UnicodeFaceDrawsTheWideLanguages) {
  DirectGlyph d(ARIALUNI, 17);
  ASSERT_NE(d.face, nullptr);
  for (U32 cp : {0x65E5u, 0xAE30u, 0x4E2Du, 0x9EDEu, 0x3042u}) {  // kanji, hangul, hanzi, kana
    EXPECT_NE(FT_Get_Char_Index(d.face, cp), 0u) << std::hex << cp;
  }
}

TEST_F(TextTest, SizeTablesAndMetrics) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  EXPECT_EQ(f, &myriad_pro_fonts[1][17]);
  EXPECT_EQ(myriad_pro_bold_size9_font_def_ptr, &myriad_pro_fonts[0][9]);
  EXPECT_EQ(arialuni_size161_font_def_ptr, &arialuni_fonts[161]);
  EXPECT_EQ(f->u32Height, 17u);
  EXPECT_EQ(f->u32InterCharSpacing, 0u);
  DirectGlyph d(MyriadPro_Regular_CVcoding, 17);  // 23 pixels
  EXPECT_EQ(d.face->size->metrics.y_ppem, 23);
  EXPECT_EQ(f->u32Ascender, static_cast<U32>(d.face->size->metrics.height / 64));
  EXPECT_EQ(f->u32Descender, static_cast<U32>(-(d.face->size->metrics.descender / 64)));
  EXPECT_EQ(f->u32MaxWidth, static_cast<U32>(d.face->size->metrics.max_advance / 64));
  EXPECT_GT(f->u32Ascender, 23u);  // a line height, not the ascender
  EXPECT_GT(arialuni_size17_font_def_ptr->u32Ascender, 0u);
}

TEST_F(TextTest, AdvanceIsBitmapWidthPlusSizeOver64PlusOne) {
  for (U32 size : {17u, 62u, 133u}) {
    const FONT_DEF* f = &myriad_pro_fonts[1][size];
    DirectGlyph d(MyriadPro_Regular_CVcoding, size);
    const U32 w = d.Render('H')->bitmap.width;
    EXPECT_EQ(Width("H", f), w + size / 64 + 1) << size;
    EXPECT_EQ(Width("HH", f), 2 * (w + size / 64 + 1)) << size;
  }
  // Spaces: half the size number each, and they break kerning.
  EXPECT_EQ(Width("   ", myriad_pro_size17_font_def_ptr), 3u * 8);
  EXPECT_EQ(Width("A V", myriad_pro_size62_font_def_ptr),
            Width("A", myriad_pro_size62_font_def_ptr) + 31 + Width("V", myriad_pro_size62_font_def_ptr));
  EXPECT_EQ(Width("", myriad_pro_size17_font_def_ptr), 0u);
  EXPECT_EQ(Width(nullptr, myriad_pro_size17_font_def_ptr), 0u);
}

TEST_F(TextTest, KerningPairsComeCloser) {
  const FONT_DEF* f = myriad_pro_size62_font_def_ptr;
  DirectGlyph d(MyriadPro_Regular_CVcoding, 62);
  FT_Vector k;
  FT_Get_Kerning(d.face, FT_Get_Char_Index(d.face, 'A'), FT_Get_Char_Index(d.face, 'V'),
                 FT_KERNING_UNFITTED, &k);
  ASSERT_LT(k.x, 0);
  EXPECT_EQ(static_cast<S32>(Width("AV", f)),
            static_cast<S32>(Width("A", f) + Width("V", f)) + static_cast<S32>(k.x >> 6));
}

TEST_F(TextTest, GlyphIsPlacedBottomRowFirstAndBlended) {
  const COLOR bg = 0x8410, text = 0xF800;
  TestBitmap t(60, 40, bg);
  POINT anchor{5, 10};
  G_TRUETYPE_M_vPut(t.p, "O", &anchor, text, myriad_pro_size17_font_def_ptr);
  DirectGlyph d(MyriadPro_Regular_CVcoding, 17);
  const FT_GlyphSlot g = d.Render('O');
  const int h = g->bitmap.rows, w = g->bitmap.width, top = g->bitmap_top;
  int nChecked = 0;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const U32 a = g->bitmap.buffer[row * g->bitmap.pitch + col];
      COLOR expect = bg;
      if (a == 255) expect = text;
      else if (a != 0) {
        const U32 r = (a * 31 + (255 - a) * 16) / 255, gr = (255 - a) * 32 / 255,
                  b = (255 - a) * 16 / 255;
        expect = static_cast<COLOR>(r << 11 | gr << 5 | b);
      }
      EXPECT_EQ(t.at(5 + col, 10 + top - 1 - row), expect) << row << "," << col;
      ++nChecked;
    }
  }
  EXPECT_GT(nChecked, 100);
  EXPECT_EQ(t.changed(bg).size(), static_cast<size_t>(std::count_if(
      g->bitmap.buffer, g->bitmap.buffer + h * g->bitmap.pitch, [](U8 a) { return a != 0; })));
  EXPECT_EQ(anchor.x, 5 + static_cast<S32>(Width("O", myriad_pro_size17_font_def_ptr)));
}

TEST_F(TextTest, AnchorAndEndsOfTheString) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  {  // drawing moves the anchor by the measured width
    TestBitmap t(200, 40);
    POINT a{10, 10};
    G_TRUETYPE_M_vPut(t.p, "AB", &a, 0xFFFF, f);
    EXPECT_EQ(a.x, 10 + static_cast<S32>(Width("AB", f)));
    EXPECT_FALSE(t.changed().empty());
  }
  {  // right of the clip: nothing, anchor unchanged
    TestBitmap t(200, 40);
    t.p->s32ClipRight = 100;
    POINT a{101, 10};
    G_TRUETYPE_M_vPut(t.p, "AB", &a, 0xFFFF, f);
    EXPECT_EQ(a.x, 101);
    EXPECT_TRUE(t.changed().empty());
  }
  {  // runs past the last column: cut there, the anchor reaches the full width
    TestBitmap t(30, 40);
    POINT a{10, 10};
    G_TRUETYPE_M_vPut(t.p, "WWWW", &a, 0xFFFF, f);
    EXPECT_EQ(a.x, 10 + static_cast<S32>(Width("WWWW", f)));
    EXPECT_FALSE(t.row(15).empty());
    EXPECT_LE(*t.row(15).rbegin(), 29);
  }
  {  // a glyph whose lowest row falls below 0 ends the string there
    TestBitmap t(200, 40);
    POINT a{10, 2};
    G_TRUETYPE_M_vPut(t.p, "Ag", &a, 0xFFFF, f);
    EXPECT_EQ(a.x, 10 + static_cast<S32>(Width("A", f)));
    for (auto [x, y] : t.changed()) EXPECT_LT(x, a.x);
  }
  {  // a glyph that reaches the top row ends the string
    TestBitmap t(200, 20);
    POINT a{10, 5};
    G_TRUETYPE_M_vPut(t.p, "xH", &a, 0xFFFF, f);  // H is taller than x
    EXPECT_EQ(a.x, 10 + static_cast<S32>(Width("x", f)));
  }
  {  // a string of spaces moves the anchor and draws nothing
    TestBitmap t(200, 40);
    POINT a{10, 10};
    G_TRUETYPE_M_vPut(t.p, "  ", &a, 0xFFFF, f);
    EXPECT_EQ(a.x, 26);
    EXPECT_TRUE(t.changed().empty());
  }
}

TEST_F(TextTest, FontSetSelectsTheCharacterMap) {
  const FONT_DEF* f = myriad_pro_bold_size32_font_def_ptr;
  // a code whose glyph differs in the three maps
  U8 code = 0;
  for (int c = 0x80; c < 0x100 && code == 0; ++c) {
    const U16 cp1 = g_au16FontSetCharMap[0][c], cp2 = g_au16FontSetCharMap[1][c];
    if (cp1 && cp2 && cp1 != cp2 && cp1 != c && cp2 != c) code = static_cast<U8>(c);
  }
  ASSERT_NE(code, 0);
  const char text[2] = {static_cast<char>(code), 0};
  auto widthIn = [&](int set) {
    G_TRUETYPE_vSelectFontSet(set);
    TestBitmap t(80, 60);
    POINT a{2, 15};
    G_TRUETYPE_M_vPut(t.p, text, &a, 0xFFFF, f);
    return t.changed();
  };
  const auto set0 = widthIn(0), set1 = widthIn(1), set2 = widthIn(2);
  EXPECT_NE(set0, set1);
  EXPECT_NE(set0, set2);
  EXPECT_NE(set1, set2);
  EXPECT_EQ(widthIn(3), set0);
  EXPECT_EQ(widthIn(-1), set0);
  // ASCII mode reads the byte as a code point through the Unicode map, like map 2
  G_TRUETYPE_vSelectFontSet(0);
  G_TRUETYPE_vSetASCIIMode(TRUE);
  TestBitmap t(80, 60);
  POINT a{2, 15};
  G_TRUETYPE_M_vPut(t.p, text, &a, 0xFFFF, f);
  G_TRUETYPE_vSetASCIIMode(FALSE);
  EXPECT_EQ(t.changed(), set2);
}

TEST_F(TextTest, WideTextUsesTheUnicodeFace) {
  TextSetLanguage(LANGUAGE_JAPANESE);
  const FONT_DEF* f = arialuni_size17_font_def_ptr;
  const std::string kanji = TextWide(u"日本");
  const std::string spaced = TextWide(u"日\u3000本 ");
  EXPECT_GT(Width(kanji.c_str(), f), 30u);
  EXPECT_EQ(Width(spaced.c_str(), f), Width(kanji.c_str(), f) + 2 * 8);
  TestBitmap t(120, 40);
  POINT a{5, 10};
  G_TRUETYPE_M_vPut(t.p, kanji.c_str(), &a, 0xFFFF, f);
  EXPECT_EQ(a.x, 5 + static_cast<S32>(Width(kanji.c_str(), f)));
  EXPECT_GT(t.changed().size(), 40u);
}

TEST_F(TextTest, SizeBasedCallsChooseTheHandleAndKeepTheAnchor) {
  EXPECT_EQ(G_TRUETYPE_u32GetWidth("Depth", 32, 1), Width("Depth", myriad_pro_size32_font_def_ptr));
  EXPECT_EQ(G_TRUETYPE_u32GetWidth("Depth", 32, 0),
            Width("Depth", myriad_pro_bold_size32_font_def_ptr));
  EXPECT_EQ(G_TRUETYPE_u32GetWidth("Depth", 0, 0), 0u);
  EXPECT_EQ(G_TRUETYPE_u32GetWidth("Depth", 162, 0), 0u);
  TestBitmap t(200, 60);
  POINT a{4, 10};
  G_TRUETYPE_vPut(t.p, "12.5", &a, 0xFFFF, 32, 0);
  EXPECT_EQ(a.x, 4);
  EXPECT_FALSE(t.changed().empty());
  // the anchor moves again for the handle-based call
  G_TRUETYPE_M_vPut(t.p, "1", &a, 0xFFFF, myriad_pro_size17_font_def_ptr);
  EXPECT_GT(a.x, 4);
}

TEST_F(TextTest, LargestSizesDrawWholeGlyphs) {
  // glyphs beyond a small bitmap's byte limits still measure and draw
  const FONT_DEF* f = myriad_pro_bold_size161_font_def_ptr;
  DirectGlyph d(MyriadPro_Bold_CVcoding, 161);
  EXPECT_EQ(Width("W", f), d.Render('W')->bitmap.width + 161 / 64 + 1);
  TestBitmap t(400, 300);
  POINT a{0, 60};
  G_TRUETYPE_M_vPut(t.p, "W", &a, 0xFFFF, f);
  EXPECT_GT(t.changed().size(), 5000u);
}

TEST(TrueTypeDomestic, DomesticModelsHaveNoUnicodeFace) {
  InitTaskLayerAndDatabase();
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 471, P_NORMAL);  // a domestic model
  // The engine starts once per process: another test may have started it for a model with
  // the Unicode face. Start it afresh for this model, and end it again for the tests after.
  G_TRUETYPE_vEndForTests();
  struct EndAfter {
    ~EndAfter() { G_TRUETYPE_vEndForTests(); }
  } endAfter;
  ASSERT_TRUE(G_TRUETYPE_bInit());
  TextSetLanguage(LANGUAGE_ENGLISH);  // an earlier test may have left a wide language
  EXPECT_GT(Width("Depth", myriad_pro_size17_font_def_ptr), 0u);
  EXPECT_EQ(arialuni_size17_font_def_ptr->u32Ascender, 0u);
  TextSetLanguage(LANGUAGE_JAPANESE);
  EXPECT_EQ(Width(TextWide(u"日本").c_str(), arialuni_size17_font_def_ptr), 0u);
}

// Freed blocks full of junk, left for the next allocations of every small size, so any
// structure FreeType does not initialise itself would start with junk.
TEST(TrueTypeCache, GlyphsStayCachedWhenTheHeapHeldJunk) {
  InitTaskLayerAndDatabase();
  std::vector<void*> blocks;
  for (size_t size = 16; size <= 4096; size += 16) {
    for (int i = 0; i < 8; ++i) {
      void* p = std::malloc(size);
      std::memset(p, 0x55, size);
      asm volatile("" : : "r"(p) : "memory");  // the stores must happen before the free
      blocks.push_back(p);
    }
  }
  for (void* p : blocks) std::free(p);
  ASSERT_TRUE(G_TRUETYPE_bInit());
  G_TRUETYPE_vSelectFontSet(0);
  TextSetLanguage(LANGUAGE_ENGLISH);
  TestBitmap t(400, 100);
  auto draw = [&] {
    POINT a{0, 40};
    G_TRUETYPE_M_vPut(t.p, "0123456789 kHz", &a, 0xFFFF, myriad_pro_size17_font_def_ptr);
    a = POINT{0, 80};
    G_TRUETYPE_M_vPut(t.p, "Depth 12.5", &a, 0xFFFF, myriad_pro_size17_font_def_ptr);
  };
  draw();
  const U32 u32After = G_TRUETYPE_u32FreeTypeAllocations();
  EXPECT_GT(u32After, 0u);
  draw();
  draw();
  EXPECT_EQ(G_TRUETYPE_u32FreeTypeAllocations(), u32After) << "glyphs were rendered again";
}

// The engine keeps glyphs, kerning and laid-out strings between drawings. Every drawing from
// warm caches (other strings, colours, sizes, code pages, languages and anchors drawn before
// it) must equal the drawing of the same string by an engine started afresh, also after the
// caches overflowed.
TEST(TrueTypeCache, WarmDrawingEqualsAFreshDrawing) {
  InitTaskLayerAndDatabase();
  struct Case {
    const char* pName;
    U32 u32Language;
    int nFontSet;
    bool bASCII;
    std::string text;
    const FONT_DEF* pFont;
    COLOR color;
    U32 u32Width, u32Height;
    POINT anchor;
  };
  const std::string high = {static_cast<char>(0xC4), static_cast<char>(0xE9),
                            static_cast<char>(0xF6), 'x', 0};
  const std::vector<Case> cases = {
      {"readout", LANGUAGE_ENGLISH, 0, false, "Depth 12.5 ft", myriad_pro_size17_font_def_ptr,
       0xFFFF, 200, 40, {3, 10}},
      {"other colour and face", LANGUAGE_ENGLISH, 0, false, "Depth 12.5 ft",
       myriad_pro_bold_size17_font_def_ptr, 0xF800, 200, 40, {3, 10}},
      {"same text, other colour", LANGUAGE_ENGLISH, 0, false, "Depth 12.5 ft",
       myriad_pro_size17_font_def_ptr, 0x07E0, 200, 40, {3, 10}},
      {"same text, at column 0", LANGUAGE_ENGLISH, 0, false, "Depth 12.5 ft",
       myriad_pro_size17_font_def_ptr, 0xFFFF, 200, 40, {0, 10}},
      {"same text, cut at the last column", LANGUAGE_ENGLISH, 0, false, "Depth 12.5 ft",
       myriad_pro_size17_font_def_ptr, 0xFFFF, 60, 40, {3, 10}},
      {"digits changed", LANGUAGE_ENGLISH, 0, false, "Depth 21.7 ft",
       myriad_pro_size17_font_def_ptr, 0x07E0, 200, 40, {3, 10}},
      {"kerning", LANGUAGE_ENGLISH, 0, false, "AVATAR Wave", myriad_pro_size62_font_def_ptr,
       0x001F, 500, 120, {0, 30}},
      {"big digits", LANGUAGE_ENGLISH, 0, false, "88.8", myriad_pro_bold_size133_font_def_ptr,
       0xFFE0, 560, 240, {2, 40}},
      {"cut at the last column", LANGUAGE_ENGLISH, 0, false, "12.5",
       myriad_pro_bold_size161_font_def_ptr, 0xFFFF, 200, 260, {20, 40}},
      {"ended at the bottom", LANGUAGE_ENGLISH, 0, false, "Ag", myriad_pro_size17_font_def_ptr,
       0xFFFF, 100, 40, {10, 2}},
      {"same text, whole", LANGUAGE_ENGLISH, 0, false, "Ag", myriad_pro_size17_font_def_ptr,
       0xFFFF, 100, 40, {10, 20}},
      {"same text, ended at the top", LANGUAGE_ENGLISH, 0, false, "xH", myriad_pro_size17_font_def_ptr,
       0xFFFF, 100, 20, {10, 5}},
      {"same text, whole", LANGUAGE_ENGLISH, 0, false, "xH", myriad_pro_size17_font_def_ptr,
       0xFFFF, 100, 40, {10, 5}},
      {"code page 1", LANGUAGE_GERMAN, 1, false, high, myriad_pro_bold_size32_font_def_ptr,
       0xFFFF, 200, 60, {2, 15}},
      {"code page 2", LANGUAGE_RUSSIAN, 2, false, high, myriad_pro_bold_size32_font_def_ptr,
       0xFFFF, 200, 60, {2, 15}},
      {"ASCII mode", LANGUAGE_ENGLISH, 1, true, high, myriad_pro_bold_size32_font_def_ptr,
       0xFFFF, 200, 60, {2, 15}},
      {"wide", LANGUAGE_JAPANESE, 0, false, TextWide(u"水深 12.5"), arialuni_size26_font_def_ptr,
       0xF81F, 240, 60, {4, 12}},
  };
  struct Drawn {
    std::vector<COLOR> pixels;
    S32 s32AnchorX;
  };
  auto draw = [](const Case& c) {
    TextSetLanguage(c.u32Language);
    G_TRUETYPE_vSelectFontSet(c.nFontSet);
    G_TRUETYPE_vSetASCIIMode(c.bASCII ? TRUE : FALSE);
    TestBitmap t(c.u32Width, c.u32Height);
    for (PIXEL y = 0; y < t.p->pixels_high; ++y) {  // a background that shows the blending
      for (PIXEL x = 0; x < t.p->pixels_wide; ++x) {
        *G_PIXEL_pAddress(t.p, x, y) = static_cast<COLOR>((x * 0x0841 + y * 0x1003) & 0xFFFF);
      }
    }
    POINT a = c.anchor;
    G_TRUETYPE_M_vPut(t.p, c.text.c_str(), &a, c.color, c.pFont);
    Drawn d{{}, a.x};
    for (PIXEL y = 0; y < t.p->pixels_high; ++y)
      for (PIXEL x = 0; x < t.p->pixels_wide; ++x) d.pixels.push_back(t.at(x, y));
    G_TRUETYPE_vSetASCIIMode(FALSE);
    G_TRUETYPE_vSelectFontSet(0);
    return d;
  };
  auto restart = [] {
    G_TRUETYPE_vEndForTests();
    ASSERT_TRUE(G_TRUETYPE_bInit());
  };
  restart();
  std::vector<Drawn> fresh;
  for (const Case& c : cases) {
    restart();
    fresh.push_back(draw(c));
    EXPECT_NE(fresh.back().s32AnchorX, c.anchor.x) << c.pName << ": draws something";
  }
  auto expectWarmEqualsFresh = [&](const char* pWhen) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const Drawn d = draw(cases[i]);
      EXPECT_EQ(d.s32AnchorX, fresh[i].s32AnchorX) << pWhen << ": " << cases[i].pName;
      EXPECT_TRUE(d.pixels == fresh[i].pixels) << pWhen << ": " << cases[i].pName;
    }
  };
  restart();
  for (const Case& c : cases) (void)draw(c);  // every glyph cached once
  expectWarmEqualsFresh("warm");
  expectWarmEqualsFresh("warm, again");
  // Many big glyphs pass the caches' bound; they start empty and fill again.
  TextSetLanguage(LANGUAGE_ENGLISH);
  TestBitmap big(800, 300);
  for (int n = 60; n <= 161; ++n) {
    POINT a{0, 40};
    G_TRUETYPE_M_vPut(big.p, "0123456789", &a, 0xFFFF, &myriad_pro_fonts[n & 1][n]);
  }
  expectWarmEqualsFresh("after an overflow");
  TextSetLanguage(LANGUAGE_ENGLISH);
}
