// What a detected GPS makes visible (the view and menu tasks are stand-in mailboxes whose
// messages the test reads): nothing before it; after it the chart layers by ice mode with
// each chart information layer registered once, the data boxes, the navigation menus; and
// the sonar panes of the combined chart views for the sonar, the transducer and ice mode.
#include <algorithm>
#include <utility>
#include <vector>

#include "chart/t_chart.h"
#include "chart/ibrf_nav.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "nav_task_fixture.h"
#include "screen/t_view.h"
#include "sonarview/s_plumbviews.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarviewsdraw.h"
#include "ui/u_menu.h"

namespace {

// Flat copy of a register or unregister message, so that a test can inspect it after the mail
// itself is released. An unregistration has no view or draw function to copy, so where is 0 and
// pfn is null.
struct LayerMsg {
  bool bRegister;
  LAYER_ID layer;
  LAYER_ID where;
  DRAW_FUNCTION* pfn;
  SPLIT_WINDOW_TYPE split;
};

// Stands in for the view and menu tasks and lets derived fixtures choose ice mode and transducer
// through Ice() and Transducer(). The helpers empty the mailboxes they read, so each message is
// seen once and every later call reports only what was posted since.
class NavLayers : public NavTask {
 protected:
  virtual bool Ice() const { return false; }
  virtual U32 Transducer() const { return 0; }
  void BeforeStart() override {
    // The mailboxes are defined before their numbers go into the database, where FCID_TVUE and
    // FCID_TMNU name the receivers of layer and menu messages.
    L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
    L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SICE, Ice() ? TRUE : FALSE, P_NORMAL, D_UNKNOWN, nullptr,
                                        DB_NEVER_STALE);
    // With the default of 0 neither the sonar flag nor the transducer status is written here,
    // which is the case without sonar.
    if (Transducer() != 0) {
      H_DATABASE_bUpdateEverythingBoolean(FCID_SSEN, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
      H_DATABASE_bUpdateEverythingU32(FCID_SSTS, Transducer(), P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    }
  }

  static void GpsDetected() { SignalAndWait(SEMA_GPS_DETECTED, "the GPS signal"); }

  // Empties M_VIEW and returns its layer messages in the order they were posted; messages with
  // other commands are released and dropped. Net and Last both depend on that order.
  static std::vector<LayerMsg> Layers() {
    std::vector<LayerMsg> out;
    while (void* pv = L_MBOX_Receive(M_VIEW)) {
      const auto cmd = static_cast<GENERIC_MESSAGE*>(pv)->Cmd;
      if (cmd == CMD_ID_REGISTER_LAYER) {
        const auto* p = static_cast<MSG_REGISTER_LAYER*>(pv);
        out.push_back({true, p->layer, p->where_used, p->pDrawFunction, p->eLocation});
      } else if (cmd == CMD_ID_UNREGISTER_LAYER) {
        const auto* p = static_cast<MSG_UNREGISTER_LAYER*>(pv);
        out.push_back({false, p->layer, 0, nullptr, p->eLocation});
      }
      // Released only after the fields are copied, as p points into this mail.
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
  // Counts registrations under one label, compared by address and not by text. It empties the
  // whole menu mailbox, so a second call for another label would find none of the messages already
  // read here.
  static int MenuItems(const char* const* pLabel) {
    int n = 0;
    while (void* pv = L_MBOX_Receive(M_MENU)) {
      if (static_cast<GENERIC_MESSAGE*>(pv)->Cmd == CMD_ID_REGISTER_MENU_ITEM)
        n += static_cast<MSG_ADD_MENU_ITEM*>(pv)->descriptor.pMenuName == pLabel;
      H_MEMORY_vDumpMail(pv);
    }
    return n;
  }
  // Net registrations of a layer (and pane) after the messages in order.
  static int Net(const std::vector<LayerMsg>& v, LAYER_ID layer, S32 split = -99) {
    int n = 0;
    for (const LayerMsg& m : v) {
      if (m.layer != layer || (split != -99 && m.split != split)) continue;
      // An unregistration sets the count to zero instead of taking one off: register, register,
      // unregister gives 0, and one more register gives 1. With the default split of -99 all panes
      // share the count, so unregistering one pane clears the others' share too.
      n = m.bRegister ? n + 1 : 0;
    }
    return n;
  }
  // The newest registration of this layer in this pane, or null if there is none. Later
  // unregistrations are not considered, so Net has to tell whether it still stands. The pointer
  // goes into v and is valid only as long as v is.
  static const LayerMsg* Last(const std::vector<LayerMsg>& v, LAYER_ID layer, S32 split) {
    const LayerMsg* p = nullptr;
    for (const LayerMsg& m : v)
      if (m.bRegister && m.layer == layer && m.split == split) p = &m;
    return p;
  }
};

TEST_F(NavLayers, NothingBeforeAGpsThenChartViewsBoxesAndMenus) {
  Sync();
  EXPECT_TRUE(Layers().empty());
  EXPECT_FALSE(H_DATABASE_bFetch(FCID_BSOG, nullptr, nullptr, nullptr));
  // Also empties the menu mailbox, so the count of 14 further down covers only what the GPS signal
  // brings.
  EXPECT_EQ(MenuItems(Zoom), 0);

  GpsDetected();
  const std::vector<LayerMsg> v = Layers();
  // Exactly 1 matters: a layer registered twice would give 2.
  for (LAYER_ID info : {INFO_CHART_LAYER, INFO_CHART_2D_LAYER}) EXPECT_EQ(Net(v, info), 1) << info;
  EXPECT_EQ(Net(v, INFO_CHART_FLASHER_LAYER), 0);
  EXPECT_EQ(Net(v, CHART_ICE_VIEW_PRIORITY), 0);
  const LayerMsg* pChart = Last(v, CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  ASSERT_NE(pChart, nullptr);
  EXPECT_EQ(pChart->pfn, T_CHART_vDrawChartView);
  const LayerMsg* pBird = Last(v, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  ASSERT_NE(pBird, nullptr);
  EXPECT_EQ(pBird->pfn, T_CHART_vDrawHighwayView);
  EXPECT_EQ(Last(v, INFO_BIRDS_EYE_LAYER, SPLIT_FULL_WINDOW)->pfn,
            T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews);
  EXPECT_EQ(Last(v, INFO_CHART_LAYER, SPLIT_FULL_WINDOW)->where, CHART_VIEW_PRIORITY);
  // No sonar: no combined chart and sonar view.
  EXPECT_EQ(Net(v, CHART_PLUS_2D_VIEW_PRIORITY), 0);

  DB_ATTRIBUTES attr{};
  U32 u32Value = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_BSOG, &u32Value, nullptr, &attr));
  // The box item holds the identifier of another item, not a speed; the type D_FCID marks it as
  // such. The position box below holds a draw function instead, marked D_POINTER.
  EXPECT_EQ(u32Value, FCID_ISOG);
  EXPECT_EQ(attr.DataType, D_FCID);
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_BHDG, &u32Value, nullptr, &attr));
  EXPECT_EQ(u32Value, FCID_IHDG);
  void* pv = nullptr;
  ASSERT_TRUE(H_DATABASE_bFetchVoidPointer(FCID_BPOS, &pv, nullptr, &attr));
  EXPECT_EQ(attr.DataType, D_POINTER);
  EXPECT_EQ(pv, reinterpret_cast<void*>(IBRF_vRenderPositionInfoBox));
  // The fallback 0 differs from the expected -1, so a missing item fails as well.
  EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ITTG, 0), -1);
  // "Zoom" in every navigation pane.
  EXPECT_EQ(MenuItems(Zoom), 14);

  // A second signal changes nothing.
  GpsDetected();
  EXPECT_TRUE(Layers().empty());
}

// The Nav tab and the hot actions a detected GPS brings carry their pictures.
TEST_F(NavLayers, TheNavTabAndTheHotActionsCarryTheirIcons) {
  GpsDetected();
  std::vector<std::pair<const char* const*, const ICON*>> seen;
  // Read directly instead of through MenuItems, which would discard the tab messages and the
  // icons.
  while (void* pv = L_MBOX_Receive(M_MENU)) {
    const auto cmd = static_cast<GENERIC_MESSAGE*>(pv)->Cmd;
    if (cmd == CMD_ID_REGISTER_MENU_ITEM) {
      const auto* p = static_cast<MSG_ADD_MENU_ITEM*>(pv);
      seen.emplace_back(p->descriptor.pMenuName, p->pMenuIcon);
    } else if (cmd == CMD_ID_REGISTER_MENU_TAB) {
      const auto* p = static_cast<MSG_ADD_MENU_TAB*>(pv);
      seen.emplace_back(p->pTabName, p->pTabIcon);
    }
    H_MEMORY_vDumpMail(pv);
  }
  const struct {
    const char* const* pLabel;
    const ICON* pIcon;
  } kWanted[] = {{Nav_Tab, &Navtab_icon},
                 {Go_To, &Goto_icon},
                 {Mark, &Mark_icon},
                 {Save_Current_Track, &Save_icon},
                 {Clear_Current_Track, &clear_icon}};
  for (const auto& w : kWanted) {
    int n = 0;
    for (const auto& [pLabel, pIcon] : seen) {
      if (pLabel != w.pLabel) continue;
      ++n;
      EXPECT_EQ(pIcon, w.pIcon) << w.pLabel[0];
    }
    // Without this count a label that never arrived would pass, since the icon check above would
    // not run.
    EXPECT_GT(n, 0) << w.pLabel[0] << " was not registered";
  }
}

class NavLayersIce : public NavLayers {
  bool Ice() const override { return true; }
  U32 Transducer() const override { return 31; }
};

TEST_F(NavLayersIce, IceModeChartViewsAndSonarPanes) {
  GpsDetected();
  const std::vector<LayerMsg> v = Layers();
  EXPECT_EQ(Net(v, CHART_ICE_VIEW_PRIORITY), 1);
  EXPECT_EQ(Net(v, CHART_VIEW_PRIORITY), 0);
  for (LAYER_ID info : {INFO_CHART_LAYER, INFO_CHART_2D_LAYER, INFO_CHART_FLASHER_LAYER})
    EXPECT_EQ(Net(v, info), 1) << info;
  // The same information layer is tied to the ice chart view here, and to CHART_VIEW_PRIORITY
  // without ice mode.
  EXPECT_EQ(Last(v, INFO_CHART_LAYER, SPLIT_FULL_WINDOW)->where, CHART_ICE_VIEW_PRIORITY);
  EXPECT_EQ(Net(v, CHART_PLUS_2D_ICE_VIEW_PRIORITY), 2);
  EXPECT_EQ(Net(v, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY), 2);
  EXPECT_EQ(Last(v, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW)->pfn, T_N_HISTORY_vDrawCircularFlasher);
  // An imaging transducer in ice mode: no Plumbview pair.
  EXPECT_EQ(Net(v, CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY), 0);
  EXPECT_EQ(Net(v, CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY), 0);
}

// The same transducer value as NavLayersIce but with ice mode off, so the Plumbview pairs are
// expected here.
class NavLayersImaging : public NavLayers {
  U32 Transducer() const override { return 31; }
};

TEST_F(NavLayersImaging, SonarPanesFollowTheTransducerAndTheSonar) {
  GpsDetected();
  std::vector<LayerMsg> v = Layers();
  // Net adds both panes together: 2 is one registration on the left and one on the right, which
  // the next two checks look at separately.
  EXPECT_EQ(Net(v, CHART_PLUS_2D_VIEW_PRIORITY), 2);
  EXPECT_EQ(Last(v, CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW)->pfn, T_N_HISTORY_vDrawSonarSplit);
  EXPECT_EQ(Last(v, CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW)->pfn, T_CHART_vDrawChartView);
  EXPECT_EQ(Last(v, CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_LEFT_WINDOW)->pfn, T_N_HISTORY_vDrawPlumbviewSplit);
  EXPECT_EQ(Last(v, CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_LEFT_WINDOW)->pfn, T_CHART_vDrawChartView);
  EXPECT_EQ(Last(v, CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW)->pfn,
            T_N_HISTORY_vDrawPlumbviewSonarSplit);
  EXPECT_EQ(Net(v, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY), 0);
  // The chart insets of the sonar views stay unregistered.
  for (const LayerMsg& m : v) {
    EXPECT_NE(m.pfn, T_N_HISTORY_vDrawComboViewPVOverlay);
    EXPECT_NE(m.pfn, T_N_HISTORY_vDrawComboViewSonarOverlay);
  }

  // The sonar off with an imaging transducer: only the chart, 2-D and Plumbview pair stays.
  H_DATABASE_bUpdateValueBoolean(FCID_SSEN, FALSE, P_NORMAL);
  Sync();
  v = Layers();
  EXPECT_EQ(Net(v, CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW), 0);
  // Net starts from 0 for each batch, so a 0 alone does not show a removal; this looks for the
  // unregistration itself.
  EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const LayerMsg& m) {
    return !m.bRegister && m.layer == CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY;
  }));
  // A view that stays is recognised by silence: neither a registration nor an unregistration may
  // appear for it.
  EXPECT_FALSE(std::any_of(v.begin(), v.end(), [](const LayerMsg& m) {
    return m.layer == CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY;
  }));

  // On again, then a transducer without imaging beams: both Plumbview pairs go, 2-D stays.
  H_DATABASE_bUpdateValueBoolean(FCID_SSEN, TRUE, P_NORMAL);
  Sync();
  // Reading here also clears the messages of switching the sonar on, so the next batch holds only
  // the effect of the new transducer value.
  EXPECT_EQ(Net(Layers(), CHART_PLUS_2D_VIEW_PRIORITY), 2);
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 20, P_NORMAL);
  Sync();
  v = Layers();
  for (LAYER_ID layer : {CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY}) {
    EXPECT_TRUE(std::any_of(v.begin(), v.end(), [layer](const LayerMsg& m) { return !m.bRegister && m.layer == layer; }))
        << layer;
  }
  EXPECT_FALSE(std::any_of(v.begin(), v.end(), [](const LayerMsg& m) {
    return !m.bRegister && m.layer == CHART_PLUS_2D_VIEW_PRIORITY;
  }));
}

// Sonar flag and transducer value are those of NavLayersImaging; only FCID_SDEN is added. The
// combined views registered there are expected to be absent here.
class NavLayersDemoNoTransducer : public NavLayers {
  U32 Transducer() const override { return 31; }
  void BeforeStart() override {
    NavLayers::BeforeStart();
    H_DATABASE_bUpdateEverythingBoolean(FCID_SDEN, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(NavLayersDemoNoTransducer, DemoSettingWithoutADetectedTransducerChangesNothing) {
  GpsDetected();
  const std::vector<LayerMsg> v = Layers();
  // The plain chart view must still arrive, which shows that the zeros below do not come from an
  // empty mailbox.
  EXPECT_EQ(Net(v, CHART_VIEW_PRIORITY), 1);
  for (LAYER_ID layer : {CHART_PLUS_2D_VIEW_PRIORITY, CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY,
                         CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY})
    EXPECT_EQ(Net(v, layer), 0) << layer;
}

}  // namespace
