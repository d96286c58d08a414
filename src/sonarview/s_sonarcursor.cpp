// The sonar cursor of the sonar views, on the history task: switching it on, and turning its
// screen position into what lies under it (depth or slant range at the cursor, depth of the
// ping column under it, and that column's position as Mercator metres, datum degrees and
// distance and bearing from the boat). The results go to the data store for the cursor box and
// the navigation task; semaphore 104 asks the view task for a redraw.
#include "sonarview/s_sonarcursor.h"

#include <cmath>
#include <initializer_list>
#include <cstdlib>

#include "nav/nv_math.h"
#include "nav/u_datum.h"
#include "nav/u_nav.h"
#include "nav/u_nav_bearing.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_historystore.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/t_n_history.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "lang_messages.h"
#include "system/menu_priority.h"
#include "system/u_reset.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

constexpr U32 WRITER = 2;
// Signed copy of the ring length, because column offsets can go below zero and mixing them with an
// unsigned count would wrap them to huge values.
constexpr S32 RING = static_cast<S32>(TSU_COLUMNS);

// Whether the cursor data are valid ('ICCV'); FALSE while a zoom-view cursor sits over the
// LPW strip.
BOOLEAN s_bCursorDataValid = TRUE;

// Callers use their pointer straight after this call without a return of their own, and the
// vertical update relies on it to leave range set on each path past its switch, so it must not
// come back.
[[noreturn]] void s_vFatal(const char* pcText, U32 u32Line) {
  ERROR_error(__FILE__, u32Line, pcText);
  U_RESET_vReset(0, 0);
}

// The ring index of the column under the cursor from k = next free column + offset from the
// newest column (the newest is k - 1; k <= 0 wraps to the end of the ring).
S32 s_s32Column(S32 k) {
  // For k = 1 this gives index 0, for k = 0 the last slot, RING - 1, and for k = -5 RING - 6. The
  // remainder of a negative number is negative in C++, so an offset of more than a whole ring
  // needs the correction on the next line.
  S32 idx = (k > 0 ? k - 1 : k + RING - 1) % RING;
  return idx < 0 ? idx + RING : idx;
}

// Keeps the module state and the data store in step. The horizontal depth calculation reads the
// position back from the store, so this has to run before it.
void s_vWritePosition(const POINT& c) {
  SonarHistoryState.CurrentCursorPosition = c;
  H_DATABASE_bUpdateValueS32(FCID_ICPX, c.x, WRITER);
  H_DATABASE_bUpdateValueS32(FCID_ICPY, c.y, WRITER);
}

// Stores metres tagged as a depth and never stale, so a cursor that rests in one place keeps its
// reading.
void s_vWriteDepth(FOURCHARID id, float fMetres) {
  H_DATABASE_bUpdateEverythingFloat(id, fMetres, WRITER, D_DEPTH, nullptr, DB_NEVER_STALE);
}

// The column store behind window 0 of a horizontally scrolling picture.
FULL_SCREEN_TSU* s_pHorizStore(void) {
  // Beams 0 to 4 own a store, while 5 and 6 have to be mapped to one of those. For 5 the lowest
  // beam whose blend entry is 5 and which has a store wins; beam 4 ends the search even when its
  // store is null. A null result makes the position update reset the unit.
  const BEAM b = SonarViewInfo.Window[0].Beam;
  auto store = [](BEAM beam) -> FULL_SCREEN_TSU* {
    const BEAM_INFO* p = S_HISTORYSTORE_pBeamInfo(beam);
    return p ? p->pTSUStore : nullptr;
  };
  if (b <= 4) return store(b);
  if (b == 6) return store(T_N_HISTORY_bIsTruePV() ? 4 : 2);
  if (b == 5) {
    for (BEAM beam = 0; beam <= 4; ++beam) {
      const BEAM_BLEND* pBlend = S_SONARHISTORY_pBeamBlend(beam);
      if (pBlend && pBlend->beamBlend == 5 && (store(beam) || beam == 4)) return store(beam);
    }
  }
  return nullptr;
}

}  // namespace

BOOLEAN S_SONARCURSOR_bCursorDataValid(void) { return s_bCursorDataValid; }

// Publishes one position in three forms: Mercator metres as given, distance and bearing from the
// boat, and degrees in the user's datum. ICLV turns TRUE last, after the values it vouches for
// have been written. Both pointers are read without a check and must not be null.
void vUpdateCursorNavData(const S32* ps32LongitudeMM, const S32* ps32LatitudeMM) {
  H_DATABASE_bUpdateValueS32(FCID_ICLN, *ps32LongitudeMM, WRITER);
  H_DATABASE_bUpdateValueS32(FCID_ICLT, *ps32LatitudeMM, WRITER);
  POINT boat{0, 0};
  BOOLEAN bLonValid = FALSE, bLatValid = FALSE;
  // Both coordinates must be present and flagged valid; the flags start FALSE, so a failed fetch
  // counts as no boat position.
  const bool bBoat = H_DATABASE_bFetchS32(FCID_ILON, &boat.x, &bLonValid, nullptr) &&
                     H_DATABASE_bFetchS32(FCID_ILAT, &boat.y, &bLatValid, nullptr) && bLonValid && bLatValid;
  const POINT cursor{*ps32LongitudeMM, *ps32LatitudeMM};
  if (bBoat) {
    T_NAV_vUpdateCursorDistAndBearing(&boat, &cursor);
  } else {
    // Without a boat position there is no distance or bearing: a value measured from (0, 0),
    // or the last one before the fix was lost, would be a plausible-looking wrong number.
    for (FOURCHARID id : {FCID_ICBD, FCID_ICBH})
      if (H_DATABASE_bFetch(id, nullptr, nullptr, nullptr)) H_DATABASE_vDeleteEntry(id);
  }
  POSITION pos{0.0, 0.0};
  nv_MeterToDegr(&cursor, &pos);
  U32 u32Datum = 0;
  // When no datum setting can be fetched, the degrees go out unshifted.
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, nullptr, nullptr)) {
    double dLat = pos.lat, dLon = pos.lon;
    WGS84_2_Datum(pos.lat, pos.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
    pos.lat = dLat;
    pos.lon = dLon;
  }
  H_DATABASE_bUpdateEverythingFloat(FCID_ICTD, static_cast<float>(pos.lat), WRITER, D_POSITION_LAT, nullptr,
                                    DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ICND, static_cast<float>(pos.lon), WRITER, D_POSITION_LON, nullptr,
                                    DB_NEVER_STALE);
  H_DATABASE_bUpdateValueBoolean(FCID_ICLV, TRUE, WRITER);
}

// Interpolates the depth linearly between the clip edges of the cursor pane, after choosing which
// window's range applies: 1 for the zoom picture, 0 otherwise. It works from the stored ICPX and
// ICPY, not from an argument.
void vUpdateCursorDepthHorizScroll(void) {
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  const LAYER_ID view = U_VIEW_eCurrentView();
  int w = 0;
  if (view == SONAR_ZOOM_VIEW_PRIORITY || view == SONAR_ZOOM_ICE_VIEW_PRIORITY) {
    S32 x = 0;
    BOOLEAN bValid = FALSE;
    // Rightmost x that still counts as the zoom picture. With an unzoomed width of 200 and the
    // flasher off it is 596; with the flasher on and a strip of 40 at multiplier 1 it is 556.
    const float fLimit = 796.0f - static_cast<float>(s.u32UnZoomedWidth) -
                         static_cast<float>(s.bFlasherICEOn ? s.u32SonarZoomLpwWidth : 0) *
                             s.fZoomViewLpwWidthMultiplier;
    if (H_DATABASE_bFetchS32(FCID_ICPX, &x, &bValid, nullptr) && bValid && static_cast<float>(x) <= fLimit) w = 1;
  } else if (view == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY && U_VIEW_eCurrentSplit() == SPLIT_RIGHT_WINDOW) {
    w = 1;
  }
  S32 y = 0;
  if (!H_DATABASE_bFetchS32(FCID_ICPY, &y, nullptr, nullptr)) return;
  const float bottom = static_cast<float>(s.CursorWindow.s32ClipBottom);
  const float top = static_cast<float>(s.CursorWindow.s32ClipTop);
  if (top == bottom) return;  // no pane to measure in
  const SONAR_WINDOW& win = SonarViewInfo.Window[w];
  const float upper = win.fUpperDisplayedMetres;
  const float lower = win.fLowerDisplayedMetres;
  const float fy = static_cast<float>(y);
  float fDepth;
  // Under bottom lock the lower limit counts as negative, so with upper 5 and lower 1 the top edge
  // reads 5 and the bottom edge -1. The plain case runs from upper to lower: with 0 and 40 on rows
  // 0 to 480, row 120 gives 40 - 30 = 10.
  if (SonarViewInfo.bBottomLockZoom && w == 1)
    fDepth = (fy - bottom) * (lower + upper) / (top - bottom) - lower;
  else
    fDepth = lower + (fy - bottom) * (upper - lower) / (top - bottom);
  s_vWriteDepth(FCID_ICCD, fDepth);
}

// Finds the ping column under the cursor by its distance from edge, the x at which the newest
// column is taken to lie. Each view kind sets edge differently; s32RightPixel serves where no
// special case applies.
void vUpdateSonarCursorPositionHorizScroll(const POINT* pCursor, S32 s32RightPixel) {
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  const POINT c = *pCursor;
  const LAYER_ID view = U_VIEW_eCurrentView();
  S32 edge = s32RightPixel;
  if (view == SONAR_ZOOM_VIEW_PRIORITY || view == SONAR_ZOOM_ICE_VIEW_PRIORITY) {
    const float fLpw = static_cast<float>(s.u32SonarZoomLpwWidth) * s.fZoomViewLpwWidthMultiplier;
    // E is the right end of the LPW strip. With an unzoomed width of 200 and a strip of 40, E is
    // 560: x from 521 to 559 is on the strip, x up to 520 is measured from 556, and x from 560 on
    // from the right pixel.
    const float E = 800.0f - static_cast<float>(s.u32UnZoomedWidth) - fLpw;
    const S32 iE = static_cast<S32>(E);
    edge = static_cast<float>(c.x) <= E - 4.0f ? static_cast<S32>(E - 4.0f) : s32RightPixel;
    // The strip shows no ping history, so the cursor moves and is redrawn but no depth or location
    // is derived. The flags are written on the change alone, not on each move across the strip.
    if (static_cast<float>(iE) - fLpw < static_cast<float>(c.x) && c.x < iE) {
      s_vWritePosition(c);
      if (s_bCursorDataValid) {
        s_bCursorDataValid = FALSE;
        H_DATABASE_bUpdateValueBoolean(FCID_ICCV, FALSE, WRITER);
        H_DATABASE_bUpdateValueBoolean(FCID_ICLV, FALSE, WRITER);
      }
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      return;
    }
    // Back off the strip. ICLV needs no write here, since vUpdateCursorNavData sets it further
    // down.
    if (!s_bCursorDataValid) {
      s_bCursorDataValid = TRUE;
      H_DATABASE_bUpdateValueBoolean(FCID_ICCV, TRUE, WRITER);
    }
  } else if (view == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY) {
    edge = static_cast<S32>(800.0f - static_cast<float>(s.u32SonarFlasherZoomLpwWidth) *
                                         s.fFlasherZoomViewLpwWidthMultiplier);
  } else if (view == SONAR_DUAL_BEAM_VIEW_PRIORITY || view == SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY) {
    // The two beams sit side by side, each with its own newest column; the left picture ends at x
    // 477.
    edge = c.x < 478 ? 477 : s32RightPixel;
  }
  FULL_SCREEN_TSU* pStore = s_pHorizStore();
  if (!pStore) s_vFatal("No TSUStore for Window 0", __LINE__);
  s_vWritePosition(c);
  // The column is copied whole under the lock so that its location and depth belong to the same
  // ping, and the data store calls below run without holding RES_TSU.
  L_MUTEX_LockWait(RES_TSU);
  // With next free column 100, edge 799 and x 789, k is 90 and the index 89, ten columns older
  // than the newest at 99.
  const S32 k = static_cast<S32>(pStore->u32NextFreeColumn) + c.x - edge;
  const TSU_STORE_COLUMN column = pStore->aTsuStore[s_s32Column(k)];
  L_MUTEX_Unlock(RES_TSU);
  // Has to follow s_vWritePosition, whose stored row it reads.
  vUpdateCursorDepthHorizScroll();
  vUpdateCursorNavData(&column.Location.s32LongitudeMM, &column.Location.s32LatitudeMM);
  s_vWriteDepth(FCID_ICDP, column.fDepthMetres);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Here rows are pings and x is slant range to either side. The column gives the boat's place and
// heading at that ping; the range under the cursor is then projected sideways from it to get the
// position of the spot itself.
void vUpdateSonarCursorPositionVerticalScroll(const POINT* pCursor, const WINDOW_LOCATION* pWindow) {
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  const POINT c = *pCursor;
  const WINDOW_LOCATION& win = *pWindow;
  const BEAM_INFO* pInfo = S_HISTORYSTORE_pBeamInfo(SonarViewInfo.Window[0].Beam != 0 ? 1 : 0);
  FULL_SCREEN_TSU* pStore = pInfo ? pInfo->pTSUStore : nullptr;
  if (!pStore) s_vFatal("No TSUStore for Window 0", __LINE__);
  s_vWritePosition(c);
  const LAYER_ID view = U_VIEW_eCurrentView();
  const SPLIT_WINDOW_TYPE eSplit = U_VIEW_eCurrentSplit();
  // In the two-flankview view the upper picture is the left pane, the lower one the right.
  const bool bUpperPane = view == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY && eSplit != SPLIT_RIGHT_WINDOW;
  const bool bLowerPane = view == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY && eSplit == SPLIT_RIGHT_WINDOW;
  const S32 top = bLowerPane ? win.s32ClipTop : 479;
  L_MUTEX_LockWait(RES_TSU);
  // Outside the lower pane row 479 is the newest ping: with next free column 100 and y 469, k is
  // 90 and the index 89.
  const S32 k = static_cast<S32>(pStore->u32NextFreeColumn) - (top - c.y);
  const TSU_STORE_COLUMN column = pStore->aTsuStore[s_s32Column(k)];
  L_MUTEX_Unlock(RES_TSU);

  // Without a heading the sideways offset cannot be turned into north and east, so nothing beyond
  // the screen position is written.
  if (column.HeadingSource == HEADING_SOURCE_NO_DATA) {
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  S32 lon = column.Location.s32LongitudeMM;
  S32 lat = column.Location.s32LatitudeMM;
  if (!column.Location.bPositionValid) {
    vUpdateCursorNavData(&lon, &lat);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  U32 u32Side = s.u32SideBeamView;
  int d = 1;
  // Each pane has its own side setting and its own window index, from which the displayed range is
  // taken.
  if (bUpperPane) {
    u32Side = s.u32SideBeamViewUpper;
    d = 5;
  } else if (bLowerPane) {
    u32Side = s.u32SideBeamViewLower;
    d = 3;
  }
  const float upper = SonarViewInfo.Window[d].fUpperDisplayedMetres;
  const float lower = SonarViewInfo.Window[d].fLowerDisplayedMetres;
  const float x = static_cast<float>(c.x);
  const float L = static_cast<float>(win.s32ClipLeft);
  const float R = static_cast<float>(win.s32ClipRight);
  const float W = R - L;
  if (W == 0.0f) {  // a pane without width: nothing to measure
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  float range;
  // The range is signed, negative to the left of the boat. On a pane from 0 to 800 showing 0 to
  // 40, x 200 gives 10 for the right side alone, -20 for both sides and -30 for the left side
  // alone.
  switch (u32Side) {
    case 2: range = (x - L) * (lower - upper) / W + upper; break;
    case 3: range = 2.0f * (lower - upper) * (x - L - W / 2.0f) / W + upper; break;
    case 1: range = -((R - x) * (lower - upper) / W + upper); break;
    default: s_vFatal("Invalid SSWV", __LINE__);
  }
  const float fAbs = std::fabs(range);
  s_vWriteDepth(FCID_ICCD, fAbs);
  // The column's depth was measured below the boat, so it is reported just within 2 m of the
  // centre line; farther out 0 is written.
  s_vWriteDepth(FCID_ICDP, fAbs <= 2.0f ? column.fDepthMetres : 0.0f);
  const float depth = column.fDepthMetres;
  double h = 0.0;
  // Slant range and depth form a right triangle: range -50 over depth 30 gives h = -40. A range no
  // longer than the depth has not reached the bottom, so h stays 0 and the position is the boat's
  // own.
  if (fAbs > depth) h = std::copysign(std::sqrt(static_cast<double>(range) * range - static_cast<double>(depth) * depth),
                                      static_cast<double>(range));
  // Scales ground distance to Mercator metres at the column's latitude, so it must come before lat
  // is changed below.
  const S32 m = static_cast<S32>(h / 1024.0 * U_NAV_u16ScalingMMPerKm(lat) + 0.5);
  const S32 theta = static_cast<S32>(column.fHeadingTrueDegrees + 0.5f);
  // Moves at right angles to the heading: heading 0 adds m to the longitude, heading 90 takes it
  // from the latitude. The sine and cosine are scaled by 65536, so the product needs 64 bits.
  lat = lat - static_cast<S32>(static_cast<S64>(m) * U_NAV_nIntSin(theta) / 65536);
  lon = lon + static_cast<S32>(static_cast<S64>(m) * U_NAV_nIntCos(theta) / 65536);
  vUpdateCursorNavData(&lon, &lat);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Puts the cursor in the middle of its pane, works out what lies there, and then marks it active.
// CursorWindow must already describe the current pane.
void T_N_HISTORY_vSetCursorActive(void) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  const WINDOW_LOCATION& w = s.CursorWindow;
  const S32 x0 = s.u32DataBoxOption == 2 ? 160 : 0;
  BOOLEAN bReadouts = FALSE;
  H_DATABASE_bFetchBoolean(FCID_FVRO, &bReadouts, nullptr, nullptr);
  const LAYER_ID view = U_VIEW_eCurrentView();
  POINT c{(w.s32ClipLeft + w.s32ClipRight) / 2, (w.s32ClipTop + w.s32ClipBottom) / 2};
  // With data box option 2 the left 160 pixels are left out of the centring: a pane from 0 to 799
  // gets x 479 instead of 399. The two side views do this only while the readouts are on.
  if ((bReadouts || (view != SONAR_SIDEVIEW && view != SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY)) && w.s32ClipLeft < x0)
    c.x = (x0 + w.s32ClipRight) / 2;
  s.CurrentCursorPosition = c;
  const SPLIT_WINDOW_TYPE eSplit = U_VIEW_eCurrentSplit();
  // In other views the position stays in the module state and no depth or location is computed.
  if (T_N_HISTORY_bIsMyCursorView(view, eSplit)) {
    if (bVerticalScrollingWindow(view, eSplit))
      vUpdateSonarCursorPositionVerticalScroll(&c, &w);
    else
      vUpdateSonarCursorPositionHorizScroll(&c, w.s32ClipRight);
  }
  U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_BIT_EXIT, KEY_DOWN, TRUE, TRUE, CURSOR_8, REGISTER_VIEW);
  s.bCursorActive = TRUE;
  log_me("[%d]%s: cursor on at %d, %d in view %d", __LINE__, __func__, static_cast<int>(c.x), static_cast<int>(c.y),
         static_cast<int>(view));
  H_DATABASE_bUpdateValueBoolean(FCID_ICAC, TRUE, WRITER);
  // The zoom choice goes back to 0, Off, at each activation, before the menu that edits it is
  // registered.
  H_DATABASE_bUpdateEverythingU32(FCID_IPVZ, 0, WRITER, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  const bool bPlumbviewPane = view == PLUMBVIEW_VIEW_PRIORITY ||
                              ((view == 26 || view == 53) && eSplit == SPLIT_RIGHT_WINDOW) ||
                              (view == 59 && eSplit == SPLIT_LEFT_WINDOW) ||
                              ((view == 39 || view == 40 || view == 41) && eSplit == SPLIT_RIGHT_WINDOW);
  if (bPlumbviewPane) {
    static constexpr MENU_TEXT ZOOM_CHOICES[] = {Off, Zoom_2x, Zoom_4x, Zoom_6x};
    // Runs parallel to ZOOM_CHOICES; both must keep the length of 4 passed below.
    static constexpr U32 ZOOM_VALUES[] = {0, 1, 2, 3};
    U_MENU_bRegisterHotSelectorMenu(PV_Zoom, nullptr, MENU_PV_ZOOM, FCID_IPVZ, 4, ZOOM_CHOICES, ZOOM_VALUES,
                                    M_BASIC, PLUMBVIEW_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  }
}
