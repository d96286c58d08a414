// Navigation store: item files byte for byte, the start-up load and its checks of bad files,
// the shop-demo rule, delete-all, import of items, record conversion.
#include <cstring>
#include <sys/stat.h>

#include <algorithm>

#include "nav/nv_math.h"
#include "nav/t_nav_data.h"
#include "nav/u_nav_track.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "util/u_safefile.h"
#include "nav_store_fixture.h"

namespace {

using Bytes = std::vector<U8>;

TEST_F(NavStore, ItemFilesAreByteExactAndLoadBackAtStart) {
  T_NAV_NVRAM_vInit();
  const WAYPOINT wp = waypoint("WP017", 1000, -2000);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 17, FALSE);
  ROUTE route = {};
  route.nCount = 2;
  route.bHide = 1;
  route.u32DateTime = 5;
  route.anWaypoint[0] = 17;
  route.anWaypoint[1] = 17;
  T_NAV_NVRAM_vSaveRoute(&route, 3, FALSE);
  auto pTrack = std::make_unique<TRACK>();
  U_NAV_vClearTrack(&pTrack->sHeader);
  U_NAV_vAddTrackPoint(pTrack.get(), {100, 200}, 0, FALSE);
  U_NAV_vAddTrackPoint(pTrack.get(), {150, 260}, 9, FALSE);
  T_NAV_NVRAM_vSaveTrack(pTrack.get(), 49, FALSE);

  const Bytes slot = readFile("/usr/tessil/wpts/17");
  ASSERT_EQ(slot.size(), 36u);
  EXPECT_EQ(Bytes(slot.begin(), slot.begin() + 8), (Bytes{0x10, 0x42, 0x02, 0x00, 2, 3, 17, 0}));
  EXPECT_EQ(std::memcmp(&slot[8], &wp, 28), 0);
  EXPECT_EQ(slot[8], 1);                      // status in the low bits, flags clear
  EXPECT_EQ(slot[10] | slot[11] << 8, 1234);  // depth little-endian
  const Bytes routeFile = readFile("/usr/tessil/routes/3");
  ASSERT_EQ(routeFile.size(), 136u);
  EXPECT_EQ(routeFile[4], 3);
  EXPECT_EQ(routeFile[11], 0x40);  // count 2 with the hide bit 30
  EXPECT_EQ(readFile("/usr/tessil/tracks/49").size(), 131080u);

  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(std::memcmp(T_NAV_pGetWaypoint(17), &wp, sizeof wp), 0);
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 18);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 3);  // with the new root's header and shared body
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[17], T_NAV_TWR_u16HashWaypoint(&wp));
  EXPECT_EQ(std::memcmp(T_NAV_pGetRoute(3), &route, sizeof route), 0);
  EXPECT_EQ(T_NAV_pGetTrackHeader(49)->u16Count, 2);
  TRACK* pLoaded = T_NAV_NVRAM_pLoadTrack(49);
  EXPECT_EQ(std::memcmp(pLoaded, pTrack.get(), sizeof(TRACK)), 0);
  T_NAV_NVRAM_vReleaseTrack();
  EXPECT_EQ(T_NAV_NVRAM_pLoadTrack(48)->sHeader.u16Count, 0);  // no file
  T_NAV_NVRAM_vReleaseTrack();
}

TEST_F(NavStore, AnEmptyStoreStartsWithHighestSlotOneAndDeleteAllLeavesZero) {
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 1);
  T_NAV_vDeleteAllTracksWaypointsRoutes(FALSE);
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 1);  // the new root's shared body in slot 1
}

TEST_F(NavStore, ShopDemoOrUnknownRunStateChangesNoFileUnlessOverridden) {
  T_NAV_NVRAM_vInit();
  const WAYPOINT wp = waypoint("A", 1, 2);
  setRunState(6);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 1, FALSE);
  EXPECT_FALSE(exists("/usr/tessil/wpts/1"));
  T_NAV_NVRAM_vSaveWaypoint(&wp, 1, TRUE);
  EXPECT_TRUE(exists("/usr/tessil/wpts/1"));
  T_NAV_NVRAM_vDeleteWaypoint(1, FALSE);
  EXPECT_TRUE(exists("/usr/tessil/wpts/1"));
  H_DATABASE_vDeleteEntry(FCID_CCST);
  T_NAV_NVRAM_vDeleteWaypoint(1, FALSE);
  EXPECT_TRUE(exists("/usr/tessil/wpts/1"));
  setRunState(3);
  T_NAV_NVRAM_vDeleteWaypoint(1, FALSE);
  EXPECT_FALSE(exists("/usr/tessil/wpts/1"));
  T_NAV_NVRAM_vSaveWaypoint(&wp, 3000, TRUE);  // outside the table: nothing
  EXPECT_FALSE(exists("/usr/tessil/wpts/3000"));
}

// Each bad file of the scan: what stays on flash and what reaches the tables.
TEST_F(NavStore, StartUpScanRefusesBadFiles) {
  const WAYPOINT wp = waypoint("GOOD", 10, 20);
  ROUTE route = {};
  route.nCount = 60;  // more than a route holds
  route.u32DateTime = 1;
  for (U16 i = 0; i < 50; ++i) route.anWaypoint[i] = i % 2 ? 4000 : i;  // every other id outside the table
  static TRACK badTrack = {};
  badTrack.sHeader.u16Count = 40000;
  static TRACK goodTrack = {};
  goodTrack.sHeader.u16Count = 1;
  goodTrack.sHeader.ptFirst = goodTrack.sHeader.ptLast = {5, 5};
  WAYPOINT farAway = waypoint("FAR", 10, 20);
  farAway.pt.y = NV_MM_MAX_Y + 1;
  writeFile("/usr/tessil/wpts/1", itemFile(NAV_TYPE_SLOT, 3, 1, wp));
  writeFile("/usr/tessil/wpts/2", itemFile(NAV_TYPE_SLOT, 3, 2, wp, 28, 0x12345678));        // bad magic
  writeFile("/usr/tessil/wpts/3", itemFile(NAV_TYPE_SLOT, 3, 3000, wp));                      // index out of range
  writeFile("/usr/tessil/wpts/4", itemFile(NAV_TYPE_SLOT, 3, 4, wp, 2));                      // truncated
  writeFile("/usr/tessil/wpts/5", itemFile(NAV_TYPE_TRACK, 3, 5, goodTrack));                 // wrong type here
  writeFile("/usr/tessil/wpts/6", itemFile(NAV_TYPE_SLOT, 3, 6, waypoint("T", 1, 1, 2)));    // temporary status
  writeFile("/usr/tessil/wpts/7", itemFile(9, 3, 7, wp));                                     // unknown type
  writeFile("/usr/tessil/wpts/8", Bytes{1, 2, 3});                                            // no whole header
  writeFile("/usr/tessil/tracks/0", itemFile(NAV_TYPE_SLOT, 3, 2999, wp));                    // slot among tracks
  writeFile("/usr/tessil/tracks/1", itemFile(NAV_TYPE_TRACK, 3, 1, badTrack));
  writeFile("/usr/tessil/tracks/2", itemFile(NAV_TYPE_TRACK, 3, 2, goodTrack));
  writeFile("/usr/tessil/tracks/3", itemFile(NAV_TYPE_TRACK, 3, 3, goodTrack, sizeof(TRACK) - 6));  // cut
  writeFile("/usr/tessil/routes/0", itemFile(NAV_TYPE_ROUTE, 3, 0, route));
  writeFile("/usr/tessil/routes/1", itemFile(NAV_TYPE_ROUTE, 3, 1, route, 20));                 // cut
  writeFile("/usr/tessil/wpts/10", itemFile(NAV_TYPE_SLOT, 3, 10, farAway));                   // off the chart
  writeFile("/usr/tessil/wpts/11.tmp", itemFile(NAV_TYPE_SLOT, 3, 11, wp));                    // unfinished save
  ASSERT_EQ(mkfifo(host("/usr/tessil/wpts/9").c_str(), 0666), 0);  // would block a plain open
  ASSERT_EQ(mkdir(host("/usr/tessil/wpts/12").c_str(), 0777), 0);

  T_NAV_vInitTracksWaypointsRoutes();

  EXPECT_EQ(T_NAV_pGetWaypoint(1)->u8Status, WPT_STATUS_WAYPOINT);
  // Slot 2 (its bad file kept aside) takes the new root's shared body.
  EXPECT_EQ(readFile("/usr/tessil/wpts/2").at(8) & 0x3F, WPT_STATUS_GROUP_BODY);
  // Damaged files, and a FIFO or folder in an item's place, are kept aside, never read.
  for (const char* pcAside : {"/usr/tessil/wpts/2.bad", "/usr/tessil/wpts/3.bad", "/usr/tessil/wpts/4.bad",
                              "/usr/tessil/wpts/8.bad", "/usr/tessil/wpts/9.bad", "/usr/tessil/wpts/12.bad",
                              "/usr/tessil/tracks/3.bad", "/usr/tessil/routes/1.bad"}) {
    EXPECT_TRUE(exists(pcAside)) << pcAside;
  }
  for (const char* pcGone : {"/usr/tessil/wpts/3", "/usr/tessil/wpts/4", "/usr/tessil/wpts/8", "/usr/tessil/wpts/9",
                             "/usr/tessil/wpts/11.tmp", "/usr/tessil/tracks/3", "/usr/tessil/routes/1"}) {
    EXPECT_FALSE(exists(pcGone)) << pcGone;
  }
  // A cut record is refused, not zero-filled.
  EXPECT_EQ(T_NAV_pGetWaypoint(4)->u8Status, WPT_STATUS_FREE);
  EXPECT_EQ(T_NAV_pGetTrackHeader(3)->u16Count, 0);
  EXPECT_EQ(T_NAV_pGetRoute(1)->nCount, 0u);
  EXPECT_EQ(T_NAV_pGetWaypoint(10)->u8Status, WPT_STATUS_FREE);  // position out of range
  EXPECT_EQ(T_NAV_pGetWaypoint(11)->u8Status, WPT_STATUS_FREE);
  for (const char* pcKept : {"/usr/tessil/wpts/5", "/usr/tessil/wpts/7", "/usr/tessil/tracks/0", "/usr/tessil/wpts/10"}) {
    EXPECT_TRUE(exists(pcKept)) << pcKept;
  }
  EXPECT_EQ(T_NAV_pGetWaypoint(5)->u8Status, WPT_STATUS_FREE);
  EXPECT_EQ(T_NAV_pGetWaypoint(6)->u8Status, WPT_STATUS_FREE);
  EXPECT_EQ(T_NAV_pGetWaypoint(2999)->u8Status, WPT_STATUS_GROUP_BODY);  // the root's, not the stray file's
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 2);
  EXPECT_EQ(T_NAV_pGetTrackHeader(1)->u16Count, 0);
  EXPECT_EQ(T_NAV_pGetTrackHeader(2)->u16Count, 1);
  const ROUTE* pRoute = T_NAV_pGetRoute(0);
  ASSERT_EQ(pRoute->nCount, 25u);
  for (U32 i = 0; i < pRoute->nCount; ++i) EXPECT_EQ(pRoute->anWaypoint[i], 2 * i);
}

TEST_F(NavStore, OlderSlotFilesAreRewrittenAsVersionThree) {
  writeFile("/usr/tessil/wpts/1", itemFile(NAV_TYPE_SLOT, 2, 1, waypoint("OLD", 1, 1)));
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(readFile("/usr/tessil/wpts/1")[5], 3);
}

TEST_F(NavStore, WaypointCounterIsTheLargestNumberedName) {
  H_DATABASE_bUpdateValueS32(FCID_SWID, 12, 2);
  writeFile("/usr/tessil/wpts/0", itemFile(NAV_TYPE_SLOT, 3, 0, waypoint("WP041", 1, 1)));
  writeFile("/usr/tessil/wpts/1", itemFile(NAV_TYPE_SLOT, 3, 1, waypoint("IC007", 1, 1)));
  writeFile("/usr/tessil/wpts/2", itemFile(NAV_TYPE_SLOT, 3, 2, waypoint("HOME", 1, 1)));
  T_NAV_vInitTracksWaypointsRoutes();
  S32 nCounter = 0;
  ASSERT_TRUE(H_DATABASE_bFetchS32(FCID_SWID, &nCounter, nullptr, nullptr));
  EXPECT_EQ(nCounter, 41);
}

TEST_F(NavStore, NamesAreCopiedWithinTheFieldAndTheLimit) {
  writeFile("/usr/tessil/wpts/0", itemFile(NAV_TYPE_SLOT, 3, 0, waypoint("ABCDEFGHIJKL", 1, 1)));  // no NUL
  T_NAV_vInitTracksWaypointsRoutes();
  char ac[32];
  std::memset(ac, 'x', sizeof ac);
  T_NAV_vCopyWaypointName(0, ac, sizeof ac);
  EXPECT_STREQ(ac, "ABCDEFGHIJKL");
  T_NAV_vCopyWaypointName(0, ac, 5);
  EXPECT_STREQ(ac, "ABCD");
  T_NAV_vCopyWaypointName(0xFFFF, ac, sizeof ac);
  EXPECT_STREQ(ac, "");
  EXPECT_EQ(T_NAV_pGetWaypoint(0xFFFF), nullptr);
  EXPECT_EQ(T_NAV_pGetRoute(50), nullptr);
  EXPECT_EQ(T_NAV_u8GetWaypointIcon(0xFFFF), 0);
}

TEST_F(NavStore, DeleteAllErasesFilesAndRestartsTheLog) {
  writeFile("/usr/tessil/wpts/0", itemFile(NAV_TYPE_SLOT, 3, 0, waypoint("WP001", 1, 1)));
  ROUTE route = {};
  route.nCount = 1;
  writeFile("/usr/tessil/routes/4", itemFile(NAV_TYPE_ROUTE, 3, 4, route));
  T_NAV_vInitTracksWaypointsRoutes();
  auto pRing = std::make_unique<TRACK>();
  U_NAV_vClearTrack(&pRing->sHeader);
  U_NAV_vAddTrackPoint(pRing.get(), {1, 1}, 0, FALSE);
  T_NAV_NVRAM_vAddCurrentTrackPoint(pRing.get(), 0, 0xFFFF, FALSE);
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), 10);

  T_NAV_vDeleteAllTracksWaypointsRoutes(FALSE);
  EXPECT_EQ(readFile("/usr/tessil/wpts/0").at(8), WPT_STATUS_GROUP_HEADER);  // the new root
  EXPECT_FALSE(exists("/usr/tessil/routes/4"));
  EXPECT_FALSE(exists("/usr/tessil/cr_track/track.2"));
  EXPECT_TRUE(exists("/usr/tessil/wpts"));
  EXPECT_EQ(T_NAV_pGetWaypoint(0)->u8Status, WPT_STATUS_GROUP_HEADER);
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 0);
  S32 nCounter = -1;
  ASSERT_TRUE(H_DATABASE_bFetchS32(FCID_SWID, &nCounter, nullptr, nullptr));
  EXPECT_EQ(nCounter, 0);
  // The next append begins a new file with its base point.
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), 0);
  U_NAV_vAddTrackPoint(pRing.get(), {5, 1}, 3, FALSE);
  T_NAV_NVRAM_vAddCurrentTrackPoint(pRing.get(), 0, 0, FALSE);
  EXPECT_EQ(readFile("/usr/tessil/cr_track/track.2").size(), 10u);
}

// A stream item: header and record in network order.
template <typename T>
Bytes streamItem(U8 u8Type, U8 u8Version, U16 u16Index, T record, void (*swap)(T*)) {
  swap(&record);
  Bytes v = {u8Type, u8Version, 0, 0, static_cast<U8>(u16Index >> 8), static_cast<U8>(u16Index), 0, 0};
  v.insert(v.end(), reinterpret_cast<U8*>(&record), reinterpret_cast<U8*>(&record) + sizeof record);
  return v;
}

TEST_F(NavStore, ImportStoresConvertedItemsAndDropsBadOnes) {
  T_NAV_vInitTracksWaypointsRoutes();
  const WAYPOINT wp = waypoint("NET", -300, 400);
  Bytes item = streamItem<WAYPOINT>(NAV_TYPE_SLOT, 3, 5, wp, [](WAYPOINT* p) { T_NAV_DATA_vGNDHostToBigEndian(2, p); });
  EXPECT_EQ((item[10] << 8) | item[11], 1234);  // the depth travels big-endian
  setRunState(6);             // the import writes even in the shop demo
  T_NAV_vConvertAndSaveItem(item.data(), item.size());
  EXPECT_EQ(std::memcmp(T_NAV_pGetWaypoint(5), &wp, sizeof wp), 0);
  EXPECT_EQ(readFile("/usr/tessil/wpts/5").size(), 36u);
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 6);

  ROUTE_V1 old = {};
  old.nCount = 25;
  old.u32DateTime = 9;
  for (U16 i = 0; i < 20; ++i) old.anWaypoint[i] = i;
  std::strcpy(old.sName, "OLD");
  item = streamItem<ROUTE_V1>(NAV_TYPE_ROUTE, 1, 2, old, [](ROUTE_V1* p) {
    U8* b = reinterpret_cast<U8*>(p);
    for (int w = 0; w < 2; ++w) std::reverse(b + 4 * w, b + 4 * w + 4);
    for (int i = 0; i < 20; ++i) std::swap(b[8 + 2 * i], b[9 + 2 * i]);
  });
  T_NAV_vConvertAndSaveItem(item.data(), item.size());
  const ROUTE* pRoute = T_NAV_pGetRoute(2);
  EXPECT_EQ(pRoute->nCount, 20u);  // only 20 points exist in the old layout
  EXPECT_EQ(pRoute->anWaypoint[19], 19);
  EXPECT_STREQ(pRoute->sName, "OLD");
  EXPECT_EQ(readFile("/usr/tessil/routes/2").size(), 136u);

  // Out of range, a temporary slot, and a record cut short are all dropped.
  item = streamItem<WAYPOINT>(NAV_TYPE_SLOT, 3, 3000, wp, [](WAYPOINT*) {});
  T_NAV_vConvertAndSaveItem(item.data(), item.size());
  item = streamItem<WAYPOINT>(NAV_TYPE_SLOT, 3, 7, waypoint("T", 0, 0, 2), [](WAYPOINT*) {});
  T_NAV_vConvertAndSaveItem(item.data(), item.size());
  T_NAV_vConvertAndSaveItem(item.data(), 20);
  EXPECT_EQ(T_NAV_pGetWaypoint(7)->u8Status, WPT_STATUS_FREE);
  EXPECT_FALSE(exists("/usr/tessil/wpts/7"));
}

TEST(NavData, OldTrackRingIsUnwrappedWithinRange) {
  auto pOld = std::make_unique<TRACK_V1>();
  *pOld = {};
  pOld->u16Count = 20;
  pOld->u16FirstDelta = 690;
  pOld->ptFirst = {NV_MM_MAX_X - 10, 0};
  for (U16 i = 0; i < TRACK_V1_RING; ++i) pOld->aDelta[i] = {static_cast<S16>(i), 1};
  Bytes source(8 + sizeof(TRACK_V1));
  source[0] = NAV_TYPE_TRACK;
  source[1] = 1;
  std::memcpy(&source[8], pOld.get(), sizeof(TRACK_V1));
  auto pTrack = std::make_unique<TRACK>();
  NAV_DATA_STRUCTURE_HEADER header;
  EXPECT_EQ(T_NAV_DATA_nConvertRecord(&header, pTrack.get(), source.data()), static_cast<S32>(sizeof(TRACK)));
  EXPECT_EQ(header.u8Version, 3);
  EXPECT_EQ(header.u16Size, 0);
  EXPECT_EQ(pTrack->sHeader.u16FirstDelta, 0);
  EXPECT_EQ(pTrack->aDelta[0].x, 690);
  EXPECT_EQ(pTrack->aDelta[8].x, 698);
  EXPECT_EQ(pTrack->aDelta[9].x, 0);
  EXPECT_EQ(pTrack->aDelta[19].x, 10);
  // The running point crossed the meridian: the box stays inside the projection.
  EXPECT_LE(pTrack->sHeader.ptUpperRight.x, NV_MM_MAX_X);
  EXPECT_GE(pTrack->sHeader.ptLowerLeft.x, -NV_MM_MAX_X);
  EXPECT_EQ(pTrack->sHeader.ptUpperRight.y, 20);
}

// Each slot layout read back from network order by its own helper, whatever the status
// byte holds (here a free slot's 0, which names no layout).
TEST(NavData, SlotLayoutsAreReversedByKindNotByStatus) {
  struct Case {
    U8 u8DataType;
    void (*pfnReverse)(U8*);
  };
  const Case cases[] = {{WPT_STATUS_GROUP_HEADER, U_ACCESSORY_vReverseGroupHeader},
                        {WPT_STATUS_GROUP_BODY, U_ACCESSORY_vReverseGroupBody}};
  for (const Case& c : cases) {
    U8 host[28];
    for (U8 i = 0; i < 28; ++i) host[i] = static_cast<U8>(i == 0 ? 0 : 0x10 + i);
    U8 net[28];
    std::memcpy(net, host, sizeof net);
    T_NAV_DATA_vGNDHostToBigEndian(c.u8DataType, net);
    EXPECT_NE(std::memcmp(net, host, 28), 0) << int(c.u8DataType);
    c.pfnReverse(net);
    EXPECT_EQ(std::memcmp(net, host, 28), 0) << int(c.u8DataType);
  }
  // A waypoint: depth, time and position are the big-endian fields.
  const U8 net[28] = {1, 7, 0x12, 0x34, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 1, 0};
  U8 wp[28];
  std::memcpy(wp, net, 28);
  U_ACCESSORY_vReverseGroupWaypoint(wp);
  WAYPOINT w;
  std::memcpy(&w, wp, 28);
  EXPECT_EQ(w.u16Depth, 0x1234);
  EXPECT_EQ(w.u32DateTime, 5u);
  EXPECT_EQ(w.pt.x, -2);
  EXPECT_EQ(w.pt.y, 256);
}

TEST(NavData, SplitStringStopsAtTheMaximumPieces) {
  char ac[] = "A#B#C";
  char* apc[4] = {};
  EXPECT_EQ(T_NAV_DATA_nSplitString(ac, apc, sizeof ac, 2), 2);
  EXPECT_STREQ(apc[0], "A");
  EXPECT_STREQ(apc[1], "B#C");
  char acEmpty[] = "";
  EXPECT_EQ(T_NAV_DATA_nSplitString(acEmpty, apc, 1, 4), 1);
}

}  // namespace

namespace {

ssize_t FullFlash(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

// A full flash: the save reports the failure, the item's file keeps the old item, nothing
// half written is left behind, and the next save after the fault writes it.
TEST_F(NavStore, FullFlashFailsTheSaveAndKeepsTheOldItem) {
  T_NAV_vInitTracksWaypointsRoutes();
  ROUTE route = {};
  route.nCount = 1;
  route.u32DateTime = 100;
  ASSERT_TRUE(T_NAV_bSaveRoute(3, &route, FALSE));
  const auto before = readFile("/usr/tessil/routes/3");
  ASSERT_EQ(before.size(), sizeof(FILE_HEADER) + sizeof(ROUTE));
  route.u32DateTime = 200;
  const WAYPOINT wp = waypoint("NEW", 1, 1);
  U_SAFEFILE_vSetWriteStandIn(FullFlash);
  EXPECT_FALSE(T_NAV_bSaveRoute(3, &route, FALSE));
  EXPECT_FALSE(T_NAV_NVRAM_bSaveWaypoint(&wp, 7, FALSE));
  U_SAFEFILE_vSetWriteStandIn(nullptr);
  EXPECT_EQ(readFile("/usr/tessil/routes/3"), before);
  EXPECT_FALSE(exists("/usr/tessil/routes/3.tmp"));
  EXPECT_FALSE(exists("/usr/tessil/wpts/7"));
  EXPECT_FALSE(exists("/usr/tessil/wpts/7.tmp"));
  EXPECT_TRUE(T_NAV_bSaveRoute(3, &route, FALSE));
  EXPECT_NE(readFile("/usr/tessil/routes/3"), before);
}

}  // namespace

namespace {

// The track cache gives what the file holds: after a save, a rename (a save of the changed
// record), a delete, an erase and a file replaced by another writer; to a reader (read first,
// before the load, and again from the cache) as to a load.
TEST_F(NavStore, CachedTracksFollowTheirFiles) {
  T_NAV_NVRAM_vInit();
  auto track = [](S32 x) {
    auto p = std::make_unique<TRACK>();
    U_NAV_vClearTrack(&p->sHeader);
    U_NAV_vAddTrackPoint(p.get(), {x, 200}, 0, FALSE);
    U_NAV_vAddTrackPoint(p.get(), {x + 50, 260}, 0, FALSE);
    return p;
  };
  auto firstX = [](U16 u16Index) {
    auto x = [](const TRACK* p) { return p->sHeader.u16Count == 0 ? -1 : p->sHeader.ptFirst.x; };
    const S32 xRead = x(T_NAV_NVRAM_pReadTrack(u16Index));
    T_NAV_NVRAM_vReleaseTrack();
    const S32 xLoad = x(T_NAV_NVRAM_pLoadTrack(u16Index));
    T_NAV_NVRAM_vReleaseTrack();
    EXPECT_EQ(x(T_NAV_NVRAM_pReadTrack(u16Index)), xLoad);
    T_NAV_NVRAM_vReleaseTrack();
    EXPECT_EQ(xRead, xLoad);
    return xLoad;
  };
  T_NAV_NVRAM_vSaveTrack(track(100).get(), 7, FALSE);
  EXPECT_EQ(firstX(7), 100);
  EXPECT_EQ(firstX(7), 100) << "served again";
  T_NAV_NVRAM_vSaveTrack(track(300).get(), 7, FALSE);
  EXPECT_EQ(firstX(7), 300) << "after a save";
  // A caller that changes the loaded buffer changes neither the file nor the cache.
  T_NAV_NVRAM_pLoadTrack(7)->sHeader.ptFirst.x = 999;
  T_NAV_NVRAM_vReleaseTrack();
  EXPECT_EQ(firstX(7), 300);
  // Another writer replaces the file (a new file renamed over it).
  auto other = track(500);
  const FILE_HEADER header = {NAV_FILE_MAGIC, NAV_TYPE_TRACK, NAV_RECORD_VERSION, 7};
  ASSERT_TRUE(U_SAFEFILE_bReplace("/usr/tessil/tracks/7", &header, sizeof header, other.get(), sizeof(TRACK)));
  EXPECT_EQ(firstX(7), 500) << "after the file was replaced";
  T_NAV_NVRAM_vDeleteTrack(7, FALSE);
  EXPECT_EQ(firstX(7), -1) << "after a delete";
  T_NAV_NVRAM_vSaveTrack(track(700).get(), 7, FALSE);
  EXPECT_EQ(firstX(7), 700);
  T_NAV_NVRAM_vErase();
  EXPECT_EQ(firstX(7), -1) << "after an erase";
}

}  // namespace
