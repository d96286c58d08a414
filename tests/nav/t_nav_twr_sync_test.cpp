// Tests of the sync image of the shared waypoints and routes, its hashes, the storing of a
// received image and the backup with its restore.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "nav/t_nav_twr_sync.h"
#include "nav/nav_store_edit.h"
#include "t_nav_ops_fixture.h"

namespace {

// Packs the shared part of the navigation store into a byte image, feeds images and in-memory
// spaces back into it, and compares the result. Each test first sets the store with fill();
// image() then packs whatever the store holds at that moment, so an image that is needed later has
// to be taken before the next fill(). Several tests look at the slot files as well as the entries
// in memory, because a change has to reach both.
class NavSync : public NavOps {
 protected:
  // An empty slot table, then n shared waypoints in slots 0..n-1 and m shared routes.
  void fill(U16 n, U16 m) {
    for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) ClearWaypointEntry(i);
    const ROUTE none{};
    for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) T_NAV_TWR_vSetRouteEntry(i, &none);
    for (U16 i = 0; i < n; ++i) place(i, waypoint(("W" + std::to_string(i)).c_str(), 100 * i, -50 * i));
    for (U16 i = 0; i < m; ++i) {
      const ROUTE r = route(("R" + std::to_string(i)).c_str(), {0, static_cast<U16>(n - 1)});
      T_NAV_TWR_vSetRouteEntry(i, &r);
    }
    settle();
  }

  static std::vector<U8> image() {
    std::vector<U8> v(NAV_SYNC_IMAGE_MAX);
    // The packer returns the position just past the last byte it wrote, so the buffer starts at
    // the largest size and is cut to the used length.
    v.resize(T_NAV_pGetGroupNavData(v.data()) - v.data());
    return v;
  }
};

TEST_F(NavSync, EmptyImageIsTwelveBytesWithTheCrcOfNothing) {
  fill(0, 0);
  // Both counts are zero and the CRC-32 of no bytes is 0, which leaves the whole header zero.
  EXPECT_EQ(image(), std::vector<U8>(12, 0));
  EXPECT_EQ(T_NAV_u32HashAllSharedNavData(), 0u);
}

TEST_F(NavSync, ImageLayoutAndHashesAgree) {
  fill(3, 2);
  const std::vector<U8> v = image();
  // A 12-byte header, 28 bytes for each slot and 128 for each route: 12 + 84 + 256 = 352 bytes.
  ASSERT_EQ(v.size(), 12u + 3 * 28 + 2 * 128);
  // Low byte of the big-endian slot count; the route count ends at byte 7 in the same way.
  EXPECT_EQ(v[5], 3);
  EXPECT_EQ(v[7], 2);
  // Slot 1: x = 100 big-endian at bytes 8..11 of its record.
  EXPECT_EQ(v[12 + 28 + 8 + 3], 100);
  // The CRC sits big-endian in the first four bytes and covers only what follows the header, so
  // the counts are outside it.
  const U32 crc = (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
  EXPECT_EQ(crc, static_cast<U32>(crc32(0, v.data() + 12, static_cast<uInt>(v.size() - 12))));
  EXPECT_EQ(T_NAV_u32HashAllSharedNavData(), crc);
  EXPECT_EQ(T_NAV_u32HashAllSharedNavDataInBuffer(v.data() + 12, static_cast<U32>(v.size() - 12)), crc);
  EXPECT_EQ(T_NAV_u32HashAllSharedNavDataInBuffer(v.data() + 12, 100), 0u);  // too short
}

TEST_F(NavSync, ReceivedImageReplacesSharedItemsAndBadImagesAreRefused) {
  fill(2, 1);
  const std::vector<U8> small = image();
  fill(5, 3);
  ASSERT_TRUE(T_NAV_vStoreAllSyncedGroupNavDataReceived(small.data(), static_cast<U32>(small.size())));
  EXPECT_STREQ(T_NAV_pGetWaypoint(1)->sName, "W1");
  // The image carries two slots, so slots 2 to 4 of the larger store have to be freed, not left as
  // they were.
  for (U16 i = 2; i < 5; ++i) EXPECT_EQ(T_NAV_pGetWaypoint(i)->u8Status, WPT_STATUS_FREE) << i;
  EXPECT_FALSE(exists(slotPath(3)));
  EXPECT_TRUE(exists(slotPath(1)));
  EXPECT_EQ(T_NAV_pGetRoute(1)->nCount, 0u);
  EXPECT_EQ(T_NAV_pGetOldRoute(0)->nCount, 2u);

  fill(2, 1);
  std::vector<U8> bad = small;
  bad[12 + 10] ^= 1;  // CRC no longer matches
  EXPECT_FALSE(T_NAV_vStoreAllSyncedGroupNavDataReceived(bad.data(), static_cast<U32>(bad.size())));
  EXPECT_FALSE(T_NAV_vStoreAllSyncedGroupNavDataReceived(small.data(), static_cast<U32>(small.size() - 1)));
  bad = small;
  // The CRC does not cover the counts and still matches here, so the refusal has to come from the
  // count: 0xFF02 slots cannot fit in this length.
  bad[4] = 0xFF;  // 65,280+ slots
  EXPECT_FALSE(T_NAV_vStoreAllSyncedGroupNavDataReceived(bad.data(), static_cast<U32>(bad.size())));
}

TEST_F(NavSync, ASpaceReplacesTheSharedItemsOnlyBelowTheNotSharedOnes) {
  fill(6, 3);
  // Puts every item on flash first; otherwise the missing file of slot 1 below would not prove a
  // deletion.
  for (U16 i = 0; i < 6; ++i) T_NAV_NVRAM_vSaveWaypoint(T_NAV_pGetWaypoint(i), i, FALSE);
  place(40, locked("L", 1, 1));
  settle();
  // The count of 5 includes the free entries, and the route's points 0 and 2 are indices into this
  // same array.
  WAYPOINT slots[5] = {waypoint("N0", 7, 7), {}, waypoint("N2", 8, 8), {}, {}};
  ROUTE routes[1] = {route("NR", {0, 2})};
  NAV_DATA_SPACE space = {slots, routes, nullptr, 5, 1, 0};
  ASSERT_TRUE(T_NAV_bReplaceSharedNavDataSpace(&space));
  EXPECT_EQ(T_NAV_pGetWaypoint(0)->pt.x, 7);
  EXPECT_EQ(T_NAV_pGetWaypoint(1)->u8Status, WPT_STATUS_FREE);
  EXPECT_FALSE(exists(slotPath(1)));  // the old item does not come back at the next start
  EXPECT_TRUE(exists(slotPath(2)));
  EXPECT_EQ(T_NAV_pGetRoute(0)->anWaypoint[1], 2);
  EXPECT_EQ(T_NAV_pGetOldRoute(0)->anWaypoint[1], 2);
  S32 nMaxShare;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, nullptr, nullptr);
  // The bound is the last slot the space covers, 5 - 1, although its last item is in slot 2.
  EXPECT_EQ(nMaxShare, 4);

  // Counts that reach the not-shared slot: nothing changes.
  std::vector<WAYPOINT> many(40, waypoint("X", 9, 9));
  // Forty entries would fill slots 0 to 39 and end right beside the locked item in slot 40, which
  // is already refused.
  space = {many.data(), nullptr, nullptr, 40, 0, 0};
  EXPECT_FALSE(T_NAV_bReplaceSharedNavDataSpace(&space));
  EXPECT_EQ(T_NAV_pGetWaypoint(0)->pt.x, 7);
  // With both counts zero there is nothing to put in place, and the call is refused.
  space.u16WaypointCount = 0;
  EXPECT_FALSE(T_NAV_bReplaceSharedNavDataSpace(&space));
  EXPECT_FALSE(T_NAV_bReplaceSharedNavDataSpace(nullptr));
}

TEST_F(NavSync, BackupAndRestore) {
  EXPECT_FALSE(T_NAV_bRestoreAllWaypointsRoutes());
  fill(3, 1);
  ASSERT_TRUE(T_NAV_bBackupAllWaypointsRoutes());
  // An existing backup is not overwritten; a second one is refused until the first has been
  // restored.
  EXPECT_FALSE(T_NAV_bBackupAllWaypointsRoutes());
  EditWaypoint(0, [](WAYPOINT& w) { std::strcpy(w.sName, "CHANGED"); });
  place(3, waypoint("EXTRA", 1, 1));
  settle();
  ASSERT_TRUE(T_NAV_bRestoreAllWaypointsRoutes());
  EXPECT_STREQ(T_NAV_pGetWaypoint(0)->sName, "W0");
  // Restoring replaces instead of merging: an item added after the backup goes away.
  EXPECT_EQ(T_NAV_pGetWaypoint(3)->u8Status, WPT_STATUS_FREE);
  // The restore used up the backup, so a second restore fails and a new backup is accepted again.
  EXPECT_FALSE(T_NAV_bRestoreAllWaypointsRoutes());
  EXPECT_TRUE(T_NAV_bBackupAllWaypointsRoutes());
}

TEST_F(NavSync, DeleteForNetworkKeepsTheSlotTable) {
  fill(2, 1);
  T_NAV_NVRAM_vSaveWaypoint(T_NAV_pGetWaypoint(0), 0, FALSE);
  T_NAV_NVRAM_vSaveRoute(T_NAV_pGetRoute(0), 0, FALSE);
  ASSERT_TRUE(exists(slotPath(0)));
  T_NAV_vDeleteAllTracksWaypointsRoutesForKeepDataOnNetwork(TRUE);
  EXPECT_FALSE(exists(slotPath(0)));
  EXPECT_FALSE(exists(routePath(0)));
  // Only the files go for waypoints, whose entries stay in memory, while the route's entry is
  // emptied too.
  EXPECT_STREQ(T_NAV_pGetWaypoint(0)->sName, "W0");
  EXPECT_EQ(T_NAV_pGetRoute(0)->nCount, 0u);
  EXPECT_EQ(fetchU32(FCID_SWID), 0u);
}

}  // namespace
