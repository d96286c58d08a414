// Plumbview zoom window (view task): rebuilds the magnified picture around the sonar cursor
// from the stored imaging columns after each plumbview pane is drawn, and draws it with its
// frame and cursor ticks for the active-cursor information layer.
//
// Locks: the rebuild holds RES_S_INFO (28) for the window layout and the settings it reads,
// and takes RES_TSU (27) inside it for each stored column; nothing takes them the other way
// round. PvZoomWin and its bitmap are only touched on the view task's thread.
#include "sonarview/s_pvzoom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "screen/t_view.h"
#include "sonar/s_filter.h"
#include "sonar/s_fresample.h"
#include "sonar/s_water.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarwindow.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"

FV_ZOOM_WINDOW_TYPE PvZoomWin = {};

namespace {

constexpr U32 TRANSDUCER_FLANKVIEW_WITH_2D_BLEND = 34;
constexpr U32 COLUMN_BYTES = HISTORY_BITMAP_HEIGHT;  // the combine and the filter work on up to 480 rows
constexpr U32 FILTER_ROW = 480;
constexpr S32 ZOOM_FACTORS[4] = {0, 2, 4, 6};
constexpr S32 DATA_BOX_COLUMNS = 158;
constexpr U32 ENTRY_BLACK = 32;
constexpr U32 ENTRY_WHITE = 35;
constexpr U32 GRAY_PALETTE = 2;  // 'SDSC' value of the gray plumbview palette

U32 s_au32Buffer[PV_ZOOM_BUFFER_BYTES / sizeof(U32)];
BITMAP s_Bitmap;

// Work columns (view task only): the pings either side of a zoom column for each beam, the
// interpolated columns, the combined column and its colours, and the filter's three rows.
struct PingColumns {
  U8 au8Left[COLUMN_BYTES];
  U8 au8Right[COLUMN_BYTES];
  U8 au8Down[COLUMN_BYTES];
};
PingColumns s_Older, s_Newer;
U8 s_au8Left[COLUMN_BYTES], s_au8Right[COLUMN_BYTES], s_au8Down[COLUMN_BYTES];
U8 s_au8Combined[COLUMN_BYTES];
COLOR s_acColors[COLUMN_BYTES];
U8 s_au8FilterBuffer[3 * FILTER_ROW];
S32 s_s32FilterLine = 0;
POINT s_ptAsked = {};  // the cursor of the last rebuild, as 'ICPX', 'ICPY' gave it

COLOR s_color(U32 u32Entry) { return gCOLOR_pcolColorTable[u32Entry]; }

bool s_bCursor(S32* pX, S32* pY) {
  return H_DATABASE_bFetchS32(FCID_ICPX, pX, nullptr, nullptr) && H_DATABASE_bFetchS32(FCID_ICPY, pY, nullptr, nullptr);
}

bool s_bIn(LAYER_ID v, std::initializer_list<LAYER_ID> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// A plumbview pane: view 23 in any pane, 53 and 26 in the right pane, 59 in the left pane,
// 39, 40 and 41 in the right pane. -3 stands for the current view or pane.
bool s_bPlumbviewPane(LAYER_ID view, SPLIT_WINDOW_TYPE eSplit) {
  if (view == UNKNOWN_VIEW) view = U_VIEW_eCurrentView();
  if (eSplit == UNKNOWN_SPLIT) eSplit = U_VIEW_eCurrentSplit();
  if (view == PLUMBVIEW_VIEW_PRIORITY) return true;
  if (eSplit == SPLIT_LEFT_WINDOW) return view == CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY;
  if (eSplit == SPLIT_RIGHT_WINDOW)
    return s_bIn(view, {CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, PLUMBVIEW_PLUS_2D_VIEW_PRIORITY,
                        FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY, FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY,
                        CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY});
  return false;
}

// The sample of the 26 us clock at a depth in metres.
S32 s_s32DepthToSample(float fMetres) {
  const double d = static_cast<double>(fMetres) * 2000000.0 / g_u32SpeedOfSoundInWater;
  return (static_cast<S32>(std::max(d, 0.0)) + 13) / 26;
}

// The stores of the imaging beams for the current transducer.
struct Sources {
  const FULL_SCREEN_TSU* pLeft;
  const FULL_SCREEN_TSU* pRight;
  const FULL_SCREEN_TSU* pDown;  // only with transducer 34
};

Sources s_Sources(U32 u32PVXducer) {
  auto store = [](BEAM b) -> const FULL_SCREEN_TSU* {
    const BEAM_INFO* p = S_SONARWINDOW_pBeamLinks(b);
    return p != nullptr ? p->pTSUStore : nullptr;
  };
  if (T_N_HISTORY_bIsTruePV()) return {store(BEAM_PLUMBVIEW), store(BEAM_PLUMBVIEW), nullptr};
  return {store(BEAM_FLANKVIEW_LEFT), store(BEAM_FLANKVIEW_RIGHT),
          u32PVXducer == TRANSDUCER_FLANKVIEW_WITH_2D_BLEND ? store(BEAM_HIGH_FREQUENCY) : nullptr};
}

// Resamples samples u .. u + n of a stored column (only those it holds are real) into
// u32Length bytes.
void s_vResample(const TSU_STORE_COLUMN& c, U32 u, U32 n, U8* pu8Out, U32 u32Length) {
  const U32 u32Stored = std::min(c.u32SamplesInStore, c.u32TSUDataLength);
  const U32 u32Available = u32Stored > u ? std::min(u32Stored - u, n) : 0;
  if (n == 0 || u32Length == 0 || c.au8Data == nullptr) return;
  if (u32Available == 0) {
    std::memset(pu8Out, 0, u32Length);
    return;
  }
  S_FRESAMPLE_vFastResample(c.au8Data + u, n, u32Available, pu8Out, u32Length);
}

// First stored sample and count of a raw sample range at the column's sample factor.
void s_vRange(const TSU_STORE_COLUMN& c, S32 s32Min, S32 s32Max, U32* pu, U32* pn) {
  const S32 f = std::max<S32>(c.u8SampleFactor, 1);
  const S32 lo = std::max(s32Min, 0);
  *pu = static_cast<U32>(lo / f);
  *pn = s32Max > lo ? static_cast<U32>((s32Max - lo) / f) : 0;
}

// The geometry of the plumbview part of the pane (step of the rebuild that fixes the edges).
void s_vPane(const WINDOW_SPECIFICATION& spec, LAYER_ID view, S32* ps32CursorY) {
  FV_ZOOM_WINDOW_TYPE& z = PvZoomWin;
  const WINDOW_LOCATION& clip = spec.drawWindow;
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  z.s32LeftEdge = std::max(clip.s32ClipLeft, x0);
  z.s32RightEdge = clip.s32ClipRight;
  z.s32TopEdge = clip.s32ClipTop;
  z.s32BottomEdge = clip.s32ClipBottom;
  if (view == FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY)
    z.s32LeftEdge = (clip.s32ClipRight - clip.s32ClipLeft + x0) / 2 + 3;
  z.s32Width = z.s32RightEdge - z.s32LeftEdge;
  if (view == CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY) {
    // The plumbview half lies under the 2-D half, where the cursor moves.
    z.s32BottomEdge = 0;
    z.s32TopEdge = 240;
    z.s32Height = 240;
    *ps32CursorY -= 240;
  } else {
    z.s32Height = z.s32TopEdge - z.s32TopOffset - z.s32BottomEdge;
  }
}

// Places the window around the cursor, inside the pane.
void s_vPlace(S32 cx, S32 cy) {
  FV_ZOOM_WINDOW_TYPE& z = PvZoomWin;
  const S32 W = z.s32Width, F = z.s32TopEdge - z.s32BottomEdge;
  S32 x = z.s32LeftEdge;
  if (cx - z.s32LeftEdge >= W / 4) x = cx - W / 4;
  if (z.s32RightEdge - cx < W / 4) x = z.s32RightEdge - W / 2;
  S32 y = z.s32BottomEdge;
  if (cy - z.s32BottomEdge >= F / 4) y = cy - F / 4;
  if (cy > z.s32TopEdge || z.s32TopEdge - cy < F / 4) y = z.s32TopEdge - F / 2;
  z.ptWindow = {x + 4, y + 4};
}

// Everything one rebuild needs besides PvZoomWin.
struct Build {
  Sources src;
  U32 u32Newest;      // ring index of the newest stored column
  S32 s32First;       // raw sample range of the zoom
  S32 s32Last;
  U32 u32Xducer;      // 'YST2'
  S32 s32Share;       // split share of the other pane, percent
  bool bDataBoxes;
  S32 as32DepthRows[3];
  bool bDepthLines;
  COLOR colorDepthLine;
  FILTER_TYPE eFilter;
  bool bFilter;
  S8 s8Gain;
};

// The down column of transducer 34: nothing above the bottom, less the amplitude adjustment
// below it.
void s_vTrimDown(const Build& b, S32 H) {
  const S32 s2 = s_s32DepthToSample(S_SONARRANGES_fCurrentDepth());
  S32 s32Above = H;
  if (s2 >= b.s32First && s2 <= b.s32Last && b.s32Last > b.s32First)
    s32Above = static_cast<S32>(static_cast<S64>(s2 - b.s32First) * H / (b.s32Last - b.s32First));
  const S32 s32Adjust = static_cast<S32>(S_SONARHISTORY_u32AmplitudeAdjust());
  for (S32 r = 0; r < H; ++r)
    s_au8Down[r] = r < s32Above ? 0 : static_cast<U8>(std::max(0, static_cast<S32>(s_au8Down[r]) - s32Adjust));
}

// Writes colour column i of the zoom bitmap: colour 0 (the shallowest) at the window's top.
void s_vWriteColumn(S32 i, S32 H) {
  BITMAP* pBmp = PvZoomWin.pBitmap;
  COLOR* p = reinterpret_cast<COLOR*>(pBmp->pBuffer) + i;
  const size_t pitch = pBmp->__u32PixelWidthOfBuffer;
  for (S32 k = 0; k < H; ++k) p[pitch * static_cast<size_t>(H - 1 - k)] = s_acColors[k];
}

void s_vBuildColumns(const Build& b) {
  FV_ZOOM_WINDOW_TYPE& z = PvZoomWin;
  const S32 H = z.s32ZoomHeight, factor = z.s32ZoomFactor;
  const double dSpan = 100.0 / (100 - b.s32Share) * z.s32Width + (b.bDataBoxes ? DATA_BOX_COLUMNS : 0);
  const float fDepth = S_SONARRANGES_fCurrentDepth();
  std::memset(s_au8FilterBuffer, 0, sizeof s_au8FilterBuffer);
  s_s32FilterLine = 0;
  S64 s64CachedOlder = -1;
  for (S32 i = 0; i < z.s32ZoomWidth; ++i) {
    // Pings back from the newest to the pane column this zoom column shows.
    const double Z = 8 - z.ptCursor.x + dSpan - static_cast<double>(z.ptWindow.x + i - z.ptCursor.x) / factor;
    const S64 s64Back = static_cast<S64>(std::trunc(Z + 1));
    const double t = static_cast<double>(s64Back) - Z;
    const U32 u32Older = static_cast<U32>(((static_cast<S64>(b.u32Newest) - s64Back) % TSU_COLUMNS + TSU_COLUMNS) %
                                          TSU_COLUMNS);
    const U32 u32NewerIndex = u32Older + 1 >= TSU_COLUMNS ? 0 : u32Older + 1;
    if (static_cast<S64>(u32Older) != s64CachedOlder) {
      for (PingColumns* p : {&s_Older, &s_Newer}) std::memset(p, 0, sizeof *p);
      T_N_HISTORY_vBuildPvZoomColumn(u32Older, s_Older.au8Left, s_Older.au8Right, s_Older.au8Down, H, b.s32First,
                                     b.s32Last, b.s32First, b.s32Last, b.u32Xducer);
      T_N_HISTORY_vBuildPvZoomColumn(u32NewerIndex, s_Newer.au8Left, s_Newer.au8Right, s_Newer.au8Down, H, b.s32First,
                                     b.s32Last, b.s32First, b.s32Last, b.u32Xducer);
      s64CachedOlder = u32Older;
    }
    auto mix = [t](U8 o, U8 n) { return static_cast<U8>(o + t * (static_cast<S32>(n) - o)); };
    std::memset(s_au8Left, 0, sizeof s_au8Left);
    std::memset(s_au8Right, 0, sizeof s_au8Right);
    std::memset(s_au8Down, 0, sizeof s_au8Down);
    for (S32 r = 0; r < H; ++r) {
      s_au8Left[r] = mix(s_Older.au8Left[r], s_Newer.au8Left[r]);
      s_au8Right[r] = mix(s_Older.au8Right[r], s_Newer.au8Right[r]);
      s_au8Down[r] = mix(s_Older.au8Down[r], s_Newer.au8Down[r]);
    }
    if (b.u32Xducer == TRANSDUCER_FLANKVIEW_WITH_2D_BLEND) s_vTrimDown(b, H);
    std::memset(s_au8Combined, 0, sizeof s_au8Combined);
    vCombinePlumbviewBeams(s_au8Left, s_au8Right, s_au8Down, s_au8Combined, fDepth, TRUE);
    if (b.bFilter)
      S_FILTER_v2D_Flankview_Filter(static_cast<U32>(z.s32Height), s_au8Combined, s_au8Combined, b.eFilter,
                                    &s_s32FilterLine, s_au8FilterBuffer, FILTER_ROW);
    S_GRAYSCALE_vCategorize(s_au8Combined, s_acColors, nullptr, static_cast<U32>(H), z.pGrayScaleTable,
                            static_cast<U32>(H), b.s8Gain);
    if (b.bDepthLines)
      for (S32 row : b.as32DepthRows)
        if (row >= 0 && row < H) s_acColors[row] = b.colorDepthLine;
    s_vWriteColumn(i, H);
  }
}

// The zoom picture once the window is placed; RES_S_INFO is held.
void s_vRebuild() {
  FV_ZOOM_WINDOW_TYPE& z = PvZoomWin;
  const SONAR_WINDOW* pMain = S_SONARWINDOW_pBeamLinks(BEAM_PLUMBVIEW_COMBINED)->pMain;
  Build b{};
  b.u32Xducer = H_DATABASE_u32FetchOr(FCID_YST2, 0);
  b.src = s_Sources(b.u32Xducer);
  const bool bNeedDown = !T_N_HISTORY_bIsTruePV() && b.u32Xducer == TRANSDUCER_FLANKVIEW_WITH_2D_BLEND;
  if (pMain == nullptr || b.src.pLeft == nullptr || b.src.pRight == nullptr || (bNeedDown && b.src.pDown == nullptr))
    return;
  L_MUTEX_LockWait(RES_TSU);
  b.u32Newest = (b.src.pLeft->u32NextFreeColumn + TSU_COLUMNS - 1) % TSU_COLUMNS;
  L_MUTEX_Unlock(RES_TSU);

  // Samples per pixel of the main window, and the raw sample range the zoom shows (from the
  // window's own upper sample, which the top row of the pane shows).
  const S32 top = z.s32TopEdge, bottom = z.s32BottomEdge, factor = z.s32ZoomFactor;
  const S32 cy = z.ptCursor.y, wy = z.ptWindow.y, H = z.s32ZoomHeight;
  const S32 U = static_cast<S32>(pMain->u32UpperSample), L = static_cast<S32>(pMain->u32LowerSample);
  const double R = top > bottom ? static_cast<double>(L - U) / (top - bottom) : 0.0;
  b.s32First = U + static_cast<S32>(std::max(0.0, R * (top - cy - (wy + H - cy) / factor)));
  b.s32Last = U + static_cast<S32>(R * ((cy - wy) / factor + top - cy));

  const S32 K = z.s32Height / 4;
  for (S32 k = 1; k <= 3; ++k) b.as32DepthRows[k - 1] = (wy + H - cy) - (bottom - cy + 1 + k * K) * factor;
  b.bDepthLines = H_DATABASE_u32FetchOr(FCID_SSDL, 0) != 0;
  b.colorDepthLine = s_color(H_DATABASE_u32FetchOr(FCID_SDSC, 0) == GRAY_PALETTE ? ENTRY_BLACK : ENTRY_WHITE);

  const FOURCHARID fcidShare = z.eView == FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY    ? FCID_SZD3
                               : z.eView == CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY ? FCID_SZC1
                               : z.eView == PLUMBVIEW_PLUS_2D_VIEW_PRIORITY             ? FCID_SZD2
                                                                                         : 0;
  const U32 u32Share = fcidShare != 0 ? H_DATABASE_u32FetchOr(fcidShare, 0) : 0;
  b.s32Share = u32Share < 100 ? static_cast<S32>(u32Share) : 0;
  b.bDataBoxes = T_INFO_eDataBoxOption() == DATA_BOXES_ON;
  b.eFilter = static_cast<FILTER_TYPE>(SonarHistoryState.u32PlumbviewFilter);
  b.bFilter = b.eFilter != NO_FILTER && z.s32Height <= static_cast<S32>(FILTER_ROW);
  b.s8Gain = S_SONARWINDOW_pBeamLinks(BEAM_PLUMBVIEW)->s8Gain;
  s_vBuildColumns(b);
}

}  // namespace

void S_PVZOOM_vCreate(void) {
  PvZoomWin = {};
  PvZoomWin.pBitmap = G_BUFFERS_pCreateBitmap(PV_ZOOM_WIDTH, PV_ZOOM_HEIGHT, &s_Bitmap, s_au32Buffer);
  G_BMP_vSet(PvZoomWin.pBitmap, gCOLOR_pcolColorTable[0]);
  PvZoomWin.s32ZoomWidth = PV_ZOOM_WIDTH;
  PvZoomWin.s32ZoomHeight = PV_ZOOM_HEIGHT;
  PvZoomWin.bActive = FALSE;
  PvZoomWin.bForceUpdate = TRUE;
}

void T_N_HISTORY_vBuildPvZoomColumn(U32 u32Index, U8* pu8ZoomColumnL, U8* pu8ZoomColumnR, U8* pu8ZoomColumnD,
                                    S32 s32WindowHeight, S32 s32MinDepthL, S32 s32MaxDepthL, S32 s32MinDepthR,
                                    S32 s32MaxDepthR, U32 u32PVXducer) {
  if (s32WindowHeight <= 0 || u32Index >= TSU_COLUMNS) return;
  const U32 H = static_cast<U32>(s32WindowHeight);
  const bool bDown = u32PVXducer == TRANSDUCER_FLANKVIEW_WITH_2D_BLEND && !T_N_HISTORY_bIsTruePV();
  std::memset(pu8ZoomColumnL, 0, H);
  std::memset(pu8ZoomColumnR, 0, H);
  if (bDown && pu8ZoomColumnD != nullptr) std::memset(pu8ZoomColumnD, 0, H);
  const Sources src = s_Sources(u32PVXducer);
  if (src.pLeft == nullptr || src.pRight == nullptr || (bDown && (src.pDown == nullptr || pu8ZoomColumnD == nullptr)))
    return;

  L_MUTEX_LockWait(RES_TSU);
  const TSU_STORE_COLUMN& left = src.pLeft->aTsuStore[u32Index];
  U32 u = 0, n = 0;
  s_vRange(left, s32MinDepthL, s32MaxDepthL, &u, &n);
  s_vResample(left, u, n, pu8ZoomColumnL, H);
  const TSU_STORE_COLUMN& right = src.pRight->aTsuStore[u32Index];
  U32 ur = 0, nr = 0;
  s_vRange(right, s32MinDepthR, s32MaxDepthR, &ur, &nr);
  s_vResample(right, ur, nr, pu8ZoomColumnR, H - 1);
  if (bDown) s_vResample(src.pDown->aTsuStore[u32Index], u, n, pu8ZoomColumnD, H);
  L_MUTEX_Unlock(RES_TSU);
}

BOOLEAN T_N_HISTORY_bUpdatePvZoomWindow(WINDOW_SPECIFICATION* psWindowSpec) {
  FV_ZOOM_WINDOW_TYPE& z = PvZoomWin;
  if (psWindowSpec == nullptr || z.pBitmap == nullptr) return FALSE;
  const LAYER_ID view = psWindowSpec->currentLayer == UNKNOWN_VIEW ? U_VIEW_eCurrentView() : psWindowSpec->currentLayer;
  const SPLIT_WINDOW_TYPE eSplit =
      psWindowSpec->activeWindow == UNKNOWN_SPLIT ? U_VIEW_eCurrentSplit() : psWindowSpec->activeWindow;
  const U32 u32Zoom = H_DATABASE_u32FetchOr(FCID_IPVZ, 0);
  S32 cx = 0, cy = 0;
  if (!s_bPlumbviewPane(view, eSplit) || !T_INFO_bFCIDNonZero(FCID_ICAC) || u32Zoom == 0 || u32Zoom > 3 ||
      !s_bCursor(&cx, &cy)) {
    z.bActive = FALSE;
    return FALSE;
  }
  const S32 factor = ZOOM_FACTORS[u32Zoom];
  if (!z.bForceUpdate && z.bActive && factor == z.s32ZoomFactor && cx == s_ptAsked.x && cy == s_ptAsked.y &&
      view == z.eView)
    return TRUE;

  L_MUTEX_LockWait(RES_S_INFO);
  z.s32ZoomFactor = factor;
  z.pGrayScaleTable = S_SONARPALETTE_pPlumbviewTable(0);
  z.eView = view;
  z.bForceUpdate = FALSE;
  S32 s32PaneCursorY = cy;
  s_vPane(*psWindowSpec, view, &s32PaneCursorY);
  const S32 F = z.s32TopEdge - z.s32BottomEdge;
  const S32 zw = z.s32Width / 2 - 8, zh = F / 2 - 8;
  if (zw <= 0 || zh <= 0 || static_cast<U64>(zw + 1) * static_cast<U64>(zh + 1) * sizeof(COLOR) > sizeof s_au32Buffer) {
    // A pane too small (or too large) for a zoom window.
    z.bActive = FALSE;
    L_MUTEX_Unlock(RES_S_INFO);
    return FALSE;
  }
  s_ptAsked = {cx, cy};
  z.ptCursor = {cx, s32PaneCursorY};
  s_vPlace(cx, s32PaneCursorY);
  if (zw != z.s32ZoomWidth || zh != z.s32ZoomHeight || z.pBitmap->pixels_wide != zw || z.pBitmap->pixels_high != zh) {
    z.pBitmap = G_BUFFERS_pCreateBitmap(static_cast<U32>(zw), static_cast<U32>(zh), &s_Bitmap, s_au32Buffer);
    z.s32ZoomWidth = zw;
    z.s32ZoomHeight = zh;
  }
  G_BMP_vSet(z.pBitmap, gCOLOR_pcolColorTable[0]);
  T_N_HISTORY_vSetSonarColorTable(H_DATABASE_u32FetchOr(FCID_SDSC, 0));
  s_vRebuild();
  z.bActive = TRUE;
  L_MUTEX_Unlock(RES_S_INFO);
  return TRUE;
}

BOOLEAN T_N_HISTORY_bDrawPvZoomWindow(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, S32* ps32ZoomFactor,
                                      S32* ps32TopOffset) {
  S32 cx = 0, cy = 0;
  if (s_bCursor(&cx, &cy) && U_VIEW_eCurrentView() == CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY &&
      U_VIEW_eCurrentSplit() == SPLIT_RIGHT_WINDOW) {
    // The cursor's twin in the plumbview half, under the 2-D half where the cursor moves.
    const POINT a = {cx - static_cast<S32>(G_ICON_u32GetWidth(&Cursor_icon)) / 2 + 1,
                     cy - static_cast<S32>(G_ICON_u32GetHeight(&Cursor_icon)) / 2 - 240};
    G_ICON_vPut(pBitmap, &Cursor_icon, &a);
  }
  const FV_ZOOM_WINDOW_TYPE& z = PvZoomWin;
  const LAYER_ID view = psWindowSpec == nullptr ? UNKNOWN_VIEW : psWindowSpec->currentLayer;
  const SPLIT_WINDOW_TYPE eSplit = psWindowSpec == nullptr ? UNKNOWN_SPLIT : psWindowSpec->activeWindow;
  if (!z.bActive || z.pBitmap == nullptr || !s_bPlumbviewPane(view, eSplit)) {
    if (ps32ZoomFactor != nullptr) *ps32ZoomFactor = 0;
    if (ps32TopOffset != nullptr) *ps32TopOffset = 0;
    return FALSE;
  }
  auto box = [pBitmap](U32 u32Entry, S32 x, S32 y, S32 w, S32 h) {
    if (w <= 0 || h <= 0) return;
    const POINT a = {x, y};
    G_BOX_vDrawFilled(pBitmap, s_color(u32Entry), &a, static_cast<U32>(w), static_cast<U32>(h));
  };
  const S32 x = z.ptWindow.x, y = z.ptWindow.y, W = z.s32ZoomWidth, H = z.s32ZoomHeight;
  box(ENTRY_WHITE, x - 4, y - 4, W + 8, H + 8);
  box(ENTRY_BLACK, x - 3, y - 3, W + 6, H + 6);
  box(ENTRY_WHITE, x - 1, y - 1, W + 2, H + 2);
  for (S32 j = 0; j < H; ++j)
    for (S32 i = 0; i < W; ++i) G_PIXEL_vPut(pBitmap, x + i, y + j, G_PIXEL_colorGetPhysicalPixel(z.pBitmap, i, j));

  // Ticks where the cursor's lines cross the frame.
  S32 tx = z.s32RightEdge - 3;
  if (z.ptCursor.x < tx) tx = std::max(z.ptCursor.x - 1, z.s32LeftEdge + 1);
  S32 ty = z.s32TopEdge - 3;
  if (z.ptCursor.y < ty) ty = std::max(z.ptCursor.y - 1, 1);
  if (z.s32BottomEdge + 1 >= ty) ty = z.s32BottomEdge + 2;
  for (S32 yv : {y - 25, y + H - 13}) {
    box(ENTRY_WHITE, tx - 1, yv, 4, 38);
    box(ENTRY_BLACK, tx, yv + 1, 2, 36);
  }
  const POINT horizontal[2] = {{x - 25, ty - 1}, {x + W - 13, ty - 2}};
  for (const POINT& p : horizontal) {
    box(ENTRY_WHITE, p.x, p.y, 38, 4);
    box(ENTRY_BLACK, p.x + 1, p.y + 1, 36, 2);
  }
  if (ps32ZoomFactor != nullptr) *ps32ZoomFactor = z.s32ZoomFactor;
  if (ps32TopOffset != nullptr) *ps32TopOffset = z.s32TopOffset;
  return TRUE;
}
