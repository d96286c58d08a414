// Chart pane background: the latitude/longitude grid, walked diagonally one latitude and one
// longitude line per step until neither reaches the pane, and the scale bar at the left or
// right edge.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/t_chart.h"
#include "chart/t_nav_scalebar.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "nav/nv_math.h"
#include "nav/u_datum.h"
#include "nav/u_nav.h"
#include "system/h_database.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "util/u_wstring.h"

namespace {

// Grid spacing for scale steps 9..23, degrees.
constexpr double dLatLonLineSpacing[15] = {
    1.0 / 7200, 1.0 / 3600, 1.0 / 3600, 1.0 / 1800, 1.0 / 720, 1.0 / 360, 1.0 / 240, 1.0 / 120,
    1.0 / 60,   1.0 / 30,   1.0 / 12,   1.0 / 6,    1.0 / 4,   1.0 / 2,   1.0};

constexpr double kHalfSecond = 1.0 / 7200;
// Half the Mercator circumference in metres. kEarthMM is exactly twice this, so one wrap by
// kEarthMM brings an east-west difference to the shorter way round.
constexpr S32 kDateLine = 20038300;
constexpr S32 kEarthMM = 40076600;

// Grid walks stop after this many steps whatever the projection says (a safety net: the
// pane limit ends a walk long before).
constexpr int kMaxGridSteps = 4000;

// Takes end points in metres relative to the pane centre. They are passed by value, so the
// in-place conversion to pixels leaves the caller's points alone.
void s_vLine(NAV_VIEW_INFO* pNVI, POINT a, POINT b) {
  U_NAV_vConvertMMToPixel(&a, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM);
  U_NAV_vConvertMMToPixel(&b, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM);
  gr_SetAbsPenPos(&pNVI->GrContext, a.x, a.y);
  gr_DrawAbsLine(&pNVI->GrContext, b.x, b.y);
}

COLOR s_Color(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

void s_vBox(BITMAP* pBm, U32 u32Index, S32 x, S32 y, S32 w, S32 h) {
  // A negative size must stop here, because the cast to U32 below would turn it into a huge one.
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDrawFilled(pBm, s_Color(u32Index), &a, static_cast<U32>(w), static_cast<U32>(h));
}

void s_vShadow(BITMAP* pBm, U8 u8Alpha, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDrawFilledAlpha(pBm, s_Color(128), &a, static_cast<U32>(w), static_cast<U32>(h), u8Alpha);
}

void s_vSeg(BITMAP* pBm, U32 u32Index, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0}, b{x1, y1};
  G_LINE_vDraw(pBm, s_Color(u32Index), &a, &b);
}

// The bar's length in pixels and its bottom row.
void s_vBarGeometry(const NAV_VIEW_INFO* pNVI, const SCALE_BAR_LENGTHS* pRow, S32 y, S32* pL, S32* pB) {
  // The pixel scale has 20 fraction bits and the shift leaves 10. The product needs 64 bits: at
  // 2^20 it passes the signed 32-bit range from 2048 m on.
  const S64 m = (static_cast<S64>(pNVI->nPixelsPerMMM) * pRow->nMeters + 512) >> 10;
  // The latitude factor adds 10 fraction bits, making 20 again. With scale 2^20, 100 m and a
  // factor of 1024, the sum is 100 x 2^20: length 100, and half of it, 50, is taken from y so that
  // the bar is centred on y.
  const S64 sum = m * U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y);
  *pL = static_cast<S32>((sum + 0x80000) >> 20);
  *pB = y - static_cast<S32>((sum + 0x80000) >> 21);
}

// "sNumber" and the unit text, joined without a space, in the current language form.
void s_vBarText(const SCALE_BAR_LENGTHS* pRow, char* pcOut, size_t nSize) {
  const char* pcUnit = pRow->sUnits[nCurrentLanguage()];
  std::memset(pcOut, 0, nSize);
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    std::snprintf(pcOut, nSize, "%s%s", pRow->sNumber, pcUnit);
    return;
  }
  U_WSTRING_vAscii2Unicode(pcOut, pRow->sNumber, 0, TRUE);
  const U32 u32Used = U_WSTRING_u32w_strlen(pcOut, TRUE);
  const U32 u32Unit = U_WSTRING_u32w_strlen(pcUnit, TRUE);
  // Lengths here count bytes. The 2 keeps room for the wide terminator; a unit that does not fit
  // is dropped whole and the number stands alone.
  if (u32Used + u32Unit + 2 <= nSize) std::memcpy(pcOut + u32Used, pcUnit, u32Unit);
}

}  // namespace

double T_CHART_dGridSpacing(S32 nChartScale) {
  // Clamping keeps the index within 0..14. Scale 12 gives index 3, a spacing of 1/1800 degree.
  return dLatLonLineSpacing[T_CHART_nClampScale(nChartScale) - CHART_SCALE_MIN];
}

S32 T_CHART_nGridLineColor(double dDegrees) {
  const double a = std::fabs(dDegrees);
  const double d = std::fmod(a, 1.0);
  // The grid walk adds up rounded steps, so a whole degree may arrive just below or just above its
  // value; both sides are accepted. 12.5 fails here but passes the minute test below, giving 17.
  if (d < kHalfSecond || d > 1.0 - kHalfSecond) return 16;
  const double m = std::fmod(a, 1.0 / 60);
  if (m < kHalfSecond || m > 1.0 / 60 - kHalfSecond) return 17;
  return 18;
}

// Draws the latitude and the longitude line through one grid point, each only if it lies within
// nLimitsMM of the centre. FALSE, when neither does or the projection fails, is what ends the
// caller's walk.
BOOLEAN T_CHART_bRenderLatLonPair(NAV_VIEW_INFO* pNVI, S32 nLimitsMM, U32 Datum, double WLatDeg,
                                  double WLonDeg) {
  POSITION pos{};
  // Lines are placed at round values of the selected datum, while the projection works from WGS84.
  Datum_2_WGS84(static_cast<DATUM_PLANE>(Datum), WLatDeg, WLonDeg, &pos.lat, &pos.lon);
  POINT pt{};
  if ((nv_DegrToMeter(&pos, &pt) & 0xF0000000u) == 0) return FALSE;
  BOOLEAN bAny = FALSE;
  const S64 dy = static_cast<S64>(pt.y) - pNVI->ptCenterMM.y;
  if (dy >= -nLimitsMM && dy <= nLimitsMM) {
    gr_SetColor(&pNVI->GrContext, T_CHART_nGridLineColor(WLatDeg));
    s_vLine(pNVI, POINT{nLimitsMM, static_cast<S32>(dy)}, POINT{-nLimitsMM, static_cast<S32>(dy)});
    bAny = TRUE;
  }
  S64 dx = static_cast<S64>(pt.x) - pNVI->ptCenterMM.x;
  // Without the wrap, lines across the 180 degree meridian would be lost. With the centre at 179.9
  // and a line at -179.9, dx is about -40054300 and becomes about 22300.
  if (dx > kDateLine) dx -= kEarthMM;
  if (dx < -kDateLine) dx += kEarthMM;
  if (dx >= -nLimitsMM && dx <= nLimitsMM) {
    gr_SetColor(&pNVI->GrContext, T_CHART_nGridLineColor(WLonDeg));
    s_vLine(pNVI, POINT{static_cast<S32>(dx), nLimitsMM}, POINT{static_cast<S32>(dx), -nLimitsMM});
    bAny = TRUE;
  }
  return bAny;
}

void T_CHART_vRenderLatLonLines(NAV_VIEW_INFO* pNVI) {
  // Guards the division below.
  if (pNVI->nPixelsPerMMM <= 0) return;
  const S64 nSide = std::max(pNVI->pBitmap->pixels_wide_full_screen, pNVI->pBitmap->pixels_high_full_screen);
  // Converts the longer screen side to metres: 800 pixels at 2^20 give 800 m. The whole side, not
  // half, is used in each direction, which leaves room for rotation and an off-middle centre. The
  // cap also keeps the cast in range.
  const S32 nLimitsMM = static_cast<S32>(std::min<S64>((nSide << 20) / pNVI->nPixelsPerMMM, kDateLine));
  POSITION pos{};
  if ((nv_MeterToDegr(&pNVI->ptCenterMM, &pos) & 0xF0000000u) == 0) return;
  U32 u32Datum = 0;
  double lat = pos.lat, lon = pos.lon;
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, nullptr, nullptr)) {
    WGS84_2_Datum(pos.lat, pos.lon, &lat, &lon, static_cast<DATUM_PLANE>(u32Datum));
  } else {
    u32Datum = 0;
  }
  const double g = T_CHART_dGridSpacing(pNVI->nChartScale);
  // fmod keeps the sign, so the start is the grid line towards zero: with spacing 0.25, 10.3
  // starts at 10.25 and -10.3 at -10.25.
  const double lat0 = lat - std::fmod(lat, g);
  double lon0 = lon - std::fmod(lon, g);
  if (lon0 < -180.0) lon0 += 360.0;

  double a = lat0, o = lon0;
  // One index moves both lines, and the walk goes on while either is in range, so the direction
  // with more lines in the pane sets its length.
  for (int i = 0; i < kMaxGridSteps; ++i) {
    if (o > 180.0) o -= 360.0;
    if (!T_CHART_bRenderLatLonPair(pNVI, nLimitsMM, u32Datum, a, o)) break;
    a += g;
    o += g;
  }
  // Starts one step back, since the first walk has already drawn lat0 and lon0.
  a = lat0 - g;
  o = lon0 - g;
  for (int i = 0; i < kMaxGridSteps; ++i) {
    if (o < -180.0) o += 360.0;
    if (!T_CHART_bRenderLatLonPair(pNVI, nLimitsMM, u32Datum, a, o)) break;
    a -= g;
    o -= g;
  }
}

void T_CHART_vRenderChartScale(NAV_VIEW_INFO* pNVI, S32 x, S32 y, const FONT_DEF* pFont) {
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  const U8 u8Alpha = T_INFO_u8ConvertAlphaVector(0x333333);
  S32 L = 0, b = 0;
  s_vBarGeometry(pNVI, pRow, y, &L, &b);
  // Only a bar that would start inside the data-box column is moved, by the box width found for
  // the rows it covers.
  if (T_CHART_u32DataBoxOption() == CHART_DATA_BOX_BOXES && x < CHART_DATA_BOX_WIDTH)
    x += T_INFO_nBoxWidth_TrackChartView(b - 1, L + b + 1);
  BITMAP* pBm = pNVI->pBitmap;
  // The shadows go first so the bar lands on top. The end pieces begin at x + 3, just where this
  // strip ends, so no pixel is blended twice.
  s_vShadow(pBm, u8Alpha, x - 1, b - 1, 4, L + 2);
  s_vShadow(pBm, u8Alpha, x + 3, b - 1, 4, 4);
  s_vShadow(pBm, u8Alpha, x + 3, b + L - 3, 4, 4);
  s_vSeg(pBm, 104, x, b + 1, x, b + L - 2);
  s_vSeg(pBm, 105, x + 1, b + 1, x + 1, b + L - 2);
  s_vSeg(pBm, 104, x + 1, b, x + 5, b);
  s_vSeg(pBm, 105, x + 1, b + 1, x + 5, b + 1);
  s_vSeg(pBm, 105, x + 1, b + L - 2, x + 5, b + L - 2);
  s_vSeg(pBm, 104, x + 1, b + L - 1, x + 5, b + L - 1);
  char acText[64];
  s_vBarText(pRow, acText, sizeof acText);
  const S32 F = static_cast<S32>(G_FONTS_u32GetCoreHeight(pFont));
  const S32 T = static_cast<S32>(G_STRING_u32GetWidth(pFont, acText));
  // The label is centred on the bar's height, with 4 pixels of box on either side of the text.
  s_vBox(pBm, 238, x + 4, y - F / 2 - 1, T + 8, F);
  POINT anchor{x + 8, y - F / 2 + 3};
  G_STRING_vPut(pBm, s_Color(35), &anchor, pFont, acText);
}

// Mirror image of the left-hand bar: ticks and label extend to the left of x, and x is not shifted
// for data boxes.
void T_CHART_vRenderChartScaleOnRight(NAV_VIEW_INFO* pNVI, S32 x, S32 y, const FONT_DEF* pFont) {
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  const U8 u8Alpha = T_INFO_u8ConvertAlphaVector(0x333333);
  S32 L = 0, b = 0;
  s_vBarGeometry(pNVI, pRow, y, &L, &b);
  BITMAP* pBm = pNVI->pBitmap;
  s_vShadow(pBm, u8Alpha, x - 2, b - 1, 4, L + 2);
  s_vShadow(pBm, u8Alpha, x - 6, b - 1, 4, 4);
  s_vShadow(pBm, u8Alpha, x - 6, b + L - 3, 4, 4);
  s_vSeg(pBm, 104, x, b + 1, x, b + L - 2);
  s_vSeg(pBm, 105, x - 1, b + 1, x - 1, b + L - 2);
  s_vSeg(pBm, 104, x - 1, b, x - 5, b);
  s_vSeg(pBm, 105, x - 1, b + 1, x - 5, b + 1);
  s_vSeg(pBm, 105, x - 1, b + L - 2, x - 5, b + L - 2);
  s_vSeg(pBm, 104, x - 1, b + L - 1, x - 5, b + L - 1);
  char acText[64];
  s_vBarText(pRow, acText, sizeof acText);
  const S32 F = static_cast<S32>(G_FONTS_u32GetCoreHeight(pFont));
  const S32 T = static_cast<S32>(G_STRING_u32GetWidth(pFont, acText));
  // The text width sets the left edge, so the box always ends at x - 4: with T = 40 it covers x -
  // 51 to x - 4.
  s_vBox(pBm, 238, x - T - 11, y - F / 2 - 1, T + 8, F);
  POINT anchor{x - T - 7, y - F / 2 + 3};
  G_STRING_vPut(pBm, s_Color(35), &anchor, pFont, acText);
}
