// AIS target pool of the NMEA task: the records the chart kit's AIS decoder fills and the
// walk with which the navigation task, the chart overlays and the AIS pages read them.
#pragma once

#include "system/types.h"

// The chart kit's four-byte boolean (zero false).
typedef S32 BOOL;

inline constexpr U32 AIS_POOL_SIZE = 150;

typedef struct tag_strRot {
  double Value;
  BOOL Right;
} strRot;

typedef struct tag_strDimRefPos {
  U32 DimBow_A;
  U32 DimStern_B;
  U32 DimPort_C;
  U32 DimStarboard_D;
} strDimRefPos;

typedef struct tag_UT_DATETIME {
  U8 Month;
  U8 Day;
  U8 Hour;
  U8 Minute;
} UT_DATETIME;

// One decoded target.
typedef struct tag_aisTargetINFO {
  BOOL validTarget;
  U32 MMSI;
  U8 LastMsg;
  S32 NavStatus;
  strRot Rot;
  double Sog;  // knots
  S32 PosAccuracy;
  double Latitude;   // degrees, north positive
  double Longitude;  // degrees, east positive
  double Cog;        // degrees true
  U32 TrueHeading;
  U8 TimeStamp_UTCsec;
  U32 Altitude;
  U8 Name[21];
  U8 ShipType;
  strDimRefPos ShipDimension;
  U32 IMO;
  U8 CallSign[8];
  UT_DATETIME Eta;
  U8 Destination[21];
  double Draught;
  double CPA;   // distance at the closest point of approach
  double TCPA;  // minutes to it; 0 when not closing
  BOOL validityFlag[19];
} aisTargetINFO;

// One pool entry.
typedef struct tag_ais_DeviceInfo {
  aisTargetINFO aisInfo;
  S32 ReceiveLastTime;  // IDTM of the last sentence
  BOOL bAisAlarmActive;
  BOOL bAisAlarmCleared;
  char sAlarmString[21];
} ais_DeviceInfo;

typedef struct tag_AISPOOL {
  ais_DeviceInfo TargetStruct[AIS_POOL_SIZE];
  U32 NumOfTargets;
} AISPOOL;

// For 0 <= nIndex < the number of targets: TRUE with *ppAisInfo the entry. The caller holds
// RES_AIS_DATA and walks the index from 0.
BOOLEAN T_NMEA_bScanAisPoints(S32 nIndex, ais_DeviceInfo** ppAisInfo);
// TRUE when the target was not heard for too long and was dropped (the next target then
// holds the same index). The caller holds RES_AIS_DATA.
BOOLEAN T_NMEA_bAisCheckTimeout(ais_DeviceInfo* pAisInfo, U32 index);
// TRUE when the target is in CPA alarm. The caller holds RES_AIS_DATA.
BOOLEAN T_NMEA_bAisHasAlarm(ais_DeviceInfo* pAisInfo);
