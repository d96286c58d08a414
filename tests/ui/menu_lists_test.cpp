// Menu lists: the insert and replace rules, hot rows for one view and for all views,
// removals, tabs, and the sub-menu slots a sub-menu row claims.
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace {

// Checks how menu rows are placed, replaced and removed, first on a bare linked list and then
// through the registration calls of the running menu task. The list tests call T_MENU_bInsertItem
// and T_MENU_bDeleteItem directly and see the result at once. The task tests register through
// U_MENU calls, wait with Sync() until the task has caught up, and only then look at MENU_STATE
// through WithState. Reading the state before Sync() could miss registrations that are still
// pending.
TEST_MENU_TEXT(kA, "A");
TEST_MENU_TEXT(kB, "B");
TEST_MENU_TEXT(kC, "C");
TEST_MENU_TEXT(kD, "D");
TEST_MENU_TEXT(kTab, "Tab");
TEST_MENU_TEXT(kSub1, "Sub 1");
TEST_MENU_TEXT(kSub2, "Sub 2");
TEST_MENU_TEXT(kSubRow, "Sub row");
constexpr MENU_TEXT kTitles[] = {kA, kB, kC, kD};
constexpr MENU_LIMITS kLimits[] = {{U_NONE, 0.0f, 100.0f, 1.0f}};

// ---- Insert rules, on plain lists.

class MenuInsert : public ::testing::Test {
 protected:
  void SetUp() override { InitTaskLayerAndDatabase(); }
  void TearDown() override { T_MENU_vFreeList(&m_pHead, &m_pTail); }
  // Inserts a row; TRUE when it was new.
  BOOLEAN Insert(MENU_TEXT pTitle, MENU_PRIORITY priority, MENU_CONTROL control = M_ACTION) {
    // The zeroed row is handed to the list, so no test frees it; T_MENU_vFreeList releases it with
    // the rest.
    auto* p = static_cast<MENU_ITEM*>(H_MEMORY_pvCalloc(1, sizeof(MENU_ITEM)));
    p->pMenuTitle = pTitle;
    p->priority = priority;
    p->control = control;
    return T_MENU_bInsertItem(&m_pHead, &m_pTail, p);
  }
  // Joins the titles from head to tail, so one-letter titles make the order readable as a string
  // such as "ACB". An empty list gives an empty string.
  std::string Order() const {
    std::string s;
    for (const MENU_ITEM* p = m_pHead; p != nullptr; p = p->pNextMenu) s += p->pMenuTitle[0];
    return s;
  }
  MENU_ITEM* m_pHead = nullptr;
  MENU_ITEM* m_pTail = nullptr;
};

TEST_F(MenuInsert, RowsGoByPriorityWithTheTiesOfTheRules) {
  struct Case {
    const char* name;
    std::vector<MENU_PRIORITY> priorities;  // for A, B, C, D in that order
    const char* order;
  } const kCases[] = {
      {"ascending", {1, 2, 3}, "ABC"},
      {"descending", {3, 2, 1}, "CBA"},
      {"equal to the head goes after it", {5, 5}, "AB"},
      {"equal to a later row goes before it", {1, 5, 5}, "ACB"},
      {"prioritised row before a first unprioritised one", {NO_PRIORITY, 4}, "BA"},
      {"unprioritised rows go last in arrival order", {NO_PRIORITY, 3, NO_PRIORITY, 1}, "DBAC"},
      {"a row never passes an unprioritised one", {1, NO_PRIORITY, 9}, "ACB"},
  };
  // Traced for "DBAC": A has no priority and stands alone; B with 3 goes before it (BA); C has no
  // priority and goes last (BAC); D with 1 goes before B (DBAC).
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.priorities.size(); ++i) EXPECT_TRUE(Insert(kTitles[i], c.priorities[i]));
    EXPECT_EQ(Order(), c.order);
    // Order() follows only the forward links, so the tail pointer needs its own check against the
    // last expected letter.
    EXPECT_EQ(std::string(1, m_pTail->pMenuTitle[0][0]), std::string(1, c.order[c.priorities.size() - 1]));
    // The next case reuses the same titles. Rows left over would be replaced instead of inserted,
    // and Insert would return FALSE.
    T_MENU_vFreeList(&m_pHead, &m_pTail);
  }
}

TEST_F(MenuInsert, ASecondRowOfTheSameTitleReplacesTheFirstInPlace) {
  Insert(kA, 1);
  Insert(kB, 2);
  Insert(kC, 3);
  EXPECT_FALSE(Insert(kB, 9, M_CHECK_LIST));  // another priority: the place stays
  EXPECT_EQ(Order(), "ABC");
  EXPECT_EQ(m_pHead->pNextMenu->control, M_CHECK_LIST);
  EXPECT_EQ(m_pHead->pNextMenu->pNextMenu->pMenuTitle, kC);
  EXPECT_TRUE(T_MENU_bDeleteItem(&m_pHead, &m_pTail, kC));
  EXPECT_EQ(m_pTail->pMenuTitle, kB);  // the tail follows the removal of the last row
  EXPECT_FALSE(T_MENU_bDeleteItem(&m_pHead, &m_pTail, kC));
}

// ---- Lists of the running task.

S16 HotCount(LAYER_ID view, SPLIT_WINDOW_TYPE pane) {
  return MenuTask::WithState([&](MENU_STATE& s) -> S16 {
    for (const HOT_MENU& h : s.hotMenus) {
      if (h.view == view && h.type == pane) return h.numMenuItems;
    }
    // -1 means that the view has no hot menu for this pane, while 0 means that the menu exists but
    // is empty. The tests rely on this difference.
    return -1;
  });
}

void HotAction(MENU_TEXT pTitle, LAYER_ID view, SPLIT_WINDOW_TYPE pane, MENU_PRIORITY priority = 5) {
  // TRUE does not prove that the row found a list: a row for a pane without a hot menu also passes
  // here and is dropped later. Use HotCount after Sync() to see the outcome.
  ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(pTitle, nullptr, priority, nullptr, FALSE, M_BASIC, view, pane));
}

TEST_F(MenuTask, AHotRowForAViewWithoutHotMenuCreatesIt) {
  HotAction(kA, kTestView, SPLIT_LEFT_WINDOW);
  HotAction(kB, kTestView, SPLIT_RIGHT_WINDOW);  // the view has a hot menu now: not created
  Sync();
  EXPECT_EQ(HotCount(kTestView, SPLIT_LEFT_WINDOW), 1);
  EXPECT_EQ(HotCount(kTestView, SPLIT_RIGHT_WINDOW), -1);
  // Once the right pane has a hot menu of its own, the same row that was dropped above is
  // accepted.
  ASSERT_TRUE(U_MENU_bRegisterExpressMenu(kTestView, SPLIT_RIGHT_WINDOW));
  HotAction(kB, kTestView, SPLIT_RIGHT_WINDOW);
  HotAction(kB, kTestView, SPLIT_RIGHT_WINDOW);  // a replacement: no second row
  Sync();
  EXPECT_EQ(HotCount(kTestView, SPLIT_RIGHT_WINDOW), 1);
  EXPECT_EQ(HotCount(kTestView, SPLIT_LEFT_WINDOW), 1);
}

TEST_F(MenuTask, RowsForAllViewsReachEveryHotMenuAndLaterOnes) {
  HotAction(kA, USED_BY_ALL, SPLIT_FULL_WINDOW);  // no hot menu yet: not kept
  U_MENU_bRegisterExpressMenu(kTestView, SPLIT_FULL_WINDOW);
  U_MENU_bRegisterExpressMenu(CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  HotAction(kB, USED_BY_ALL, SPLIT_FULL_WINDOW);
  U_MENU_bRegisterExpressMenu(MEGA_DIGIT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  Sync();
  for (LAYER_ID view : {kTestView, CHART_VIEW_PRIORITY}) EXPECT_EQ(HotCount(view, SPLIT_FULL_WINDOW), 1);
  EXPECT_EQ(HotCount(MEGA_DIGIT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW), 1);  // a copy of the saved row
  // Only B is saved, because A came before any hot menu existed. A saved A would make this count
  // 2.
  EXPECT_EQ(WithState([](MENU_STATE& s) { return s.savedHotMenuItems.numMenuItems; }), 1);

  U_MENU_bUnregisterHotMenuItem(kB, USED_BY_ALL, SPLIT_FULL_WINDOW);
  Sync();
  for (LAYER_ID view : {kTestView, CHART_VIEW_PRIORITY}) EXPECT_EQ(HotCount(view, SPLIT_FULL_WINDOW), 0);
  // The copy goes too, although it sits in a left pane and the removal names the full window. With
  // the saved row also gone, a hot menu registered later has nothing to copy.
  EXPECT_EQ(HotCount(MEGA_DIGIT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW), 0);
  EXPECT_EQ(WithState([](MENU_STATE& s) { return s.savedHotMenuItems.numMenuItems; }), 0);
}

TEST_F(MenuTask, HotRemovalByPane) {
  U_MENU_bRegisterExpressMenu(kTestView, SPLIT_LEFT_WINDOW);
  U_MENU_bRegisterExpressMenu(kTestView, SPLIT_RIGHT_WINDOW);
  HotAction(kA, kTestView, SPLIT_LEFT_WINDOW);
  HotAction(kA, kTestView, SPLIT_RIGHT_WINDOW);
  U_MENU_bUnregisterHotMenuItem(kA, kTestView, SPLIT_RIGHT_WINDOW);
  Sync();
  EXPECT_EQ(HotCount(kTestView, SPLIT_LEFT_WINDOW), 1);
  EXPECT_EQ(HotCount(kTestView, SPLIT_RIGHT_WINDOW), 0);
  U_MENU_bUnregisterHotMenuItem(kA, kTestView, SPLIT_FULL_WINDOW);  // the full window names every pane
  Sync();
  EXPECT_EQ(HotCount(kTestView, SPLIT_LEFT_WINDOW), 0);
}

TEST_F(MenuTask, RowsOfUnknownListsAreDropped) {
  U_MENU_bRegisterMainSliderMenu(kA, kTab, 5, FCID_SSS2, kLimits, nullptr, nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(kA, kSub1, nullptr, 5, nullptr, FALSE, M_BASIC);
  U_MENU_bRegisterInfoActionMenu(kA, kSub1, 5, nullptr, FALSE, M_BASIC);
  Sync();
  WithState([](MENU_STATE& s) {
    for (const MENU_TAB& t : s.mainMenuTabs) EXPECT_EQ(t.numMenuItems, 0);
    // SubMenuIndex is the index of the last claimed slot, so -1 means that none is in use.
    EXPECT_EQ(s.SubMenuIndex, -1);
    EXPECT_EQ(s.infoMenus[0].numMenuItems, 0);
    return 0;
  });
}

TEST_F(MenuTask, ASubMenuRowClaimsOneSlotPerNameAndItsRowsFollow) {
  static constexpr MENU_TEXT kChoices[] = {kA, kB};
  static constexpr MENU_TEXT kNames[] = {kSub1, kSub2};
  U_MENU_bRegisterTab(kTab, SETUP_TAB_PRIORITY, nullptr, M_BASIC);
  U_MENU_bRegisterMainSubMenu(kC, kTab, 5, kChoices, kNames, nullptr, 2, M_BASIC);
  // Offsetting both arrays by one passes only the second choice with its name Sub 2. C has already
  // claimed slot 0 for Sub 1 and slot 1 for Sub 2, so D gets ID 1 and the index stays at 1 instead
  // of reaching 2.
  U_MENU_bRegisterMainSubMenu(kD, kTab, 6, kChoices + 1, kNames + 1, nullptr, 1, M_BASIC);  // reuses Sub 2
  U_MENU_bRegisterSubMenuActionMenu(kSubRow, kSub2, nullptr, 5, nullptr, FALSE, M_BASIC);
  Sync();
  WithState([](MENU_STATE& s) {
    EXPECT_EQ(s.SubMenuIndex, 1);
    EXPECT_EQ(s.subMenus[0].pSubMenuName, kSub1);
    EXPECT_EQ(s.subMenus[1].numMenuItems, 1);
    const MENU_ITEM* pC = s.mainMenuTabs[SETUP_TAB_PRIORITY].pFirstItem;
    EXPECT_EQ(pC->parameters.subMenu.subMenuID, 0);
    EXPECT_EQ(pC->pNextMenu->parameters.subMenu.subMenuID, 1);
    EXPECT_FALSE(pC->parameters.subMenu.bIsActive);
    return 0;
  });
}

TEST_F(MenuTask, UnregisteringTheCurrentTabMovesToTheFirstActiveTabFromSetupUp) {
  TEST_MENU_TEXT(kNav, "Nav");
  TEST_MENU_TEXT(kViews, "Views");
  U_MENU_bRegisterTab(kNav, NAV_TAB_PRIORITY, nullptr, M_BASIC);
  U_MENU_bRegisterTab(kViews, SELECT_VIEWS_TAB_PRIORITY, nullptr, M_BASIC);
  U_MENU_bRegisterTab(kTab, NETWORK_TAB_PRIORITY, nullptr, M_BASIC);
  Sync();
  // The tab is made current by hand, after Sync() has let the registrations through, because the
  // fallback is tested for the removal of the current tab.
  WithState([](MENU_STATE& s) { return s.activeTab = NETWORK_TAB_PRIORITY; });
  U_MENU_bUnregisterTab(kTab);
  Sync();
  WithState([](MENU_STATE& s) {
    // Nav is active as well, but the search starts at Setup, which is not registered here, and
    // meets Views first.
    EXPECT_EQ(s.activeTab, SELECT_VIEWS_TAB_PRIORITY);
    EXPECT_FALSE(s.mainMenuTabs[NETWORK_TAB_PRIORITY].bTabActive);
    return 0;
  });
}

}  // namespace
