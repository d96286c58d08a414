// Visibility of waypoints by group: which waypoints the rebuild marks visible through the
// group tree (hidden groups, hidden waypoints, hidden routes, loops), the single-flag setter
// of a new mark, and the query's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "nav/t_nav_visible.h"
#include "nav/nav_store_edit.h"

namespace {

// Builds small trees of groups, waypoints and routes and checks which waypoints end up flagged
// visible. The helpers create items through the store's own calls and link them to a parent, with
// NONE meaning no parent; hidden groups and looped bodies are written straight into the slots. The
// flags are a snapshot: links and hide bits take effect only when the rebuild runs, so each test
// finishes its edits, rebuilds, and then queries. The single-flag setter is the one way around
// this, and its effect lasts until the next rebuild.
constexpr U16 NONE = 0xFFFF;

class Visibility : public ::testing::Test {
 protected:
  // The fresh root comes first so that no items of an earlier test are loaded, and the database
  // has to be up before the store starts. Every test hangs its tree on the root group, so setup
  // stops if there is none.
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);
    T_NAV_vInitTracksWaypointsRoutes();
    root = T_NAV_GROUP_DATA_nGetRootGroup();
    ASSERT_NE(root, NONE);
  }

  // The zeroed record terminates a shorter name; one that fills the field is cut to its size and
  // has no terminator.
  static U16 wp(const char* pcName, U16 u16Group, bool bHide = false) {
    WAYPOINT w = {};
    w.u8Status = WPT_STATUS_WAYPOINT;
    w.u32DateTime = 1700000000;
    w.bHide = bHide ? 1 : 0;
    std::memcpy(w.sName, pcName, std::min(std::strlen(pcName), sizeof w.sName));
    const U16 u16Id = T_NAV_nAddWaypoint(&w, FALSE);
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    }
    return u16Id;
  }
  // The parent and body indices have to be set to NONE explicitly, because the zero of a cleared
  // header would read as slot 0. The hide bit is set last, directly in the slot, once the group is
  // linked.
  static U16 group(const char* pcName, U16 u16Parent, bool bHide = false) {
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = NONE;
    h.u16FirstBodyIndex = NONE;
    std::memcpy(h.sName, pcName, std::min(std::strlen(pcName), sizeof h.sName));
    const U16 u16Id = T_NAV_GROUP_DATA_nNewGroup(&h);
    if (u16Parent != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Id));
    }
    if (bHide) EditGroupSlot(u16Id, [](GROUP_SLOT& s) { s.header.bHide = 1; });
    return u16Id;
  }
  static U16 route(std::vector<U16> points, U16 u16Group, bool bHide = false) {
    ROUTE r = {};
    r.u32DateTime = 1700000000;
    std::memcpy(r.sName, "R", 1);
    const U16 u16Index = T_NAV_nAddRoute(&r);
    // Links name a route by its index plus 0x8800, so route 2 has the id 0x8802.
    const U16 u16Id = 0x8800 + u16Index;
    for (U16 p : points) T_NAV_GROUP_DATA_bRouteAddLink(u16Id, p);
    if (bHide) {
      // The copy is taken after the points were added, so writing it back changes the hide bit and
      // keeps the points.
      ROUTE hidden = *T_NAV_pGetRoute(u16Index);
      hidden.bHide = 1;
      T_NAV_TWR_vSetRouteEntry(u16Index, &hidden);
    }
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    }
    return u16Id;
  }
  // Reads the stored flag and does not walk the tree.
  static bool visible(U16 u16Id) { return T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(u16Id) != FALSE; }

  U16 root = NONE;
};

TEST_F(Visibility, PathsThroughHiddenGroupsWaypointsAndRoutes) {
  const U16 shown = group("SHOWN", root);
  const U16 hidden = group("HIDDEN", root, true);
  // INNER does not carry the hide bit itself; its waypoints are lost only because the path to it
  // passes through HIDDEN.
  const U16 inner = group("INNER", hidden);  // below a hidden group only
  const U16 direct = wp("DIRECT", root);
  const U16 deep = wp("DEEP", shown);
  const U16 both = wp("BOTH", hidden);
  // One visible path is enough, so the second link outweighs the one in HIDDEN.
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(shown, both));
  const U16 onlyHidden = wp("ONLYHID", hidden);
  const U16 underHidden = wp("UNDER", inner);
  const U16 selfHidden = wp("SELFHID", shown, true);
  // The waypoint's own hide bit stops it when a group links it, as with SELFHID, but not when a
  // visible route leads to it.
  const U16 routePoint = wp("RTEPT", NONE, true);  // hidden, reached only as a route point
  route({routePoint}, shown);
  const U16 hiddenRoutePoint = wp("HRTEPT", NONE);
  route({hiddenRoutePoint}, shown, true);
  const U16 loose = wp("LOOSE", NONE);

  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  struct Case {
    U16 id;
    bool bVisible;
    const char* what;
  } const cases[] = {
      {direct, true, "linked in the root"},
      {deep, true, "linked in a visible child group"},
      {both, true, "linked in a hidden and in a visible group"},
      {onlyHidden, false, "linked only in a hidden group"},
      {underHidden, false, "below a hidden group"},
      {selfHidden, false, "hidden itself"},
      {routePoint, true, "hidden but a point of a visible route"},
      {hiddenRoutePoint, false, "only a point of a hidden route"},
      {loose, false, "linked nowhere"},
  };
  for (const Case& c : cases) EXPECT_EQ(visible(c.id), c.bVisible) << c.what;

  // Showing the group again shows its waypoints after the next rebuild, not before.
  EditGroupSlot(hidden, [](GROUP_SLOT& s) { s.header.bHide = 0; });
  // The flag still comes from the earlier rebuild.
  EXPECT_FALSE(visible(onlyHidden));
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  EXPECT_TRUE(visible(onlyHidden));
  // Clearing the bit on HIDDEN alone opens the path to INNER and its waypoint.
  EXPECT_TRUE(visible(underHidden));
}

TEST_F(Visibility, AGroupThatContainsItselfIsWalkedOnce) {
  const U16 outer = group("OUTER", root);
  const U16 inner = group("INNER", outer);
  const U16 a = wp("A", outer), b = wp("B", inner);
  // Loops the store's own links refuse: the group in its own body and its parent in its child.
  const U16 u16Body = T_NAV_pGetGroupSlot(outer)->header.u16FirstBodyIndex;
  const U16 u16InnerBody = T_NAV_pGetGroupSlot(inner)->header.u16FirstBodyIndex;
  ASSERT_NE(u16Body, NONE);
  ASSERT_NE(u16InnerBody, NONE);
  // Finds the first unused cell, or null in a full body. The edits below write through the result
  // directly, so the bodies must keep a free cell; OUTER holds two links here and INNER one.
  auto free = [](GROUP_BODY& g) {
    for (U16& cell : g.u16Item)
      if (cell == NONE) return &cell;
    return static_cast<U16*>(nullptr);
  };
  // Written past the link call, which would refuse a group inside itself.
  EditGroupSlot(u16Body, [&](GROUP_SLOT& s) { *free(s.body) = outer; });
  EditGroupSlot(u16InnerBody, [&](GROUP_SLOT& s) {
    *free(s.body) = outer;
    // A body chain that runs back into itself ends too.
    s.body.u16NextIndex = u16InnerBody;
  });
  // Returning at all is half the test: a walk that did not remember where it had been would circle
  // here forever.
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  EXPECT_TRUE(visible(a));
  EXPECT_TRUE(visible(b));
}

TEST_F(Visibility, NewMarkAtOnceAndIndicesOutOfRange) {
  const U16 mark = wp("MARK", NONE);
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  EXPECT_FALSE(visible(mark));
  // Makes the unlinked mark visible without a rebuild.
  T_NAV_GROUP_vSetWaypointVisible(mark);
  EXPECT_TRUE(visible(mark));
  // Indices outside the waypoint table must be ignored by the setter, and the query answers false
  // for them.
  T_NAV_GROUP_vSetWaypointVisible(3000);
  T_NAV_GROUP_vSetWaypointVisible(0xFFFF);
  T_NAV_GROUP_vSetWaypointVisible(-1);
  EXPECT_FALSE(visible(3000));
  EXPECT_FALSE(visible(0xFFFF));
  // The next rebuild forgets a mark that no group links.
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  EXPECT_FALSE(visible(mark));
}

}  // namespace
