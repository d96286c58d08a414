// Sync images and backup of the shared waypoints and routes: the big-endian image a unit
// sends to keep the shared partitions of its network identical, the CRC-32 hashes the
// units compare, the storing of a received image, and an in-memory backup with restore.
// No task of its own: caller's thread, under RES_NAV_DATA where the interface says so.
#include "nav/t_nav_twr_sync.h"

#include <cstring>
#include <memory>
#include <zlib.h>

#include "nav/t_nav_data.h"
#include "nav/t_nav_notice.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_state.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

using namespace nav_twr;

namespace {

// Slots and routes travel as whole records, so these sizes are also the strides inside the image.
// Any change to either struct's layout changes the image and every hash, and units can then no
// longer match each other.
constexpr U32 SLOT_BYTES = sizeof(WAYPOINT);
constexpr U32 ROUTE_BYTES = sizeof(ROUTE);

// Work images of the hashes; two hashes may not run at once.
U8 s_BigendianWaypoint[NAV_MAX_SLOTS * SLOT_BYTES];
U8 s_BigendianRoute[NAV_MAX_ROUTES * ROUTE_BYTES];

// The shared items as they stood at the backup, in host order. The arrays are held from a
// successful backup until the restore releases them.
std::unique_ptr<WAYPOINT[]> s_pWaypointsBackup;
std::unique_ptr<ROUTE[]> s_pRoutesBackup;
// Counts taken at the backup. The restore needs them because the partition bounds may have moved
// since.
U16 s_cntWaypointsBackup = 0;
U16 s_cntRoutesBackup = 0;
BOOLEAN s_bWaypointsRoutesBackuped = FALSE;

// Turns the highest shared index into a count: a bound of 41 means 42 slots, and -1 (nothing
// shared) gives 0, so the loops and sizes built on it come out empty.
U32 s_u32SharedSlots() {
  const S32 nMax = sBounds().nMaxShareWaypoint;
  return nMax >= 0 ? static_cast<U32>(nMax) + 1 : 0;
}
U32 s_u32SharedRoutes() {
  const S16 nMax = sBounds().nMaxShareRoute;
  return nMax >= 0 ? static_cast<U32>(nMax) + 1 : 0;
}

// Writes the low 16 bits, high byte first: 300 (0x012C) becomes 01 2C.
void s_vPutU16(U8* p, U32 v) {
  p[0] = static_cast<U8>(v >> 8);
  p[1] = static_cast<U8>(v);
}

// Copies the first n slots and m routes in network order to pSlots and pRoutes.
void s_vNetworkCopy(U8* pSlots, U32 n, U8* pRoutes, U32 m) {
  for (U32 i = 0; i < n; ++i) {
    std::memcpy(pSlots + i * SLOT_BYTES, &rWaypoint(static_cast<U16>(i)), SLOT_BYTES);
    // The conversion works in place on the copy just made, so the live table stays in host order.
    T_NAV_DATA_vGNDHostToBigEndian(NAV_TYPE_SLOT, pSlots + i * SLOT_BYTES);
  }
  for (U32 i = 0; i < m; ++i) {
    std::memcpy(pRoutes + i * ROUTE_BYTES, &rRoute(static_cast<U16>(i)), ROUTE_BYTES);
    T_NAV_DATA_vGNDHostToBigEndian(NAV_TYPE_ROUTE, pRoutes + i * ROUTE_BYTES);
  }
}

// Chains the second part onto the CRC of the first, which equals one CRC over both laid end to
// end. The two parts therefore need not be adjacent: the separate work images give the same value
// as the contiguous sync image.
U32 s_u32Crc(const U8* pSlots, U32 nSlotBytes, const U8* pRoutes, U32 nRouteBytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, pSlots, nSlotBytes);
  crc = crc32(crc, pRoutes, nRouteBytes);
  return static_cast<U32>(crc);
}

void s_vClearSlot(U32 u32Slot) {
  vClearWaypoint(static_cast<U16>(u32Slot));
  T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(u32Slot), FALSE);
}

void s_vClearRoute(U32 u32Index) {
  vClearRoute(static_cast<U16>(u32Index));
  // The backup goes with the route, or the PC link would go on comparing against a route that no
  // longer exists.
  vClearRouteBackup(static_cast<U16>(u32Index));
  T_NAV_NVRAM_vDeleteRoute(static_cast<U16>(u32Index), FALSE);
}

// Stores a host-order slot or route as the live one and writes its file.
void s_vStoreSlot(U32 u32Slot, const WAYPOINT& wp) {
  const U16 u16Slot = static_cast<U16>(u32Slot);
  vStoreWaypoint(u16Slot, wp);
  // A record that is not accepted leaves the slot all zero. The save below reads the table rather
  // than wp, so it gets the cleared record in that case.
  if (!T_NAV_NVRAM_bSlotAccepted(&wp)) vClearWaypoint(u16Slot);
  T_NAV_NVRAM_vSaveWaypoint(&rWaypoint(u16Slot), u16Slot, FALSE);
}

void s_vStoreRoute(U32 u32Index, const ROUTE& route) {
  // Sanitizing changes the record, so it works on a copy. The table, the file and the backup then
  // all hold the sanitized form.
  ROUTE sanitized = route;
  T_NAV_NVRAM_vSanitizeRoute(&sanitized);
  vStoreRoute(static_cast<U16>(u32Index), sanitized);
  T_NAV_NVRAM_vSaveRoute(&rRoute(static_cast<U16>(u32Index)), static_cast<U16>(u32Index), FALSE);
  // Must follow vStoreRoute, because the backup is copied from the live entry.
  vKeepRouteBackup(static_cast<U16>(u32Index));
}

}  // namespace

// Builds the image as CRC-32 in bytes 0 to 3, slot count in 4 and 5, route count in 6 and 7, then
// after the header the slots and directly behind them the routes. The buffer must have room for
// all of it. Returns the position just past the last route, so the caller gets the length by
// subtracting pBuffer. Takes no lock itself.
U8* T_NAV_pGetGroupNavData(U8* pBuffer) {
  if (pBuffer == nullptr) return nullptr;
  const U32 n = s_u32SharedSlots();
  const U32 m = s_u32SharedRoutes();
  std::memset(pBuffer, 0, NAV_SYNC_HEADER_BYTES);
  s_vPutU16(pBuffer + 4, n);
  s_vPutU16(pBuffer + 6, m);
  U8* pSlots = pBuffer + NAV_SYNC_HEADER_BYTES;
  U8* pRoutes = pSlots + n * SLOT_BYTES;
  s_vNetworkCopy(pSlots, n, pRoutes, m);
  // Runs over the converted records only, so it must come after the copy; the header and its
  // counts are not covered.
  const U32 crc = s_u32Crc(pSlots, n * SLOT_BYTES, pRoutes, m * ROUTE_BYTES);
  pBuffer[0] = static_cast<U8>(crc >> 24);
  pBuffer[1] = static_cast<U8>(crc >> 16);
  pBuffer[2] = static_cast<U8>(crc >> 8);
  pBuffer[3] = static_cast<U8>(crc);
  return pRoutes + m * ROUTE_BYTES;
}

// The lock spans the whole build, so counts, records and CRC describe one state of the store.
U8* T_NAV_pBufferSendSyncedGroupNavDataBack(U8* pBuffer) {
  NavLock lock;
  return T_NAV_pGetGroupNavData(pBuffer);
}

U8* T_NAV_pBufferSendSyncedGroupNavDataToTandrel(U8* pBuffer) {
  NavLock lock;
  return T_NAV_pGetGroupNavData(pBuffer);
}

// Gives the same value that T_NAV_pGetGroupNavData puts in the image's first four bytes for the
// same store contents.
U32 T_NAV_u32HashAllSharedNavData(void) {
  const U32 n = s_u32SharedSlots();
  const U32 m = s_u32SharedRoutes();
  s_vNetworkCopy(s_BigendianWaypoint, n, s_BigendianRoute, m);
  return s_u32Crc(s_BigendianWaypoint, n * SLOT_BYTES, s_BigendianRoute, m * ROUTE_BYTES);
}

// Covers the full tables, free and not-shared entries included, so the result does not depend on
// the partition bounds.
U32 T_NAV_u32HashAllNavData(void) {
  s_vNetworkCopy(s_BigendianWaypoint, NAV_MAX_SLOTS, s_BigendianRoute, NAV_MAX_ROUTES);
  return s_u32Crc(s_BigendianWaypoint, sizeof s_BigendianWaypoint, s_BigendianRoute, sizeof s_BigendianRoute);
}

// pSlotPart points at the first slot, past any header. The part sizes come from this unit's own
// bounds, not from counts in the buffer; a null or too short buffer gives 0, and bytes beyond the
// routes are ignored.
U32 T_NAV_u32HashAllSharedNavDataInBuffer(const U8* pSlotPart, U32 u32Bytes) {
  const U32 nSlotBytes = s_u32SharedSlots() * SLOT_BYTES;
  const U32 nRouteBytes = s_u32SharedRoutes() * ROUTE_BYTES;
  if (pSlotPart == nullptr || u32Bytes < nSlotBytes + nRouteBytes) return 0;
  return s_u32Crc(pSlotPart, nSlotBytes, pSlotPart + nSlotBytes, nRouteBytes);
}

// Every check comes before the lock and the first write, so a refused image leaves the store
// untouched.
BOOLEAN T_NAV_vStoreAllSyncedGroupNavDataReceived(const U8* pImage, U32 u32Bytes) {
  if (pImage == nullptr || u32Bytes < NAV_SYNC_HEADER_BYTES) return FALSE;
  const U32 n = U_ACCESSORY_vExtractBigendianU16(pImage + 4);
  const U32 m = U_ACCESSORY_vExtractBigendianU16(pImage + 6);
  if (n > NAV_MAX_SLOTS || m > NAV_MAX_ROUTES) return FALSE;
  // Must precede the CRC, which reads as many bytes as the counts claim. A longer buffer is
  // accepted and its tail ignored.
  if (u32Bytes < NAV_SYNC_HEADER_BYTES + n * SLOT_BYTES + m * ROUTE_BYTES) return FALSE;
  const U8* pSlots = pImage + NAV_SYNC_HEADER_BYTES;
  const U8* pRoutes = pSlots + n * SLOT_BYTES;
  if (s_u32Crc(pSlots, n * SLOT_BYTES, pRoutes, m * ROUTE_BYTES) != U_ACCESSORY_vExtractBigendianU32(pImage)) {
    return FALSE;
  }
  NavLock lock;
  const U32 nShared = s_u32SharedSlots();
  const U32 mShared = s_u32SharedRoutes();
  for (U32 i = 0; i < n; ++i) {
    // Copied out first because the conversion works in place and the image is const.
    WAYPOINT wp;
    std::memcpy(&wp, pSlots + i * SLOT_BYTES, SLOT_BYTES);
    T_NAV_DATA_vGNDBigEndianToHost(NAV_RECORD_VERSION, NAV_TYPE_SLOT, &wp);
    s_vStoreSlot(i, wp);
  }
  // Shared slots beyond the image are emptied: with 10 slots received and 14 shared here, 0 to 9
  // are stored and 10 to 13 cleared.
  for (U32 i = n; i < nShared; ++i) s_vClearSlot(i);
  for (U32 i = 0; i < m; ++i) {
    ROUTE route;
    std::memcpy(&route, pRoutes + i * ROUTE_BYTES, ROUTE_BYTES);
    T_NAV_DATA_vGNDBigEndianToHost(NAV_RECORD_VERSION, NAV_TYPE_ROUTE, &route);
    s_vStoreRoute(i, route);
  }
  for (U32 i = m; i < mShared; ++i) s_vClearRoute(i);
  return TRUE;
}

// Takes host-order records, clamps the counts to the table sizes and treats a null route array as
// no routes. The bound check is strict: with the lowest not-shared slot at 50, 49 waypoints pass
// and 50 are refused, and a refusal comes before anything is written.
BOOLEAN T_NAV_bReplaceSharedNavDataSpace(const NAV_DATA_SPACE* pData) {
  if (pData == nullptr || pData->pWaypoint == nullptr || pData->u16WaypointCount == 0) return FALSE;
  NavLock lock;
  const U32 n = pData->u16WaypointCount < NAV_MAX_SLOTS ? pData->u16WaypointCount : NAV_MAX_SLOTS;
  const U32 m = pData->pRoute == nullptr ? 0 : (pData->u16RouteCount < NAV_MAX_ROUTES ? pData->u16RouteCount : NAV_MAX_ROUTES);
  // No not-shared item may be overwritten.
  if (static_cast<S32>(n) >= sBounds().nMinLockWaypoint || static_cast<S32>(m) >= sBounds().nMinLockRoute) return FALSE;
  for (U32 i = 0; i < n; ++i) {
    vStoreWaypoint(static_cast<U16>(i), pData->pWaypoint[i]);
    // A free entry drops its old file too, or the next start would bring the old item back.
    if (pData->pWaypoint[i].u8Status != WPT_STATUS_FREE) {
      T_NAV_NVRAM_vSaveWaypoint(&rWaypoint(static_cast<U16>(i)), static_cast<U16>(i), FALSE);
    } else {
      T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(i), FALSE);
    }
  }
  // The bound is an index: 12 records fill slots 0 to 11, so it becomes 11.
  vSetMaxShareWaypoint(static_cast<S32>(n) - 1);
  for (U32 i = 0; i < m; ++i) {
    vStoreRoute(static_cast<U16>(i), pData->pRoute[i]);
    if (bRouteInUse(pData->pRoute[i])) {
      T_NAV_NVRAM_vSaveRoute(&rRoute(static_cast<U16>(i)), static_cast<U16>(i), FALSE);
      vKeepRouteBackup(static_cast<U16>(i));
    } else {
      T_NAV_NVRAM_vDeleteRoute(static_cast<U16>(i), FALSE);
      vClearRouteBackup(static_cast<U16>(i));
    }
  }
  vSetMaxShareRoute(static_cast<S16>(m > 0 ? m - 1 : 0));
  return TRUE;
}

void T_NAV_vDeleteAllTracksWaypointsRoutesForKeepDataOnNetwork(BOOLEAN bOverridePointOfSale) {
  NavLock lock;
  for (U16 i = 0; i < NAV_MAX_TRACKS; ++i) {
    if (rTrackHeader(i).u16Count != 0) {
      T_NAV_NVRAM_vDeleteTrack(i, bOverridePointOfSale);
      vClearTrackHeader(i);
    }
    T_NAV_vSetTrackVisibility(i, TRUE);
  }
  U32 u32LastRoute = NAV_ID_NONE;
  // NAV_ID_NONE matches no route index, so after a failed read the loop below gives no last-route
  // notice.
  if (!H_DATABASE_bFetchU32(FCID_CLRT, &u32LastRoute, nullptr, nullptr)) u32LastRoute = NAV_ID_NONE;
  for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
    // Skipping unused entries keeps vCountRoute to one decrement for each route really removed.
    if (!bRouteInUse(rRoute(i))) continue;
    vCountRoute(false);
    T_NAV_NVRAM_vDeleteRoute(i, bOverridePointOfSale);
    vClearRoute(i);
    vClearRouteBackup(static_cast<U16>(i));
    T_NAV_TWR_vStatisticRouteStore(TRUE);
    if (u32LastRoute == i) T_NAV_NOTICE_vLastSavedRouteGone();
  }
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) T_NAV_NVRAM_vDeleteWaypoint(i, bOverridePointOfSale);
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, 0, NAV_WRITER_PRIORITY, D_UNKNOWN, nullptr, NO_TIME_OUT);
}

// Refuses while a backup is held, so the first one survives until it is restored. Takes no lock
// itself.
BOOLEAN T_NAV_bBackupAllWaypointsRoutes(void) {
  if (s_bWaypointsRoutesBackuped) return FALSE;
  const U32 n = s_u32SharedSlots();
  const U32 m = s_u32SharedRoutes();
  s_pWaypointsBackup.reset(new (std::nothrow) WAYPOINT[n ? n : 1]);
  s_pRoutesBackup.reset(new (std::nothrow) ROUTE[m ? m : 1]);
  // Both arrays or neither: if one allocation fails the other is released, and the flag stays
  // FALSE so a later call can try again.
  if (!s_pWaypointsBackup || !s_pRoutesBackup) {
    s_pWaypointsBackup.reset();
    s_pRoutesBackup.reset();
    return FALSE;
  }
  for (U32 i = 0; i < n; ++i) s_pWaypointsBackup[i] = rWaypoint(static_cast<U16>(i));
  for (U32 i = 0; i < m; ++i) s_pRoutesBackup[i] = rRoute(static_cast<U16>(i));
  s_cntWaypointsBackup = static_cast<U16>(n);
  s_cntRoutesBackup = static_cast<U16>(m);
  s_bWaypointsRoutesBackuped = TRUE;
  return TRUE;
}

void T_NAV_vSolidStoreAllWaypointsRoutes(void) {
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) T_NAV_NVRAM_vSaveWaypoint(&rWaypoint(i), i, FALSE);
  for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
    T_NAV_NVRAM_vSaveRoute(&rRoute(i), i, FALSE);
    vKeepRouteBackup(static_cast<U16>(i));
  }
}

// Writes the backup through the same helpers as a received image, so files and route backups
// follow the tables. Items shared beyond the backup are cleared: with 5 slots backed up and 8
// shared now, 5 to 7 are emptied. Returns FALSE when no backup is held.
BOOLEAN T_NAV_bRestoreAllWaypointsRoutes(void) {
  if (!s_bWaypointsRoutesBackuped) return FALSE;
  const U32 nShared = s_u32SharedSlots();
  const U32 mShared = s_u32SharedRoutes();
  for (U32 i = 0; i < s_cntWaypointsBackup; ++i) s_vStoreSlot(i, s_pWaypointsBackup[i]);
  for (U32 i = s_cntWaypointsBackup; i < nShared; ++i) s_vClearSlot(i);
  for (U32 i = 0; i < s_cntRoutesBackup; ++i) s_vStoreRoute(i, s_pRoutesBackup[i]);
  for (U32 i = s_cntRoutesBackup; i < mShared; ++i) s_vClearRoute(i);
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  s_pWaypointsBackup.reset();
  s_pRoutesBackup.reset();
  s_cntWaypointsBackup = 0;
  s_cntRoutesBackup = 0;
  // Lets the next backup be taken; this one can be restored only once.
  s_bWaypointsRoutesBackuped = FALSE;
  return TRUE;
}

// Only tells whether the index lies in the route table; it copies nothing.
BOOLEAN T_NAV_bStoreOldRoute(U16 u16Index) { return u16Index < NAV_MAX_ROUTES ? TRUE : FALSE; }

// Null for an index beyond the table.
const ROUTE* T_NAV_pGetOldRoute(U16 u16Index) { return pRouteBackup(u16Index); }
