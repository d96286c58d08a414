// Full re-render of a sonar window from the column stores (view task, inside a sonar draw
// callback holding mutex 28). The work buffers are statics: the view task is the only caller.
#include "sonarview/s_totalupdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "graphics/g_color.h"
#include "screen/t_view.h"
#include "sonar/s_filter.h"
#include "sonar/s_fresample.h"
#include "sonar/s_water.h"
#if __has_include("sonar/t_n_bestdepth.h")
#include "sonar/t_n_bestdepth.h"
#define HAVE_BEST_DEPTH 1
#endif
#include "sonar/s_transducer.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace {

// Capacity of the sample and colour buffers below. vTotalScreenUpdate clamps H to it, and the
// helpers rely on that clamp instead of checking again.
constexpr U32 MAX_ROWS = 800;             // a vertical pane's height
constexpr U32 STORE_BEAMS = 5;
constexpr U32 ABORT_CHECK_COLUMNS = 16;   // columns between checks for a view change
constexpr U32 BOTTOM_BLACK_HOLD = 5;      // columns a black-out row holds without a depth
// Capacity of one filter row; the plumbview filter is left out when the main plumbview window is
// taller than this.
constexpr U32 FILTER_ROW = 480;
constexpr U32 DEPTH_LINE_2D_ENTRY = 32;
constexpr U32 DEPTH_LINE_IMAGING_ENTRY = 35;

// The struct is copied, but its pointers are followed while rendering. Changed settings are
// therefore picked up at the next read, and whatever the pointers refer to must outlive its
// registration here.
TOTAL_UPDATE_SOURCES s_Sources = {};
bool s_bHaveSources = false;

// Work buffers.
U8 s_au8Samples[MAX_ROWS];
// Samples of the high-frequency and left beams, kept because s_au8Samples is overwritten by each
// beam of a blended column while the plumbview merge needs several beams at once.
U8 s_au82DSave[MAX_ROWS];
U8 s_au8LeftSave[MAX_ROWS];
COLOR s_acColors[MAX_ROWS];
// The filter carries these rows and the line counter from one column to the next, so s_vBlended
// clears both before its first column.
U8 s_au8FilterBuffer[3 * FILTER_ROW];  // 1,440 bytes: the filter's three rows
S32 s_s32FilterLine = 0;

bool s_bIn(U32 v, std::initializer_list<U32> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The combined plumbview is decided first and ignores the transducer. The side beams and the
// single plumbview beam have separate transducer lists, which share only 26 and 31; everything
// else gets the standard table.
const GRAYSCALE_TABLE* s_pTable(BEAM beam) {
  const U32 t = S_TRANSDUCER_u8CurrentTransducer();
  if (beam == BEAM_PLUMBVIEW_COMBINED) return S_SONARPALETTE_pPlumbviewTable(0);
  if ((beam == BEAM_FLANKVIEW_LEFT || beam == BEAM_FLANKVIEW_RIGHT) && s_bIn(t, {5, 9, 10, 16, 25, 26, 31, 34}))
    return S_SONARPALETTE_pSidescanTable(0);
  if (beam == BEAM_PLUMBVIEW && s_bIn(t, {15, 17, 18, 26, 28, 30, 31, 33, 35})) return S_SONARPALETTE_pSidescanTable(0);
  return S_SONARPALETTE_pStandardTable();
}

// The range test keeps beams 5 and 6, which have no store, from indexing the gain array; they read
// as gain 0.
S8 s_s8Gain(BEAM beam) {
  return beam < STORE_BEAMS && s_Sources.aps8Gain[beam] != nullptr ? *s_Sources.aps8Gain[beam] : 0;
}
bool s_bFlag(const BOOLEAN* p) { return p != nullptr && *p; }

// Converts a distance to the two-way echo time in microseconds, then to the nearest tick of the 26
// us clock. At a sound speed of 1500, 15 m gives 20000 us, and (20000 + 13) / 26 = 769. Zero and
// negative distances give sample 0.
U32 s_u32Sample(double dMetres) {
  const double dMicroseconds = dMetres * 2000000.0 / g_u32SpeedOfSoundInWater;
  return ((dMicroseconds > 0 ? static_cast<U32>(dMicroseconds) : 0) + 13) / 26;
}

// Ring index u32Width columns before the next free one. With next 10, width 100 and ring 480 it is
// 390. A width equal to the ring gives the next free column itself, which is the oldest one once
// the ring is full.
U32 s_u32Back(U32 u32Next, U32 u32Width, U32 u32Ring) { return (u32Next + u32Ring - u32Width % u32Ring) % u32Ring; }

// The bottom of a blended column under bottom lock: the better of the two down beams' bottoms.
U32 s_u32BestBottom(U32 u32Samples200, U32 u32SamplesLF) {
#ifdef HAVE_BEST_DEPTH
  return T_N_PROCESS_u32SelectBestDepthInSamples(u32Samples200, u32SamplesLF);
#else
  // Until the engine's side-effect-free selection exists: the 200 kHz bottom when it has one.
  return u32Samples200 != 0 ? u32Samples200 : u32SamplesLF;
#endif
}

// Must be checked before s_vResampleColumn, which divides by the sample factor.
bool s_bFilled(const TSU_STORE_COLUMN& c) { return c.u8SampleFactor != 0 && c.u32SamplesInStore != 0; }

// The black-out row of the bottom-black mode, with its hold over columns without a depth.
struct BottomBlack {
  U32 u32Row = 0;
  U32 u32Hold = 0;
  bool bStarted = false;

  // Returns the row where the black-out begins; H means no black-out. It keeps state, so it must
  // see the columns from oldest to newest, with one instance per beam.
  U32 Next(const TSU_STORE_COLUMN& c, const SONAR_WINDOW& w, U32 H, BEAM beam, POST_PROCESS_MODE mode) {
    if (mode != POST_PROCESS_BOTTOM_BLACK) return H;
    if (c.fDepthMetres > 0 && beam != BEAM_FLANKVIEW_LEFT && beam != BEAM_FLANKVIEW_RIGHT) {
      const float fUpper = w.fUpperDisplayedMetres, fLower = w.fLowerDisplayedMetres;
      // A bottom above the window blacks out from row 0, one below it gives H. In between it
      // scales linearly: range 0 to 20 m, depth 15 m and H 480 give row 360.
      if (c.fDepthMetres < fUpper) u32Row = 0;
      else if (c.fDepthMetres <= fLower && fLower > fUpper)
        u32Row = static_cast<U32>(std::lround(H * (c.fDepthMetres - fUpper) / (fLower - fUpper)));
      else u32Row = H;
      u32Hold = BOTTOM_BLACK_HOLD;
      bStarted = true;
      return u32Row;
    }
    // Bridges short gaps: up to five calls without a depth repeat the last row, then the black-out
    // stops until a depth returns. Side beams never set bStarted, so they always fall through to
    // H.
    if (bStarted && u32Hold > 0) {
      --u32Hold;
      return u32Row;
    }
    return H;
  }
};

// Fills s_au8Samples[0..H) from a stored column at the window's range. u32BottomSamples is
// the bottom used under bottom lock, in accumulator samples.
void s_vResampleColumn(const TSU_STORE_COLUMN& c, const SONAR_WINDOW& w, U32 H, BEAM beam, BOOLEAN bBottomLock,
                       U32 u32BottomSamples) {
  // Window limits and bottom count ticks of the 26 us clock, while the store keeps one value per f
  // ticks. Dividing by f turns them into indices of au8Data.
  const U32 f = c.u8SampleFactor;
  U32 u32Start = 0, u32Span = 0, u32Skip = 0;
  if (bBottomLock) {
    // Under bottom lock the range is measured from the bottom: U stored samples above it and L
    // below. With D 500, U 200 and L 100, reading starts at 300 and spans 300.
    const U32 D = u32BottomSamples / f, U = w.u32UpperSample / f, L = w.u32LowerSample / f;
    if (D >= U) {
      u32Start = D - U;
      u32Span = U + L;
    } else {
      // The window reaches above the start of the data, so the top rows are blanked in proportion
      // to keep the scale. With D 100, U 200, L 100 and H 480, 160 rows are skipped and samples 0
      // to 199 fill the other 320.
      u32Skip = U + L > 0 ? static_cast<U32>(static_cast<U64>(H) * (U - D) / (U + L)) : 0;
      u32Span = D + L;
    }
  } else if (s_bFlag(s_Sources.pbTerrainMode) && (beam == BEAM_FLANKVIEW_LEFT || beam == BEAM_FLANKVIEW_RIGHT)) {
    // Terrain mode: the horizontal distance instead of the slant range.
    const double R = w.fLowerDisplayedMetres, D = c.fDepthMetres;
    const U32 u32End = D > R ? 0 : s_u32Sample(std::sqrt(R * R - D * D)) / f;
    u32Start = s_u32Sample(D) / f;
    u32Span = u32End > u32Start ? u32End - u32Start : 0;
  } else {
    // Plain range: with factor 4, ticks 400 to 1200 start at stored sample 100 and span 200. An
    // inverted or empty range gives span 0 and so a blank column.
    u32Start = w.u32UpperSample / f;
    u32Span = w.u32LowerSample > w.u32UpperSample ? (w.u32LowerSample - w.u32UpperSample) / f : 0;
  }
  u32Skip = std::min(u32Skip, H);
  std::memset(s_au8Samples, 0, u32Skip);
  const U32 u32Stored = std::min(c.u32SamplesInStore, c.u32TSUDataLength);
  // The span is what the rows represent, the extent is how much of it is really stored. Both go to
  // the resampler, so a short column keeps the window's scale and is not stretched over all rows.
  const U32 u32Extent = u32Start < u32Stored ? std::min(u32Stored - u32Start, u32Span) : 0;
  if (u32Span == 0 || u32Extent == 0) {
    std::memset(s_au8Samples + u32Skip, 0, H - u32Skip);
    return;
  }
  S_FRESAMPLE_vFastResample(c.au8Data + u32Start, u32Span, u32Extent, s_au8Samples + u32Skip, H - u32Skip);
}

// The depth line of one column: the row of the depth and every row back to the previous
// column's row, inside the window.
void s_vDepthLine(COLOR* pColors, const TSU_STORE_COLUMN& c, const SONAR_WINDOW& w, U32 H, S64& s64Previous,
                  bool& bFirst, COLOR color) {
  const U32 ds = s_u32Sample(c.fDepthMetres);
  S64 p = s64Previous;
  // Without a depth, or with one at or above the top of the window, p keeps the previous row and
  // the line runs on level. Otherwise, with range 0 to 1000, depth sample 250 and height 480, p is
  // 120.
  if (c.fDepthMetres > 0 && ds > w.u32UpperSample && w.u32LowerSample > w.u32UpperSample)
    p = static_cast<S64>(ds - w.u32UpperSample) * w.u32HistoryHeight / (w.u32LowerSample - w.u32UpperSample);
  // The first column has no predecessor, so it connects to its own row.
  if (bFirst) {
    s64Previous = p;
    bFirst = false;
  }
  // Joins neighbouring columns without gaps: going from row 100 to 104 paints 100 through 104.
  // Rows outside the window are dropped here, but s64Previous keeps the unclipped row so the slope
  // stays right at the edge.
  for (S64 i = std::min(p, s64Previous); i <= std::max(p, s64Previous); ++i)
    if (i >= 0 && i < static_cast<S64>(H)) pColors[i] = color;
  s64Previous = p;
}

// Writes a colour column into bitmap column x from the top row down, background below H.
void s_vWriteColumn(const BITMAP* pBmp, U32 x, const COLOR* pColors, U32 H) {
  // The pointer counts whole pixels, so adding the pitch moves down one row within the same
  // column.
  COLOR* p = reinterpret_cast<COLOR*>(pBmp->pBuffer) + x;
  const U32 pitch = pBmp->__u32PixelWidthOfBuffer;
  const U32 rows = static_cast<U32>(pBmp->pixels_high_full_screen);
  const COLOR bg = S_SONARPALETTE_colorBackGround();
  for (U32 i = 0; i < rows; ++i) p[static_cast<size_t>(pitch) * i] = i < H ? pColors[i] : bg;
}

// Fills bitmap column x with one colour over the bitmap's full height.
void s_vFillColumn(const BITMAP* pBmp, U32 x, COLOR color) {
  COLOR* p = reinterpret_cast<COLOR*>(pBmp->pBuffer) + x;
  const U32 pitch = pBmp->__u32PixelWidthOfBuffer;
  for (S32 i = 0; i < pBmp->pixels_high_full_screen; ++i) p[static_cast<size_t>(pitch) * i] = color;
}

// The colour of a column without returns: what the window's table gives a zero sample (the
// 2-D palette's background, or the imaging palette's weakest colour).
COLOR s_colorEmpty(const GRAYSCALE_TABLE* pTable) {
  return pTable != nullptr ? pTable->acColor[0] : S_SONARPALETTE_colorBackGround();
}

// Blends a colour column into bitmap column x: pixels other than the background pass the
// beam's blend function with the row's sample depth.
void s_vBlendColumn(const BITMAP* pBmp, U32 x, const COLOR* pColors, U32 H, const SONAR_WINDOW& w, BEAM beam,
                    BOOLEAN bNoise) {
  const BLENDING_FUNCTION pf = S_SONARHISTORY_pBeamBlend(beam)->pfBlend;
  COLOR* p = reinterpret_cast<COLOR*>(pBmp->pBuffer) + x;
  const U32 pitch = pBmp->__u32PixelWidthOfBuffer;
  const COLOR bg = S_SONARPALETTE_colorBackGround();
  // Avoids a division by zero when H is 0 or 1.
  const U32 n = H > 1 ? H - 1 : 1;
  // Samples per row in 1/256 steps, to avoid a division per pixel. A range of 4790 samples over
  // 480 rows gives 4790 * 256 / 479 = 2560, so row 10 lies 100 samples below the top.
  const U32 u32Step = w.u32LowerSample > w.u32UpperSample ? ((w.u32LowerSample - w.u32UpperSample) * 256) / n : 0;
  const U32 rows = std::min<U32>(H, static_cast<U32>(pBmp->pixels_high_full_screen));
  for (U32 i = 0; i < rows; ++i) {
    // Background pixels are skipped both before and after blending, so what earlier beams drew in
    // this column stays visible.
    if (pColors[i] == bg) continue;
    const COLOR c = pf != nullptr ? pf(pColors[i], w.u32UpperSample + ((u32Step * i) >> 8), bNoise) : pColors[i];
    if (c != bg) p[static_cast<size_t>(pitch) * i] = c;
  }
}

// Stopping early leaves the remaining, newer columns of the bitmap as they were.
bool s_bStop(U32 u32Done) { return u32Done % ABORT_CHECK_COLUMNS == 0 && T_VIEW_bViewChangedWhileRendering(); }

void s_vSingleBeam(SONAR_WINDOW& w, U32 H, U32 u32Width, U32 x, POST_PROCESS_MODE mode, BOOLEAN bBottomLock) {
  const BEAM beam = w.Beam;
  FULL_SCREEN_TSU* pStore = s_Sources.apStore[beam];
  if (pStore == nullptr) return;
  L_MUTEX_LockWait(RES_TSU);
  // RES_TSU covers only this read of the write position; the loop then counts its own index
  // forward from the oldest column wanted.
  U32 c = s_u32Back(pStore->u32NextFreeColumn, u32Width, TSU_COLUMNS);
  L_MUTEX_Unlock(RES_TSU);

  const GRAYSCALE_TABLE* pTable = s_pTable(beam);
  const COLOR colorEmpty = s_colorEmpty(pTable);
  const BITMAP* pBmp = w.ScreenHistory.pBmp;
  const U32 ring = static_cast<U32>(pBmp->pixels_wide);
  const bool bDepthLine = s_bFlag(s_Sources.pbDrawDepthLine) && beam <= BEAM_FLANKVIEW_RIGHT;
  const COLOR colorLine = gCOLOR_pcolColorTable[beam <= BEAM_HIGH_FREQUENCY ? DEPTH_LINE_2D_ENTRY : DEPTH_LINE_IMAGING_ENTRY];
  BottomBlack black;
  S64 s64LineRow = 0;
  bool bFirstLine = true;
  for (U32 n = 1; n <= u32Width; ++n) {
    const TSU_STORE_COLUMN& col = pStore->aTsuStore[c];
    if (s_bFilled(col)) {
      // Runs only for filled columns, so empty ones do not use up the hold.
      const U32 u32Black = black.Next(col, w, H, beam, mode);
      s_vResampleColumn(col, w, H, beam, bBottomLock, col.u32SmoothedDepthInSamples);
      S_GRAYSCALE_vCategorize(s_au8Samples, s_acColors, nullptr, H, pTable, u32Black, s_s8Gain(beam));
      // Drawn after the colour mapping, which would otherwise overwrite the line.
      if (bDepthLine) s_vDepthLine(s_acColors, col, w, H, s64LineRow, bFirstLine, colorLine);
      s_vWriteColumn(pBmp, x, s_acColors, H);
    } else {
      // Nothing stored for this column (since the start, a transducer change or a clear):
      // show the empty water colour rather than whatever the bitmap held before.
      s_vFillColumn(pBmp, x, colorEmpty);
    }
    // The bitmap and the store are rings of different length, so each index wraps on its own.
    x = x + 1 >= ring ? 0 : x + 1;
    c = c + 1 >= TSU_COLUMNS ? 0 : c + 1;
    if (s_bStop(n)) return;
  }
}

void s_vBlended(SONAR_WINDOW& w, U32 H, U32 u32Width, U32 x, POST_PROCESS_MODE mode, BOOLEAN bBottomLock) {
  const BEAM target = w.Beam;
  const bool bTruePV = T_N_HISTORY_bIsTruePV();
  bool abSource[STORE_BEAMS] = {};
  U32 ac[STORE_BEAMS] = {};
  L_MUTEX_LockWait(RES_TSU);
  for (BEAM b = 0; b < STORE_BEAMS; ++b) {
    abSource[b] = S_SONARHISTORY_pBeamBlend(b)->beamBlend == target && s_Sources.apStore[b] != nullptr;
    // Each store has its own write position. Going back the same width in each lines up their
    // newest columns at the same bitmap column.
    if (abSource[b]) ac[b] = s_u32Back(s_Sources.apStore[b]->u32NextFreeColumn, u32Width, TSU_COLUMNS);
  }
  L_MUTEX_Unlock(RES_TSU);

  const GRAYSCALE_TABLE* pTable = s_pTable(target);
  const BITMAP* pBmp = w.ScreenHistory.pBmp;
  const U32 ring = static_cast<U32>(pBmp->pixels_wide);
  const COLOR colorEmpty = s_colorEmpty(pTable);
  const SONAR_WINDOW* pPvMain = S_SONARWINDOW_pBeamLinks(BEAM_PLUMBVIEW_COMBINED)->pMain;
  const U32 u32Filter = s_Sources.pu32PlumbviewFilter != nullptr ? *s_Sources.pu32PlumbviewFilter : NO_FILTER;
  const bool bFilter = u32Filter != NO_FILTER && pPvMain != nullptr && pPvMain->u32HistoryHeight <= FILTER_ROW;
  const bool bDepthLine = target == BEAM_PLUMBVIEW_COMBINED && s_bFlag(s_Sources.pbDrawDepthLine);
  // This is the same beam that triggers the merge below, so the line uses the depth of the column
  // being merged.
  const BEAM lineBeam = bTruePV ? BEAM_PLUMBVIEW : BEAM_FLANKVIEW_RIGHT;
  std::memset(s_au8FilterBuffer, 0, sizeof s_au8FilterBuffer);
  s_s32FilterLine = 0;
  BottomBlack black[STORE_BEAMS];
  S64 s64LineRow = 0;
  bool bFirstLine = true;

  for (U32 n = 1; n <= u32Width; ++n) {
    // Needed because s_vBlendColumn leaves background pixels untouched; without it the old picture
    // would show through.
    s_vFillColumn(pBmp, x, colorEmpty);
    for (BEAM b = 0; b < STORE_BEAMS; ++b) {
      if (!abSource[b]) continue;
      // A true plumbview transducer supplies the image from its own beam; otherwise the two side
      // beams do. The unused kind is skipped.
      if (b == BEAM_PLUMBVIEW && !bTruePV) continue;
      if ((b == BEAM_FLANKVIEW_LEFT || b == BEAM_FLANKVIEW_RIGHT) && bTruePV) continue;
      const TSU_STORE_COLUMN& col = s_Sources.apStore[b]->aTsuStore[ac[b]];
      if (!s_bFilled(col) || (b == BEAM_LOW_FREQUENCY && col.bNoiseTooHighForBlend)) continue;
      const U32 u32Black = black[b].Next(col, w, H, b, mode);
      U32 u32Bottom = col.u32SmoothedDepthInSamples;
      // Both down beams are aligned to one common bottom; with separate bottoms their echoes would
      // be shifted against each other. If either store is absent, the column's own bottom is used.
      if (bBottomLock && s_Sources.apStore[BEAM_HIGH_FREQUENCY] != nullptr && s_Sources.apStore[BEAM_LOW_FREQUENCY] != nullptr) {
        const U32 u32200 = s_Sources.apStore[BEAM_HIGH_FREQUENCY]->aTsuStore[ac[BEAM_HIGH_FREQUENCY]].u32SmoothedDepthInSamples;
        const U32 u32LF = s_Sources.apStore[BEAM_LOW_FREQUENCY]->aTsuStore[ac[BEAM_LOW_FREQUENCY]].u32SmoothedDepthInSamples;
        u32Bottom = s_u32BestBottom(u32200, u32LF);
      }
      s_vResampleColumn(col, w, H, b, bBottomLock, u32Bottom);
      if (b == BEAM_HIGH_FREQUENCY) std::memcpy(s_au82DSave, s_au8Samples, H);
      if (target == BEAM_PLUMBVIEW_COMBINED && b == BEAM_FLANKVIEW_LEFT && !bTruePV)
        std::memcpy(s_au8LeftSave, s_au8Samples, H);
      // The merge waits for the last beam it needs: the right one, after the left has been saved,
      // or the plumbview beam alone. It depends on the ascending beam order of this loop.
      const bool bMerge = target == BEAM_PLUMBVIEW_COMBINED &&
                          ((b == BEAM_FLANKVIEW_RIGHT && !bTruePV) || (b == BEAM_PLUMBVIEW && bTruePV));
      if (bMerge) {
        // With a single plumbview beam the same samples serve as left and right side. The result
        // replaces s_au8Samples, so the filter and colour mapping below work on the merged column.
        const U8* pLeft = bTruePV ? s_au8Samples : s_au8LeftSave;
        vCombinePlumbviewBeams(pLeft, s_au8Samples, s_au82DSave, s_au8Samples, col.fDepthMetres, FALSE);
        if (bFilter)
          S_FILTER_v2D_Flankview_Filter(H, s_au8Samples, s_au8Samples, static_cast<FILTER_TYPE>(u32Filter),
                                        &s_s32FilterLine, s_au8FilterBuffer, FILTER_ROW);
      }
      S_GRAYSCALE_vCategorize(s_au8Samples, s_acColors, nullptr, H, pTable, u32Black, s_s8Gain(b));
      if (bDepthLine && bMerge && s_Sources.apStore[lineBeam] != nullptr)
        s_vDepthLine(s_acColors, s_Sources.apStore[lineBeam]->aTsuStore[ac[lineBeam]], w, H, s64LineRow, bFirstLine,
                     gCOLOR_pcolColorTable[DEPTH_LINE_IMAGING_ENTRY]);
      s_vBlendColumn(pBmp, x, s_acColors, H, w, b, col.bNoiseTooHighForBlend);
    }
    x = x + 1 >= ring ? 0 : x + 1;
    // All indices advance, including those of beams skipped in this column, so the beams stay
    // aligned in time.
    for (BEAM b = 0; b < STORE_BEAMS; ++b) ac[b] = ac[b] + 1 >= TSU_COLUMNS ? 0 : ac[b] + 1;
    if (s_bStop(n)) return;
  }
}

}  // namespace

// NULL withdraws the sources, after which vTotalScreenUpdate returns without drawing.
void S_TOTALUPDATE_vSetSources(const TOTAL_UPDATE_SOURCES* pSources) {
  s_Sources = pSources != nullptr ? *pSources : TOTAL_UPDATE_SOURCES{};
  s_bHaveSources = pSources != nullptr;
}

void vTotalScreenUpdate(SONAR_WINDOW* pSonarWindow, U32 u32ScreenHeight, U32 u32Width, POST_PROCESS_MODE BottomView,
                        BOOLEAN bBottomLockZoom) {
  if (!s_bHaveSources || pSonarWindow == nullptr || pSonarWindow->Beam > BEAM_PLUMBVIEW_COMBINED) return;
  const BITMAP* pBmp = pSonarWindow->ScreenHistory.pBmp;
  if (pBmp == nullptr || pBmp->pBuffer == nullptr || u32Width == 0) return;
  const U32 ring = static_cast<U32>(pBmp->pixels_wide);
  // The smallest of the three limits keeps rows inside both the work buffers and the bitmap.
  const U32 H = std::min({u32ScreenHeight, MAX_ROWS, static_cast<U32>(pBmp->pixels_high_full_screen)});
  // Limiting the width to both rings means no bitmap or store column is visited twice.
  u32Width = std::min({u32Width, ring, TSU_COLUMNS});

  L_MUTEX_LockWait(static_cast<MUTEX>(pSonarWindow->ScreenHistory.Resource));
  // The picture is rewritten in place and the next free column is not moved, so scrolling carries
  // on where it was. With ring 480, next 30 and full width, drawing runs from column 30 round to
  // 29.
  const U32 x = s_u32Back(pSonarWindow->ScreenHistory.u16NextFreeColumn, u32Width, ring);
  L_MUTEX_Unlock(static_cast<MUTEX>(pSonarWindow->ScreenHistory.Resource));

  // Beams 0 to 4 have a store of their own; 5 and 6 are composed from the stores that blend into
  // them.
  if (pSonarWindow->Beam < STORE_BEAMS)
    s_vSingleBeam(*pSonarWindow, H, u32Width, x, BottomView, bBottomLockZoom);
  else
    s_vBlended(*pSonarWindow, H, u32Width, x, BottomView, bBottomLockZoom);
}

// Only sets the flags; the rebuild follows when each window is next drawn. It takes RES_S_INFO
// itself, unlike vTotalScreenUpdate, which runs with it already held.
void vTriggerAllTotalScreenUpdate(void) {
  L_MUTEX_LockWait(RES_S_INFO);
  for (SONAR_WINDOW& w : SonarViewInfo.Window) w.bTriggerTotalScreenUpdate = TRUE;
  L_MUTEX_Unlock(RES_S_INFO);
}
