// The accessory task on its thread: start-up (mailbox item, SVAC, the view's layers), the
// diagnostic state showing the view and shutdown restoring the user's setting, and the list
// in a Unicode language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instruments/t_acc.h"
#include "platform/host_root.h"
#include "system/h_database.h"
#include "system/system_state.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"

namespace {

constexpr SEMA kTestAck = 310;

class AccTask : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    U_WSTRING_vUpdateCurrentLanguage();  // the empty store's language, not an earlier test's
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueBoolean(FCID_SVAC, FALSE, P_NORMAL);
    L_MBOX_DefineSema(M_ACCESSORY, SEMA_MBOX_ACC);
    ASSERT_EQ(L_TASK_Start(ACCTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return L_SEMA_GetWaitingTaskID(SEMA_MBOX_ACC) == ACCTASK; }));
  }
  // The next test starts in the language of an empty store, whatever this one chose.
  void TearDown() override {
    TEST_nEndTasks();
    H_DATABASE_vDeleteEntry(FCID_SLNG);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  static void send(CMD_ID cmd) {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = cmd;
    L_MBOX_SendWait(M_ACCESSORY, p, NORMAL_PRIORITY, kTestAck);
    H_MEMORY_vFree(p);
  }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    T_ACC_vLockList();
    for (const SUPPORTED_ACCESSORY* p = T_ACC_pGetAccoryList(); p != nullptr; p = p->next) {
      out.push_back(p->pAccessoryName[nCurrentLanguage()]);
    }
    T_ACC_vUnlockList();
    return out;
  }
};

TEST_F(AccTask, StartRegistersTheViewAndTheDiagnosticStateShowsItUntilShutdown) {
  EXPECT_EQ(H_DATABASE_u32FetchOr(FCID_TAUX, 0), U32{M_ACCESSORY});
  std::vector<std::pair<LAYER_ID, LAYER_ID>> layers;
  while (void* p = L_MBOX_Receive(M_VIEW)) {
    auto* m = static_cast<MSG_REGISTER_LAYER*>(p);
    if (m->Header.Cmd == CMD_ID_REGISTER_LAYER) layers.push_back({m->layer, m->where_used});
    if (m->layer == DIAGNOSTIC_ACCESSORY_CATALOG) {
      EXPECT_EQ(m->fcidDisplayFlag, FCID_SVAC);
      EXPECT_FALSE(m->bDisplay);
    }
    H_MEMORY_vFree(p);
  }
  EXPECT_EQ(layers, (std::vector<std::pair<LAYER_ID, LAYER_ID>>{{DIAGNOSTIC_ACCESSORY_CATALOG, USED_BY_NONE},
                                                                {INFO_ACCESSORY_LAYER, DIAGNOSTIC_ACCESSORY_CATALOG}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"GPS", "Remote", "Remote Dongle", "Speed", "Temperature"}));
  H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_DIAGNOSTIC, P_NORMAL);
  send(CMD_ID_RUN_SYSTEM);
  EXPECT_TRUE(H_DATABASE_bFetchBooleanOr(FCID_SVAC, FALSE));
  send(CMD_ID_SHUTDOWN);
  EXPECT_FALSE(H_DATABASE_bFetchBooleanOr(FCID_SVAC, TRUE));
  // After shutdown only the factory reset is still acted on.
  send(CMD_ID_RUN_SYSTEM);
  EXPECT_FALSE(H_DATABASE_bFetchBooleanOr(FCID_SVAC, TRUE));
}

TEST_F(AccTask, AUnicodeLanguageListsTheThreeInstruments) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_JAPANESE, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  send(CMD_ID_RESET_POS);  // rebuilds the list, now in the new language
  const std::vector<std::string> n = names();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_TRUE(U_WSTRING_bIsUnicodeLanguage());
}

}  // namespace
