// NMEA task, satellite sentences: GSA (the satellites used in the fix and the fix mode) and
// GSV (the satellites in view), for GPS and GLONASS. Each port keeps its list of satellites in
// use; one port at a time feeds each constellation's 20 slot items, the strongest one heard
// within the last 3 s. NMEA task thread only.
#include <cstdlib>
#include <cstring>

#include "instruments/t_nmea_internal.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"

namespace {

constexpr U32 kValidity = 4;            // seconds
constexpr U32 kOwnershipMs = 3000;      // a constellation's feeder keeps it this long
constexpr int kSlots = 20;              // slot items per constellation
constexpr int kInUseEntries = 24;       // entries of a port's list of satellites in use
constexpr int kPrnFields = 12;

struct SatOwner {
  ITEM_PRIORITY prSat = P_DEFAULT_SETTING;
  U32 u32SatLastUpdate = 0;
};
SatOwner s_aOwner[2];  // GPS, GLONASS
BOOLEAN s_bFirstSentence = TRUE;

// The next field: up to its comma (TRUE) or to the end of the sentence ("*" or the text's end,
// FALSE). The field is NUL-terminated in place.
bool s_bNextField(char** pp, char** ppField, bool* pbEnded = nullptr) {
  char* p = *pp;
  *ppField = p;
  while (*p != '\0' && *p != ',' && *p != '*') ++p;
  const bool bComma = *p == ',';
  if (pbEnded != nullptr) *pbEnded = !bComma;
  if (*p != '\0') {
    *p = '\0';
    *pp = p + 1;
  } else {
    *pp = p;
  }
  return bComma;
}

// Base-10 integer; empty reads 0. Anything after the digits is ignored.
long s_lInteger(const char* pc) { return std::strtol(pc, nullptr, 10); }

int* s_pnInUse(NMEA_PORT_INFO* pPort) {
  if (pPort->pnSatsInUse == nullptr) {
    pPort->pnSatsInUse = static_cast<int*>(H_MEMORY_pvCalloc(kInUseEntries, sizeof(int)));
  }
  return pPort->pnSatsInUse;
}

FOURCHARID s_fcidSlot(int nSlot, BOOLEAN bGlonass) {
  const char c = nSlot <= 9 ? static_cast<char>('0' + nSlot) : static_cast<char>('A' + nSlot - 10);
  return static_cast<FOURCHARID>('I') | (static_cast<FOURCHARID>('S') << 8) |
         (static_cast<FOURCHARID>(bGlonass ? 'B' : 'A') << 16) | (static_cast<FOURCHARID>(c) << 24);
}

void s_vWriteSlot(int nSlot, BOOLEAN bGlonass, U32 u32Value, U32 u32Priority) {
  if (nSlot < 1 || nSlot > kSlots) return;
  H_DATABASE_bUpdateEverythingU32(s_fcidSlot(nSlot, bGlonass), u32Value, u32Priority, D_SAT_DATA, nullptr, kValidity);
}

// Reads the PRN fields into the list from entry nStart up to entry 11.
void s_vFillPrns(char** pp, int* pnList, int nStart) {
  bool bEnded = false;
  for (int i = 0; i < kPrnFields && !bEnded; ++i) {
    char* pcField = nullptr;
    s_bNextField(pp, &pcField, &bEnded);
    const int nEntry = nStart + i;
    if (nEntry < kPrnFields) pnList[nEntry] = static_cast<int>(s_lInteger(pcField));
  }
}

// The fix mode; FALSE when the sentence stops before it.
bool s_bFixMode(char** pp, U32* pu32Mode) {
  char* pcField = nullptr;
  if (!s_bNextField(pp, &pcField)) return false;  // selection mode
  if (!s_bNextField(pp, &pcField)) return false;
  *pu32Mode = static_cast<U32>(s_lInteger(pcField)) & 0xFFFF;
  return true;
}

void s_vParseGSV(char* pSentence, NMEA_PORT_INFO* pPort, BOOLEAN bGlonass) {
  SatOwner& owner = s_aOwner[bGlonass ? 1 : 0];
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  if (u32Now - owner.u32SatLastUpdate > kOwnershipMs) {
    owner.prSat = P_DEFAULT_SETTING;
    owner.u32SatLastUpdate = u32Now;
  } else if (pPort->GPSWritePriority <= owner.prSat) {
    owner.prSat = pPort->GPSWritePriority;
    owner.u32SatLastUpdate = u32Now;
  } else {
    return;
  }
  char* p = pSentence;
  char* pcField = nullptr;
  if (!s_bNextField(&p, &pcField)) return;
  const long lSentences = s_lInteger(pcField);
  if (!s_bNextField(&p, &pcField)) return;
  const long lNumber = s_lInteger(pcField);
  if (lNumber < 1) return;
  if (lNumber <= 5) {
    if (!s_bNextField(&p, &pcField)) return;  // satellites in view
    s_pnInUse(pPort);
    for (int i = 0; i < 4 && *p != '\0' && *p != '*'; ++i) {
      T_NMEA_vParseSatelliteDetails(&p, static_cast<int>((lNumber - 1) * 4 + 1 + i), pPort, bGlonass);
    }
  }
  // The last sentence of a group clears the slots after its satellites; a group of more
  // sentences than the slots hold clears none (and a count read as the largest number could
  // not be multiplied).
  if (lNumber == lSentences && lSentences < kSlots / 4) {
    for (long nSlot = lSentences * 4 + 1; nSlot <= kSlots; ++nSlot) {
      s_vWriteSlot(static_cast<int>(nSlot), bGlonass, 0, pPort->GPSWritePriority);
    }
  }
}

}  // namespace

void T_NMEA_vParseSatelliteDetails(char** ppSentence, int nChannel, NMEA_PORT_INFO* pNMEAPortInfo, BOOLEAN bGlonass) {
  long alValue[4] = {0, 0, 0, 0};  // PRN, elevation, azimuth, SNR
  bool bEnded = false;
  for (long& lValue : alValue) {
    if (bEnded) break;
    char* pcField = nullptr;
    s_bNextField(ppSentence, &pcField, &bEnded);
    lValue = s_lInteger(pcField);
  }
  const long prn = alValue[0], elevation = alValue[1], azimuth = alValue[2], snr = alValue[3];
  const bool bValid = prn >= 0 && prn <= 99 && elevation >= 0 && elevation <= 90 && azimuth >= 0 && azimuth <= 359 &&
                      snr >= 0 && snr <= 99;
  U32 u32Value = 0;
  if (bValid && prn != 0) {
    u32Value = static_cast<U32>(prn) | (static_cast<U32>(elevation) << 8) | (static_cast<U32>(azimuth) << 15) |
               (static_cast<U32>(snr) << 24);
    const int* pnInUse = pNMEAPortInfo->pnSatsInUse;
    for (int i = 0; pnInUse != nullptr && i < kInUseEntries && pnInUse[i] != 0; ++i) {
      if (pnInUse[i] == prn) {
        u32Value |= 0x80000000u;
        break;
      }
    }
  }
  s_vWriteSlot(nChannel, bGlonass, u32Value, static_cast<U32>(pNMEAPortInfo->eSourceID));
}

void T_NMEA_vParseGPGSA(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  char* p = pSentence;
  U32 u32Mode = 0;
  if (!s_bFixMode(&p, &u32Mode)) return;
  H_DATABASE_bUpdateEverythingU32(FCID_IGSM, u32Mode, pNMEAPortInfo->GPSWritePriority, D_UNKNOWN, nullptr, kValidity);
  int* pnList = s_pnInUse(pNMEAPortInfo);
  // Fields missing at the end leave their entries empty.
  for (int i = 0; i < kPrnFields; ++i) pnList[i] = 0;
  s_vFillPrns(&p, pnList, 0);
}

// A combined receiver sends one GNGSA per constellation each fix: the first of a pair starts
// the list anew, the second appends to it.
void T_NMEA_vParseGNGSA(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) {
  char* p = pSentence;
  U32 u32Mode = 0;
  if (!s_bFixMode(&p, &u32Mode)) return;
  int* pnList = s_pnInUse(pNMEAPortInfo);
  int nStart = 0;
  if (s_bFirstSentence) {
    H_DATABASE_bUpdateEverythingU32(FCID_IGSM, u32Mode, pNMEAPortInfo->GPSWritePriority, D_UNKNOWN, nullptr, kValidity);
    for (int i = 0; i < kPrnFields; ++i) pnList[i] = 0;
  } else {
    while (nStart < kPrnFields && pnList[nStart] != 0) ++nStart;
  }
  if (nStart < kPrnFields) s_vFillPrns(&p, pnList, nStart);
  s_bFirstSentence = s_bFirstSentence ? FALSE : TRUE;
}

void T_NMEA_vParseGLGSV(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) { s_vParseGSV(pSentence, pNMEAPortInfo, TRUE); }

void T_NMEA_vParseGPGSV(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo) { s_vParseGSV(pSentence, pNMEAPortInfo, FALSE); }

void T_NMEA_vResetSatelliteState(void) {
  s_aOwner[0] = s_aOwner[1] = SatOwner{};
  // As at load, when the free-running clock starts: the ownership window runs from now, not
  // from a time long past (a reset late in a process would find it over at once).
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  for (SatOwner& owner : s_aOwner) owner.u32SatLastUpdate = u32Now;
  s_bFirstSentence = TRUE;
}
