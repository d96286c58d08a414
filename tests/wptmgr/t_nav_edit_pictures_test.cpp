// Reference pictures of the navigation edit pages (tests/data/wptmgr/), drawn from a fixed
// store and fixed settings, and the edit-track page's style sample, which must tell the four
// styles apart.
#include "nav_edit_fixture.h"

#include <functional>
#include <memory>

#include "chart/t_nav_kit.h"
#include "graphics/g_color.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nmea_ais.h"
#include "nav/u_nav_track.h"
#include "platform/chartkit/chartkit.h"
#include "ui/reference_picture.h"
#include "wptmgr/t_nav_edit_sample.h"

namespace {

// A case fills the store, opens a page, walks it with keys and compares the drawing. The keys are
// part of the picture: one more or one less moves the selection.
class NavEditPictures : public NavEditTest {
 protected:
  void SetUp() override {
    NavEditTest::SetUp();
    // The palette and the chart kit are prepared before any drawing, since the pictures are
    // compared with stored ones and must not depend on what an earlier case left behind.
    gr_SetColorPalette(gCOLOR_pcolColorTable + 148);
    ASSERT_TRUE(T_NAV_bPrepareChartKit());
    // Times in 12-hour form with the month first, universal time.
    for (FOURCHARID id : {FCID_SITF, FCID_SIDF, FCID_SLTZ, FCID_SDST}) {
      H_DATABASE_bUpdateEverythingS32(id, id == FCID_SITF ? 3 : 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
  }

  // Draws whichever edit page is open at this moment, so the page must be set up and the keys
  // given beforehand. The AIS list has a draw function of its own and does not go through here.
  static void Expect(const std::string& name) {
    TestBitmap t(800, 480, 0x1234);
    WINDOW_SPECIFICATION spec{};
    T_NAV_EDIT_vRender(t.p, &spec);
    CompareWithReference(t, name, "wptmgr");
  }

  // Style, colour and visibility are set on track 0, so the new track must land there: call this
  // once per case, on an empty track store. The ASSERT leaves only this helper, not the calling
  // test. The twelve points run from (100, 200) to (540, 530).
  static void AddTrack(const char* pcName, U32 u32Style) {
    auto pTrack = std::make_unique<TRACK>();
    U_NAV_vClearTrack(&pTrack->sHeader);
    for (S32 i = 0; i < 12; ++i) U_NAV_vAddTrackPoint(pTrack.get(), {100 + 40 * i, 200 + 30 * i}, 0, FALSE);
    ASSERT_EQ(T_NAV_nAddTrack(pTrack.get(), 1700003600, pcName, FALSE), 0);
    T_NAV_bSetTrackStyle(0, u32Style);
    T_NAV_bSetTrackColor(0, 12);
    T_NAV_vSetTrackVisibility(0, TRUE);
  }
};

TEST_F(NavEditPictures, SelectWaypointWithAnEntrySelected) {
  PlaceWaypoints(8);
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(nullptr, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  Down();
  Down();
  Expect("select_waypoint");
}

TEST_F(NavEditPictures, SelectPointOnItsSortRow) {
  PlaceWaypoints(2);
  ROUTE route = {};
  route.nCount = 2;
  route.u32DateTime = 1700000000;
  std::memcpy(route.sName, "Harbour", 7);
  // Route points are slot numbers, and PlaceWaypoints fills the slots from 10 upwards, so these
  // are its two waypoints.
  route.anWaypoint[0] = 10;
  route.anWaypoint[1] = 11;
  ASSERT_NE(T_NAV_nAddRoute(&route), NAV_ID_NONE);
  ASSERT_TRUE(T_NAV_EDIT_bSelectTWRPointSetup(nullptr, nullptr, Select_Point_to_GoTo, TRUE, TRUE, TRUE));
  Expect("select_point");
}

TEST_F(NavEditPictures, CurrentTrackOnItsStyleRow) {
  H_DATABASE_bUpdateValueU32(FCID_SNCP, 1, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNCC, 9, P_NORMAL);
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  Down();
  Expect("current_track");
}

TEST_F(NavEditPictures, DefaultsWithRandomColour) {
  H_DATABASE_bUpdateValueU32(FCID_SNDS, 3, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNRC, 16, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNDC, 4, P_NORMAL);
  T_NAV_EDIT_vTrackDefaultsSetup();
  Down();
  Down();
  Expect("track_defaults_random");
}

TEST_F(NavEditPictures, EditTrackWhileTheNameIsEdited) {
  AddTrack("Reef", TRACK_STYLE_SHORT_DASHED_LINE);
  T_NAV_EDIT_vEditTrackSetup(0, nullptr, nullptr, Current_Track);
  Right();
  Right();
  Expect("edit_track_name");
}

TEST_F(NavEditPictures, EditTrackWithBreadcrumbs) {
  AddTrack("Reef", TRACK_STYLE_BREADCRUMBS);
  T_NAV_EDIT_vEditTrackSetup(0, nullptr, nullptr, Current_Track);
  Down();
  Down();
  Expect("edit_track_breadcrumbs");
}

// Every page in a wide language: the texts are composed as UTF-16 and something is drawn.
TEST_F(NavEditPictures, PagesDrawInAWideLanguage) {
  PlaceWaypoints(7);
  AddTrack("Reef", TRACK_STYLE_WIDE_LINE);
  // The language and the font set are separate settings and are changed together, so that the
  // glyphs fit the texts. SetUp puts both back for the next case.
  TextSetLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  G_TRUETYPE_vSelectFontSet(g_eFontSet[LANGUAGE_CHINESE_SIMPLIFIED]);
  // Each entry relies on the store filled above: the selection pages refuse or show nothing
  // without points, and the edit page needs track 0. The loop closes no page itself before it
  // opens the next.
  const std::function<void()> opens[] = {
      [] { T_NAV_EDIT_bSelectWaypointSetup(nullptr, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE); },
      [] { T_NAV_EDIT_bSelectTWRPointSetup(nullptr, nullptr, Select_Point_to_GoTo, TRUE, TRUE, TRUE); },
      [] { T_NAV_EDIT_vCurrentTrackAppearanceSetup(); },
      [] { T_NAV_EDIT_vTrackDefaultsSetup(); },
      [] { T_NAV_EDIT_vEditTrackSetup(0, nullptr, nullptr, Current_Track); },
  };
  for (const auto& open : opens) {
    open();
    Down();
    Right();  // an entry's details, a value, the name's first unit
    // Right can complete a page instead of opening something in it. With no page left there would
    // be nothing to draw, so it is opened again.
    if (T_NAV_EDIT_eGetState() == NAV_EDIT_NONE) open();
    TestBitmap t(800, 480, 0x1234);
    WINDOW_SPECIFICATION spec{};
    T_NAV_EDIT_vRender(t.p, &spec);
    // No reference picture here, only a floor on the changed pixels; the state printed on failure
    // tells which page fell short.
    EXPECT_GT(t.changed(0x1234).size(), 1000u) << T_NAV_EDIT_eGetState();
  }
}

TEST_F(NavEditPictures, TheFourStyleSamplesDiffer) {
  std::vector<PixelSet> samples;
  for (U32 u32Style = 0; u32Style < 4; ++u32Style) {
    TestBitmap t(300, 40, 0x1234);
    NAV_EDIT_vDrawStyleSample(t.p, u32Style, 10, 240, 20);
    samples.push_back(t.changed(0x1234));
    EXPECT_FALSE(samples.back().empty()) << u32Style;
    for (const auto& [x, y] : samples.back()) {
      // The sample is asked for from 10 to 240 on row 20. It may reach two pixels past the right
      // end and two rows to either side.
      EXPECT_TRUE(x >= 10 && x <= 242 && y >= 18 && y <= 22) << u32Style << ": " << x << "," << y;
    }
  }
  // Starting j after i compares each pair once, six pairs for four styles.
  for (size_t i = 0; i < samples.size(); ++i)
    for (size_t j = i + 1; j < samples.size(); ++j) EXPECT_NE(samples[i], samples[j]) << i << " " << j;
  // Clipped to the bitmap: a sample running past its edge draws only inside.
  TestBitmap t(100, 40, 0x1234);
  // The request covers the whole width of the bitmap and more on both sides, so row 20 must change
  // in all 100 columns, and in none outside.
  NAV_EDIT_vDrawStyleSample(t.p, 3, -50, 400, 20);
  EXPECT_EQ(t.row(20, 0x1234).size(), 100u);
}

TEST_F(NavEditPictures, AisLimitsRowsAndTheCpaEditor) {
  H_DATABASE_bUpdateValueFloat(FCID_SCPA, 0.5f, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_STCP, 90, P_NORMAL);
  T_NAV_EDIT_vAisLimitsSetUp();
  // Both pictures come from one opening: Down reaches the TCPA row, Up returns to the CPA row, the
  // first Right enters its editor on the first digit and the second moves to the next digit.
  Down();
  Expect("ais_limits_tcpa_row");
  Up();
  Right();
  Right();
  Expect("ais_limits_cpa_editor");
}

// Nine targets with the selection on the last: the window scrolled by one, the longer body
// and the scroll tab with only its up arrow; a 15-character name in two lines.
TEST_F(NavEditPictures, AisListScrolledToTheLastOfNine) {
  T_NMEA_vAisInit();
  H_DATABASE_bUpdateValueBoolean(FCID_SAIS, TRUE, P_NORMAL);
  L_MUTEX_LockWait(RES_AIS_DATA);
  AISPOOL* pPool = T_NMEA_pGetAisPool();
  static constexpr U8 kTypes[] = {30, 36, 52, 70, 35, 31, 21, 99, 60};
  // The special cases sit where the scrolled window shows them, past the first target: the long
  // name at index 2, the only nonzero TCPA at 3, the name marked invalid at 4. Speed is valid for
  // odd indices only.
  for (int i = 0; i < 9; ++i) {
    aisTargetINFO& a = pPool->TargetStruct[i].aisInfo;
    a.validTarget = 1;
    a.MMSI = 316000001 + static_cast<U32>(i);
    a.ShipType = kTypes[i];
    std::snprintf(reinterpret_cast<char*>(a.Name), sizeof a.Name, "%s", i == 2 ? "NORTHERN LIGHTS" : "SEA DOG");
    a.validityFlag[NAME_FLAG_INDEX] = i != 4;
    a.Cog = 10.0 * i;
    a.validityFlag[COG_FLAG_INDEX] = 1;
    a.Sog = 1.25 * i;
    a.validityFlag[SOG_FLAG_INDEX] = i % 2;
    a.TCPA = i == 3 ? 75.5 : 0.0;
    pPool->TargetStruct[i].ReceiveLastTime = 1700000000 + 60 * i;
  }
  // The records count only up to this number; with it left at zero the pool would be empty and the
  // page would not open.
  pPool->NumOfTargets = 9;
  L_MUTEX_Unlock(RES_AIS_DATA);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  // The selection starts at index 0, so eight steps reach index 8, the last one.
  for (int i = 0; i < 8; ++i) Down();
  TestBitmap t(800, 480, 0x1234);
  WINDOW_SPECIFICATION spec{};
  T_NAV_vAisRenderTargetList(t.p, &spec);
  CompareWithReference(t, "ais_list_last_of_nine", "wptmgr");
}

TEST_F(NavEditPictures, EditWaypointEditingTheLatitude) {
  H_DATABASE_bUpdateValueU32(FCID_SIPF, 6, P_NORMAL);
  Place(12, "HOME", 1700000000, 7, -8905559, 5621521);
  // Place takes no depth, so it is added to the stored record afterwards.
  EditWaypoint(12, [](WAYPOINT& w) { w.u16Depth = 1234; });
  Settle();
  T_NAV_EDIT_vEditWaypointSetup(12, nullptr, nullptr, Edit_Waypoint_Title);
  Down();
  Right();
  Right();
  Expect("edit_waypoint_latitude");
}

TEST_F(NavEditPictures, EditRouteWithThePointMenuOpen) {
  PlaceWaypoints(4);
  // No route has been saved in this case, so the page starts without points and the keys below
  // build the route from the four waypoints.
  T_NAV_EDIT_vEditRouteSetup(2, nullptr, nullptr, Edit_Route_Title);
  Down();
  Right();
  // Each pass adds one point, leaves it and steps down to the next free row, so three passes give
  // three points.
  for (int i = 0; i < 3; ++i) {
    Right();
    Left();
    Down();
  }
  Right();   // adds the fourth point and selects it
  Up();      // the third point
  Right();   // its menu: Up, Down, Delete
  Down();
  Expect("edit_route_point_menu");
}

// A leg of 5 degrees true shown as 355 with the bearing unit magnetic and 10 degrees east;
// the current-position row with a fix.
TEST_F(NavEditPictures, RouteInfoMagneticBearings) {
  Place(10, "A", 1700000000, 7, 0, 5000000);
  // From A the leg goes 8749 across and 100000 up, and atan(0.08749) is 5 degrees. Less 10 degrees
  // of variation that is -5, shown as 355: the case tests the wrap below zero. The leg from B to C
  // keeps the same y and so runs due east.
  Place(11, "B", 1700000000, 7, 8749, 5100000);  // about 5 degrees east of north
  Place(12, "C", 1700000000, 7, 100000, 5100000);
  Settle();
  ROUTE route = {};
  route.nCount = 3;
  route.u32DateTime = 1700000000;
  std::memcpy(route.sName, "BAY", 3);
  route.anWaypoint[0] = 10;
  route.anWaypoint[1] = 11;
  route.anWaypoint[2] = 12;
  // Saved into a chosen slot, and the page below must be opened with the same number.
  ASSERT_TRUE(T_NAV_bSaveRoute(1, &route, FALSE));
  H_DATABASE_bUpdateEverythingU32(FCID_SUHD, U_DEG_MAGNETIC, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueFloat(FCID_IMGV, 10.0f, P_NORMAL);
  // The position is stored both as integers and as floats. Its longitude of 0 matches A's x and
  // its 4900000 is less than A's y, which puts the fix due south of A.
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 4900000, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_ILON, 0, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ILTD, 41.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ILND, 0.0f, P_NORMAL);
  T_NAV_EDIT_vRouteInfoSetup(1, Route_Info_Title);
  Expect("route_info_magnetic");
}

TEST_F(NavEditPictures, SelectRouteOnItsDirectionRowAndOnARoute) {
  PlaceWaypoints(2);
  ROUTE route = {};
  route.nCount = 2;
  route.u32DateTime = 1700000000;
  std::memcpy(route.sName, "HARBOUR", 7);
  route.anWaypoint[0] = 10;
  route.anWaypoint[1] = 11;
  ASSERT_TRUE(T_NAV_bSaveRoute(0, &route, FALSE));
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(TRUE, nullptr, nullptr, Select_Route_Title));
  // Taken before any key, so the selection is where the page opens, on the direction row. Right
  // then changes the direction and Down moves on to the route.
  Expect("select_route_direction");
  Right();
  Down();
  Expect("select_route_reverse");
}

TEST_F(NavEditPictures, SelectTrack) {
  AddTrack("TRAIL", 2);
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(nullptr, nullptr, Select_Track_Title));
  Expect("select_track");
}

}  // namespace
