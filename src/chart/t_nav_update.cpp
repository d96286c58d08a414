// The navigation task's one-second update: moves the shop-demo boat, records the current
// track and hands its new steps to the current-track log, computes and publishes the leg
// values of the route being navigated, decides the off-course, drift, past-waypoint and
// arrival conditions for the alarms, checks the AIS targets and refreshes the cursor's
// distance and bearing. Runs on the navigation task; also the distance helpers.
#include <cmath>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_save.h"
#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nmea_ais.h"
#include "nav/u_nav.h"
#include "nav/u_nav_bearing.h"
#include "nav/u_nav_track.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/system_state.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_tables.h"
#include "screen/u_keyboard.h"
#include "util/u_convert.h"

using namespace tnav;

namespace {
// The current track and its recording state.
TRACK_STATE s_sTrack;
}  // namespace

const TRACK_STATE& tnav::sTrack(void) { return s_sTrack; }

void tnav::vResetTrackState(void) {
  std::memset(&s_sTrack.track, 0, sizeof s_sTrack.track);  // large: no temporary on the stack
  s_sTrack.bTrackEnable = TRUE;
  s_sTrack.bAddPowerOnGapPoint = TRUE;
  s_sTrack.nTrackTickCounter = 0;
  s_sTrack.bTrackingMemoryWarning = FALSE;
  s_sTrack.bTrackingMemoryWarningDisplayed = FALSE;
  s_sTrack.u8TrackingMemoryWarningTime = 0;
}

void tnav::vClearCurrentTrack(void) { U_NAV_vClearTrack(&s_sTrack.track.sHeader); }
void tnav::vLoadCurrentTrack(void) { T_NAV_NVRAM_vScanCurrentTrack(&s_sTrack.track); }
void tnav::vSetTrackEnable(BOOLEAN bOn) { s_sTrack.bTrackEnable = bOn; }
void tnav::vForgetTrackingMemoryWarning(void) { s_sTrack.bTrackingMemoryWarningDisplayed = FALSE; }

TRACK* T_NAV_pGetCurrentTrackPtr(void) { return &s_sTrack.track; }

namespace {
TRIP_STATE s_sTrip;
}  // namespace

const TRIP_STATE& tnav::sTrip(void) { return s_sTrip; }
void tnav::vResetTripState(void) { s_sTrip = TRIP_STATE{}; }

void tnav::vStartTrip(POINT ptStart, U32 u32Time) {
  s_sTrip.ptOWT = ptStart;
  s_sTrip.u32TimeOWT = s_sTrip.u32NavStartTime = u32Time;
  s_sTrip.fDistTraveled = -1.0f;
}

void tnav::vStartLegAtBoat(U32 u32Time) {
  bGetBoatPosition(&s_sTrip.ptOWT);
  s_sTrip.u32TimeOWT = u32Time;
}

void tnav::vRestartTripClock(void) {
  s_sTrip.u32NavStartTime = 0;
  s_sTrip.fDistTraveled = -1.0f;
}

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr U32 kKeyExit = 0x08;
// Free ring places times the interval below this many seconds raise the warning.
constexpr S64 kTrackWarningSeconds = 600;
constexpr U8 kTrackWarningTicks = 10;
constexpr float kDefaultTrackDistance = 5.0f;

// The previous boat position, for the distance travelled.
POINT s_ptPreviousBoat = {};

double s_dNorm(double dAngle) { return std::fmod(dAngle + 360.0, 360.0); }

// Seconds of a distance at a closing speed: -1 when not closing or above the cap. The
// quotient is compared with the cap before it is converted, so that a tiny speed (an
// enormous or infinite quotient) never reaches lrint.
S32 s_s32TimeToGo(double dDistance, double dSpeed) {
  if (!(dSpeed > 0.0)) return -1;
  const double dSeconds = dDistance / dSpeed;
  if (!(dSeconds < NAV_MAX_TIME_S + 0.5)) return -1;
  return static_cast<S32>(std::lrint(dSeconds));
}

void s_vPublishFloat(FOURCHARID id, double dValue, DATA_TYPE type) {
  H_DATABASE_bUpdateEverythingFloat(id, static_cast<float>(dValue), P_NORMAL, type, nullptr, DB_NEVER_STALE);
}
void s_vPublishS32(FOURCHARID id, S32 s32Value, DATA_TYPE type) {
  H_DATABASE_bUpdateEverythingS32(id, s32Value, P_NORMAL, type, nullptr, DB_NEVER_STALE);
}
void s_vPublishBoolean(FOURCHARID id, BOOLEAN bValue) {
  H_DATABASE_bUpdateEverythingBoolean(id, bValue, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

BOOLEAN s_bFetchValidFloat(FOURCHARID id, float* pf) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchFloat(id, pf, &bValid, nullptr) && bValid ? TRUE : FALSE;
}

// ---- Track recording.

void s_vTrackMemoryWarning(S32 nInterval) {
  const S64 nFree = S64{TRACK_MAX_COUNT} - s_sTrack.track.sHeader.u16Count;
  if (S64{nInterval} * nFree < kTrackWarningSeconds) {
    if (!s_sTrack.bTrackingMemoryWarning) {
      U_VIEW_bRegisterLayer(T_NAV_vTrackMemoryWarning, INFO_TRACKING_MEMORY_WARNING_LAYER, USED_BY_ALL, 0, 0, TRUE,
                            nullptr, nullptr, nullptr);
      U_KEYBOARD_bRegisterKeys(M_NAV, kKeyExit, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
      s_sTrack.bTrackingMemoryWarning = TRUE;
      s_sTrack.bTrackingMemoryWarningDisplayed = TRUE;
      s_sTrack.u8TrackingMemoryWarningTime = 0;
    }
    if (s_sTrack.bTrackingMemoryWarningDisplayed && ++s_sTrack.u8TrackingMemoryWarningTime > kTrackWarningTicks) {
      U_VIEW_bUnRegisterLayer(INFO_TRACKING_MEMORY_WARNING_LAYER);
      U_KEYBOARD_bUnregisterKeys(M_NAV, kKeyExit);
      s_sTrack.bTrackingMemoryWarningDisplayed = FALSE;
    }
  } else {
    s_sTrack.bTrackingMemoryWarning = FALSE;
  }
}

// Hands the steps that the last addition created to the current-track log: from the ring
// index u16First (the first new step) to the newest. An empty track's first point has no
// step; it is handed over as index 0 so that the log begins with it as its base point.
void s_vLogNewSteps(U16 u16First) {
  const TRACK_HEADER& h = s_sTrack.track.sHeader;
  U16 u16Last = static_cast<U16>(h.u16FirstDelta + h.u16Count - 2);
  if (u16Last == 0xFFFF) {
    T_NAV_NVRAM_vAddCurrentTrackPoint(&s_sTrack.track, u16First == 0xFFFF ? 0 : u16First, 0xFFFF, FALSE);
    return;
  }
  if (u16Last > TRACK_RING_SIZE - 1) u16Last = static_cast<U16>(u16Last - TRACK_RING_SIZE);
  S32 n = S32{u16Last} + 1 - u16First;
  if (S32{u16Last} + 1 < S32{u16First}) n += TRACK_RING_SIZE;
  S32 nFirst = u16First;
  while (n > 0) {
    const U16 u16Index = static_cast<U16>(nFirst > TRACK_RING_SIZE - 1 ? nFirst - TRACK_RING_SIZE : nFirst);
    const BOOLEAN bGap = U_NAV_bTrackDeltaIsGapPoint(&s_sTrack.track, u16Index);
    T_NAV_NVRAM_vAddCurrentTrackPoint(&s_sTrack.track, u16Index, u16Last, bGap);
    const S32 nStep = bGap ? 3 : 1;
    nFirst += nStep;
    n -= nStep;
  }
}

void s_vRecordTrack(const POINT& boat) {
  ++s_sTrack.nTrackTickCounter;
  S32 nInterval = 0;
  if (!H_DATABASE_bFetchS32(FCID_SNTI, &nInterval, nullptr, nullptr)) return;
  if (S64{s_sTrack.nTrackTickCounter} < S64{nInterval}) return;
  U32 u32Fix = 0;
  BOOLEAN bFixValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IPFI, &u32Fix, &bFixValid, nullptr) || !bFixValid || u32Fix == 0) return;

  s_vTrackMemoryWarning(nInterval);

  TRACK_HEADER& h = s_sTrack.track.sHeader;
  const POINT ref = h.u16Count == 0 ? POINT{0, 0} : h.ptLast;
  S64 dx = S64{ref.x} - boat.x;
  if (dx > NV_MM_MAX_X) dx -= NV_MM_CIRCUMFERENCE;
  if (dx < -NV_MM_MAX_X) dx += NV_MM_CIRCUMFERENCE;
  const POINT delta = {static_cast<S32>(dx), static_cast<S32>(S64{ref.y} - boat.y)};
  const float fMinDistance = H_DATABASE_fFetchOr(FCID_SNTD, kDefaultTrackDistance);
  const S32 nThreshold =
      static_cast<S32>(std::lrint(static_cast<double>(U_NAV_u16ScalingMMPerKm(boat.y)) * double{fMinDistance}) / 1024);
  if (U_NAV_bDistanceLessThanOrEqual(delta, nThreshold)) return;

  U16 u16Depth = 0;
  float fDepth = 0.0f;
  if (s_bFetchValidFloat(FCID_IDEP, &fDepth)) {
    u16Depth = static_cast<U16>(std::lrint(std::fmin(static_cast<double>(fDepth), 655.35) * 100.0));
  }

  if (L_MUTEX_Lock(RES_NAV_DATA) == -lsMUTEX_BUSY) {
    // Another task holds the store: this point is skipped and the interval restarts; the
    // gap flag waits for the next point that is recorded.
    s_sTrack.nTrackTickCounter = 0;
    return;
  }
  const BOOLEAN bGap = s_sTrack.bAddPowerOnGapPoint;
  s_sTrack.bAddPowerOnGapPoint = FALSE;
  U16 u16First = static_cast<U16>(h.u16FirstDelta + h.u16Count - 1);
  if (u16First >= TRACK_RING_SIZE && u16First != 0xFFFF) u16First = static_cast<U16>(u16First - TRACK_RING_SIZE);
  if (s_sTrack.bTrackEnable) {
    U_NAV_vAddTrackPoint(&s_sTrack.track, boat, u16Depth, bGap);
    if (H_DATABASE_u32FetchOr(FCID_CCST, 0) == STATE_NORMAL_RUN) s_vLogNewSteps(u16First);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
  s_sTrack.nTrackTickCounter = 0;
}

// ---- Distance travelled and drift.

void s_vDistanceTravelled(const POINT& boat) {
  if (H_DATABASE_u32FetchOr(FCID_INIP, 0) != 0) {
    if (s_sTrip.fDistTraveled == -1.0f) {
      s_sTrip.fDistTraveled = 0.0f;
    } else {
      s_sTrip.fDistTraveled += static_cast<float>(T_NAV_fDistanceBetweenPoints(&s_ptPreviousBoat, &boat));
      H_DATABASE_bUpdateValueFloat(FCID_IDST, s_sTrip.fDistTraveled, P_NORMAL);
    }
    s_ptPreviousBoat = boat;
  } else {
    s_sTrip.fDistTraveled = -1.0f;
  }
}

BOOLEAN s_bDrift(const POINT& boat) {
  float fDrift = 0.0f;
  if (!H_DATABASE_bFetchFloat(FCID_CNDA, &fDrift, nullptr, nullptr) || !(fDrift > 0.0f)) return FALSE;
  S32 y = 0, x = 0;
  if (!H_DATABASE_bFetchS32(FCID_IDLT, &y, nullptr, nullptr) || !H_DATABASE_bFetchS32(FCID_IDLN, &x, nullptr, nullptr)) {
    return FALSE;
  }
  return U_NAV_BEARING_dDistance(boat, POINT{x, y}) > double{fDrift} ? TRUE : FALSE;
}

// ---- Leg values.

struct LegInputs {
  U32 u32Inip;
  float fOffCourse;  // SNAO
  float fArrival;    // SNAA
  U32 u32Destination;
  float fTrack;
  float fSpeed;
  float fHeading;
  BOOLEAN bContinuous;
  BOOLEAN bComplete;
};

BOOLEAN s_bReadLegInputs(LegInputs* p) {
  if (!H_DATABASE_bFetchU32(FCID_INIP, &p->u32Inip, nullptr, nullptr) || p->u32Inip == 0) return FALSE;
  if (!H_DATABASE_bFetchFloat(FCID_SNAO, &p->fOffCourse, nullptr, nullptr)) return FALSE;
  if (!H_DATABASE_bFetchFloat(FCID_SNAA, &p->fArrival, nullptr, nullptr)) return FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IDWP, &p->u32Destination, nullptr, nullptr)) return FALSE;
  if (!H_DATABASE_bFetchFloat(FCID_ITRK, &p->fTrack, nullptr, nullptr)) return FALSE;
  if (!s_bFetchValidFloat(FCID_ISOG, &p->fSpeed) || !s_bFetchValidFloat(FCID_IHDG, &p->fHeading)) return FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SNCM, &p->bContinuous, nullptr, nullptr)) return FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_CCNC, &p->bComplete, nullptr, nullptr)) return FALSE;
  float fCompass = 0.0f;
  if (H_DATABASE_bFetchFloat(FCID_IHDC, &fCompass, nullptr, nullptr)) p->fHeading = fCompass;
  return TRUE;
}

BOOLEAN s_bIsSlot(U32 u32Id) { return u32Id < NAV_MAX_SLOTS ? TRUE : FALSE; }

// Distance to the final waypoint: this leg plus every later leg of the current route.
double s_dDistanceToFinal(double dDtg, U32 u32Inip) {
  double dDtf = dDtg;
  L_MUTEX_LockWait(RES_NAV_DATA);
  const U32 nCount = sRoute().route.nCount;
  for (U32 k = u32Inip; k + 1 < nCount && k + 1 < NAV_MAX_ROUTE_POINTS; ++k) {
    const POINT a = ptWaypoint(sRoute().route.anWaypoint[k]);
    const POINT b = ptWaypoint(sRoute().route.anWaypoint[k + 1]);
    dDtf += T_NAV_fDistanceBetweenPoints(&a, &b);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
  return dDtf;
}

// Computes and publishes the leg values; TRUE with the alarm conditions when the leg is
// navigated without a man-overboard waypoint, FALSE when only drift is to be checked.
BOOLEAN s_bLegValues(const POINT& boat, BOOLEAN* pbOffCourse, BOOLEAN* pbPast, BOOLEAN* pbArrival) {
  LegInputs in = {};
  if (!s_bReadLegInputs(&in)) return FALSE;
  const U32 u32Inip = in.u32Inip < NAV_MAX_ROUTE_POINTS ? in.u32Inip : NAV_MAX_ROUTE_POINTS - 1;
  const POINT dest = ptWaypoint(static_cast<U16>(in.u32Destination));

  const double dBrg = U_NAV_BEARING_dBearing(boat, dest);
  s_vPublishFloat(FCID_IBRG, dBrg, D_HEADING);
  const double dDtg = U_NAV_BEARING_dDistance(boat, dest);
  s_vPublishFloat(FCID_IDTG, dDtg, D_DISTANCE);
  const double dE = s_dNorm(double{in.fTrack} - dBrg);
  const double dXte = std::sin(dE * kDegToRad) * dDtg;
  s_vPublishFloat(FCID_IXTE, dXte, D_DISTANCE);
  const double dDcv = std::cos(s_dNorm(double{in.fHeading} - dBrg) * kDegToRad) * double{in.fSpeed};
  s_vPublishFloat(FCID_IDCV, dDcv, D_SPEED);
  const S32 nTtg = s_s32TimeToGo(dDtg, dDcv);
  s_vPublishS32(FCID_ITTG, nTtg, D_TIME);

  BOOLEAN bAce = double{in.fArrival} > dDtg ? TRUE : FALSE;
  BOOLEAN bPpd = dE >= 90.0 && dE <= 270.0 ? TRUE : FALSE;
  const BOOLEAN bLastContinuousLeg =
      in.bContinuous && S64{sRoute().route.nCount} - 1 == S64{in.u32Inip} ? TRUE : FALSE;
  BOOLEAN bComplete = in.bComplete;
  if (bLastContinuousLeg) {
    bComplete = bComplete || bAce || bPpd ? TRUE : FALSE;
    bAce = FALSE;
    bPpd = FALSE;
  } else {
    s_vPublishBoolean(FCID_IACE, bAce);
    s_vPublishBoolean(FCID_IPPD, bPpd);
  }
  s_vPublishBoolean(FCID_CCNC, bComplete);

  const double dDtf = s_dDistanceToFinal(dDtg, u32Inip);
  s_vPublishFloat(FCID_IDTF, dDtf, D_DISTANCE);
  const S32 nTtf = s_s32TimeToGo(dDtf, dDcv);
  s_vPublishS32(FCID_ITTF, nTtf, D_TIME);

  const U16 u16Origin = sRoute().route.anWaypoint[u32Inip - 1];
  if (s_bIsSlot(u16Origin)) s_vPublishFloat(FCID_ICMG, U_NAV_BEARING_dBearing(ptWaypoint(u16Origin), boat), D_HEADING);
  const double dVmg = sTask().u16MOBWaypoint == NAV_ID_NONE
                          ? std::cos(s_dNorm(double{in.fHeading} - double{in.fTrack}) * kDegToRad) * in.fSpeed
                          : 0.0;
  s_vPublishFloat(FCID_IVMG, dVmg, D_SPEED);

  double dDmg = 0.0;
  if (s_bIsSlot(sRoute().route.anWaypoint[u32Inip])) {
    const POINT& origin = s_sTrip.ptOWT;
    const double dA = s_dNorm(U_NAV_BEARING_dBearing(origin, dest) - U_NAV_BEARING_dBearing(origin, boat));
    dDmg = std::cos(dA * kDegToRad) * T_NAV_fDistanceBetweenPoints(&s_sTrip.ptOWT, &boat);
  }

  const U32 u32Now = H_DATABASE_u32FetchOr(FCID_IDTM, 0);
  if (s_sTrip.u32NavStartTime == 0) s_sTrip.u32NavStartTime = u32Now;
  H_DATABASE_bUpdateValueS32(FCID_IETM, static_cast<S32>(u32Now - s_sTrip.u32NavStartTime), P_NORMAL);
  const S64 nElapsed = S64{u32Now} - S64{s_sTrip.u32TimeOWT};
  if (nElapsed > 5 && dDmg > 5.0) {
    s_vPublishFloat(FCID_ISMG, dDmg / static_cast<double>(nElapsed), D_SPEED);
  } else {
    H_DATABASE_vDeleteEntry(FCID_ISMG);
  }
  H_DATABASE_bUpdateEverythingU32(FCID_IETA, nTtg == -1 ? 0xFFFFFFFFu : u32Now + static_cast<U32>(nTtg), P_NORMAL,
                                  D_DATETIME, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_IETF, nTtf == -1 ? 0xFFFFFFFFu : u32Now + static_cast<U32>(nTtf), P_NORMAL,
                                  D_DATETIME, nullptr, DB_NEVER_STALE);

  if (sTask().u16MOBWaypoint != NAV_ID_NONE) {
    const U32 u32Mob = nElapsed > NAV_MAX_TIME_S || nElapsed < 0 ? 0xFFFFFFFFu : static_cast<U32>(nElapsed);
    H_DATABASE_bUpdateEverythingU32(FCID_MOBT, u32Mob, P_NORMAL, D_LONG_TIME, nullptr, DB_NEVER_STALE);
    return FALSE;
  }

  BOOLEAN bOca = FALSE;
  const double dOffCourse = in.fOffCourse;
  if (in.fOffCourse == 0.0f) {
    bOca = FALSE;
  } else if (std::fabs(dXte) > dOffCourse) {
    bOca = TRUE;
  } else if (bLastContinuousLeg && dE >= 90.0 && dE <= 270.0 && dOffCourse < dDtg) {
    bOca = TRUE;
  } else {
    U32 u32Owp = NAV_ID_NONE;
    H_DATABASE_bFetchU32(FCID_IOWP, &u32Owp, nullptr, nullptr);
    const POINT origin = ptWaypoint(static_cast<U16>(u32Owp));
    const double dR = s_dNorm(double{in.fTrack} - U_NAV_BEARING_dBearing(boat, origin));
    // The origin still lies ahead along the course: the boat is short of the leg's start.
    if (dR < 90.0 || dR > 270.0) bOca = U_NAV_BEARING_dDistance(boat, origin) > dOffCourse ? TRUE : FALSE;
  }
  *pbOffCourse = bOca;
  *pbPast = bPpd;
  *pbArrival = bAce;
  return TRUE;
}

void s_vCheckAisTargets(void) {
  if (!H_DATABASE_bFetchBooleanOr(FCID_SAIS, FALSE)) return;
  L_MUTEX_LockWait(RES_AIS_DATA);
  ais_DeviceInfo* pTarget = nullptr;
  for (S32 nIndex = 0; T_NMEA_bScanAisPoints(nIndex, &pTarget);) {
    // A dropped target leaves its index to the next one.
    if (T_NMEA_bAisCheckTimeout(pTarget, static_cast<U32>(nIndex))) continue;
    T_NAV_vUpdateAisAlarm(T_NMEA_bAisHasAlarm(pTarget), pTarget);
    ++nIndex;
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
  // The target list takes its own lock before the pool's: it hears of removals only now.
  T_NMEA_vAisDeliverRemovals();
}

}  // namespace

void T_NAV_vHandleUpdateTimer(void) {
  vReleaseArrivalAlarm();
  POINT boat = {};
  if (!bGetBoatPosition(&boat) || boat.x == 0 || boat.y == 0) return;

  if (H_DATABASE_u32FetchOr(FCID_CCST, 0) == STATE_POINT_OF_SALE &&
      H_DATABASE_bFetch(FCID_ISOG, nullptr, nullptr, nullptr) &&
      H_DATABASE_bFetch(FCID_IHDG, nullptr, nullptr, nullptr) &&
      H_DATABASE_bFetch(FCID_IDTM, nullptr, nullptr, nullptr)) {
    vSimulatorStep();
    bGetBoatPosition(&boat);
  }

  s_vRecordTrack(boat);
  s_vDistanceTravelled(boat);
  const BOOLEAN bDrift = s_bDrift(boat);
  BOOLEAN bOffCourse = FALSE, bPast = FALSE, bArrival = FALSE;
  if (s_bLegValues(boat, &bOffCourse, &bPast, &bArrival)) {
    T_NAV_vUpdateAlarms(bOffCourse, bDrift, bPast, bArrival, T_NAV_vOnArrival);
  } else {
    T_NAV_vUpdateAlarms(FALSE, bDrift, FALSE, FALSE, T_NAV_vOnArrival);
  }
  s_vCheckAisTargets();

  if (H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE)) {
    S32 y = 0, x = 0;
    if (H_DATABASE_bFetchS32(FCID_ICLT, &y, nullptr, nullptr) && H_DATABASE_bFetchS32(FCID_ICLN, &x, nullptr, nullptr)) {
      const POINT cursor = {x, y};
      T_NAV_vUpdateCursorDistAndBearing(&boat, &cursor);
    }
  }
}
