// Track point encoding for the current track and the saved tracks: appending with the
// 16-bit step split, the gap markers and the ring that drops its oldest steps, walking
// from the oldest point, and cutting a track back. Called by the navigation task, the
// item store and the chart drawing, each holding RES_NAV_DATA for a shared track.
#include "nav/u_nav_track.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr S64 kMaxX = 20038300;
constexpr S64 kCircumference = 40076600;
constexpr S64 kMaxY = 15433198;
constexpr S64 kMaxStep = 32767;
constexpr S16 kGapFirst = 0x7FFF;
constexpr S16 kGapSecond = -0x8000;
// While appending a gap the ring must keep room for both markers and the step.
constexpr U16 kMaxCountBeforeGap = TRACK_MAX_COUNT - 3;

S32 s_nWrapX(S64 x) {
  while (x > kMaxX) x -= kCircumference;
  while (x < -kMaxX) x += kCircumference;
  return static_cast<S32>(x);
}

S32 s_nClampY(S64 y) { return static_cast<S32>(y > kMaxY ? kMaxY : y < -kMaxY ? -kMaxY : y); }

POINT s_Normalise(S64 x, S64 y) { return POINT{s_nWrapX(x), s_nClampY(y)}; }

U32 s_nRing(U32 nIndex) { return nIndex % TRACK_RING_SIZE; }

bool s_bSame(const POINT &a, const POINT &b) { return a.x == b.x && a.y == b.y; }

// The x difference a - b taken the short way across the +-180 meridian.
S64 s_nShortDx(S64 a, S64 b) {
  S64 d = a - b;
  if (d > kMaxX) d -= kCircumference;
  if (d < -kMaxX) d += kCircumference;
  return d;
}

// A gap marker pair starts at ring index nIndex.
bool s_bGapPairAt(const TRACK &t, U32 nIndex) {
  const TRACK_DELTA_DEPTH_TRIPLE &a = t.aDelta[s_nRing(nIndex)];
  const TRACK_DELTA_DEPTH_TRIPLE &b = t.aDelta[s_nRing(nIndex + 1)];
  return a.x == kGapFirst && a.y == kGapFirst && b.x == kGapSecond && b.y == kGapSecond;
}

// Adds a step to a point, keeping the result within the projection's range.
void s_vApplyStep(POINT *pPoint, const TRACK_DELTA_DEPTH_TRIPLE &step) {
  *pPoint = s_Normalise(S64{pPoint->x} + step.x, S64{pPoint->y} + step.y);
}

void s_vWriteEntry(TRACK *pTrack, S16 x, S16 y, U16 u16Depth) {
  TRACK_HEADER &h = pTrack->sHeader;
  pTrack->aDelta[s_nRing(U32{h.u16FirstDelta} + h.u16Count - 1)] = TRACK_DELTA_DEPTH_TRIPLE{x, y, u16Depth};
  ++h.u16Count;
}

void s_vWiden(TRACK_HEADER *pHeader, const POINT &pt) {
  if (pt.x < pHeader->ptLowerLeft.x) pHeader->ptLowerLeft.x = pt.x;
  if (pt.y < pHeader->ptLowerLeft.y) pHeader->ptLowerLeft.y = pt.y;
  if (pt.x > pHeader->ptUpperRight.x) pHeader->ptUpperRight.x = pt.x;
  if (pt.y > pHeader->ptUpperRight.y) pHeader->ptUpperRight.y = pt.y;
}

// Drops the oldest point: its step moves ptFirst on. A gap pair at the front goes with
// the step after it, so the new oldest point is the one after the gap.
void s_vDropOldest(TRACK *pTrack) {
  TRACK_HEADER &h = pTrack->sHeader;
  U32 nFirst = h.u16FirstDelta;
  U16 nEntries = (h.u16Count >= 4 && s_bGapPairAt(*pTrack, nFirst)) ? 3 : 1;
  s_vApplyStep(&h.ptFirst, pTrack->aDelta[s_nRing(nFirst + nEntries - 1)]);
  h.u16FirstDelta = static_cast<U16>(s_nRing(nFirst + nEntries));
  h.u16Count = static_cast<U16>(h.u16Count - nEntries);
}

void s_vRecomputeBox(TRACK *pTrack) {
  TRACK_HEADER &h = pTrack->sHeader;
  h.ptLowerLeft = h.ptFirst;
  h.ptUpperRight = h.ptFirst;
  U16 nIterator = 0, u16Depth = 0;
  POINT pt = h.ptFirst;
  while (U_NAV_eScanTrack(pTrack, &nIterator, &pt, &u16Depth) != TRACKPOINT_INVALID) {
    s_vWiden(&h, pt);
  }
}

// One axis of the cut test: the target lies at the step's end, or between its start
// and its end (offsets as 16-bit values).
bool s_bBetween(S64 nOffsetFromEnd, S16 nStep) {
  S16 nFromEnd = static_cast<S16>(nOffsetFromEnd);
  S16 nFromStart = static_cast<S16>(nFromEnd + nStep);
  return nFromEnd == 0 || (nFromEnd < 0 && nFromStart > 0) || (nFromEnd > 0 && nFromStart < 0);
}

}  // namespace

void U_NAV_vClearTrack(TRACK_HEADER *pHeader) {
  pHeader->u16Count = 0;
  pHeader->u16FirstDelta = 0;
}

void U_NAV_vAddTrackPoint(TRACK *pTrack, POINT ptNew, U16 u16Depth, BOOLEAN bGapPoint) {
  TRACK_HEADER &h = pTrack->sHeader;
  // A point outside the projection could never be reached by halving steps.
  ptNew = s_Normalise(ptNew.x, ptNew.y);
  if (h.u16Count == 0) {
    h.ptFirst = h.ptLast = h.ptLowerLeft = h.ptUpperRight = ptNew;
    h.u16Count = 1;
    return;
  }

  S64 dx = 0, dy = 0;
  for (;;) {
    S64 x = ptNew.x;
    if (std::llabs(x - h.ptLast.x) > kMaxX) x += ptNew.x > 0 ? -kCircumference : kCircumference;
    dx = x - h.ptLast.x;
    dy = S64{ptNew.y} - h.ptLast.y;
    if (std::llabs(dx) <= kMaxStep && std::llabs(dy) <= kMaxStep) break;
    // Too long for 16 bits: put the midpoint in first (it may split again).
    POINT ptMid = s_Normalise((x + h.ptLast.x) / 2, (S64{ptNew.y} + h.ptLast.y) / 2);
    U_NAV_vAddTrackPoint(pTrack, ptMid, u16Depth, bGapPoint);
  }

  if (bGapPoint) {
    while (h.u16Count > kMaxCountBeforeGap) s_vDropOldest(pTrack);
    s_vWriteEntry(pTrack, kGapFirst, kGapFirst, 0);
    s_vWriteEntry(pTrack, kGapSecond, kGapSecond, 0);
  } else {
    while (h.u16Count >= TRACK_MAX_COUNT) s_vDropOldest(pTrack);
  }
  s_vWriteEntry(pTrack, static_cast<S16>(dx), static_cast<S16>(dy), u16Depth);
  h.ptLast = ptNew;
  s_vWiden(&h, ptNew);
}

BOOLEAN U_NAV_bTrackDeltaIsGapPoint(const TRACK *pTrack, U16 nDeltaIndex) {
  if (nDeltaIndex >= TRACK_RING_SIZE || pTrack->sHeader.u16Count < 2) return FALSE;
  return s_bGapPairAt(*pTrack, nDeltaIndex) ? TRUE : FALSE;
}

namespace {

// One step of the walk from the oldest point (U_NAV_eScanTrack).
inline TRACKPOINT_TYPE s_eScan(const TRACK *pTrack, U16 *pu16Iterator, POINT *ppt, U16 *pu16Depth) {
  const TRACK_HEADER &h = pTrack->sHeader;
  U16 i = *pu16Iterator;
  if (i >= h.u16Count) {
    *pu16Iterator = static_cast<U16>(i + 1);
    return TRACKPOINT_INVALID;
  }
  if (i == 0) {
    *ppt = h.ptFirst;
    *pu16Depth = 0;
    *pu16Iterator = 1;
    return TRACKPOINT_NORMAL;
  }
  U32 nIndex = U32{h.u16FirstDelta} + i - 1;
  TRACKPOINT_TYPE eType = TRACKPOINT_NORMAL;
  if (s_bGapPairAt(*pTrack, nIndex)) {
    if (i + 2 >= h.u16Count) {  // markers without a point after them: nothing follows
      *pu16Iterator = static_cast<U16>(i + 3);
      return TRACKPOINT_INVALID;
    }
    nIndex += 2;
    i = static_cast<U16>(i + 2);
    eType = TRACKPOINT_GAP;
  }
  const TRACK_DELTA_DEPTH_TRIPLE &step = pTrack->aDelta[s_nRing(nIndex)];
  s_vApplyStep(ppt, step);
  *pu16Depth = step.u16Depth;
  *pu16Iterator = static_cast<U16>(i + 1);
  return eType;
}

}  // namespace

TRACKPOINT_TYPE U_NAV_eScanTrack(const TRACK *pTrack, U16 *pu16Iterator, POINT *ppt, U16 *pu16Depth) {
  return s_eScan(pTrack, pu16Iterator, ppt, pu16Depth);
}

U16 U_NAV_u16ScanTrackPoints(const TRACK *pTrack, U16 *pu16Iterator, POINT *ppt, U16 *pu16Depth, POINT *aPoints,
                             TRACKPOINT_TYPE *aTypes, U16 nMax) {
  const TRACK_HEADER &h = pTrack->sHeader;
  U16 it = *pu16Iterator, u16Depth = *pu16Depth;
  POINT pt = *ppt;
  U16 n = 0;
  while (n < nMax) {
    // Plain steps (not a gap's first marker) are taken in a row, a span at a time up to the
    // ring's end, the track's end or nMax, so that a step tests only for the marker; the first
    // point, a gap and the end as U_NAV_eScanTrack takes them.
    if (it > 0 && it < h.u16Count) {
      U32 nRing = s_nRing(U32{h.u16FirstDelta} + it - 1);
      for (;;) {
        const U32 nSpan = std::min({U32{nMax} - n, U32{h.u16Count} - it, U32{TRACK_RING_SIZE} - nRing});
        const TRACK_DELTA_DEPTH_TRIPLE *pStep = &pTrack->aDelta[nRing];
        POINT *pOut = aPoints + n;
        TRACKPOINT_TYPE *pType = aTypes + n;
        S64 x = pt.x, y = pt.y;
        U32 k = 0;
        for (; k < nSpan && pStep[k].x != kGapFirst; ++k) {
          x = s_nWrapX(x + pStep[k].x);
          y = s_nClampY(y + pStep[k].y);
          pOut[k] = POINT{static_cast<S32>(x), static_cast<S32>(y)};
          pType[k] = TRACKPOINT_NORMAL;
        }
        if (k > 0) {
          pt = pOut[k - 1];
          u16Depth = pStep[k - 1].u16Depth;
        }
        n = static_cast<U16>(n + k);
        it = static_cast<U16>(it + k);
        nRing = nRing + k == TRACK_RING_SIZE ? 0 : nRing + k;
        if (k < nSpan || n == nMax || it >= h.u16Count) break;  // a marker, full, or the end
      }
      if (n == nMax) break;
    }
    const TRACKPOINT_TYPE eType = s_eScan(pTrack, &it, &pt, &u16Depth);
    if (eType == TRACKPOINT_INVALID) break;
    aPoints[n] = pt;
    aTypes[n++] = eType;
  }
  *pu16Iterator = it;
  *ppt = pt;
  *pu16Depth = u16Depth;
  return n;
}

BOOLEAN U_NAV_bRemoveTrackPoint(TRACK *pTrack, POINT ptRemove) {
  TRACK_HEADER &h = pTrack->sHeader;
  if (h.u16Count == 0) return FALSE;
  if (h.u16Count > 1) {
    // Undo the steps from the newest back; entry k of the ring lies at first + k.
    const U32 nFirst = h.u16FirstDelta;
    POINT ptEnd = h.ptLast;
    for (S32 k = h.u16Count - 2; k >= 0; --k) {
      if (k >= 1 && s_bGapPairAt(*pTrack, nFirst + k - 1)) {
        --k;  // the markers carry no displacement
        continue;
      }
      const TRACK_DELTA_DEPTH_TRIPLE &step = pTrack->aDelta[s_nRing(nFirst + k)];
      POINT ptStart = s_Normalise(S64{ptEnd.x} - step.x, S64{ptEnd.y} - step.y);
      if (s_bBetween(s_nShortDx(ptRemove.x, ptEnd.x), step.x) &&
          s_bBetween(S64{ptRemove.y} - ptEnd.y, step.y)) {
        U32 nUsed = static_cast<U32>(k);
        // A gap pair left at the end would have no point after it.
        if (nUsed >= 2 && s_bGapPairAt(*pTrack, nFirst + nUsed - 2)) nUsed -= 2;
        h.u16Count = static_cast<U16>(nUsed + 1);
        h.ptLast = ptStart;
        s_vRecomputeBox(pTrack);
        return TRUE;
      }
      ptEnd = ptStart;
    }
  }
  if (s_bSame(h.ptFirst, ptRemove)) {
    h.u16Count = 0;
    return TRUE;
  }
  return FALSE;
}
