// Radar helpers: fixed answers, since this system has no radar. Any thread.

#include "system/u_radar.h"

#include <cstring>

float U_RADAR_fConvertIdxToRange(U8, U32) { return 0.125f; }

BOOLEAN U_RADAR_bRadarIpAndMacAddress(U8, char* pIp, char* pMac) {
  if (pIp != nullptr) {
    std::memset(pIp, 0, 16);
  }
  if (pMac != nullptr) {
    std::memset(pMac, 0, 18);
  }
  return FALSE;
}
