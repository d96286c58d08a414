// NMEA task, input side: frames the characters of a port's receive queue into sentences,
// checks their XOR checksum and hands each sentence to the dispatcher, which picks the
// handler by the address field. NMEA task thread only.
#include <cstdlib>
#include <cstring>

#include "chart/t_nav.h"
#include "instruments/t_nmea_internal.h"
#include "system/system_state.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_queue.h"

namespace {

constexpr U16 kErrorBits = 0x0F00;
constexpr int kMaxBodyWithoutChecksum = 149;

bool s_bIsStart(U8 c) { return c == '$' || c == '!'; }

// Value of a hexadecimal character, or -1.
int s_nHexValue(U8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void s_vStartSentence(RX_PARSE_INFO& rx) {
  rx.eReceiveState = WAITING_STAR;
  rx.nCharCount = 0;
  rx.cRunningChecksum = 0;
}

// A framed sentence: parsed, or in the simulation state only counted as received.
void s_vTakeSentence(RX_PARSE_INFO& rx, NMEA_PORT_INFO* pPort, bool bWithChecksum) {
  const U32 state = g_sNmea.u32SystemState;
  const bool bCountOnly = state == STATE_SIMULATION || (!bWithChecksum && state == STATE_POINT_OF_SALE);
  if (bCountOnly) {
    pPort->bSentenceReceived = TRUE;
  } else {
    T_NMEA_vParseSentence(rx.sSentence, pPort);
  }
}

// One character of the body state. Returns nothing; the state moves on.
void s_vBodyCharacter(RX_PARSE_INFO& rx, NMEA_PORT_INFO* pPort, U8 c) {
  if (c == '\r') {
    rx.sSentence[rx.nCharCount] = '\0';
    s_vTakeSentence(rx, pPort, false);
    rx.eReceiveState = WAITING_DOLLAR;
  } else if (c == '*') {
    rx.sSentence[rx.nCharCount++] = '*';
    rx.eReceiveState = WAITING_CHECKSUM1;
  } else if (s_bIsStart(c)) {
    s_vStartSentence(rx);
  } else if (c < 0x20 || c > 0x7E) {
    rx.eReceiveState = WAITING_DOLLAR;
  } else if (rx.nCharCount >= kMaxBodyWithoutChecksum) {
    rx.eReceiveState = WAITING_DOLLAR;
  } else {
    rx.sSentence[rx.nCharCount++] = static_cast<char>(c);
    rx.cRunningChecksum ^= c;
  }
}

// The second checksum character; TRUE when a sentence with checksum was handled (accepted or
// rejected), which counts towards the limit of one call.
bool s_bSecondChecksumCharacter(RX_PARSE_INFO& rx, NMEA_PORT_INFO* pPort, U8 c) {
  rx.eReceiveState = WAITING_DOLLAR;
  // "*" and the two digits of a body longer than 146 characters leave no room for the NUL.
  if (rx.nCharCount + 1 >= NMEA_SENTENCE_BUFFER) return false;
  rx.sSentence[rx.nCharCount++] = static_cast<char>(c);
  rx.sSentence[rx.nCharCount] = '\0';
  const int value = s_nHexValue(c);
  if (value < 0) return false;
  rx.cGivenChecksum = static_cast<U8>(rx.cGivenChecksum + value);
  if (rx.cGivenChecksum == rx.cRunningChecksum) s_vTakeSentence(rx, pPort, true);
  return true;
}

// ---- Dispatch.

// The number after "PKVX" in an address, or -1.
int s_nPkvxNumber(const char* pcAddress) {
  if (std::strncmp(pcAddress, "PKVX", 4) != 0) return -1;
  const char* p = pcAddress + 4;
  if (*p < '0' || *p > '9') return -1;
  return static_cast<int>(std::strtol(p, nullptr, 10));
}

bool s_bIsRemoteNumber(int n) { return n == 100 || n == 101 || n == 102 || n == 103 || n == 125; }

// The remote receiver's sentences go to their handler on a copy cut at the first comma.
bool T_NMEA_bIsBluetoothRemoteMessage(const char* pSentence) {
  char acCopy[NMEA_SENTENCE_BUFFER + 1];
  std::strncpy(acCopy, pSentence, NMEA_SENTENCE_BUFFER);
  acCopy[NMEA_SENTENCE_BUFFER] = '\0';
  char* pComma = std::strchr(acCopy, ',');
  if (pComma == nullptr) return false;
  *pComma = '\0';
  const int n = s_nPkvxNumber(acCopy);
  if (!s_bIsRemoteNumber(n)) return false;
  T_NMEA_vParseBluetoothRemote(n - 100, acCopy);
  return true;
}

// Sentence type of a standard address (two talker characters and three letters), else none.
const char* s_pcStandardType(const char* pcAddress) {
  return std::strlen(pcAddress) == 5 ? pcAddress + 2 : nullptr;
}

bool s_bTypeIs(const char* pcType, const char* pcWanted) {
  return pcType != nullptr && std::strcmp(pcType, pcWanted) == 0;
}

bool s_bIsAisType(const char* pSentence) {
  if (std::strncmp(pSentence, "PSMT", 4) == 0) return true;
  if (std::strlen(pSentence) < 5) return false;
  const char* t = pSentence + 2;
  return std::strncmp(t, "VDM", 3) == 0 || std::strncmp(t, "VDO", 3) == 0 || std::strncmp(t, "BBM", 3) == 0 ||
         std::strncmp(t, "ABM", 3) == 0;
}

// How a route names its sentences: by the three-letter type of a standard address (any
// talker), by the whole address, or by the address's first four characters.
enum class MATCH { TYPE, ADDRESS, PREFIX };

struct SentenceRoute {
  MATCH eMatch;
  const char* pcName;
  void (*pfParse)(char* pFields, NMEA_PORT_INFO* pPort);
  bool bSerialOnly;  // only from a serial port
};

// The routes in the order they are tried: a whole address goes before the type it shares
// (GNGSA before GSA, GLGSV before GSV).
constexpr SentenceRoute SENTENCE_ROUTES[] = {
    {MATCH::TYPE, "GGA", T_NMEA_vParseGGA, false},
    {MATCH::TYPE, "RMC", T_NMEA_vParseRMC, false},
    {MATCH::TYPE, "HDG", T_NMEA_vParseHDG, false},
    {MATCH::TYPE, "HDT", T_NMEA_vParseHDT, false},
    {MATCH::TYPE, "HDM", T_NMEA_vParseHDM, false},
    {MATCH::TYPE, "ROT", T_NMEA_vParseROT, false},
    {MATCH::ADDRESS, "GNGSA", T_NMEA_vParseGNGSA, false},
    {MATCH::TYPE, "GSA", T_NMEA_vParseGPGSA, false},
    {MATCH::ADDRESS, "GLGSV", T_NMEA_vParseGLGSV, false},
    {MATCH::TYPE, "GSV", T_NMEA_vParseGPGSV, false},
    {MATCH::TYPE, "TXT", [](char*, NMEA_PORT_INFO* pPort) { T_NMEA_vParseReceiverRestart(pPort); }, true},
    {MATCH::ADDRESS, "PEMT", [](char*, NMEA_PORT_INFO* pPort) { T_NMEA_vParseReceiverRestart(pPort); }, true},
    {MATCH::PREFIX, "PUBX", [](char*, NMEA_PORT_INFO* pPort) { T_NMEA_vParseUBlox(pPort); }, false},
    {MATCH::PREFIX, "PSRF", [](char*, NMEA_PORT_INFO* pPort) { T_NMEA_vParseSiRF(pPort); }, false},
};

bool s_bRouteMatches(const SentenceRoute& route, const char* pcAddress, const NMEA_PORT_INFO* pPort) {
  if (route.bSerialOnly && pPort->ePortType != NMEA_PORT_TYPE_SERIAL) return false;
  switch (route.eMatch) {
    case MATCH::TYPE: return s_bTypeIs(s_pcStandardType(pcAddress), route.pcName);
    case MATCH::ADDRESS: return std::strcmp(pcAddress, route.pcName) == 0;
    case MATCH::PREFIX: return std::strncmp(pcAddress, route.pcName, 4) == 0;
  }
  return false;
}

// The handler of an address; FALSE when the dispatch stops without telling the detection.
bool s_bDispatch(const char* pcAddress, char* pFields, NMEA_PORT_INFO* pPort) {
  for (const SentenceRoute& route : SENTENCE_ROUTES) {
    if (!s_bRouteMatches(route, pcAddress, pPort)) continue;
    route.pfParse(pFields, pPort);
    return true;
  }
  // The numbered proprietary sentences: the two of the receiver maker, the rest ignored.
  if (const int n = s_nPkvxNumber(pcAddress); n == 151 || n == 160) {
    T_NMEA_bParseQuorProprietary(const_cast<char*>(pcAddress), pPort);
  } else if (std::strncmp(pcAddress, "PKVX", 4) == 0) {
    return false;
  }
  return true;
}

}  // namespace

void T_NMEA_vHandleReceive(BOOLEAN bIgnoreInput, NMEA_PORT_INFO* pNMEAPortInfo) {
  if (pNMEAPortInfo == nullptr || pNMEAPortInfo->pSerialInfo == nullptr) return;
  const QUEUE queue = pNMEAPortInfo->pSerialInfo->RxDataQueue;
  U16 element = 0;
  if (bIgnoreInput && g_sNmea.u32SystemState != STATE_SIMULATION) {
    while (L_QUEUE_Get(queue, &element) == 0) {
    }
    return;
  }
  if (pNMEAPortInfo->pRxParseInfo == nullptr) {
    pNMEAPortInfo->pRxParseInfo = static_cast<RX_PARSE_INFO*>(H_MEMORY_pvCalloc(1, sizeof(RX_PARSE_INFO)));
  }
  RX_PARSE_INFO& rx = *pNMEAPortInfo->pRxParseInfo;
  pNMEAPortInfo->bDataReceived = TRUE;
  int nChecked = 0;
  while (L_QUEUE_Get(queue, &element) == 0) {
    if (element & kErrorBits) {
      rx.eReceiveState = WAITING_DOLLAR;
      continue;
    }
    const U8 c = static_cast<U8>(element & 0xff);
    if (rx.nCharCount >= NMEA_SENTENCE_BUFFER) {
      rx.eReceiveState = WAITING_DOLLAR;
      if (s_bIsStart(c)) s_vStartSentence(rx);
      continue;
    }
    switch (rx.eReceiveState) {
      case WAITING_DOLLAR:
        if (s_bIsStart(c)) s_vStartSentence(rx);
        break;
      case WAITING_STAR: s_vBodyCharacter(rx, pNMEAPortInfo, c); break;
      case WAITING_CHECKSUM1: {
        const int value = s_nHexValue(c);
        rx.sSentence[rx.nCharCount++] = static_cast<char>(c);
        if (value < 0) {
          rx.eReceiveState = WAITING_DOLLAR;
        } else {
          rx.cGivenChecksum = static_cast<U8>(value * 16);
          rx.eReceiveState = WAITING_CHECKSUM2;
        }
        break;
      }
      case WAITING_CHECKSUM2:
        if (s_bSecondChecksumCharacter(rx, pNMEAPortInfo, c) && ++nChecked >= NMEA_SENTENCES_PER_CALL) return;
        break;
    }
  }
}

void T_NMEA_vParseSentence(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  if (pSentence == nullptr || pNMEAPortInfo == nullptr) return;
  if (T_NMEA_bIsBluetoothRemoteMessage(pSentence)) return;
  pNMEAPortInfo->bSentenceReceived = TRUE;
  if (s_bIsAisType(pSentence)) {
    // The port carries AIS (often beside the GPS sentences of a receiver with a GPS inside):
    // a line that talks, which the supervision leaves alone. AIS sentences are never GPS data,
    // so they do not tell the detection.
    if (!g_sNmea.bAisMenuSetup) {
      T_NAV_vSetupAISMenuItems();
      g_sNmea.bAisMenuSetup = TRUE;
    }
    pNMEAPortInfo->bChannelIsAIS = TRUE;
    pNMEAPortInfo->nDataTimeout = 0;
    const bool bVDM = std::strlen(pSentence) >= 5 && std::strncmp(pSentence + 2, "VDM", 3) == 0;
    if (bVDM && H_DATABASE_bFetchBooleanOr(FCID_SAIS, FALSE)) T_NMEA_vHandleAisVDM(pSentence, pNMEAPortInfo);
    return;
  }
  if (g_sNmea.u32SystemState == STATE_SIMULATION) return;
  char* pComma = std::strchr(pSentence, ',');
  if (pComma == nullptr) return;
  *pComma = '\0';
  if (s_bDispatch(pSentence, pComma + 1, pNMEAPortInfo)) T_NMEA_vGPSDetected(pNMEAPortInfo);
}
