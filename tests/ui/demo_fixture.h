// Store-demo tests: the test thread plays the key task (it owns the demo timer and calls the
// demo's steps itself); helpers play a script line by line and read the state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/g_truetype.h"
#include "platform/host_root.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "ui/t_keyboard_pos.h"
#include "ui/t_keyboard_script.h"
#include "util/u_wstring.h"

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    U_WSTRING_vUpdateCurrentLanguage();  // the text mode of the empty store, not an earlier test's
    T_KEYBOARD_vPOSInit();  // what the key task's start does: the demo as at load
    ASSERT_TRUE(G_TRUETYPE_bInit());
  }
  // The demo's exit box, photo and run end with the test (other tests draw the overlays that
  // make room for the exit box), after a key task the test started.
  void TearDown() override {
    EXPECT_EQ(TEST_nEndTasks(), 0);
    T_KEYBOARD_vPOSInit();
  }

  // Makes text the script, from its top, without the opening VIEW presses.
  void Script(const std::string& text) {
    script = text;
    T_KEYBOARD_vResetPOSScript(0);
    T_KEYBOARD_vSetPOSScript(script.c_str(), static_cast<U32>(script.size()));
  }

  // Plays n interpreter steps as the demo timer's ticks do.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      L_MUTEX_LockWait(RES_POS_TUTORIAL);
      T_KEYBOARD_vProcessPOSScript();
      L_MUTEX_Unlock(RES_POS_TUTORIAL);
    }
  }

  static U32 U32Item(FOURCHARID id) {
    U32 u32 = 0xDEADBEEF;
    H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
    return u32;
  }

  // Publishes mailbox item id -> mbox as a task does (for reset broadcasts and key clients).
  static void Publish(FOURCHARID id, MBOX mbox) {
    H_DATABASE_bUpdateEverythingU32(id, mbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }

  // Number of messages of command cmd waiting in the mailbox (all are taken and freed).
  static int Drain(MBOX mbox, CMD_ID cmd) {
    int n = 0;
    while (void* pv = L_MBOX_Receive(mbox)) {
      n += static_cast<GENERIC_MESSAGE*>(pv)->Cmd == cmd;
      H_MEMORY_vDumpMail(pv);
    }
    return n;
  }

  std::string root;
  std::string script;
};
