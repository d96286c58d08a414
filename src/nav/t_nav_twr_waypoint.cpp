// Waypoint operations of the navigation store: the marks the user drops, route points, the
// man-overboard point and the temporary points of a go-to or route start, in the slot table
// and their files. Runs on the caller's thread (navigation task, menu task, waypoint
// manager, PC-link task) under RES_NAV_DATA.
#include "nav/t_nav_twr_waypoint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nav/nv_math.h"
#include "nav/t_nav_notice.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_defaultname.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_state.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/model.h"
#include "util/language.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

using namespace nav_twr;

namespace {

// Manages one slot table in which a status byte tells free, temporary and saved points apart.
// While the separator is on, shared records fill up from the bottom and not-shared ones down from
// the top, and an add is refused when they come within a margin of it, 6 slots for ordinary
// points. Slot, count and highest used mark have to stay in step under the lock, and for saved
// points the file and hash as well. Deleting also gives notice when a slot number held in the data
// store is gone. The look-ups, comparisons and name counter work on the same records.
constexpr S32 WAYPOINT_MARGIN = 6;
constexpr size_t NAME_BYTES = sizeof(WAYPOINT::sName);

// TRUE when the data-store item holds this slot.
bool s_bItemIs(FOURCHARID id, U16 u16Slot) {
  // The result of the fetch counts too, so an absent item matches no slot.
  U32 u32 = NAV_ID_NONE;
  return H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr) && u32 == u16Slot;
}

bool s_bSlotFree(S32 nSlot) { return rWaypoint(nSlot).u8Status == WPT_STATUS_FREE; }

// The bounds check of the add: FALSE when the partition has no room for this margin.
bool s_bPartitionHasRoom(S32 nMargin) {
  const PARTITION_BOUNDS& b = sBounds();  // the recomputation below changes it in place
  const S32 nSep = b.nSeparatorWaypoint;
  // The costly recomputation runs only when a bound sits exactly on the margin. With separator
  // 1500 and margin 6 that is a highest shared slot of 1494 or a lowest not-shared slot of 1506.
  if (nSep - nMargin == b.nMaxShareWaypoint || nSep + nMargin == b.nMinLockWaypoint) {
    T_NAV_TWR_vStatisticWaypointStore(FALSE);
  }
  const S32 nSepNow = b.nSeparatorWaypoint;
  // Both sides are tested whichever side the record is for, so one full side refuses adds to the
  // other. A separator or lowest not-shared slot of 0 switches the test off.
  return !(nSepNow != 0 && b.nMinLockWaypoint != 0 &&
           (b.nMaxShareWaypoint >= nSepNow - nMargin || nSepNow + nMargin >= b.nMinLockWaypoint));
}

// The free slot of the record's side, or -1.
S32 s_nChooseSlot(bool bNotShared, S32 nMargin) {
  S32 nFound = -1;
  if (!sBounds().bSeparatorOff) {
    const S32 nSep = sBounds().nSeparatorWaypoint;
    if (bNotShared) {
      // Not-shared records are searched from slot 2998 downwards; the last slot, 2999, is not
      // handed out.
      for (S32 n = NAV_MAX_SLOTS - 2; n >= nSep + nMargin && n >= 0; --n) {
        if (s_bSlotFree(n)) { nFound = n; break; }
      }
    } else {
      for (S32 n = 0; n <= nSep - nMargin && n < NAV_MAX_SLOTS; ++n) {
        if (s_bSlotFree(n)) { nFound = n; break; }
      }
    }
    // The first free slot lying right on the limit means the side is full. With separator 1500 and
    // margin 6, shared records therefore end at 1493 and not-shared ones at 1507.
    if (nFound == nSep || nFound == nSep - nMargin || nFound == nSep + nMargin) return -1;
    return nFound;
  }
  if (bNotShared) {
    for (S32 n = NAV_MAX_SLOTS - 2; n >= 1; --n) {
      if (s_bSlotFree(n)) return n;
    }
    return -1;
  }
  // Slot 0 belongs to the root group's header: while it is free, nothing is added.
  if (s_bSlotFree(0)) return -1;
  for (S32 n = 1; n <= NAV_MAX_SLOTS - 2; ++n) {
    if (s_bSlotFree(n)) return n;
  }
  return -1;
}

// Puts the default name into an empty name and the wide form the language needs.
void s_vPrepareName(WAYPOINT* pWp) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  // In a wide language one zero byte is not enough: a character below 0x100 has a zero high byte
  // in front, so both bytes of the first code unit are tested.
  const bool bEmpty = bWide ? (pWp->sName[0] == 0 && pWp->sName[1] == 0) : pWp->sName[0] == 0;
  if (bEmpty) {
    const char* pcDefault =
        bWide ? T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE() : T_NAV_GROUP_pGetDefaultWaypointName();
    if (pcDefault != nullptr) {
      const size_t nLength = bWide ? U_WSTRING_u32w_strlen(pcDefault, TRUE) : std::strlen(pcDefault);
      std::memset(pWp->sName, 0, NAME_BYTES);
      // A default that fills the field leaves no terminator, which is why name comparisons here
      // are bounded by the field size.
      std::memcpy(pWp->sName, pcDefault, nLength < NAME_BYTES ? nLength : NAME_BYTES);
    }
  }
  const LANGUAGE eLanguage = nCurrentLanguage();
  if (eLanguage == LANGUAGE_JAPANESE) {
    if (pWp->sName[0] == 0) return;
    // The replacement can make the text longer than the field, so it works in a larger zeroed
    // buffer; only the part that fits is copied back.
    char acWork[2 * NAME_BYTES + 2] = {};
    std::memcpy(acWork, pWp->sName, NAME_BYTES);
    U_WSTRING_vReplaceNarrowWithWide(acWork);
    std::memcpy(pWp->sName, acWork, NAME_BYTES);
  } else if (eLanguage == LANGUAGE_KOREAN || eLanguage == LANGUAGE_CHINESE_SIMPLIFIED ||
             eLanguage == LANGUAGE_CHINESE_TRADITIONAL) {
    const U16 u16First = static_cast<U16>(static_cast<U8>(pWp->sName[0]) << 8 | static_cast<U8>(pWp->sName[1]));
    // A name that already starts with a code unit in this range is left alone, so preparing it
    // again does not push in a second marker.
    if (u16First >= 0xFDD0 && u16First <= 0xFDFF) return;
    // The marker takes the first code unit; a name that filled the field loses its last.
    char acWork[NAME_BYTES + 2] = {};
    acWork[0] = static_cast<char>(0xFD);
    acWork[1] = static_cast<char>(0xFF);
    std::memcpy(acWork + 2, pWp->sName, NAME_BYTES);
    std::memcpy(pWp->sName, acWork, NAME_BYTES);
  }
}

void s_vPublishLastWaypoint(U16 u16Slot) {
  if (sFlags().nLastWaypointForAllModels) H_DATABASE_bUpdateValueU32(FCID_CLWC, u16Slot, NAV_WRITER_PRIORITY);
}

// The number of a numbered name ("WP%010d" or "IC%010d"); 1 for another numbered name or a
// number above 9999; 0 when the name is not a numbered one.
S32 s_nNameNumber(U16 u16Slot) {
  // A name such as "WP0042" gives 42, while "IC12000" exceeds 9999 and gives 1.
  char acName[2 * NAME_BYTES + 2] = {};
  if (!T_NAV_bConvertW2NforWaypointName(acName, u16Slot)) return 0;
  int nNumber = 0;
  if ((std::sscanf(acName, "WP%010d", &nNumber) != 1 && std::sscanf(acName, "IC%010d", &nNumber) != 1) ||
      nNumber > 9999) {
    nNumber = 1;
  }
  return nNumber;
}

void s_vWriteCounter(S32 nValue) {
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, nValue, NAV_WRITER_PRIORITY, D_UNKNOWN, nullptr, NO_TIME_OUT);
}

}  // namespace

// ---- Adding, saving, deleting.

U16 T_NAV_nAddWaypoint(const WAYPOINT* pWaypoint, BOOLEAN bImport) {
  return T_NAV_u16WaypointAdd(pWaypoint, bImport, FALSE);
}

U16 T_NAV_u16WaypointAdd(const WAYPOINT* pWaypoint, BOOLEAN bImport, BOOLEAN) {
  if (pWaypoint == nullptr) return NAV_ID_NONE;
  S32 nMargin = 0;
  if (pWaypoint->u8Status == WPT_STATUS_MOB) {
    // A man-overboard point needs no distance from the separator, so it can still use the slots
    // next to it that ordinary points leave free.
    nMargin = 0;
  } else if (pWaypoint->u8Status == WPT_STATUS_WAYPOINT || pWaypoint->u8Status == WPT_STATUS_TEMPORARY) {
    nMargin = WAYPOINT_MARGIN;
  } else {
    // Any other status, including free, is refused before the lock is taken.
    return NAV_ID_NONE;
  }
  NavLock lock;
  const bool bNotShared = pWaypoint->bWpNotShared != 0;
  S32 nSlot = -1;
  // The separator only moves when the bounds are recomputed, which adds do not do: when a
  // side looks full, recompute (compacting) once and try again before refusing.
  for (int nTry = 0; nTry < 2 && nSlot < 0; ++nTry) {
    if (nTry == 1) {
      // With the separator off a second search would go through the same slots under the same lock
      // and find nothing new.
      if (sBounds().bSeparatorOff) break;
      T_NAV_TWR_vStatisticWaypointStore(FALSE);
    }
    if (!sBounds().bSeparatorOff && !s_bPartitionHasRoom(nMargin)) continue;
    nSlot = s_nChooseSlot(bNotShared, nMargin);
  }
  if (nSlot < 0 || nSlot >= NAV_MAX_SLOTS) return NAV_ID_NONE;

  const U16 u16Slot = static_cast<U16>(nSlot);
  // The record is in its slot while its default name is chosen.
  vStoreWaypoint(u16Slot, *pWaypoint);
  WAYPOINT wp = *pWaypoint;
  // An imported record keeps its name as it came, even an empty one; a missing time is filled in
  // for both kinds.
  if (!bImport) s_vPrepareName(&wp);
  if (wp.u32DateTime == 0) bCurrentTime(&wp.u32DateTime, false);
  vStoreWaypoint(u16Slot, wp);
  // The mark is one past the highest used slot, so a record in slot 10 raises it to at least 11.
  vRaiseMaxUsedWaypoint(nSlot + 1);
  // A status that is not a stored one stays in memory only: no file is written and it is not
  // published as the last waypoint.
  if (bIsStoredStatus(wp.u8Status)) {
    T_NAV_NVRAM_vSaveWaypoint(&rWaypoint(u16Slot), u16Slot, FALSE);
    s_vPublishLastWaypoint(u16Slot);
  }
  vCountWaypoint(true);
  vSetHash(u16Slot);
  // The single-slot declutter is left out during a multiple add.
  if (!sFlags().bMultiAddDelete) T_NAV_TWR_vDeclutterWaypointsAdd(u16Slot);
  return u16Slot;
}

void T_NAV_vSaveWaypoint(U16 u16Slot, const WAYPOINT* pWaypoint, BOOLEAN bOverridePointOfSale, BOOLEAN) {
  if (u16Slot >= NAV_MAX_SLOTS || pWaypoint == nullptr) return;
  NavLock lock;
  // Must be read before the store below overwrites the slot: only filling a free slot raises the
  // count, replacing a record does not.
  if (rWaypoint(u16Slot).u8Status == WPT_STATUS_FREE) vCountWaypoint(true);
  WAYPOINT wp = *pWaypoint;
  // Saving makes any record permanent; only a man-overboard point keeps its own status.
  if (wp.u8Status != WPT_STATUS_MOB) wp.u8Status = WPT_STATUS_WAYPOINT;
  vStoreWaypoint(u16Slot, wp);
  vRaiseMaxUsedWaypoint(u16Slot + 1);
  T_NAV_NVRAM_vSaveWaypoint(&rWaypoint(u16Slot), u16Slot, bOverridePointOfSale);
  vSetHash(u16Slot);
}

// TRUE means that a stored waypoint was deleted. A temporary one is removed as well, but the
// result is then FALSE, so FALSE does not prove that the slot was left alone.
BOOLEAN T_NAV_bDeleteWaypoint(U16 u16Slot, BOOLEAN bOverridePointOfSale) {
  if (u16Slot >= NAV_MAX_SLOTS || rWaypoint(u16Slot).u8Status == WPT_STATUS_FREE) return FALSE;
  // Locked by hand instead of with NavLock because T_NAV_vProcessWaypointDeletion releases the
  // lock itself when called with TRUE. Both paths below rely on that, and a scoped lock would
  // release it twice.
  L_MUTEX_LockWait(RES_NAV_DATA);
  if (bIsStoredStatus(rWaypoint(u16Slot).u8Status)) {
    vClearHash(u16Slot);
    T_NAV_NVRAM_vDeleteWaypoint(u16Slot, bOverridePointOfSale);
    T_NAV_vProcessWaypointDeletion(u16Slot, TRUE);
    return TRUE;
  }
  T_NAV_vProcessWaypointDeletion(u16Slot, TRUE);
  return FALSE;
}

// The caller must hold RES_NAV_DATA. With bUnlock the lock is given up here, even for a slot out
// of range, and the final notice goes out after it; without bUnlock that notice is sent while the
// caller still holds the lock.
void T_NAV_vProcessWaypointDeletion(U16 u16Slot, BOOLEAN bUnlock) {
  if (u16Slot < NAV_MAX_SLOTS) {
    vSetWaypointStatus(u16Slot, WPT_STATUS_FREE);
    vCountWaypoint(false);
    vLowerMaxUsedWaypoint(u16Slot);
    if (s_bItemIs(FCID_ICWP, u16Slot)) T_NAV_NOTICE_vCursorWaypointGone();
    if (s_bItemIs(FCID_CLWC, u16Slot)) T_NAV_NOTICE_vLastWaypointGone();
    if (s_bItemIs(FCID_ITWP, u16Slot)) {
      // The grid item is looked at only when the slot was not the target, so at most one of these
      // two notices is sent.
      T_NAV_NOTICE_vTargetWaypointGone();
    } else if (s_bItemIs(FCID_IGWP, u16Slot)) {
      T_NAV_NOTICE_vGridWaypointGone();
    }
    // The full rescan is skipped during multiple deletes and while scanning is switched off.
    if (!sFlags().bMultiAddDelete && !sFlags().nDeclutterScanOff) T_NAV_TWR_vInitialScan();
  }
  if (bUnlock) L_MUTEX_Unlock(RES_NAV_DATA);
  T_NAV_NOTICE_vWaypointsDeleted();
}

// ---- Temporary waypoints.

void T_NAV_vMakeWaypointPermanent(U16 u16Slot) {
  if (u16Slot >= NAV_MAX_SLOTS) return;
  NavLock lock;
  if (rWaypoint(u16Slot).u8Status != WPT_STATUS_TEMPORARY) return;
  // The status changes before the save so that the file holds a permanent waypoint. The count
  // stays as it is, since a temporary point was already counted when it was added.
  vSetWaypointStatus(u16Slot, WPT_STATUS_WAYPOINT);
  T_NAV_NVRAM_vSaveWaypoint(&rWaypoint(u16Slot), u16Slot, FALSE);
  vSetHash(u16Slot);
}

BOOLEAN T_NAV_bDeleteTemporaryWaypoint(U16 u16Slot) {
  if (u16Slot >= NAV_MAX_SLOTS) return FALSE;
  NavLock lock;
  // Refuses everything but temporary points, which is why neither a file nor a hash has to be
  // removed here.
  if (rWaypoint(u16Slot).u8Status != WPT_STATUS_TEMPORARY) return FALSE;
  vClearWaypoint(u16Slot);
  vCountWaypoint(false);
  return TRUE;
}

BOOLEAN T_NAV_bClearTemporaryWaypoint(U16 u16Slot) {
  // The inner delete takes the same lock again, so RES_NAV_DATA has to be re-entrant for this
  // thread; holding it here keeps the delete and the rescan together.
  NavLock lock;
  if (!T_NAV_bDeleteTemporaryWaypoint(u16Slot)) return FALSE;
  T_NAV_TWR_vInitialScan();
  return TRUE;
}

// FALSE only when a temporary point of the current route differs from its counterpart in pRoute. A
// missing route or a length that does not fit gives TRUE, as there is nothing to compare.
BOOLEAN T_NAV_bCheckCurrentRoute(const ROUTE* pRoute) {
  const ROUTE* pCurrent = T_NAV_NOTICE_pCurrentRoute();
  if (pRoute == nullptr || pCurrent == nullptr) return TRUE;
  NavLock lock;
  if (pRoute->nCount + 1 != pCurrent->nCount) return TRUE;
  // The current route has one extra point in front, so its point n pairs with point n - 1 of
  // pRoute: with 4 and 3 points, 1, 2 and 3 are compared with 0, 1 and 2.
  for (U32 n = 1; n < pCurrent->nCount && n <= NAV_MAX_ROUTE_POINTS && n - 1 < NAV_MAX_ROUTE_POINTS; ++n) {
    const U16 u16Current = pCurrent->anWaypoint[n];
    const U16 u16Given = pRoute->anWaypoint[n - 1];
    if (u16Current >= NAV_MAX_SLOTS || rWaypoint(u16Current).u8Status != WPT_STATUS_TEMPORARY) continue;
    if (u16Given >= NAV_MAX_SLOTS) return FALSE;
    WAYPOINT point = rWaypoint(u16Current);
    // The counterpart is expected to be permanent, so the copy takes that status first; otherwise
    // the bytewise comparison would fail on the status alone.
    point.u8Status = WPT_STATUS_WAYPOINT;
    if (std::memcmp(&point, &rWaypoint(u16Given), sizeof(WAYPOINT)) != 0) return FALSE;
  }
  return TRUE;
}

// ---- Look-ups.

U16 T_NAV_nFindNearbyWaypoint(POINT pt, S32 nWidth, S32 nLength) {
  NavLock lock;
  if (sCounts().nMaxUsedWaypoint <= 0) return NAV_ID_NONE;
  const S64 nReach = nWidth > nLength ? nWidth : nLength;
  // One more than the largest possible sum, so that a point in the corner still counts: with reach
  // 10 the corner gives 20, below 21.
  S64 nBest = 2 * nReach + 1;
  U16 u16Best = NAV_ID_NONE;
  for (S32 n = 0; n < sCounts().nMaxUsedWaypoint && n < NAV_MAX_SLOTS; ++n) {
    if (rWaypoint(n).u8Status == WPT_STATUS_FREE) continue;
    const S64 dx = std::llabs(nWrapDx(rWaypoint(n).pt.x - pt.x));
    const S64 dy = std::llabs(static_cast<S64>(rWaypoint(n).pt.y) - pt.y);
    if (dx > nReach || dy > nReach) continue;
    // The strict comparison keeps the lowest slot when two points are equally near. Nearness is dx
    // + dy, not the straight-line distance.
    if (dx + dy < nBest) {
      nBest = dx + dy;
      u16Best = static_cast<U16>(n);
    }
  }
  return u16Best;
}

U16 T_NAV_nFindWaypointAtPosition(S32 nX, S32 nY, BOOLEAN) {
  NavLock lock;
  for (S32 n = 0; n < sCounts().nMaxUsedWaypoint && n < NAV_MAX_SLOTS; ++n) {
    const WAYPOINT& wp = rWaypoint(n);
    // Exact match without wrapping across the meridian. Temporary points match as well, and the
    // lowest slot wins.
    if (wp.u8Status != WPT_STATUS_FREE && wp.pt.x == nX && wp.pt.y == nY) return static_cast<U16>(n);
  }
  return NAV_ID_NONE;
}

void T_NAV_TWR_vEvalWP(U16 u16Slot, double* pdLatitude, double* pdLongitude, float* pfDistance) {
  if (u16Slot >= NAV_MAX_SLOTS) return;
  // When a position item cannot be read its coordinate stays 0, unless the fetch itself changes
  // it, and the distance is measured from there.
  POINT ptBoat = {0, 0};
  H_DATABASE_bFetchS32(FCID_ILAT, &ptBoat.y, nullptr, nullptr);
  H_DATABASE_bFetchS32(FCID_ILON, &ptBoat.x, nullptr, nullptr);
  POINT ptWaypoint;
  T_NAV_vCopyWaypointPoint(u16Slot, &ptWaypoint);
  POSITION posWaypoint = {0, 0}, posBoat = {0, 0};
  nv_MeterToDegr(&ptWaypoint, &posWaypoint);
  nv_MeterToDegr(&ptBoat, &posBoat);
  double dBearing = 0, dDistance = 0;
  // The bearing comes first because the distance calculation takes it as input.
  nv_RouteAngle(&ptBoat, &ptWaypoint, &dBearing);
  nv_CalcDistance(&posBoat, &posWaypoint, dBearing, &dDistance);
  if (pdLatitude != nullptr) *pdLatitude = posWaypoint.lat;
  if (pdLongitude != nullptr) *pdLongitude = posWaypoint.lon;
  if (pfDistance != nullptr) *pfDistance = static_cast<float>(dConvertToInternal(dDistance, D_DISTANCE, U_NAUT_MILES));
}

BOOLEAN T_NAV_bWaypointsExist(void) {
  NavLock lock;
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const WAYPOINT& wp = rWaypoint(u16Slot);
    if (bIsWaypointStatus(wp.u8Status)) return TRUE;
  }
  return FALSE;
}

// Takes no lock of its own; T_NAV_TWR_u16FindWaypointEX holds it around the call. Status and
// shared flag must match here too, which T_NAV_bWaypointCompare does not ask, and temporary points
// are not found.
U16 T_NAV_GROUP_u16FindWaypoint(const WAYPOINT* pWaypoint) {
  if (pWaypoint == nullptr) return NAV_ID_NONE;
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Slot);
    if (p->u8Status != WPT_STATUS_WAYPOINT && p->u8Status != WPT_STATUS_MOB) continue;
    if (p->u8Status != pWaypoint->u8Status || p->bWpNotShared != pWaypoint->bWpNotShared ||
        p->u8Icon != pWaypoint->u8Icon || p->u16Depth != pWaypoint->u16Depth ||
        p->u32DateTime != pWaypoint->u32DateTime || p->pt.x != pWaypoint->pt.x || p->pt.y != pWaypoint->pt.y) {
      continue;
    }
    if (std::strncmp(p->sName, pWaypoint->sName, sizeof p->sName) == 0) return u16Slot;
  }
  return NAV_ID_NONE;
}

U16 T_NAV_TWR_u16FindWaypointEX(const NAV_DATA_SPACE* pData, const WAYPOINT* pWaypoint) {
  if (pWaypoint == nullptr) return NAV_ID_NONE;
  if (pData == nullptr) {
    NavLock lock;
    return T_NAV_GROUP_u16FindWaypoint(pWaypoint);
  }
  if (pData->pWaypoint == nullptr) return NAV_ID_NONE;
  // The result is an index into the given space, not a slot of the store.
  for (U16 n = 0; n < pData->u16WaypointCount; ++n) {
    const WAYPOINT& wp = pData->pWaypoint[n];
    if (bIsStoredStatus(wp.u8Status) && T_NAV_bWaypointCompare(&wp, pWaypoint)) return n;
  }
  return NAV_ID_NONE;
}

// ---- Comparisons.

BOOLEAN T_NAV_bWaypointCompare(const WAYPOINT* pWaypoint1, const WAYPOINT* pWaypoint2) {
  if (pWaypoint1 == nullptr || pWaypoint2 == nullptr) return FALSE;
  return pWaypoint1->u8Icon == pWaypoint2->u8Icon && pWaypoint1->u16Depth == pWaypoint2->u16Depth &&
                 pWaypoint1->u32DateTime == pWaypoint2->u32DateTime && pWaypoint1->pt.x == pWaypoint2->pt.x &&
                 pWaypoint1->pt.y == pWaypoint2->pt.y &&
                 std::strncmp(pWaypoint1->sName, pWaypoint2->sName, NAME_BYTES) == 0
             ? TRUE
             : FALSE;
}

BOOLEAN T_NAV_bWaypointUsedInRoute(U16 u16Slot, const ROUTE* pRoute) {
  if (pRoute == nullptr) return FALSE;
  // The count is capped at the array size, so an oversized count cannot lead the loop past the
  // end.
  const U32 nCount = pRoute->nCount < NAV_MAX_ROUTE_POINTS ? pRoute->nCount : NAV_MAX_ROUTE_POINTS;
  for (U32 n = 0; n < nCount; ++n) {
    if (pRoute->anWaypoint[n] == u16Slot) return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_bWaypointUsedInSavedRoute(U16 u16Slot) {
  NavLock lock;
  for (U16 r = 0; r < NAV_MAX_ROUTES; ++r) {
    const ROUTE& route = rRoute(r);
    if (route.nCount != 0 && T_NAV_bWaypointUsedInRoute(u16Slot, &route)) return TRUE;
  }
  return FALSE;
}

// ---- Waypoint name counter.

void T_NAV_vUpdateWaypointCounter(U16 u16Slot) {
  if (u16Slot >= NAV_MAX_SLOTS) return;
  NavLock lock;
  if (!bIsStoredStatus(rWaypoint(u16Slot).u8Status)) return;
  const S32 nNumber = s_nNameNumber(u16Slot);
  if (nNumber == 0) return;
  S32 nCounter = 0;
  if (!H_DATABASE_bFetchS32(FCID_SWID, &nCounter, nullptr, nullptr)) nCounter = 0;
  const S32 nLimit = MODEL_bInternationalModel3() ? 99999 : 9999;
  S32 nNew = nCounter;
  // The counter only follows upwards: at 12, a name numbered 15 moves it to 15 and one numbered 7
  // leaves it.
  if (nCounter < nNumber) nNew = nNumber;
  // Name numbers stop at 9999, so this limit acts only on a counter already above it: 12000
  // becomes 9999, or stays where the limit is 99999.
  if (nNew > nLimit) nNew = nLimit;
  if (nNew != nCounter) s_vWriteCounter(nNew);
}

void T_NAV_vCancelWaypointCounterIncrease(void) {
  S32 nCounter = 0;
  if (!H_DATABASE_bFetchS32(FCID_SWID, &nCounter, nullptr, nullptr)) nCounter = 0;
  // Takes back one step and stops at 0; an absent counter is not created.
  if (nCounter > 0) s_vWriteCounter(nCounter - 1);
}

// ---- Same-content checks.

BOOLEAN T_NAV_bHasSameContentLinkInTargetRoute(U16 u16RouteId, U16 u16Item) {
  // Bits 15 and 11 must be set and bit 14 clear; the low 11 bits are the route index. 0x8803 is
  // route 3, while 0xC803 is refused.
  if ((u16RouteId & 0xC800) != 0x8800) return FALSE;
  const U16 u16Route = u16RouteId & 0x7FF;
  if (u16Route >= NAV_MAX_ROUTES || u16Item >= NAV_MAX_SLOTS) return FALSE;
  NavLock lock;
  const ROUTE& route = rRoute(u16Route);
  // The count is checked before it is used as an index: 0 would read in front of the array, and
  // more than the maximum would read behind it.
  if (route.nCount == 0 || route.nCount > NAV_MAX_ROUTE_POINTS) return FALSE;
  const U16 u16Last = route.anWaypoint[route.nCount - 1];
  if (u16Last >= NAV_MAX_SLOTS) return FALSE;
  return T_NAV_bWaypointCompare(&rWaypoint(u16Last), &rWaypoint(u16Item));
}
