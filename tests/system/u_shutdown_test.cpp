// Orderly shutdown on the real task layer: test tasks publish T items and acknowledge
// CMD_ID_SHUTDOWN; the reset ends the process with status 10.
#include "system/u_shutdown.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/dd_power.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_shutdown.h"
#include "system/nvram_env.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"

namespace {

std::mutex s_lock;
std::vector<std::string> s_told;
std::atomic<int> s_ready{0};
// The settings task's time for its save, and whether it got through one before the process
// would have gone on.
std::atomic<TICKS> s_settingsDelay{300};
std::atomic<bool> s_settingsSaved{false};

void Told(const char* name) {
  std::lock_guard<std::mutex> guard(s_lock);
  s_told.push_back(name);
}

// A task that publishes its item, then records and acknowledges every message.
void Serve(const char* item, MBOX mbox, const std::atomic<TICKS>& delay, std::atomic<bool>* pDone = nullptr) {
  FOURCHARID id = item[0] | item[1] << 8 | item[2] << 16 | static_cast<U32>(item[3]) << 24;
  H_DATABASE_bUpdateEverythingU32(id, mbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  ++s_ready;
  for (;;) {
    void* p = L_MBOX_ReceiveWait(mbox);
    const bool bShutdown = static_cast<GENERIC_MESSAGE*>(p)->Cmd == CMD_ID_SHUTDOWN;
    if (bShutdown) Told(item);
    if (delay > 0) L_CLOCK_Sleep(delay);
    if (bShutdown && pDone != nullptr) *pDone = true;
    H_MEMORY_vDumpMail(p);
  }
}

void Serve(const char* item, MBOX mbox, TICKS delay) {
  const std::atomic<TICKS> fixed{delay};
  Serve(item, mbox, fixed);
}

}  // namespace

// Spare task slots of this build, given bodies for the test.
void T_DUMMY_vMain(void) { Serve("TDUM", 3, 0); }
void T_BAROMETER_vMain(void) { Serve("TTON", 22, 0); }       // the tone task's item
void T_ACC_COMM_vMain(void) { Serve("TDSP", 27, 0); }        // spared by the list
void T_BUTTON_vMain(void) { Serve("TNVR", 32, s_settingsDelay, &s_settingsSaved); }  // settings: waited for without limit
void T_CHART_INFO_vMain(void) { Serve("TSLO", 33, 1500); }   // answers too late
void T_3D_HISTORY_vMain(void) { Serve("TKBD", 34, 0); }      // the caller itself

namespace {

// Each test starts with no task told, none ready, and the settings task's usual save time.
class Shutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    NvrSetUpDirectories();
    InitTaskLayerAndDatabase();
    std::lock_guard<std::mutex> guard(s_lock);
    s_told.clear();
    s_ready = 0;
    s_settingsDelay = 300;
    s_settingsSaved = false;
  }
  void TearDown() override { EXPECT_EQ(TEST_nEndTasks(), 0); }
};

TEST_F(Shutdown, EveryTaskIsToldOnceAndTheSettingsTaskLast) {
  for (TASK t : {3, 23, 28, 31, 32, 33}) ASSERT_EQ(L_TASK_Start(t), 0);
  ASSERT_TRUE(NvrWaitFor([] { return s_ready.load() == 6; }));
  const FOURCHARID noKill[] = {FCID_TDSP, FCID_TKBD, FOURCHARID_MAKE("TSND"), 0};
  U_SHUTDOWN_vShutdown(noKill);
  std::lock_guard<std::mutex> guard(s_lock);
  ASSERT_EQ(s_told.size(), 4u);
  EXPECT_EQ(s_told.back(), "TNVR");  // told last
  std::vector<std::string> first(s_told.begin(), s_told.end() - 1);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{"TDUM", "TSLO", "TTON"}));
}

// The slow task's acknowledgement comes a second after its wait ended, while the settings
// task is still saving: it must not be taken for the settings task's.
TEST_F(Shutdown, ALateAcknowledgementNeverEndsTheWaitForTheSettingsSave) {
  s_settingsDelay = 4000;
  for (TASK t : {31, 32}) ASSERT_EQ(L_TASK_Start(t), 0);  // the settings task and the slow one
  ASSERT_TRUE(NvrWaitFor([] { return s_ready.load() == 2; }));
  U_SHUTDOWN_vShutdown(nullptr);
  EXPECT_TRUE(s_settingsSaved.load()) << "the shutdown returned before the settings task had saved";
}

TEST_F(Shutdown, WithoutASettingsTaskItReturnsAfterTheWalk) {
  ASSERT_EQ(L_TASK_Start(3), 0);
  ASSERT_TRUE(NvrWaitFor([] { return s_ready.load() == 1; }));
  U_SHUTDOWN_vShutdown(nullptr);
  std::lock_guard<std::mutex> guard(s_lock);
  EXPECT_EQ(s_told, (std::vector<std::string>{"TDUM"}));
}

TEST(Reset, EndsWithStatusTenAfterTheExitLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        fflush(stdout);
        dup2(2, 1);  // the log line goes to standard output
        H_SHUTDOWN_vRegisterPowerOff(DD_POWER_vShutdown);  // as the start-up root does
        U_RESET_vReset(TRUE, TRUE);
      },
      ::testing::ExitedWithCode(10), "exit from file dd_power line #88 status 10");
}

}  // namespace
