// Reference pictures of the main menu, a hot menu, a confirmation box and the power-off notice
// in German, Russian, Greek, Japanese and Simplified Chinese, and a check that every character
// those pictures show has a glyph in the face it is drawn in: the text engine draws nothing for
// a character without one, so a picture alone would not show it missing.
// Regenerate the pictures (after a deliberate change of the drawing or the texts) with
//   UNIT_REGENERATE_GOLDEN=1 build/tests/test_ui --gtest_filter='*LangPictures*'
// and look at tests/data/ui/lang_*.png before committing them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "graphics/g_icons.h"
#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "graphics/text_fixture.h"
#include "lang_messages.h"
#include "menu_fixture.h"
#include "reference_picture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_task.h"
#include "ui/t_keyboard.h"
#include "ui/t_menudraw.h"
#include "ui/t_messagebox.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"

namespace {

__attribute__((used)) void (*const kMessageBoxEntry)(void) = T_MESSAGEBOX_vMain;

constexpr COLOR kBack = 0x1234;
constexpr MBOX kKeyTaskMbox = 2;  // stands for the key task: the message box's key requests arrive here

struct Language {
  LANGUAGE eLang;
  const char* pcCode;
};
constexpr Language kLanguages[] = {{LANGUAGE_GERMAN, "de"},
                                   {LANGUAGE_RUSSIAN, "ru"},
                                   {LANGUAGE_GREEK, "el"},
                                   {LANGUAGE_JAPANESE, "ja"},
                                   {LANGUAGE_CHINESE_SIMPLIFIED, "zh_hans"}};

void PrintTo(const Language& l, std::ostream* os) { *os << l.pcCode; }

constexpr MENU_TEXT kOffOn[] = {Off, On};
constexpr U32 kOffOnValues[] = {0, 1};
constexpr MENU_LIMITS kSensitivityLimits[] = {{U_NONE, 0.0f, 20.0f, 1.0f}};

void Use(LANGUAGE eLang) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, eLang, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  G_TRUETYPE_vSelectFontSet(g_eFontSet[eLang]);
}

void SetU32(FOURCHARID fcid, U32 u32) {
  H_DATABASE_bUpdateEverythingU32(fcid, u32, P_DEFAULT_SETTING, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
}

// The characters of a text (8-bit or wide, as the current language is) that have no glyph in
// the face, as code points: a character without one measures 0 pixels wide.
std::vector<U32> MissingGlyphs(const char* pText, const FONT_DEF* pFont) {
  std::vector<U32> missing;
  const U8* p = reinterpret_cast<const U8*>(pText);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    for (; p[0] != 0 || p[1] != 0; p += 2) {
      const U32 c = U32{p[0]} << 8 | p[1];
      const char one[4] = {static_cast<char>(p[0]), static_cast<char>(p[1]), 0, 0};
      if (c != 0x20 && c != 0x3000 && G_TRUETYPE_M_u32GetWidth(one, pFont) == 0) missing.push_back(c);
    }
  } else {
    for (; *p != 0; ++p) {
      const char one[2] = {static_cast<char>(*p), 0};
      if (*p != ' ' && G_TRUETYPE_M_u32GetWidth(one, pFont) == 0) missing.push_back(*p);
    }
  }
  return missing;
}

// Every text is checked in the regular and the bold face of the size the pictures draw it in.
void ExpectGlyphs(const char* pText) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  for (const FONT_DEF* pFont : {bWide ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr,
                                bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr}) {
    EXPECT_EQ(MissingGlyphs(pText, pFont), std::vector<U32>{}) << "a character without a glyph";
  }
}
void ExpectGlyphs(std::initializer_list<MENU_TEXT> messages) {
  for (MENU_TEXT m : messages) ExpectGlyphs(m[nCurrentLanguage()]);
}

std::string Name(const Language& l, const char* what) { return std::string("lang_") + l.pcCode + "_" + what; }

class LangPicturesMenu : public MenuTask, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    MenuTask::SetUp();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    Use(GetParam().eLang);
    Sync();
  }
};

TEST_P(LangPicturesMenu, MainMenu) {
  U_MENU_bRegisterTab(::Setup, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC);
  U_MENU_bRegisterTab(Alarms, ALARM_TAB_PRIORITY, &Alarm_icon, M_BASIC);
  U_MENU_bRegisterTab(Views, SELECT_VIEWS_TAB_PRIORITY, &ViewTab_icon, M_BASIC);
  SetU32(FCID_SSS4, 1);
  SetU32(FCID_SSS2, 12);
  ASSERT_TRUE(U_MENU_bRegisterMainSelectorMenu(Simulator, ::Setup, 1, FCID_SSS4, 2, kOffOn, kOffOnValues, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSliderMenu(Sensitivity_Label, ::Setup, 2, FCID_SSS2, kSensitivityLimits, nullptr,
                                             nullptr, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(Restore_Defaults, ::Setup, 3, nullptr, FALSE, M_BASIC));
  Press(KEY_BIT_MENU);
  ASSERT_EQ(Cmnu(), MAIN_MENU);
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_SOUTH);  // from the tab bar onto the first row
  TestBitmap t(800, 480, kBack);
  T_MENU_vDrawMainMenuLayer(t.p, nullptr);
  CompareWithReference(t, Name(GetParam(), "menu_main"));
  ExpectGlyphs({::Setup, Alarms, Views, Simulator, On, Sensitivity_Label, Restore_Defaults});
}

TEST_P(LangPicturesMenu, HotMenu) {
  SetU32(FCID_SSS2, 12);
  SetU32(FCID_SSS4, 0);
  ASSERT_TRUE(U_MENU_bRegisterHotSliderMenu(Sensitivity_Label, nullptr, 1, FCID_SSS2, kSensitivityLimits, nullptr,
                                            nullptr, nullptr, M_BASIC, kTestView, SPLIT_FULL_WINDOW));
  ASSERT_TRUE(U_MENU_bRegisterHotSelectorMenu(Simulator, nullptr, 2, FCID_SSS4, 2, kOffOn, kOffOnValues, M_BASIC,
                                              kTestView, SPLIT_FULL_WINDOW));
  ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(Chart_Speed, nullptr, 3, nullptr, FALSE, M_BASIC, kTestView,
                                            SPLIT_FULL_WINDOW));
  Press(KEY_BIT_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  TestBitmap t(800, 480, kBack);
  T_MENU_vDrawHotMenuLayer(t.p, nullptr);
  CompareWithReference(t, Name(GetParam(), "menu_hot"));
  ExpectGlyphs({Sensitivity_Label, Simulator, Off, Chart_Speed});
}

// The power-off notice as it first shows while POWER is held: "Shutdown in 2 seconds".
TEST_P(LangPicturesMenu, PowerOffNotice) {
  TestBitmap t(800, 480, kBack);
  T_KEYBOARD_vDrawShutdownMessage(t.p, nullptr);
  CompareWithReference(t, Name(GetParam(), "power_off"));
  ExpectGlyphs(T_KEYBOARD_pcShutdownMessageText());
}

INSTANTIATE_TEST_SUITE_P(Languages, LangPicturesMenu, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.pcCode); });

class LangPicturesMessageBox : public TextTest, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    T_MESSAGEBOX_vForgetAllForTests();  // boxes an earlier test left queued
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, kKeyTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    L_MBOX_DefineSema(M_MESSAGEBOX, SEMA_MBOX_MESSAGEBOX);
    ASSERT_EQ(L_TASK_Start(MESSAGEBOXTASK), 0);
    Use(GetParam().eLang);
  }
};

void NoAction() {}

TEST_P(LangPicturesMessageBox, Confirmation) {
  const LANGUAGE eLang = GetParam().eLang;
  T_MESSAGEBOX_vSetupConfMessageWithTitle(Fishing_Mode_Changed[eLang], NoAction, NoAction, TRUE, 0);
  TestBitmap t(800, 480, kBack);
  WINDOW_SPECIFICATION spec{};
  T_MESSAGEBOX_vDrawLocalMessageBoxLayer(t.p, &spec);
  T_MESSAGEBOX_vDrawMessageBoxLayer(t.p, &spec);
  CompareWithReference(t, Name(GetParam(), "messagebox"));
  ExpectGlyphs({Fishing_Mode_Changed, Confirm, Yes, No});
}

INSTANTIATE_TEST_SUITE_P(Languages, LangPicturesMessageBox, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.pcCode); });

}  // namespace
