// History to screen for the sonar draw callbacks (view task). The history bitmaps are rings
// of columns: nothing moves inside a ring, so scrolling is only a matter of where the copy
// starts. The copies read a ring under its mutex (4) so a column write never interleaves.
#include "sonarview/s_historycopy.h"

#include <algorithm>
#include <cstring>

#include "graphics/g_color.h"
#include "screen/t_view.h"
#include "sonar/s_fishid.h"
#include "sonarview/s_depthscale.h"
#include "sonarview/s_historystate.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/l_mutex.h"

namespace {

constexpr U32 ENTRY_TEXT = 35;
constexpr U32 STRIP_ROWS = 4;
constexpr U32 SIDE_BOTH = 3;

BOOLEAN s_bSonarDoNotDisplayScale = FALSE;
U32 s_eHorizontalWindowSplit = 0;

[[noreturn]] void s_vFatal(const char* pcWhat) {
  ERROR_error(__FILE__, __LINE__, pcWhat);
  U_RESET_vReset(FALSE, FALSE);
}

// The deepest history row a turned copy may read: the middle of the bitmap plus 2 while
// terrain mode shows both sides, else the last row.
S32 s_s32DeepestRow(const BITMAP* pSource) {
  const S32 last = pSource->pixels_high_full_screen - 1;
  if (!SonarHistoryState.bTerrainMode) return last;
  FOURCHARID side = FCID_SSWV;
  if (U_VIEW_eCurrentView() == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY) {
    side = s_eHorizontalWindowSplit == 2 ? FCID_SSWU : FCID_SSWL;
  }
  return H_DATABASE_u32FetchOr(side, SIDE_BOTH) == SIDE_BOTH ? std::min(last, pSource->pixels_high_full_screen / 2 + 2)
                                                             : last;
}

const COLOR* s_pRow(const BITMAP* pBmp, S32 s32PhysicalRow) {
  return reinterpret_cast<const COLOR*>(pBmp->pBuffer) + static_cast<ptrdiff_t>(pBmp->__u32PixelWidthOfBuffer) * s32PhysicalRow;
}

typedef U16 V8 __attribute__((vector_size(16)));

V8 s_v8Load(const COLOR* p) {
  V8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Eight ring rows' eight neighbouring pixels turned: destination row k gets, from column i
// on, the k-th pixel of each of the eight rows (ppRows[0..7] + k), in three rounds of
// interleaving 16-, 32- and 64-bit lanes.
void s_vTurn8x8(const COLOR* const* ppRows, COLOR* const* ppDest, S32 i) {
  const V8 v0 = s_v8Load(ppRows[0]), v1 = s_v8Load(ppRows[1]), v2 = s_v8Load(ppRows[2]), v3 = s_v8Load(ppRows[3]);
  const V8 v4 = s_v8Load(ppRows[4]), v5 = s_v8Load(ppRows[5]), v6 = s_v8Load(ppRows[6]), v7 = s_v8Load(ppRows[7]);
  const V8 a0 = __builtin_shufflevector(v0, v1, 0, 8, 1, 9, 2, 10, 3, 11);
  const V8 a1 = __builtin_shufflevector(v0, v1, 4, 12, 5, 13, 6, 14, 7, 15);
  const V8 a2 = __builtin_shufflevector(v2, v3, 0, 8, 1, 9, 2, 10, 3, 11);
  const V8 a3 = __builtin_shufflevector(v2, v3, 4, 12, 5, 13, 6, 14, 7, 15);
  const V8 a4 = __builtin_shufflevector(v4, v5, 0, 8, 1, 9, 2, 10, 3, 11);
  const V8 a5 = __builtin_shufflevector(v4, v5, 4, 12, 5, 13, 6, 14, 7, 15);
  const V8 a6 = __builtin_shufflevector(v6, v7, 0, 8, 1, 9, 2, 10, 3, 11);
  const V8 a7 = __builtin_shufflevector(v6, v7, 4, 12, 5, 13, 6, 14, 7, 15);
  const V8 b0 = __builtin_shufflevector(a0, a2, 0, 1, 8, 9, 2, 3, 10, 11);
  const V8 b1 = __builtin_shufflevector(a0, a2, 4, 5, 12, 13, 6, 7, 14, 15);
  const V8 b2 = __builtin_shufflevector(a1, a3, 0, 1, 8, 9, 2, 3, 10, 11);
  const V8 b3 = __builtin_shufflevector(a1, a3, 4, 5, 12, 13, 6, 7, 14, 15);
  const V8 b4 = __builtin_shufflevector(a4, a6, 0, 1, 8, 9, 2, 3, 10, 11);
  const V8 b5 = __builtin_shufflevector(a4, a6, 4, 5, 12, 13, 6, 7, 14, 15);
  const V8 b6 = __builtin_shufflevector(a5, a7, 0, 1, 8, 9, 2, 3, 10, 11);
  const V8 b7 = __builtin_shufflevector(a5, a7, 4, 5, 12, 13, 6, 7, 14, 15);
  const V8 out[8] = {
      __builtin_shufflevector(b0, b4, 0, 1, 2, 3, 8, 9, 10, 11), __builtin_shufflevector(b0, b4, 4, 5, 6, 7, 12, 13, 14, 15),
      __builtin_shufflevector(b1, b5, 0, 1, 2, 3, 8, 9, 10, 11), __builtin_shufflevector(b1, b5, 4, 5, 6, 7, 12, 13, 14, 15),
      __builtin_shufflevector(b2, b6, 0, 1, 2, 3, 8, 9, 10, 11), __builtin_shufflevector(b2, b6, 4, 5, 6, 7, 12, 13, 14, 15),
      __builtin_shufflevector(b3, b7, 0, 1, 2, 3, 8, 9, 10, 11), __builtin_shufflevector(b3, b7, 4, 5, 6, 7, 12, 13, 14, 15),
  };
  for (S32 k = 0; k < 8; ++k) std::memcpy(ppDest[k] + i, &out[k], sizeof out[k]);
}

// The turned copy: destination row y shows ring column newest - (shallow.y - y), and
// destination x shows ring row |x - shallow.x| (at most the deepest row). A column of the
// ring runs down memory a whole row pitch per pixel, so the rows are done in bands of
// kBand: one ring row's kBand neighbouring columns (one cache line) are read together and
// go to the band's kBand destination rows, eight rows by eight columns at a time, and each
// ring row is fetched once per band rather than once per destination row.
void s_vCopyTurned(BITMAP* pBmp, const BITMAP* pSource, S32 newest, POINT shallow, S32 yFirst, S32 yLast, S32 xMin,
                   S32 xMax) {
  constexpr S32 kBand = 32;
  constexpr S32 kAhead = 32;
  const S32 P = pSource->pixels_wide;
  const S32 deepest = s_s32DeepestRow(pSource);
  const COLOR* pBase = reinterpret_cast<const COLOR*>(pSource->pBuffer);
  const ptrdiff_t pitch = static_cast<ptrdiff_t>(pSource->__u32PixelWidthOfBuffer);
  const S32 width = xMax - xMin + 1;
  auto ringRow = [&](S32 i) {
    const S32 x = xMin + i;
    return pBase + pitch * std::min(x < shallow.x ? shallow.x - x : x - shallow.x, deepest);
  };
  for (S32 y0 = yFirst; y0 <= yLast; y0 += kBand) {
    const S32 n = std::min(kBand, yLast - y0 + 1);
    COLOR* apDest[kBand];
    S32 aColumn[kBand];
    for (S32 k = 0; k < n; ++k) {
      apDest[k] = G_PIXEL_pAddress(pBmp, xMin, y0 + k);
      aColumn[k] = (((newest - (shallow.y - (y0 + k))) % P) + P) % P;
    }
    // The band's rows k0 .. k0 + m - 1, whose columns sit side by side in each ring row.
    auto turn = [&](S32 k0, S32 m) {
      COLOR* const* ppDest = apDest + k0;
      const S32 column = aColumn[k0];
      const S32 nTurned = m / 8 * 8;
      S32 i = 0;
      for (; i + 8 <= width; i += 8) {
        // The ring rows a few steps ahead are asked for now: a stride of a whole ring row
        // defeats the hardware's own prefetch, and the ring is out of the caches at a frame.
        for (S32 j = kAhead; j < kAhead + 8 && i + j < width; ++j) {
          const COLOR* p = ringRow(i + j) + column;
          __builtin_prefetch(p);
          __builtin_prefetch(p + m - 1);
        }
        const COLOR* apRows[8];
        for (S32 j = 0; j < 8; ++j) apRows[j] = ringRow(i + j) + column;
        for (S32 k = 0; k < nTurned; k += 8) {
          const COLOR* apGroup[8];
          for (S32 j = 0; j < 8; ++j) apGroup[j] = apRows[j] + k;
          s_vTurn8x8(apGroup, ppDest + k, i);
        }
        for (S32 k = nTurned; k < m; ++k)
          for (S32 j = 0; j < 8; ++j) ppDest[k][i + j] = apRows[j][k];
      }
      for (; i < width; ++i) {
        const COLOR* pRow = ringRow(i) + column;
        for (S32 k = 0; k < m; ++k) ppDest[k][i] = pRow[k];
      }
    };
    // A band the ring's wrap falls inside is turned as the two bands either side of it.
    for (S32 k0 = 0; k0 < n;) {
      S32 k1 = k0 + 1;
      while (k1 < n && aColumn[k1] == aColumn[k1 - 1] + 1) ++k1;
      turn(k0, k1 - k0);
      k0 = k1;
    }
  }
}

}  // namespace

void S_HISTORYCOPY_vDrawFish(BITMAP* pBitmap, const SONAR_WINDOW* pWindow, U32 u32Left, U32 u32Right, U32 u32Height,
                             UNIT_TYPE unitsDepth) {
  const BEAM beams[2] = {BEAM_LOW_FREQUENCY, BEAM_HIGH_FREQUENCY};
  const bool bDual = pWindow->Beam == BEAM_BLENDED_DOWN;
  for (int i = 0; i < (bDual ? 2 : 1); ++i) {
    const BEAM_INFO* pBeam = S_SONARWINDOW_pBeamLinks(bDual ? beams[i] : pWindow->Beam);
    if (pBeam == nullptr) continue;
    const FISH_TARGET_HISTORY* pFish = &pBeam->FishHistory;
    S_FISHID_vDrawStandardFishHistory(pBitmap, pFish, static_cast<PIXEL>(u32Left), static_cast<PIXEL>(u32Right),
                                      static_cast<PIXEL>(480 - u32Height), 479, pWindow->u32UpperSample,
                                      pWindow->u32LowerSample, unitsDepth, gCOLOR_pcolColorTable[ENTRY_TEXT], FALSE);
  }
}

void S_HISTORYCOPY_vSetDoNotDisplayScale(BOOLEAN bOff) { s_bSonarDoNotDisplayScale = bOff; }
void S_HISTORYCOPY_vSetHorizontalWindowSplit(U32 u32Split) { s_eHorizontalWindowSplit = u32Split; }

void vCopyHistoryToBitmap(BITMAP* pBmp, SONAR_HISTORY* pHistory, U32 u32DestinationWidthInPixels, U32 u32XOffset) {
  const U32 W = u32DestinationWidthInPixels;
  const U32 P = static_cast<U32>(pHistory->pBmp->pixels_wide);
  // A copy that would read past the ring or write outside the frame is refused as loudly
  // as a zero-width one.
  if (W == 0 || u32XOffset < W - 1 || W > P || u32XOffset >= pBmp->__u32PixelWidthOfBuffer) {
    s_vFatal("Invalid Columns/Offset");
  }
  L_MUTEX_LockWait(pHistory->Resource);
  const U32 n = pHistory->u16NextFreeColumn;
  // First block: the newest w1 columns, before the write position; second block: the older
  // W - w1 columns at the ring's far end. Both are copied row by row in one pass so every
  // destination row is written left to right once.
  const U32 w1 = std::min(n > 0 ? n : P, W);
  const U32 src1 = (n > 0 ? n : P) - w1;
  const U32 w2 = W - w1;
  const BITMAP* pSrc = pHistory->pBmp;
  const COLOR* pS = reinterpret_cast<const COLOR*>(pSrc->pBuffer);
  COLOR* pD = reinterpret_cast<COLOR*>(pBmp->pBuffer) + (u32XOffset - W + 1);
  const size_t srcPitch = pSrc->__u32PixelWidthOfBuffer, dstPitch = pBmp->__u32PixelWidthOfBuffer;
  const S32 rows = std::min(pSrc->pixels_high_full_screen, static_cast<S32>(pBmp->__u32PixelHeightOfBuffer));
  for (S32 r = 0; r < rows; ++r, pS += srcPitch, pD += dstPitch) {
    if (w2 != 0) std::memcpy(pD, pS + (P - w2), w2 * sizeof(COLOR));
    std::memcpy(pD + w2, pS + src1, w1 * sizeof(COLOR));
  }
  L_MUTEX_Unlock(pHistory->Resource);
}

void vCopyHistoryToBitmapGeneric(BITMAP* pBmp, BITMAP* pSource, U16 u16RingPosition, BOOLEAN bVertical,
                                 POINT* pDeepOldest, POINT* pShallowYoungest, DRAW_HISTORY eDrawHistory) {
  const POINT deep = *pDeepOldest, shallow = *pShallowYoungest;
  if (shallow.y < deep.y || (!bVertical && shallow.x < deep.x)) {
    if (bVertical) log_me("Fix ME!!!");
    else log_me("Horizontal: X = %d, Y = %d", static_cast<int>(deep.x), static_cast<int>(deep.y));
    return;
  }
  S32 yStart = deep.y, yLast = shallow.y;
  if (eDrawHistory == DRAW_HISTORY_ONLY_OLDEST_STRIP) yLast = std::min(shallow.y, deep.y + static_cast<S32>(STRIP_ROWS) - 1);
  if (eDrawHistory == DRAW_HISTORY_EXCEPT_OLDEST_STRIP) yStart = deep.y + static_cast<S32>(STRIP_ROWS);
  const S32 xMin = std::min(deep.x, shallow.x), xMax = std::max(deep.x, shallow.x);
  const S32 P = pSource->pixels_wide;
  const S32 H = pSource->pixels_high_full_screen;
  auto ring = [P](S32 c) { return ((c % P) + P) % P; };

  if (bVertical) {
    s_vCopyTurned(pBmp, pSource, static_cast<S32>(u16RingPosition) - 1, shallow, std::max(yStart, 0),
                  std::min(yLast, pBmp->pixels_high_full_screen - 1), xMin, xMax);
    return;
  }
  for (S32 y = yStart; y <= yLast; ++y) {
    if (y < 0 || y >= pBmp->pixels_high_full_screen) continue;
    COLOR* pDest = G_PIXEL_pAddress(pBmp, xMin, y);
    // The top destination row shows the shallowest history row.
    const S32 row = yLast - y + (eDrawHistory == DRAW_HISTORY_ONLY_OLDEST_STRIP ? shallow.y - yLast : 0);
    if (row >= H) continue;
    const COLOR* pRow = s_pRow(pSource, row);
    S32 c = ring(static_cast<S32>(u16RingPosition) + (deep.x - shallow.x - 1));
    for (S32 x = xMin; x <= xMax; ++x, ++pDest) {
      *pDest = pRow[c];
      if (++c == P) c = 0;
    }
  }
}

void vDrawSonarWindow(BITMAP* pBitmap, SONAR_WINDOW* pWindow, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                      UNIT_TYPE unitsDepth, U32 u32DepthLines, BOOLEAN bFishID, BOOLEAN bDrawScale) {
  vCopyHistoryToBitmap(pBitmap, &pWindow->ScreenHistory, u32RightPixel - u32LeftPixel + 1, u32RightPixel);
  if (bFishID) S_HISTORYCOPY_vDrawFish(pBitmap, pWindow, u32LeftPixel, u32RightPixel, u32Height, unitsDepth);
  const BOOLEAN bOnLeft = U_VIEW_eCurrentView() == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY ? TRUE : FALSE;
  if (pWindow->Beam == BEAM_PLUMBVIEW_COMBINED) {
    vDrawDepthLinesWhite(pBitmap, u32DepthLines, u32LeftPixel, u32RightPixel, u32Height, 0, pWindow->u32UpperDigits,
                         pWindow->u32LowerDigits);
  } else {
    if (s_bSonarDoNotDisplayScale) return;
    vDrawDepthLines(pBitmap, u32DepthLines, u32LeftPixel, u32RightPixel, u32Height, 0, pWindow->u32UpperDigits,
                    pWindow->u32LowerDigits, bOnLeft);
  }
  if (bDrawScale && !s_bSonarDoNotDisplayScale) {
    const U32 right = std::min(u32RightPixel + 3, 799u);
    vDrawDepthScale(pBitmap, u32LeftPixel, right, pWindow->u32UpperDigits, pWindow->u32LowerDigits, u32Height, 0,
                    pWindow->bManualDepthRange, FALSE, bOnLeft);
  }
}
