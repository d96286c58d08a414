// Bluetooth remote task (task 63): the link to the remote's receiver (operating mode,
// heartbeat supervision, acknowledgement with one resend), the key-event state machine, the
// data bar's showing and hiding, pairing, and the task's wait loop. The key actions, the
// menus and the drawing live in the other t_btremote_*.cpp files. Runs on its own thread.
#include "instruments/t_btremote.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

#include "chart/t_nav.h"
#include "instruments/t_btremote_internal.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_keyboard.h"
#include "ui/t_menu.h"
#include "screen/u_keyboard.h"
#include "util/u_wstring.h"

// Null timer pointers in this record carry meaning: a null pointer means the timer is not held,
// and a null pHbTimer also means the receiver has not been set up yet. The task's own thread
// changes the record, which is why a pairing asked for elsewhere arrives as a message.
BTREMOTE_STATE g_sBtRemote;

namespace {

// Used twice: as the timer's start value and as the limit on the time between press and release.
// The release test is strictly greater, so exactly 1000 is still a short press.
constexpr TICKS kButtonHoldMs = 1000;
constexpr TICKS kAckWaitMs = 1000;
constexpr TICKS kHeartbeatMs = 15000;
constexpr TICKS kConfirmationMs = 2000;
// The check runs every 15 s, so three silent periods (45 s) still pass. If the last message came
// right at a check, the checks 15, 30 and 45 s later keep the remote and the one at 60 s drops it.
constexpr U32 kLostAfterSeconds = 46;
// Equals kDialogKeys and kUnitKeyCursor together (0xFFEE | 0x10 = 0xFFFE), so one call takes back
// both registrations made by T_BTREMOTE_vTakeUnitKeys.
constexpr U32 kAllKeysButPower = 0xFFFE;
constexpr U32 kDialogKeys = 0xFFEE;  // every key but POWER and the cursor pad
constexpr U32 kUnitKeyView = 0x02;
constexpr U32 kUnitKeyExit = 0x08;
constexpr U32 kUnitKeyCursor = 0x10;

constexpr SEMA s_aWaitList[] = {SEMA_MBOX_BTREMOTE, SEMA_TIMER_BT_BUTTON, SEMA_TIMER_BT_ACK, SEMA_TIMER_BT_HB,
                                SEMA_TIMER_BT_CONF, 0};

// Replaceable clock; null means the system time.
U32 (*s_pfnNowSeconds)(void) = nullptr;

U32 s_u32Now(void) {
  return s_pfnNowSeconds != nullptr ? s_pfnNowSeconds() : static_cast<U32>(std::time(nullptr));
}

void s_vWrite(FOURCHARID id, U32 u32Value, U32 u32Priority = P_NORMAL) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// The timer record of a semaphore, none for other numbers.
TIMER_INFO** s_ppTimer(int nSema) {
  // Hands out the address of the pointer, not the pointer, so that starting and cancelling can
  // both replace it in g_sBtRemote.
  switch (nSema) {
    case SEMA_TIMER_BT_BUTTON: return &g_sBtRemote.pButtonTimer;
    case SEMA_TIMER_BT_ACK: return &g_sBtRemote.pAckTimer;
    case SEMA_TIMER_BT_HB: return &g_sBtRemote.pHbTimer;
    case SEMA_TIMER_BT_CONF: return &g_sBtRemote.pConfTimer;
    default: return nullptr;
  }
}

// A request to the receiver, sent by the NMEA task as its sentence. Recorded as the last
// request even when no block is free, so an armed acknowledgement timer resends it.
void s_vSendRequest(REMOTE_MSG_TYPE eType, U8 u8Value) {
  g_sBtRemote.eLastMsgType = eType;
  g_sBtRemote.u8LastValue = u8Value;
  auto* pMsg = static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_BLUETOOTH_REMOTE_GENERIC)));
  if (pMsg == nullptr) return;
  *pMsg = {};
  pMsg->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_TX;
  pMsg->eMsgtype = eType;
  pMsg->u8Value = u8Value;
  L_MBOX_Send(M_NMEA, pMsg, NORMAL_PRIORITY, 0);
}

void s_vSendOpModeRequest(void) { s_vSendRequest(BLUETOOTH_TYPE_STATUS, REMOTE_STATUS_TYPE_OP_MODE); }

// A key event of the unit's own keys, as the key task would post it.
void s_vPostKey(MBOX mbox, U32 u32Key, KEY_STATE eState, CURSOR_POSITION eCursor) {
  auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_KEY_CHANGE)));
  if (pMsg == nullptr) return;
  *pMsg = {};
  pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
  pMsg->key = u32Key;
  pMsg->state = eState;
  pMsg->count = 1;
  pMsg->cursor = eCursor;
  L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0);
}

// VIEW1 acts as the unit's EXIT key, VIEW2 as its VIEW key, on the view-key task.
void s_vViewKey(REMOTE_KEY eKey) {
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  // A zero item is taken as no view-key task to post to. The click has sounded by then, so the
  // user hears the key either way.
  if (H_DATABASE_u32FetchOr(FCID_TVUE, 0) == 0) return;
  const U32 u32Key = eKey == REMOTE_KEY_VIEW1 ? kUnitKeyExit : kUnitKeyView;
  // Down and up go out together at the press, because s_vRelease does nothing for the view keys.
  // Without the up event here the view-key task would never see the stroke end.
  s_vPostKey(M_VIEWKEY, u32Key, KEY_DOWN, static_cast<CURSOR_POSITION>(0));
  s_vPostKey(M_VIEWKEY, u32Key, KEY_UP, static_cast<CURSOR_POSITION>(0));
}

// The mode of a status report: two hex digits, capitals only (a lower-case letter is read
// as a capital's code and gives a large value, which only marks the receiver present).
BT_OP_MODE s_eParseOpMode(const U8* pau8Status) {
  // "05" gives 0 * 16 + 5 = 5, BT_OP_MODE_NORMAL; "0A" gives 65 - 55 = 10, which is no listed
  // mode. The cast to U8 keeps the result in 0..255, so a report can never yield
  // BT_OP_MODE_NOT_PRESENT (-1).
  auto digit = [](U8 c) { return c <= '9' ? c - 48 : c - 55; };
  return static_cast<BT_OP_MODE>(static_cast<U8>(digit(pau8Status[0]) * 16 + digit(pau8Status[1])));
}

// ---- Key-event state machine.

void s_vPress(REMOTE_KEY eKey, U32 u32Timestamp) {
  BTREMOTE_STATE& s = g_sBtRemote;
  // Pressing one view key while the other is held cancels the held state and does nothing itself;
  // the first key has already sent its stroke. bDoubleKeyPress then blocks further presses until a
  // release clears it.
  const bool bOtherViewKeyHeld = (eKey == REMOTE_KEY_VIEW2 && s.eKey == REMOTE_KEY_VIEW1) ||
                                 (eKey == REMOTE_KEY_VIEW1 && s.eKey == REMOTE_KEY_VIEW2);
  if (bOtherViewKeyHeld) {
    T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_BUTTON);
    s.eKey = REMOTE_KEY_NONE;
    s.bDoubleKeyPress = TRUE;
    return;
  }
  // One key at a time: a press is ignored until the earlier key is released.
  // REMOTE_KEY_WAITING_FOR_RELEASE counts as held too, so a key whose hold action has already run
  // still blocks the others.
  if (s.bDoubleKeyPress || s.eKey != REMOTE_KEY_NONE) return;
  s.eKey = eKey;
  const bool bPlusMinus = eKey == REMOTE_KEY_MINUS || eKey == REMOTE_KEY_PLUS;
  const bool bLastPlusMinus = s.eLastKey == REMOTE_KEY_MINUS || s.eLastKey == REMOTE_KEY_PLUS;
  // A confirmation stays up while the same key is pressed repeatedly, and PLUS and MINUS count as
  // one key. MINUS after PLUS keeps the box, MARK after MENU removes it, and so does the first key
  // after a reset.
  if (s.eLastKey == REMOTE_KEY_NONE || (bPlusMinus && !bLastPlusMinus) || (!bPlusMinus && eKey != s.eLastKey)) {
    T_BTREMOTE_vClearVisualConfirmation();
  }
  s.eLastKey = eKey;
  s.u32KeyPressTimestamp = u32Timestamp;
  switch (eKey) {
    case REMOTE_KEY_MARK:
    case REMOTE_KEY_MENU:
      T_BTREMOTE_vHideDataBar();
      // MARK and MENU do not act yet: whether this is a short press or a hold is known only at the
      // release or when this timer expires.
      T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_BUTTON);
      break;
    case REMOTE_KEY_MINUS:
    case REMOTE_KEY_PLUS:
      T_BTREMOTE_vHideDataBar();
      // Plus and minus act at once and are told of the release as well, so they need no hold
      // timer.
      T_BTREMOTE_vKeyPlusMinus(REMOTE_KEY_PRESS);
      break;
    case REMOTE_KEY_DATA_BOX:
      // The data bar is left alone here, unlike for the other keys. Hiding it first would make the
      // short press toggle it back on and would leave the hold with no page to switch.
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_BUTTON);
      break;
    case REMOTE_KEY_VIEW1:
    case REMOTE_KEY_VIEW2:
      T_BTREMOTE_vHideDataBar();
      s_vViewKey(eKey);
      break;
    default: break;
  }
}

// The action of a key held for a second.
void s_vHoldAction(REMOTE_KEY eKey) {
  // Reached from the button timer while the key is still down, or from s_vRelease when the release
  // is handled before the expiry.
  switch (eKey) {
    case REMOTE_KEY_MENU: {
      const REMOTE_KEY_VIEW eView = T_BTREMOTE_eActiveView();
      if (eView != REMOTE_VIEW_INVALID) T_BTREMOTE_vKeyMenu(eView, T_BTREMOTE_u32Assignment(eView, kMenuHoldColumn));
      break;
    }
    case REMOTE_KEY_DATA_BOX:
      // Switches between pages 1 and 2, and only while the bar is shown; a hold with the bar
      // hidden does nothing.
      if (g_sBtRemote.bDataBarDisplayOn) g_sBtRemote.u32DataBarPage = g_sBtRemote.u32DataBarPage == 1 ? 2 : 1;
      break;
    // The mark hold has one setting for all views, kept in the 2D sonar row, so the active view is
    // not asked for.
    case REMOTE_KEY_MARK: T_BTREMOTE_vKeyMark(T_BTREMOTE_u32Assignment(REMOTE_VIEW_SONAR_2D, kMarkHoldColumn)); break;
    default: break;
  }
}

void s_vRelease(const MSG_BLUETOOTH_REMOTE_BUTTON* pMsg) {
  BTREMOTE_STATE& s = g_sBtRemote;
  s.bDoubleKeyPress = FALSE;
  // Goes by the key remembered at the press, not the one named in the message. After a hold has
  // run from the timer, or after both view keys were pressed, eKey matches no case, so nothing is
  // done a second time.
  switch (s.eKey) {
    case REMOTE_KEY_MARK:
    case REMOTE_KEY_MENU:
    case REMOTE_KEY_DATA_BOX: {
      T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_BUTTON);
      // Measured between the timestamps of the two messages, so a delay in handling them does not
      // turn a short press into a hold: 300 ms is short, 1001 ms is a hold even if the timer has
      // not been served yet.
      const U32 u32Elapsed = H_TICK_u32ElapsedTime(s.u32KeyPressTimestamp, pMsg->u32Timestamp);
      const BOOLEAN bHold = u32Elapsed > kButtonHoldMs ? TRUE : FALSE;
      // A short press and a hold of the same key show different things, so changing from one to
      // the other removes the old confirmation.
      if (bHold != s.bLastKeyPressAndHold) T_BTREMOTE_vClearVisualConfirmation();
      s.bLastKeyPressAndHold = bHold;
      if (bHold) {
        s_vHoldAction(s.eKey);
      } else if (s.eKey == REMOTE_KEY_MENU) {
        const REMOTE_KEY_VIEW eView = T_BTREMOTE_eActiveView();
        if (eView != REMOTE_VIEW_INVALID) T_BTREMOTE_vKeyMenu(eView, T_BTREMOTE_u32Assignment(eView, REMOTE_KEY_MENU));
      } else if (s.eKey == REMOTE_KEY_DATA_BOX) {
        T_BTREMOTE_vToggleDataBar();
      } else {
        T_NAV_vHandleMark();
      }
      break;
    }
    case REMOTE_KEY_MINUS:
    case REMOTE_KEY_PLUS: T_BTREMOTE_vKeyPlusMinus(pMsg->eRemoteKeyState); break;
    default: break;
  }
  s.eKey = REMOTE_KEY_NONE;
}

void s_vHandleButton(const MSG_BLUETOOTH_REMOTE_BUTTON* pMsg) {
  // Any button event proves that a remote is linked, so this comes before the key number is
  // checked.
  if (!g_sBtRemote.bRemoteConnected) {
    g_sBtRemote.bRemoteConnected = TRUE;
    s_vWrite(FCID_IBTR, 1);
  }
  // The unsigned comparison refuses numbers beyond the last key and negative ones alike.
  if (static_cast<U32>(pMsg->eRemoteKey) > REMOTE_KEY_VIEW2) return;
  if (pMsg->eRemoteKeyState == REMOTE_KEY_PRESS) {
    s_vPress(pMsg->eRemoteKey, pMsg->u32Timestamp);
  } else {
    s_vRelease(pMsg);
  }
}

// ---- Messages.

void s_vHandleReceiver(const GENERIC_MESSAGE* pHeader) {
  BTREMOTE_STATE& s = g_sBtRemote;
  if (s.bInIceMode) return;
  // Every message from the receiver counts as a sign of life, not just the heartbeat type.
  s.u32LastBluetoothRemoteHB = s_u32Now();
  // The first message after absence is treated as a report of idle mode, which starts the
  // heartbeat timer, registers the menus and asks for the real mode. The message itself is then
  // handled as usual.
  if (s.eBtOpMode == BT_OP_MODE_NOT_PRESENT) {
    s.eBtOpMode = BT_OP_MODE_IDLE;
    T_BTREMOTE_vHandleBtOpMode(BT_OP_MODE_IDLE);
  }
  const auto* pGeneric = reinterpret_cast<const MSG_BLUETOOTH_REMOTE_GENERIC*>(pHeader);
  switch (pGeneric->eMsgtype) {
    case BLUETOOTH_TYPE_BUTTON: s_vHandleButton(reinterpret_cast<const MSG_BLUETOOTH_REMOTE_BUTTON*>(pHeader)); break;
    case BLUETOOTH_TYPE_STATUS: {
      const auto* pStatus = reinterpret_cast<const MSG_BLUETOOTH_REMOTE_STATUS*>(pHeader);
      if (pStatus->eStatusType != REMOTE_STATUS_TYPE_OP_MODE) break;
      const BT_OP_MODE eMode = s_eParseOpMode(pStatus->au8Status);
      if (eMode != s.eBtOpMode) {
        s.eBtOpMode = eMode;
        T_BTREMOTE_vHandleBtOpMode(eMode);
      }
      break;
    }
    case BLUETOOTH_TYPE_ACK:
      // Forgetting the request on a match leaves T_BTREMOTE_vHandleAckTimeout nothing to resend,
      // should an expiry still come.
      if (pGeneric->u8Value == s.u8LastMessageChecksum) {
        s.u8LastMessageChecksum = 0;
        s.eLastMsgType = BLUETOOTH_TYPE_NONE;
        s.u8LastValue = 0;
      }
      T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_ACK);
      break;
    case BLUETOOTH_TYPE_HB: s.u32BatteryStatus = pGeneric->u8Value; break;
    case BLUETOOTH_TYPE_HELLO:
      // Usually the idle handling above has already started the timer and HELLO changes nothing.
      // The setup runs here when that handling returned early, as it does for a Unicode language.
      if (s.pHbTimer != nullptr) break;
      T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_HB);
      T_BTREMOTE_vRegisterMenus();
      s_vSendOpModeRequest();
      break;
    case BLUETOOTH_TYPE_CHECKSUM:
      // This is the number the acknowledgement must repeat; the wait for it starts now, not when
      // the request was sent.
      s.u8LastMessageChecksum = pGeneric->u8Value;
      T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_ACK);
      break;
    default: break;
  }
}

// The unit's keys, taken while the data bar or the pairing instructions show.
void s_vHandleUnitKey(const MSG_KEY_CHANGE* pMsg) {
  BTREMOTE_STATE& s = g_sBtRemote;
  if (s.bInIceMode) return;
  T_BTREMOTE_vHideDataBar();
  if (!s.bSyncMessage) return;
  // Only EXIT or cursor right closes the pairing instructions; any other key taken gets the bad
  // click and leaves them up.
  if (pMsg->key == kUnitKeyExit || (pMsg->key == kUnitKeyCursor && pMsg->cursor == CURSOR_EAST)) {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
    T_BTREMOTE_vReleaseUnitKeys();
    s.bSyncMessage = false;
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

// Accepts SK01 and SK plus a view digit 1..7 and a key digit 2..4: SK32 passes, SK02 and SK15 do
// not. It must agree with the ids registered in s_vInit, or their changes would be dropped.
bool s_bIsAssignmentSetting(FOURCHARID id) {
  if (id == FCID_SK01) return true;
  if (FOURCHARID_CHAR(id, 0) != 'S' || FOURCHARID_CHAR(id, 1) != 'K') return false;
  const char cView = FOURCHARID_CHAR(id, 2), cKey = FOURCHARID_CHAR(id, 3);
  return cView >= '1' && cView <= '7' && cKey >= '2' && cKey <= '4';
}

void s_vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  BTREMOTE_STATE& s = g_sBtRemote;
  const FOURCHARID id = pMsg->FourCharId;
  if (s_bIsAssignmentSetting(id)) {
    T_BTREMOTE_vSetSelected(id, pMsg->dbValue.u32Val);
  } else if (id == FCID_CVEW) {
    T_BTREMOTE_vHideDataBar();
    T_BTREMOTE_vClearVisualConfirmation();
    s.eCurrentView = pMsg->dbValue.s32Val;
    // The side item depends on both the view and the active pane, so it is worked out again when
    // either changes.
    T_BTREMOTE_vSetFvSideItem();
  } else if (id == FCID_CVAS) {
    s.eActiveSplit = static_cast<SPLIT_WINDOW_TYPE>(pMsg->dbValue.s32Val);
    T_BTREMOTE_vSetFvSideItem();
  } else if (id == FCID_IPEN) {
    // The branch hangs under the "Wireless Remote" menu, so it is rebuilt only once
    // T_BTREMOTE_vRegisterMenus has run.
    if (s.bDongleConnectedMenuSetup) {
      T_BTREMOTE_vSetupChartVendorMenu(FALSE);
      T_BTREMOTE_vSetupChartVendorMenu(TRUE);
    }
  }
}

void s_vHandleMessage(void* pvMsg) {
  const auto* pHeader = static_cast<const GENERIC_MESSAGE*>(pvMsg);
  switch (pHeader->Cmd) {
    case CMD_ID_SHUTDOWN:
      T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_BUTTON);
      T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_ACK);
      T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_HB);
      break;
    case CMD_ID_RESET_POS: T_BTREMOTE_vSetDefaults(TRUE); break;
    case CMD_ID_NEW_DATA: s_vHandleNewData(static_cast<const MESSAGE_NEW_DATA*>(pvMsg)); break;
    case CMD_ID_KEY_CHANGE: s_vHandleUnitKey(static_cast<const MSG_KEY_CHANGE*>(pvMsg)); break;
    case CMD_ID_BLUETOOTH_REMOTE_RX: s_vHandleReceiver(pHeader); break;
    case CMD_ID_BLUETOOTH_REMOTE_TX:  // a pairing asked for on another thread
      if (reinterpret_cast<const MSG_BLUETOOTH_REMOTE_GENERIC*>(pHeader)->eMsgtype == BLUETOOTH_TYPE_SET_MODE) {
        T_BTREMOTE_vStartPairing();
      }
      break;
    default: break;  // CMD_ID_RUN_SYSTEM and the rest: nothing to do
  }
  // The single place where a message is given back, whatever its command. Handlers must copy what
  // they need and must not free the message or keep a pointer into it.
  H_MEMORY_vDumpMail(pvMsg);
}

void s_vInit(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_BTREMOTE_vMain", static_cast<long>(syscall(SYS_gettid)));
  // A true result is taken to mean that the item already had an owner; the task cannot work
  // without its mailbox entry, so the unit is reset.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TBTR, M_BT_REMOTE, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Bluetooth Remote Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  // Must come before the fetches below, since it puts the active pane and the ice mode back to
  // fixed values.
  T_BTREMOTE_vResetState();
  H_DATABASE_bRegisterForDataWithConditions(FCID_CVEW, M_BT_REMOTE, TRUE, FALSE, FALSE);
  g_sBtRemote.eActiveSplit = static_cast<SPLIT_WINDOW_TYPE>(H_DATABASE_s32FetchOr(FCID_CVAS, SPLIT_RIGHT_WINDOW));
  H_DATABASE_bRegisterForDataWithConditions(FCID_CVAS, M_BT_REMOTE, TRUE, FALSE, FALSE);
  // One mark setting plus three keys for each of seven views: 1 + 7 * 3 = 22 items.
  for (FOURCHARID id : {FCID_SK01, FCID_SK12, FCID_SK22, FCID_SK32, FCID_SK42, FCID_SK52, FCID_SK62, FCID_SK72,
                        FCID_SK13, FCID_SK23, FCID_SK33, FCID_SK43, FCID_SK53, FCID_SK63, FCID_SK73, FCID_SK14,
                        FCID_SK24, FCID_SK34, FCID_SK44, FCID_SK54, FCID_SK64, FCID_SK74}) {
    H_DATABASE_bRegisterForDataWithConditions(id, M_BT_REMOTE, TRUE, FALSE, FALSE);
  }
  H_DATABASE_bRegisterForDataWithConditions(FCID_IPEN, M_BT_REMOTE, TRUE, FALSE, FALSE);
  g_sBtRemote.bInIceMode = H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE);
  T_BTREMOTE_vSetDefaults(FALSE);
}

}  // namespace

// ---- Shared with the other files and the tests.

void T_BTREMOTE_vResetState(void) {
  BTREMOTE_STATE& s = g_sBtRemote;
  s.eBtOpMode = BT_OP_MODE_NOT_PRESENT;
  s.bRemoteConnected = FALSE;
  s.u32LastBluetoothRemoteHB = 0;
  s.u8LastMessageChecksum = 0;
  s.eLastMsgType = BLUETOOTH_TYPE_NONE;
  s.u8LastValue = 0;
  s.u32BatteryStatus = 0;
  s.eKey = REMOTE_KEY_NONE;
  s.eLastKey = REMOTE_KEY_NONE;
  s.u32KeyPressTimestamp = 0;
  s.bLastKeyPressAndHold = FALSE;
  s.bDoubleKeyPress = FALSE;
  s.bSyncMessage = false;
  s.bSyncComplete = false;
  s.bDongleConnectedMenuSetup = FALSE;
  s.bInIceMode = FALSE;
  // The pointers are only forgotten, not stopped. Cancel held timers before calling this, or they
  // run on with no way to release them.
  s.pButtonTimer = s.pAckTimer = s.pHbTimer = s.pConfTimer = nullptr;
  s.eCurrentView = 0;
  s.eActiveSplit = SPLIT_RIGHT_WINDOW;
  s.fcidFvSide = FCID_SSWV;
  s.bDataBarDisplayOn = false;
  s.u32DataBarPage = 1;
  s.bDataFlashOn = false;
  s.pMenuString = nullptr;
  s.bMenuActive = FALSE;
  s.pMessageBoxString = nullptr;
  s.pMessageBox = nullptr;
  for (auto& row : s.u32ViewKeyDefs) {
    for (U32& entry : row) entry = 0;
  }
}

// The function must return seconds and should not return 0 as a time, because a zero heartbeat
// time means that no message has been heard.
void T_BTREMOTE_vSetClock(U32 (*pfnNowSeconds)(void)) { s_pfnNowSeconds = pfnNowSeconds; }

// Empties the mailbox on each wake-up, so messages that arrived together need no signal of their
// own.
void T_BTREMOTE_vHandleMailbox(void) {
  while (void* pvMsg = L_MBOX_Receive(M_BT_REMOTE)) s_vHandleMessage(pvMsg);
}

void T_BTREMOTE_vHandleAckTimeout(void) {
  BTREMOTE_STATE& s = g_sBtRemote;
  // An expiry that raced an acknowledgement finds the timer already given back.
  if (s.bInIceMode || s.pAckTimer == nullptr) return;
  s.u8LastMessageChecksum = 0;
  // The expired timer stays held on purpose of the limit: T_BTREMOTE_vStartTimer skips a held
  // timer, so the checksum of the resent request starts no second wait and the request is repeated
  // only once. An acknowledgement gives the timer back.
  if (s.eLastMsgType != BLUETOOTH_TYPE_NONE) s_vSendRequest(s.eLastMsgType, s.u8LastValue);
}

void T_BTREMOTE_vHandleHeartbeatCheck(void) {
  BTREMOTE_STATE& s = g_sBtRemote;
  if (s.bInIceMode || s.u32LastBluetoothRemoteHB == 0) return;
  if (s_u32Now() - s.u32LastBluetoothRemoteHB < kLostAfterSeconds) return;
  s.bRemoteConnected = FALSE;
  s_vWrite(FCID_IBTR, 0);
  s_vWrite(FCID_IBTD, 0);
  // Zero makes the following checks return early, so the loss is written once and not every 15 s
  // until the receiver is heard again.
  s.u32LastBluetoothRemoteHB = 0;
}

void T_BTREMOTE_vHandleConfirmationTimeout(void) {
  if (g_sBtRemote.bInIceMode || g_sBtRemote.pConfTimer == nullptr) return;
  T_BTREMOTE_vClearVisualConfirmation();
}

void T_BTREMOTE_vHandleButtonTimeout(void) {
  BTREMOTE_STATE& s = g_sBtRemote;
  if (s.bInIceMode || s.pButtonTimer == nullptr) return;
  // The timer has run out but its record is still held. Without giving it back, the next press
  // could not start a new hold timer.
  T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_BUTTON);
  if (s.eKey == REMOTE_KEY_NONE) return;
  if (!s.bLastKeyPressAndHold) T_BTREMOTE_vClearVisualConfirmation();
  s.bLastKeyPressAndHold = TRUE;
  s_vHoldAction(s.eKey);
  // Makes the coming release fall through s_vRelease without a second action, while still blocking
  // other keys until then.
  s.eKey = REMOTE_KEY_WAITING_FOR_RELEASE;
}

void T_BTREMOTE_vTakeUnitKeys(void) {
  U_KEYBOARD_bRegisterKeys(M_BT_REMOTE, kDialogKeys, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  // The cursor pad is registered apart from the other keys because it needs the four-direction
  // setting; s_vHandleUnitKey looks at the direction.
  U_KEYBOARD_bRegisterKeys(M_BT_REMOTE, kUnitKeyCursor, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
}

void T_BTREMOTE_vReleaseUnitKeys(void) { U_KEYBOARD_bUnregisterKeys(M_BT_REMOTE, kAllKeysButPower); }

void T_BTREMOTE_vToggleDataBar(void) {
  BTREMOTE_STATE& s = g_sBtRemote;
  s.bDataBarDisplayOn = !s.bDataBarDisplayOn;
  if (s.bDataBarDisplayOn) {
    U_VIEW_bRegisterLayer(T_BTREMOTE_vDrawRemoteInfoLayer, INFO_BT_REMOTE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                          nullptr, nullptr);
    // While the bar shows, the unit's keys come to this task, so that any of them can hide it.
    T_BTREMOTE_vTakeUnitKeys();
  } else {
    U_VIEW_bUnRegisterLayer(INFO_BT_REMOTE_LAYER);
    T_BTREMOTE_vReleaseUnitKeys();
  }
}

void T_BTREMOTE_vHideDataBar(void) {
  // The early return matters during pairing: s_vHandleUnitKey calls this for every key, and
  // releasing the keys with no bar shown would take them from the pairing instructions.
  if (!g_sBtRemote.bDataBarDisplayOn) return;
  g_sBtRemote.bDataBarDisplayOn = false;
  U_VIEW_bUnRegisterLayer(INFO_BT_REMOTE_LAYER);
  T_BTREMOTE_vReleaseUnitKeys();
}

void T_BTREMOTE_vRegisterMenus(void) {
  // Called from several places, so the flag keeps the menus from being registered twice. The main
  // entry comes first because the branches belong under it.
  if (g_sBtRemote.bDongleConnectedMenuSetup) return;
  U_MENU_bRegisterMainSubMenu(Wireless_Remote, Accessories, MENU_BTREMOTE, nullptr, nullptr, nullptr, 0, M_BASIC);
  T_BTREMOTE_vSetupSonar2DMenu(TRUE);
  T_BTREMOTE_vSetupSonarPVMenu(TRUE);
  T_BTREMOTE_vSetupOptionsMenu(TRUE);
  g_sBtRemote.bDongleConnectedMenuSetup = TRUE;
}

void T_BTREMOTE_vSetFvSideItem(void) {
  const BTREMOTE_STATE& s = g_sBtRemote;
  // Only the side-plus-side view has two panes to tell apart: the left one selects SSWU, the other
  // SSWL. Every other view uses SSWV whatever pane is active.
  if (s.eCurrentView == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY) {
    g_sBtRemote.fcidFvSide = s.eActiveSplit == SPLIT_LEFT_WINDOW ? FCID_SSWU : FCID_SSWL;
  } else {
    g_sBtRemote.fcidFvSide = FCID_SSWV;
  }
}

// ---- Public operations.

void T_BTREMOTE_vStartTimer(int nSema) {
  TIMER_INFO** ppTimer = s_ppTimer(nSema);
  if (ppTimer == nullptr) return;
  TICKS start = 0, repeat = 0;
  const char* pcOutOfTimers = nullptr;
  switch (nSema) {
    case SEMA_TIMER_BT_BUTTON:
      start = kButtonHoldMs;
      pcOutOfTimers = "T_BTREMOTE_vStartTimer Button Timer - Out of timers";
      break;
    case SEMA_TIMER_BT_ACK:
      start = kAckWaitMs;
      pcOutOfTimers = "T_BTREMOTE_vStartTimer ACK Timer - Out of timers";
      break;
    case SEMA_TIMER_BT_HB:
      // The only repeating timer; the other three fire once per start.
      start = repeat = kHeartbeatMs;
      pcOutOfTimers = "T_BTREMOTE_vStartTimer Heartbeat Timer - Out of timers";
      break;
    default:
      start = kConfirmationMs;
      pcOutOfTimers = "T_BTREMOTE_vStartTimer Confirmation Timer - Out of timers";
      break;
  }
  // The confirmation timer passes its held record on to L_TIMER_Start, so each new box gets its
  // full two seconds.
  if (*ppTimer != nullptr && nSema != SEMA_TIMER_BT_CONF) return;
  *ppTimer = L_TIMER_Start(*ppTimer, start, repeat, static_cast<SEMA>(nSema));
  if (*ppTimer == nullptr) {
    ERROR_error(__FILE__, __LINE__, pcOutOfTimers);
    U_RESET_vReset(FALSE, FALSE);
  }
}

void T_BTREMOTE_vCancelTimer(int nSema) {
  TIMER_INFO** ppTimer = s_ppTimer(nSema);
  // Cancelling a timer that is not held is harmless, so callers need not check. The null left
  // behind is what tells the timeout handlers that an expiry came too late.
  if (ppTimer == nullptr || *ppTimer == nullptr) return;
  L_TIMER_Stop(*ppTimer);
  L_TIMER_Release(*ppTimer);
  *ppTimer = nullptr;
}

void T_BTREMOTE_vHandleBtOpMode(BT_OP_MODE eMode) {
  BTREMOTE_STATE& s = g_sBtRemote;
  // With a Unicode language the remote is reported as not connected and nothing further is done:
  // no timer, no menus and no receiver item.
  if (U_WSTRING_bIsUnicodeLanguage()) {
    s.bRemoteConnected = FALSE;
    s_vWrite(FCID_IBTR, 0);
    return;
  }
  switch (eMode) {
    case BT_OP_MODE_NORMAL:
      // Normal mode completes a pairing only while the instructions are up. They share their layer
      // with the completion box, so they are unregistered first, and the confirmation timer later
      // takes the box away.
      if (s.bSyncMessage) {
        s.bRemoteConnected = TRUE;
        s_vWrite(FCID_IBTR, 1);
        U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
        s.bSyncMessage = false;
        s.bSyncComplete = true;
        L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
        U_VIEW_bRegisterLayer(T_BTREMOTE_vRenderMessageBox, INFO_BT_CONF_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                              nullptr, nullptr);
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_CONF);
      }
      T_BTREMOTE_vReleaseUnitKeys();
      s_vWrite(FCID_IBTD, 1);
      break;
    case BT_OP_MODE_FACTORY:
    case BT_OP_MODE_DEBUG:
    case BT_OP_MODE_PAIRING:
    case BT_OP_MODE_NOT_PAIRED:
    case BT_OP_MODE_SCANNING:
    case BT_OP_MODE_IDLE:
      // In these modes the receiver is there but no remote is linked, hence IBTR 0 and IBTD 1.
      s.bRemoteConnected = FALSE;
      s_vWrite(FCID_IBTR, 0);
      s_vWrite(FCID_IBTD, 1);
      break;
    default: s_vWrite(FCID_IBTD, 1); break;
  }
  // Setup on first contact. Starting the timer makes the pointer non-null, so later mode changes
  // skip this block.
  if (s.pHbTimer == nullptr) {
    T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_HB);
    T_BTREMOTE_vRegisterMenus();
    s_vSendOpModeRequest();
  }
  s.bDoubleKeyPress = FALSE;
}

// The menu task runs "Sync New Remote" on its own thread: it posts the pairing to the remote
// task, which does it on its thread like every other change of its state.
void T_BTREMOTE_vSyncNewRemote(void) {
  auto* pMsg = static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_BLUETOOTH_REMOTE_GENERIC)));
  // With no free block the request is dropped and nothing on the screen changes.
  if (pMsg == nullptr) return;
  *pMsg = {};
  pMsg->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_TX;
  pMsg->eMsgtype = BLUETOOTH_TYPE_SET_MODE;
  pMsg->u8Value = REMOTE_MODE_PAIRING;
  L_MBOX_Send(M_BT_REMOTE, pMsg, NORMAL_PRIORITY, 0);
}

void T_BTREMOTE_vStartPairing(void) {
  BTREMOTE_STATE& s = g_sBtRemote;
  s.eLastMsgType = BLUETOOTH_TYPE_SET_MODE;
  s.u8LastValue = REMOTE_MODE_PAIRING;
  T_MENU_vRemoveMenus();
  T_BTREMOTE_vTakeUnitKeys();
  // This flag lets s_vHandleUnitKey close the instructions and lets a later normal mode count as a
  // finished pairing.
  s.bSyncMessage = true;
  U_VIEW_bRegisterLayer(T_BTREMOTE_vRenderSyncMessage, INFO_BT_CONF_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  s_vSendRequest(BLUETOOTH_TYPE_SET_MODE, REMOTE_MODE_PAIRING);
}

void T_BTREMOTE_vPowerOff(void) {
  // The item holds the key task's mailbox number; zero means there is nobody to ask, and the unit
  // stays on.
  const U32 u32KeyTask = H_DATABASE_u32FetchOr(FCID_TKBD, 0);
  if (u32KeyTask == 0) return;
  auto* pMsg = static_cast<MSG_INITIATE_SHUTDOWN*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_INITIATE_SHUTDOWN)));
  if (pMsg == nullptr) return;
  *pMsg = {};
  pMsg->Header.Cmd = CMD_ID_INITIATE_SHUTDOWN;
  pMsg->bReset = FALSE;
  pMsg->bPowerOff = TRUE;
  L_MBOX_Send(static_cast<MBOX>(u32KeyTask), pMsg, NORMAL_PRIORITY, 0);
}

void T_BTREMOTE_vMOB(void) { L_SEMA_Signal(SEMA_KEYBOARD_LONG_GOTO); }

void T_BTREMOTE_vMain(void) {
  s_vInit();
  // Each pass serves one semaphore to the end before waiting again, so the handlers never
  // interrupt one another and need no lock between them.
  for (;;) {
    switch (L_SEMA_WaitMultiple(s_aWaitList)) {
      case SEMA_MBOX_BTREMOTE: T_BTREMOTE_vHandleMailbox(); break;
      case SEMA_TIMER_BT_BUTTON: T_BTREMOTE_vHandleButtonTimeout(); break;
      case SEMA_TIMER_BT_ACK: T_BTREMOTE_vHandleAckTimeout(); break;
      case SEMA_TIMER_BT_HB: T_BTREMOTE_vHandleHeartbeatCheck(); break;
      case SEMA_TIMER_BT_CONF: T_BTREMOTE_vHandleConfirmationTimeout(); break;
      default: break;
    }
  }
}
