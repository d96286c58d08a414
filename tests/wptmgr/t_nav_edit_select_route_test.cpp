// Route and track pick lists: the Direction row, the refusals at both ends, scrolling of the
// two window sizes, and when the select callback runs (never on EXIT or No).
#include "nav_edit_fixture.h"

#include <memory>
#include <utility>

#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/u_nav_track.h"

namespace {

// Each test fills the route or track store, opens a pick list, presses simulated keys and checks
// whether each press gives the good or the bad click. The select callbacks append their arguments
// to the two vectors here, so a test can tell how often a selection was reported and with what.
// The vectors outlive a single test, so the fixture's SetUp empties them before each one.
std::vector<std::pair<U16, bool>> g_routes;
std::vector<U16> g_tracks;
void OnRoute(U16 u, BOOLEAN b) { g_routes.emplace_back(u, b != FALSE); }
void OnTrack(U16 u) { g_tracks.push_back(u); }

class SelectRouteTrack : public NavEditTest {
 protected:
  void SetUp() override {
    NavEditTest::SetUp();
    g_routes.clear();
    g_tracks.clear();
  }
  // n routes "R0".."Rn" at indexes 0.., so name order is index order.
  static void MakeRoutes(int n) {
    // The routes below refer to slots 10 and 11, so these two waypoints must exist first.
    PlaceWaypoints(2);
    for (int i = 0; i < n; ++i) {
      ROUTE route = {};
      route.nCount = 2;
      route.u32DateTime = 1700000000;
      std::snprintf(route.sName, sizeof route.sName, "R%d", i);
      route.anWaypoint[0] = 10;
      route.anWaypoint[1] = 11;
      // A failed ASSERT leaves only this helper, and the calling test runs on with fewer routes.
      ASSERT_TRUE(T_NAV_bSaveRoute(static_cast<U16>(i), &route, FALSE));
    }
  }
  static void MakeTracks(int n) {
    for (int i = 0; i < n; ++i) {
      auto pTrack = std::make_unique<TRACK>();
      U_NAV_vClearTrack(&pTrack->sHeader);
      // Gives the points (100, 200), (140, 230) and (180, 260).
      for (S32 j = 0; j < 3; ++j) U_NAV_vAddTrackPoint(pTrack.get(), {100 + 40 * j, 200 + 30 * j}, 0, FALSE);
      char ac[16];
      std::snprintf(ac, sizeof ac, "T%d", i);
      ASSERT_GE(T_NAV_nAddTrack(pTrack.get(), 1700003600, ac, FALSE), 0);
    }
  }
};

TEST_F(SelectRouteTrack, DirectionRowChoosesForwardOrReverse) {
  MakeRoutes(2);
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(TRUE, OnRoute, nullptr, Select_Route_Title));
  EXPECT_TRUE(Up().bad);       // the Direction row is the top
  EXPECT_TRUE(Right().good);   // Reverse
  EXPECT_TRUE(Right().bad);
  EXPECT_TRUE(Left().good);    // Forward
  EXPECT_TRUE(Left().bad);
  Right();                     // Reverse again
  EXPECT_TRUE(Down().good);    // R0
  EXPECT_TRUE(Up().good);      // back on Direction
  Down();
  // From Direction the first Down reaches R0 and the second R1, hence index 1 below, paired with
  // true for Reverse.
  Down();                      // R1
  EXPECT_TRUE(Left().bad);
  Right();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(g_routes, (std::vector<std::pair<U16, bool>>{{1, true}}));
}

TEST_F(SelectRouteTrack, WithoutDirectionNineRoutesScrollAndAnswersDecide) {
  // With no routes stored the setup reports FALSE, so this check has to come before MakeRoutes.
  EXPECT_FALSE(T_NAV_EDIT_bSelectRouteSetup(FALSE, OnRoute, nullptr, Select_Route_Title));
  MakeRoutes(9);
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(FALSE, OnRoute, Save_Changes, Select_Route_Title));
  EXPECT_TRUE(Up().bad);
  // Without a Direction row the list opens on R0, so eight moves reach R8 and the ninth is
  // refused.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Down().good);
  EXPECT_TRUE(Down().bad);
  EXPECT_TRUE(Right().good);  // asks first
  EXPECT_TRUE(ConfirmationShown());
  // Called directly in place of answering No in the box; it closes the page without a selection.
  T_NAV_vSRCancel();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_TRUE(g_routes.empty());
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(FALSE, OnRoute, Save_Changes, Select_Route_Title));
  Down();
  Right();
  T_NAV_vSRSelect();
  // A list without the Direction row reports false, meaning forward.
  EXPECT_EQ(g_routes, (std::vector<std::pair<U16, bool>>{{1, false}}));
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(FALSE, OnRoute, nullptr, Select_Route_Title));
  EXPECT_TRUE(Exit().good);
  // Still the one entry from the Yes above, as EXIT added none.
  EXPECT_EQ(g_routes.size(), 1u);
}

TEST_F(SelectRouteTrack, TrackListShowsSixRows) {
  EXPECT_FALSE(T_NAV_EDIT_bSelectTrackSetup(OnTrack, nullptr, Select_Track_Title));
  MakeTracks(7);
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(OnTrack, nullptr, Select_Track_Title));
  EXPECT_TRUE(Up().bad);
  // Seven tracks allow six moves from the first to the last.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Down().good);
  EXPECT_TRUE(Down().bad);
  EXPECT_TRUE(Left().bad);
  EXPECT_TRUE(Exit().good);
  EXPECT_TRUE(g_tracks.empty());
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(OnTrack, nullptr, Select_Track_Title));
  Down();
  Right();
  // Checks only that one selection arrived, not which track it was.
  ASSERT_EQ(g_tracks.size(), 1u);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

}  // namespace
