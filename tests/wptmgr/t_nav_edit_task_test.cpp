// The navigation task gives its key messages to the open edit page first: a page takes EXIT
// and the cursor pad from the task's mailbox and leaves it the other keys, the remote's
// CHECK key among them.
#include <atomic>

#include "chart/nav_task_fixture.h"
#include "lang_messages.h"
#include "screen/u_keyboard.h"
#include "wptmgr/t_nav_edit.h"

namespace {

std::atomic<U32> g_u32Selected{0xFFFFFFFF};
void OnWaypoint(U32 u32Slot) { g_u32Selected = u32Slot; }

class NavTaskPages : public NavTask {
 protected:
  // A key message through the navigation task's mailbox, handled before this returns.
  static void SendKey(U32 u32Key, CURSOR_POSITION cursor = CURSOR_UP) {
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = u32Key;
    pMsg->state = KEY_DOWN;
    pMsg->count = 1;
    pMsg->cursor = cursor;
    ASSERT_EQ(L_MBOX_SendWait(M_NAV, pMsg, EXTREMELY_HIGH_PRIORITY, kNavTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }
};

TEST_F(NavTaskPages, TheOpenPageTakesItsKeysFromTheNavigationTask) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  AddWaypoint(1000, 6000000);
  const U16 u16Second = AddWaypoint(2000, 6000000);
  L_MUTEX_Unlock(RES_NAV_DATA);
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));

  SendKey(0x200);  // the remote's CHECK key: not the page's
  SendKey(KEY_BIT_MENU);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_SELECT_WAYPOINT);

  SendKey(KEY_BIT_CURSOR, CURSOR_SOUTH);
  SendKey(KEY_BIT_CURSOR, CURSOR_SOUTH);
  SendKey(KEY_BIT_CURSOR, CURSOR_EAST);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(g_u32Selected.load(), u16Second);  // both unnamed: the later slot sorts second

  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  SendKey(KEY_BIT_EXIT);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

}  // namespace
