// The generated language table: layout of the messages, and the generator's checks of the
// catalogue.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "lang_messages.h"

namespace {

TEST(LangTableTest, EveryMessageHas27Texts) {
  ASSERT_GT(LANG_u32MessageCount, 0u);
  for (U32 m = 0; m < LANG_u32MessageCount; ++m) {
    for (int lang = 0; lang < NUMBER_OF_LANGUAGES; ++lang) {
      const char* pcText = g_appcLanguageMessages[m][lang];
      ASSERT_NE(pcText, nullptr) << m << " " << lang;
      // An 8-bit text can be read as UTF-16 while the language mode catches up with a change
      // of the language (a frame drawn in between): its zero unit must lie inside its storage.
      if (lang < FIRST_UNICODE_LANGUAGE) {
        const size_t n = std::strlen(pcText);
        EXPECT_TRUE(pcText[n + 1] == 0 && pcText[n + 2] == 0) << m << " " << lang;
      }
    }
  }
  // English widened in language 26; the untranslated languages share the English text.
  EXPECT_EQ(std::memcmp(Unit_Feet[LANGUAGE_ENGLISH_UNICODE], "\0f\0t\0\0", 6), 0);
  EXPECT_EQ(Unit_Feet[LANGUAGE_DANISH], Unit_Feet[LANGUAGE_ENGLISH]);
  // Code pages: "º" is 0xBA in both 8-bit sets; Cyrillic in set 2; Greek capitals in set 1.
  EXPECT_STREQ(Unit_Celsius[LANGUAGE_ENGLISH], "\xBA" "C");
  EXPECT_STREQ(Unit_Celsius[LANGUAGE_RUSSIAN], "\xBA" "C");
  EXPECT_STREQ(Unit_Liters[LANGUAGE_RUSSIAN], "\xCB\xE8\xF2\xF0\xFB");
  EXPECT_EQ(g_au16FontSetCharMap[0][static_cast<U8>(Unit_Seconds[LANGUAGE_GREEK][0])], 0x0394);
  EXPECT_EQ(std::memcmp(Unit_Liters[LANGUAGE_JAPANESE], "\x30\xEA\x30\xC3\x30\xC8\x30\xEB\0\0", 10), 0);
}

// Runs the generator on a catalogue text (with extra options); returns its exit status.
int Generate(const std::string& catalogue, const std::string& options = "") {
  const std::string dir = ::testing::TempDir() + "lang_gen_" + std::to_string(::getpid());
  std::string cmd = "mkdir -p '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  {
    std::ofstream f(dir + "/messages.tsv");
    f << catalogue;
  }
  const std::string root = UNIT_SOURCE_DIR;
  cmd = "'" UNIT_PYTHON "' '" + root + "/tools/gen_lang.py' --catalogue '" + dir + "/messages.tsv' --codepage '" + root +
        "/data/lang/codepage.tsv' --out-dir '" + dir + "/out' " + options + " 2>/dev/null";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Header() {
  return "name\ten\tda\tnl\tfi\tfr\tde\tel\thu\tit\tno\tpl\tpt\tes\tsv\tcs\thr\tru\tbg\tet\tlv\tlt\ttr\tja\tko\t"
         "zh-Hans\tzh-Hant\ten-U\n";
}

TEST(LangGeneratorTest, AcceptsAGoodCatalogueAndRejectsFaults) {
  EXPECT_EQ(Generate(Header() + "Hello\tHello\n" + "Bye\tBye\\x03now\t\t\t\t\tTsch\xC3\xBC\xC3\x9F\\x03jetzt\n"), 0);
  const struct {
    const char* what;
    std::string rows;
  } faults[] = {
      {"duplicate name", "A\ta\nA\tb\n"},
      {"bad name", "1abc\tx\n"},
      {"keyword", "int\tx\n"},
      {"bad escape", "A\t\\q\n"},
      {"character outside the code page", "A\t\xE4\xB8\x80\n"},                       // an ideograph in English
      {"Cyrillic in a font set 1 language", "A\ta\t\xD0\x96\n"},                        // Ж in Danish
      {"too many columns", "A\ta" + std::string(30, '\t') + "x\n"},
  };
  for (const auto& fault : faults) {
    EXPECT_EQ(Generate(Header() + fault.rows), 1) << fault.what;
  }
  EXPECT_EQ(Generate("name\ten\nA\ta\n"), 1) << "wrong header";
}

// A row with a text in every language but en-U: "=" keeps the English text on purpose.
std::string FullRow(const std::string& name, const std::string& english, const std::string& danish) {
  std::string row = name + "\t" + english + "\t" + danish;
  for (int lang = 2; lang < NUMBER_OF_LANGUAGES - 1; ++lang) row += "\t=";
  return row + "\n";
}

TEST(LangGeneratorTest, CompleteRequiresEveryLanguageButTheDerivedOne) {
  const std::string full = FullRow("Depth", "Depth %d ft", "Dybde %d fod") + FullRow("Kts", "kts", "=");
  EXPECT_EQ(Generate(Header() + full, "--complete"), 0);
  EXPECT_EQ(Generate(Header() + full + "Gain\tGain\n", "--complete"), 1) << "missing trailing cells";
  std::string empty = FullRow("Gain", "Gain", "Forst\xC3\xA6rkning");
  empty.replace(empty.find("\t=\t"), 3, "\t\t");
  EXPECT_EQ(Generate(Header() + full + empty, "--complete"), 1) << "an empty cell in the middle";
  EXPECT_EQ(Generate(Header() + full + empty), 0) << "without --complete an empty cell falls back to English";
}

TEST(LangGeneratorTest, TranslationsKeepConversionsAndLineSeparators) {
  const struct {
    const char* english;
    const char* translation;
    int status;
  } cases[] = {
      {"%d of %s", "%d af %s", 0},
      {"%3.1f%% full", "%3.1f%% fuld", 0},
      {"%d of %s", "%s af %d", 1},           // order swapped
      {"%d of %s", "%d af", 1},              // one dropped
      {"%d m", "%u m", 1},                   // another conversion
      {"%5.2f", "%.2f", 1},                  // another width
      {"One\\x03Two", "En\\x03To", 0},
      {"One\\x03Two", "En To", 1},         // a line separator dropped
      {"One Two", "En\\x03To", 1},         // one added
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Generate(Header() + "A\t" + c.english + "\t" + c.translation + "\n"), c.status)
        << c.english << " / " << c.translation;
  }
}

}  // namespace
