// Line work of the navigation overlay (view task, inside the overlay that holds
// RES_NAV_DATA): flat and perspective polylines, the current and saved tracks, the route
// being navigated with its passed, current and remaining legs, the saved routes with their
// labels and the route of the chart popup. Positions are Mercator-metre offsets from the
// pane centre; every segment is clipped before it is projected, so the fixed-point pixel
// mapping never sees an offset beyond the pane's reach.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_draw_util.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_kit.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/u_nav_track.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

using namespace tnav_draw;

namespace {

constexpr S32 kKitPassedLegColor = 7;  // kit palette entries
constexpr S32 kKitDirectLineColor = 20;
constexpr U32 kLegColorPalette1 = 32;  // colour-table entries
constexpr U32 kLegColor = 35;
constexpr U32 kHighlightedRouteColor = 36;
constexpr U32 kPopupRouteColor = 236;
constexpr U32 kAheadColor = 238;
constexpr U32 kLabelBoxColor = 238;
constexpr U32 kPlainLabelBoxColor = 100;
constexpr U32 kPlainLabelTextColor = 101;
constexpr COLOR kSavedRouteColor = 0xBDD7;

const ICON* const s_pCurrentTrackpointIcons[11] = {&Wpt_Temp1, &Wpt_Temp2, &Wpt_Temp3, &Wpt_Temp4,
                                                    &Wpt_Temp5, &Wpt_Temp6, &Wpt_Temp7, &Wpt_Temp8,
                                                    &Wpt_Temp9, &Wpt_Temp10, &Wpt_Temp11};
const ICON* const s_pSavedTrackpointIcons[11] = {&Wpt_Save1, &Wpt_Save2, &Wpt_Save3, &Wpt_Save4,
                                                  &Wpt_Save5, &Wpt_Save6, &Wpt_Save7, &Wpt_Save8,
                                                  &Wpt_Save9, &Wpt_Save10, &Wpt_Save11};

U32 s_u32Palette() { return H_DATABASE_u32FetchOr(FCID_SPAL, 0); }

void s_vPen(NAV_VIEW_INFO* pNVI) {
  gr_SetDrawingTool(&pNVI->GrContext, STD_PEN);
  gr_SetPixelSize(&pNVI->GrContext, 1);
}
void s_vBrush(NAV_VIEW_INFO* pNVI, S32 nColor, S32 nSize) {
  gr_SetColor(&pNVI->GrContext, nColor);
  gr_SetDrawingTool(&pNVI->GrContext, BRUSH);
  gr_SetPixelSize(&pNVI->GrContext, nSize);
}
void s_vPatternOn(NAV_VIEW_INFO* pNVI) {
  gr_SetPatternType(&pNVI->GrContext, NAV_KIT_PATTERN);
  gr_SetPatternIndex(&pNVI->GrContext, 0);
  gr_ResetPattern(&pNVI->GrContext);
  gr_SetPatternStatus(&pNVI->GrContext, 1);
}

bool s_bSameSideOutside(POINT a, POINT b, S32 L) {
  return (a.x < -L && b.x < -L) || (a.x > L && b.x > L) || (a.y < -L && b.y < -L) || (a.y > L && b.y > L);
}

// Track visibility radius: the larger side of the bitmap in Mercator metres.
S64 s_nTrackRadius(const NAV_VIEW_INFO* pNVI) {
  const S64 side = std::max<S64>(pNVI->pBitmap->pixels_wide, pNVI->pBitmap->pixels_high);
  return pNVI->nPixelsPerMMM > 0 ? (side << 20) / pNVI->nPixelsPerMMM : INT32_MAX;
}
bool s_bInRadius(POINT p, S64 R) { return p.x > -R && p.x < R && p.y > -R && p.y < R; }

U32 s_u32TrackColor(U32 u32Color) {
  const U32 pal = s_u32Palette();
  if (pal == 1 && u32Color == 15) return 0;
  if (pal == 2 && u32Color == 12) return 15;
  if (pal == 3 && u32Color == 0) return 15;
  return u32Color;
}

bool s_bCurrentTrackHidden(BOOLEAN bCurrentTrack) {
  BOOLEAN bShow = TRUE;
  return bCurrentTrack && H_DATABASE_bFetchBoolean(FCID_SCTV, &bShow, nullptr, nullptr) && !bShow;
}

// Line styles: pen of one pixel in the colour; style 1 patterned, style 3 the brush of 2.
void s_vTrackStyle(NAV_VIEW_INFO* pNVI, U32 u32Style, U32 u32Color) {
  gr_SetDrawingTool(&pNVI->GrContext, STD_PEN);
  gr_SetPixelSize(&pNVI->GrContext, 1);
  gr_SetColor(&pNVI->GrContext, static_cast<S32>(u32Color));
  if (u32Style == 1) s_vPatternOn(pNVI);
  if (u32Style == 3) {
    gr_SetDrawingTool(&pNVI->GrContext, BRUSH);
    gr_SetPixelSize(&pNVI->GrContext, 2);
  }
}
void s_vRestore(NAV_VIEW_INFO* pNVI) {
  gr_SetPatternStatus(&pNVI->GrContext, 0);
  s_vPen(pNVI);
}

// ---- Kit operations of a figure, kept so the same figure can be drawn again unchanged.
//
// A figure is recorded as pen moves, lines and palette bitmaps in pixel coordinates and then
// played through the kit. While recording, work that cannot change a pixel is left out: a
// line to the pixel the previous line ended on (that pixel is stamped already, and a line
// of no length leaves the pattern phase as it is), and, without a pattern, a line whose
// ends both lie beyond one side of the clip area (a line stays within its ends' box, the
// widest brush one pixel beyond it); such a line only moves the pen. Moves in a row keep the
// last one. So a figure plays exactly as drawing it point by point would.

enum : U8 { kOpMove, kOpLine, kOpBitmap };
struct KitOp {
  S32 x;  // pixel, or the bitmap number
  S32 y;
  U8 u8Op;
};
using KitOps = std::vector<KitOp>;

class KitRecorder {
 public:
  KitRecorder(KitOps* pOps, const GR_CONTEXT* gc, bool bCull) : m_pOps(pOps), m_bCull(bCull) {
    pOps->clear();
    gr_GetClipArea(gc, &m_l, &m_b, &m_r, &m_t);
  }
  void move(S32 x, S32 y) {
    if (!m_pOps->empty() && m_pOps->back().u8Op == kOpMove) {
      m_pOps->back() = KitOp{x, y, kOpMove};
    } else {
      m_pOps->push_back(KitOp{x, y, kOpMove});
    }
    m_x = x;
    m_y = y;
    m_bPen = true;
    m_bStamped = false;
  }
  void line(S32 x, S32 y) {
    if (m_bPen) {
      if (m_bStamped && x == m_x && y == m_y) return;
      if (m_bCull && s_bBeyondOneSide(m_x, m_y, x, y)) {
        move(x, y);
        return;
      }
    }
    m_pOps->push_back(KitOp{x, y, kOpLine});
    m_x = x;
    m_y = y;
    m_bPen = true;
    m_bStamped = true;
  }
  void bitmap(S32 nNumber) {
    m_pOps->push_back(KitOp{nNumber, 0, kOpBitmap});
    m_bStamped = false;
  }

 private:
  bool s_bBeyondOneSide(S32 x0, S32 y0, S32 x1, S32 y1) const {
    constexpr S32 kReach = 2;  // beyond a brush's half width
    return (x0 < m_l - kReach && x1 < m_l - kReach) || (x0 > m_r + kReach && x1 > m_r + kReach) ||
           (y0 < m_b - kReach && y1 < m_b - kReach) || (y0 > m_t + kReach && y1 > m_t + kReach);
  }
  KitOps* m_pOps;
  bool m_bCull;
  S32 m_l = 0, m_b = 0, m_r = 0, m_t = 0;
  S32 m_x = 0, m_y = 0;
  bool m_bPen = false;      // the pen position is known
  bool m_bStamped = false;  // the last operation was a line ending at the pen
};

void s_vPlay(GR_CONTEXT* gc, const KitOps& ops) {
  for (const KitOp& op : ops) {
    switch (op.u8Op) {
      case kOpMove: gr_SetAbsPenPos(gc, op.x, op.y); break;
      case kOpLine: gr_DrawAbsLine(gc, op.x, op.y); break;
      default: gr_PrintBitmapWithType(gc, op.x, 0); break;
    }
  }
}

// The pixels a figure of solid lines covers, as runs in the kit's buffer, with the pen and
// the pattern phase its lines leave behind. Solid lines of one colour write the same pixels
// whatever lies under them, so a kept figure is filled run by run instead of walking its
// lines again. Made by playing the figure into a blank buffer with the same context and
// scanning it, which costs more than playing the figure once: a figure is played directly at
// its first draw and its runs made at its second (a pane that moves at every draw, as the
// chart centred on a moving boat, redraws each figure once).
struct LineRuns {
  struct Run {
    U32 u32Offset;
    U32 u32Length;
  };
  std::vector<Run> runs;
  S32 nWidth = 0, nHeight = 0, nTool = 0, nPixelSize = 0;  // the context the runs are of
  S32 nPenX = 0, nPenY = 0;
  U32 u32PhaseAdvance = 0;

  bool fits(const GR_CONTEXT* gc) const {
    return !gc->bPattern && gc->nWidth == nWidth && gc->nHeight == nHeight && gc->nTool == nTool &&
           gc->nPixelSize == nPixelSize;
  }
};

void s_vMakeRuns(const GR_CONTEXT* gc, const KitOps& ops, LineRuns* pOut) {
  static std::vector<U16> s_au16Blank;  // view task only; all zero between uses
  const size_t nPixels = static_cast<size_t>(gc->nWidth) * static_cast<size_t>(gc->nHeight);
  if (s_au16Blank.size() != nPixels) s_au16Blank.assign(nPixels, 0);
  GR_CONTEXT blank = *gc;
  blank.pBuffer = s_au16Blank.data();
  gr_SetColor(&blank, nKitDirect(1));
  s_vPlay(&blank, ops);
  pOut->runs.clear();
  pOut->nWidth = gc->nWidth;
  pOut->nHeight = gc->nHeight;
  pOut->nTool = gc->nTool;
  pOut->nPixelSize = gc->nPixelSize;
  pOut->nPenX = blank.nPenX;
  pOut->nPenY = blank.nPenY;
  pOut->u32PhaseAdvance = (blank.u32Phase - gc->u32Phase) & 63;
  // A line stays within its ends' box, the widest brush one pixel beyond it; and within the
  // clip area.
  S32 l, b, r, t;
  gr_GetClipArea(gc, &l, &b, &r, &t);
  S32 minX = gc->nPenX, maxX = gc->nPenX, minY = gc->nPenY, maxY = gc->nPenY;
  for (const KitOp& op : ops) {
    minX = std::min(minX, op.x);
    maxX = std::max(maxX, op.x);
    minY = std::min(minY, op.y);
    maxY = std::max(maxY, op.y);
  }
  constexpr S32 kReach = 2;
  l = std::max(l, minX > INT32_MIN + kReach ? minX - kReach : INT32_MIN);
  r = std::min(r, maxX < INT32_MAX - kReach ? maxX + kReach : INT32_MAX);
  b = std::max(b, minY > INT32_MIN + kReach ? minY - kReach : INT32_MIN);
  t = std::min(t, maxY < INT32_MAX - kReach ? maxY + kReach : INT32_MAX);
  // Blank stretches are skipped four pixels (one 64-bit word) at a time: a figure that
  // crosses the pane many times leaves few long blank stretches in a row.
  constexpr S32 kWord = 4;
  for (S32 y = b; y <= t; ++y) {
    U16* row = s_au16Blank.data() + static_cast<ptrdiff_t>(gc->nHeight - 1 - y) * gc->nWidth;
    S32 x = l;
    while (x <= r) {
      U64 u64Word = 0;
      for (U64 a[4]; r - x + 1 >= 4 * kWord && (std::memcpy(a, row + x, sizeof a), (a[0] | a[1] | a[2] | a[3]) == 0);)
        x += 4 * kWord;
      while (r - x + 1 >= kWord && (std::memcpy(&u64Word, row + x, sizeof u64Word), u64Word == 0)) x += kWord;
      if (r - x + 1 >= kWord) {
        // The word's first set pixel (the first in memory).
        x += (std::endian::native == std::endian::little ? std::countr_zero(u64Word) : std::countl_zero(u64Word)) / 16;
      } else {
        while (x <= r && row[x] == 0) ++x;
        if (x > r) break;
      }
      const S32 x0 = x;
      while (x <= r && row[x] != 0) row[x++] = 0;
      pOut->runs.push_back(LineRuns::Run{static_cast<U32>(row + x0 - s_au16Blank.data()), static_cast<U32>(x - x0)});
    }
  }
}

// Fills the runs in colour c and leaves the pen and the pattern phase as the lines would.
void s_vPlayRuns(GR_CONTEXT* gc, const LineRuns& runs, COLOR c) {
  for (const LineRuns::Run& run : runs.runs) std::fill_n(gc->pBuffer + run.u32Offset, run.u32Length, c);
  gr_SetAbsPenPos(gc, runs.nPenX, runs.nPenY);
  gc->u32Phase = (gc->u32Phase + runs.u32PhaseAdvance) & 63;
}

// A kept figure's lines, drawn as above: played at its first draw after it was recorded, its
// runs made at the second and filled from then on. Only a figure whose first operation is a
// move is filled (its pixels then do not depend on where the pen stood). Reset when the
// figure is recorded.
struct KeptLines {
  bool bPlayed = false;
  bool bRuns = false;
  LineRuns runs;
};

// Draws the kept figure's lines in the context's style, c being the colour the kit draws
// with; a pattern is played, never filled.
void s_vDrawKeptLines(GR_CONTEXT* gc, const KitOps& ops, KeptLines& kept, COLOR c) {
  if (gc->bPattern || ops.empty() || ops.front().u8Op != kOpMove) {
    s_vPlay(gc, ops);
  } else if (kept.bRuns && kept.runs.fits(gc)) {
    s_vPlayRuns(gc, kept.runs, c);
  } else if (!kept.bPlayed) {
    s_vPlay(gc, ops);
    kept.bPlayed = true;
  } else {
    s_vMakeRuns(gc, ops, &kept.runs);
    kept.bRuns = true;
    s_vPlayRuns(gc, kept.runs, c);
  }
}

// The colour the kit draws for the context's colour (a palette entry or a direct colour):
// the pixel of a point drawn into a scratch context.
COLOR s_colKitDraws(const GR_CONTEXT* gc) {
  U16 u16Pixel = 0;
  GR_CONTEXT probe;
  gr_InitGC(&probe, 1, 1, &u16Pixel);
  gr_SetColor(&probe, gc->nColor);
  gr_SetAbsPenPos(&probe, 0, 0);
  gr_DrawAbsLine(&probe, 0, 0);
  return u16Pixel;
}

// What a recorded figure depends on besides its own points: the pane's projection and the
// kit's clip area.
struct PaneKey {
  POINT ptCenterMM{0, 0};
  POINT CenterOffset{0, 0};
  S32 nPixelsPerMMM = 0;
  S32 nSin = 0, nCos = 0;
  double dAngle = 0.0;
  S32 nWide = 0, nHigh = 0;
  S32 l = 0, b = 0, r = 0, t = 0;

  static PaneKey of(const NAV_VIEW_INFO* pNVI) {
    PaneKey k;
    k.ptCenterMM = pNVI->ptCenterMM;
    k.CenterOffset = pNVI->CenterOffset;
    k.nPixelsPerMMM = pNVI->nPixelsPerMMM;
    k.nSin = pNVI->RotContext.IntSinAngle;
    k.nCos = pNVI->RotContext.IntCosAngle;
    k.dAngle = pNVI->RotContext.AngleRad;
    k.nWide = pNVI->pBitmap->pixels_wide;
    k.nHigh = pNVI->pBitmap->pixels_high;
    gr_GetClipArea(&pNVI->GrContext, &k.l, &k.b, &k.r, &k.t);
    return k;
  }
  bool operator==(const PaneKey& o) const {
    return ptCenterMM.x == o.ptCenterMM.x && ptCenterMM.y == o.ptCenterMM.y && CenterOffset.x == o.CenterOffset.x &&
           CenterOffset.y == o.CenterOffset.y && nPixelsPerMMM == o.nPixelsPerMMM && nSin == o.nSin && nCos == o.nCos &&
           dAngle == o.dAngle && nWide == o.nWide && nHigh == o.nHigh && l == o.l && b == o.b && r == o.r && t == o.t;
  }
};

// ---- Highway view.

S64 s_nEye(const NAV_VIEW_INFO* pNVI) { return pNVI->nEyeOffsetMM; }

// The wedge's outside bits of an offset already turned (U_NAV_vRotatePoint): 1 right of the
// wedge, 2 left of it, 4 behind the near line.
U32 s_u32TurnedWedgeCode(const NAV_VIEW_INFO* pNVI, POINT r) {
  const S64 E = s_nEye(pNVI), x = r.x, y = r.y;
  U32 c = 0;
  if (2 * x - y > E) c |= 1;
  if (y + 2 * x < -E) c |= 2;
  if (2 * y < -E) c |= 4;
  return c;
}

// The wedge's outside bits of an offset.
U32 s_u32WedgeCode(const NAV_VIEW_INFO* pNVI, POINT p) {
  POINT r;
  U_NAV_vRotatePoint(&pNVI->RotContext, &p, &r);
  return s_u32TurnedWedgeCode(pNVI, r);
}

bool s_bInDisc(const NAV_VIEW_INFO* pNVI, POINT p) {
  return U_NAV_bDistanceLessThanOrEqual(p, static_cast<S32>(std::min<S64>(4 * s_nEye(pNVI), INT32_MAX)));
}

// Outside bits of an offset: the wedge's, and 8 beyond the disc of radius 4E.
U32 s_u32HighwayCode(const NAV_VIEW_INFO* pNVI, POINT p) {
  return s_u32WedgeCode(pNVI, p) | (s_bInDisc(pNVI, p) ? 0u : 8u);
}

POINT s_ptProject(const NAV_VIEW_INFO* pNVI, POINT p) {
  U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM,
                                     pNVI->nEyeOffsetMM);
  return p;
}

// Whether the offset is inside (its code 0), and for one inside its pixel (s_ptProject) into
// *pPixel. The disc is looked at first, without turning the point; then the point is turned
// once for the wedge and the projection alike, as the projection turns it, except at scales
// above 0x40000 (where it turns the offset times 16) or where the turn could saturate.
bool s_bHighwayInsideProject(const NAV_VIEW_INFO* pNVI, POINT p, POINT* pPixel) {
  if (!s_bInDisc(pNVI, p)) return false;
  const S64 E = s_nEye(pNVI);
  if (pNVI->nPixelsPerMMM > 0x40000 || E >= (S64{1} << 28)) {
    if (s_u32WedgeCode(pNVI, p) != 0) return false;
    *pPixel = s_ptProject(pNVI, p);
    return true;
  }
  POINT r;
  U_NAV_vRotatePoint(&pNVI->RotContext, &p, &r);
  if (s_u32TurnedWedgeCode(pNVI, r) != 0) return false;
  U_NAV_vConvertMMToHighwayViewPixel(&r, 0, nullptr, &pNVI->CenterOffset, pNVI->nPixelsPerMMM, pNVI->nEyeOffsetMM);
  *pPixel = r;
  return true;
}

// Draws straight through the kit; the same calls as a KitRecorder takes.
struct KitDirect {
  GR_CONTEXT* gc;
  void move(S32 x, S32 y) { gr_SetAbsPenPos(gc, x, y); }
  void line(S32 x, S32 y) { gr_DrawAbsLine(gc, x, y); }
};

// One step of a highway polyline from Q to P, whose codes are cQ and cP; bDraw FALSE only
// moves the pen. Returns whether the pen is at P afterwards.
template <typename Sink>
bool s_bHighwayStep(const NAV_VIEW_INFO* pNVI, POINT Q, U32 cQ, POINT P, U32 cP, bool bPenAtQ, bool bDraw,
                    Sink& sink) {
  const bool bVisible = cP == 0;
  if (bVisible && bPenAtQ) {
    const POINT p = s_ptProject(pNVI, P);
    bDraw ? sink.line(p.x, p.y) : sink.move(p.x, p.y);
    return true;
  }
  const bool bSameHalfPlane = (cQ & cP & 7) != 0;
  const bool bBothBeyondDisc = (cQ & 7) == 0 && (cP & 7) == 0 && (cQ & 8) && (cP & 8);
  if (bPenAtQ || (!bSameHalfPlane && !bBothBeyondDisc)) {
    POINT a = Q, b = P;
    if (U_NAV_bClipLineToHighwayView(&a, &b, &pNVI->RotContext, pNVI->nEyeOffsetMM)) {
      const POINT pa = s_ptProject(pNVI, a), pb = s_ptProject(pNVI, b);
      sink.move(pa.x, pa.y);
      bDraw ? sink.line(pb.x, pb.y) : sink.move(pb.x, pb.y);
    } else if (bVisible) {
      const POINT p = s_ptProject(pNVI, P);
      sink.move(p.x, p.y);
    }
  }
  return bVisible;
}

template <typename Sink>
bool s_bHighwayStep(const NAV_VIEW_INFO* pNVI, POINT Q, POINT P, bool bPenAtQ, bool bDraw, Sink& sink) {
  return s_bHighwayStep(pNVI, Q, s_u32HighwayCode(pNVI, Q), P, s_u32HighwayCode(pNVI, P), bPenAtQ, bDraw, sink);
}

// Offsets of a route's waypoints; FALSE for an id that names no waypoint in use.
bool s_bWaypointOffset(const NAV_VIEW_INFO* pNVI, U16 u16Id, POINT* pOut) {
  const WAYPOINT* pW = T_NAV_pGetWaypoint(u16Id);
  if (pW == nullptr || pW->u8Status == WPT_STATUS_FREE) return false;
  *pOut = ptRelative(pNVI, pW->pt);
  return true;
}
// Offsets of the route's points that name a waypoint (others are left out); the count.
S32 s_nRouteOffsets(const NAV_VIEW_INFO* pNVI, const ROUTE* pRoute, POINT* pOut) {
  S32 n = 0;
  const U32 nCount = std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS);
  for (U32 i = 0; i < nCount; ++i) {
    if (s_bWaypointOffset(pNVI, pRoute->anWaypoint[i], &pOut[n])) ++n;
  }
  return n;
}

// The segments of the travelled saved route that the active route leaves out, through the
// given segment drawer.
template <typename DrawSegment>
void s_vSkippedLegs(const NAV_VIEW_INFO* pNVI, const ROUTE* pRoute, DrawSegment drawSegment) {
  const ROUTE& active = tnav::sRoute().route;
  const U32 nCount = std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS);
  const U32 nActive = std::min<U32>(active.nCount, NAV_MAX_ROUTE_POINTS);
  bool abMarked[NAV_MAX_ROUTE_POINTS] = {};
  for (U32 i = 0; i < nCount; ++i) {
    abMarked[i] = std::find(active.anWaypoint, active.anWaypoint + nActive, pRoute->anWaypoint[i]) ==
                  active.anWaypoint + nActive;
  }
  POINT a, b;
  if (nCount > 0 && abMarked[0] && nActive > 0 && s_bWaypointOffset(pNVI, active.anWaypoint[0], &a) &&
      s_bWaypointOffset(pNVI, pRoute->anWaypoint[0], &b)) {
    drawSegment(a, b);
  }
  for (U32 i = 1; i < nCount; ++i) {
    if ((abMarked[i - 1] || abMarked[i]) && s_bWaypointOffset(pNVI, pRoute->anWaypoint[i - 1], &a) &&
        s_bWaypointOffset(pNVI, pRoute->anWaypoint[i], &b)) {
      drawSegment(a, b);
    }
  }
}

}  // namespace

namespace {

// Records the flat polyline (see T_NAV_vRenderPolyLineMM).
void s_vRecordPolyLine(const POINT* pPoints, S32 nCount, const NAV_VIEW_INFO* pNVI, KitRecorder& rec) {
  const S32 L = nClipLimit(pNVI);
  bool bPen = false;
  if (bInside(pPoints[0], L)) {
    const POINT p = ptPixel(pNVI, pPoints[0]);
    rec.move(p.x, p.y);
    bPen = true;
  }
  for (S32 i = 1; i < nCount; ++i) {
    const POINT Q = pPoints[i - 1], P = pPoints[i];
    if (bPen && bInside(P, L)) {
      const POINT p = ptPixel(pNVI, P);
      rec.line(p.x, p.y);
      continue;
    }
    if (!bPen && s_bSameSideOutside(Q, P, L)) continue;
    POINT a = Q, b = P;
    bPen = false;
    if (bClipToSquare(&a, &b, L)) {
      const POINT pa = ptPixel(pNVI, a), pb = ptPixel(pNVI, b);
      rec.move(pa.x, pa.y);
      rec.line(pb.x, pb.y);
      bPen = b.x == P.x && b.y == P.y;
    }
  }
}

}  // namespace

void T_NAV_vRenderPolyLineMM(POINT* pPoints, S32 nCount, NAV_VIEW_INFO* pNVI) {
  if (pPoints == nullptr || pNVI == nullptr || nCount <= 0 || pNVI->nPixelsPerMMM <= 0) return;
  // The caller's pattern, if any, must run on along every line: nothing is culled.
  thread_local KitOps s_ops;
  KitRecorder rec(&s_ops, &pNVI->GrContext, false);
  s_vRecordPolyLine(pPoints, nCount, pNVI, rec);
  s_vPlay(&pNVI->GrContext, s_ops);
}

void T_NAV_vRenderPerspectivePolyLineMM(POINT* pPoints, S32 nCount, NAV_VIEW_INFO* pNVI) {
  if (pPoints == nullptr || pNVI == nullptr || nCount < 2 || pNVI->nEyeOffsetMM <= 0) return;
  bool bPen = false;
  if (s_u32HighwayCode(pNVI, pPoints[0]) == 0) {
    const POINT p = s_ptProject(pNVI, pPoints[0]);
    gr_SetAbsPenPos(&pNVI->GrContext, p.x, p.y);
    bPen = true;
  }
  gr_SetDrawingTool(&pNVI->GrContext, BRUSH);
  gr_SetPixelSize(&pNVI->GrContext, 2);
  KitDirect direct{&pNVI->GrContext};
  for (S32 i = 1; i < nCount; ++i) bPen = s_bHighwayStep(pNVI, pPoints[i - 1], pPoints[i], bPen, true, direct);
}

namespace {

// A run of a saved track's points as its scan meets them: the scan's iterator before the
// run and after it, the box of the run's points and of the point before it (absolute
// Mercator metres), and the scan's point, depth and kind after it. A run that lies wholly far
// from the pane's centre (or outside the highway view's wedge) draws nothing, whatever its
// style, and is stepped over without its points being read.
struct TrackRun {
  U16 u16Start = 0, u16End = 0;
  POINT lo{0, 0}, hi{0, 0};
  POINT ptEnd{0, 0};
  U16 u16DepthEnd = 0;
  TRACKPOINT_TYPE eEnd = TRACKPOINT_NORMAL;
  U16 u16Points = 0;  // kTrackRunPoints but in the last run
};
constexpr U16 kTrackRunPoints = 128;

std::vector<TrackRun> s_vecTrackRuns(const TRACK* pTrack) {
  std::vector<TrackRun> runs;
  U16 it = 0, u16Depth = 0;
  POINT pt{0, 0};
  TRACKPOINT_TYPE eType;
  TrackRun run;
  U16 nInRun = 0;
  bool bBefore = false;  // a point before the run (its box holds it)
  POINT before{0, 0};
  for (;;) {
    const U16 u16Start = it;
    if ((eType = U_NAV_eScanTrack(pTrack, &it, &pt, &u16Depth)) == TRACKPOINT_INVALID) break;
    if (nInRun == 0) {
      run = TrackRun{};
      run.u16Start = u16Start;
      run.lo = run.hi = bBefore ? before : pt;
    }
    run.lo = POINT{std::min(run.lo.x, pt.x), std::min(run.lo.y, pt.y)};
    run.hi = POINT{std::max(run.hi.x, pt.x), std::max(run.hi.y, pt.y)};
    run.u16End = it;
    run.ptEnd = pt;
    run.u16DepthEnd = u16Depth;
    run.eEnd = eType;
    run.u16Points = ++nInRun;
    if (nInRun == kTrackRunPoints) {
      runs.push_back(run);
      nInRun = 0;
    }
    bBefore = true;
    before = pt;
  }
  if (nInRun > 0) runs.push_back(run);
  return runs;
}

// The run's box relative to the pane's centre, as ptRelative takes its points; FALSE when the
// wrap of x falls inside the box (its points then wrap apart).
bool s_bRunRelativeBox(const NAV_VIEW_INFO* pNVI, const TrackRun& run, S64* pX0, S64* pX1, S64* pY0, S64* pY1) {
  S64 x0 = S64{run.lo.x} - pNVI->ptCenterMM.x, x1 = S64{run.hi.x} - pNVI->ptCenterMM.x;
  if (x0 > NV_MM_MAX_X) {
    x0 -= NV_MM_CIRCUMFERENCE;
    x1 -= NV_MM_CIRCUMFERENCE;
  } else if (x1 < -NV_MM_MAX_X) {
    x0 += NV_MM_CIRCUMFERENCE;
    x1 += NV_MM_CIRCUMFERENCE;
  } else if (x0 < -NV_MM_MAX_X || x1 > NV_MM_MAX_X) {
    return false;
  }
  *pX0 = x0;
  *pX1 = x1;
  *pY0 = S64{run.lo.y} - pNVI->ptCenterMM.y;
  *pY1 = S64{run.hi.y} - pNVI->ptCenterMM.y;
  return true;
}

// The run's wrap: what ptRelative adds to x - centre for each of the run's points (0 or a
// circumference), where the box keeps clear of the wrap and of the 32-bit bounds so that
// it adds that to all of them and clamps none; FALSE otherwise.
bool s_bRunWrap(const NAV_VIEW_INFO* pNVI, const TrackRun& run, S64* pWrap) {
  S64 x0, x1, y0, y1;
  if (!s_bRunRelativeBox(pNVI, run, &x0, &x1, &y0, &y1)) return false;
  if (x0 < INT32_MIN || x1 > INT32_MAX || y0 < INT32_MIN || y1 > INT32_MAX) return false;
  *pWrap = x0 - (S64{run.lo.x} - pNVI->ptCenterMM.x);
  return true;
}

// A point's offset from the pane's centre in a run whose wrap s_bRunWrap found: as
// ptRelative gives it, without its wrap and clamp tests.
POINT s_ptRunOffset(const NAV_VIEW_INFO* pNVI, POINT p, S64 nWrap) {
  return POINT{static_cast<S32>(S64{p.x} - pNVI->ptCenterMM.x + nWrap),
               static_cast<S32>(S64{p.y} - pNVI->ptCenterMM.y)};
}

// Whether no point of the run lies within the flat track's square of half side R.
bool s_bRunOutsideRadius(const NAV_VIEW_INFO* pNVI, const TrackRun& run, S64 R) {
  S64 x0, x1, y0, y1;
  if (!s_bRunRelativeBox(pNVI, run, &x0, &x1, &y0, &y1)) return false;
  // ptRelative holds each offset in 32 bits; s_bInRadius compares what it holds.
  auto held = [](S64 v) { return std::clamp<S64>(v, INT32_MIN, INT32_MAX); };
  return held(x1) <= -R || held(x0) >= R || held(y1) <= -R || held(y0) >= R;
}

// The line to the boat of the current track's last draw: drawn or not, and its first pixel.
bool s_bRunDrawn = false;
POINT s_ptRunStart{0, 0};

// Whether every point of the run lies within the flat track's square of half side R.
bool s_bRunInsideRadius(const NAV_VIEW_INFO* pNVI, const TrackRun& run, S64 R) {
  S64 x0, x1, y0, y1;
  if (!s_bRunRelativeBox(pNVI, run, &x0, &x1, &y0, &y1)) return false;
  // ptRelative clamps each offset to 32 bits, which only brings it nearer the centre.
  return x0 > -R && x1 < R && y0 > -R && y1 < R;
}

// Records the points and lines of a flat track (see T_NAV_vRenderTrack); the kit's style is
// set by the caller.
// With the track's runs, runs with no point in the square are stepped over, and the points of
// a run wholly inside it are read first and converted to pixels together.
// Returns TRUE when the last point was recorded joined to the line (a current track's line to
// the boat may follow it), with its pixel in *pLast.
bool s_bRecordTrack(const TRACK* pTrack, const NAV_VIEW_INFO* pNVI, bool bCurrentTrack, bool bLines, KitRecorder& rec,
                    const std::vector<TrackRun>* pRuns = nullptr, POINT* pLast = nullptr) {
  const S64 R = s_nTrackRadius(pNVI);
  U16 it = 0, u16Depth = 0;
  POINT pt{0, 0};
  POINT last{-1000, -1000};
  bool bPrevDrawable = false;  // previous point visible and joined
  TRACKPOINT_TYPE eType;
  size_t nRun = 0;
  // A point within the square, as its pixel.
  auto record = [&](POINT p, TRACKPOINT_TYPE e) {
    if (bLines) {
      if (bPrevDrawable && e == TRACKPOINT_NORMAL) {
        rec.line(p.x, p.y);
      } else {
        rec.move(p.x, p.y);
      }
      bPrevDrawable = e == TRACKPOINT_NORMAL;
      last = p;
    } else {
      if (std::abs(p.x - last.x) <= 3 && std::abs(p.y - last.y) <= 3) return;
      rec.move(p.x - 1, p.y - 1);
      if (e == TRACKPOINT_NORMAL) rec.bitmap(bCurrentTrack ? NAV_KIT_BMP_TRACK_POINT : NAV_KIT_BMP_SAVED_TRACK_POINT);
      last = p;
    }
  };
  for (;;) {
    if (pRuns != nullptr && nRun < pRuns->size() && (*pRuns)[nRun].u16Start == it) {
      const TrackRun& run = (*pRuns)[nRun++];
      if (s_bRunOutsideRadius(pNVI, run, R)) {  // as its points one by one: none drawn
        it = run.u16End;
        pt = run.ptEnd;
        u16Depth = run.u16DepthEnd;
        bPrevDrawable = false;
        continue;
      }
      if (s_bRunInsideRadius(pNVI, run, R)) {
        // Its points read together; where its box keeps clear of the wrap each offset is the
        // point less the centre, moved by the run's wrap.
        POINT aPixel[kTrackRunPoints];
        TRACKPOINT_TYPE aType[kTrackRunPoints];
        const size_t n = U_NAV_u16ScanTrackPoints(pTrack, &it, &pt, &u16Depth, aPixel, aType, run.u16Points);
        S64 nWrap = 0;
        if (s_bRunWrap(pNVI, run, &nWrap)) {
          for (size_t k = 0; k < n; ++k) aPixel[k] = s_ptRunOffset(pNVI, aPixel[k], nWrap);
        } else {
          for (size_t k = 0; k < n; ++k) aPixel[k] = ptRelative(pNVI, aPixel[k]);
        }
        U_NAV_vConvertMMToPixels(aPixel, n, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM);
        for (size_t k = 0; k < n; ++k) record(aPixel[k], aType[k]);
        continue;
      }
    }
    if ((eType = U_NAV_eScanTrack(pTrack, &it, &pt, &u16Depth)) == TRACKPOINT_INVALID) break;
    const POINT rel = ptRelative(pNVI, pt);
    if (!s_bInRadius(rel, R)) {
      bPrevDrawable = false;
      continue;
    }
    record(ptPixel(pNVI, rel), eType);
  }
  if (pLast != nullptr) *pLast = last;
  return bLines && bPrevDrawable;
}

// The current track's line from its last point (pixel last) to the boat, when the boat lies
// within the track's square.
void s_vRecordRunToBoat(const NAV_VIEW_INFO* pNVI, KitRecorder& rec, POINT last) {
  const POINT boat = ptRelative(pNVI, pNVI->ptBoatMM);
  if (!s_bInRadius(boat, s_nTrackRadius(pNVI))) return;
  const POINT p = ptPixel(pNVI, boat);
  rec.line(p.x, p.y);
  s_bRunDrawn = true;
  s_ptRunStart = last;
}

// Sets the kit up for a track's style; TRUE for the line styles.
bool s_bTrackKit(NAV_VIEW_INFO* pNVI, U32 u32Style, U32 u32Color) {
  const U32 u32Col = s_u32TrackColor(u32Color);
  if (u32Style != 0) {
    s_vTrackStyle(pNVI, u32Style, u32Col);
    return true;
  }
  gr_SetColor(&pNVI->GrContext, static_cast<S32>(u32Col));
  return false;
}

// The recorded figure of each saved track, kept while the track's file, its style and the
// pane stay the same; used under RES_NAV_DATA, which the overlays hold.
struct SavedTrackFigure {
  bool bValid = false;
  bool bPoints = false;  // the track has points: its style is set even when none shows
  U32 u32Generation = 0;
  U32 u32Style = 0;
  PaneKey pane;
  KitOps ops;
  KeptLines lines;  // of the line styles
  // The track's runs, for the file generation they were read from.
  bool bRunsValid = false;
  U32 u32RunsGeneration = 0;
  std::vector<TrackRun> runs;
};
std::array<SavedTrackFigure, NAV_MAX_TRACKS> s_aSavedTrackFigures;

}  // namespace

void T_NAV_vRenderTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style, U32 u32Color) {
  if (bCurrentTrack) s_bRunDrawn = false;
  if (pTrack == nullptr || pNVI == nullptr || pNVI->nPixelsPerMMM <= 0 || s_bCurrentTrackHidden(bCurrentTrack)) return;
  thread_local KitOps s_ops;
  const bool bLines = s_bTrackKit(pNVI, u32Style, u32Color);
  KitRecorder rec(&s_ops, &pNVI->GrContext, u32Style != 1);
  POINT last{0, 0};
  if (s_bRecordTrack(pTrack, pNVI, bCurrentTrack != FALSE, bLines, rec, nullptr, &last) && bCurrentTrack) {
    s_vRecordRunToBoat(pNVI, rec, last);
  }
  s_vPlay(&pNVI->GrContext, s_ops);
  // The points style changes nothing more and restores nothing.
  if (bLines) s_vRestore(pNVI);
}

BOOLEAN T_NAV_bCurrentTrackRunStart(POINT* pStart) {
  if (!s_bRunDrawn) return FALSE;
  if (pStart != nullptr) *pStart = s_ptRunStart;
  return TRUE;
}

namespace {

// The current track's flat figure, kept with the track entries, pane and style it was
// recorded from (view task, under RES_NAV_DATA).
struct CurrentTrackFigure {
  bool bValid = false;
  std::vector<U8> entries;  // the header, then the used ring entries in scan order
  PaneKey pane;
  U32 u32Style = 0;
  bool bHidden = false;
  std::vector<S32> figure;
};
CurrentTrackFigure s_currentFigure;

// The parts of the track its scan reads: the header and the ring's used entries with the one
// after them (the scan looks for a gap marker pair there), from the first in ring order.
struct TrackEntries {
  const void* pParts[3];
  size_t aBytes[3];
  explicit TrackEntries(const TRACK& track) {
    const size_t nEntries = std::min<size_t>(track.sHeader.u16Count, TRACK_RING_SIZE);
    const size_t nFirst = track.sHeader.u16FirstDelta % TRACK_RING_SIZE;
    const size_t nHead = std::min(nEntries, TRACK_RING_SIZE - nFirst);
    pParts[0] = &track.sHeader;
    aBytes[0] = sizeof track.sHeader;
    pParts[1] = &track.aDelta[nFirst];
    aBytes[1] = nHead * sizeof(TRACK_DELTA_DEPTH_TRIPLE);
    pParts[2] = &track.aDelta[0];
    aBytes[2] = (nEntries - nHead) * sizeof(TRACK_DELTA_DEPTH_TRIPLE);
  }
  bool bEquals(const std::vector<U8>& v) const {
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      if (v.size() < at + aBytes[i] || (aBytes[i] != 0 && std::memcmp(v.data() + at, pParts[i], aBytes[i]) != 0)) {
        return false;
      }
      at += aBytes[i];
    }
    return at == v.size();
  }
  void vCopy(std::vector<U8>* pOut) const {
    pOut->clear();
    for (int i = 0; i < 3; ++i) {
      const U8* p = static_cast<const U8*>(pParts[i]);
      pOut->insert(pOut->end(), p, p + aBytes[i]);
    }
  }
};

}  // namespace

const std::vector<S32>& T_NAV_vecCurrentTrackFigure(const TRACK* pTrack, const NAV_VIEW_INFO* pNVI, U32 u32Style) {
  CurrentTrackFigure& f = s_currentFigure;
  const TrackEntries entries(*pTrack);
  const PaneKey pane = PaneKey::of(pNVI);
  const bool bHidden = s_bCurrentTrackHidden(TRUE);
  if (f.bValid && f.u32Style == u32Style && f.bHidden == bHidden && f.pane == pane && entries.bEquals(f.entries)) {
    return f.figure;
  }
  entries.vCopy(&f.entries);
  f.pane = pane;
  f.u32Style = u32Style;
  f.bHidden = bHidden;
  f.bValid = true;
  f.figure.clear();
  if (bHidden || pNVI->nPixelsPerMMM <= 0) return f.figure;
  thread_local KitOps s_ops;
  KitRecorder rec(&s_ops, &pNVI->GrContext, u32Style != 1);
  POINT last{0, 0};
  const bool bJoined = s_bRecordTrack(pTrack, pNVI, true, u32Style != 0, rec, nullptr, &last);
  f.figure.reserve(3 * s_ops.size() + 3);
  for (const KitOp& op : s_ops) f.figure.insert(f.figure.end(), {op.x, op.y, op.u8Op});
  f.figure.insert(f.figure.end(), {bJoined ? 1 : 0, last.x, last.y});
  return f.figure;
}

void T_NAV_vRenderSavedTrack(U16 u16Index, NAV_VIEW_INFO* pNVI, U32 u32Style, U32 u32Color) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nPixelsPerMMM <= 0 || u16Index >= NAV_MAX_TRACKS) return;
  SavedTrackFigure& fig = s_aSavedTrackFigures[u16Index];
  const U32 u32Generation = T_NAV_NVRAM_u32TrackGeneration(u16Index);
  const PaneKey pane = PaneKey::of(pNVI);
  if (!fig.bValid || fig.u32Generation != u32Generation || fig.u32Style != u32Style || !(fig.pane == pane)) {
    fig.bValid = false;
    const S64 R = s_nTrackRadius(pNVI);
    if (fig.bRunsValid && fig.u32RunsGeneration == u32Generation && fig.bPoints &&
        std::all_of(fig.runs.begin(), fig.runs.end(),
                    [pNVI, R](const TrackRun& run) { return s_bRunOutsideRadius(pNVI, run, R); })) {
      // No point within the square (the boat away from the track): nothing recorded, and the
      // track is not read.
      fig.ops.clear();
    } else {
      const TRACK* pTrack = T_NAV_NVRAM_pReadTrack(u16Index);
      if (!fig.bRunsValid || fig.u32RunsGeneration != u32Generation) {
        fig.runs = pTrack != nullptr ? s_vecTrackRuns(pTrack) : std::vector<TrackRun>{};
        fig.u32RunsGeneration = u32Generation;
        fig.bRunsValid = true;
      }
      fig.bPoints = pTrack != nullptr && pTrack->sHeader.u16Count > 0;
      if (fig.bPoints) {
        KitRecorder rec(&fig.ops, &pNVI->GrContext, u32Style != 1);
        s_bRecordTrack(pTrack, pNVI, false, u32Style != 0, rec, &fig.runs);
      } else {
        fig.ops.clear();
      }
      T_NAV_NVRAM_vReleaseTrack();
    }
    fig.bValid = true;
    fig.u32Generation = u32Generation;
    fig.u32Style = u32Style;
    fig.pane = pane;
    fig.lines = KeptLines{};
  }
  if (!fig.bPoints) return;
  GR_CONTEXT* gc = &pNVI->GrContext;
  const bool bLines = s_bTrackKit(pNVI, u32Style, u32Color);
  if (bLines) {
    s_vDrawKeptLines(gc, fig.ops, fig.lines, s_colKitDraws(gc));
    s_vRestore(pNVI);
  } else {
    s_vPlay(gc, fig.ops);
  }
}

namespace {

// A track point icon of the highway view: its corner and its row (0..10, nearer is larger).
struct IconOp {
  POINT corner;
  S32 nIcon;
};

// Whether the run draws nothing in the highway view: its box (which holds the point before it)
// lies more than 4.5E from the pane's centre on one axis, or wholly on the outer side of one of
// the wedge's three lines. Points beyond 4.5E are outside the disc of radius 4E, and lines
// between them miss the visible pentagon (which lies within that disc) by E/2, far more than
// its clipping rounds. Points on the outer side of one line all carry that line's outside bit,
// so none shows and no line between them is clipped. The corners are tested on the turn
// before its rounding, with a margin of 4 mm for what the rounding moves a point.
bool s_bRunOut(const NAV_VIEW_INFO* pNVI, const TrackRun& run) {
  const S64 E = s_nEye(pNVI), R = 9 * E / 2;
  if (R <= 0 || R >= (S64{1} << 30)) return false;
  S64 x0, x1, y0, y1;
  if (!s_bRunRelativeBox(pNVI, run, &x0, &x1, &y0, &y1)) return false;
  if (x1 < -R || x0 > R || y1 < -R || y0 > R) return true;
  // Within 2^29 mm the turned corners keep clear of the 32-bit saturation.
  constexpr S64 kNear = S64{1} << 29;
  if (x0 <= -kNear || x1 >= kNear || y0 <= -kNear || y1 >= kNear) return false;
  // The three lines as linear forms of the turn before its rounding (1024 to the mm).
  const S64 c = pNVI->RotContext.IntCosAngle, s = pNVI->RotContext.IntSinAngle, m = (E + 4) * 1024;
  bool bRight = true, bLeft = true, bBehind = true;
  for (const S64 x : {x0, x1}) {
    for (const S64 y : {y0, y1}) {
      const S64 X = x * c - y * s, Y = y * c + x * s;
      bRight = bRight && 2 * X - Y > m;
      bLeft = bLeft && Y + 2 * X < -m;
      bBehind = bBehind && 2 * Y < -m;
    }
  }
  return bRight || bLeft || bBehind;
}

// How near the last point drawn a highway track's point is skipped, in pixels.
constexpr S32 kHighwayReach = 3;

// The rows of the windows of kHighwayReach for the pane's pixel rows, kept while the pane's
// centre, scale and eye stay: the highway view makes a window for each point it draws, a few
// tens of thousands a frame on a few hundred rows. One set per drawing thread.
struct HighwayRows {
  POINT centre{0, 0};
  S32 nPixelsPerMMM = 0, nEye = 0;
  struct Kept {
    bool bMade = false;
    U_NAV_HIGHWAY_ROW row{};
  };
  std::vector<Kept> rows;  // by pixel row from 0
};
thread_local HighwayRows t_highwayRows;

// The window row of pixel row y for the pane: kept, or made into *pRow.
const U_NAV_HIGHWAY_ROW* s_pHighwayRow(const NAV_VIEW_INFO* pNVI, S32 y, U_NAV_HIGHWAY_ROW* pRow) {
  constexpr S32 kRows = 1024;
  HighwayRows& k = t_highwayRows;
  if (k.rows.empty() || k.centre.x != pNVI->CenterOffset.x || k.centre.y != pNVI->CenterOffset.y ||
      k.nPixelsPerMMM != pNVI->nPixelsPerMMM || k.nEye != pNVI->nEyeOffsetMM) {
    k.centre = pNVI->CenterOffset;
    k.nPixelsPerMMM = pNVI->nPixelsPerMMM;
    k.nEye = pNVI->nEyeOffsetMM;
    k.rows.assign(kRows, HighwayRows::Kept{});
  }
  if (y < 0 || y >= kRows) {
    U_NAV_vHighwayRow(pRow, y, kHighwayReach, &pNVI->CenterOffset, pNVI->nPixelsPerMMM, pNVI->nEyeOffsetMM);
    return pRow;
  }
  HighwayRows::Kept& kept = k.rows[static_cast<size_t>(y)];
  if (!kept.bMade) {
    U_NAV_vHighwayRow(&kept.row, y, kHighwayReach, &pNVI->CenterOffset, pNVI->nPixelsPerMMM, pNVI->nEyeOffsetMM);
    kept.bMade = true;
  }
  return &kept.row;
}

// The highway view's track through the sink: lines (a style other than 0) as pen moves and
// lines, points as icons. Returns whether the lines style is to be set (the track has
// enough points for a line). With the track's runs, runs that draw nothing are stepped over.
template <typename Sink, typename Icons>
bool s_bPerspectiveTrack(const TRACK* pTrack, const NAV_VIEW_INFO* pNVI, bool bCurrentTrack, bool bLines, Sink& sink,
                         Icons icon, const std::vector<TrackRun>* pRuns = nullptr) {
  U16 it = 0, u16Depth = 0;
  POINT pt{0, 0};
  TRACKPOINT_TYPE eType;
  size_t nRun = 0;
  // Steps over the run starting at the scan's position when it draws nothing; TRUE when it did.
  auto skipOutRun = [&] {
    if (pRuns == nullptr || nRun >= pRuns->size() || (*pRuns)[nRun].u16Start != it) return false;
    const TrackRun& run = (*pRuns)[nRun++];
    if (!s_bRunOut(pNVI, run)) return false;
    it = run.u16End;
    pt = run.ptEnd;
    u16Depth = run.u16DepthEnd;
    return true;
  };
  if (bLines) {
    if (pTrack->sHeader.u16Count < (bCurrentTrack ? 1 : 2)) return false;
    bool bPen = false, bFirst = true;
    POINT prev{0, 0};
    U32 cPrev = 0;  // the code of prev
    TRACKPOINT_TYPE ePrev = TRACKPOINT_INVALID;
    for (;;) {
      if (skipOutRun()) {
        // Its points were all outside and its lines all missed the view: the pen is up, at
        // its last point.
        bFirst = false;
        bPen = false;
        prev = ptRelative(pNVI, pt);
        cPrev = s_u32HighwayCode(pNVI, prev);
        ePrev = (*pRuns)[nRun - 1].eEnd;
        continue;
      }
      if ((eType = U_NAV_eScanTrack(pTrack, &it, &pt, &u16Depth)) == TRACKPOINT_INVALID) break;
      const POINT rel = ptRelative(pNVI, pt);
      const U32 cRel = s_u32HighwayCode(pNVI, rel);
      if (bFirst) {
        bFirst = false;
        bPen = cRel == 0;
        if (bPen) {
          const POINT p = s_ptProject(pNVI, rel);
          sink.move(p.x, p.y);
        }
      } else {
        const bool bJoin = eType == TRACKPOINT_NORMAL && ePrev == TRACKPOINT_NORMAL;
        bPen = s_bHighwayStep(pNVI, prev, cPrev, rel, cRel, bPen, bJoin, sink);
      }
      prev = rel;
      cPrev = cRel;
      ePrev = eType;
    }
    if (bCurrentTrack && !bFirst) {
      s_bHighwayStep(pNVI, prev, ptRelative(pNVI, pNVI->ptBoatMM), bPen, ePrev == TRACKPOINT_NORMAL, sink);
    }
    return true;
  }
  POINT last{-1000, -1000};
  // The window of the pixels within 3 of the last point drawn: a point that projects into it
  // is skipped with its turn and a few multiplications, without the projection's two
  // divisions, as it would be whether inside the view or not (most points of a dense track
  // are).
  U_NAV_HIGHWAY_WINDOW window{};
  auto setLast = [&](POINT p) {
    last = p;
    U_NAV_HIGHWAY_ROW row;
    U_NAV_vHighwayWindowInRow(&window, s_pHighwayRow(pNVI, p.y, &row), p.x, kHighwayReach, &pNVI->CenterOffset,
                              pNVI->nPixelsPerMMM, pNVI->nEyeOffsetMM);
  };
  // The points are read a run at a time (the run's length, with or without runs); in a run
  // whose box keeps clear of the wrap each offset is the point less the centre, moved by the
  // run's wrap.
  POINT aPoints[kTrackRunPoints];
  TRACKPOINT_TYPE aTypes[kTrackRunPoints];
  for (;;) {
    const size_t nRunBefore = nRun;
    if (skipOutRun()) continue;  // its points are all outside
    S64 nWrap = 0;
    const bool bPlain = nRun != nRunBefore && s_bRunWrap(pNVI, (*pRuns)[nRun - 1], &nWrap);
    const U16 n = U_NAV_u16ScanTrackPoints(pTrack, &it, &pt, &u16Depth, aPoints, aTypes, kTrackRunPoints);
    if (n == 0) break;
    for (U16 k = 0; k < n; ++k) {
      eType = aTypes[k];
      const POINT rel = bPlain ? s_ptRunOffset(pNVI, aPoints[k], nWrap) : ptRelative(pNVI, aPoints[k]);
      if (eType == TRACKPOINT_NORMAL && U_NAV_bInHighwayWindow(&window, &rel, &pNVI->RotContext)) continue;
      POINT p;
      if (!s_bHighwayInsideProject(pNVI, rel, &p)) continue;
      if (eType != TRACKPOINT_NORMAL) {
        setLast(p);
        continue;
      }
      if (std::abs(p.x - last.x) <= kHighwayReach && p.y - last.y >= -kHighwayReach && p.y - last.y <= kHighwayReach) {
        continue;
      }
      const S32 cy = pNVI->CenterOffset.y;
      const S32 i = cy > 0 ? std::clamp(static_cast<S32>(static_cast<S64>(p.y) * 11 / cy), 0, 10) : 0;
      icon(IconOp{POINT{p.x - 1, p.y - 1}, i});
      setLast(p);
    }
    if (n < kTrackRunPoints) break;
  }
  return false;
}

// The recorded highway figure of each saved track, by slot; used under RES_NAV_DATA.
struct SavedPerspectiveFigure {
  bool bValid = false;
  bool bLineStyle = false;  // the lines style is set when played
  U32 u32Generation = 0;
  U32 u32Style = 0;
  PaneKey pane;
  S32 nEye = 0;
  KitOps ops;
  KeptLines lines;
  // The point icons' corners in drawing order, in runs of one row's icon.
  std::vector<POINT> iconCorners;
  struct IconRun {
    S32 nIcon;
    size_t nEnd;  // one past the run's last corner
  };
  std::vector<IconRun> iconRuns;
  // The track's runs and point count, for the file generation they were read from.
  bool bRunsValid = false;
  U32 u32RunsGeneration = 0;
  U16 u16Count = 0;
  std::vector<TrackRun> runs;
};
std::array<SavedPerspectiveFigure, NAV_MAX_TRACKS> s_aSavedPerspectiveFigures;

}  // namespace

void T_NAV_vRenderPerspectiveTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style,
                                   U32 u32Color) {
  if (pTrack == nullptr || pNVI == nullptr || pNVI->nEyeOffsetMM <= 0 || s_bCurrentTrackHidden(bCurrentTrack)) return;
  const U32 u32Col = s_u32TrackColor(u32Color);
  const bool bLines = u32Style != 0;
  if (bLines && pTrack->sHeader.u16Count < (bCurrentTrack ? 1 : 2)) return;
  if (bLines) s_vTrackStyle(pNVI, u32Style, u32Col);
  KitDirect direct{&pNVI->GrContext};
  const ICON* const* apIcons = bCurrentTrack ? s_pCurrentTrackpointIcons : s_pSavedTrackpointIcons;
  s_bPerspectiveTrack(pTrack, pNVI, bCurrentTrack != FALSE, bLines, direct,
                      [&](const IconOp& op) { G_ICON_vPut(pNVI->pBitmap, apIcons[op.nIcon], &op.corner); });
  if (bLines) s_vRestore(pNVI);
}

void T_NAV_vRenderSavedPerspectiveTrack(U16 u16Index, NAV_VIEW_INFO* pNVI, U32 u32Style, U32 u32Color) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nEyeOffsetMM <= 0 || u16Index >= NAV_MAX_TRACKS) return;
  SavedPerspectiveFigure& fig = s_aSavedPerspectiveFigures[u16Index];
  const U32 u32Generation = T_NAV_NVRAM_u32TrackGeneration(u16Index);
  const PaneKey pane = PaneKey::of(pNVI);
  if (!fig.bValid || fig.u32Generation != u32Generation || fig.u32Style != u32Style || !(fig.pane == pane) ||
      fig.nEye != pNVI->nEyeOffsetMM) {
    fig.bValid = false;
    fig.ops.clear();
    fig.iconCorners.clear();
    fig.iconRuns.clear();
    fig.bLineStyle = false;
    const bool bLines = u32Style != 0;
    // With every run drawing nothing (the boat away from the track, or the track behind it)
    // the figure is known without reading the track: nothing drawn, the lines style set when
    // it has a line.
    const bool bAllOut = fig.bRunsValid && fig.u32RunsGeneration == u32Generation &&
                         std::all_of(fig.runs.begin(), fig.runs.end(),
                                     [pNVI](const TrackRun& run) { return s_bRunOut(pNVI, run); });
    if (bAllOut) {
      fig.bLineStyle = bLines && fig.u16Count >= 2;
    } else {
      const TRACK* pTrack = T_NAV_NVRAM_pReadTrack(u16Index);
      if (!fig.bRunsValid || fig.u32RunsGeneration != u32Generation) {
        fig.runs = pTrack != nullptr ? s_vecTrackRuns(pTrack) : std::vector<TrackRun>{};
        fig.u16Count = pTrack != nullptr ? pTrack->sHeader.u16Count : 0;
        fig.u32RunsGeneration = u32Generation;
        fig.bRunsValid = true;
      }
      if (pTrack != nullptr && pTrack->sHeader.u16Count > 0) {
        KitRecorder rec(&fig.ops, &pNVI->GrContext, false);
        fig.bLineStyle = s_bPerspectiveTrack(
            pTrack, pNVI, false, bLines, rec,
            [&](const IconOp& op) {
              fig.iconCorners.push_back(op.corner);
              if (fig.iconRuns.empty() || fig.iconRuns.back().nIcon != op.nIcon) {
                fig.iconRuns.push_back(SavedPerspectiveFigure::IconRun{op.nIcon, 0});
              }
              fig.iconRuns.back().nEnd = fig.iconCorners.size();
            },
            &fig.runs);
      }
      T_NAV_NVRAM_vReleaseTrack();
    }
    fig.bValid = true;
    fig.u32Generation = u32Generation;
    fig.u32Style = u32Style;
    fig.pane = pane;
    fig.nEye = pNVI->nEyeOffsetMM;
    fig.lines = KeptLines{};
  }
  if (fig.bLineStyle) {
    s_vTrackStyle(pNVI, u32Style, s_u32TrackColor(u32Color));
    s_vDrawKeptLines(&pNVI->GrContext, fig.ops, fig.lines, s_colKitDraws(&pNVI->GrContext));
    s_vRestore(pNVI);
  }
  size_t nStart = 0;
  for (const SavedPerspectiveFigure::IconRun& run : fig.iconRuns) {
    G_ICON_vPutAt(pNVI->pBitmap, s_pSavedTrackpointIcons[run.nIcon], &fig.iconCorners[nStart], run.nEnd - nStart);
    nStart = run.nEnd;
  }
}

void T_NAV_vRenderRoute(NAV_VIEW_INFO* pNVI) {
  using namespace tnav;
  if (pNVI == nullptr || pNVI->nPixelsPerMMM <= 0 || sRoute().route.nCount == 0) return;
  const S32 L = nClipLimit(pNVI);
  GR_CONTEXT* gc = &pNVI->GrContext;
  const U32 nActive = std::min<U32>(sRoute().route.nCount, NAV_MAX_ROUTE_POINTS);
  POINT dest{0, 0};
  const bool bDest = s_bWaypointOffset(pNVI, sRoute().route.anWaypoint[nActive - 1], &dest);
  S32 nLegColor = nKitDirect(colTable(s_u32Palette() == 1 ? kLegColorPalette1 : kLegColor));

  if (sTask().u16MOBWaypoint == NAV_ID_NONE && H_DATABASE_bFetchBooleanOr(FCID_CCNC, FALSE)) {
    if (bDest) {
      POINT a = ptRelative(pNVI, pNVI->ptBoatMM), b = dest;
      if (bClipToSquare(&a, &b, L)) {
        s_vBrush(pNVI, kKitDirectLineColor, 1);
        const POINT pa = ptPixel(pNVI, a), pb = ptPixel(pNVI, b);
        gr_SetAbsPenPos(gc, pa.x, pa.y);
        gr_DrawAbsLine(gc, pb.x, pb.y);
      }
    }
    nLegColor = nKitDirect(0);
  } else {
    if (sRoute().pCurrentRoute != nullptr) {
      s_vBrush(pNVI, kKitPassedLegColor, 2);
      s_vSkippedLegs(pNVI, sRoute().pCurrentRoute, [pNVI](POINT a, POINT b) {
        POINT seg[2] = {a, b};
        T_NAV_vRenderPolyLineMM(seg, 2, pNVI);
      });
    }
    const S32 nUsed = std::clamp(sRoute().nRoutePointUsed, 0, static_cast<S32>(NAV_MAX_ROUTE_POINTS_DRAWN));
    const S32 nTarget = std::clamp(sRoute().nRoutePointTarget, 0, std::max(nUsed - 1, 0));
    POINT aRel[NAV_MAX_ROUTE_POINTS_DRAWN];
    for (S32 i = 0; i < nUsed; ++i) aRel[i] = ptRelative(pNVI, sRoute().aptRoutePoint[i]);
    if (nUsed > 0) {
      s_vBrush(pNVI, kKitPassedLegColor, 2);
      if (nTarget >= 1) T_NAV_vRenderPolyLineMM(&aRel[1], nTarget, pNVI);
      gr_SetColor(gc, nLegColor);
      const U32 u32Inip = H_DATABASE_u32FetchOr(FCID_INIP, 0);
      if (sRouteFlags().bStartedRouteInMiddle) {
        if (u32Inip < static_cast<U32>(nUsed)) {
          POINT seg[2] = {aRel[0], aRel[u32Inip]};
          T_NAV_vRenderPolyLineMM(seg, 2, pNVI);
        }
      } else if (nTarget >= 1) {
        T_NAV_vRenderPolyLineMM(&aRel[nTarget - 1], 2, pNVI);
      }
      gr_SetColor(gc, nKitDirect(colTable(kAheadColor)));
      T_NAV_vRenderPolyLineMM(&aRel[nTarget], nUsed - nTarget, pNVI);
    }
  }
  s_vPen(pNVI);
  if (pNVI->bCursorActive && bDest) {
    POINT a{0, 0}, b = dest;
    if (bClipToSquare(&a, &b, L)) {
      const POINT pb = ptPixel(pNVI, b);
      gr_SetColor(gc, nLegColor);
      s_vPatternOn(pNVI);
      gr_SetPixelSize(gc, 3);
      gr_SetAbsPenPos(gc, pb.x, pb.y);
      gr_DrawAbsLine(gc, pNVI->CenterOffset.x, pNVI->CenterOffset.y);
      gr_SetPatternStatus(gc, 0);
      gr_SetPixelSize(gc, 1);
    }
  }
}

void T_NAV_vRenderPerspectiveSkipedLeg(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI) {
  if (pRoute == nullptr || pNVI == nullptr) return;
  gr_SetColor(&pNVI->GrContext, kKitPassedLegColor);
  s_vSkippedLegs(pNVI, pRoute, [pNVI](POINT a, POINT b) {
    POINT seg[2] = {a, b};
    T_NAV_vRenderPerspectivePolyLineMM(seg, 2, pNVI);
  });
  s_vPen(pNVI);
}

namespace {

// The recorded line of each saved route, by its record; used under RES_NAV_DATA.
struct SavedRouteFigure {
  bool bValid = false;
  S32 nPoints = 0;
  POINT aPoints[NAV_MAX_ROUTE_POINTS];  // offsets from the pane centre
  PaneKey pane;
  KitOps ops;
  KeptLines lines;
};
std::unordered_map<const ROUTE*, SavedRouteFigure> s_mapSavedRouteFigures;

}  // namespace

void T_NAV_vRenderSavedRoute(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI, BOOLEAN bHighlightedRoute) {
  static POINT s_aPoints[NAV_MAX_ROUTE_POINTS];  // view task only
  if (pRoute == nullptr || pNVI == nullptr || pNVI->nPixelsPerMMM <= 0 || pRoute->nCount == 0) return;
  const S32 n = s_nRouteOffsets(pNVI, pRoute, s_aPoints);
  if (n == 0) return;
  const S64 R = s_nTrackRadius(pNVI);
  S32 minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  for (S32 i = 0; i < n; ++i) {
    minX = std::min(minX, s_aPoints[i].x);
    maxX = std::max(maxX, s_aPoints[i].x);
    minY = std::min(minY, s_aPoints[i].y);
    maxY = std::max(maxY, s_aPoints[i].y);
  }
  if (minX > R || minY > R || maxX < -R || maxY < -R) return;

  GR_CONTEXT* gc = &pNVI->GrContext;
  gr_SetPatternStatus(gc, 0);
  const COLOR col = bHighlightedRoute ? colTable(kHighlightedRouteColor)
                                      : (s_u32Palette() == 1 ? colTable(kLegColorPalette1) : kSavedRouteColor);
  s_vBrush(pNVI, nKitDirect(col), 2);
  // The route's line is projected again only when its points or the pane changed.
  // Routes live in fixed tables; records met elsewhere (copies) only pass through.
  if (s_mapSavedRouteFigures.size() > 4 * NAV_MAX_ROUTES && s_mapSavedRouteFigures.count(pRoute) == 0) {
    s_mapSavedRouteFigures.clear();
  }
  SavedRouteFigure& fig = s_mapSavedRouteFigures[pRoute];
  const PaneKey pane = PaneKey::of(pNVI);
  if (!fig.bValid || fig.nPoints != n || !(fig.pane == pane) ||
      std::memcmp(fig.aPoints, s_aPoints, sizeof(POINT) * static_cast<size_t>(n)) != 0) {
    KitRecorder rec(&fig.ops, gc, true);
    s_vRecordPolyLine(s_aPoints, n, pNVI, rec);
    std::memcpy(fig.aPoints, s_aPoints, sizeof(POINT) * static_cast<size_t>(n));
    fig.nPoints = n;
    fig.pane = pane;
    fig.bValid = true;
    fig.lines = KeptLines{};
  }
  s_vDrawKeptLines(gc, fig.ops, fig.lines, col);
  s_vPen(pNVI);

  // Label at the first waypoint, when a named route starts there.
  const U16 u16First = pRoute->anWaypoint[0];
  POINT first;
  if (!s_bWaypointOffset(pNVI, u16First, &first) || !bInside(first, nClipLimit(pNVI))) return;
  char acName[sizeof(ROUTE::sName) + 2] = {};
  if (!T_NAV_TWR_bGetNameOfLastRouteStartingAt(u16First, acName)) return;
  const POINT A = ptPixel(pNVI, first);
  POINT anchor{A.x + 16, A.y - 39};
  const FONT_DEF* pFont = pFont14();
  COLOR text = bHighlightedRoute ? colTable(kLegColor) : colTable(kPlainLabelTextColor);
  U32 u32Cursor = NAV_ID_NONE;
  if (H_DATABASE_bFetchU32(FCID_ICWP, &u32Cursor, nullptr, nullptr) && u32Cursor == u16First) {
    pFont = pFont17();
    const S32 w = static_cast<S32>(T_NAV_EDIT_u32GetWidthWaypointName(pFont, acName));
    if (bHighlightedRoute) {
      const POINT box{anchor.x - 4, anchor.y - 1};
      G_BOX_vDrawFilled(pNVI->pBitmap, colTable(kLabelBoxColor), &box, static_cast<U32>(w + 9), 23);
    } else {
      G_BOX_vDrawFilled(pNVI->pBitmap, colTable(kPlainLabelBoxColor), &anchor, static_cast<U32>(w + 1), 25);
      text = colTable(kPlainLabelTextColor);
    }
  }
  const COLOR outline = text == colTable(kLegColor) ? colTable(kLegColorPalette1) : colTable(kLegColor);
  static constexpr POINT kOffsets[4] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
  for (const POINT& o : kOffsets) {
    POINT at{anchor.x + o.x, anchor.y + o.y};
    T_NAV_EDIT_vRenderWyptRteTrkName(pNVI->pBitmap, outline, &at, pFont, acName);
  }
  POINT at = anchor;
  T_NAV_EDIT_vRenderWyptRteTrkName(pNVI->pBitmap, text, &at, pFont, acName);
}

void T_NAV_vRenderRouteForPopupWindow(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI) {
  if (pRoute == nullptr || pNVI == nullptr) return;
  POINT aPoints[NAV_MAX_ROUTE_POINTS];
  const S32 n = s_nRouteOffsets(pNVI, pRoute, aPoints);
  s_vBrush(pNVI, nKitDirect(colTable(s_u32Palette() == 1 ? kLegColorPalette1 : kPopupRouteColor)), 2);
  T_NAV_vRenderPolyLineMM(aPoints, n, pNVI);
  s_vPen(pNVI);
}
