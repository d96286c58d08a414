// The unit started with each of the 27 languages in its settings files shows that language's
// texts: the main menu's active tab title and its first row are found on the screen, drawn
// exactly as the text engine draws the catalogue's text in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "lang_messages.h"
#include "system/task_layer_env.h"
#include "util/language.h"
#include "util/u_wstring.h"

namespace {

using namespace std::chrono_literals;

// A text as the engine draws it: the pixels its glyphs cover fully (drawn in the text colour
// whatever lies beneath) and the pixels of its box they leave untouched, relative to the box's
// lower-left corner.
struct Pattern {
  std::vector<std::pair<int, int>> ink, blank;
  int w = 0, h = 0;
};

Pattern Render(const char* pcText, const FONT_DEF* pFont) {
  constexpr COLOR kInk = 0xFFFF, kPaper = 0x0000;
  TestBitmap t(600, 60, kPaper);
  POINT at{4, 20};
  G_STRING_vPut(t.p, kInk, &at, pFont, pcText);
  int x0 = 600, y0 = 60, x1 = -1, y1 = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 600; ++x)
      if (t.at(x, y) != kPaper) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  Pattern p;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (t.at(x, y) == kInk) p.ink.emplace_back(x - x0, y - y0);
      if (t.at(x, y) == kPaper) p.blank.emplace_back(x - x0, y - y0);
    }
  p.w = x1 - x0 + 1;
  p.h = y1 - y0 + 1;
  return p;
}

// Whether the pattern stands on the screen somewhere in rows y0..y1 (upward): its ink all in
// one colour and none of its blank pixels in that colour.
bool Shows(const Shot& s, const Pattern& p, int y0, int y1) {
  for (int y = y0; y + p.h - 1 <= y1; ++y)
    for (int x = 0; x + p.w <= s.w; ++x) {
      const uint16_t c = s.at(x + p.ink[0].first, y + p.ink[0].second);
      bool bMatch = true;
      for (const auto& [dx, dy] : p.ink)
        if (s.at(x + dx, y + dy) != c) {
          bMatch = false;
          break;
        }
      for (size_t i = 0; bMatch && i < p.blank.size(); ++i)
        if (s.at(x + p.blank[i].first, y + p.blank[i].second) == c) bMatch = false;
      if (bMatch) return true;
    }
  return false;
}

class LanguageE2e : public ::testing::TestWithParam<int> {};

TEST_P(LanguageE2e, MainMenuShowsTheLanguagesTexts) {
  const LANGUAGE eLang = static_cast<LANGUAGE>(GetParam());
  // The text engine of this process: the English tab title first, which must not show where
  // the language has a text of its own, then the language's texts.
  InitTaskLayerAndDatabase();
  ASSERT_TRUE(G_TRUETYPE_bInit());
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  G_TRUETYPE_vSelectFontSet(g_eFontSet[LANGUAGE_ENGLISH]);
  const Pattern english = Render(::Setup[LANGUAGE_ENGLISH], myriad_pro_bold_size17_font_def_ptr);
  const bool bOwnText = eLang != LANGUAGE_ENGLISH && eLang != LANGUAGE_ENGLISH_UNICODE &&
                        (eLang >= FIRST_UNICODE_LANGUAGE || std::strcmp(::Setup[eLang], ::Setup[LANGUAGE_ENGLISH]) != 0);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, eLang, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  G_TRUETYPE_vSelectFontSet(g_eFontSet[eLang]);
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  // The active tab's title is drawn bold, the rows' titles regular, both 17 points.
  const Pattern tab = Render(::Setup[eLang], bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr);
  const Pattern row = Render(Units_Depth[eLang], bWide ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr);
  ASSERT_GE(tab.ink.size(), 10u);
  ASSERT_GE(row.ink.size(), 10u);

  UnitProcess unit;
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SDEN, 0);  // demo off
  files.set(FCID_SQCD, 1);  // quick configuration done: no quick set-up menu
  files.set(FCID_SSEN, 0);  // pinging off: the picture stands still, so screenshots settle
  files.set(FCID_SLNG, static_cast<U32>(eLang));
  // The wide languages belong to the Asian language region: elsewhere the unit starts in English.
  files.set(FCID_SLNS, eLang >= FIRST_UNICODE_LANGUAGE ? 1 : 0);
  files.write(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  SettledScreenshot(unit, "0-view.png");
  // MENU opens the view's hot menu, a second MENU the main menu on its Setup tab (each seen
  // in the open menu's item before the next key); the menu is then read until it is drawn.
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() != 0; }, std::chrono::seconds(30)))
      << "MENU opened no menu";
  Key(unit, "MENU");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 3; }, std::chrono::seconds(30)))
      << "the second MENU did not open the main menu";
  Shot main = Screenshot(unit, "2-main.png");
  WaitUntil(
      [&] {
        main = Screenshot(unit, "2-main.png");
        return Shows(main, tab, 440, 479) && Shows(main, row, 385, 438);
      },
      std::chrono::seconds(30));
  // The tab strip takes rows 440..479, the first row 385..438.
  EXPECT_TRUE(Shows(main, tab, 440, 479)) << "tab title of language " << eLang << " not on the screen";
  EXPECT_TRUE(Shows(main, row, 385, 438)) << "first row of language " << eLang << " not on the screen";
  if (bOwnText) {
    EXPECT_FALSE(Shows(main, english, 440, 479)) << "English tab title in language " << eLang;
  }
  unit.signal(SIGTERM);
  unit.waitExit();
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageE2e, ::testing::Range(0, static_cast<int>(NUMBER_OF_LANGUAGES)));

}  // namespace
