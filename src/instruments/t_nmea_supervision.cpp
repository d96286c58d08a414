// NMEA task, supervision: the 500 ms tick. It gives the external line back to the UART task
// when nothing was heard on it in the first 20 s (so that a PC or a test station can take it),
// walks every port record through its states (rate scan, identification, set-up, silence and
// restarts), and paces the NMEA output after the 20 s acquisition period. NMEA task thread
// only; the set-up steps it calls block the task for as long as their sentences take.
#include <cstdlib>
#include <cstring>

#include "instruments/t_nmea_internal.h"
#include "instruments/u_uart.h"
#include "system/system_state.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr S8 kReleaseTick = 40;  // 20 s of 500 ms ticks after the timer first started
// The tests use "greater than", so a step repeats on the 11th tick after its counter was zeroed,
// about 5.5 s.
constexpr int kStepTimeout = 10;  // ticks before a set-up step is repeated
// T_NMEA_vHandleScanBaudRate tries these in turn with a fixed modulo of 3, so a change in their
// number must change that too.
constexpr int kBaudRates[] = {38400, 9600, 4800};
constexpr GPS_SOURCE_ID kSlotSources[] = {ID_NETWORK_GPS, ID_GATEWAY_ATTACHED_GPS, ID_EXTERNAL_GPS, ID_INTERNAL_GPS,
                                          ID_REMOTE_EXTERNAL_GPS, ID_REMOTE_INTERNAL_GPS, ID_EXTERNAL_AIS,
                                          ID_EXTERNAL_AIS2};

bool s_bQuietState(U32 u32State) {
  return u32State == STATE_POINT_OF_SALE || u32State == STATE_PC_CONNECT || u32State == STATE_INLINE_TEST;
}

// Runs once in the program's life, on the 40th tick.
void s_vReleaseCheck(void) {
  // The call that brings the counter to 40 still returns; the next one makes the check and parks
  // the counter at 41, where the second test turns later calls away.
  if (g_sNmea.timerCtr < kReleaseTick) {
    ++g_sNmea.timerCtr;
    return;
  }
  if (g_sNmea.timerCtr != kReleaseTick) return;
  g_sNmea.timerCtr = kReleaseTick + 1;
  const NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS);
  // The counter has already moved on, so a line kept here, or one without a port record, is not
  // looked at again.
  if (pPort == nullptr || pPort->bSentenceReceived || pPort->bBinaryMsgReceived) return;
  U_UART_bReleaseChannel(UART_EXTERNAL_PORT, TRUE);
  T_NMEA_vRemoveReceiveSemaphores();
  g_sNmea.bExternalReleased = TRUE;
}

// TRUE when the port is the external line the task has given back.
bool s_bReleasedLine(U8 u8Port) { return u8Port == UART_EXTERNAL_PORT && g_sNmea.bExternalReleased; }

void s_vSetState(NMEA_PORT_INFO& port, NMEA_STATE eState) {
  // The timeout restarts only on a real change of state. Code that repeats a step within the same
  // state has to zero it itself.
  if (port.eState != eState) port.nStateTimeout = 0;
  port.eState = eState;
}

void s_vLock(const NMEA_PORT_INFO& port) {
  if (port.pSerialInfo != nullptr) T_NMEA_vLockBaud(port.pSerialInfo->u8Port);
}

// Used after a rate change, so that bytes queued at the old rate are neither parsed nor sent at
// the new one.
void s_vPurge(const NMEA_SERIAL_INFO& serial) {
  T_NMEA_vPurgeQueue(serial.u8Port, serial.RxDataQueue);
  T_NMEA_vPurgeQueue(serial.u8Port, serial.TxDataQueue);
}

// Silence: re-initialise, and start the port afresh after the third time in a row.
void s_vWarmStartRule(NMEA_PORT_INFO& port) {
  if (port.ePortType == NMEA_PORT_TYPE_SERIAL) {
    if (T_NMEA_bColdStart(&port)) {
      // The record has just been set up afresh, so the hot reset below must not follow.
      T_NMEA_pInitPortInfo(port.eSourceID);
      return;
    }
  }
  T_NMEA_vInitializeGPS(NMEA_RESET_HOT, &port);
}

// Network ports only wait for a sentence. A silent serial port starts scanning if it is one of the
// external sources; others stay here until something is heard.
void s_vOffline(NMEA_PORT_INFO& port) {
  if (port.ePortType != NMEA_PORT_TYPE_SERIAL) {
    if (port.bSentenceReceived) s_vSetState(port, NMEA_STATE_ONLINE);
    return;
  }
  if (port.bSentenceReceived) {
    port.nWarmStarts = 0;
    if (port.bChannelIsAIS || port.eGPSType == GPS_TYPE_COMPASS) {
      s_vSetState(port, NMEA_STATE_ONLINE);
    } else {
      T_NMEA_vIdentifyGPS(&port);
      s_vSetState(port, NMEA_STATE_IDENT);
    }
    return;
  }
  if (port.eSourceID == ID_EXTERNAL_GPS) {
    port.nWarmStarts = 0;
    if (port.bBinaryMsgReceived) {
      port.eGPSType = GPS_TYPE_NAVMAN;
      s_vLock(port);
      // bBinaryMsgReceived is still set, so the next tick goes straight on to enabling SBAS
      // without asking for binary mode first.
      s_vSetState(port, NMEA_STATE_NAVMAN_SBAS_1);
    } else {
      T_NMEA_vHandleScanBaudRate(port.eSourceID, port.pSerialInfo, 3, 13);
      s_vSetState(port, NMEA_STATE_SCAN);
      T_NMEA_bPollForAisReceiver(&port);
    }
  } else if (port.eSourceID == ID_EXTERNAL_AIS || port.eSourceID == ID_EXTERNAL_AIS2) {
    port.nWarmStarts = 0;
    T_NMEA_vHandleScanBaudRate(port.eSourceID, port.pSerialInfo, 3, 13);
    s_vSetState(port, NMEA_STATE_SCAN);
    if (g_sNmea.s8AcquisitionPeriod >= 0) T_NMEA_bPollForAisReceiver(&port);
  }
}

void s_vScan(NMEA_PORT_INFO& port) {
  if (port.bSentenceReceived) {
    port.nWarmStarts = 0;
    if (port.bChannelIsAIS) {
      s_vSetState(port, NMEA_STATE_ONLINE);
    } else if (port.eGPSType == GPS_TYPE_COMPASS) {
      L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
      s_vSetState(port, NMEA_STATE_ONLINE);
    } else {
      T_NMEA_vIdentifyGPS(&port);
      s_vSetState(port, NMEA_STATE_IDENT);
    }
    // Sentences arrive at the present rate, so the lock keeps later scan calls from moving it.
    s_vLock(port);
    return;
  }
  const bool bExternal = port.eSourceID == ID_EXTERNAL_GPS || port.eSourceID == ID_EXTERNAL_AIS ||
                         port.eSourceID == ID_EXTERNAL_AIS2;
  if (bExternal) {
    NMEA_SERIAL_INFO* pSerial = port.pSerialInfo;
    // Once the acquisition period is over and output is on, the external line stops hunting and
    // settles at 4800.
    if (g_sNmea.s8AcquisitionPeriod <= 0 && g_sNmea.bNmeaOutOn && pSerial != nullptr &&
        pSerial->u8Port == UART_EXTERNAL_PORT) {
      if (pSerial->nBaudRate != 4800 && !s_bReleasedLine(pSerial->u8Port)) {
        pSerial->nBaudRate = 4800;
        T_NMEA_vChangeUartRate(pSerial->u8Port, 4800);
        port.nWarmStarts = 0;
        s_vPurge(*pSerial);
      }
      s_vLock(port);
      // While nothing is heard the port alternates between OFFLINE and SCAN, and the lock makes
      // the scan calls in both return without touching the rate.
      s_vSetState(port, NMEA_STATE_OFFLINE);
      return;
    }
    port.nWarmStarts = 0;
    T_NMEA_vHandleScanBaudRate(port.eSourceID, pSerial, 3, 13);
    if (g_sNmea.s8AcquisitionPeriod >= 0) T_NMEA_bPollForAisReceiver(&port);
    return;
  }
  // With a hold of 1 the rate steps on each tick, so six ticks try the three rates twice; the
  // seventh sets the port up anew.
  if (port.nStateTimeout > 6) {
    T_NMEA_pInitPortInfo(port.eSourceID);
  } else {
    T_NMEA_vHandleScanBaudRate(port.eSourceID, port.pSerialInfo, 1, 1);
  }
}

}  // namespace

BOOLEAN T_NMEA_bColdStart(NMEA_PORT_INFO* pNMEAPortInfo) {
  // Counts 1 and 2 answer FALSE and 3 answers TRUE. The count is not cleared here: callers zero it
  // when the port is heard, or re-initialise the record.
  ++pNMEAPortInfo->nWarmStarts;
  return pNMEAPortInfo->nWarmStarts > 2 ? TRUE : FALSE;
}

BOOLEAN T_NMEA_bPollForAisReceiver(NMEA_PORT_INFO* pNMEAPortInfo) {
  const U32 u32State = H_DATABASE_u32FetchOr(FCID_CCST, STATE_NORMAL_RUN);
  if (s_bQuietState(u32State) || pNMEAPortInfo == nullptr || pNMEAPortInfo->bSentenceReceived) return FALSE;
  // The digits after "*" are the XOR of the characters between "$" and "*", here hexadecimal 28,
  // and must change with the text. TRUE means only that the query was handed over.
  T_NMEA_vTransmitConfigString(pNMEAPortInfo, "$PSMT,0,0,0,2,appver,0*28\r\n");
  return TRUE;
}

void T_NMEA_vHandleScanBaudRate(GPS_SOURCE_ID eSourceID, NMEA_SERIAL_INFO* pSerial, int nMinShift, int nMaxShift) {
  if (pSerial == nullptr) return;
  if (s_bQuietState(g_sNmea.u32SystemState) && eSourceID != ID_INTERNAL_GPS) return;
  // A locked rate is final, and a released line is no longer this task's to reconfigure.
  if (T_NMEA_bIsBaudLocked(pSerial->u8Port) || s_bReleasedLine(pSerial->u8Port)) return;
  if (pSerial->u8BaudShiftCounter > 0) {
    --pSerial->u8BaudShiftCounter;
    return;
  }
  const int nRate = kBaudRates[pSerial->u8BaudRateIndex % 3];
  // Kept equal to nBaudRate during a scan, because the ONLINE state takes a difference between the
  // two as a request to change the rate.
  pSerial->nNewBaudRate = nRate;
  pSerial->u8BaudRateIndex = static_cast<U8>((pSerial->u8BaudRateIndex + 1) % 3);
  int nHold = nMinShift;
  // Limits 3 and 13 give a hold of 3 to 12 calls, 1.5 to 6 s at one call per tick. Equal limits
  // skip this line, which would otherwise divide by zero.
  if (nMaxShift > nMinShift) nHold += std::rand() % (nMaxShift - nMinShift);
  if (nRate != pSerial->nBaudRate) {
    pSerial->nBaudRate = nRate;
    T_NMEA_vChangeUartRate(pSerial->u8Port, static_cast<U32>(nRate));
    s_vPurge(*pSerial);
  }
  // This call counts as the first of the hold: a hold of 5 stores 4, the next four calls count
  // down, and the one after them takes the next rate.
  pSerial->u8BaudShiftCounter = static_cast<U8>(nHold > 0 ? nHold - 1 : 0);
}

void T_NMEA_vHandlePortStateMachine(NMEA_PORT_INFO* pNMEAPortInfo) {
  NMEA_PORT_INFO& port = *pNMEAPortInfo;
  switch (port.eState) {
    case NMEA_STATE_OFFLINE: s_vOffline(port); break;
    case NMEA_STATE_SCAN: s_vScan(port); break;
    case NMEA_STATE_IDENT:
      if (port.bChannelIsAIS) {
        // An AIS receiver (with or without a GPS inside) is not probed: on line as it is.
        port.nWarmStarts = 0;
        s_vSetState(port, NMEA_STATE_ONLINE);
      } else if (port.eGPSType > GPS_TYPE_LEGACY) {
        port.nWarmStarts = 0;
        T_NMEA_vInitializeGPS(NMEA_RESET_HOT, &port);
        s_vSetState(port, NMEA_STATE_ONLINE);
      } else if (port.nStateTimeout > kStepTimeout) {
        T_NMEA_vIdentifyGPS(&port);
        port.nStateTimeout = 0;
      }
      break;
    case NMEA_STATE_BAUDRATE:
      if (port.bSentenceReceived) {
        if (!H_DATABASE_bFetchBooleanOr(FCID_SITP, FALSE)) g_sNmea.bIgnoreInput = FALSE;
        // A sentence proves that the new rate works; only now does it become the current one, so
        // ONLINE sees no change pending.
        if (port.pSerialInfo != nullptr) port.pSerialInfo->nBaudRate = port.pSerialInfo->nNewBaudRate;
        s_vSetState(port, NMEA_STATE_ONLINE);
      } else if (port.nStateTimeout > kStepTimeout) {
        if (port.pSerialInfo != nullptr) T_NMEA_vChangeBaudRate(&port, port.pSerialInfo->nNewBaudRate, port.eGPSType);
        // Cleared after the command, so that only a sentence received from here on confirms the
        // new rate.
        port.bSentenceReceived = FALSE;
        port.nStateTimeout = 0;
      }
      break;
    case NMEA_STATE_NAVMAN_SBAS_1:
      if (port.bBinaryMsgReceived) {
        port.nWarmStarts = 0;
        T_NMEA_vNavmanEnableSBAS(&port);
        s_vSetState(port, NMEA_STATE_NAVMAN_SBAS_2);
      } else if (port.nStateTimeout > kStepTimeout) {
        T_NMEA_vNavmanSwitchToBinary(port.pSerialInfo);
        port.bBinaryMsgReceived = FALSE;
        port.nStateTimeout = 0;
      } else if (port.eGPSType == GPS_TYPE_COMPASS && port.nDataTimeout > kStepTimeout) {
        s_vWarmStartRule(port);
      }
      break;
    case NMEA_STATE_NAVMAN_SBAS_2:
      if (port.pSerialInfo != nullptr) T_NMEA_vNavmanSwitchToNMEA(port.pSerialInfo->u8Port);
      // This state lasts one tick. Dropping the flag makes the next state wait for a fresh
      // sentence as proof that the receiver speaks NMEA again.
      port.bSentenceReceived = FALSE;
      s_vSetState(port, NMEA_STATE_NAVMAN_SBAS_3);
      break;
    case NMEA_STATE_NAVMAN_SBAS_3:
      if (port.bSentenceReceived) {
        port.nWarmStarts = 0;
        T_NMEA_vSetupNavmanSentences(port.eSentenceRate, port.pSerialInfo);
        s_vSetState(port, NMEA_STATE_ONLINE);
        // Keeps ONLINE from starting the SBAS sequence again.
        port.bConfiguredNavmanSBAS = TRUE;
        if (g_sNmea.bNmeaOutOn) {
          H_DATABASE_bUpdateEverythingBoolean(FCID_SNOE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        }
      } else if (port.nStateTimeout > kStepTimeout) {
        // SBAS_1 zeroed the count, so two timeouts repeat the switch and the third, after about
        // 16.5 s, starts a serial port afresh.
        if (port.ePortType == NMEA_PORT_TYPE_SERIAL && T_NMEA_bColdStart(&port)) {
          T_NMEA_pInitPortInfo(port.eSourceID);
        } else {
          if (port.pSerialInfo != nullptr) T_NMEA_vNavmanSwitchToNMEA(port.pSerialInfo->u8Port);
          port.bSentenceReceived = FALSE;
          port.nStateTimeout = 0;
        }
      }
      break;
    case NMEA_STATE_ONLINE:
      if (port.ePortType != NMEA_PORT_TYPE_SERIAL || port.pSerialInfo == nullptr) break;
      // Other code asks for a new rate by setting nNewBaudRate alone; the BAUDRATE state then
      // waits for a sentence at that rate.
      if (port.pSerialInfo->nNewBaudRate != port.pSerialInfo->nBaudRate) {
        T_NMEA_vChangeBaudRate(&port, port.pSerialInfo->nNewBaudRate, port.eGPSType);
        port.bSentenceReceived = FALSE;
        s_vSetState(port, NMEA_STATE_BAUDRATE);
      } else if (port.eGPSType == GPS_TYPE_NAVMAN && !port.bConfiguredNavmanSBAS) {
        T_NMEA_vNavmanSwitchToBinary(port.pSerialInfo);
        port.bBinaryMsgReceived = FALSE;
        s_vSetState(port, NMEA_STATE_NAVMAN_SBAS_1);
      } else if (port.nDataTimeout > kStepTimeout) {
        s_vWarmStartRule(port);
      }
      break;
    default: break;
  }
}

void T_NMEA_vHandleTimer(void) {
  s_vReleaseCheck();
  for (GPS_SOURCE_ID eSource : kSlotSources) {
    NMEA_PORT_INFO* pPort = T_NMEA_pGetPortInfo(eSource);
    if (pPort == nullptr) continue;
    // Both counters rise before the state machine runs, so a state entered on this tick sees 1 on
    // the next.
    ++pPort->nStateTimeout;
    ++pPort->nDataTimeout;
    T_NMEA_vHandlePortStateMachine(pPort);
  }
  // The ports have been served by now; a quiet state only holds back the output and freezes the
  // acquisition countdown.
  if (s_bQuietState(g_sNmea.u32SystemState)) return;
  if (g_sNmea.s8AcquisitionPeriod < 0) {
    if (--g_sNmea.nTimeDivider <= 0) {
      T_NMEA_vHandleTransmit();
      // Two ticks per round, so output is handled once a second.
      g_sNmea.nTimeDivider = 2;
    }
    return;
  }
  // From 1 the period drops to 0 and the closing work below runs once; the next tick makes it -1,
  // and the tick after that takes the output branch above.
  --g_sNmea.s8AcquisitionPeriod;
  if (g_sNmea.s8AcquisitionPeriod == 0) {
    if (g_sNmea.bNmeaOutOn) {
      H_DATABASE_bUpdateEverythingBoolean(FCID_SNOE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    // Ends rate scanning on all ports, heard or not.
    for (U8 u8Port = 0; u8Port < UART_PORT_COUNT; ++u8Port) T_NMEA_vLockBaud(u8Port);
  }
}
