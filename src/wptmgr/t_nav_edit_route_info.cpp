// Route-info page of the navigation edit pages: one route's points with the bearing and
// length of every leg, computed when the page opens, and above them the bearing and distance
// from the boat to the first point, computed at every frame. It only shows and scrolls.
// Keys and the setup on the navigation task, drawing on the view task, both under
// RES_NAV_EDIT; waypoints are read under RES_NAV_DATA.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/nv_math.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info_format.h"
#include "ui/u_menudraw.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// Opening the page copies one route into a shared record and works out each leg's bearing and
// length from the waypoint store. Drawing then reads these ready numbers and looks up just the
// point names and the boat's row afresh. The keys change a single value, the index of the top row,
// which the drawing turns into eight rows. The setup takes RES_NAV_EDIT first and RES_NAV_DATA
// inside it; code added here must keep that order, or two tasks could block each other. Waypoint
// pointers are used while RES_NAV_DATA is held.
constexpr U16 kNoSlot = 0xFFFF;

struct RTE_INFO {
  S32 nRteTop;  // -1: the current-position row first
  U32 nIndex;
  ROUTE Route;
  U32 nLang;
  UNIT_TYPE unitsBRG;
  UNIT_TYPE unitsDTG;
  // Entry k belongs to the leg from point k to point k + 1, already in the unit of unitsBRG, while
  // fDTG stays in metres until it is drawn.
  double fBRG[NAV_MAX_ROUTE_POINTS];
  double fDTG[NAV_MAX_ROUTE_POINTS];
  // Legs with a missing end point have no values.
  bool abLeg[NAV_MAX_ROUTE_POINTS];
};

RTE_INFO s_RteInfo = {};

// Signed on purpose: the row index starts at -1, and a comparison with an unsigned count would
// turn that into a huge number.
S32 s_nPoints(void) { return static_cast<S32>(s_RteInfo.Route.nCount); }

// A bearing in the page's unit: magnetic when chosen and the variation can be read.
double s_dShownBearing(double dTrue) {
  float fVariation = 0.0f;
  BOOLEAN bValid = FALSE;
  if (s_RteInfo.unitsBRG != U_DEG_MAGNETIC || !H_DATABASE_bFetchFloat(FCID_IMGV, &fVariation, &bValid, nullptr)) {
    return dTrue;
  }
  // fmod keeps the sign of its dividend, so 360 is added first: true 5 with variation 10 gives
  // 355, not -5.
  return static_cast<float>(std::fmod(dTrue + 360.0 - fVariation, 360.0));
}

// Bearing (degrees, true) and length (metres) of the rhumb line between two Mercator points.
void s_vLeg(const POINT& a, const POINT& b, const POSITION& posA, double* pdBearing, double* pdMetres) {
  double dBearing = 0.0;
  // The bearing has to come first, because the distance calculation takes it as an input.
  nv_RouteAngle(&a, &b, &dBearing);
  POSITION posB{0, 0};
  nv_MeterToDegr(&b, &posB);
  double dMiles = 0.0;
  nv_CalcDistance(&posA, &posB, dBearing, &dMiles);
  *pdBearing = dBearing;
  *pdMetres = dConvertToInternal(dMiles, D_DISTANCE, U_NAUT_MILES);
}

const WAYPOINT* s_pPoint(S32 k) {
  // The range test lets callers ask for k + 1 past the last point, or for -1, and get a null
  // pointer instead of reading outside the array.
  if (k < 0 || k >= s_nPoints()) return nullptr;
  const U16 u16Slot = s_RteInfo.Route.anWaypoint[k];
  return u16Slot == kNoSlot ? nullptr : T_NAV_pGetWaypoint(u16Slot);
}

// A distance with its unit ending at x = 595 and a bearing with its unit ending at x = 665.
void s_vValues(BITMAP* pBitmap, S32 y, double dMetres, double dBearing) {
  const RTE_INFO& r = s_RteInfo;
  // The formatter gets the address of this copy, and the suffix below is looked up from it after
  // the call, so number and unit agree even if the call changes the unit.
  UNIT_TYPE eUnits = r.unitsDTG;
  char acValue[64] = {};
  T_INFO_vFormatDistance(dMetres, &eUnits, acValue);
  char acLine[96] = {};
  NAV_EDIT_vCat(acLine, sizeof acLine, acValue);
  NAV_EDIT_vCat(acLine, sizeof acLine, H_DATABASE_pcUnitsString(eUnits, r.nLang));
  Text(pBitmap, 131, 595 - Width(Bold17(), acLine), y, Bold17(), acLine);
  char acBearing[16];
  // Three digits with leading zeros, so 7.4 is shown as 007.
  std::snprintf(acBearing, sizeof acBearing, "%03.0f", dBearing);
  char acB[96] = {};
  NAV_EDIT_vCatAscii(acB, sizeof acB, acBearing);
  NAV_EDIT_vCat(acB, sizeof acB, H_DATABASE_pcUnitsString(r.unitsBRG, r.nLang));
  Text(pBitmap, 131, 665 - Width(Bold17(), acB), y, Bold17(), acB);
}

void s_vCurrentPositionRow(BITMAP* pBitmap, S32 y) {
  const RTE_INFO& r = s_RteInfo;
  Text(pBitmap, 131, 296, y, Bold17(), NAV_EDIT_pcText(Current_Position, r.nLang));
  // A route without points has nothing to go to.
  const WAYPOINT* pFirst = s_pPoint(0);
  if (pFirst == nullptr) return;
  S32 s32Lat = 0, s32Lon = 0;
  float fLat = 0.0f, fLon = 0.0f;
  BOOLEAN b1 = FALSE, b2 = FALSE, b3 = FALSE, b4 = FALSE;
  // All four values must be fetched and flagged valid: the Mercator pair gives the bearing, the
  // degree pair the distance. If one fails, the row keeps its label and shows no numbers.
  if (!H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, &b1, nullptr) || !H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, &b2, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_ILTD, &fLat, &b3, nullptr) || !H_DATABASE_bFetchFloat(FCID_ILND, &fLon, &b4, nullptr) ||
      !b1 || !b2 || !b3 || !b4) {
    return;
  }
  // POINT takes the east-west value first, POSITION the latitude first, hence the opposite order
  // of the two initialisers.
  const POINT ptBoat{s32Lon, s32Lat};
  const POSITION posBoat{fLat, fLon};
  double dBearing = 0.0, dMetres = 0.0;
  s_vLeg(ptBoat, pFirst->pt, posBoat, &dBearing, &dMetres);
  s_vValues(pBitmap, y, dMetres, s_dShownBearing(dBearing));
}

}  // namespace

void T_NAV_EDIT_vRouteInfoSetup(U32 nIndex, LANGUAGE_MESSAGE pTitle) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  RTE_INFO& r = s_RteInfo;
  r.nRteTop = -1;
  r.nLang = nCurrentLanguage();
  r.nIndex = nIndex;
  // An index outside the route table leaves this zeroed route, so the page opens with no points
  // and just the current-position row.
  std::memset(&r.Route, 0, sizeof r.Route);
  if (nIndex < NAV_MAX_ROUTES) T_NAV_vCopyRoute(static_cast<U16>(nIndex), &r.Route);
  // The point count bounds the indexing of anWaypoint and of the leg arrays, so it is cut to their
  // size before anything uses it.
  if (r.Route.nCount > NAV_MAX_ROUTE_POINTS) r.Route.nCount = NAV_MAX_ROUTE_POINTS;
  r.unitsBRG = H_DATABASE_CurrentUnits(D_HEADING);
  r.unitsDTG = H_DATABASE_CurrentUnits(D_DISTANCE);
  L_MUTEX_LockWait(RES_NAV_DATA);
  // Runs over the whole array, not just the route's points, so that no leg of the route shown
  // before survives. With 5 points, legs 0 to 3 can be filled; k = 4 has no end point.
  for (S32 k = 0; k < NAV_MAX_ROUTE_POINTS; ++k) {
    r.abLeg[k] = false;
    r.fBRG[k] = r.fDTG[k] = 0.0;
    // A leg needs both of its points.
    const WAYPOINT* pA = s_pPoint(k);
    const WAYPOINT* pB = s_pPoint(k + 1);
    if (pA == nullptr || pB == nullptr) continue;
    POSITION posA{0, 0};
    nv_MeterToDegr(&pA->pt, &posA);
    double dBearing = 0.0;
    s_vLeg(pA->pt, pB->pt, posA, &dBearing, &r.fDTG[k]);
    r.fBRG[k] = s_dShownBearing(dBearing);
    r.abLeg[k] = true;
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
  NAV_EDIT_vOpen(NAV_EDIT_ROUTE_INFO, pTitle);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

BOOLEAN T_NAV_vRouteInfoHandleKeys(const MSG_KEY_CHANGE* pKey) {
  RTE_INFO& r = s_RteInfo;
  BOOLEAN bTaken = FALSE;
  if (NAV_EDIT_bListKeySettled(pKey, &bTaken)) return bTaken;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      if (r.nRteTop == -1) {
        NAV_EDIT_vClick(false);
      } else {
        --r.nRteTop;
        if (pKey->count <= 1) NAV_EDIT_vClick(true);
      }
      break;
    case CURSOR_SOUTH:
      // The eight rows show indexes top to top + 7, so a step down needs a point at top + 8. With
      // 10 points the top stops at 2, showing 2 to 9.
      if (r.nRteTop + 8 < s_nPoints()) {
        ++r.nRteTop;
        // A held key repeats with a count above 1 and scrolls silently after its first click.
        if (pKey->count <= 1) NAV_EDIT_vClick(true);
      } else {
        NAV_EDIT_vClick(false);
      }
      break;
    case CURSOR_EAST:
    case CURSOR_WEST:
      NAV_EDIT_vClick(false);
      break;
    default:
      break;
  }
  return TRUE;
}

void T_NAV_vRouteInfoRender(BITMAP* pBitmap) {
  const RTE_INFO& r = s_RteInfo;
  const S32 n = s_nPoints();
  char acTitle[96] = {};
  U_WSTRING_vw_strncpy(acTitle, NAV_EDIT_pcText(NAV_EDIT_pTitle(), r.nLang), sizeof acTitle - 2, FALSE);
  NAV_EDIT_vCatAscii(acTitle, sizeof acTitle, ": ");
  // Two zero bytes beyond the stored field end the name even when it fills the field, in narrow or
  // wide text.
  char acName[sizeof r.Route.sName + 2] = {};
  std::memcpy(acName, r.Route.sName, sizeof r.Route.sName);
  NAV_EDIT_vCat(acTitle, sizeof acTitle, acName);
  T_NAV_vDrawTitleBoxString(pBitmap, acTitle);

  RoundedOutline(pBitmap, 128, 289, 109, 382, 263, 4);
  RoundedOutline(pBitmap, 131, 290, 110, 380, 261, 4);
  RoundedOutline(pBitmap, 131, 291, 111, 378, 259, 2);
  RoundedFill(pBitmap, 129, 292, 112, 376, 257, 2);
  const POINT ptTab{669, 110};
  T_NAV_vDrawScrollTab(pBitmap, &ptTab, 40, r.nRteTop != -1 ? TRUE : FALSE, r.nRteTop + 9 < n ? TRUE : FALSE);

  L_MUTEX_LockWait(RES_NAV_DATA);
  for (S32 i = 0; i < 8; ++i) {
    const S32 k = r.nRteTop + i;
    // With an empty route the row at -1 is still drawn and the loop ends at index 0.
    if (k >= n && k >= 0) break;
    const S32 y = 340 - 32 * i;
    if (k == -1) {
      s_vCurrentPositionRow(pBitmap, y);
      continue;
    }
    if (const WAYPOINT* p = s_pPoint(k)) {
      char ac[sizeof p->sName + 2] = {};
      std::memcpy(ac, p->sName, sizeof p->sName);
      POINT pt{296, y};
      T_NAV_EDIT_vRenderWyptRteTrkName(pBitmap, Color(131), &pt, Bold17(), ac);
    }
    // Leg values sit halfway between their two points, 16 below the upper one. The eighth row is
    // at 116, so its values would fall at 100, under the box's lower edge, and are left out.
    if (i < 7 && k < n - 1 && r.abLeg[k]) s_vValues(pBitmap, y - 16, r.fDTG[k], r.fBRG[k]);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);

  RoundedFill(pBitmap, 128, 289, 7, 382, 78, 6);
  RoundedOutline(pBitmap, 131, 290, 8, 380, 76, 5);
  RoundedOutline(pBitmap, 131, 291, 9, 378, 74, 3);
  char acTime[64] = {}, acDate[20] = {};
  T_INFO_vFormatTime(static_cast<S32>(r.Route.u32DateTime), TRUE, TRUE, acTime, acDate, nullptr);
  char acLine[80] = {};
  U_WSTRING_vw_strncpy(acLine, NAV_EDIT_pcText(Created, r.nLang), sizeof acLine - 2, FALSE);
  NAV_EDIT_vCatAscii(acLine, sizeof acLine, ": ");
  NAV_EDIT_vCat(acLine, sizeof acLine, acTime);
  Text(pBitmap, 131, 310, 22, Bold17(), acLine);
  const S32 xe = 310 + Width(Bold17(), acLine);
  // Centres the date between the end of the creation time and x = 670: with xe = 490 and a date
  // 100 wide the middle is 580 and the text starts at 530.
  Text(pBitmap, 131, xe + (670 - xe) / 2 - Width(Bold17(), acDate) / 2, 22, Bold17(), acDate);
  char acCount[16];
  std::snprintf(acCount, sizeof acCount, "%d ", static_cast<int>(n));
  char acPoints[80] = {};
  NAV_EDIT_vCatAscii(acPoints, sizeof acPoints, acCount);
  NAV_EDIT_vCat(acPoints, sizeof acPoints, NAV_EDIT_pcText(Waypoints, r.nLang));
  Text(pBitmap, 131, 310, 52, Bold17(), acPoints);
}
