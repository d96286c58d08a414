// Menu requests: what each family of request posts to the menu mailbox, and that nothing is
// posted while TMNU is missing or not valid.
#include <gtest/gtest.h>

#include "lang_messages.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menu.h"

namespace {

// Calls the U_MENU request functions, then takes what they posted out of the M_MENU mailbox and
// checks it field by field. The fixture publishes FCID_TMNU with M_MENU as its value, because a
// request posts only while that item is present and valid. Posted() hands a test its message and
// also remembers it in m_pLast, which TearDown frees. A test that posts several messages must
// therefore free each one before fetching the next. Two tables drive the same checks over the
// families of item requests and of removals.
constexpr MENU_TEXT kTitle = Sonar;
// Test bodies use kOwner instead of the bare name: inside a gtest fixture, an unqualified Setup
// finds the member that gtest declares to catch misspellings of SetUp.
constexpr MENU_TEXT kOwner = ::Setup;
// The tests compare the addresses of these tables, not their contents, so a request has to pass
// the caller's pointer through unchanged.
constexpr MENU_LIMITS kLimits[] = {{U_NONE, 1.0f, 10.0f, 0.5f}};
constexpr MENU_STEP_LEVELS kLevels[] = {{U_NONE, 20.0f, 100.0f}};
constexpr MENU_TEXT kChoices[] = {Sonar, ::Setup};
// Runs parallel to kChoices: two texts, two values, and the count of 2 given in the selector
// requests.
constexpr U32 kValues[] = {4, 9};
// Only the address matters; the tests compare it with the handlers in the messages and never call
// it.
void Action() {}

class MenuRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    // DB_NEVER_STALE keeps the item valid however long a test runs; only the first test removes or
    // ages it.
    H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // The one message the request posted (the test owns it); fails when there is not exactly one.
  template <class T>
  T* Posted() {
    // The cast is unchecked, so T must be the message type that the request under test really
    // posts.
    auto* pMsg = static_cast<T*>(L_MBOX_Receive(M_MENU));
    // EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a pointer.
    EXPECT_NE(pMsg, nullptr);
    EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
    // Overwrites the pointer to the message before, which must have been freed by then.
    m_pLast = pMsg;
    return pMsg;
  }
  // Also runs after an ASSERT has ended a test early. In a test that never calls Posted(), m_pLast
  // is still null here.
  void TearDown() override { H_MEMORY_vFree(m_pLast); }
  void* m_pLast = nullptr;
};

TEST_F(MenuRequests, NothingIsSentWhileTheMailboxItemIsMissingOrInvalid) {
  H_DATABASE_vDeleteEntry(FCID_TMNU);
  EXPECT_FALSE(U_MENU_bRegisterTab(kOwner, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  EXPECT_FALSE(U_MENU_bRegisterHotSliderMenu(kTitle, nullptr, 5, FCID_SLNG, kLimits, nullptr, nullptr, nullptr,
                                             M_BASIC, 21, SPLIT_FULL_WINDOW));
  // Written with a 1 s time-out and then aged past it: present but not valid.
  static U32 s_u32Now = 1000;
  // A lambda converts to a plain function pointer only without captures, which is why the time it
  // reads is a static.
  H_DATABASE_vSetClock([] { return s_u32Now; });
  H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, 1);
  // The item was written at 1000 with a time-out of 1, so at 1005 it is 5 s old and has expired.
  s_u32Now += 5;
  EXPECT_FALSE(U_MENU_bUnregisterMainMenuItem(kTitle, kOwner));
  U_MENU_vClearMenus();
  // One look at the end covers every call above, including U_MENU_vClearMenus, whose outcome is
  // not checked in any other way.
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
  // The clock must not stay in place for later tests. With only EXPECT checks above, this line is
  // reached even when one of them fails.
  H_DATABASE_vSetClock(nullptr);
}

// The target columns of each family of item request.
struct Family {
  const char* name;
  // Rows hold lambdas without captures, so they may use only names of static storage such as
  // kTitle and kLimits.
  BOOLEAN (*send)();
  CMD_ID cmd;
  MENU_TEXT pTab;
  // Only the hot family names a view (21 here); the others are expected to carry -1.
  LAYER_ID view;
  SPLIT_WINDOW_TYPE split;
  // Of pTab, pSub and pInfo at most one is set in a row. pSub and pInfo are neighbours of the same
  // type, so swapping them in a row still compiles.
  MENU_TEXT pSub;
  MENU_TEXT pInfo;
  // TRUE where the request was given &kIcon. The quick, info and main calls have no icon argument,
  // and their message must hold nullptr.
  BOOLEAN bIcon;
  MENU_CONTROL control;
};

const ICON kIcon{};

// Each request is given priority 7 and M_ADVANCED, which the loop checks as constants. The
// floating call takes the owner before the title, the reverse of the main call.
const Family kFamilies[] = {
    {"hot", [] { return U_MENU_bRegisterHotVarStepSliderMenu(kTitle, &kIcon, 7, FCID_SLNG, kLimits, kLevels, nullptr,
                                                             nullptr, nullptr, M_ADVANCED, 21, SPLIT_LEFT_WINDOW); },
     CMD_ID_REGISTER_MENU_ITEM, nullptr, 21, SPLIT_LEFT_WINDOW, nullptr, nullptr, TRUE, M_SLIDER_VARIABLE_STEP},
    {"quick", [] { return U_MENU_bRegisterQuickSliderMenu(kTitle, 7, FCID_SLNG, kLimits, nullptr, nullptr, nullptr,
                                                          M_ADVANCED); },
     CMD_ID_REGISTER_MENU_ITEM, nullptr, -1, SPLIT_QUICK_WINDOW, nullptr, nullptr, FALSE, M_SLIDER},
    {"info", [] { return U_MENU_bRegisterInfoSliderMenu(kTitle, kOwner, 7, FCID_SLNG, kLimits, nullptr, nullptr,
                                                        nullptr, M_ADVANCED); },
     CMD_ID_REGISTER_MENU_ITEM, nullptr, -1, SPLIT_FULL_WINDOW, nullptr, kOwner, FALSE, M_SLIDER},
    {"main", [] { return U_MENU_bRegisterMainProgBarMenu(kTitle, kOwner, 7, FCID_SLNG, kLimits, nullptr, nullptr,
                                                         nullptr, M_ADVANCED); },
     CMD_ID_REGISTER_MENU_ITEM, kOwner, -1, SPLIT_FULL_WINDOW, nullptr, nullptr, FALSE, M_PROGRESS_BAR},
    {"sub", [] { return U_MENU_bRegisterSubMenuNumEntryMenu(kTitle, kOwner, &kIcon, 7, FCID_SLNG, kLimits, nullptr,
                                                            nullptr, nullptr, M_ADVANCED); },
     CMD_ID_REGISTER_MENU_ITEM, nullptr, -1, SPLIT_FULL_WINDOW, kOwner, nullptr, TRUE, M_NUMERIC_ENTRY},
    {"floating", [] { return U_MENU_bRegisterFloatingMenuSliderItem(kOwner, kTitle, &kIcon, 7, FCID_SLNG, kLimits,
                                                                    nullptr, nullptr, nullptr, M_ADVANCED); },
     CMD_ID_REGISTER_FLOATING_MENU_ITEM, kOwner, -1, SPLIT_FULL_WINDOW, nullptr, nullptr, TRUE, M_SLIDER},
};

TEST_F(MenuRequests, EachFamilyPostsItsTargetColumns) {
  for (const Family& f : kFamilies) {
    // Adds the row's name to any failure below, since the line number is the same for every
    // family.
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(f.send());
    auto* pMsg = Posted<MSG_ADD_MENU_ITEM>();
    // Posted() only records a missing message and returns null, so the loop must stop here before
    // the pointer is used.
    ASSERT_NE(pMsg, nullptr);
    EXPECT_EQ(pMsg->Header.Cmd, f.cmd);
    EXPECT_EQ(pMsg->Header.msghdr.MsgPriority, NORMAL_PRIORITY);
    EXPECT_EQ(pMsg->pTabName, f.pTab);
    EXPECT_EQ(pMsg->view, f.view);
    EXPECT_EQ(pMsg->splitType, f.split);
    EXPECT_EQ(pMsg->pSubMenuName, f.pSub);
    EXPECT_EQ(pMsg->pInfoMenuName, f.pInfo);
    EXPECT_EQ(pMsg->pMenuIcon, f.bIcon ? &kIcon : nullptr);
    EXPECT_EQ(pMsg->descriptor.pMenuName, kTitle);
    EXPECT_EQ(pMsg->descriptor.menuPriority, 7);
    EXPECT_EQ(pMsg->descriptor.menuUserLevel, M_ADVANCED);
    EXPECT_EQ(pMsg->descriptor.control, f.control);
    H_MEMORY_vFree(pMsg);
    // Without this, a failing send() in the next pass would end the test and TearDown would free
    // the same message again.
    m_pLast = nullptr;
  }
}

TEST_F(MenuRequests, ControlParametersLandInTheirRecords) {
  ASSERT_TRUE(U_MENU_bRegisterHotVarStepSliderMenu(kTitle, nullptr, 7, FCID_SLNG, kLimits, kLevels, kOwner, Sonar,
                                                   kTitle, M_BASIC, 21, SPLIT_FULL_WINDOW));
  // The reference points into the message itself, so all checks on it must come before the free.
  const M_SLIDER_PARAMETERS& s = Posted<MSG_ADD_MENU_ITEM>()->descriptor.parameters.slider;
  EXPECT_EQ(s.FourCharId, FCID_SLNG);
  EXPECT_EQ(s.pLimits, kLimits);
  EXPECT_EQ(s.pLevels, kLevels);
  EXPECT_EQ(s.pCtrlTextLeft, kOwner);
  EXPECT_EQ(s.pCtrlTextRight, Sonar);
  EXPECT_EQ(s.valueStrSuffix, kTitle);
  H_MEMORY_vFree(m_pLast);

  ASSERT_TRUE(U_MENU_bRegisterMainSelectorMenu(kTitle, kOwner, 7, FCID_CUSR, 2, kChoices, kValues, M_BASIC));
  const M_SELECTION_BOX_PARAMETERS& b = Posted<MSG_ADD_MENU_ITEM>()->descriptor.parameters.selectionBox;
  EXPECT_EQ(b.FourCharId, FCID_CUSR);
  EXPECT_EQ(b.pSelectionList, kChoices);
  EXPECT_EQ(b.pSelectionIcons, nullptr);
  EXPECT_EQ(b.pSelectionValueArray, kValues);
  EXPECT_EQ(b.numberSelections, 2u);
  H_MEMORY_vFree(m_pLast);

  // A sub-menu action list carries no confirmation flags.
  static MENU_ACTION* const kFns[] = {Action, Action};
  ASSERT_TRUE(U_MENU_bRegisterSubMenuActionListMenu(kTitle, kOwner, nullptr, 7, kChoices, kFns, 2, M_BASIC,
                                                    FCID_CUSR));
  const M_ACTION_LIST_PARAMETERS& a = Posted<MSG_ADD_MENU_ITEM>()->descriptor.parameters.actionList;
  EXPECT_EQ(a.pt2Function, kFns);
  EXPECT_EQ(a.bConfirm, nullptr);
  EXPECT_FALSE(a.bIsActive);
  H_MEMORY_vFree(m_pLast);

  // Action is given for left selected and right release, nullptr for the other two handlers. A
  // swap of sides, or of selected and release, would put nullptr where Action is expected.
  ASSERT_TRUE(U_MENU_bRegisterSubMenuLeftRightActionMenu(kTitle, kOwner, nullptr, kOwner, Action, nullptr, Sonar,
                                                         nullptr, Action, 7, M_BASIC));
  const M_LEFT_RIGHT_ACTION_PARAMETERS& lr = Posted<MSG_ADD_MENU_ITEM>()->descriptor.parameters.leftRightAction;
  EXPECT_EQ(lr.left.pText, kOwner);
  EXPECT_EQ(lr.left.fnSelected, &Action);
  EXPECT_EQ(lr.right.fnRelease, &Action);
  // No argument asks for continuous action; the request sets it for both sides by itself. TearDown
  // frees this last message.
  EXPECT_TRUE(lr.left.bContinuousAction && lr.right.bContinuousAction);
}

TEST_F(MenuRequests, SingleCenteredRowsAreNamedByTheMenu) {
  // The request takes one name, which must appear both as the tab and as the row's own name.
  // Priority and user level are not arguments either, so the fixed values are checked.
  ASSERT_TRUE(U_MENU_bRegisterSingleCenteredMenuSelectorMenu(kTitle, FCID_CUSR, 2, kChoices, kValues, TRUE, TRUE));
  auto* pMsg = Posted<MSG_ADD_SINGLE_CENTERED_MENU_ITEM>();
  EXPECT_EQ(pMsg->Header.Cmd, CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM);
  EXPECT_EQ(pMsg->pTabName, kTitle);
  EXPECT_EQ(pMsg->descriptor.pMenuName, kTitle);
  EXPECT_EQ(pMsg->descriptor.menuPriority, MENU_PRIORITY_0);
  EXPECT_EQ(pMsg->descriptor.menuUserLevel, M_BASIC);
  EXPECT_TRUE(pMsg->bDisplayMenu);
  EXPECT_TRUE(pMsg->bLoopSelection);
}

TEST_F(MenuRequests, AlternativeTitlesAreCutAt39Bytes) {
  // 43 characters: four runs of 0 to 9 and then ABC. The cut at 39 leaves the text ending in 8.
  const char kLong[] = "0123456789012345678901234567890123456789ABC";
  ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(kTitle, Action, nullptr, TRUE, kLong));
  auto* pMsg = Posted<MSG_ADD_FLOATING_MENU>();
  EXPECT_TRUE(pMsg->bDisplayAltName);
  // Building a string from the field reads up to its terminator, so this checks the end of the
  // text as well as its bytes.
  EXPECT_EQ(std::string(pMsg->aStrAltName), std::string(kLong, 39));
  H_MEMORY_vFree(m_pLast);

  U_MENU_ActivateInfoMenu(kTitle, kChoices, 2, TRUE, nullptr);  // no title: not displayed
  auto* pInfo = Posted<MSG_ACTIVATE_INFO_MENU>();
  EXPECT_FALSE(pInfo->bDisplayAltName);
  // The list travels as the caller's pointer with a separate count, unlike the title, which is
  // compared as text.
  EXPECT_EQ(pInfo->pActiveMenus, kChoices);
  EXPECT_EQ(pInfo->u8numActiveMenus, 2);
}

TEST_F(MenuRequests, RemovalsNameTheirList) {
  struct Case {
    BOOLEAN (*send)();
    CMD_ID cmd;
    MENU_TEXT pTab;
    LAYER_ID view;
    SPLIT_WINDOW_TYPE split;
    MENU_TEXT pSub;
  } const kCases[] = {
      {[] { return U_MENU_bUnregisterHotMenuItem(kTitle, 21, SPLIT_RIGHT_WINDOW); }, CMD_ID_UNREGISTER_MENU_ITEM,
       nullptr, 21, SPLIT_RIGHT_WINDOW, nullptr},
      {[] { return U_MENU_bUnregisterQuickMenuItem(kTitle); }, CMD_ID_UNREGISTER_MENU_ITEM, nullptr, -1,
       SPLIT_FULL_WINDOW, nullptr},
      {[] { return U_MENU_bUnregisterMainMenuItem(kTitle, kOwner); }, CMD_ID_UNREGISTER_MENU_ITEM, kOwner, -1,
       SPLIT_FULL_WINDOW, nullptr},
      {[] { return U_MENU_bUnregisterSubMenuItem(kOwner, kTitle); }, CMD_ID_UNREGISTER_MENU_ITEM, nullptr, -1,
       SPLIT_FULL_WINDOW, kOwner},
      {[] { return U_MENU_bUnregisterFloatingMenuItem(kOwner, kTitle); }, CMD_ID_UNREGISTER_FLOATING_MENU_ITEM,
       kOwner, -1, SPLIT_FULL_WINDOW, nullptr},
  };
  for (const Case& c : kCases) {
    ASSERT_TRUE(c.send());
    auto* pMsg = Posted<MSG_REMOVE_MENU>();
    EXPECT_EQ(pMsg->Header.Cmd, c.cmd);
    // kTitle is the entry to remove in every row, although the sub-menu and floating calls take
    // kOwner first.
    EXPECT_EQ(pMsg->pMenuName, kTitle);
    // The main and floating rows expect the same columns; only the command tells them apart.
    EXPECT_EQ(pMsg->pTabName, c.pTab);
    EXPECT_EQ(pMsg->view, c.view);
    // A quick removal is expected with SPLIT_FULL_WINDOW, although registering a quick item posts
    // SPLIT_QUICK_WINDOW.
    EXPECT_EQ(pMsg->splitType, c.split);
    EXPECT_EQ(pMsg->pSubMenuName, c.pSub);
    H_MEMORY_vFree(pMsg);
    m_pLast = nullptr;
  }
}

}  // namespace
