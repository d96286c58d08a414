// Select-waypoint and select-point lists: opening on an empty store, moving through the list
// with its scroll and clicks, the sort-choice cycle and its setting, selection with and
// without a confirmation, route start and end entries, and the list box's geometry.
#include "nav_edit_fixture.h"

#include "nav/t_nav_twr_route.h"

namespace {

std::vector<U32> g_selected;
std::vector<NAV_EDIT_STATE> g_stateAtSelect;
std::vector<ST_POINT_TYPE_INDEX> g_points;

class SelectList : public NavEditTest {
 protected:
  void SetUp() override {
    NavEditTest::SetUp();
    g_selected.clear();
    g_stateAtSelect.clear();
    g_points.clear();
  }
};

void OnWaypoint(U32 u32Slot) {
  g_selected.push_back(u32Slot);
  g_stateAtSelect.push_back(T_NAV_EDIT_eGetState());
}

void OnPoint(ST_POINT_TYPE_INDEX* p) {
  g_points.push_back(*p);
  g_stateAtSelect.push_back(T_NAV_EDIT_eGetState());
}

// Lowest row of the outline colour (black) in column 400, inside every list box and under
// the details panel when one shows.
int LowestOutlineRow(const TestBitmap& t) {
  for (int y = 0; y < 480; ++y)
    if (t.at(400, y) == 0x0000) return y;
  return -1;
}

int DrawLowestOutline() {
  TestBitmap t(800, 480, 0x1234);
  WINDOW_SPECIFICATION spec{};
  T_NAV_EDIT_vRender(t.p, &spec);
  return LowestOutlineRow(t);
}

TEST_F(SelectList, WaypointListDoesNotOpenWithoutWaypointsThePointListOpensEmpty) {
  EXPECT_FALSE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_TRUE(Requests().empty());

  EXPECT_FALSE(T_NAV_EDIT_bSelectTWRPointSetup(OnPoint, nullptr, Select_Point_to_GoTo, TRUE, TRUE, TRUE));
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_SELECT_TWR_POINT);
  EXPECT_EQ(Requests(), kOpenRequests);
  const KeyResult r = Down();  // only the sort row
  EXPECT_TRUE(r.consumed && r.bad && !r.good);
  EXPECT_EQ(DrawLowestOutline(), 185);  // no details panel, no arrow
}

TEST_F(SelectList, MovingDownScrollsAtTheSixthEntryAndTheBoxFollows) {
  PlaceWaypoints(10);
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  EXPECT_EQ(DrawLowestOutline(), 161);  // sort row on top, more below: 319 high
  struct Step {
    int nDowns;       // presses so far
    int nLowest;      // lowest outline row: the details panel's, 135 under the box
  } steps[] = {{1, 161 - 135}, {5, 161 - 135}, {6, 175 - 135}, {10, 175 - 135}};
  int nDone = 0;
  for (const Step& s : steps) {
    for (; nDone < s.nDowns; ++nDone) ASSERT_TRUE(Down().good);
    EXPECT_EQ(DrawLowestOutline(), s.nLowest) << s.nDowns;
  }
  // The last entry refuses, on every event of a held key.
  for (U32 u32Count : {1u, 2u, 3u}) {
    const KeyResult r = Cursor(CURSOR_SOUTH, u32Count);
    EXPECT_TRUE(r.consumed && r.bad && !r.good) << u32Count;
  }
  ASSERT_TRUE(Right().consumed);
  EXPECT_EQ(g_selected, std::vector<U32>{19});  // entry 9 of the name order
  EXPECT_EQ(g_stateAtSelect, std::vector<NAV_EDIT_STATE>{NAV_EDIT_NONE});  // after the close
  EXPECT_EQ(Requests().back(), (Request{CMD_ID_UNREGISTER_LAYER, 304, 0, 0}));
}

TEST_F(SelectList, AHeldKeyMovesOnEveryEventAndClicksOnlyOnTheFirst) {
  PlaceWaypoints(3);
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  EXPECT_EQ(DrawLowestOutline(), 185);  // three waypoints: 295 high, no arrow
  EXPECT_TRUE(Cursor(CURSOR_SOUTH, 1).good);
  for (U32 u32Count : {2u, 3u}) {
    const KeyResult r = Cursor(CURSOR_SOUTH, u32Count);
    EXPECT_TRUE(r.consumed && r.redraw && !r.good && !r.bad) << u32Count;
  }
  EXPECT_TRUE(Cursor(CURSOR_NORTH, 1).good);
  EXPECT_TRUE(Left().bad);  // on an entry
  Right();
  EXPECT_EQ(g_selected, std::vector<U32>{11});
}

TEST_F(SelectList, SortChoiceStepsWithinItsRangeAndIsWrittenAtTheAnglersPriority) {
  Place(10, "B", 1700000100);
  Place(11, "A", 1700000000);
  Settle();
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  EXPECT_TRUE(Up().bad);  // the sort row is the top
  struct Step {
    CURSOR_POSITION c;
    bool bGood;
    U32 u32Sort;
  } steps[] = {{CURSOR_EAST, true, 1},  {CURSOR_EAST, true, 2},  {CURSOR_EAST, false, 2},
               {CURSOR_WEST, true, 1},  {CURSOR_WEST, true, 0},  {CURSOR_WEST, false, 0},
               {CURSOR_EAST, true, 1}};
  for (const Step& s : steps) {
    const KeyResult r = Cursor(s.c);
    EXPECT_EQ(r.good, s.bGood);
    EXPECT_EQ(r.bad, !s.bGood);
    EXPECT_EQ(U32Item(FCID_SNWS), s.u32Sort);
  }
  // Written at priority 2: a default written later does not replace it.
  H_DATABASE_bUpdateValueU32(FCID_SNWS, 0, 15);
  EXPECT_EQ(U32Item(FCID_SNWS), 1u);
  // Sorted by time now (newest first): the first entry is "B".
  Down();
  Right();
  EXPECT_EQ(g_selected, std::vector<U32>{10});
}

TEST_F(SelectList, AStoredChoiceBeyondTheWaypointOrdersOpensEachListItsOwnWay) {
  Place(10, "Plain");
  Place(11, "Hold", 1700000000, TROVIK_STAYFIX_ICON);
  Settle();
  H_DATABASE_bUpdateEverythingU32(FCID_SNWS, 4, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // The point list lists position-hold points only.
  ASSERT_TRUE(T_NAV_EDIT_bSelectTWRPointSetup(OnPoint, nullptr, Select_Point_to_GoTo, TRUE, TRUE, TRUE));
  Down();
  EXPECT_TRUE(Down().bad);
  Right();
  ASSERT_EQ(g_points.size(), 1u);
  EXPECT_EQ(g_points[0].nIndex, 11u);
  // The waypoint list reads 4 as 3 (waypoints), and right from there goes to time.
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  EXPECT_TRUE(Right().good);
  EXPECT_EQ(U32Item(FCID_SNWS), 1u);
}

TEST_F(SelectList, PointListStepsThroughSixOrdersAndListsRouteStartsAndEnds) {
  Place(10, "WPA");
  Place(11, "WPB");
  Settle();
  ROUTE route = {};
  route.nCount = 2;
  route.u32DateTime = 1700000000;
  std::memcpy(route.sName, "RT1", 3);
  route.anWaypoint[0] = 10;
  route.anWaypoint[1] = 11;
  ASSERT_NE(T_NAV_nAddRoute(&route), NAV_ID_NONE);
  // Position-hold points only: none, but the page opens with its sort row.
  H_DATABASE_bUpdateEverythingU32(FCID_SNWS, 4, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_FALSE(T_NAV_EDIT_bSelectTWRPointSetup(OnPoint, nullptr, Select_Point_to_GoTo, TRUE, TRUE, TRUE));
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_SELECT_TWR_POINT);
  EXPECT_TRUE(Right().good);
  EXPECT_EQ(U32Item(FCID_SNWS), 5u);  // routes only
  EXPECT_TRUE(Right().bad);
  Down();
  EXPECT_TRUE(Down().good);
  EXPECT_TRUE(Down().bad);  // the route's start and its end
  Right();
  ASSERT_EQ(g_points.size(), 1u);
  EXPECT_EQ(g_points[0].nType, POINT_TYPE_ROUTE);
  EXPECT_EQ(g_points[0].nRouteStartEnd, ROUTE_END);
  EXPECT_EQ(g_stateAtSelect, std::vector<NAV_EDIT_STATE>{NAV_EDIT_SELECT_TWR_POINT});  // before the close
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);

  ASSERT_TRUE(T_NAV_EDIT_bSelectTWRPointSetup(OnPoint, nullptr, Select_Point_to_GoTo, TRUE, TRUE, TRUE));
  for (U32 u32Sort : {4u, 3u, 2u, 1u, 0u}) {
    EXPECT_TRUE(Left().good);
    EXPECT_EQ(U32Item(FCID_SNWS), u32Sort);
  }
  EXPECT_TRUE(Left().bad);
}

TEST_F(SelectList, ConfirmedSelectionLeavesThePageOpenUntilYes) {
  PlaceWaypoints(2);
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, Save_Changes, Select_Waypoint_to_Go_To, TRUE));
  Down();
  EXPECT_TRUE(Right().good);
  EXPECT_TRUE(ConfirmationShown());
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_SELECT_WAYPOINT);
  EXPECT_TRUE(g_selected.empty());
  T_NAV_vSWSelect();  // the box's Yes, as the message-box task runs it
  EXPECT_EQ(g_selected, std::vector<U32>{10});
  EXPECT_EQ(g_stateAtSelect, std::vector<NAV_EDIT_STATE>{NAV_EDIT_NONE});

  // No closes the page without a selection.
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(OnWaypoint, Save_Changes, Select_Waypoint_to_Go_To, TRUE));
  Down();
  Right();
  T_NAV_vSWCancel();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(g_selected.size(), 1u);
}

TEST_F(SelectList, WithoutACallbackASelectionOnlyClicksAndCloses) {
  PlaceWaypoints(1);
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(nullptr, nullptr, Select_Waypoint_to_Target, FALSE));
  Down();
  const KeyResult r = Right();
  EXPECT_TRUE(r.good && r.redraw);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

}  // namespace
