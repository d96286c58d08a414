// The remote task running on its thread, fed the receiver's records as the NMEA task posts
// them; the test thread stands in for the NMEA, menu, view, view-key, navigation and key
// tasks by reading their mailboxes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "instruments/t_btremote_internal.h"
#include "lang_messages.h"
#include "platform/host_root.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_tables.h"
#include "ui/t_keyboard.h"
#include "screen/u_keyboard.h"

namespace {

constexpr SEMA kTestAck = 310;
std::atomic<U32> g_u32Now{100000};
U32 TestNow() { return g_u32Now; }

// Messages taken out of a mailbox, freed at the end of the test.
struct Mail {
  std::vector<void*> all;
  ~Mail() {
    for (void* p : all) H_MEMORY_vFree(p);
  }
  template <typename T>
  std::vector<const T*> of(CMD_ID cmd) const {
    std::vector<const T*> out;
    for (void* p : all) {
      if (static_cast<GENERIC_MESSAGE*>(p)->Cmd == cmd) out.push_back(static_cast<const T*>(p));
    }
    return out;
  }
};

class BtRemote : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    T_BTREMOTE_vSetClock(TestNow);
    for (auto [id, mbox] : {std::pair<FOURCHARID, U32>{FCID_TMNU, M_MENU}, {FCID_TVUE, M_VIEW}, {FCID_TKBD, M_KEYB}}) {
      H_DATABASE_bUpdateEverythingU32(id, mbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    }
    prepare();
    L_MBOX_DefineSema(M_BT_REMOTE, SEMA_MBOX_BTREMOTE);
    ASSERT_EQ(L_TASK_Start(BTREMOTETASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return L_SEMA_GetWaitingTaskID(SEMA_MBOX_BTREMOTE) == BTREMOTETASK; }));
    drainAll();
  }
  void TearDown() override { T_BTREMOTE_vSetClock(nullptr); }
  virtual void prepare() {}

  // Waits until the task has handled everything sent to it (and the semaphores signalled
  // before this call).
  static void sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    L_MBOX_SendWait(M_BT_REMOTE, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck);
    H_MEMORY_vFree(pMsg);
  }
  static void post(void* p) {
    L_MBOX_Send(M_BT_REMOTE, p, NORMAL_PRIORITY, 0);
    sync();
  }
  static void generic(REMOTE_MSG_TYPE type, U8 value) {
    auto* p = static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(H_MEMORY_pvCalloc(1, sizeof(MSG_BLUETOOTH_REMOTE_GENERIC)));
    p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
    p->eMsgtype = type;
    p->u8Value = value;
    post(p);
  }
  static void hello() { generic(BLUETOOTH_TYPE_HELLO, 0); }
  static void status(const char* pcText, REMOTE_STATUS_TYPE type = REMOTE_STATUS_TYPE_OP_MODE) {
    auto* p = static_cast<MSG_BLUETOOTH_REMOTE_STATUS*>(H_MEMORY_pvCalloc(1, sizeof(MSG_BLUETOOTH_REMOTE_STATUS)));
    p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
    p->eMsgtype = BLUETOOTH_TYPE_STATUS;
    p->eStatusType = type;
    std::memcpy(p->au8Status, pcText, std::min<size_t>(8, std::strlen(pcText)));
    post(p);
  }
  static void button(REMOTE_KEY key, REMOTE_KEY_STATE state, U32 ts) {
    auto* p = static_cast<MSG_BLUETOOTH_REMOTE_BUTTON*>(H_MEMORY_pvCalloc(1, sizeof(MSG_BLUETOOTH_REMOTE_BUTTON)));
    p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
    p->eMsgtype = BLUETOOTH_TYPE_BUTTON;
    p->eRemoteKey = key;
    p->eRemoteKeyState = state;
    p->u32Timestamp = ts;
    post(p);
  }
  // A short press: press and release 100 ms apart by the time stamps.
  void click(REMOTE_KEY key) {
    button(key, REMOTE_KEY_PRESS, ts);
    button(key, REMOTE_KEY_RELEASE, ts + 100);
    ts += 5000;
  }
  // A timer's expiry, signalled to the task; nothing tells when it is handled, so callers
  // wait on its effect.
  static void signal(SEMA s) { L_SEMA_Signal(s); }
  // The heartbeat check of an expiry, run here while the task waits (after sync nothing else
  // is in flight), so that a check that changes nothing can be told from one not yet run.
  static void heartbeatCheck() {
    sync();
    T_BTREMOTE_vHandleHeartbeatCheck();
  }
  // The view and pane, as the view task writes them.
  static void view(LAYER_ID eView, SPLIT_WINDOW_TYPE ePane = SPLIT_FULL_WINDOW) {
    H_DATABASE_bUpdateValueS32(FCID_CVAS, ePane, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_CVEW, eView, P_NORMAL);
    sync();
  }
  static Mail drain(MBOX mbox) {
    Mail m;
    while (void* p = L_MBOX_Receive(mbox)) m.all.push_back(p);
    return m;
  }
  static void drainAll() {
    for (MBOX m : {MBOX{M_MENU}, MBOX{M_VIEW}, MBOX{M_KEYB}, MBOX{M_NMEA}, MBOX{M_VIEWKEY}, MBOX{M_NAV}}) drain(m);
  }
  static U32 u32(FOURCHARID id) { return H_DATABASE_u32FetchOr(id, 9999); }
  // The requests to the receiver posted to the NMEA task, as (type, value).
  static std::vector<std::pair<int, int>> requests() {
    std::vector<std::pair<int, int>> out;
    Mail m = drain(M_NMEA);
    for (auto* p : m.of<MSG_BLUETOOTH_REMOTE_GENERIC>(CMD_ID_BLUETOOTH_REMOTE_TX)) out.push_back({p->eMsgtype, p->u8Value});
    return out;
  }
  // The single-centred menus the task made the menu task show: activated or registered by
  // name, with whether they are drawn.
  struct Shown {
    MENU_TEXT name;
    bool bDrawn;
  };
  static std::vector<Shown> singleMenus(const Mail& m) {
    std::vector<Shown> out;
    for (void* p : m.all) {
      const auto cmd = static_cast<GENERIC_MESSAGE*>(p)->Cmd;
      if (cmd == CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU) {
        auto* a = static_cast<MSG_ACTIVATE_SINGLE_CENTERED_MENU*>(p);
        out.push_back({a->pSingleCenteredMenuName, a->bDisplayMenu != FALSE});
      } else if (cmd == CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM) {
        auto* a = static_cast<MSG_ADD_SINGLE_CENTERED_MENU_ITEM*>(p);
        out.push_back({a->pTabName, a->bDisplayMenu != FALSE});
      }
    }
    return out;
  }
  // The cursor events posted to a mailbox as (key, state, cursor).
  static std::vector<std::tuple<U32, int, int>> keys(const Mail& m) {
    std::vector<std::tuple<U32, int, int>> out;
    for (auto* k : m.of<MSG_KEY_CHANGE>(CMD_ID_KEY_CHANGE)) out.push_back({k->key, k->state, k->cursor});
    return out;
  }
  static std::vector<MENU_TEXT> mainMenuItems(const Mail& m) {
    std::vector<MENU_TEXT> out;
    for (auto* r : m.of<MSG_ADD_MENU_ITEM>(CMD_ID_REGISTER_MENU_ITEM)) out.push_back(r->descriptor.pMenuName);
    return out;
  }

  U32 ts = 10000;
};

TEST_F(BtRemote, TheFirstMessageMarksTheReceiverPresentAndRegistersTheMenusOnce) {
  EXPECT_EQ(u32(FCID_IBTD), 0u);
  EXPECT_EQ(u32(FCID_IBTR), 0u);
  EXPECT_EQ(u32(FCID_TBTR), U32{M_BT_REMOTE});
  hello();
  EXPECT_EQ(u32(FCID_IBTD), 1u);
  EXPECT_EQ(u32(FCID_IBTR), 0u);
  // The operating-mode request goes out once: the hello finds the heartbeat timer running.
  EXPECT_EQ(requests(), (std::vector<std::pair<int, int>>{{BLUETOOTH_TYPE_STATUS, 1}}));
  Mail menus = drain(M_MENU);
  auto items = menus.of<MSG_ADD_MENU_ITEM>(CMD_ID_REGISTER_MENU_ITEM);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]->descriptor.pMenuName, Wireless_Remote);
  EXPECT_EQ(items[0]->pTabName, Accessories);
  EXPECT_EQ(items[0]->descriptor.menuPriority, MENU_BTREMOTE);
  const std::vector<MENU_TEXT> names = mainMenuItems(menus);
  for (MENU_TEXT branch : {Sonar_2D_Branch, Sonar_PV_Branch, Remote_Options, Sync_New_Remote}) {
    EXPECT_NE(std::find(names.begin(), names.end(), branch), names.end());
  }
  for (MENU_TEXT absent : {Sonar_FV_Branch, Chart_Vector_Branch}) {
    EXPECT_EQ(std::find(names.begin(), names.end(), absent), names.end());
  }
  // The PV menu key offers its choices but the display frequency: check boxes whose context
  // is the map row and whose priority is the row's position + 2.
  std::vector<std::tuple<MENU_TEXT, int, U32>> pvMenuKey;
  for (auto* r : items) {
    if (r->pSubMenuName == Sonar_PV_Menu_Key) {
      pvMenuKey.push_back({r->descriptor.pMenuName, r->descriptor.menuPriority, r->descriptor.parameters.checkList.context});
    }
  }
  EXPECT_EQ(pvMenuKey, (std::vector<std::tuple<MENU_TEXT, int, U32>>{{Imaging_Colors, 3, 24}, {Sonar, 4, 25}}));
  hello();
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(mainMenuItems(drain(M_MENU)).empty());
  // The chart branch comes with the first notice of IPEN after that.
  H_DATABASE_bUpdateValueU32(FCID_IPEN, 1, P_NORMAL);
  sync();
  const std::vector<MENU_TEXT> chart = mainMenuItems(drain(M_MENU));
  EXPECT_NE(std::find(chart.begin(), chart.end(), Chart_Vector_Branch), chart.end());
}

TEST_F(BtRemote, OperatingModeReports) {
  struct Case {
    const char* pcText;
    U32 u32Ibtr;  // after a button has set it
  };
  button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_RELEASE, 1);  // first message: IDLE, then the button
  EXPECT_EQ(u32(FCID_IBTD), 1u);
  EXPECT_EQ(u32(FCID_IBTR), 1u);
  EXPECT_EQ(requests(), (std::vector<std::pair<int, int>>{{BLUETOOTH_TYPE_STATUS, 1}}));
  for (const Case& c : {Case{"05", 1}, Case{"0A", 1}, Case{"0a", 1}, Case{"03", 0}, Case{"06", 0}}) {
    SCOPED_TRACE(c.pcText);
    button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_RELEASE, 1);
    H_DATABASE_bUpdateValueU32(FCID_IBTD, 0, P_NORMAL);
    status(c.pcText);
    EXPECT_EQ(u32(FCID_IBTD), 1u);
    EXPECT_EQ(u32(FCID_IBTR), c.u32Ibtr);
  }
  EXPECT_EQ(g_sBtRemote.eBtOpMode, BT_OP_MODE_IDLE);
  // The same mode again does nothing; other status types are not read.
  H_DATABASE_bUpdateValueU32(FCID_IBTD, 0, P_NORMAL);
  status("06");
  status("05", REMOTE_STATUS_TYPE_BATTERY);
  EXPECT_EQ(u32(FCID_IBTD), 0u);
  status("0a");
  EXPECT_EQ(g_sBtRemote.eBtOpMode, 42);
}

TEST_F(BtRemote, TheRemoteIsLostAfterFortySixSilentSeconds) {
  g_u32Now = 1000;
  hello();
  generic(BLUETOOTH_TYPE_HB, 80);
  button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_RELEASE, 1);
  EXPECT_EQ(g_sBtRemote.u32BatteryStatus, 80u);
  g_u32Now = 1045;
  heartbeatCheck();
  EXPECT_EQ(u32(FCID_IBTD), 1u);
  EXPECT_EQ(u32(FCID_IBTR), 1u);
  g_u32Now = 1046;
  heartbeatCheck();
  EXPECT_EQ(u32(FCID_IBTD), 0u);
  EXPECT_EQ(u32(FCID_IBTR), 0u);
  EXPECT_EQ(g_sBtRemote.u32LastBluetoothRemoteHB, 0u);
  // A hello does not bring it back (the heartbeat timer still runs); a new mode report does,
  // and the next button the remote.
  hello();
  EXPECT_EQ(u32(FCID_IBTD), 0u);
  status("05");
  EXPECT_EQ(u32(FCID_IBTD), 1u);
  EXPECT_EQ(u32(FCID_IBTR), 0u);
  button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_RELEASE, 1);
  EXPECT_EQ(u32(FCID_IBTR), 1u);
}

TEST_F(BtRemote, AnUnacknowledgedRequestIsSentOnceMore) {
  hello();
  ASSERT_EQ(requests().size(), 1u);
  generic(BLUETOOTH_TYPE_CHECKSUM, 0x0C);  // the NMEA task sent it
  std::vector<std::pair<int, int>> resent;
  ASSERT_TRUE(TEST_bWaitFor([&] {
    resent = requests();
    return !resent.empty();
  }, 10000)) << "no resend after the acknowledgement time";
  EXPECT_EQ(resent, (std::vector<std::pair<int, int>>{{BLUETOOTH_TYPE_STATUS, 1}}));
  generic(BLUETOOTH_TYPE_CHECKSUM, 0x0C);
  L_CLOCK_Sleep(2500);
  EXPECT_TRUE(requests().empty()) << "a request is resent once only";
  // An acknowledgement ends the wait; the next request is acknowledged in time.
  generic(BLUETOOTH_TYPE_ACK, 0x0C);
  EXPECT_EQ(g_sBtRemote.eLastMsgType, BLUETOOTH_TYPE_NONE);
  T_BTREMOTE_vSyncNewRemote();
  sync();
  EXPECT_EQ(requests(), (std::vector<std::pair<int, int>>{{BLUETOOTH_TYPE_SET_MODE, REMOTE_MODE_PAIRING}}));
  generic(BLUETOOTH_TYPE_CHECKSUM, 0x0B);
  generic(BLUETOOTH_TYPE_ACK, 0x0B);
  L_CLOCK_Sleep(2500);
  EXPECT_TRUE(requests().empty());
}

TEST_F(BtRemote, PairingShowsTheInstructionsUntilTheReceiverReportsNormal) {
  hello();
  drainAll();
  T_BTREMOTE_vSyncNewRemote();
  sync();
  EXPECT_TRUE(g_sBtRemote.bSyncMessage);
  Mail views = drain(M_VIEW);
  auto layers = views.of<MSG_REGISTER_LAYER>(CMD_ID_REGISTER_LAYER);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0]->pDrawFunction, T_BTREMOTE_vRenderSyncMessage);
  EXPECT_FALSE(drain(M_KEYB).of<MSG_REGISTER_FOR_KEYS>(CMD_ID_REGISTER_FOR_KEYS).empty());
  status("05");
  EXPECT_FALSE(g_sBtRemote.bSyncMessage);
  EXPECT_TRUE(g_sBtRemote.bSyncComplete);
  EXPECT_EQ(u32(FCID_IBTR), 1u);
  layers = drain(M_VIEW).of<MSG_REGISTER_LAYER>(CMD_ID_REGISTER_LAYER);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0]->pDrawFunction, T_BTREMOTE_vRenderMessageBox);
  // The completion box goes with the confirmation timer.
  ASSERT_TRUE(TEST_bWaitFor([] { return !g_sBtRemote.bSyncComplete; }, 10000));
}

TEST_F(BtRemote, TheUnitsExitKeyClosesThePairingInstructions) {
  hello();
  T_BTREMOTE_vSyncNewRemote();
  sync();
  auto unitKey = [](U32 key, CURSOR_POSITION cursor) {
    auto* k = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    k->Header.Cmd = CMD_ID_KEY_CHANGE;
    k->key = key;
    k->state = KEY_DOWN;
    k->cursor = cursor;
    post(k);
  };
  unitKey(0x10, CURSOR_NORTH);
  EXPECT_TRUE(g_sBtRemote.bSyncMessage);
  unitKey(0x08, static_cast<CURSOR_POSITION>(0));
  EXPECT_FALSE(g_sBtRemote.bSyncMessage);
}

TEST_F(BtRemote, AHoldIsToldFromAPressByTheTimeStamps) {
  hello();
  view(SONAR_VIEW_PRIORITY);
  H_DATABASE_bUpdateValueU32(FCID_SK14, 3, P_NORMAL);  // hold: "Sonar"
  sync();
  drainAll();
  struct Case {
    U32 u32HeldMs;
    MENU_TEXT expected;
  };
  for (const Case& c : {Case{1000, Display_Frequency_2D}, Case{1001, Sonar}}) {
    SCOPED_TRACE(c.u32HeldMs);
    view(SONAR_VIEW_PRIORITY);  // clears the confirmation of the case before
    drainAll();
    button(REMOTE_KEY_MENU, REMOTE_KEY_PRESS, 5000);
    button(REMOTE_KEY_MENU, REMOTE_KEY_RELEASE, 5000 + c.u32HeldMs);
    Mail m = drain(M_MENU);
    const std::vector<Shown> shown = singleMenus(m);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, c.expected);
    EXPECT_FALSE(shown[0].bDrawn) << "a box confirms the menu key; its menu works hidden";
    EXPECT_EQ(keys(m), (std::vector<std::tuple<U32, int, int>>{{0x10, KEY_DOWN, CURSOR_EAST}, {0x10, KEY_UP, CURSOR_EAST}}));
  }
  // When the button timer fires first, the hold acts then and the release does nothing.
  view(SONAR_VIEW_PRIORITY);
  drainAll();
  button(REMOTE_KEY_MENU, REMOTE_KEY_PRESS, 9000);
  ASSERT_TRUE(TEST_bWaitFor([] { return g_sBtRemote.eKey == REMOTE_KEY_WAITING_FOR_RELEASE; }, 10000));
  button(REMOTE_KEY_PLUS, REMOTE_KEY_PRESS, 9100);  // ignored while the hold awaits its release
  button(REMOTE_KEY_MENU, REMOTE_KEY_RELEASE, 9200);
  const std::vector<Shown> shown = singleMenus(drain(M_MENU));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, Sonar);
}

TEST_F(BtRemote, BothViewKeysTogetherLockTheKeysOutUntilARelease) {
  hello();
  button(REMOTE_KEY_VIEW1, REMOTE_KEY_PRESS, 100);
  EXPECT_EQ(keys(drain(M_VIEWKEY)), (std::vector<std::tuple<U32, int, int>>{{0x08, KEY_DOWN, 0}, {0x08, KEY_UP, 0}}));
  button(REMOTE_KEY_VIEW2, REMOTE_KEY_PRESS, 150);
  button(REMOTE_KEY_VIEW2, REMOTE_KEY_PRESS, 160);
  button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_PRESS, 170);
  EXPECT_TRUE(drain(M_VIEWKEY).all.empty());
  EXPECT_EQ(g_sBtRemote.eKey, REMOTE_KEY_NONE);
  button(REMOTE_KEY_VIEW1, REMOTE_KEY_RELEASE, 200);
  button(REMOTE_KEY_VIEW2, REMOTE_KEY_PRESS, 300);
  EXPECT_EQ(keys(drain(M_VIEWKEY)), (std::vector<std::tuple<U32, int, int>>{{0x02, KEY_DOWN, 0}, {0x02, KEY_UP, 0}}));
}

// Each key's action in each kind of view with the default assignments: the single-centred
// menu PLUS shows (drawn) and the one MENU steps (hidden, under a box).
TEST_F(BtRemote, EachKeysActionInEachRemoteView) {
  hello();
  struct Case {
    LAYER_ID eView;
    SPLIT_WINDOW_TYPE ePane;
    MENU_TEXT plus;  // none: nothing happens
    MENU_TEXT menu;
  };
  const Case cases[] = {
      {SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, Sensitivity_Label, Display_Frequency_2D},
      {PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW, Down_Sensitivity, Imaging_Colors},
      {SONAR_SIDEVIEW, SPLIT_FULL_WINDOW, FV_Sensitivity, Contour_Mode},
      {SONAR_PPI_DISPLAY_VIEW_PRIORITY, SPLIT_FULL_WINDOW, nullptr, nullptr},
      {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, nullptr, Chart_Detail_Level},  // PLUS zooms
      {PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, Down_Sensitivity, Imaging_Colors},
      {PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, Sensitivity_Label, Display_Frequency_2D},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, nullptr, nullptr},
      {SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW, nullptr, nullptr},
      {CHART_PLUS_DOWNRIGGER_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, nullptr, Chart_Detail_Level},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.eView << " pane " << c.ePane);
    view(c.eView, c.ePane);
    drainAll();
    click(REMOTE_KEY_PLUS);
    std::vector<Shown> shown = singleMenus(drain(M_MENU));
    if (c.plus != nullptr) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].name, c.plus);
      EXPECT_TRUE(shown[0].bDrawn);
    } else {
      EXPECT_TRUE(shown.empty());
    }
    click(REMOTE_KEY_MENU);
    shown = singleMenus(drain(M_MENU));
    if (c.menu != nullptr) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].name, c.menu);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

// Repeated and alternating +/- presses step the one menu they showed; another key, or the
// confirmation timer 2 s after the last release, removes it.
TEST_F(BtRemote, TheConfirmationStaysForRepeatedPressesAndGoesWithTheTimer) {
  hello();
  view(SONAR_VIEW_PRIORITY);
  drainAll();
  click(REMOTE_KEY_PLUS);
  click(REMOTE_KEY_PLUS);
  click(REMOTE_KEY_MINUS);
  Mail m = drain(M_MENU);
  const std::vector<Shown> shown = singleMenus(m);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, Sensitivity_Label);
  EXPECT_EQ(keys(m), (std::vector<std::tuple<U32, int, int>>{{0x10, KEY_DOWN, CURSOR_EAST},
                                                             {0x10, KEY_UP, CURSOR_EAST},
                                                             {0x10, KEY_DOWN, CURSOR_EAST},
                                                             {0x10, KEY_UP, CURSOR_EAST},
                                                             {0x10, KEY_DOWN, CURSOR_WEST},
                                                             {0x10, KEY_UP, CURSOR_WEST}}));
  // Another key clears it before its own action.
  click(REMOTE_KEY_MENU);
  Mail menu = drain(M_MENU);
  auto removed = menu.of<MSG_MENU_NAME>(CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0]->pName, Sensitivity_Label);
  EXPECT_NE(g_sBtRemote.pMessageBox.load(), nullptr);
  // The box and its hidden menu go 2 s later.
  bool bGone = TEST_bWaitFor([&] {
    Mail later = drain(M_MENU);
    for (auto* r : later.of<MSG_MENU_NAME>(CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU)) {
      if (r->pName == Display_Frequency_2D) return true;
    }
    return false;
  }, 10000);
  EXPECT_TRUE(bGone);
  EXPECT_TRUE(TEST_bWaitFor([] { return g_sBtRemote.pMessageBox.load() == nullptr; }));
}

TEST_F(BtRemote, ChartZoomAndAnAssignmentChangedBySetting) {
  hello();
  view(CHART_VIEW_PRIORITY);
  drainAll();
  click(REMOTE_KEY_PLUS);
  EXPECT_EQ(keys(drain(M_NAV)), (std::vector<std::tuple<U32, int, int>>{{0x20, KEY_DOWN, 0}, {0x20, KEY_UP, 0}}));
  // The release steps nothing shown and arms the confirmation timer.
  EXPECT_EQ(keys(drain(M_MENU)), (std::vector<std::tuple<U32, int, int>>{{0x10, KEY_UP, CURSOR_EAST}}));
  EXPECT_NE(g_sBtRemote.pConfTimer, nullptr);
  click(REMOTE_KEY_MINUS);
  EXPECT_EQ(std::get<0>(keys(drain(M_NAV)).at(0)), 0x40u);
  // SK62 is the chart row (row 4), not row 6.
  H_DATABASE_bUpdateValueU32(FCID_SK62, 1, P_NORMAL);
  sync();
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_CHART_NAV, REMOTE_KEY_PLUS), 1u);
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_CHART_NAV, REMOTE_KEY_MINUS), 1u);
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_RADAR, REMOTE_KEY_PLUS), 0u);
  view(CHART_VIEW_PRIORITY);
  drainAll();
  click(REMOTE_KEY_PLUS);
  const std::vector<Shown> shown = singleMenus(drain(M_MENU));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, Casting_Rings);
  EXPECT_TRUE(drain(M_NAV).all.empty());
}

// Damaged settings (the PC link writes any setting) never index past a table: they fall back
// to the setting's default.
TEST_F(BtRemote, AssignmentsOutsideTheirTableFallBackToTheDefault) {
  hello();
  H_DATABASE_bUpdateValueU32(FCID_SK13, 99, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SK01, 0xFFFFFFFFu, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SK24, 7, P_NORMAL);
  sync();
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_SONAR_2D, REMOTE_KEY_MENU), 0u);
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_SONAR_PV, kMenuHoldColumn), 1u);
  for (int row = 0; row < REMOTE_VIEW_COUNT; ++row) {
    EXPECT_EQ(T_BTREMOTE_u32Assignment(static_cast<REMOTE_KEY_VIEW>(row), kMarkHoldColumn), 0u);
  }
  view(SONAR_VIEW_PRIORITY);
  drainAll();
  click(REMOTE_KEY_MENU);
  const std::vector<Shown> shown = singleMenus(drain(M_MENU));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, Display_Frequency_2D);
  // The mark hold's default is power-off.
  button(REMOTE_KEY_MARK, REMOTE_KEY_PRESS, 100);
  signal(SEMA_TIMER_BT_BUTTON);
  ASSERT_TRUE(TEST_bWaitFor([] { return g_sBtRemote.eKey == REMOTE_KEY_WAITING_FOR_RELEASE; }, 10000));
  Mail m = drain(M_KEYB);
  auto shutdowns = m.of<MSG_INITIATE_SHUTDOWN>(CMD_ID_INITIATE_SHUTDOWN);
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0]->bPowerOff);
  EXPECT_FALSE(shutdowns[0]->bReset);
}

TEST_F(BtRemote, AShortMarkMarksAndTheMobHoldSignalsTheLongGoTo) {
  hello();
  L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  click(REMOTE_KEY_MARK);
  // The mark action is not built yet: it refuses with the bad click.
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 5000), 0);
  H_DATABASE_bUpdateValueU32(FCID_SK01, 1, P_NORMAL);
  sync();
  L_SEMA_SetPending(SEMA_KEYBOARD_LONG_GOTO);
  button(REMOTE_KEY_MARK, REMOTE_KEY_PRESS, 100);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYBOARD_LONG_GOTO, 10000), 0);
  button(REMOTE_KEY_MARK, REMOTE_KEY_RELEASE, 5000);
  EXPECT_TRUE(drain(M_KEYB).of<MSG_INITIATE_SHUTDOWN>(CMD_ID_INITIATE_SHUTDOWN).empty());
}

TEST_F(BtRemote, DataBoxTogglesTheDataBarAndItsHoldTurnsThePage) {
  hello();
  drainAll();
  click(REMOTE_KEY_DATA_BOX);
  EXPECT_TRUE(g_sBtRemote.bDataBarDisplayOn);
  auto layers = drain(M_VIEW).of<MSG_REGISTER_LAYER>(CMD_ID_REGISTER_LAYER);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0]->layer, INFO_BT_REMOTE_LAYER);
  EXPECT_EQ(drain(M_KEYB).of<MSG_REGISTER_FOR_KEYS>(CMD_ID_REGISTER_FOR_KEYS).size(), 2u);
  button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_PRESS, 1000);
  button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_RELEASE, 2500);
  EXPECT_EQ(g_sBtRemote.u32DataBarPage, 2u);
  EXPECT_TRUE(g_sBtRemote.bDataBarDisplayOn);
  // A change of view hides it; the page stays.
  view(CHART_VIEW_PRIORITY);
  EXPECT_FALSE(g_sBtRemote.bDataBarDisplayOn);
  EXPECT_EQ(g_sBtRemote.u32DataBarPage, 2u);
}

// The assignments a user chose are settings: they win over the defaults at the next start,
// and a factory reset brings the defaults back.
class BtRemoteStoredChoices : public BtRemote {
  void prepare() override {
    H_DATABASE_bUpdateEverythingU32(FCID_SK62, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_SK23, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(BtRemoteStoredChoices, StoredChoicesWinAndAFactoryResetRestoresTheDefaults) {
  EXPECT_EQ(u32(FCID_SK62), 2u);
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_CHART_NAV, REMOTE_KEY_PLUS), 2u);
  EXPECT_TRUE(T_BTREMOTE_bIsSelected(47));
  EXPECT_FALSE(T_BTREMOTE_bIsSelected(45));
  EXPECT_TRUE(T_BTREMOTE_bIsSelected(23));
  // The PV branch does not offer the PV display frequency: registering it moves SK23 on.
  hello();
  EXPECT_EQ(u32(FCID_SK23), 1u);
  EXPECT_TRUE(T_BTREMOTE_bIsSelected(24));
  EXPECT_FALSE(T_BTREMOTE_bIsSelected(23));
  // A choice in the menus: marks its row, writes the setting, whose notice sets the table.
  EXPECT_TRUE(T_BTREMOTE_bSelect(46));
  sync();
  EXPECT_EQ(u32(FCID_SK62), 1u);
  EXPECT_TRUE(T_BTREMOTE_bIsSelected(46));
  EXPECT_FALSE(T_BTREMOTE_bIsSelected(47));
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_CHART_NAV, REMOTE_KEY_PLUS), 1u);
  EXPECT_TRUE(T_BTREMOTE_bSelect(57));  // no such row
  EXPECT_FALSE(T_BTREMOTE_bIsSelected(57));
  auto* reset = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  reset->Cmd = CMD_ID_RESET_POS;
  post(reset);
  EXPECT_EQ(u32(FCID_SK62), 0u);
  EXPECT_EQ(u32(FCID_SK23), 1u);
  EXPECT_EQ(u32(FCID_SK24), 1u);
  EXPECT_EQ(u32(FCID_IBTD), 0u);
  EXPECT_TRUE(T_BTREMOTE_bIsSelected(45));
  EXPECT_TRUE(T_BTREMOTE_bIsSelected(54));
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_CHART_NAV, REMOTE_KEY_PLUS), 0u);
  EXPECT_EQ(T_BTREMOTE_u32Assignment(REMOTE_VIEW_SONAR_PV, REMOTE_KEY_MENU), 1u);
}

class BtRemoteIce : public BtRemote {
  void prepare() override { H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, P_NORMAL); }
};

TEST_F(BtRemoteIce, InIceModeTheReceiverIsIgnored) {
  hello();
  button(REMOTE_KEY_DATA_BOX, REMOTE_KEY_RELEASE, 1);
  EXPECT_EQ(u32(FCID_IBTD), 0u);
  EXPECT_EQ(u32(FCID_IBTR), 0u);
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(mainMenuItems(drain(M_MENU)).empty());
}

}  // namespace
