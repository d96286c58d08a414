// Language-mode change: the answers of the question that a crossing language choice raises.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "ui/t_menulang.h"

namespace {

// Each test writes the region item FCID_SLNS directly, triggers a language change or answers its
// question, then reads the database items that result. Cancelling must bring the language back to
// one that fits the stored region, which itself stays as it was. Confirming toggles the region
// between 0 and 1 and sets three further items to 1.
void SetRegion(U32 u32Region) {
  H_DATABASE_bUpdateEverythingU32(FCID_SLNS, u32Region, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

TEST_F(MenuTask, CancellingKeepsTheLanguageInsideTheRegion) {
  struct Case {
    U32 region;
    U32 language;
  } const kCases[] = {{0, LANGUAGE_TURKISH}, {1, LANGUAGE_CHINESE_TRADITIONAL}};
  for (const Case& c : kCases) {
    SetRegion(c.region);
    T_MENU_vCancelLanguageModeChange();
    EXPECT_EQ(U32Item(FCID_SLNG), c.language);
    EXPECT_EQ(U32Item(FCID_SLNS), c.region);
    EXPECT_FALSE(T_MENU_bSwitchingLanguage());
  }
}

TEST_F(MenuTask, ConfirmingFlipsTheRegionAndAsksForTheWipe) {
  SetRegion(0);
  T_MENU_vConfirmLanguageModeChange();  // no navigation task: no wipe request
  EXPECT_EQ(U32Item(FCID_SLNS), 1u);
  for (FOURCHARID fcid : {FCID_SDBV, FCID_SRDF, FCID_SSRD}) EXPECT_EQ(U32Item(fcid), 1u);

  // FCID_TNAV now names M_NAV as the navigation mailbox, so this second confirmation has somewhere
  // to send its request. It also starts from region 1, which shows the toggle going back to 0.
  H_DATABASE_bUpdateEverythingU32(FCID_TNAV, M_NAV, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  T_MENU_vConfirmLanguageModeChange();
  EXPECT_EQ(U32Item(FCID_SLNS), 0u);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(L_MBOX_Receive(M_NAV));
  ASSERT_NE(pMsg, nullptr);
  EXPECT_EQ(pMsg->Cmd, CMD_ID_NAV_WIPE_FLASH);
  // Whoever receives the message owns it and has to free it.
  H_MEMORY_vFree(pMsg);
}

TEST_F(MenuTask, ALanguageOfTheSameRegionChangesWithoutAQuestion) {
  SetRegion(0);
  H_DATABASE_bUpdateEverythingU32(FCID_SLNG, LANGUAGE_FRENCH, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
  Sync();
  EXPECT_FALSE(T_MENU_bSwitchingLanguage());
  EXPECT_EQ(U32Item(FCID_SLNG), static_cast<U32>(LANGUAGE_ENGLISH));
}

}  // namespace
