// Sonar history store and column intake. The history task creates the store at its start;
// afterwards T_N_HISTORY_vAddColumns runs on the processing task's thread and turns every
// finished column of a beam into a stored column, a fish-history entry and a pixel column in
// the history bitmap of each window that shows the beam or its blend target.
//
// Lock order: RES_TSU (27) for the fetch and resample of one column (the engine takes the
// beam's accumulator mutex inside it), then RES_HISTORY (4) for each bitmap write, never
// across a fetch, and RES_S_INFO (28) only for the range update after the columns.
#include "sonarview/s_historystore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "graphics/g_color.h"
#include "screen/t_view.h"
#include "sonar/s_filter.h"
#include "sonar/s_transducer.h"
#include "sonar/s_water.h"
#include "sonar/t_n_accumulator.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_pingmode.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/s_totalupdate.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/system_state.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

// The intake clamps window heights to this value before the engine fills a working column or the
// gray-scale mapping reads one, so every byte and colour column below must hold at least this many
// entries.
constexpr U32 MAX_COLUMN = 800;  // longest window column (a vertical flankview pane)
constexpr U32 TSU_BEAMS_PER_BLOCK_DOWN = 2;

constexpr U32 HISTORY_ROWS = HISTORY_BITMAP_HEIGHT;

FULL_SCREEN_TSU TSUStore[HISTORY_STORES] = {};

// Sample blocks of the stored columns: the two down beams, the two flankview beams, the
// plumbview beam.
U8 TSUData[TSU_BEAMS_PER_BLOCK_DOWN][TSU_COLUMNS][TSU_COLUMN_BYTES];
U8 TSUFVData[2][TSU_COLUMNS][TSU_COLUMN_BYTES];
U8 TSUSTData[1][TSU_COLUMNS][TSU_COLUMN_BYTES];

// Working columns of the intake (processing thread only).
U8 au8MainColumn[MAX_COLUMN];
// With bottom lock the first rows may stand for water above the surface. s_eFetchColumn zeroes
// those rows and lets the engine write behind them, so the buffer is not filled from index 0 in
// that case.
U8 au8ZoomColumn[MAX_COLUMN];
U8 au8PlumbviewColumn[MAX_COLUMN];
// Carries the left half from the BEAM_FLANKVIEW_LEFT intake to the BEAM_FLANKVIEW_RIGHT one, then
// takes the merged and filtered result in place. Its content must therefore survive between two
// calls.
U8 au8PlumbviewColumnSave[MAX_COLUMN];
U8 au8PlumbviewColumn2DSave[MAX_COLUMN];
U8 au8LowerColumn[MAX_COLUMN];
U8 au8UpperColumn[MAX_COLUMN];
// Kept per beam because blending redraws all members of a group: when one member's column arrives,
// the other's colours are read from here as they were left by its last new column.
COLOR s_aColorColumnMain[HISTORY_STORES][MAX_COLUMN];
COLOR s_aColorColumnZoom[HISTORY_STORES][MAX_COLUMN];
COLOR s_aColorColumnMainLower[HISTORY_STORES][MAX_COLUMN];
COLOR s_aColorColumnMainUpper[HISTORY_STORES][MAX_COLUMN];
COLOR s_aColorColumnPlumbview[MAX_COLUMN];
// Despite the name this holds a row of the main column, not a sample number: the row where the
// depth line last ended. 0 stands for no previous row, so the next valid depth starts the line at
// its own row.
S32 lastDepthSample[HISTORY_STORES] = {};
U8 su8Filter[3 * HISTORY_ROWS];
S32 s32Line = 0;
BOOLEAN sbPvFilterNeedsInit = TRUE;
SONAR_WINDOW default_sonar_window = {};

// Columns taken per beam and the newest fish list that held fish (processing thread writes,
// any thread reads under the store's lock).
U32 s_au32ColumnsTaken[HISTORY_STORES] = {};
FISH_TARGET_LIST s_aLastFish[HISTORY_STORES] = {};


BEAM_INFO& s_Info(BEAM b) { return *S_SONARWINDOW_pBeamLinks(b); }

// The beams whose columns merge into one blend target.
struct Group {
  BEAM first, last;  // members first..last
  BEAM target;       // BEAM_NONE: no group
  bool bCloses;      // this beam finishes the target's column
};

// The flankview beams feed the plumbview target only while the true plumbview beam is not in use;
// otherwise they stand alone. The closing beam is the last of its group, so the members have to be
// taken in ascending order for a target column to hold both of them.
Group s_Group(BEAM b) {
  const bool bTruePV = T_N_HISTORY_bIsTruePV();
  switch (b) {
    case BEAM_LOW_FREQUENCY: return {0, 1, BEAM_BLENDED_DOWN, false};
    case BEAM_HIGH_FREQUENCY: return {0, 1, BEAM_BLENDED_DOWN, true};
    case BEAM_FLANKVIEW_LEFT: return bTruePV ? Group{2, 3, BEAM_NONE, false} : Group{2, 3, BEAM_PLUMBVIEW_COMBINED, false};
    case BEAM_FLANKVIEW_RIGHT: return bTruePV ? Group{2, 3, BEAM_NONE, false} : Group{2, 3, BEAM_PLUMBVIEW_COMBINED, true};
    case BEAM_PLUMBVIEW: return {4, 4, BEAM_PLUMBVIEW_COMBINED, true};
    default: return {0, 0, BEAM_NONE, false};
  }
}

bool s_bIn(U32 v, std::initializer_list<U32> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The value starts at 0 and the fetch result is ignored, so a fetch that writes nothing yields run
// state 0.
U32 s_u32RunState() {
  U32 u32 = 0;
  H_DATABASE_bFetchU32(FCID_CCST, &u32, nullptr, nullptr);
  return u32;
}

// Samples of the 26 us clock at a depth in metres.
U32 s_u32DepthToSamples(float fMetres) {
  // Two million microseconds per second and metre cover the way down and back. Adding 13 before
  // dividing by 26 rounds to the nearest sample: 10 m at 1500 m/s is 13333 us, and 13346 / 26
  // gives sample 513.
  const double d = static_cast<double>(fMetres) * 2000000.0 / g_u32SpeedOfSoundInWater;
  return (static_cast<U32>(std::max(d, 0.0)) + 13) / 26;
}

// ---- Bitmap columns (each under the history's resource) ---------------------------------

COLOR* s_pColumn(const SONAR_HISTORY& h, U16 x) { return reinterpret_cast<COLOR*>(h.pBmp->pBuffer) + x; }

// The bitmap is a ring of columns: with the next free column at 0, the newest one is the last,
// pixels_wide - 1.
U16 s_u16Previous(const SONAR_HISTORY& h) {
  return static_cast<U16>(h.u16NextFreeColumn == 0 ? h.pBmp->pixels_wide - 1 : h.u16NextFreeColumn - 1);
}

void s_vAdvance(SONAR_HISTORY& h) { S_SONARHISTORY_vAdvance(&h); }

// Fills the next free column without moving on. That lets s_vOneColumn clear a target's column
// first, blend into the same column and advance afterwards.
void s_vClearColumn(SONAR_HISTORY& h) {
  L_MUTEX_LockWait(h.Resource);
  COLOR* p = s_pColumn(h, h.u16NextFreeColumn);
  const U32 W = h.pBmp->__u32PixelWidthOfBuffer;
  for (S32 i = 0; i < h.pBmp->pixels_high_full_screen; ++i) p[W * static_cast<U32>(i)] = S_SONARPALETTE_colorBackGround();
  L_MUTEX_Unlock(h.Resource);
}

void s_vCopyPreviousColumn(SONAR_HISTORY& h) {
  L_MUTEX_LockWait(h.Resource);
  COLOR* pTo = s_pColumn(h, h.u16NextFreeColumn);
  const COLOR* pFrom = s_pColumn(h, s_u16Previous(h));
  const U32 W = h.pBmp->__u32PixelWidthOfBuffer;
  for (S32 i = 0; i < h.pBmp->pixels_high_full_screen; ++i) pTo[W * static_cast<U32>(i)] = pFrom[W * static_cast<U32>(i)];
  L_MUTEX_Unlock(h.Resource);
}

bool s_bHasBitmap(const SONAR_WINDOW* p) {
  return p != nullptr && p->ScreenHistory.pBmp != nullptr && p->ScreenHistory.pBmp->pBuffer != nullptr;
}

// A window's own column: the new colours from the top row down, a background column in
// playback for a beam that is not pinged, else a repeat of the previous column.
void s_vWriteOwnColumn(SONAR_WINDOW* pWindow, const COLOR* pColours, ACCUMULATOR_STATUS eStatus, bool bPinging,
                       U32 u32RunState) {
  // A beam may have no window of this kind; nothing is drawn and no position moves then.
  if (!s_bHasBitmap(pWindow)) return;
  SONAR_HISTORY& h = pWindow->ScreenHistory;
  if (eStatus == ACCUMULATOR_HAD_NEW_DATA) {
    const U32 H = static_cast<U32>(h.pBmp->pixels_high_full_screen);
    const U32 u32Height = std::min(pWindow->u32HistoryHeight, H);
    // A window without history rows still uses up a column, so its bitmap keeps pace with the
    // column store. With a height of 0 the range passed to the draw call would run from H - 1 to
    // H, that is, backwards.
    if (u32Height == 0) {
      s_vClearColumn(h);
      s_vAdvance(h);
    } else {
      vDrawColumnInHistory(pColours, &h, H - 1, H - u32Height);
    }
    return;
  }
  if (u32RunState == STATE_PLAYBACK && !bPinging)
    s_vClearColumn(h);
  else
    s_vCopyPreviousColumn(h);
  s_vAdvance(h);
}

// Blends one member's colour column into the target window's current column (not advanced).
void s_vBlend(SONAR_WINDOW* pTarget, const COLOR* pSource, BLENDING_FUNCTION pfBlend, U32 u32Upper, U32 u32Lower,
              BOOLEAN bNoise) {
  // A height below 2 would make n zero and the step below divide by zero.
  if (!s_bHasBitmap(pTarget) || pfBlend == nullptr || pTarget->u32HistoryHeight < 2) return;
  SONAR_HISTORY& h = pTarget->ScreenHistory;
  const U32 H = static_cast<U32>(h.pBmp->pixels_high_full_screen);
  const U32 n = std::min(pTarget->u32HistoryHeight, H) - 1;
  // Spreads the sample range over rows 0..n. For samples 100 to 1000 and n = 239 the step is 900 *
  // 256 / 239 = 964, so row 239 gets 100 + (964 * 239 >> 8) = 999. An empty or reversed range
  // gives step 0, and every row then uses the upper sample.
  const U32 u32Step = u32Lower > u32Upper ? ((u32Lower - u32Upper) * 256) / n : 0;  // 8.8 fixed point
  const U32 W = h.pBmp->__u32PixelWidthOfBuffer;
  L_MUTEX_LockWait(h.Resource);
  COLOR* p = s_pColumn(h, h.u16NextFreeColumn);
  for (U32 i = 0; i <= n; ++i) {
    const COLOR c = pfBlend(pSource[i], u32Upper + ((u32Step * i) >> 8), bNoise);
    // Background results are not written, so a pixel drawn by an earlier member survives where
    // this one has nothing to show.
    if (c != S_SONARPALETTE_colorBackGround()) p[W * i] = c;
  }
  L_MUTEX_Unlock(h.Resource);
}

// ---- One column of a beam ---------------------------------------------------------------

const GRAYSCALE_TABLE* s_pTable(BEAM b) {
  const U8 t = S_TRANSDUCER_u8CurrentTransducer();
  if (b == BEAM_FLANKVIEW_LEFT || b == BEAM_FLANKVIEW_RIGHT)
    return s_bIn(t, {5, 9, 10, 16, 25, 26, 31, 34}) ? S_SONARPALETTE_pSidescanTable(0) : S_SONARPALETTE_pStandardTable();
  if (b == BEAM_PLUMBVIEW)
    return s_bIn(t, {15, 17, 18, 26, 28, 30, 31, 33, 35}) ? S_SONARPALETTE_pSidescanTable(0) : S_SONARPALETTE_pStandardTable();
  return S_SONARPALETTE_pStandardTable();
}

// The row from which everything is drawn in the bottom colour (the height: none).
U32 s_u32BottomBlackIndex(const SONAR_WINDOW* pWindow, const FULL_SCREEN_TSU* pStore, U32 c) {
  const U32 u32Height = pWindow->u32HistoryHeight;
  if (SonarViewInfo.BottomView != POST_PROCESS_BOTTOM_BLACK) return u32Height;
  if (pWindow->Beam == BEAM_FLANKVIEW_LEFT || pWindow->Beam == BEAM_FLANKVIEW_RIGHT) return u32Height;
  if (pWindow->Beam == BEAM_PLUMBVIEW && T_N_HISTORY_bIsTruePV()) return u32Height;
  float fDepth = 0;
  // Looks back over at most five earlier columns for a depth other than 0, newest first; column c
  // itself is not consulted. Adding TSU_COLUMNS before subtracting k keeps the unsigned index from
  // wrapping below zero at the start of the ring.
  for (U32 k = 1; k <= 5 && fDepth == 0; ++k) fDepth = pStore->aTsuStore[(c + TSU_COLUMNS - k) % TSU_COLUMNS].fDepthMetres;
  const float fUpper = pWindow->fUpperDisplayedMetres, fLower = pWindow->fLowerDisplayedMetres;
  if (fDepth < fUpper) return 0;
  // Scales the depth into the window and rounds to the nearest row: 5 m in a window from 0 to 20 m
  // with 400 rows gives row 100. A bottom above the window has already returned 0, the whole
  // column, and one below it returns the height, no row.
  if (fDepth < fLower && fLower > fUpper)
    return static_cast<U32>((fDepth - fUpper) * static_cast<float>(u32Height) / (fLower - fUpper) + 0.5f);
  return u32Height;
}

// The depth line of the column: a short vertical run from the previous pixel to this one.
void s_vDepthLine(BEAM b, const SONAR_WINDOW* pMain, float fDepthMetres, COLOR* pColours, U32 u32Height, U32 u32Entry) {
  const U32 ds = s_u32DepthToSamples(fDepthMetres);
  S32 q = lastDepthSample[b];
  // Without a usable depth, or with one above the window, p stays at the previous row and the line
  // runs on level.
  S32 p = q;
  if (ds != 0 && pMain->u32LowerSample > pMain->u32UpperSample && ds > pMain->u32UpperSample) {
    // The product is formed in 64 bits because samples times rows can exceed 32 bits. A depth
    // below the window gives a row past the height; the drawing loop clips it, but it is still
    // remembered for the next column.
    p = static_cast<S32>(static_cast<U64>(ds - pMain->u32UpperSample) * u32Height /
                         (pMain->u32LowerSample - pMain->u32UpperSample));
    if (q == 0) q = p;
  }
  // Joins the old row q to the new row p and covers at least three rows, so the line has no gaps
  // on steep slopes and stays visible on flat ones. From 100 to 120 it draws 100..120, from 100 to
  // 90 it draws 90..100, and at a steady 100 it draws 98..100.
  const S32 from = p < q ? p : std::min(p - 2, q);
  const S32 to = p < q ? std::max(p + 2, q) : p;
  const COLOR colour = gCOLOR_pcolColorTable[u32Entry];
  for (S32 i = from; i <= to; ++i)
    if (i >= 0 && i < static_cast<S32>(u32Height)) pColours[i] = colour;
  lastDepthSample[b] = p;
}

// Zoom samples with bottom lock: a window U samples above and L below the smoothed bottom,
// with the part above the surface left empty.
void s_vZoomRange(BEAM b, const SONAR_WINDOW* pZoom, U32* pu32Offset, U32* pu32Count, U32* pu32Skip) {
  *pu32Skip = 0;
  if (pZoom == nullptr) {
    *pu32Offset = *pu32Count = 0;
    return;
  }
  // With bottom lock these two are distances above and below the bottom; without it they are
  // sample numbers counted from the surface.
  const U32 U = pZoom->u32UpperSample, L = pZoom->u32LowerSample;
  if (!SonarViewInfo.bBottomLockZoom) {
    *pu32Offset = U;
    *pu32Count = L > U ? L - U : 0;
    return;
  }
  const U32 d = T_N_PROCESS_u32GetSmoothedDepthInSamples(b);
  // The window reaches above the surface. With U = 300, L = 100, a bottom at 200 and 240 rows, 240
  // * 100 / 400 = 60 rows are skipped and samples 0..300 fill the other 180, which keeps the scale
  // of 400 samples over 240 rows.
  if (d < U) {
    *pu32Skip = static_cast<U32>(static_cast<U64>(pZoom->u32HistoryHeight) * (U - d) / std::max<U32>(U + L, 1));
    *pu32Offset = 0;
    *pu32Count = d + L;
  } else {
    *pu32Offset = d - U;
    *pu32Count = U + L;
  }
}

// Main samples: the window's range, or in terrain mode the horizontal distance of the
// imaging beams instead of the slant range.
U32 s_u32MainCount(BEAM b, const SONAR_WINDOW* pMain) {
  const U32 u32Count = pMain->u32LowerSample > pMain->u32UpperSample ? pMain->u32LowerSample - pMain->u32UpperSample : 0;
  if (!SonarHistoryState.bTerrainMode) return u32Count;
  const U8 t = S_TRANSDUCER_u8CurrentTransducer();
  const bool bFlank = (b == BEAM_FLANKVIEW_LEFT || b == BEAM_FLANKVIEW_RIGHT) && s_bIn(t, {5, 9, 10, 16, 25, 26, 31, 34});
  const bool bPlumb = b == BEAM_PLUMBVIEW && s_bIn(t, {15, 17, 18, 26, 28, 30, 31, 33, 35});
  if (!bFlank && !bPlumb) return u32Count;
  const double R = pMain->fLowerDisplayedMetres;
  // The lower range R is the slant side of a right triangle and the depth D its upright side: R =
  // 50 m over D = 30 m gives 40 m across. When R does not reach the bottom, D counts as 0 and the
  // full R is used, which also keeps the root away from negative values.
  const double D = R <= S_SONARRANGES_fCurrentDepth() ? 0.0 : S_SONARRANGES_fCurrentDepth();
  return static_cast<U32>((std::sqrt(std::max(R * R - D * D, 0.0)) * 2000000.0 / g_u32SpeedOfSoundInWater + 13) / 26);
}

// The plumbview column: saved halves and the 2-D column are merged, sharpened and mapped.
void s_vPlumbviewColumn(BEAM b) {
  const SONAR_WINDOW* pPv = s_Info(BEAM_PLUMBVIEW_COMBINED).pMain;
  // A window taller than HISTORY_ROWS is left out altogether, since the filter state is laid out
  // for that many rows.
  if (pPv == nullptr || pPv->u32HistoryHeight > HISTORY_ROWS) return;
  const U32 h = pPv->u32HistoryHeight;
  const bool bTruePV = T_N_HISTORY_bIsTruePV();
  if (b == BEAM_HIGH_FREQUENCY) {
    std::memcpy(au8PlumbviewColumn2DSave, au8PlumbviewColumn, h);
    return;
  }
  // The left half comes first and is just put aside. The column is completed when the right beam
  // delivers, so the left beam has to be taken before it.
  if (b == BEAM_FLANKVIEW_LEFT && !bTruePV) {
    std::memcpy(au8PlumbviewColumnSave, au8PlumbviewColumn, h);
    return;
  }
  if (!((b == BEAM_FLANKVIEW_RIGHT && !bTruePV) || (b == BEAM_PLUMBVIEW && bTruePV))) return;
  // The true plumbview beam delivers the whole column at once, so the same samples serve as both
  // halves of the merge.
  if (b == BEAM_PLUMBVIEW) std::memcpy(au8PlumbviewColumnSave, au8PlumbviewColumn, h);
  vCombinePlumbviewBeams(au8PlumbviewColumnSave, au8PlumbviewColumn, au8PlumbviewColumn2DSave, au8PlumbviewColumnSave,
                         S_SONARRANGES_fCurrentDepth(), FALSE);
  // The filter carries su8Filter and s32Line from one column to the next. The store's creation
  // sets the flag, so that rows of an earlier history do not bleed into the first columns of a new
  // one.
  if (sbPvFilterNeedsInit) {
    std::memset(su8Filter, 0, sizeof su8Filter);
    sbPvFilterNeedsInit = FALSE;
  }
  if (SonarHistoryState.u32PlumbviewFilter != 0)
    S_FILTER_v2D_Flankview_Filter(HISTORY_ROWS, au8PlumbviewColumnSave, au8PlumbviewColumnSave,
                                  static_cast<FILTER_TYPE>(SonarHistoryState.u32PlumbviewFilter), &s32Line, su8Filter,
                                  HISTORY_ROWS);
  S_GRAYSCALE_vCategorize(au8PlumbviewColumnSave, s_aColorColumnPlumbview, nullptr, h, S_SONARPALETTE_pPlumbviewTable(0), h,
                          0);
}

// Fetches, resamples and maps one column of beam b (0..4) into its store and working
// columns; returns what the accumulator had.
ACCUMULATOR_STATUS s_eFetchColumn(BEAM b, const Group& g, BOOLEAN* pbNoise) {
  BEAM_INFO& info = s_Info(b);
  // A beam can belong to a group and still have no blend set; it is then treated as standing
  // alone. s_vOneColumn uses the same test, and the two must agree.
  const bool bTarget = g.target != BEAM_NONE && S_SONARHISTORY_pBeamBlend(b)->beamBlend != BEAM_NONE;
  BEAM_INFO* pTarget = bTarget ? &s_Info(g.target) : nullptr;
  const GRAYSCALE_TABLE* pTable = s_pTable(b);

  // The samples are scaled to one main window: the beam's own if it has one, else that of the
  // blend target, so a beam shown only as part of a blend still gets colours of the right height.
  SONAR_WINDOW* pMain = info.pMain != nullptr ? info.pMain : (pTarget != nullptr && pTarget->pMain != nullptr ? pTarget->pMain : &default_sonar_window);
  SONAR_WINDOW* pZoom = info.pZoom != nullptr ? info.pZoom : (pTarget != nullptr ? pTarget->pZoom : nullptr);
  SONAR_WINDOW* pPv = bTarget && g.target == BEAM_PLUMBVIEW_COMBINED ? s_Info(BEAM_PLUMBVIEW_COMBINED).pMain : nullptr;
  FULL_SCREEN_TSU* pStore = info.pTSUStore;
  const U32 c = pStore->u32NextFreeColumn;
  const U32 u32MainHeight = std::min(pMain->u32HistoryHeight, MAX_COLUMN);

  U32 u32ZoomOffset = 0, u32ZoomCount = 0, u32ZoomSkip = 0;
  s_vZoomRange(b, pZoom, &u32ZoomOffset, &u32ZoomCount, &u32ZoomSkip);
  const U32 u32ZoomHeight = pZoom != nullptr ? std::min(pZoom->u32HistoryHeight, MAX_COLUMN) : 0;
  // The skip was computed from the unclamped window height. Limiting it here keeps the memset
  // inside the buffer and keeps u32ZoomHeight - u32ZoomSkip from wrapping to a huge unsigned
  // count.
  if (u32ZoomSkip > u32ZoomHeight) u32ZoomSkip = u32ZoomHeight;
  std::memset(au8ZoomColumn, 0, u32ZoomSkip);

  const U32 u32PvHeight = pPv != nullptr ? std::min(pPv->u32HistoryHeight, MAX_COLUMN) : 0;
  SONAR_WINDOW* pLower = info.pLowerMain;
  SONAR_WINDOW* pUpper = info.pUpperMain;

  // Held from the fetch until the write position has moved, so that a reader taking RES_TSU never
  // meets a half-written column as the newest one. No bitmap is written inside this section.
  L_MUTEX_LockWait(RES_TSU);
  const ACCUMULATOR_STATUS eStatus = T_N_PROCESS_eGetDataForDisplay(
      b, &pStore->aTsuStore[c], au8MainColumn, pMain->u32UpperSample, s_u32MainCount(b, pMain),
      pZoom != nullptr ? au8ZoomColumn + u32ZoomSkip : nullptr, u32ZoomOffset, u32ZoomCount,
      pPv != nullptr ? au8PlumbviewColumn : nullptr, pPv != nullptr ? pPv->u32UpperSample : 0,
      pPv != nullptr && pPv->u32LowerSample > pPv->u32UpperSample ? pPv->u32LowerSample - pPv->u32UpperSample : 0,
      &info.FishList, u32MainHeight, u32ZoomHeight - u32ZoomSkip, u32PvHeight, S_SONARHISTORY_bForceResample(), pbNoise,
      pLower != nullptr ? au8LowerColumn : nullptr, pLower != nullptr ? std::min(pLower->u32HistoryHeight, MAX_COLUMN) : 0,
      pUpper != nullptr ? au8UpperColumn : nullptr, pUpper != nullptr ? std::min(pUpper->u32HistoryHeight, MAX_COLUMN) : 0);

  TSU_STORE_COLUMN& column = pStore->aTsuStore[c];
  // A pinged beam with nothing new repeats its last column, which avoids a gap. In the remaining
  // cases without new data the column is emptied. Both paths leave the working colours untouched,
  // and both give the fish history an entry for this column.
  if (eStatus == ACCUMULATOR_HAD_NO_NEW_DATA && S_PINGMODE_bPinging(b)) {
    S_TSU_vCopyTsuColumn(&column, &pStore->aTsuStore[(c + TSU_COLUMNS - 1) % TSU_COLUMNS]);
    S_FISHID_vDuplicateFishTargetListInHistory(&info.FishHistory);
  } else if (eStatus != ACCUMULATOR_HAD_NEW_DATA) {
    S_TSU_vResetColumn(&column);
    S_FISHID_vAddEmptyFishTargetListToHistory(&info.FishHistory);
  } else {
    S_GRAYSCALE_vCategorize(au8MainColumn, s_aColorColumnMain[b], nullptr, u32MainHeight, pTable,
                            s_u32BottomBlackIndex(pMain, pStore, c), info.s8Gain);
    if (S_SONARWINDOW_eCurrentView() == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY) {
      if (pLower != nullptr)
        S_GRAYSCALE_vCategorize(au8LowerColumn, s_aColorColumnMainLower[b], nullptr,
                                std::min(pLower->u32HistoryHeight, MAX_COLUMN), pTable, pLower->u32HistoryHeight, info.s8Gain);
      if (pUpper != nullptr)
        S_GRAYSCALE_vCategorize(au8UpperColumn, s_aColorColumnMainUpper[b], nullptr,
                                std::min(pUpper->u32HistoryHeight, MAX_COLUMN), pTable, pUpper->u32HistoryHeight, info.s8Gain);
    }
    // Runs before the depth line because the mapping rewrites s_aColorColumnPlumbview and would
    // erase a line drawn earlier.
    s_vPlumbviewColumn(b);
    if (SonarHistoryState.bDrawDepthLine) {
      if (b == BEAM_PLUMBVIEW)
        s_vDepthLine(b, pMain, column.fDepthMetres, s_aColorColumnPlumbview, u32PvHeight, GRAYSCALE_WHITE_LINE_ENTRY);
      else
        s_vDepthLine(b, pMain, column.fDepthMetres, s_aColorColumnMain[b], u32MainHeight,
                     b <= BEAM_HIGH_FREQUENCY ? GRAYSCALE_BELOW_BOTTOM_ENTRY : GRAYSCALE_WHITE_LINE_ENTRY);
    }
    if (pZoom != nullptr)
      S_GRAYSCALE_vCategorize(au8ZoomColumn, s_aColorColumnZoom[b], nullptr, u32ZoomHeight, pTable,
                              s_u32BottomBlackIndex(pZoom, pStore, c), info.s8Gain);
    if (info.FishList.u8NumberOfTargets > 0) s_aLastFish[b] = info.FishList;
    S_FISHID_vAddFishTargetListToHistory(&info.FishHistory, &info.FishList);
    if (SonarViewInfo.bFishID)
      S_FISHID_vCheckAlarm(&info.FishHistory, static_cast<FISH_SIZE_ALARM>(SonarHistoryState.u32FishAlarmSize));
    if (pTarget != nullptr) {
      if (!pTarget->bFishListDirty) {
        pTarget->bFishListDirty = TRUE;
        S_FISHID_vCopyFishTargetList(&pTarget->FishList, &info.FishList);
      } else {
        S_FISHID_vMergeFishTargetLists(&pTarget->FishList, &info.FishList);
      }
      // Done after either path, so the list handed to the target's fish history carries no link to
      // an earlier instance.
      for (FISH_TARGET& fish : pTarget->FishList.target) fish.pPreviousInstance = nullptr;
    }
  }
  // Every status moves the ring on and counts, including a repeated or emptied column. Position
  // and count change under the same lock, so T_N_HISTORY_u32ColumnsTaken sees them in step.
  pStore->u32NextFreeColumn = c + 1 >= TSU_COLUMNS ? 0 : c + 1;
  ++s_au32ColumnsTaken[b];
  L_MUTEX_Unlock(RES_TSU);
  return eStatus;
}

// The newest noise flag of a member beam's store.
BOOLEAN s_bNewestNoise(BEAM m) {
  const FULL_SCREEN_TSU* p = s_Info(m).pTSUStore;
  // The newest column lies just before the next free one; with 820 columns and position 0 that is
  // (0 + 820 - 1) % 820 = 819.
  return p->aTsuStore[(p->u32NextFreeColumn + TSU_COLUMNS - 1) % TSU_COLUMNS].bNoiseTooHighForBlend;
}

void s_vBlendMembers(const Group& g, U32 u32RunState, bool bZoom) {
  BEAM_INFO& target = s_Info(g.target);
  SONAR_WINDOW* pWindow = bZoom ? target.pZoom : target.pMain;
  if (pWindow == nullptr) return;
  for (BEAM m = g.first; m <= g.last; ++m) {
    const BEAM_BLEND& blend = *S_SONARHISTORY_pBeamBlend(m);
    if (blend.beamBlend != g.target) continue;
    // In playback the working colours of a beam that is not pinged are leftovers, so they are kept
    // out of the blend.
    if (u32RunState == STATE_PLAYBACK && !S_PINGMODE_bPinging(m)) continue;
    // The main plumbview window takes the merged column whichever member is being drawn; its zoom
    // window has no merged counterpart and uses the members' own zoom colours.
    const COLOR* pSource = g.target == BEAM_PLUMBVIEW_COMBINED && !bZoom ? s_aColorColumnPlumbview
                                                                          : (bZoom ? s_aColorColumnZoom[m] : s_aColorColumnMain[m]);
    U32 u32Upper = pWindow->u32UpperSample, u32Lower = pWindow->u32LowerSample;
    if (bZoom && SonarViewInfo.bBottomLockZoom) {
      // Each member is locked to its own smoothed bottom, so the range is worked out per member. A
      // bottom at 500 with 100 above and 50 below gives 400..550; a bottom at 60 gives 0..110, as
      // in s_vZoomRange.
      const U32 d = T_N_PROCESS_u32GetSmoothedDepthInSamples(m);
      u32Upper = d > pWindow->u32UpperSample ? d - pWindow->u32UpperSample : 0;
      u32Lower = d + pWindow->u32LowerSample;
    }
    s_vBlend(pWindow, pSource, blend.pfBlend, u32Upper, u32Lower, s_bNewestNoise(m));
  }
}

void s_vOneColumn(BEAM b) {
  const U32 u32RunState = s_u32RunState();
  const Group g = s_Group(b);
  BEAM_INFO& info = s_Info(b);
  const bool bTarget = g.target != BEAM_NONE && S_SONARHISTORY_pBeamBlend(b)->beamBlend != BEAM_NONE;
  BEAM_INFO* pTarget = bTarget ? &s_Info(g.target) : nullptr;

  // The closing beam starts from an empty target column. Whatever an earlier member drew there as
  // a preview is wiped, and s_vBlendMembers then draws all members afresh.
  if (pTarget != nullptr && g.bCloses) {
    if (s_bHasBitmap(pTarget->pMain)) s_vClearColumn(pTarget->pMain->ScreenHistory);
    if (s_bHasBitmap(pTarget->pZoom)) s_vClearColumn(pTarget->pZoom->ScreenHistory);
    pTarget->bFishListDirty = FALSE;
  }

  BOOLEAN bNoise = FALSE;
  const ACCUMULATOR_STATUS eStatus = s_eFetchColumn(b, g, &bNoise);

  s_vWriteOwnColumn(info.pMain, s_aColorColumnMain[b], eStatus, S_PINGMODE_bPinging(b), u32RunState);
  if (S_SONARWINDOW_eCurrentView() == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY &&
      (b == BEAM_FLANKVIEW_LEFT || b == BEAM_FLANKVIEW_RIGHT)) {
    const U32 u32Own = b == BEAM_FLANKVIEW_LEFT ? 1 : 2;
    auto bShows = [u32Own](U32 s) { return s == u32Own || s == 3; };
    if (bShows(SonarHistoryState.u32SideBeamViewLower))
      s_vWriteOwnColumn(info.pLowerMain, s_aColorColumnMainLower[b], eStatus, S_PINGMODE_bPinging(b), u32RunState);
    if (bShows(SonarHistoryState.u32SideBeamViewUpper))
      s_vWriteOwnColumn(info.pUpperMain, s_aColorColumnMainUpper[b], eStatus, S_PINGMODE_bPinging(b), u32RunState);
  }
  // Runs for every member, not just the closing one, and always after the fetch that refreshed
  // this beam's colours. The target does not move on here, so the members land in one column.
  if (pTarget != nullptr) s_vBlendMembers(g, u32RunState, false);
  s_vWriteOwnColumn(info.pZoom, s_aColorColumnZoom[b], eStatus, S_PINGMODE_bPinging(b), u32RunState);
  if (pTarget != nullptr) s_vBlendMembers(g, u32RunState, true);

  // One advance per closed column, for the main and the zoom bitmap alike. The fish history is
  // likewise updated once, under RES_TSU, which the fetch has already released.
  if (pTarget != nullptr && g.bCloses) {
    if (s_bHasBitmap(pTarget->pMain)) s_vAdvance(pTarget->pMain->ScreenHistory);
    if (s_bHasBitmap(pTarget->pZoom)) s_vAdvance(pTarget->pZoom->ScreenHistory);
    L_MUTEX_LockWait(RES_TSU);
    if (pTarget->bFishListDirty)
      S_FISHID_vAddFishTargetListToHistory(&pTarget->FishHistory, &pTarget->FishList);
    else
      S_FISHID_vDuplicateFishTargetListInHistory(&pTarget->FishHistory);
    L_MUTEX_Unlock(RES_TSU);
  }
  // The fetch has read the flag by now; it is dropped here so that the next column is resampled in
  // the ordinary way.
  S_SONARHISTORY_vClearForceResample();
}

bool s_bRedrawView(LAYER_ID view) {
  return s_bIn(static_cast<U32>(view), {21, 22, 23, 24, 26, 28, 29, 30, 32, 33, 36, 39, 40, 41, 43, 49, 50, 51, 53,
                                        59, 60, 61, 62, 63, 64, 65, 66, 68});
}

}  // namespace

// Until a beam delivers its first new column, blending reads these colours, so they must hold the
// background. The lower, upper and plumbview columns are not touched.
void S_HISTORYSTORE_vClearColorColumns(BEAM beam) {
  if (beam >= HISTORY_STORES) return;
  std::fill(std::begin(s_aColorColumnMain[beam]), std::end(s_aColorColumnMain[beam]), S_SONARPALETTE_colorBackGround());
  std::fill(std::begin(s_aColorColumnZoom[beam]), std::end(s_aColorColumnZoom[beam]), S_SONARPALETTE_colorBackGround());
}

void S_HISTORYSTORE_vCreate(void) {
  // The order follows the beam numbers 0..4, since the loop below picks the block by beam index.
  U8* const apBlocks[HISTORY_STORES] = {&TSUData[0][0][0], &TSUData[1][0][0], &TSUFVData[0][0][0], &TSUFVData[1][0][0],
                                        &TSUSTData[0][0][0]};
  for (BEAM i = 0; i < SONAR_HISTORY_BEAMS; ++i) {
    BEAM_INFO& info = s_Info(i);
    info.bFishListDirty = FALSE;
    // Without window links the intake finds no bitmap to draw in; it can still fill the stores
    // until windows are attached.
    info.pMain = info.pZoom = info.pLowerMain = info.pUpperMain = nullptr;
    info.s8Gain = 0;
    info.FishList = {};
    info.pTSUStore = nullptr;
    if (i < HISTORY_STORES) {
      FULL_SCREEN_TSU& store = TSUStore[i];
      info.pTSUStore = &store;
      L_MUTEX_LockWait(RES_TSU);
      for (U32 c = 0; c < TSU_COLUMNS; ++c) {
        // Column c owns the bytes from c * 2048 on, so column 3 starts at 6144. The blocks are
        // static and are never freed.
        store.aTsuStore[c].au8Data = apBlocks[i] + static_cast<size_t>(c) * TSU_COLUMN_BYTES;
        store.aTsuStore[c].u32TSUDataLength = TSU_COLUMN_BYTES;
        S_TSU_vResetColumn(&store.aTsuStore[c]);
      }
      store.u32NextFreeColumn = 0;
      L_MUTEX_Unlock(RES_TSU);
    }
    S_FISHID_vInitialiseHistory(&info.FishHistory);
  }
  for (BEAM b = 0; b < HISTORY_STORES; ++b) S_HISTORYSTORE_vClearColorColumns(b);
  // The counts run from this start: a new history has taken no column and seen no fish.
  L_MUTEX_LockWait(RES_TSU);
  std::fill(std::begin(s_au32ColumnsTaken), std::end(s_au32ColumnsTaken), 0u);
  std::fill(std::begin(s_aLastFish), std::end(s_aLastFish), FISH_TARGET_LIST{});
  L_MUTEX_Unlock(RES_TSU);
  std::fill(std::begin(lastDepthSample), std::end(lastDepthSample), 0);
  sbPvFilterNeedsInit = TRUE;

  S_SONARHISTORY_vCreateHistoryBitmaps();

  // The total redraw reads the stores and the settings that shape a column.
  TOTAL_UPDATE_SOURCES sources = {};
  for (BEAM b = 0; b < HISTORY_STORES; ++b) {
    // Addresses are handed over, not values, so a later change of gain or setting is visible to
    // the total redraw. They point to objects that must outlive it.
    sources.apStore[b] = &TSUStore[b];
    sources.aps8Gain[b] = &s_Info(b).s8Gain;
  }
  sources.pbDrawDepthLine = &SonarHistoryState.bDrawDepthLine;
  sources.pbTerrainMode = &SonarHistoryState.bTerrainMode;
  sources.pu32PlumbviewFilter = &SonarHistoryState.u32PlumbviewFilter;
  S_TOTALUPDATE_vSetSources(&sources);
  S_PVZOOM_vCreate();
}

void T_N_HISTORY_vAddColumns(U32 u32NumColumns, U8 Beam, U8) {
  if (SonarHistoryState.bCursorActive) {
    // The history stands still while the user inspects it.
    T_N_PROCESS_vClearAllAccumulators();
    return;
  }
  // The range test comes first because s_Info dereferences the link, which is NULL above beam 6.
  // The null store covers a call made before the store was created.
  if (Beam >= HISTORY_STORES || s_Info(Beam).pTSUStore == nullptr) return;
  for (U32 n = 0; n < u32NumColumns; ++n) s_vOneColumn(Beam);

  const LAYER_ID view = S_SONARWINDOW_eCurrentView();
  // The automatic range is brought up to date once after all columns of the call, with the other
  // two locks already released. In the dual-beam views the second window takes over range and
  // redraw trigger, so both halves show the same depths.
  if (!SonarViewInfo.Window[0].bManualDepthRange) {
    L_MUTEX_LockWait(RES_S_INFO);
    vAutoSelectLowerDepthRange();
    vCalculateDisplayedDepthRanges(FALSE);
    if (view == SONAR_DUAL_BEAM_VIEW_PRIORITY || view == SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY) {
      const SONAR_WINDOW& w0 = SonarViewInfo.Window[0];
      SONAR_WINDOW& w1 = SonarViewInfo.Window[1];
      S_SONARWINDOW_vCopyRange(w0, w1);
      w1.bTriggerTotalScreenUpdate = w0.bTriggerTotalScreenUpdate;
    }
    L_MUTEX_Unlock(RES_S_INFO);
  }
  // Follows the range update and does not depend on the manual setting, so the zoom is set up from
  // the ranges as they now stand.
  if (view == SONAR_ZOOM_VIEW_PRIORITY || view == SONAR_ZOOM_ICE_VIEW_PRIORITY || view == 61) {
    L_MUTEX_LockWait(RES_S_INFO);
    vSetupZoomRange(FALSE, 0);
    L_MUTEX_Unlock(RES_S_INFO);
  }
  if (s_bRedrawView(view)) T_VIEW_vRequestPacedUpdate();
}

U32 T_N_HISTORY_u32ColumnsTaken(BEAM Beam, float* pfDepthMetres, FISH_TARGET_LIST* pFishList) {
  if (Beam >= HISTORY_STORES) return 0;
  // Depth, fish list and count are copied in one locked section and so belong to the same moment.
  // Either pointer may be null. The fish list can be older than the depth, because columns without
  // fish do not replace it. A beam out of range returns 0 and leaves both outputs as they were.
  L_MUTEX_LockWait(RES_TSU);
  const FULL_SCREEN_TSU& store = TSUStore[Beam];
  if (pfDepthMetres != nullptr)
    *pfDepthMetres = store.aTsuStore[(store.u32NextFreeColumn + TSU_COLUMNS - 1) % TSU_COLUMNS].fDepthMetres;
  if (pFishList != nullptr) *pFishList = s_aLastFish[Beam];
  const U32 u32Count = s_au32ColumnsTaken[Beam];
  L_MUTEX_Unlock(RES_TSU);
  return u32Count;
}
