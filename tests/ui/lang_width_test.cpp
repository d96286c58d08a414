// Every text of every language fits where it is drawn: readout labels, main menu tab titles,
// menu rows and message boxes, measured with the language's font set at the size each place
// draws in, against the room that place has. English is held to the same rooms, so a room
// that is too tight shows up there first.
#include <cstring>
#include <sstream>
#include <string>

#include "graphics/g_string.h"
#include "graphics/text_fixture.h"
#include "lang_messages.h"
#include "ui/t_info_box.h"
#include "ui/u_dialog.h"

namespace {

// Readout slots of the digits column: 158 pixels wide from the screen's left edge, the
// title in the bold 17-point face along the top, 2 pixels clear of each side.
constexpr U32 kReadoutTitleRoom = 158 - 4;
// Main menu: the active tab holds its icon, its title and 36 pixels of padding beside one
// 54-pixel cell for each other tab, in a menu at most 797 pixels wide. Eight tabs, icons up
// to 42 pixels.
constexpr U32 kTabTitleRoom = 797 - 7 * 54 - 42 - 36;
// A menu row: its title plus 20 pixels of margins, and room left for a value (a choice, a
// number with its unit), in a menu at most 797 pixels wide.
constexpr U32 kValueRoom = 200;
constexpr U32 kMenuRowTitleRoom = 797 - 20 - kValueRoom;
// Message boxes: the body wraps at 326 pixels in the 17-point face; from three lines on the
// box widens to wrap at 526 pixels, from four in the 14-point face. Lines are 34 pixels apart
// and the title bar and the answer strip take about 110 of the screen's 480.
constexpr U16 kNarrowWrap = 326;
constexpr U16 kWideWrap = 526;
constexpr U16 kMaxBoxLines = (480 - 110) / 34;

const ARRAY_OF_STRING_PTRS* const kReadoutTitles[] = {
    &Depth, &R_Depth, &Speed, &STW,   &SOG,   &COG,    &Heading, &Bearing, &XTE,    &DTG,
    &TTG,   &ETA,     &CMG,   &SMG,   &VMG,   &TRK,    &DIST,    &Time,    &Timer,  &Battery,
    &VLT,   &Pitch,   &Roll,  &Temp,  &Temp_1, &Temp_2, &Temp_3,  &Temp_4,  &Aux_Temp, &R_Temp, &R_A_Temp};

const ARRAY_OF_STRING_PTRS* const kTabTitles[] = {&Setup, &Sonar, &Chart,  &Nav_Tab,  &Alarms,
                                                  &Accessories, &System, &Views, &Radar, &NMEA_2000};

// A text is shown in a message box when it reads as a sentence or is too long for a row.
bool IsMessageBoxText(const char* pcEnglish) {
  const size_t n = std::strlen(pcEnglish);
  if (n > 45 || std::strstr(pcEnglish, ". ") != nullptr) return true;
  return n > 0 && (pcEnglish[n - 1] == '.' || pcEnglish[n - 1] == '!') && std::strstr(pcEnglish, "...") == nullptr;
}

// The texts that overrun, one per line: language, width, room and the message's English text
// (the row to shorten in the catalogue).
class Offenders {
 public:
  void Check(int lang, const char* where, U32 width, U32 room, const char* const* message) {
    if (width <= room) return;
    out_ << "  language " << lang << ", " << where << ": " << width << " > " << room << " px: \""
         << message[LANGUAGE_ENGLISH] << "\"\n";
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// The wide languages draw every text in the wide face at the place's size.
const FONT_DEF* Face17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
const FONT_DEF* Face14() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
}

class LangWidthTest : public TextTest {
 protected:
  void Select(LANGUAGE eLang) {
    TextSetLanguage(eLang);
    G_TRUETYPE_vSelectFontSet(g_eFontSet[eLang]);
  }
};

TEST_F(LangWidthTest, ReadoutLabelsAndTabTitlesFitTheirRoom) {
  Offenders offenders;
  for (int nLang = 0; nLang < NUMBER_OF_LANGUAGES; ++nLang) {
    const LANGUAGE eLang = static_cast<LANGUAGE>(nLang);
    Select(eLang);
    for (const auto* pMessage : kReadoutTitles) {
      const char* pc = (*pMessage)[eLang];
      offenders.Check(eLang, "readout label", G_STRING_u32GetWidth(T_INFO_pFont(17), pc),
                      kReadoutTitleRoom, *pMessage);
    }
    for (const auto* pMessage : kTabTitles) {
      const char* pc = (*pMessage)[eLang];
      offenders.Check(eLang, "tab title", G_STRING_u32GetWidth(Face17(), pc), kTabTitleRoom,
                      *pMessage);
    }
  }
  EXPECT_EQ(offenders.str(), "");
}

TEST_F(LangWidthTest, MenuRowsAndMessageBoxesFitTheScreen) {
  Offenders offenders;
  LINEOFTEXT lines[U_DIALOG_MAX_LINES];
  for (int nLang = 0; nLang < NUMBER_OF_LANGUAGES; ++nLang) {
    const LANGUAGE eLang = static_cast<LANGUAGE>(nLang);
    Select(eLang);
    for (U32 m = 0; m < LANG_u32MessageCount; ++m) {
      const char* pcEnglish = g_appcLanguageMessages[m][LANGUAGE_ENGLISH];
      const char* pc = g_appcLanguageMessages[m][eLang];
      if (std::strchr(pcEnglish, '\x03') != nullptr) continue;  // multi-line texts are laid out by their caller
      if (g_appcLanguageMessages[m] == Alphabet) continue;          // the name editor's letters, never drawn whole
      if (!IsMessageBoxText(pcEnglish)) {
        offenders.Check(eLang, "menu row", G_STRING_u32GetWidth(Face17(), pc),
                        kMenuRowTitleRoom, g_appcLanguageMessages[m]);
        continue;
      }
      // Languages 22 to 25 wrap character by character, so only the 8-bit texts and the
      // wide English (narrowed first, it wraps at spaces) have words that must fit a line.
      if (!U_WSTRING_bIsUnicodeLanguage()) {
        offenders.Check(eLang, "message box word", U_DIALOG_u32GetMaxWordLength(pc, myriad_pro_size17_font_def_ptr),
                        kNarrowWrap, g_appcLanguageMessages[m]);
      } else if (eLang == LANGUAGE_ENGLISH_UNICODE) {
        char acNarrow[1024];
        U_WSTRING_vUnicode2Ascii(acNarrow, pc, sizeof acNarrow, FALSE);
        offenders.Check(eLang, "message box word",
                        U_DIALOG_u32GetMaxWordLength(acNarrow, myriad_pro_size17_font_def_ptr), kNarrowWrap,
                        g_appcLanguageMessages[m]);
      }
      const U16 n = U_DIALOG_u16ExtractTextIntoLines(pc, lines, Face14(), kWideWrap, FALSE);
      offenders.Check(eLang, "message box lines", n, kMaxBoxLines, g_appcLanguageMessages[m]);
    }
  }
  EXPECT_EQ(offenders.str(), "");
}

}  // namespace
