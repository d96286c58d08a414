// Shown menu list and navigation: visibility by user mode, keeping the highlight across
// rebuilds, the visible window, and opening menus with MENU.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>

#include "menu_fixture.h"
#include "system/key_types.h"
#include "screen/u_keyboard.h"

namespace {

TEST_MENU_TEXT(kTab, "Tab");
TEST_MENU_TEXT(kOther, "Other");
TEST_MENU_TEXT(kL0, "Level 0");
TEST_MENU_TEXT(kL1, "Level 1");
TEST_MENU_TEXT(kL2, "Level 2");
TEST_MENU_TEXT(kL3, "Level 3");
TEST_MENU_TEXT(kL5, "Level 5");
TEST_MENU_TEXT(kQ0, "Q0");
TEST_MENU_TEXT(kQ1, "Q1");
TEST_MENU_TEXT(kQ2, "Q2");
TEST_MENU_TEXT(kQ3, "Q3");
TEST_MENU_TEXT(kQ4, "Q4");
TEST_MENU_TEXT(kNmea, "NMEA 2000 Engines");
TEST_MENU_TEXT(kR0, "R0");
TEST_MENU_TEXT(kR1, "R1");
TEST_MENU_TEXT(kR2, "R2");
TEST_MENU_TEXT(kR3, "R3");
TEST_MENU_TEXT(kR4, "R4");
TEST_MENU_TEXT(kR5, "R5");
TEST_MENU_TEXT(kR6, "R6");
TEST_MENU_TEXT(kR7, "R7");
TEST_MENU_TEXT(kR8, "R8");
TEST_MENU_TEXT(kR9, "R9");
constexpr MENU_TEXT kRows[] = {kR0, kR1, kR2, kR3, kR4, kR5, kR6, kR7, kR8, kR9};

void MainAction(MENU_TEXT pTitle, MENU_TEXT pTab, MENU_PRIORITY pri, MENU_USER_LEVEL level) {
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(pTitle, pTab, pri, nullptr, FALSE, level));
}

void SetUser(U32 u32User) {
  H_DATABASE_bUpdateValueU32(FCID_CUSR, u32User, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CUSR, M_MENU, TRUE, FALSE, FALSE);
}

TEST_F(MenuTask, RowsAreShownByUserMode) {
  U_MENU_bRegisterTab(kTab, SETUP_TAB_PRIORITY, nullptr, M_BASIC);
  MainAction(kL0, kTab, 1, static_cast<MENU_USER_LEVEL>(0));
  MainAction(kL1, kTab, 2, M_BASIC);
  MainAction(kL2, kTab, 3, M_ADVANCED);
  MainAction(kL3, kTab, 4, M_SUPER_USER);
  MainAction(kL5, kTab, 5, M_EXCLUSIVE_BASIC);
  SetUser(1);
  Press(KEY_BIT_MENU);  // no hot menu for the view: the main menu opens
  EXPECT_EQ(Cmnu(), MAIN_MENU);
  EXPECT_EQ(Shown(), (std::vector<MENU_TEXT>{kL0, kL1, kL5}));
  SetUser(2);
  Sync();
  EXPECT_EQ(Shown(), (std::vector<MENU_TEXT>{kL0, kL1, kL2}));
}

TEST_F(MenuTask, AUserModeChangeKeepsTheHighlightedRowOrGoesToTheTabBar) {
  U_MENU_bRegisterTab(kTab, SETUP_TAB_PRIORITY, nullptr, M_BASIC);
  U_MENU_bRegisterTab(kOther, NAV_TAB_PRIORITY, nullptr, M_ADVANCED);
  MainAction(kL2, kTab, 1, M_ADVANCED);
  MainAction(kL1, kTab, 2, M_BASIC);
  MainAction(kR0, kOther, 1, M_BASIC);
  SetUser(2);
  Press(KEY_BIT_MENU);
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_SOUTH);  // from the tab bar onto row 0
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_SOUTH);  // row 1: L1
  Key(KEY_BIT_CURSOR, KEY_UP, CURSOR_SOUTH);
  EXPECT_EQ(WithState([](MENU_STATE& s) { return s.activeMenuList[s.activeMenuItemIndex]; })->pMenuTitle, kL1);
  SetUser(1);  // L2 disappears above L1: the highlight stays on L1
  Sync();
  WithState([](MENU_STATE& s) {
    EXPECT_TRUE(s.bMenuItemActive);
    EXPECT_EQ(s.activeMenuList[s.activeMenuItemIndex]->pMenuTitle, kL1);
    return 0;
  });

  // On a row of the Nav tab (custom mode only) a switch to Angler leaves the highlight on the
  // tab bar of the Setup tab.
  SetUser(2);
  Sync();
  WithState([](MENU_STATE& s) {
    s.activeTab = NAV_TAB_PRIORITY;
    T_MENU_vUpdateActiveMenuList();
    s.bMenuItemActive = TRUE;
    s.activeMenuItemIndex = 0;
    s.pActiveItemTitle = kR0;
    return 0;
  });
  SetUser(1);
  Sync();
  WithState([](MENU_STATE& s) {
    EXPECT_EQ(s.activeTab, SETUP_TAB_PRIORITY);
    EXPECT_FALSE(s.bMenuItemActive);
    return 0;
  });
}

TEST_F(MenuTask, AHotMenuReopensAtItsLastRowWithTheWindowOverIt) {
  for (int i = 0; i < 10; ++i) {
    U_MENU_bRegisterHotActionMenu(kRows[i], nullptr, i + 2, nullptr, FALSE, M_BASIC, kTestView, SPLIT_FULL_WINDOW);
  }
  Sync();
  WithState([](MENU_STATE& s) { return s.hotMenus[0].lastUsedMenuItem = 9; });
  Press(KEY_BIT_MENU);
  EXPECT_EQ(Cmnu(), EXPRESS_MENU);
  WithState([](MENU_STATE& s) {
    EXPECT_EQ(s.activeMenuItemIndex, 9);
    EXPECT_EQ(s.TopMenuItem, 3);
    EXPECT_EQ(s.BottomMenuItem, 9);
    return 0;
  });
  // South at the last row wraps to the first.
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_SOUTH);
  WithState([](MENU_STATE& s) {
    EXPECT_EQ(s.activeMenuItemIndex, 0);
    EXPECT_EQ(s.TopMenuItem, 0);
    EXPECT_EQ(s.BottomMenuItem, 6);
    return 0;
  });
  EXPECT_EQ(Clicks(), "g");
}

TEST_F(MenuTask, TheQuickMenuShowsFourRows) {
  for (MENU_TEXT p : {kQ0, kQ1, kQ2, kQ3, kQ4}) {
    static constexpr MENU_TEXT kChoices[] = {kQ0};
    static constexpr U32 kValues[] = {0};
    U_MENU_bRegisterQuickSelectorMenu(p, NO_PRIORITY, FCID_SSS2, 1, kChoices, kValues, M_DIAGNOSTIC);
  }
  Sync();
  T_MENU_vActivateQuickMenu();
  EXPECT_EQ(Cmnu(), QUICK_SETUP_MENU);
  WithState([](MENU_STATE& s) {
    EXPECT_EQ(s.numActiveMenuItems, 5);  // no level test
    EXPECT_EQ(s.TopMenuItem, 0);
    EXPECT_EQ(s.BottomMenuItem, 3);
    return 0;
  });
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_NORTH);  // wraps to the last row; the window stays inside
  WithState([](MENU_STATE& s) {
    EXPECT_EQ(s.activeMenuItemIndex, 4);
    EXPECT_EQ(s.TopMenuItem, 1);
    EXPECT_EQ(s.BottomMenuItem, 4);
    return 0;
  });
}

TEST_F(MenuTask, TheViewSelectionMenuShowsOnlyTheViewFamilies) {
  for (MENU_TEXT p : {Sonar, kR0, Chart, kNmea}) {
    U_MENU_bRegisterHotActionMenu(p, nullptr, NO_PRIORITY, nullptr, FALSE, M_BASIC, VIRTUAL_DISPLAY_VIEW_LAYER,
                                  SPLIT_FULL_WINDOW);
  }
  U_MENU_vActivateSpecifiedHotMenu(VIRTUAL_DISPLAY_VIEW_LAYER);
  Sync();
  EXPECT_EQ(Cmnu(), EXPRESS_MENU);
  EXPECT_EQ(Shown(), (std::vector<MENU_TEXT>{Sonar, Chart, kNmea}));
  EXPECT_EQ(T_MENU_u32GetHotMenuView(), static_cast<U32>(VIRTUAL_DISPLAY_VIEW_LAYER));
}

TEST_F(MenuTask, MenuOpensHotThenMainThenCloses) {
  U_MENU_bRegisterTab(kTab, SETUP_TAB_PRIORITY, nullptr, M_BASIC);
  MainAction(kL1, kTab, 1, M_BASIC);
  U_MENU_bRegisterHotActionMenu(kR0, nullptr, 2, nullptr, FALSE, M_BASIC, kTestView, SPLIT_FULL_WINDOW);
  Press(KEY_BIT_MENU);
  EXPECT_EQ(Cmnu(), EXPRESS_MENU);
  Press(KEY_BIT_MENU);
  EXPECT_EQ(Cmnu(), MAIN_MENU);
  EXPECT_FALSE(WithState([](MENU_STATE& s) { return s.bMenuItemActive; }));  // on the tab bar
  EXPECT_EQ(Shown(), std::vector<MENU_TEXT>{kL1});
  Press(KEY_BIT_MENU);
  EXPECT_EQ(Cmnu(), NO_MENU);
  EXPECT_EQ(Clicks(), "g");
}

TEST_F(MenuTask, ExitStepsBackOneLevelAndASecondQuickExitIsSwallowed) {
  TEST_MENU_TEXT(kSub, "Sub");
  static constexpr MENU_TEXT kNames[] = {kSub};
  U_MENU_bRegisterTab(kTab, SETUP_TAB_PRIORITY, nullptr, M_BASIC);
  MainAction(kL1, kTab, 1, M_BASIC);
  U_MENU_bRegisterMainSubMenu(kL2, kTab, 2, kNames, kNames, nullptr, 1, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(kR0, kSub, nullptr, 1, nullptr, FALSE, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(kR1, kSub, nullptr, 2, nullptr, FALSE, M_BASIC);
  Press(KEY_BIT_MENU);
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_NORTH);  // from the tab bar to the last row: the sub-menu row
  Key(KEY_BIT_CURSOR, KEY_UP, CURSOR_NORTH);
  AgeOpening();
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_EAST);
  Key(KEY_BIT_CURSOR, KEY_UP, CURSOR_EAST);
  EXPECT_EQ(Cmnu(), MAIN_SUB_MENU);
  EXPECT_EQ(Shown(), (std::vector<MENU_TEXT>{kR0, kR1}));
  EXPECT_EQ(T_MENU_aGetActiveMenuTitle(), kSub);

  Press(KEY_BIT_EXIT);  // back in the main menu on the row that opened the sub-menu
  EXPECT_EQ(Cmnu(), MAIN_MENU);
  WithState([](MENU_STATE& s) {
    EXPECT_TRUE(s.bMenuItemActive);
    EXPECT_EQ(s.activeMenuList[s.activeMenuItemIndex]->pMenuTitle, kL2);
    return 0;
  });
  Press(KEY_BIT_EXIT);  // to the tab bar
  Press(KEY_BIT_EXIT);  // closes
  EXPECT_EQ(Cmnu(), NO_MENU);
  EXPECT_NE(WithState([](MENU_STATE& s) { return s.pExitTimer; }), nullptr);
  Clicks();
  Press(KEY_BIT_EXIT);  // within 400 ms: taken and dropped
  EXPECT_EQ(Clicks(), "");
  EXPECT_EQ(Cmnu(), NO_MENU);
}

TEST_F(MenuTask, AnotherKeyAfterAClosingReleasesExitAtOnce) {
  U_MENU_bRegisterHotActionMenu(kR0, nullptr, 2, nullptr, FALSE, M_BASIC, kTestView, SPLIT_FULL_WINDOW);
  Press(KEY_BIT_MENU);
  Press(KEY_BIT_EXIT);
  ASSERT_NE(WithState([](MENU_STATE& s) { return s.pExitTimer; }), nullptr);
  Press(KEY_BIT_MENU);
  EXPECT_EQ(WithState([](MENU_STATE& s) { return s.pExitTimer; }), nullptr);
  EXPECT_EQ(Cmnu(), EXPRESS_MENU);
}

}  // namespace

namespace {

int g_nGoTo = 0;
void GoToAction() { ++g_nGoTo; }

TEST_F(MenuTask, AGoToFloatingMenuTakesItsFirstActionAsGoToHandler) {
  g_nGoTo = 0;
  U_MENU_bRegisterFloatingMenu(Go_To, nullptr, nullptr, FALSE, nullptr);
  U_MENU_bRegisterFloatingActionMenu(Go_To, kR0, nullptr, 1, GoToAction, FALSE, M_BASIC);
  U_MENU_bRegisterFloatingActionMenu(Go_To, kR1, nullptr, 2, nullptr, FALSE, M_BASIC);
  U_MENU_ActivateFloatingMenu(Go_To);
  Sync();
  EXPECT_EQ(Cmnu(), FLOATING_MENU);
  EXPECT_EQ(Shown(), (std::vector<MENU_TEXT>{kR0, kR1}));
  EXPECT_EQ(T_MENU_pGetFloatingMenuGoToKeyHandler(), &GoToAction);
  Press(0x80);
  EXPECT_EQ(g_nGoTo, 1);
  // The shown floating menu keeps its rows when its removal is asked for.
  U_MENU_bUnregisterFloatingMenu(Go_To);
  Sync();
  EXPECT_EQ(Shown(), (std::vector<MENU_TEXT>{kR0, kR1}));
  Press(KEY_BIT_EXIT);
  EXPECT_EQ(Cmnu(), NO_MENU);
}

TEST_F(MenuTask, AnInfoMenuOffersOnlyTheListedRows) {
  static constexpr MENU_TEXT kOffered[] = {kR2, kR0};
  U_MENU_bRegisterInfoMenu(kTab);
  for (int i = 0; i < 3; ++i) U_MENU_bRegisterInfoActionMenu(kRows[i], kTab, i + 2, nullptr, FALSE, M_BASIC);
  U_MENU_ActivateInfoMenu(kTab, kOffered, 2, FALSE, nullptr);
  Sync();
  EXPECT_EQ(Cmnu(), INFO_MENU);
  EXPECT_EQ(Shown(), (std::vector<MENU_TEXT>{kR0, kR2}));
  EXPECT_EQ(T_MENU_aGetActiveMenuTitle(), kTab);
  Press(0x200);  // closes an info menu
  EXPECT_EQ(Cmnu(), NO_MENU);
  U_MENU_ActivateInfoMenu(kOther, kOffered, 2, FALSE, nullptr);  // not registered: nothing opens
  Sync();
  EXPECT_EQ(Cmnu(), NO_MENU);
}

}  // namespace

namespace {

// The menu task's key records as the key task keeps them: one per key per registration, the
// first one removed per key per unregistration. TKBD points at a mailbox no task drains.
class MenuKeyRecords : public MenuTask {
 public:
  void SetUp() override {
    MenuTask::SetUp();
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }

  struct Records {
    int view = 0, exit = 0, cursor = 0;
    bool operator==(const Records&) const = default;
    friend void PrintTo(const Records& r, std::ostream* os) {
      *os << "VIEW " << r.view << ", EXIT " << r.exit << ", cursor " << r.cursor;
    }
  };

  Records Tally() {
    Sync();
    while (void* pv = L_MBOX_Receive(M_KEYB)) {
      const auto* pHeader = static_cast<const GENERIC_MESSAGE*>(pv);
      if (pHeader->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
        const auto* p = static_cast<const MSG_REGISTER_FOR_KEYS*>(pv);
        if (p->mailbox == M_MENU) Count(p->keys, +1);
      } else if (pHeader->Cmd == CMD_ID_UNREGISTER_FOR_KEYS) {
        const auto* p = static_cast<const MSG_UNREGISTER_FOR_KEYS*>(pv);
        if (p->mailbox == M_MENU) Count(p->keys, -1);
      }
      H_MEMORY_vDumpMail(pv);
    }
    return m_records;
  }

  // Closed, and the EXIT hold after the closing over (generous limit on a loaded machine).
  Records TallyOnceSettled() {
    const TICKS start = Now();
    while (WithState([](MENU_STATE& s) { return s.pExitTimer; }) != nullptr && Now() - start < 5000) {
      L_CLOCK_Sleep(10);
    }
    return Tally();
  }

 private:
  void Count(U32 u32Keys, int n) {
    for (auto [bit, pCount] : {std::pair{KEY_BIT_VIEW, &m_records.view}, std::pair{KEY_BIT_EXIT, &m_records.exit},
                               std::pair{KEY_BIT_CURSOR, &m_records.cursor}}) {
      if ((u32Keys & bit) != 0) *pCount = std::max(0, *pCount + n);
    }
  }
  Records m_records;
};

TEST_MENU_TEXT(kFloating, "Floating");
TEST_MENU_TEXT(kInfo, "Info");

void OpenFloating() {
  U_MENU_bRegisterFloatingMenu(kFloating, nullptr, nullptr, FALSE, nullptr);
  U_MENU_bRegisterFloatingActionMenu(kFloating, kR1, nullptr, 1, nullptr, FALSE, M_BASIC);
  U_MENU_ActivateFloatingMenu(kFloating);
}

void OpenInfo() {
  static constexpr MENU_TEXT kOffered[] = {kR1};
  U_MENU_ActivateInfoMenu(kInfo, kOffered, 1, FALSE, nullptr);
}

// A hot action that opens a floating or an info menu (as "Go To" does in the chart): after
// that menu closes, the menu task holds no VIEW, EXIT or cursor record that would keep these
// keys from the view below.
TEST_F(MenuKeyRecords, AMenuOpenedFromAHotActionLeavesNoKeyRecordsWhenItCloses) {
  U_MENU_bRegisterInfoMenu(kInfo);
  U_MENU_bRegisterInfoActionMenu(kR1, kInfo, 1, nullptr, FALSE, M_BASIC);
  const struct {
    MENU_ACTION* pfnOpen;
    ACTIVE_MENU eOpened;
    U32 u32CloseKey;
    MENU_TEXT pOpener;
  } kCases[] = {{OpenFloating, FLOATING_MENU, KEY_BIT_EXIT, kR5},
                {OpenInfo, INFO_MENU, KEY_BIT_EXIT, kR6},
                {OpenInfo, INFO_MENU, 0x200, kR7}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pOpener[0]);
    // Each case's opener is the hot menu's only row.
    U_MENU_bRegisterHotActionMenu(c.pOpener, nullptr, 2, c.pfnOpen, FALSE, M_BASIC, kTestView, SPLIT_FULL_WINDOW);
    Press(KEY_BIT_MENU);
    ASSERT_EQ(Cmnu(), EXPRESS_MENU);
    EXPECT_EQ(Tally(), (Records{1, 1, 1}));
    AgeOpening();
    Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_EAST);
    Key(KEY_BIT_CURSOR, KEY_UP, CURSOR_EAST);
    ASSERT_EQ(Cmnu(), c.eOpened);
    EXPECT_EQ(Tally(), (Records{1, 1, 1}));
    Press(c.u32CloseKey);
    ASSERT_EQ(Cmnu(), NO_MENU);
    EXPECT_EQ(TallyOnceSettled(), (Records{0, 0, 0}));
    U_MENU_bUnregisterHotMenuItem(c.pOpener, kTestView, SPLIT_FULL_WINDOW);
  }
}

}  // namespace
