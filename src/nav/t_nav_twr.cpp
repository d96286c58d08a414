// Navigation item store: every waypoint, group slot, route and saved-track header of the unit
// in fixed tables, mirrored item by item in files on the internal flash. The store has no
// task: its operations run on the caller's thread (navigation task, view task while drawing,
// waypoint manager, PC-link task) and serialise through the recursive RES_NAV_DATA.
#include "nav/t_nav_notice.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_state.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "nav/nav_icons.h"
#include "nav/nv_math.h"
#include "nav/t_nav_data.h"
#include "nav/u_nav.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/u_nav_track.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_tables.h"
#include "util/language.h"
#include "util/u_crc.h"
#include "util/u_wstring.h"

namespace nav_twr {

namespace {

WAYPOINT s_Waypoint[NAV_MAX_SLOTS];
ROUTE s_Route[NAV_MAX_ROUTES];

STORE_COUNTS s_sCounts = {0, 0, 0, 0, 0};
STORE_FLAGS s_sFlags = {FALSE, 0, 0};

ROUTE s_RouteBackup[NAV_MAX_ROUTES];
TRACK_HEADER s_TrackHeader[NAV_MAX_TRACKS];
U16 s_WaypointHashTable[NAV_MAX_SLOTS];
S32 s_bDeclutterWaypoints[NAV_MAX_SLOTS];

// Bumped after every change of what the chart draws from the store (slots, routes, track
// headers, the used range, the declutter table), once the change is complete.
std::atomic<U32> s_u32Changes{0};

}  // namespace

void vNoteChange() { s_u32Changes.fetch_add(1, std::memory_order_release); }

const WAYPOINT& rWaypoint(U16 u16Slot) { return s_Waypoint[u16Slot]; }

const WAYPOINT* pWaypointTable() { return s_Waypoint; }

void vStoreWaypoint(U16 u16Slot, const WAYPOINT& wp) {
  s_Waypoint[u16Slot] = wp;
  vNoteChange();
}

void vClearWaypoint(U16 u16Slot) {
  std::memset(&s_Waypoint[u16Slot], 0, sizeof(WAYPOINT));
  vNoteChange();
}

void vSetWaypointStatus(U16 u16Slot, U8 u8Status) {
  s_Waypoint[u16Slot].u8Status = u8Status;
  vNoteChange();
}

const ROUTE& rRoute(U16 u16Index) { return s_Route[u16Index]; }

void vStoreRoute(U16 u16Index, const ROUTE& route) {
  s_Route[u16Index] = route;
  vNoteChange();
}

void vClearRoute(U16 u16Index) {
  std::memset(&s_Route[u16Index], 0, sizeof(ROUTE));
  vNoteChange();
}

void vKeepRouteBackup(U16 u16Index) { s_RouteBackup[u16Index] = s_Route[u16Index]; }

void vClearRouteBackup(U16 u16Index) { std::memset(&s_RouteBackup[u16Index], 0, sizeof(ROUTE)); }

const ROUTE* pRouteBackup(U16 u16Index) { return u16Index < NAV_MAX_ROUTES ? &s_RouteBackup[u16Index] : nullptr; }

void vClearHash(U16 u16Slot) { s_WaypointHashTable[u16Slot] = 0; }

void vStoreTrackHeader(U16 u16Index, const TRACK_HEADER& header) {
  s_TrackHeader[u16Index] = header;
  vNoteChange();
}

void vClearTrackHeader(U16 u16Index) {
  std::memset(&s_TrackHeader[u16Index], 0, sizeof(TRACK_HEADER));
  vNoteChange();
}

const TRACK_HEADER& rTrackHeader(U16 u16Index) { return s_TrackHeader[u16Index]; }

const STORE_COUNTS& sCounts(void) { return s_sCounts; }
const STORE_FLAGS& sFlags(void) { return s_sFlags; }

void vRaiseMaxUsedWaypoint(S32 nEnd) {
  if (s_sCounts.nMaxUsedWaypoint >= nEnd) return;
  s_sCounts.nMaxUsedWaypoint = nEnd;
  vNoteChange();
}

void vLowerMaxUsedWaypoint(U16 u16Slot) {
  if (s_sCounts.nMaxUsedWaypoint != u16Slot + 1) return;
  s_sCounts.nMaxUsedWaypoint = u16Slot;
  vNoteChange();
}

void vCountWaypoint(bool bAdded) {
  if (bAdded) {
    ++s_sCounts.nWaypointsUsed;
  } else if (s_sCounts.nWaypointsUsed > 0) {
    --s_sCounts.nWaypointsUsed;
  }
}

void vCountRoute(bool bAdded) {
  if (bAdded) {
    ++s_sCounts.nRoutesUsed;
  } else if (s_sCounts.nRoutesUsed > 0) {
    --s_sCounts.nRoutesUsed;
  }
}

void vSetHash(U16 u16Slot) {
  const WAYPOINT& wp = s_Waypoint[u16Slot];
  s_WaypointHashTable[u16Slot] = bIsWaypointStatus(wp.u8Status) ? T_NAV_TWR_u16HashWaypoint(&wp) : 0;
}

void vCopyUiString(const char* pcSource, char* pcDest, U32 u32Limit) {
  if (pcDest == nullptr || u32Limit == 0) return;
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    const size_t nLength = std::strlen(pcSource);
    const size_t n = nLength < u32Limit - 1 ? nLength : u32Limit - 1;
    std::memcpy(pcDest, pcSource, n);
    pcDest[n] = '\0';
    return;
  }
  if (u32Limit < 2) {
    pcDest[0] = '\0';
    return;
  }
  size_t nLength = 0;
  while (pcSource[nLength] != 0 || pcSource[nLength + 1] != 0) nLength += 2;
  const size_t nRoom = (u32Limit - 2) & ~static_cast<size_t>(1);
  const size_t n = nLength < nRoom ? nLength : nRoom;
  std::memcpy(pcDest, pcSource, n);
  pcDest[n] = '\0';
  pcDest[n + 1] = '\0';
}

void vCopyName(const char* pcField, size_t nField, char* pcDest, U32 u32Limit) {
  if (pcDest == nullptr || u32Limit == 0) return;
  char acWork[2 * 20 + 2] = {};
  std::memcpy(acWork, pcField, nField < 20 ? nField : 20);  // two zero bytes always follow the field
  if (U_WSTRING_bIsUnicodeLanguage()) U_WSTRING_vReplaceNarrowWithWide(acWork);
  vCopyUiString(acWork, pcDest, u32Limit);
}

bool bCurrentTime(U32* pu32Time, bool bRequireValid) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, &bValid, nullptr)) return false;
  if (bRequireValid && !bValid) return false;
  *pu32Time = u32Time;
  return true;
}

}  // namespace nav_twr

using namespace nav_twr;

namespace {

constexpr S32 MAX_WAYPOINT_COUNTER = 99999;

S32 s_bTemporarilyDisableCLWCUpdate = 0;
BOOLEAN s_bIsFlashHashCorrect = FALSE;

bool s_bIsWaypointStatus(U8 u8Status) { return bIsWaypointStatus(u8Status); }
bool s_bRouteInUse(const ROUTE& route) { return bRouteInUse(route); }

void s_vSetHash(U16 u16Slot) { vSetHash(u16Slot); }

void s_vWriteWaypointCounter(S32 nValue) {
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, nValue, NAV_WRITER_PRIORITY, D_UNKNOWN, nullptr, NO_TIME_OUT);
}

U16 s_u16FetchId(FOURCHARID id) {
  U32 u32 = NAV_ID_NONE;
  if (!H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr)) return NAV_ID_NONE;
  // An id outside the slot table names no waypoint.
  return u32 < NAV_MAX_SLOTS ? static_cast<U16>(u32) : NAV_ID_NONE;
}

// ---- Import of one item per type.

void s_vImportSlot(const NAV_DATA_STRUCTURE_HEADER* pSource) {
  const U16 u16Slot = pSource->u16Index;
  WAYPOINT record;
  T_NAV_DATA_nConvertRecord(nullptr, &record, pSource);
  if (!T_NAV_NVRAM_bSlotAccepted(&record)) return;
  s_Waypoint[u16Slot] = record;
  if (s_sCounts.nMaxUsedWaypoint < u16Slot + 1) s_sCounts.nMaxUsedWaypoint = u16Slot + 1;
  vNoteChange();
  T_NAV_NVRAM_vSaveWaypoint(&s_Waypoint[u16Slot], u16Slot, TRUE);
  s_vSetHash(u16Slot);
}

void s_vImportRoute(const NAV_DATA_STRUCTURE_HEADER* pSource) {
  const U16 u16Index = pSource->u16Index;
  T_NAV_DATA_nConvertRecord(nullptr, &s_Route[u16Index], pSource);
  vNoteChange();
  T_NAV_NVRAM_vSaveRoute(&s_Route[u16Index], u16Index, TRUE);
  s_RouteBackup[u16Index] = s_Route[u16Index];
}

void s_vImportTrack(const NAV_DATA_STRUCTURE_HEADER* pSource) {
  const U16 u16Index = pSource->u16Index;
  TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(u16Index);
  T_NAV_DATA_nConvertRecord(nullptr, pTrack, pSource);
  T_NAV_NVRAM_vSaveTrack(pTrack, u16Index, TRUE);
  vStoreTrackHeader(u16Index, pTrack->sHeader);
  T_NAV_vSetTrackVisibility(u16Index, TRUE);
  T_NAV_NVRAM_vReleaseTrack();
}

// TRUE when units [nFirst, nLast] of a wide name are digits, up to a zero unit.
bool s_bWideDigits(const char* pcName, int nFirst, int nLast) {
  for (int i = nFirst; i <= nLast; ++i) {
    const U8 hi = static_cast<U8>(pcName[2 * i]);
    const U8 lo = static_cast<U8>(pcName[2 * i + 1]);
    if (hi == 0 && lo == 0) return true;
    if (hi != 0 || lo < '0' || lo > '9') return false;
  }
  return true;
}

}  // namespace

// ---- Accessors.

const WAYPOINT* T_NAV_pGetWaypoint(U16 u16Slot) { return u16Slot < NAV_MAX_SLOTS ? &s_Waypoint[u16Slot] : nullptr; }

void T_NAV_vCopyWaypoint(U16 u16Slot, WAYPOINT* pWaypoint) {
  if (u16Slot >= NAV_MAX_SLOTS || pWaypoint == nullptr) return;
  NavLock lock;
  *pWaypoint = s_Waypoint[u16Slot];
}

U8 T_NAV_u8GetWaypointIcon(U32 u32Index) {
  if (u32Index >= NAV_MAX_SLOTS) return 0;
  NavLock lock;
  return s_Waypoint[u32Index].u8Icon;
}

void T_NAV_vCopyWaypointName(U32 u32Index, char* pcDest, U32 u32Limit) {
  if (u32Index >= NAV_MAX_SLOTS) {
    if (pcDest != nullptr && u32Limit >= 2) std::memset(pcDest, 0, 2);
    else if (pcDest != nullptr && u32Limit == 1) pcDest[0] = '\0';
    return;
  }
  NavLock lock;
  vCopyName(s_Waypoint[u32Index].sName, sizeof s_Waypoint[u32Index].sName, pcDest, u32Limit);
}

void T_NAV_vCopyWaypointPoint(U16 u16Slot, POINT* pPoint) {
  if (u16Slot >= NAV_MAX_SLOTS || pPoint == nullptr) return;
  NavLock lock;
  *pPoint = s_Waypoint[u16Slot].pt;
}

const ROUTE* T_NAV_pGetRoute(U16 u16Index) { return u16Index < NAV_MAX_ROUTES ? &s_Route[u16Index] : nullptr; }

void T_NAV_TWR_vSetWaypointEntry(U16 u16Slot, const WAYPOINT* pWaypoint) {
  if (u16Slot < NAV_MAX_SLOTS && pWaypoint != nullptr) vStoreWaypoint(u16Slot, *pWaypoint);
}

void T_NAV_TWR_vSetRouteEntry(U16 u16Index, const ROUTE* pRoute) {
  if (u16Index < NAV_MAX_ROUTES && pRoute != nullptr) vStoreRoute(u16Index, *pRoute);
}

void T_NAV_vCopyRoute(U16 u16Index, ROUTE* pRoute) {
  if (u16Index >= NAV_MAX_ROUTES || pRoute == nullptr) return;
  NavLock lock;
  *pRoute = s_Route[u16Index];
}

const TRACK_HEADER* T_NAV_pGetTrackHeader(U16 u16Index) {
  return u16Index < NAV_MAX_TRACKS ? &s_TrackHeader[u16Index] : nullptr;
}

void T_NAV_TWR_vSetTrackHeaderEntry(U16 u16Index, const TRACK_HEADER* pHeader) {
  if (u16Index < NAV_MAX_TRACKS && pHeader != nullptr) vStoreTrackHeader(u16Index, *pHeader);
}

U32 T_NAV_TWR_u32Changes(void) { return s_u32Changes.load(std::memory_order_acquire); }

void T_NAV_vCopyTrackInfo(U16 u16Index, char* pcName, U32 u32Limit, U16* pu16Count, U32* pu32DateTime) {
  if (u16Index >= NAV_MAX_TRACKS) return;
  NavLock lock;
  const TRACK_HEADER& h = s_TrackHeader[u16Index];
  vCopyName(h.sName, sizeof h.sName, pcName, u32Limit);
  if (pu16Count != nullptr) *pu16Count = h.u16Count;
  if (pu32DateTime != nullptr) *pu32DateTime = h.u32DateTime;
}

const U16* T_NAV_TWR_pu16GetWaypointsHash(void) { return s_WaypointHashTable; }

void T_NAV_TWR_vForgetWaypointHash(U16 u16Slot) {
  if (u16Slot < NAV_MAX_SLOTS) vClearHash(u16Slot);
}

U16 T_NAV_TWR_u16HashWaypoint(const WAYPOINT* pWaypoint) {
  U16 u16Crc = 0;
  U_CRC16_vCrc16(&u16Crc, reinterpret_cast<const U8*>(pWaypoint), sizeof(WAYPOINT), TRUE);
  return u16Crc;
}

void T_NAV_vUpdateWaypointHashTableItem(U16 u16Slot) {
  if (u16Slot >= NAV_MAX_SLOTS) return;
  NavLock lock;
  s_vSetHash(u16Slot);
}

U16 T_NAV_TWR_u16GetMaxUsedWaypoint(void) {
  return s_sCounts.nMaxUsedWaypoint > 0 ? static_cast<U16>(s_sCounts.nMaxUsedWaypoint) : 0;
}

void T_NAV_TWR_vHashWaypoints(void) {
  NavLock lock;
  const S32 nMaxUsedBefore = s_sCounts.nMaxUsedWaypoint;
  s_sCounts.nMaxUsedWaypoint = 0;
  s_sCounts.nLockedWaypoints = 0;
  s_sCounts.nSharedWaypoints = 0;
  s_sCounts.nWaypointsUsed = 0;
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const WAYPOINT& wp = s_Waypoint[u16Slot];
    const U8 u8Status = wp.u8Status;
    if (u8Status == WPT_STATUS_FREE || u8Status == WPT_STATUS_GROUP_HEADER || u8Status == WPT_STATUS_GROUP_BODY) {
      s_WaypointHashTable[u16Slot] = 0;
      continue;
    }
    ++s_sCounts.nWaypointsUsed;
    s_sCounts.nMaxUsedWaypoint = u16Slot;
    if (wp.bWpNotShared) {
      ++s_sCounts.nLockedWaypoints;
    } else if (u8Status != WPT_STATUS_TEMPORARY) {
      ++s_sCounts.nSharedWaypoints;
    }
    s_WaypointHashTable[u16Slot] = T_NAV_TWR_u16HashWaypoint(&wp);
  }
  ++s_sCounts.nMaxUsedWaypoint;
  // The used range is counted again (the hashes and counts are not drawn).
  if (s_sCounts.nMaxUsedWaypoint != nMaxUsedBefore) vNoteChange();
}

BOOLEAN T_NAV_bScanWaypoints(S32* pnIndex, const WAYPOINT** ppWaypoint) {
  ++*pnIndex;
  if (*pnIndex < 0 || *pnIndex >= s_sCounts.nMaxUsedWaypoint || *pnIndex >= NAV_MAX_SLOTS) return FALSE;
  *ppWaypoint = &s_Waypoint[*pnIndex];
  return TRUE;
}

BOOLEAN T_NAV_bScanRoutes(S32* pnIndex, const ROUTE** ppRoute) {
  ++*pnIndex;
  if (*pnIndex < 0 || *pnIndex >= NAV_MAX_ROUTES) return FALSE;
  *ppRoute = &s_Route[*pnIndex];
  return TRUE;
}

S32 T_NAV_TWR_nGetMaxUsedWaypointIndex(void) { return s_sCounts.nMaxUsedWaypoint; }
S16 T_NAV_TWR_nGetWaypointsUsed(void) { return s_sCounts.nWaypointsUsed; }
S16 T_NAV_TWR_nGetRoutesUsed(void) { return s_sCounts.nRoutesUsed; }
S16 T_NAV_TWR_nGetSharedWaypoints(void) { return s_sCounts.nSharedWaypoints; }
S16 T_NAV_TWR_nGetLockedWaypoints(void) { return s_sCounts.nLockedWaypoints; }

void T_NAV_TWR_vTemporarilyDisableCLWCUpdate(S32 nDisable) { s_bTemporarilyDisableCLWCUpdate = nDisable; }
void T_NAV_TWR_vSetFlashHashCorrectFlag(BOOLEAN bCorrect) { s_bIsFlashHashCorrect = bCorrect; }
BOOLEAN T_NAV_TWR_bIsFlashHashCorrect(void) { return s_bIsFlashHashCorrect; }
void T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(BOOLEAN bEnable) {
  s_sFlags.nLastWaypointForAllModels = bEnable;
}

// ---- Names and the name counter.

// 8-bit languages: a non-empty name whose characters from the third on (to the twelfth or
// the terminator) are digits. Wide languages: the first three code units (Japanese) or the
// second and third (the others, the first being a marker) are digits up to a zero unit.
BOOLEAN T_NAV_bConvertW2NforWaypointName(char* pcOut, U16 u16Slot) {
  if (pcOut == nullptr || u16Slot >= NAV_MAX_SLOTS) return FALSE;
  const char* pcName = s_Waypoint[u16Slot].sName;
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    if (pcName[0] == '\0') return FALSE;
    for (size_t i = 2; i < sizeof s_Waypoint[u16Slot].sName && pcName[i] != '\0'; ++i) {
      if (pcName[i] < '0' || pcName[i] > '9') return FALSE;
    }
    std::memcpy(pcOut, pcName, sizeof s_Waypoint[u16Slot].sName);
    pcOut[sizeof s_Waypoint[u16Slot].sName] = '\0';
    return TRUE;
  }
  const bool bJapanese = nCurrentLanguage() == LANGUAGE_JAPANESE;
  if (!s_bWideDigits(pcName, bJapanese ? 0 : 1, 2)) return FALSE;
  if (pcName[0] == 0 && pcName[1] == 0) return FALSE;
  char acWide[14] = {};
  std::memcpy(acWide, pcName, 12);
  U_WSTRING_vUnicode2Ascii(pcOut, bJapanese ? acWide : acWide + 2, 12, TRUE);
  return TRUE;
}

S32 T_NAV_s32GetMaxWayPointCounter(void) {
  NavLock lock;
  S32 nMax = 0;
  if (!H_DATABASE_bFetchS32(FCID_SWID, &nMax, nullptr, nullptr)) nMax = 0;
  for (S32 nSlot = 0; nSlot <= s_sCounts.nMaxUsedWaypoint && nSlot < NAV_MAX_SLOTS; ++nSlot) {
    if (!s_bIsWaypointStatus(s_Waypoint[nSlot].u8Status)) continue;
    char acName[16] = {};
    if (!T_NAV_bConvertW2NforWaypointName(acName, static_cast<U16>(nSlot))) continue;
    int nNumber = 0;
    if ((std::sscanf(acName, "WP%010d", &nNumber) != 1 && std::sscanf(acName, "IC%010d", &nNumber) != 1) ||
        nNumber > 9999) {
      nNumber = 1;
    }
    if (nNumber > nMax) nMax = nNumber;
  }
  return nMax;
}

// ---- Declutter table: per slot, the room to the right of its label in Mercator metres,
// -1 when its icon overlaps another's, 0x7FFFFFFF when no neighbour is within reach.

namespace {

// The chart-scale setting, clamped to the chart's steps: a step of 32 or more would leave
// no pixel factor to divide by.
S32 s_nDeclutterScale(void) {
  S32 nScale = 17;
  if (!H_DATABASE_bFetchS32(FCID_SNCS, &nScale, nullptr, nullptr)) nScale = 17;
  return nScale < 9 ? 9 : (nScale > 23 ? 23 : nScale);
}

bool s_bComparable(const WAYPOINT& wp) {
  return wp.u8Status != WPT_STATUS_FREE && wp.u8Status != WPT_STATUS_GROUP_HEADER &&
         wp.u8Status != WPT_STATUS_GROUP_BODY && wp.u32DateTime != 0;
}

// The constants of one scale: icon box W x H in pixels, pixel factor F, reach R in metres.
struct DeclutterScale {
  S32 nW;
  S32 nH;
  S32 nFactor;
  S32 nReach;
};

DeclutterScale s_declutterScale(S32 nScale) {
  nScale = nScale < 9 ? 9 : (nScale > 23 ? 23 : nScale);
  // The box of the first large icon, half as large again.
  const ICON* pIcon = g_NAV_Icons_Large[0];
  const S32 nFactor = static_cast<S32>(1u << (32 - nScale));
  return {pIcon->nWidth * 3 / 2, pIcon->nHeight * 3 / 2, nFactor, 0x32000000 / nFactor};
}

// Compares slot i with the source slot, both comparable waypoints, and marks their entries.
// Inlined: it is the body of the pairwise loop of an added or moved waypoint.
[[gnu::always_inline]] inline void s_vDeclutterPair(U16 u16Source, S32 i, const DeclutterScale& sc) {
  const POINT ptSource = s_Waypoint[u16Source].pt;
  const POINT ptCentre = {0, 0};
  // In 64 bits: positions are range-checked where they come in, but a difference of two
  // 32-bit positions may still not fit 32 bits.
  S64 dx64 = static_cast<S64>(s_Waypoint[i].pt.x) - ptSource.x;
  if (dx64 > NV_MM_MAX_X) dx64 -= NV_MM_CIRCUMFERENCE;
  if (dx64 < -NV_MM_MAX_X) dx64 += NV_MM_CIRCUMFERENCE;
  const S64 dy64 = static_cast<S64>(s_Waypoint[i].pt.y) - ptSource.y;
  if (dx64 <= -sc.nReach || dx64 >= sc.nReach || dy64 <= -sc.nReach || dy64 >= sc.nReach) return;
  const S32 dx = static_cast<S32>(dx64);
  const S32 dy = static_cast<S32>(dy64);
  POINT px = {dx, dy};
  U_NAV_vConvertMMToPixelNoRotation(&px, &ptCentre, sc.nFactor);
  const bool bSameRow = std::abs(px.y) < sc.nH;
  if (std::abs(px.x) < sc.nW && bSameRow) {
    s_bDeclutterWaypoints[u16Source] = -1;
    s_bDeclutterWaypoints[i] = -1;
  }
  if (!bSameRow) return;
  if (dx >= 0 && dx < s_bDeclutterWaypoints[u16Source]) s_bDeclutterWaypoints[u16Source] = dx;
  if (dx <= 0 && -dx < s_bDeclutterWaypoints[i]) s_bDeclutterWaypoints[i] = -dx;
}

// One waypoint of a rebuild, bucketed into rows of the band height, and placed along the
// circle of longitudes so that neighbours across the meridian are adjacent.
struct DeclutterEntry {
  S64 nRow;
  S64 nU;  // x brought into [0, circumference)
  U16 u16Slot;
};

S64 s_nFloorDiv(S64 a, S64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Full rebuild with the result of comparing every pair once, lower slot as the source, but
// only pairs that can change an entry are compared. A pair changes an entry only when its
// rows overlap (|py| < H, so |dy| is within the band B) and then either its icons overlap
// (|dx| within the box X) or the right one is nearer than the left one's room so far. The
// waypoints are sorted by band row and longitude; each walks right along its own and the two
// adjacent rows until it is past both the box and its room. Each pair in reach has the same
// dx as its distance along the circle, since the reach is far below half the circumference.
void s_vDeclutterRebuild(void) {
  const ChangeNote note;
  for (S32& n : s_bDeclutterWaypoints) n = DECLUTTER_FAR;
  const DeclutterScale sc = s_declutterScale(s_nDeclutterScale());
  // Pixels are (metres * F + 2^19) >> 20: |p| < N pixels needs |metres| <= (N + 1) * 2^20 / F.
  const S64 nBand = ((static_cast<S64>(sc.nH) + 1) << 20) / sc.nFactor + 1;
  const S64 nBox = ((static_cast<S64>(sc.nW) + 1) << 20) / sc.nFactor + 1;
  static std::vector<DeclutterEntry> s_entries;
  s_entries.clear();
  for (S32 k = 0; k < s_sCounts.nMaxUsedWaypoint && k < NAV_MAX_SLOTS; ++k) {
    const WAYPOINT& wp = s_Waypoint[k];
    if (!s_bComparable(wp)) continue;
    S64 nU = static_cast<S64>(wp.pt.x) % NV_MM_CIRCUMFERENCE;
    if (nU < 0) nU += NV_MM_CIRCUMFERENCE;
    s_entries.push_back({s_nFloorDiv(wp.pt.y, nBand), nU, static_cast<U16>(k)});
  }
  const auto bLess = [](const DeclutterEntry& a, const DeclutterEntry& b) {
    return a.nRow != b.nRow ? a.nRow < b.nRow : a.nU < b.nU;
  };
  std::sort(s_entries.begin(), s_entries.end(), bLess);
  const auto itBegin = s_entries.begin();
  const auto itEnd = s_entries.end();
  for (const DeclutterEntry& e : s_entries) {
    for (S64 nRow = e.nRow - 1; nRow <= e.nRow + 1; ++nRow) {
      const auto itRowBegin = std::lower_bound(itBegin, itEnd, DeclutterEntry{nRow, 0, 0}, bLess);
      const auto itRowEnd = std::lower_bound(itRowBegin, itEnd, DeclutterEntry{nRow + 1, 0, 0}, bLess);
      if (itRowBegin == itRowEnd) continue;
      const auto itStart = std::lower_bound(itRowBegin, itRowEnd, DeclutterEntry{nRow, e.nU, 0}, bLess);
      // Once round the row from the first at or right of e, past the end back to its start.
      auto it = itStart;
      for (size_t nStep = static_cast<size_t>(itRowEnd - itRowBegin); nStep > 0; --nStep) {
        if (it == itRowEnd) it = itRowBegin;
        S64 nDu = it->nU - e.nU;
        if (nDu < 0) nDu += NV_MM_CIRCUMFERENCE;
        if (nDu >= sc.nReach) break;
        if (nDu > nBox && nDu > s_bDeclutterWaypoints[e.u16Slot]) break;
        if (it->u16Slot != e.u16Slot) {
          if (e.u16Slot < it->u16Slot) {
            s_vDeclutterPair(e.u16Slot, it->u16Slot, sc);
          } else {
            s_vDeclutterPair(it->u16Slot, e.u16Slot, sc);
          }
        }
        ++it;
      }
    }
  }
}

}  // namespace

void T_NAV_TWR_vSetDeclutterFlag(U16 u16Source, U16 u16First, S32 nScale) {
  if (u16Source >= NAV_MAX_SLOTS) return;
  const ChangeNote note;
  const DeclutterScale sc = s_declutterScale(nScale);
  for (S32 i = u16First; i < s_sCounts.nMaxUsedWaypoint && i < NAV_MAX_SLOTS; ++i) {
    if (i == u16Source || !s_bComparable(s_Waypoint[i])) continue;
    s_vDeclutterPair(u16Source, i, sc);
  }
}

const S32* T_NAV_TWR_pGetDeclutterWaypointTable(BOOLEAN) { return s_bDeclutterWaypoints; }

void T_NAV_TWR_vClearDeclutterTable(void) {
  for (S32& n : s_bDeclutterWaypoints) n = DECLUTTER_FAR;
  vNoteChange();
}

void T_NAV_TWR_vDeclutterWaypointsAdd(U16 u16Slot) {
  T_NAV_TWR_vSetDeclutterFlag(u16Slot, 0, s_nDeclutterScale());
}

void T_NAV_TWR_vInitialScan(void) {
  if (s_sFlags.nDeclutterScanOff) return;
  NavLock lock;
  s_vDeclutterRebuild();
}

void T_NAV_TWR_vDeclutterWaypointsScan(DCLTR_TABLE eTable) {
  if (eTable == DCLTR_TABLE_LEFT || s_sFlags.nDeclutterScanOff) return;
  s_vDeclutterRebuild();
}

void T_NAV_TWR_vSetMultiWaypointFlag(BOOLEAN bSet) {
  s_sFlags.bMultiAddDelete = bSet;
  if (!bSet && !s_sFlags.nDeclutterScanOff) s_vDeclutterRebuild();
}

BOOLEAN T_NAV_TWR_bGetMultiWaypointFlag(void) { return s_sFlags.bMultiAddDelete; }

void T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(BOOLEAN bDisable) {
  s_sFlags.nDeclutterScanOff = bDisable;
}

// ---- Start-up, delete-all, import.

void T_NAV_vInitTracksWaypointsRoutes(void) {
  NavLock lock;
  const ChangeNote note;
  // The group start-up may free group slots and write them again, often several times: the
  // files change only where the final tables differ from them.
  T_NAV_NVRAM_vDeferChanges(TRUE);
  s_sFlags.nDeclutterScanOff = 1;
  // A bulk add or delete does not outlive a reload of the store: adds update the declutter
  // table again from here on.
  s_sFlags.bMultiAddDelete = FALSE;
  for (TRACK_HEADER& h : s_TrackHeader) U_NAV_vClearTrack(&h);
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    reinterpret_cast<U8*>(&s_Waypoint[u16Slot])[0] = 0;  // status, hide and not-shared bits
    s_WaypointHashTable[u16Slot] = 0;
  }
  s_sCounts.nMaxUsedWaypoint = 0;
  for (ROUTE& route : s_Route) {
    route.nCount = 0;
    route.u32DateTime = 0;
  }
  T_NAV_NVRAM_vInit();
  T_NAV_NVRAM_vScan(s_TrackHeader, s_Waypoint, &s_sCounts.nMaxUsedWaypoint, s_Route);
  T_NAV_DATA_vRewriteFlaggedWaypoints(s_Waypoint);
  for (WAYPOINT& wp : s_Waypoint) {
    if (wp.u8Status == WPT_STATUS_FREE) std::memset(&wp, 0, sizeof wp);
  }
  for (ROUTE& route : s_Route) {
    if (!s_bRouteInUse(route)) std::memset(&route, 0, sizeof route);
  }
  std::memcpy(s_RouteBackup, s_Route, sizeof s_Route);
  s_sCounts.nRoutesUsed = 0;
  for (const ROUTE& route : s_Route) {
    if (s_bRouteInUse(route)) ++s_sCounts.nRoutesUsed;
  }

  S32 nStored = 0;
  if (!H_DATABASE_bFetchS32(FCID_SWID, &nStored, nullptr, nullptr)) nStored = 0;
  S32 nCounter = T_NAV_s32GetMaxWayPointCounter();
  if (nCounter > MAX_WAYPOINT_COUNTER) nCounter = MAX_WAYPOINT_COUNTER;
  if (nCounter != nStored) s_vWriteWaypointCounter(nCounter);

  T_NAV_TWR_vHashWaypoints();
  T_NAV_GROUP_DATA_vInitGroups();
  T_NAV_NVRAM_vDeferChanges(FALSE);
  s_sFlags.nDeclutterScanOff = 0;
}

void T_NAV_vDeleteAllTracksWaypointsRoutes(BOOLEAN bOverridePointOfSale) {
  const U16 u16Cursor = s_u16FetchId(FCID_ICWP);
  const U16 u16Last = s_u16FetchId(FCID_CLWC);
  const U16 u16Target = s_u16FetchId(FCID_ITWP);
  const U16 u16Grid = s_u16FetchId(FCID_IGWP);
  bool bCursor = false, bLast = false, bTarget = false, bGrid = false;
  {
    NavLock lock;
    const ChangeNote note;
    s_sFlags.bMultiAddDelete = TRUE;
    for (U16 u16Index = 0; u16Index < NAV_MAX_TRACKS; ++u16Index) {
      if (s_TrackHeader[u16Index].u16Count != 0) T_NAV_NVRAM_vDeleteTrack(u16Index, bOverridePointOfSale);
      std::memset(&s_TrackHeader[u16Index], 0, sizeof(TRACK_HEADER));
      T_NAV_vSetTrackVisibility(u16Index, TRUE);
    }
    for (U16 u16Index = 0; u16Index < NAV_MAX_ROUTES; ++u16Index) {
      if (s_Route[u16Index].nCount != 0) {
        T_NAV_NVRAM_vDeleteRoute(u16Index, bOverridePointOfSale);
        std::memset(&s_RouteBackup[u16Index], 0, sizeof(ROUTE));
      }
      std::memset(&s_Route[u16Index], 0, sizeof(ROUTE));
    }
    s_sCounts.nRoutesUsed = 0;
    s_sFlags.nDeclutterScanOff = 1;
    bool bErased = false;
    for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
      WAYPOINT& wp = s_Waypoint[u16Slot];
      if (wp.u8Status == WPT_STATUS_FREE) continue;
      if (!bErased && (wp.u8Status == WPT_STATUS_WAYPOINT || wp.u8Status == WPT_STATUS_MOB)) {
        T_NAV_NVRAM_vErase();
        T_NAV_NVRAM_vInit();
        sync();
        bErased = true;
      }
      bCursor |= u16Slot == u16Cursor;
      bLast |= u16Slot == u16Last;
      bTarget |= u16Slot == u16Target;
      bGrid |= u16Slot == u16Grid;
      if (s_bIsWaypointStatus(wp.u8Status) && s_sCounts.nWaypointsUsed > 0) --s_sCounts.nWaypointsUsed;
      reinterpret_cast<U8*>(&wp)[0] = 0;
      if (s_sCounts.nMaxUsedWaypoint == u16Slot + 1) --s_sCounts.nMaxUsedWaypoint;
      s_WaypointHashTable[u16Slot] = 0;
    }
    s_sCounts.nWaypointsUsed = 0;
    s_sCounts.nSharedWaypoints = 0;
    s_sCounts.nLockedWaypoints = 0;
    s_sCounts.nMaxUsedWaypoint = 0;
    s_vWriteWaypointCounter(0);
    T_NAV_GROUP_DATA_bBuildRootGroup();
    T_NAV_NOTICE_vAllWaypointsErased();
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
    s_sFlags.nDeclutterScanOff = 0;
    T_NAV_TWR_vSetMultiWaypointFlag(FALSE);
  }
  if (bCursor) T_NAV_NOTICE_vCursorWaypointGone();
  if (bLast) T_NAV_NOTICE_vLastWaypointGone();
  if (bTarget) T_NAV_NOTICE_vTargetWaypointGone();
  if (bGrid) T_NAV_NOTICE_vGridWaypointGone();
  T_NAV_NOTICE_vWaypointsDeleted();
  T_NAV_NOTICE_vLastSavedRouteGone();
}

void T_NAV_TWR_vRestoreAfterImport(void) {
  NavLock lock;
  s_sCounts.nRoutesUsed = 0;
  for (const ROUTE& route : s_Route) {
    if (s_bRouteInUse(route)) ++s_sCounts.nRoutesUsed;
  }
  T_NAV_TWR_vHashWaypoints();
  // A stream without group records (a flat export) holds items that no group names: they
  // join the root before the group start-up collects what is unreachable.
  T_NAV_GROUP_DATA_vLinkUnheldTwrIntoRootGroup();
  T_NAV_GROUP_DATA_vInitGroups();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  S32 nCounter = T_NAV_s32GetMaxWayPointCounter();
  if (nCounter > MAX_WAYPOINT_COUNTER) nCounter = MAX_WAYPOINT_COUNTER;
  s_vWriteWaypointCounter(nCounter);
}

namespace {

// The store as it was before an import began, for an import that must be undone.
struct StoreSnapshot {
  WAYPOINT aWaypoint[NAV_MAX_SLOTS];
  ROUTE aRoute[NAV_MAX_ROUTES];
  ROUTE aRouteBackup[NAV_MAX_ROUTES];
  TRACK_HEADER aTrackHeader[NAV_MAX_TRACKS];
  U32 au32Visibility[2];
  bool abVisibility[2];
  S32 nWaypointCounter;
  bool bWaypointCounter;
};
std::unique_ptr<StoreSnapshot> s_pSnapshot;

constexpr FOURCHARID VISIBILITY_ITEMS[2] = {FCID_SNTV, FCID_SNV2};

}  // namespace

void T_NAV_TWR_vKeepSnapshot(void) {
  NavLock lock;
  s_pSnapshot = std::make_unique<StoreSnapshot>();
  StoreSnapshot& k = *s_pSnapshot;
  std::memcpy(k.aWaypoint, s_Waypoint, sizeof s_Waypoint);
  std::memcpy(k.aRoute, s_Route, sizeof s_Route);
  std::memcpy(k.aRouteBackup, s_RouteBackup, sizeof s_RouteBackup);
  std::memcpy(k.aTrackHeader, s_TrackHeader, sizeof s_TrackHeader);
  for (size_t i = 0; i < 2; ++i) {
    k.abVisibility[i] = H_DATABASE_bFetchU32(VISIBILITY_ITEMS[i], &k.au32Visibility[i], nullptr, nullptr) == TRUE;
  }
  k.bWaypointCounter = H_DATABASE_bFetchS32(FCID_SWID, &k.nWaypointCounter, nullptr, nullptr) == TRUE;
}

void T_NAV_TWR_vRestoreSnapshot(void) {
  if (!s_pSnapshot) return;
  NavLock lock;
  const ChangeNote note;
  const StoreSnapshot& k = *s_pSnapshot;
  std::memcpy(s_Waypoint, k.aWaypoint, sizeof s_Waypoint);
  std::memcpy(s_Route, k.aRoute, sizeof s_Route);
  std::memcpy(s_RouteBackup, k.aRouteBackup, sizeof s_RouteBackup);
  std::memcpy(s_TrackHeader, k.aTrackHeader, sizeof s_TrackHeader);
  for (size_t i = 0; i < 2; ++i) {
    if (k.abVisibility[i]) {
      H_DATABASE_bUpdateEverythingU32(VISIBILITY_ITEMS[i], k.au32Visibility[i], NAV_WRITER_PRIORITY, D_UNKNOWN,
                                      nullptr, NO_TIME_OUT);
    }
  }
  s_sCounts.nMaxUsedWaypoint = 0;
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    if (s_Waypoint[u16Slot].u8Status != WPT_STATUS_FREE) s_sCounts.nMaxUsedWaypoint = u16Slot + 1;
  }
  s_sCounts.nRoutesUsed = 0;
  for (const ROUTE& route : s_Route) {
    if (s_bRouteInUse(route)) ++s_sCounts.nRoutesUsed;
  }
  T_NAV_TWR_vHashWaypoints();
  T_NAV_GROUP_DATA_vInitGroups();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  s_vWriteWaypointCounter(k.bWaypointCounter ? k.nWaypointCounter : 0);
  s_pSnapshot.reset();
}

void T_NAV_TWR_vDropSnapshot(void) { s_pSnapshot.reset(); }

void T_NAV_vConvertAndSaveItem(void* pItem, U32 nBytes) {
  if (pItem == nullptr || nBytes < sizeof(NAV_DATA_STRUCTURE_HEADER)) return;
  auto* pHeader = static_cast<NAV_DATA_STRUCTURE_HEADER*>(pItem);
  T_NAV_DATA_vBigEndianToHost(pHeader, pHeader + 1, nBytes - sizeof(NAV_DATA_STRUCTURE_HEADER));
  NavLock lock;
  switch (pHeader->u8Type) {
    case NAV_TYPE_SLOT:
      if (pHeader->u16Index < NAV_MAX_SLOTS) s_vImportSlot(pHeader);
      break;
    case NAV_TYPE_ROUTE:
      if (pHeader->u16Index < NAV_MAX_ROUTES) s_vImportRoute(pHeader);
      break;
    case NAV_TYPE_TRACK:
      if (pHeader->u16Index < NAV_MAX_TRACKS) s_vImportTrack(pHeader);
      break;
    default:
      break;
  }
}
