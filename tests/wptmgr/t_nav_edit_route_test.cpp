// Edit-route page: building a route from the all-waypoints list, the point menu's moves and
// delete, the refusals (empty list, a 51st point, the same waypoint twice in a row, saving an
// incomplete route), EXIT's questions, and a saved route that lasts a store restart.
#include "nav_edit_fixture.h"

#include "nav/t_nav_twr_route.h"

namespace {

std::vector<U32> g_saved, g_cancelled;
void OnSave(U32 u) { g_saved.push_back(u); }
void OnCancel(U32 u) { g_cancelled.push_back(u); }

class EditRoute : public NavEditTest {
 protected:
  void SetUp() override {
    NavEditTest::SetUp();
    g_saved.clear();
    g_cancelled.clear();
  }
  static void Open(U32 u32Index = 3) { T_NAV_EDIT_vEditRouteSetup(u32Index, OnSave, OnCancel, Edit_Route_Title); }
  static std::vector<U16> Points(U16 u16Index = 3) {
    const ROUTE* p = T_NAV_pGetRoute(u16Index);
    return std::vector<U16>(p->anWaypoint, p->anWaypoint + p->nCount);
  }
  // From the Name row into the all-waypoints list.
  static void ToAllList() {
    Down();
    Right();
  }
};

TEST_F(EditRoute, BuildArrangeAndSaveARouteThatLastsARestart) {
  PlaceWaypoints(3);  // slots 10, 11, 12 in list order
  Open();
  ToAllList();
  EXPECT_TRUE(Right().good);    // add 10; now on the route list
  EXPECT_TRUE(Left().good);     // back to all
  EXPECT_TRUE(Right().bad);     // 10 again, right after itself: refused
  Down();
  Right();                      // add 11
  Left();
  Down();
  Right();                      // add 12: 10 11 12, selected row 2
  EXPECT_TRUE(Right().good);    // menu on the last point: Up
  EXPECT_TRUE(Up().bad);        // nothing above Up
  Right();                      // move up: 10 12 11, row 1
  Down();                       // Down
  Right();                      // move down: 10 11 12, row 2 -> menu Up
  Down();                       // Delete
  EXPECT_TRUE(Down().bad);
  Right();                      // delete 12: 10 11, row 1, still Delete
  Left();                       // route list
  Exit();                       // Waypoints row
  Down();                       // Save
  EXPECT_TRUE(Right().good);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(g_saved, std::vector<U32>{3});
  EXPECT_EQ(Points(), (std::vector<U16>{10, 11}));
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(Points(), (std::vector<U16>{10, 11}));
}

TEST_F(EditRoute, EmptyWaypointListRefusesMovesAndAdds) {
  Open();
  ToAllList();  // no route points: the all-waypoints list, which is empty too
  EXPECT_TRUE(Down().bad);
  EXPECT_TRUE(Up().bad);
  EXPECT_TRUE(Right().bad);
  Exit();
  Exit();  // nothing changed: closes
  EXPECT_EQ(g_cancelled, std::vector<U32>{3});
}

TEST_F(EditRoute, IncompleteRouteIsNotSavedAndExitOffersToDiscardIt) {
  PlaceWaypoints(2);
  Open();
  ToAllList();
  Right();  // one point
  Exit();
  Down();   // Save
  KeyResult r = Right();
  EXPECT_TRUE(r.bad && !r.good);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_ROUTE);
  Exit();
  EXPECT_TRUE(ConfirmationShown());
  EXPECT_TRUE(g_cancelled.empty());
  T_NAV_vERCancel();  // Yes of "Discard Incomplete Route?"
  EXPECT_EQ(g_cancelled, std::vector<U32>{3});
  EXPECT_TRUE(Points().empty());
}

TEST_F(EditRoute, FiftyFirstPointIsRefused) {
  PlaceWaypoints(2);
  Open();
  ToAllList();
  for (int i = 0; i < 50; ++i) {
    Right();      // add
    Left();       // back to all
    i % 2 == 0 ? Down() : Up();
  }
  EXPECT_TRUE(Right().bad);
  Exit();  // Waypoints row
  Exit();
  EXPECT_TRUE(ConfirmationShown());
  T_NAV_vERSave();
  EXPECT_EQ(Points().size(), 50u);
}

}  // namespace
