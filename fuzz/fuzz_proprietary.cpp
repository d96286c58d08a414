// Fuzz target: the heading sensor's and the remote receiver's sentences and the heading
// sentences, one a line, dispatched as the NMEA task's framing hands them over (at most 149
// characters). The first byte picks the super-user mode, the heading offset and whether the
// sensor counts as identified already. The smoothed heading must stay a finite angle, and the
// acknowledgements, remote messages and menu requests are drained as their readers would.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_env.h"
#include "instruments/t_nmea_internal.h"
#include "system/system_state.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"

namespace {

NMEA_PORT_INFO* s_pPort = nullptr;

void s_vDrain() {
  U8 c = 0;
  while (L_QUEUE_Get(Q_TRANSMIT_UART2, &c) == 0) {
  }
  for (MBOX m : {M_BT_REMOTE, M_MENU, M_NMEA}) {
    while (void* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  L_QUEUE_Define(Q_TRANSMIT_UART2, 1, 65536, nullptr, 0);
  g_sNmea.u32SystemState = STATE_NORMAL_RUN;
  s_pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size == 0) return 0;
  H_DATABASE_bUpdateEverythingU32(FCID_SMSU, pData[0] & 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_SCHO, static_cast<S32>((pData[0] >> 1) & 0x3f) - 30, P_NORMAL, D_SIGNED32,
                                  nullptr, DB_NEVER_STALE);
  g_sNmea.bcompassIdentified = (pData[0] & 0x80) ? TRUE : FALSE;
  T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  size_t i = 1;
  while (i < size) {
    const uint8_t* pEnd = static_cast<const uint8_t*>(std::memchr(pData + i, '\n', size - i));
    const size_t n = (pEnd != nullptr ? static_cast<size_t>(pEnd - pData) : size) - i;
    char acSentence[NMEA_SENTENCE_BUFFER] = {};
    std::memcpy(acSentence, pData + i, n < NMEA_SENTENCE_BUFFER - 1 ? n : NMEA_SENTENCE_BUFFER - 1);
    T_NMEA_vParseSentence(acSentence, s_pPort);
    i += n + 1;
    float f = 0.0f;
    if (H_DATABASE_bFetchFloat(FCID_IHDC, &f, nullptr, nullptr) && !(std::isfinite(f) && f >= 0.0f && f <= 360.0f)) {
      std::abort();
    }
    s_vDrain();
  }
  return 0;
}
