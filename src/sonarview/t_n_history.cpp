// Sonar history task (task 30, mailbox M_HISTORY): creates the history store at start,
// reacts to the sonar settings, handles the keys of the sonar views (sonar cursor, flasher
// cursor and zoom, bottom-zoom panning, enhance dialog, plus/minus and CHECK shortcuts) and
// runs the factory-reset and run-system steps of the sonar views. It draws nothing. The view
// queries at the end run on any task.
//
// Locks: RES_S_INFO (28) around every setting reaction and range recalculation, because the
// view task's draw callbacks and the processing thread's column intake read the same state.
#include "sonarview/t_n_history.h"

#include <sys/syscall.h>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unistd.h>

#include "lang_messages.h"
#include "screen/t_view.h"
#include "sonar/s_transducer.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_circularflasher.h"
#include "sonarview/s_flasherview.h"
#include "sonarview/s_historyitems.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_historystore.h"
#include "sonarview/s_sonaractions.h"
#include "sonarview/s_sonarcursor.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarsettings.h"
#include "sonarview/s_transducerviews.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

constexpr U32 PRIORITY_USER = 2;
constexpr U32 KEY_BIT_PLUS = 0x20;
constexpr U32 KEY_BIT_MINUS = 0x40;
constexpr U32 KEY_BIT_CHECK = 0x200;
// The pad's bit is left out of this mask, so releasing the enhance dialog's keys takes a second
// call for KEY_BIT_CURSOR.
constexpr U32 DIALOG_KEYS = 0xFFEF;  // every key but the pad
constexpr TICKS CURSOR_DATA_TICKS = 5000;

TIMER_INFO* s_pTransducerSelectionDelay = nullptr;
TIMER_INFO* s_pCursorDataOnTimer = nullptr;
// Mirrors the state of s_pCursorDataOnTimer: set when the timer is started, cleared when EXIT
// stops it or when the main loop sees it expire. Keep the three places in step, since the flag
// decides whether a stop is issued before the next start.
bool s_bCursorDataTimerRunning = false;
// Cleared by the shutdown message. That ends the main loop, and it also makes settings notices
// still waiting in the same mailbox drain be dropped without being applied.
bool s_bRunning = true;

// Settings of the enhance dialog's items 1..3.
constexpr FOURCHARID s_fcidPvEnhanceId[4] = {0, FCID_SDSS, FCID_SDSN, FCID_SDSL};

// A view together with the half of the screen being asked about. Split views need both, because
// the same view number can mean a different sonar picture on the left and on the right.
struct Pane {
  LAYER_ID view;
  SPLIT_WINDOW_TYPE eSplit;
};

// Fills in whichever of the two is unknown from the current screen, each independently, so a
// caller can fix the view and still ask about the current split.
Pane s_Resolve(LAYER_ID view, S32 s32Split) {
  return {view == UNKNOWN_VIEW ? U_VIEW_eCurrentView() : view,
          s32Split == UNKNOWN_SPLIT ? U_VIEW_eCurrentSplit() : static_cast<SPLIT_WINDOW_TYPE>(s32Split)};
}

bool s_bIn(LAYER_ID view, std::initializer_list<LAYER_ID> views) {
  return std::find(views.begin(), views.end(), view) != views.end();
}

// A view in any pane, in the left pane or in the right pane.
bool s_bPaneIn(const Pane& p, std::initializer_list<LAYER_ID> any, std::initializer_list<LAYER_ID> left,
               std::initializer_list<LAYER_ID> right) {
  // The first list matches whatever the split is. A view found only in the left or right list does
  // not match when the split is neither of those two halves.
  if (s_bIn(p.view, any)) return true;
  if (p.eSplit == SPLIT_LEFT_WINDOW && s_bIn(p.view, left)) return true;
  return p.eSplit == SPLIT_RIGHT_WINDOW && s_bIn(p.view, right);
}

void s_vGood() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void s_vBad() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

// Steps a setting by s32Delta within lo..hi: good and written inside the range, bad at the
// limit (or when the item cannot be read).
void s_vStepSetting(FOURCHARID id, S32 s32Delta, S32 lo, S32 hi) {
  S32 v = 0;
  if (!H_DATABASE_bFetchS32(id, &v, nullptr, nullptr)) {
    s_vBad();
    return;
  }
  // A step past the limit is refused, not clamped: with the range 1..20, a value of 20 and a delta
  // of 1 give 21, so nothing is written and the bad click sounds.
  const S32 n = v + s32Delta;
  if (n < lo || n > hi) {
    s_vBad();
    return;
  }
  H_DATABASE_bUpdateValueS32(id, n, PRIORITY_USER);
  s_vGood();
}

// ---- Start-up ---------------------------------------------------------------------------

void s_vCheckDataBoxesAtStart() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  // The "any data box on" flag is worked out here only for data box option 2; with other options
  // it keeps the value it had.
  if (s.u32DataBoxOption != 2) return;
  s.bAtLeastOneDataboxOn = S_SONARSETTINGS_bAnyDataBoxOn();
  S_SONARWINDOW_vSetAtLeastOneDataboxOn(s.bAtLeastOneDataboxOn);
}

// When no timer is left, the fault is recorded before the reset is requested, so that the cause is
// on file.
TIMER_INFO* s_pAllocateTimer() {
  TIMER_INFO* p = L_TIMER_Allocate();
  if (p == nullptr) {
    ERROR_error(__FILE__, __LINE__, "No timers available");
    U_RESET_vReset(FALSE, FALSE);
  }
  return p;
}

void s_vWaitForItem(FOURCHARID id) { H_DATABASE_vWaitForItem(id); }

// Brings the task up in a fixed order: palette tables and settings first, then the timers and the
// history store, then the signal that the sonar windows exist. Only after that does it block on
// the database items it still needs, so whoever waits on SEMA_TNHIST_WAIT is not held up by them.
void s_vStartUp() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_N_HISTORY_vMain", static_cast<long>(syscall(SYS_gettid)));
  S_SONARPALETTE_vInitTables();
  vRegisterDatabaseItems(FALSE);
  s_vCheckDataBoxesAtStart();
  s.bVoraImagingCapable = S_TRANSDUCER_bVoraImagingSupportedByModel();
  s_pTransducerSelectionDelay = s_pAllocateTimer();
  s_pCursorDataOnTimer = s_pAllocateTimer();
  s.u32SupportedBeams = S_TRANSDUCER_u32GetBeamsSupportedByModel();
  S_HISTORYSTORE_vCreate();
  // Set after S_HISTORYSTORE_vCreate and before the signal, so a task released by SEMA_TNHIST_WAIT
  // finds both the store and this flag ready.
  s.bSonarWindowsSetup = TRUE;
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  s_vWaitForItem(FCID_TVUE);
  s_vWaitForItem(FCID_TPNG);
  s_vWaitForItem(FCID_TSNR);
  H_DATABASE_bUpdateValueBoolean(FCID_ICCV, TRUE, PRIORITY_USER);
  // Starts as FALSE so that the flasher setup below has a defined value even if the fetch delivers
  // none.
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr);
  T_N_HISTORY_vCircularFlasherSetup(&FlasherDescriptor, bIce);
}

// ---- Cursor and dialog state -------------------------------------------------------------

// Flasher pane: view 62, or the left pane of 60, 61 and 68.
bool s_bIsFlasherPane(const Pane& p) {
  return s_bPaneIn(p, {SONAR_FLASHER_ICE_PRIORITY}, {60, 61, 68}, {});
}

// ---- Keys ---------------------------------------------------------------------------------

void s_vHandleExit() {
  // EXIT undoes one thing per press, in this order: the enhance dialog, then the flasher cursor,
  // then the sonar cursor. With both the dialog and a cursor up, the first press closes only the
  // dialog.
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  if (s.bPvEnhanceDialogActive) {
    T_N_HISTORY_vDestroyPvEnhanceDialog();
  } else if (s.bFlasherCursorOn && s.bFlasherICEOn) {
    s.bFlasherCursorOn = FALSE;
    s.bShowCursorData = FALSE;
    log_me("[%d]%s: reset s_u8cursor_counter and s_u8FlasherCursorPressed", __LINE__, "s_vHandleExit");
    s_u8cursor_counter = 0;
    s_u8FlasherCursorPressed = 0;
    // The readout has just been switched off, so its running timer is stopped too; the flag must
    // follow, or the next restart would try to stop a timer that is not running.
    if (s_bCursorDataTimerRunning) {
      L_TIMER_Stop(s_pCursorDataOnTimer);
      s_bCursorDataTimerRunning = false;
    }
    // Pairs with the registration made in s_vFlasherPad when the flasher cursor was switched on.
    U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_BIT_EXIT);
  } else {
    T_N_HISTORY_vSetCursorInactive();
    S_SONARHISTORY_vSetForceResample();
    s.bShowCursor = FALSE;
  }
  s_vGood();
}

// North and south choose one of the items 1 to 3 without wrapping; east and west raise or lower
// the chosen item's setting by one. Other directions, diagonals included, get the bad click.
void s_vDialogPad(CURSOR_POSITION dir) {
  S32& item = SonarHistoryState.s32PvActiveDialogItem;
  // Lowest and highest value per item, indexed like s_fcidPvEnhanceId. Row 0 only fills the place
  // of the unused item 0, so item 2 steps within 1..20 and item 3 within 0..3.
  static constexpr S32 LIMITS[4][2] = {{0, 0}, {-10, 20}, {1, 20}, {0, 3}};
  switch (dir) {
    case CURSOR_NORTH:
      if (item > 1) {
        --item;
        s_vGood();
      } else {
        s_vBad();
      }
      break;
    case CURSOR_SOUTH:
      if (item < 3) {
        ++item;
        s_vGood();
      } else {
        s_vBad();
      }
      break;
    case CURSOR_EAST:
    case CURSOR_WEST:
      // Guards both table lookups: an item number outside 1..3 must not be used as an index.
      if (item >= 1 && item <= 3)
        s_vStepSetting(s_fcidPvEnhanceId[item], dir == CURSOR_EAST ? 1 : -1, LIMITS[item][0], LIMITS[item][1]);
      else
        s_vBad();
      break;
    default:
      s_vBad();
      break;
  }
}

// Shows the cursor readout for a full CURSOR_DATA_TICKS from now. A running timer is stopped
// first, so the time counts from the latest release of the pad and not from the first. The main
// loop hides the readout when the timer expires.
void s_vRestartCursorDataTimer() {
  if (s_bCursorDataTimerRunning) {
    L_TIMER_Stop(s_pCursorDataOnTimer);
    log_me("[%d]: t_n_history.c - restart show cursor timer\n", __LINE__);
  } else {
    log_me("[%d]: t_n_history.c - start show cursor timer\n", __LINE__);
  }
  L_TIMER_Start(s_pCursorDataOnTimer, CURSOR_DATA_TICKS, 0, SEMA_TIMER_FLASHER_CURSOR_ON);
  s_bCursorDataTimerRunning = true;
  SonarHistoryState.bShowCursorData = TRUE;
}

void s_vFlasherPad(const MSG_KEY_CHANGE& k) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  switch (k.cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      // While the cursor is off, a south press only switches it on and claims EXIT; the position
      // does not change until the next press. North does nothing then, not even a click.
      if (!s.bFlasherCursorOn) {
        if (k.cursor == CURSOR_SOUTH) {
          s.bFlasherCursorOn = TRUE;
          // s_u8FlasherCursorPressed holds the direction of the press in progress: 5 for south, 1
          // for north, 0 for none. The CURSOR_UP case uses it to tell whether a press has to be
          // finished.
          s_u8FlasherCursorPressed = 5;
          U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_BIT_EXIT, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
          s_vGood();
        }
      } else if (k.cursor == CURSOR_NORTH) {
        // North stops at 1. The 0 that a factory reset stores is left only by going south.
        if (s_u16FlasherCursorPos.load() > 1) {
          --s_u16FlasherCursorPos;
          s_u8FlasherCursorPressed = 1;
          s_vGood();
        } else {
          s_vBad();
        }
      } else {
        // South may still step from 1021, which makes 1022 the highest position reached here; at
        // 1022 the bad click sounds.
        if (s_u16FlasherCursorPos.load() <= 1021) {
          ++s_u16FlasherCursorPos;
          s_u8FlasherCursorPressed = 5;
          s_vGood();
        } else {
          s_vBad();
        }
      }
      break;
    case CURSOR_EAST:
    case CURSOR_WEST:
      if (!s.bFlasherZoomOn) {
        s_vBad();
      } else if (k.state == KEY_DOWN) {
        // The zoom position runs from 0 to 10, west raising it and east lowering it. After a
        // factory reset it is 10, so west is refused and the first possible move is east.
        if (k.cursor == CURSOR_WEST && s.u8FlasherZoomPos < 10) {
          ++s.u8FlasherZoomPos;
          s_vGood();
        } else if (k.cursor == CURSOR_EAST && s.u8FlasherZoomPos > 0) {
          --s.u8FlasherZoomPos;
          s_vGood();
        } else {
          s_vBad();
        }
      }
      break;
    case CURSOR_UP:
      // The value is loaded once, so the test for a press and the comparisons with 1 and 5 all
      // judge the same reading. Clearing it at the end makes a second CURSOR_UP do nothing.
      if (const U8 u8Pressed = s_u8FlasherCursorPressed.load(); u8Pressed != 0) {
        if (s_u8cursor_counter.load() > 10) s_vGood();
        if (u8Pressed == 1 || u8Pressed == 5) s_vRestartCursorDataTimer();
        s_u8cursor_counter = 0;
        s_u8FlasherCursorPressed = 0;
      }
      break;
    default:
      s_vBad();
      break;
  }
}

// Moves the manually placed zoom window of the ice zoom views.
void s_vBottomZoomPad(CURSOR_POSITION dir) {
  // Releasing the pad is no command here, so it is dropped before the direction check that would
  // answer it with a bad click.
  if (dir == CURSOR_UP) return;
  if (dir != CURSOR_NORTH && dir != CURSOR_SOUTH) {
    s_vBad();
    return;
  }
  if (S_SONARRANGES_bMoveZoomWindow(dir == CURSOR_NORTH ? -1 : 1))
    s_vGood();
  else
    s_vBad();
}

// Moves the stored cursor point by the pad direction, jumps it over screen areas where it may not
// rest, clamps it to the cursor window and then passes it to the update for the pane's scroll
// direction.
void s_vMoveSonarCursor(const MSG_KEY_CHANGE& k) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  // The step grows while the pad is held: count 1 moves 1, count 2 moves 4, count 50 moves 100,
  // and from count 100 on it stays at 200.
  const S32 step = k.count < 2 ? 1 : static_cast<S32>(std::min<U32>(2 * k.count, 200));
  POINT& c = s.CurrentCursorPosition;
  const LAYER_ID view = U_VIEW_eCurrentView();
  const bool bDual = view == SONAR_DUAL_BEAM_VIEW_PRIORITY || view == SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY;
  // The dual-beam views have a strip between their two halves. Only x values strictly between
  // these bounds count as inside it, so the bounds themselves are valid resting places.
  const S32 gapLow = s.u32DataBoxOption == 2 ? 477 : 397;
  const S32 gapHigh = s.u32DataBoxOption == 2 ? 481 : 401;
  const CURSOR_POSITION d = k.cursor;
  // North adds to y, so y grows upwards here. The diagonals change both y and x by the full step.
  if (d == CURSOR_NORTH || d == CURSOR_NORTH_EAST || d == CURSOR_NORTH_WEST) c.y += step;
  if (d == CURSOR_SOUTH || d == CURSOR_SOUTH_EAST || d == CURSOR_SOUTH_WEST) c.y -= step;
  if (d == CURSOR_NORTH_EAST || d == CURSOR_EAST || d == CURSOR_SOUTH_EAST) {
    c.x += step;
    if (view == SONAR_ZOOM_VIEW_PRIORITY || view == SONAR_ZOOM_ICE_VIEW_PRIORITY) {
      const S32 edge = 800 - static_cast<S32>(s.u32UnZoomedWidth);
      // Going east, the last three positions before the edge snap onto it. With an unzoomed width
      // of 400 the edge is 400, so a step from 396 to 397 lands on 400.
      if (c.x > edge - 4 && c.x < edge) c.x = edge;
    }
    // Eastward moves leave the strip on its far side: with the bounds 397 and 401, a step from 397
    // to 398 becomes 401. The westward case below mirrors this, taking 400 back to 397.
    if (bDual && c.x > gapLow && c.x < gapHigh) c.x = gapHigh;
  }
  if (d == CURSOR_SOUTH_WEST || d == CURSOR_WEST || d == CURSOR_NORTH_WEST) {
    c.x -= step;
    if (bDual && c.x > gapLow && c.x < gapHigh) c.x = gapLow;
  }
  const WINDOW_LOCATION& w = s.CursorWindow;
  // std::clamp needs its low bound not to exceed the high one. The min and max supply that
  // whichever way round the clip edges are stored.
  c.x = std::clamp(c.x, std::min(w.s32ClipLeft, w.s32ClipRight), std::max(w.s32ClipLeft, w.s32ClipRight));
  c.y = std::clamp(c.y, std::min(w.s32ClipBottom, w.s32ClipTop), std::max(w.s32ClipBottom, w.s32ClipTop));
  const Pane p = s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT);
  if (!T_N_HISTORY_bIsMyCursorView(p.view, p.eSplit)) return;
  if (bVerticalScrollingWindow(p.view, p.eSplit))
    vUpdateSonarCursorPositionVerticalScroll(&c, &w);
  else
    vUpdateSonarCursorPositionHorizScroll(&c, w.s32ClipRight);
}

// Decides who gets the pad, and the order is the priority: an open enhance dialog, the flasher
// pane, the manual zoom window, and last the sonar cursor. The first three return early because
// they give their own clicks.
void s_vHandlePad(const MSG_KEY_CHANGE& k) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  const Pane p = s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT);
  if (s.bPvEnhanceDialogActive) {
    s_vDialogPad(k.cursor);
    return;
  }
  if (s.bFlasherICEOn && s_bIsFlasherPane(p)) {
    s_vFlasherPad(k);
    return;
  }
  // The pad moves the zoom window only while no sonar cursor is shown and the zoom is not locked
  // to the bottom; otherwise the press goes on to the sonar cursor.
  if (s.bFlasherICEOn && !s.bShowCursor && !SonarViewInfo.bBottomLockZoom &&
      s_bPaneIn(p, {SONAR_ZOOM_VIEW_PRIORITY, SONAR_ZOOM_ICE_VIEW_PRIORITY}, {}, {61})) {
    s_vBottomZoomPad(k.cursor);
    return;
  }
  // The first press only activates the cursor; movement begins with the next pad message.
  if (!s.bCursorActive)
    T_N_HISTORY_vSetCursorActive();
  else
    s_vMoveSonarCursor(k);
  // Repeats of a held pad carry higher counts, so one press gives one click.
  if (k.count == 1) s_vGood();
}

// The pane decides which setting plus and minus step, and the first matching branch wins. View 26
// shows why the pane matters: its left half steps SSS2, its right half IPVZ or SDSS.
void s_vHandlePlusMinus(const MSG_KEY_CHANGE& k) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  const S32 delta = k.key == KEY_BIT_PLUS ? 1 : -1;
  const Pane p = s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT);
  if (s_bPaneIn(p, {21, 22, 33, 63, 65, 66}, {26, 29, 30, 43, 51, 69}, {60})) {
    s_vStepSetting(FCID_SSS2, delta, 1, 20);
  } else if (s_bPaneIn(p, {24, 36}, {39, 40}, {41})) {
    // With the sonar cursor active the keys step a 0..3 setting, otherwise a -10..20 one. The
    // branch below makes the same choice with its own two settings.
    if (s.bCursorActive)
      s_vStepSetting(FCID_IFVZ, delta, 0, 3);
    else
      s_vStepSetting(FCID_SSSS, delta, -10, 20);
  } else if (s_bPaneIn(p, {23}, {59}, {26, 39, 40, 41, 53})) {
    if (s.bCursorActive)
      s_vStepSetting(FCID_IPVZ, delta, 0, 3);
    else
      s_vStepSetting(FCID_SDSS, delta, -10, 20);
  } else if (SonarViewInfo.bBottomLockZoom) {
    s_vBad();
  } else if (s.bFlasherICEOn && s_bIsFlasherPane(p)) {
    // Plus switches the flasher zoom on and minus switches it off. Asking for the state it already
    // has is refused; a change is also written to CZLV as 2 for on and 1 for off.
    const BOOLEAN bOn = delta > 0 ? TRUE : FALSE;
    if (s.bFlasherZoomOn == bOn) {
      s_vBad();
    } else {
      s.bFlasherZoomOn = bOn;
      H_DATABASE_bUpdateValueU32(FCID_CZLV, bOn ? 2 : 1, PRIORITY_USER);
      s_vGood();
    }
  } else {
    BOOLEAN bValid = FALSE;
    U32 u = 0;
    // s_vStepSetting does not look at the valid flag, so it is checked here first; an item marked
    // invalid gets the bad click and is not written.
    if (H_DATABASE_bFetchU32(FCID_SSZL, &u, &bValid, nullptr) && bValid)
      s_vStepSetting(FCID_SSZL, delta, 0, 3);
    else
      s_vBad();
  }
}

bool s_bInT(U32 t, std::initializer_list<U32> set) { return std::find(set.begin(), set.end(), t) != set.end(); }

// The next value of a cycle (any value outside it gives the first).
U32 s_u32Cycle(U32 v, std::initializer_list<U32> cycle) {
  const auto* it = std::find(cycle.begin(), cycle.end(), v);
  if (it == cycle.end()) return *cycle.begin();
  // With the cycle 12, 13, 16: 13 gives 16, 16 wraps to 12, and a foreign value such as 11 also
  // gives 12.
  ++it;
  return it == cycle.end() ? *cycle.begin() : *it;
}

// Picks the setting that CHECK advances from the transducer type and whether SCFE is nonzero. The
// good click comes first, so it sounds even for a type that has nothing to cycle and gets its old
// value written back.
void s_vCheck2D() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  s_vGood();
  const BOOLEAN bChirp = H_DATABASE_u32FetchOr(FCID_SCFE, 0) != 0 ? TRUE : FALSE;
  const U32 t = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  const bool bIceTransducer = s_bInT(t, {28, 29, 30, 31, 33, 34, 35});
  if (bIceTransducer || (t == 27 && !bChirp)) {
    // The next value comes from the shared state, not from the database: 0, 1, 2 and back to 0.
    // The interference setting below works the same way over 0..6.
    H_DATABASE_bUpdateValueU32(FCID_SICA, s.eConeAngleSelection >= 2 ? 0 : s.eConeAngleSelection + 1, PRIORITY_USER);
    return;
  }
  if (bChirp) {
    if (t == 27) {
      H_DATABASE_bUpdateValueU32(FCID_SICR, s.eInterferenceRejection >= 6 ? 0 : s.eInterferenceRejection + 1,
                                 PRIORITY_USER);
      return;
    }
    U32 v = H_DATABASE_u32FetchOr(FCID_SCFT, 0);
    if (s_bInT(t, {1, 2, 9, 10, 11, 17, 24, 26}))
      v = s_u32Cycle(v, {12, 13, 16});
    else if (s_bInT(t, {4, 5, 8, 18, 22, 25}))
      v = s_u32Cycle(v, {11, 13, 15});
    else if (t == 15)
      v = s_u32Cycle(v, {13, 17});
    else if (t == 23)
      v = s_u32Cycle(v, {11, 12, 14});
    else if (t == 19)
      v = 11;
    else if (t == 20)
      v = 12;
    else if (t == 21)
      v = 13;
    H_DATABASE_bUpdateValueU32(FCID_SCFT, v, PRIORITY_USER);
    return;
  }
  // Types in the first two groups cycle through 0, 1, 5, but only if the model supports the beam
  // bit tested with their group. Without that bit the value read is written back unchanged.
  U32 v = H_DATABASE_u32FetchOr(FCID_SSSV, 1);
  if ((s_bInT(t, {4, 5, 8, 18, 22, 25}) && (s.u32SupportedBeams & 0x4)) ||
      (s_bInT(t, {1, 2, 9, 10, 11, 17, 24, 26}) && (s.u32SupportedBeams & 0x2)))
    v = s_u32Cycle(v, {0, 1, 5});
  else if (t == 15 && (s.u32SupportedBeams & 0x8))
    v = v == 1 ? 0 : 1;
  H_DATABASE_bUpdateValueU32(FCID_SSSV, v, PRIORITY_USER);
}

// The imaging frequency cycle of a transducer; FALSE when it has none.
bool s_bNextImagingFrequency(U32 t, FOURCHARID* pFreq, std::initializer_list<U32> triple, std::initializer_list<U32> pair5,
                             std::initializer_list<U32> pair1) {
  // Works on the caller's value in place and leaves it untouched when the type is in no list. A
  // type in the triple list goes SSF4, SSF5, SSF1 and round again on a Vora-capable model, and
  // otherwise just alternates between SSF4 and SSF5.
  FOURCHARID& f = *pFreq;
  if (s_bInT(t, triple)) {
    if (f == FCID_SSF4)
      f = FCID_SSF5;
    else if (f == FCID_SSF5)
      f = SonarHistoryState.bVoraImagingCapable ? FCID_SSF1 : FCID_SSF4;
    else
      f = FCID_SSF4;
  } else if (s_bInT(t, pair5)) {
    f = f == FCID_SSF4 ? FCID_SSF5 : FCID_SSF4;
  } else if (s_bInT(t, pair1)) {
    f = f == FCID_SSF4 ? FCID_SSF1 : FCID_SSF4;
  } else {
    return false;
  }
  return true;
}

void s_vCheckFlankview() {
  const U32 t = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  FOURCHARID f = H_DATABASE_u32FetchOr(FCID_SFVF, FCID_SSF4);
  if (!s_bNextImagingFrequency(t, &f, {26, 31}, {10}, {33, 34})) {
    s_vBad();
    return;
  }
  H_DATABASE_bUpdateValueU32(FCID_SFVF, f, PRIORITY_USER);
  s_vGood();
}

void s_vCheckPlumbview() {
  const U32 t = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  FOURCHARID f = FCID_SSF4;
  if (s_bInT(t, {5, 9, 10, 16, 25, 34}))
    f = H_DATABASE_u32FetchOr(FCID_SFVF, FCID_SSF4);
  else if (s_bInT(t, {15, 17, 18, 26, 28, 30, 31, 33, 35}))
    f = H_DATABASE_u32FetchOr(FCID_SPVF, FCID_SSF4);
  if (s_bNextImagingFrequency(t, &f, {26, 28, 30, 31, 33, 35}, {10, 15, 17, 18}, {34}))
    s_vGood();
  else
    s_vBad();
  // Types 10 and 34 are read from and written to SFVF, the item that s_vCheckFlankview also cycles
  // for them, so a change made in one view applies to the other.
  H_DATABASE_bUpdateValueU32(t == 10 || t == 34 ? FCID_SFVF : FCID_SPVF, f, PRIORITY_USER);
}

// As with plus and minus, the half of a split view matters: view 26 cycles the 2-D settings from
// its left half and the imaging frequency from its right. A pane in none of the lists ignores
// CHECK silently.
void s_vHandleCheck() {
  const Pane p = s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT);
  if (s_bPaneIn(p, {21, 22, 32, 60, 61, 62, 63, 64, 65}, {26, 29, 30, 43, 51, 68, 69}, {}))
    s_vCheck2D();
  else if (s_bPaneIn(p, {24, 36}, {39, 40}, {41}))
    s_vCheckFlankview();
  else if (s_bPaneIn(p, {23}, {59}, {26, 39, 40, 41, 53}))
    s_vCheckPlumbview();
}

void s_vHandleKey(const MSG_KEY_CHANGE& k) {
  switch (k.key) {
    case KEY_BIT_EXIT:
      if (k.state == KEY_DOWN) s_vHandleExit();
      break;
    // The pad is passed on in every state because the flasher handler needs the release as well;
    // the other keys act on KEY_DOWN only.
    case KEY_BIT_CURSOR: s_vHandlePad(k); break;
    case KEY_BIT_PLUS:
    case KEY_BIT_MINUS:
      if (k.state == KEY_DOWN) s_vHandlePlusMinus(k);
      break;
    case KEY_BIT_CHECK:
      if (k.state == KEY_DOWN) s_vHandleCheck();
      break;
    default: break;
  }
  // After any key, even one not handled above, the automatic range is brought up to date. A manual
  // range, or an active sonar cursor, keeps the displayed range as it is.
  if (SonarViewInfo.Window[0].bManualDepthRange || SonarHistoryState.bCursorActive) return;
  L_MUTEX_LockWait(RES_S_INFO);
  // The lower range is chosen first, because the displayed ranges are calculated after it and
  // under the same lock.
  vAutoSelectLowerDepthRange();
  vCalculateDisplayedDepthRanges(FALSE);
  L_MUTEX_Unlock(RES_S_INFO);
}

// ---- Commands -----------------------------------------------------------------------------

void s_vFactoryReset() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  U_MENU_bUnregisterHotMenuItem(Zoom_Level, SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW);
  U_MENU_bUnregisterHotMenuItem(Zoom_Level, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW);
  s.bShowCursorData = FALSE;
  s.bFlasherZoomOn = FALSE;
  s.bFlasherCursorOn = FALSE;
  s.u8FlasherZoomPos = 10;
  s_u16FlasherCursorPos = 0;
  // Registering the items again touches state shared with the draw callbacks and the column
  // intake, so it runs under the same lock as a single setting change.
  L_MUTEX_LockWait(RES_S_INFO);
  vRegisterDatabaseItems(TRUE);
  L_MUTEX_Unlock(RES_S_INFO);
  T_N_HISTORY_vSetCursorInactive();
  T_N_HISTORY_vDestroyPvEnhanceDialog();
  // In the point-of-sale state the reset ends here and the ice or open-water mode is left alone.
  if (H_DATABASE_u32FetchOr(FCID_CCST, 0) == STATE_POINT_OF_SALE) return;
  const BOOLEAN bIceModel = MODEL_bIceModel();
  // Brings the mode back to what the model stands for and acts only when the two differ: an ice
  // model already in ice mode gets no action.
  if (s.bFlasherICEOn && !bIceModel)
    T_N_HISTORY_vActionOpenWater();
  else if (!s.bFlasherICEOn && bIceModel)
    T_N_HISTORY_vActionIceFishing();
}

// Handles one message and then gives it back. Every case must reach the dump at the end, and no
// handler may keep a pointer into the message after returning.
void s_vHandleMessage(void* pv) {
  const GENERIC_MESSAGE* pMsg = static_cast<GENERIC_MESSAGE*>(pv);
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN: s_bRunning = false; break;
    case CMD_ID_NEW_DATA:
      if (s_bRunning) {
        const MESSAGE_NEW_DATA* p = static_cast<const MESSAGE_NEW_DATA*>(pv);
        const U32 u32Value = p->dbValue.u32Val;
        L_MUTEX_LockWait(RES_S_INFO);
        vHandleNewData(p->FourCharId, &u32Value);
        L_MUTEX_Unlock(RES_S_INFO);
      }
      break;
    case CMD_ID_RUN_SYSTEM: vSetupZoomLevelOrBottomRangeMenu(); break;
    case CMD_ID_RESET_POS: s_vFactoryReset(); break;
    case CMD_ID_KEY_CHANGE: s_vHandleKey(*static_cast<const MSG_KEY_CHANGE*>(pv)); break;
    default: break;
  }
  H_MEMORY_vDumpMail(pv);
}

// An LPW column can be live: the loop then wakes on each processed return of its beam.
bool s_bLpwLive() {
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  const LAYER_ID view = S_SONARWINDOW_eCurrentView();
  // All three must hold: two nonzero widths and a window that may be updated.
  if (s.u32SonarZoomLpwWidth != 0 && SonarViewInfo.u32LPWWidth != 0 && s.bLpwWindowUpdateable) return true;
  if (view == 69 || view == 51) return true;  // the chart views with a 2-D pane
  return s.bCursorActive && (view == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY || view == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY);
}

void s_vDrainMailbox() {
  // Empties the mailbox in one wake-up. Messages behind a shutdown are still taken out and
  // released here.
  for (void* pv = L_MBOX_Receive(M_HISTORY); pv != nullptr; pv = L_MBOX_Receive(M_HISTORY)) s_vHandleMessage(pv);
}

}  // namespace

void T_N_HISTORY_vSetCursorInactive(void) {
  // Lets callers such as the factory reset call this without checking first. When the sonar cursor
  // is inactive, an EXIT registration held for the flasher cursor is left in place.
  if (!SonarHistoryState.bCursorActive) return;
  U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_BIT_EXIT);
  U_MENU_bUnregisterHotMenuItem(PV_Zoom, PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  SonarHistoryState.bCursorActive = FALSE;
  H_DATABASE_bUpdateValueBoolean(FCID_ICAC, FALSE, PRIORITY_USER);
}

void T_N_HISTORY_vSetCursorPadRegistered(BOOLEAN bWanted) {
  BOOLEAN& bRegistered = SonarHistoryState.bCursorPadRegistered;
  if (bWanted && !bRegistered) {
    U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_BIT_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_8, REGISTER_VIEW);
    bRegistered = TRUE;
  } else if (!bWanted && bRegistered) {
    U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_BIT_CURSOR);
    bRegistered = FALSE;
  }
}

void T_N_HISTORY_vStartTransducerSelectionDelay(void) {
  // The timer does not exist until the task's start-up has allocated it; a call before that has no
  // effect.
  if (s_pTransducerSelectionDelay == nullptr) return;
  L_TIMER_Stop(s_pTransducerSelectionDelay);
  L_TIMER_Start(s_pTransducerSelectionDelay, 2000, 2000, SEMA_TIMER_TRANSELECTION);
}

void T_N_HISTORY_vDestroyPvEnhanceDialog(void) {
  SonarHistoryState.bPvEnhanceDialogActive = FALSE;
  // Two releases are needed because DIALOG_KEYS does not contain the pad's bit.
  U_KEYBOARD_bUnregisterKeys(M_HISTORY, DIALOG_KEYS);
  U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_BIT_CURSOR);
  U_VIEW_bUnRegisterLayer(PV_ENHANCE_LAYER);
}

void T_N_HISTORY_vRegisterWithSonar(void) {
  T_N_PROCESS_vRegisterNotices({T_N_HISTORY_vAddColumns, S_TRANSDUCER_vCrossCheckPVPingsSource});
  T_N_PING_vRegisterDisplayRange(T_N_HISTORY_fGetLowerRangeForDisplay);
  S_TRANSDUCERVIEWS_vRegister();
}

void T_N_HISTORY_vMain(void) {
  s_bRunning = true;
  s_vStartUp();
  // Both lists end in 0. They differ only in SEMA_LPW, which is waited on just while an LPW column
  // can be live, so that its signals do not wake the loop for nothing.
  static constexpr SEMA WITH_LPW[] = {SEMA_MBOX_HISTORY, SEMA_UPDATE_HISTORY, SEMA_LPW, SEMA_TIMER_TRANSELECTION,
                                      SEMA_TIMER_FLASHER_CURSOR_ON, 0};
  static constexpr SEMA WITHOUT_LPW[] = {SEMA_MBOX_HISTORY, SEMA_UPDATE_HISTORY, SEMA_TIMER_TRANSELECTION,
                                         SEMA_TIMER_FLASHER_CURSOR_ON, 0};
  while (s_bRunning) {
    S32 s32Woken = SEMA_MBOX_HISTORY;
    // With the sonar disabled the task sleeps on its mailbox alone. The preset value of s32Woken
    // then leads to the drain, which is also how the setting that enables the sonar again gets in.
    if (SonarHistoryState.u32SonarEnabled == 0)
      L_SEMA_Wait(SEMA_MBOX_HISTORY);
    else
      s32Woken = L_SEMA_WaitMultiple(s_bLpwLive() ? WITH_LPW : WITHOUT_LPW);
    switch (s32Woken) {
      case SEMA_LPW: L_SEMA_Signal(SEMA_VIEW_UPDATE); break;
      case SEMA_TIMER_FLASHER_CURSOR_ON:
        log_me("[%d]%s: turn off flasher cursor data\n", __LINE__, "T_N_HISTORY_vMain");
        // The timer was started without a period and has now run out, so the flag is cleared to
        // keep the next restart from stopping it.
        s_bCursorDataTimerRunning = false;
        SonarHistoryState.bShowCursorData = FALSE;
        break;
      case SEMA_MBOX_HISTORY: s_vDrainMailbox(); break;
      default: break;  // SEMA_UPDATE_HISTORY, SEMA_TIMER_TRANSELECTION: nothing to do
    }
  }
  // After shutdown the task only acknowledges what it is sent.
  for (;;) {
    // Other tasks may go on sending after shutdown; releasing their messages here keeps them from
    // piling up in the mailbox.
    void* pv = L_MBOX_ReceiveWait(M_HISTORY);
    if (pv != nullptr) H_MEMORY_vDumpMail(pv);
  }
}

// ---- View queries -------------------------------------------------------------------------

BOOLEAN T_N_HISTORY_bIsPlumbviewViewWithoutSplit(LAYER_ID eView) {
  // Only the view of the resolved pane is used. A split view such as 39 therefore answers TRUE
  // here and in the Flankview query below, whichever half is current.
  return s_bIn(s_Resolve(eView, UNKNOWN_SPLIT).view, {23, 26, 39, 40, 41, 53, 59}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bIsFlankviewViewWithoutSplit(LAYER_ID eView) {
  return s_bIn(s_Resolve(eView, UNKNOWN_SPLIT).view, {24, 36, 39, 40, 41}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bInPlumbviewView(void) {
  // The same pane lists select the down-looking branch in s_vHandlePlusMinus and s_vHandleCheck;
  // change them together, or the keys and this answer will disagree.
  return s_bPaneIn(s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT), {23}, {59}, {26, 53, 39, 40, 41}) ? TRUE : FALSE;
}
