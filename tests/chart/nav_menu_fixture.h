// Navigation-task tests that read what the task asks of the key and menu tasks: their
// mailboxes are stand-ins whose messages the test drains.
#pragma once

#include <vector>

#include "nav_task_fixture.h"
#include "screen/t_view.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"

// Gives the tests two mailboxes that stand in for the key and menu tasks, so whatever the running
// navigation task posts there stays queued until a test reads it. A test typically changes the
// view or presses a key, both of which wait for the navigation task, then drains a mailbox and
// filters or counts the copied messages.
class NavMenus : public NavTask {
 protected:
  // The base SetUp calls this just before it starts the navigation task, so both mailbox entries
  // are already in the store when that task first runs.
  void BeforeStart() override {
    L_MBOX_DefineSema(M_KEYB, SEMA_MBOX_KEYB);
    L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // Discards what the task posted while starting, so a test's first drain holds only what the test
  // itself caused.
  void SetUp() override {
    NavTask::SetUp();
    Drain(M_KEYB);
    Drain(M_MENU);
  }

  // Only the member that matches cmd is filled and the others stay zero, so check cmd before
  // reading one.
  struct Message {
    CMD_ID cmd;
    MSG_REGISTER_FOR_KEYS reg;
    MSG_UNREGISTER_FOR_KEYS unreg;
    MSG_ADD_MENU_ITEM add;
    MSG_REMOVE_MENU remove;
  };
  static std::vector<Message> Drain(MBOX mbox) {
    std::vector<Message> out;
    while (void* pv = L_MBOX_Receive(mbox)) {
      Message m = {};
      m.cmd = static_cast<GENERIC_MESSAGE*>(pv)->Cmd;
      if (m.cmd == CMD_ID_REGISTER_FOR_KEYS) m.reg = *static_cast<MSG_REGISTER_FOR_KEYS*>(pv);
      if (m.cmd == CMD_ID_UNREGISTER_FOR_KEYS) m.unreg = *static_cast<MSG_UNREGISTER_FOR_KEYS*>(pv);
      if (m.cmd == CMD_ID_REGISTER_MENU_ITEM || m.cmd == CMD_ID_REGISTER_FLOATING_MENU_ITEM)
        m.add = *static_cast<MSG_ADD_MENU_ITEM*>(pv);
      if (m.cmd == CMD_ID_UNREGISTER_MENU_ITEM) m.remove = *static_cast<MSG_REMOVE_MENU*>(pv);
      out.push_back(m);
      // The mail is released only after its contents have been copied out.
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
  static void View(LAYER_ID view, S32 nSplit) {
    H_DATABASE_bUpdateEverythingS32(FCID_CVAS, nSplit, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    // Written after the split, so a reader that sees the new view also finds its split.
    H_DATABASE_bUpdateEverythingS32(FCID_CVEW, view, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    Sync();
  }
  static void PressKey(U32 u32Key, KEY_STATE state) {
    MSG_KEY_CHANGE key = {};
    key.Header.Cmd = CMD_ID_KEY_CHANGE;
    key.key = u32Key;
    key.state = state;
    key.cursor = CURSOR_UP;
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof key));
    *pMsg = key;
    ASSERT_EQ(L_MBOX_SendWait(M_NAV, pMsg, NORMAL_PRIORITY, kNavTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }
  // The registrations of the navigation keys, without those of EXIT (which follows the
  // cursor and the track-memory warning).
  static std::vector<Message> NavKeys(const std::vector<Message>& v) {
    std::vector<Message> out;
    for (const Message& m : v) {
      // An exact match: a mask of 0x08 is dropped, while 0x0C would be kept.
      if (m.cmd == CMD_ID_REGISTER_FOR_KEYS && m.reg.keys != 0x08) out.push_back(m);
      if (m.cmd == CMD_ID_UNREGISTER_FOR_KEYS && m.unreg.keys != 0x08) out.push_back(m);
    }
    return out;
  }
  // Menu items registered (or removed) under a label, counted.
  static int Added(const std::vector<Message>& v, const char* const* pLabel) {
    int n = 0;
    // Labels match by pointer, not by text, and floating items are not counted.
    for (const Message& m : v) n += m.cmd == CMD_ID_REGISTER_MENU_ITEM && m.add.descriptor.pMenuName == pLabel;
    return n;
  }
  static int Removed(const std::vector<Message>& v, const char* const* pLabel) {
    int n = 0;
    for (const Message& m : v) n += m.cmd == CMD_ID_UNREGISTER_MENU_ITEM && m.remove.pMenuName == pLabel;
    return n;
  }
};
