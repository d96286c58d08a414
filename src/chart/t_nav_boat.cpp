// The own boat on a chart pane (view task, inside the chart pane's draw callback): the
// resting symbol, or the symbol turned to the heading in 10-degree steps with the course
// projection line of the chosen style, the heading line of a heading sensor, and the line
// from the active cursor to the boat. Reads the data store only; takes no lock.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_draw_util.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_circle.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

using namespace tnav_draw;

namespace {

constexpr float kMovingSpeed = 0.25f;  // m/s (taken unconverted) below which the boat rests
constexpr U32 kGpsTypeCompass = 5;     // GPSC: a receiver that also gives heading
constexpr COLOR kHeadingLineColor = 0x9192;
constexpr S32 kStandardLineLength = 175;  // pixels
constexpr S32 kTickHalf = 18;             // half a COG/SOG tick, pixels
constexpr double kPi = 3.14159265358979323846;

// COG/SOG mark spacing by chart scale, statute miles.
constexpr double s_cfDistanceTable[26] = {0,        0,        0,        0,        0,        0,   0,   0,   0.002841,
                                          0.005682, 0.011364, 0.030303, 0.0625,   0.137121, 0.293561, 0.5, 1,   2,
                                          4,        8,        15,       30,       60,       130, 215, 500};

// SCCP course projection styles.
enum : U32 { PROJ_HIDDEN = 0, PROJ_STANDARD = 1, PROJ_SINGLE_VECTOR = 2, PROJ_COG_SOG = 3 };

struct DistanceWord {
  const char* pWord;
  double f;  // statute miles to the word's unit
};

// The unit of the COG/SOG distances by SUDS and the mark spacing.
DistanceWord s_Word(double J) {
  U32 u32Units = 0;
  BOOLEAN bValid = FALSE;
  const bool bRead = H_DATABASE_bFetchU32(FCID_SUDS, &u32Units, &bValid, nullptr);
  const bool bShort = J < 0.5;
  if (!bRead) return {"Unknown", 1.0};
  switch (u32Units) {
    case U_STAT_MILES: return bShort ? DistanceWord{"ft", 5280.0} : DistanceWord{"sm", 1.0};
    case U_NAUT_MILES:
    case U_NAUT_MILES_FT: return bShort ? DistanceWord{"ft", 5280.0} : DistanceWord{"nm", 0.8689763};
    case U_KM: return bShort ? DistanceWord{"m", 1609.3472} : DistanceWord{"km", 1.6093472};
    case U_NAUT_MILES_M: return bShort ? DistanceWord{"m", 1609.3472} : DistanceWord{"nm", 0.8689763};
    default: return {"Unknown", 1.0};
  }
}

// An ASCII text in the current language form (widened in a wide language).
struct UiText {
  char ac[64];
  explicit UiText(const char* pAscii) {
    if (U_WSTRING_bIsUnicodeLanguage()) {
      U_WSTRING_vAscii2Unicode(ac, pAscii, sizeof ac - 2, TRUE);
    } else {
      std::snprintf(ac, sizeof ac, "%s", pAscii);
    }
  }
};

struct BoatFrame {
  NAV_VIEW_INFO* pNVI;
  POINT P;        // boat pixel
  COLOR C;        // text and cursor line
  COLOR D;        // projection line
  float V;        // speed over ground, m/s
  S32 b;          // bow length, pixels
  bool bSwap;     // COG/SOG labels on the other side
};

// Text of size 14 in colour C, only when its anchor lies inside the pane's clip box.
void s_vLabel(const BoatFrame& f, S32 x, S32 y, const char* pText) {
  const BITMAP* pB = f.pNVI->pBitmap;
  if (x < pB->s32ClipLeft || x >= pB->s32ClipRight || y < pB->s32ClipBottom || y >= pB->s32ClipTop) return;
  POINT a{x, y};
  G_STRING_vPut(f.pNVI->pBitmap, f.C, &a, pFont14(), pText);
}

void s_vKitLine(NAV_VIEW_INFO* pNVI, COLOR color, S32 nTool, S32 nSize, POINT from, POINT to, int nTimes) {
  GR_CONTEXT* pGC = &pNVI->GrContext;
  gr_SetDrawingTool(pGC, nTool);
  gr_SetPixelSize(pGC, nSize);
  gr_SetColor(pGC, nKitDirect(color));
  gr_SetAbsPenPos(pGC, from.x, from.y);
  for (int i = 0; i < nTimes; ++i) gr_DrawAbsLine(pGC, to.x, to.y);
  gr_SetDrawingTool(pGC, STD_PEN);
  gr_SetPixelSize(pGC, 1);
}

// Off the screen the marks are drawn only when the heading points into the screen: between
// the bearings from the boat to the two screen corners the heading's quadrant selects.
bool s_bHeadingIntoScreen(const NAV_VIEW_INFO* pNVI) {
  const S64 dx = (static_cast<S64>(400) << 20) / pNVI->nPixelsPerMMM;
  const S64 dy = (static_cast<S64>(240) << 20) / pNVI->nPixelsPerMMM;
  auto corner = [&](int sx, int sy) {
    return POINT{static_cast<S32>(std::clamp<S64>(pNVI->ptCenterMM.x + sx * dx, INT32_MIN, INT32_MAX)),
                 static_cast<S32>(std::clamp<S64>(pNVI->ptCenterMM.y + sy * dy, INT32_MIN, INT32_MAX))};
  };
  const POINT topLeft = corner(-1, 1), topRight = corner(1, 1), bottomLeft = corner(-1, -1),
              bottomRight = corner(1, -1);
  const float h = pNVI->fBoatHeading;
  POINT A, B;
  if (h <= 90) {
    A = topLeft, B = bottomRight;
  } else if (h <= 180) {
    A = topRight, B = bottomLeft;
  } else if (h < 270) {
    A = bottomRight, B = topLeft;
  } else {
    A = bottomLeft, B = topRight;
  }
  double a = 0, bb = 0;
  nv_RouteAngle(&pNVI->ptBoatMM, &A, &a);
  nv_RouteAngle(&pNVI->ptBoatMM, &B, &bb);
  return bb > a ? (a < h && h < bb) : (h > a || h < bb);
}

void s_vCogSog(const BoatFrame& f, S32 sH, S32 cH) {
  NAV_VIEW_INFO* pNVI = f.pNVI;
  const S32 nScale = std::clamp<S32>(pNVI->nChartScale, 0, 25);
  const double J = s_cfDistanceTable[nScale];
  const POINT& P = f.P;
  if ((P.x < 0 || P.x > 800 || P.y < 0 || P.y > 480) && !s_bHeadingIntoScreen(pNVI)) return;
  const double theta = (pNVI->fBoatHeading - 90.0) * kPi / 180.0 - pNVI->RotContext.AngleRad;
  const double s = std::sin(theta), c = std::cos(theta);
  const S32 s18 = static_cast<S32>(kTickHalf * s), c18 = static_cast<S32>(kTickHalf * c);
  const DistanceWord word = s_Word(J);
  const POINT B{P.x + nMul16(f.b, sH), P.y + nMul16(f.b, cH)};
  for (int i = 0; i <= 4; ++i) {
    const double K = i * J;
    char acTime[16];
    if (f.V > 0) {
      const double t = K * 5280.0 * 0.3048 / f.V / 60.0;
      if (t < 1400) {
        std::snprintf(acTime, sizeof acTime, "%.1f", t);
      } else {
        std::snprintf(acTime, sizeof acTime, ">1 Day");
      }
    } else {
      std::snprintf(acTime, sizeof acTime, "%.1f", 0.0);
    }
    if (i == 0) {
      const UiText header("min"), unit(word.pWord);
      const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont14(), unit.ac));
      if (f.bSwap) {
        s_vLabel(f, B.x + s18, B.y + c18 - 9, header.ac);
        s_vLabel(f, B.x - static_cast<S32>(9 * s) - w, B.y - c18 - 9, unit.ac);
      } else {
        s_vLabel(f, B.x - s18, B.y - c18 - 9, header.ac);
        s_vLabel(f, B.x + s18 - w, B.y + c18 - 9, unit.ac);
      }
      continue;
    }
    POINT mark = pNVI->ptBoatMM;
    nv_PolarToGeographic(pNVI->ptBoatMM, K * 0.86897624190065, pNVI->fBoatHeading, &mark);
    const POINT m = ptPixel(pNVI, ptRelative(pNVI, mark));
    if (i == 1) {
      // Four times the distance to the first mark, from the bow.
      const double dist = std::hypot(static_cast<double>(m.x - P.x), static_cast<double>(m.y - P.y));
      const S64 G = static_cast<S64>(16 * dist);
      const POINT E{P.x + static_cast<S32>(((3 * sH * G + 0x8000) >> 16) / 12),
                    P.y + static_cast<S32>(((3 * cH * G + 0x8000) >> 16) / 12)};
      s_vKitLine(pNVI, f.D, BRUSH, 2, B, E, 2);
    }
    POINT t0{m.x - s18, m.y - c18}, t1{m.x + s18, m.y + c18};
    G_LINE_vDraw(pNVI->pBitmap, f.D, &t0, &t1);
    POINT u0{m.x - s18, m.y - c18 - 1}, u1{m.x + s18, m.y + c18 + 1};
    G_LINE_vDraw(pNVI->pBitmap, f.D, &u0, &u1);
    char acDist[24];
    std::snprintf(acDist, sizeof acDist, word.f * K < 10 ? "%.1f" : "%.0f", word.f * K);
    const UiText time(acTime), dist(acDist);
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont14(), dist.ac));
    if (f.bSwap) {
      s_vLabel(f, m.x + s18, m.y + c18 - 9, time.ac);
      s_vLabel(f, m.x - 2 - s18 - w, m.y - c18 - 9, dist.ac);
    } else {
      s_vLabel(f, m.x - s18 + 2, m.y - c18 - 9, time.ac);
      s_vLabel(f, m.x + s18 - w - 2, m.y + c18 - 9, dist.ac);
    }
  }
}

void s_vProjection(const BoatFrame& f, float Hs, S32 ns) {
  NAV_VIEW_INFO* pNVI = f.pNVI;
  const S32 sH = U_NAV_nIntSin(static_cast<S32>(std::lrintf(Hs)));
  const S32 cH = U_NAV_nIntCos(static_cast<S32>(std::lrintf(Hs)));
  U32 u32Style = PROJ_HIDDEN;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(FCID_SCCP, &u32Style, &bValid, nullptr);
  const POINT& P = f.P;
  switch (u32Style) {
    case PROJ_STANDARD: {
      const double alpha = (9 - ns) * 10.0 * kPi / 180.0;
      const POINT E{P.x + static_cast<S32>(std::cos(alpha) * kStandardLineLength),
                    P.y + static_cast<S32>(std::sin(alpha) * kStandardLineLength)};
      POINT a{P.x - 1, P.y}, e1{E.x + 1, E.y};
      G_LINE_vDraw(pNVI->pBitmap, f.D, &a, &E);
      G_CIRCLE_vDrawFilled(pNVI->pBitmap, f.D, &E, 5);
      G_LINE_vDraw(pNVI->pBitmap, f.D, &P, &e1);
      G_CIRCLE_vDrawFilled(pNVI->pBitmap, f.D, &e1, 5);
      break;
    }
    case PROJ_SINGLE_VECTOR: {
      const S64 M = std::min<S64>(pNVI->nWindowWidth - (pNVI->pBitmap->s32ClipLeft == 0 ? 160 : 0),
                                  pNVI->nWindowHeight * 9 / 10) *
                    10;
      const POINT E{P.x + static_cast<S32>(((M * 3 * sH + 0x8000) >> 16) / 12),
                    P.y + static_cast<S32>(((M * 3 * cH + 0x8000) >> 16) / 12)};
      s_vKitLine(pNVI, f.D, BRUSH, 2, P, E, 2);
      break;
    }
    case PROJ_COG_SOG: s_vCogSog(f, sH, cH); break;
    default: break;
  }
}

float s_fRelative(const NAV_VIEW_INFO* pNVI, float h) {
  return pNVI->nChartRotation != 0 ? std::fmod(h - pNVI->nChartRotation + 360.0f, 360.0f) : h;
}
S32 s_nStep(float h) { return static_cast<S32>(std::fmod(h + 365.0f, 360.0f) * 0.1f); }

// The line from the active cursor (the pane centre) to the boat, in colour C.
void s_vCursorLine(NAV_VIEW_INFO* pNVI, COLOR C, POINT to, S32 nSize) {
  GR_CONTEXT* pGC = &pNVI->GrContext;
  gr_SetColor(pGC, nKitDirect(C));
  if (nSize > 0) gr_SetPixelSize(pGC, nSize);
  gr_SetAbsPenPos(pGC, pNVI->CenterOffset.x, pNVI->CenterOffset.y);
  gr_DrawAbsLine(pGC, to.x, to.y);
}

}  // namespace

namespace {

// The radius of the largest disc round a resting symbol's middle that is opaque throughout,
// less two pixels for where the middle falls against the boat's pixel. 32-bit pixels with the
// opacity in the top byte.
S32 s_nOpaqueRadius(const ICON& icon) {
  if (icon.eCompression != ICON_PNG_IMAGE32 || icon.pBitmap == nullptr) return 0;
  const U32* pPixels = static_cast<const U32*>(icon.pBitmap);
  const S32 w = icon.nWidth, h = icon.nHeight, cx = w / 2, cy = h / 2;
  auto opaque = [&](S32 x, S32 y) { return x >= 0 && x < w && y >= 0 && y < h && (pPixels[y * w + x] >> 24) == 0xFF; };
  S32 r = 0;
  for (;; ++r) {
    bool bAll = true;
    for (S32 dy = -r - 1; dy <= r + 1 && bAll; ++dy) {
      for (S32 dx = -r - 1; dx <= r + 1 && bAll; ++dx) {
        if (dx * dx + dy * dy <= (r + 1) * (r + 1)) bAll = opaque(cx + dx, cy + dy);
      }
    }
    if (!bAll) break;
  }
  return std::max<S32>(0, r - 2);
}

}  // namespace

S32 T_NAV_nBoatCoverRadius(const NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nPixelsPerMMM <= 0) return 0;
  if (!bInside(ptRelative(pNVI, pNVI->ptBoatMM), nClipLimit(pNVI))) return 0;
  // The resting symbol as T_NAV_vRenderBoat chooses it.
  BOOLEAN bValid = FALSE;
  float fSpeed = 0.0f;
  H_DATABASE_bFetchFloat(FCID_ISOG, &fSpeed, &bValid, nullptr);
  U32 u32GpsType = 0;
  H_DATABASE_bFetchU32(FCID_GPSC, &u32GpsType, &bValid, nullptr);
  BOOLEAN bCompassPresent = FALSE;
  H_DATABASE_bFetchBoolean(FCID_IPCD, &bCompassPresent, &bValid, nullptr);
  if (!(fSpeed < kMovingSpeed) || u32GpsType == kGpsTypeCompass || bCompassPresent || T_CHART_bGPSNoFix()) return 0;
  static const S32 s_nBoat = s_nOpaqueRadius(boat_icon_stationary);
  static const S32 s_nIce = s_nOpaqueRadius(Ice_icon_stationary);
  return tnav::sTask().bInIceMode ? s_nIce : s_nBoat;
}

void T_NAV_vRenderBoat(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  U32 u32Palette = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(FCID_SPAL, &u32Palette, &bValid, nullptr);
  const COLOR C = colTable(u32Palette == 1 ? 32 : 35);
  const S32 L = nClipLimit(pNVI);
  const POINT rel = ptRelative(pNVI, pNVI->ptBoatMM);
  if (!bInside(rel, L)) {
    if (pNVI->bCursorActive) {
      POINT p0{0, 0}, p1 = rel;
      U_NAV_vClipLineToBox(&p0, &p1, -L, L);
      s_vCursorLine(pNVI, C, ptPixel(pNVI, p1), 0);
    }
    return;
  }
  BoatFrame f{pNVI, ptPixel(pNVI, rel), C, colTable(39), 0.0f, 0, false};
  if (pNVI->bCursorActive) s_vCursorLine(pNVI, C, f.P, 3);

  H_DATABASE_bFetchFloat(FCID_ISOG, &f.V, &bValid, nullptr);
  U32 u32GpsType = 0;
  H_DATABASE_bFetchU32(FCID_GPSC, &u32GpsType, &bValid, nullptr);
  float fCompass = 0.0f;
  H_DATABASE_bFetchFloat(FCID_IHDC, &fCompass, &bValid, nullptr);
  BOOLEAN bHeadingLine = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_SNHL, &bHeadingLine, &bValid, nullptr)) tnav::vSetHeadingLine(bHeadingLine);
  BOOLEAN bCompassPresent = FALSE;
  H_DATABASE_bFetchBoolean(FCID_IPCD, &bCompassPresent, &bValid, nullptr);
  const bool bCompass = u32GpsType == kGpsTypeCompass || bCompassPresent;
  const bool bIce = tnav::sTask().bInIceMode;
  const bool bNoFix = T_CHART_bGPSNoFix();

  const ICON* pRest = bIce ? &Ice_icon_stationary : &boat_icon_stationary;
  f.b = pRest->nHeight;
  if (f.V < kMovingSpeed && !bCompass) {
    const ICON* pIcon = bNoFix ? &boat_icon_no_gps : pRest;
    const POINT at{f.P.x - 1 - pIcon->nWidth / 2, f.P.y - pIcon->nHeight / 2};
    G_ICON_vPut(pNVI->pBitmap, pIcon, &at);
    return;
  }

  const float Hs = s_fRelative(pNVI, pNVI->fBoatHeading);
  const float Hk = s_fRelative(pNVI, fCompass);
  const S32 ns = s_nStep(Hs), nk = s_nStep(Hk);
  if (f.V >= kMovingSpeed) {
    U32 u32Orientation = 0;  // SCOR has no writer: an absent item counts as 0
    H_DATABASE_bFetchU32(FCID_SCOR, &u32Orientation, &bValid, nullptr);
    f.bSwap = u32Orientation == 0 && pNVI->fBoatHeading > 90 && pNVI->fBoatHeading < 270;
    s_vProjection(f, Hs, ns);
  }

  const ICON* pSymbol;
  if (bNoFix) {
    pSymbol = &boat_icon_no_gps;
  } else if (pNVI->nChartScale <= 13) {
    pSymbol = bIce ? &boat_icon_ice_0 : &boat_icon_0;
  } else if (pNVI->nChartScale <= 21) {
    pSymbol = bIce ? &boat_icon_ice_0_medium : &boat_icon_0_medium;
  } else {
    pSymbol = bIce ? &boat_icon_ice_0_small : &boat_icon_0_small;
  }
  const S32 n = bCompass ? nk : ns;
  const POINT centre{pSymbol->nWidth / 2, pSymbol->nHeight / 2};
  G_ICON_vPutRotatedAngle(pNVI->pBitmap, pSymbol, &f.P, &centre, (36 - n) * 10.0 * kPi / 180.0);

  if (tnav::sTask().bHeadingLine && bCompass) {
    const S32 sC = U_NAV_nIntSin(static_cast<S32>(std::lrintf(Hk)));
    const S32 cC = U_NAV_nIntCos(static_cast<S32>(std::lrintf(Hk)));
    const POINT S{f.P.x + nMul16(f.b / 2, sC), f.P.y + nMul16(f.b / 2, cC)};
    const S64 ex = 800 - f.P.x, ey = 480 - f.P.y;
    const S32 len = static_cast<S32>(std::sqrt(static_cast<double>(ex * ex + ey * ey)));
    const POINT E{S.x + nMul16(len, sC), S.y + nMul16(len, cC)};
    G_LINE_vDraw(pNVI->pBitmap, kHeadingLineColor, &S, &E);
    const POINT S1{S.x, S.y - 1}, E1{E.x, E.y - 1};
    G_LINE_vDraw(pNVI->pBitmap, kHeadingLineColor, &S1, &E1);
  }
}
