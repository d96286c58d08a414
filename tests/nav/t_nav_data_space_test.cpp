// Tests of the data-space accessors, the selected-export space and the importing buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav/t_nav_data_space.h"
#include "nav/t_nav_data_stream.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "t_nav_ops_fixture.h"

namespace {

// Exercises a navigation data space, a set of waypoint, route and track tables held apart from the
// live store, and the buffer that an import fills. One fixture checks bounds, adds and deletes on
// an empty space. The other builds a grouped live store, copies a selection into the space,
// streams it out and imports it back, so one test covers the whole export path. Both fixtures must
// initialize the data buffer before asking for the space, and they free it after each test. The
// importing buffer is tested without a fixture and sets up and frees its own memory.
class NavSpace : public NavOps {
 protected:
  void SetUp() override {
    NavOps::SetUp();
    T_NAV_vInitializeNavDataBuffer();
    space = T_NAV_nGetSelectNavDataSpace();
    ASSERT_NE(space, nullptr);
  }
  void TearDown() override { T_NAV_vFreeNavDataBuffer(); }
  NAV_DATA_SPACE* space = nullptr;
};

TEST_F(NavSpace, AccessorsStayInsideTheSpace) {
  EXPECT_EQ(space->u16WaypointCount, 3000);
  EXPECT_EQ(T_NAV_pGetWaypointEX(space, 2999), &space->pWaypoint[2999]);
  EXPECT_EQ(T_NAV_pGetWaypointEX(space, 3000), nullptr);
  EXPECT_EQ(T_NAV_pGetWaypointEX(space, NAV_ID_NONE), nullptr);
  // A null space stands for the live store, so the same accessor serves both.
  EXPECT_EQ(T_NAV_pGetWaypointEX(nullptr, 7), T_NAV_pGetWaypoint(7));
  // Only the counts in this copy are lowered, which shows that the bounds come from the space
  // passed in and not from a constant: with two routes, index 1 is accepted and index 2 is
  // refused.
  NAV_DATA_SPACE small = *space;
  small.u16RouteCount = 2;
  small.u16TrackCount = 1;
  EXPECT_NE(T_NAV_pGetRouteEX(&small, 1), nullptr);
  EXPECT_EQ(T_NAV_pGetRouteEX(&small, 2), nullptr);
  EXPECT_EQ(T_NAV_pGetTrackHeaderEX(&small, 1), nullptr);
  // The 50 tracks are numbered 0 to 49. Slot 49 answers TRUE although no track was put there,
  // while an index past the end answers FALSE.
  EXPECT_TRUE(T_NAV_bGetTrackVisibilityEX(space, 49));
  EXPECT_FALSE(T_NAV_bGetTrackVisibilityEX(space, 50));
}

TEST_F(NavSpace, WaypointsAndRoutesInASpace) {
  EXPECT_FALSE(T_NAV_bWaypointsExistEX(space));
  const WAYPOINT wp = waypoint("A", 1, 2);
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), 0);
  // Adding does not look for duplicates: the same waypoint takes a second slot.
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), 1);
  const WAYPOINT group = waypoint("G", 0, 0, WPT_STATUS_GROUP_HEADER);
  // Slots are still free here, so the refusal comes from the group header status alone.
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &group, TRUE), NAV_ID_NONE);
  EXPECT_TRUE(T_NAV_bWaypointsExistEX(space));
  // A space's delete answers FALSE whether it cleared a slot or not.
  EXPECT_FALSE(T_NAV_bDeleteWaypointEX(space, 0, FALSE));
  EXPECT_EQ(space->pWaypoint[0].u8Status, WPT_STATUS_FREE);
  EXPECT_FALSE(T_NAV_bDeleteWaypointEX(space, 0, FALSE));
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), 0);  // the lowest free slot again

  const ROUTE r = route("R", {0, 1});
  EXPECT_EQ(T_NAV_nAddRouteEX(space, &r), 0);
  EXPECT_EQ(T_NAV_u16FindAvailableRouteEX(space, FALSE), 1);
  // Unlike the waypoint delete, the route delete reports whether it cleared something: TRUE once,
  // then FALSE for the slot now free and for index 50, which is out of range.
  EXPECT_TRUE(T_NAV_bDeleteRouteEX(space, 0, FALSE));
  EXPECT_FALSE(T_NAV_bDeleteRouteEX(space, 0, FALSE));
  EXPECT_FALSE(T_NAV_bDeleteRouteEX(space, 50, FALSE));
  // Nothing of it reached the live store.
  EXPECT_EQ(T_NAV_pGetRoute(0)->nCount, 0u);
}

TEST_F(NavSpace, FullSpaceRefusesAWaypoint) {
  const WAYPOINT wp = waypoint("A", 1, 2);
  // The slots are written directly, so the refusal below depends only on what the table holds and
  // not on earlier adds.
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) space->pWaypoint[i] = wp;
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), NAV_ID_NONE);
}

TEST_F(NavSpace, TracksInASpaceGetTimeAndName) {
  auto pTrack = std::make_unique<TRACK>();
  std::memset(pTrack.get(), 0, sizeof(TRACK));
  pTrack->sHeader.u16Count = 3;
  EXPECT_EQ(T_NAV_nAddTrackEX(space, pTrack.get(), 42, nullptr, FALSE, 6), 6);
  // With no name given, the track is named after its slot, counted from one in two digits: slot 6
  // becomes "07".
  EXPECT_STREQ(space->pTrackHeader[6].sName, "07");
  EXPECT_EQ(space->pTrackHeader[6].u32DateTime, 42u);
  EXPECT_EQ(T_NAV_nAddTrackEX(space, pTrack.get(), 42, "T", FALSE, 50), NAV_ID_NONE);
  // The delete returns nothing; a point count of zero is what marks the track slot as empty.
  T_NAV_vDeleteTrackEX(space, 6, FALSE);
  EXPECT_EQ(space->pTrackHeader[6].u16Count, 0);
}

// A started store with its root group, and a selected-export space beside it.
class SelectedExport : public NavStore {
 protected:
  // The live store needs its root group before a test can link anything, so it is started before
  // the space is set up.
  void SetUp() override {
    NavStore::SetUp();
    T_NAV_vInitTracksWaypointsRoutes();
    T_NAV_vInitializeNavDataBuffer();
    space = T_NAV_nGetSelectNavDataSpace();
  }
  void TearDown() override { T_NAV_vFreeNavDataBuffer(); }

  static U16 addWaypoint(WAYPOINT wp) { return T_NAV_nAddWaypoint(&wp, FALSE); }
  // The group is created first because its id is needed for the link, and the link is what places
  // it under the parent. The header therefore starts with no parent and an empty body chain.
  // EXPECT is used because ASSERT cannot return from a function that has a result.
  static U16 newGroup(const char* pcName, U16 u16Parent) {
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.u8Icon = 3;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = NAV_ID_NONE;
    h.u16FirstBodyIndex = NAV_ID_NONE;
    // The header was zeroed, so copying one character less than the field holds leaves a
    // terminator.
    std::strncpy(h.sName, pcName, sizeof h.sName - 1);
    const U16 u16Id = T_NAV_GROUP_DATA_nNewGroup(&h);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Id));
    return u16Id;
  }

  // Members of a group of a space (null: the live store), up to the end of its chain.
  static std::vector<U16> members(const NAV_DATA_SPACE* pData, U16 u16Group) {
    std::vector<U16> v;
    const GROUP_SLOT* pHeader = T_NAV_pGetGroupSlotEX(pData, u16Group);
    if (pHeader == nullptr) return v;
    // The size check is made before each body and ends the walk if a damaged chain loops through
    // bodies that hold items.
    for (U16 u16Link = pHeader->header.u16FirstBodyIndex; u16Link != NAV_ID_NONE && v.size() < 100;) {
      const GROUP_SLOT* pBody = T_NAV_pGetGroupSlotEX(pData, u16Link);
      if (pBody == nullptr || pBody->body.u8Status != WPT_STATUS_GROUP_BODY) break;
      for (U16 u16Cell : pBody->body.u16Item) {
        // Unused cells hold NAV_ID_NONE and may lie between used ones, so they are skipped rather
        // than taken as the end.
        if (u16Cell != NAV_ID_NONE) v.push_back(u16Cell);
      }
      u16Link = pBody->body.u16NextIndex;
    }
    return v;
  }
  // A name may fill its whole field without a terminator, so the length is bounded by the field
  // size.
  static std::string name(const char* pc, size_t n) { return std::string(pc, strnlen(pc, n)); }
  // The order of the tests matters. Group ids such as 0xC000 also lie above 0x8800 and would be
  // taken for a route index of 0x3800 if the group test did not come first. What remains is a
  // track id, whose low six bits are the track index.
  static std::string nameOf(const NAV_DATA_SPACE* pData, U16 u16Id) {
    if (u16Id < NAV_MAX_SLOTS) return name(T_NAV_pGetWaypointEX(pData, u16Id)->sName, 12);
    if (T_NAV_GROUP_DATA_bIsGroupId(u16Id)) return name(T_NAV_pGetGroupSlotEX(pData, u16Id)->header.sName, 12);
    if (u16Id >= 0x8800) return name(T_NAV_pGetRouteEX(pData, u16Id - 0x8800)->sName, 20);
    return name(T_NAV_pGetTrackHeaderEX(pData, u16Id & 0x3F)->sName, 20);
  }
  // Items may get new ids when copied, so trees are compared by name.
  static std::vector<std::string> names(const NAV_DATA_SPACE* pData, const std::vector<U16>& ids) {
    std::vector<std::string> v;
    for (U16 u16Id : ids) v.push_back(nameOf(pData, u16Id));
    return v;
  }

  NAV_DATA_SPACE* space = nullptr;
};

// A selection of a group tree, a route, a track and a loose waypoint is copied under a new
// root of the space, streamed, and arrives in a store as the same tree.
TEST_F(SelectedExport, ASelectionTravelsAsATreeUnderItsOwnRoot) {
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  WAYPOINT a = waypoint("A", 100, 200);
  a.bHide = 1;
  WAYPOINT lockedB = waypoint("B", 300, 400);
  lockedB.bWpNotShared = 1;
  const U16 u16A = addWaypoint(a);
  const U16 u16B = addWaypoint(lockedB);
  const U16 u16C = addWaypoint(waypoint("C", 700, 800));
  // The MOB is not in the selection itself; it can reach the space only as a point of the route.
  const U16 u16Mob = addWaypoint(waypoint("MOB", 500, 600, WPT_STATUS_MOB));
  const U16 u16G = newGroup("G", u16Root);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16G, u16A));
  const U16 u16H = newGroup("H", u16G);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16H, u16C));
  // The route starts without points; the two links below add them and raise its count to 2.
  ROUTE r = {};
  r.u32DateTime = 1700000000;
  std::strcpy(r.sName, "R");
  const U16 u16Route = 0x8800 + T_NAV_nAddRoute(&r);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bRouteAddLink(u16Route, u16A));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bRouteAddLink(u16Route, u16Mob));
  auto pTrack = std::make_unique<TRACK>();
  std::memset(pTrack.get(), 0, sizeof(TRACK));
  // The count includes the first point, so three points need only two steps.
  pTrack->sHeader.u16Count = 3;
  pTrack->aDelta[0] = {10, 20, 5};
  pTrack->aDelta[1] = {-3, 4, 6};
  const U16 u16TrackIndex = T_NAV_nAddTrack(pTrack.get(), 1700000300, "TRK", TRUE);
  ASSERT_NE(u16TrackIndex, NAV_ID_NONE);
  const U16 u16Track = 0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16TrackIndex;

  // The root of the space: header, a shared body going on into the locked body in 2999.
  T_NAV_DATA_vCopySelectedBufferSegment(space);
  const U16 u16SpaceRoot = T_NAV_vGetRootGroupIDEx(space);
  ASSERT_NE(u16SpaceRoot, NAV_ID_NONE);
  const GROUP_SLOT* pRoot = T_NAV_pGetGroupSlotEX(space, u16SpaceRoot);
  const GROUP_SLOT* pShared = T_NAV_pGetGroupSlotEX(space, pRoot->header.u16FirstBodyIndex);
  ASSERT_NE(pShared, nullptr);
  // The link to the locked body is the special id 0xCFFF, not 0xC000 plus the slot, which would be
  // 0xCBB7.
  EXPECT_EQ(pShared->body.u16NextIndex, 0xCFFF);
  EXPECT_EQ(reinterpret_cast<const U8*>(&space->pWaypoint[2999])[0], 145);

  // Neither 0x1234, which is past the 3000 slots and no group, route or track id, nor the free
  // slot may leave an entry, so six ids give four members.
  const std::vector<U16> selection = {u16G, u16Route, u16Track, u16B, 0x1234, 2500 /* a free slot */};
  T_NAV_DATA_vCopySelectedItems(space, selection.data(), static_cast<U16>(selection.size()));
  const std::vector<U16> top = members(space, u16SpaceRoot);
  EXPECT_EQ(names(space, top), (std::vector<std::string>{"G", "R", "TRK", "B"}));
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(names(space, members(space, top[0])), (std::vector<std::string>{"A", "H"}));
  const std::vector<U16> inH = members(space, members(space, top[0])[1]);
  ASSERT_EQ(inH.size(), 1u);
  EXPECT_EQ(space->pWaypoint[inH[0]].pt.x, 700);
  const WAYPOINT& copiedB = space->pWaypoint[top[3]];
  EXPECT_EQ(copiedB.bWpNotShared, 0);  // every copy is shared
  EXPECT_EQ(copiedB.pt.x, 300);
  const WAYPOINT& copiedA = space->pWaypoint[members(space, top[0])[0]];
  EXPECT_EQ(copiedA.bHide, 1);
  // The route's points: A found in the space, the MOB copied as a MOB.
  const ROUTE* pCopy = T_NAV_pGetRouteEX(space, top[1] - 0x8800);
  ASSERT_EQ(pCopy->nCount, 2u);
  // The point is renumbered to A's slot in the space, the same one G's member uses, so A was not
  // copied twice.
  EXPECT_EQ(pCopy->anWaypoint[0], members(space, top[0])[0]);
  EXPECT_EQ(space->pWaypoint[pCopy->anWaypoint[1]].u8Status, WPT_STATUS_MOB);
  // A track keeps its id and index in the space, so its header is found at the old index.
  EXPECT_EQ(top[2], u16Track);
  EXPECT_EQ(space->pTrackHeader[u16TrackIndex].u16Count, 3);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(space, u16SpaceRoot));

  // Streamed and imported, the selection becomes the store.
  std::vector<U8> stream;
  U8 segment[NAV_DATA_SEGMENT_BYTES];
  T_NAV_DATA_vFillBufferInit();
  for (U32 n; (n = T_NAV_DATA_u32FillSelectedBufferSegment(space, segment)) != 0;)
    stream.insert(stream.end(), segment, segment + n);
  ASSERT_GT(stream.size(), sizeof(TRACK));
  T_NAV_DATA_vSaveBufferInit();
  for (size_t pos = 0; pos < stream.size(); pos += NAV_DATA_SEGMENT_BYTES)
    T_NAV_DATA_vSaveBufferSegment(stream.data() + pos, static_cast<U32>(std::min<size_t>(NAV_DATA_SEGMENT_BYTES, stream.size() - pos)));
  // The segments were only staged; this call stores them and replaces the live store. The root is
  // looked up again afterwards because the old id belongs to the replaced tree.
  T_NAV_DATA_vSaveBufferFree();
  const U16 u16NewRoot = T_NAV_GROUP_DATA_nGetRootGroup();
  const std::vector<U16> liveTop = members(nullptr, u16NewRoot);
  EXPECT_EQ(names(nullptr, liveTop), (std::vector<std::string>{"G", "R", "TRK", "B"}));
  EXPECT_EQ(T_NAV_pGetTrackHeader(u16TrackIndex)->u16Count, 3);
  const TRACK* pLoaded = T_NAV_NVRAM_pLoadTrack(u16TrackIndex);
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(pLoaded->aDelta[1].y, 4);
  // A loaded track has to be released once its steps have been read.
  T_NAV_NVRAM_vReleaseTrack();
  EXPECT_EQ(T_NAV_pGetRoute(liveTop[1] - 0x8800)->nCount, 2u);
}

TEST(NavImportingBuffer, NextSlotAndRoot) {
  EXPECT_EQ(T_NAV_pGetWaypointFromMMC(0), nullptr);  // no buffer yet
  T_NAV_vInitializeImportingBuffer();
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  // The "max used" value is really the next slot to fill: with 4 set, the add writes slot 4.
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(4);
  EXPECT_EQ(T_NAV_u16WaypointAddFromMMC(&wp), 4);
  EXPECT_EQ(T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(), 4);  // the caller advances it
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(3000);
  EXPECT_EQ(T_NAV_u16WaypointAddFromMMC(&wp), NAV_ID_NONE);
  EXPECT_EQ(T_NAV_u16ReplaceRootGroup(&wp), NAV_ID_NONE);
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(0);
  wp.u8Status = WPT_STATUS_GROUP_HEADER;
  EXPECT_EQ(T_NAV_u16ReplaceRootGroup(&wp), 0);
  // Replacing the root advances the counter itself, unlike the plain add above.
  EXPECT_EQ(T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(), 1);
  // Slot 0 is a header but not yet a root: it has no name.
  EXPECT_EQ(T_NAV_pGetRootSlotFromMMC(), nullptr);
  EXPECT_EQ(reinterpret_cast<WAYPOINT*>(T_NAV_pGetGroupSlotFromMMC(0xC000)), T_NAV_pGetWaypointFromMMC(0));
  GROUP_SLOT root = {};
  root.header = T_NAV_GROUP_DATA_sRootHeader();
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(7);
  T_NAV_u16GroupAddFromMMC(reinterpret_cast<const WAYPOINT*>(&root));
  // The root is found in slot 7 although the counter still stands at 7, because the add did not
  // advance it.
  EXPECT_EQ(reinterpret_cast<WAYPOINT*>(T_NAV_pGetRootSlotFromMMC()), T_NAV_pGetWaypointFromMMC(7));
  // 0xCFFF names the next slot to fill; a slot that holds no group slot is no group.
  EXPECT_EQ(reinterpret_cast<WAYPOINT*>(T_NAV_pGetGroupSlotFromMMC(0xCFFF)), T_NAV_pGetWaypointFromMMC(7));
  EXPECT_EQ(T_NAV_pGetGroupSlotFromMMC(0xC001), nullptr);
  // Slot 7 does hold a group header, but 0x0007 is a plain waypoint id; only 0xC007 would name it
  // as a group.
  EXPECT_EQ(T_NAV_pGetGroupSlotFromMMC(0x0007), nullptr);
  T_NAV_vFreeImportingBuffer();
  EXPECT_EQ(T_NAV_pGetGroupSlotFromMMC(0xC000), nullptr);
}

}  // namespace
