// Rhumb-line distance and bearing between Mercator-metre points, and the cursor's distance
// and bearing from the boat. Stateless but for the two data-store items it writes; any task.
#include "nav/u_nav_bearing.h"

#include "nav/nv_math.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_convert.h"

namespace {

void s_vPublishFloat(FOURCHARID id, double dValue, DATA_TYPE type) {
  H_DATABASE_bUpdateEverythingFloat(id, static_cast<float>(dValue), P_NORMAL, type, nullptr, DB_NEVER_STALE);
}

}  // namespace

double U_NAV_BEARING_dDistance(const POINT& from, const POINT& to) {
  double dBearing = 0.0;
  nv_RouteAngle(&from, &to, &dBearing);
  POSITION posFrom = {}, posTo = {};
  nv_MeterToDegr(&from, &posFrom);
  nv_MeterToDegr(&to, &posTo);
  double dNm = 0.0;
  nv_CalcDistance(&posFrom, &posTo, dBearing, &dNm);
  return dConvertToInternal(dNm, D_DISTANCE, U_NAUT_MILES);
}

double U_NAV_BEARING_dBearing(const POINT& from, const POINT& to) {
  double dBearing = 0.0;
  nv_RouteAngle(&from, &to, &dBearing);
  return dBearing;
}

double T_NAV_fDistanceBetweenPoints(const POINT* pA, const POINT* pB) {
  return static_cast<double>(static_cast<float>(U_NAV_BEARING_dDistance(*pA, *pB)));
}

void T_NAV_vUpdateCursorDistAndBearing(const POINT* pBoat, const POINT* pCursor) {
  if (pBoat == nullptr || pCursor == nullptr) return;
  s_vPublishFloat(FCID_ICBH, U_NAV_BEARING_dBearing(*pBoat, *pCursor), D_HEADING);
  s_vPublishFloat(FCID_ICBD, U_NAV_BEARING_dDistance(*pBoat, *pCursor), D_DISTANCE);
}
