// A running information task in the test process, with helpers that send it messages and
// wait until it has handled them.
#pragma once

#include <gtest/gtest.h>

#include "info/t_info_hooks.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "ui/t_info.h"

// The information task is reached only through its slot's weak entry: link its module in.
__attribute__((used)) inline void (*const kInfoEntry)(void) = T_INFO_vMain;

// The semaphore the test thread waits on for acknowledgements (no task of the tests uses it).
inline constexpr SEMA kInfoTestAck = 310;

inline bool INFO_bItemValid(FOURCHARID id) {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id, &u32, &bValid, nullptr) && bValid;
}

inline U32 INFO_u32Value(FOURCHARID id) {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(id, &u32, &bValid, nullptr);
  return u32;
}

class InfoTask : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    T_INFO_vResetTaskState();  // also for the tests that draw without the task
    T_INFO_HOOKS_vRegister();  // the features' part of the layers, as at start-up
  }

  // Starts the task (after the test has prepared the store) and waits for its mailbox item.
  static void Start() {
    ASSERT_EQ(L_MBOX_DefineSema(M_INFO, SEMA_MBOX_INFO), 0);
    ASSERT_EQ(L_TASK_Start(INFOTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return INFO_bItemValid(FCID_TINF); }));
    Sync();
  }

  // Sends a command and waits until the task has released it.
  static void Command(CMD_ID cmd, PRIORITY priority = NORMAL_PRIORITY) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = cmd;
    ASSERT_EQ(L_MBOX_SendWait(M_INFO, pMsg, priority, kInfoTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }

  // Waits until the task has handled everything sent to it so far (notices included).
  static void Sync() { Command(CMD_ID_INVALID_ID, EXTREMELY_LOW_PRIORITY); }
};
