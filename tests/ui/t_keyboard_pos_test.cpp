// Store demo: the default cycle of the languages without a script, the customer's pause,
// the ice-mode check, the English tutorial's set-up, opening presses and keys, a card's
// script, leaving the demo state, and the demo layer's drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo_fixture.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/text_fixture.h"
#include "system/system_state.h"
#include "ui/u_dialog.h"
#include "util/language.h"

namespace {

class Demo : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    Publish(FCID_TINF, M_INFO);  // a task that gets the reset broadcasts
    H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_POINT_OF_SALE, P_NORMAL);
  }
  static void Tick() { T_KEYBOARD_vPOSTimerStep(); }
  static int Resets() { return Drain(M_INFO, CMD_ID_RESET_POS); }
  static BOOLEAN Bool(FOURCHARID id) {
    BOOLEAN b = 0xFF;
    H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr);
    return b;
  }
  static bool Signalled(SEMA s) { return L_SEMA_WaitTicks(s, 0) == 0; }
  static void Key(U32 key, KEY_STATE state, CURSOR_POSITION cursor = CURSOR_ILLEGAL) {
    MSG_KEY_CHANGE msg{};
    msg.Header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = key;
    msg.state = state;
    msg.cursor = cursor;
    T_KEYBOARD_vHandleKeys(&msg);
  }
};

TEST_F(Demo, OtherLanguagesCycleSonarViewsAndACustomerPausesItThreeMinutes) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_FRENCH, P_NORMAL);
  T_KEYBOARD_vPOSSystemStart();
  EXPECT_TRUE(T_KEYBOARD_bPOSMode());
  EXPECT_FALSE(Bool(FCID_CKCK));
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 100u);
  EXPECT_EQ(Resets(), 1);
  Tick();  // the run is set up
  EXPECT_TRUE(T_KEYBOARD_bUseDefaultPOS());
  EXPECT_EQ(Resets(), 1);

  const struct {
    LAYER_ID view;
    TICKS ms;
  } cycle[] = {{21, 5000}, {21, 25000}, {33, 15000}, {32, 15000}, {21, 5000}, {21, 25000}};
  for (const auto& step : cycle) {
    Tick();
    EXPECT_EQ(static_cast<S32>(U32Item(FCID_CVEW)), step.view);
    EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), step.ms);
  }

  // A customer's keys pause it; each press pushes the three minutes back.
  H_DATABASE_bUpdateValueU32(FCID_SCPP, 5, P_NORMAL);
  T_KEYBOARD_vPOSKeyPress();
  EXPECT_TRUE(T_KEYBOARD_bPOSKeyPressDetected());
  EXPECT_TRUE(Bool(FCID_CKCK));
  EXPECT_EQ(U32Item(FCID_SCPP), 0u);
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 180000u);
  T_KEYBOARD_vPOSKeyPress();
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 180000u);
  // When they run out, the cycle starts over from its first step after a reset.
  Tick();
  EXPECT_FALSE(T_KEYBOARD_bPOSKeyPressDetected());
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 2u);
  EXPECT_EQ(Resets(), 1);
  H_DATABASE_bUpdateValueS32(FCID_CVEW, 33, P_NORMAL);
  Tick();
  EXPECT_EQ(static_cast<S32>(U32Item(FCID_CVEW)), 21);
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 5000u);

  // Leaving the shop-demo state ends the cycle at its next step.
  H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL);
  Tick();
  EXPECT_FALSE(T_KEYBOARD_bPOSMode());
}

TEST_F(Demo, IceSettingThatDoesNotMatchTheModelHoldsTheDemo) {
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, P_NORMAL);  // model 593 is no ice model
  T_KEYBOARD_vPOSSystemStart();
  Tick();
  EXPECT_FALSE(T_KEYBOARD_bInTutorial());
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, FALSE, P_NORMAL);
  Tick();
  EXPECT_TRUE(T_KEYBOARD_bInTutorial());
}

TEST_F(Demo, EnglishPlaysTheTutorialAfterTheViewPressesAndExitRestartsIt) {
  H_DATABASE_bUpdateValueBoolean(FCID_SDBV, FALSE, P_NORMAL);  // a stored setting wins
  T_KEYBOARD_vPOSSystemStart();
  Tick();
  ASSERT_TRUE(T_KEYBOARD_bInTutorial());
  EXPECT_FALSE(T_KEYBOARD_bUseDefaultPOS());
  EXPECT_FALSE(Bool(FCID_SDBV));
  EXPECT_GE(T_KEYBOARD_sExitBoxAnchor().x, 0);
  for (int i = 0; i < 6; ++i) {
    Tick();
    EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 10000u) << i;
  }
  Tick();  // CHAPTER BASIC
  EXPECT_STREQ(T_KEYBOARD_psChapter(0)->chapterName, "BASIC");

  // MENU and VIEW click bad and do nothing; cursor-right without an offer clicks bad.
  while (Signalled(SEMA_KEYCLICK_BAD)) {
  }
  Key(KEY_BIT_MENU, KEY_DOWN);
  EXPECT_TRUE(Signalled(SEMA_KEYCLICK_BAD));
  EXPECT_TRUE(Bool(FCID_CKCK));
  Key(KEY_BIT_MENU, KEY_UP);
  EXPECT_FALSE(Bool(FCID_CKCK));
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_EAST);
  EXPECT_TRUE(Signalled(SEMA_KEYCLICK_BAD));
  EXPECT_TRUE(T_KEYBOARD_bInTutorial());

  // EXIT leaves the tutorial for three minutes; then it starts over with seven presses.
  Key(KEY_BIT_EXIT, KEY_DOWN);
  EXPECT_TRUE(Signalled(SEMA_KEYCLICK_GOOD));
  EXPECT_FALSE(T_KEYBOARD_bInTutorial());
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 180000u);
  EXPECT_LT(T_KEYBOARD_sExitBoxAnchor().x, 0);
  Tick();
  EXPECT_TRUE(T_KEYBOARD_bInTutorial());
  int presses = 0;
  for (; presses < 10; ++presses) {
    Tick();
    if (T_KEYBOARD_ticksLastPOSDelay() != 10000u) break;
  }
  EXPECT_EQ(presses, 7);
}

TEST_F(Demo, ScriptOnTheCardIsPlayedInAnyLanguage) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_GERMAN, P_NORMAL);
  std::filesystem::create_directories(root + "/mnt/mmc0");
  std::ofstream(root + "/mnt/mmc0/POSDemo.txt") << "CHAPTER CARD\r\nSET SSPL 7\r\nWAIT 4\r\nENDCHAPTER\r\n";
  T_KEYBOARD_vPOSSystemStart();
  Tick();
  ASSERT_TRUE(T_KEYBOARD_bInTutorial());
  EXPECT_FALSE(T_KEYBOARD_bUseDefaultPOS());
  for (int i = 0; i < 6 + 3; ++i) Tick();
  EXPECT_EQ(U32Item(FCID_SSPL), 7u);
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 4000u);
  EXPECT_STREQ(T_KEYBOARD_psChapter(0)->chapterName, "CARD");

  // A card notice while the file is there restarts the demo.
  MESSAGE_NEW_DATA notice{};
  notice.Header.Cmd = CMD_ID_NEW_DATA;
  notice.FourCharId = FCID_CSD0;
  T_KEYBOARD_vPOSHandleNewData(&notice);
  EXPECT_FALSE(T_KEYBOARD_bInTutorial());
}

TEST_F(Demo, LeavingTheDemoStateTurnsClicksBackOn) {
  T_KEYBOARD_vPOSSystemStart();
  MESSAGE_NEW_DATA notice{};
  notice.Header.Cmd = CMD_ID_NEW_DATA;
  notice.FourCharId = FCID_CCST;
  notice.dbValue.u32Val = STATE_NORMAL_RUN;
  T_KEYBOARD_vPOSHandleNewData(&notice);
  EXPECT_FALSE(T_KEYBOARD_bPOSMode());
  EXPECT_TRUE(Bool(FCID_CKCK));
  notice.dbValue.u32Val = STATE_POINT_OF_SALE;
  T_KEYBOARD_vPOSHandleNewData(&notice);
  EXPECT_TRUE(T_KEYBOARD_bPOSMode());
  EXPECT_EQ(T_KEYBOARD_ticksLastPOSDelay(), 2u);
  // Hiding the balloons lets the view task show its demo banner again.
  H_DATABASE_bUpdateValueBoolean(FCID_CDSM, TRUE, P_NORMAL);
  notice.FourCharId = FCID_SDBV;
  notice.dbValue.u32Val = FALSE;
  T_KEYBOARD_vPOSHandleNewData(&notice);
  EXPECT_FALSE(Bool(FCID_CDSM));
}

TEST_F(Demo, LayerDrawsTheBalloonAndTheExitBoxAndThenTheError) {
  H_DATABASE_bUpdateValueBoolean(FCID_SDBV, TRUE, P_NORMAL);
  Script("EXITMESSAGEBOX\nBALLOON 100 200 300 2 \"Title\"\n[bullet]one\n[zz]two\nENDBALLOON\n");
  Steps(2);
  ASSERT_EQ(T_KEYBOARD_eScriptError(), NO_ERROR);
  BITMAP* frame = G_BUFFERS_pCreateFullScreenBitmap();
  G_BMP_vSet(frame, 0x0001);
  T_KEYBOARD_vDrawPOSMessage(frame, nullptr);
  const POINT exit = T_KEYBOARD_sExitBoxAnchor();
  EXPECT_EQ(*G_PIXEL_pAddress(frame, exit.x, 0), gCOLOR_pcolColorTable[32]);
  EXPECT_EQ(*G_PIXEL_pAddress(frame, exit.x + 2, 0), gCOLOR_pcolColorTable[236]);
  // The bullet: centred at pen (x + 18 + 5, y + 29 + 34 + 9).
  EXPECT_EQ(*G_PIXEL_pAddress(frame, 100 + 18 + 5, 200 + 29 + 34 + 9), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(T_KEYBOARD_eScriptError(), ERR_BAD_ANNOTATION);  // "[zz]"

  G_BMP_vSet(frame, 0x0001);
  T_KEYBOARD_vDrawPOSMessage(frame, nullptr);
  EXPECT_NE(*G_PIXEL_pAddress(frame, 400, 240), 0x0001);  // the error's dialog, screen centre
  EXPECT_EQ(*G_PIXEL_pAddress(frame, 100 + 18 + 5, 200 + 29 + 34 + 9), 0x0001);
  G_BUFFERS_vFreeFullScreenBitmap(frame);
}

// The script's error texts are 8-bit: in a wide language the dialog shows the same text,
// widened, in the wide font (read as wide text it was half as many made-up characters, and
// the read ran past the text's end).
TEST_F(Demo, ScriptErrorReadsAsItsTextInAWideLanguage) {
  TextSetLanguage(LANGUAGE_JAPANESE);
  H_DATABASE_bUpdateValueBoolean(FCID_SDBV, TRUE, P_NORMAL);  // balloons shown
  Script("BALLOON 100 200 300 2 \"Title\"\n[zz]two\nENDBALLOON\n");
  Steps(1);
  BITMAP* frame = G_BUFFERS_pCreateFullScreenBitmap();
  BITMAP* expected = G_BUFFERS_pCreateFullScreenBitmap();
  T_KEYBOARD_vDrawPOSMessage(frame, nullptr);  // the balloon's drawing finds the bad annotation
  ASSERT_EQ(T_KEYBOARD_eScriptError(), ERR_BAD_ANNOTATION);
  G_BMP_vSet(frame, 0x0001);
  T_KEYBOARD_vDrawPOSMessage(frame, nullptr);

  std::string wide;
  for (char c : std::string("Error in text annotation")) wide += std::string{'\0', c};
  wide += std::string(2, '\0');
  G_BMP_vSet(expected, 0x0001);
  U_DIALOG_vDrawDialog(expected, wide.data(), arialuni_size17_font_def_ptr, nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_SCREEN_CENTER);
  T_KEYBOARD_vDrawExitMessage(expected);
  EXPECT_NE(*G_PIXEL_pAddress(frame, 400, 240), 0x0001);
  int nDiffer = 0;
  for (S32 y = 0; y < G_SCREEN_HEIGHT; ++y)
    for (S32 x = 0; x < G_SCREEN_WIDTH; ++x) nDiffer += *G_PIXEL_pAddress(frame, x, y) != *G_PIXEL_pAddress(expected, x, y);
  EXPECT_EQ(nDiffer, 0);
  G_BUFFERS_vFreeFullScreenBitmap(expected);
  G_BUFFERS_vFreeFullScreenBitmap(frame);
  TextSetLanguage(LANGUAGE_ENGLISH);
}

}  // namespace
