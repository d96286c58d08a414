// PC-link task: PC-connect mode on the external serial port, the command parser and the
// command handlers, and the PC-connect screen. Runs on task 22 (PCCTASK); the screen's draw
// routine runs on the view task and reads the shared state without a lock. The handlers may
// block the task for a whole XMODEM transfer or a synchronous exchange with the UART or the
// settings task (acknowledgement semaphore SEMA_PC_CONNECT, which the UART task signals only
// for a "#" line on the free port, so the two uses never meet while the task owns the port).
#include "instruments/t_pcc.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/h_backlight.h"
#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "instruments/t_pcc_internal.h"
#include "instruments/u_hex.h"
#include "instruments/u_uart.h"
#include "instruments/u_xmodem.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_data_stream.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "screen/t_view.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/h_nvram.h"
#include "system/lm_log.h"
#include "system/message.h"
#include "system/t_nvram.h"
#include "system/u_reset.h"
#include "system/u_setting_check.h"
#include "system/u_shutdown.h"
#include "system/version.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_dialog.h"
#include "screen/u_keyboard.h"
#include "util/u_wstring.h"

volatile PCC_UPDATE g_ePccUpdateState = PCC_UPDATE_NONE;
volatile U32 g_u32PccNewVersion = 0;
volatile PCC_REFUSAL g_ePccRefusal = PCC_REFUSAL_NONE;

namespace {

constexpr U32 WRITER_PRIORITY = 2;
constexpr PRIORITY PCC_MESSAGE_PRIORITY = 3;
constexpr U32 RUN_STATE_PC_CONNECT = 8;
constexpr U32 VIEW_PC_CONNECT = 5;
constexpr U32 KEYS_BUT_POWER = 0xFFFE;
constexpr U32 FAST_RATE = 115200;
constexpr U32 NORMAL_RATE = 38400;
constexpr size_t ITEM_TEXT_BYTES = 14;
constexpr U8 COLOR_SCREEN = 35;     // colour-table entry of the screen's background
constexpr int NAV_MAX_ITEMS = 3000;
constexpr char ACK[] = "#ACK\n\r";
// How long a settings write waits for the settings to be stored before it answers.
constexpr U32 SETTINGS_SAVE_WAIT_MS = 10000;
constexpr char NAK[] = "#NAK\n\r";
constexpr char WARNING_TEXT[] = "Must upgrade software-Corvane PC";
// Port 2's receive queue holds several XMODEM blocks (1,029 bytes each, which a sender streams
// without a pause): the UART task drops what a full queue refuses, and a lost byte costs a
// block's repetition after a second of quiet. The table's 256 elements are a fifth of a block.
constexpr U32 PORT2_RECEIVE_DEPTH = 4096;
// Its transmit queue takes a whole block, so an XMODEM sender hands each block over at once
// rather than waiting for the UART task to make room in the middle of it (the table gives 128).
constexpr U32 PORT2_TRANSMIT_DEPTH = 2048;

// ---- Task state.
PCC_RX_STATE s_rx;
bool s_bConnected = false;             // PC-connect mode is on (port 2's queue is waited on)
bool s_bFirstOn = true;                // the next entry records the previous run state
U32 s_u32PreviousSystemState = 0;
volatile bool s_bShowWarningWindow = false;
int s_nLightIndex = 0;                 // backlight step of the warning's pulsing
int s_nBacklight = DISPLAY_BACKLIGHT_LOW;  // backlight step of the update messages' pulsing
std::array<SEMA, 4> s_aWaitList = {SEMA_MBOX_PCC, SEMA_PC_CONNECT, 0, 0};

// ---- Replies.

std::string s_sItemText(FOURCHARID id, U32 u32Value) {
  U8 au8Text[ITEM_TEXT_BYTES];
  T_PCC_vFormatItemText(id, u32Value, au8Text);
  return std::string(reinterpret_cast<const char*>(au8Text), ITEM_TEXT_BYTES);
}

void s_vSendData(const std::string& payload) { T_PCC_vSendText(("#" + payload + "\r\n").c_str()); }

FOURCHARID s_idFromText(const U8* pu8) {
  return static_cast<FOURCHARID>(pu8[0] | (pu8[1] << 8) | (pu8[2] << 16) | (static_cast<U32>(pu8[3]) << 24));
}

bool s_bFetchMailbox(FOURCHARID id, MBOX* pMbox) {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(id, &u32, &bValid, nullptr) || !bValid) return false;
  *pMbox = static_cast<MBOX>(u32);
  return true;
}

// ---- Commands.

BOOLEAN s_bSendAccessories(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  std::array<bool, 30> abFound{};
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'X';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    for (int n = 1; n <= 30; ++n) {
      const char acId[5] = {'X', 'X', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
      if (control.id == s_idFromText(reinterpret_cast<const U8*>(acId))) abFound[n - 1] = true;
    }
  }
  std::string payload;
  for (int n = 1; n <= 30; ++n) {
    if (!abFound[n - 1]) continue;
    if (!payload.empty()) payload += ",";
    char acName[3] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
    payload += acName;
  }
  if (payload.empty()) {
    T_PCC_vSendText(NAK);
  } else {
    s_vSendData(payload);
  }
  return TRUE;
}

BOOLEAN s_bFetchNavNVRAMVer(U8* pu8Data) {
  if (pu8Data == nullptr) T_PCC_vSendText("#2\r\n");
  return TRUE;
}

BOOLEAN s_bFetchNavVersions(U8* pu8Data) {
  if (pu8Data == nullptr) T_PCC_vSendText("#3,3,3\r\n");
  return TRUE;
}

// The upload without groups is refused: the answer tells the PC program to upgrade.
BOOLEAN s_bGetGPSData(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  H_DATABASE_bFetch(FCID_CGRP, nullptr, nullptr, nullptr);
  T_PCC_vSendText(NAK);
  s_bShowWarningWindow = true;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return FALSE;
}

BOOLEAN s_bGetNavDataSpace(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  S32 nRoutes = 0;
  S32 nTracks = 0;
  std::array<U16, NAV_MAX_ROUTES> au16Routes{};
  std::array<U16, NAV_MAX_TRACKS> au16Tracks{};
  T_NAV_vGetRoutes(&nRoutes, au16Routes.data());
  T_NAV_vGetTracks(&nTracks, au16Tracks.data());
  char acText[96];
  std::snprintf(acText, sizeof acText, "W:%d/%d,G:%d/%d,R:%d/%d,T:%d/%d", static_cast<int>(T_NAV_TWR_nGetWaypointCount()),
                NAV_MAX_ITEMS, static_cast<int>(T_NAV_TWR_nGetGroupVisibleCount()),
                static_cast<int>(T_NAV_TWR_nGetGroupTotalCount()), static_cast<int>(nRoutes), NAV_MAX_ROUTES,
                static_cast<int>(nTracks), NAV_MAX_TRACKS);
  s_vSendData(acText);
  return TRUE;
}

BOOLEAN s_bSendModel(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  U32 u32Model = 0;
  if (!H_DATABASE_bFetchU32(FCID_SMDL, &u32Model, nullptr, nullptr)) {
    T_PCC_vSendText(NAK);
    return TRUE;
  }
  char acText[9];
  std::snprintf(acText, sizeof acText, "%08X", static_cast<unsigned>(u32Model));
  s_vSendData(acText);
  return TRUE;
}

// Owner text through the settings task: written when data is given, read when it is empty.
BOOLEAN s_bPersonalize(U8* pu8Data) {
  if (pu8Data == nullptr) return TRUE;
  MBOX mbox = 0;
  if (!s_bFetchMailbox(FCID_TNVR, &mbox)) {
    T_PCC_vSendText(NAK);
    return TRUE;
  }
  const bool bWrite = pu8Data[0] != 0;
  auto* pMsg = static_cast<MSG_READ_PERSONALIZED*>(H_MEMORY_pvCalloc(1, sizeof(MSG_READ_PERSONALIZED)));
  pMsg->Header.Cmd = bWrite ? CMD_ID_WRITE_PERSONALIZED : CMD_ID_READ_PERSONALIZED;
  // The data buffer (PCC_DATA_BYTES) holds the 252-byte block at its start.
  static_assert(sizeof(PERSONALIZATION_DATA_BLOCK) <= PCC_DATA_BYTES);
  pMsg->pPersonData = reinterpret_cast<PERSONALIZATION_DATA_BLOCK*>(pu8Data);
  L_MBOX_SendWait(mbox, pMsg, PCC_MESSAGE_PRIORITY, SEMA_PC_CONNECT);
  const bool bSuccess = pMsg->bSuccess != FALSE;
  H_MEMORY_vFree(pMsg);
  if (!bSuccess) {
    T_PCC_vSendText(NAK);
  } else if (bWrite) {
    T_PCC_vSendText(ACK);
  } else {
    s_vSendData(std::string(reinterpret_cast<const char*>(pu8Data),
                            strnlen(reinterpret_cast<const char*>(pu8Data), sizeof(PERSONALIZATION_DATA_BLOCK))));
  }
  return TRUE;
}

BOOLEAN s_bQuit(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  T_PCC_vSendText(ACK);
  return FALSE;
}

// "R": one item (its id in the first four characters) or, with empty data, every setting.
BOOLEAN s_bSendSItems(U8* pu8Data) {
  if (pu8Data == nullptr) return TRUE;
  if (pu8Data[0] != 0) {
    U32 u32Value = 0;
    const FOURCHARID id = s_idFromText(pu8Data);
    if (H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr)) {
      s_vSendData(s_sItemText(id, u32Value));
    } else {
      T_PCC_vSendText(NAK);
    }
    return TRUE;
  }
  std::string payload;
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'S';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    if (!payload.empty()) payload += ",";
    payload += s_sItemText(control.id, control.data.u32Val);
  }
  if (payload.empty()) {
    T_PCC_vSendText(NAK);
  } else {
    s_vSendData(payload);
  }
  return TRUE;
}

BOOLEAN s_bSendSerialNum(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  static constexpr std::array<FOURCHARID, 9> s_aIdentity = {FCID_SEDB, FCID_SEDU, FCID_SEIB, FCID_SEIU, FCID_SENB,
                                                            FCID_SENU, FCID_SETB, FCID_SMDL, FCID_SIMT};
  T_PCC_vSendText("#");
  std::string payload;
  for (FOURCHARID id : s_aIdentity) {
    U32 u32Value = 0;
    if (!H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr)) continue;
    if (!payload.empty()) payload += ",";
    payload += s_sItemText(id, u32Value);
  }
  if (payload.empty()) {
    T_PCC_vSendText(NAK);
  } else {
    T_PCC_vSendText((payload + "\r\n").c_str());
  }
  return TRUE;
}

BOOLEAN s_bSendTest(U8* pu8Data) {
  if (pu8Data == nullptr) s_vSendData("1234567890");
  return TRUE;
}

BOOLEAN s_bSendVersion(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  const VERSION_INFO* pVersion = VERSION_pversion_infoGetCurrentVersion();
  auto field = [](const BYTE* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
  };
  s_vSendData("Ver." + field(pVersion->version, sizeof pVersion->version) + ";Dat." +
              field(pVersion->date, sizeof pVersion->date) + ";Rev." + field(pVersion->rev, sizeof pVersion->rev) +
              ";Spd." + field(pVersion->speed, sizeof pVersion->speed));
  return TRUE;
}

// "W": wipe the settings ("NVR"), the navigation store ("NAV") or both ("ALL"), then reset.
// No reply: the PC sees the link drop.
BOOLEAN s_bWipeFlash(U8* pu8Data) {
  if (pu8Data == nullptr) return TRUE;
  const std::string word(reinterpret_cast<const char*>(pu8Data));
  const bool bSettings = word == "ALL" || word == "NVR";
  const bool bNavigation = word == "ALL" || word == "NAV";
  if (!bSettings && !bNavigation) return TRUE;
  static constexpr std::array<FOURCHARID, 4> s_aNoKill = {FCID_TPCC, FCID_TVUE, FCID_TDSP, 0};
  U_SHUTDOWN_vShutdown(s_aNoKill.data());
  if (bSettings) H_NVRAM_bScratchNVR(NVRAM_SCRATCH_CODE1, NVRAM_SCRATCH_CODE2);
  if (bNavigation) {
    T_NAV_NVRAM_vErase();
    T_NAV_NVRAM_vInit();
  }
  U_RESET_vReset(FALSE, FALSE);
}

BOOLEAN s_bSetFastBaudRate(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  T_PCC_vShiftBaudrate(FAST_RATE);
  T_PCC_vSendText(ACK);
  return TRUE;
}

BOOLEAN s_bSetNormalBaudRate(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  T_PCC_vSendText(ACK);
  L_CLOCK_Sleep(100);  // the reply leaves at the old rate
  T_PCC_vShiftBaudrate(NORMAL_RATE);
  return TRUE;
}

// "s": writes existing settings from a list of item texts joined by ","; one reply per item.
// An item that is not exactly an item text, not an existing setting, not a value of the
// setting's kind and range (logged with the reason) or refused by the store gets "#NAK\n\r".
// Empty data or a lone id reads like "R".
BOOLEAN s_bWriteSettings(U8* pu8Data) {
  if (pu8Data == nullptr) return TRUE;
  const size_t nData = std::strlen(reinterpret_cast<const char*>(pu8Data));
  if (nData == 0 || nData == 4) return s_bSendSItems(pu8Data);
  std::vector<bool> abDone;
  size_t nStart = 0;
  while (nStart < nData) {
    size_t nEnd = nStart;
    while (nEnd < nData && pu8Data[nEnd] != ',') ++nEnd;
    FOURCHARID id = 0;
    U32 u32Value = 0;
    DB_DATA_TYPE value{};
    bool bDone = T_PCC_bParseItemText(pu8Data + nStart, nEnd - nStart, &id, &u32Value);
    value.u32Val = u32Value;
    bDone = bDone && U_SETTING_bAccept(id, value, "PC link") && H_DATABASE_bFetch(id, nullptr, nullptr, nullptr);
    // The write's TRUE means that it did not take.
    bDone = bDone && !H_DATABASE_bUpdateValueU32(id, u32Value, WRITER_PRIORITY);
    abDone.push_back(bDone);
    nStart = nEnd + 1;
  }
  // The settings reach the files before they are acknowledged: the PC cannot see the settings
  // task's timer, and a power cut after "#ACK" must not lose them. Without a settings task
  // (nothing can store them) the save is only asked for.
  bool bStored = true;
  if (std::find(abDone.begin(), abDone.end(), true) != abDone.end()) {
    if (H_DATABASE_bFetch(FCID_TNVR, nullptr, nullptr, nullptr)) {
      bStored = T_NVRAM_bSaveNow(SETTINGS_SAVE_WAIT_MS) == TRUE;
      if (!bStored) log_me("PC link: settings written but not stored, refused");
    } else {
      L_SEMA_Signal(SEMA_NVRAM_UPDATE);
    }
  }
  for (bool bDone : abDone) T_PCC_vSendText(bDone && bStored ? ACK : NAK);
  return TRUE;
}

// ---- Navigation transfers.

U32 s_u32FillGrouped(U8* pu8Buffer, void*) { return T_NAV_DATA_u32FillBufferSegment(pu8Buffer); }
U32 s_u32FillFlat(U8* pu8Buffer, void*) { return T_NAV_DATA_u32FillNoGroupBufferSegment(pu8Buffer); }

void s_vExport(TRANSMIT_BLOCK_FUNCTION pfnSource) {
  T_PCC_vSendText(ACK);
  std::array<U8, XMODEM_BLOCK_BYTES> au8Buffer{};
  T_NAV_DATA_vFillBufferInit();
  U_XMODEM_bTransmit(UART_EXTERNAL_PORT, au8Buffer.data(), static_cast<S32>(au8Buffer.size()), pfnSource, nullptr);
  // A transfer that failed before the stream's end leaves it open, with the store locked.
  T_NAV_DATA_vFillBufferAbort();
}

BOOLEAN s_bSendGPSData(U8* pu8Data) {
  if (pu8Data != nullptr) s_vExport(s_u32FillFlat);
  return TRUE;
}

BOOLEAN s_bSendExGPSData(U8* pu8Data) {
  if (pu8Data != nullptr) s_vExport(s_u32FillGrouped);
  return TRUE;
}

// Pause between the end of a transfer and the answer that refuses its stream.
constexpr U32 REFUSAL_PAUSE_MS = 1000;

// "E": the stream is received into the import's staging; only a transfer whose end was
// confirmed and whose stream is valid replaces the store, every other outcome leaves it as it
// was. A stream that was received but not stored is answered with "#NAK" after the transfer,
// so the PC program can tell the user.
BOOLEAN s_bGetExGPSData(U8* pu8Data) {
  if (pu8Data != nullptr) return TRUE;
  T_PCC_vSendText(ACK);
  T_NAV_DATA_vSaveBufferInit();
  S32 s32Room = 0;
  U8* pu8Staging = T_NAV_DATA_pu8SaveBufferStaging(&s32Room);
  S32 s32Size = s32Room;
  if (pu8Staging != nullptr && U_XMODEM_bReceive(UART_EXTERNAL_PORT, pu8Staging, &s32Size, nullptr, nullptr)) {
    T_NAV_DATA_vSaveBufferStaged(static_cast<U32>(s32Size));
    if (T_NAV_DATA_eSaveBufferApply() != NAV_IMPORT_APPLIED) {
      // A sender program may still flush its input right after the end of the transfer: the
      // answer comes once it has let go of the line.
      L_CLOCK_Sleep(REFUSAL_PAUSE_MS);
      T_PCC_vSendText(NAK);
    }
  } else {
    T_NAV_DATA_vSaveBufferAbort();
  }
  return TRUE;
}

// The command table, in the protocol's order.
constexpr std::array<PCC_COMMAND, 22> s_tLookupCommand = {{
    {s_bSendAccessories, 'A', FALSE},
    {T_PCC_bStartReFlash, 'B', FALSE},
    {s_bFetchNavNVRAMVer, 'C', FALSE},
    {s_bGetGPSData, 'G', FALSE},
    {s_bGetNavDataSpace, 'I', FALSE},
    {s_bSendModel, 'M', FALSE},
    {s_bPersonalize, 'P', TRUE},
    {s_bQuit, 'Q', FALSE},
    {s_bSendSItems, 'R', TRUE},
    {s_bSendSerialNum, 'S', FALSE},
    {s_bSendTest, 'T', FALSE},
    {s_bSendVersion, 'V', FALSE},
    {s_bWipeFlash, 'W', TRUE},
    {s_bSetFastBaudRate, 'b', FALSE},
    {s_bFetchNavVersions, 'c', FALSE},
    {T_PCC_bStartReFlash, 'd', FALSE},
    {s_bSendGPSData, 'g', TRUE},
    {s_bSetNormalBaudRate, 'n', FALSE},
    {s_bWriteSettings, 's', TRUE},
    {s_bGetExGPSData, 'E', FALSE},
    {s_bSendExGPSData, 'e', TRUE},
    {nullptr, '#', FALSE},  // end row
}};

// ---- PC-connect mode.

void s_vSetPCConnectMode() {
  if (s_bFirstOn) {
    U32 u32State = 0;
    H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr);
    s_u32PreviousSystemState = u32State;
    s_bFirstOn = false;
  }
  H_DATABASE_bUpdateValueU32(FCID_CCST, RUN_STATE_PC_CONNECT, WRITER_PRIORITY);
  U_KEYBOARD_bRegisterKeys(M_PCCOM, KEYS_BUT_POWER, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_PC_CONNECT);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SVPC, TRUE, WRITER_PRIORITY, D_UNKNOWN, PC_Connect, DB_NEVER_STALE);
  H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_LOW);
  U_VIEW_bRegisterLayer(T_PCC_vDrawScreen, PC_CONNECT_VIEW, USED_BY_NONE, 0, FCID_SVPC, TRUE, nullptr, nullptr,
                        nullptr);
  H_DATABASE_bUpdateValueU32(FCID_CVEW, VIEW_PC_CONNECT,
                             s_u32PreviousSystemState == RUN_STATE_PC_CONNECT ? 1 : WRITER_PRIORITY);
  if (!H_DATABASE_bFetch(FCID_CGRP, nullptr, nullptr, nullptr)) H_DATABASE_bUpdateValueU32(FCID_CGRP, 0, WRITER_PRIORITY);
  s_bShowWarningWindow = false;
  L_SEMA_Signal(SEMA_CLEAR_ALARMS);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  s_bConnected = true;
  s_aWaitList[2] = SEMA_QUEUE_RX2;
}

void s_vExitPCConnectMode() {
  H_DATABASE_bUpdateValueU32(FCID_CCST, s_u32PreviousSystemState, WRITER_PRIORITY);
  s_bFirstOn = true;
  H_DATABASE_bUpdateValueBoolean(FCID_SVPC, FALSE, WRITER_PRIORITY);
  U_VIEW_bUnRegisterLayer(PC_CONNECT_VIEW);
  U_KEYBOARD_bUnregisterKeys(M_PCCOM, KEYS_BUT_POWER);
  U_UART_bReleaseChannel(UART_EXTERNAL_PORT, TRUE);
  L_SEMA_Signal(SEMA_CLEAR_ALARMS);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  s_bConnected = false;
  s_aWaitList[2] = 0;
  T_PCC_vResetParser(&s_rx);
}

// Runs the commands of everything waiting in port 2's receive queue.
void s_vHandleRX() {
  BOOLEAN bContinue = TRUE;
  U16 u16Element = 0;
  while (L_QUEUE_Get(Q_RECEIVE_UART2, &u16Element) == 0) {
    const U8 c = static_cast<U8>(u16Element & 0xFF);
    switch (T_PCC_eParseCharacter(&s_rx, c)) {
      case PCC_RX_NOT_COMMAND:
        T_PCC_vSendText(NAK);
        break;
      case PCC_RX_RUN: {
        const PCC_COMMAND* pCommand = s_rx.pCommand;
        if (pCommand->bHasData) {
          pCommand->pFunction(s_rx.au8Data);
          bContinue = TRUE;
        } else {
          bContinue = pCommand->pFunction(nullptr);
        }
        T_PCC_vResetParser(&s_rx);
        // A receive that the PC left for its commands has read the "#" of the next one.
        if (U_XMODEM_bTakeCommandStart()) T_PCC_eParseCharacter(&s_rx, '#');
        break;
      }
      default:
        break;
    }
  }
  if (!bContinue && s_u32PreviousSystemState != RUN_STATE_PC_CONNECT) s_vExitPCConnectMode();
}

void s_vHandleMessage(void* pvMsg) {
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(pvMsg);
  switch (pMsg->Cmd) {
    case CMD_ID_KEY_CHANGE:
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      break;
    case CMD_ID_RUN_SYSTEM: {
      U32 u32State = 0;
      if (H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr) && u32State == RUN_STATE_PC_CONNECT)
        s_vSetPCConnectMode();
      break;
    }
    default:
      break;
  }
  H_MEMORY_vDumpMail(pvMsg);
}

void s_vInit() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  s_bShowWarningWindow = false;
  T_PCC_vResetParser(&s_rx);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TPCC, M_PCCOM, WRITER_PRIORITY, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the PC Connect Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  if (L_QUEUE_Define(Q_RECEIVE_UART2, sizeof(U16), PORT2_RECEIVE_DEPTH, nullptr, 0) != 0)
    log_me("PC link: port 2's receive queue stays at its table depth");
  if (L_QUEUE_Define(Q_TRANSMIT_UART2, sizeof(U8), PORT2_TRANSMIT_DEPTH, nullptr, 0) != 0)
    log_me("PC link: port 2's transmit queue stays at its table depth");
  U_UART_bRegisterForChannel(UART_EXTERNAL_PORT, '#', SEMA_PC_CONNECT);
}

// Steps a pulsing backlight: 3 .. 10, then 3 again.
void s_vStepBacklight() {
  if (++s_nBacklight > DISPLAY_BACKLIGHT_MAX) s_nBacklight = DISPLAY_BACKLIGHT_LOW;
  H_BACKLIGHT_vChangeIntensity(static_cast<U32>(s_nBacklight));
}

// The reason of a refused update, in the user's words.
LANGUAGE_MESSAGE s_pRefusalText(PCC_REFUSAL eReason) {
  switch (eReason) {
    case PCC_REFUSAL_MODEL: return Update_Refused_Model;
    case PCC_REFUSAL_VERSION: return Update_Refused_Version;
    case PCC_REFUSAL_IMAGE: return Update_Refused_Image;
    default: return Update_Download_Failed;
  }
}

// The update message with its "#.###" replaced by the new version.
void s_vUpdateMessage(char* pcOut, size_t nOut) {
  char acVersion[16];
  const U32 u32Version = g_u32PccNewVersion;
  std::snprintf(acVersion, sizeof acVersion, "%1u.%03u", static_cast<unsigned>(u32Version / 1000),
                static_cast<unsigned>(u32Version % 1000));
  const char* pcText = Updating_Flash[nCurrentLanguage()];
  if (U_WSTRING_bIsUnicodeLanguage()) {
    const char* apArgs[1] = {acVersion};
    U_WSTRING_vReplaceCrossHatchWithNString(pcText, pcOut, apArgs, 1, FALSE, FALSE);
    return;
  }
  std::string text = pcText;
  const size_t nHash = text.find('#');
  if (nHash != std::string::npos) {
    // The number is written over the placeholder; "#.###" is five characters wide, as is a
    // version below 10.000.
    const std::string number = acVersion;
    text.replace(nHash, std::min(number.size(), text.size() - nHash), number);
  }
  std::snprintf(pcOut, nOut, "%s", text.c_str());
}

}  // namespace

// ---- Parser.

void T_PCC_vResetParser(PCC_RX_STATE* pState) {
  pState->u8State = 1;
  pState->pCommand = nullptr;
  pState->nData = 0;
  pState->au8Data[0] = 0;
}

const PCC_COMMAND* T_PCC_pFetchCommand(U8 u8Letter) {
  for (const PCC_COMMAND& row : s_tLookupCommand) {
    if (row.pFunction == nullptr) break;
    if (row.u8FunctionCode == u8Letter) return &row;
  }
  return nullptr;
}

PCC_RX_EVENT T_PCC_eParseCharacter(PCC_RX_STATE* pState, U8 c) {
  const bool bLineEnd = c == '\r' || c == '\n';
  switch (pState->u8State) {
    case 1:
      if (c == '#') pState->u8State = 2;
      return PCC_RX_NONE;
    case 2: {
      const PCC_COMMAND* pCommand = T_PCC_pFetchCommand(c);
      if (pCommand == nullptr) {
        pState->u8State = 1;
        return PCC_RX_NOT_COMMAND;
      }
      pState->pCommand = pCommand;
      pState->nData = 0;
      // Cleared whole: "P" stores the buffer's first 252 bytes, past the text's end too.
      std::memset(pState->au8Data, 0, sizeof pState->au8Data);
      pState->u8State = pCommand->bHasData ? 3 : 4;
      return PCC_RX_NONE;
    }
    case 3:
      if (bLineEnd) return PCC_RX_RUN;
      if (pState->nData >= PCC_DATA_BYTES - 1) return PCC_RX_RUN;  // full: c is dropped
      pState->au8Data[pState->nData++] = c;
      pState->au8Data[pState->nData] = 0;
      return PCC_RX_NONE;
    default:
      if (bLineEnd) return PCC_RX_RUN;
      T_PCC_vResetParser(pState);
      return PCC_RX_NONE;
  }
}

BOOLEAN T_PCC_bParseItemText(const U8* pu8Item, size_t nLength, FOURCHARID* pId, U32* pu32Value) {
  if (pu8Item == nullptr || nLength != ITEM_TEXT_BYTES) return FALSE;
  for (size_t i = 0; i < 4; ++i) {
    if (pu8Item[i] < 0x20 || pu8Item[i] > 0x7E) return FALSE;
  }
  if (pu8Item[4] != '0' || (pu8Item[5] != 'x' && pu8Item[5] != 'X')) return FALSE;
  if (!U_HEX_bIsHex(pu8Item + 6, 8)) return FALSE;
  U8 au8Value[4];
  U_HEX_v2Hex(pu8Item + 6, au8Value, 4);
  *pId = s_idFromText(pu8Item);
  *pu32Value = (static_cast<U32>(au8Value[0]) << 24) | (au8Value[1] << 16) | (au8Value[2] << 8) | au8Value[3];
  return TRUE;
}

void T_PCC_vFormatItemText(FOURCHARID id, U32 u32Value, U8* pu8Out) {
  for (int i = 0; i < 4; ++i) pu8Out[i] = static_cast<U8>(id >> (8 * i));
  pu8Out[4] = '0';
  pu8Out[5] = 'x';
  const U8 au8Value[4] = {static_cast<U8>(u32Value >> 24), static_cast<U8>(u32Value >> 16),
                          static_cast<U8>(u32Value >> 8), static_cast<U8>(u32Value)};
  U_HEX_v2ASCII(au8Value, pu8Out + 6, 4);
}

// ---- Shared with the update.

void T_PCC_vSendReply(const char* pcReply, size_t nLength) {
  for (size_t i = 0; i < nLength; ++i) {
    const U8 u8 = static_cast<U8>(pcReply[i]);
    L_QUEUE_PutWait(Q_TRANSMIT_UART2, &u8);
  }
}

void T_PCC_vSendText(const char* pcReply) { T_PCC_vSendReply(pcReply, std::strlen(pcReply)); }

void T_PCC_vShiftBaudrate(U32 u32Rate) {
  MBOX mbox = 0;
  if (!s_bFetchMailbox(FCID_TURT, &mbox)) return;
  auto* pMsg = static_cast<MSG_CHANGE_BAUD_RATE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_CHANGE_BAUD_RATE)));
  pMsg->Header.Cmd = CMD_ID_CHANGE_BAUD_RATE;
  pMsg->baud_rate = u32Rate;
  pMsg->uart = UART_EXTERNAL_PORT;
  L_MBOX_SendWait(mbox, pMsg, PCC_MESSAGE_PRIORITY, SEMA_PC_CONNECT);
  H_MEMORY_vFree(pMsg);
  L_CLOCK_Sleep(2);
}

void T_PCC_vRestoreFactoryDefaults(void) {
  H_DATABASE_bUpdateEverythingBoolean(FCID_SDBV, TRUE, WRITER_PRIORITY, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'T';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    const MBOX mbox = static_cast<MBOX>(control.data.u32Val);
    if (mbox == M_KEYB) continue;
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_RESET_POS;
    if (L_MBOX_Send(mbox, pMsg, PCC_MESSAGE_PRIORITY, 0) != 0) H_MEMORY_vFree(pMsg);
  }
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

// ---- Screen (view task).

void T_PCC_vDrawScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  G_BMP_vSet(pBitmap, gCOLOR_pcolColorTable[COLOR_SCREEN]);
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, PC_Connect[nCurrentLanguage()]);
  if (s_bShowWarningWindow) {
    if (s_nLightIndex > 9) s_nLightIndex = 3;
    H_BACKLIGHT_vChangeIntensity(static_cast<U32>(s_nLightIndex++));
    // The warning exists in the first language only.
    U_DIALOG_vDrawDialogGenericNotification(pBitmap, nCurrentLanguage() == 0 ? WARNING_TEXT : "");
  }
  switch (g_ePccUpdateState) {
    case PCC_UPDATE_DOWNLOAD:
      s_vStepBacklight();
      U_DIALOG_vDrawDialogGenericNotification(pBitmap, Software_Downloading[nCurrentLanguage()]);
      break;
    case PCC_UPDATE_REFLASH: {
      s_vStepBacklight();
      static char s_acMessage[600];
      s_vUpdateMessage(s_acMessage, sizeof s_acMessage);
      U_DIALOG_vDrawDialogGenericNotification(pBitmap, s_acMessage);
      break;
    }
    case PCC_UPDATE_REFUSED:
      U_DIALOG_vDrawDialogGenericNotification(pBitmap, s_pRefusalText(g_ePccRefusal)[nCurrentLanguage()]);
      break;
    default:
      if (s_nBacklight != DISPLAY_BACKLIGHT_LOW) {
        s_nBacklight = DISPLAY_BACKLIGHT_LOW;
        H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_LOW);
      }
      break;
  }
}

// ---- Task.

void T_PCC_vMain(void) {
  s_vInit();
  for (;;) {
    switch (L_SEMA_WaitMultiple(s_aWaitList.data())) {
      case SEMA_MBOX_PCC:
        while (void* pvMsg = L_MBOX_Receive(M_PCCOM)) s_vHandleMessage(pvMsg);
        break;
      case SEMA_PC_CONNECT:
        // The UART task handed port 2 over: a line began with "#".
        s_vSetPCConnectMode();
        s_vHandleRX();
        break;
      case SEMA_QUEUE_RX2:
        if (s_bConnected) s_vHandleRX();
        break;
      default:
        break;
    }
  }
}
