// Waypoint manager window in the test process: what a group lists and in which order, the
// breadcrumb, the fallbacks when the current directory goes, opening and closing, the
// reaction to a new waypoint, the chart preview's list, centre and scale, and a few
// pixels of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/nav_store_edit.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "ui/reference_picture.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_internal.h"
#include "wptmgr_fixture.h"

using namespace nav_group;

namespace {

constexpr U16 NONE = 0xFFFF;

// The shared tree fixture, with the page of rows the program starts with (the fixture sets
// the drawn window's 6), and two probes of these tests.
class WptMgr : public WptMgrTree {
 protected:
  void SetUp() override {
    WptMgrTree::SetUp();
    vSetMaxShowItems(12);
  }

  // Writes one cell of a group's first body as it stands (faults the store's own links
  // refuse to make).
  static void pokeCell(U16 u16Group, int nCell, U16 u16Item) {
    const U16 u16Body = T_NAV_pGetGroupSlot(u16Group)->header.u16FirstBodyIndex;
    EditGroupSlot(u16Body, [&](GROUP_SLOT& s) { s.body.u16Item[nCell] = u16Item; });
  }

  static U32 scale() {
    U32 u = 0;
    H_DATABASE_bFetchU32(FCID_INCN, &u, nullptr, nullptr);
    return u;
  }
};

// ---- Listing -------------------------------------------------------------------------------

TEST_F(WptMgr, AGroupListsEachLiveItemOnceAndNeverTheRoot) {
  const U16 g = group("G", root);
  const U16 a = wp("A", g);
  const U16 b = wp("B", g);
  const U16 dead = wp("DEAD", NONE);
  T_NAV_vDeleteGpWpSlot(dead);  // a link to a freed slot
  pokeCell(g, 5, a);            // a second link to A
  pokeCell(g, 6, dead);
  pokeCell(g, 7, root);         // the root linked as an item
  pokeCell(g, 8, 0x4123);       // not an id of any kind
  T_NAV_GROUP_bEnterGroup(g, NONE);
  EXPECT_EQ(list(), (std::vector<U16>{a, b}));
  EXPECT_EQ(sWindow().u16ShowItemsCount, 2);
  EXPECT_EQ(sWindow().u16HighlightIndex, 0);
}

TEST_F(WptMgr, AnEmptyOrAllInvalidGroupShowsNoRowAndMovesTheInputToTheOptionsBar) {
  T_NAV_GROUP_vSetup();
  const U16 g = group("G", root);
  const U16 dead = wp("DEAD", g);
  T_NAV_vDeleteGpWpSlot(dead);
  T_NAV_GROUP_bEnterGroup(g, NONE);
  EXPECT_EQ(sWindow().u16ListCount, 0);
  EXPECT_EQ(sWindow().au16ShowItemIDs[0], NONE);
  EXPECT_EQ(sWindow().u16HighlightIndex, NONE);
  EXPECT_EQ(sWindow().eInputState, STATE_OPTIONS_MENU);
}

TEST_F(WptMgr, AGroupThatHoldsItselfOrLoopsItsBodiesIsListedOnceAndEnds) {
  const U16 g = group("G", root);
  const U16 a = wp("A", g);
  pokeCell(g, 3, g);  // the group inside itself
  const U16 u16Body = T_NAV_pGetGroupSlot(g)->header.u16FirstBodyIndex;
  EditGroupSlot(u16Body, [&](GROUP_SLOT& s) { s.body.u16NextIndex = u16Body; });  // a chain that comes back
  for (int order = 0; order < SORTBY_ORDER_COUNT; ++order) {
    T_NAV_GROUP_vSetSortByOrder(static_cast<SORTBY_ORDER>(order));
    T_NAV_GROUP_bEnterGroup(g, NONE);
    EXPECT_EQ(list().size(), 2u) << "order " << order;
  }
  // The preview walks it once too and cuts the chain.
  EditGroupSlot(u16Body, [&](GROUP_SLOT& s) { s.body.u16NextIndex = u16Body; });
  vResetDrawState();
  T_NAV_GROUP_vShowGroupList(g);
  EXPECT_EQ(std::vector<U16>(sDrawState().au16ShowGroupListIDs.begin(),
                            sDrawState().au16ShowGroupListIDs.begin() + sDrawState().u16ShowGroupListCount),
            std::vector<U16>{a});
  EXPECT_EQ(T_NAV_pGetGroupSlot(u16Body)->body.u16NextIndex, NONE);
}

TEST_F(WptMgr, ARouteListsItsPointsInRouteOrderWithRepeats) {
  const U16 a = wp("A", NONE);
  const U16 b = wp("B", NONE);
  const U16 r = route("R", {b, a, b}, root);
  vSetGroupPathDepth(1);
  T_NAV_GROUP_bEnterGroup(root, NONE);
  T_NAV_GROUP_bEnterRoute(r, a);
  EXPECT_EQ(list(), (std::vector<U16>{b, a, b}));
  EXPECT_EQ(sWindow().u16HighlightIndex, 1);
  EXPECT_EQ(sWindow().u16ParentGroupID, root);
  // Back up: the route is highlighted again in the group.
  T_NAV_GROUP_bEnterGroup(sWindow().u16ParentGroupID, r);
  EXPECT_EQ(u16HighlightedId(), r);
}

TEST_F(WptMgr, TheBreadcrumbKeepsTheSixteenLevelsNearestTheGroup) {
  U16 g = root;
  for (int i = 1; i <= 20; ++i) g = group(("L" + std::to_string(i)).c_str(), g);
  T_NAV_GROUP_vGenerateGroupPath(g);
  const std::vector<std::string> p = path();
  ASSERT_EQ(p.size(), 16u);
  EXPECT_EQ(p.front(), "L5");
  EXPECT_EQ(p.back(), "L20");
  T_NAV_GROUP_vGenerateGroupPath(root);
  EXPECT_EQ(path(), std::vector<std::string>{"Home"});
}

TEST_F(WptMgr, AHighlightedChildOnALaterPageScrollsToItsPage) {
  const U16 g = group("G", root);
  std::vector<U16> ids;
  for (int i = 0; i < 14; ++i) ids.push_back(wp(("W" + std::to_string(10 + i)).c_str(), g));
  vSetMaxShowItems(6);
  T_NAV_GROUP_bEnterGroup(g, ids[13]);
  EXPECT_EQ(sWindow().u16FirstShowItemIndexInList, 12);
  EXPECT_EQ(sWindow().u16HighlightIndex, 1);
  EXPECT_EQ(sWindow().u16ShowItemsCount, 2);
  EXPECT_EQ(u16HighlightedId(), ids[13]);
}

// ---- Orders --------------------------------------------------------------------------------

TEST_F(WptMgr, TheSixOrders) {
  // The boat at the equator and Greenwich; positions in Mercator metres east of it.
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 0, 2);
  H_DATABASE_bUpdateValueS32(FCID_ILON, 0, 2);
  const U16 g = group("G", root);
  const U16 b = wp("b", g, 5, {3000, 0}, 300);
  const U16 B = wp("B", g, 7, {1000, 0}, 100);
  const U16 a = wp("a", g, 7, {2000, 0}, 200);
  const U16 a2 = wp("x", g, 7, {2000, 0}, 200);
  EditWaypoint(a2, [](WAYPOINT& w) { std::memcpy(w.sName, "a", 2); });  // the same name, time, icon and place as a
  const U16 sub = group("sub", g, 400);           // empty: distance 0
  const U16 r = route("rt", {}, g, 500);          // no points: the farthest
  const U16 t = track(0, "trk", g, 50);           // distance 0
  struct Case {
    SORTBY_ORDER order;
    std::vector<U16> expected;
  };
  const Case cases[] = {
      {SORTBY_ATOZ, {B, a, a2, b, r, sub, t}},
      {SORTBY_ZTOA, {t, sub, r, b, B, a, a2}},
      {SORTBY_NEWEST, {r, sub, b, a, a2, B, t}},
      {SORTBY_OLDEST, {t, B, a, a2, b, sub, r}},
      {SORTBY_DISTANCE, {t, sub, B, a, a2, b, r}},  // equal distances by id
      {SORTBY_ICON, {t, r, sub, B, a, a2, b}},
  };
  for (const Case& c : cases) {
    T_NAV_GROUP_vSetSortByOrder(c.order);
    T_NAV_GROUP_bEnterGroup(g, NONE);
    EXPECT_EQ(list(), c.expected) << "order " << c.order;
  }
}

TEST_F(WptMgr, DistancesAreFromTheBoatInTheDisplayUnitAndFromZeroWithoutAPosition) {
  double d0 = 0;
  T_NAV_GROUP_vCalDistance(0, 111319, &d0);  // about one degree north of 0, 0
  EXPECT_NEAR(d0, 60.0, 0.5);
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_KM, 2);
  double dKm = 0;
  T_NAV_GROUP_vCalDistance(0, 111319, &dKm);
  EXPECT_NEAR(dKm, d0 * 1.852, 1e-6);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 111319, 2);
  H_DATABASE_bUpdateValueS32(FCID_ILON, 0, 2);
  T_NAV_GROUP_vCalDistance(0, 111319, &dKm);
  EXPECT_NEAR(dKm, 0.0, 1e-6);
  double dRoute = 0;
  T_NAV_GROUP_vCalRouteDistance(route("R", {}, root), &dRoute);
  EXPECT_EQ(dRoute, 40075004.0);
}

TEST_F(WptMgr, AGroupsDistanceIsItsFarthestWaypointThroughSubGroupsAndRoutes) {
  const U16 g = group("G", root);
  const U16 sub = group("S", g);
  wp("near", g, 0, {0, 1000}, 1);
  wp("deep", sub, 0, {0, 5000}, 1);
  route("R", {wp("far", NONE, 0, {0, 9000}, 1)}, sub);
  pokeCell(sub, 5, g);  // the sub-group holds its parent: walked once
  double d = 0;
  double dFar = 0;
  T_NAV_GROUP_vCalGroupDistance(g, &d);
  T_NAV_GROUP_vCalDistance(0, 9000, &dFar);
  EXPECT_DOUBLE_EQ(d, dFar);
}

// ---- Window ------------------------------------------------------------------------------

TEST_F(WptMgr, OpeningShutdownAndClosing) {
  const U16 a = wp("A", root, 0, {0, 0}, 1);
  EXPECT_TRUE(T_NAV_GROUP_vKeepInputStateMode());
  T_NAV_GROUP_vSetup();
  EXPECT_TRUE(T_NAV_GROUP_bIsWPMWindowUp());
  EXPECT_FALSE(T_NAV_GROUP_vKeepInputStateMode());
  EXPECT_EQ(sWindow().eInputState, STATE_ITEM_LIST);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sWindow().u16CurrentGroupID, root);
  EXPECT_EQ(list(), std::vector<U16>{a});
  EXPECT_EQ(path(), std::vector<std::string>{"Home"});
  EXPECT_STREQ(sWindow().strInstructionText, "Default Group: Home");
  T_NAV_GROUP_vShutdown();
  EXPECT_TRUE(T_NAV_GROUP_vKeepInputStateMode());
  EXPECT_TRUE(T_NAV_GROUP_bIsWPMWindowUp());  // until the window is opened and closed normally
  T_NAV_GROUP_vSetup();
  T_NAV_GROUP_vExitMainWindow();
  EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
  EXPECT_TRUE(T_NAV_GROUP_vKeepInputStateMode());
}

TEST_F(WptMgr, ANewWaypointNoticeRelistsAndHighlightsIt) {
  for (int i = 0; i < 8; ++i) wp(("W" + std::to_string(i)).c_str(), root, 0, {0, 0}, 1);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_SORTBY_MENU);
  const U16 z = wp("ZZ", root, 0, {0, 0}, 1);
  MESSAGE_NEW_DATA msg = {};
  msg.FourCharId = FCID_CLWC;
  msg.dbValue.u32Val = z;
  T_NAV_GROUP_vHandleNewData(&msg);
  EXPECT_EQ(sWindow().eInputState, STATE_ITEM_LIST);
  EXPECT_EQ(u16HighlightedId(), z);
  // Closed, a notice changes nothing.
  T_NAV_GROUP_vExitMainWindow();
  vSetListCount(0);
  T_NAV_GROUP_vHandleNewData(&msg);
  EXPECT_EQ(sWindow().u16ListCount, 0);
}

TEST_F(WptMgr, ARefreshAfterTheCurrentGroupWentLandsOnTheDefaultGroup) {
  const U16 g = group("G", root);
  wp("A", g, 0, {0, 0}, 1);
  T_NAV_GROUP_vSetup();
  vSetGroupPathDepth(2);
  T_NAV_GROUP_bEnterGroup(g, NONE);
  ASSERT_EQ(sWindow().u16CurrentGroupID, g);
  T_NAV_GROUP_DATA_bDeleteGroup(g);
  T_NAV_GROUP_vRefreshDirectory();
  EXPECT_EQ(sWindow().u16CurrentGroupID, root);
  EXPECT_EQ(path(), std::vector<std::string>{"Home"});
}

TEST_F(WptMgr, ConfirmationAnswersRunTheStoredActionOnce) {
  static int s_nRuns;
  s_nRuns = 0;
  vSetNavConfYes([] { ++s_nRuns; });
  T_NAV_GROUP_vNavConfYes(0);
  T_NAV_GROUP_vNavConfYes(0);
  T_NAV_GROUP_vNavConfNo(0);  // nothing stored
  EXPECT_EQ(s_nRuns, 1);
}

// ---- Preview -----------------------------------------------------------------------------

TEST_F(WptMgr, ThePreviewsScaleByTheHighlightedItem) {
  const U16 g1 = group("one", root);
  wp("p", g1, 0, {5000, 7000}, 1);
  wp("q", g1, 0, {5000, 7000}, 1);  // all points coincide
  const U16 g2 = group("wide", root);
  wp("w1", g2, 0, {-10000, 500}, 1);
  wp("w2", g2, 0, {0, 500}, 1);  // 10,000 m of x extent, none of y
  const U16 g3 = group("routes", root);
  route("r", {}, g3);  // only a route: no position to fit
  const U16 w = wp("single", root, 0, {1, 1}, 1);
  const U16 t = track(3, "trk", root);
  struct Case {
    U16 id;
    U32 scale;
  };
  const Case cases[] = {{w, 16}, {t, 15}, {g1, 9}, {g2, 18}, {g3, 18}};  // g3 keeps the last scale
  T_NAV_GROUP_vSetup();
  for (const Case& c : cases) {
    T_NAV_GROUP_bEnterGroup(root, c.id);
    EXPECT_EQ(u16HighlightedId(), c.id);
    EXPECT_EQ(scale(), c.scale) << std::hex << c.id;
  }
}

TEST_F(WptMgr, ThePreviewCentreIsTheMiddleOfItsWaypointsHalvedTowardZero) {
  const U16 g = group("G", root);
  const U16 sub = group("S", g);
  wp("a", g, 0, {-7, -3}, 1);
  wp("b", sub, 0, {2, 10}, 1);
  route("r", {wp("far", NONE, 0, {900000, 900000}, 1)}, g);  // route ids do not enter the box
  T_NAV_GROUP_vShowGroupList(g);
  POINT c = {}, mn = {}, mx = {};
  T_NAV_GROUP_vComputeCenterPosition(&c, &mn, &mx);
  EXPECT_EQ(mn.x, -7);
  EXPECT_EQ(mn.y, -3);
  EXPECT_EQ(mx.x, 2);
  EXPECT_EQ(mx.y, 10);
  EXPECT_EQ(c.x, -2);  // -5 / 2
  EXPECT_EQ(c.y, 3);
}

TEST_F(WptMgr, ThePreviewListStopsAtItsCap) {
  // Four sub-groups and the group itself link the same 700 waypoints: 3,500 entries.
  const U16 g = group("G", root);
  std::vector<U16> subs;
  for (int i = 0; i < 4; ++i) subs.push_back(group(("S" + std::to_string(i)).c_str(), g));
  std::vector<U16> ids;
  for (int i = 0; i < 700; ++i) ids.push_back(wp(("W" + std::to_string(i)).c_str(), NONE));
  T_NAV_GROUP_DATA_bAddLinks(g, std::vector<U16>(ids).data(), static_cast<U16>(ids.size()));
  for (U16 s : subs) T_NAV_GROUP_DATA_bAddLinks(s, std::vector<U16>(ids).data(), static_cast<U16>(ids.size()));
  T_NAV_GROUP_vShowGroupList(g);
  EXPECT_EQ(sDrawState().u16ShowGroupListCount, NAV_GROUP_LIST_MAX);
}

// ---- Frame -------------------------------------------------------------------------------

class WptMgrFrame : public WptMgr {
 protected:
  void SetUp() override {
    WptMgr::SetUp();
    G_TRUETYPE_bInit();
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    pBitmap = G_BUFFERS_pCreateBitmap(800, 480, nullptr, nullptr);
  }
  void TearDown() override {
    G_BUFFERS_vFreeBitmap(pBitmap);
    WptMgr::TearDown();
  }
  COLOR at(S32 x, S32 y) const { return G_PIXEL_colorGetLogicalPixelProtected(pBitmap, x, y); }
  static COLOR col(int n) { return gCOLOR_pcolColorTable[n]; }
  BITMAP* pBitmap = nullptr;
};

TEST_F(WptMgrFrame, TheLeftBorderFollowsTheDataBoxColumn) {
  wp("A", root, 0, {0, 0}, 1);
  T_NAV_GROUP_vSetup();
  WINDOW_SPECIFICATION spec = {};
  T_NAV_GROUP_vRender(pBitmap, &spec);
  EXPECT_EQ(at(0, 200), col(32));
  EXPECT_EQ(at(1, 200), col(236));
  // The highlighted first row's outer box starts at the content's edge, x = 2.
  EXPECT_EQ(at(2, 290 + 20), col(241));

  H_DATABASE_bUpdateValueU32(FCID_CVEW, 22, 2);  // a view with the wide column: x0 = 300
  T_NAV_GROUP_vRender(pBitmap, &spec);
  EXPECT_EQ(at(298, 200), col(32));
  EXPECT_EQ(at(299, 200), col(236));
  EXPECT_EQ(at(300, 290 + 20), col(241));
}

TEST_F(WptMgrFrame, AFrameReplacesADeletedDirectoryByTheRootWhenTheDefaultWentToo) {
  const U16 g = group("G", root);
  T_NAV_GROUP_DATA_bSetDefaultGroup(g);
  T_NAV_GROUP_vSetup();
  ASSERT_EQ(sWindow().u16CurrentGroupID, g);
  T_NAV_GROUP_DATA_bDeleteGroup(g);
  WINDOW_SPECIFICATION spec = {};
  T_NAV_GROUP_vRender(pBitmap, &spec);
  EXPECT_EQ(sWindow().u16CurrentGroupID, root);
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root);
}

// The window over a group of groups, a route and a track (no waypoint rows: their icons
// are drawn by the store's icon set), the route highlighted, two levels of breadcrumb.
TEST_F(WptMgrFrame, ReferencePictureOfTheWindowWithARouteHighlighted) {
  H_DATABASE_bUpdateValueU32(FCID_SITF, 4, 2);
  H_DATABASE_bUpdateValueU32(FCID_SIDF, 1, 2);
  H_DATABASE_bUpdateValueS32(FCID_SLTZ, 0, 2);
  H_DATABASE_bUpdateValueU32(FCID_SDST, 0, 2);
  const U16 lakes = group("Lakes", root);
  group("North bay", lakes);
  group("Rivers", lakes);
  track(2, "Morning troll", lakes, 1700003600);
  const U16 r =
      route("Across the lake", {wp("a", NONE, 0, {100, 100}, 1), wp("b", NONE, 0, {900, 700}, 1)}, lakes, 1700007200);
  T_NAV_GROUP_DATA_bSetDefaultGroup(lakes);
  T_NAV_GROUP_vSetup();
  vSetGroupPathDepth(2);
  T_NAV_GROUP_bEnterGroup(lakes, r);
  TestBitmap t(800, 480);
  WINDOW_SPECIFICATION spec = {};
  T_NAV_GROUP_vRender(t.p, &spec);
  CompareWithReference(t, "window_route", "wptmgr");
}

TEST_F(WptMgrFrame, AnEmptyGroupSaysSoOnlyWhileABarHasTheInput) {
  const U16 g = group("Empty", root);
  T_NAV_GROUP_DATA_bSetDefaultGroup(g);
  T_NAV_GROUP_vSetup();
  ASSERT_EQ(sWindow().eInputState, STATE_OPTIONS_MENU);
  // White text on the list's middle row band (base line 42 + 169).
  auto text = [&] {
    for (S32 y = 206; y < 225; ++y) {
      for (S32 x = 2; x < 390; ++x) {
        if (at(x, y) == col(35)) return true;
      }
    }
    return false;
  };
  WINDOW_SPECIFICATION spec = {};
  for (GROUP_MGR_INPUT_STATE state : {STATE_OPTIONS_MENU, STATE_SORTBY_MENU, STATE_ITEM_LIST}) {
    vSetInputState(state);
    T_NAV_GROUP_vRender(pBitmap, &spec);
    EXPECT_EQ(text(), state != STATE_ITEM_LIST) << state;
  }
}

TEST_F(WptMgrFrame, TheFocusedSortBarShowsTheArrowsThatLeadSomewhere) {
  wp("A", root, 0, {0, 0}, 1);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_SORTBY_MENU);
  struct Case {
    S16 selection;
    GROUP_MGR_MODE mode;
    const char* const* name;
    bool left, right;
  };
  const Case cases[] = {
      {0, MODE_BROWSE, Sort_A_to_Z, false, true},
      {2, MODE_BROWSE, Sort_Newest, true, true},
      {5, MODE_BROWSE, Sort_Icon, true, false},
      {2, MODE_SEARCH, Sort_Newest, false, false},
  };
  // Anything drawn in an arrow's box over the window's background.
  auto drawn = [&](S32 x) {
    for (S32 dx = 0; dx < 10; ++dx) {
      for (S32 y = 388; y < 405; ++y) {  // above the focus box's three outlines
        if (at(x + dx, y) != col(237)) return true;
      }
    }
    return false;
  };
  WINDOW_SPECIFICATION spec = {};
  for (const Case& c : cases) {
    T_NAV_GROUP_vSetSortByOrder(static_cast<SORTBY_ORDER>(c.selection));
    vSetMode(c.mode);
    T_NAV_GROUP_vRender(pBitmap, &spec);
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_bold_size17_font_def_ptr, pcText(c.name)));
    const S32 tx = 2 + (399 - w) / 2;  // centred over the half width from the content's edge
    EXPECT_EQ(drawn(tx - 13 - 10), c.left) << c.selection << " " << c.mode;
    EXPECT_EQ(drawn(tx + w + 13), c.right) << c.selection << " " << c.mode;
  }
}

}  // namespace
