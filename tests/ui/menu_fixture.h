// A running menu task in the test process, with helpers that post requests and keys to it,
// wait until it has handled them and read its state under RES_MENU.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "lang_messages.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "ui/t_menu.h"
#include "ui/t_menukeys.h"
#include "ui/t_menulist.h"

// A language message for tests: the same text in all 27 languages.
#define TEST_MENU_TEXT(name, text) \
  static constexpr const char* name##_texts[27] = {REPEAT27(text)}; \
  static constexpr MENU_TEXT name = name##_texts
#define REPEAT27(s) s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s,s

// The semaphore the test thread waits on for acknowledgements (no task of the tests uses it).
inline constexpr SEMA kMenuTestAck = 310;

// A view with a hot menu in the tests.
inline constexpr LAYER_ID kTestView = SONAR_VIEW_PRIORITY;

class MenuTask : public ::testing::Test {
 public:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    H_DATABASE_bUpdateEverythingU32(FCID_CUSR, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_CVEW, kTestView, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_CVAS, SPLIT_FULL_WINDOW, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    ASSERT_EQ(L_TASK_Start(MENUTASK), 0);
    const TICKS start = Now();
    for (;;) {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      if (H_DATABASE_bFetchU32(FCID_TMNU, &u32, &bValid, nullptr) && bValid) break;
      ASSERT_LT(Now() - start, 5000u) << "the menu task did not publish TMNU";
      L_CLOCK_Sleep(2);
    }
    Sync();
    Clicks();  // forget start-up clicks
  }

  static TICKS Now() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

  // Waits until the menu task has handled everything posted to it so far.
  static void Sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    L_MBOX_SendWait(M_MENU, pMsg, EXTREMELY_LOW_PRIORITY, kMenuTestAck);
    H_MEMORY_vFree(pMsg);
  }

  // A key event as the key task delivers it, handled before this returns.
  // Requests posted before it are handled first (a key message would overtake them).
  static void Key(U32 u32Key, KEY_STATE state, CURSOR_POSITION cursor = CURSOR_UP, U32 u32Count = 1) {
    Sync();
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = u32Key;
    pMsg->state = state;
    pMsg->count = u32Count;
    pMsg->cursor = cursor;
    L_MBOX_Send(M_MENU, pMsg, EXTREMELY_HIGH_PRIORITY, 0);
    Sync();
  }
  static void Press(U32 u32Key) { Key(u32Key, KEY_DOWN); }
  // A cursor press held for u32Repeats events (the press and its repeats), then released.
  static void Hold(CURSOR_POSITION dir, U32 u32Events, bool bRelease = true) {
    for (U32 i = 1; i <= u32Events; ++i) Key(KEY_BIT_CURSOR, KEY_DOWN, dir, i);
    if (bRelease) Key(KEY_BIT_CURSOR, KEY_UP, dir, 0);
  }

  // Runs f on the menu state with RES_MENU held.
  template <class F>
  static auto WithState(F f) {
    L_MUTEX_LockWait(RES_MENU);
    auto result = f(*T_MENU_pState());
    L_MUTEX_Unlock(RES_MENU);
    return result;
  }

  // Lets left and right edit at once (they are ignored for 500 ms after an opening).
  static void AgeOpening() {
    WithState([](MENU_STATE& s) {
      s.timer = Now() - 1000;
      return 0;
    });
  }

  // The titles of the shown rows.
  static std::vector<MENU_TEXT> Shown() {
    return WithState([](MENU_STATE& s) {
      std::vector<MENU_TEXT> v;
      for (S32 i = 0; i < s.numActiveMenuItems; ++i) v.push_back(s.activeMenuList[i]->pMenuTitle);
      return v;
    });
  }

  static S32 Cmnu() {
    S32 s32 = -1;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchS32(FCID_CMNU, &s32, &bValid, nullptr);
    return s32;
  }

  static U32 U32Item(FOURCHARID fcid) {
    U32 u32 = 0;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(fcid, &u32, &bValid, nullptr);
    return u32;
  }

  static float FloatItem(FOURCHARID fcid) {
    float f = 0;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchFloat(fcid, &f, &bValid, nullptr);
    return f;
  }

  // Clicks sounded since the last call: 'g' good, 'b' bad ('gb' both).
  static std::string Clicks() {
    std::string out;
    if (L_SEMA_GetWaitingTaskID(SEMA_KEYCLICK_GOOD) == -5) out += 'g';
    if (L_SEMA_GetWaitingTaskID(SEMA_KEYCLICK_BAD) == -5) out += 'b';
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    return out;
  }
};
