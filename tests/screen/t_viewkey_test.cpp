// View-key task: the first view at start, VIEW and EXIT stepping, factory reset and the view
// saved at shutdown, with the view task running beside it.
#include "screen/t_viewkey.h"

#include <gtest/gtest.h>

#include "screen/u_keyboard.h"
#include "view_fixture.h"

namespace {

// The view-key task is reached only through its slot's weak entry: link its module in.
__attribute__((used)) void (*const kViewKeyEntry)(void) = T_VIEWKEY_vMain;

class ViewKeyTask : public ViewTask {
 protected:
  void SetUp() override {
    ViewTask::SetUp();
    H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("TKBD"), 8, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    ASSERT_EQ(L_TASK_Start(VIEWKEYTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetchU32(FCID_TVKY, &u32, &bValid, nullptr) && bValid;
    }));
  }

  static void SendKey(GENERIC_MESSAGE* pMsg) {
    ASSERT_EQ(L_MBOX_SendWait(M_VIEWKEY, pMsg, EXTREMELY_HIGH_PRIORITY, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }

  static void Command(CMD_ID cmd) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = cmd;
    SendKey(pMsg);
    Sync();
  }

  static void Key(U32 key, KEY_STATE state) {
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = key;
    pMsg->state = state;
    SendKey(&pMsg->Header);
    Sync();
  }

  static S32 Saved() {
    S32 s32 = -100;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchS32(FCID_SVEW, &s32, &bValid, nullptr);
    return s32;
  }
};

TEST_F(ViewKeyTask, FirstViewFollowsRunStateAndSavedView) {
  Register(21, USED_BY_NONE, 1);
  Register(23, USED_BY_NONE, 2);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_SVEW, 21, P_NORMAL);
  Command(CMD_ID_RUN_SYSTEM);
  EXPECT_EQ(U_VIEW_eCurrentView(), 21);
  SetView(23);
  Command(CMD_ID_RUN_SYSTEM);  // the second does nothing
  EXPECT_EQ(U_VIEW_eCurrentView(), 23);
}

// The view task steps CVEW under RES_VIEW_LIST (the splash screen is removed at start while
// it is the current view); the saved view written at start waits for the lock, so it cannot
// fall between the step's read and write and be overwritten.
// A live run of a unit whose owner has not yet said which transducer is plugged in (SRDF:
// the quick set-up of a new unit) starts in the 2-D sonar view, which every transducer feeds;
// a saved view, another run state or a set-up unit keep the default view.
TEST_F(ViewKeyTask, UnitWithoutAChosenTransducerStartsInTheTwoDView) {
  Register(21, USED_BY_NONE, 1);
  Register(22, USED_BY_NONE, 3);
  Register(23, USED_BY_NONE, 2);
  struct Case {
    U32 u32State;
    bool bQuickSetup;
    S32 s32Saved;  // -1: none
    LAYER_ID expected;
  };
  const Case cases[] = {
      {3, true, -1, 21}, {3, true, 23, 23}, {3, false, -1, 23}, {6, true, -1, 23}, {4, true, -1, 23},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(L_TASK_Terminate(VIEWKEYTASK), 0);
    H_DATABASE_bUpdateValueU32(FCID_CCST, c.u32State, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_SRDF, c.bQuickSetup ? TRUE : FALSE, P_NORMAL);
    if (c.s32Saved >= 0) {
      H_DATABASE_bUpdateValueS32(FCID_SVEW, c.s32Saved, P_NORMAL);
    } else {
      H_DATABASE_vDeleteEntry(FCID_SVEW);
    }
    SetView(22);
    ASSERT_EQ(L_TASK_Start(VIEWKEYTASK), 0);
    Command(CMD_ID_RUN_SYSTEM);
    EXPECT_EQ(U_VIEW_eCurrentView(), c.expected)
        << "state " << c.u32State << " quick set-up " << c.bQuickSetup << " saved " << c.s32Saved;
  }
}

TEST_F(ViewKeyTask, FirstViewIsWrittenUnderTheViewListLock) {
  Register(21, USED_BY_NONE, 1);
  Register(23, USED_BY_NONE, 2);
  SetView(21);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_SVEW, 23, P_NORMAL);
  L_MUTEX_LockWait(RES_VIEW_LIST);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_RUN_SYSTEM;
  ASSERT_EQ(L_MBOX_Send(M_VIEWKEY, pMsg, NORMAL_PRIORITY, 0), 0);
  L_CLOCK_Sleep(200);
  EXPECT_EQ(U_VIEW_eCurrentView(), 21);
  L_MUTEX_Unlock(RES_VIEW_LIST);
  EXPECT_TRUE(TEST_bWaitFor([] { return U_VIEW_eCurrentView() == 23; }));
}

TEST_F(ViewKeyTask, ShopDemoStartsInTheDefaultView) {
  Register(21, USED_BY_NONE, 1);
  Register(23, USED_BY_NONE, 2);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 6, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_SVEW, 21, P_NORMAL);
  Command(CMD_ID_RUN_SYSTEM);
  EXPECT_EQ(U_VIEW_eCurrentView(), VIEWKEY_DEFAULT_VIEW);
}

TEST_F(ViewKeyTask, DiagnosticStateKeepsTheView) {
  Register(151, USED_BY_NONE, 1);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 7, P_NORMAL);
  SetView(151);
  Command(CMD_ID_RUN_SYSTEM);
  EXPECT_EQ(U_VIEW_eCurrentView(), 151);
}

TEST_F(ViewKeyTask, ViewStepsForwardAndExitStepsBackWrapping) {
  Register(21, USED_BY_NONE, 1);
  Register(23, USED_BY_NONE, 2);
  Register(32, USED_BY_NONE, 3);
  Register(300, USED_BY_ALL, 4);
  SetView(21);
  Key(KEY_BIT_VIEW, KEY_DOWN);
  EXPECT_EQ(U_VIEW_eCurrentView(), 21);  // a press alone changes nothing
  Key(KEY_BIT_VIEW, KEY_UP);
  EXPECT_EQ(U_VIEW_eCurrentView(), 23);
  Key(KEY_BIT_EXIT, KEY_DOWN);
  EXPECT_EQ(U_VIEW_eCurrentView(), 21);
  Key(KEY_BIT_EXIT, KEY_UP);
  EXPECT_EQ(U_VIEW_eCurrentView(), 21);
  Key(KEY_BIT_EXIT, KEY_DOWN);  // on the first visible view: wraps to the last
  EXPECT_EQ(U_VIEW_eCurrentView(), 32);
  SetView(99);  // not in the list: the last one too
  Key(KEY_BIT_EXIT, KEY_DOWN);
  EXPECT_EQ(U_VIEW_eCurrentView(), 32);
}

// The test station's screen (in-line test, 9) and the PC-connect screen (8, where an update
// restores the defaults with its notice on screen) stay.
TEST_F(ViewKeyTask, FactoryResetReturnsToTheDefaultViewExceptInLineTestAndPcConnect) {
  Register(21, USED_BY_NONE, 1);
  Register(23, USED_BY_NONE, 2);
  SetView(21);
  Command(CMD_ID_RESET_POS);
  EXPECT_EQ(U_VIEW_eCurrentView(), VIEWKEY_DEFAULT_VIEW);
  for (const U32 u32State : {9u, 8u}) {
    SetView(21);
    H_DATABASE_bUpdateValueU32(FCID_CCST, u32State, P_NORMAL);
    Command(CMD_ID_RESET_POS);
    EXPECT_EQ(U_VIEW_eCurrentView(), 21) << "run state " << u32State;
  }
}

TEST_F(ViewKeyTask, ShutdownSavesTheViewOnlyInUserStates) {
  struct Case {
    U32 state;
    bool saves;
  };
  S32 expected = -100;
  LAYER_ID view = 30;
  for (LAYER_ID layer = 31; layer <= 35; ++layer) Register(layer, USED_BY_NONE, 1);
  for (const Case& c : {Case{2, false}, Case{6, false}, Case{7, false}, Case{3, true}, Case{4, true}}) {
    H_DATABASE_bUpdateValueU32(FCID_CCST, c.state, P_NORMAL);
    SetView(++view);
    Command(CMD_ID_SHUTDOWN);
    if (c.saves) expected = view;
    EXPECT_EQ(Saved(), expected) << "state " << c.state;
  }
}

}  // namespace
