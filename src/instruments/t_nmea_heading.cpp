// NMEA task, heading, attitude and proprietary sentences: HDG, HDT, HDM and ROT; the maker's
// heading sensor (its calibration values, pitch and roll, its identification, set-up and
// calibration); the remote's receiver, whose sentences become messages for the remote task;
// the hand-off of VDM sentences to the AIS decoder. The sentence handlers and the
// heading-sensor commands run on the NMEA task; the calibration menu actions on the menu task.
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "instruments/t_nmea_internal.h"
#include "instruments/u_uart.h"
#include "lang_messages.h"
#include "nav/t_nmea_ais.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menu.h"

namespace {

constexpr U32 kValidity = 4;  // seconds of a heading or attitude value
constexpr int kHeadingSamples = 5;
constexpr TICKS kAnswerWait = 10;  // ticks a mode sentence waits for the sensor's answer
// Normal-mode sentences the calibration stop sends while the sensor stays silent; then the
// sensor is taken as gone and the Start item comes back all the same.
constexpr int kStopTries = 30;

// ---- Heading smoothing (all ports, whole life of the process).
float TrueHeading_5_Samples[kHeadingSamples] = {};
U32 Sample_Index_5 = 0;
float fPreIncomingTrueHeading = 0.0f;

// The deviation of the last HDG, for the HDG output sentence; no letter before the first.
float s_fMagDeviation = 0.0f;
char s_cMagDevDirection = '\0';

const MENU_LIMITS FrequencyLimits[] = {{U_NONE, 1.0f, 10.0f, 1.0f}};
const MENU_LIMITS s_aHeadingOffsetLimits[] = {{U_NONE, -30.0f, 30.0f, 1.0f}};


// ---- Field helpers: a field is the text up to the next comma; without one the handler stops.

// Cuts the field at *pp at its comma and advances *pp past it; nullptr when there is no comma.
char* s_pcField(char** pp) {
  if (*pp == nullptr) return nullptr;
  char* pField = *pp;
  char* pComma = std::strchr(pField, ',');
  if (pComma == nullptr) return nullptr;
  *pComma = '\0';
  *pp = pComma + 1;
  return pField;
}

// A decimal field; 0 for an empty field. Only signs, digits and a point count as a number
// (no "nan", "inf" or hexadecimal forms), and a value beyond float range reads as 0, so one
// bad sentence cannot poison the heading smoothing.
float s_fNumber(const char* pc) {
  if (std::strspn(pc, "+-0123456789.") != std::strlen(pc)) return 0.0f;
  const float f = static_cast<float>(std::strtod(pc, nullptr));
  return std::isfinite(f) ? f : 0.0f;
}
S32 s_s32Number(const char* pc) {
  const long n = std::strtol(pc, nullptr, 10);
  return n > INT32_MAX || n < INT32_MIN ? 0 : static_cast<S32>(n);
}

void s_vWriteFloat(FOURCHARID id, float f, const NMEA_PORT_INFO* pPort, DATA_TYPE type, U32 u32Validity) {
  H_DATABASE_bUpdateEverythingFloat(id, f, pPort->GPSWritePriority, type, nullptr, u32Validity);
}
void s_vWriteS32(FOURCHARID id, S32 s, const NMEA_PORT_INFO* pPort, DATA_TYPE type, U32 u32Validity) {
  H_DATABASE_bUpdateEverythingS32(id, s, pPort->GPSWritePriority, type, nullptr, u32Validity);
}

float s_fWrap360(float f) {
  if (f >= 360.0f) return f - 360.0f;
  if (f < 0.0f) return f + 360.0f;
  return f;
}

// Smooths a true heading over the last five readings, unwinding them so that a turn through
// north does not average 359 and 1 to 180.
float T_NMEA_vCalulateMovingAvgHeading(float t) {
  if (Sample_Index_5 < kHeadingSamples) {
    TrueHeading_5_Samples[Sample_Index_5] = t;
    return t;
  }
  const U32 s = Sample_Index_5 % kHeadingSamples;
  const U32 p = s == 0 ? kHeadingSamples - 1 : s - 1;
  float prev = TrueHeading_5_Samples[p];
  float x = t;
  if (prev - t > 180.0f) {
    x = t + 360.0f;
    if (fPreIncomingTrueHeading > 270.0f && t < 90.0f && prev > 360.0f) {
      for (float& slot : TrueHeading_5_Samples) slot -= 360.0f;
    }
  }
  prev = TrueHeading_5_Samples[p];
  if (prev - t < -180.0f) {
    x = t - 360.0f;
    if (fPreIncomingTrueHeading < 90.0f && t > 270.0f && prev < -270.0f) {
      for (float& slot : TrueHeading_5_Samples) slot += 360.0f;
    }
  }
  TrueHeading_5_Samples[s] = x;
  float sum = 0.0f;
  for (float slot : TrueHeading_5_Samples) sum += slot;
  return sum * 0.2f;
}

// ---- Heading-sensor sentences.

NMEA_PORT_INFO* s_pExternal(void) { return T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS); }

// Completes "$PKVX15n,<value>*" and sends it on the external port.
void s_vSendCompassSentence(int nNumber, int nValue) {
  char ac[40];
  std::snprintf(ac, sizeof ac - 5, "$PKVX%d,%d*", nNumber, nValue);
  T_NMEA_vAppendChecksum(ac);
  T_NMEA_vTransmitConfigString(s_pExternal(), ac);
}

// Waits for one element of the external port's receive queue; TRUE when one came.
bool s_bWaitForAnswer(void) {
  const NMEA_PORT_INFO* pPort = s_pExternal();
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return false;
  U16 element = 0;
  return L_QUEUE_GetWaitTicks(pPort->pSerialInfo->RxDataQueue, &element, kAnswerWait) == 0;
}

bool s_bInByteRange(S32 value, int nLow, int nHigh) {
  const U8 u8 = static_cast<U8>(value & 0xff);
  return u8 >= nLow && u8 <= nHigh;
}

S32 s_s32LowByteSigned(S32 value) { return static_cast<S8>(value & 0xff); }

BOOLEAN T_NMEA_bSetQuorCompassMode(S32 s32Mode) {
  if (!s_bInByteRange(s32Mode, COMPASS_TEST_MODE, COMPASS_ALL_MSG_MODE)) return FALSE;
  const S32 mode = s_s32LowByteSigned(s32Mode);
  s_vSendCompassSentence(150, mode);
  if (mode != COMPASS_TEST_MODE) s_bWaitForAnswer();
  return TRUE;
}

void T_NMEA_vSendQuorTestCmd(S32 s32Test) {
  if (s_bInByteRange(s32Test, TEST_SEND_VERSION, TEST_SEND_CAL_DATA)) {
    s_vSendCompassSentence(151, s_s32LowByteSigned(s32Test));
  }
}

void T_NMEA_vSetQuorBaudRate(S32 s32Baud) {
  if (s32Baud != COMPASS_BAUD_4800 && s32Baud != COMPASS_BAUD_9600 && s32Baud != COMPASS_BAUD_38400) return;
  s_vSendCompassSentence(152, s32Baud);
  NMEA_PORT_INFO* pPort = s_pExternal();
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  if (pPort->pSerialInfo->u8Port == UART_EXTERNAL_PORT && g_sNmea.bExternalReleased) return;
  pPort->pSerialInfo->nNewBaudRate = pPort->pSerialInfo->nBaudRate = s32Baud;
  T_NMEA_vChangeUartRate(pPort->pSerialInfo->u8Port, static_cast<U32>(s32Baud));
}

void T_NMEA_vSetQuorPnRRate(S32 s32Rate) {
  if (s_bInByteRange(s32Rate, 1, 10)) s_vSendCompassSentence(154, s_s32LowByteSigned(s32Rate));
}

void s_vPostCompass(CMD_ID eCmd, S32 s32Value) {
  auto* p = static_cast<COMPASS_MSG*>(H_MEMORY_pvCalloc(1, sizeof(COMPASS_MSG)));
  p->Header.Cmd = eCmd;
  p->s32CompassCmd = s32Value;
  L_MBOX_Send(M_NMEA, p, NORMAL_PRIORITY, 0);
}

// ---- Heading menus.

void T_NMEA_vSetupCompassMenus(void) {
  static const MENU_TEXT s_aOnOff[] = {Off, On};
  static const U32 s_aOnOffValues[] = {0, 1};
  U_MENU_bRegisterMainSliderMenu(Heading_Offset, Nav, MENU_HEADING_OFFSET, FCID_SCHO, s_aHeadingOffsetLimits, nullptr,
                                 nullptr, nullptr, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Heading_Line, Nav, MENU_HEADING_LINE, FCID_SNHL, 2, s_aOnOff, s_aOnOffValues,
                                   M_ADVANCED);
  H_DATABASE_bUpdateEverythingU32(FCID_BPTH, FCID_IPTH, P_NORMAL, D_FCID, Pitch, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_BROL, FCID_IROL, P_NORMAL, D_FCID, Roll, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_BHDI, FCID_IHDC, P_NORMAL, D_FCID, Heading, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
}

void T_NMEA_vSetupNavCompassMenus(void) {
  U_MENU_bUnregisterMainMenuItem(Heading_Offset, Nav);
  U_MENU_bUnregisterMainMenuItem(Heading_Line, Nav);
}

void T_NMEA_vCreateCompassCalibrationMenu(void) {
  H_DATABASE_bUpdateEverythingS32(FCID_CHDR, 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CHDR, M_NMEA, TRUE, FALSE, FALSE);
  U_MENU_bRegisterMainSliderMenu(HDG_Frequency, Setup, -1, FCID_CHDR, FrequencyLimits, nullptr, nullptr, nullptr,
                                 M_BASIC);
  U_MENU_bRegisterMainActionMenu(Compass_Calibration_Start, Accessories, MENU_COMPASS_CALIBRATION,
                                 T_NMEA_vCompassCalibrationStart, FALSE, M_ADVANCED);
}

// ---- The heading sensor's own sentences.

void T_NMEA_vParseQuorTestCmd_1(char* p, const NMEA_PORT_INFO* pPort) {
  const FOURCHARID ids[] = {FCID_JCSV, FCID_JCHV};
  for (FOURCHARID id : ids) {
    const char* f = s_pcField(&p);
    if (f == nullptr) return;
    s_vWriteS32(id, s_s32Number(f), pPort, D_UNKNOWN, 0);
  }
  const char* f = s_pcField(&p);
  if (f == nullptr) return;
  H_DATABASE_bUpdateEverythingU32(FCID_JCCB, static_cast<U32>(std::strtoul(f, nullptr, 10)), pPort->GPSWritePriority,
                                  D_UNKNOWN, nullptr, 0);
}

void T_NMEA_vParseQuorTestCmd_5(char* p, const NMEA_PORT_INFO* pPort) {
  for (FOURCHARID id : {FCID_JCZX, FCID_JCZY, FCID_JCZZ, FCID_JCHX, FCID_JCHY}) {
    const char* f = s_pcField(&p);
    if (f == nullptr) return;
    s_vWriteS32(id, s_s32Number(f), pPort, D_UNKNOWN, 0);
  }
  for (FOURCHARID id : {FCID_JCSX, FCID_JCSY}) {
    const char* f = s_pcField(&p);
    if (f == nullptr) return;
    s_vWriteFloat(id, s_fNumber(f), pPort, D_UNKNOWN, 0);
  }
}

void T_NMEA_vParseQuorTestCmd(char* p, const NMEA_PORT_INFO* pPort) {
  const char* f = s_pcField(&p);
  if (f == nullptr) return;
  switch (s_s32Number(f)) {
    case 1: T_NMEA_vParseQuorTestCmd_1(p, pPort); break;
    case 5: T_NMEA_vParseQuorTestCmd_5(p, pPort); break;
    default: break;
  }
}

void T_NMEA_vParseQuorPnR(char* p, const NMEA_PORT_INFO* pPort) {
  const char* f = s_pcField(&p);
  if (f == nullptr) return;
  s_vWriteS32(FCID_IPTH, s_s32Number(f), pPort, D_ELEVATION_ANGLE, kValidity);
  f = s_pcField(&p);
  if (f == nullptr) return;
  s_vWriteS32(FCID_IROL, s_s32Number(f), pPort, D_ELEVATION_ANGLE, kValidity);
}

// ---- The remote's receiver.

U8 T_NMEA_u8StringToInt(const char* pc) {
  auto digit = [](char c) { return static_cast<int>(static_cast<unsigned char>(c)) - (c <= '9' ? 48 : 55); };
  return static_cast<U8>((16 * digit(pc[0]) + digit(pc[1])) & 0xff);
}

// A byte field holds at least its two hexadecimal characters.
bool s_bByteField(const char* pcField) { return pcField != nullptr && std::strlen(pcField) >= 2; }

template <typename T>
T* s_pNewRemoteMessage(REMOTE_MSG_TYPE eType) {
  auto* p = static_cast<T*>(H_MEMORY_pvMallocNoWait(sizeof(T)));
  if (p == nullptr) return nullptr;
  std::memset(static_cast<void*>(p), 0, sizeof(T));
  p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
  p->eMsgtype = eType;
  return p;
}

void s_vPostGeneric(REMOTE_MSG_TYPE eType, U8 u8Value) {
  auto* p = s_pNewRemoteMessage<MSG_BLUETOOTH_REMOTE_GENERIC>(eType);
  if (p == nullptr) return;
  p->u8Value = u8Value;
  L_MBOX_Send(M_BT_REMOTE, p, NORMAL_PRIORITY, 0);
}

void T_NMEA_vSendRxBluetoothButton(U8 u8Button, U8 u8State) {
  auto* p = s_pNewRemoteMessage<MSG_BLUETOOTH_REMOTE_BUTTON>(BLUETOOTH_TYPE_BUTTON);
  if (p == nullptr) return;
  p->eRemoteKey = static_cast<REMOTE_KEY>(static_cast<U8>(u8Button - 58));
  p->eRemoteKeyState = static_cast<REMOTE_KEY_STATE>(u8State);
  p->u32Timestamp = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  L_MBOX_Send(M_BT_REMOTE, p, NORMAL_PRIORITY, 0);
}

void T_NMEA_vSendRxBluetoothStatus(U8 u8StatusType, const U8* u8Value, U8 u8Count) {
  auto* p = s_pNewRemoteMessage<MSG_BLUETOOTH_REMOTE_STATUS>(BLUETOOTH_TYPE_STATUS);
  if (p == nullptr) return;
  p->eStatusType = static_cast<REMOTE_STATUS_TYPE>(u8StatusType);
  std::memcpy(p->au8Status, u8Value, u8Count < sizeof p->au8Status ? u8Count : sizeof p->au8Status);
  L_MBOX_Send(M_BT_REMOTE, p, NORMAL_PRIORITY, 0);
}

void T_NMEA_vSendRxBluetoothHello(U8 u8Value) { s_vPostGeneric(BLUETOOTH_TYPE_HELLO, u8Value); }
void T_NMEA_vSendRxBluetoothHeartbeat(U8 u8Value) { s_vPostGeneric(BLUETOOTH_TYPE_HB, u8Value); }
void T_NMEA_vSendRxBluetoothAck(U8 u8Value) { s_vPostGeneric(BLUETOOTH_TYPE_ACK, u8Value); }

// Acknowledges a receiver sentence with the two checksum characters it came with.
void T_NMEA_vTxBluetoothAck(const char* str) {
  char ac[32];
  std::snprintf(ac, sizeof ac - 5, "$PKVX125,%c%c*", str[0], str[1]);
  T_NMEA_vAppendChecksum(ac);
  T_NMEA_vTransmitConfigString(s_pExternal(), ac);
}

}  // namespace

// ---- Standard heading sentences.

void T_NMEA_vParseHDG(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  char* p = pSentence;
  const char* f = s_pcField(&p);
  if (f == nullptr) return;
  float h = s_fNumber(f);
  S32 s32Offset = 0;
  if (H_DATABASE_bFetchS32(FCID_SCHO, &s32Offset, nullptr, nullptr)) h = s_fWrap360(h + static_cast<float>(s32Offset));
  s_vWriteFloat(FCID_IHDM, h, pNMEAPortInfo, D_HEADING, kValidity);
  if ((f = s_pcField(&p)) == nullptr) return;
  const float fDeviation = s_fNumber(f);
  if ((f = s_pcField(&p)) == nullptr) return;
  if (std::strcmp(f, "W") != 0 && std::strcmp(f, "E") != 0) return;
  s_fMagDeviation = fDeviation;
  s_cMagDevDirection = f[0];
  if ((f = s_pcField(&p)) == nullptr) return;
  const float v = s_fNumber(f);
  char* pStar = std::strchr(p, '*');
  if (pStar == nullptr) return;
  *pStar = '\0';
  float t = 0.0f;
  if (std::strcmp(p, "W") == 0) {
    t = h - v;
  } else if (std::strcmp(p, "E") == 0) {
    t = h + v;
  } else {
    return;
  }
  t = s_fWrap360(t);
  float a = T_NMEA_vCalulateMovingAvgHeading(t);
  ++Sample_Index_5;
  fPreIncomingTrueHeading = t;
  // Into 0 to < 360 whatever the variation was: one remainder alone leaves a heading wound
  // below -360 negative.
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  if (Sample_Index_5 % 2 == 1) s_vWriteFloat(FCID_IHDC, a, pNMEAPortInfo, D_HEADING, kValidity);
}

void T_NMEA_vParseHDT(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  char* p = pSentence;
  const char* f = s_pcField(&p);
  if (f != nullptr) s_vWriteFloat(FCID_IHDT, s_fNumber(f), pNMEAPortInfo, D_HEADING, kValidity);
}

void T_NMEA_vParseHDM(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  char* p = pSentence;
  const char* f = s_pcField(&p);
  if (f != nullptr) s_vWriteFloat(FCID_IHDM, s_fNumber(f), pNMEAPortInfo, D_HEADING, kValidity);
}

void T_NMEA_vParseROT(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  char* p = pSentence;
  const char* f = s_pcField(&p);
  if (f == nullptr) return;
  if (p[0] == 'A') s_vWriteFloat(FCID_IROT, s_fNumber(f), pNMEAPortInfo, D_FLOAT, kValidity);
}

void T_NMEA_vGetMagDeviation(float* pfDeviation, char* pcDirection) {
  *pfDeviation = s_fMagDeviation;
  *pcDirection = s_cMagDevDirection;
}

void T_NMEA_vResetHeadingState(void) {
  for (float& slot : TrueHeading_5_Samples) slot = 0.0f;
  Sample_Index_5 = 0;
  fPreIncomingTrueHeading = 0.0f;
  s_fMagDeviation = 0.0f;
  s_cMagDevDirection = '\0';
}

// ---- The maker's heading sensor.

BOOLEAN T_NMEA_bParseQuorProprietary(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  // pSentence is the address ("PKVX151" or "PKVX160") cut at its comma; the fields follow.
  const int nNumber = std::atoi(pSentence + 4);
  pSentence += std::strlen(pSentence) + 1;
  pNMEAPortInfo->eGPSType = GPS_TYPE_COMPASS;
  if (pNMEAPortInfo->ePortType == NMEA_PORT_TYPE_SERIAL && pNMEAPortInfo->pSerialInfo != nullptr) {
    T_NMEA_vLockBaud(pNMEAPortInfo->pSerialInfo->u8Port);
  }
  if (nNumber == 151) {
    T_NMEA_vParseQuorTestCmd(pSentence, pNMEAPortInfo);
  } else if (nNumber == 160) {
    T_NMEA_vParseQuorPnR(pSentence, pNMEAPortInfo);
  }
  if (!g_sNmea.bcompassIdentified) {
    g_sNmea.bcompassIdentified = TRUE;
    T_NMEA_vUpdateNavCompassMenus();
    T_NMEA_vSetQuorHDGRate(5);
    BOOLEAN bSuperUser = FALSE;
    if (H_DATABASE_bFetchBoolean(FCID_SMSU, &bSuperUser, nullptr, nullptr) && bSuperUser) {
      T_NMEA_vCreateCompassCalibrationMenu();
    }
  }
  return TRUE;
}

void T_NMEA_vSetQuorHDGRate(S32 s32Rate) {
  if (s_bInByteRange(s32Rate, 1, 10)) s_vSendCompassSentence(153, s_s32LowByteSigned(s32Rate));
}

void T_NMEA_vHandleCompassMessage(CMD_ID eCmd, S32 s32CompassCmd) {
  switch (eCmd) {
    case CMD_ID_COMPASS_MODE_CMD: T_NMEA_bSetQuorCompassMode(s32CompassCmd); break;
    case CMD_ID_COMPASS_TEST_CMD: T_NMEA_vSendQuorTestCmd(s32CompassCmd); break;
    case CMD_ID_COMPASS_BAUD_RATE: T_NMEA_vSetQuorBaudRate(s32CompassCmd); break;
    case CMD_ID_COMPASS_HDG_RATE: T_NMEA_vSetQuorHDGRate(s32CompassCmd); break;
    case CMD_ID_COMPASS_PNR_RATE: T_NMEA_vSetQuorPnRRate(s32CompassCmd); break;
    default: break;
  }
}

void T_NMEA_vSetCompassMode(COMPASS_MODE eMode) { s_vPostCompass(CMD_ID_COMPASS_MODE_CMD, eMode); }
void T_NMEA_vSetCompassBaudRate(S32 s32Baud) { s_vPostCompass(CMD_ID_COMPASS_BAUD_RATE, s32Baud); }
void T_NMEA_vSetCompassMsgRate(COMPASS_MSG_TYPE eType, S32 s32Rate) {
  if (eType == HDG_MSG) {
    s_vPostCompass(CMD_ID_COMPASS_HDG_RATE, s32Rate);
  } else if (eType == PNR_MSG) {
    s_vPostCompass(CMD_ID_COMPASS_PNR_RATE, s32Rate);
  }
}
void T_NMEA_vRunCompassTest(COMPASS_TEST eTest) { s_vPostCompass(CMD_ID_COMPASS_TEST_CMD, eTest); }

void T_NMEA_vCompassCalibrationStart(void) {
  s_vSendCompassSentence(150, COMPASS_TEST_MODE);
  L_CLOCK_Sleep(10);
  s_vSendCompassSentence(151, TEST_RUN_HARD_IRON_CAL);
  U_MENU_bUnregisterMainMenuItem(Compass_Calibration_Start, Accessories);
  U_MENU_bRegisterMainActionMenu(Compass_Calibration_Stop, Accessories, MENU_COMPASS_CALIBRATION,
                                 T_NMEA_vCompassCalibrationStop, FALSE, M_ADVANCED);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NMEA_vCompassCalibrationStop(void) {
  s_vSendCompassSentence(151, TEST_STOP_HARD_IRON_CAL);
  L_CLOCK_Sleep(500);
  bool bAnswered = false;
  for (int nTry = 0; nTry < kStopTries && !bAnswered; ++nTry) {
    s_vSendCompassSentence(150, COMPASS_NORMAL_MODE);
    bAnswered = s_bWaitForAnswer();
  }
  if (!bAnswered) log_me("heading sensor silent after calibration stop");
  U_MENU_bUnregisterMainMenuItem(Compass_Calibration_Stop, Accessories);
  U_MENU_bRegisterMainActionMenu(Compass_Calibration_Start, Accessories, MENU_COMPASS_CALIBRATION,
                                 T_NMEA_vCompassCalibrationStart, FALSE, M_ADVANCED);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NMEA_vUpdateNavCompassMenus(void) {
  BOOLEAN bPresent = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_IPCD, &bPresent, nullptr, nullptr)) bPresent = FALSE;
  const BOOLEAN bWanted = g_sNmea.bcompassIdentified ? TRUE : bPresent;
  if (bWanted == g_sNmea.bCompassMenusOn) return;
  g_sNmea.bCompassMenusOn = bWanted;
  if (bWanted) {
    T_NMEA_vSetupCompassMenus();
  } else {
    T_NMEA_vSetupNavCompassMenus();
  }
}

void T_NMEA_vTransmitCompassInitialization(void) {
  if (g_sNmea.balready_disconnected) return;
  H_DATABASE_bUpdateEverythingU32(FCID_GPSC, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  g_sNmea.balready_disconnected = TRUE;
  g_sNmea.bcompassIdentified = FALSE;
}

// ---- The remote's receiver.

void T_NMEA_vParseBluetoothRemote(int iMsgId, char* pSentence) {
  // pSentence is the dispatcher's copy cut at its first comma: the fields follow that NUL.
  char* p = pSentence + std::strlen(pSentence) + 1;
  char* pStar = std::strchr(p, '*');
  switch (iMsgId) {
    case 0: {  // button: key code, key state, anything up to '*'
      const char* pKey = s_pcField(&p);
      const char* pState = s_pcField(&p);
      if (!s_bByteField(pKey) || !s_bByteField(pState) || pStar == nullptr || pStar < p) return;
      T_NMEA_vSendRxBluetoothButton(T_NMEA_u8StringToInt(pKey), T_NMEA_u8StringToInt(pState));
      break;
    }
    case 1: {  // status: type, text up to '*'; acknowledged
      const char* pType = s_pcField(&p);
      if (!s_bByteField(pType) || pStar == nullptr || pStar < p || std::strlen(pStar) < 3) return;
      T_NMEA_vTxBluetoothAck(pStar + 1);
      const size_t n = static_cast<size_t>(pStar - p);
      T_NMEA_vSendRxBluetoothStatus(T_NMEA_u8StringToInt(pType), reinterpret_cast<const U8*>(p),
                                    static_cast<U8>(n < 8 ? n : 8));
      break;
    }
    case 2:  // hello: acknowledged
      if (pStar == nullptr || std::strlen(pStar) < 3) return;
      T_NMEA_vTxBluetoothAck(pStar + 1);
      T_NMEA_vSendRxBluetoothHello(0);
      break;
    case 3:  // heartbeat: battery value
    case 25: {  // the receiver acknowledges a command of the unit
      if (!s_bByteField(p)) return;
      const U8 u8Value = T_NMEA_u8StringToInt(p);
      if (iMsgId == 3) {
        T_NMEA_vSendRxBluetoothHeartbeat(u8Value);
      } else {
        T_NMEA_vSendRxBluetoothAck(u8Value);
      }
      break;
    }
    default: break;
  }
}

// ---- AIS.

void T_NMEA_vHandleAisVDM(char* pSentence, NMEA_PORT_INFO*) {
  const UT_TIMEOFS receiveTime = static_cast<UT_TIMEOFS>(H_DATABASE_u32FetchOr(FCID_IDTM, 0));
  U32 u32FragCount = 0, u32FragNum = 0;
  L_MUTEX_LockWait(RES_AIS_DATA);
  if (ais_DecodeVDM(T_NMEA_pGetAisPool(), &u32FragCount, &u32FragNum, pSentence, &receiveTime) == AIS_OK) {
    T_NMEA_vAisCalculateCollisionValue();
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
}
