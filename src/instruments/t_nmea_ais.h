// AIS target pool of the NMEA task: the records the chart kit's AIS decoder fills and the
// walk with which the navigation task, the chart overlays and the AIS pages read them.
#pragma once

#include "system/types.h"

// The target pool's records are the chart kit AIS decoder's.
#include "platform/chartkit/ais_decoder.h"

// For 0 <= nIndex < the number of targets: TRUE with *ppAisInfo the entry. The caller holds
// RES_AIS_DATA and walks the index from 0.
BOOLEAN T_NMEA_bScanAisPoints(S32 nIndex, ais_DeviceInfo** ppAisInfo);
// TRUE when the target was not heard for too long and was dropped (the next target then
// holds the same index). The caller holds RES_AIS_DATA.
BOOLEAN T_NMEA_bAisCheckTimeout(ais_DeviceInfo* pAisInfo, U32 index);
// TRUE when the target is in CPA alarm. The caller holds RES_AIS_DATA.
BOOLEAN T_NMEA_bAisHasAlarm(ais_DeviceInfo* pAisInfo);
