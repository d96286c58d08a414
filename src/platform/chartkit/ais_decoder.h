// AIS decoder of the chart kit: the target pool records, and the operations that zero the
// pool, decode one VDM/VDO sentence into it and remove one target.
//
// Pool invariants: targets occupy entries 0 .. NumOfTargets-1 in ascending MMSI order, every
// entry from NumOfTargets on has validTarget zero, and the pool never holds more than
// AIS_POOL_SIZE targets (a new MMSI beyond that is refused and the pool stays unchanged).
#pragma once

#include <cstdint>

// The chart kit's four-byte boolean (zero false).
typedef std::int32_t BOOL;
// Seconds since 1970, signed.
typedef std::int32_t UT_TIMEOFS;

inline constexpr std::uint32_t AIS_POOL_SIZE = 150;

// Result codes of the decoder.
inline constexpr std::uint32_t AIS_OK = 0x80000000u;          // message decoded, or fragment stored
inline constexpr std::uint32_t AIS_ERR_FORMAT = 0x3001u;      // malformed sentence or checksum
inline constexpr std::uint32_t AIS_ERR_PAYLOAD = 0x3002u;     // bad six-bit character or short payload
inline constexpr std::uint32_t AIS_ERR_UNSUPPORTED = 0x3003u; // message type not decoded
inline constexpr std::uint32_t AIS_ERR_FRAGMENT = 0x3004u;    // fragment out of sequence
inline constexpr std::uint32_t AIS_ERR_POOL_FULL = 0x3005u;   // a new target with the pool full
inline constexpr std::uint32_t AIS_ERR_ARGUMENT = 0x3006u;    // null pointer or bad index

typedef enum tag_enNavStatus {
  UNDER_WAY_USING_ENGINE = 0,
  AT_ANCHOR = 1,
  NOT_UNDER_COMMAND = 2,
  RESTRICTED_MANOEUVERABILITY = 3,
  CONSTRAINED_BY_DRAUGHT = 4,
  MOORED = 5,
  AGROUND = 6,
  ENGAGED_IN_FISHING = 7,
  UNDER_WAY_SAILING = 8,
  NAV_STATUS_NOT_DEFINED = 15
} enNavStatus;

typedef enum tag_enPosAccuracy { GREATER_TEN_METERS = 0, LOWER_TEN_METERS = 1 } enPosAccuracy;

typedef enum tag_enValFlagIndex {
  MMSI_FLAG_INDEX = 0,
  LASTMSG_FLAG_INDEX,
  NAVSTATUS_FLAG_INDEX,
  ROT_FLAG_INDEX,
  SOG_FLAG_INDEX,
  COG_FLAG_INDEX,
  POSACC_FLAG_INDEX,
  SHIPPOS_FLAG_INDEX,
  SHIPTYPE_FLAG_INDEX,
  SHIPDIM_FLAG_INDEX,
  TRUEHEAD_FLAG_INDEX,
  UTCSEC_FLAG_INDEX,
  ALTITUDE_FLAG_INDEX,
  NAME_FLAG_INDEX,
  IMO_FLAG_INDEX,
  DEST_FLAG_INDEX,
  ETA_FLAG_INDEX,
  CALLSIGN_FLAG_INDEX,
  DRAUGHT_FLAG_INDEX,
  NUM_OF_VALIDITY_FLAGS
} enValFlagIndex;

typedef struct tag_strRot {
  double Value;  // degrees per minute
  BOOL Right;    // turning to starboard
} strRot;

typedef struct tag_strDimRefPos {
  std::uint32_t DimBow_A;
  std::uint32_t DimStern_B;
  std::uint32_t DimPort_C;
  std::uint32_t DimStarboard_D;
} strDimRefPos;

typedef struct tag_UT_DATETIME {
  std::uint8_t Month;
  std::uint8_t Day;
  std::uint8_t Hour;
  std::uint8_t Minute;
} UT_DATETIME;

// One decoded target.
typedef struct tag_aisTargetINFO {
  BOOL validTarget;
  std::uint32_t MMSI;
  std::uint8_t LastMsg;
  enNavStatus NavStatus;
  strRot Rot;
  double Sog;  // knots
  enPosAccuracy PosAccuracy;
  double Latitude;   // degrees, north positive
  double Longitude;  // degrees, east positive
  double Cog;        // degrees true
  std::uint32_t TrueHeading;
  std::uint8_t TimeStamp_UTCsec;
  std::uint32_t Altitude;  // metres
  std::uint8_t Name[21];
  std::uint8_t ShipType;
  strDimRefPos ShipDimension;
  std::uint32_t IMO;
  std::uint8_t CallSign[8];
  UT_DATETIME Eta;
  std::uint8_t Destination[21];
  double Draught;  // metres
  double CPA;      // distance at the closest point of approach
  double TCPA;     // minutes to it; 0 when not closing
  BOOL validityFlag[NUM_OF_VALIDITY_FLAGS];
} aisTargetINFO;

// One pool entry.
typedef struct tag_ais_DeviceInfo {
  aisTargetINFO aisInfo;
  UT_TIMEOFS ReceiveLastTime;  // reception time of the last sentence of this target
  BOOL bAisAlarmActive;
  BOOL bAisAlarmCleared;
  char sAlarmString[21];
} ais_DeviceInfo;

typedef struct tag_AISPOOL {
  ais_DeviceInfo TargetStruct[AIS_POOL_SIZE];
  std::uint32_t NumOfTargets;
} AISPOOL;

// Zeroes the pool (no targets) and forgets any half-assembled multi-sentence message.
void ais_InitStruct(AISPOOL* pPool);

// Decodes one VDM or VDO sentence, given from the talker on ("AIVDM,1,1,,A,<payload>,0*hh",
// a leading '!' and a trailing CR/LF are tolerated; the checksum is checked when present).
// *pu32FragCount and *pu32FragNum receive the sentence's fragment count and number. A
// fragment of a multi-sentence message is stored until its last fragment arrives. A
// completed message inserts or updates its target (by MMSI) with *pReceiveTime as
// ReceiveLastTime. Returns AIS_OK for a decoded message or a stored fragment, otherwise
// one of the AIS_ERR_ codes with the pool unchanged.
std::uint32_t ais_DecodeVDM(AISPOOL* pPool, std::uint32_t* pu32FragCount, std::uint32_t* pu32FragNum, const char* pSentence,
                  const UT_TIMEOFS* pReceiveTime);

// Removes entry u32Index: later entries move down one place with their receive time and
// alarm flags, the freed last entry is zeroed and the count falls by one.
std::uint32_t ais_RemoveTarget(AISPOOL* pPool, std::uint32_t u32Index);
