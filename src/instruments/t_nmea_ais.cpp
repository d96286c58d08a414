// AIS target pool of the NMEA task. Least body until the NMEA task and its AIS decoding are
// built: the pool stays empty, so a walk ends at once and no target times out or alarms.
#include "instruments/t_nmea_ais.h"

namespace {

AISPOOL s_aAisDB = {};

}  // namespace

BOOLEAN T_NMEA_bScanAisPoints(S32 nIndex, ais_DeviceInfo** ppAisInfo) {
  if (ppAisInfo == nullptr || nIndex < 0 || static_cast<U32>(nIndex) >= s_aAisDB.NumOfTargets) return FALSE;
  *ppAisInfo = &s_aAisDB.TargetStruct[nIndex];
  return TRUE;
}

BOOLEAN T_NMEA_bAisCheckTimeout(ais_DeviceInfo*, U32) { return FALSE; }

BOOLEAN T_NMEA_bAisHasAlarm(ais_DeviceInfo* pAisInfo) {
  return pAisInfo != nullptr && pAisInfo->bAisAlarmActive ? TRUE : FALSE;
}
