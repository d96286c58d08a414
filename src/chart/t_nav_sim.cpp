// Boat simulator of the shop demo (navigation module, on the navigation task): in run state
// 6 the unit has no GPS, so the navigation task publishes a fixed satellite picture and a
// boat that drives a circuit of aim points around a start point, one step a second.
#include <cmath>

#include "chart/t_nav.h"
#include "chart/t_nav_internal.h"
#include "nav/nv_math.h"
#include "nav/u_datum.h"
#include "nav/u_geomag.h"
#include "nav/u_nav.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

using namespace tnav;

namespace {

// Drives a simulated boat round a closed list of aim points and publishes its position, course,
// speed and clock in the database as if they came from a GPS. vSimulatorStart has to run first: it
// fixes the start point, resets the boat and publishes the full set of values. Each vSimulatorStep
// then picks the aim point, steers, moves, turns, changes the speed and publishes the result. Both
// work on the same static boat state, which has no lock here and so belongs to one task.
typedef struct tag_BOAT_DESCRIPTOR {
  double fHeadingDegrees;
  float fSpeedMetresPerSecond;
  float fSpeedLimitMetresPerSecond;
  float fTurnGain;
  float fRudderAngle;
  float fAccelerationMetresPerSecondPerSecond;
  struct {
    double dX;
    double dY;
  } CurrentPositionDoubleMM;  // unwrapped Mercator metres
} BOAT_DESCRIPTOR;

typedef struct tag_SIMULATION_STEP {
  // The sign decides how fSpeedLimit works: a positive value speeds up to it as a ceiling, any
  // other slows down to it as a floor.
  float fAcceleration;
  float fSpeedLimit;
  POINT ptAimpoint;              // offset from the start point
  const POINT* pWaypointList;    // offsets, ended by an x or y of 0x7FFFFFFF; none in the table
} SIMULATION_STEP;

// The values of an entry apply while the boat heads for that entry's point. After the last entry
// the list starts again at the first.
constexpr SIMULATION_STEP s_BoatSimulatorAimPoints[] = {
    {0.1f, 2.5f, {381, -172}, nullptr},   {-0.05f, 2.0f, {573, -212}, nullptr}, {0.1f, 2.5f, {1221, -504}, nullptr},
    {-0.1f, 2.0f, {1933, -788}, nullptr}, {0.1f, 2.5f, {2093, -780}, nullptr},  {0.2f, 5.0f, {2277, -548}, nullptr},
    {-0.1f, 1.5f, {2285, -364}, nullptr}, {0.2f, 2.0f, {2485, -664}, nullptr},  {-0.1f, 1.0f, {2515, -634}, nullptr},
    {0.1f, 2.0f, {2315, -334}, nullptr},  {0.1f, 4.0f, {2345, -304}, nullptr},  {0.1f, 4.0f, {2545, -604}, nullptr},
    {-0.1f, 2.0f, {2575, -574}, nullptr}, {0.2f, 4.0f, {2375, -274}, nullptr},  {-0.1f, 1.0f, {2405, -244}, nullptr},
    {0.1f, 2.0f, {2605, -544}, nullptr},  {0.1f, 4.0f, {2635, -514}, nullptr},  {-0.2f, 2.0f, {2435, -214}, nullptr},
    {0.1f, 4.0f, {2465, -184}, nullptr},  {-0.2f, 2.0f, {2665, -484}, nullptr}, {0.2f, 5.0f, {2430, -851}, nullptr},
    {-0.2f, 2.0f, {2322, -851}, nullptr}, {0.2f, 4.0f, {1986, -679}, nullptr},  {-0.2f, 2.0f, {1134, -303}, nullptr},
    {0.2f, 2.5f, {646, 25}, nullptr},     {-0.1f, 2.0f, {426, 26}, nullptr},    {0.1f, 3.0f, {162, 249}, nullptr},
    {-0.1f, 2.0f, {42, 209}, nullptr},    {0.1f, 2.5f, {-174, 113}, nullptr},
};
constexpr U32 kAimPoints = sizeof s_BoatSimulatorAimPoints / sizeof s_BoatSimulatorAimPoints[0];
static_assert(kAimPoints == 29);

constexpr U32 s_aSatellites[9] = {0xA67B4804, 0xA60DBF07, 0xA6472B1C, 0xA873A618, 0xA51B1814,
                                  0x23911609, 0x9F9E8805, 0x002B0A02, 0xA89F3B08};
// Joined by index with s_aSatellites: entry i of one is published under entry i of the other, so
// both keep the same order and length.
constexpr FOURCHARID s_aSatelliteIds[9] = {FCID_ISA1, FCID_ISA2, FCID_ISA3, FCID_ISA4, FCID_ISA5,
                                           FCID_ISA6, FCID_ISA7, FCID_ISA8, FCID_ISA9};
// Used when the database does not give both start coordinates.
constexpr POSITION kBuiltInStart = {34.325, -83.958333};
constexpr U32 kDemoClock = 1213461000;  // 2008-06-14 16:30:00 UTC
constexpr double kAimReached = 15.0;    // metres
constexpr double kDegToRad = 0.017453292519943295;

BOAT_DESCRIPTOR s_BoatDescriptor = {};
POINT s_ptSimulationStartPoint = {};
POINT s_ptAbsoluteAimPoint = {};
U32 s_u32IndexInAimpointList = 0;
// Time of the previous step. vSimulatorStart sets it too, so the first step measures from the
// start.
TICKS s_ticksLastStep = 0;

TICKS s_ticksNow(void) { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

// With a start of (1000, 2000) the offset {381, -172} gives (1381, 1828).
POINT s_ptOffset(const POINT& offset) {
  return POINT{s_ptSimulationStartPoint.x + offset.x, s_ptSimulationStartPoint.y + offset.y};
}

// Sends value, type and the never-stale mark together. The type has to fit the member that s_u32,
// s_s32 or s_f filled in.
void s_vPublishEv(FOURCHARID id, DB_DATA_TYPE value, DATA_TYPE type) {
  H_DATABASE_bUpdateEverything(id, value, P_NORMAL, type, nullptr, DB_NEVER_STALE);
}
DB_DATA_TYPE s_u32(U32 u) {
  DB_DATA_TYPE v{};
  v.u32Val = u;
  return v;
}
DB_DATA_TYPE s_s32(S32 s) {
  DB_DATA_TYPE v{};
  v.s32Val = s;
  return v;
}
DB_DATA_TYPE s_f(double d) {
  DB_DATA_TYPE v{};
  v.fVal = static_cast<float>(d);
  return v;
}

// The degree position in the map datum when one is set.
POSITION s_posInMapDatum(POSITION pos) {
  // Without a datum setting the position comes back unchanged.
  U32 u32Datum = 0;
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, nullptr, nullptr)) {
    WGS84_2_Datum(pos.lat, pos.lon, &pos.lat, &pos.lon, static_cast<DATUM_PLANE>(u32Datum));
  }
  return pos;
}

// Takes the new aim point when the boat has reached the current one.
void s_vNextAimPoint(const POINT& boat) {
  // The boat need not hit the point exactly: it counts as reached below 15 m. At the table's
  // highest speed, 5 m/s, a one-second step is shorter than that, so the boat does not jump over
  // the circle.
  if (T_NAV_fDistanceBetweenPoints(&boat, &s_ptAbsoluteAimPoint) >= kAimReached) return;
  // The modulo closes the circuit: index 28 is followed by 0.
  s_u32IndexInAimpointList = (s_u32IndexInAimpointList + 1) % kAimPoints;
  const SIMULATION_STEP& step = s_BoatSimulatorAimPoints[s_u32IndexInAimpointList];
  s_BoatDescriptor.fAccelerationMetresPerSecondPerSecond = step.fAcceleration;
  s_BoatDescriptor.fSpeedLimitMetresPerSecond = step.fSpeedLimit;
  s_ptAbsoluteAimPoint = s_ptOffset(step.ptAimpoint);
  for (const POINT* p = step.pWaypointList; p != nullptr && p->x != 0x7FFFFFFF && p->y != 0x7FFFFFFF; ++p) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_TEMPORARY;
    wp.pt = s_ptOffset(*p);
    const U16 u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
    if (u16Slot != NAV_ID_NONE) T_NAV_bWaypointToCurrentRoute(u16Slot);
  }
}

// Rounds the position to whole map metres and brings x back into the map's range when the boat has
// crossed the 180 degree meridian. One circumference is added or taken off at most; the stored
// position itself stays unwrapped.
POINT s_ptBoat(void) {
  const BOAT_DESCRIPTOR& b = s_BoatDescriptor;
  S64 x = std::lrint(b.CurrentPositionDoubleMM.dX);
  if (x > NV_MM_MAX_X) x -= NV_MM_CIRCUMFERENCE;
  if (x < -NV_MM_MAX_X) x += NV_MM_CIRCUMFERENCE;
  return POINT{static_cast<S32>(x), static_cast<S32>(std::lrint(b.CurrentPositionDoubleMM.dY))};
}

}  // namespace

namespace tnav {

void vSimulatorStart(void) {
  const U32 u32Time = H_DATABASE_u32FetchOr(FCID_IDTM, 0);
  S32 x = 0, y = 0;
  POSITION pos = {};
  // Both coordinates are needed; if either fetch fails, the built-in position is used for both.
  if (H_DATABASE_bFetchS32(FCID_SNLN, &x, nullptr, nullptr) && H_DATABASE_bFetchS32(FCID_SNLT, &y, nullptr, nullptr)) {
    s_ptSimulationStartPoint = POINT{x, y};
    nv_MeterToDegr(&s_ptSimulationStartPoint, &pos);
  } else {
    pos = kBuiltInStart;
    nv_DegrToMeter(&pos, &s_ptSimulationStartPoint);
  }
  // A new start heads for aim point 0 again, but keeps the index reached before.
  s_ptAbsoluteAimPoint = s_ptOffset(s_BoatSimulatorAimPoints[0].ptAimpoint);
  // The boat starts at rest, heading east, with the speed limit and acceleration of aim point 0.
  // The turn gain of 0.2 is not changed by the steps.
  s_BoatDescriptor = BOAT_DESCRIPTOR{90.0, 0.0f, 2.5f, 0.2f, 0.0f, 0.1f,
                                     {double(s_ptSimulationStartPoint.x), double(s_ptSimulationStartPoint.y)}};
  s_ticksLastStep = s_ticksNow();
  // The map-datum copy is for the published degree values; the magnetic variation is computed from
  // the unconverted pos.
  const POSITION posMap = s_posInMapDatum(pos);

  // These calls carry data type and staleness, while the updates in vSimulatorStep pass only value
  // and priority.
  s_vPublishEv(FCID_IPFI, s_u32(2), D_UNSIGNED32);
  for (U32 i = 0; i < 9; ++i) s_vPublishEv(s_aSatelliteIds[i], s_u32(s_aSatellites[i]), D_SAT_DATA);
  s_vPublishEv(FCID_IGSM, s_u32(3), D_UNSIGNED32);
  s_vPublishEv(FCID_IHDP, s_f(1.0), D_FLOAT);
  s_vPublishEv(FCID_IEPE, s_f(5.3), D_DISTANCE);
  s_vPublishEv(FCID_IALT, s_f(330.0), D_DEPTH);
  s_vPublishEv(FCID_ILAT, s_s32(s_ptSimulationStartPoint.y), D_POSITION_LAT_MM);
  s_vPublishEv(FCID_ILON, s_s32(s_ptSimulationStartPoint.x), D_POSITION_LON_MM);
  s_vPublishEv(FCID_CGPS, s_u32(6), D_UNSIGNED32);
  s_vPublishEv(FCID_ILTD, s_f(posMap.lat), D_POSITION_LAT);
  s_vPublishEv(FCID_ILND, s_f(posMap.lon), D_POSITION_LON);
  s_vPublishEv(FCID_ICLT, s_s32(s_ptSimulationStartPoint.y), D_POSITION_LAT_MM);
  s_vPublishEv(FCID_ICLN, s_s32(s_ptSimulationStartPoint.x), D_POSITION_LON_MM);
  s_vPublishEv(FCID_ICTD, s_f(posMap.lat), D_POSITION_LAT);
  s_vPublishEv(FCID_ICND, s_f(posMap.lon), D_POSITION_LON);
  s_vPublishEv(FCID_IHDG, s_f(0.0), D_HEADING);
  s_vPublishEv(FCID_ISOG, s_f(0.0), D_SPEED);
  s_vPublishEv(FCID_IMGV, s_f(dMagneticVariation(0.0, pos.lat, pos.lon, u32Time)), D_HEADING);
  s_vPublishEv(FCID_IDTM, s_u32(kDemoClock), D_DATETIME);
}

void vSimulatorStep(void) {
  const U32 u32Now = H_DATABASE_u32FetchOr(FCID_IDTM, 0);
  BOAT_DESCRIPTOR& b = s_BoatDescriptor;
  // The aim point is chosen before steering, so a step that finds the point reached already turns
  // towards the next one.
  s_vNextAimPoint(s_ptBoat());

  // Steering towards the aim point.
  const POINT boat = s_ptBoat();
  double dBearing = 0.0;
  nv_RouteAngle(&boat, &s_ptAbsoluteAimPoint, &dBearing);
  double dError = dBearing - b.fHeadingDegrees;
  // Takes the shorter way round: bearing 10 and heading 350 give -340, which becomes 20 to the
  // right.
  if (dError > 180.0) dError -= 360.0;
  if (dError < -180.0) dError += 360.0;
  // A boat at rest cannot turn, and the division below would be by zero. This is the case in the
  // first step after a start.
  if (b.fSpeedMetresPerSecond == 0.0f) {
    b.fRudderAngle = 0.0f;
  } else {
    // The turn further down multiplies by the same speed and gain, so an unlimited rudder removes
    // the whole error in one step. The limit of 20 caps the turn: at 2.5 m/s it is 2.5 * 0.2 * 20
    // = 10 degrees.
    const double dRudder = dError / (double{b.fSpeedMetresPerSecond} * b.fTurnGain);
    b.fRudderAngle = static_cast<float>(std::fmax(-20.0, std::fmin(20.0, dRudder)));
  }

  // Moving: the distance run since the last step, at this latitude's Mercator scale.
  const TICKS now = s_ticksNow();
  // Turns ticks into seconds: 1000 ticks give 1.0. The real time between steps counts, so a late
  // step moves the boat further.
  const double dt = static_cast<double>(now - s_ticksLastStep) * 0.001;
  s_ticksLastStep = now;
  const double dScale = U_NAV_u16ScalingMMPerKm(static_cast<S32>(std::lrint(b.CurrentPositionDoubleMM.dY)));
  // The scale is in units of 1/1024: at 1024, 2.5 m/s for one second moves the boat 2.5 map
  // metres, and at 2048 it moves 5.
  const double d = double{b.fSpeedMetresPerSecond} * (1.0 / 1024.0) * dt * dScale;
  // Heading 0 is north and grows clockwise, so sine goes with x and cosine with y. The move uses
  // the heading and speed left by the previous step.
  b.CurrentPositionDoubleMM.dX += d * std::sin(b.fHeadingDegrees * kDegToRad);
  b.CurrentPositionDoubleMM.dY += d * std::cos(b.fHeadingDegrees * kDegToRad);

  // Turning, then the speed.
  b.fHeadingDegrees = static_cast<float>(
      std::fmod(b.fHeadingDegrees + 360.0 + double{b.fSpeedMetresPerSecond} * b.fTurnGain * b.fRudderAngle, 360.0));
  // Ice mode stops the boat at once; afterwards it picks up speed again by the rule below.
  if (sTask().bInIceMode) {
    b.fSpeedMetresPerSecond = 0.0f;
  } else {
    b.fSpeedMetresPerSecond += static_cast<float>(dt * b.fAccelerationMetresPerSecondPerSecond);
    // With -0.05 and a limit of 2.0, a boat at 2.5 m/s needs ten seconds to slow down. A speed
    // already beyond the new limit is set to it at once.
    b.fSpeedMetresPerSecond = b.fAccelerationMetresPerSecondPerSecond > 0.0f
                                  ? std::fmin(b.fSpeedMetresPerSecond, b.fSpeedLimitMetresPerSecond)
                                  : std::fmax(b.fSpeedMetresPerSecond, b.fSpeedLimitMetresPerSecond);
  }
  H_DATABASE_bUpdateValueFloat(FCID_ISOG, b.fSpeedMetresPerSecond, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_IHDG, static_cast<float>(b.fHeadingDegrees), P_NORMAL);
  if (H_DATABASE_bFetchBooleanOr(FCID_SINE, FALSE)) {
    // Published in tenths of a degree, cut to a whole number: 90.57 becomes 905.
    H_DATABASE_bUpdateValueS32(FCID_IPMH, static_cast<S32>(b.fHeadingDegrees * 10.0), P_NORMAL);
  }

  // Read again after the move, so the published position is the new one, wrapped into the map's
  // range.
  const POINT ptNew = s_ptBoat();
  H_DATABASE_bUpdateValueS32(FCID_ILAT, ptNew.y, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_ILON, ptNew.x, P_NORMAL);
  POSITION pos = {};
  nv_MeterToDegr(&ptNew, &pos);
  H_DATABASE_bUpdateValueFloat(FCID_IMGV, static_cast<float>(dMagneticVariation(0.0, pos.lat, pos.lon, u32Now)),
                               P_NORMAL);
  const POSITION posMap = s_posInMapDatum(pos);
  H_DATABASE_bUpdateValueFloat(FCID_ILTD, static_cast<float>(posMap.lat), P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ILND, static_cast<float>(posMap.lon), P_NORMAL);
  // The demo clock advances exactly one second per step, however long the step took.
  H_DATABASE_bUpdateValueU32(FCID_IDTM, u32Now + 1, P_NORMAL);

  const LAYER_ID view = U_VIEW_eCurrentView();
  // The view task is woken only when the current view shows the chart. In the combined instrument
  // view this also requires the left window to be the current split.
  if (T_NAV_bIsMyChartView(view) || view == BIRDS_EYE_VIEW_PRIORITY || view == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
      (view == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY && U_VIEW_eCurrentSplit() == SPLIT_LEFT_WINDOW)) {
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  }
}

}  // namespace tnav
