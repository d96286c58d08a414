// AIS target list page of the navigation edit pages: the targets of the AIS pool, eight rows
// at a time, with name, MMSI, last message, course, speed and time to the closest approach.
// The selection follows its target by MMSI while the pool drops and compacts targets: a
// removal only records the MMSI to follow, and the drawing and the keys find it again.
//
// Locks: RES_NAV_EDIT first, then RES_AIS_DATA, everywhere. The pool hands its removals over
// after releasing RES_AIS_DATA, so the removal notice keeps this order too.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/t_nav.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nmea_ais.h"
#include "nav/u_datum.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_box.h"
#include "ui/t_info_format.h"
#include "ui/t_menu.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// The window arithmetic uses this constant, but the frame heights, the separator loop and the
// 47-pixel row pitch in the drawing are laid out for eight rows, so a new value needs new
// coordinates too.
constexpr S32 kRows = 8;

// An index goes stale when the pool compacts, so nMMSI identifies the selection and s_vFollow
// turns it back into nSelIndex. After s_vFollow, nStartIndex <= nSelIndex <= nStartIndex + 7
// holds.
struct AIS_LIST {
  S32 nSelIndex;
  U32 nMMSI;  // 0: the selection follows no target
  U32 nLang;
  S32 nStartIndex;
};

AIS_LIST s_AisList = {};

S32 s_nCount(void) { return static_cast<S32>(T_NMEA_u32GetAisNumOfTargets()); }

// Gives a pointer into the pool, not a copy, so callers read its fields under RES_AIS_DATA. A
// nullptr means no entry at nIndex; the row loop takes it as the end of the list.
ais_DeviceInfo* s_pTarget(S32 nIndex) {
  ais_DeviceInfo* p = nullptr;
  return T_NMEA_bScanAisPoints(nIndex, &p) ? p : nullptr;
}

// Finds the followed target again and keeps its row: the selection moves to the target's
// index and the window by the same amount. Without that target the selection is kept inside
// the list. Holds RES_NAV_EDIT; takes RES_AIS_DATA.
void s_vFollow(void) {
  AIS_LIST& l = s_AisList;
  if (l.nMMSI != 0) {
    const S32 nNew = T_NMEA_s32GetAisIndex(l.nMMSI);
    if (nNew >= 0 && nNew != l.nSelIndex) {
      // The distance from the window top is kept so that the target stays on the same screen row.
      // With nSelIndex 9 and nStartIndex 5 the row is 4; a target now at 7 gives a start of 3. At
      // 2 the start would be -2 and becomes 0.
      const S32 nRow = l.nSelIndex - l.nStartIndex;
      l.nSelIndex = nNew;
      l.nStartIndex = nNew - nRow < 0 ? 0 : nNew - nRow;
    }
  }
  L_MUTEX_LockWait(RES_AIS_DATA);
  const S32 n = s_nCount();
  // The selection is clamped before the window, because the window is fitted to it. With 5 targets
  // left, nSelIndex 9 becomes 4 and a start of 6 is pulled back to 4. An empty pool gives index 0,
  // which has no target behind it.
  if (l.nSelIndex >= n) l.nSelIndex = n > 0 ? n - 1 : 0;
  if (l.nSelIndex < 0) l.nSelIndex = 0;
  if (l.nStartIndex > l.nSelIndex) l.nStartIndex = l.nSelIndex;
  if (l.nSelIndex > l.nStartIndex + kRows - 1) l.nStartIndex = l.nSelIndex - (kRows - 1);
  L_MUTEX_Unlock(RES_AIS_DATA);
}

// The ranges do not overlap, so the order of the tests has no effect. A type that no test names,
// such as 0, 51 or 90, ends at the unknown icon.
const ICON* s_pShipIcon(U32 u32Type) {
  const U32 t = u32Type;
  if ((t >= 20 && t <= 29) || t == 33 || t == 34 || t == 38 || t == 39 || (t >= 54 && t <= 59)) return &dredge_boat_0;
  if ((t >= 40 && t <= 49) || t == 53 || (t >= 70 && t <= 89)) return &cargo_boat_0;
  if (t == 30 || t == 37 || (t >= 60 && t <= 69)) return &passenger_boat_0;
  if (t == 50 || t == 52) return &tug_boat_0;
  if (t == 35) return &law_boat_0;
  if (t == 31 || t == 32) return &tow_boat_0;
  if (t == 36) return &sail_boat_0;
  return &unknown_boat_0;
}

// Draws an ASCII text, widened in the wide languages.
void s_vText(BITMAP* pBitmap, S32 x, S32 y, const char* pcAscii) {
  if (pcAscii[0] == 0) return;
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    Text(pBitmap, 35, x, y, Regular14(), pcAscii);
    return;
  }
  char acWide[96] = {};
  U_WSTRING_vAscii2Unicode(acWide, pcAscii, sizeof acWide - 2, FALSE);
  Text(pBitmap, 35, x, y, Regular14(), acWide);
}

// The time to the closest approach as hours and minutes; empty when the target is not
// closing (0) or the value is not usable.
void s_vFormatTCPA(double dMinutes, char* pc, size_t n) {
  pc[0] = 0;
  // Infinity and NaN are ruled out before the cast, since converting them to unsigned is
  // undefined. The upper limit keeps the hours at two digits: 5999.9 gives 99:59, 75.8 gives
  // 01:15, and 0.4 gives 00:00 because the fraction is dropped.
  if (!std::isfinite(dMinutes) || dMinutes <= 0.0 || dMinutes >= 100.0 * 60.0) return;
  const unsigned u = static_cast<unsigned>(dMinutes);
  std::snprintf(pc, n, "%02u:%02u", u / 60, u % 60);
}

void s_vDrawRow(BITMAP* pBitmap, S32 xL, S32 H, S32 r, const ais_DeviceInfo& d, bool bSelected) {
  const aisTargetINFO& a = d.aisInfo;
  // y grows upwards, so later rows have a smaller yR: H - 107 for row 0, H - 436 for row 7.
  const S32 yR = H - 107 - 47 * r;
  Icon(pBitmap, s_pShipIcon(a.ShipType), xL - 3, yR - 14);
  const S32 xN = xL + IconWidth(&cargo_boat_0) - 6;
  if (a.validityFlag[NAME_FLAG_INDEX]) {
    // One zeroed byte more than the field, so a name that fills a.Name without a terminator still
    // ends where strlen can find it.
    char acName[sizeof a.Name + 1] = {};
    std::memcpy(acName, a.Name, sizeof a.Name);
    // ABCDEFGHIJK is split into ABCDEFGHIJ- above and K below; a name of ten characters stays on
    // one line.
    if (std::strlen(acName) >= 11) {
      char acFirst[12] = {};
      std::memcpy(acFirst, acName, 10);
      acFirst[10] = '-';
      s_vText(pBitmap, xN, yR + 9, acFirst);
      s_vText(pBitmap, xN, yR - 10, acName + 10);
    } else {
      s_vText(pBitmap, xN, yR, acName);
    }
  }
  char ac[64];
  std::snprintf(ac, sizeof ac, "%lu", static_cast<unsigned long>(a.MMSI));
  s_vText(pBitmap, xL + 169, yR, ac);
  char acTime[64] = {}, acDate[20] = {};
  T_INFO_vFormatTimeAscii(d.ReceiveLastTime, TRUE, TRUE, acTime, acDate, nullptr, FALSE);
  s_vText(pBitmap, xL + 285, yR, acTime);
  if (a.validityFlag[COG_FLAG_INDEX]) {
    std::snprintf(ac, sizeof ac, "%.0f", a.Cog);
    s_vText(pBitmap, xL + 426, yR, ac);
  }
  if (a.validityFlag[SOG_FLAG_INDEX]) {
    std::snprintf(ac, sizeof ac, "%3.1f", a.Sog);
    s_vText(pBitmap, xL + 485, yR, ac);
  }
  // No validity flag is tested for this value; the formatter itself leaves the text empty when it
  // is unusable.
  s_vFormatTCPA(a.TCPA, ac, sizeof ac);
  s_vText(pBitmap, xL + 558, yR, ac);
  if (bSelected) {
    Icon(pBitmap, &CV_Tarno_Action_Arrow, xL + 635 - IconWidth(&CV_Tarno_Action_Arrow), H - 119 - 47 * r);
    // The box covers the row's full 47 pixels: for row 0 from H - 126 up to H - 79, the line under
    // the headings.
    const POINT pt{xL + 1, H - 126 - 47 * r};
    T_NAV_EDIT_vDrawBoldBox(pBitmap, Color(241), &pt, 638, 47, 3);
  }
}

}  // namespace

// ---- Opening -------------------------------------------------------------------------------------

BOOLEAN T_NAV_vAisTargetListSetup(void) {
  // No page opens when the setting is off or cannot be fetched, or when the pool has no first
  // target; the caller learns it from FALSE.
  if (!H_DATABASE_bFetchBooleanOr(FCID_SAIS, FALSE)) return FALSE;
  L_MUTEX_LockWait(RES_NAV_EDIT);
  s_AisList.nSelIndex = 0;
  s_AisList.nStartIndex = 0;
  s_AisList.nMMSI = 0;
  L_MUTEX_LockWait(RES_AIS_DATA);
  ais_DeviceInfo* pFirst = s_pTarget(0);
  if (pFirst == nullptr) {
    L_MUTEX_Unlock(RES_AIS_DATA);
    L_MUTEX_Unlock(RES_NAV_EDIT);
    return FALSE;
  }
  s_AisList.nMMSI = pFirst->aisInfo.MMSI;
  s_AisList.nLang = nCurrentLanguage();
  // The pool is no longer needed. RES_NAV_EDIT stays held over the opening, so the drawing, which
  // takes it first, cannot see the page before its state is complete.
  L_MUTEX_Unlock(RES_AIS_DATA);
  // The page draws in a layer callback of its own; it sets no title.
  NAV_EDIT_vOpen(NAV_AIS_LIST, nullptr, T_NAV_vAisRenderTargetList);
  L_MUTEX_Unlock(RES_NAV_EDIT);
  return TRUE;
}

// ---- Removals from the pool --------------------------------------------------------------------------

void T_NAV_vDeleteTargetListIndex(U32 u32Mmsi, S32 s32Index) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  // Only the followed target matters: the removal of another one merely shifts indexes, which
  // s_vFollow resolves by MMSI. The zero test keeps a removal with MMSI 0 from matching a
  // selection that follows nothing.
  if (T_NAV_EDIT_eGetState() == NAV_AIS_LIST && s_AisList.nMMSI != 0 && s_AisList.nMMSI == u32Mmsi) {
    L_MUTEX_LockWait(RES_AIS_DATA);
    S32 nIndex = s32Index;
    // Inside the list, s32Index now holds the target that moved up into the gap, and that one is
    // followed next. When the last target went, the one before it is taken: index 4 with four
    // targets left gives 3.
    if (nIndex <= 0 || nIndex >= s_nCount()) {
      s_AisList.nMMSI = 0;
      --nIndex;
    }
    if (const ais_DeviceInfo* p = s_pTarget(nIndex)) s_AisList.nMMSI = p->aisInfo.MMSI;
    L_MUTEX_Unlock(RES_AIS_DATA);
  }
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

// ---- Cursor to a target --------------------------------------------------------------------------------

void T_NAV_vCursorToAisPoint(const ais_DeviceInfo* pAisInfo) {
  S32 s32BoatLat = 0, s32BoatLon = 0;
  float fHeading = 0.0f;
  BOOLEAN bValid = FALSE;
  bool bHave = H_DATABASE_bFetchS32(FCID_ILAT, &s32BoatLat, &bValid, nullptr) &&
               H_DATABASE_bFetchS32(FCID_ILON, &s32BoatLon, &bValid, nullptr);
  float fCompass = 0.0f;
  // The second heading is fetched only when the first one fails; without either, or without the
  // boat's position, the cursor does not move.
  if (H_DATABASE_bFetchFloat(FCID_IHDC, &fCompass, &bValid, nullptr)) {
    fHeading = fCompass;
  } else if (!H_DATABASE_bFetchFloat(FCID_IHDG, &fHeading, &bValid, nullptr)) {
    bHave = false;
  }
  if (!bHave || pAisInfo == nullptr) {
    NAV_EDIT_vClick(false);
    return;
  }
  if (!H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE)) T_NAV_vMakeCursorActive();
  // Flag and coordinates are copied under one hold of the lock so that they belong together; the
  // database writes and the cursor update then run without it.
  L_MUTEX_LockWait(RES_AIS_DATA);
  const bool bPosition = pAisInfo->aisInfo.validityFlag[SHIPPOS_FLAG_INDEX] != 0;
  const POSITION pos{pAisInfo->aisInfo.Latitude, pAisInfo->aisInfo.Longitude};
  L_MUTEX_Unlock(RES_AIS_DATA);
  if (!bPosition) {
    NAV_EDIT_vClick(false);
    return;
  }
  // A POINT carries longitude in x and latitude in y, here and in ptBoat, which decides which half
  // goes to which record.
  POINT pt{0, 0};
  nv_DegrToMeter(&pos, &pt);
  H_DATABASE_bUpdateEverythingS32(FCID_ICLT, pt.y, P_NORMAL, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_ICLN, pt.x, P_NORMAL, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ICHD, fHeading, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  // Starting from the position itself means that the unconverted degrees are written when no datum
  // can be fetched.
  double dLat = pos.lat, dLon = pos.lon;
  U32 u32Datum = 0;
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, &bValid, nullptr)) {
    WGS84_2_Datum(pos.lat, pos.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
  }
  H_DATABASE_bUpdateEverythingFloat(FCID_ICTD, static_cast<float>(dLat), P_NORMAL, D_POSITION_LAT, nullptr,
                                    DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ICND, static_cast<float>(dLon), P_NORMAL, D_POSITION_LON, nullptr,
                                    DB_NEVER_STALE);
  const POINT ptBoat{s32BoatLon, s32BoatLat};
  T_NAV_vUpdateCursorDistAndBearing(&ptBoat, &pt);
  NAV_EDIT_vClick(true);
}

// ---- Keys ---------------------------------------------------------------------------------------

BOOLEAN T_NAV_EDIT_bEditAisListHandleKeys(const MSG_KEY_CHANGE* pKey) {
  AIS_LIST& l = s_AisList;
  if (pKey->key == KEY_BIT_EXIT) {
    T_NAV_EDIT_vResetState();
    NAV_EDIT_vClick(true);
    return TRUE;
  }
  if (pKey->key != KEY_BIT_CURSOR) {
    NAV_EDIT_vClick(false);
    return TRUE;
  }
  // Runs before RES_AIS_DATA is taken, because it takes that lock itself, and before the steps, so
  // that they start from the target's current index.
  s_vFollow();
  L_MUTEX_LockWait(RES_AIS_DATA);
  const S32 n = s_nCount();
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      if (l.nSelIndex - 1 < 0) {
        NAV_EDIT_vClick(false);
        break;
      }
      --l.nSelIndex;
      if (l.nSelIndex < l.nStartIndex) --l.nStartIndex;
      // The new target must be recorded, or the next s_vFollow would pull the selection back to
      // the old one.
      if (const ais_DeviceInfo* p = s_pTarget(l.nSelIndex)) l.nMMSI = p->aisInfo.MMSI;
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_SOUTH:
      if (l.nSelIndex + 1 >= n) {
        NAV_EDIT_vClick(false);
        break;
      }
      ++l.nSelIndex;
      if (l.nSelIndex > l.nStartIndex + kRows - 1) ++l.nStartIndex;
      if (const ais_DeviceInfo* p = s_pTarget(l.nSelIndex)) l.nMMSI = p->aisInfo.MMSI;
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_EAST: {
      // The page and the menus close and the cursor moves with the pool's lock released:
      // the cursor move takes it itself. The pool's entries never move in memory.
      ais_DeviceInfo* p = s_pTarget(l.nSelIndex);
      L_MUTEX_Unlock(RES_AIS_DATA);
      T_NAV_EDIT_vResetState();
      T_MENU_vRemoveMenus();
      if (p != nullptr) T_NAV_vCursorToAisPoint(p);
      NAV_EDIT_vClick(true);
      // Leaves directly, since the unlock after the switch would release RES_AIS_DATA a second
      // time.
      return TRUE;
    }
    case CURSOR_WEST:
      NAV_EDIT_vClick(false);
      break;
    default:
      NAV_EDIT_vClick(true);
      break;
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
  return TRUE;
}

// ---- Drawing ------------------------------------------------------------------------------------

void T_NAV_vAisRenderTargetList(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  if (T_NAV_EDIT_eGetState() != NAV_AIS_LIST) {
    L_MUTEX_Unlock(RES_NAV_EDIT);
    return;
  }
  s_vFollow();
  const AIS_LIST& l = s_AisList;
  const S32 H = pBitmap->pixels_high;
  const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
  // Half of what the origin leaves of 160 pixels is added to it: origin 0 gives 80, origin 160
  // gives 160.
  const S32 xL = X + (160 - X) / 2;
  L_MUTEX_LockWait(RES_AIS_DATA);
  const S32 n = s_nCount();
  // Eight rows of 47 pixels below the line at H - 79 end at H - 455. With more targets than rows
  // the frame is 24 pixels taller, which makes room for the scroll tab placed there.
  if (n > kRows) {
    Outline(pBitmap, 32, xL, H - 480, 640, 440);
    Fill(pBitmap, 237, xL + 1, H - 479, 638, 438);
  } else {
    Outline(pBitmap, 32, xL, H - 456, 640, 416);
    Fill(pBitmap, 237, xL + 1, H - 455, 638, 414);
  }
  Outline(pBitmap, 32, xL, H - 40, 640, 40);
  Fill(pBitmap, 236, xL + 1, H - 39, 1, 38);
  Fill(pBitmap, 236, xL + 1, H - 2, 638, 1);
  Fill(pBitmap, 239, xL + 2, H - 39, 637, 1);
  Fill(pBitmap, 239, xL + 638, H - 39, 1, 37);
  Fill(pBitmap, 238, xL + 2, H - 38, 636, 36);
  const char* pcTitle = NAV_EDIT_pcText(AIS_List_Title, l.nLang);
  Text(pBitmap, 35, xL + (640 - Width(Bold17(), pcTitle)) / 2, H - 28, Bold17(), pcTitle);

  Fill(pBitmap, 236, xL + 1, H - 41, 638, 1);
  Fill(pBitmap, 32, xL + 1, H - 79, 638, 1);
  const FONT_DEF* pHead = Regular14();
  T_INFO_vDrawText(pBitmap, xL + 1 + IconWidth(&cargo_boat_0), H - 65, Name, pHead, l.nLang);
  T_INFO_vDrawText(pBitmap, xL + 169, H - 65, MMSI_Heading, pHead, l.nLang);
  T_INFO_vDrawText(pBitmap, xL + 285, H - 65, Last_Message, pHead, l.nLang);
  T_INFO_vDrawText(pBitmap, xL + 426, H - 65, COG, pHead, l.nLang);
  T_INFO_vDrawText(pBitmap, xL + 485, H - 65, Speed, pHead, l.nLang);
  T_INFO_vDrawText(pBitmap, xL + 558, H - 65, TCPA_Label, pHead, l.nLang);
  for (S32 dx : {159, 275, 416, 475, 548}) {
    Line(pBitmap, 236, xL + dx, H - 46, xL + dx, H - 73);
    Line(pBitmap, 236, xL + dx, H - 85, xL + dx, H - 450);
  }
  for (S32 i = 0; i < 7; ++i) Line(pBitmap, 236, xL + 11, H - 126 - 47 * i, xL + 629, H - 126 - 47 * i);
  if (n > kRows) {
    const POINT pt{xL + 11, H - 455};
    // The two flags tell whether a target lies above or below the selection, not whether one lies
    // outside the window.
    T_NAV_vDrawScrollTab(pBitmap, &pt, 618, l.nSelIndex >= 1 ? TRUE : FALSE, l.nSelIndex < n - 1 ? TRUE : FALSE);
  }
  for (S32 r = 0; r < kRows; ++r) {
    const ais_DeviceInfo* p = s_pTarget(l.nStartIndex + r);
    // Ends a list shorter than the window. The pool's lock was free for a moment after s_vFollow,
    // so the entry is tested here again.
    if (p == nullptr) break;
    s_vDrawRow(pBitmap, xL, H, r, *p, l.nStartIndex + r == l.nSelIndex);
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}
