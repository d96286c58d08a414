// The sonar history task's keys: plus/minus and CHECK by view, the enhance dialog's pad and
// EXIT, the flasher cursor and zoom of the ice flasher pane, the sonar cursor (its window, its
// step and the gap of the dual-beam views), and the sink the task becomes after shutdown.
#include "sonarview/t_n_history.h"

#include <gtest/gtest.h>

#include "sonar/s_water.h"
#include "sonarview/s_flasherview.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonaractions.h"
#include "sonarview/sonar_test_fixture.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "screen/u_keyboard.h"

namespace {

// The task is reached only through its slot's entry: link its module in.
__attribute__((used)) void (*const kHistoryEntry)(void) = T_N_HISTORY_vMain;
// The semaphore on which Send waits for the task's acknowledgement.
constexpr SEMA kTestAck = 310;
constexpr MBOX kKeyTaskMbox = 2;  // stands for the key task: registrations arrive here
constexpr U32 PLUS = 0x20, MINUS = 0x40, CHECK = 0x200;

// kNone means that neither click semaphore was signalled, which differs from the refusal click
// kBad.
enum Click { kNone, kGood, kBad };

template <typename F>
bool WaitFor(F f) {
  return TEST_bWaitFor(f, 20000);
}

// Runs the real history task and talks to it through its mailbox. Each helper that sends waits for
// the acknowledgement, so a test can then read or set SonarHistoryState directly while the task
// has nothing of the test's left to handle.
class HistoryTask : public SonarTest {
 protected:
  void SetUp() override {
    SonarTest::SetUp();
    // This and the settings below are stored before the task starts, so that it finds them during
    // its start-up.
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, kKeyTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    for (FOURCHARID id : {FCID_TVUE, FCID_TPNG, FCID_TSNR}) H_DATABASE_bUpdateValueU32(id, 1, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
    View(SONAR_VIEW_PRIORITY);
    L_MBOX_DefineSema(M_HISTORY, SEMA_MBOX_HISTORY);
    ASSERT_EQ(L_TASK_Start(HISTORYTASK), 0);
    // Start-up ends with 'ICCV'; then the replayed settings are handled.
    ASSERT_TRUE(WaitFor([] { return H_DATABASE_bFetch(FCID_ICCV, nullptr, nullptr, nullptr) != FALSE; }));
    // The item awaited above appears before the replayed settings are handled; without this wait
    // they could still change state that a test has just set.
    Settle();
  }
  // Ends the task before the next test resets the state it uses, and fails the test if that does
  // not succeed.
  void TearDown() override { EXPECT_EQ(TEST_nEndTasks(), 0); }
  // The split is stored first, so it is in place when the view changes. Nothing waits here: the
  // Settle at the start of Key, or one called by the test, lets the task catch up.
  static void View(LAYER_ID view, SPLIT_WINDOW_TYPE split = SPLIT_FULL_WINDOW) {
    H_DATABASE_bUpdateValueS32(FCID_CVAS, split, 2);
    H_DATABASE_bUpdateValueS32(FCID_CVEW, view, 2);
  }
  // Sends a message and returns once the task has handled it (and what came before it).
  static void Send(GENERIC_MESSAGE* pMsg) {
    // The message stays the sender's and is freed only once the wait is over; freeing it earlier
    // would pull it away from the task.
    EXPECT_EQ(L_MBOX_SendWait(M_HISTORY, pMsg, 3, kTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }
  // Sends a command used only for its acknowledgement. Messages are handled in order, so its
  // return means that the setting changes queued before it are done.
  static void Settle() {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    p->Cmd = CMD_ID_RUN_SYSTEM;
    Send(p);
  }
  // Presses one key and reports the click it made. A count of 1 is a first press and a larger one
  // a repeat. Letting go of the pad is not a different state but KEY_BIT_CURSOR with CURSOR_UP.
  static Click Key(U32 key, CURSOR_POSITION cursor = CURSOR_UP, U32 count = 1) {
    Settle();
    // Clears what an earlier key left behind, after Settle so that no late click can arrive in
    // between.
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    p->Header.Cmd = CMD_ID_KEY_CHANGE;
    p->key = key;
    p->state = KEY_DOWN;
    p->cursor = cursor;
    p->count = count;
    Send(&p->Header);
    // A wait of zero ticks is enough, because Send returns only after the task has handled the key
    // and given its click.
    const bool bGood = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    const bool bBad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    EXPECT_FALSE(bGood && bBad);
    return bGood ? kGood : bBad ? kBad : kNone;
  }
  // Stands for the setting reaction that turns ice mode on, without the restart it asks for.
  static void IceMode() { SonarHistoryState.bFlasherICEOn = TRUE; }
  // If the item is not in the store, the result is -999, which no case expects. Unsigned items are
  // read through here too and cast back by the caller.
  static S32 S(FOURCHARID id) {
    S32 v = -999;
    H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
    return v;
  }
};

}  // namespace

// The rows give the limits: 20 at the top and 1 at the bottom for 'SSS2', 20 and -10 for 'SSSS'. A
// key at a limit gives the bad click and leaves the value alone.
TEST_F(HistoryTask, PlusAndMinusStepTheSensitivityOfTheViewWithinItsRange) {
  struct Case {
    LAYER_ID view;
    FOURCHARID id;
    S32 start;
    U32 key;
    Click click;
    S32 after;
  } const cases[] = {
      {SONAR_VIEW_PRIORITY, FCID_SSS2, 20, PLUS, kBad, 20},
      {SONAR_VIEW_PRIORITY, FCID_SSS2, 1, MINUS, kBad, 1},
      {SONAR_VIEW_PRIORITY, FCID_SSS2, 10, PLUS, kGood, 11},
      {SONAR_SIDEVIEW, FCID_SSSS, -10, MINUS, kBad, -10},
      {SONAR_SIDEVIEW, FCID_SSSS, 20, PLUS, kBad, 20},
      {SONAR_SIDEVIEW, FCID_SSSS, 0, MINUS, kGood, -1},
      {PLUMBVIEW_VIEW_PRIORITY, FCID_SDSS, 5, PLUS, kGood, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view * 100 + c.start);
    View(c.view);
    H_DATABASE_bUpdateValueS32(c.id, c.start, 2);
    EXPECT_EQ(Key(c.key), c.click);
    EXPECT_EQ(S(c.id), c.after);
  }
}

// Transducer 10 goes back and forth between two frequencies, while transducer 1 has no choice and
// refuses the key. The stored value is itself a four-character id, hence the casts.
TEST_F(HistoryTask, CheckStepsTheFlankviewFrequencyOfTransducersThatHaveOne) {
  View(SONAR_SIDEVIEW);
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 10, 2);
  H_DATABASE_bUpdateValueU32(FCID_SFVF, FCID_SSF4, 2);
  EXPECT_EQ(Key(CHECK), kGood);
  EXPECT_EQ(static_cast<U32>(S(FCID_SFVF)), FCID_SSF5);
  EXPECT_EQ(Key(CHECK), kGood);
  EXPECT_EQ(static_cast<U32>(S(FCID_SFVF)), FCID_SSF4);
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 1, 2);
  EXPECT_EQ(Key(CHECK), kBad);
  EXPECT_EQ(static_cast<U32>(S(FCID_SFVF)), FCID_SSF4);
}

TEST_F(HistoryTask, TheEnhanceDialogTakesThePadAndExitClosesIt) {
  T_N_HISTORY_vCreatePvEnhanceDialog();
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_NORTH), kBad);  // already on the first item
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_SOUTH), kGood);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_SOUTH), kGood);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_SOUTH), kBad);  // the third item is the last
  // The third item is selected at this point, so east and west act on 'SDSL'. Selecting another
  // item first would make the keys change a different setting.
  H_DATABASE_bUpdateValueU32(FCID_SDSL, 3, 2);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kBad);  // the filter's top
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_WEST), kGood);
  EXPECT_EQ(S(FCID_SDSL), 2);
  EXPECT_EQ(Key(KEY_BIT_EXIT), kGood);
  EXPECT_FALSE(SonarHistoryState.bPvEnhanceDialogActive);
  EXPECT_FALSE(SonarHistoryState.bCursorActive);
}

TEST_F(HistoryTask, ThePadOpensTheSonarCursorAndExitClosesIt) {
  // The first press only opens the cursor; movement starts with the next one.
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kGood);
  BOOLEAN bActive = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_ICAC, &bActive, nullptr, nullptr));
  EXPECT_TRUE(bActive);
  // Moving stays inside the cursor's pane.
  SonarHistoryState.CursorWindow = {10, 200, 300, 20};
  // The window runs from x = 10 to 300 and from y = 20 to 200, with y growing to the north. One
  // step north-east therefore leads from (295, 100) to (296, 101).
  SonarHistoryState.CurrentCursorPosition = {295, 100};
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_NORTH_EAST, 1), kGood);
  EXPECT_EQ(SonarHistoryState.CurrentCursorPosition.x, 296);
  EXPECT_EQ(SonarHistoryState.CurrentCursorPosition.y, 101);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST, 50), kNone);  // a repeat clicks no more
  // The repeat steps further than one pixel, but from 296 it stops at the window's right edge,
  // 300.
  EXPECT_EQ(SonarHistoryState.CurrentCursorPosition.x, 300);
  EXPECT_EQ(Key(KEY_BIT_EXIT), kGood);
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_ICAC, &bActive, nullptr, nullptr));
  EXPECT_FALSE(bActive);
}

TEST_F(HistoryTask, AfterShutdownSettingsAreNoLongerAppliedButMessagesAreStillAcknowledged) {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  p->Cmd = CMD_ID_SHUTDOWN;
  Send(p);
  // A running task would take the speed of sound from this water type. The value set by
  // SonarTest::SetUp must survive instead.
  H_DATABASE_bUpdateValueU32(FCID_SSWA, 1, 2);
  Settle();  // acknowledged though unread
  EXPECT_EQ(g_u32SpeedOfSoundInWater, 1463u);
}

TEST_F(HistoryTask, PlusAndMinusStepTheZoomOfTheViewWhereItHasOne) {
  struct Case {
    LAYER_ID view;
    bool bCursor, bBottomLock;
    FOURCHARID id;
    S32 start;
    U32 key;
    Click click;
    S32 after;
  } const cases[] = {
      // With the cursor open the imaging views zoom instead of changing the sensitivity.
      {SONAR_SIDEVIEW, true, false, FCID_IFVZ, 3, PLUS, kBad, 3},
      {SONAR_SIDEVIEW, true, false, FCID_IFVZ, 0, PLUS, kGood, 1},
      {PLUMBVIEW_VIEW_PRIORITY, true, false, FCID_IPVZ, 0, MINUS, kBad, 0},
      {PLUMBVIEW_VIEW_PRIORITY, true, false, FCID_IPVZ, 2, MINUS, kGood, 1},
      // Other views step the zoom level, but not under the bottom-lock zoom.
      {SONAR_ZOOM_VIEW_PRIORITY, false, false, FCID_SSZL, 3, PLUS, kBad, 3},
      {SONAR_ZOOM_VIEW_PRIORITY, false, false, FCID_SSZL, 1, MINUS, kGood, 0},
      {SONAR_ZOOM_VIEW_PRIORITY, false, true, FCID_SSZL, 1, MINUS, kBad, 1},
  };
  // Both flags are written in each row, so a set one does not carry over into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view * 100 + c.start);
    View(c.view);
    H_DATABASE_bUpdateValueS32(c.id, c.start, 2);
    // The view and the value must be handled before the flags are set by hand, so that work still
    // queued cannot overwrite them.
    Settle();
    SonarHistoryState.bCursorActive = c.bCursor ? TRUE : FALSE;
    SonarViewInfo.bBottomLockZoom = c.bBottomLock ? TRUE : FALSE;
    EXPECT_EQ(Key(c.key), c.click);
    EXPECT_EQ(S(c.id), c.after);
  }
}

TEST_F(HistoryTask, CheckOnA2DViewStepsWhatTheTransducerOffers) {
  // The three beam bits 0x2, 0x4 and 0x8 together; the beam selection rows pass a single bit to
  // show which steps each one allows.
  constexpr U32 kAllBeams = 0xE;
  struct Case {
    U32 t;
    bool bChirp;
    U32 beams;
    FOURCHARID id;
    U32 start, after;
  } const cases[] = {
      {28, false, kAllBeams, FCID_SICA, 2, 0},   // ice transducers: the cone angle wraps
      {27, false, kAllBeams, FCID_SICA, 0, 1},
      {27, true, kAllBeams, FCID_SICR, 6, 0},    // chirp on 27: interference rejection
      {1, true, kAllBeams, FCID_SCFT, 16, 12},   // the chirp frequency cycles of each family
      {1, true, kAllBeams, FCID_SCFT, 99, 12},
      {4, true, kAllBeams, FCID_SCFT, 13, 15},
      {15, true, kAllBeams, FCID_SCFT, 17, 13},
      {23, true, kAllBeams, FCID_SCFT, 12, 14},
      {20, true, kAllBeams, FCID_SCFT, 16, 12},  // fixed frequency
      {3, true, kAllBeams, FCID_SCFT, 15, 15},   // none: written back
      {4, false, 0x4, FCID_SSSV, 5, 0},          // the beam selection, where the model has it
      {1, false, 0x2, FCID_SSSV, 1, 5},
      {1, false, 0x4, FCID_SSSV, 1, 1},
      {15, false, 0x8, FCID_SSSV, 1, 0},
      {15, false, 0x8, FCID_SSSV, 5, 1},
  };
  // No view is set, so the rows run on the 2D view chosen in SetUp.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t * 1000 + c.start);
    H_DATABASE_bUpdateValueU32(FCID_SSTS, c.t, 2);
    H_DATABASE_bUpdateValueU32(FCID_SCFE, c.bChirp ? 1 : 0, 2);
    // Cleared before the row's own item is written: in the row that tests 'SICR' itself, the other
    // order would wipe out the start value 6.
    H_DATABASE_bUpdateValueU32(FCID_SICR, 0, 2);
    H_DATABASE_bUpdateValueU32(c.id, c.start, 2);
    Settle();
    // Set by hand after the task has handled the new transducer, so that the row decides the beams
    // and not the model.
    SonarHistoryState.u32SupportedBeams = c.beams;
    // The click is good even where nothing changes, as with 15 to 15 on transducer 3 or 1 to 1
    // with beam 0x4 alone.
    EXPECT_EQ(Key(CHECK), kGood);
    EXPECT_EQ(static_cast<U32>(S(c.id)), c.after);
  }
}

// Taken together the rows show the cycle SSF4, SSF5, SSF1 and back to SSF4. Transducers 10 and 34
// keep the choice in 'SFVF', the other two in 'SPVF'.
TEST_F(HistoryTask, CheckOnAPlumbviewViewStepsTheImagingFrequency) {
  View(PLUMBVIEW_VIEW_PRIORITY);
  struct Case {
    U32 t;
    bool bVora;
    FOURCHARID id;  // read and written
    U32 start;
    Click click;
    U32 after;
  } const cases[] = {
      {26, true, FCID_SPVF, FCID_SSF5, kGood, FCID_SSF1},
      {26, false, FCID_SPVF, FCID_SSF5, kGood, FCID_SSF4},  // no high-frequency imaging: skipped
      {10, true, FCID_SFVF, FCID_SSF4, kGood, FCID_SSF5},
      {34, true, FCID_SFVF, FCID_SSF1, kGood, FCID_SSF4},
      {1, true, FCID_SPVF, FCID_SSF5, kBad, FCID_SSF4},     // no imaging: the default is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    H_DATABASE_bUpdateValueU32(FCID_SSTS, c.t, 2);
    H_DATABASE_bUpdateValueU32(c.id, c.start, 2);
    Settle();
    // Written after Settle for the same reason as the beams above: handling the transducer must
    // not replace the row's value.
    SonarHistoryState.bVoraImagingCapable = c.bVora ? TRUE : FALSE;
    // A bad click does not mean an untouched value here: for transducer 1 the store goes from SSF5
    // to SSF4.
    EXPECT_EQ(Key(CHECK), c.click);
    EXPECT_EQ(static_cast<U32>(S(c.id)), c.after);
  }
}

TEST_F(HistoryTask, TheIceFlasherPaneMovesItsCursorAndZoom) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  View(SONAR_FLASHER_ICE_PRIORITY);
  // The view change has to be finished before the ice flag is set by hand.
  Settle();
  IceMode();
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_NORTH), kNone);  // north does not open the cursor
  EXPECT_FALSE(s.bFlasherCursorOn);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_SOUTH), kGood);
  EXPECT_TRUE(s.bFlasherCursorOn);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_UP), kNone);  // release shows the read-out
  EXPECT_TRUE(s.bShowCursorData);
  EXPECT_EQ(s_u8FlasherCursorPressed.load(), 0);

  // The position is moved close to its end to save a thousand key presses. It runs from 1 to 1022,
  // so one step south from 1021 succeeds and the next is refused.
  s_u16FlasherCursorPos = 1021;
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_SOUTH), kGood);
  EXPECT_EQ(s_u16FlasherCursorPos.load(), 1022);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_SOUTH), kBad);
  EXPECT_EQ(s_u16FlasherCursorPos.load(), 1022);
  s_u16FlasherCursorPos = 2;
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_NORTH), kGood);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_NORTH), kBad);
  EXPECT_EQ(s_u16FlasherCursorPos.load(), 1);

  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kBad);  // no zoom yet
  // Plus switches the zoom on at position 10 and minus switches it off; the position itself is
  // moved by east, towards lower numbers, and west.
  EXPECT_EQ(Key(PLUS), kGood);
  EXPECT_TRUE(s.bFlasherZoomOn);
  EXPECT_EQ(Key(PLUS), kBad);
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_WEST), kBad);  // already at 10
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kGood);
  EXPECT_EQ(s.u8FlasherZoomPos, 9);
  EXPECT_EQ(Key(MINUS), kGood);
  EXPECT_FALSE(s.bFlasherZoomOn);

  EXPECT_EQ(Key(KEY_BIT_EXIT), kGood);
  EXPECT_FALSE(s.bFlasherCursorOn);
  EXPECT_FALSE(s.bShowCursorData);
}

// The data box option decides where the gap lies: 398 to 400 for option 0 and 478 to 480 for
// option 2. A step that would land inside goes on to the first column beyond, so east from 397
// gives 401, while 396 to 397 is a plain step.
TEST_F(HistoryTask, TheSonarCursorNeverRestsInTheGapOfTheDualBeamViews) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  View(SONAR_DUAL_BEAM_VIEW_PRIORITY);
  // Done before the loop, as the first press opens the cursor without moving it and would spoil
  // the first row.
  EXPECT_EQ(Key(KEY_BIT_CURSOR, CURSOR_EAST), kGood);  // opens the cursor
  ASSERT_TRUE(s.bCursorActive);
  // The window spans the whole frame, so that only the gap, and not an edge, can alter a step.
  s.CursorWindow = {0, 479, 799, 0};
  struct Case {
    U32 dataBoxOption;
    S32 x;
    CURSOR_POSITION dir;
    S32 after;
  } const cases[] = {
      {0, 397, CURSOR_EAST, 401},  {0, 396, CURSOR_EAST, 397}, {0, 401, CURSOR_WEST, 397},
      {0, 402, CURSOR_WEST, 401},  {0, 400, CURSOR_NORTH_WEST, 397},
      {2, 477, CURSOR_SOUTH_EAST, 481}, {2, 481, CURSOR_WEST, 477},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataBoxOption * 1000 + c.x);
    s.u32DataBoxOption = c.dataBoxOption;
    s.CurrentCursorPosition = {c.x, 200};
    EXPECT_EQ(Key(KEY_BIT_CURSOR, c.dir), kGood);
    EXPECT_EQ(s.CurrentCursorPosition.x, c.after);
  }
}
