// Network sync images of the shared waypoints and routes, their CRC-32 hashes, the storing
// of a received image, a delete that keeps the items in memory, and an in-memory backup of
// the shared waypoints and routes with its restore. Caller's thread; the operations that
// say so take RES_NAV_DATA, the others leave it to the caller.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// Bytes of an image's header: CRC-32, slot count, route count and two zero words.
inline constexpr U32 NAV_SYNC_HEADER_BYTES = 12;
// The largest image: every slot and every route.
inline constexpr U32 NAV_SYNC_IMAGE_MAX =
    NAV_SYNC_HEADER_BYTES + NAV_MAX_SLOTS * sizeof(WAYPOINT) + NAV_MAX_ROUTES * sizeof(ROUTE);

// Builds the sync image of the shared items into pBuffer (room for NAV_SYNC_IMAGE_MAX):
// CRC-32, slot count n (highest shared slot + 1), route count m, then slots 0..n-1 and
// routes 0..m-1 in network order. Returns the address past the image. No lock.
U8* T_NAV_pGetGroupNavData(U8* pBuffer);
// The same image, built under RES_NAV_DATA.
U8* T_NAV_pBufferSendSyncedGroupNavDataBack(U8* pBuffer);
U8* T_NAV_pBufferSendSyncedGroupNavDataToTandrel(U8* pBuffer);

// The CRC field of the image the store would send now (computed on static work images).
U32 T_NAV_u32HashAllSharedNavData(void);
// CRC-32 of all 3,000 slots and then all 50 routes, in network order.
U32 T_NAV_u32HashAllNavData(void);
// CRC-32 of the slot part of a received image sized by this unit's own bounds: (highest
// shared slot + 1) slots, then (highest shared route + 1) routes. u32Bytes is what the
// buffer holds; 0 when it is shorter than that.
U32 T_NAV_u32HashAllSharedNavDataInBuffer(const U8* pSlotPart, U32 u32Bytes);

// Stores a received image (u32Bytes long) under RES_NAV_DATA: its slots and routes replace
// the shared ones (files written), shared slots and routes beyond its counts are cleared
// with their files. Refused (FALSE, nothing changed) when the counts exceed the tables,
// the buffer is shorter than the counts say or the CRC does not match. The caller
// recomputes hashes and bounds afterwards.
BOOLEAN T_NAV_vStoreAllSyncedGroupNavDataReceived(const U8* pImage, U32 u32Bytes);

// Under RES_NAV_DATA: the space's slots and routes replace the shared ones from index 0 (files
// written for items in use, removed for free entries) and the highest shared indexes become
// their counts - 1 (0 for the routes of a space without routes). FALSE, nothing changed, for
// a null space, one without slots, or one whose counts reach the lowest not-shared slot or
// route.
BOOLEAN T_NAV_bReplaceSharedNavDataSpace(const NAV_DATA_SPACE* pData);

// Under RES_NAV_DATA: removes every track (file and header, all tracks made visible) and
// every route (file, entry and backup), and the files of all slots while the slot table
// in memory stays; 'SWID' becomes 0.
void T_NAV_vDeleteAllTracksWaypointsRoutesForKeepDataOnNetwork(BOOLEAN bOverridePointOfSale);

// Copies slots 0..highest shared and routes 0..highest shared into memory. FALSE when a
// backup is already held or memory runs out (nothing kept then).
BOOLEAN T_NAV_bBackupAllWaypointsRoutes(void);
// Writes the file of every slot and route and copies each route into the backup table.
void T_NAV_vSolidStoreAllWaypointsRoutes(void);
// Puts the backup back (files written), clears shared slots and routes beyond it, recomputes
// the bounds and drops the backup. FALSE when no backup is held.
BOOLEAN T_NAV_bRestoreAllWaypointsRoutes(void);

// TRUE for an index below 50: the route's last written state is always kept in the backup
// table, so nothing needs storing.
BOOLEAN T_NAV_bStoreOldRoute(U16 u16Index);
// The route as last written (its backup entry); NULL above 49.
const ROUTE* T_NAV_pGetOldRoute(U16 u16Index);
