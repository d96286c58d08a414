// Message-box task: the answers of each kind of box, key registrations as boxes come and go,
// deadlines counted from the first draw, removal by statement, the base-map answer states,
// the task's start and a reference picture of a confirmation box.
#include "ui/t_messagebox.h"

#include <string>
#include <vector>

#include "graphics/text_fixture.h"
#include "lang_messages.h"
#include "reference_picture.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "screen/u_keyboard.h"

namespace {

// The task is reached only through its slot's weak entry: link its module in.
__attribute__((used)) void (*const kMessageBoxEntry)(void) = T_MESSAGEBOX_vMain;

// Key and Command both wait on this semaphore for the task's acknowledgement, so only one message
// may be under way at a time; the test thread sends them one after another.
constexpr SEMA kTestAck = 310;
constexpr MBOX kKeyTaskMbox = 2;   // stands for the key task: registrations arrive here
constexpr MBOX kViewTaskMbox = 3;  // stands for the view task: layer requests arrive here
constexpr COLOR BACKGROUND = 0x1234;

// Which actions ran, in order.
std::vector<std::string> g_ran;
// Each action appends its own label, and the tests compare the whole vector, so an action that
// runs twice or out of turn fails as surely as one that doesn't run.
void ActYes() { g_ran.push_back("yes"); }
void ActNo() { g_ran.push_back("no"); }
void ActA() { g_ran.push_back("A"); }
void ActB() { g_ran.push_back("B"); }
void ActC() { g_ran.push_back("C"); }

// Common form for both kinds of key message. An unregister message has no usage or cursor mode, so
// KeyRequests fills those with 0, and the defaulted equality lets whole sequences be compared at
// once.
struct KeyRequest {
  CMD_ID cmd;
  U32 keys;
  S32 usage;
  S32 cursorMode;
  bool operator==(const KeyRequest&) const = default;
};

// kNone doesn't mean that the key was ignored: an answer that runs an action is expected to give
// no click either, so the tests look at g_ran as well.
enum Click { kNone, kGood, kBad };

// Drives the real task through its mailbox. Keys and commands are acknowledged before the helpers
// return, so a test can read g_ran, the semaphores and the posted requests straight afterwards
// without sleeping.
class MessageBox : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    T_MESSAGEBOX_vForgetAllForTests();  // boxes an earlier test left queued
    g_ran.clear();
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, kKeyTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    L_MBOX_DefineSema(M_MESSAGEBOX, SEMA_MBOX_MESSAGEBOX);  // as Main binds it before the tasks start
    ASSERT_EQ(L_TASK_Start(MESSAGEBOXTASK), 0);
  }

  // Sends a key event and waits until the task has handled it; returns the click it gave.
  static Click Key(U32 key, S32 cursor = 0) {
    // Both click semaphores are made pending before the event goes out, so a click left by an
    // earlier key can't be taken for the answer to this one.
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = key;
    pMsg->state = KEY_DOWN;
    pMsg->cursor = static_cast<CURSOR_POSITION>(cursor);
    // The send returns only after the task has acknowledged, which is why the message can be freed
    // here and why the waits of 0 ticks below are enough: a click has been given by now or not at
    // all.
    EXPECT_EQ(L_MBOX_SendWait(M_MESSAGEBOX, pMsg, EXTREMELY_HIGH_PRIORITY, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
    const bool bGood = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    const bool bBad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    EXPECT_FALSE(bGood && bBad);
    return bGood ? kGood : bBad ? kBad : kNone;
  }

  static void Command(CMD_ID cmd) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = cmd;
    // ASSERT_EQ leaves only this helper, which must return void for it; the calling test carries
    // on after a failure.
    ASSERT_EQ(L_MBOX_SendWait(M_MESSAGEBOX, pMsg, NORMAL_PRIORITY, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }

  // Draws both layers into a fresh screen; the number of pixels they changed.
  // Draws both layers (into *pOut when given, a screen of BACKGROUND); the number of pixels
  // they changed.
  static size_t Draw(TestBitmap* pOut = nullptr) {
    // The bitmap starts out filled with BACKGROUND, so the changed pixels are those the layers
    // painted. A result of 0 is how the tests tell that neither layer has a box left to show.
    TestBitmap local(800, 480, BACKGROUND);
    TestBitmap& t = pOut != nullptr ? *pOut : local;
    WINDOW_SPECIFICATION spec{};
    // The pane layer goes first because it lies below. The order also shows in the key requests: a
    // pane box may register here and lose the keys to a confirmation box in the next call.
    T_MESSAGEBOX_vDrawLocalMessageBoxLayer(t.p, &spec);
    T_MESSAGEBOX_vDrawMessageBoxLayer(t.p, &spec);
    return t.changed(BACKGROUND).size();
  }

  // The key requests posted since the last call.
  static std::vector<KeyRequest> KeyRequests() {
    std::vector<KeyRequest> out;
    // Drains the mailbox until it is empty and frees each message, so a second call returns only
    // what was posted in between. Tests also call it just to discard earlier requests.
    while (void* pv = L_MBOX_Receive(kKeyTaskMbox)) {
      const auto* pHeader = static_cast<GENERIC_MESSAGE*>(pv);
      // The command in the header decides which structure the message is read as. Anything but a
      // registration is read as an unregister message, but keeps its own command and so fails the
      // comparison if it is something else.
      if (pHeader->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
        const auto* p = static_cast<MSG_REGISTER_FOR_KEYS*>(pv);
        out.push_back({CMD_ID_REGISTER_FOR_KEYS, p->keys, p->usage, p->cursor_mode});
      } else {
        out.push_back({pHeader->Cmd, static_cast<MSG_UNREGISTER_FOR_KEYS*>(pv)->keys, 0, 0});
      }
      H_MEMORY_vFree(pv);
    }
    return out;
  }

  static const char* Text(const char* const* pMessage) { return pMessage[LANGUAGE_ENGLISH]; }
};

// A dialog needs two registrations because the cursor pad has its own mode. Mask 0xFF6F leaves bit
// 0x10 clear, and the second entry asks for just that bit with CURSOR_4.
const KeyRequest kDialogKeys[] = {{CMD_ID_REGISTER_FOR_KEYS, 0xFF6F, REGISTER_DIALOG_BOX, NOT_CURSOR_KEY},
                                  {CMD_ID_REGISTER_FOR_KEYS, 0x10, REGISTER_DIALOG_BOX, CURSOR_4}};
const KeyRequest kLocalKeys = {CMD_ID_REGISTER_FOR_KEYS, 0x10, REGISTER_VIEW, CURSOR_4};
// The same request gives up the keys of a dialog and of a pane box; its mask 0xFFFE includes the
// cursor bit 0x10 that both hold.
const KeyRequest kDrop = {CMD_ID_UNREGISTER_FOR_KEYS, 0xFFFE, 0, 0};

// ---- Answers -------------------------------------------------------------------------------

enum Kind { kConf, kConfNoLeft, kConfNoActions, kWarnSpecial, kCancelOnly, kImageNoYes };

// In the plain confirmation calls the first action belongs to the left choice (west) and the
// second to the right (east). The flag after them says whether there is a left choice, and the
// final 0 sets no deadline.
void Queue(Kind kind) {
  switch (kind) {
    case kConf: T_MESSAGEBOX_vSetupConfMessageWithTitle("Q", ActNo, ActYes, TRUE, 0); break;
    case kConfNoLeft: T_MESSAGEBOX_vSetupConfMessageWithTitle("Q", nullptr, ActYes, FALSE, 0); break;
    case kConfNoActions: T_MESSAGEBOX_vSetupConfMessageNoTitle("Q", nullptr, nullptr, TRUE, 0); break;
    // the caller's "no" stands on the right
    case kWarnSpecial:
      T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle("T", "Q", ActNo, ActYes, TRUE, 0);
      break;
    case kCancelOnly: T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel("Q", ActNo, 0); break;
    case kImageNoYes: {
      // The array ends with this block, while the box is answered and drawn after Queue has
      // returned. The setup call therefore must not keep a pointer to the array itself; the
      // literals it points to do live on.
      const char* apLines[2] = {"one", "two"};
      T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage("T", apLines, 2, "L", "R", ActNo, nullptr, nullptr, 0,
                                                           TRUE, FALSE);
      break;
    }
  }
}

struct AnswerCase {
  Kind kind;
  U32 key;
  S32 cursor;
  const char* ran;  // the action that ran, "" for none
  Click click;
  // Checked in two ways: the view-update semaphore was set by the key, and the next Draw changes
  // no pixel.
  bool bRemoved;
};

TEST_F(MessageBox, AnswersOfEachKind) {
  // The click follows from the outcome. A row whose action runs expects none, an accepted answer
  // without an action expects the good click, and a refused key expects the bad click with the box
  // still standing. So kConfNoLeft refuses west but lets exit close it.
  const AnswerCase cases[] = {
      {kConf, KEY_BIT_CURSOR, CURSOR_EAST, "yes", kNone, true},
      {kConf, KEY_BIT_CURSOR, CURSOR_WEST, "no", kNone, true},
      {kConf, KEY_BIT_EXIT, 0, "no", kNone, true},
      {kConf, KEY_BIT_CURSOR, CURSOR_NORTH, "", kBad, false},
      {kConf, KEY_BIT_CURSOR, CURSOR_SOUTH, "", kBad, false},
      {kConf, KEY_BIT_CURSOR, CURSOR_NORTH_EAST, "", kBad, false},
      {kConf, KEY_BIT_VIEW, 0, "", kBad, false},
      {kConf, KEY_BIT_MENU, 0, "", kBad, false},
      {kConfNoLeft, KEY_BIT_CURSOR, CURSOR_WEST, "", kBad, false},
      {kConfNoLeft, KEY_BIT_EXIT, 0, "", kGood, true},
      {kConfNoActions, KEY_BIT_CURSOR, CURSOR_WEST, "", kGood, true},
      {kConfNoActions, KEY_BIT_CURSOR, CURSOR_EAST, "", kGood, true},
      {kWarnSpecial, KEY_BIT_EXIT, 0, "no", kNone, true},
      {kWarnSpecial, KEY_BIT_CURSOR, CURSOR_WEST, "yes", kNone, true},
      {kWarnSpecial, KEY_BIT_CURSOR, CURSOR_EAST, "no", kNone, true},
      {kCancelOnly, KEY_BIT_CURSOR, CURSOR_EAST, "", kBad, false},
      {kCancelOnly, KEY_BIT_CURSOR, CURSOR_WEST, "no", kNone, true},
      {kCancelOnly, KEY_BIT_EXIT, 0, "no", kNone, true},
      {kImageNoYes, KEY_BIT_CURSOR, CURSOR_EAST, "", kBad, false},
      {kImageNoYes, KEY_BIT_CURSOR, CURSOR_WEST, "no", kNone, true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " key " << c.key << " cursor " << c.cursor);
    g_ran.clear();
    Queue(c.kind);
    // Made pending after the box is queued, so that only an update caused by the key itself counts
    // as a removal.
    L_SEMA_SetPending(SEMA_VIEW_UPDATE);
    EXPECT_EQ(Key(c.key, c.cursor), c.click);
    EXPECT_EQ(g_ran, c.ran[0] ? std::vector<std::string>{c.ran} : std::vector<std::string>{});
    EXPECT_EQ(L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0) == 0, c.bRemoved);
    EXPECT_EQ(Draw() == 0, c.bRemoved);
    // A refused key leaves its box queued. Clearing it here keeps it from becoming the head box of
    // the next case and taking that case's key.
    T_MESSAGEBOX_vResetConfState();
    EXPECT_EQ(Draw(), 0u);
  }
}

TEST_F(MessageBox, KeysWithNoBoxGiveNoClick) {
  // Without a box even the bad click is absent, which sets this apart from a key that a box
  // refuses.
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kNone);
  EXPECT_EQ(Key(KEY_BIT_EXIT), kNone);
  EXPECT_TRUE(g_ran.empty());
}

// ---- Keys and deadlines --------------------------------------------------------------------

TEST_F(MessageBox, DialogKeysFollowTheHeadBox) {
  T_MESSAGEBOX_vSetupBasicMessage("plain", 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("Q", ActNo, ActYes, TRUE, 0);
  EXPECT_GT(Draw(), 0u);
  EXPECT_TRUE(KeyRequests().empty());  // a plain box takes no keys
  Draw();
  EXPECT_TRUE(KeyRequests().empty());  // nor does it leave by itself
  // Taking the plain box away makes the confirmation the head, but its keys are asked for only in
  // the Draw that follows.
  T_MESSAGEBOX_vRemoveAllMatching("plain");
  Draw();
  EXPECT_EQ(KeyRequests(), std::vector<KeyRequest>(std::begin(kDialogKeys), std::end(kDialogKeys)));
  Draw();
  EXPECT_TRUE(KeyRequests().empty());  // already held
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kNone);
  EXPECT_EQ(KeyRequests(), std::vector<KeyRequest>{kDrop});
}

TEST_F(MessageBox, LocalBoxTakesTheCursorPadOfItsPaneAfterTheLastConfirmation) {
  // FCID_CVAS holds the pane in use. The pane box below belongs to the left one and may hold the
  // cursor pad only while the two agree.
  H_DATABASE_bUpdateValueS32(FCID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("Q", ActNo, ActYes, TRUE, 0);
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("pane", ActA, ActB, TRUE, 0, 0, SPLIT_LEFT_WINDOW);
  Draw();  // the pane layer lies below: its box takes the keys, the confirmation box takes them over
  EXPECT_EQ(KeyRequests(), (std::vector<KeyRequest>{kLocalKeys, kDrop, kDialogKeys[0], kDialogKeys[1]}));
  Draw();
  EXPECT_TRUE(KeyRequests().empty());
  // With both boxes waiting, the confirmation gets the key: "yes" runs, not "B". Its keys are
  // dropped at once, but the pane box gets them back only at the next Draw.
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kNone);
  EXPECT_EQ(g_ran, std::vector<std::string>{"yes"});
  EXPECT_EQ(KeyRequests(), std::vector<KeyRequest>{kDrop});
  Draw();
  EXPECT_EQ(KeyRequests(), std::vector<KeyRequest>{kLocalKeys});
  // the user moves to the other pane and back
  H_DATABASE_bUpdateValueS32(FCID_CVAS, SPLIT_RIGHT_WINDOW, P_NORMAL);
  Draw();
  // The change of pane is noticed while drawing, and the keys are given up once; the Draw after it
  // posts nothing more.
  EXPECT_EQ(KeyRequests(), std::vector<KeyRequest>{kDrop});
  Draw();
  EXPECT_TRUE(KeyRequests().empty());
  H_DATABASE_bUpdateValueS32(FCID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
  Draw();
  EXPECT_EQ(KeyRequests(), std::vector<KeyRequest>{kLocalKeys});
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_WEST), kNone);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"yes", "A"}));
  EXPECT_EQ(Draw(), 0u);
}

TEST_F(MessageBox, LocalBoxWithoutLeftChoiceRefusesWest) {
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("pane", nullptr, nullptr, FALSE, 0, 0, SPLIT_FULL_WINDOW);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_WEST), kBad);
  // Exit is refused here, although a confirmation box without a left choice closes on it. The only
  // way out of this pane box is east, which gives the good click because it has no action to run.
  EXPECT_EQ(Key(KEY_BIT_EXIT), kBad);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kGood);
  EXPECT_EQ(Draw(), 0u);
}

TEST_F(MessageBox, DeadlineCountsFromTheFirstDraw) {
  // the second box waits behind the first for longer than its own time
  T_MESSAGEBOX_vSetupConfMessageWithTitle("first", ActA, ActB, TRUE, 1);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("second", ActA, ActC, TRUE, 1);
  Draw();
  // Sleeps 1.2 s, just past the time of 1 given to both boxes. Only the first has been drawn so
  // far, so only its time has run out.
  L_CLOCK_Sleep(1200);
  EXPECT_GT(Draw(), 0u);  // drawn one last time, then gone
  EXPECT_TRUE(g_ran.empty());
  // counted from queuing it would have run out; its first draw starts its time instead
  EXPECT_GT(Draw(), 0u);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kNone);
  // East on the first box would have given "B", so "C" shows that the second box was the head and
  // still alive.
  EXPECT_EQ(g_ran, std::vector<std::string>{"C"});
  // an expired box runs neither action
  T_MESSAGEBOX_vSetupInfoMessage("note", 1);
  T_MESSAGEBOX_vSetupLocalBasicMessage("pane note", 1, 0, SPLIT_FULL_WINDOW);
  Draw();
  L_CLOCK_Sleep(1200);
  // The note and the pane note lie in different layers, so the one Draw before the sleep started
  // both times, and this one shows both for the last time.
  Draw();
  EXPECT_EQ(Draw(), 0u);
  EXPECT_EQ(g_ran, std::vector<std::string>{"C"});
}

// ---- Removals ------------------------------------------------------------------------------

TEST_F(MessageBox, RemoveAllMatchingTakesEveryRunAndKeepsTheOrder) {
  // The matching boxes stand as a pair at the head, singly between others and in a pane, so a
  // removal that stops early or skips a neighbour leaves an "A" behind. Both choices of a box
  // share one action, so the label names the box whichever way it is answered.
  T_MESSAGEBOX_vSetupConfMessageWithTitle("same", ActA, ActA, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("same", ActA, ActA, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("other 1", ActB, ActB, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("same", ActA, ActA, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("other 2", ActC, ActC, TRUE, 0);
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("same", ActA, ActA, TRUE, 0, 0, SPLIT_FULL_WINDOW);
  T_MESSAGEBOX_vRemoveAllMatching("same");
  EXPECT_EQ(Key(KEY_BIT_EXIT), kNone);
  EXPECT_EQ(Key(KEY_BIT_EXIT), kNone);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kNone);  // no pane box left either
  EXPECT_EQ(g_ran, (std::vector<std::string>{"B", "C"}));
}

TEST_F(MessageBox, RemovalByStatementHandsTheKeysToAWaitingPaneBox) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle("Q", ActNo, ActYes, TRUE, 0);
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("pane", ActA, ActB, TRUE, 0, 0, SPLIT_FULL_WINDOW);
  Draw();
  // Throws away the requests of the first Draw, so that the next comparison sees only what the
  // removal posts.
  KeyRequests();
  T_MESSAGEBOX_vRemoveAllMatching("Q");
  // Here the pane box gets the keys from the removal itself, with no Draw in between, unlike after
  // an answered confirmation.
  EXPECT_EQ(KeyRequests(), (std::vector<KeyRequest>{kDrop, kLocalKeys}));
  T_MESSAGEBOX_vRemoveAllMatchingIcon(nullptr);  // the pane box has no statement icon
  EXPECT_EQ(KeyRequests(), std::vector<KeyRequest>{kDrop});
  EXPECT_EQ(Draw(), 0u);
}

TEST_F(MessageBox, NotificationsAreRemovedByStatement) {
  T_MESSAGEBOX_vSetupInfoMessageWithIcon("call", ICON_INCOMING_PHONE_CALL, 0);
  EXPECT_GT(Draw(), 0u);
  T_MESSAGEBOX_vRemoveAllMatchingInfo("other");
  EXPECT_GT(Draw(), 0u);
  T_MESSAGEBOX_vRemoveAllMatchingInfo("call");
  EXPECT_EQ(Draw(), 0u);
  EXPECT_TRUE(KeyRequests().empty());
}

// ---- Base-map update ----------------------------------------------------------------------

U32 BaseMapState() {
  // 99 is none of the states the tests expect, so a fetch that writes nothing shows up as a
  // mismatch.
  U32 u32 = 99;
  H_DATABASE_bFetchU32(FCID_IBMU, &u32, nullptr, nullptr);
  return u32;
}

// Follows the state in FCID_IBMU from key to key: east leads to 1, west in state 1 leads to 2, and
// exit in state 1 leads back to 0 and closes the dialog.
TEST_F(MessageBox, BaseMapAnswerStates) {
  T_MESSAGEBOX_vSetupUpdateBaseMapDialog(1, 2, 3);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_NORTH), kBad);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kGood);
  EXPECT_EQ(BaseMapState(), 1u);
  // The refused second setup is seen only through its printed message, so standard output is
  // captured around the call. West still leading to state 2 afterwards shows that the dialog was
  // left as it was.
  testing::internal::CaptureStdout();
  T_MESSAGEBOX_vSetupUpdateBaseMapDialog(1, 2, 3);  // not while one is being answered
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Already popup and during the handle, cannot popup again"),
            std::string::npos);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_WEST), kGood);
  EXPECT_EQ(BaseMapState(), 2u);
  EXPECT_EQ(Key(KEY_BIT_EXIT), kBad);  // state 2 refuses everything
  EXPECT_GT(Draw(), 0u);
  // State 2 takes no key, so the test writes 1 itself to reach the exit answer.
  H_DATABASE_bUpdateValueU32(FCID_IBMU, 1, P_NORMAL);
  L_SEMA_SetPending(SEMA_VIEW_UPDATE);
  EXPECT_EQ(Key(KEY_BIT_EXIT), kGood);
  EXPECT_EQ(BaseMapState(), 0u);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0), 0);
  EXPECT_EQ(Draw(), 0u);
  // an unknown state is ignored without a click
  T_MESSAGEBOX_vSetupUpdateBaseMapDialog(1, 2, 3);
  H_DATABASE_bUpdateValueU32(FCID_IBMU, 7, P_NORMAL);
  EXPECT_EQ(Key(KEY_BIT_EXIT), kNone);
  T_MESSAGEBOX_vRemoveBaseMapUpdate();
  EXPECT_EQ(Draw(), 0u);
}

// ---- Task life and pictures ----------------------------------------------------------------

TEST_F(MessageBox, RunSystemPublishesTheMailboxAndBothLayers) {
  // The view mailbox must be published before the run command, since the task posts its layer
  // requests while handling it.
  H_DATABASE_bUpdateEverythingU32(FCID_TVUE, kViewTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  Command(CMD_ID_RUN_SYSTEM);
  U32 u32 = 0;
  EXPECT_TRUE(H_DATABASE_bFetchU32(FCID_TMBX, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, static_cast<U32>(M_MESSAGEBOX));
  std::vector<std::pair<LAYER_ID, DRAW_FUNCTION*>> layers;
  // Command has already waited for the task, so all the layer requests are in the mailbox and an
  // empty one ends the loop. The vector keeps their order, which is compared too.
  while (void* pv = L_MBOX_Receive(kViewTaskMbox)) {
    const auto* p = static_cast<MSG_REGISTER_LAYER*>(pv);
    EXPECT_EQ(p->Header.Cmd, CMD_ID_REGISTER_LAYER);
    EXPECT_EQ(p->where_used, USED_BY_ALL);
    layers.emplace_back(p->layer, p->pDrawFunction);
    H_MEMORY_vFree(pv);
  }
  EXPECT_EQ(layers, (std::vector<std::pair<LAYER_ID, DRAW_FUNCTION*>>{
                        {MESSAGEBOX_LAYER, T_MESSAGEBOX_vDrawMessageBoxLayer},
                        {SWEEP_NOTE_LAYER, T_MESSAGEBOX_vDrawLocalMessageBoxLayer}}));
  Command(CMD_ID_SHUTDOWN);
  std::vector<LAYER_ID> removed;
  while (void* pv = L_MBOX_Receive(kViewTaskMbox)) {
    removed.push_back(static_cast<MSG_UNREGISTER_LAYER*>(pv)->layer);
    H_MEMORY_vFree(pv);
  }
  EXPECT_EQ(removed, (std::vector<LAYER_ID>{MESSAGEBOX_LAYER, SWEEP_NOTE_LAYER}));
}

TEST_F(MessageBox, UntitledConfirmationIsDrawnWithTheConfirmTitle) {
  TestBitmap titled(800, 480, BACKGROUND), untitled(800, 480, BACKGROUND);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("Delete the route?", ActNo, ActYes, TRUE, 0);
  Draw(&titled);
  // Without this reset the titled box would stay at the head and be drawn twice, and the two
  // pictures would match whatever the untitled box looked like.
  T_MESSAGEBOX_vResetConfState();
  T_MESSAGEBOX_vSetupConfMessageNoTitle("Delete the route?", ActNo, ActYes, TRUE, 0);
  Draw(&untitled);
  for (S32 y = 0; y < 480; ++y)
    for (S32 x = 0; x < 800; ++x) ASSERT_EQ(titled.at(x, y), untitled.at(x, y)) << x << "," << y;
}

TEST_F(MessageBox, ReferencePictureOfAConfirmation) {
  TestBitmap t(800, 480, BACKGROUND);
  // The time of 30 is far longer than the single Draw needs, so the box can't expire before the
  // picture is taken.
  T_MESSAGEBOX_vSetupConfMessageWithTitle("Change to ice fishing mode? The unit will restart.", ActNo, ActYes,
                                          TRUE, 30);
  Draw(&t);
  CompareWithReference(t, "messagebox_confirm");
}

}  // namespace
