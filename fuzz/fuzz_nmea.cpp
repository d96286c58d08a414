// Fuzz target: NMEA reception. The first input byte picks the run state and whether AIS
// decoding is on; the rest goes through the external GPS port's receive queue, framed and
// dispatched to the sentence handlers as the NMEA task does. The framing must stay inside its
// buffer and every published position inside the projection.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "fuzz_env.h"
#include "instruments/t_nmea_internal.h"
#include "system/system_state.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"

namespace {

NMEA_PORT_INFO* s_pPort = nullptr;

void s_vNoClock(U32) {}

// No UART task runs here: a thread empties the transmit queues as it would, so that the
// receiver set-up the sentences provoke never waits for room on the line.
void s_vDrainTransmitQueues() {
  for (;;) {
    for (QUEUE q : {Q_TRANSMIT_UART0, Q_TRANSMIT_UART1, Q_TRANSMIT_UART2}) {
      U32 u32Element = 0;  // wider than any element of these queues
      while (L_QUEUE_Get(q, &u32Element) == 0) {
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  H_DATABASE_bUpdateEverythingU32(FCID_SDTM, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NMEA_vSetClockSetter(s_vNoClock);
  std::thread(s_vDrainTransmitQueues).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size == 0) return 0;
  static constexpr U32 s_aStates[] = {STATE_NORMAL_RUN, STATE_SIMULATION, STATE_POINT_OF_SALE, STATE_NORMAL_RUN};
  g_sNmea.u32SystemState = s_aStates[pData[0] & 3];
  H_DATABASE_bUpdateValueBoolean(FCID_SAIS, (pData[0] & 4) ? TRUE : FALSE, P_NORMAL);
  g_sNmea.bAisMenuSetup = FALSE;
  T_NMEA_vResetGpsState();
  s_pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  const QUEUE queue = s_pPort->pSerialInfo->RxDataQueue;
  // Fill the queue as far as it takes, then drain it, as the two tasks take turns; bit 3 of
  // the first byte marks every 64th element with a receive error.
  size_t i = 1;
  while (i < size) {
    while (i < size) {
      U16 element = pData[i];
      if ((pData[0] & 8) && i % 64 == 0) element |= 0x0100;
      if (L_QUEUE_Put(queue, &element) != 0) break;
      ++i;
    }
    while (L_QUEUE_Inquire(queue) > 0) T_NMEA_vHandleReceive(FALSE, s_pPort);
    const RX_PARSE_INFO& rx = *s_pPort->pRxParseInfo;
    if (rx.nCharCount < 0 || rx.nCharCount > NMEA_SENTENCE_BUFFER) std::abort();
  }
  S32 s32Lat = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, &bValid, nullptr) && (s32Lat > NV_MM_MAX_Y || s32Lat < -NV_MM_MAX_Y)) {
    std::abort();
  }
  return 0;
}
