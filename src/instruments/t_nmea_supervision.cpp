// NMEA task, supervision: the 500 ms tick. Built so far: the release check, which gives the
// external line back to the UART task when nothing was heard on it in the first 20 s, so that
// a PC or a test station can take it. The port state machine (rate scan, identification,
// restarts of silent ports) and the pacing of the NMEA output do nothing yet. NMEA task
// thread only.
#include "instruments/t_nmea_internal.h"
#include "instruments/u_uart.h"

namespace {

constexpr S8 kReleaseTick = 40;  // 20 s of 500 ms ticks after the timer first started

// Runs once in the program's life, on the 40th tick.
void s_vReleaseCheck(void) {
  if (g_sNmea.timerCtr < kReleaseTick) {
    ++g_sNmea.timerCtr;
    return;
  }
  if (g_sNmea.timerCtr != kReleaseTick) return;
  g_sNmea.timerCtr = kReleaseTick + 1;
  const NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS);
  if (pPort == nullptr || pPort->bSentenceReceived || pPort->bBinaryMsgReceived) return;
  U_UART_bReleaseChannel(UART_EXTERNAL_PORT, TRUE);
  T_NMEA_vRemoveReceiveSemaphores();
}

}  // namespace

void T_NMEA_vHandleTimer(void) { s_vReleaseCheck(); }
