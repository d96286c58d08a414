// Service-task tests: the task layer and data store in the test process, stand-in mailboxes
// for the tasks a service talks to (their messages are collected by the test), and helpers
// that send a task messages and wait until it has handled them.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

#include "drivers/h_coproc.h"
#include "drivers/h_tone.h"
#include "platform/host_root.h"
#include "services/t_alarm.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"

// The semaphore the test thread waits on for acknowledgements (no task of the tests uses it).
inline constexpr SEMA kTestAck = 310;

// Publishes a mailbox item the way a task does at its start.
inline void TEST_vPublishMailbox(FOURCHARID id, MBOX mbox) {
  H_DATABASE_bUpdateEverythingU32(id, mbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
}

// Waits until the task behind mbox has handled everything sent to it so far.
inline void TEST_vSync(MBOX mbox) {
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_INVALID_ID;
  L_MBOX_SendWait(mbox, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck);
  H_MEMORY_vFree(pMsg);
}

// Sends a copy of a message record and waits until the task has handled it.
template <typename T>
void TEST_vSendWait(MBOX mbox, const T& record, PRIORITY priority = NORMAL_PRIORITY) {
  auto* pMsg = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  *pMsg = record;
  ASSERT_EQ(L_MBOX_SendWait(mbox, pMsg, priority, kTestAck), 0);
  H_MEMORY_vFree(pMsg);
}

// Takes every message waiting in a stand-in mailbox, copying the ones of type T (by command)
// and releasing all.
template <typename T>
std::vector<T> TEST_vTake(MBOX mbox, CMD_ID cmd) {
  std::vector<T> out;
  while (void* pv = L_MBOX_Receive(mbox)) {
    if (static_cast<GENERIC_MESSAGE*>(pv)->Cmd == cmd) out.push_back(*static_cast<T*>(pv));
    H_MEMORY_vDumpMail(pv);
  }
  return out;
}

// Consumes a pending signal of s (a key click); TRUE when there was one.
inline bool TEST_bTakeSignal(SEMA s, TICKS wait = 0) { return L_SEMA_WaitTicks(s, wait == 0 ? 1 : wait) == 0; }

// Context switches so far of this process's threads named pcName (the task layer names a
// task's thread after its task): a thread that sleeps until it has work adds none while idle,
// one that polls adds one per poll.
inline unsigned long long TEST_u64ThreadSwitches(const char* pcName) {
  unsigned long long u64Total = 0;
  DIR* pDir = opendir("/proc/self/task");
  if (pDir == nullptr) return 0;
  while (const dirent* pEntry = readdir(pDir)) {
    if (pEntry->d_name[0] == '.') continue;
    const std::string dir = std::string("/proc/self/task/") + pEntry->d_name;
    std::string name;
    std::getline(std::ifstream(dir + "/comm"), name);
    if (name != pcName) continue;
    std::ifstream status(dir + "/status");
    for (std::string line; std::getline(status, line);) {
      // "voluntary_ctxt_switches:" and "nonvoluntary_ctxt_switches:"
      const size_t at = line.find("ctxt_switches:");
      if (at != std::string::npos) u64Total += std::stoull(line.substr(at + 14));
    }
  }
  closedir(pDir);
  return u64Total;
}

class ServiceTask : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    H_COPROC_vCloseForTests();  // the devices of this test's root, the ADC read afresh
    T_ALARM_vResetForTests();       // no alarm or countdown of an earlier test
    // Main binds the mailboxes before any task starts.
    L_MBOX_DefineSema(M_ALARM, SEMA_MBOX_ALARM);
    L_MBOX_DefineSema(M_BATTERY, SEMA_MBOX_BATT);
    L_MBOX_DefineSema(M_WTEMP, SEMA_MBOX_WTEMP);
  }
  // The test's tasks end with it (a battery task left running could still shut down the run).
  void TearDown() override {
    EXPECT_EQ(TEST_nEndTasks(), 0);
    H_TONE_vStopTone();  // a buzzer an ended tone task left sounding falls silent under this root
  }
};
