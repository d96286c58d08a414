// Key task: routing by key usage through the real keypad driver (key records written into
// the host keypad FIFO), the registration mask rules, the POWER hold stages and the
// shutdown, restore defaults and the reset broadcast, and the registration requests.
#include "ui/t_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "keypad_root.h"
#include "lang_messages.h"
#include "platform/host_root.h"
#include "platform/plat_keypad.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "screen/u_keyboard.h"

namespace {

// The key task is reached only through its slot's weak entry: link its module in.
__attribute__((used)) void (*const kKeyboardEntry)(void) = T_KEYBOARD_vMain;

using namespace std::chrono_literals;

// Client mailboxes of the tests (no task of the test program drains them).
constexpr MBOX kClientA = M_INFO;
constexpr MBOX kClientB = M_CHART;
constexpr MBOX kFakeView = M_VIEW;  // published as TVUE: layer requests land here
constexpr SEMA kTestAck = 310;

struct KeyEvent {
  U32 key;
  KEY_STATE state;
  U32 count;
};

class KeyTask : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseKeypadRoot();
    InitTaskLayerAndDatabase();
    L_MBOX_DefineSema(M_KEYB, SEMA_MBOX_KEYB);
    ASSERT_EQ(L_TASK_Start(KBDTASK), 0);
    ASSERT_TRUE(WaitFor([] {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetchU32(FCID_TKBD, &u32, &bValid, nullptr) && bValid && u32 == M_KEYB;
    }));
    ASSERT_TRUE(TEST_bWaitForKeypadReader());
  }

  template <typename Pred>
  static bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Waits until the key task has handled everything posted to it so far.
  static void Sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWait(M_KEYB, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }

  static void Post(GENERIC_MESSAGE* pMsg) { ASSERT_EQ(L_MBOX_Send(M_KEYB, pMsg, NORMAL_PRIORITY, 0), 0); }

  static void Register(MBOX mbox, U32 keys, KEY_STATE state, KEY_USAGE usage, BOOLEAN bRepeat = FALSE) {
    ASSERT_TRUE(U_KEYBOARD_bRegisterKeys(mbox, keys, state, bRepeat, FALSE, CURSOR_4, usage));
    Sync();
  }
  static void Unregister(MBOX mbox, U32 keys) {
    ASSERT_TRUE(U_KEYBOARD_bUnregisterKeys(mbox, keys));
    Sync();
  }

  // Writes a key record into the keypad FIFO; the next poll (25 ms) picks it up.
  static void Key(const char* pcName, int value) {
    ASSERT_TRUE(PLAT_KEYPAD_bInject(static_cast<U16>(PLAT_KEYPAD_iKeyCode(pcName)), value));
  }
  // Press and release, far enough apart for a poll to see each.
  static void Tap(const char* pcName) {
    Key(pcName, 1);
    std::this_thread::sleep_for(150ms);
    Key(pcName, 0);
    std::this_thread::sleep_for(150ms);
  }

  // Key events that reached the mailbox within the wait.
  static std::vector<KeyEvent> Events(MBOX mbox, TICKS wait = 300) {
    std::vector<KeyEvent> events;
    while (void* pv = L_MBOX_ReceiveWaitTicks(mbox, wait)) {
      auto* p = static_cast<MSG_KEY_CHANGE*>(pv);
      EXPECT_EQ(p->Header.Cmd, CMD_ID_KEY_CHANGE);
      EXPECT_EQ(p->Header.msghdr.MsgPriority, EXTREMELY_HIGH_PRIORITY);
      events.push_back({p->key, p->state, p->count});
      H_MEMORY_vDumpMail(pv);
      wait = 300;  // a loaded machine may post the release a while after the press
    }
    return events;
  }

  static bool BadClick(TICKS wait = 500) { return L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, wait) == 0; }
};

TEST_F(KeyTask, HighestUsageGetsTheKeyAndTheNextTakesOverAfterUnregistering) {
  Register(kClientA, KEY_BIT_MENU, KEY_CHANGE, REGISTER_MENU, TRUE);
  Register(kClientB, KEY_BIT_MENU, KEY_CHANGE, REGISTER_DIALOG_BOX);
  Tap("MENU");
  auto b = Events(kClientB);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].key, KEY_BIT_MENU);
  EXPECT_EQ(b[0].state, KEY_DOWN);
  EXPECT_EQ(b[1].state, KEY_UP);
  EXPECT_TRUE(Events(kClientA, 50).empty());

  Unregister(kClientB, 0xFFFE);
  // The driver now repeats MENU with A's settings: a 1.2 s hold repeats (first after 500 ms).
  Key("MENU", 1);
  std::this_thread::sleep_for(1200ms);
  Key("MENU", 0);
  // Repeats, then the release: collected until the release came (a loaded machine may leave
  // more than one follow-up wait between the last repeat and the release).
  std::vector<KeyEvent> a;
  WaitFor([&] {
    const std::vector<KeyEvent> more = Events(kClientA, 100);
    a.insert(a.end(), more.begin(), more.end());
    return !a.empty() && a.back().state == KEY_UP;
  });
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a.front().state, KEY_DOWN);
  EXPECT_EQ(a.front().count, 1u);
  EXPECT_EQ(a[1].state, KEY_DOWN);  // a repeat
  EXPECT_EQ(a.back().state, KEY_UP);
  EXPECT_TRUE(Events(kClientB, 50).empty());
}

TEST_F(KeyTask, NewestOfEqualUsageWins) {
  Register(kClientA, KEY_BIT_EXIT, KEY_DOWN, REGISTER_VIEW);
  Register(kClientB, KEY_BIT_EXIT, KEY_DOWN, REGISTER_VIEW);
  Tap("EXIT");
  EXPECT_EQ(Events(kClientB).size(), 1u);
  EXPECT_TRUE(Events(kClientA, 50).empty());
}

TEST_F(KeyTask, EventTheHeadDidNotAskForIsDroppedNotPassedOn) {
  Register(kClientA, KEY_BIT_VIEW, KEY_CHANGE, REGISTER_BASIC);
  Register(kClientB, KEY_BIT_VIEW, KEY_DOWN, REGISTER_VIEW);
  Tap("VIEW");
  auto b = Events(kClientB);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].state, KEY_DOWN);
  EXPECT_TRUE(Events(kClientA, 50).empty());

  Unregister(kClientB, KEY_BIT_VIEW);
  Register(kClientB, KEY_BIT_VIEW, KEY_UP, REGISTER_VIEW);
  Tap("VIEW");
  b = Events(kClientB);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].state, KEY_UP);
  EXPECT_TRUE(Events(kClientA, 50).empty());
}

TEST_F(KeyTask, PowerIsRegisteredOnlyByItsOwnMaskAndRemovedByAnyMaskHoldingIt) {
  L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  Register(kClientA, 0x1F, KEY_CHANGE, REGISTER_VIEW);
  Register(kClientB, 0x60, KEY_CHANGE, REGISTER_DIAGNOSTIC);  // no key of this keypad
  Tap("POWER");
  EXPECT_TRUE(BadClick());  // POWER has no client
  for (const char* pcKey : {"MENU", "VIEW", "EXIT", "UP"}) Tap(pcKey);
  auto a = Events(kClientA);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[0].key, KEY_BIT_MENU);
  EXPECT_EQ(a[2].key, KEY_BIT_VIEW);
  EXPECT_EQ(a[4].key, KEY_BIT_EXIT);
  EXPECT_EQ(a[6].key, KEY_BIT_CURSOR);
  EXPECT_TRUE(Events(kClientB, 50).empty());
  EXPECT_FALSE(BadClick(50));

  Register(kClientA, KEY_BIT_POWER, KEY_CHANGE, REGISTER_VIEW);
  Tap("POWER");
  a = Events(kClientA);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].key, KEY_BIT_POWER);
  EXPECT_FALSE(BadClick(50));

  Unregister(kClientA, 0x1F);
  Tap("POWER");
  Tap("MENU");
  EXPECT_TRUE(Events(kClientA, 100).empty());
  EXPECT_TRUE(BadClick());
}

TEST_F(KeyTask, PowerHeldBrieflyShowsTheNoticeAndRemovesItAgain) {
  H_DATABASE_bUpdateEverythingU32(FCID_TVUE, kFakeView, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  // The notice comes once the key task has seen the key held for a second (its own polls
  // time the hold, so a loaded machine may show it later); it is released while the notice
  // counts down from 2.
  Key("POWER", 1);
  void* pv = L_MBOX_ReceiveWaitTicks(kFakeView, 10000);
  ASSERT_NE(pv, nullptr);
  EXPECT_STREQ(T_KEYBOARD_pcShutdownMessageText(), "Shutdown in 2 seconds");
  Key("POWER", 0);
  auto* pRegister = static_cast<MSG_REGISTER_LAYER*>(pv);
  EXPECT_EQ(pRegister->Header.Cmd, CMD_ID_REGISTER_LAYER);
  EXPECT_EQ(pRegister->layer, SHUTDOWN_LAYER);
  EXPECT_EQ(pRegister->where_used, USED_BY_ALL);
  EXPECT_EQ(pRegister->pDrawFunction, T_KEYBOARD_vDrawShutdownMessage);
  H_MEMORY_vDumpMail(pv);
  pv = L_MBOX_ReceiveWaitTicks(kFakeView, 10000);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(static_cast<GENERIC_MESSAGE*>(pv)->Cmd, CMD_ID_UNREGISTER_LAYER);
  EXPECT_EQ(static_cast<MSG_UNREGISTER_LAYER*>(pv)->layer, SHUTDOWN_LAYER);
  H_MEMORY_vDumpMail(pv);
  // Still running: it answers.
  Sync();
}

TEST_F(KeyTask, PowerHeldThreeSecondsShutsDownWithStatusTen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Key("POWER", 1);
        std::this_thread::sleep_for(2500ms);
        if (std::string(T_KEYBOARD_pcShutdownMessageText()) != "Shutdown in 1 seconds") std::_Exit(3);
        std::this_thread::sleep_for(1500ms);  // past 3 s: the shutdown waits for the release
        Key("POWER", 0);
        std::this_thread::sleep_for(20s);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(10), "");
}

TEST_F(KeyTask, InitiateShutdownActsOnExactlyOneFlag) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto initiate = [](BOOLEAN bReset, BOOLEAN bPowerOff) {
    auto* pMsg = static_cast<MSG_INITIATE_SHUTDOWN*>(H_MEMORY_pvCalloc(1, sizeof(MSG_INITIATE_SHUTDOWN)));
    pMsg->Header.Cmd = CMD_ID_INITIATE_SHUTDOWN;
    pMsg->bReset = bReset;
    pMsg->bPowerOff = bPowerOff;
    Post(&pMsg->Header);
    Sync();
  };
  initiate(TRUE, TRUE);
  initiate(FALSE, FALSE);
  Sync();  // both did nothing
  // Power-off and reset: each task with a T item is told to shut down, then the process
  // ends with status 10.
  for (BOOLEAN bReset : {FALSE, TRUE}) {
    EXPECT_EXIT(
        {
          H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("TTST"), kClientA, P_NORMAL, D_MAILBOX, nullptr,
                                          DB_NEVER_STALE);
          auto* pMsg = static_cast<MSG_INITIATE_SHUTDOWN*>(H_MEMORY_pvCalloc(1, sizeof(MSG_INITIATE_SHUTDOWN)));
          pMsg->Header.Cmd = CMD_ID_INITIATE_SHUTDOWN;
          pMsg->bReset = bReset;
          pMsg->bPowerOff = !bReset;
          Post(&pMsg->Header);
          void* pv = L_MBOX_ReceiveWaitTicks(kClientA, 5000);
          if (pv == nullptr || static_cast<GENERIC_MESSAGE*>(pv)->Cmd != CMD_ID_SHUTDOWN) std::_Exit(5);
          H_MEMORY_vDumpMail(pv);
          std::this_thread::sleep_for(20s);
          std::_Exit(4);
        },
        ::testing::ExitedWithCode(10), "")
        << (bReset ? "reset" : "power-off");
  }
}

TEST_F(KeyTask, RestoreDefaultsWritesItsSettingsAndTellsEveryOtherTask) {
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("TTSA"), kClientA, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("TTSB"), kClientB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_SRDF, FALSE, P_NORMAL);
  L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  T_KEYBOARD_vRestoreFactoryDefaults();
  U32 u32 = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SBAK, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 7u);
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SRDF, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 1u);
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SDBV, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 1u);
  for (MBOX mbox : {kClientA, kClientB}) {
    void* pv = L_MBOX_ReceiveWaitTicks(mbox, 1000);
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(static_cast<GENERIC_MESSAGE*>(pv)->Cmd, CMD_ID_RESET_POS);
    H_MEMORY_vDumpMail(pv);
  }
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 100), 0);
  // The key task's own mailbox got nothing: it is still idle and answers at once.
  Sync();

  // A change of the model item makes every other task restore its defaults too.
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 7, P_NORMAL);
  for (MBOX mbox : {kClientA, kClientB}) {
    void* pv = L_MBOX_ReceiveWaitTicks(mbox, 2000);
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(static_cast<GENERIC_MESSAGE*>(pv)->Cmd, CMD_ID_RESET_POS);
    H_MEMORY_vDumpMail(pv);
  }
}

TEST(KeyRequests, RefusedWithoutAValidKeyTaskItemAndPostedWithOne) {
  TEST_sUseFreshRoot();
  InitTaskLayerAndDatabase();
  EXPECT_FALSE(U_KEYBOARD_bRegisterKeys(M_INFO, KEY_BIT_MENU, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_MENU));
  EXPECT_FALSE(U_KEYBOARD_bUnregisterKeys(M_INFO, KEY_BIT_MENU));
  // The store's clock stands still until the test moves it on: the item's 1 s time-out counts
  // whole seconds, so a second that began between the write and a request would age it.
  static U32 s_u32Now = 1000;
  H_DATABASE_vSetClock([] { return s_u32Now; });
  H_DATABASE_bUpdateEverythingU32(FCID_TKBD, M_CHART, P_NORMAL, D_MAILBOX, nullptr, 1);
  ASSERT_TRUE(U_KEYBOARD_bRegisterKeys(M_INFO, 0x14, KEY_CHANGE, TRUE, TRUE, CURSOR_8, REGISTER_MENU));
  ASSERT_TRUE(U_KEYBOARD_bUnregisterKeys(M_INFO, 0xFFFE));
  auto* pReg = static_cast<MSG_REGISTER_FOR_KEYS*>(L_MBOX_Receive(M_CHART));
  ASSERT_NE(pReg, nullptr);
  EXPECT_EQ(pReg->Header.Cmd, CMD_ID_REGISTER_FOR_KEYS);
  EXPECT_EQ(pReg->Header.msghdr.MsgPriority, NORMAL_PRIORITY);
  EXPECT_EQ(pReg->Header.msghdr.sema, 0);
  EXPECT_EQ(pReg->keys, 0x14u);
  EXPECT_EQ(pReg->mailbox, M_INFO);
  EXPECT_EQ(pReg->state, KEY_CHANGE);
  EXPECT_EQ(pReg->usage, REGISTER_MENU);
  EXPECT_EQ(pReg->cursor_mode, CURSOR_8);
  EXPECT_TRUE(pReg->repeat && pReg->accelerate);
  EXPECT_EQ(pReg->flag, 0u);
  EXPECT_FALSE(pReg->pass);
  H_MEMORY_vDumpMail(pReg);
  auto* pUnreg = static_cast<MSG_UNREGISTER_FOR_KEYS*>(L_MBOX_Receive(M_CHART));
  ASSERT_NE(pUnreg, nullptr);
  EXPECT_EQ(pUnreg->Header.Cmd, CMD_ID_UNREGISTER_FOR_KEYS);
  EXPECT_EQ(pUnreg->keys, 0xFFFEu);
  EXPECT_EQ(pUnreg->mailbox, M_INFO);
  H_MEMORY_vDumpMail(pUnreg);
  // Once stale, TKBD no longer takes requests.
  s_u32Now += 5;
  EXPECT_FALSE(U_KEYBOARD_bRegisterKeys(M_INFO, KEY_BIT_MENU, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_MENU));
  H_DATABASE_vSetClock(nullptr);
}

}  // namespace
