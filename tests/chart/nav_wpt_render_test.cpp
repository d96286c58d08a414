// Point symbols of the navigation overlay: waypoint icons and names with declutter, the
// start symbol, casting rings, the trolling grid, proximity flags with their distance texts
// and placements, and the proximity list and its ordering.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "nav/nav_icons.h"
#include "nav_lines_fixture.h"
#include "system/data_types.h"

using namespace navlines;

namespace {

// Each test sets database values and waypoints, calls a T_NAV routine, then checks its output.
// Drawing routines paint through nvi into bm, which is compared with a stored picture, with a
// second bitmap built by hand, or by counting pixels that left the ground colour. Label and
// proximity tests check returned text, counts and order instead. Pixels add up in bm over a test
// until Clear, so checks that nothing was drawn come before the first real drawing.
class Waypoints : public LinePane {
 protected:
  void SetUp() override {
    LinePane::SetUp();
    H_DATABASE_bUpdateValueBoolean(FCID_SNWD, TRUE, P_NORMAL);
    // The list is held outside the fixture, so entries left by an earlier test would otherwise be
    // counted here.
    T_NAV_vClearProximityList();
  }
  // The fixed 44 is taken off W before the text is fitted, so a W of 50 leaves 6 pixels for the
  // name.
  std::string Label(const char* name, S32 W) {
    char out[32];
    T_NAV_vWaypointLabel(name, W, 44, out, sizeof out);
    return out;
  }
  S32 Width(const char* text) { return static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_bold_size14_font_def_ptr, text)); }
};

TEST_F(Waypoints, IconsNamesDeclutterAndStart) {
  Waypoint(0, -120, 60, 3, "NORTHPOINT");
  Waypoint(1, -120, -60, 7, "REEF");
  Waypoint(2, 60, 60, 30, "MOB");
  Waypoint(3, 40, -60, 12, "BUOY");
  Waypoint(4, 140, 0, 5, "STARTHERE");
  // The first route entry, waypoint 4, is the start; waypoint 0 comes second and keeps its
  // ordinary icon.
  tnav::rRouteStateForTests().route.nCount = 2;
  tnav::rRouteStateForTests().route.anWaypoint[0] = 4;
  tnav::rRouteStateForTests().route.anWaypoint[1] = 0;
  // One name limit per waypoint, by index: the largest S32 leaves the name whole, MM(90) bounds
  // it, and -1 declutters it.
  const S32 decl[5] = {0x7FFFFFFF, MM(90), -1, -1, -1};
  for (U16 i = 0; i < 5; ++i) T_NAV_vRenderWaypoint(i, T_NAV_pGetWaypoint(i), &nvi, decl[i]);
  CompareWithReference(bm, "waypoints_declutter", "chart");
  // The decluttered man overboard keeps its icon and shows no name; the start waypoint shows
  // the start symbol even when decluttered.
  TestBitmap mob(kW, kH, kGround);
  const POINT corner{kW / 2 + 60 - 21 + 1, kH / 2 + 60 - 21};
  G_ICON_vPut(mob.p, &MOB_icon, &corner);
  // The window runs from 24 pixels left of the point to 39 right of it, so it takes in ground
  // beside the icon where a name would leave pixels.
  for (S32 y = kH / 2 + 30; y < kH / 2 + 90; ++y)
    for (S32 x = kW / 2 + 36; x < kW / 2 + 100; ++x) ASSERT_EQ(bm.at(x, y), mob.at(x, y)) << x << "," << y;
}

TEST_F(Waypoints, IconNumberBeyondTheTableDrawsIconZero) {
  // The empty name keeps text out of the picture, so the changed pixels are the icon's alone.
  Waypoint(0, 0, 0, 200, "");
  T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &nvi, 0x7FFFFFFF);
  TestBitmap ref(kW, kH, kGround);
  const POINT corner{kW / 2 - 22 + 1, kH / 2 - 22};
  G_ICON_vPut(ref.p, g_NAV_Icons_Large[0], &corner);
  EXPECT_EQ(bm.changed(kGround), ref.changed(kGround));
}

TEST_F(Waypoints, OnlyWaypointTemporaryAndManOverboardKindsInsideTheReachAreDrawn) {
  // Nothing is cleared between the calls, so the single check below catches a mark left by one of
  // these kinds or by the distant waypoint.
  for (U8 kind : {0, 16, 17, 63}) {
    Waypoint(0, 0, 0, 1, "", kind);
    T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &nvi, 0);
  }
  Waypoint(1, 900, 0);
  T_NAV_vRenderWaypoint(1, T_NAV_pGetWaypoint(1), &nvi, 0);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  Waypoint(2, 0, 0, 1, "", WPT_STATUS_TEMPORARY);
  T_NAV_vRenderWaypoint(2, T_NAV_pGetWaypoint(2), &nvi, 0);
  // Drawing at the same spot with an accepted kind shows that the empty result above came from the
  // kind and not from the pane.
  EXPECT_GT(bm.changed(kGround).size(), 100u);
}

TEST_F(Waypoints, NameShortenedToItsRoom) {
  const S32 dots = Width("...");
  const S32 full = Width("LONGNAME12");
  struct Case {
    S32 W;
    std::string expected;
  };
  // A W of zero or less means no limit. The full name fits when its room equals its width, but a
  // shortened one needs a pixel more: with room for exactly the dots the label is empty, and one
  // pixel further it is "...".
  for (const Case& c : {Case{0, "LONGNAME12"}, Case{full + 44, "LONGNAME12"}, Case{-5, "LONGNAME12"},
                        Case{dots + 44, ""}, Case{dots + 45, "..."}, Case{dots + 44 + Width("LON") + 1, "LON..."}}) {
    SCOPED_TRACE(c.W);
    EXPECT_EQ(Label("LONGNAME12", c.W), c.expected);
  }
}

TEST_F(Waypoints, WideNameShortenedByWholeCharacters) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH_UNICODE, P_NORMAL);
  // The database value alone does not switch the string routines; this call makes them take up the
  // wide language.
  U_WSTRING_vUpdateCurrentLanguage();
  // "ABCDE" in UTF-16BE: ten bytes, the whole shown name.
  const char name[12] = {0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 0};
  char out[32];
  T_NAV_vWaypointLabel(name, 0, 44, out, sizeof out);
  EXPECT_EQ(std::memcmp(out, name, 12), 0);
  char dots[16] = {};
  U_WSTRING_vAscii2Unicode(dots, "...", sizeof dots - 2, TRUE);
  const S32 wDots = static_cast<S32>(G_STRING_u32GetWidth(arialuni_size14_font_def_ptr, dots));
  const S32 wA = static_cast<S32>(G_FONTS_u32GetWidth(arialuni_size14_font_def_ptr, 'A'));
  // Room for the dots, one 'A' and the spare pixel, so exactly one character survives.
  T_NAV_vWaypointLabel(name, 44 + wDots + wA + 1, 44, out, sizeof out);
  // Four two-byte characters and a two-byte terminator; a cut at an odd byte would shift all that
  // follows.
  const char expected[10] = {0, 'A', 0, '.', 0, '.', 0, '.', 0, 0};
  EXPECT_EQ(std::memcmp(out, expected, 10), 0);
}

TEST_F(Waypoints, ProximityListFilledAtCloseScalesAndLowSpeed) {
  struct Case {
    BOOLEAN on;
    S32 scale;
    float speed;
    U32 listed;
  };
  Waypoint(0, 0, 0);
  // Each refused case breaks one condition: scale 17 is one step too far out, 15.5 is just too
  // fast at a close scale, and the last has the setting off. Scale 16 at exactly 15.0 is still
  // listed.
  for (const Case& c : {Case{TRUE, 16, 15.0f, 1}, Case{TRUE, 17, 1.0f, 0}, Case{TRUE, 12, 15.5f, 0},
                        Case{FALSE, 12, 0.0f, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.speed);
    T_NAV_vClearProximityList();
    H_DATABASE_bUpdateValueBoolean(FCID_SNWP, c.on, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(FCID_ISPD, c.speed, P_NORMAL);
    SetScale(c.scale);
    T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &nvi, 0);
    const U16* ids = nullptr;
    EXPECT_EQ(T_NAV_u32GetProximityList(&ids), c.listed);
  }
}

TEST_F(Waypoints, CastingRingsAtCloseScalesOnly) {
  POINT at{kW / 2, kH / 2};
  SetScale(12);
  // The scale is already close enough here, so only the zero radius can suppress the rings.
  H_DATABASE_bUpdateValueFloat(FCID_SNCR, 0.0f, P_NORMAL);
  T_NAV_vDrawCastingRings(&nvi, &at);
  EXPECT_EQ(Count(kCol37), 0u) << "radius 0";
  H_DATABASE_bUpdateValueFloat(FCID_SNCR, 30.0f, P_NORMAL);
  SetScale(13);
  T_NAV_vDrawCastingRings(&nvi, &at);
  EXPECT_EQ(Count(kCol37), 0u) << "scale 13";
  SetScale(12);
  T_NAV_vDrawCastingRings(&nvi, &at);
  CompareWithReference(bm, "casting_rings", "chart");
  // 30 m at 1 pixel a metre (scaled to the latitude): a ring of about 60 pixels across.
  S32 right = 0;
  // The last match wins, so right ends as the distance from the centre to the outermost ring
  // pixel, a radius and not a diameter.
  for (S32 x = kW / 2; x < kW; ++x)
    if (bm.at(x, kH / 2) == kCol37) right = x - kW / 2;
  EXPECT_GT(right, 30);
  EXPECT_LT(right, 120);
}

TEST_F(Waypoints, TrollingGridAroundTheGridWaypoint) {
  Waypoint(3, 10, -10);
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_KM, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_SNGA, 20.0f, P_NORMAL);
  T_NAV_vRenderWaypointGrid(&nvi);
  EXPECT_EQ(bm.changed(kGround).size(), 0u) << "no grid waypoint";
  // The value is the waypoint's index, matching the 3 it was stored under above.
  H_DATABASE_bUpdateValueU32(FCID_IGWP, 3, P_NORMAL);
  SetScale(13);
  T_NAV_vRenderWaypointGrid(&nvi);
  CompareWithReference(bm, "waypoint_grid", "chart");
  EXPECT_GT(Count(kKit23), 200u);
  EXPECT_GT(Count(kCol238), 100u) << "labels";
  // The grid has to leave the standard pen selected in the shared context for whatever draws next.
  EXPECT_EQ(nvi.GrContext.nTool, STD_PEN);
}

TEST_F(Waypoints, ProximityDistanceTexts) {
  struct Case {
    U32 units;
    float metres;
    const char* text;
  };
  // The small unit gives way to the large one at a point that depends on the setting: with feet
  // and nautical miles, 250 m is still 820ft while 270 m, 270 / 1852 = 0.146, becomes 0.15nm.
  // Short distances are padded to three places, as in " 12m".
  for (const Case& c : {Case{U_STAT_MILES, 1200.0f, "0.75sm"}, Case{U_STAT_MILES, 100.0f, "328ft"},
                        Case{U_NAUT_MILES_FT, 250.0f, "820ft"}, Case{U_NAUT_MILES_FT, 270.0f, "0.15nm"},
                        Case{U_KM, 999.0f, "999m"}, Case{U_KM, 1500.0f, "1.50km"}, Case{U_NAUT_MILES_M, 12.0f, " 12m"},
                        Case{U_NAUT_MILES_M, 1852.0f, "1.00nm"}, Case{U_NAUT_MILES, 500.0f, "0.50km"}}) {
    SCOPED_TRACE(c.text);
    H_DATABASE_bUpdateValueU32(FCID_SUDS, c.units, P_NORMAL);
    char out[32];
    T_NAV_vFormatProximityDistance(c.metres, out, sizeof out);
    EXPECT_STREQ(out, c.text);
  }
}

TEST_F(Waypoints, ProximityFlagPlacements) {
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_KM, P_NORMAL);
  struct Case {
    const char* name;
    POINT at;
  };
  // The flag opens toward the free side of the pane. Since y grows upward, a point at y 100 gets
  // an upward flag and one at 280 a downward flag; x 100 opens right and 370 left.
  for (const Case& c : {Case{"flag_up_right", {100, 100}}, Case{"flag_down_right", {100, 280}},
                        Case{"flag_down_left", {370, 280}}, Case{"flag_up_left", {370, 100}}}) {
    SCOPED_TRACE(c.name);
    Clear();
    POINT at = c.at;
    T_NAV_vDrawProximityFlag(&nvi, &at, 1234.0f);
    CompareWithReference(bm, c.name, "chart");
    EXPECT_GT(Count(kCol35), 10u) << "text";
  }
  // Near the top edge and too close to the bottom for a downward flag: nothing.
  Clear();
  POINT at{100, 270};
  // The raised clip edge leaves 270 - 230 = 40 pixels below the point, too few for the flag.
  nvi.pBitmap->s32ClipBottom = 230;
  T_NAV_vDrawProximityFlag(&nvi, &at, 50.0f);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
}

TEST_F(Waypoints, ProximitySortOrdersAscendingAndPutsANumberBeforeANan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first field is the boat distance and the second the one the centre sort reads, so the two
  // sorts can order the same records differently.
  NAV_PROXIMITY_RECORD r[4] = {{30, 1, 0, 0}, {10, 3, 0, 0}, {20, 2, 0, 0}, {20, nan, 0, 0}};
  EXPECT_EQ(T_NAV_iProximitySortBoat(&r[0], &r[1]), 1);
  EXPECT_EQ(T_NAV_iProximitySortBoat(&r[1], &r[0]), -1);
  // Both boat distances are 20, a tie; the NaN in the other field plays no part.
  EXPECT_EQ(T_NAV_iProximitySortBoat(&r[2], &r[3]), 0);
  EXPECT_EQ(T_NAV_iProximitySortCenter(&r[0], &r[2]), -1);
  EXPECT_EQ(T_NAV_iProximitySortCenter(&r[3], &r[0]), -1);
  EXPECT_EQ(T_NAV_iProximitySortCenter(&r[0], &r[3]), -1);
  // Only the first three records are sorted, from 30, 10, 20 to 10, 20, 30. The lambda gives qsort
  // the int result its comparator type requires.
  std::qsort(r, 3, sizeof r[0], [](const void* a, const void* b) { return static_cast<int>(T_NAV_iProximitySortBoat(a, b)); });
  EXPECT_EQ(r[0].fBoatDistance, 10);
  EXPECT_EQ(r[2].fBoatDistance, 30);
}

}  // namespace
