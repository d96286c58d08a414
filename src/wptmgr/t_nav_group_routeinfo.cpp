// Waypoint manager: the route info popup of a highlighted route (its points with the bearing
// and length of the leg into each, the boat's leg to the first point, and a footer of the
// point count and creation time), and moving a point of the open route up or down. The
// popup's keys, opening and the reordering run on the navigation task under RES_NAV_DATA;
// its drawing runs on the view task inside the window's frame, which holds RES_NAV_DATA.
//
// Coordinates: y grows upward, y = 0 is the bottom row; boxes by their lower-left corner.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nav_twr.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/key_types.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "ui/u_menuicons.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_popup.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Shared by the fill, the key handler and the draw. afBearing[k] and afDistance[k] belong to the
// leg from point k to point k + 1. u16ListCount is one more than the number of points, so its
// users subtract one.
ROUTE_INFO_STATE s_sRouteInfo;

// With six rows, the header row, the title and the arrow strip, the popup is 39 * 7 + 41 + 24 =
// 338 pixels high. Its lower edge lies at 480 - 338 = 142 and the footer below it reaches down to
// y = 41, so more rows would not fit with it.
constexpr U16 MAX_ROWS = 6;
constexpr S32 ROW_H = 39;
constexpr S32 TITLE_H = 41;
constexpr S32 STRIP_H = 24;
constexpr S32 MIN_WIDTH = 410;
POINT ptFooterSize = {410, 102};

enum : int {
  C_BLACK = 32,
  C_WHITE = 35,
  C_GREY = 236,
  C_BACKGROUND = 237,
  C_BAR = 238,
  C_DARK = 239,
  C_ORANGE = 241,
};

COLOR s_col(int n) { return gCOLOR_pcolColorTable[n]; }

const FONT_DEF* s_pRegular(void) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
const FONT_DEF* s_pBold(void) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

void s_line(BITMAP* pBitmap, int nColour, S32 x1, S32 y, S32 x2) {
  const POINT a = {x1, y};
  const POINT b = {x2, y};
  G_LINE_vDraw(pBitmap, s_col(nColour), &a, &b);
}
void s_fill(BITMAP* pBitmap, int nColour, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a = {x, y};
  G_BOX_vDrawFilled(pBitmap, s_col(nColour), &a, static_cast<U32>(w), static_cast<U32>(h));
}
void s_outline(BITMAP* pBitmap, int nColour, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a = {x, y};
  G_BOX_vDraw(pBitmap, s_col(nColour), &a, static_cast<U32>(w), static_cast<U32>(h));
}
S32 s_width(const FONT_DEF* pFont, const char* pc) { return static_cast<S32>(G_STRING_u32GetWidth(pFont, pc)); }
void s_text(BITMAP* pBitmap, int nColour, S32 x, S32 y, const FONT_DEF* pFont, const char* pc) {
  POINT a = {x, y};
  G_STRING_vPut(pBitmap, s_col(nColour), &a, pFont, pc);
}

// A UI text with room for a widened message and a name.
struct TEXT {
  char ac[160];
};
void s_vCat(TEXT* pText, const char* pcUi) {
  U_WSTRING_vw_strncat(pText->ac, pcUi, 0, U_WSTRING_bIsUnicodeLanguage());
}
void s_vCatAscii(TEXT* pText, const char* pcAscii) {
  char ac[64] = {};
  U_WSTRING_vAscii2Unicode(ac, pcAscii, 0, U_WSTRING_bIsUnicodeLanguage());
  s_vCat(pText, ac);
}

const ROUTE* s_pShownRoute(void) {
  // The route is looked up anew on each call and no pointer is kept, so a route that has gone, or
  // an id that is not a route id, gives null and the draw stops. The mask 0x37FF clears bits 11,
  // 14 and 15 and leaves the table index.
  if (!T_NAV_GROUP_bIsRouteId(s_sRouteInfo.u16RouteId)) return nullptr;
  return T_NAV_pGetRoute(s_sRouteInfo.u16RouteId & 0x37FF);
}

const WAYPOINT* s_pWaypoint(U16 u16Id) {
  // Null for an id of another kind, for a free record and for status values from the group header
  // upward, so callers may read the point and name of a non-null result.
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return nullptr;
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
  if (p == nullptr || p->u8Status == WPT_STATUS_FREE || p->u8Status >= WPT_STATUS_GROUP_HEADER) return nullptr;
  return p;
}

U32 s_u32Points(const ROUTE* pRoute) { return std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS); }

// Bearing (true, or magnetic by the heading unit when the variation can be read) and length
// in metres of the rhumb line from A to B.
void s_vLeg(const POINT& a, const POSITION& posA, const POINT& b, double* pdBearing, double* pdMetres) {
  double dBearing = 0.0;
  nv_RouteAngle(&a, &b, &dBearing);
  POSITION posB = {};
  nv_MeterToDegr(&b, &posB);
  double dMiles = 0.0;
  // The distance call takes the true bearing, so the variation is applied only after it.
  // Correcting earlier would feed a magnetic bearing into the rhumb line calculation.
  nv_CalcDistance(&posA, &posB, dBearing, &dMiles);
  float fVariation = 0.0f;
  if (H_DATABASE_CurrentUnits(D_HEADING) == U_DEG_MAGNETIC &&
      H_DATABASE_bFetchFloat(FCID_IMGV, &fVariation, nullptr, nullptr)) {
    // Adding 360 first keeps the operand of fmod positive: a bearing of 10 with a variation of 15
    // gives 355, and 100 with 15 gives 445, which wraps to 85.
    dBearing = static_cast<float>(std::fmod(dBearing + 360.0 - fVariation, 360.0));
  }
  *pdBearing = dBearing;
  *pdMetres = dConvertToInternal(dMiles, D_DISTANCE, U_NAUT_MILES);
}

// Every leg of the route into the arrays; a leg with a missing end keeps its earlier values.
void s_vComputeLegs(const ROUTE* pRoute) {
  const U32 n = s_u32Points(pRoute);
  // Testing k + 1 < n keeps an empty route from wrapping the unsigned count, as n - 1 would. Four
  // points give legs 0 to 2.
  for (U32 k = 0; k + 1 < n; ++k) {
    const WAYPOINT* pA = s_pWaypoint(pRoute->anWaypoint[k]);
    const WAYPOINT* pB = s_pWaypoint(pRoute->anWaypoint[k + 1]);
    if (pA == nullptr || pB == nullptr) continue;
    POSITION posA = {};
    nv_MeterToDegr(&pA->pt, &posA);
    s_vLeg(pA->pt, posA, pB->pt, &s_sRouteInfo.afBearing[k], &s_sRouteInfo.afDistance[k]);
  }
}

// The boat's Mercator point and position, when all four items are valid.
bool s_bBoat(POINT* pPt, POSITION* pPos) {
  S32 s32Lat = 0, s32Lon = 0;
  float fLat = 0.0f, fLon = 0.0f;
  BOOLEAN b1 = FALSE, b2 = FALSE, b3 = FALSE, b4 = FALSE;
  // The return value and the valid flag of each item must both agree before anything is written;
  // on false the outputs are untouched. The point takes longitude as x and latitude as y, while
  // the position is filled latitude first.
  if (!H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, &b1, nullptr) || !H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, &b2, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_ILTD, &fLat, &b3, nullptr) || !H_DATABASE_bFetchFloat(FCID_ILND, &fLon, &b4, nullptr) ||
      !b1 || !b2 || !b3 || !b4) {
    return false;
  }
  *pPt = {s32Lon, s32Lat};
  *pPos = {fLat, fLon};
  return true;
}

// Distance with its unit ending at xDist, bearing with its unit ending at xBrg.
void s_vValues(BITMAP* pBitmap, S32 xDist, S32 xBrg, S32 y, double dMetres, double dBearing) {
  const U32 nLang = static_cast<U32>(nCurrentLanguage());
  UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_DISTANCE);
  char acValue[64] = {};
  T_INFO_vFormatDistance(dMetres, &eUnits, acValue);
  TEXT dist = {};
  s_vCat(&dist, acValue);
  s_vCat(&dist, H_DATABASE_pcUnitsString(eUnits, nLang));
  s_text(pBitmap, C_ORANGE, xDist - s_width(s_pRegular(), dist.ac), y, s_pRegular(), dist.ac);
  char acBearing[16];
  std::snprintf(acBearing, sizeof acBearing, "%03.0f", dBearing);
  TEXT brg = {};
  s_vCatAscii(&brg, acBearing);
  s_vCat(&brg, H_DATABASE_pcUnitsString(H_DATABASE_CurrentUnits(D_HEADING), nLang));
  s_text(pBitmap, C_ORANGE, xBrg - s_width(s_pRegular(), brg.ac), y, s_pRegular(), brg.ac);
}

// For a step inside the page the caller has already moved the highlight and only the click is left
// to do. A scroll also recounts the shown rows: with 8 points the list count is 9, and a new first
// row of 2 leaves 9 - 1 - 2 = 6 rows.
void s_vMove(U16 u16NewFirst, bool bScroll) {
  if (bScroll) {
    s_sRouteInfo.u16FirstShowItemIndex = u16NewFirst;
    const S32 nLeft = static_cast<S32>(s_sRouteInfo.u16ListCount) - 1 - u16NewFirst;
    s_sRouteInfo.u16ShowItemsCount = static_cast<U16>(std::clamp<S32>(nLeft, 0, MAX_ROWS));
  }
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

// Re-lists the open route keeping the first row and the highlight.
void s_vRefreshRoute(U16 u16First, U16 u16Highlight) {
  const ROUTE* pRoute = T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID) ? T_NAV_pGetRoute(sWindow().u16CurrentGroupID & 0x37FF)
                                                                     : nullptr;
  if (pRoute != nullptr) {
    // The route's name goes into the last used entry of the path: a depth of 3 gives entry 2, and
    // a depth of 0 falls back to entry 0 instead of wrapping.
    const U16 u16Entry = sWindow().u16CurrentGroupPathDepth == 0 ? 0 : static_cast<U16>(sWindow().u16CurrentGroupPathDepth - 1);
    if (u16Entry < NAV_GROUP_PATH_DEPTH) {
      vSetPathEntry(u16Entry, pRoute->sName, sizeof pRoute->sName);
    }
    vClearListIDs();
    vSetListCount(static_cast<U16>(s_u32Points(pRoute)));
    for (U16 i = 0; i < sWindow().u16ListCount; ++i) vSetListItem(i, pRoute->anWaypoint[i]);
    vSetFirstShowItemIndex(u16First);
    vFillShowRows();
    vSetHighlightIndex(u16Highlight);
  }
  char acHighBar[sizeof sWindow().strHighSelectionBarText] = {};
  U_WSTRING_vw_strncpy(acHighBar, pcText(Reverse), sizeof acHighBar - 2,
                       U_WSTRING_bIsUnicodeLanguage());
  vSetWindowText(TEXT_HIGH_BAR, acHighBar, sizeof acHighBar);
}

// The popup's record: only its common head is used.
POPUP_WINDOW RouteEditWin = {};

void s_vOpenPopup(void) {
  RouteEditWin.bActive = TRUE;
  RouteEditWin.pDrawFunc = T_NAV_GROUP_vRouteInfoWindowDraw;
  RouteEditWin.pKeyHandleFunc = T_NAV_GROUP_vRouteInfoHandleKeys;
  vSetPopupWindow(&RouteEditWin);
}

void s_vClosePopup(void) {
  RouteEditWin.bActive = FALSE;
  if (sWindow().pPopupWindow == &RouteEditWin) vSetPopupWindow(nullptr);
}

}  // namespace

// Returns FALSE and leaves the state as it was when the highlighted item is not an existing route.
// Otherwise the popup starts at the first point with the highlight on its top row, and the legs
// are computed.
BOOLEAN T_NAV_GROUP_bRouteInfoFill(void) {
  const U16 u16Id = u16HighlightedId();
  const ROUTE* pRoute = T_NAV_GROUP_bIsRouteId(u16Id) ? T_NAV_pGetRoute(u16Id & 0x37FF) : nullptr;
  if (pRoute == nullptr) return FALSE;
  // The menu's dispatch holds RES_NAV_DATA; the popup's state is guarded by it as well, so
  // no edit lock is taken here (that would reverse the order of the two resources).
  const U32 n = s_u32Points(pRoute);
  s_sRouteInfo.u16RouteId = u16Id;
  s_sRouteInfo.u16HighlightIndex = 0;
  s_sRouteInfo.u16FirstShowItemIndex = 0;
  s_sRouteInfo.u16ListCount = static_cast<U16>(n + 1);
  s_sRouteInfo.u16ShowItemsCount = static_cast<U16>(std::min<U32>(n, MAX_ROWS));
  s_vComputeLegs(pRoute);
  return TRUE;
}

// Lays the popup out from the top of the 480-row screen downward: title bar, header row for the
// boat, point rows, the arrow strip if the list scrolls, and the footer hung below the lower edge
// B. The width goes back into the state.
void T_NAV_GROUP_vRouteInfoWindowDraw(POPUP_WINDOW*, BITMAP* pBitmap) {
  const ROUTE* pRoute = s_pShownRoute();
  if (pRoute == nullptr || pBitmap == nullptr) return;
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();

  TEXT title = {};
  U_WSTRING_vw_strncpy(title.ac, pcText(Route_Info_Title), 60, bWide);
  s_vCatAscii(&title, ": ");
  // A stored name may fill its field without a terminator, so it is copied into a zeroed buffer
  // two bytes longer before it is used as a string.
  char acName[sizeof pRoute->sName + 2] = {};
  std::memcpy(acName, pRoute->sName, sizeof pRoute->sName);
  s_vCat(&title, acName);
  // The length is in bytes, so the title ends after 100 narrow or 50 wide characters; the even
  // limit does not cut a wide character in half.
  if (U_WSTRING_u32w_strlen(title.ac, bWide) > 100) std::memset(title.ac + 100, 0, sizeof title.ac - 100);

  const S32 Wp = std::max<S32>(s_width(s_pBold(), title.ac) + 25, MIN_WIDTH);
  s_sRouteInfo.u32Width = static_cast<U32>(Wp);
  ptFooterSize.x = Wp;

  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  // Centres the popup in the part of the 800-column screen right of x0: with x0 = 100 and a width
  // of 410, X = 100 + 290 / 2 = 245.
  const S32 X = x0 + (800 - Wp - x0) / 2;
  const U16 S = s_sRouteInfo.u16ShowItemsCount;
  const U16 first = s_sRouteInfo.u16FirstShowItemIndex;
  const bool bUp = first > 0;
  const bool bDown = first + S < s_sRouteInfo.u16ListCount - 1;
  // One row more than the points shown, for the "Current Position" header. Two points without
  // arrows give 39 * 3 + 41 = 158 and B = 322.
  const S32 Hp = ROW_H * (std::min<S32>(S, MAX_ROWS) + 1) + TITLE_H + (bUp || bDown ? STRIP_H : 0);
  const S32 B = 480 - Hp;

  s_outline(pBitmap, C_BLACK, X - 1, B, Wp + 2, Hp);
  s_fill(pBitmap, C_BACKGROUND, X, B + 1, Wp, Hp - TITLE_H);
  s_fill(pBitmap, C_BAR, X, 441, Wp, 38);
  s_line(pBitmap, C_BLACK, X, 440, X + Wp);
  s_line(pBitmap, C_GREY, X, 439, X + Wp - 1);

  if (bUp || bDown) {
    const ICON* pMark = bUp && bDown ? &CV_Tarno_Footer_Both : (bUp ? &CV_Tarno_Footer_Up : &CV_Tarno_Footer_Down);
    const S32 w = static_cast<S32>(G_ICON_u32GetWidth(pMark));
    const S32 h = static_cast<S32>(G_ICON_u32GetHeight(pMark));
    const POINT pt = {X + (Wp + 2 - w) / 2, B + 1 + (STRIP_H - h) / 2};
    G_ICON_vPut(pBitmap, pMark, &pt);
    s_line(pBitmap, C_GREY, X + 10, B + 25, X + Wp - 11);
  }

  s_outline(pBitmap, C_GREY, X, 441, Wp, 38);
  s_outline(pBitmap, C_DARK, X + 1, 441, Wp - 1, 37);
  s_outline(pBitmap, C_BAR, X + 1, 442, Wp - 2, 36);
  s_text(pBitmap, C_WHITE, X + 10, 452, s_pBold(), title.ac);

  const U32 nPoints = s_u32Points(pRoute);
  POINT ptBoat = {};
  POSITION posBoat = {};
  const bool bBoat = s_bBoat(&ptBoat, &posBoat);
  for (S32 i = 0; i < MAX_ROWS; ++i) {
    const S32 p = first + i;
    // The list count dates from the filling of the popup and nPoints from the route as it is now;
    // a route shortened in between must not be read past its end.
    if (p >= s_sRouteInfo.u16ListCount - 1 || p >= static_cast<S32>(nPoints)) break;
    const S32 yi = 401 - ROW_H * i;
    if (i == s_sRouteInfo.u16HighlightIndex) {
      s_outline(pBitmap, C_ORANGE, X, yi - 39, Wp, 39);
      s_outline(pBitmap, C_ORANGE, X + 1, yi - 38, Wp - 2, 37);
      s_outline(pBitmap, C_ORANGE, X + 2, yi - 37, Wp - 4, 35);
    }
    // The separator of the row under the highlight would fall on the highlight's lower edge, since
    // yi - 39 of one row is yi of the next, so it is left out there.
    if (i != s_sRouteInfo.u16HighlightIndex + 1) s_line(pBitmap, C_GREY, X + 10, yi, X + Wp - 11);
    const WAYPOINT* pPoint = s_pWaypoint(pRoute->anWaypoint[p]);
    if (pPoint != nullptr) {
      char ac[sizeof pPoint->sName + 2] = {};
      std::memcpy(ac, pPoint->sName, sizeof pPoint->sName);
      TEXT name = {};
      std::memcpy(name.ac, ac, sizeof ac);
      U_WSTRING_vReplaceNarrowWithWide(name.ac);
      s_text(pBitmap, C_WHITE, X + 10, yi - 26, s_pRegular(), name.ac);
    }
    if (p == 0) {
      // The first point: the boat's leg to it, under the "Current Position" header.
      s_line(pBitmap, C_DARK, X, B + 1, X + Wp - 1);
      s_text(pBitmap, C_WHITE, X + 10, yi + 13, s_pRegular(), pcText(Current_Position));
      if (!bBoat) continue;
      double dBearing = 0.0, dMetres = 0.0;
      if (pPoint != nullptr) s_vLeg(ptBoat, posBoat, pPoint->pt, &dBearing, &dMetres);
      // Recomputing here, before the later rows read the arrays, lets them show moved points and a
      // changed heading unit.
      s_vComputeLegs(pRoute);
      s_vValues(pBitmap, X + Wp - 81, X + Wp - 11, yi - 26, dMetres, dBearing);
    } else if (pPoint != nullptr && s_pWaypoint(pRoute->anWaypoint[p - 1]) != nullptr) {
      // Leg p - 1 ends in point p, so the row of point 3 shows entry 2 of both arrays.
      s_vValues(pBitmap, X + Wp - 81, X + Wp - 11, yi - 26, s_sRouteInfo.afDistance[p - 1], s_sRouteInfo.afBearing[p - 1]);
    }
  }

  s_outline(pBitmap, C_BLACK, X - 1, B - 101, Wp + 2, 102);
  s_outline(pBitmap, C_GREY, X, B - 100, Wp, 100);
  s_outline(pBitmap, C_DARK, X + 1, B - 100, Wp - 1, 99);
  s_fill(pBitmap, C_BAR, X + 1, B - 99, Wp - 2, 98);
  char acCount[16];
  std::snprintf(acCount, sizeof acCount, "%d ", static_cast<int>(nPoints));
  TEXT count = {};
  s_vCatAscii(&count, acCount);
  s_vCat(&count, pcText(Waypoints));
  s_text(pBitmap, C_WHITE, X + 10, B - 26, s_pRegular(), count.ac);
  char acTime[64] = {}, acDate[20] = {};
  T_INFO_vFormatTime(static_cast<S32>(pRoute->u32DateTime), TRUE, TRUE, acTime, acDate, nullptr);
  TEXT created = {};
  U_WSTRING_vw_strncpy(created.ac, pcText(Created), 60, bWide);
  s_vCatAscii(&created, ": ");
  s_vCat(&created, acTime);
  s_text(pBitmap, C_WHITE, X + 10, B - 58, s_pRegular(), created.ac);
  s_text(pBitmap, C_WHITE, X + 10, B - 90, s_pRegular(), acDate);
}

// Returns TRUE on each path, for refused keys as well. The highlight is a row on the page, so the
// selected point is the first shown item plus the highlight.
BOOLEAN T_NAV_GROUP_vRouteInfoHandleKeys(POPUP_WINDOW*, const MSG_KEY_CHANGE* pKey) {
  if (pKey == nullptr) return TRUE;
  const U16 u16Last = s_sRouteInfo.u16ListCount == 0 ? 0 : static_cast<U16>(s_sRouteInfo.u16ListCount - 1);
  if (pKey->key == KEY_BIT_EXIT) {
    T_NAV_GROUP_vCloseRouteInfo();
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    return TRUE;
  }
  if (pKey->key != KEY_BIT_CURSOR) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return TRUE;
  }
  U16& hl = s_sRouteInfo.u16HighlightIndex;
  const U16 first = s_sRouteInfo.u16FirstShowItemIndex;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      // At the top row the list scrolls and the highlight stays at 0; at the very first point the
      // key is refused.
      if (hl > 0) {
        --hl;
        s_vMove(first, false);
      } else if (first > 0) {
        s_vMove(static_cast<U16>(first - 1), true);
      } else {
        L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      }
      break;
    case CURSOR_SOUTH:
      // With 8 points the highlight runs down to row 5, then the first row goes to 1 and 2; there
      // 2 + 6 is no longer below 8 and the key is refused.
      if (hl + 1 < s_sRouteInfo.u16ShowItemsCount) {
        ++hl;
        s_vMove(first, false);
      } else if (first + s_sRouteInfo.u16ShowItemsCount < u16Last) {
        s_vMove(static_cast<U16>(first + 1), true);
      } else {
        L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      }
      break;
    case CURSOR_EAST:
    case CURSOR_WEST:
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      break;
    default:
      break;
  }
  return TRUE;
}

void T_NAV_GROUP_vRouteEditReorder(U32) {
  const U16 u16Route = T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID) ? sWindow().u16CurrentGroupID : NAV_ID_NONE;
  const ROUTE* pRoute = u16Route != NAV_ID_NONE ? T_NAV_pGetRoute(u16Route & 0x37FF) : nullptr;
  // An active route must not change its order, so this test comes before the edit state is
  // touched. Without an open route 0xFFFF is asked about.
  if (T_NAV_bIsRouteActive(u16Route != NAV_ID_NONE ? (u16Route & 0x37FF) : 0xFFFF)) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  vSetCurrentEditGroupID(sWindow().u16CurrentGroupID);
  if (pRoute == nullptr || pRoute->nCount <= 1) {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    return;
  }
  // Entered from browsing, no copy of the route was kept for a discard: keep one now, so
  // that EXIT restores this route and not an older one.
  if (sWindow().eMode != MODE_EDIT_ROUTE || sWindow().u16RouteIndexBackupForEdit != u16Route) {
    // A copy already held for this route in edit mode is left alone: replacing it by the
    // half-edited route would lose the state that a discard has to bring back.
    vSetRouteBackupForEdit(*pRoute);
    vSetRouteIndexBackupForEdit(u16Route);
  }
  char acInstruction[sizeof sWindow().strInstructionText] = {};
  U_WSTRING_vw_strncpy(acInstruction, pcText(Route_Edit_Recoder_Note), sizeof acInstruction - 2,
                       U_WSTRING_bIsUnicodeLanguage());
  vSetWindowText(TEXT_INSTRUCTION, acInstruction, sizeof acInstruction);
  vSetMode(MODE_REORDER_WAYPOINT_IN_ROUTE);
}

// u16Index counts in the whole list, and the point trades places with its neighbour: on A B C D,
// index 2 moved up gives A C B D. Moving the first point up or the last one down swaps nothing.
// The highlight index is not moved here.
void T_NAV_GROUP_vRouteEditChangeWaypointOrder(U16 u16Index, BOOLEAN IsUp) {
  const S32 Index = u16Index;
  const U16 u16Route = sWindow().u16CurrentGroupID & 0x37FF;
  const ROUTE* pRoute = T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID) ? T_NAV_pGetRoute(u16Route) : nullptr;
  if (pRoute == nullptr) {
    s_vRefreshRoute(sWindow().u16FirstShowItemIndexInList, sWindow().u16HighlightIndex);
    return;
  }
  const S32 n = static_cast<S32>(s_u32Points(pRoute));
  if (n < 2) return;
  // The order changes in the table entry alone: the edit's end saves it or gives the stored
  // route back.
  ROUTE route = *pRoute;
  if (IsUp && Index >= 1 && Index < n) {
    std::swap(route.anWaypoint[Index - 1], route.anWaypoint[Index]);
  } else if (!IsUp && Index >= 0 && Index < n - 1) {
    std::swap(route.anWaypoint[Index], route.anWaypoint[Index + 1]);
  }
  // The whole route is written back before s_vRefreshRoute, which fetches the entry again by id
  // and would otherwise list the old order.
  T_NAV_TWR_vSetRouteEntry(u16Route, &route);
  s_vRefreshRoute(sWindow().u16FirstShowItemIndexInList, sWindow().u16HighlightIndex);
}

void T_NAV_GROUP_vRouteInfo(U32) {
  T_NAV_GROUP_bRouteInfoFill();
  s_vOpenPopup();
}

void T_NAV_GROUP_vCloseRouteInfo(void) {
  vSetInputState(STATE_ITEM_LIST);
  s_vClosePopup();
}

const ROUTE_INFO_STATE& nav_group::sRouteInfo(void) { return s_sRouteInfo; }

// Dropping the id is enough: s_pShownRoute then finds no route and the draw returns at once, while
// the counts and legs may stay.
void nav_group::vForgetRouteInfoRoute(void) { s_sRouteInfo.u16RouteId = NAV_ID_NONE; }
