// The face generator's build check: a character of the language table without a glyph in
// the face that draws it fails the build and is named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GeneratorRun {
  int status;
  std::string output;
};

GeneratorRun Generate(const fs::path& dir, const fs::path& catalogue, const fs::path& codepage) {
  const std::string cmd = std::string(UNIT_FONTTOOLS_PYTHON) + " " UNIT_SOURCE_DIR "/tools/gen_fonts.py " +
                          UNIT_FONT_FILES + " --codepage " + codepage.string() + " --catalogue " +
                          catalogue.string() + " --out-dir " + (dir / "out").string() + " 2>&1";
  GeneratorRun r{0, ""};
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) r.output += buf;
  r.status = p ? pclose(p) : -1;
  return r;
}

fs::path Copy(const fs::path& from, const fs::path& to, const std::string& extra) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  std::ofstream(to, std::ios::app) << extra;
  return to;
}

}  // namespace

TEST(FontBuild, MissingGlyphsFailTheBuild) {
  const fs::path dir = fs::temp_directory_path() / ("font-build-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path data = fs::path(UNIT_SOURCE_DIR) / "data" / "lang";
  const fs::path goodCatalogue = Copy(data / "messages.tsv", dir / "good.tsv", "");
  const fs::path goodCodepage = Copy(data / "codepage.tsv", dir / "good-cp.tsv", "");

  const GeneratorRun ok = Generate(dir, goodCatalogue, goodCodepage);
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_TRUE(fs::exists(dir / "out" / "g_font_data.cpp"));

  // a Japanese text with a Tibetan letter the Unicode face lacks
  std::string row = "Font_Test\tTest";
  for (int i = 0; i < 21; ++i) row += "\t";
  row += "\t\xE0\xBD\x80\n";
  const GeneratorRun wide = Generate(dir, Copy(data / "messages.tsv", dir / "bad.tsv", row), goodCodepage);
  EXPECT_NE(wide.status, 0);
  EXPECT_NE(wide.output.find("U+0F40"), std::string::npos) << wide.output;

  // a code-page character the 8-bit faces lack (a look-alike of code 41)
  const GeneratorRun narrow = Generate(dir, goodCatalogue,
                              Copy(data / "codepage.tsv", dir / "bad-cp.tsv", "U+0F40\t41\t-\tTIBETAN KA\n"));
  EXPECT_NE(narrow.status, 0);
  EXPECT_NE(narrow.output.find("U+0F40"), std::string::npos) << narrow.output;
  fs::remove_all(dir);
}
