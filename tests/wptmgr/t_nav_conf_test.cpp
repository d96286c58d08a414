// Confirmation queue of the navigation task: boxes answered in queue order, keys and layer
// held while any box is queued, EXIT and the choices with and without actions, refused
// directions, removal by statement wherever the boxes stand, reset, and a box queued from
// inside an answer.
#include "nav_edit_fixture.h"

#include "wptmgr/t_nav_conf.h"

namespace {

// The actions are plain functions without arguments, so they record their runs here; the order of
// the entries is the order in which the actions ran.
std::vector<std::string> g_ran;
void ActYes() { g_ran.push_back("yes"); }
void ActNo() { g_ran.push_back("no"); }
// One named array, so that each box asking this question carries the same pointer; removal by
// statement goes by pointer, not by text.
const char kSecond[] = "Second question";
// Runs while the handler is still dealing with the key that answered a box, so the queue grows in
// the middle of an answer.
void ActQueueAnother() {
  g_ran.push_back("queue");
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kSecond, "No", "Yes", ActNo, ActYes);
}

class NavConf : public NavEditTest {
 protected:
  void SetUp() override {
    NavEditTest::SetUp();
    g_ran.clear();
  }
  // The queue is reset first: the base TearDown ends by draining both mailboxes, so a request
  // posted by the reset is freed there and does not reach the next case.
  void TearDown() override {
    T_NAV_CONF_vReset(0);
    NavEditTest::TearDown();
  }

  // The counterpart of Key for the confirmation queue. The three semaphores are made pending
  // first, so a wait of zero ticks succeeds only if this very key posted them.
  static KeyResult ConfKey(U32 u32Key, CURSOR_POSITION c = CURSOR_UP) {
    for (SEMA s : {SEMA_KEYCLICK_GOOD, SEMA_KEYCLICK_BAD, SEMA_VIEW_UPDATE}) L_SEMA_SetPending(s);
    MSG_KEY_CHANGE msg = {};
    msg.Header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = u32Key;
    msg.state = KEY_DOWN;
    msg.cursor = c;
    KeyResult r{};
    r.consumed = T_NAV_CONF_bHandleKeys(&msg) != FALSE;
    r.good = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    r.bad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    r.redraw = L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0) == 0;
    return r;
  }
};

// The cursor key is registered apart from the rest, with its own cursor mode: 0xFFEF is the low
// sixteen bits without 0x10, and the second request adds just that bit.
const std::vector<Request> kConfOpen = {{CMD_ID_REGISTER_FOR_KEYS, 0xFFEF, REGISTER_DIALOG_BOX, NOT_CURSOR_KEY},
                                        {CMD_ID_REGISTER_FOR_KEYS, 0x10, REGISTER_DIALOG_BOX, CURSOR_4},
                                        {CMD_ID_REGISTER_LAYER, 306, 0, 0}};
// One request gives back both registrations, as 0xFFFE includes 0x10.
const std::vector<Request> kConfClose = {{CMD_ID_UNREGISTER_FOR_KEYS, 0xFFFE, 0, 0},
                                         {CMD_ID_UNREGISTER_LAYER, 306, 0, 0}};

TEST_F(NavConf, BoxesAreAnsweredInOrderAndTheKeysGoWithTheLast) {
  const char kFirst[] = "First question";
  T_NAV_CONF_vShowOptions("Title", nullptr, kFirst, "No", "Yes", ActNo, ActYes);
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kSecond, "No", "Yes", ActNo, ActYes);
  EXPECT_EQ(Requests(), kConfOpen);  // once, for the first box
  // East stands for the right-hand choice, here Yes with ActYes, and west for the left-hand one;
  // the left text and action come first in the call.
  KeyResult r = ConfKey(KEY_BIT_CURSOR, CURSOR_EAST);
  EXPECT_TRUE(r.consumed && r.redraw);
  EXPECT_EQ(g_ran, std::vector<std::string>{"yes"});
  EXPECT_EQ(T_NAV_CONF_u32Count(), 1u);
  EXPECT_TRUE(Requests().empty());
  r = ConfKey(KEY_BIT_CURSOR, CURSOR_WEST);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"yes", "no"}));
  EXPECT_EQ(Requests(), kConfClose);
  EXPECT_FALSE(ConfKey(KEY_BIT_EXIT).consumed);  // empty queue
}

TEST_F(NavConf, MissingActionsClickGoodAndOtherDirectionsAreRefused) {
  T_NAV_CONF_vShowOptions(nullptr, nullptr, "Q", "No", "Yes", nullptr, nullptr);
  // A refused direction is still consumed, with a bad click, and leaves the box queued, as the
  // count further down confirms.
  for (CURSOR_POSITION c : {CURSOR_NORTH, CURSOR_SOUTH}) {
    const KeyResult r = ConfKey(KEY_BIT_CURSOR, c);
    EXPECT_TRUE(r.consumed && r.bad && !r.good) << c;
  }
  EXPECT_FALSE(ConfKey(KEY_BIT_MENU).consumed);
  EXPECT_FALSE(ConfKey(kCheckKey).consumed);
  EXPECT_EQ(T_NAV_CONF_u32Count(), 1u);
  const KeyResult r = ConfKey(KEY_BIT_EXIT);  // no left action: only removed, with a good click
  EXPECT_TRUE(r.consumed && r.good && !r.bad);
  EXPECT_EQ(T_NAV_CONF_u32Count(), 0u);
  EXPECT_TRUE(g_ran.empty());
}

TEST_F(NavConf, ExitRunsTheLeftActionWhichMayQueueAnotherBox) {
  T_NAV_CONF_vShowOptions(nullptr, nullptr, "Q", "No", "Yes", ActQueueAnother, ActYes);
  ConfKey(KEY_BIT_EXIT);
  EXPECT_EQ(g_ran, std::vector<std::string>{"queue"});
  EXPECT_EQ(T_NAV_CONF_u32Count(), 1u);  // the queued one stays, the answered one went
  // Drained without a check: this case is about the actions and the count, not about the key
  // requests.
  Requests();
  ConfKey(KEY_BIT_CURSOR, CURSOR_EAST);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"queue", "yes"}));
}

TEST_F(NavConf, RemovalByStatementTakesEveryMatchWhereverItStands) {
  const char kOther[] = "Other";
  const char kSame[] = "Same";
  // Separate named arrays have distinct addresses even with equal text, whereas the compiler may
  // merge equal literals into one, which would defeat this check.
  const char kSameText[] = "Same";  // equal text, another pointer: kept
  // The matches stand at the head, in the middle and at the tail; taking three of the five leaves
  // kOther and kSameText.
  for (const char* p : {kSame, kOther, kSame, kSameText, kSame}) {
    T_NAV_CONF_vShowOptions(nullptr, nullptr, p, "No", "Yes", ActNo, ActYes);
  }
  Requests();
  T_NAV_CONF_vRemoveAllMatching(kSame);
  EXPECT_EQ(T_NAV_CONF_u32Count(), 2u);
  EXPECT_TRUE(Requests().empty());  // boxes remain: keys and layer stay
  T_NAV_CONF_vRemoveAllMatching(kOther);
  T_NAV_CONF_vRemoveAllMatching(kSameText);
  EXPECT_EQ(T_NAV_CONF_u32Count(), 0u);
  EXPECT_EQ(Requests(), kConfClose);

  T_NAV_CONF_vShowOptions(nullptr, nullptr, kOther, "No", "Yes", ActNo, ActYes);
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kOther, "No", "Yes", ActNo, ActYes);
  // A reset drops both boxes without running their actions, which is why g_ran must still be
  // empty.
  T_NAV_CONF_vReset(15);
  EXPECT_EQ(T_NAV_CONF_u32Count(), 0u);
  EXPECT_TRUE(g_ran.empty());
}

TEST_F(NavConf, TheHeadBoxIsDrawnCentredRightOfTheDataColumn) {
  TestBitmap t(800, 480, 0x1234);
  WINDOW_SPECIFICATION spec{};
  T_NAV_CONF_vRender(t.p, &spec);
  EXPECT_TRUE(t.changed(0x1234).empty());  // nothing queued

  T_NAV_CONF_vShowOptions("Confirm", nullptr, "Delete all waypoints, routes and tracks?", "No", "Yes", ActNo,
                          ActYes);
  T_NAV_CONF_vRender(t.p, &spec);
  const auto changed = t.changed(0x1234);
  ASSERT_FALSE(changed.empty());
  // The bounds start inside out, so the first changed pixel sets all four. bottom takes the least
  // y and top the greatest.
  int left = 800, right = 0, bottom = 480, top = 0;
  for (const auto& [x, y] : changed) {
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
  // Both bounds are inclusive, hence the 1: a box from 300 to 659 would give 960 / 2 = 480, which
  // is 160 + 640 / 2.
  EXPECT_EQ((left + right + 1) / 2, 160 + (800 - 160) / 2);  // centred in the area right of 160
  EXPECT_EQ(top - bottom + 1, 24 + 42 + 36);                  // one line, a header
}

}  // namespace
