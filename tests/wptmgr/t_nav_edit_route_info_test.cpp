// Route-info page: how far it scrolls for routes of 3, 8 and 9 points, the refused
// directions, and routes it must draw without a leg to compute (no points, missing slots).
#include "nav_edit_fixture.h"

#include "nav/t_nav_twr_route.h"

namespace {

class RouteInfo : public NavEditTest {
 protected:
  // Route 4 through n waypoints (slots 10..), the last point optionally a missing slot.
  static void MakeRoute(int n, bool bMissingLast = false) {
    PlaceWaypoints(n);
    ROUTE route = {};
    route.nCount = static_cast<U32>(n);
    route.u32DateTime = 1700000000;
    std::memcpy(route.sName, "R1", 2);
    for (int i = 0; i < n; ++i) route.anWaypoint[i] = static_cast<U16>(10 + i);
    if (bMissingLast && n > 0) route.anWaypoint[n - 1] = 0xFFFF;
    ASSERT_TRUE(T_NAV_bSaveRoute(4, &route, FALSE));
  }
  static void Draw() {
    TestBitmap t(800, 480, 0x1234);
    WINDOW_SPECIFICATION spec{};
    T_NAV_EDIT_vRender(t.p, &spec);
  }
};

TEST_F(RouteInfo, ScrollsOnlyWhilePointsAreBelowTheWindow) {
  struct Case {
    int nPoints;
    int nScrolls;
  };
  for (const Case c : {Case{3, 0}, Case{8, 1}, Case{9, 2}}) {
    SCOPED_TRACE(c.nPoints);
    MakeRoute(c.nPoints);
    T_NAV_EDIT_vRouteInfoSetup(4, Route_Info_Title);
    EXPECT_TRUE(Up().bad);
    for (int i = 0; i < c.nScrolls; ++i) EXPECT_TRUE(Down().good);
    EXPECT_TRUE(Down().bad);
    EXPECT_TRUE(Left().bad);
    EXPECT_TRUE(Right().bad);
    if (c.nScrolls > 0) {
      EXPECT_TRUE(Up().good);
    }
    Draw();
    EXPECT_TRUE(Exit().good);
    EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  }
}

TEST_F(RouteInfo, RoutesWithoutLegsDraw) {
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 5000000, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_ILON, -8000000, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ILTD, 41.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ILND, -71.0f, P_NORMAL);
  T_NAV_EDIT_vRouteInfoSetup(4, Route_Info_Title);  // no such route: no points
  Draw();
  EXPECT_TRUE(Down().bad);
  MakeRoute(2, true);
  T_NAV_EDIT_vRouteInfoSetup(4, Route_Info_Title);
  Draw();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_ROUTE_INFO);
}

}  // namespace
