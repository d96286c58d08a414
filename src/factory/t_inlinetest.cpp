// Factory test task (task 27): waits until a test station claims the external port with a "?"
// line, then takes the unit over (in-line test run state, sonar and chart tasks stopped, all
// keys, the whole screen, the port) and serves the station's one-letter commands until the
// unit is switched off. Everything here runs on the task's own thread.
//
// Three commands act only when the process runs with the factory_mode option (the production
// line's start): 'l' runs a shell command, 'e' and 'c' erase the settings, the navigation data
// and the owner text. Any peer that finds the port free can claim it, so without the option
// they change nothing, answer "refused outside factory mode" and log the refusal.
#include "factory/t_inlinetest.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "drivers/h_coproc.h"
#include "drivers/h_inlinetest.h"
#include "factory/t_inlinetest_hw.h"
#include "factory/t_inlinetest_state.h"
#include "factory/u_inlinetest.h"
#include "instruments/u_uart.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "platform/plat_fs.h"
#include "screen/t_view.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/h_nvram.h"
#include "system/h_shutdown.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/lm_options.h"
#include "system/system_state.h"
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
#include "tasklayer/l_task.h"
#include "screen/u_keyboard.h"
#include "util/u_wstring.h"

extern char** environ;

namespace {

constexpr U8 kPort = 2;
constexpr char kWaitingText[] = "Waiting for Test Command";
constexpr char kMd5File[] = "/usr/tessil/NAVIONIC/CHARTS/bathyra.md5";
constexpr char kGpuNode[] = "/sys/devices/platform/sgx";
constexpr char kBootFlash[] = "/dev/mtd1";

// Connect sequence limits: the coprocessor normally opens within a second of start and the
// history task publishes its mailbox within a few; a unit that never gets there still comes
// under the station's control, with a status line saying what is missing.
constexpr TICKS kCoprocessorWaitTicks = 10000;
constexpr TICKS kCoprocessorPollTicks = 100;
constexpr TICKS kHistoryWaitTicks = 10000;
constexpr TICKS kShutdownAckTicks = 1000;
// The settings task answers an owner-text write within milliseconds; it may have been shut
// down by an erase, so the wait is bounded.
constexpr TICKS kSettingsAckTicks = 5000;
// 'x': time for the UART task to send the "#ACK" before the process ends.
constexpr TICKS kExitDrainTicks = 1000;

// Replies of the boot loader and root file system version queries are cut like the
// station's tools expect them.
constexpr size_t kBootVersionMax = 59;
constexpr size_t kFsVersionMax = 255;

// Slot 5 of the wait list: the receive queue's semaphore while connected, else 0.
constexpr int kRxSlot = 5;

}  // namespace

static INLINETEST_STATE s_state;
static SEMA s_wait_list[7] = {SEMA_MBOX_INLINETEST, SEMA_TEST_CONNECT, SEMA_USER_TEST, SEMA_TIMER_SONAR_TEST,
                              SEMA_QUEUE_QVRBCAST_RX, 0, 0};
static INLINETEST_RX s_rx;
static TICKS s_ticksConnectStart = 0;
// The owner-text block travels by pointer; it stays valid even when a bounded wait for the
// settings task gives up.
static PERSONALIZATION_DATA_BLOCK s_personalBlock;

static constexpr INLINETEST_COMMAND s_tLookupCommand[INLINETEST_COMMAND_COUNT] = {
    {T_INLINETEST_bWriteDatabaseItem, 'w', TRUE},     {T_INLINETEST_bReadDatabaseItem, 'r', TRUE},
    {T_INLINETEST_bClearUserInfo, 'c', FALSE},        {T_INLINETEST_bReturnSoftwareVersion, 'v', TRUE},
    {T_INLINETEST_bResetGps, 'g', FALSE},             {T_INLINETEST_bHandleScratchNVR, 'e', FALSE},
    {T_INLINETEST_bStopPing, 'S', FALSE},             {T_INLINETEST_bExitTest, 'x', FALSE},
    {T_INLINETEST_bDisplayMsg, 'd', TRUE},            {T_INLINETEST_bRunTest, 't', TRUE},
    {T_INLINETEST_bChecksumMaps, 'm', FALSE},         {T_INLINETEST_bLinuxCommand, 'l', TRUE},
    {T_INLINETEST_bLinuxGPUCheck, 'p', FALSE},        {T_INLINETEST_bCustomScreen, 'i', TRUE},
    {T_INLINETEST_bReadEfuse, 'f', TRUE},
};

INLINETEST_STATE& T_INLINETEST_sState() { return s_state; }

// ---- Sending ---------------------------------------------------------------------------------

static void s_vPut(U8 u8Character) { L_QUEUE_PutWait(Q_TRANSMIT_UART2, &u8Character); }

void T_INLINETEST_vSendString(const char* pcString) {
  for (const char* pc = pcString; *pc != '\0'; ++pc) s_vPut(static_cast<U8>(*pc));
  s_vPut('\r');
  s_vPut('\n');
}

void T_INLINETEST_vSendAck(void) { T_INLINETEST_vSendString("#ACK"); }

static void s_vReply(U8* pu8Buffer, const char* pcText) {
  std::snprintf(reinterpret_cast<char*>(pu8Buffer), INLINETEST_BUFFER_SIZE, "%s", pcText);
}

// A command that acts only in factory mode: FALSE (with the refusal answered and logged) when the
// process runs without it. The station's data is never logged: it may carry anything.
static BOOLEAN s_bFactoryModeOrRefuse(U8* pu8Buffer, char cCommand) {
  if (opt_factory_mode) return TRUE;
  log_me("[%d]%s: command '%c' refused outside factory mode", __LINE__, __func__, cCommand);
  s_vReply(pu8Buffer, "refused outside factory mode");
  return FALSE;
}

// ---- Framing ---------------------------------------------------------------------------------

U8 T_INLINETEST_u8FetchCommand(U8 u8Command) {
  for (U8 u8Row = 0; u8Row < INLINETEST_COMMAND_COUNT; ++u8Row) {
    if (s_tLookupCommand[u8Row].u8FunctionCode == u8Command) return u8Row;
  }
  return INLINETEST_COMMAND_NOT_FOUND;
}

BOOLEAN T_INLINETEST_bCommandHasData(U8 u8Row) {
  return u8Row < INLINETEST_COMMAND_COUNT ? s_tLookupCommand[u8Row].bHasData : FALSE;
}

void T_INLINETEST_vRxReset(INLINETEST_RX* pRx) {
  pRx->state = RX_WAIT_PREFIX;
  pRx->command = INLINETEST_COMMAND_NOT_FOUND;
  pRx->u32Length = 0;
  pRx->au8Buffer[0] = 0;
}

BOOLEAN T_INLINETEST_bRxCharacter(INLINETEST_RX* pRx, U8 u8Character) {
  const bool bLineEnd = u8Character == '\r' || u8Character == '\n';
  switch (pRx->state) {
    case RX_WAIT_PREFIX:
      if (u8Character == '#') {
        T_INLINETEST_vRxReset(pRx);
        pRx->state = RX_WAIT_COMMAND;
      }
      return FALSE;
    case RX_WAIT_COMMAND: {
      const U8 u8Row = T_INLINETEST_u8FetchCommand(u8Character);
      if (u8Row == INLINETEST_COMMAND_NOT_FOUND) {
        T_INLINETEST_vRxReset(pRx);
        return FALSE;
      }
      pRx->command = u8Row;
      pRx->state = T_INLINETEST_bCommandHasData(u8Row) ? RX_WAIT_DATA : RX_WAIT_CR;
      return FALSE;
    }
    case RX_WAIT_DATA:
      if (bLineEnd) return TRUE;
      // A full buffer: the surplus character is dropped and stands for the line end.
      if (pRx->u32Length >= INLINETEST_MAX_DATA) return TRUE;
      pRx->au8Buffer[pRx->u32Length++] = u8Character;
      pRx->au8Buffer[pRx->u32Length] = 0;
      return FALSE;
    case RX_WAIT_CR:
      if (bLineEnd) return TRUE;
      T_INLINETEST_vRxReset(pRx);
      return FALSE;
  }
  T_INLINETEST_vRxReset(pRx);
  return FALSE;
}

BOOLEAN T_INLINETEST_bProcessCommand(U8 u8Command, U8* pu8Buffer) {
  T_INLINETEST_vSendString("Command received--processing");
  {
    INLINETEST_LOCK lock;  // any command ends a display pattern
    s_state.s32DisplayColor = -1;
    s_state.s32DisplaySplash = 0;
  }
  if (u8Command >= INLINETEST_COMMAND_COUNT) return TRUE;
  return s_tLookupCommand[u8Command].pFunction(pu8Buffer);
}

BOOLEAN T_INLINETEST_bHandleRX(void) {
  BOOLEAN bGoOn = TRUE;
  U16 u16Element = 0;
  while (L_QUEUE_Get(Q_RECEIVE_UART2, &u16Element) == 0) {
    if (!T_INLINETEST_bRxCharacter(&s_rx, static_cast<U8>(u16Element & 0xFF))) continue;
    bGoOn = T_INLINETEST_bProcessCommand(s_rx.command, s_rx.au8Buffer);
    T_INLINETEST_vSendString(reinterpret_cast<const char*>(s_rx.au8Buffer));
    T_INLINETEST_vRxReset(&s_rx);
  }
  return bGoOn;
}

void T_INLINETEST_vGrabRecieveQueue(void) { s_wait_list[kRxSlot] = SEMA_QUEUE_RX2; }
void T_INLINETEST_vReleaseRecieveQueue(void) { s_wait_list[kRxSlot] = 0; }

// ---- Data-store commands ----------------------------------------------------------------------

// The id from the first four data characters (first character in the low byte); characters
// past the end of the data count as 0.
static FOURCHARID s_fcidFromData(const char* pcData) {
  FOURCHARID id = 0;
  for (int i = 0; i < 4 && pcData[i] != '\0'; ++i) id |= static_cast<FOURCHARID>(static_cast<U8>(pcData[i])) << (8 * i);
  return id;
}

BOOLEAN T_INLINETEST_bWriteDatabaseItem(U8* pu8Buffer) {
  const char* pcData = reinterpret_cast<const char*>(pu8Buffer);
  const FOURCHARID id = s_fcidFromData(pcData);
  // Only settings that exist may be written: this writer's priority beats every task's, so an
  // arbitrary id could take over run states, mailboxes or the model.
  bool bOk = std::strlen(pcData) > 5 && (id & 0xFF) == 'S' && H_DATABASE_bFetch(id, nullptr, nullptr, nullptr);
  char* pcEnd = nullptr;
  long nValue = 0;
  if (bOk) {
    errno = 0;
    nValue = std::strtol(pcData + 5, &pcEnd, 10);
    bOk = pcEnd != pcData + 5 && errno == 0 && nValue >= INT32_MIN && nValue <= static_cast<long>(UINT32_MAX);
  }
  DB_DATA_TYPE value{};
  value.u32Val = static_cast<U32>(nValue);
  // The value must be of the setting's kind and range (the reason is logged).
  bOk = bOk && U_SETTING_bAccept(id, value, "test station");
  if (bOk) {
    const U32 u32Value = static_cast<U32>(nValue);
    H_DATABASE_bUpdateValueU32(id, u32Value, P_TESTMODE);
    U32 u32Back = 0;
    BOOLEAN bValid = FALSE;
    bOk = H_DATABASE_bFetchU32(id, &u32Back, &bValid, nullptr) && u32Back == u32Value;
    if (bOk) L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  }
  s_vReply(pu8Buffer, bOk ? "#ACK" : "#NAK");
  return TRUE;
}

BOOLEAN T_INLINETEST_bReadDatabaseItem(U8* pu8Buffer) {
  const FOURCHARID id = s_fcidFromData(reinterpret_cast<const char*>(pu8Buffer));
  U32 u32Value = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(id, &u32Value, &bValid, nullptr)) {
    std::snprintf(reinterpret_cast<char*>(pu8Buffer), INLINETEST_BUFFER_SIZE, "%d", static_cast<S32>(u32Value));
  } else {
    s_vReply(pu8Buffer, "#NAK");
  }
  return TRUE;
}

// ---- Erasing ----------------------------------------------------------------------------------

BOOLEAN T_INLINETEST_bClearUserInfo(U8* pu8Buffer) {
  if (!s_bFactoryModeOrRefuse(pu8Buffer, 'c')) return TRUE;
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(FCID_TNVR, &u32Mbox, &bValid, nullptr)) {
    std::memset(&s_personalBlock, 0, sizeof s_personalBlock);
    auto* pMsg = static_cast<MSG_READ_PERSONALIZED*>(H_MEMORY_pvCalloc(1, sizeof(MSG_READ_PERSONALIZED)));
    pMsg->Header.Cmd = CMD_ID_WRITE_PERSONALIZED;
    pMsg->pPersonData = &s_personalBlock;
    const ERC erc = L_MBOX_SendWaitTicks(static_cast<MBOX>(u32Mbox), pMsg, NORMAL_PRIORITY, SEMA_TEST_CONNECT,
                                         kSettingsAckTicks);
    // Without an answer the settings task may still hold the message: it stays with it.
    if (erc == 0) H_MEMORY_vFree(pMsg);
    if (erc != 0) log_me("[%d]%s: settings task did not answer the owner-text erase", __LINE__, __func__);
  }
  T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
  s_vReply(pu8Buffer, "#ACK");
  return TRUE;
}

BOOLEAN T_INLINETEST_bHandleScratchNVR(U8* pu8Buffer) {
  if (!s_bFactoryModeOrRefuse(pu8Buffer, 'e')) return TRUE;
  if (!s_state.bInInlineTest) return TRUE;
  {
    INLINETEST_LOCK lock;
    s_state.eCurrentTest = WAITING_FOR_TEST;
    s_vReply(reinterpret_cast<U8*>(s_state.strStartingTest), "Erasing NVR");
  }
  L_CLOCK_Sleep(10);
  // The UART task stays up too: the station is still connected through it.
  static constexpr FOURCHARID kKeep[] = {FCID_TTST, FCID_TVUE, FCID_TDSP, FCID_TURT, 0};
  U_SHUTDOWN_vShutdown(kKeep);
  H_NVRAM_bScratchNVR(NVRAM_SCRATCH_CODE1, NVRAM_SCRATCH_CODE2);
  T_NAV_NVRAM_vErase();
  T_NAV_NVRAM_vInit();
  T_NVRAM_vInitHardware();
  H_NVRAM_vFlashWriteBack();
  {
    INLINETEST_LOCK lock;
    std::snprintf(s_state.strStartingTest, sizeof s_state.strStartingTest, "%s", "NVR Erased");
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  pu8Buffer[0] = 0;
  return TRUE;
}

// ---- Versions ---------------------------------------------------------------------------------

// Runs a program (no shell) and gives each line of its standard output to pfnLine, without
// the newline. FALSE when it cannot be started.
static bool s_bEachOutputLine(const char* const* argv, const std::function<void(std::string_view)>& pfnLine) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  std::string line;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        pfnLine(line);
        line.clear();
      } else if (line.size() < 4096) {  // a line longer than that is no version line
        line += buf[i];
      }
    }
  }
  if (!line.empty()) pfnLine(line);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

static void s_vAppVersion(U8* pu8Buffer) {
  const VERSION_INFO* pVersion = VERSION_pversion_infoGetCurrentVersion();
  std::snprintf(reinterpret_cast<char*>(pu8Buffer), INLINETEST_BUFFER_SIZE, "app version %.*s",
                static_cast<int>(sizeof pVersion->version), reinterpret_cast<const char*>(pVersion->version));
}

// The boot loader's version lines ("U-Boot 2..." with its build date in brackets) among the
// texts of the boot flash, newline-separated as they come, cut to 59 characters.
static void s_vBootLoaderVersion(U8* pu8Buffer) {
  const std::string path = PLAT_sResolve(kBootFlash);
  const char* const argv[] = {"strings", path.c_str(), nullptr};
  std::string found;
  bool bAny = false;
  const bool bRan = s_bEachOutputLine(argv, [&](std::string_view line) {
    if (line.find("U-Boot 2") == std::string_view::npos || line.find('(') == std::string_view::npos) return;
    bAny = true;
    if (found.size() < kBootVersionMax) found.append(line).append("\n");
  });
  if (!bRan || !bAny) return;
  found.resize(std::min(found.size(), kBootVersionMax));
  s_vReply(pu8Buffer, found.c_str());
}

// "root_fs version " and the kernel's version line, newline kept.
static void s_vRootFsVersion(U8* pu8Buffer) {
  const char* const argv[] = {"uname", "-v", nullptr};
  std::string first;
  bool bAny = false;
  const bool bRan = s_bEachOutputLine(argv, [&](std::string_view line) {
    if (bAny) return;
    bAny = true;
    first.assign(line.substr(0, kFsVersionMax - 1)).append("\n");
  });
  if (!bRan || !bAny) return;
  std::snprintf(reinterpret_cast<char*>(pu8Buffer), INLINETEST_BUFFER_SIZE, "root_fs version %s", first.c_str());
}

BOOLEAN T_INLINETEST_bReturnSoftwareVersion(U8* pu8Buffer) {
  const char* pcData = reinterpret_cast<const char*>(pu8Buffer);
  if (pcData[0] == '\0' || !std::isgraph(static_cast<unsigned char>(pcData[0]))) {
    s_vAppVersion(pu8Buffer);
    return TRUE;
  }
  const std::string_view what(pcData + 1);
  if (what == "spi") {
    s_vBootLoaderVersion(pu8Buffer);
  } else if (what == "fs") {
    s_vRootFsVersion(pu8Buffer);
  } else if (what == "app") {
    s_vAppVersion(pu8Buffer);
  }
  return TRUE;
}

// ---- Small commands -----------------------------------------------------------------------------

BOOLEAN T_INLINETEST_bResetGps(U8* pu8Buffer) {
  s_vReply(pu8Buffer, "GPS Reset");
  return TRUE;
}

BOOLEAN T_INLINETEST_bStopPing(U8*) {
  L_TIMER_Stop(s_state.pUpdateTimer);
  return TRUE;
}

BOOLEAN T_INLINETEST_bExitTest(U8* pu8Buffer) {
  pu8Buffer[0] = 0;
  T_INLINETEST_vSendAck();
  // The UART task sends the queue on its own thread: let the acknowledgement leave first.
  const TICKS start = static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks());
  while (L_QUEUE_Inquire(Q_TRANSMIT_UART2) > 0 &&
         static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()) - start < kExitDrainTicks) {
    L_CLOCK_Sleep(INLINETEST_POLL_MS);
  }
  L_CLOCK_Sleep(50);
  H_SHUTDOWN_vShutdown();
}

BOOLEAN T_INLINETEST_bDisplayMsg(U8* pu8Buffer) {
  {
    INLINETEST_LOCK lock;
    const char* pcData = reinterpret_cast<const char*>(pu8Buffer);
    std::snprintf(s_state.strStartingTest, sizeof s_state.strStartingTest, "%s",
                  pcData[0] == '\0' ? kWaitingText : pcData);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return TRUE;
}

BOOLEAN T_INLINETEST_bChecksumMaps(U8*) {
  H_INLINETEST_bVerifyMapChecksums(kMd5File);
  return TRUE;
}

BOOLEAN T_INLINETEST_bLinuxCommand(U8* pu8Buffer) {
  // The station's text is never logged or printed: it may carry anything.
  if (!s_bFactoryModeOrRefuse(pu8Buffer, 'l')) return TRUE;
  log_me("[%d]%s: running the station's shell command", __LINE__, __func__);
  const int status = std::system(reinterpret_cast<const char*>(pu8Buffer));
  if (status != 0) {
    std::perror("syscmd failed!");
    s_vReply(pu8Buffer, "Error in system command!");
  } else {
    s_vReply(pu8Buffer, "Command Completed Successfully!");
  }
  return TRUE;
}

BOOLEAN T_INLINETEST_bLinuxGPUCheck(U8* pu8Buffer) {
  struct stat st{};
  s_vReply(pu8Buffer, PLAT_stat(kGpuNode, &st) == 0 ? "GPU present" : "No GPU");
  return TRUE;
}

BOOLEAN T_INLINETEST_bCustomScreen(U8*) { return TRUE; }
BOOLEAN T_INLINETEST_bReadEfuse(U8*) { return TRUE; }

// ---- Connect sequence -----------------------------------------------------------------------------

// The waits of the connect sequence are bounded by the clock, not by counting their polls:
// on a busy unit each poll's sleep lasts longer than asked.
static void s_vWaitForCoprocessor() {
  T_INLINETEST_vSendString("Waiting for Coprocessor");
  const U64 u64Start = L_CLOCK_qwGetTimeInTicks();
  while (!H_COPROC_bCoprocessorReady()) {
    if (L_CLOCK_qwGetTimeInTicks() - u64Start >= kCoprocessorWaitTicks) {
      T_INLINETEST_vSendString("Coprocessor not ready");
      return;
    }
    L_CLOCK_Sleep(kCoprocessorPollTicks);
  }
  T_INLINETEST_vSendString("Coprocessor Ready");
}

static void s_vTakeKeys() {
  U_KEYBOARD_bRegisterKeys(M_INLINETEST, 0xFFFE, KEY_CHANGE, FALSE, FALSE, CURSOR_4, REGISTER_DIAGNOSTIC);
  U_KEYBOARD_bRegisterKeys(M_INLINETEST, KEY_BIT_POWER, KEY_CHANGE, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_DIAGNOSTIC);
}

// Every task but the key task is told to reset its position state (the language changed).
static void s_vResetPositions() {
  MULTI_FETCH_CONTROL_STRUCTURE walk{};
  walk.cMatch = 'T';
  while (H_DATABASE_bFetchNextBeginningWith(&walk)) {
    const MBOX mbox = static_cast<MBOX>(walk.data.u32Val);
    if (mbox == M_KEYB) continue;
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_RESET_POS;
    if (L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(pMsg);
  }
}

static void T_INLINETEST_vInitDisplay() {
  if (U_WSTRING_bIsUnicodeLanguage()) {
    H_DATABASE_bUpdateValueU32(FCID_SLNG, 0, P_TESTMODE);  // the test screen speaks English
    s_vResetPositions();
  }
  if (!U_VIEW_bRegisterLayer(T_INLINETEST_vDrawTestLayer, IN_LINE_TEST_LAYER, USED_BY_NONE, 0, 0, TRUE, nullptr,
                             nullptr, nullptr)) {
    ERROR_error(__FILE__, __LINE__, "Unable to register IN_LINE_TEST_LAYER");
    U_RESET_vReset(FALSE, FALSE);
  }
  DB_DATA_TYPE view{};
  view.u32Val = IN_LINE_TEST_LAYER;
  H_DATABASE_bUpdateValue(FCID_CVEW, view, P_TESTMODE);
  L_SEMA_Signal(SEMA_CLEAR_ALARMS);
}

// Sends CMD_ID_SHUTDOWN and waits for the acknowledgement; FALSE on a time-out. Each request
// is its own message. One not answered in time has its acknowledgement taken back, so that a
// late one can never be taken for the next request's (which would free that request's message
// while its task still holds it); its task then frees the message when it takes it.
static bool s_bShutdownTask(MBOX mbox) {
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_SHUTDOWN;
  L_SEMA_SetPending(SEMA_SONAR_SHUTDOWN);  // an answer given after its request was taken back
  if (L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, SEMA_SONAR_SHUTDOWN) != 0) {
    H_MEMORY_vFree(pMsg);
    return false;
  }
  if (L_SEMA_WaitTicks(SEMA_SONAR_SHUTDOWN, kShutdownAckTicks) != 0 && L_MBOX_bWithdrawAck(pMsg)) return false;
  H_MEMORY_vFree(pMsg);  // answered, in time or just as the wait ended
  return true;
}

static void T_INLINETEST_vShutDownConflictingTasks() {
  T_INLINETEST_vSendString("Shutting down Tasks");
  // The history task publishes its mailbox last of the sonar tasks; before that a shutdown
  // could reach a task that has not started to listen.
  BOOLEAN bValid = FALSE;
  const U64 u64Start = L_CLOCK_qwGetTimeInTicks();
  while (!H_DATABASE_bFetch(FCID_TSMG, nullptr, &bValid, nullptr)) {
    if (L_CLOCK_qwGetTimeInTicks() - u64Start >= kHistoryWaitTicks) {
      T_INLINETEST_vSendString("Sonar tasks not started");
      break;
    }
    L_CLOCK_Sleep(INLINETEST_POLL_MS);
  }
  for (const MBOX mbox : {M_PING, M_PROCESS, M_HISTORY}) {
    if (!s_bShutdownTask(mbox)) log_me("[%d]%s: mailbox %d did not acknowledge the shutdown", __LINE__, __func__, mbox);
  }
  // The chart task is asked to stop through its own mailbox rather than ended from outside:
  // ending a thread that may hold a lock would leave the lock held for ever.
  U32 u32Chart = 0;
  if (H_DATABASE_bFetchU32(FCID_TCRT, &u32Chart, &bValid, nullptr) && bValid &&
      !s_bShutdownTask(static_cast<MBOX>(u32Chart))) {
    T_INLINETEST_vSendString("Chart task did not stop");
  }
  T_INLINETEST_vSendString("All Conflicting tasks shut down");
}

void T_INLINETEST_vInitPCTest(void) {
  if (s_state.bInInlineTest) return;
  L_TIMER_GetElapsed(&s_ticksConnectStart);
  s_state.bInInlineTest = TRUE;
  T_INLINETEST_vSendAck();
  H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_INLINE_TEST, P_TESTMODE);
  s_vWaitForCoprocessor();
  s_vTakeKeys();
  T_INLINETEST_vInitDisplay();
  T_INLINETEST_vShutDownConflictingTasks();
  L_TASK_SetPriority(UARTTASK, 1);
  {
    INLINETEST_LOCK lock;
    s_state.eTestControl = PC_DRIVEN_TEST;
  }
  U_UART_bRegisterForChannel(kPort, 0, UART_FORCED_CAPTURE);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  T_INLINETEST_vGrabRecieveQueue();
  const TICKS elapsed = L_TIMER_GetElapsed(&s_ticksConnectStart);
  char acReady[64];
  std::snprintf(acReady, sizeof acReady, "Unit Ready for Test--%f seconds", elapsed * 0.001);
  T_INLINETEST_vSendString(acReady);
}

// ---- Task -------------------------------------------------------------------------------------------

void T_INLINETEST_vResetState(void) {
  {
    INLINETEST_LOCK lock;
    s_state = INLINETEST_STATE{};
  }
  s_wait_list[kRxSlot] = 0;
  s_ticksConnectStart = 0;
  s_personalBlock = PERSONALIZATION_DATA_BLOCK{};
}

static void T_INLINETEST_vInit() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_INLINETEST_vMain", static_cast<long>(syscall(SYS_gettid)));
  T_INLINETEST_vResetState();  // every start of the task begins as the first did
  std::snprintf(s_state.strStartingTest, sizeof s_state.strStartingTest, "%s", kWaitingText);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TTST, M_INLINETEST, P_TESTMODE, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Inline Test Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_state.eCurrentTest = WAITING_FOR_TEST;
  s_state.bInInlineTest = FALSE;
  {
    INLINETEST_LOCK lock;
    s_state.strLastKeyAction[0] = '\0';
    s_state.strPrevKeyAction[0] = '\0';
  }
  T_INLINETEST_vRxReset(&s_rx);
  if (!U_UART_bRegisterForChannel(kPort, '?', SEMA_TEST_CONNECT)) {
    log_me("[%d]%s: UART task not reachable, no test station can connect", __LINE__, "T_INLINETEST_vMain");
  }
  s_state.pUpdateTimer = L_TIMER_Allocate();
  if (s_state.pUpdateTimer == nullptr) {
    ERROR_error(__FILE__, __LINE__, "NO TIMERS");
    U_RESET_vReset(FALSE, FALSE);
  }
  static const DB_ATTRIBUTES kPassed = {D_UNKNOWN, nullptr, DB_NEVER_STALE};
  DB_DATA_TYPE passed{};
  H_DATABASE_vReadOrSetDefault(FCID_STTP, &passed, P_TESTMODE, &kPassed);
  s_state.u32PassedTests = passed.u32Val;
  s_state.s32DisplaySplash = 0;
  s_state.s32DisplayColor = -1;
  s_state.s32timeBetweenPingsMs = 500;
  s_state.s32TxPower = 3;
  s_state.s32TxCycles = 40;
}

static void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_INLINETEST)) {
    if (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd == CMD_ID_KEY_CHANGE) {
      T_INLINETEST_vHandleKeys(static_cast<const MSG_KEY_CHANGE*>(pvMsg));
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

void T_INLINETEST_vMain(void) {
  T_INLINETEST_vInit();
  for (;;) {
    switch (L_SEMA_WaitMultiple(s_wait_list)) {
      case SEMA_MBOX_INLINETEST: s_vDrainMailbox(); break;
      case SEMA_TEST_CONNECT: T_INLINETEST_vInitPCTest(); break;
      case SEMA_TIMER_SONAR_TEST: T_INLINETEST_HandleTestSonarBeam(); break;
      case SEMA_QUEUE_RX2:
        if (!T_INLINETEST_bHandleRX()) {
          H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_POINT_OF_SALE, P_TESTMODE);
          T_INLINETEST_vReleaseRecieveQueue();
        }
        break;
      default: break;  // SEMA_USER_TEST, SEMA_QUEUE_QVRBCAST_RX: consumed
    }
  }
}
