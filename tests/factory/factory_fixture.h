// Factory test task tests: the task runs in the test process; the test plays the station on
// port 2's queues (what the UART task would pump to and from the peer) and stands in for the
// tasks the connect sequence talks to (view, sonar tasks, settings task).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "drivers/h_coproc.h"
#include "factory/t_inlinetest.h"
#include "factory/t_inlinetest_hw.h"
#include "factory/t_inlinetest_state.h"
#include "factory/u_inlinetest.h"
#include "platform/host_root.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/h_nvram.h"
#include "system/l_utils.h"
#include "system/lm_options.h"
#include "system/t_nvram.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"

// The task is linked in by its test: the program's task table names it weakly.
__attribute__((used)) inline void (*const kInlineTestEntry)(void) = T_INLINETEST_vMain;

inline constexpr MBOX kViewStandIn = M_VIEW;
inline constexpr MBOX kSettingsStandIn = M_NVRAM;

// Puts station text into port 2's receive queue, one element per character.
inline void TEST_vStationSends(const std::string& text) {
  for (unsigned char c : text) {
    const U16 u16 = c;
    ASSERT_EQ(L_QUEUE_PutWait(Q_RECEIVE_UART2, &u16), 0);
  }
}

// One key event to the factory test task's mailbox, as the key task sends it.
inline void TEST_vKey(U32 u32Key, KEY_STATE state, CURSOR_POSITION cursor = CURSOR_UP) {
  auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
  pMsg->key = u32Key;
  pMsg->state = state;
  pMsg->cursor = cursor;
  L_MBOX_Send(M_INLINETEST, pMsg, EXTREMELY_HIGH_PRIORITY, 0);
}

// The station and the stand-in tasks: a thread that collects everything the unit sends on
// port 2, acknowledges whatever reaches the sonar tasks' mailboxes, keeps the layer the
// factory test registers, and answers the settings task's sonar.dat requests from memory.
class FactoryTask : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tasks and the settings in memory of an earlier test go before the folders change.
    TEST_nEndTasks();
    H_NVRAM_vCloseAll();
    root = TEST_sUseFreshRoot();
    dataDir = root + "/data";
    mkdir(dataDir.c_str(), 0777);
    setenv("TESSIL_CWD", dataDir.c_str(), 1);
    PLAT_vReloadEnvironment();
    L_UTILS_vReloadDataDirectory();
    InitTaskLayerAndDatabase();
    H_COPROC_vCloseForTests();  // closed until this test opens it (or leaves it closed)
    L_MBOX_DefineSema(M_INLINETEST, SEMA_MBOX_INLINETEST);
    // The UART task binds the port's receive queue to its semaphore.
    L_QUEUE_DefineSema(Q_RECEIVE_UART2, SEMA_QUEUE_RX2, QNE);
    if (SonarReady()) {
      H_COPROC_vInitialize();
      H_DATABASE_bUpdateEverythingU32(FCID_TSMG, M_HISTORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, kViewStandIn, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TNVR, kSettingsStandIn, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_SBAK, 8, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    opt_factory_mode = FALSE;
    station = std::thread([this] { Station(); });
    ASSERT_EQ(L_TASK_Start(INLINETESTTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] {
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetch(FCID_TTST, nullptr, &bValid, nullptr) && bValid;
    })) << "the factory test task did not publish its mailbox";
  }

  // FALSE: the coprocessor stays closed and the sonar tasks never publish their mailboxes.
  virtual bool SonarReady() const { return true; }
  // A message that reached a sonar task's mailbox: acknowledged at once.
  virtual void SonarMail(MBOX, void* pv) { H_MEMORY_vDumpMail(pv); }
  // Once in each round of the station's thread.
  virtual void StationRound() {}

  void TearDown() override {
    stop = true;
    station.join();
    EXPECT_EQ(TEST_nEndTasks(), 0);
  }

  // The connect sequence, as a "?" line would start it; waits for its last line.
  void Connect() {
    L_SEMA_Signal(SEMA_TEST_CONNECT);
    ASSERT_TRUE(WaitForText("seconds\r\n", 20000)) << "connect did not finish: " << Received();
  }

  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
  }
  size_t Mark() { return Received().size(); }
  bool WaitForText(const std::string& text, TICKS limit = 10000, size_t from = 0) {
    return TEST_bWaitFor([&] { return Received().find(text, from) != std::string::npos; }, limit);
  }

  // Sends one command and returns its reply line (without CR LF) once both lines came.
  std::string Command(const std::string& frame, TICKS limit = 10000) {
    const size_t mark = Mark();
    TEST_vStationSends(frame);
    const std::string head = "Command received--processing\r\n";
    std::string reply;
    const bool bDone = TEST_bWaitFor(
        [&] {
          const std::string all = Received();
          const size_t at = all.find(head, mark);
          if (at == std::string::npos) return false;
          const size_t end = all.find("\r\n", at + head.size());
          if (end == std::string::npos) return false;
          reply = all.substr(at + head.size(), end - at - head.size());
          return true;
        },
        limit);
    EXPECT_TRUE(bDone) << "no reply to " << frame << "; received: " << Received().substr(mark);
    return reply;
  }

  // The idle screen's status text.
  static void TestStatusText(const char* pcExpected) {
    INLINETEST_LOCK lock;
    EXPECT_STREQ(T_INLINETEST_sState().strStartingTest, pcExpected);
  }

  // What the settings task stand-in holds as "sonar.dat".
  SONAR_DATA_BLOCK StoredBlock() {
    std::lock_guard<std::mutex> lock(mutex);
    return sonarDat;
  }

  std::string root;
  std::string dataDir;
  std::atomic<int> nOwnerTextErases{0};
  std::atomic<bool> stop{false};
  std::atomic<DRAW_FUNCTION*> pRegisteredDraw{nullptr};
  std::atomic<int> nRegisteredLayer{0};
  std::atomic<int> nSonarWrites{0};
  std::mutex mutex;
  std::string received;
  SONAR_DATA_BLOCK sonarDat{};
  std::thread station;

 private:
  void Station() {
    while (!stop) {
      U8 u8 = 0;
      while (L_QUEUE_Get(Q_TRANSMIT_UART2, &u8) == 0) {
        std::lock_guard<std::mutex> lock(mutex);
        received += static_cast<char>(u8);
      }
      for (MBOX mbox : {M_PING, M_PROCESS, M_HISTORY}) {
        while (void* pv = L_MBOX_Receive(mbox)) SonarMail(mbox, pv);
      }
      StationRound();
      while (void* pv = L_MBOX_Receive(kViewStandIn)) {
        const auto* pRegister = static_cast<MSG_REGISTER_LAYER*>(pv);
        if (pRegister->Header.Cmd == CMD_ID_REGISTER_LAYER) {
          pRegisteredDraw = pRegister->pDrawFunction;
          nRegisteredLayer = pRegister->layer;
        }
        H_MEMORY_vDumpMail(pv);
      }
      while (void* pv = L_MBOX_Receive(kSettingsStandIn)) {
        auto* pSonar = static_cast<MSG_SONAR_DATA*>(pv);
        if (pSonar->Header.Cmd == CMD_ID_WRITE_PERSONALIZED) {
          const auto* pOwner = static_cast<MSG_READ_PERSONALIZED*>(pv);
          const PERSONALIZATION_DATA_BLOCK zero{};
          if (std::memcmp(pOwner->pPersonData, &zero, sizeof zero) == 0) ++nOwnerTextErases;
          static_cast<MSG_READ_PERSONALIZED*>(pv)->bSuccess = TRUE;
        } else if (pSonar->Header.Cmd == CMD_ID_WRITE_SONAR_DATA) {
          std::lock_guard<std::mutex> lock(mutex);
          sonarDat = *pSonar->pSonarData;
          pSonar->bSuccess = TRUE;
          ++nSonarWrites;
        } else if (pSonar->Header.Cmd == CMD_ID_READ_SONAR_DATA) {
          std::lock_guard<std::mutex> lock(mutex);
          *pSonar->pSonarData = sonarDat;
          pSonar->bSuccess = TRUE;
        }
        H_MEMORY_vDumpMail(pv);
      }
      L_CLOCK_Sleep(1);
    }
  }
};
