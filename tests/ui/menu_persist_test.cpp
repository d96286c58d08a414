// A setting edited in a menu reaches the settings file through the settings task (the
// settings tests show that a stored setting loads again at the next start).
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "system/h_nvram.h"
#include "system/nvram_env.h"
#include "system/system_state.h"
#include "system/t_nvram.h"

namespace {

TEST_MENU_TEXT(kSelector, "Selector");
TEST_MENU_TEXT(kOne, "One");
TEST_MENU_TEXT(kTwo, "Two");
constexpr FOURCHARID kSetting = FCID_SSS2;

void StartSettingsTask() {
  volatile auto pKeep = &T_NVRAM_vMain;  // links the task body into this program
  (void)pKeep;
  L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
  ASSERT_EQ(L_TASK_Start(NVRTASK), 0);
  ASSERT_TRUE(NvrWaitFor([] {
    U32 v = 0;
    BOOLEAN b = FALSE;
    return H_DATABASE_bFetchU32(FCID_TNVR, &v, &b, nullptr) == TRUE;
  }));
}

void SaveNow() {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_NVR_ID)));
  p->Cmd = CMD_ID_SHUTDOWN;  // saves before it acknowledges
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_NVRAM, p, NORMAL_PRIORITY, kMenuTestAck, 20000), 0);
  H_MEMORY_vFree(p);
}

class MenuSettings : public MenuTask {
 public:
  void SetUp() override {
    NvrSetUpDirectories();
    MenuTask::SetUp();
  }
};

TEST_F(MenuSettings, AnEditedSettingReachesTheSettingsFile) {
  static constexpr MENU_TEXT kChoices[] = {kOne, kTwo};
  static constexpr U32 kValues[] = {3, 8};
  StartSettingsTask();
  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(kSetting, 3, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U_MENU_bRegisterHotSelectorMenu(kSelector, nullptr, 2, kSetting, 2, kChoices, kValues, M_BASIC, kTestView,
                                  SPLIT_FULL_WINDOW);
  Press(KEY_BIT_MENU);
  AgeOpening();
  Hold(CURSOR_EAST, 1);
  ASSERT_EQ(U32Item(kSetting), 8u);
  SaveNow();
  NVR_ENTRY e{kSetting, {}};
  ASSERT_TRUE(H_NVRAM_bGetItemByID(&e));
  EXPECT_EQ(e.data.RawData, 8u);
}

}  // namespace
