// Menu actions of the sonar views: the enhance dialog, the zoom view's actions and the
// fishing-mode answers.
#include "sonarview/s_sonaractions.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/t_view.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_pvenhance.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "screen/u_keyboard.h"

namespace {

// The number itself is arbitrary: SetUp() publishes it in the database under FCID_TKBD, and the
// actions' key requests are expected to arrive there.
constexpr MBOX kKeyTaskMbox = 2;   // stands for the key task
constexpr MBOX kViewTaskMbox = 3;  // stands for the view task

// Holds copies of the compared fields, so the message can be freed at once. The defaulted
// comparison lets EXPECT_EQ work on whole vectors, order included.
struct KeyRequest {
  U32 keys;
  S32 usage, cursorMode;
  BOOLEAN repeat;
  bool operator==(const KeyRequest&) const = default;
};

class SonarActions : public SonarTest {
 protected:
  void SetUp() override {
    SonarTest::SetUp();
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, kKeyTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, kViewTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    // Clears a click left over from earlier, which would otherwise make GoodClick() succeed
    // without the action having clicked.
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  }
  // With a limit of zero ticks a missing click fails the check at once instead of blocking the
  // test.
  static bool GoodClick() { return L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0; }
  static std::vector<KeyRequest> KeyRequests() {
    std::vector<KeyRequest> out;
    // Empties the mailbox and frees each message, as the receiver owns it; messages with another
    // command are dropped without being reported.
    while (void* pv = L_MBOX_Receive(kKeyTaskMbox)) {
      const auto* p = static_cast<MSG_REGISTER_FOR_KEYS*>(pv);
      if (p->Header.Cmd == CMD_ID_REGISTER_FOR_KEYS) out.push_back({p->keys, p->usage, p->cursor_mode, p->repeat});
      H_MEMORY_vFree(pv);
    }
    return out;
  }
  static std::vector<LAYER_ID> Layers() {
    std::vector<LAYER_ID> out;
    while (void* pv = L_MBOX_Receive(kViewTaskMbox)) {
      const auto* p = static_cast<MSG_REGISTER_LAYER*>(pv);
      // The draw function is compared too, so a layer registered with any other callback does not
      // count as the dialog.
      if (p->Header.Cmd == CMD_ID_REGISTER_LAYER && p->pDrawFunction == T_N_HISTORY_vRenderPvEnhance) out.push_back(p->layer);
      H_MEMORY_vFree(pv);
    }
    return out;
  }
};

}  // namespace

TEST_F(SonarActions, EnhanceDialogClicksTakesEveryKeyAndShowsItsLayer) {
  SonarHistoryState.bPvEnhanceDialogActive = FALSE;
  T_N_HISTORY_vCreatePvEnhanceDialog();
  EXPECT_TRUE(GoodClick());
  EXPECT_TRUE(SonarHistoryState.bPvEnhanceDialogActive);
  // The two masks share no bit and together give 0xFFFF. Key 0x10 is requested separately because
  // it alone repeats and acts as a cursor key.
  const std::vector<KeyRequest> expected = {{0xFFEF, REGISTER_DIALOG_BOX, NOT_CURSOR_KEY, FALSE},
                                            {0x10, REGISTER_DIALOG_BOX, CURSOR_4, TRUE}};
  EXPECT_EQ(KeyRequests(), expected);
  EXPECT_EQ(Layers(), std::vector<LAYER_ID>{PV_ENHANCE_LAYER});
}

TEST_F(SonarActions, ResetBottomZoomAndShowCursor) {
  // Starts from the opposite value, so the later check can only pass if the action itself switched
  // tracking on.
  S_SONARRANGES_vSetTrackBottomZoom(FALSE);
  T_N_HISTORY_vResetBottomZoom();
  EXPECT_TRUE(GoodClick());
  EXPECT_TRUE(S_SONARRANGES_bTrackBottomZoom());

  SonarHistoryState.bShowCursor = FALSE;
  T_N_HISTORY_vShowCursor();
  EXPECT_TRUE(GoodClick());
  EXPECT_TRUE(SonarHistoryState.bShowCursor);
  BOOLEAN bActive = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_ICAC, &bActive, nullptr, nullptr) && bActive);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_MBOX_HISTORY, 0), 0);  // the history task is woken
}

TEST_F(SonarActions, FishingModeAnswers) {
  H_DATABASE_bUpdateEverythingBoolean(FCID_SICE, FALSE, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_N_HISTORY_vActionIceFishing();  // only asks
  T_N_HISTORY_vFishingModeChangeCancel();
  // Preset to the opposite of the expected answer, so the check below depends on the value really
  // fetched. Asking and then cancelling must leave the stored FALSE as it was.
  BOOLEAN bIce = TRUE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr));
  EXPECT_FALSE(bIce);
  T_N_HISTORY_vChangeToIceFishing();
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr) && bIce);
  T_N_HISTORY_vChangeToOpenWater();
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr) && !bIce);
}
