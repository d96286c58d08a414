// Text engine drawing against a reference: the glyph walk drawn pixel by pixel straight from
// FreeType with nothing kept, for strings of several faces, sizes, colours, code pages and
// wide text over varied backgrounds, anchored inside the bitmap, across its left and right
// edges and near its bottom and top rows; drawn the first time, after being measured, and
// kept. The run blend against the per-pixel blend, and what the string cache keeps.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

// Each channel (a * text + (255 - a) * background) / 255; coverage 0 leaves the pixel.
COLOR Blend(COLOR background, COLOR text, U32 a) {
  if (a == 0) return background;
  auto channel = [&](int shift, U32 mask) {
    return ((a * ((text >> shift) & mask) + (255 - a) * ((background >> shift) & mask)) / 255) << shift;
  };
  return static_cast<COLOR>(channel(11, 0x1F) | channel(5, 0x3F) | channel(0, 0x1F));
}

// The engine's rules with glyphs rendered by FreeType itself: a glyph's bitmap is placed at
// the pen with its lowest row at the anchor's row + top - rows, the pen then moves by the
// bitmap's width + size / 64 + 1; a space moves it by size / 2 and breaks kerning; kerning
// is FreeType's unfitted kerning in whole pixels, rounded down. The first glyph whose rows
// leave the bitmap ends the string; columns outside the bitmap are cut.
class ReferenceText {
 public:
  // nCharmap: the face's character map that 8-bit text goes through; wide text goes through
  // the Unicode map.
  ReferenceText(const FONT_DEF& face, U32 u32Size, int nCharmap, bool bWide) : m_u32Size(u32Size), m_bWide(bWide) {
    FT_Init_FreeType(&m_lib);
    FT_New_Memory_Face(m_lib, face.pu8TTFdata, face.u32MaxWidth, 0, &m_face);
    if (bWide) {
      FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
    } else {
      FT_Set_Charmap(m_face, m_face->charmaps[nCharmap]);
    }
    FT_Set_Pixel_Sizes(m_face, u32Size * 60 / 44, u32Size * 60 / 44);
  }
  ~ReferenceText() {
    FT_Done_Face(m_face);
    FT_Done_FreeType(m_lib);
  }
  ReferenceText(const ReferenceText&) = delete;
  ReferenceText& operator=(const ReferenceText&) = delete;

  S32 Width(const std::string& text) {
    return Walk(text, [](const FT_Bitmap&, S32, S32) { return true; });
  }

  // As G_TRUETYPE_M_vPut.
  void Put(BITMAP* p, const std::string& text, POINT* pAnchor, COLOR colour) {
    if (pAnchor->x < p->s32ClipLeft || pAnchor->x > p->s32ClipRight || pAnchor->x >= p->pixels_wide) return;
    if (pAnchor->x <= 0 && pAnchor->x + std::max<S32>(Width(text), 0) == 0) return;
    const S32 x0 = pAnchor->x, y = pAnchor->y;
    pAnchor->x = x0 + Walk(text, [&](const FT_Bitmap& bm, S32 x, S32 top) {
      const S32 y0 = y + top - static_cast<S32>(bm.rows);
      if (y0 < 0 || y0 + static_cast<S32>(bm.rows) >= p->pixels_high) return false;
      for (U32 row = 0; row < bm.rows; ++row) {
        for (U32 col = 0; col < bm.width; ++col) {
          const S32 X = x0 + x + static_cast<S32>(col);
          if (X < 0 || X >= p->pixels_wide) continue;
          COLOR* pPixel = G_PIXEL_pAddress(p, X, y + top - 1 - static_cast<S32>(row));
          *pPixel = Blend(*pPixel, colour, bm.buffer[row * bm.pitch + col]);
        }
      }
      return true;
    });
  }

 private:
  template <typename Visit>
  S32 Walk(const std::string& text, Visit visit) {
    S32 x = 0;
    FT_UInt previous = 0;
    const size_t step = m_bWide ? 2 : 1;
    for (size_t i = 0; i + step <= text.size(); i += step) {
      const U32 c = m_bWide ? (U32{static_cast<U8>(text[i])} << 8 | static_cast<U8>(text[i + 1]))
                            : static_cast<U8>(text[i]);
      if (c == 0) break;
      if (c == 0x20 || (m_bWide && c == 0x3000)) {
        x += static_cast<S32>(m_u32Size / 2);
        previous = 0;
        continue;
      }
      const FT_UInt g = FT_Get_Char_Index(m_face, c);
      if (g != 0) {
        FT_Vector k{0, 0};
        if (previous != 0 && FT_Get_Kerning(m_face, previous, g, FT_KERNING_UNFITTED, &k) == 0) {
          x += static_cast<S32>(k.x >> 6);
        }
        FT_Load_Glyph(m_face, g, FT_LOAD_RENDER);
        if (!visit(m_face->glyph->bitmap, x, m_face->glyph->bitmap_top)) return x;
        x += static_cast<S32>(m_face->glyph->bitmap.width + m_u32Size / 64 + 1);
      }
      previous = g;
    }
    return x;
  }

  FT_Library m_lib = nullptr;
  FT_Face m_face = nullptr;
  U32 m_u32Size;
  bool m_bWide;
};

struct DrawCase {
  std::string name;
  const FONT_DEF* pFace;  // the face record the reference renders from
  const FONT_DEF* pFont;  // the engine's size handle
  U32 u32Size;
  std::string text;
  U32 u32Language;
  int nFontSet;
  COLOR colour;
  S32 s32Wide, s32High;
  S32 s32ClipLeft;
  POINT anchor;  // x == kEndsAtZero: the anchor at minus the string's width
};

constexpr S32 kEndsAtZero = -100000;

// Backgrounds that show the blend: a gradient, noise, and one plain colour.
void FillBackground(BITMAP* p, int nKind) {
  U32 u32Noise = 12345;
  for (PIXEL y = 0; y < p->pixels_high; ++y) {
    for (PIXEL x = 0; x < p->pixels_wide; ++x) {
      u32Noise = u32Noise * 1103515245u + 12345u;
      const COLOR c = nKind == 0   ? static_cast<COLOR>((x * 0x0841 + y * 0x1003) & 0xFFFF)
                      : nKind == 1 ? static_cast<COLOR>(u32Noise >> 16)
                                   : 0x39E7;
      *G_PIXEL_pAddress(p, x, y) = c;
    }
  }
}

struct Drawn {
  std::vector<COLOR> pixels;
  S32 s32AnchorX;
  bool operator==(const Drawn&) const = default;
};

Drawn Picture(const TestBitmap& t, S32 s32AnchorX) {
  Drawn d{{}, s32AnchorX};
  for (PIXEL y = 0; y < t.p->pixels_high; ++y)
    for (PIXEL x = 0; x < t.p->pixels_wide; ++x) d.pixels.push_back(t.at(x, y));
  return d;
}

// The first (x, y) where two pictures differ, for the failure message.
std::string FirstDifference(const Drawn& a, const Drawn& b, S32 s32Wide) {
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    char ac[96];
    std::snprintf(ac, sizeof ac, "pixel (%d, %d): %04X, reference %04X", static_cast<int>(i % s32Wide),
                  static_cast<int>(i / s32Wide), a.pixels[i], b.pixels[i]);
    return ac;
  }
  return a.s32AnchorX == b.s32AnchorX ? "" : "anchor " + std::to_string(a.s32AnchorX) + ", reference " +
                                                 std::to_string(b.s32AnchorX);
}

std::vector<DrawCase> DrawCases() {
  const FONT_DEF& bold = MyriadPro_Bold_CVcoding;
  const FONT_DEF& regular = MyriadPro_Regular_CVcoding;
  const std::string high = {static_cast<char>(0xC4), static_cast<char>(0xE9), static_cast<char>(0xF6), 'x', 'W'};
  std::vector<DrawCase> cases = {
      {"readout", &regular, myriad_pro_size14_font_def_ptr, 14, "Depth 12.5 ft", LANGUAGE_ENGLISH, 0, 0xFFFF,
       200, 40, 0, {3, 10}},
      {"waypoint name", &bold, myriad_pro_bold_size14_font_def_ptr, 14, "WP0123 Dock", LANGUAGE_ENGLISH, 0, 0xF800,
       160, 30, 0, {40, 12}},
      {"at column 0", &bold, myriad_pro_bold_size17_font_def_ptr, 17, "Water Temp", LANGUAGE_ENGLISH, 0, 0x07E0,
       200, 40, 0, {0, 10}},
      {"across the left edge", &regular, myriad_pro_size17_font_def_ptr, 17, "Water Temp", LANGUAGE_ENGLISH, 0,
       0x001F, 200, 40, -100, {-23, 10}},
      {"ending exactly at column 0", &regular, myriad_pro_size17_font_def_ptr, 17, "Water Temp", LANGUAGE_ENGLISH,
       0, 0xFFFF, 200, 40, -200, {kEndsAtZero, 10}},
      {"across the right edge", &bold, myriad_pro_bold_size32_font_def_ptr, 32, "88.8 kts", LANGUAGE_ENGLISH, 0,
       0x1234, 120, 60, 0, {70, 15}},
      {"ended by a descender below row 0", &regular, myriad_pro_size17_font_def_ptr, 17, "Ag jump",
       LANGUAGE_ENGLISH, 0, 0xFFFF, 100, 40, 0, {10, 2}},
      {"ended by a capital at the top row", &regular, myriad_pro_size17_font_def_ptr, 17, "xxH", LANGUAGE_ENGLISH,
       0, 0x8410, 100, 20, 0, {10, 5}},
      {"kerning", &regular, myriad_pro_size62_font_def_ptr, 62, "AVATAR Wave", LANGUAGE_ENGLISH, 0, 0x001F, 500,
       120, 0, {0, 30}},
      {"glyphs that cover one pixel", &regular, myriad_pro_size62_font_def_ptr, 62, "off ffff", LANGUAGE_ENGLISH,
       0, 0xF81F, 360, 120, 0, {5, 30}},
      {"big digits", &bold, myriad_pro_bold_size133_font_def_ptr, 133, "12.5", LANGUAGE_ENGLISH, 0, 0xFFE0, 560,
       240, 0, {2, 40}},
      {"largest size, across both edges", &bold, myriad_pro_bold_size161_font_def_ptr, 161, "W8", LANGUAGE_ENGLISH,
       0, 0x0000, 300, 300, -200, {-30, 40}},
      {"code page 1", &bold, myriad_pro_bold_size32_font_def_ptr, 32, high, LANGUAGE_GERMAN, 1, 0xFFFF, 200, 60, 0,
       {2, 15}},
      {"code page 2", &regular, myriad_pro_size32_font_def_ptr, 32, high, LANGUAGE_RUSSIAN, 2, 0x07FF, 200, 60, 0,
       {2, 15}},
      {"wide text", &ARIALUNI, arialuni_size26_font_def_ptr, 26, TextWide(u"水深 12.5\u3000日本"), LANGUAGE_JAPANESE,
       0, 0xF81F, 240, 60, 0, {4, 12}},
  };
  // The right edge in every place of a run of eight pixels and beyond.
  for (S32 x = 150; x < 170; ++x) {
    cases.push_back({"right edge at " + std::to_string(x), &regular, myriad_pro_size14_font_def_ptr, 14,
                     "Wm0123456789", LANGUAGE_ENGLISH, 0, 0xFFFF, 170, 30, 0, {x - 100, 10}});
  }
  // Every row from below the bottom to past the top.
  for (S32 y = -2; y < 26; ++y) {
    cases.push_back({"row " + std::to_string(y), &bold, myriad_pro_bold_size14_font_def_ptr, 14, "gH(y)",
                     LANGUAGE_ENGLISH, 0, 0xFFFF, 60, 24, 0, {4, y}});
  }
  return cases;
}

enum class History { kFirst, kMeasuredFirst, kKept };

// The text engine started afresh for each drawing, so each history starts from nothing kept.
class TextDrawTest : public TextTest {
 protected:
  static void Restart() {
    G_TRUETYPE_vEndForTests();
    ASSERT_TRUE(G_TRUETYPE_bInit());
  }
  void TearDown() override {
    G_TRUETYPE_vSelectFontSet(0);
    TextTest::TearDown();
  }
};

}  // namespace

TEST_F(TextDrawTest, DrawingEqualsThePixelByPixelGlyphWalk) {
  const std::vector<DrawCase> cases = DrawCases();
  int nCase = 0;
  for (const DrawCase& c : cases) {
    TextSetLanguage(c.u32Language);
    G_TRUETYPE_vSelectFontSet(c.nFontSet);
    const bool bWide = c.u32Language == LANGUAGE_JAPANESE;
    ReferenceText reference(*c.pFace, c.u32Size, c.nFontSet, bWide);
    POINT anchor = c.anchor;
    if (anchor.x == kEndsAtZero) anchor.x = -reference.Width(c.text);
    const int nBackground = nCase++ % 3;
    TestBitmap ref(c.s32Wide, c.s32High);
    ref.p->s32ClipLeft = c.s32ClipLeft;
    FillBackground(ref.p, nBackground);
    const Drawn before = Picture(ref, anchor.x);
    POINT a = anchor;
    reference.Put(ref.p, c.text, &a, c.colour);
    const Drawn expected = Picture(ref, a.x);

    for (History h : {History::kFirst, History::kMeasuredFirst, History::kKept}) {
      Restart();
      const char* pWhen = h == History::kFirst ? "first drawing" : h == History::kKept ? "kept" : "measured first";
      if (h == History::kMeasuredFirst) {
        EXPECT_EQ(static_cast<S32>(G_TRUETYPE_M_u32GetWidth(c.text.c_str(), c.pFont)), reference.Width(c.text))
            << c.name;
      }
      if (h == History::kKept) {  // drawn whole once, in the middle of a screen
        TestBitmap screen(800, 480);
        POINT at{10, 240};
        G_TRUETYPE_M_vPut(screen.p, c.text.c_str(), &at, c.colour, c.pFont);
        ASSERT_TRUE(G_TRUETYPE_bIsKept(c.text.c_str(), c.pFont)) << c.name;
      }
      for (int nTimes = 0; nTimes < 2; ++nTimes) {  // the second time drawn as kept
        TestBitmap t(c.s32Wide, c.s32High);
        t.p->s32ClipLeft = c.s32ClipLeft;
        FillBackground(t.p, nBackground);
        POINT at = anchor;
        G_TRUETYPE_M_vPut(t.p, c.text.c_str(), &at, c.colour, c.pFont);
        const Drawn drawn = Picture(t, at.x);
        EXPECT_TRUE(drawn == expected) << c.name << ", " << pWhen << ", drawing " << nTimes + 1 << ": "
                                       << FirstDifference(drawn, expected, c.s32Wide);
      }
    }
    // The cases draw something, except the one meant to draw nothing and the rows past the
    // bitmap's ends.
    if (c.anchor.x != kEndsAtZero && c.name.rfind("row ", 0) != 0) {
      EXPECT_NE(before.pixels, expected.pixels) << c.name << ": the reference draws nothing";
    }
  }
}

// Backgrounds 0..65535 under every coverage, in runs of 1 to 37 pixels (runs shorter than
// eight, whole runs of eight, and the pixels after them), with coverage that changes from
// pixel to pixel and coverage that stays 0 or 255 over whole runs of eight.
TEST(TrueTypeBlend, RunBlendEqualsThePixelBlend) {
  std::vector<COLOR> pixels(0x10000);
  std::vector<U8> coverage(0x10000);
  for (COLOR colour : {COLOR{0x0000}, COLOR{0xFFFF}, COLOR{0xA5F3}, COLOR{0x0821}}) {
    for (int s = 0; s < 256 + 16; ++s) {
      for (U32 i = 0; i < 0x10000; ++i) {
        pixels[i] = static_cast<COLOR>(i);
        coverage[i] = static_cast<U8>(s < 256 ? i * 7 + s : ((i >> 4) & 1 ? 255 : 0) ^ (s & 1 ? 0xFF : 0));
      }
      for (U32 i = 0, n = 1; i < 0x10000; i += n, n = n % 37 + 1) {
        const S32 s32Length = static_cast<S32>(std::min<U32>(n, 0x10000 - i));
        G_TRUETYPE_vBlendRun(pixels.data() + i, coverage.data() + i, s32Length, colour);
      }
      size_t nWrong = 0;
      for (U32 i = 0; i < 0x10000; ++i) {
        if (pixels[i] != Blend(static_cast<COLOR>(i), colour, coverage[i]) && nWrong++ < 3) {
          ADD_FAILURE() << std::hex << "colour " << colour << ", background " << i << ", coverage "
                        << U32{coverage[i]} << ": " << pixels[i] << ", expected "
                        << Blend(static_cast<COLOR>(i), colour, coverage[i]);
        }
      }
      ASSERT_EQ(nWrong, 0u) << "pattern " << s;
    }
  }
}

// The string cache holds at most its bound. A working set larger than the cache keeps the
// same part of itself from one round to the next; once it is no longer drawn, strings drawn
// since then take its place within a few sweeps.
TEST_F(TextDrawTest, StringCacheKeepsAFixedPartOfALargerWorkingSetAndMakesRoom) {
  Restart();
  const FONT_DEF* f = myriad_pro_bold_size14_font_def_ptr;
  TestBitmap t(200, 40);
  auto name = [](const char* pFormat, int i) {
    char ac[24];
    std::snprintf(ac, sizeof ac, pFormat, i);
    return std::string(ac);
  };
  auto draw = [&](const char* pFormat, int n) {
    for (int i = 0; i < n; ++i) {
      POINT a{10, 20};
      G_TRUETYPE_M_vPut(t.p, name(pFormat, i).c_str(), &a, 0xFFFF, f);
    }
  };
  auto kept = [&](const char* pFormat, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) {
      if (G_TRUETYPE_bIsKept(name(pFormat, i).c_str(), f)) v.push_back(i);
    }
    return v;
  };
  constexpr int kNames = 1200;
  draw("WP%04d", kNames);
  EXPECT_LE(G_TRUETYPE_u32KeptBytes(), 512u << 10);
  const std::vector<int> first = kept("WP%04d", kNames);
  ASSERT_GT(first.size(), 100u);
  ASSERT_LT(first.size(), static_cast<size_t>(kNames)) << "the names fit the cache: the test needs more";
  for (int round = 0; round < 5; ++round) {
    draw("WP%04d", kNames);
    EXPECT_EQ(kept("WP%04d", kNames), first) << "round " << round;
    EXPECT_LE(G_TRUETYPE_u32KeptBytes(), 512u << 10);
  }
  // Readouts that replace the names.
  constexpr int kReadouts = 30;
  int nRounds = 0;
  while (kept("Depth %d.5 ft", kReadouts).size() < static_cast<size_t>(kReadouts) && nRounds < 1000) {
    draw("Depth %d.5 ft", kReadouts);
    ++nRounds;
  }
  EXPECT_LT(nRounds, 300) << "the readouts are still not kept";
  EXPECT_TRUE(kept("WP%04d", kNames).empty());
  EXPECT_LE(G_TRUETYPE_u32KeptBytes(), 512u << 10);
}
