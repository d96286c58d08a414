// Conventions shared by the overlay figures of the navigation module: positions relative to
// the pane centre with the x difference wrapped once, the clip limit, pixel conversion, the
// size-14 and size-17 faces by language mode, and colour-table colours. Only the
// src/chart/t_nav_*.cpp figure files include this header.
#pragma once

#include <algorithm>
#include <utility>

#include "chart/t_chart.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "nav/nv_math.h"
#include "nav/u_nav.h"
#include "util/u_wstring.h"

namespace tnav_draw {

// Offset of a position from the pane centre; x wrapped into +-20,038,300.
inline POINT ptRelative(const NAV_VIEW_INFO* pNVI, POINT pt) {
  S64 dx = static_cast<S64>(pt.x) - pNVI->ptCenterMM.x;
  if (dx > NV_MM_MAX_X) dx -= NV_MM_CIRCUMFERENCE;
  if (dx < -NV_MM_MAX_X) dx += NV_MM_CIRCUMFERENCE;
  const S64 dy = static_cast<S64>(pt.y) - pNVI->ptCenterMM.y;
  auto clamp = [](S64 v) { return static_cast<S32>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); };
  return POINT{clamp(dx), clamp(dy)};
}

// Mercator metres spanned by 800 pixels.
inline S32 nClipLimit(const NAV_VIEW_INFO* pNVI) {
  return pNVI->nPixelsPerMMM > 0 ? static_cast<S32>(838860800 / pNVI->nPixelsPerMMM) : INT32_MAX;
}

// Strictly inside the clip limit on both axes.
inline bool bInside(POINT rel, S32 nLimit) {
  return rel.x > -nLimit && rel.x < nLimit && rel.y > -nLimit && rel.y < nLimit;
}

// A relative position as the pane's pixel.
inline POINT ptPixel(const NAV_VIEW_INFO* pNVI, POINT rel) {
  U_NAV_vConvertMMToPixel(&rel, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM);
  return rel;
}

inline const FONT_DEF* pFont14() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}
inline const FONT_DEF* pFont17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

inline COLOR colTable(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }
// A colour-table entry as a direct kit colour (bit 31 set).
inline S32 nKitDirect(COLOR c) { return static_cast<S32>(0x80000000u | c); }

// Fixed-point product (16.16 sine or cosine) rounded: (v x s + 0x8000) >> 16, in 64 bits.
inline S32 nMul16(S64 v, S32 s) { return static_cast<S32>((v * s + 0x8000) >> 16); }

// TRUE when the segment a -> b passes through the square [-L, L]^2 (inclusive). The box
// clip never rejects (a segment that misses ends as two points on the border), so a segment
// that only passes a corner would otherwise be drawn along the edge.
inline bool bMeetsSquare(POINT a, POINT b, S32 L) {
  double t0 = 0.0, t1 = 1.0;
  const double p0[2] = {static_cast<double>(a.x), static_cast<double>(a.y)};
  const double d[2] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0.0) {
      if (p0[k] < -L || p0[k] > L) return false;
      continue;
    }
    double ta = (-L - p0[k]) / d[k], tb = (L - p0[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Clips a -> b to the square [-L, L]^2; FALSE when nothing of it lies inside.
inline bool bClipToSquare(POINT* pa, POINT* pb, S32 L) {
  if (!bMeetsSquare(*pa, *pb, L)) return false;
  U_NAV_vClipLineToBox(pa, pb, -L, L);
  return pa->x >= -L && pa->x <= L && pa->y >= -L && pa->y <= L && pb->x >= -L && pb->x <= L && pb->y >= -L &&
         pb->y <= L;
}

}  // namespace tnav_draw
