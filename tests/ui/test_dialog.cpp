// Dialog toolkit: word wrap in the three ways, box sizes and placement of the dialog kinds,
// message blocks, and reference pictures of a dialog in English, French and Japanese.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/text_fixture.h"
#include "lang_messages.h"
#include "reference_picture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "ui/u_dialog.h"

namespace {

// Fill colour that marks untouched pixels. Bounds() sees only pixels that differ from it, so
// anything drawn in exactly this colour would not count.
constexpr COLOR BACKGROUND = 0x1234;

// Edges are inclusive, hence the + 1 in the sizes. The y axis points up: bottom is the smallest y
// and top the largest.
struct Box {
  int left, bottom, right, top;
  int width() const { return right - left + 1; }
  int height() const { return top - bottom + 1; }
};

Box Bounds(const TestBitmap& t) {
  // The start values are inverted so that the first changed pixel replaces all four. If nothing
  // was drawn, the width comes out as -100000 and any size check fails.
  Box b{100000, 100000, -1, -1};
  for (auto [x, y] : t.changed(BACKGROUND)) {
    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
    b.bottom = std::min(b.bottom, y), b.top = std::max(b.top, y);
  }
  return b;
}

// The line points into the caller's text and is not terminated, so the length must come from the
// line. That length is in bytes, which equals characters only for 8-bit text.
std::string LineText(const LINEOFTEXT& l) { return std::string(l.pcStartOfText, l.u8NumberOfCharsInLine); }

// A text of as many words as make exactly nLines at the width.
std::string TextOfLines(int nLines, U16 u16Width, const FONT_DEF* f) {
  // Adds words until one more would start line nLines + 1, so the result is the longest such text.
  // nLines must stay below the cap of 20 lines: the extracted count never exceeds the cap, so the
  // loop would not end.
  std::string s = "Depth";
  LINEOFTEXT lines[U_DIALOG_MAX_LINES];
  while (U_DIALOG_u16ExtractTextIntoLines((s + " depth").c_str(), lines, f, u16Width, FALSE) <= nLines) {
    s += " depth";
  }
  // Catches a width so small that even the first word takes more than nLines lines, in which case
  // the loop adds nothing.
  EXPECT_EQ(U_DIALOG_u16ExtractTextIntoLines(s.c_str(), lines, f, u16Width, FALSE), nLines);
  return s;
}

class DialogTest : public TextTest {};

}  // namespace

TEST_F(DialogTest, EightBitWrapByWordsWithTheLineEscape) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  LINEOFTEXT lines[U_DIALOG_MAX_LINES];
  // The doubled backslash puts a backslash and the letter n into the text, two ordinary characters
  // and not a newline.
  ASSERT_EQ(U_DIALOG_u16ExtractTextIntoLines("Hello \\n World", lines, f, 300, FALSE), 2);
  // the escape's word carries the blank before it; the blank after it starts the next line
  EXPECT_EQ(LineText(lines[0]), "Hello ");
  EXPECT_EQ(LineText(lines[1]), " World");
  U32 u32Sum = 0;
  for (char c : std::string("Hello ")) u32Sum += G_FONTS_u32GetWidth(f, static_cast<U8>(c));
  // The stored width is the sum of the character widths less one pixel.
  EXPECT_EQ(lines[0].u16WidthOfLine, u32Sum - 1);
  EXPECT_FALSE(lines[1].bIndent);
  // inside a word the escape is drawn as it stands
  ASSERT_EQ(U_DIALOG_u16ExtractTextIntoLines("Hel\\nlo World", lines, f, 300, FALSE), 1);
  EXPECT_EQ(LineText(lines[0]), "Hel\\nlo World");
  // words move to the next line, which starts at the word itself; indent marks the rest
  const U16 w = static_cast<U16>(G_STRING_u32GetWidth(f, "alpha beta"));
  // The limit is the measured width of the first two words, so a line that fills it exactly must
  // still be accepted.
  ASSERT_EQ(U_DIALOG_u16ExtractTextIntoLines("alpha beta gamma", lines, f, w, TRUE), 2);
  EXPECT_EQ(LineText(lines[0]), "alpha beta");
  EXPECT_EQ(LineText(lines[1]), "gamma");
  EXPECT_FALSE(lines[0].bIndent);
  // Only lines after the first are marked, and only if the caller asked for indenting; the call
  // above with FALSE left its second line unmarked.
  EXPECT_TRUE(lines[1].bIndent);
  // an over-long word is cut one character short of the width
  ASSERT_GE(U_DIALOG_u16ExtractTextIntoLines("abcdefghijklmnopqrstuvwxyz", lines, f, 60, FALSE), 2);
  EXPECT_LT(G_STRING_u32GetWidth(f, LineText(lines[0]).c_str()), 60u);
  EXPECT_EQ(lines[0].u16WidthOfLine, 59);
  // empty text: no lines, array untouched; never more than 20 lines
  lines[0].u8NumberOfCharsInLine = 77;
  // The 77 written before the call is a marker: it survives only if empty text leaves the array
  // alone.
  EXPECT_EQ(U_DIALOG_u16ExtractTextIntoLines("", lines, f, 100, FALSE), 0);
  EXPECT_EQ(lines[0].u8NumberOfCharsInLine, 77);
  EXPECT_EQ(U_DIALOG_u16ExtractTextIntoLines(std::string(60, 'W').c_str(), lines, f, 20, FALSE), 20);
}

TEST_F(DialogTest, EnglishUnicodeWrapsByWordsOnTheWideText) {
  // The language decides how the text is read and wrapped, so it must be set before any measuring.
  TextSetLanguage(LANGUAGE_ENGLISH_UNICODE);
  const FONT_DEF* f = arialuni_size17_font_def_ptr;
  const std::string text = TextWide(u"Hello \\n World");
  LINEOFTEXT lines[U_DIALOG_MAX_LINES];
  ASSERT_EQ(U_DIALOG_u16ExtractTextIntoLines(text.c_str(), lines, f, 300, FALSE), 2);
  EXPECT_EQ(lines[0].pcStartOfText, text.c_str());
  EXPECT_EQ(lines[0].u8NumberOfCharsInLine, 12);  // "Hello ", 2 bytes a character
  // The first line takes characters 0 to 5 and the escape is characters 6 and 7, so the second
  // line starts at character 8, byte 16. The escape belongs to neither line.
  EXPECT_EQ(lines[1].pcStartOfText, text.c_str() + 2 * 8);
  EXPECT_EQ(lines[1].u8NumberOfCharsInLine, 12);  // " World"
  U32 u32Sum = 0;
  for (char c : std::string("Hello ")) u32Sum += G_FONTS_u32GetWidth(f, static_cast<U8>(c));
  // On wide text the stored width is two pixels less than the sum, against one for 8-bit text.
  EXPECT_EQ(lines[0].u16WidthOfLine, u32Sum - 2);
}

TEST_F(DialogTest, ChineseWrapsCharacterByCharacter) {
  TextSetLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  const FONT_DEF* f = arialuni_size17_font_def_ptr;
  const std::string one = TextWide(u"水");
  const U32 w = G_TRUETYPE_M_u32GetWidth(one.c_str(), f);
  const std::string text = TextWide(u"水水 水水水");
  LINEOFTEXT lines[U_DIALOG_MAX_LINES];
  // room for two characters a line, blanks are characters too
  ASSERT_EQ(U_DIALOG_u16ExtractTextIntoLines(text.c_str(), lines, f, static_cast<U16>(2 * w), FALSE), 3);
  EXPECT_EQ(lines[0].u8NumberOfCharsInLine, 4);
  EXPECT_EQ(lines[0].u16WidthOfLine, 2 * w - 2);
  // a character wider than the width still takes a line of its own
  EXPECT_EQ(U_DIALOG_u16ExtractTextIntoLines(text.c_str(), lines, f, 3, FALSE), 6);
}

TEST_F(DialogTest, ConfirmBoxSizes) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  // Draws on a fresh bitmap each time, so the bounds belong to this one box. The choice argument
  // sets both button flags.
  auto draw = [&](const char* title, const std::string& s, BOOLEAN choice) {
    TestBitmap t(800, 480, BACKGROUND);
    U_DIALOG_vDrawDialogWithConfirm(t.p, title, s.c_str(), f, "No", "Yes", JUSTIFICATION_CENTER,
                                    JUSTIFICATION_CENTER, choice, choice, FALSE, 0);
    return Bounds(t);
  };
  Box b = draw("Confirm:", "Delete the route?", TRUE);
  EXPECT_EQ(b.width(), 420);
  // The 39 pixels come on top of the text part, as in the three-line case below. The per-line sum
  // used there would give only 34 + 40 + 16 = 90 for one line, but 96 is expected.
  EXPECT_EQ(b.height(), 96 + 39);
  EXPECT_EQ(b.left, (800 - 420) / 2);
  b = draw("Confirm:", TextOfLines(3, 326, f), TRUE);
  EXPECT_EQ(b.height(), 34 * 3 + 40 + 16 + 39);
  // The box switches from 420 to 670 pixels between 11 and 12 lines, counted at a text width of
  // 326. If the narrow box's text width changes, this 326 must follow, or the texts no longer sit
  // on the two sides of the switch.
  EXPECT_EQ(draw("Confirm:", TextOfLines(12, 326, f), TRUE).width(), 670);
  EXPECT_EQ(draw("Confirm:", TextOfLines(11, 326, f), TRUE).width(), 420);
  // untitled one-liner: its width + 94, the text 47 pixels inside
  const std::string s = "Shallow water";
  const U32 S = G_STRING_u32GetWidth(f, s.c_str());
  TestBitmap t(800, 480, BACKGROUND);
  U_DIALOG_vDrawDialog(t.p, s.c_str(), f, nullptr, nullptr, JUSTIFICATION_LEFT, JUSTIFICATION_CENTER);
  b = Bounds(t);
  EXPECT_EQ(b.width(), static_cast<int>(S) + 94);
  EXPECT_EQ(b.height(), 128);
  int textLeft = 100000;
  for (auto [x, y] : t.changed(BACKGROUND)) {
    // White is taken as the text colour, so the leftmost white pixel is the start of the text. Two
    // pixels of slack allow for the blank space at the left of a letter.
    if (t.at(x, y) == 0xFFFF) textLeft = std::min(textLeft, x);
  }
  EXPECT_GE(textLeft, b.left + 47);
  EXPECT_LE(textLeft, b.left + 49);
}

TEST_F(DialogTest, BoxesCentreRightOfTheDataBoxColumn) {
  H_DATABASE_bUpdateValueU32(FCID_CVEW, 10, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SDBO, 2, P_NORMAL);  // readout column on
  // SIS1 holds the identifier of another item, here SDBO, and not a plain number, so the readout
  // setting is named through it.
  H_DATABASE_bUpdateEverythingU32(FCID_SIS1, FCID_SDBO, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  TestBitmap t(800, 480, BACKGROUND);
  U_DIALOG_vDrawDialogWithConfirm(t.p, "Confirm:", "Delete?", f, "No", "Yes", JUSTIFICATION_CENTER,
                                  JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
  // The column takes 160 of the 800 pixels and the box is centred in the other 640: 160 + 110 =
  // 270.
  EXPECT_EQ(Bounds(t).left, 160 + (640 - 420) / 2);
  TestBitmap wide(800, 480, BACKGROUND);
  U_DIALOG_vDrawDialogWithConfirm(wide.p, "Confirm:", TextOfLines(12, 326, f).c_str(), f, "No", "Yes",
                                  JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
  // At 670 pixels the box is wider than the 640 beside the column, so it is centred on the whole
  // screen instead and starts at 65.
  EXPECT_EQ(Bounds(wide).left, (800 - 670) / 2);
}

TEST_F(DialogTest, LocalBoxesStayInsideTheirLimits) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  TestBitmap right(800, 480, BACKGROUND), left(800, 480, BACKGROUND);
  // The limits 600 and 800 are only 200 pixels apart while the box is 320 wide. Centred between
  // them it would reach past the right edge of the screen, so it has to be shifted left.
  U_DIALOG_vDrawLocalDialogWithConfirm(right.p, "Confirm:", "Delete?", f, "No", "Yes",
                                       JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE,
                                       FALSE, 0, 600, 800, nullptr, nullptr, nullptr);
  EXPECT_EQ(Bounds(right).width(), 320);
  EXPECT_LE(Bounds(right).right, 764);
  U_DIALOG_vDrawLocalDialogWithConfirm(left.p, "Confirm:", "Delete?", f, "No", "Yes",
                                       JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE,
                                       FALSE, 0, 0, 200, nullptr, nullptr, nullptr);
  // The mirrored case: centred between 0 and 200 the box would start at -60, so it is held at 35.
  EXPECT_EQ(Bounds(left).left, 35);
}

TEST_F(DialogTest, BannersSpanTheViewArea) {
  TestBitmap alarm(800, 480, BACKGROUND), note(800, 480, BACKGROUND);
  U_DIALOG_vDrawDialogAlarm(alarm.p, "Shallow water alarm");
  Box b = Bounds(alarm);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 799);
  // Rows count upwards from 0, so 479 is the top row of the screen.
  EXPECT_EQ(b.top, 479);  // no cursor: the banner reaches the top row
  U_DIALOG_vDrawDialogGenericNotification(note.p, "Choose settings and EXIT to continue");
  b = Bounds(note);
  EXPECT_EQ(b.bottom, 0);
  EXPECT_EQ(b.top, 34);

  // With a menu open the banner moves to the foot, clear of the menu's rows.
  H_DATABASE_bUpdateEverythingS32(FCID_CMNU, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  TestBitmap overMenu(800, 480, BACKGROUND);
  U_DIALOG_vDrawDialogAlarm(overMenu.p, "Waypoint WP001 Created");
  b = Bounds(overMenu);
  EXPECT_EQ(b.bottom, 0);
  EXPECT_LT(b.top, 40);
  // Removes the item so that the open menu does not outlast this check.
  H_DATABASE_vDeleteEntry(FCID_CMNU);
}

TEST_F(DialogTest, MessageBlocks) {
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  TestBitmap t(800, 480, BACKGROUND);
  const POINT anchor{100, 300};
  const U32 h = U_DIALOG_u32DrawMessageBlock(t.p, "one two three", f, 4, JUSTIFICATION_CENTER,
                                             JUSTIFICATION_TOP, &anchor, 300, 0x0010, 0xFFFF);
  // One line of 23 pixels plus the 4 pixels of extra spacing passed in, plus 2, gives 29.
  EXPECT_EQ(h, (23u + 4) * 1 + 2);
  const Box b = Bounds(t);
  // With JUSTIFICATION_TOP the anchor is the block's top left corner and the block extends
  // downwards from it.
  EXPECT_EQ(b.top, 300);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.width(), 300);
  EXPECT_EQ(U_DIALOG_u32GetMaxWordLength("a bb ccc", f), G_STRING_u32GetWidth(f, "ccc"));
  EXPECT_EQ(U_DIALOG_u32GetMaxWordLength("", f), 0u);
}

TEST_F(DialogTest, InvalidBoxJustificationIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  // The process id keeps runs that happen at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("dialog-fatal-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Set before the death test so that the process that is expected to end starts with this
  // directory in its environment.
  setenv("TESSIL_CWD", dir.c_str(), 1);
  TestBitmap t(200, 100, BACKGROUND);
  const POINT anchor{10, 50};
  // The second justification places the box vertically, where JUSTIFICATION_LEFT has no meaning.
  // The call must end the process with status 10 and not return a height.
  EXPECT_EXIT(U_DIALOG_u32DrawMessageBlock(t.p, "x", myriad_pro_size17_font_def_ptr, 0,
                                           JUSTIFICATION_LEFT, JUSTIFICATION_LEFT, &anchor, 100, 0, 0xFFFF),
              ::testing::ExitedWithCode(10), "");
  std::filesystem::remove_all(dir);
}

// ---- Reference pictures ------------------------------------------------------------------

namespace {

// Shared by the three languages, so the pictures differ only in text, font and button labels.
void DrawReference(TestBitmap& t, const char* pTitle, const char* pText, const FONT_DEF* pFont,
                   const char* pNo, const char* pYes) {
  U_DIALOG_vDrawDialogWithConfirm(t.p, pTitle, pText, pFont, pNo, pYes,
                                  JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
}

}  // namespace

TEST_F(DialogTest, ReferencePictureEnglish) {
  TestBitmap t(520, 260, 0x2945);
  // The text contains the line escape between blanks, so the picture covers a forced break as well
  // as normal wrapping.
  DrawReference(t, "Confirm:", "Delete all waypoints, routes and tracks? \\n This cannot be undone.",
                myriad_pro_size17_font_def_ptr, "No", "Yes");
  CompareWithReference(t, "dialog_english");
}

TEST_F(DialogTest, ReferencePictureFrench) {
  TextSetLanguage(LANGUAGE_FRENCH);
  // The accented letters are single bytes above 0x7F, and the font set decides which glyphs they
  // show, so it must be selected before drawing.
  G_TRUETYPE_vSelectFontSet(g_eFontSet[LANGUAGE_FRENCH]);
  TestBitmap t(520, 260, 0x2945);
  // "Arrêt dans 5 secondes. Réglages enregistrés à bord." in font set 1
  DrawReference(t, "Confirmer :", "Arr\xEAt dans 5 secondes. R\xE9glages enregistr\xE9s \xE0 bord.",
                myriad_pro_size17_font_def_ptr, "Non", "Oui");
  CompareWithReference(t, "dialog_french");
}

TEST_F(DialogTest, ReferencePictureJapanese) {
  TextSetLanguage(LANGUAGE_JAPANESE);
  TestBitmap t(520, 260, 0x2945);
  const std::string title = TextWide(u"確認");
  // The sentence has neither blanks nor a line escape, so its line breaks cannot depend on either.
  const std::string text = TextWide(u"すべてのウェイポイントとルートを削除しますか？この操作は元に戻せません。");
  const std::string no = TextWide(u"いいえ"), yes = TextWide(u"はい");
  DrawReference(t, title.c_str(), text.c_str(), arialuni_size17_font_def_ptr, no.c_str(), yes.c_str());
  CompareWithReference(t, "dialog_japanese");
}
