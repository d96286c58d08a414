// Fuzz target: the factory test's command stream. The input is what a station sends on the
// port; it goes through the command framer, and each completed command's data through the
// handlers that answer from the data store and the status text ('w', 'r', 'd', 'g', 'i',
// 'f', and 'c', 'e', 'l' outside factory mode) or through the test arguments' parsers ('t').
// Commands that wait on the port, start programs or end the process are framed only.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "factory/t_inlinetest.h"
#include "factory/t_inlinetest_hw.h"
#include "fuzz_env.h"
#include "system/fourcharid.h"
#include "system/lm_options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  opt_factory_mode = FALSE;
  H_DATABASE_bUpdateEverythingU32(FCID_SBAK, 8, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_STTP, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  return 0;
}

static void s_vRun(const INLINETEST_RX& rx) {
  // A handler gets the command's whole buffer to write its reply into.
  U8 au8Buffer[INLINETEST_BUFFER_SIZE];
  std::memcpy(au8Buffer, rx.au8Buffer, sizeof au8Buffer);
  if (std::strlen(reinterpret_cast<const char*>(au8Buffer)) > INLINETEST_MAX_DATA) std::abort();
  switch ("wrcvgeSxdtmlpif"[rx.command]) {
    case 'w': T_INLINETEST_bWriteDatabaseItem(au8Buffer); break;
    case 'r': T_INLINETEST_bReadDatabaseItem(au8Buffer); break;
    case 'd': T_INLINETEST_bDisplayMsg(au8Buffer); break;
    case 'g': T_INLINETEST_bResetGps(au8Buffer); break;
    case 'i': T_INLINETEST_bCustomScreen(au8Buffer); break;
    case 'f': T_INLINETEST_bReadEfuse(au8Buffer); break;
    case 'c': T_INLINETEST_bClearUserInfo(au8Buffer); break;
    case 'e': T_INLINETEST_bHandleScratchNVR(au8Buffer); break;
    case 'l': T_INLINETEST_bLinuxCommand(au8Buffer); break;
    case 't': {
      char acInts[INLINETEST_BUFFER_SIZE], acStrs[INLINETEST_BUFFER_SIZE];
      std::memcpy(acInts, au8Buffer, sizeof acInts);
      std::memcpy(acStrs, au8Buffer, sizeof acStrs);
      scan_ints(acInts);
      char* const* pFields = scan_strs(acStrs);
      for (int i = 0; i < 16 && pFields[i] != nullptr; ++i) {
        if (pFields[i] < acStrs || pFields[i] >= acStrs + sizeof acStrs) std::abort();
      }
      break;
    }
    default: break;
  }
  if (std::memchr(au8Buffer, 0, sizeof au8Buffer) == nullptr) std::abort();  // replies stay terminated
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  INLINETEST_RX rx;
  T_INLINETEST_vRxReset(&rx);
  for (size_t i = 0; i < size; ++i) {
    if (!T_INLINETEST_bRxCharacter(&rx, pData[i])) continue;
    if (rx.command >= INLINETEST_COMMAND_COUNT) std::abort();
    s_vRun(rx);
    T_INLINETEST_vRxReset(&rx);
  }
  return 0;
}
