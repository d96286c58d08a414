// AIS target pool of the NMEA task: the records the chart kit's AIS decoder fills, the
// collision values (CPA, TCPA) computed on top of them, the alarm decision, the time-out
// and the walk with which the navigation task, the chart overlays and the AIS pages read
// them. Every access to the pool is made holding RES_AIS_DATA. It lives beside the
// navigation store so that the NMEA task that fills it and the chart and pages that read it
// all stand above it; who hears of dropped targets registers for it.
#pragma once

#include <string>

#include "system/types.h"

// The target pool's records are the chart kit AIS decoder's.
#include "platform/chartkit/ais_decoder.h"

// Targets silent this long (seconds of IDTM) are dropped by the time-out check.
inline constexpr U32 AIS_TARGET_TIMEOUT_S = 960;

// Zeroes the pool (task start).
void T_NMEA_vAisInit(void);
// The pool as the host control channel's "ais" answer (tools/unitctl ais): a first line with
// the number of targets, then one line per target, "MMSI LATITUDE LONGITUDE" in degrees.
std::string T_NMEA_sAisDescribePool(void);
// Registers that answer with the host control channel.
void T_NMEA_vAisRegisterQuery(void);
// The pool itself, for the decoder hand-off. Use only holding RES_AIS_DATA.
AISPOOL* T_NMEA_pGetAisPool(void);

// For 0 <= nIndex < the number of targets: TRUE with *ppAisInfo the entry; otherwise FALSE
// and *ppAisInfo untouched. The caller holds RES_AIS_DATA and walks the index from 0.
BOOLEAN T_NMEA_bScanAisPoints(S32 nIndex, ais_DeviceInfo** ppAisInfo);
// Number of targets in the pool.
U32 T_NMEA_u32GetAisNumOfTargets(void);
// Index of the target with this MMSI, or -1. Takes RES_AIS_DATA itself.
int T_NMEA_s32GetAisIndex(U32 nMMSI);
// TRUE when the target was not heard for AIS_TARGET_TIMEOUT_S and was dropped (the next
// target then holds the same index). The caller holds RES_AIS_DATA. The removal listener
// (the AIS target list) is told of it by T_NMEA_vAisDeliverRemovals, which the caller runs
// after releasing the lock (so the list's own lock order, RES_NAV_EDIT then RES_AIS_DATA,
// is kept).
BOOLEAN T_NMEA_bAisCheckTimeout(ais_DeviceInfo* pAisInfo, U32 index);
// The listener of dropped targets: the MMSI and the index the target held. One listener;
// a later registration replaces it, nullptr removes it. Registered at start-up.
typedef void AIS_REMOVAL_FUNCTION(U32 u32Mmsi, S32 s32Index);
void T_NMEA_vAisRegisterRemovalListener(AIS_REMOVAL_FUNCTION* pListener);
// Tells the removal listener of the targets dropped since the last call (they are
// forgotten when none is registered). Call it without RES_AIS_DATA held.
void T_NMEA_vAisDeliverRemovals(void);
// TRUE when the target is in CPA alarm. Changes nothing. The caller holds RES_AIS_DATA.
BOOLEAN T_NMEA_bAisHasAlarm(ais_DeviceInfo* pAisInfo);
// Recomputes CPA and TCPA of every target from the own boat's data-store items. The caller
// holds RES_AIS_DATA.
void T_NMEA_vAisCalculateCollisionValue(void);
// Dead reckoning on the Mercator plane: the point reached from *ptCurPointMM after timeMin
// minutes at speed knots on course cog degrees.
void T_NMEA_vCalFuturePos(const POINT* ptCurPointMM, double speed, double cog, double timeMin,
                          POINT* ptFuturePointMM);
// Rhumb-line distance in nautical miles between two Mercator points; 0 when a point lies
// beyond the projection's latitude range.
void T_NMEA_vCalculateDistance(POINT shipPos1, POINT shipPos2, double* fDistance);
// Text of an ITU-R M.1371 ship-type code in language nLang (" " for codes not in the table).
void T_NMEA_vGetShipTypeStr(U32 nShipType, U32 nLang, char* pShipTypeStr);
