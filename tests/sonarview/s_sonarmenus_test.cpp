// Sonar menus: which items the enable functions post to the menu task, by fishing mode,
// transducer and super-user setting, and that removal names the tab they were put in.
#include "sonarview/s_sonarmenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_messages.h"
#include "sonarview/s_sonarviews.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menu.h"

namespace {

struct Posted {
  CMD_ID cmd;
  MENU_TEXT name;
  MENU_TEXT tab;
  LAYER_ID view;
  SPLIT_WINDOW_TYPE split;
};

class SonarMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // Drains the menu mailbox.
  static std::vector<Posted> Drain() {
    std::vector<Posted> out;
    while (void* p = L_MBOX_Receive(M_MENU)) {
      const auto* g = static_cast<GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_MENU_ITEM) {
        const auto* m = static_cast<MSG_ADD_MENU_ITEM*>(p);
        out.push_back({g->Cmd, m->descriptor.pMenuName, m->pTabName, m->view, m->splitType});
      } else if (g->Cmd == CMD_ID_UNREGISTER_MENU_ITEM) {
        const auto* m = static_cast<MSG_REMOVE_MENU*>(p);
        out.push_back({g->Cmd, m->pMenuName, m->pTabName, m->view, m->splitType});
      }
      H_MEMORY_vFree(p);
    }
    return out;
  }
  static int Count(const std::vector<Posted>& v, CMD_ID cmd, MENU_TEXT name, MENU_TEXT tab = nullptr) {
    int n = 0;
    for (const Posted& p : v) n += p.cmd == cmd && p.name == name && (tab == nullptr || p.tab == tab);
    return n;
  }
};

}  // namespace

TEST_F(SonarMenus, IceModeTurnsSensitivityIntoGainMovesContrastToTheMainMenuAndClutterToTheHotMenu) {
  const int panes = static_cast<int>(All2DViews.size());
  for (BOOLEAN bIce : {FALSE, TRUE}) {
    SCOPED_TRACE(bIce);
    H_DATABASE_bUpdateValueBoolean(FCID_SICE, bIce, 2);
    vMenuSensitivity(TRUE);
    vMenuSurfaceClutter(TRUE);
    const auto v = Drain();
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, bIce ? Gain_Label : Sensitivity_Label), panes);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, bIce ? Sensitivity_Label : Gain_Label), 0);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Contrast_Label, Sonar), bIce ? 1 : 0);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Contrast_Label), bIce ? 1 : panes);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Surface_Clutter), bIce ? panes : 1);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Surface_Clutter, Sonar), bIce ? 0 : 1);
  }
}

TEST_F(SonarMenus, RemovalNamesTheTabTheItemWasPutIn) {
  H_DATABASE_bUpdateValueBoolean(FCID_SMSU, TRUE, 2);
  vMenuDepthAlarm(FALSE);
  vMenuFishAlarm(FALSE);
  vMenu200kHzFrequency(FALSE);
  vMenuDepthOffset(FALSE);
  const auto v = Drain();
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Depth_Alarm, Alarms), 1);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Fishglyph_Alarm, Alarms), 1);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Adj_200kHz, Sonar), 1);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Depth_Offset, ::Setup), 1);
  // Without super-user the debug items neither register nor remove.
  H_DATABASE_bUpdateValueBoolean(FCID_SMSU, FALSE, 2);
  vMenu200kHzFrequency(TRUE);
  vMenu200kHzFrequency(FALSE);
  vMenuDebugDepthLine(TRUE);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SonarMenus, PvPingsWithADigitalDepthSourceOffersOnlyTheCombinedPingsAndForcesThem) {
  H_DATABASE_bUpdateValueU32(FCID_SPVP, 1, 2);
  H_DATABASE_bUpdateValueU32(FCID_SDDS, 1, 2);
  vPVPingsMenu(TRUE);
  auto v = Drain();
  ASSERT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, PV_Pings, Sonar), 1);
  U32 u = 9;
  H_DATABASE_bFetchU32(FCID_SPVP, &u, nullptr, nullptr);
  EXPECT_EQ(u, 0u);
  // In ice mode the cross-check leaves the item alone.
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, 2);
  S_TRANSDUCER_vCrossCheckPVPingsSource(0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SonarMenus, ChartSpeedSkipsTheFlasherPanesAndJiggingRegistersOnce) {
  vMenuChartSpeed(TRUE);
  auto v = Drain();
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Chart_Speed),
            static_cast<int>(All2DViews.size() - 4 + AllSideViews.size() + AllPlumbviewViews.size()));
  for (const Posted& p : v) EXPECT_FALSE(p.view == 62 && p.split == SPLIT_FULL_WINDOW);

  vMenuJigging(9, 5);
  vMenuJigging(9, 5);
  EXPECT_EQ(Count(Drain(), CMD_ID_REGISTER_MENU_ITEM, Jigging_Mode), static_cast<int>(All2DViews.size()));
  H_DATABASE_bUpdateValueBoolean(FCID_SJIG, TRUE, 2);
  vMenuJigging(9, 0);
  EXPECT_EQ(Count(Drain(), CMD_ID_UNREGISTER_MENU_ITEM, Jigging_Mode), static_cast<int>(All2DViews.size()));
  BOOLEAN b = TRUE;
  H_DATABASE_bFetchBoolean(FCID_SJIG, &b, nullptr, nullptr);
  EXPECT_FALSE(b);
}
