// NMEA task, receivers: what a port learns when a sentence is accepted, and the set-up of the
// GPS receivers: identification probes, sentence sets by view, (re)initialisation by reset
// kind, rate changes, and the SiRF switches between NMEA and binary for SBAS. Every routine
// runs on the NMEA task's thread and blocks it while it waits for its sentences to go out.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "instruments/t_nmea_internal.h"
#include "instruments/u_uart.h"
#include "nav/t_nmea_ais.h"
#include "system/message.h"
#include "system/system_state.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

// Goes with the two entries that T_NMEA_vGPSDetected rewrites for each accepted sentence, in
// contrast to the receiver type and status, which are stored with DB_NEVER_STALE.
constexpr U32 kValidity = 4;  // seconds

// Scan status of UARTs 0..2: a locked UART keeps its rate.
struct PORT_SCAN_STATUS {
  // Set by T_NMEA_vLockBaud once an external receiver has been heard, and cleared again by
  // T_NMEA_vClearScanStatus.
  BOOLEAN bLocked;
  BOOLEAN bTimedOutLock;
};
// Indexed by UART number; the functions that touch it check for a number below 3 first.
PORT_SCAN_STATUS s_aPortStatusArray[3] = {};

// Free-running clock of the last initialisation; shared by all ports.
U32 s_u32LastRequest = 0;
// Tells "no request yet" apart from a request stamped 0, so the first call gets through even when
// the timer still reads less than 1000.
bool s_bRequested = false;

// Rates of the sentence sets: DIAG, TEST, CHART (UNKNOWN as CHART).
struct SentenceRate {
  const char* pcName;  // u-blox sentence name
  int nSirfId;         // SiRF message number
  // One rate per set, in the column order given by s_nColumn.
  int anRate[3];
};
constexpr SentenceRate kUBloxRates[] = {
    {"RMC", 0, {1, 1, 1}}, {"GGA", 0, {1, 1, 1}}, {"GSV", 0, {2, 1, 0}},
    {"GSA", 0, {2, 2, 0}}, {"VTG", 0, {0, 0, 0}}, {"GLL", 0, {0, 0, 0}},
};
// For these receivers only the number and the rate enter the command; the name column is not sent.
constexpr SentenceRate kNavmanRates[] = {
    {"RMC", 4, {1, 1, 1}}, {"GGA", 0, {1, 1, 1}}, {"GSV", 3, {2, 1, 0}}, {"GSA", 2, {2, 2, 0}},
    {"VTG", 5, {0, 0, 0}}, {"GLL", 1, {0, 0, 0}}, {"", 7, {1, 1, 0}},
};

// Any value other than DIAG and TEST falls into column 2, so an unknown set can never index
// outside anRate.
int s_nColumn(int nSet) { return nSet == NMEA_SENTENCE_RATE_DIAG ? 0 : nSet == NMEA_SENTENCE_RATE_TEST ? 1 : 2; }

// UBX frames (class, id, little-endian length, payload; checksum written when sent).
U8 s_au8CfgRst[12] = {0xB5, 0x62, 0x06, 0x04, 0x04, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x0E, 0x61};
// Sent as it stands, so the last two bytes must already fit: the twelve bytes from 0x06 to the end
// of the payload add up to 0x2B, and their running sums to 0xBD modulo 256. Changing the payload
// means working out both again.
U8 s_au8CfgSbas[16] = {0xB5, 0x62, 0x06, 0x16, 0x08, 0x00, 0x03, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2B, 0xBD};
// The last two bytes are placeholders that s_vSendUBlox fills in before sending.
U8 s_au8CfgInf[16] = {0xB5, 0x62, 0x06, 0x02, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
// The payload of 0x2C = 44 bytes is a 4-byte head and five blocks of 8, one per satellite system.
// Blocks start at offset 10, so the GLONASS block starts at 10 + 4 * 8 = 42; T_NMEA_vGlonassOnOff
// relies on this layout.
U8 s_au8CfgGnss[52] = {0xB5, 0x62, 0x06, 0x3E, 0x2C, 0x00, 0x00, 0x20, 0x20, 0x05,
                       0x00, 0x08, 0x10, 0x00, 0x01, 0x00, 0x01, 0x01,   // GPS on
                       0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x01, 0x01,   // SBAS on
                       0x03, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01,   // BeiDou off
                       0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01,   // QZSS off
                       0x06, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x01, 0x01,   // GLONASS
                       0x00, 0x00};

// SiRF binary frames (A0 A2, big-endian length, payload, checksum, B0 B3).
const U8 kSirfToNmea[32] = {0xA0, 0xA2, 0x00, 0x18, 0x81, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01,
                            0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01,
                            0x00, 0x01, 0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0xB0, 0xB3};
// Kept constant with an empty checksum; the sender completes a local copy.
const U8 kSirfDgps[15] = {0xA0, 0xA2, 0x00, 0x07, 0x85, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0xB3};

void s_vSleep(U32 u32Ms) { L_CLOCK_Sleep(u32Ms); }

void s_vSend(const NMEA_PORT_INFO* pPort, const char* pcTemplate) {
  char ac[96];
  // The size is cut by 5 to keep room for what T_NMEA_vAppendChecksum adds behind the closing "*";
  // a longer template would be truncated and lose that star.
  std::snprintf(ac, sizeof ac - 5, "%s", pcTemplate);
  T_NMEA_vAppendChecksum(ac);
  T_NMEA_vTransmitConfigString(pPort, ac);
}

// Takes an explicit size because binary frames contain zero bytes, which would end a string early.
void s_vSendBinary(U8 u8Port, const U8* pu8Frame, int nSize) {
  T_NMEA_vTransmit(u8Port, reinterpret_cast<const char*>(pu8Frame), nSize);
}

// Polls the port's transmit queue every 100 ms until it is empty (at most 5 s), then 100 ms.
void s_vDrain(const NMEA_SERIAL_INFO* pSerial) {
  // A queue handle of 0 skips the polling and leaves just the final wait.
  for (int i = 0; i < 50 && pSerial->TxDataQueue != 0 && L_QUEUE_Inquire(pSerial->TxDataQueue) > 0; ++i) s_vSleep(100);
  // An empty queue does not mean the last characters have left the UART, and a rate change may
  // follow at once. At 4800 baud with ten bits per character, 100 ms is enough for 48 characters.
  s_vSleep(100);
}

// Writes the checksum into the caller's frame, so the frame must be writable and nSize must be the
// payload length plus 8.
void s_vSendUBlox(U8 u8Port, U8* pu8Frame, int nSize) {
  T_NMEA_vAppendUBloxChecksum(pu8Frame);
  s_vSendBinary(u8Port, pu8Frame, nSize);
}

// The allocation does not wait; without memory the mode command is dropped. Once the message is
// sent, this function neither touches nor frees it.
void s_vPostCompassMode(int nMode) {
  auto* pMsg = static_cast<COMPASS_MSG*>(H_MEMORY_pvMallocNoWait(sizeof(COMPASS_MSG)));
  if (pMsg == nullptr) return;
  *pMsg = {};
  pMsg->Header.Cmd = CMD_ID_COMPASS_MODE_CMD;
  pMsg->s32CompassCmd = nMode;
  L_MBOX_Send(M_NMEA, pMsg, 3, 0);
}

// A rate command at each of the three UART speeds, then the UART at the new rate.
void s_vSendBaudRateCommand(NMEA_SERIAL_INFO* pSerial, const char* pcCommand, int nBaudRate) {
  static constexpr int kSpeeds[] = {4800, 9600, 38400};
  char ac[64];
  std::snprintf(ac, sizeof ac - 5, "%s", pcCommand);
  T_NMEA_vAppendChecksum(ac);
  // The receiver's present speed is unknown, so the command is repeated at each candidate and
  // understood at the one that matches. The drain must finish before the next rate change, or
  // waiting characters would go out at the wrong speed. The drains and the final pause block the
  // task for at least 400 ms, and for about 15 s if the queue never empties.
  for (int nSpeed : kSpeeds) {
    T_NMEA_vChangeUartRate(pSerial->u8Port, static_cast<U32>(nSpeed));
    T_NMEA_vTransmit(pSerial->u8Port, ac, static_cast<int>(std::strlen(ac)));
    s_vDrain(pSerial);
  }
  T_NMEA_vChangeUartRate(pSerial->u8Port, static_cast<U32>(nBaudRate));
  s_vSleep(100);
  // Characters that arrived while the speeds did not match are garbage, so both queues start empty
  // at the new rate.
  T_NMEA_vPurgeQueue(pSerial->u8Port, pSerial->TxDataQueue);
  T_NMEA_vPurgeQueue(pSerial->u8Port, pSerial->RxDataQueue);
}

}  // namespace

// Two running 8-bit sums over class, id, length and payload, leaving out the two sync bytes. With
// a length of 8 the loop covers offsets 2 to 13 and the sums land at 14 and 15. The buffer must
// hold the payload length plus 8 bytes, as the length is taken from the frame unchecked.
void T_NMEA_vAppendUBloxChecksum(U8* pu8Frame) {
  const U32 u32Length = static_cast<U32>(pu8Frame[4]) | (static_cast<U32>(pu8Frame[5]) << 8);
  U8 a = 0, b = 0;
  for (U32 i = 2; i < 6 + u32Length; ++i) {
    a = static_cast<U8>(a + pu8Frame[i]);
    b = static_cast<U8>(b + a);
  }
  pu8Frame[6 + u32Length] = a;
  pu8Frame[7 + u32Length] = b;
}

// Adds up the payload alone, keeps 15 bits and stores them high byte first. For kSirfDgps the
// length is 7 and the sum 0x85 + 0x01 = 0x86, so offsets 11 and 12 become 0x00 and 0x86, just
// before the end marks.
void T_NMEA_vAppendNavmanChecksum(U8* pu8Frame) {
  const U32 u32Length = (static_cast<U32>(pu8Frame[2]) << 8) | pu8Frame[3];
  U32 u32Sum = 0;
  for (U32 i = 0; i < u32Length; ++i) u32Sum += pu8Frame[4 + i];
  u32Sum &= 0x7FFF;
  pu8Frame[4 + u32Length] = static_cast<U8>(u32Sum >> 8);
  pu8Frame[5 + u32Length] = static_cast<U8>(u32Sum & 0xFF);
}

// Called by T_NMEA_vParseSentence after a sentence has been dispatched, so the port's type may
// already have been updated by the handler.
void T_NMEA_vGPSDetected(NMEA_PORT_INFO* pNMEAPortInfo) {
  if (pNMEAPortInfo == nullptr) return;
  NMEA_PORT_INFO& port = *pNMEAPortInfo;
  // The flag is only read here, so both calls repeat with every accepted sentence for as long as
  // it stays clear.
  if (!g_sNmea.bGPSDetected) {
    T_NMEA_vRegisterDiagnosticLayers(nullptr);
    L_SEMA_Signal(SEMA_GPS_DETECTED);
  }
  // Keep the fix indicator fresh while sentences arrive.
  const U32 u32Fix = H_DATABASE_u32FetchOr(FCID_IPFI, 0);
  // Writes back the value just read: the fix itself does not change, only its validity starts
  // again.
  H_DATABASE_bUpdateEverythingU32(FCID_IPFI, u32Fix, port.GPSWritePriority, D_UNKNOWN, nullptr, kValidity);
  H_DATABASE_bUpdateEverythingU32(FCID_CGPS, port.eSourceID, port.GPSWritePriority, D_UNKNOWN, nullptr, kValidity);
  port.nDataTimeout = 0;
  port.nWarmStarts = 0;
  if (port.eGPSType == GPS_TYPE_COMPASS) {
    // A returning compass is announced when it has a fix, and clearing the flag keeps the
    // announcement to one per disconnection.
    if (u32Fix != 0 && g_sNmea.balready_disconnected) {
      H_DATABASE_bUpdateEverythingU32(FCID_GPSC, GPS_TYPE_COMPASS, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
      g_sNmea.balready_disconnected = FALSE;
    }
  } else if (port.eGPSType == GPS_TYPE_DISCONNECTED) {
    // Something is talking, but its maker is not known yet. T_NMEA_vSetupSentences sends nothing
    // to a LEGACY receiver.
    port.eGPSType = GPS_TYPE_LEGACY;
  }
  // Comes after the type change above, so the status shows the new type; an id of 0 means the port
  // has no status entry.
  if (port.fcidGPSStatus != 0) {
    H_DATABASE_bUpdateEverythingU32(port.fcidGPSStatus, port.eGPSType, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // A sentence got through, so the present rate is right and is marked as locked.
  if (port.eSourceID == ID_EXTERNAL_GPS && port.pSerialInfo != nullptr) T_NMEA_vLockBaud(port.pSerialInfo->u8Port);
  // A new own position moves every target's closest approach.
  L_MUTEX_LockWait(RES_AIS_DATA);
  T_NMEA_vAisCalculateCollisionValue();
  L_MUTEX_Unlock(RES_AIS_DATA);
}

void T_NMEA_vSetupUBloxSentences(int nSet, const NMEA_SERIAL_INFO* pSerial) {
  if (pSerial == nullptr) return;
  const int c = s_nColumn(nSet);
  for (const SentenceRate& r : kUBloxRates) {
    char ac[64];
    // The DIAG set, for example, gives "$PUBX,40,GSV,0,2,0,0*" for GSV, and CHART turns the same
    // sentence off with a rate of 0.
    std::snprintf(ac, sizeof ac - 5, "$PUBX,40,%s,0,%d,0,0*", r.pcName, r.anRate[c]);
    T_NMEA_vAppendChecksum(ac);
    T_NMEA_vTransmit(pSerial->u8Port, ac, static_cast<int>(std::strlen(ac)));
    s_vSleep(10);
  }
}

void T_NMEA_vSetupNavmanSentences(int nSet, const NMEA_SERIAL_INFO* pSerial) {
  if (pSerial == nullptr) return;
  const int c = s_nColumn(nSet);
  for (const SentenceRate& r : kNavmanRates) {
    char ac[64];
    // GSV in the TEST set becomes "$PSRF103,03,00,01,01*": message 3 at rate 1.
    std::snprintf(ac, sizeof ac - 5, "$PSRF103,%02d,00,%02d,01*", r.nSirfId, r.anRate[c]);
    T_NMEA_vAppendChecksum(ac);
    T_NMEA_vTransmit(pSerial->u8Port, ac, static_cast<int>(std::strlen(ac)));
    s_vSleep(10);
  }
}

void T_NMEA_vSetupSentences(NMEA_PORT_INFO* pNMEAPortInfo, LAYER_ID eView) {
  if (pNMEAPortInfo == nullptr) return;
  NMEA_PORT_INFO& port = *pNMEAPortInfo;
  if (port.eGPSType == GPS_TYPE_DISCONNECTED || port.eGPSType == GPS_TYPE_LEGACY) return;
  // The value -3 stands for the view shown now; the initialisation routines pass it.
  if (static_cast<int>(eView) == -3) eView = U_VIEW_eCurrentView();
  NMEA_SENTENCE_RATE eSet = NMEA_SENTENCE_RATE_CHART;
  int nCompassMode = COMPASS_NORMAL_MODE;
  if (eView == DIAGNOSTIC_GPS_CARTOGRAPHY) {
    eSet = NMEA_SENTENCE_RATE_DIAG;
    nCompassMode = COMPASS_DIAG_MODE;
  } else if (eView == IN_LINE_TEST_LAYER) {
    eSet = NMEA_SENTENCE_RATE_TEST;
  }
  const bool bUart2 = port.pSerialInfo != nullptr && port.pSerialInfo->u8Port == UART_EXTERNAL_PORT;
  // On the external UART this setting overrides the choice made by view.
  if (bUart2 && H_DATABASE_bFetchBooleanOr(FCID_SNOE, FALSE)) eSet = NMEA_SENTENCE_RATE_DIAG;
  // An internal receiver whose course has to be calculated, with no VELNED received yet, gets its
  // set again even when it has not changed.
  const bool bAgain = port.eSourceID == ID_INTERNAL_GPS && port.bCalculateCOG && !port.bReceivedVELNED;
  if (eSet == port.eSentenceRate && !bAgain) return;
  // Remembered so that a later call with the same set sends nothing.
  port.eSentenceRate = eSet;
  if (port.eGPSType == GPS_TYPE_NAVMAN) {
    NMEA_SENTENCE_RATE eNavman = eSet;
    // In the in-line test the receiver gets the TEST rates, while the port still remembers the set
    // chosen by view.
    if (g_sNmea.u32SystemState == STATE_INLINE_TEST) eNavman = NMEA_SENTENCE_RATE_TEST;
    T_NMEA_vSetupNavmanSentences(eNavman, port.pSerialInfo);
  } else if (port.eGPSType == GPS_TYPE_COMPASS) {
    s_vPostCompassMode(nCompassMode);
  } else if (port.eGPSType == GPS_TYPE_UBLOX) {
    T_NMEA_vSetupUBloxSentences(eSet, port.pSerialInfo);
  }
}

// Does not wait for an answer: a reply arrives through the receive queue, where the PUBX prefix
// leads it to T_NMEA_vParseUBlox.
void T_NMEA_vIdentifyUBloxGPS(const NMEA_PORT_INFO* pNMEAPortInfo) {
  s_vSend(pNMEAPortInfo, "$PUBX,04*");
  s_vSleep(100);
}

void T_NMEA_vIdentifyNavmanGPS(const NMEA_PORT_INFO* pNMEAPortInfo) {
  s_vSend(pNMEAPortInfo, "$PSRF101,0,0,0,0,0,0,12,1*");
  s_vSleep(100);
}

void T_NMEA_vIdentifyGPS(NMEA_PORT_INFO* pNMEAPortInfo) {
  if (pNMEAPortInfo == nullptr || pNMEAPortInfo->ePortType != NMEA_PORT_TYPE_SERIAL) return;
  // The receiver's make is still open here, so commands for both makes are sent.
  T_NMEA_vSetupUBloxSentences(pNMEAPortInfo->eSentenceRate, pNMEAPortInfo->pSerialInfo);
  T_NMEA_vIdentifyUBloxGPS(pNMEAPortInfo);
  T_NMEA_vIdentifyNavmanGPS(pNMEAPortInfo);
}

void T_NMEA_vTransmitUBloxInitialization(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo) {
  if (pNMEAPortInfo == nullptr || pNMEAPortInfo->pSerialInfo == nullptr) return;
  const U8 u8Port = pNMEAPortInfo->pSerialInfo->u8Port;
  // The reset goes first so that the settings follow it; other reset kinds go straight to the
  // settings.
  if (eNMEAReset == NMEA_RESET_COLD) {
    s_vSendBinary(u8Port, s_au8CfgRst, sizeof s_au8CfgRst);
    s_vSleep(100);
  }
  T_NMEA_vSetupSentences(pNMEAPortInfo, static_cast<LAYER_ID>(-3));
  s_vSendBinary(u8Port, s_au8CfgSbas, sizeof s_au8CfgSbas);
  s_vSleep(100);
  s_vSendUBlox(u8Port, s_au8CfgInf, sizeof s_au8CfgInf);
  s_vSleep(10);
}

void T_NMEA_vTransmitNavmanInitialization(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo) {
  if (eNMEAReset == NMEA_RESET_COLD) {
    s_vSend(pNMEAPortInfo, "$PSRF101,0,0,0,0,0,0,12,4*");
    s_vSleep(100);
  } else if (eNMEAReset == NMEA_RESET_FACTORY) {
    s_vSend(pNMEAPortInfo, "$PSRF101,0,0,0,0,0,0,12,8*");
    s_vSleep(100);
  }
  T_NMEA_vSetupSentences(pNMEAPortInfo, static_cast<LAYER_ID>(-3));
}

void T_NMEA_vInitializeGPS(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo) {
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  // Unsigned subtraction keeps this right when the timer wraps: from 0xFFFFFF00 to 0x64 gives 356
  // ms, still too soon. A request for one port also holds back the other ports.
  if (s_bRequested && u32Now - s_u32LastRequest < 1000) return;
  s_bRequested = true;
  s_u32LastRequest = u32Now;
  if (pNMEAPortInfo == nullptr || pNMEAPortInfo->ePortType != NMEA_PORT_TYPE_SERIAL) return;
  switch (pNMEAPortInfo->eGPSType) {
    case GPS_TYPE_NAVMAN: T_NMEA_vTransmitNavmanInitialization(eNMEAReset, pNMEAPortInfo); break;
    case GPS_TYPE_COMPASS: T_NMEA_vTransmitCompassInitialization(); break;
    // Receivers of a type not yet known are treated as u-blox too.
    default: T_NMEA_vTransmitUBloxInitialization(eNMEAReset, pNMEAPortInfo); break;
  }
}

void T_NMEA_vChangeBaudRate(NMEA_PORT_INFO* pNMEAPortInfo, int nBaudRate, GPS_TYPE eGPSType) {
  if (pNMEAPortInfo == nullptr || pNMEAPortInfo->pSerialInfo == nullptr) return;
  // A line given back to the UART task keeps the 4,800 baud it was left at; one that another
  // task holds is not ours to change.
  if (pNMEAPortInfo->pSerialInfo->u8Port == UART_EXTERNAL_PORT && g_sNmea.bExternalReleased) return;
  if (!T_NMEA_bUartIsOurs(pNMEAPortInfo->pSerialInfo->u8Port)) return;
  if (g_sNmea.u32SystemState == STATE_BURN_IN || g_sNmea.u32SystemState == STATE_POINT_OF_SALE) nBaudRate = 4800;
  NMEA_SERIAL_INFO* pSerial = pNMEAPortInfo->pSerialInfo;
  char ac[48];
  // A known make gets only its own command; any other type gets both, one after the other, each at
  // all three speeds.
  if (eGPSType != GPS_TYPE_NAVMAN) {
    std::snprintf(ac, sizeof ac, "$PUBX,41,1,0007,0003,%d,0*", nBaudRate);
    s_vSendBaudRateCommand(pSerial, ac, nBaudRate);
  }
  if (eGPSType != GPS_TYPE_UBLOX) {
    std::snprintf(ac, sizeof ac, "$PSRF100,1,%d,8,1,0*", nBaudRate);
    s_vSendBaudRateCommand(pSerial, ac, nBaudRate);
  }
}

// Tells only the receiver to change protocol and speed; the UART's own rate is left as it is.
void T_NMEA_vNavmanSwitchToBinary(NMEA_SERIAL_INFO* pSerial) {
  if (pSerial == nullptr) return;
  char ac[48];
  std::snprintf(ac, sizeof ac - 5, "$PSRF100,0,38400,8,1,0*");
  T_NMEA_vAppendChecksum(ac);
  T_NMEA_vTransmit(pSerial->u8Port, ac, static_cast<int>(std::strlen(ac)));
  s_vDrain(pSerial);
}

void T_NMEA_vNavmanSwitchToNMEA(U8 u8Port) {
  U8 au8[sizeof kSirfToNmea];
  std::memcpy(au8, kSirfToNmea, sizeof au8);
  T_NMEA_vAppendNavmanChecksum(au8);
  s_vSendBinary(u8Port, au8, sizeof au8);
  // Only the port number is given, so the transmit queue is looked up through the external port;
  // if that does not match, a fixed pause replaces the drain.
  const NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS);
  if (pPort != nullptr && pPort->pSerialInfo != nullptr && pPort->pSerialInfo->u8Port == u8Port) {
    s_vDrain(pPort->pSerialInfo);
  } else {
    s_vSleep(100);
  }
}

// This is a binary frame, so the receiver must already have been switched by
// T_NMEA_vNavmanSwitchToBinary.
void T_NMEA_vNavmanEnableSBAS(NMEA_PORT_INFO* pNMEAPortInfo) {
  if (pNMEAPortInfo == nullptr || pNMEAPortInfo->pSerialInfo == nullptr) return;
  U8 au8[sizeof kSirfDgps];
  std::memcpy(au8, kSirfDgps, sizeof au8);
  T_NMEA_vAppendNavmanChecksum(au8);
  s_vSendBinary(pNMEAPortInfo->pSerialInfo->u8Port, au8, sizeof au8);
  s_vDrain(pNMEAPortInfo->pSerialInfo);
}

void T_NMEA_vGlonassOnOff(BOOLEAN bOn) {
  // Offsets 46 and 48 are bytes 4 and 6 of the GLONASS block at 42. The frame is static and keeps
  // the choice, and s_vSendUBlox renews the checksum for each send.
  s_au8CfgGnss[46] = bOn ? 0x01 : 0x00;
  s_au8CfgGnss[48] = bOn ? 0x01 : 0x00;
  for (GPS_SOURCE_ID eSource : {ID_INTERNAL_GPS, ID_EXTERNAL_GPS}) {
    const NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(eSource);
    if (pPort == nullptr || pPort->pSerialInfo == nullptr || pPort->eGPSType != GPS_TYPE_UBLOX) continue;
    s_vSendUBlox(pPort->pSerialInfo->u8Port, s_au8CfgGnss, sizeof s_au8CfgGnss);
    s_vSleep(10);
  }
}

void T_NMEA_vLockBaud(U8 u8Port) {
  if (u8Port < 3) s_aPortStatusArray[u8Port].bLocked = TRUE;
}

void T_NMEA_vClearScanStatus(U8 u8Port) {
  // Clears both flags, which also releases the rate lock.
  if (u8Port < 3) s_aPortStatusArray[u8Port] = {};
}

// A port number of 3 or more counts as not locked.
BOOLEAN T_NMEA_bIsBaudLocked(U8 u8Port) { return u8Port < 3 && s_aPortStatusArray[u8Port].bLocked ? TRUE : FALSE; }
