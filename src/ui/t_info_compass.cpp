// Compass tape and cross-track bar of the chart-instrument views: the heading tape with
// ticks, labels, cardinal letters, the bearing needle and the centre mark across the top,
// and the cross-track bar with the boat, the limit marks and the alarm distance across the
// bottom. Runs in the chart-instrument information layer on the view task's thread; the
// span is recomputed only when the x-origin changes (the view task is its only caller).
#include "ui/t_info_compass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "graphics/g_box.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "ui/t_info.h"
#include "ui/t_info_box.h"
#include "ui/t_info_format.h"
#include "util/u_wstring.h"

namespace {

// The drawing area for one x-origin.
struct Area {
  S32 x0;
  S32 width;
  S32 centre;     // from x0
  S32 half;       // half-width used for the span
  S32 scale;      // tape scale width
  S32 limitLeft;  // absolute x of the cross-track limit marks
  S32 limitRight;
  S32 dashes;     // absolute x of the centre dashes
};
constexpr Area s_areaColumnOff = {0, 800, 400, 400, 800, 75, 725, 398};
constexpr Area s_areaColumnOn = {159, 642, 321, 319, 638, 234, 726, 478};

constexpr S32 TAPE_Y = 396;
constexpr S32 TICK_Y = 399;
constexpr U8 SNAO_BOX_ALPHA = 51;

S32 nCompassSpan = 100;
U32 nLastInfoBoxWidth = 0xFFFFFFFF;

S32 nSpanFor(S32 nHalf) {
  for (S32 n = 100; n >= 35; --n)
    if (nHalf % n == 0) return n;
  return 34;
}

S32 nMod(S32 a, S32 m) { return ((a % m) + m) % m; }

void vFill(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT p = {x, y};
  G_BOX_vDrawFilled(pBitmap, T_INFO_colColor(u32Color), &p, static_cast<U32>(w), static_cast<U32>(h));
}

// Draws a UI text (ASCII widened in the wide languages) centred on x.
void vCentred(BITMAP* pBitmap, const char* pcText, S32 x, S32 y, S32 nLeftLimit) {
  char acWide[64];
  U_WSTRING_vAscii2Unicode(acWide, pcText, 0, FALSE);
  const FONT_DEF* f17 = T_INFO_pFont(17);
  POINT a = {x - static_cast<S32>(G_STRING_u32GetWidth(f17, acWide)) / 2, y};
  if (a.x < nLeftLimit) return;
  G_STRING_vPut(pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &a, f17, acWide);
}

// The first letter of a direction message (at most 4 bytes of it).
void vCardinal(BITMAP* pBitmap, S32 nDegree, S32 x, U32 nLang) {
  const char* const* ppc = nDegree == 0 ? Direction_N : nDegree == 90 ? Direction_E : nDegree == 180 ? Direction_S
                                                                                                     : Direction_W;
  char ac[8] = {};
  const char* pcText = T_INFO_pcMessage(ppc, nLang);
  std::memcpy(ac, pcText, std::min<size_t>(4, U_WSTRING_u32w_strlen(pcText, FALSE)));
  const FONT_DEF* f17 = T_INFO_pFont(17);
  POINT a = {x - static_cast<S32>(G_STRING_u32GetWidth(f17, ac)) / 2, 428};
  G_STRING_vPut(pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &a, f17, ac);
}

void vTicks(BITMAP* pBitmap, const Area& area, S32 H, S32 ppd, U32 u32XOrigin, U32 nLang) {
  const S32 start = H - nCompassSpan;
  S32 offset = 0;
  if (nMod(start, 5) != 0) offset = ppd * (5 - nMod(start, 5));
  S32 nDegree = nMod(start + (nMod(start, 5) != 0 ? 5 - nMod(start, 5) : 0), 360);
  BITMAP clip = *pBitmap;  // ticks are cut at the area's edges
  clip.s32ClipLeft = std::max(clip.s32ClipLeft, area.x0);
  clip.s32ClipRight = std::min(clip.s32ClipRight, area.x0 + area.width - 1);
  for (S32 x = area.x0 + offset; x < area.x0 + area.width; x += 5 * ppd, nDegree = (nDegree + 5) % 360) {
    S32 w = 4, h = 21;
    if (nDegree % 90 == 0) {
      w = 6, h = 21;
    } else if (nDegree % 30 == 0) {
      w = 6, h = 45;
    } else if (nDegree % 10 == 0) {
      w = 4, h = 41;
    }
    T_INFO_vDrawInfoBar(&clip, w, h, x - w / 2, TICK_Y, IBS_ALWAYS_WHITE_BAR);
    if (nDegree % 30 == 0) {
      char ac[8];
      std::snprintf(ac, sizeof ac, "%03d", static_cast<int>(nDegree));
      vCentred(pBitmap, ac, x, 453, static_cast<S32>(u32XOrigin));
      if (nDegree % 90 == 0) vCardinal(pBitmap, nDegree, x, nLang);
    }
  }
}

void vNeedle(BITMAP* pBitmap, const Area& area, S32 H, S32 ppd, double dVariation) {
  float fBearing = 0;
  BOOLEAN bValid = FALSE;
  if (!T_INFO_bNavigating() || !H_DATABASE_bFetchFloat(FCID_IBRG, &fBearing, &bValid, nullptr) || !bValid) return;
  S32 d = static_cast<S32>(std::lround(fBearing - dVariation)) - H;
  d = nMod(d + 180, 360) - 180;
  const S32 x = area.x0 + area.centre + d * ppd;
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(&Bearing_needle_icon));
  if (x - area.x0 <= w || area.x0 + area.width - x <= w) return;
  const POINT p = {x - w / 2, TAPE_Y + 2};
  G_ICON_vPut(pBitmap, &Bearing_needle_icon, &p);
}

// The boat on the cross-track bar: centred for the error within the limits, the red boat
// held at an end beyond them. A zero alarm distance counts every error but 0 as beyond.
void vBoat(BITMAP* pBitmap, const Area& area) {
  float e = 0, L = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchFloat(FCID_IXTE, &e, &bValid, nullptr);
  H_DATABASE_bFetchFloat(FCID_SNAO, &L, &bValid, nullptr);
  L = std::fabs(L);
  const ICON* pIcon = T_INFO_bUseInvertedXTEBoatIcon() ? &XTE_boat_inverted_icon : &XTE_boat_icon;
  S32 centre = 0;
  if (e >= -L && e <= L) {
    const double dRatio = L > 0 ? e / L : 0.0;
    centre = area.x0 + area.centre + static_cast<S32>(std::lround((area.centre - 75) * dRatio));
  } else {
    pIcon = &XTE_boat_red_icon;
    centre = area.x0 + (e < -L ? 37 : (2 * area.width - 75) / 2);
  }
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(pIcon)), h = static_cast<S32>(G_ICON_u32GetHeight(pIcon));
  const POINT p = {centre - w / 2, (80 - h) / 2};
  G_ICON_vPut(pBitmap, pIcon, &p);
}

void vCrossTrackMarks(BITMAP* pBitmap, const Area& area, U32 nLang) {
  for (S32 x : {area.limitLeft, area.limitRight}) {
    T_INFO_vDrawInfoBar(pBitmap, 4, 20, x, 5, IBS_TARNO_CORVANE_YELLOW_BAR);
    T_INFO_vDrawInfoBar(pBitmap, 4, 20, x, 55, IBS_TARNO_CORVANE_YELLOW_BAR);
  }
  for (S32 y : {5, 25, 45, 65}) T_INFO_vDrawInfoBar(pBitmap, 4, 10, area.dashes, y, IBS_TARNO_LIGHT_GRAY_BAR);
  const FONT_DEF* f17 = T_INFO_pFont(17);
  char acValue[INFO_VALUE_BUFFER_BYTES];
  const S32 nText = T_INFO_nInfoStrings(acValue, nullptr, nullptr, 0, FCID_SNAO, f17, f17, f17, SMALL_TENTHS, nLang,
                                        INFO_VALUE_CHARACTERS, nullptr, nullptr);
  if (nText == 0) return;
  const S32 m = nText + 1;
  const S32 nRedBoat = static_cast<S32>(G_ICON_u32GetWidth(&XTE_boat_red_icon));
  const U8 u8Alpha = T_INFO_u8GetAlpha();
  T_INFO_vSetAlpha(SNAO_BOX_ALPHA);
  for (S32 x : {area.limitLeft, area.limitRight})
    T_INFO_nDrawDigitsInfoBox(pBitmap, m, 26, x + 26 - m / 2 - nRedBoat / 2, 27, FCID_SNAO, f17, f17, f17, DONT_FORCE,
                              IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR, JUSTIFY_RIGHT, nLang);
  T_INFO_vSetAlpha(u8Alpha);
}

}  // namespace

void T_INFO_vCompassScale(U32 u32XOrigin, S32* ps32Span, S32* ps32PixelsPerDegree) {
  const Area& area = u32XOrigin != 0 ? s_areaColumnOn : s_areaColumnOff;
  const S32 nSpan = nSpanFor(area.half);
  if (ps32Span != nullptr) *ps32Span = nSpan;
  if (ps32PixelsPerDegree != nullptr) *ps32PixelsPerDegree = area.scale / (2 * nSpan);
}

void T_INFO_vDrawCompassAndCrossTrack(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  T_INFO_vSetAlpha(psWindowSpec->u32User);
  const U32 nLang = static_cast<U32>(nCurrentLanguage());  // in the text mode's encoding
  BOOLEAN bValid = FALSE;
  const U32 u32XOrigin = T_INFO_u32XOrigin();
  const Area& area = u32XOrigin != 0 ? s_areaColumnOn : s_areaColumnOff;
  if (u32XOrigin != nLastInfoBoxWidth) {
    nCompassSpan = nSpanFor(area.half);
    nLastInfoBoxWidth = u32XOrigin;
  }
  const S32 ppd = area.scale / (2 * nCompassSpan);

  T_INFO_vDrawInfoBar(pBitmap, area.width, 84, area.x0, TAPE_Y, IBS_TARNO_DARK_GRAY_BAR);
  vFill(pBitmap, INFO_COLOR_BLACK_BAR, area.x0, TAPE_Y - 3, area.width, 3);
  if (u32XOrigin != 0) vFill(pBitmap, INFO_COLOR_LINE_GRAY, 159, TAPE_Y - 1, 1, 85);

  bool bCrossTrack = true;
  float fHeading = 0;
  if (H_DATABASE_bFetchFloat(FCID_IHDG, &fHeading, &bValid, nullptr) && bValid) {
    double h = fHeading, dVariation = 0;
    U32 u32Units = U_DEG_TRUE;
    BOOLEAN b = FALSE;
    H_DATABASE_bFetchU32(FCID_SUHD, &u32Units, &b, nullptr);
    float fVariation = 0;
    if (u32Units == U_DEG_MAGNETIC) {
      if (H_DATABASE_bFetchFloat(FCID_IMGV, &fVariation, &b, nullptr)) {
        dVariation = fVariation;
        h = std::fmod(h + 360.0 - dVariation, 360.0);
      } else {
        bCrossTrack = false;
      }
    }
    if (bCrossTrack) {
      const S32 H = nMod(static_cast<S32>(h + 0.5), 360);
      vTicks(pBitmap, area, H, ppd, u32XOrigin, nLang);
      vNeedle(pBitmap, area, H, ppd, dVariation);
      T_INFO_vDrawInfoBar(pBitmap, 4, 41, area.x0 + (area.width - 4) / 2, TICK_Y, IBS_RED_BAR);
    }
  }
  if (bCrossTrack) {
    T_INFO_vDrawInfoBar(pBitmap, area.width, 81, area.x0, 0, IBS_TARNO_DARK_GRAY_BAR);
    vFill(pBitmap, INFO_COLOR_BLACK_BAR, area.x0, 78, area.width, 3);
    if (u32XOrigin != 0) vFill(pBitmap, INFO_COLOR_LINE_GRAY, area.x0, 0, 1, 81);
    if (T_INFO_bNavigating()) vBoat(pBitmap, area);
    vCrossTrackMarks(pBitmap, area, nLang);
  }
  T_INFO_vSetAlpha(psWindowSpec->u32User);
}
