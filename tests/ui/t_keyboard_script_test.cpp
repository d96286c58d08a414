// Store-demo script interpreter: the line reader, command words, WAIT and SET arguments, the
// errors of bad lines, balloons, chapters (more information, selection) and the searches that
// must end after one pass, simulated keys, photos through the picture loader, and the
// built-in English script over live views.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "demo_fixture.h"
#include "drivers/h_display.h"
#include "keypad_root.h"
#include "lang_messages.h"
#include "screen/t_view.h"
#include "services/t_mmc.h"
#include "system/data_types.h"
#include "system/model.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_task.h"
#include "ui/t_keyboard.h"
#include "screen/u_keyboard.h"

namespace {

// The tasks some tests start are reached only through their slots' weak entries.
__attribute__((used)) void (*const kEntries[])(void) = {T_KEYBOARD_vMain, T_MMC_vMain, T_VIEW_vMain};

using ScriptTest = DemoTest;

TEST_F(ScriptTest, LineReaderSkipsCommentsAndBlanksAndWrapsAtTheEnd) {
  Script("  // a comment\n\r\t wait 2  \r\n\r\nSET SSPL 5 // note\rVIEW x\n// last\n");
  char line[POS_LINE_SIZE];
  U32 offset = 0;
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, &offset, nullptr), COMMENT_LINE);
  EXPECT_EQ(offset, 2u);
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, nullptr, nullptr), VALID_LINE);
  EXPECT_STREQ(line, "wait 2");
  U32 setAt = 0;
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, &setAt, nullptr), VALID_LINE);
  EXPECT_STREQ(line, "SET SSPL 5 // note");  // a comment after a command stays in the line
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, nullptr, nullptr), VALID_LINE);
  EXPECT_STREQ(line, "VIEW x");
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, nullptr, nullptr), COMMENT_LINE);
  EXPECT_EQ(T_KEYBOARD_u32ScriptOffset(), 0u);  // the end: reading goes on at the top
  const U32 goTo = setAt - 3;  // on the blank lines before it
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, &offset, &goTo), VALID_LINE);
  EXPECT_EQ(offset, setAt);
  EXPECT_STREQ(line, "SET SSPL 5 // note");

  // Lines longer than 99 characters are cut; a script ending in blanks gives an empty line.
  Script(std::string(150, 'x') + "\nWAIT 1\n   ");
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, nullptr, nullptr), VALID_LINE);
  EXPECT_EQ(std::string(line), std::string(99, 'x'));
  T_KEYBOARD_eGetScriptLine(line, nullptr, nullptr);
  EXPECT_EQ(T_KEYBOARD_eGetScriptLine(line, nullptr, nullptr), VALID_LINE);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(T_KEYBOARD_u32ScriptOffset(), 0u);
}

TEST_F(ScriptTest, CommandWordsAndTrim) {
  const struct {
    const char* line;
    POS_COMMAND e;
  } cases[] = {{"wait 1", WAIT},           {"WaIt", WAIT},          {"endchapter", END_CHAPTER},
               {"ExitMessageBox", EXIT_MESSAGE_BOX}, {"sset SSPL 1", BAD_COMMAND}, {"", BAD_COMMAND},
               {"SELECTCHAPTERX 1", BAD_COMMAND},     {"subchapter\t3", SUB_CHAPTER}};
  for (const auto& c : cases) EXPECT_EQ(T_KEYBOARD_eGetCommand(c.line), c.e) << c.line;
  char a[] = "SONAR VIEW   // the main view";
  EXPECT_STREQ(T_KEYBOARD_psTrim(a), "SONAR VIEW");
  char b[] = "SONAR VIEW";
  EXPECT_STREQ(T_KEYBOARD_psTrim(b), "SONAR VIEW");
}

TEST_F(ScriptTest, WaitSetAndOtherCommandsArmTheTimer) {
  const struct {
    const char* line;
    TICKS ms;
  } cases[] = {{"WAIT 1.25", 1200}, {"wait 0.05", 0}, {"WAIT 2.3", 2300}, {"WAIT 3", 3000},
               {"WAIT -2", 0},      {"WAIT .5", 500}, {"SET SSPL 1", 300}, {"NOBALLOON", 100},
               {"something else", 100}};
  for (const auto& c : cases) {
    Script(std::string(c.line) + "\n");
    Steps(1);
    EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), c.ms) << c.line;
    EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR) << c.line;
  }
}

TEST_F(ScriptTest, SetReadsTheIdAsWrittenAndTheValueFromTheTenthCharacter) {
  const struct {
    const char* line;
    U32 value;
  } cases[] = {{"SET SSPL 0x12", 18}, {"set SSPL 18", 18}, {"SET SSPL 017", 15},
               // Read as 0, which is no palette: the value before stays.
               {"SET SSPL  5", 99},   {"SET SSPLX 5", 99}, {"SET SSPL 7 // seven", 7}};
  for (const auto& c : cases) {
    H_DATABASE_bUpdateValueU32(FCID_SSPL, 99, P_NORMAL);
    Script(std::string(c.line) + "\n");
    Steps(1);
    EXPECT_EQ(U32Item(FCID_SSPL), c.value) << c.line;
  }
}

// SET takes only ids the program defines, and a setting only with a value of its kind and
// range; a refused line is passed over and the script goes on.
TEST_F(ScriptTest, SetTakesOnlyDefinedIdsAndSettingsValuesOfTheirKind) {
  const struct {
    const char* line;
    FOURCHARID id;
    U32 value;  // 99 where the line is refused
  } cases[] = {
      {"SET SICE 1", FCID_SICE, 1},          {"SET SICE 0", FCID_SICE, 0},
      {"SET SICE 0x100", FCID_SICE, 99},     {"SET SICE 2", FCID_SICE, 99},
      {"SET SUDP 12", FCID_SUDP, 12},        {"SET SUDP 14", FCID_SUDP, 99},  // minutes: no depth unit text
      {"SET SLNG 40", FCID_SLNG, 99},        {"SET IDEP 7", FCID_IDEP, 7},    // a defined value, not a setting
  };
  for (const auto& c : cases) {
    H_DATABASE_bUpdateValueU32(c.id, 99, P_NORMAL);
    Script(std::string(c.line) + "\nSET SSPL 4\n");
    H_DATABASE_bUpdateValueU32(FCID_SSPL, 0, P_NORMAL);
    Steps(2);
    EXPECT_EQ(U32Item(c.id), c.value) << c.line;
    EXPECT_EQ(U32Item(FCID_SSPL), 4u) << c.line << ": the script stopped";
    EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR) << c.line;
  }
  // Ids of no setting or item of this program are not made: a card script of about 2,000
  // distinct ids once filled the data store and froze the unit.
  std::string many = "SET SQQQ 1\nSET \x01\x02\x03\x04 3\n";
  for (int n = 0; n < 2000; ++n) {
    const char ac[] = {'Q', static_cast<char>('A' + n / 100 % 26), static_cast<char>('0' + n / 10 % 10),
                       static_cast<char>('0' + n % 10), '\0'};
    many += std::string("SET ") + ac + " 2\n";
  }
  const U32 u32Room = H_DATABASE_u32RoomForItems();
  Script(many + "SET SSPL 5\n");
  Steps(2003);
  EXPECT_EQ(U32Item(FCID_SSPL), 5u);
  EXPECT_EQ(H_DATABASE_u32RoomForItems(), u32Room);
  for (FOURCHARID id : {FOURCHARID_MAKE("SQQQ"), FOURCHARID_MAKE("QA00"), FOURCHARID{0x04030201}})
    EXPECT_FALSE(H_DATABASE_bFetch(id, nullptr, nullptr, nullptr)) << std::hex << id;
}

TEST_F(ScriptTest, BadLinesStopTheScriptWithTheirError) {
  const struct {
    const char* line;
    ERROR_CODE e;
  } cases[] = {
      {"VIEW", ERR_NO_VIEW},
      {"VIEW no such view", ERR_BAD_VIEW},
      {"KEY", ERR_NO_KEY},
      {"KEY JUMP", ERR_BAD_KEY},
      {"WAIT soon", ERR_NO_WAIT},
      {"BALLOON", ERR_NO_BALLOON},
      {"BALLOON 10 20 300 2", ERR_BALLOON_PARAMETERS},
      {"BALLOON 10 20 300 \"Title\"", ERR_BALLOON_PARAMETERS},
      {"BALLOON 10 20 300 2 \"Title\" 5", ERR_BALLOON_PARAMETERS},
      {"BALLOON 10 20 300 2 \"Title\"", ERR_NO_BALLOON},  // no ENDBALLOON anywhere
      {"SET", ERR_NO_FCID},
      {"SET SSPL", ERR_NO_FCID_DATA},
      {"PHOTO", ERR_NO_NAME},
      {"PHOTO nothing.png", ERR_NO_PHOTO},
      {"SELECTCHAPTER", ERR_NO_CHAPTER},
      {"SELECTCHAPTER DEFAULT 3 ICE 4", ERR_NO_CHAPTER},  // no SUBCHAPTER 3
      {"MOREINFO", ERR_NO_CHAPTER},
  };
  for (const auto& c : cases) {
    Script(std::string("CHAPTER MAIN\n") + c.line + "\nSET SSPL 1\n");
    H_DATABASE_bUpdateValueU32(FCID_SSPL, 0, P_NORMAL);
    Steps(4);
    EXPECT_EQ(T_KEYBOARD_eScriptError(), c.e) << c.line;
    EXPECT_EQ(U32Item(FCID_SSPL), 0u) << c.line << ": the script went on";
    EXPECT_STRNE(T_KEYBOARD_pcErrorText(c.e), "");
  }
  // A CHAPTER without its name counts only as the first chapter line.
  Script("CHAPTER\nSET SSPL 1\n");
  Steps(2);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), ERR_NO_CHAPTER);
  EXPECT_STREQ(T_KEYBOARD_pcErrorText(ERR_BALLOON_PARAMETERS), "Error: Not enough balloon parameters");
  EXPECT_STREQ(T_KEYBOARD_pcErrorText(ERR_NO_PHOTO), "Error photo not found");
}

TEST_F(ScriptTest, SearchesEndAfterOnePassInsteadOfLoopingForEver) {
  // A MOREINFO whose chapter the script lacks, one without its ENDMOREINFO, and a script of
  // comments only.
  Script("CHAPTER MAIN\nMOREINFO EXTRA\nWAIT 1\nENDMOREINFO\nENDCHAPTER\n");
  Steps(3);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), ERR_NO_CHAPTER);
  Script("CHAPTER MAIN\nMOREINFO MAIN2\nCHAPTER MAIN2\nENDCHAPTER\n");
  Steps(3);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), ERR_NO_CHAPTER);
  Script("// one\n// two\n");
  Steps(5);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 100u);
  Script("");
  Steps(2);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
}

TEST_F(ScriptTest, BalloonReadsItsFieldsAndTextAndFollowsTheBalloonSetting) {
  H_DATABASE_bUpdateValueBoolean(FCID_SDBV, TRUE, P_NORMAL);
  Script(
      "BALLOON 40 100 300 3 \"Fish Arches\" 200 50\n"
      "   The arch shows a fish.  \n"
      "// not part of the text\n"
      "[bullet] Bigger arch, bigger fish\n"
      "ENDBALLOON\n"
      "BALLOON 1 2 3 4 \"Empty\"\nENDBALLOON\nNOBALLOON\n");
  Steps(1);
  ASSERT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
  const D_BALLOON* b = T_KEYBOARD_psBalloon();
  EXPECT_STREQ(b->title, "Fish Arches");
  EXPECT_EQ(b->llAnchor.x, 40);
  EXPECT_EQ(b->llAnchor.y, 100);
  EXPECT_EQ(b->widthPixels, 300u);
  EXPECT_EQ(b->heightLines, 3);
  EXPECT_EQ(b->pointerAnchor.x, 200);
  EXPECT_EQ(b->pointerAnchor.y, 50);
  EXPECT_STREQ(b->text, "The arch shows a fish.\n[bullet] Bigger arch, bigger fish\n\r");
  EXPECT_TRUE(b->bActive);
  H_DATABASE_bUpdateValueBoolean(FCID_SDBV, FALSE, P_NORMAL);
  Steps(1);
  EXPECT_STREQ(b->title, "Empty");
  EXPECT_STREQ(b->text, "\r");
  EXPECT_EQ(b->pointerAnchor.x, -1);
  EXPECT_FALSE(b->bActive);
}

TEST_F(ScriptTest, MoreInformationChapterIsOfferedOpenedAndLeft) {
  Script(
      "CHAPTER MAIN\n"
      "SET SSPL 1\n"
      "MOREINFO extra\n"
      "SET SSPL 2\n"
      "ENDMOREINFO\n"
      "SET SSPL 3\n"
      "ENDCHAPTER\n"
      "CHAPTER EXTRA\n"
      "SET SSPL 10\n"
      "ENDCHAPTER\n");
  Publish(FCID_TINF, M_INFO);
  Steps(3);  // CHAPTER, SET 1, MOREINFO
  EXPECT_EQ(T_KEYBOARD_s8ChapterTop(), 1);
  EXPECT_EQ(T_KEYBOARD_s8ActiveChapter(), 0);
  EXPECT_TRUE(T_KEYBOARD_psBalloon()->bMoreInfo);
  EXPECT_STREQ(T_KEYBOARD_psChapter(1)->chapterName, "EXTRA");

  // Without the customer, the block plays and its end withdraws the offer.
  Steps(3);  // SET 2, ENDMOREINFO, SET 3
  EXPECT_EQ(U32Item(FCID_SSPL), 3u);
  EXPECT_EQ(T_KEYBOARD_s8ChapterTop(), 0);
  EXPECT_FALSE(T_KEYBOARD_psBalloon()->bMoreInfo);
  EXPECT_FALSE(T_KEYBOARD_bOpenMoreInfo());

  // Round again; cursor-right during the block opens the chapter, whose end returns after
  // the block.
  Steps(3);  // ENDCHAPTER (back to the first line after CHAPTER), SET 1, MOREINFO
  ASSERT_TRUE(T_KEYBOARD_psBalloon()->bMoreInfo);
  EXPECT_EQ(Drain(M_INFO, CMD_ID_RESET_POS), 0);
  EXPECT_TRUE(T_KEYBOARD_bOpenMoreInfo());
  EXPECT_EQ(Drain(M_INFO, CMD_ID_RESET_POS), 1);
  EXPECT_EQ(T_KEYBOARD_s8ActiveChapter(), 1);
  Steps(1);
  EXPECT_EQ(U32Item(FCID_SSPL), 10u);
  Steps(2);  // ENDCHAPTER of EXTRA, then the parent goes on after the block
  EXPECT_EQ(U32Item(FCID_SSPL), 3u);
  EXPECT_EQ(T_KEYBOARD_s8ActiveChapter(), 0);
  EXPECT_EQ(T_KEYBOARD_s8ChapterTop(), 0);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
}

TEST_F(ScriptTest, SelectChapterJumpsToTheSubchapterOfTheModel) {
  const std::string text =
      "CHAPTER MAIN\n"
      "SELECTCHAPTER ice 4 junk DEFAULT 2\n"
      "SUBCHAPTER 2\nSET SSPL 2\nENDCHAPTER\n"
      "SUBCHAPTER 4\nSET SSPL 4\nENDCHAPTER\n";
  Script(text);
  Steps(3);
  EXPECT_EQ(U32Item(FCID_SSPL), 2u);
  // An ice model takes the ICE number.
  U32 iceModel = 0;
  for (const auto* p = MODEL_psFeatureTable(); p != MODEL_psFeatureTable() + MODEL_NUMBER_OF_ROWS; ++p)
    if (p->support_flags & (1ULL << 32)) iceModel = p->eModel;
  ASSERT_NE(iceModel, 0u);
  H_DATABASE_bUpdateValueU32(FCID_SMDL, iceModel, P_NORMAL);
  Script(text);
  Steps(3);
  EXPECT_EQ(U32Item(FCID_SSPL), 4u);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
}

// ---- Through the key task's client lists ------------------------------------------------

class ScriptKeys : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    root = TEST_sUseKeypadRoot();  // the key task's keypad reader stays on one FIFO
    L_MBOX_DefineSema(M_KEYB, SEMA_MBOX_KEYB);
    ASSERT_EQ(L_TASK_Start(KBDTASK), 0);
    for (int i = 0; i < 500 && U32Item(FCID_TKBD) != M_KEYB; ++i) L_CLOCK_Sleep(10);
    ASSERT_EQ(U32Item(FCID_TKBD), static_cast<U32>(M_KEYB));
    ASSERT_TRUE(TEST_bWaitForKeypadReader());
  }
  static void Sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWait(M_KEYB, pMsg, EXTREMELY_LOW_PRIORITY, 310), 0);
    H_MEMORY_vFree(pMsg);
  }
};

TEST_F(ScriptKeys, KeyGoesToTheFirstClientButTheDemoAsPressAndRelease) {
  ASSERT_TRUE(U_KEYBOARD_bRegisterKeys(M_INFO, KEY_BIT_MENU | KEY_BIT_CURSOR, KEY_UP, TRUE, FALSE, CURSOR_4,
                                       REGISTER_BASIC));
  ASSERT_TRUE(U_KEYBOARD_bRegisterKeys(M_KEYB, 0xFFFE, KEY_CHANGE, FALSE, FALSE, CURSOR_4, REGISTER_POS_TUTORIAL));
  Sync();
  Script("KEY menu\nKEY Cursor_Right\nKEY VIEW\n");
  Steps(3);
  struct Got {
    U32 key;
    KEY_STATE state;
    U32 count;
    CURSOR_POSITION cursor;
  };
  std::vector<Got> got;
  while (void* pv = L_MBOX_Receive(M_INFO)) {
    auto* p = static_cast<MSG_KEY_CHANGE*>(pv);
    if (p->Header.Cmd == CMD_ID_KEY_CHANGE) got.push_back({p->key, p->state, p->count, p->cursor});
    H_MEMORY_vDumpMail(pv);
  }
  ASSERT_EQ(got.size(), 4u);  // VIEW: only the demo itself is a client, nothing is sent
  EXPECT_EQ(got[0].key, KEY_BIT_MENU);
  EXPECT_EQ(got[0].state, KEY_DOWN);
  EXPECT_EQ(got[1].state, KEY_UP);
  EXPECT_EQ(got[1].count, 1u);
  EXPECT_EQ(got[2].key, KEY_BIT_CURSOR);
  EXPECT_EQ(got[2].cursor, CURSOR_EAST);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
}

// ---- Photos and views ------------------------------------------------------------------

// A view task with the sonar and down-imaging views, and the picture loader.
class ScriptScreen : public DemoTest {
 protected:
  static void NoDraw(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}

  void SetUp() override {
    DemoTest::SetUp();
    H_DISPLAY_vInitScreen(0);
    L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
    L_MBOX_DefineSema(M_MMC, SEMA_MBOX_MMC);
    ASSERT_EQ(L_TASK_Start(VIEWTASK), 0);
    ASSERT_EQ(L_TASK_Start(MMCTASK), 0);
    for (int i = 0; i < 500 && (U32Item(FCID_TVUE) != M_VIEW || U32Item(FCID_TMMC) != M_MMC); ++i)
      L_CLOCK_Sleep(10);
    const struct {
      LAYER_ID layer;
      FOURCHARID item;
      const char* const* name;
    } views[] = {{SONAR_VIEW_PRIORITY, FOURCHARID_MAKE("SV21"), Sonar_View},
                 {23, FOURCHARID_MAKE("SV23"), Plumbview_View}};
    for (const auto& v : views) {
      H_DATABASE_bUpdateEverythingBoolean(v.item, TRUE, P_NORMAL, D_UNKNOWN, v.name, DB_NEVER_STALE);
      ASSERT_TRUE(U_VIEW_bRegisterLayer(NoDraw, v.layer, USED_BY_NONE, 0, v.item, TRUE, nullptr, nullptr, nullptr));
    }
    SyncView();
  }
  static void SyncView() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWait(M_VIEW, pMsg, EXTREMELY_LOW_PRIORITY, 310), 0);
    H_MEMORY_vFree(pMsg);
  }
  // A BMP of the loader's exact size, one colour (B, G, R), at a unit path.
  void Photo(const std::string& unitPath, U8 r, U8 g, U8 b) {
    std::filesystem::create_directories(std::filesystem::path(root + unitPath).parent_path());
    std::ofstream f(root + unitPath, std::ios::binary);
    f << std::string(54, '\0');
    for (int i = 0; i < 800 * 480; ++i) f << static_cast<char>(b) << static_cast<char>(g) << static_cast<char>(r);
  }
};

TEST_F(ScriptScreen, ViewNamesMatchInAnyCaseWithAComment) {
  Script("VIEW Sonar View   // the main view\nVIEW plumbview VIEW\n");
  Steps(1);
  EXPECT_EQ(static_cast<S32>(U32Item(FCID_CVEW)), SONAR_VIEW_PRIORITY);
  Steps(1);
  EXPECT_EQ(static_cast<S32>(U32Item(FCID_CVEW)), 23);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
}

TEST_F(ScriptScreen, PhotoIsLookedUpUpperCasedOnTheCardsThenTheFlashAndLoaded) {
  // The script names the BMP files themselves: the loader, asked for the base name's PNG,
  // falls back to them.
  Photo("/mnt/mmc1/PHOTO1.BMP", 0xF8, 0, 0);
  Photo("/usr/tessil/posphoto/480_800/PHOTO1.BMP", 0, 0, 0xF8);
  Photo("/usr/tessil/posphoto/480_800/PHOTO2.BMP", 0, 0xFC, 0);
  Script("PHOTO photo1.bmp\nPHOTO PHOTO2.bmp // green\nPHOTO off\n");
  Steps(1);
  ASSERT_TRUE(T_KEYBOARD_bPhotoShown());
  EXPECT_EQ(*G_PIXEL_pAddress(T_KEYBOARD_psPhoto(), 5, 5), 0xF800);
  Steps(1);
  ASSERT_TRUE(T_KEYBOARD_bPhotoShown());
  EXPECT_EQ(*G_PIXEL_pAddress(T_KEYBOARD_psPhoto(), 5, 5), 0x07E0);
  Steps(1);
  EXPECT_FALSE(T_KEYBOARD_bPhotoShown());
  EXPECT_EQ(T_KEYBOARD_psPhoto(), nullptr);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
}

TEST_F(ScriptScreen, BuiltInEnglishScriptPlaysRoundWithItsPhotos) {
  const TUTORIAL_DATA* english = T_KEYBOARD_psInternalScript(0);
  ASSERT_NE(english->data, nullptr);
  for (U32 language = 1; language < 28; ++language)
    EXPECT_EQ(T_KEYBOARD_psInternalScript(language)->data, nullptr) << language;
  // Every photo the script names, as a small placeholder (the loader draws colour 34).
  std::filesystem::create_directories(root + "/usr/tessil/posphoto/480_800");
  for (int n : {2, 3, 4, 6, 7, 8, 10, 12, 14, 16, 17, 19, 21, 23, 25, 27, 28})
    std::ofstream(root + "/usr/tessil/posphoto/480_800/PHOTO" + std::to_string(n) + ".PNG") << "x";
  T_KEYBOARD_vResetPOSScript(0);
  T_KEYBOARD_vSetPOSScript(english->data, english->dataSize);
  int waits = 0, steps = 0;
  U32 restartAt = 0;
  for (; steps < 200; ++steps) {
    Steps(1);
    ASSERT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR) << "step " << steps;
    if (T_KEYBOARD_ticksLastPOSDelay() >= 1000) ++waits;
    if (steps > 5 && T_KEYBOARD_u32ScriptOffset() == T_KEYBOARD_psChapter(0)->chapterStart) {
      restartAt = T_KEYBOARD_u32ScriptOffset();
      break;
    }
  }
  EXPECT_GT(restartAt, 0u) << "ENDCHAPTER did not return to the chapter's start";
  EXPECT_STREQ(T_KEYBOARD_psChapter(0)->chapterName, "BASIC");
  EXPECT_GE(waits, 30);
  EXPECT_EQ(U32Item(FCID_SSPL), 3u);  // the last palette the script sets; "sset" was skipped
  EXPECT_GE(T_KEYBOARD_sExitBoxAnchor().x, 0);
}

}  // namespace
