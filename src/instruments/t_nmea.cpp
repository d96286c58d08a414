// NMEA task (task 20): owns the NMEA 0183 sources of the unit. This file holds the task's
// start-up, its port records and settings, its wait loop, the messages and data-store notices
// it handles, the choice of the position source, the remote's out-sentences and the sentence
// completion shared by every sender. Reception, the sentence handlers, the supervision tick
// and the output live in the other t_nmea_*.cpp files. Runs on its own thread.
#include "instruments/t_nmea.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "instruments/t_nmea_internal.h"
#include "instruments/t_uart.h"
#include "instruments/u_uart.h"
#include "lang_messages.h"
#include "nav/t_nmea_ais.h"
#include "system/error.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"
#include "ui/t_info_layer.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"
#include "screen/t_view.h"

namespace {
// These values are positional, so they must follow the field order of NMEA_TASK_STATE. The same
// set serves as the load-time state and for the test reset, and T_NMEA_vInit takes timerCtr and
// bExternalReleased from it when the task starts.
constexpr NMEA_TASK_STATE kLoadState = {STATE_STARTUP, TRUE, FALSE, NMEA_TALKER_ID_IN, 0, 0, 1, 2, FALSE, FALSE,
                                        FALSE, FALSE, TRUE, FALSE};
}  // namespace

NMEA_TASK_STATE g_sNmea = kLoadState;

// Restores only g_sNmea. Port records, the wait list and the timer handle keep what an earlier run
// left in them.
void T_NMEA_vResetTaskStateForTests(void) { g_sNmea = kLoadState; }

namespace {

// One template row, which T_NMEA_pInitPortInfo copies into a port record. Port number, baud rate
// and queues are copied for serial rows only, so the zeros in the other rows are never used.
typedef struct tag_NMEA_PORT_INITIALIZATION_DATA {
  GPS_SOURCE_ID eSourceID;
  NMEA_PORT_TYPE ePortType;
  U8 u8PortNumber;
  int nBaudRate;
  QUEUE RxDataQueue;
  QUEUE TxDataQueue;
  // The starting priority of the port's writes. s_vHandleSourceSelection later raises the copy in
  // the port record, never this row, so the row can be used to undo the change.
  ITEM_PRIORITY GPSWritePriority;
  FOURCHARID fcidGPSStatus;
} NMEA_PORT_INITIALIZATION_DATA;

// Rows for the sources this system may create; network, gateway, remote and NMEA 2000
// sources are never created here but keep their rows.
constexpr NMEA_PORT_INITIALIZATION_DATA s_aInitializationData[] = {
    {ID_NMEA2K_GPS, NMEA_PORT_TYPE_NMEA2K, 0, 0, 0, 0, P_NMEA2K_GPS, 0},
    {ID_EXTERNAL_GPS, NMEA_PORT_TYPE_SERIAL, 2, 38400, Q_RECEIVE_UART2, Q_TRANSMIT_UART2, P_EXTERNAL_GPS, FCID_GPSE},
    {ID_NETWORK_GPS, NMEA_PORT_TYPE_NETWORK, 0, 0, 0, 0, P_NETWORK_GPS, 0},
    {ID_GATEWAY_ATTACHED_GPS, NMEA_PORT_TYPE_GATEWAY, 0, 0, 0, 0, P_GATEWAY_ATTACHED_GPS, FCID_GPSG},
    {ID_REMOTE_EXTERNAL_GPS, NMEA_PORT_TYPE_GATEWAY, 0, 0, 0, 0, P_REMOTE_EXTERNAL_GPS, FCID_GPSX},
    {ID_REMOTE_INTERNAL_GPS, NMEA_PORT_TYPE_GATEWAY, 0, 0, 0, 0, P_REMOTE_INTERNAL_GPS, FCID_GPSR},
    // The serial layer has no UART 3: this port exists and is supervised but never hears a
    // character; AIS reaches the unit through the external GPS port.
    {ID_EXTERNAL_AIS, NMEA_PORT_TYPE_SERIAL, 3, 4800, Q_RECEIVE_UART3, 0, P_HIGHEST, 0},
};

// Indexed by PORT_INDEX. An entry stays null until T_NMEA_pInitPortInfo creates its record, and
// later calls refill that same record, so readers must check for null but may keep the pointer.
NMEA_PORT_INFO* s_NMEAPortInfo[PORT_INDEX_MAX] = {};
// Allocated in T_NMEA_vInit but started only by T_NMEA_vHandleRunSystem, so no supervision tick
// arrives before the run message.
TIMER_INFO* s_pNMEATimer = nullptr;

// The wait list: slots 3 and 4 take the receive-queue semaphores once a port is handed over.
SEMA s_aWaitList[] = {SEMA_MBOX_NMEA, SEMA_NMEA_DETECTED, SEMA_TIMER_NMEA, 0, 0, 0};
// These numbers are positions in s_aWaitList, right after its three fixed semaphores. Adding a
// fixed semaphore in front means moving both of them.
constexpr int kRxSlotExternal = 3;
constexpr int kRxSlotAis = 4;

constexpr TICKS kTickPeriod = 500;
// Loaded into a signed 8-bit counter at run start, so it cannot go above 127.
constexpr S8 kAcquisitionTicks = 40;
constexpr U32 kInstrumentTimeout = 4;  // seconds of validity of an instrument value

// A row alone does not make a port. ID_INTERNAL_GPS has a port index but no row, ID_NMEA2K_GPS a
// row but no index, and T_NMEA_pInitPortInfo returns null for both.
const NMEA_PORT_INITIALIZATION_DATA* s_pFindRow(GPS_SOURCE_ID eSourceID) {
  for (const auto& row : s_aInitializationData) {
    if (row.eSourceID == eSourceID) return &row;
  }
  return nullptr;
}

// Expects 0 to 15; callers pass one half of a byte. For example 13 gives 'A' + 3, which is 'D'.
U8 s_u8Hex(U8 nibble) { return static_cast<U8>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10); }

// XOR of the characters between the first '$' and the first '*' after it; FALSE when the
// text has no such pair. *ppStar is set to the '*'.
bool s_bChecksum(const char* pcText, U8* pu8Sum, char** ppStar) {
  const char* pDollar = std::strchr(pcText, '$');
  if (pDollar == nullptr) return false;
  // The search starts behind the '$', so a '*' earlier in the text is not taken for the end of the
  // sentence.
  const char* pStar = std::strchr(pDollar + 1, '*');
  if (pStar == nullptr) return false;
  // Neither delimiter enters the sum. "$AB*" gives 41 xor 42 = 03 in hexadecimal, and an empty
  // "$*" gives 0.
  U8 sum = 0;
  for (const char* p = pDollar + 1; p < pStar; ++p) sum ^= static_cast<U8>(*p);
  *pu8Sum = sum;
  *ppStar = const_cast<char*>(pStar);
  return true;
}

// Settings written here never go stale. The caller's priority separates a start-up default
// (P_DEFAULT_SETTING) from a value that is meant to be set now (P_NORMAL).
void s_vWriteSetting(FOURCHARID id, U32 value, U32 priority, DATA_TYPE type = D_UNKNOWN,
                     const char* const* ppcText = nullptr) {
  H_DATABASE_bUpdateEverythingU32(id, value, priority, type, ppcText, DB_NEVER_STALE);
}

// Only posts to the task's own mailbox. The sentences are set up when the loop takes that message,
// after the current handler has returned.
void s_vPostRateMessage(LAYER_ID eView) { T_NMEA_vConfigureGPS(eView); }

// ---- Data-store notices.

void s_vHandleSourceSelection(void) {
  // Reads the setting back from the store instead of using the value in the notice; with nothing
  // stored it counts as automatic selection.
  const U32 u32Source = H_DATABASE_u32FetchOr(FCID_SGPP, ID_AUTO_SELECT);
  // Takes back an earlier override of the external port before the new choice is applied. If the
  // external port is chosen again, it is raised again further down.
  if (NMEA_PORT_INFO* pExternal = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS)) pExternal->GPSWritePriority = P_EXTERNAL_GPS;
  NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(static_cast<GPS_SOURCE_ID>(u32Source));
  // Automatic selection has no port index, so it ends here, as does a source whose record was
  // never created. FCID_CGPS is then left untouched.
  if (pPort == nullptr) return;
  U32 u32State = STATE_STARTUP;
  BOOLEAN bValid = FALSE;
  const bool bRead = H_DATABASE_bFetchU32(FCID_CCST, &u32State, &bValid, nullptr);
  // The task's copy of the run state changes only when the read succeeded; the STATE_STARTUP
  // preset above never reaches it.
  if (bRead) g_sNmea.u32SystemState = u32State;
  pPort->GPSWritePriority = P_SELECTED_GPS_OVERRIDE;
  // At a point of sale the chosen source stays valid for good. In other states, or when the state
  // could not be read, it expires after 4 seconds unless it is written again.
  const U32 u32Timeout = bRead && u32State == STATE_POINT_OF_SALE ? DB_NEVER_STALE : kInstrumentTimeout;
  H_DATABASE_bUpdateEverythingU32(FCID_CGPS, pPort->eSourceID, P_SELECTED_GPS_OVERRIDE, D_UNKNOWN, nullptr,
                                  u32Timeout);
}

void s_vHandleNmeaOutput(BOOLEAN bOn) {
  // Recorded ahead of the checks below, so the flag follows the setting even when the port is left
  // alone.
  g_sNmea.bNmeaOutOn = bOn;
  NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS);
  // The baud rate stays as it is during an inline test, with a compass on the port, or without an
  // external serial line. The null tests must come before the look at u8Port.
  if (g_sNmea.u32SystemState == STATE_INLINE_TEST || pPort == nullptr || pPort->pSerialInfo == nullptr ||
      pPort->pSerialInfo->u8Port != UART_EXTERNAL_PORT || pPort->eGPSType == GPS_TYPE_COMPASS) {
    return;
  }
  if (bOn) {
    // Although posted first, this request is handled after the baud change on the next line,
    // because the mailbox is read by this same thread once the handler has returned.
    s_vPostRateMessage(UNKNOWN_VIEW);
    T_NMEA_vChangeBaudRate(pPort, 4800, pPort->eGPSType);
  } else {
    // With output off the line goes back to 38400, the rate in the port's table row. The sentence
    // rate is set before the posted request can be handled.
    T_NMEA_vChangeBaudRate(pPort, 38400, pPort->eGPSType);
    pPort->eSentenceRate = NMEA_SENTENCE_RATE_CHART;
    s_vPostRateMessage(UNKNOWN_VIEW);
  }
}

// Runs for each change notice of a subscribed setting. Identifiers without a case are ignored, and
// the message itself is released by s_vHandleMessage.
void T_NMEA_vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  const U32 value = pMsg->dbValue.u32Val;
  switch (pMsg->FourCharId) {
    case FCID_SGPP: s_vHandleSourceSelection(); break;
    // Only the low byte counts here: 1 switches the output on, while 256 would read as off.
    // FCID_SGSC below tests the whole value instead.
    case FCID_SNOE: s_vHandleNmeaOutput(static_cast<BOOLEAN>(value & 0xff)); break;
    case FCID_SNTP: g_sNmea.eNmeaTalkerId = static_cast<NMEA_TALKER_ID_TYPE>(value); break;
    case FCID_CCST: g_sNmea.u32SystemState = value; break;
    case FCID_CVEW: s_vPostRateMessage(static_cast<LAYER_ID>(pMsg->dbValue.s32Val)); break;
    case FCID_SCCG: s_vPostRateMessage(UNKNOWN_VIEW); break;
    case FCID_SDBO: g_sNmea.eDataBoxOption = value; break;
    case FCID_SGSC: T_NMEA_vGlonassOnOff(static_cast<BOOLEAN>(value != 0)); break;
    case FCID_CHDR: T_NMEA_vSetQuorHDGRate(pMsg->dbValue.s32Val); break;
    default: break;
  }
}

// ---- Messages.

void T_NMEA_vHandleGPSDetect(const GPS_DETECT_MSG* pMsg) {
  NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(pMsg->eSourceID);
  // A source without a record is dropped here, so a detection posted before the port was created
  // has no effect.
  if (pPort == nullptr) return;
  pPort->bSentenceReceived = TRUE;
  T_NMEA_vGPSDetected(pPort);
}

void T_NMEA_vHandleGPSRate(const GPS_RATE_MSG* pMsg) {
  for (NMEA_PORT_INFO* pPort : s_NMEAPortInfo) {
    // T_NMEA_pInitPortInfo leaves a port at GPS_TYPE_DISCONNECTED, so a rate request that arrives
    // before a receiver is known sends nothing to that port.
    if (pPort != nullptr && pPort->ePortType == NMEA_PORT_TYPE_SERIAL && pPort->eGPSType != GPS_TYPE_DISCONNECTED) {
      T_NMEA_vSetupSentences(pPort, pMsg->eView);
    }
  }
}

void T_NMEA_vHandleGPSReset(const GPS_RESET_MSG* pMsg) {
  NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(pMsg->eSourceID);
  // Only serial ports can be reset; a request for a network or gateway source is dropped without
  // an answer.
  if (pPort == nullptr || pPort->ePortType != NMEA_PORT_TYPE_SERIAL) return;
  T_NMEA_vInitializeGPS(static_cast<NMEA_RESET>(pMsg->eNMEAReset), pPort);
}

// Turns a request of the remote task into a sentence on the external line, then reports the
// sentence's checksum to that task in a separate notice. A missing port or an unknown type ends it
// early, with neither sentence nor notice.
void T_NMEA_vHandleBluetoothRemoteTxMessage(const MSG_BLUETOOTH_REMOTE_GENERIC* pMsg) {
  const NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS);
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  const char* pcFormat = nullptr;
  switch (pMsg->eMsgtype) {
    // Hexadecimal fields in capitals, as the receiver writes and reads them.
    case BLUETOOTH_TYPE_STATUS: pcFormat = "$PKVX127,%02X*"; break;
    case BLUETOOTH_TYPE_SET_MODE: pcFormat = "$PKVX126,%02X*"; break;
    case BLUETOOTH_TYPE_BAUDRATE: pcFormat = "$PKVX128,%02X*"; break;
    case BLUETOOTH_TYPE_POLLINGRATE: pcFormat = "$PKVX129,%02X*"; break;
    default: return;
  }
  char acSentence[32];
  // The five bytes held back leave room for what T_NMEA_vAppendChecksum adds behind the '*'. Mode
  // 1A (hexadecimal) gives "$PKVX126,1A*", 12 characters, and becomes "$PKVX126,1A*7C" plus
  // carriage return and line feed, 17 bytes with the terminator.
  std::snprintf(acSentence, sizeof acSentence - 5, pcFormat, pMsg->u8Value);
  U8 u8Sum = 0;
  char* pStar = nullptr;
  // Computed here as well because T_NMEA_vAppendChecksum does not return the sum, which the notice
  // below has to carry. Each format holds both '$' and '*', so the result needs no test.
  s_bChecksum(acSentence, &u8Sum, &pStar);
  T_NMEA_vAppendChecksum(acSentence);
  T_NMEA_vTransmitConfigString(pPort, acSentence);
  auto* pNotice = static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_BLUETOOTH_REMOTE_GENERIC)));
  if (pNotice == nullptr) return;  // the sentence has gone out all the same
  *pNotice = {};
  pNotice->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
  pNotice->eMsgtype = BLUETOOTH_TYPE_CHECKSUM;
  pNotice->u8Value = u8Sum;
  // The buffer travels with the message and must not be touched or freed here afterwards.
  L_MBOX_Send(M_BT_REMOTE, pNotice, NORMAL_PRIORITY, 0);
}

void T_NMEA_vCreateMenus(void) {
  // Static storage keeps these tables valid after the function returns, should the menu hold on to
  // the pointers. Labels and values pair up by position.
  static const MENU_TEXT s_aOnOff[] = {Off, On};
  static const U32 s_aOnOffValues[] = {0, 1};
  static const MENU_TEXT s_aTalker[] = {NMEA_Talker_IN, NMEA_Talker_GP};
  // The chosen value comes back in the FCID_SNTP notice and is cast straight to
  // NMEA_TALKER_ID_TYPE, so 0 and 1 must agree with that type.
  static const U32 s_aTalkerValues[] = {0, 1};
  U_MENU_bRegisterMainSelectorMenu(NMEA_0183_Output, Setup, MENU_NMEA_OUTPUT, FCID_SNOE, 2, s_aOnOff, s_aOnOffValues,
                                   M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Configure_NMEA_Talker_ID, Setup, MENU_NMEA_TALKER_ID, FCID_SNTP, 2, s_aTalker,
                                   s_aTalkerValues, M_ADVANCED);
}

void s_vFixBaudRate(void) {
  // Burn-in runs its lines at 4800, set later in T_NMEA_vHandleRunSystem, so the receiver is not
  // touched here.
  if (g_sNmea.u32SystemState == STATE_BURN_IN) return;
  // The line must be at 38400 before the switch on the next line, which talks to the receiver at
  // the rate in force.
  T_NMEA_vChangeUartRate(UART_EXTERNAL_PORT, 38400);
  T_NMEA_vNavmanSwitchToNMEA(UART_EXTERNAL_PORT);
}

void T_NMEA_vHandleRunSystem(void) {
  // The state at the time of the message decides the line claim and the baud lock. The store is
  // read again near the end for the last decision.
  const U32 state = g_sNmea.u32SystemState;
  // The external line is claimed only when no other task holds it: a PC link or a test station
  // that took it keeps it (a plain capture is refused on a line another task owns).
  if (state != STATE_POINT_OF_SALE && state != STATE_PC_CONNECT && state != STATE_INLINE_TEST &&
      T_NMEA_bUartIsOurs(UART_EXTERNAL_PORT)) {
    U_UART_bRegisterForChannel(UART_EXTERNAL_PORT, 0, UART_PLAIN_CAPTURE);
    // Makes the main loop put the receive-queue semaphores into its wait list and clear
    // bExternalReleased, just as a hand-over by the UART task does.
    L_SEMA_Signal(SEMA_NMEA_DETECTED);
    s_vFixBaudRate();
    if (NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS)) {
      // The rate kept in the port record has the last word over the 38400 set just before, since
      // NMEA output may have moved the port to 4800.
      T_NMEA_vChangeBaudRate(pPort, pPort->pSerialInfo->nBaudRate, pPort->eGPSType);
    }
  }
  s_pNMEATimer = L_TIMER_Start(s_pNMEATimer, kTickPeriod, kTickPeriod, SEMA_TIMER_NMEA);
  g_sNmea.s8AcquisitionPeriod = kAcquisitionTicks;
  if (state == STATE_BURN_IN || state == STATE_POINT_OF_SALE) {
    // The rate is set before the lock, which then holds each line at 4800. Ports owned by another
    // task keep their rate, because T_NMEA_vChangeUartRate skips them.
    for (U8 port = 0; port < UART_PORT_COUNT; ++port) {
      T_NMEA_vChangeUartRate(port, 4800);
      T_NMEA_vLockBaud(port);
    }
  }
  T_NMEA_vCreateMenus();
  // Picks up a state written since the last notice; when the store has none, the copy stays as it
  // is.
  g_sNmea.u32SystemState = H_DATABASE_u32FetchOr(FCID_CCST, g_sNmea.u32SystemState);
  if (g_sNmea.u32SystemState == STATE_POINT_OF_SALE) {
    // At a point of sale the diagnostic view and the detection signal come without any receiver,
    // and bIgnoreInput is left as it was.
    T_NMEA_vRegisterDiagnosticLayers(Optional_Accessory_Required);
    L_SEMA_Signal(SEMA_GPS_DETECTED);
  } else {
    // s_vReceive hands this flag to T_NMEA_vHandleReceive with each pass, so the change takes
    // effect from the next one.
    g_sNmea.bIgnoreInput = FALSE;
  }
}

// Sorts a mailbox message by its command. The casts rely on each message type starting with the
// same header, and on the sender having paired the command with the right type.
void s_vHandleMessage(void* pvMsg) {
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(pvMsg);
  switch (pMsg->Cmd) {
    case CMD_ID_NEW_DATA: T_NMEA_vHandleNewData(static_cast<MESSAGE_NEW_DATA*>(pvMsg)); break;
    // Unlike the call at task start, this one writes the defaults at P_NORMAL, as a factory reset.
    case CMD_ID_RESET_POS: T_NMEA_vSetDefaultSettings(TRUE); break;
    case CMD_ID_RUN_SYSTEM: T_NMEA_vHandleRunSystem(); break;
    case CMD_ID_NMEA_GPS_DETECT: T_NMEA_vHandleGPSDetect(static_cast<GPS_DETECT_MSG*>(pvMsg)); break;
    case CMD_ID_NMEA_GPS_RATE: T_NMEA_vHandleGPSRate(static_cast<GPS_RATE_MSG*>(pvMsg)); break;
    case CMD_ID_NMEA_GPS_RESET: T_NMEA_vHandleGPSReset(static_cast<GPS_RESET_MSG*>(pvMsg)); break;
    // These commands share one message layout and one handler, which tells them apart by the
    // command passed along.
    case CMD_ID_COMPASS_HDG_RATE:
    case CMD_ID_COMPASS_BAUD_RATE:
    case CMD_ID_COMPASS_PNR_RATE:
    case CMD_ID_COMPASS_TEST_CMD:
    case CMD_ID_COMPASS_MODE_CMD:
      T_NMEA_vHandleCompassMessage(pMsg->Cmd, static_cast<COMPASS_MSG*>(pvMsg)->s32CompassCmd);
      break;
    case CMD_ID_BLUETOOTH_REMOTE_TX:
      T_NMEA_vHandleBluetoothRemoteTxMessage(static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(pvMsg));
      break;
    default: break;
  }
  // The one place where a received message is released, unknown commands included. Handlers must
  // neither free it nor keep a pointer into it.
  H_MEMORY_vDumpMail(pvMsg);
}

// One receive pass. A pass stops after twelve sentences; when characters are left and no new
// one arrives to signal the queue again, the task would sit on them: it signals itself.
void s_vReceive(PORT_INDEX index, SEMA semaQueue) {
  NMEA_PORT_INFO* pPort = s_NMEAPortInfo[index];
  if (pPort != nullptr && pPort->pSerialInfo != nullptr && !T_NMEA_bUartIsOurs(pPort->pSerialInfo->u8Port)) {
    // Another task holds the line and reads its queue: leave the characters and the wake-up
    // to it, and wait for the line to be handed back.
    if (index == PORT_INDEX_EXTERNAL_GPS) T_NMEA_vRemoveReceiveSemaphores();
    // Gives back the wake-up that the wait has just consumed. For the external port the slot was
    // cleared first, otherwise this task would take its own signal again.
    L_SEMA_Signal(semaQueue);
    return;
  }
  // Once the run start has cleared bIgnoreInput, this is where waiting characters become handled
  // sentences.
  T_NMEA_vHandleReceive(g_sNmea.bIgnoreInput, pPort);
  if (pPort != nullptr && pPort->pSerialInfo != nullptr && L_QUEUE_Inquire(pPort->pSerialInfo->RxDataQueue) > 0) {
    L_SEMA_Signal(semaQueue);
  }
}

void T_NMEA_vInit(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  // A TRUE result is taken as a sign that the mailbox entry was already there. Two tasks on one
  // mailbox cannot work, hence the reset.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TNME, M_NMEA, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the NMEA Task Mailbox");
    U_RESET_vReset(FALSE, FALSE);
  }
  // The release check of the silent external line starts over with the task: the line is ours.
  g_sNmea.timerCtr = kLoadState.timerCtr;
  g_sNmea.bExternalReleased = kLoadState.bExternalReleased;
  // The defaults go in before the subscriptions below, so the settings hold a value by the time
  // notices are asked for.
  T_NMEA_vSetDefaultSettings(FALSE);
  for (FOURCHARID id : {FCID_SGPP, FCID_SNOE, FCID_SNTP}) H_DATABASE_bRegisterForDataWithConditions(id, M_NMEA, TRUE, FALSE, TRUE);
  for (FOURCHARID id : {FCID_CCST, FCID_CVEW}) H_DATABASE_bRegisterForDataWithConditions(id, M_NMEA, TRUE, FALSE, FALSE);
  // A run state written before the subscription (a test station that claimed the unit while the
  // tasks were still starting) sends no notice: the copy starts from the value held.
  g_sNmea.u32SystemState = H_DATABASE_u32FetchOr(FCID_CCST, g_sNmea.u32SystemState);
  // Must precede T_NMEA_pInitPortInfo, which copies this setting into bCalculateCOG of each record
  // it fills.
  s_vWriteSetting(FCID_SCCG, FALSE, P_DEFAULT_SETTING);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SCCG, M_NMEA, TRUE, FALSE, FALSE);

  // The record has to exist before the line is registered and the loop runs, since the receive
  // pass and the detection handler look it up.
  T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  s_vWriteSetting(FCID_GPSE, 0, P_NORMAL);
  U_UART_bRegisterForChannel(UART_EXTERNAL_PORT, '$', SEMA_NMEA_DETECTED);
  H_DATABASE_bRegisterForDataWithConditions(FCID_GPSE, M_NMEA, TRUE, TRUE, FALSE);

  T_NMEA_pInitPortInfo(ID_EXTERNAL_AIS);
  T_NMEA_vAisInit();
  T_NMEA_vAisRegisterQuery();
  s_vWriteSetting(FCID_SITP, FALSE, P_DEFAULT_SETTING);
  // AIS sentences start with '!' instead of '$', so the external line is registered a second time
  // for that character.
  U_UART_bRegisterForChannel(UART_EXTERNAL_PORT, '!', SEMA_NMEA_DETECTED);
  U_UART_bRegisterForChannel(3, '!', SEMA_NMEA_DETECTED);  // no UART 3: refused

  for (U8 port = 0; port < UART_PORT_COUNT; ++port) T_NMEA_vClearScanStatus(port);
  H_DATABASE_bRegisterForDataWithConditions(FCID_GPSC, M_NMEA, TRUE, TRUE, FALSE);
  g_sNmea.eDataBoxOption = H_DATABASE_u32FetchOr(FCID_SDBO, 0);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SDBO, M_NMEA, TRUE, FALSE, FALSE);

  s_pNMEATimer = L_TIMER_Allocate();
  // Without the timer there would be no supervision tick at all, so the unit restarts instead of
  // running on.
  if (s_pNMEATimer == nullptr) {
    ERROR_error(__FILE__, __LINE__, "NO TIMER");
    U_RESET_vReset(FALSE, FALSE);
  }
}

}  // namespace

// ---- Port records.

PORT_INDEX T_NMEA_eGetPortIndex(GPS_SOURCE_ID eSourceID) {
  switch (eSourceID) {
    case ID_NETWORK_GPS: return PORT_INDEX_NETWORK_GPS;
    case ID_GATEWAY_ATTACHED_GPS: return PORT_INDEX_GATEWAY_GPS;
    case ID_EXTERNAL_GPS: return PORT_INDEX_EXTERNAL_GPS;
    case ID_INTERNAL_GPS: return PORT_INDEX_INTERNAL_GPS;
    case ID_REMOTE_EXTERNAL_GPS: return PORT_INDEX_REMOTE_EXTERNAL_GPS;
    case ID_REMOTE_INTERNAL_GPS: return PORT_INDEX_REMOTE_INTERNAL_GPS;
    case ID_EXTERNAL_AIS: return PORT_INDEX_EXTERNAL_AIS;
    case ID_EXTERNAL_AIS2: return PORT_INDEX_EXTERNAL_AIS2;
    // Automatic selection and NMEA 2000 have no slot in the record table and end here. Callers
    // must test for PORT_INDEX_INVALID before indexing.
    default: return PORT_INDEX_INVALID;
  }
}

// Null has two meanings: the source has no slot, or its record has not been created yet. Callers
// treat both as "no such port".
NMEA_PORT_INFO* T_NMEA_pGetPortInfo(GPS_SOURCE_ID eSourceID) {
  const PORT_INDEX index = T_NMEA_eGetPortIndex(eSourceID);
  return index == PORT_INDEX_INVALID ? nullptr : s_NMEAPortInfo[index];
}

NMEA_PORT_INFO* T_NMEA_pInitPortInfo(GPS_SOURCE_ID eSourceID) {
  const NMEA_PORT_INITIALIZATION_DATA* pRow = s_pFindRow(eSourceID);
  const BOOLEAN bCalculateCOG = H_DATABASE_bFetchBooleanOr(FCID_SCCG, FALSE);
  const PORT_INDEX index = T_NMEA_eGetPortIndex(eSourceID);
  if (pRow == nullptr || index == PORT_INDEX_INVALID) return nullptr;
  // A reference into the table, so the allocation on the next line is stored there directly.
  NMEA_PORT_INFO*& pPort = s_NMEAPortInfo[index];
  // A repeated call reuses the record and its serial and parser blocks and only resets their
  // contents, so pointers handed out earlier stay valid.
  if (pPort == nullptr) pPort = static_cast<NMEA_PORT_INFO*>(H_MEMORY_pvCalloc(1, sizeof(NMEA_PORT_INFO)));
  const bool bSerial = pRow->ePortType == NMEA_PORT_TYPE_SERIAL;
  if (bSerial && pPort->pSerialInfo == nullptr) {
    pPort->pSerialInfo = static_cast<NMEA_SERIAL_INFO*>(H_MEMORY_pvCalloc(1, sizeof(NMEA_SERIAL_INFO)));
  }
  if (bSerial && pPort->pRxParseInfo == nullptr) {
    pPort->pRxParseInfo = static_cast<RX_PARSE_INFO*>(H_MEMORY_pvCalloc(1, sizeof(RX_PARSE_INFO)));
  }
  pPort->eState = NMEA_STATE_OFFLINE;
  pPort->eGPSType = GPS_TYPE_DISCONNECTED;
  pPort->ePortType = pRow->ePortType;
  pPort->eSentenceRate = NMEA_SENTENCE_RATE_UNKNOWN;
  pPort->eSourceID = eSourceID;
  pPort->GPSWritePriority = pRow->GPSWritePriority;
  pPort->fcidGPSStatus = pRow->fcidGPSStatus;
  pPort->bDataReceived = pPort->bSentenceReceived = pPort->bBinaryMsgReceived = FALSE;
  pPort->bConfiguredNavmanSBAS = pPort->bChannelIsAIS = pPort->bReceivedVELNED = FALSE;
  pPort->bCalculateCOG = bCalculateCOG;
  pPort->fLastCOG = pPort->fPositionError = 0.0f;
  pPort->nDataTimeout = pPort->nStateTimeout = pPort->nWarmStarts = 0;
  pPort->u32PFI = 0;
  H_MEMORY_vFree(pPort->pnSatsInUse);
  // Clearing the pointer keeps the next initialization from freeing the same satellite list twice.
  pPort->pnSatsInUse = nullptr;
  if (bSerial) {
    NMEA_SERIAL_INFO& serial = *pPort->pSerialInfo;
    serial.u8Port = pRow->u8PortNumber;
    T_NMEA_vClearScanStatus(serial.u8Port);
    // Current and requested rate start equal, so the port begins with no baud change pending.
    serial.nBaudRate = serial.nNewBaudRate = pRow->nBaudRate;
    serial.RxDataQueue = pRow->RxDataQueue;
    serial.TxDataQueue = pRow->TxDataQueue;
    serial.u8BaudRateIndex = serial.u8BaudShiftCounter = 0;
    // The parser drops any half-read sentence and waits for a new start character.
    pPort->pRxParseInfo->eReceiveState = WAITING_DOLLAR;
  }
  pPort->RMC_Lat = pPort->RMC_Lon = pPort->RMC_pre_Lat = pPort->RMC_pre_Lon = 0.0;
  T_NMEA_vFixLost();
  return pPort;
}

// Writes the settings at start (FALSE) or for a factory reset (TRUE), then refreshes the copies
// the task keeps of them. The compass flags are reset in both cases.
void T_NMEA_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults) {
  const U32 p = bForceFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  s_vWriteSetting(FCID_SNOE, FALSE, p);
  s_vWriteSetting(FCID_SNGE, TRUE, p);
  s_vWriteSetting(FCID_SNNE, TRUE, p);
  s_vWriteSetting(FCID_SNTP, NMEA_TALKER_ID_IN, p);
  // Reads the setting back instead of assuming the default, because a user's choice may be what
  // the store holds after a start-up write.
  g_sNmea.eNmeaTalkerId = static_cast<NMEA_TALKER_ID_TYPE>(H_DATABASE_u32FetchOr(FCID_SNTP, NMEA_TALKER_ID_IN));
  s_vWriteSetting(FCID_SVGD, FALSE, p, D_UNKNOWN, GPS_Diagnostic_View);
  s_vWriteSetting(FCID_SGPP, ID_AUTO_SELECT, p);
  s_vWriteSetting(FCID_SLBL, TRUE, p);
  s_vWriteSetting(FCID_SAIS, FALSE, p);
  s_vWriteSetting(FCID_STCL, 300, p, D_TIME);
  s_vWriteSetting(FCID_SCHO, 0, p, D_SIGNED32);
  s_vWriteSetting(FCID_SNHL, FALSE, p);
  s_vWriteSetting(FCID_GPSC, 6, p);
  g_sNmea.balready_disconnected = TRUE;
  g_sNmea.bcompassIdentified = FALSE;
  g_sNmea.bCompassMenusOn = FALSE;
  s_vWriteSetting(FCID_SGSC, FALSE, p);
  g_sNmea.bNmeaOutOn = H_DATABASE_bFetchBooleanOr(FCID_SNOE, FALSE);
}

void T_NMEA_vTransmitConfigString(const NMEA_PORT_INFO* pNMEAPortInfo, const char* pcText) {
  if (pNMEAPortInfo == nullptr || pNMEAPortInfo->pSerialInfo == nullptr || pcText == nullptr) return;
  // The length comes from strlen, so the text must be terminated and free of zero bytes. Binary
  // data has to go through T_NMEA_vTransmit with its size.
  T_NMEA_vTransmit(pNMEAPortInfo->pSerialInfo->u8Port, pcText, static_cast<int>(std::strlen(pcText)));
}

BOOLEAN T_NMEA_bUartIsOurs(U8 u8Port) {
  const TASK owner = T_UART_taskGetOwner(u8Port);
  // An unowned line counts as ours, as does one held by the calling thread itself. The answer can
  // therefore differ from thread to thread.
  return owner == 0 || owner == NMEATASK || owner == L_TASK_GetID(pthread_self()) ? TRUE : FALSE;
}

void T_NMEA_vTransmit(U8 u8Port, const char* pcData, int nSize) {
  // When another task owns the line the data is dropped without notice; callers get no result to
  // test.
  if (T_NMEA_bUartIsOurs(u8Port)) U_UART_bTransmitData(u8Port, pcData, nSize);
}

void T_NMEA_vChangeUartRate(U8 u8Port, U32 u32BaudRate) {
  if (T_NMEA_bUartIsOurs(u8Port)) U_UART_bChangeBaudRate(u8Port, u32BaudRate);
}

void T_NMEA_vPurgeQueue(U8 u8Port, QUEUE queue) {
  // Queue 0 means the port has none, as with the transmit side of the AIS row.
  if (queue != 0 && T_NMEA_bUartIsOurs(u8Port)) L_QUEUE_Purge(queue);
}

void T_NMEA_vRegisterDiagnosticLayers(const char* const* ppcPOSString) {
  // Registers the layers once. Later calls return here, so the text given by the first caller
  // stays in place.
  if (g_sNmea.bGPSDetected) return;
  g_sNmea.bGPSDetected = TRUE;
  U_VIEW_bRegisterLayer(T_NMEA_vDrawDiagnosticView, DIAGNOSTIC_GPS_CARTOGRAPHY, USED_BY_NONE, 0, FCID_SVGD, FALSE,
                        nullptr, nullptr, ppcPOSString);
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView, INFO_GPS_DIAGNOSTIC_LAYER,
                        DIAGNOSTIC_GPS_CARTOGRAPHY, 0, 0, TRUE, nullptr, nullptr, nullptr);
}

// ---- Public interface.

void T_NMEA_vAppendChecksum(char* pcSentence) {
  if (pcSentence == nullptr) return;
  U8 sum = 0;
  char* pStar = nullptr;
  // Text without a '$' and a following '*' is left unchanged.
  if (!s_bChecksum(pcSentence, &sum, &pStar)) return;
  // Writes five bytes behind the '*', terminator included, over whatever stood there, so the
  // caller's buffer must have that room. A sum of 7C becomes '7' and 'C', high half first.
  pStar[1] = static_cast<char>(s_u8Hex(sum >> 4));
  pStar[2] = static_cast<char>(s_u8Hex(sum & 0x0f));
  pStar[3] = '\r';
  pStar[4] = '\n';
  pStar[5] = '\0';
}

const char* T_NMEA_pGPSSource(void) {
  U32 u32Source = 0;
  BOOLEAN bValid = FALSE;
  // Null tells the caller that no source is known, which differs from the "Auto" text given for
  // sources not named below.
  if (!H_DATABASE_bFetchU32(FCID_CGPS, &u32Source, &bValid, nullptr)) return nullptr;
  const char* const* pMessage = Auto;
  // The AIS sources count as external, since AIS comes in through the external port.
  if (u32Source == ID_EXTERNAL_GPS || u32Source == ID_EXTERNAL_AIS || u32Source == ID_EXTERNAL_AIS2) {
    pMessage = External_GPS;
  } else if (u32Source == ID_INTERNAL_GPS) {
    pMessage = Internal_GPS;
  }
  return pMessage[nCurrentLanguage()];
}

U32 T_NMEA_u32GetInternalIPFI(void) {
  const NMEA_PORT_INFO* p = s_NMEAPortInfo[PORT_INDEX_INTERNAL_GPS];
  // 0 also stands for a missing record, so callers cannot tell the two apart. The getters below
  // follow the same rule.
  return p != nullptr ? p->u32PFI : 0;
}

U32 T_NMEA_u32GetExternalIPFI(void) {
  const NMEA_PORT_INFO* p = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  return p != nullptr ? p->u32PFI : 0;
}

U32 T_NMEA_u32GetGPSType(BOOLEAN ext_flag) {
  const NMEA_PORT_INFO* p = s_NMEAPortInfo[ext_flag ? PORT_INDEX_EXTERNAL_GPS : PORT_INDEX_INTERNAL_GPS];
  return p != nullptr ? p->eGPSType : 0;
}

U32 T_NMEA_u32GetExternalDataTimeout(void) {
  const NMEA_PORT_INFO* p = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  return p != nullptr ? static_cast<U32>(p->nDataTimeout) : 0;
}

// Posts the detection instead of acting on it, so the port records are changed on the NMEA task's
// thread whoever calls. Ownership of the message passes to the mailbox, and s_vHandleMessage
// releases it.
void T_NMEA_vGPSDetectedByID(GPS_SOURCE_ID eSourceID) {
  auto* p = static_cast<GPS_DETECT_MSG*>(H_MEMORY_pvCalloc(1, sizeof(GPS_DETECT_MSG)));
  p->Header.Cmd = CMD_ID_NMEA_GPS_DETECT;
  p->eSourceID = eSourceID;
  L_MBOX_Send(M_NMEA, p, NORMAL_PRIORITY, 0);
}

// Returns before anything has been set up. T_NMEA_vHandleGPSRate later applies the view to the
// serial ports with a known receiver.
void T_NMEA_vConfigureGPS(LAYER_ID eView) {
  auto* p = static_cast<GPS_RATE_MSG*>(H_MEMORY_pvCalloc(1, sizeof(GPS_RATE_MSG)));
  p->Header.Cmd = CMD_ID_NMEA_GPS_RATE;
  p->eView = eView;
  L_MBOX_Send(M_NMEA, p, NORMAL_PRIORITY, 0);
}

// Works through the mailbox in the same way. Whether the source can be reset is decided only when
// the message is handled.
void T_NMEA_vResetGPS(S32 eNMEAReset, GPS_SOURCE_ID eSourceID) {
  auto* p = static_cast<GPS_RESET_MSG*>(H_MEMORY_pvCalloc(1, sizeof(GPS_RESET_MSG)));
  p->Header.Cmd = CMD_ID_NMEA_GPS_RESET;
  p->eSourceID = eSourceID;
  p->eNMEAReset = eNMEAReset;
  L_MBOX_Send(M_NMEA, p, NORMAL_PRIORITY, 0);
}

// ---- Task body.

void T_NMEA_vMain(void) {
  // Records, settings and subscriptions must be complete before the first wait, since the handlers
  // rely on them.
  T_NMEA_vInit();
  for (;;) {
    const SEMA s = L_SEMA_WaitMultiple(s_aWaitList);
    switch (s) {
      case SEMA_MBOX_NMEA:
        while (void* pvMsg = L_MBOX_Receive(M_NMEA)) s_vHandleMessage(pvMsg);
        break;
      case SEMA_NMEA_DETECTED:
        // The UART task handed the external port over (or the run start claimed it).
        g_sNmea.bExternalReleased = FALSE;
        // Both slots are filled again on each hand-over and count from the next wait. Until the
        // first one, received characters do not wake the task.
        s_aWaitList[kRxSlotExternal] = SEMA_QUEUE_RX2;
        s_aWaitList[kRxSlotAis] = SEMA_QUEUE_RX3;
        break;
      case SEMA_QUEUE_RX2: s_vReceive(PORT_INDEX_EXTERNAL_GPS, SEMA_QUEUE_RX2); break;
      case SEMA_QUEUE_RX3: s_vReceive(PORT_INDEX_EXTERNAL_AIS, SEMA_QUEUE_RX3); break;
      case SEMA_TIMER_NMEA: T_NMEA_vHandleTimer(); break;
      default: break;
    }
  }
}

// Stops waiting for the external queue from the next wait on. The AIS slot stays, and the next
// SEMA_NMEA_DETECTED puts the external one back.
void T_NMEA_vRemoveReceiveSemaphores(void) { s_aWaitList[kRxSlotExternal] = 0; }
