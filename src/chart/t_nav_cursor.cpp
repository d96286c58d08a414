// Chart cursor, cursor waypoint and marks (navigation module). The cursor pad is handled on
// the navigation task, which alone uses the snapping state; the Mark action runs on its
// caller's thread (menu, navigation or remote task). Results are published in the data
// store, from which the chart overlays draw the cursor.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_host.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/t_nav_visible.h"
#include "nav/u_datum.h"
#include "nav/u_nav.h"
#include "nav/u_nav_format.h"
#include "platform/chartkit/chartkit.h"
#include "screen/t_view.h"
#include "sonarview/t_n_history.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/key_types.h"
#include "system/menu_priority.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"

using namespace tnav;

namespace {

// Eastings are held in the closed range -kMaxX to kMaxX. kWrapX is exactly twice kMaxX, one full
// turn around the globe, so a change to one constant needs the same change to the other.
constexpr S32 kMaxX = 20038300;
constexpr S32 kWrapX = 40076600;
constexpr S32 kMaxY = 15433198;
constexpr S64 kOnePixelScale = 1048576;  // 'ICPM' of one pixel per Mercator metre
constexpr U32 kKeyExit = 0x08;

// The key repeat count already used up when the cursor last snapped to a waypoint. Zero means that
// the current key press has not snapped yet; s_vChart resets it when a new press starts.
S32 s_nSnapCount = 0;
POINT s_ptLastSnap = {};
U16 s_lastKeyDownDirection = 0;

void s_vRegisterExit(void) {
  U_KEYBOARD_bRegisterKeys(M_NAV, kKeyExit, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
}

// Calling this with the cursor already active does nothing, so the exit key is registered once per
// activation. T_NAV_vMakeCursorInactive undoes both parts, the flag and the key.
void s_vActivate(void) {
  if (H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE)) return;
  H_DATABASE_bUpdateEverythingBoolean(FCID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_vRegisterExit();
}

// Brings an easting back into range after a step over the date line: 20038400 becomes -20038200.
// The argument is 64 bits wide so that the caller can add a step to a 32-bit coordinate without
// overflow.
S32 s_nWrapX(S64 x) {
  while (x > kMaxX) x -= kWrapX;
  while (x < -kMaxX) x += kWrapX;
  return static_cast<S32>(x);
}

// Succeeds only when both coordinates are in the store; otherwise the caller's point is left
// untouched. Latitude metres go to y and longitude metres to x.
BOOLEAN s_bFetchCursor(POINT* pCursor) {
  S32 y = 0, x = 0;
  if (!H_DATABASE_bFetchS32(FCID_ICLT, &y, nullptr, nullptr) || !H_DATABASE_bFetchS32(FCID_ICLN, &x, nullptr, nullptr))
    return FALSE;
  *pCursor = POINT{x, y};
  return TRUE;
}

// IHDC is preferred, IHDG is the fallback, and 0 is returned when neither can be read.
float s_fBoatHeading(void) {
  float f = 0.0f;
  if (H_DATABASE_bFetchFloat(FCID_IHDC, &f, nullptr, nullptr)) return f;
  return H_DATABASE_fFetchOr(FCID_IHDG, 0.0f);
}

void s_vPublishPosition(const POINT& cursor) {
  H_DATABASE_bUpdateEverythingS32(FCID_ICLT, cursor.y, P_NORMAL, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_ICLN, cursor.x, P_NORMAL, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
}

void s_vPublishHeading(float fHeading) {
  H_DATABASE_bUpdateEverythingFloat(FCID_ICHD, fHeading, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
}

// Degrees in the map datum, and bearing and distance from the boat.
void s_vPublishDerived(const POINT& cursor) {
  POSITION pos = {};
  nv_MeterToDegr(&cursor, &pos);
  // The undisturbed conversion result is the default, so it is published as it stands when no map
  // datum is stored.
  double dLat = pos.lat, dLon = pos.lon;
  U32 u32Datum = 0;
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, nullptr, nullptr)) {
    WGS84_2_Datum(pos.lat, pos.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
  }
  H_DATABASE_bUpdateEverythingFloat(FCID_ICTD, static_cast<float>(dLat), P_NORMAL, D_POSITION_LAT, nullptr,
                                    DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ICND, static_cast<float>(dLon), P_NORMAL, D_POSITION_LON, nullptr,
                                    DB_NEVER_STALE);
  POINT boat = {};
  // Without a boat position there is nothing to measure from, and bearing and distance are not
  // updated.
  if (bGetBoatPosition(&boat)) T_NAV_vUpdateCursorDistAndBearing(&boat, &cursor);
}

// Relies on the eight direction codes being consecutive and clockwise from north: north-east is
// one past north and gives 45, north-west is seven past and gives 315. Any other code gives 0.
U16 s_u16Direction(S32 eCursor) {
  return static_cast<U16>(eCursor >= CURSOR_NORTH && eCursor <= CURSOR_NORTH_WEST ? (eCursor - CURSOR_NORTH) * 45 : 0);
}

// One step of the cursor in pixels for repeat count n.
S64 s_nStepPixels(S32 n, S64 nScale) {
  // The step grows quickly at first and then more slowly while a key is held: 1 pixel for n = 1, 7
  // for n = 2, 55 for n = 10, then 57 for n = 11. The two formulas nearly meet at the change, so
  // the speed does not jump.
  S64 s = n <= 1 ? 1 : (n < 11 ? 6 * S64{n} - 5 : 2 * S64{n} + 35);
  if (nScale > kOnePixelScale) {
    // Above one pixel per metre a small step would be cut to zero whole metres and the cursor
    // would stick. Rounding up gives the pixels that make at least one metre: a scale of 3145728
    // is three pixels per metre, so the step is at least 3.
    const S64 nMin = (nScale + kOnePixelScale - 1) / kOnePixelScale;
    s = std::max(s, nMin);
  }
  return s;
}

// Distance of a point from the last snap in pixels at the chart scale.
double s_dPixelsFromLastSnap(const POINT& pt, S64 nScale) {
  const double dMetres = std::hypot(double(pt.x) - s_ptLastSnap.x, double(pt.y) - s_ptLastSnap.y);
  return static_cast<double>(nScale) / static_cast<double>(kOnePixelScale) * dMetres;
}

// Moves the cursor along its own heading and turns it, instead of stepping in screen directions.
// North and south keys go forward and back, east and west keys turn, and a diagonal key does both
// in one event.
void s_vBirdsEye(S32 eCursor, U32 u32Count, S32 eState) {
  S32 nScale = 0;
  H_DATABASE_bFetchS32(FCID_IBPM, &nScale, nullptr, nullptr);
  const BOOLEAN bActive = H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE);
  POINT cursor = {};
  float fHeading = 0.0f;
  // All three values must be present to continue from the stored cursor. If one is missing,
  // position and heading are both taken afresh from the boat, so that an old position is not
  // paired with a new heading.
  if (!bActive || !s_bFetchCursor(&cursor) || !H_DATABASE_bFetchFloat(FCID_ICHD, &fHeading, nullptr, nullptr)) {
    bGetBoatPosition(&cursor);
    fHeading = s_fBoatHeading();
  }
  BOOLEAN bMoved = FALSE;
  if (eState == KEY_DOWN) {
    S32 nSign = 0;
    if (eCursor == CURSOR_NORTH || eCursor == CURSOR_NORTH_EAST || eCursor == CURSOR_NORTH_WEST) nSign = 1;
    if (eCursor == CURSOR_SOUTH || eCursor == CURSOR_SOUTH_EAST || eCursor == CURSOR_SOUTH_WEST) nSign = -1;
    if (nSign != 0) {
      // The step length shrinks as the scale grows: 1048576 gives 8, and very large scales are
      // held at 1. A scale that is missing or not positive takes the upper limit, which also
      // avoids a division by zero.
      const S64 d = nScale > 0 ? std::clamp<S64>(8388608 / nScale, 1, 32767) : 32767;
      const S32 nDeg = static_cast<S32>(std::lrint(fHeading));
      // Adding 32768 before the shift by 16 rounds to the nearest whole unit. The sign is applied
      // after rounding, so at the same heading a step back exactly cancels a step forward.
      const S64 dx = (d * U_NAV_nIntSin(nDeg) + 32768) >> 16;
      const S64 dy = (d * U_NAV_nIntCos(nDeg) + 32768) >> 16;
      cursor.x = s_nWrapX(S64{cursor.x} + nSign * dx);
      cursor.y = static_cast<S32>(std::clamp<S64>(S64{cursor.y} + nSign * dy, -kMaxY, kMaxY));
      bMoved = TRUE;
    }
    if (eCursor == CURSOR_NORTH_EAST || eCursor == CURSOR_EAST || eCursor == CURSOR_SOUTH_EAST) {
      fHeading = static_cast<float>(std::fmod(fHeading + 3.0, 360.0));
      bMoved = TRUE;
    } else if (eCursor == CURSOR_SOUTH_WEST || eCursor == CURSOR_WEST || eCursor == CURSOR_NORTH_WEST) {
      // Adding 357 turns 3 degrees to the left while keeping the operand of fmod positive: a
      // heading of 1 becomes 358, where subtracting 3 would leave -2.
      fHeading = static_cast<float>(std::fmod(fHeading + 357.0, 360.0));
      bMoved = TRUE;
    }
  }
  // A key event that changes nothing, such as a release, must not switch on an inactive cursor.
  if (!bMoved && !bActive) return;
  s_vActivate();
  s_vPublishPosition(cursor);
  s_vPublishHeading(fHeading);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  if (u32Count == 1) vClickGood();
}

// Key down moves the cursor by a number of pixels that depends on the repeat count; key up looks
// for a waypoint near the cursor and snaps to it. Both end by publishing the position and the
// values derived from it.
void s_vChart(S32 eCursor, U32 u32Count, S32 eState) {
  S32 nScale = 0;
  // The scale is published by the chart view; before it (or when it is not positive) no
  // pixel can be turned into metres.
  if (!H_DATABASE_bFetchS32(FCID_ICPM, &nScale, nullptr, nullptr) || nScale <= 0) {
    vClickBad();
    return;
  }
  if (eCursor == CURSOR_ILLEGAL) return;

  POINT cursor = {};
  float fHeading = 0.0f;
  const BOOLEAN bActive = H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE);
  // A cursor that is inactive or incompletely stored starts at the boat. The heading is written
  // only in this branch; later presses read it back from ICHD, so course-up steps keep using the
  // same heading while the chart's own heading changes.
  if (!bActive || !s_bFetchCursor(&cursor) || !H_DATABASE_bFetchFloat(FCID_ICHD, &fHeading, nullptr, nullptr)) {
    fHeading = H_DATABASE_fFetchOr(FCID_ICHH, 0.0f);
    s_vActivate();
    bGetBoatPosition(&cursor);
    s_vPublishHeading(fHeading);
  }

  const U16 u16CursorWp = static_cast<U16>(H_DATABASE_u32FetchOr(FCID_ICWP, NAV_ID_NONE));
  S32 n = 1;
  if (u32Count <= 1) {
    s_nSnapCount = 0;
  } else {
    // Repeats used up by an earlier snap are taken off, so the step size builds up again from the
    // snap and not from the start of the press.
    n = static_cast<S32>(u32Count) - s_nSnapCount;
    if (s_nSnapCount != 0 && u16CursorWp != NAV_ID_NONE) {
      if (n < 5) return;  // the cursor rests on the snapped waypoint for the first repeats
      // Example: after a snap at count 1, counts 2 to 5 return above. Count 6 gives n = 5, the
      // snap count becomes 5, and the cursor leaves with the smallest step, as if the key had just
      // been pressed.
      s_nSnapCount += n - 1;
      n = 1;
    }
  }

  const BOOLEAN bCourseUp = H_DATABASE_bFetchBooleanOr(FCID_SCUV, FALSE);
  U16 u16Direction = s_u16Direction(eCursor);
  if (bCourseUp) u16Direction = U_NAV_nHeadingSum(u16Direction, static_cast<S16>(std::lrint(fHeading)));
  if (eState == KEY_DOWN) s_lastKeyDownDirection = u16Direction;

  BOOLEAN bGood = FALSE;
  BOOLEAN bSnapped = FALSE;
  if (eState == KEY_UP) {
    // The search width is ten pixels turned into metres, but at least 5 metres. A scale of 262144,
    // four metres per pixel, gives 40.
    const S32 nWidth = std::max<S32>(5, static_cast<S32>(10485760 / nScale));
    const S32 nLength = nWidth + n / nScale;
    const U16 u16Found = T_NAV_nFindNearbyWaypoint(cursor, nWidth, nLength);
    BOOLEAN bTake = FALSE;
    // With no snap yet in this press, any waypoint found is taken. Finding none is passed on too,
    // which clears the previous cursor waypoint and its menu entries.
    if (s_nSnapCount == 0) {
      T_NAV_vUpdateCursorWaypoint(u16Found);
      bTake = u16Found != NAV_ID_NONE ? TRUE : FALSE;
    } else if (u16Found != NAV_ID_NONE && s_dPixelsFromLastSnap(ptWaypoint(u16Found), nScale) > 6.0) {
      T_NAV_vUpdateCursorWaypoint(u16Found);
      bTake = TRUE;
    } else {
      T_NAV_vUpdateCursorWaypoint(NAV_ID_NONE);
    }
    if (bTake) {
      // Usually this brings the snap count up to the current repeat count: a snap at count 20
      // stores 20, and count 21 then starts again at n = 1.
      s_nSnapCount += n;
      cursor = ptWaypoint(u16Found);
      s_ptLastSnap = cursor;
      bGood = TRUE;
      bSnapped = TRUE;
    }
  }

  if (!bSnapped && eState == KEY_DOWN) {
    const S64 s = s_nStepPixels(n, nScale);
    // Both tables are indexed clockwise from north, with x to the east and y to the north. A
    // diagonal moves the full step on both axes.
    static constexpr S32 kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr S32 kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const S32 i = eCursor >= CURSOR_NORTH && eCursor <= CURSOR_NORTH_WEST ? eCursor - CURSOR_NORTH : 0;
    // Pixels are held in 1/1024 units here, so that the rounding after the course-up rotation
    // loses only a small fraction of a pixel.
    S64 dx = kDx[i] * s * 1024;
    S64 dy = kDy[i] * s * 1024;
    if (eCursor < CURSOR_NORTH || eCursor > CURSOR_NORTH_WEST) dx = dy = 0;
    if (bCourseUp) {
      // The offset on the screen is turned back by the heading into north-up metres: with
      // the chart heading east, "up" on the screen moves the cursor east.
      const double dRad = double{fHeading} * 3.14159265358979323846 / 180.0;
      const double c = std::cos(dRad), sn = std::sin(dRad);
      const double rx = double(dx) * c + double(dy) * sn;
      const double ry = -double(dx) * sn + double(dy) * c;
      dx = std::llround(rx);
      dy = std::llround(ry);
    }
    // The second factor of 1024 completes the 1048576 of the scale unit. Seven pixels at scale
    // 262144 become 7 * 1024 * 1024 / 262144 = 28 metres. The division cuts towards zero.
    const S64 mx = dx * 1024 / nScale;
    const S64 my = dy * 1024 / nScale;
    cursor.x = s_nWrapX(S64{cursor.x} + mx);
    const S64 y = S64{cursor.y} + my;
    // Eastings wrap but northings stop at the limit. A step past it leaves the cursor on the edge
    // and gives the bad click.
    bGood = y >= -kMaxY && y <= kMaxY ? TRUE : FALSE;
    cursor.y = static_cast<S32>(std::clamp<S64>(y, -kMaxY, kMaxY));
  }

  s_vPublishPosition(cursor);
  s_vPublishDerived(cursor);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  // Only a first step clicks on success, so a held key does not click at each repeat; a repeat
  // blocked at the edge is still reported.
  if (eState == KEY_DOWN && n == 1) {
    L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
  } else if (eState == KEY_DOWN && !bGood) {
    vClickBad();
  }
}

// The note of a mark, with the waypoint's name read under the store's lock.
void s_vNoteWithName(const char* const* pMessage, U16 u16Slot) {
  char acName[2 * sizeof(WAYPOINT::sName) + 2] = {};
  L_MUTEX_LockWait(RES_NAV_DATA);
  T_NAV_vCopyWaypointName(u16Slot, acName, sizeof acName);
  L_MUTEX_Unlock(RES_NAV_DATA);
  T_NAV_vSetNavUINote(pMessage, acName, TRUE);
}

U8 s_u8DefaultIcon(void) {
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE;
  // A value that is stored but flagged invalid is treated like a missing one, and icon 0 is used.
  if (H_DATABASE_bFetchU32(FCID_SWDI, &u32Icon, &bValid, nullptr) && bValid) return static_cast<U8>(u32Icon);
  return 0;
}

U16 s_u16BoatDepth(void) {
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(FCID_IDEP, &f, &bValid, nullptr) || !bValid) return 0;
  // Depth is stored in hundredths, so 12.34 becomes 1234. The cap of 655.35 gives 65535, the
  // largest value the 16-bit field can hold. A result of 0 also stands for no valid depth.
  return static_cast<U16>(std::lrint(std::min(static_cast<double>(f), 655.35) * 100.0));
}

// Steps 4 to 6 of a mark at a known position: reports an existing waypoint there, else
// creates, links, highlights and announces one.
void s_vMarkAt(const POINT& pt, U16 u16Depth, U8 u8Icon, const char* pcName) {
  const U16 u16There = T_NAV_nFindWaypointAtPosition(pt.x, pt.y, TRUE);
  if (u16There != NAV_ID_NONE) {
    s_vNoteWithName(Mark_Waypoint_Exists, u16There);
    vClickGood();
    return;
  }
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  wp.u8Icon = u8Icon;
  wp.pt = pt;
  wp.u16Depth = u16Depth;
  // The structure was zeroed and one byte less than the field is copied, so a name that is too
  // long is cut and still ends in a null character.
  if (pcName != nullptr) std::strncpy(wp.sName, pcName, sizeof wp.sName - 1);
  const U16 u16Group = T_NAV_GROUP_DATA_nGetDefaultGroup();
  // The sharing flag follows the default group, and the new waypoint is linked to that same group
  // below.
  wp.bWpNotShared = T_NAV_bIsNotSharedLink(u16Group) ? 1 : 0;
  const U16 u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
  if (u16Slot == NAV_ID_NONE) {
    T_NAV_vSetNavUIError(Nav_Out_Of_Waypoint_Memory);
    vClickBad();
    return;
  }
  T_NAV_GROUP_vSetWaypointVisible(u16Slot);
  T_NAV_GROUP_DATA_bAddLink(u16Group, u16Slot);
  T_NAV_HOST_vMarked(u16Slot);
  s_vNoteWithName(Mark_Waypoint_Created, u16Slot);
  // With an active cursor the new mark becomes the cursor waypoint, which replaces the Mark menu
  // entry with those for the waypoint and its routes.
  if (H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE)) T_NAV_vUpdateCursorWaypoint(u16Slot);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  vClickGood();
}

// Where a mark goes: the chart cursor, the sonar cursor with its depth, or the boat with
// its depth. FALSE (with the note and click given) when there is no such place.
BOOLEAN s_bMarkPosition(POINT* pPt, U16* pu16Depth) {
  *pu16Depth = 0;
  // An active cursor decides alone: if its view or its data does not fit, the mark is refused and
  // does not fall back to the boat, which could be far from the place the user is pointing at.
  if (H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE)) {
    if (T_NAV_bIsMyChartCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT)) {
      if (s_bFetchCursor(pPt)) return TRUE;
    } else if (T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT)) {
      float fDepth = 0.0f;
      // The sonar cursor needs ICLV set, a position and a depth; a partial set is refused. The
      // depth is converted to hundredths and limited to 16 bits. A mark from the chart cursor
      // keeps depth 0.
      if (H_DATABASE_bFetchBooleanOr(FCID_ICLV, FALSE) && s_bFetchCursor(pPt) &&
          H_DATABASE_bFetchFloat(FCID_ICDP, &fDepth, nullptr, nullptr)) {
        *pu16Depth = static_cast<U16>(std::clamp(std::lrint(double{fDepth} * 100.0), 0L, 65535L));
        return TRUE;
      }
    }
    vClickBad();
    return FALSE;
  }
  if (!bGetBoatPosition(pPt)) {
    T_NAV_vSetNavUIError(Fix_Required);
    vClickBad();
    return FALSE;
  }
  *pu16Depth = s_u16BoatDepth();
  return TRUE;
}

BOOLEAN s_bMarkMenu = FALSE;

void s_vCloseMarkMenu(void) {
  if (!s_bMarkMenu) return;
  U_MENU_vClearMenus();
  U_MENU_bUnregisterFloatingMenu(Mark);
  s_bMarkMenu = FALSE;
}

}  // namespace

void T_NAV_vHandleCursor(S32 eCursor, U32 u32Count, S32 eState) {
  const LAYER_ID view = U_VIEW_eCurrentView();
  const S32 nSplit = U_VIEW_eCurrentSplit();
  // The fetches with null outputs only test that boat position and heading exist, since both
  // cursor modes may have to start from the boat.
  if (!T_NAV_bIsMyView(view, nSplit) || !H_DATABASE_bFetch(FCID_ILAT, nullptr, nullptr, nullptr) ||
      !H_DATABASE_bFetch(FCID_ILON, nullptr, nullptr, nullptr) ||
      !H_DATABASE_bFetch(FCID_IHDG, nullptr, nullptr, nullptr)) {
    vClickBad();
    return;
  }
  // In the two combined views the bird's eye picture is the left pane; the other pane is handled
  // as a normal chart.
  const BOOLEAN bBirdsEye = view == BIRDS_EYE_VIEW_PRIORITY ||
                                    ((view == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
                                      view == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
                                     nSplit == SPLIT_LEFT_WINDOW)
                                ? TRUE
                                : FALSE;
  if (bBirdsEye) {
    s_vBirdsEye(eCursor, u32Count, eState);
  } else {
    s_vChart(eCursor, u32Count, eState);
  }
}

// Publishes the waypoint under the cursor and keeps the hot menu in step with it. NAV_ID_NONE
// removes the waypoint and route entries and offers Mark again if a GPS was detected; a real
// waypoint takes the place of Mark.
void T_NAV_vUpdateCursorWaypoint(U16 u16CursorWaypoint) {
  H_DATABASE_bUpdateEverythingU32(FCID_ICWP, u16CursorWaypoint, P_NORMAL, D_WAYPOINT, nullptr, DB_NEVER_STALE);
  const VIEW_AND_SPLIT pane = tnav::CursorPane();
  if (u16CursorWaypoint == NAV_ID_NONE) {
    U_MENU_bUnregisterHotMenuItem(Waypoint, pane.view, pane.split);
    tnav::vUnregisterRoutesUnderCursor(pane, -1);
    if (sTask().bGPSDetected) {
      U_MENU_bRegisterHotActionMenu(Mark, &Mark_icon, MENU_MARK, T_NAV_vHandleMark, FALSE, M_BASIC, USED_BY_ALL,
                                    SPLIT_FULL_WINDOW);
    } else {
      U_MENU_bUnregisterHotMenuItem(Mark, USED_BY_ALL, SPLIT_FULL_WINDOW);
    }
    return;
  }
  U_MENU_bUnregisterHotMenuItem(Mark, pane.view, pane.split);
  // Route entries of the previous waypoint are removed before new ones are registered, so that
  // they do not stay in the menu beside them.
  tnav::vUnregisterRoutesUnderCursor(pane, -1);
  tnav::vRegisterCursorWaypointMenu(pane);
  tnav::vRegisterRoutesUnderCursor(pane, u16CursorWaypoint);
}

void T_NAV_vCursorToWaypoint(U16 u16Index) {
  const POINT cursor = ptWaypoint(u16Index);
  if (!H_DATABASE_bFetch(FCID_ILAT, nullptr, nullptr, nullptr) ||
      !H_DATABASE_bFetch(FCID_ILON, nullptr, nullptr, nullptr) ||
      !H_DATABASE_bFetch(FCID_IHDG, nullptr, nullptr, nullptr)) {
    vClickBad();
    // Without a boat position or heading the cursor is not moved, but the waypoint is still
    // selected and its menu entries appear.
    T_NAV_vUpdateCursorWaypoint(u16Index);
    return;
  }
  s_vActivate();
  s_vPublishPosition(cursor);
  s_vPublishHeading(s_fBoatHeading());
  s_vPublishDerived(cursor);
  vClickGood();
  T_NAV_vUpdateCursorWaypoint(u16Index);
}

void T_NAV_vMakeCursorActive(void) { s_vActivate(); }

// The last position stays in the store, but the key handlers ignore it while the flag is off, so
// the next cursor press starts from the boat. Clearing the cursor waypoint also restores the menu.
void T_NAV_vMakeCursorInactive(void) {
  H_DATABASE_bUpdateEverythingBoolean(FCID_ICAC, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U_KEYBOARD_bUnregisterKeys(M_NAV, kKeyExit);
  T_NAV_vUpdateCursorWaypoint(NAV_ID_NONE);
}

BOOLEAN T_NAV_bGPSDetected(void) { return sTask().bGPSDetected; }

void T_NAV_vHandleMark(void) {
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  POINT pt = {};
  U16 u16Depth = 0;
  // A failed position is handled inside the condition and not by an early return, because the call
  // with FALSE below must follow the one with TRUE on every path.
  if (s_bMarkPosition(&pt, &u16Depth)) s_vMarkAt(pt, u16Depth, s_u8DefaultIcon(), nullptr);
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(FALSE);
}

void T_NAV_vHandleMarkPreCheck(void) {
  s_vCloseMarkMenu();
  // When STOS is 1 the request is handed to the host and no waypoint is created here.
  if (H_DATABASE_u32FetchOr(FCID_STOS, 0) == 1) {
    T_NAV_HOST_vMarkIcon();
    return;
  }
  T_NAV_vHandleMark();
}

void T_NAV_vHandleMarkKey(void) { T_NAV_vHandleMarkPreCheck(); }

void T_NAV_vHandleNamedMarkWithIcon(const char* pcName, U8 u8Icon, POINT* ptMark, BOOLEAN* pbMarkValid) {
  if (pbMarkValid != nullptr) *pbMarkValid = FALSE;
  POINT pt = {};
  U16 u16Depth = 0;
  if (!s_bMarkPosition(&pt, &u16Depth)) return;
  if (ptMark != nullptr) *ptMark = pt;
  // The flag reports that a position was found, not that a waypoint was created. It stays TRUE
  // when one already exists there or when waypoint memory is full. Both output pointers may be
  // null.
  if (pbMarkValid != nullptr) *pbMarkValid = TRUE;
  s_vMarkAt(pt, u16Depth, u8Icon, pcName);
}

// Named marks use icon 0, not the stored default icon that the plain Mark action takes.
void T_NAV_vHandleNamedMark(const char* pcName) { T_NAV_vHandleNamedMarkWithIcon(pcName, 0, nullptr, nullptr); }

void T_NAV_vHandleNamedMarkWithoutUpdatingPos(const char* pcName, U8 u8Icon, const POINT* ptMark,
                                              BOOLEAN* pbMarkValid) {
  if (pbMarkValid != nullptr) *pbMarkValid = FALSE;
  if (ptMark == nullptr) return;
  if (pbMarkValid != nullptr) *pbMarkValid = TRUE;
  // The position comes from the caller. The boat's depth is attached only while the cursor is
  // inactive; otherwise the depth is left at 0.
  const U16 u16Depth = H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE) ? 0 : s_u16BoatDepth();
  s_vMarkAt(*ptMark, u16Depth, u8Icon, pcName);
}

// Marks the boat's own position even while a cursor is active, unlike T_NAV_vHandleMark, which
// gives the cursor precedence.
void T_NAV_vHandleMarkAtPosition(void) {
  s_vCloseMarkMenu();
  if (H_DATABASE_u32FetchOr(FCID_STOS, 0) == 1) {
    T_NAV_HOST_vVesselMarkIcon();
    return;
  }
  POINT pt = {};
  if (!bGetBoatPosition(&pt)) {
    T_NAV_vSetNavUIError(Fix_Required);
    vClickBad();
    return;
  }
  const U16 u16Depth = H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE) ? 0 : s_u16BoatDepth();
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  s_vMarkAt(pt, u16Depth, s_u8DefaultIcon(), nullptr);
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(FALSE);
}

void T_NAV_vRemoveMarkMenu(void) { s_vCloseMarkMenu(); }
