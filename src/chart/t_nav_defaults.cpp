// Navigation defaults (navigation module, on the navigation task): creates the navigation,
// chart, time and track settings and the navigation view flags with their defaults, at the
// weak priority 15 at start-up (values loaded from the settings files win) and at 2 on a
// factory reset or an ice-mode change, and resets the navigation state.
#include "chart/t_nav.h"
#include "chart/t_nav_host.h"
#include "chart/t_nav_internal.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/u_movinand.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/model.h"
#include "system/system_state.h"
#include "util/u_convert.h"

using namespace tnav;

namespace {

constexpr U32 kIceWaypointIcon = 82;

// One item of the tables: an update-everything write, never stale.
void s_vU32(FOURCHARID id, U32 u32Value, U32 u32Priority, DATA_TYPE type = D_UNSIGNED32) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Priority, type, nullptr, DB_NEVER_STALE);
}
void s_vS32(FOURCHARID id, S32 s32Value, U32 u32Priority, DATA_TYPE type = D_SIGNED32) {
  H_DATABASE_bUpdateEverythingS32(id, s32Value, u32Priority, type, nullptr, DB_NEVER_STALE);
}
void s_vFloat(FOURCHARID id, double dValue, U32 u32Priority, DATA_TYPE type) {
  H_DATABASE_bUpdateEverythingFloat(id, static_cast<float>(dValue), u32Priority, type, nullptr, DB_NEVER_STALE);
}
void s_vBool(FOURCHARID id, BOOLEAN bValue, U32 u32Priority) {
  H_DATABASE_bUpdateEverythingBoolean(id, bValue, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

BOOLEAN s_bMissingOrInvalid(FOURCHARID id) {
  BOOLEAN bValid = FALSE;
  return !H_DATABASE_bFetch(id, nullptr, &bValid, nullptr) || !bValid ? TRUE : FALSE;
}

// A distance default given in feet on domestic models and in metres elsewhere, in metres.
double s_dDistance(double dFeet, double dMetres) {
  return MODEL_bDomesticModel() ? dConvertToInternal(dFeet, D_DISTANCE, U_FEET)
                                : dConvertToInternal(dMetres, D_DISTANCE, U_METRES);
}

void s_vNavigationSettings(BOOLEAN bForce, U32 p) {
  s_vU32(FCID_SUHD, U_DEG_TRUE, p, D_UNITS);
  s_vBool(FCID_SCUV, FALSE, p);
  s_vS32(FCID_SNTI, 1, p, D_TIME);
  s_vFloat(FCID_SNTD, s_dDistance(16.0, 5.0), p, D_DISTANCE);
  s_vFloat(FCID_SNCR, 0.0, p, D_DISTANCE);
  s_vBool(FCID_SNWP, FALSE, p);
  s_vBool(FCID_SNWD, TRUE, p);
  s_vU32(FCID_SSCW, 266, p);
  s_vU32(FCID_SSDW, 266, p);
  s_vFloat(FCID_SNAO, s_dDistance(300.0, 100.0), p, D_DISTANCE);
  s_vFloat(FCID_SNAA, s_dDistance(150.0, 50.0), p, D_DISTANCE);
  s_vFloat(FCID_CNDA, 0.0, p, D_DISTANCE);
  s_vU32(FCID_SDTM, 0, p);
  s_vU32(FCID_SCCP, 1, p);
  s_vBool(FCID_SPVO, TRUE, p);
  s_vFloat(FCID_SNGA, 0.0, p, D_FLOAT);
  s_vU32(FCID_ITWP, NAV_ID_NONE, p, D_WAYPOINT);
  s_vU32(FCID_IGWP, NAV_ID_NONE, p, D_WAYPOINT);
  s_vBool(FCID_SNCM, FALSE, p);
  s_vBool(FCID_SNUP, TRUE, p);

  // 5 mph, unless (at start-up) a valid value is there already.
  float fOffsetSpeed = 2.2352f;
  BOOLEAN bValid = FALSE;
  if (!bForce && H_DATABASE_bFetchFloat(FCID_SNOS, &fOffsetSpeed, &bValid, nullptr) && bValid) {
    s_vFloat(FCID_SNOS, fOffsetSpeed, p, D_SPEED);
  } else {
    s_vFloat(FCID_SNOS, 2.2352, p, D_SPEED);
  }
  // At start-up only written when missing or invalid, then at priority 2.
  if (bForce || s_bMissingOrInvalid(FCID_SVOS)) s_vU32(FCID_SVOS, 0, P_NORMAL);
  if (bForce || s_bMissingOrInvalid(FCID_SAZM)) s_vBool(FCID_SAZM, FALSE, P_NORMAL);
  if (bForce || s_bMissingOrInvalid(FCID_SARS)) s_vBool(FCID_SARS, FALSE, P_NORMAL);

  s_vBool(FCID_SDST, FALSE, p);
  s_vS32(FCID_SLTZ, -300, p);
  s_vU32(FCID_SIDF, 0, p);
  s_vU32(FCID_SITF, 3, p);
  s_vU32(FCID_SIPF, 6, p);
  s_vS32(FCID_SNBS, 18, p);
  s_vS32(FCID_SNCS, 17, p);
  s_vS32(FCID_SNCL, 17, p);
  s_vS32(FCID_INCN, 16, P_DEFAULT_SETTING);
}

// Start point of the shop-demo boat. A factory reset inside the shop demo keeps a stored one.
void s_vDemoStartPoint(BOOLEAN bForce) {
  POINT pt = {-8930670, 2944465};
  if (H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE)) {
    pt = {-10440756, 5796519};
  } else if (U_MOVINAND_eGetMovinandState(0) == MOVINAND_STATE_BATHYRA) {
    pt = {-9350309, 4030779};
  }
  U32 u32State = 0;
  const BOOLEAN bStrong =
      bForce && H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr) && u32State != STATE_POINT_OF_SALE;
  const U32 p = bStrong ? P_NORMAL : P_DEFAULT_SETTING;
  s_vS32(FCID_SNLT, pt.y, p, D_POSITION_LAT_MM);
  s_vS32(FCID_SNLN, pt.x, p, D_POSITION_LON_MM);
}

void s_vTrackSettings(U32 p) {
  s_vU32(FCID_SNTV, 0xFFFFFFFFu, p);
  s_vU32(FCID_SNV2, 0xFFFFFFFFu, p);
  for (FOURCHARID id : {FCID_SNS1, FCID_SNS2, FCID_SNS3, FCID_SNS4, FCID_SNS5, FCID_SNS6, FCID_SNS7, FCID_SNS8,
                        FCID_SNC1, FCID_SNC2, FCID_SNC3, FCID_SNC4, FCID_SNC5, FCID_SNC6, FCID_SNC7, FCID_SNC8,
                        FCID_SNRC, FCID_SNDC, FCID_SNDS}) {
    s_vU32(id, 0, p);
  }
  s_vU32(FCID_SNDV, 0xFFFFFFFFu, p);
  s_vU32(FCID_SNCC, 9, p);
  s_vU32(FCID_SNCP, 3, p);
}

// The navigation view flags (normal mode, ice mode) with the message that names the view (the
// view's row in the Views tab and its name for the keyboard script), and the split controls.
struct ViewFlag {
  FOURCHARID id;
  BOOLEAN bNormal;
  BOOLEAN bIce;
  const char* const* pName;
};
constexpr ViewFlag s_aViewFlags[] = {
    {FCID_SVNA, TRUE, FALSE, Chart_View},
    {FCID_SV17, FALSE, TRUE, Chart_View},
    {FCID_SVHI, TRUE, FALSE, Birds_Eye_View},
    {FCID_SVCB, TRUE, FALSE, Chart_Birds_Eye_Combo_View},
    {FCID_SVCC, TRUE, FALSE, Chart_Chart_Combo_View},
    {FCID_SV20, FALSE, FALSE, Chart_Chart_Combo_View},
    {FCID_SVCO, TRUE, FALSE, Chart_Sonar_Combo_View},
    {FCID_SV19, FALSE, TRUE, Chart_Sonar_Combo_View},
    {FCID_SVCQ, TRUE, FALSE, Chart_Down_Combo_View},
    {FCID_SVC1, FALSE, FALSE, Chart_Sonar_Down_Combo_View},
    {FCID_SVIC, FALSE, FALSE, Chart_Instrument_View},
    {FCID_SVI2, FALSE, FALSE, Chart_Birds_Eye_Instrument_View},
};
struct SplitControl {
  FOURCHARID id;
  S32 nPercent;
};
constexpr SplitControl s_aSplits[] = {
    {FCID_SZCB, 50}, {FCID_SZCC, 50}, {FCID_SZCO, 40}, {FCID_SZCD, 40}, {FCID_SZI2, 50},
};

void s_vViewFlags(U32 p) {
  const BOOLEAN bIce = H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE);
  for (const ViewFlag& f : s_aViewFlags) {
    H_DATABASE_bUpdateEverythingBoolean(f.id, bIce ? f.bIce : f.bNormal, p, D_UNKNOWN, f.pName, DB_NEVER_STALE);
  }
  for (const SplitControl& s : s_aSplits) s_vS32(s.id, s.nPercent, p);
}

}  // namespace

void T_NAV_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults) {
  const U32 p = bForceFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  if (bForceFactoryDefaults) {
    s_vU32(FCID_SWDI, MODEL_bIceModel() ? kIceWaypointIcon : 0, P_NORMAL);
    s_vBool(FCID_STOS, FALSE, P_NORMAL);
  }
  s_vNavigationSettings(bForceFactoryDefaults, p);
  s_vDemoStartPoint(bForceFactoryDefaults);
  s_vTrackSettings(p);
  T_NAV_HOST_vReset(p);

  vDropEndNavigationComplete();
  T_NAV_vEndNavigationNow();
  vRestartAutoZoomTimer();

  vSetMOBWaypoint(NAV_ID_NONE);
  H_DATABASE_bUpdateValueU32(FCID_IGWP, NAV_ID_NONE, P_NORMAL);
  vUnregisterFromNavViews(Remove_Grid);
  H_DATABASE_bUpdateValueU32(FCID_ITWP, NAV_ID_NONE, P_NORMAL);
  vUnregisterFromNavViews(Remove_Target);

  s_vViewFlags(p);

  for (FOURCHARID id : {FCID_OSXS, FCID_OSYS, FCID_OSXL, FCID_OSYL}) H_DATABASE_bUpdateValueFloat(id, 0.0f, P_NORMAL);
  for (FOURCHARID id : {FCID_KZMC, FCID_KZLC, FCID_KTMC, FCID_KTLC}) H_DATABASE_bUpdateValueS32(id, 0, P_NORMAL);
  for (FOURCHARID id : {FCID_KSMC, FCID_KSLC}) H_DATABASE_bUpdateValueFloat(id, 0.0f, P_NORMAL);

  if (sTrack().bTrackEnable) {
    H_DATABASE_bUpdateValueBoolean(FCID_CTRE, TRUE, P_NORMAL);
  } else {
    T_NAV_vStartTrack();
  }
}
