// Display task: start-up, run-state palette and backlight, the power-key menu's keys, standby,
// and the menu's drawing with its night-mode backlight rule.
#include "screen/t_display.h"

#include <gtest/gtest.h>

#include <fstream>

#include "drivers/h_backlight.h"
#include "graphics/g_truetype.h"
#include "sonar/t_n_ping.h"
#include "screen/u_keyboard.h"
#include "ui/t_powermenu.h"
#include "view_fixture.h"

namespace {

// Drives the display task through its mailbox and checks what it leaves in the database, the click
// semaphores, a board file and the menu state. The fixture starts the task afresh for each test,
// and the tests then send keys or change items and compare the results. Keys go out with a wait
// for the task's acknowledgement, so their effect can be read straight afterwards, while a
// database change needs Sync before its result is read. The drawing test calls the layer's draw
// function itself. The pointer below is never called; it keeps a reference to T_DISPLAY_vMain in
// the program.
__attribute__((used)) void (*const kDisplayEntry)(void) = T_DISPLAY_vMain;

class DisplayTask : public ::testing::Test {
 protected:
  // The order matters: the root comes before anything resolves a path, the items and the standby
  // notice before the task starts, and the mailbox before anything is sent to it. The tests count
  // on the values set here, above all backlight 10 and SSEN 1.
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    PLAT_vMakeParents(PLAT_sResolve(kRun));
    PLAT_vMakeParents(PLAT_sResolve(kBrightness));
    // Just the mailbox ids are published; SetUp starts only DISPTASK, so a test can itself receive
    // what the display task sends to M_VIEW.
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SBAK, 10, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SSEN, 1, P_NORMAL);
    T_DISPLAY_vRegisterStandbyNotice(T_N_PING_vSonarStandbyMode);  // as the ping task does
    T_POWERMENU_vRegister();  // as the start-up does
    L_MBOX_DefineSema(M_DISPLAY, SEMA_MBOX_DISPLAY);
    ASSERT_EQ(L_TASK_Start(DISPTASK), 0);
    ASSERT_EQ(L_SEMA_WaitTicks(SEMA_DISPINIT_COMPLETE, 5000), 0);
    Sync();
  }

  static constexpr const char* kBrightness = "/sys/class/backlight/pwm-backlight/brightness";
  static constexpr const char* kRun = "/sys/class/pwm/ehrpwm.2:0/run";

  // The command asks for nothing. Sent at the lowest priority, it is acknowledged after the
  // messages already waiting, which makes it a barrier for database notices.
  static void Sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    L_MBOX_SendWait(M_DISPLAY, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck);
    H_MEMORY_vFree(pMsg);
  }
  static void Key(U32 key, CURSOR_POSITION cursor = CURSOR_UP, KEY_STATE state = KEY_DOWN) {
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = key;
    pMsg->state = state;
    pMsg->cursor = cursor;
    ASSERT_EQ(L_MBOX_SendWait(M_DISPLAY, pMsg, EXTREMELY_HIGH_PRIORITY, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }
  // A cursor step: the press, then the release that ends the single-press action.
  static void Step(CURSOR_POSITION cursor) {
    Key(KEY_BIT_CURSOR, cursor, KEY_DOWN);
    Key(KEY_BIT_CURSOR, CURSOR_UP, KEY_UP);
  }
  // A click left from an earlier key would satisfy Good or Bad, so this comes right before the key
  // under test.
  static void Clear() {
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  }
  static bool Good() { return L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1) == 0; }
  static bool Bad() { return L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1) == 0; }
  // 999 comes back when the fetch writes nothing, a value no test expects.
  static U32 Item(FOURCHARID id) {
    U32 u = 999;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(id, &u, &bValid, nullptr);
    return u;
  }
  // A missing item and a stored FALSE both read as false.
  static bool Flag(FOURCHARID id) {
    BOOLEAN b = FALSE;
    BOOLEAN bValid = FALSE;
    return H_DATABASE_bFetchBoolean(id, &b, &bValid, nullptr) && b;
  }
  static std::string Read(const char* path) {
    std::ifstream in(PLAT_sResolve(path));
    std::string s;
    std::getline(in, s);
    return s;
  }
  // Power opens the menu only once FCID_SQCD is TRUE, so the item is set before the key.
  static void OpenMenu() {
    H_DATABASE_bUpdateValueBoolean(FCID_SQCD, TRUE, P_NORMAL);
    Key(KEY_BIT_POWER);
    ASSERT_TRUE(T_DISPLAY_bMenuShown());
  }
};

TEST_F(DisplayTask, PublishesItemsThenSignalsReady) {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES attr{};
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_TDSP, &u32, &bValid, &attr));
  EXPECT_EQ(u32, static_cast<U32>(M_DISPLAY));
  EXPECT_EQ(attr.DataType, D_MAILBOX);
  void* pv = nullptr;
  ASSERT_TRUE(H_DATABASE_bFetchVoidPointer(FCID_DSFB, &pv, &bValid, nullptr));
  EXPECT_EQ(pv, static_cast<void*>(H_DISPLAY_psbGetFrameBufferPointer()));
  EXPECT_EQ(Item(FCID_SPAL), 1u);
  EXPECT_EQ(Item(FCID_CZLV), 1u);
  EXPECT_EQ(Item(FCID_SICE), 0u);
  EXPECT_FALSE(Flag(FCID_CSBM));
}

TEST_F(DisplayTask, RunStateSetsPaletteAndBacklight) {
  // Backlight 4 and palette 3 differ from the expected 10 and 1, so the checks show that entering
  // run state 6 set both.
  H_DATABASE_bUpdateValueU32(FCID_SBAK, 4, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 3, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 6, P_NORMAL);
  Sync();
  EXPECT_EQ(Item(FCID_SBAK), 10u);
  EXPECT_EQ(Item(FCID_SPAL), 1u);
}

TEST_F(DisplayTask, PowerOpensTheMenuOnlyAfterQuickConfiguration) {
  Clear();
  Key(KEY_BIT_POWER);
  EXPECT_TRUE(Good());
  EXPECT_FALSE(T_DISPLAY_bMenuShown());
  OpenMenu();
  ASSERT_TRUE(TEST_bWaitFor([] { return L_MBOX_Receive(M_VIEW) != nullptr; }));  // the layer registration
}

TEST_F(DisplayTask, PowerOrExitGoesToTheFirstRowThenCloses) {
  OpenMenu();
  Step(CURSOR_SOUTH);
  Step(CURSOR_SOUTH);
  EXPECT_EQ(T_DISPLAY_u32ActiveRow(), 2u);
  Key(KEY_BIT_EXIT);
  EXPECT_EQ(T_DISPLAY_u32ActiveRow(), 0u);
  EXPECT_TRUE(T_DISPLAY_bMenuShown());
  // A level changed elsewhere while the menu is open is put back at closing.
  H_DATABASE_bUpdateValueU32(FCID_SBAK, 5, P_NORMAL);
  Key(KEY_BIT_POWER);
  EXPECT_FALSE(T_DISPLAY_bMenuShown());
  EXPECT_EQ(Item(FCID_SBAK), 10u);
  // A level changed in the menu stays.
  OpenMenu();
  Step(CURSOR_SOUTH);
  Step(CURSOR_WEST);
  // Back to row 0, because from a lower row the power key would only return there and leave the
  // menu open.
  Step(CURSOR_NORTH);
  Key(KEY_BIT_POWER);
  EXPECT_FALSE(T_DISPLAY_bMenuShown());
  EXPECT_EQ(Item(FCID_SBAK), 9u);
}

TEST_F(DisplayTask, StepsAtTheEndsAreRefused) {
  OpenMenu();
  struct Case {
    U32 row;
    CURSOR_POSITION dir;
    FOURCHARID id;
    U32 before;
    U32 after;
    bool good;
  };
  // Row 0 switches between 0 and 1, row 1 stops at 0 and 10, and row 2 goes from palette 1
  // straight to 3. East on row 3 is left out because it starts standby.
  const Case cases[] = {
      {0, CURSOR_EAST, FCID_SSEN, 1, 1, false}, {0, CURSOR_WEST, FCID_SSEN, 1, 0, true},
      {0, CURSOR_WEST, FCID_SSEN, 0, 0, false}, {0, CURSOR_EAST, FCID_SSEN, 0, 1, true},
      {1, CURSOR_EAST, FCID_SBAK, 10, 10, false}, {1, CURSOR_WEST, FCID_SBAK, 0, 0, false},
      {1, CURSOR_EAST, FCID_SBAK, 0, 1, true},  {2, CURSOR_EAST, FCID_SPAL, 1, 3, true},
      {2, CURSOR_EAST, FCID_SPAL, 3, 3, false}, {2, CURSOR_WEST, FCID_SPAL, 3, 1, true},
      {3, CURSOR_WEST, FCID_SPAL, 1, 1, false},
  };
  for (const Case& c : cases) {
    while (T_DISPLAY_u32ActiveRow() != c.row) Step(CURSOR_SOUTH);
    H_DATABASE_bUpdateValueU32(c.id, c.before, P_NORMAL);
    // Cleared after the walk to the row, so that only the step under test is heard.
    Clear();
    Step(c.dir);
    EXPECT_EQ(Item(c.id), c.after) << c.row << " " << c.dir;
    EXPECT_EQ(Good(), c.good) << c.row << " " << c.dir;
    EXPECT_EQ(Bad(), !c.good) << c.row << " " << c.dir;
  }
}

TEST_F(DisplayTask, StandbyDarkensAndSwallowsKeysUntilPower) {
  OpenMenu();
  Step(CURSOR_NORTH);  // wraps to the last row
  EXPECT_EQ(T_DISPLAY_u32ActiveRow(), 3u);
  // East on the last row enters standby: the menu closes, the registered notice reaches the sonar
  // and the run file reads 0.
  Step(CURSOR_EAST);
  EXPECT_TRUE(Flag(FCID_CSBM));
  EXPECT_FALSE(T_DISPLAY_bMenuShown());
  EXPECT_TRUE(T_N_PING_bSonarStandbyMode());
  EXPECT_EQ(Read(kRun), "0");
  Clear();
  // In standby these keys give neither click, not even the one for a refused key.
  Key(KEY_BIT_MENU);
  Step(CURSOR_EAST);
  EXPECT_FALSE(Good());
  EXPECT_FALSE(Bad());
  Key(KEY_BIT_POWER);
  EXPECT_TRUE(Good());
  EXPECT_FALSE(Flag(FCID_CSBM));
  EXPECT_FALSE(T_N_PING_bSonarStandbyMode());
  // The waking press is used up: FCID_SQCD is still TRUE, yet the menu stays closed.
  EXPECT_FALSE(T_DISPLAY_bMenuShown());
  EXPECT_EQ(Read(kRun), "1");
}

TEST_F(DisplayTask, NightModeMovesTheBacklightOnTheNextFrame) {
  ASSERT_TRUE(G_TRUETYPE_bInit());
  G_TRUETYPE_vSelectFontSet(0);
  OpenMenu();
  BITMAP* pScreen = G_BUFFERS_pCreateFullScreenBitmap();
  ASSERT_NE(pScreen, nullptr);
  WINDOW_SPECIFICATION spec{};
  T_DISPLAY_vDrawLayer(pScreen, &spec);  // the menu sees palette 1 first
  Step(CURSOR_SOUTH);
  Step(CURSOR_SOUTH);
  Step(CURSOR_EAST);
  EXPECT_EQ(Item(FCID_SPAL), 3u);
  // The key changed only the palette; drawing notices the move from 1 to 3 and takes the backlight
  // from 10 to 6. The way back to palette 1 restores 10 in the same way.
  T_DISPLAY_vDrawLayer(pScreen, &spec);
  EXPECT_EQ(Item(FCID_SBAK), 6u);
  Step(CURSOR_WEST);
  T_DISPLAY_vDrawLayer(pScreen, &spec);
  EXPECT_EQ(Item(FCID_SBAK), 10u);
  // The backlight counts as changed: closing keeps it.
  Key(KEY_BIT_EXIT);
  // Row 2 is active, so the first exit goes to row 0 and this one closes the menu.
  Key(KEY_BIT_EXIT);
  EXPECT_EQ(Item(FCID_SBAK), 10u);
  G_BUFFERS_vFreeBitmap(pScreen);
}

}  // namespace
