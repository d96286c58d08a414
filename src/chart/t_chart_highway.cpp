// Highway (perspective) view geometry and background: the eye offset and pixel scale of a
// scale step, the centre pixel of the pane, the part of a grid line that lies in the
// visible region (a 53-degree wedge from the eye, cut by the near line half-way to the
// centre and by a disc of four eye offsets), the converging latitude/longitude grid and
// the sky band above the horizon. The draw callback is in t_chart.cpp beside the chart
// view, whose saved background it shares.
#include <algorithm>
#include <cmath>

#include "chart/t_chart.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
#include "nav/nv_math.h"
#include "nav/u_datum.h"
#include "nav/u_nav.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "ui/t_info.h"

namespace {

// Half of kEarthMM: beyond this offset the way round the other side is shorter. The two must
// change together, 2 * 20038300 = 40076600.
constexpr S32 kDateLine = 20038300;
constexpr S32 kEarthMM = 40076600;
constexpr COLOR kSkyColor = 0x3B51;
constexpr S32 kSkyFirstRow = 375;
constexpr S32 kSkySolidRow = 385;
constexpr S32 kSkyTopRow = 479;
// Half-width of the gap left in the sky's lowest rows 375..384.
constexpr S32 kSkyGap[10] = {328, 308, 288, 269, 245, 218, 188, 154, 172, 36};

// Half the chord that a line at distance v cuts from a disc of radius r. Outside the disc the
// result is 0, so the callers start from the interval 0..0; later bounds can only narrow it, and
// s_bStore then reports nothing to draw.
S64 s_nDiscHalfChord(S64 r, S64 v) {
  if (v < -r || v > r) return 0;
  return static_cast<S64>(std::sqrt(static_cast<double>(r * r - v * v)));
}

void s_vBound(S64 v, bool bLower, S64* pLo, S64* pHi) {
  if (bLower) {
    *pLo = std::max(*pLo, v);
  } else {
    *pHi = std::min(*pHi, v);
  }
}

// Both outputs are written even for an empty interval, so callers must go by the result. The
// comparison is strict: a single point counts as empty.
BOOLEAN s_bStore(S64 lo, S64 hi, S32* pMin, S32* pMax) {
  *pMin = static_cast<S32>(std::clamp<S64>(lo, INT32_MIN, INT32_MAX));
  *pMax = static_cast<S32>(std::clamp<S64>(hi, INT32_MIN, INT32_MAX));
  return lo < hi ? TRUE : FALSE;
}

void s_vPublish(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

}  // namespace

S32 T_CHART_nCalculateHighwayEyeOffsetMM(S32 nChartScale) {
  return static_cast<S32>(1) << (T_CHART_nClampScale(nChartScale) - 6);
}

// Halves with each scale step while the eye offset doubles, so their product is the same at each
// scale. With origin 0 the base is 859 / 60 = 14; step 16 gives 14 << 16 = 917504 beside an eye
// offset of 1 << 10 = 1024.
S32 T_CHART_nCalculateHighwayPixelsPerMMM(S32 nChartScale) {
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  return ((859 - x0) / 60) << (32 - T_CHART_nClampScale(nChartScale));
}

void T_CHART_vCalculateHighwayParameters(NAV_VIEW_INFO* pNVI, S32 s32ClipLeft, S32 s32ClipRight, LAYER_ID eView) {
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  const bool bFull = eView == BIRDS_EYE_VIEW_PRIORITY;
  if (x0 != 0) {
    // With a non-zero origin a split pane starts no further left than column 160: clip 0..799
    // gives 160 + 639 / 2 = 479.
    const S32 m = std::max<S32>(s32ClipLeft, 160);
    pNVI->CenterOffset = POINT{bFull ? 496 : m + (s32ClipRight - m) / 2, 455};
  } else {
    pNVI->CenterOffset = POINT{bFull ? 400 : s32ClipLeft + (s32ClipRight - s32ClipLeft) / 2, 551};
  }
  pNVI->nEyeOffsetMM = T_CHART_nCalculateHighwayEyeOffsetMM(pNVI->nChartScale);
  pNVI->nPixelsPerMMM = T_CHART_nCalculateHighwayPixelsPerMMM(pNVI->nChartScale);
  s_vPublish(FCID_IBCX, pNVI->CenterOffset.x);
  s_vPublish(FCID_IBCY, pNVI->CenterOffset.y);
  s_vPublish(FCID_IBEO, pNVI->nEyeOffsetMM);
  s_vPublish(FCID_IBPM, pNVI->nPixelsPerMMM);
  s_vPublish(FCID_IBCR, s32ClipRight);
}

// With sine and cosine scaled by 1024, a point lies f = (s*X + a*Y) / 1024 ahead of the centre and
// r = (a*X - s*Y) / 1024 to its side. The wedge is |r| <= (f + E) / 2 and the near line f >= -E /
// 2, each solved for X at the fixed Y. For a = 1024, s = 0, E = 1024, Y = 0 the disc gives
// -4096..4096 and the wedge narrows it to -512..512. T_CHART_bPerspectiveLimitsY solves the same
// region for Y, so change both together.
BOOLEAN T_CHART_bPerspectiveLimitsX(S32 nY, S32* nMinX, S32* nMaxX, GP_ROTCONTEXT* pRotContext, S32 nEyeOffsetMM) {
  const S64 a = pRotContext->IntCosAngle, s = pRotContext->IntSinAngle, E = nEyeOffsetMM, Y = nY;
  const S64 U = s_nDiscHalfChord(4 * E, Y);
  S64 lo = -U, hi = U;
  // The sign of X's factor decides which side the edge bounds, since dividing an inequality by a
  // negative number turns it round. A zero factor means the edge runs parallel to the line, with
  // no crossing to divide for.
  if (2 * a - s != 0) s_vBound(((a + 2 * s) * Y + 1024 * E) / (2 * a - s), 2 * a - s < 0, &lo, &hi);
  if (2 * a + s != 0) s_vBound(((2 * s - a) * Y - 1024 * E) / (2 * a + s), 2 * a + s > 0, &lo, &hi);
  if (s != 0) s_vBound(-(a * Y + 512 * E) / s, s > 0, &lo, &hi);
  // Facing along the axis the near line runs parallel to the line: a line behind it lies
  // wholly between the eye and the near line and is not drawn.
  if (s == 0 && a * Y + 512 * E < 0) hi = lo;
  return s_bStore(lo, hi, nMinX, nMaxX);
}

BOOLEAN T_CHART_bPerspectiveLimitsY(S32 nX, S32* nMinY, S32* nMaxY, GP_ROTCONTEXT* pRotContext, S32 nEyeOffsetMM) {
  const S64 a = pRotContext->IntCosAngle, s = pRotContext->IntSinAngle, E = nEyeOffsetMM, X = nX;
  const S64 U = s_nDiscHalfChord(4 * E, X);
  S64 lo = -U, hi = U;
  if (a + 2 * s != 0) s_vBound(((2 * a - s) * X - 1024 * E) / (a + 2 * s), a + 2 * s > 0, &lo, &hi);
  if (2 * s - a != 0) s_vBound(((2 * a + s) * X + 1024 * E) / (2 * s - a), 2 * s - a < 0, &lo, &hi);
  if (a != 0) s_vBound(-(s * X + 512 * E) / a, a > 0, &lo, &hi);
  if (a == 0 && s * X + 512 * E < 0) hi = lo;
  return s_bStore(lo, hi, nMinY, nMaxY);
}

void T_CHART_vRenderHighwayGrid(NAV_VIEW_INFO* pNVI) {
  POSITION pos{};
  if ((nv_MeterToDegr(&pNVI->ptCenterMM, &pos) & 0xF0000000u) == 0) return;
  U32 u32Datum = 0;
  double lat = pos.lat, lon = pos.lon;
  // The grid is laid out in the stored datum, so the centre is converted to it here and each line
  // goes back to WGS84 before it becomes metres. Without a stored datum the centre stays
  // unconverted and plane 0 is used.
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, nullptr, nullptr)) {
    WGS84_2_Datum(pos.lat, pos.lon, &lat, &lon, static_cast<DATUM_PLANE>(u32Datum));
  } else {
    u32Datum = 0;
  }
  const double g = T_CHART_dGridSpacing(pNVI->nChartScale);
  // fmod keeps the sign of its argument, so the start is a multiple of g on both sides of zero.
  // Latitude 47.3 with g = 0.5 gives 47.0 - 4.0 = 43.0, and 17 lines reach 51.0.
  double gLat = lat - std::fmod(lat, g) - 8 * g;
  double gLon = lon - std::fmod(lon, g) - 8 * g;
  GR_CONTEXT* gc = &pNVI->GrContext;
  auto project = [pNVI](S32 x, S32 y) {
    POINT p{x, y};
    U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM,
                                       pNVI->nEyeOffsetMM);
    return p;
  };
  auto line = [gc](POINT a, POINT b) {
    gr_SetAbsPenPos(gc, a.x, a.y);
    gr_DrawAbsLine(gc, b.x, b.y);
  };
  for (int step = 0; step < 17; ++step, gLat += g, gLon += g) {
    POSITION w{};
    Datum_2_WGS84(static_cast<DATUM_PLANE>(u32Datum), gLat, gLon, &w.lat, &w.lon);
    POINT pt{};
    if ((nv_DegrToMeter(&w, &pt) & 0xF0000000u) == 0) continue;
    S32 nMin = 0, nMax = 0;
    const S64 dy64 = static_cast<S64>(pt.y) - pNVI->ptCenterMM.y;
    if (dy64 >= INT32_MIN && dy64 <= INT32_MAX &&
        T_CHART_bPerspectiveLimitsX(static_cast<S32>(dy64), &nMin, &nMax, &pNVI->RotContext, pNVI->nEyeOffsetMM)) {
      const S32 dy = static_cast<S32>(dy64);
      gr_SetColor(gc, T_CHART_nGridLineColor(gLat));
      line(project(nMin, dy), project(nMax, dy));
    }
    S64 dx = static_cast<S64>(pt.x) - pNVI->ptCenterMM.x;
    // Takes the short way across the date line: centre x 20000000 and line x -20000000 give
    // -40000000, which becomes 76600.
    if (dx > kDateLine) dx -= kEarthMM;
    if (dx < -kDateLine) dx += kEarthMM;
    if (T_CHART_bPerspectiveLimitsY(static_cast<S32>(dx), &nMin, &nMax, &pNVI->RotContext, pNVI->nEyeOffsetMM)) {
      gr_SetColor(gc, T_CHART_nGridLineColor(gLon));
      line(project(static_cast<S32>(dx), nMin), project(static_cast<S32>(dx), nMax));
    }
  }
}

void T_CHART_vRenderHighwaySky(BITMAP* pBitmap, S32 nCenterX) {
  const U32 x0 = T_INFO_u32XOrigin();
  const S32 left = pBitmap->s32ClipLeft, right = pBitmap->s32ClipRight;
  for (S32 row = kSkyFirstRow; row < kSkySolidRow; ++row) {
    const S32 d = kSkyGap[row - kSkyFirstRow];
    // Centre 400 in row 375 has d = 328, so a = 72 and b = 727, and the columns between them stay
    // free of sky.
    const S32 a = nCenterX - d, b = nCenterX + d - 1;
    if (static_cast<U32>(a) >= x0) {
      const POINT p{left, row}, q{a, row};
      G_LINE_vDraw(pBitmap, kSkyColor, &p, &q);
    }
    if (static_cast<U32>(b) <= static_cast<U32>(right)) {
      const POINT p{b, row}, q{right, row};
      G_LINE_vDraw(pBitmap, kSkyColor, &p, &q);
    }
  }
  const POINT corner{left, kSkySolidRow};
  // The width is passed unsigned, so an inverted clip range would turn into a huge one.
  if (right >= left) {
    G_BOX_vDrawFilled(pBitmap, kSkyColor, &corner, static_cast<U32>(right - left + 1),
                      static_cast<U32>(kSkyTopRow - kSkySolidRow + 1));
  }
}
