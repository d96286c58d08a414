// NMEA task, receivers: what a port learns when a sentence is accepted, and the set-up of the
// receivers (identification, sentence sets, rates, restarts). Only the acceptance is built
// here; the set-up of u-blox and SiRF receivers sends nothing yet. NMEA task thread only.
#include "instruments/t_nmea_ais.h"
#include "instruments/t_nmea_internal.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr U32 kValidity = 4;  // seconds

// Scan status of UARTs 0..2: a locked UART keeps its rate.
struct PORT_SCAN_STATUS {
  BOOLEAN bLocked;
  BOOLEAN bTimedOutLock;
};
PORT_SCAN_STATUS s_aPortStatusArray[3] = {};

}  // namespace

void T_NMEA_vGPSDetected(NMEA_PORT_INFO* pNMEAPortInfo) {
  if (pNMEAPortInfo == nullptr) return;
  NMEA_PORT_INFO& port = *pNMEAPortInfo;
  if (!g_sNmea.bGPSDetected) {
    T_NMEA_vRegisterDiagnosticLayers(nullptr);
    L_SEMA_Signal(SEMA_GPS_DETECTED);
  }
  // Keep the fix indicator fresh while sentences arrive.
  const U32 u32Fix = H_DATABASE_u32FetchOr(FCID_IPFI, 0);
  H_DATABASE_bUpdateEverythingU32(FCID_IPFI, u32Fix, port.GPSWritePriority, D_UNKNOWN, nullptr, kValidity);
  H_DATABASE_bUpdateEverythingU32(FCID_CGPS, port.eSourceID, port.GPSWritePriority, D_UNKNOWN, nullptr, kValidity);
  port.nDataTimeout = 0;
  port.nWarmStarts = 0;
  if (port.eGPSType == GPS_TYPE_COMPASS) {
    if (u32Fix != 0 && g_sNmea.balready_disconnected) {
      H_DATABASE_bUpdateEverythingU32(FCID_GPSC, GPS_TYPE_COMPASS, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
      g_sNmea.balready_disconnected = FALSE;
    }
  } else if (port.eGPSType == GPS_TYPE_DISCONNECTED) {
    port.eGPSType = GPS_TYPE_LEGACY;
  }
  if (port.fcidGPSStatus != 0) {
    H_DATABASE_bUpdateEverythingU32(port.fcidGPSStatus, port.eGPSType, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  if (port.eSourceID == ID_EXTERNAL_GPS && port.pSerialInfo != nullptr) T_NMEA_vLockBaud(port.pSerialInfo->u8Port);
  // A new own position moves every target's closest approach.
  L_MUTEX_LockWait(RES_AIS_DATA);
  T_NMEA_vAisCalculateCollisionValue();
  L_MUTEX_Unlock(RES_AIS_DATA);
}

void T_NMEA_vInitializeGPS(NMEA_RESET, NMEA_PORT_INFO*) {}

void T_NMEA_vIdentifyGPS(NMEA_PORT_INFO*) {}

void T_NMEA_vSetupSentences(NMEA_PORT_INFO*, LAYER_ID) {}

void T_NMEA_vChangeBaudRate(NMEA_PORT_INFO*, int, GPS_TYPE) {}

void T_NMEA_vNavmanSwitchToNMEA(U8) {}

void T_NMEA_vGlonassOnOff(void) {}

void T_NMEA_vLockBaud(U8 u8Port) {
  if (u8Port < 3) s_aPortStatusArray[u8Port].bLocked = TRUE;
}

void T_NMEA_vClearScanStatus(U8 u8Port) {
  if (u8Port < 3) s_aPortStatusArray[u8Port] = {};
}
