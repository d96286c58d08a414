// AIS targets on a chart pane (view task, inside the chart overlay, which holds
// RES_NAV_DATA and then RES_AIS_DATA): each target near the pane as a ship icon by class and
// state, turned to its course, its course line, the two CPA vectors of a target in alarm,
// and its label.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_draw_util.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "nav/t_nmea_ais.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/h_tick.h"
#include "ui/t_info.h"
#include "util/u_convert.h"

using namespace tnav_draw;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerKnotSecond = 0.5144444444444445;
constexpr double kMetresPerKnotMinute = 30.866666666666667;
constexpr S32 kKitColorBlack = 0;  // kit palette entries
constexpr S32 kKitColorRed = 9;
constexpr U32 kLabelColor = 101;  // colour-table entry

// The chart's ship icons by class (AIS_SHIP_CLASS order).
const AIS_TARGET_ICONS s_aShipIcons[AIS_SHIP_CLASS_COUNT] = {
    {&dredge_boat_0, &dredge_boat_grey0, &dredge_boat_red0},
    {&cargo_boat_0, &cargo_boat_grey0, &cargo_boat_red0},
    {&passenger_boat_0, &passenger_boat_grey0, &passenger_boat_red0},
    {&tug_boat_0, &tug_boat_grey0, &tug_boat_red0},
    {&law_boat_0, &law_boat_grey0, &law_boat_red0},
    {&tow_boat_0, &tow_boat_grey0, &tow_boat_red0},
    {&sail_boat_0, &sail_boat_grey0, &sail_boat_red0},
    {&unknown_boat_0, &unknown_boat_grey0, &unknown_boat_red0},
};

// Pixels covered by m metres at the pane's scale: (((ppm x m + 512) >> 10) x S + 2^19) >> 20
// with S the Mercator scaling at the pane centre; 64-bit, so that close scales and long
// vectors do not overflow. Negative or above 2L it becomes 2L.
S32 s_nVectorPixels(const NAV_VIEW_INFO* pNVI, S64 m, S32 L) {
  const S64 S = U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y);
  const S64 l = ((((static_cast<S64>(pNVI->nPixelsPerMMM) * m + 512) >> 10) * S) + (1 << 19)) >> 20;
  const S64 twoL = 2 * static_cast<S64>(L);
  return static_cast<S32>(l > twoL || l < 0 ? twoL : l);
}

// A double to int as the cast does, held inside S32 (a silly record must not be undefined).
S64 s_nTrunc(double d) {
  if (!(d == d)) return 0;
  return static_cast<S64>(std::clamp(d, -2147483648.0, 2147483647.0));
}

void s_vPutCentred(BITMAP* pBitmap, const ICON* pIcon, POINT at) {
  const POINT ll{at.x - pIcon->nWidth / 2, at.y - pIcon->nHeight / 2};
  G_ICON_vPut(pBitmap, pIcon, &ll);
}

// A kit line from P along (s, k) for l pixels, clipped to the square lo..hi, with the icon
// centred on its clipped end.
void s_vVector(NAV_VIEW_INFO* pNVI, S32 nColor, POINT P, S32 l, S32 s, S32 k, S32 lo, S32 hi, const ICON* pEnd) {
  POINT p0 = P;
  POINT p1{P.x + nMul16(l, s), P.y + nMul16(l, k)};
  U_NAV_vClipLineToBox(&p0, &p1, lo, hi);
  GR_CONTEXT* pGC = &pNVI->GrContext;
  gr_SetDrawingTool(pGC, STD_PEN);
  gr_SetColor(pGC, nColor);
  gr_SetAbsPenPos(pGC, p0.x, p0.y);
  gr_DrawAbsLine(pGC, p1.x, p1.y);
  s_vPutCentred(pNVI->pBitmap, pEnd, p1);
}

double s_dRelativeCourse(const NAV_VIEW_INFO* pNVI, double dCourse) {
  return pNVI->nChartRotation == 0 ? dCourse : std::fmod(dCourse + 360.0 - pNVI->nChartRotation, 360.0);
}


// The own boat's vector to the closest approach, for a target in alarm.
void s_vOwnCpaVector(NAV_VIEW_INFO* pNVI, const ais_DeviceInfo* p, double dOwnKnots, S32 L) {
  const POINT rel = ptRelative(pNVI, pNVI->ptBoatMM);
  if (!bInside(rel, L)) return;
  const POINT Q = ptPixel(pNVI, rel);
  const double b = s_dRelativeCourse(pNVI, pNVI->fBoatHeading);
  S32 l = 0;
  if (dOwnKnots >= 0.25) {
    const S64 m = p->aisInfo.TCPA > 0 ? s_nTrunc(p->aisInfo.TCPA * dOwnKnots * kMetresPerKnotMinute) : 0;
    l = s_nVectorPixels(pNVI, m, L);
  }
  const S32 nB = static_cast<S32>(std::lrint(b));
  s_vVector(pNVI, kKitColorRed, Q, l, U_NAV_nIntSin(nB), U_NAV_nIntCos(nB), 0, 1600, &red_x_icon);
}

// The labels drawn in this frame, so that a target at the spot of another is not written over
// it; a label that would reach into the readout column on the left is left out as well.
struct LabelBox {
  S32 x0, y0, x1, y1;
};
constexpr size_t kMaxLabels = 64;

bool s_bLabelFits(const LabelBox& box, const LabelBox* pDrawn, size_t nDrawn) {
  if (box.x0 < static_cast<S32>(T_INFO_u32XOrigin())) return false;
  for (size_t i = 0; i < nDrawn; ++i) {
    const LabelBox& d = pDrawn[i];
    if (box.x0 < d.x1 && d.x0 < box.x1 && box.y0 < d.y1 && d.y0 < box.y1) return false;
  }
  return true;
}

void s_vLabel(NAV_VIEW_INFO* pNVI, const ais_DeviceInfo* p, POINT P, const ICON* pIcon, LabelBox* pDrawn,
              size_t* pnDrawn) {
  char acText[24] = {};
  if (p->aisInfo.CallSign[0] != 0) {
    // Bounded: a call sign fills at most its 8 bytes.
    std::memcpy(acText, p->aisInfo.CallSign, std::min(sizeof p->aisInfo.CallSign, sizeof acText - 1));
  } else {
    std::snprintf(acText, sizeof acText, "%ld", static_cast<long>(p->aisInfo.MMSI));
  }
  char sMMSI[2 * sizeof acText + 2] = {};
  std::memcpy(sMMSI, acText, sizeof acText);
  U_WSTRING_vReplaceNarrowWithWide(sMMSI);
  POINT at{P.x + 1 + pIcon->nWidth / 2, P.y - 9};
  const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont14(), sMMSI));
  const LabelBox box{at.x, at.y - 4, at.x + w, at.y + 14};
  if (!s_bLabelFits(box, pDrawn, *pnDrawn)) return;
  G_STRING_vPut(pNVI->pBitmap, colTable(kLabelColor), &at, pFont14(), sMMSI);
  if (*pnDrawn < kMaxLabels) pDrawn[(*pnDrawn)++] = box;
}

}  // namespace

void T_NAV_vRenderAisTargets(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  const S32 L = nClipLimit(pNVI);
  BOOLEAN bValid = FALSE;
  float fOwnSpeed = 0.0f;
  H_DATABASE_bFetchFloat(FCID_ISOG, &fOwnSpeed, &bValid, nullptr);
  const double dOwnKnots = dConvertFromInternal(fOwnSpeed, D_SPEED, U_KNOTS);
  S32 s32LineSeconds = 0;
  H_DATABASE_bFetchS32(FCID_STCL, &s32LineSeconds, &bValid, nullptr);
  s32LineSeconds = std::clamp<S32>(s32LineSeconds, 0, 3600);
  BOOLEAN bLabels = FALSE;
  const bool bLabel = H_DATABASE_bFetchBoolean(FCID_SLBL, &bLabels, &bValid, nullptr) && bLabels &&
                      pNVI->nChartScale <= 17;

  LabelBox aDrawn[kMaxLabels];
  size_t nDrawn = 0;
  ais_DeviceInfo* p = nullptr;
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p); ++i) {
    const ICON* pIcon = T_NAV_pAisTargetIcon(s_aShipIcons[T_NAV_eAisShipClass(p->aisInfo.ShipType)], p);
    const POSITION pos{p->aisInfo.Latitude, p->aisInfo.Longitude};
    POINT mm{0, 0};
    if (nv_DegrToMeter(&pos, &mm) != NV_OK) continue;
    const POINT rel = ptRelative(pNVI, mm);
    if (!bInside(rel, L)) continue;
    const POINT P = ptPixel(pNVI, rel);

    if (p->aisInfo.validityFlag[COG_FLAG_INDEX]) {
      const double c = s_dRelativeCourse(pNVI, p->aisInfo.Cog);
      const S32 n = static_cast<S32>(std::fmod(c + 365.0, 360.0) * 0.1);
      const POINT centre{pIcon->nWidth / 2, pIcon->nHeight / 2};
      G_ICON_vPutRotatedAngle(pNVI->pBitmap, pIcon, &P, &centre, (36 - n) * 10.0 * kPi / 180.0);
      const S32 nC = static_cast<S32>(std::lrint(c));
      const S32 s = U_NAV_nIntSin(nC), k = U_NAV_nIntCos(nC);
      S32 l = 0;
      if (s32LineSeconds != 0) {
        l = s_nVectorPixels(pNVI, s_nTrunc(p->aisInfo.Sog * kMetresPerKnotSecond * s32LineSeconds), L);
      }
      s_vVector(pNVI, kKitColorBlack, P, l, s, k, -800, 800, &AIS_circle);
      if (p->bAisAlarmActive) {
        const S64 m = p->aisInfo.TCPA > 0 ? s_nTrunc(p->aisInfo.TCPA * p->aisInfo.Sog * kMetresPerKnotMinute) : 0;
        s_vVector(pNVI, kKitColorRed, P, s_nVectorPixels(pNVI, m, L), s, k, 0, 1600, &red_x_icon);
      }
    } else {
      const POINT ll{P.x - 1 - pIcon->nWidth / 2, P.y - pIcon->nHeight / 2};
      G_ICON_vPut(pNVI->pBitmap, pIcon, &ll);
    }
    if (p->bAisAlarmActive) s_vOwnCpaVector(pNVI, p, dOwnKnots, L);
    if (bLabel) s_vLabel(pNVI, p, P, pIcon, aDrawn, &nDrawn);
  }
}

AIS_SHIP_CLASS T_NAV_eAisShipClass(U8 u8Type) {
  const int t = u8Type;
  if ((t >= 20 && t <= 29) || t == 33 || t == 34 || t == 38 || t == 39 || (t >= 54 && t <= 59)) return AIS_SHIP_DREDGE;
  if ((t >= 40 && t <= 49) || t == 53 || (t >= 70 && t <= 89)) return AIS_SHIP_CARGO;
  if (t == 30 || t == 37 || (t >= 60 && t <= 69)) return AIS_SHIP_PASSENGER;
  if (t == 50 || t == 52) return AIS_SHIP_TUG;
  if (t == 35) return AIS_SHIP_LAW;
  if (t == 31 || t == 32) return AIS_SHIP_TOW;
  if (t == 36) return AIS_SHIP_SAIL;
  return AIS_SHIP_UNKNOWN;
}

const ICON* T_NAV_pAisTargetIcon(const AIS_TARGET_ICONS& icons, const ais_DeviceInfo* pTarget) {
  if (pTarget->bAisAlarmActive) return icons.pRed;
  constexpr U32 kStaleMinutes = 10;
  U32 u32Now = 0;
  BOOLEAN bValid = FALSE;
  const bool bStale = H_DATABASE_bFetchU32(FCID_IDTM, &u32Now, &bValid, nullptr) && bValid &&
                      H_TICK_u32ElapsedTime(static_cast<U32>(pTarget->ReceiveLastTime), u32Now) / 60 > kStaleMinutes;
  return bStale ? icons.pGrey : icons.pNormal;
}
