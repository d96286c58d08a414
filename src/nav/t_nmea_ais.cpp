// AIS target pool of the NMEA task: the pool the chart kit's decoder fills, the collision
// values of every target against the own boat, the CPA alarm decision, the time-out of
// silent targets and the read operations of the pool.
#include "nav/t_nmea_ais.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "drivers/h_control.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/u_nav.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "util/language.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

// Keeps the one AIS target pool and works out from it how close each target will come to the own
// boat. The decoder fills the pool through T_NMEA_pGetAisPool, the collision calculation writes
// CPA and TCPA into its entries, and the alarm decision reads those two values back, so the
// calculation has to run before the decision. Targets dropped for silence leave the pool under
// RES_AIS_DATA but reach the listener through a separate queue, once that lock is released.
AISPOOL s_aAisDB = {};

// Removals by the time-out that the AIS target list has still to hear of. Filled under
// RES_AIS_DATA, delivered without it.
struct Removal {
  U32 u32Mmsi;
  // The index at the moment of removal. If neighbours 3 and 4 are dropped in one walk, both are
  // noted as 3, so the entries make sense only in the order they were queued.
  S32 s32Index;
};
// Taken inside RES_AIS_DATA by the time-out check, so code holding it must not wait for
// RES_AIS_DATA.
std::mutex s_removalLock;
std::array<Removal, AIS_POOL_SIZE> s_aRemovals{};
size_t s_nRemovals = 0;
std::atomic<AIS_REMOVAL_FUNCTION*> s_pRemovalListener{nullptr};

// Mercator metres per minute per knot, per 1,024 ground metres of the scaling factor.
constexpr double kKnotMinuteScaled = 30.866666666666667 / 1024.0;

POINT s_ptTarget(const aisTargetINFO& info) {
  POSITION pos{info.Latitude, info.Longitude};
  POINT pt{0, 0};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

// The own boat's course: IHDC when present, else IHDG. FALSE when neither is.
bool s_bOwnHeading(float* pfHeading) {
  BOOLEAN bValid = FALSE;
  float f = 0.0f;
  bool bHave = H_DATABASE_bFetchFloat(FCID_IHDG, &f, &bValid, nullptr);
  float fCompass = 0.0f;
  if (H_DATABASE_bFetchFloat(FCID_IHDC, &fCompass, &bValid, nullptr)) {
    f = fCompass;
    bHave = true;
  }
  *pfHeading = f;
  return bHave;
}

// Toward zero into S32. A value beyond S32 (an absurd speed or heading from a faulty sentence)
// saturates and NaN gives 0, where a plain conversion is undefined.
S32 s_nTruncate(double d) {
  // Tested first because NaN fails both comparisons below and would reach the cast.
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<S32>::max())) return std::numeric_limits<S32>::max();
  if (d <= static_cast<double>(std::numeric_limits<S32>::min())) return std::numeric_limits<S32>::min();
  return static_cast<S32>(d);
}

S32 s_nSaturate(S64 v) {
  return static_cast<S32>(
      std::clamp<S64>(v, std::numeric_limits<S32>::min(), std::numeric_limits<S32>::max()));
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
S32 s_nNearest(double d) { return s_nTruncate(std::nearbyint(d)); }

}  // namespace

void T_NMEA_vAisInit(void) {
  L_MUTEX_LockWait(RES_AIS_DATA);
  ais_InitStruct(&s_aAisDB);
  L_MUTEX_Unlock(RES_AIS_DATA);
  // The queue is emptied too, so that no removal from the old pool is delivered after the restart.
  std::lock_guard<std::mutex> guard(s_removalLock);
  s_nRemovals = 0;
}

AISPOOL* T_NMEA_pGetAisPool(void) { return &s_aAisDB; }

std::string T_NMEA_sAisDescribePool(void) {
  L_MUTEX_LockWait(RES_AIS_DATA);
  std::string text = std::to_string(s_aAisDB.NumOfTargets) + " targets\n";
  ais_DeviceInfo* pTarget = nullptr;
  // The scan takes no lock itself; the one taken above keeps count and entries steady for the
  // whole text.
  for (S32 nIndex = 0; T_NMEA_bScanAisPoints(nIndex, &pTarget); ++nIndex) {
    char acLine[80];
    std::snprintf(acLine, sizeof acLine, "%u %.7f %.7f\n", static_cast<unsigned>(pTarget->aisInfo.MMSI),
                  pTarget->aisInfo.Latitude, pTarget->aisInfo.Longitude);
    text += acLine;
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
  return text;
}

void T_NMEA_vAisRegisterQuery(void) {
  H_CONTROL_vRegister("ais", [](const std::string&) { return T_NMEA_sAisDescribePool(); });
}

void T_NMEA_vAisRegisterRemovalListener(AIS_REMOVAL_FUNCTION* pListener) { s_pRemovalListener.store(pListener); }

BOOLEAN T_NMEA_bScanAisPoints(S32 nIndex, ais_DeviceInfo** ppAisInfo) {
  if (ppAisInfo == nullptr || nIndex < 0 || static_cast<U32>(nIndex) >= s_aAisDB.NumOfTargets) return FALSE;
  *ppAisInfo = &s_aAisDB.TargetStruct[nIndex];
  return TRUE;
}

U32 T_NMEA_u32GetAisNumOfTargets(void) { return s_aAisDB.NumOfTargets; }

// The lock is released before the return, so a later removal can shift the targets. A caller that
// goes on to use the index must hold RES_AIS_DATA across both steps.
int T_NMEA_s32GetAisIndex(U32 nMMSI) {
  int nFound = -1;
  L_MUTEX_LockWait(RES_AIS_DATA);
  for (U32 i = 0; i < s_aAisDB.NumOfTargets; ++i) {
    if (s_aAisDB.TargetStruct[i].aisInfo.MMSI == nMMSI) {
      nFound = static_cast<int>(i);
      break;
    }
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
  return nFound;
}

BOOLEAN T_NMEA_bAisCheckTimeout(ais_DeviceInfo* pAisInfo, U32 index) {
  // Pointer and index must name the same entry, since the silence is read through one and the
  // removal made by the other.
  if (pAisInfo == nullptr || index >= s_aAisDB.NumOfTargets || pAisInfo != &s_aAisDB.TargetStruct[index])
    return FALSE;
  U32 u32Now = 0;
  BOOLEAN bValid = FALSE;
  // Without a time there is nothing to measure the silence by: the target stays.
  if (!H_DATABASE_bFetchU32(FCID_IDTM, &u32Now, &bValid, nullptr)) return FALSE;
  U32 u32Silence = u32Now - static_cast<U32>(pAisInfo->ReceiveLastTime);
  // With IDTM at 2000, a target last heard at 1040 has been silent for 960 s and goes; one heard
  // at 1041 stays.
  if (u32Silence < AIS_TARGET_TIMEOUT_S) return FALSE;
  // Copied before the removal, after which this entry may hold the next target.
  U32 u32Mmsi = pAisInfo->aisInfo.MMSI;
  ais_RemoveTarget(&s_aAisDB, index);
  std::lock_guard<std::mutex> guard(s_removalLock);
  if (s_nRemovals < s_aRemovals.size()) s_aRemovals[s_nRemovals++] = {u32Mmsi, static_cast<S32>(index)};
  return TRUE;
}

void T_NMEA_vAisDeliverRemovals(void) {
  std::array<Removal, AIS_POOL_SIZE> aCopy;
  size_t n = 0;
  {
    // The queue is copied and emptied under its lock, and the listener runs after it is released.
    // The listener may therefore take locks of its own, and a time-out check on another task is
    // not held up by it.
    std::lock_guard<std::mutex> guard(s_removalLock);
    n = s_nRemovals;
    std::copy_n(s_aRemovals.begin(), n, aCopy.begin());
    s_nRemovals = 0;
  }
  AIS_REMOVAL_FUNCTION* pListener = s_pRemovalListener.load();
  if (pListener == nullptr) return;
  for (size_t i = 0; i < n; ++i) pListener(aCopy[i].u32Mmsi, aCopy[i].s32Index);
}

// Works in whole degrees and whole metres. At 10 knots for 1 minute m is 308; a scaling factor of
// 2048 doubles it to 616 Mercator metres, which sine and cosine, scaled by 65536, split into x and
// y. The factor is taken at the starting latitude and kept for the whole run.
void T_NMEA_vCalFuturePos(const POINT* ptCurPointMM, double speed, double cog, double timeMin,
                          POINT* ptFuturePointMM) {
  S32 h = s_nNearest(cog);
  S32 m = s_nTruncate(speed * 30.866666666666667 * timeMin);
  // Wide enough for any m; a point run off the S32 plane saturates at its edge.
  S64 d = (static_cast<S64>(m) * U_NAV_u16ScalingMMPerKm(ptCurPointMM->y)) / 1024;
  ptFuturePointMM->x = s_nSaturate(ptCurPointMM->x + ((static_cast<S64>(U_NAV_nIntSin(h)) * d) >> 16));
  ptFuturePointMM->y = s_nSaturate(ptCurPointMM->y + ((static_cast<S64>(U_NAV_nIntCos(h)) * d) >> 16));
}

void T_NMEA_vCalculateDistance(POINT shipPos1, POINT shipPos2, double* fDistance) {
  POSITION from{};
  POSITION to{};
  double dCourse = 0.0;
  double dDistance = 0.0;
  // A distance of 0 also stands for "could not be computed", which is why the alarm decision
  // accepts only distances above 0.
  if (nv_MeterToDegr(&shipPos1, &from) == NV_OK && nv_MeterToDegr(&shipPos2, &to) == NV_OK) {
    nv_RouteAngle(&shipPos1, &shipPos2, &dCourse);
    if (!NV_bUsable(nv_CalcDistance(&from, &to, dCourse, &dDistance))) dDistance = 0.0;
  }
  *fDistance = dDistance;
}

// Takes the motion of each target relative to the own boat and finds the time at which the two are
// closest. When one of the four required own-boat items is absent it returns at once, and the CPA
// and TCPA of the previous run stay in the pool.
void T_NMEA_vAisCalculateCollisionValue(void) {
  float fSog = 0.0f;
  float fHeading = 0.0f;
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(FCID_ISOG, &fSog, &bValid, nullptr)) return;
  if (!H_DATABASE_bFetchFloat(FCID_IHDG, &fHeading, &bValid, nullptr)) return;
  if (!H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, &bValid, nullptr)) return;
  if (!H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, &bValid, nullptr)) return;
  float fCompass = 0.0f;
  if (H_DATABASE_bFetchFloat(FCID_IHDC, &fCompass, &bValid, nullptr)) fHeading = fCompass;
  const POINT own{s32Lon, s32Lat};

  const float v = static_cast<float>(dConvertFromInternal(fSog, D_SPEED, U_KNOTS));
  float f = 0.0f;
  // Own speed in Mercator metres per minute. At 0.25 knots or less it stays 0, and the loop then
  // gives the targets their present distance as CPA and a TCPA of 0.
  if (v > 0.25f) f = static_cast<float>(v * kKnotMinuteScaled * U_NAV_u16ScalingMMPerKm(own.y));
  const S32 a = s_nNearest(fHeading);
  const S32 nOwnX = s_nTruncate(static_cast<float>(U_NAV_nIntSin(a)) * f) >> 16;
  const S32 nOwnY = s_nTruncate(static_cast<float>(U_NAV_nIntCos(a)) * f) >> 16;

  // Ends at the first entry not marked valid, so it relies on the targets being packed from index
  // 0 without gaps.
  for (U32 i = 0; i < AIS_POOL_SIZE && s_aAisDB.TargetStruct[i].aisInfo.validTarget != 0; ++i) {
    aisTargetINFO& t = s_aAisDB.TargetStruct[i].aisInfo;
    const POINT p = s_ptTarget(t);
    const float g = static_cast<float>(t.Sog * kKnotMinuteScaled * U_NAV_u16ScalingMMPerKm(p.y));
    const S32 b = s_nNearest(t.Cog);
    // Target velocity minus own velocity, in whole Mercator metres per minute, as if the own boat
    // stood still.
    const S32 vx = (s_nTruncate(g * static_cast<float>(U_NAV_nIntSin(b))) >> 16) - nOwnX;
    const S32 vy = (s_nTruncate(g * static_cast<float>(U_NAV_nIntCos(b))) >> 16) - nOwnY;
    const double q = static_cast<double>(vx) * vx + static_cast<double>(vy) * vy;
    double dRange = 0.0;
    // vx and vy are whole numbers, so q is this small only when both are 0. The test also keeps
    // the division below from dividing by 0.
    if (q <= 0.0001 || f == 0.0f) {
      t.TCPA = 0.0;
      T_NMEA_vCalculateDistance(own, p, &dRange);
      t.CPA = dRange;
      continue;
    }
    // Minutes until the separation is smallest. A target 3000 m due east closing at 300 m per
    // minute has vx = -300 and own.x - p.x = -3000, giving 900000 / 90000 = 10. A result of 0 or
    // less means the closest point is now or already past.
    const double tMin = (static_cast<double>(vx) * (own.x - p.x) + static_cast<double>(vy) * (own.y - p.y)) / q;
    if (tMin <= 0.0) {
      t.TCPA = 0.0;
      T_NMEA_vCalculateDistance(own, p, &dRange);
      t.CPA = dRange;
      continue;
    }
    t.TCPA = tMin;
    POINT ownAhead{};
    POINT targetAhead{};
    // Both positions are moved on by the same time, each with the scaling of its own latitude, and
    // the distance between them in nautical miles is the CPA.
    T_NMEA_vCalFuturePos(&own, v, a, tMin, &ownAhead);
    T_NMEA_vCalFuturePos(&p, t.Sog, t.Cog, tMin, &targetAhead);
    T_NMEA_vCalculateDistance(ownAhead, targetAhead, &dRange);
    t.CPA = dRange;
  }
}

// Relies on CPA and TCPA from the last T_NMEA_vAisCalculateCollisionValue. The CPA limit is
// compared in nautical miles and the TCPA limit in minutes.
BOOLEAN T_NMEA_bAisHasAlarm(ais_DeviceInfo* pAisInfo) {
  if (pAisInfo == nullptr) return FALSE;
  const aisTargetINFO& t = pAisInfo->aisInfo;
  const POINT p = s_ptTarget(t);
  float fHeading = 0.0f;
  s_bOwnHeading(&fHeading);  // none: north
  // Limits never stored by the AIS limits editor: no alarm can be raised.
  float fCpaLimit = 0.0f;
  U32 u32TcpaLimit = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(FCID_SCPA, &fCpaLimit, &bValid, nullptr)) return FALSE;
  if (!H_DATABASE_bFetchU32(FCID_STCP, &u32TcpaLimit, &bValid, nullptr)) return FALSE;
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  BOOLEAN bLatValid = FALSE;
  BOOLEAN bLonValid = FALSE;
  // The position must be marked valid as well as present; otherwise there is no alarm.
  if (!H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, &bLatValid, nullptr) || !bLatValid) return FALSE;
  if (!H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, &bLonValid, nullptr) || !bLonValid) return FALSE;
  const POINT own{s32Lon, s32Lat};
  const double dLimit = fCpaLimit;

  double r = 0.0;
  T_NMEA_vCalculateDistance(own, p, &r);
  // A target already inside the limit alarms whatever its course, even when it is moving away. The
  // tests below concern only targets still outside it.
  if (r > 0.0 && r <= dLimit) return TRUE;
  if (t.CPA > dLimit) return FALSE;
  if (t.TCPA <= 0.0) return FALSE;
  if (t.TCPA <= static_cast<double>(u32TcpaLimit)) return TRUE;

  // The approach lies beyond the time limit: compare the positions at the limit.
  float fSog = 0.0f;
  if (!H_DATABASE_bFetchFloat(FCID_ISOG, &fSog, &bValid, nullptr)) fSog = 0.0f;  // none: stopped
  const float v = static_cast<float>(dConvertFromInternal(fSog, D_SPEED, U_KNOTS));
  POINT ownAhead{};
  POINT targetAhead{};
  // With limits of 0.5 miles and 10 minutes, a target with CPA 0.2 and TCPA 12 gets this far. It
  // alarms only if the two boats are already within 0.5 miles of each other at minute 10.
  T_NMEA_vCalFuturePos(&own, v, fHeading, u32TcpaLimit, &ownAhead);
  T_NMEA_vCalFuturePos(&p, t.Sog, t.Cog, u32TcpaLimit, &targetAhead);
  double r2 = 0.0;
  T_NMEA_vCalculateDistance(ownAhead, targetAhead, &r2);
  return r2 > 0.0 && r2 <= dLimit ? TRUE : FALSE;
}

// Gets no buffer size, so the caller must provide room for the longest text, including the wide
// ones. Whole decades are matched first, and the switch handles the codes that have a meaning of
// their own.
void T_NMEA_vGetShipTypeStr(U32 nShipType, U32 nLang, char* pShipTypeStr) {
  if (pShipTypeStr == nullptr) return;
  const char* const* ppcMessage = nullptr;
  if (nShipType >= 20 && nShipType <= 29) ppcMessage = Wing_In_Ground;
  else if (nShipType >= 40 && nShipType <= 49) ppcMessage = High_Speed_Craft;
  else if (nShipType >= 60 && nShipType <= 69) ppcMessage = Passenger;
  else if (nShipType >= 70 && nShipType <= 79) ppcMessage = Cargo;
  else if (nShipType >= 80 && nShipType <= 89) ppcMessage = Tanker;
  else if (nShipType >= 90 && nShipType <= 99) ppcMessage = Unknown;
  else {
    switch (nShipType) {
      case 30: ppcMessage = Fishing; break;
      case 31: case 32: ppcMessage = Towing; break;
      case 33: ppcMessage = Dredger; break;
      case 34: ppcMessage = Dive_Vessel; break;
      case 35: ppcMessage = Millitary; break;
      case 36: ppcMessage = Sailing; break;
      case 37: ppcMessage = Passenger; break;
      case 38: case 39: ppcMessage = Reserved; break;
      case 50: ppcMessage = Pilot_Vessel; break;
      case 52: ppcMessage = Tugs; break;
      case 53: ppcMessage = Port_Tenders; break;
      case 54: ppcMessage = Vessel_With_Antipollution; break;
      case 55: ppcMessage = Law_Enforcement; break;
      case 56: case 57: ppcMessage = Spare_For_Assignment; break;
      case 58: ppcMessage = Medical_Transport; break;
      case 59: ppcMessage = RR_Resolution_N18; break;
      default: break;
    }
  }
  // The language check keeps nLang inside the message tables, which are indexed by it below.
  if (ppcMessage == nullptr || nLang > LANGUAGE_ENGLISH_UNICODE) {
    std::strcpy(pShipTypeStr, " ");
    return;
  }
  // The text's own width decides the copy: a narrow text copied wide (the menu being in a
  // wide language) would be read past its end.
  if (nLang >= LANGUAGE_JAPANESE) {
    U_WSTRING_vw_strncpy(pShipTypeStr, ppcMessage[nLang], 0, TRUE);
  } else {
    std::strcpy(pShipTypeStr, ppcMessage[nLang]);
  }
}
