// Rings and zones on a chart pane (view task, inside the chart overlay): the three labelled
// range rings around the target waypoint, the ground area the bird's-eye pane shows, the
// drift circle, and the arrival circle and off-course corridor of the current leg. All are
// kit polylines computed in Mercator metres relative to the pane centre. Products of radii
// and 16.16 sines are taken in 64 bits: at close scales they pass 32 bits.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_draw_util.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_scalebar.h"
#include "graphics/g_box.h"
#include "graphics/g_string.h"
#include "nav/t_nav_twr.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

using namespace tnav_draw;

namespace {

constexpr S32 kKitRingColor = 23;  // kit palette entries
constexpr S32 kKitZoneColor = 20;
constexpr S32 kKitOutlineColor = 32;
constexpr U32 kTextColor = 35;  // colour-table entries
constexpr U32 kLabelBoxColor = 238;
constexpr S32 kLabelReach = 32;  // a ring label is drawn this far outside the bitmap at most

// The pane's scale as the plotting sees it: with the pixels per Mercator metre at 65,536 or
// more, centre, radius and clip limit are taken g bits larger and the scale g bits smaller.
struct PlotScale {
  S32 g = 0;
  S32 nPixelsPerMMM;
  S64 L;
};

PlotScale s_Scale(const NAV_VIEW_INFO* pNVI) {
  PlotScale ps;
  ps.nPixelsPerMMM = pNVI->nPixelsPerMMM;
  if (pNVI->nPixelsPerMMM >= 65536) ps.g = U_NAV_nIntLog2(pNVI->nPixelsPerMMM) - 15;
  ps.nPixelsPerMMM = pNVI->nPixelsPerMMM >> ps.g;
  ps.L = static_cast<S64>(nClipLimit(pNVI)) << ps.g;
  return ps;
}

// Runs of points joined while inside the clip limit (inclusive on all sides).
class Plotter {
 public:
  Plotter(NAV_VIEW_INFO* pNVI, const PlotScale& ps) : m_pNVI(pNVI), m_ps(ps) {}
  void vPoint(S64 x, S64 y) {
    if (x < -m_ps.L || x > m_ps.L || y < -m_ps.L || y > m_ps.L) {
      m_bRun = false;
      return;
    }
    m_bAnyInside = true;
    POINT p{static_cast<S32>(x), static_cast<S32>(y)};
    U_NAV_vConvertMMToPixel(&p, &m_pNVI->RotContext, &m_pNVI->CenterOffset, m_ps.nPixelsPerMMM);
    if (m_bRun) {
      gr_DrawAbsLine(&m_pNVI->GrContext, p.x, p.y);
    } else {
      gr_SetAbsPenPos(&m_pNVI->GrContext, p.x, p.y);
    }
    m_bRun = true;
  }
  void vBreak() { m_bRun = false; }
  bool bAnyInside() const { return m_bAnyInside; }

 private:
  NAV_VIEW_INFO* m_pNVI;
  PlotScale m_ps;
  bool m_bRun = false;
  bool m_bAnyInside = false;
};

// The arc of centre c (relative, already shifted by g) and radius r from a0 to a1 degrees in
// 5-degree steps: c + ((r sin a) >> sh, (r cos a) >> sh).
void s_vArc(Plotter& plot, S64 cx, S64 cy, S64 r, S32 sh, S32 a0, S32 a1) {
  plot.vBreak();
  for (S32 a = a0; a <= a1; a += 5) {
    plot.vPoint(cx + ((r * U_NAV_nIntSin(a)) >> sh), cy + ((r * U_NAV_nIntCos(a)) >> sh));
  }
}

void s_vBrush(NAV_VIEW_INFO* pNVI, S32 nColor) {
  gr_SetColor(&pNVI->GrContext, nColor);
  gr_SetDrawingTool(&pNVI->GrContext, BRUSH);
  gr_SetPixelSize(&pNVI->GrContext, 2);
}
void s_vPen(NAV_VIEW_INFO* pNVI) {
  gr_SetDrawingTool(&pNVI->GrContext, STD_PEN);
  gr_SetPixelSize(&pNVI->GrContext, 1);
}

// Metres as Mercator metres at the pane centre: (int)metres x scaling / 1024, truncated
// toward zero.
S64 s_nMetresToMM(const NAV_VIEW_INFO* pNVI, float fMetres) {
  const double d = std::clamp(static_cast<double>(fMetres), -2147483648.0, 2147483647.0);
  return static_cast<S64>(static_cast<S32>(d)) * U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y) / 1024;
}

void s_vRingLabel(NAV_VIEW_INFO* pNVI, POINT W, S64 r, S32 sh, const char* pNumber) {
  const BITMAP* pB = pNVI->pBitmap;
  const POINT P = ptPixel(pNVI, W);
  const S64 drop = (static_cast<S64>(pNVI->nPixelsPerMMM) * r) >> (sh + 4);
  const S64 y64 = P.y - drop;
  if (P.x < -kLabelReach || P.x > pB->pixels_wide + kLabelReach || y64 < -kLabelReach ||
      y64 > pB->pixels_high + kLabelReach) {
    return;
  }
  const S32 x = P.x, y = static_cast<S32>(y64);
  char acText[40] = {};
  if (U_WSTRING_bIsUnicodeLanguage()) {
    U_WSTRING_vAscii2Unicode(acText, pNumber, sizeof acText - 2, TRUE);
  } else {
    std::snprintf(acText, sizeof acText, "%s", pNumber);
  }
  const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont14(), acText));
  const POINT box{x + 4 - w / 2, y - 3};
  G_BOX_vDrawFilled(pNVI->pBitmap, colTable(kLabelBoxColor), &box, static_cast<U32>(w + 8), 19);
  POINT at{x + 8 - w / 2, y + 1};
  G_STRING_vPut(pNVI->pBitmap, colTable(kTextColor), &at, pFont14(), acText);
}

// A side of the corridor: drawn only where the segment really crosses the clip square (the
// box clip never rejects: a segment that misses ends as two points on the border, which must
// not be drawn as a line along it).
void s_vCorridorSide(NAV_VIEW_INFO* pNVI, const PlotScale& ps, S64 sx, S64 sy, S64 ex, S64 ey) {
  const S64 L = ps.L;
  if (std::max(std::abs(sx), std::abs(sy)) > INT32_MAX / 2 || std::max(std::abs(ex), std::abs(ey)) > INT32_MAX / 2) return;
  POINT p0{static_cast<S32>(sx), static_cast<S32>(sy)}, p1{static_cast<S32>(ex), static_cast<S32>(ey)};
  const S32 nL = static_cast<S32>(std::min<S64>(L, INT32_MAX / 2));
  U_NAV_vClipLineToBox(&p0, &p1, -nL, nL);
  for (const POINT& p : {p0, p1}) {
    if (p.x < -nL || p.x > nL || p.y < -nL || p.y > nL) return;
  }
  // Both clipped ends must lie on the original line (within a few metres of rounding).
  const double dx = static_cast<double>(ex - sx), dy = static_cast<double>(ey - sy);
  const double len = std::hypot(dx, dy);
  for (const POINT& p : {p0, p1}) {
    const double cross = dx * (p.y - sy) - dy * (p.x - sx);
    if (len > 0 && std::fabs(cross) / len > 4.0) return;
  }
  Plotter plot(pNVI, ps);
  plot.vPoint(p0.x, p0.y);
  plot.vPoint(p1.x, p1.y);
}

}  // namespace

void T_NAV_vRenderRangeRings(NAV_VIEW_INFO* pNVI, const POINT* pptWaypointMM) {
  if (pNVI == nullptr || pptWaypointMM == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  if (pRow == nullptr) return;
  const S64 d = (static_cast<S64>(pRow->nMeters) * U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)) >> 10;
  const PlotScale ps = s_Scale(pNVI);
  const POINT W = ptRelative(pNVI, *pptWaypointMM);
  const char* const apText[3] = {pRow->sNumber, pRow->sNumber2, pRow->sNumber3};
  s_vBrush(pNVI, kKitRingColor);
  for (S32 k = 1; k <= 3; ++k) {
    const S64 R = k * d;
    S64 r = R;
    S32 sh = 16;
    if (R >= 32768) {
      const S32 q = U_NAV_nIntLog2(static_cast<S32>(std::min<S64>(R, INT32_MAX)));
      r = R >> (q - 14);
      sh = 30 - q;
    }
    Plotter plot(pNVI, ps);
    s_vArc(plot, static_cast<S64>(W.x) << ps.g, static_cast<S64>(W.y) << ps.g, r << ps.g, sh, 0, 360);
    if (plot.bAnyInside()) s_vRingLabel(pNVI, W, r, sh, apText[k - 1]);
  }
  s_vPen(pNVI);
}

void T_NAV_vRenderBirdsEyeOutline(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr) return;
  SPLIT_WINDOW_TYPE eSplit = U_VIEW_eCurrentSplit();
  if (eSplit == UNKNOWN_SPLIT) eSplit = U_VIEW_eCurrentSplit();
  BOOLEAN bValid = FALSE;
  S32 nRight = 0;
  static NAV_VIEW_INFO NVI_3D;  // view task only
  H_DATABASE_bFetchS32(FCID_IBCR, &nRight, &bValid, nullptr);
  H_DATABASE_bFetchS32(FCID_IBCX, &NVI_3D.CenterOffset.x, &bValid, nullptr);
  H_DATABASE_bFetchS32(FCID_IBCY, &NVI_3D.CenterOffset.y, &bValid, nullptr);
  H_DATABASE_bFetchS32(FCID_IBEO, &NVI_3D.nEyeOffsetMM, &bValid, nullptr);
  H_DATABASE_bFetchS32(FCID_IBPM, &NVI_3D.nPixelsPerMMM, &bValid, nullptr);
  gr_ResetRotationContext(&NVI_3D.RotContext);
  NVI_3D.nHorizonMM = 4 * NVI_3D.nEyeOffsetMM;
  NVI_3D.bOldEyes = FALSE;
  if (NVI_3D.nEyeOffsetMM <= 0 || NVI_3D.nPixelsPerMMM <= 0) return;

  POINT view = pNVI->ptBoatMM;
  float fHeading = pNVI->fBoatHeading;
  BOOLEAN bCursor = FALSE;
  if (eSplit == SPLIT_LEFT_WINDOW && H_DATABASE_bFetchBoolean(FCID_ICAC, &bCursor, &bValid, nullptr) && bCursor) {
    H_DATABASE_bFetchS32(FCID_ICLN, &view.x, &bValid, nullptr);
    H_DATABASE_bFetchS32(FCID_ICLT, &view.y, &bValid, nullptr);
    H_DATABASE_bFetchFloat(FCID_ICHD, &fHeading, &bValid, nullptr);
  }
  NVI_3D.ptCenterMM = view;
  NVI_3D.fHeading = fHeading;
  const POINT rel = ptRelative(pNVI, view);

  auto project = [&](S32 x, S32 y) {
    POINT p{x, y};
    U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &NVI_3D.RotContext, &NVI_3D.CenterOffset, NVI_3D.nPixelsPerMMM,
                                       NVI_3D.nEyeOffsetMM);
    return p;
  };
  // The ground point that shows at the pane's bottom-right corner (IBCR, 0).
  S32 s = NVI_3D.nEyeOffsetMM / 2, x = s, y = -s;
  for (;;) {
    s /= 2;
    const POINT p = project(x, y);
    if (p.x == nRight && p.y == 0) break;
    if (p.x < nRight) x += s;
    if (p.x > nRight) x -= s;
    if (p.y < 0) y += s;
    if (p.y > 0) y -= s;
    if (s == 0) break;
  }
  // The angle at which the horizon reaches the pane's right edge.
  const S32 H = NVI_3D.nHorizonMM;
  auto horizon = [H](S32 a) {
    return POINT{nMul16(H, U_NAV_nIntSin(a)), nMul16(H, U_NAV_nIntCos(a))};
  };
  S32 A = 32, t = 32;
  do {
    t /= 2;
    const POINT h = horizon(A);
    const S32 px = project(h.x, h.y).x;
    if (px == nRight) break;
    if (px < nRight) A += t;
    if (px > nRight) A -= t;
  } while (t != 0);

  const S32 n = A / 8;
  POINT apPoly[2 * 8 + 6];
  S32 nCount = 0;
  apPoly[nCount++] = POINT{-x, y};
  apPoly[nCount++] = POINT{x, y};
  apPoly[nCount++] = horizon(A);
  for (S32 k = n; k >= -n; --k) apPoly[nCount++] = horizon(8 * k);
  apPoly[nCount++] = horizon(-A);
  apPoly[nCount++] = POINT{-x, y};
  GP_ROTCONTEXT rot;
  gr_ResetRotationContext(&rot);
  gr_SetRotationAngle(&rot, -fHeading);
  for (S32 i = 0; i < nCount; ++i) {
    POINT turned;
    U_NAV_vRotatePoint(&rot, &apPoly[i], &turned);
    apPoly[i] = POINT{turned.x + rel.x, turned.y + rel.y};
  }
  s_vBrush(pNVI, kKitOutlineColor);
  T_NAV_vRenderPolyLineMM(apPoly, nCount, pNVI);
  s_vPen(pNVI);
}

void T_NAV_vRenderDriftCircle(NAV_VIEW_INFO* pNVI, float fDistance, const POINT* pptCentreMM) {
  if (pNVI == nullptr || pptCentreMM == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  const PlotScale ps = s_Scale(pNVI);
  const POINT C = ptRelative(pNVI, *pptCentreMM);
  const S64 r = s_nMetresToMM(pNVI, fDistance);
  s_vBrush(pNVI, kKitZoneColor);
  Plotter plot(pNVI, ps);
  s_vArc(plot, static_cast<S64>(C.x) << ps.g, static_cast<S64>(C.y) << ps.g, r << ps.g, 16, 0, 360);
  s_vPen(pNVI);
}

void T_NAV_vRenderArrivalAndOffCourse(NAV_VIEW_INFO* pNVI, float fArrival, float fOffCourse, U32 u32Inip) {
  if (pNVI == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  BOOLEAN bContinuous = FALSE, bValid = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_CCNC, &bContinuous, &bValid, nullptr) && bContinuous) return;
  const ROUTE& route = tnav::sRoute().route;
  auto pointOf = [&](U32 i, POINT* pOut) {
    if (i >= route.nCount || i >= NAV_MAX_ROUTE_POINTS) return false;
    const WAYPOINT* pW = T_NAV_pGetWaypoint(route.anWaypoint[i]);
    if (pW == nullptr || pW->u8Status == WPT_STATUS_FREE) return false;
    *pOut = pW->pt;
    return true;
  };
  const PlotScale ps = s_Scale(pNVI);
  s_vBrush(pNVI, kKitZoneColor);
  POINT dest;
  if (fArrival != 0 && pointOf(u32Inip, &dest)) {
    const POINT C = ptRelative(pNVI, dest);
    Plotter plot(pNVI, ps);
    s_vArc(plot, static_cast<S64>(C.x) << ps.g, static_cast<S64>(C.y) << ps.g, s_nMetresToMM(pNVI, fArrival) << ps.g,
           16, 0, 360);
  }
  POINT first;
  if (fOffCourse != 0 && u32Inip >= 1 && pointOf(u32Inip - 1, &first) && pointOf(u32Inip, &dest)) {
    const POINT S = ptRelative(pNVI, tnav::sRoute().bRecalculate ? tnav::sRoute().ptRecalculateOrigin : first);
    const POINT E = ptRelative(pNVI, dest);
    const S64 r = s_nMetresToMM(pNVI, fOffCourse);
    float fTrack = 0.0f;
    H_DATABASE_bFetchFloat(FCID_ITRK, &fTrack, &bValid, nullptr);
    const S32 a = static_cast<S32>(fTrack);
    const S64 sx = static_cast<S64>(S.x) << ps.g, sy = static_cast<S64>(S.y) << ps.g;
    const S64 ex = static_cast<S64>(E.x) << ps.g, ey = static_cast<S64>(E.y) << ps.g;
    const S64 rg = r << ps.g;
    Plotter plot(pNVI, ps);
    s_vArc(plot, ex, ey, rg, 16, a - 90, a + 90);
    s_vArc(plot, sx, sy, rg, 16, a + 90, a + 270);
    for (S32 theta : {a - 90, a + 90}) {
      const S64 ox = (rg * U_NAV_nIntSin(theta)) >> 16, oy = (rg * U_NAV_nIntCos(theta)) >> 16;
      s_vCorridorSide(pNVI, ps, sx + ox, sy + oy, ex + ox, ey + oy);
    }
  }
  s_vPen(pNVI);
}
