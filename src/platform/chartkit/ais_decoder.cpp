// AIS decoder of the chart kit: VDM/VDO framing, multi-sentence assembly, the six-bit
// payload and the ITU-R M.1371 messages 1, 2, 3, 5, 9, 18, 19, 24 and 27 into the target pool.
//
// The assembly buffers and the times of the targets' fine positions are file-static; callers
// serialise every call with the pool's own lock, as they do for the pool.
#include "platform/chartkit/ais_decoder.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Longest payload kept: five sentences of 82 characters cover every supported message.
constexpr size_t MAX_PAYLOAD_CHARS = 400;
constexpr size_t MAX_FRAGMENTS = 9;
// One assembly per sequence id (0-9, and none) and channel (A, B, other).
constexpr size_t SEQ_SLOTS = 11;
constexpr size_t CHANNEL_SLOTS = 3;

struct Assembly {
  std::uint32_t u32Count;     // fragments of the message; 0: slot idle
  std::uint32_t u32Next;      // number of the fragment expected next
  size_t nChars;    // payload characters gathered
  std::array<char, MAX_PAYLOAD_CHARS> acPayload;
};

std::array<Assembly, SEQ_SLOTS * CHANNEL_SLOTS> s_aAssembly{};

// A long-range report (message 27: a tenth of a minute, whole knots and degrees) does not
// replace the position, speed and course of a finer report (1/10,000 minute) of the same
// target while that one is fresh: not older than the slowest regular interval of a position
// report (3 minutes: a class A ship at anchor, a slow class B vessel).
constexpr std::uint32_t FINE_POSITION_FRESH_S = 180;
// Reception time of the last fine position of each target in the pool, by MMSI.
std::unordered_map<std::uint32_t, UT_TIMEOFS> s_mapFinePosition;

// The payload as bits, most significant first.
struct Bits {
  std::array<std::uint8_t, MAX_PAYLOAD_CHARS> au8Six;
  size_t nBits;

  std::uint32_t u(size_t nStart, size_t nLen) const {
    std::uint32_t v = 0;
    for (size_t i = nStart; i < nStart + nLen; ++i) {
      std::uint32_t bit = 0;
      if (i < nBits) bit = (au8Six[i / 6] >> (5 - i % 6)) & 1u;
      v = (v << 1) | bit;
    }
    return v;
  }
  std::int32_t s(size_t nStart, size_t nLen) const {
    std::uint32_t v = u(nStart, nLen);
    if (nLen < 32 && (v & (1u << (nLen - 1))) != 0) v |= ~((1u << nLen) - 1u);
    return static_cast<std::int32_t>(v);
  }
  // Six-bit text of nChars characters; '@' ends it and trailing blanks are cut. Returns
  // the number of characters kept (0: not available).
  size_t text(size_t nStart, size_t nChars, std::uint8_t* pOut, size_t nOutSize) const {
    size_t n = 0;
    for (size_t i = 0; i < nChars && n + 1 < nOutSize; ++i) {
      std::uint32_t c = u(nStart + 6 * i, 6);
      if (c == 0) break;  // '@'
      pOut[n++] = static_cast<std::uint8_t>(c < 32 ? c + 64 : c);
    }
    while (n > 0 && pOut[n - 1] == ' ') --n;
    pOut[n] = 0;
    return n;
  }
};

int iSixBit(char c) {
  int v = static_cast<unsigned char>(c);
  if (v < 48 || v > 119 || (v > 87 && v < 96)) return -1;
  v -= 48;
  if (v > 40) v -= 8;
  return v;
}

// Splits the sentence into its comma fields (up to '*'), checking the checksum.
bool bSplit(std::string_view sv, std::array<std::string_view, 7>& aField) {
  while (!sv.empty() && (sv.back() == '\r' || sv.back() == '\n')) sv.remove_suffix(1);
  if (!sv.empty() && (sv.front() == '!' || sv.front() == '$')) sv.remove_prefix(1);
  size_t nStar = sv.find('*');
  std::string_view body = sv.substr(0, nStar);
  if (nStar != std::string_view::npos) {
    std::string_view cs = sv.substr(nStar + 1);
    if (cs.size() < 2) return false;
    std::uint32_t u32Given = 0;
    for (size_t i = 0; i < 2; ++i) {
      char c = cs[i];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      u32Given = u32Given * 16 + static_cast<std::uint32_t>(d);
    }
    std::uint8_t u8Sum = 0;
    for (char c : body) u8Sum ^= static_cast<std::uint8_t>(c);
    if (u8Sum != u32Given) return false;
  }
  size_t nField = 0;
  size_t nPos = 0;
  while (true) {
    size_t nComma = body.find(',', nPos);
    if (nField >= aField.size()) return false;
    aField[nField++] = body.substr(nPos, nComma == std::string_view::npos ? std::string_view::npos : nComma - nPos);
    if (nComma == std::string_view::npos) break;
    nPos = nComma + 1;
  }
  if (nField != 7) return false;
  std::string_view talker = aField[0];
  if (talker.size() != 5) return false;
  std::string_view kind = talker.substr(2);
  return kind == "VDM" || kind == "VDO";
}

bool bNumber(std::string_view sv, std::uint32_t u32Max, std::uint32_t* pu32) {
  if (sv.empty() || sv.size() > 3) return false;
  std::uint32_t v = 0;
  for (char c : sv) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > u32Max) return false;
  *pu32 = v;
  return true;
}

void vSetFlag(aisTargetINFO* p, enValFlagIndex e, bool bAvailable) { p->validityFlag[e] = bAvailable ? 1 : 0; }

// Class A and class B positions share their units: 1/10,000 minute, and 181/91 not available.
void vPosition(aisTargetINFO* p, std::int32_t s32Lon, std::int32_t s32Lat) {
  double dLon = s32Lon / 600000.0;
  double dLat = s32Lat / 600000.0;
  bool bOk = std::fabs(dLon) <= 180.0 && std::fabs(dLat) <= 90.0;
  if (bOk) {
    p->Longitude = dLon;
    p->Latitude = dLat;
  }
  vSetFlag(p, SHIPPOS_FLAG_INDEX, bOk);
}

void vSog(aisTargetINFO* p, std::uint32_t u32Raw, double dScale) {
  bool bOk = u32Raw != 1023;
  if (bOk) p->Sog = u32Raw * dScale;
  vSetFlag(p, SOG_FLAG_INDEX, bOk);
}

void vCog(aisTargetINFO* p, std::uint32_t u32Raw) {
  bool bOk = u32Raw < 3600;
  if (bOk) p->Cog = u32Raw / 10.0;
  vSetFlag(p, COG_FLAG_INDEX, bOk);
}

void vHeading(aisTargetINFO* p, std::uint32_t u32Raw) {
  bool bOk = u32Raw < 360;
  if (bOk) p->TrueHeading = u32Raw;
  vSetFlag(p, TRUEHEAD_FLAG_INDEX, bOk);
}

void vSecond(aisTargetINFO* p, std::uint32_t u32Raw) {
  bool bOk = u32Raw < 60;
  if (bOk) p->TimeStamp_UTCsec = static_cast<std::uint8_t>(u32Raw);
  vSetFlag(p, UTCSEC_FLAG_INDEX, bOk);
}

void vName(aisTargetINFO* p, const Bits& b, size_t nStart) {
  std::uint8_t au8[sizeof p->Name] = {};
  bool bOk = b.text(nStart, 20, au8, sizeof au8) > 0;
  if (bOk) std::memcpy(p->Name, au8, sizeof au8);
  vSetFlag(p, NAME_FLAG_INDEX, bOk);
}

void vCallSign(aisTargetINFO* p, const Bits& b, size_t nStart) {
  std::uint8_t au8[sizeof p->CallSign] = {};
  bool bOk = b.text(nStart, 7, au8, sizeof au8) > 0;
  if (bOk) std::memcpy(p->CallSign, au8, sizeof au8);
  vSetFlag(p, CALLSIGN_FLAG_INDEX, bOk);
}

void vShipType(aisTargetINFO* p, std::uint32_t u32Raw) {
  bool bOk = u32Raw != 0;
  if (bOk) p->ShipType = static_cast<std::uint8_t>(u32Raw);
  vSetFlag(p, SHIPTYPE_FLAG_INDEX, bOk);
}

void vDimensions(aisTargetINFO* p, const Bits& b, size_t nStart) {
  strDimRefPos d{b.u(nStart, 9), b.u(nStart + 9, 9), b.u(nStart + 18, 6), b.u(nStart + 24, 6)};
  bool bOk = d.DimBow_A + d.DimStern_B + d.DimPort_C + d.DimStarboard_D != 0;
  if (bOk) p->ShipDimension = d;
  vSetFlag(p, SHIPDIM_FLAG_INDEX, bOk);
}

// Minimum payload bits of each supported message (the last field read).
size_t nMinBits(std::uint32_t u32Type, std::uint32_t u32Part) {
  switch (u32Type) {
    case 1: case 2: case 3: return 143;
    case 5: return 420;
    case 9: return 134;
    case 18: return 139;
    case 19: return 301;
    case 24: return u32Part == 0 ? 160 : 162;
    case 27: return 95;
    default: return 0;
  }
}

// Finds the target with this MMSI, or inserts a zeroed one in MMSI order. nullptr when a
// new target does not fit.
ais_DeviceInfo* pFindOrInsert(AISPOOL* pPool, std::uint32_t u32Mmsi) {
  std::uint32_t n = pPool->NumOfTargets;
  std::uint32_t i = 0;
  while (i < n && pPool->TargetStruct[i].aisInfo.MMSI < u32Mmsi) ++i;
  if (i < n && pPool->TargetStruct[i].aisInfo.MMSI == u32Mmsi) return &pPool->TargetStruct[i];
  if (n >= AIS_POOL_SIZE) return nullptr;
  std::memmove(&pPool->TargetStruct[i + 1], &pPool->TargetStruct[i], (n - i) * sizeof(ais_DeviceInfo));
  ais_DeviceInfo* pEntry = &pPool->TargetStruct[i];
  std::memset(pEntry, 0, sizeof *pEntry);
  pEntry->aisInfo.validTarget = 1;
  pEntry->aisInfo.MMSI = u32Mmsi;
  pEntry->aisInfo.NavStatus = NAV_STATUS_NOT_DEFINED;
  pPool->NumOfTargets = n + 1;
  return pEntry;
}

std::uint32_t u32DecodeMessage(AISPOOL* pPool, const Bits& b, UT_TIMEOFS tReceive) {
  if (b.nBits < 38) return AIS_ERR_PAYLOAD;
  std::uint32_t u32Type = b.u(0, 6);
  std::uint32_t u32Part = u32Type == 24 && b.nBits >= 40 ? b.u(38, 2) : 0;
  size_t nMin = nMinBits(u32Type, u32Part);
  if (nMin == 0 || u32Part > 1) return AIS_ERR_UNSUPPORTED;
  if (b.nBits < nMin) return AIS_ERR_PAYLOAD;
  std::uint32_t u32Mmsi = b.u(8, 30);

  ais_DeviceInfo* pEntry = pFindOrInsert(pPool, u32Mmsi);
  if (pEntry == nullptr) return AIS_ERR_POOL_FULL;
  aisTargetINFO* p = &pEntry->aisInfo;
  pEntry->ReceiveLastTime = tReceive;
  p->LastMsg = static_cast<std::uint8_t>(u32Type);
  vSetFlag(p, MMSI_FLAG_INDEX, true);
  vSetFlag(p, LASTMSG_FLAG_INDEX, true);

  switch (u32Type) {
    case 1: case 2: case 3: {
      std::uint32_t u32Status = b.u(38, 4);
      p->NavStatus = static_cast<enNavStatus>(u32Status);
      vSetFlag(p, NAVSTATUS_FLAG_INDEX, u32Status != 15);
      std::int32_t s32Rot = b.s(42, 8);
      bool bRot = s32Rot != -128;
      if (bRot) {
        // The rate is sent as 4.733 times the square root of degrees per minute.
        double d = s32Rot / 4.733;
        p->Rot.Value = d * d;
        p->Rot.Right = s32Rot > 0 ? 1 : 0;
      }
      vSetFlag(p, ROT_FLAG_INDEX, bRot);
      vSog(p, b.u(50, 10), 0.1);
      p->PosAccuracy = static_cast<enPosAccuracy>(b.u(60, 1));
      vSetFlag(p, POSACC_FLAG_INDEX, true);
      vPosition(p, b.s(61, 28), b.s(89, 27));
      vCog(p, b.u(116, 12));
      vHeading(p, b.u(128, 9));
      vSecond(p, b.u(137, 6));
      break;
    }
    case 5: {
      std::uint32_t u32Imo = b.u(40, 30);
      if (u32Imo != 0) p->IMO = u32Imo;
      vSetFlag(p, IMO_FLAG_INDEX, u32Imo != 0);
      vCallSign(p, b, 70);
      vName(p, b, 112);
      vShipType(p, b.u(232, 8));
      vDimensions(p, b, 240);
      UT_DATETIME eta{static_cast<std::uint8_t>(b.u(274, 4)), static_cast<std::uint8_t>(b.u(278, 5)),
                      static_cast<std::uint8_t>(b.u(283, 5)), static_cast<std::uint8_t>(b.u(288, 6))};
      bool bEta = eta.Month >= 1 && eta.Month <= 12 && eta.Day >= 1 && eta.Hour < 24 && eta.Minute < 60;
      if (bEta) p->Eta = eta;
      vSetFlag(p, ETA_FLAG_INDEX, bEta);
      std::uint32_t u32Draught = b.u(294, 8);
      if (u32Draught != 0) p->Draught = u32Draught / 10.0;
      vSetFlag(p, DRAUGHT_FLAG_INDEX, u32Draught != 0);
      std::uint8_t au8[sizeof p->Destination] = {};
      bool bDest = b.text(302, 20, au8, sizeof au8) > 0;
      if (bDest) std::memcpy(p->Destination, au8, sizeof au8);
      vSetFlag(p, DEST_FLAG_INDEX, bDest);
      break;
    }
    case 9: {
      std::uint32_t u32Alt = b.u(38, 12);
      if (u32Alt != 4095) p->Altitude = u32Alt;
      vSetFlag(p, ALTITUDE_FLAG_INDEX, u32Alt != 4095);
      vSog(p, b.u(50, 10), 1.0);
      p->PosAccuracy = static_cast<enPosAccuracy>(b.u(60, 1));
      vSetFlag(p, POSACC_FLAG_INDEX, true);
      vPosition(p, b.s(61, 28), b.s(89, 27));
      vCog(p, b.u(116, 12));
      vSecond(p, b.u(128, 6));
      break;
    }
    case 18: case 19: {
      vSog(p, b.u(46, 10), 0.1);
      p->PosAccuracy = static_cast<enPosAccuracy>(b.u(56, 1));
      vSetFlag(p, POSACC_FLAG_INDEX, true);
      vPosition(p, b.s(57, 28), b.s(85, 27));
      vCog(p, b.u(112, 12));
      vHeading(p, b.u(124, 9));
      vSecond(p, b.u(133, 6));
      if (u32Type == 19) {
        vName(p, b, 143);
        vShipType(p, b.u(263, 8));
        vDimensions(p, b, 271);
      }
      break;
    }
    case 27: {
      // Long-range broadcast: position in 1/10 minute, speed in knots, course in degrees.
      const auto it = s_mapFinePosition.find(u32Mmsi);
      const bool bFineFresh = it != s_mapFinePosition.end() &&
                              static_cast<std::uint32_t>(tReceive) - static_cast<std::uint32_t>(it->second) < FINE_POSITION_FRESH_S;
      std::uint32_t u32Status = b.u(40, 4);
      p->NavStatus = static_cast<enNavStatus>(u32Status);
      vSetFlag(p, NAVSTATUS_FLAG_INDEX, u32Status != 15);
      if (bFineFresh) break;
      p->PosAccuracy = static_cast<enPosAccuracy>(b.u(38, 1));
      vSetFlag(p, POSACC_FLAG_INDEX, true);
      vPosition(p, b.s(44, 18) * 1000, b.s(62, 17) * 1000);
      std::uint32_t u32Speed = b.u(79, 6);
      if (u32Speed != 63) p->Sog = u32Speed;
      vSetFlag(p, SOG_FLAG_INDEX, u32Speed != 63);
      std::uint32_t u32Course = b.u(85, 9);
      if (u32Course < 360) p->Cog = u32Course;
      vSetFlag(p, COG_FLAG_INDEX, u32Course < 360);
      break;
    }
    case 24: {
      if (u32Part == 0) {
        vName(p, b, 40);
      } else {
        vShipType(p, b.u(40, 8));
        vCallSign(p, b, 90);
        // An auxiliary craft (MMSI 98xxxxxxx) sends its mother ship's MMSI in place of
        // its dimensions.
        if (u32Mmsi / 10000000 != 98) vDimensions(p, b, 132);
      }
      break;
    }
    default:
      break;
  }
  const bool bFineReport = u32Type <= 3 || u32Type == 9 || u32Type == 18 || u32Type == 19;
  if (bFineReport && p->validityFlag[SHIPPOS_FLAG_INDEX]) s_mapFinePosition[u32Mmsi] = tReceive;
  return AIS_OK;
}

}  // namespace

void ais_InitStruct(AISPOOL* pPool) {
  if (pPool != nullptr) std::memset(pPool, 0, sizeof *pPool);
  for (Assembly& a : s_aAssembly) a.u32Count = 0;
  s_mapFinePosition.clear();
}

std::uint32_t ais_DecodeVDM(AISPOOL* pPool, std::uint32_t* pu32FragCount, std::uint32_t* pu32FragNum, const char* pSentence,
                  const UT_TIMEOFS* pReceiveTime) {
  if (pPool == nullptr || pSentence == nullptr) return AIS_ERR_ARGUMENT;
  std::array<std::string_view, 7> aField;
  if (!bSplit(std::string_view(pSentence, ::strnlen(pSentence, 256)), aField)) return AIS_ERR_FORMAT;
  std::uint32_t u32Count = 0;
  std::uint32_t u32Num = 0;
  std::uint32_t u32Fill = 0;
  if (!bNumber(aField[1], MAX_FRAGMENTS, &u32Count) || !bNumber(aField[2], MAX_FRAGMENTS, &u32Num) ||
      u32Count == 0 || u32Num == 0 || u32Num > u32Count)
    return AIS_ERR_FORMAT;
  if (!bNumber(aField[6], 5, &u32Fill)) return AIS_ERR_FORMAT;
  if (pu32FragCount != nullptr) *pu32FragCount = u32Count;
  if (pu32FragNum != nullptr) *pu32FragNum = u32Num;
  std::string_view payload = aField[5];
  for (char c : payload)
    if (iSixBit(c) < 0) return AIS_ERR_PAYLOAD;
  if (aField[3].size() > 1 || (aField[3].size() == 1 && (aField[3][0] < '0' || aField[3][0] > '9')))
    return AIS_ERR_FORMAT;

  Bits bits;
  size_t nChars = 0;
  if (u32Count == 1) {
    if (payload.size() > MAX_PAYLOAD_CHARS) return AIS_ERR_PAYLOAD;
    std::memcpy(bits.au8Six.data(), payload.data(), payload.size());
    nChars = payload.size();
  } else {
    size_t nSeq = aField[3].empty() ? 10 : static_cast<size_t>(aField[3][0] - '0');
    char cChannel = aField[4].size() == 1 ? aField[4][0] : 0;
    size_t nChannel = (cChannel == 'A' || cChannel == '1') ? 0 : (cChannel == 'B' || cChannel == '2') ? 1 : 2;
    Assembly& a = s_aAssembly[nSeq * CHANNEL_SLOTS + nChannel];
    if (u32Num == 1) {
      a.u32Count = u32Count;
      a.u32Next = 1;
      a.nChars = 0;
    } else if (a.u32Count != u32Count || a.u32Next != u32Num) {
      a.u32Count = 0;  // a fragment lost: the message is dropped
      return AIS_ERR_FRAGMENT;
    }
    if (a.nChars + payload.size() > MAX_PAYLOAD_CHARS) {
      a.u32Count = 0;
      return AIS_ERR_PAYLOAD;
    }
    std::memcpy(a.acPayload.data() + a.nChars, payload.data(), payload.size());
    a.nChars += payload.size();
    if (u32Num < u32Count) {
      // Only the last fragment's fill bits count.
      ++a.u32Next;
      return AIS_OK;
    }
    a.u32Count = 0;
    std::memcpy(bits.au8Six.data(), a.acPayload.data(), a.nChars);
    nChars = a.nChars;
  }
  for (size_t i = 0; i < nChars; ++i) bits.au8Six[i] = static_cast<std::uint8_t>(iSixBit(static_cast<char>(bits.au8Six[i])));
  if (nChars * 6 < u32Fill) return AIS_ERR_PAYLOAD;
  bits.nBits = nChars * 6 - u32Fill;
  return u32DecodeMessage(pPool, bits, pReceiveTime != nullptr ? *pReceiveTime : 0);
}

std::uint32_t ais_RemoveTarget(AISPOOL* pPool, std::uint32_t u32Index) {
  if (pPool == nullptr || u32Index >= pPool->NumOfTargets) return AIS_ERR_ARGUMENT;
  std::uint32_t n = pPool->NumOfTargets;
  s_mapFinePosition.erase(pPool->TargetStruct[u32Index].aisInfo.MMSI);
  std::memmove(&pPool->TargetStruct[u32Index], &pPool->TargetStruct[u32Index + 1],
               (n - u32Index - 1) * sizeof(ais_DeviceInfo));
  std::memset(&pPool->TargetStruct[n - 1], 0, sizeof(ais_DeviceInfo));
  pPool->NumOfTargets = n - 1;
  return AIS_OK;
}
