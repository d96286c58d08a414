// Navigation edit page engine: keys with and without a page, the key and layer registrations
// of an opening and a close, a page replaced by another, the reset of the sort setting by
// writer priority, and the shared drawing elements.
#include "nav_edit_fixture.h"

#include "graphics/g_string.h"
#include "ui/u_menudraw.h"

namespace {

using NavEdit = NavEditTest;

TEST_F(NavEdit, WithoutAPageNoKeyIsTakenAndNothingClicksOrRedraws) {
  for (U32 u32Key : {KEY_BIT_EXIT, KEY_BIT_CURSOR, KEY_BIT_MENU, kCheckKey}) {
    const KeyResult r = Key(u32Key, CURSOR_EAST);
    EXPECT_FALSE(r.consumed || r.good || r.bad || r.redraw) << u32Key;
  }
  EXPECT_TRUE(Requests().empty());
}

TEST_F(NavEdit, OpeningRegistersKeysAndLayerOnceAndAReplacingPageClosesOnce) {
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_CURRENT_TRACK_APPEARANCE);
  EXPECT_EQ(Requests(), kOpenRequests);

  // Another page replaces it without its callbacks; only the new page's state is left, and
  // the keys and the layer change hands so that one close withdraws them all.
  T_NAV_EDIT_vTrackDefaultsSetup();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_TRACK_DEFAULT);
  EXPECT_EQ(Requests(), (std::vector<Request>{kCloseRequests[0], kOpenRequests[0], kOpenRequests[1],
                                              kCloseRequests[1], kOpenRequests[2]}));

  const KeyResult r = Exit();  // nothing changed: closes at once
  EXPECT_TRUE(r.consumed && r.good && r.redraw);
  EXPECT_FALSE(r.bad);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(Requests(), kCloseRequests);

  // A second close has nothing to withdraw.
  T_NAV_EDIT_vResetState();
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(Exit().consumed);
}

TEST_F(NavEdit, KeysAPageDoesNotHandleGoOnWithoutClickOrRedraw) {
  PlaceWaypoints(3);
  ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(nullptr, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  for (U32 u32Key : {KEY_BIT_MENU, KEY_BIT_VIEW, KEY_BIT_POWER, kCheckKey}) {
    const KeyResult r = Key(u32Key);
    EXPECT_FALSE(r.consumed || r.good || r.bad || r.redraw) << u32Key;
  }
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  EXPECT_FALSE(Key(kCheckKey).consumed);
  // A diagonal is taken and does nothing.
  const KeyResult r = Cursor(CURSOR_NORTH_EAST);
  EXPECT_TRUE(r.consumed && r.redraw);
  EXPECT_FALSE(r.good || r.bad);
}

TEST_F(NavEdit, ResetClosesThePageAndWritesTheSortChoiceAtItsPriority) {
  H_DATABASE_bUpdateEverythingU32(FCID_SNWS, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_EDIT_vTrackDefaultsSetup();
  Requests();
  T_NAV_EDIT_vReset(15);  // at start: the angler's choice stays
  EXPECT_EQ(U32Item(FCID_SNWS), 2u);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(Requests(), kCloseRequests);
  T_NAV_EDIT_vReset(2);  // factory reset
  EXPECT_EQ(U32Item(FCID_SNWS), 0u);
  EXPECT_TRUE(Requests().empty());
}

// Columns of row y in the outline colour (entry 32, black) on a coloured background.
std::set<int> OutlineColumns(const TestBitmap& t, int y) {
  std::set<int> s;
  for (int x = 0; x < t.p->pixels_wide; ++x)
    if (t.at(x, y) == 0x0000) s.insert(x);
  return s;
}

TEST_F(NavEdit, TitleBoxIsAtLeast384WideAndGrowsWithALongTitle) {
  struct Case {
    const char* pcTitle;
  } cases[] = {{"Track"}, {"A title that is much wider than the smallest box of all"}};
  for (const Case& c : cases) {
    TestBitmap t(800, 480, 0x1234);
    T_NAV_vDrawTitleBoxString(t.p, c.pcTitle);
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(menudraw::Bold17(), c.pcTitle));
    const S32 B = w > 344 ? w + 39 : 384;
    const std::set<int> bottom = OutlineColumns(t, 410);
    ASSERT_FALSE(bottom.empty()) << c.pcTitle;
    EXPECT_EQ(*bottom.begin(), (800 - 160 - B) / 2 + 160) << c.pcTitle;
    EXPECT_EQ(*bottom.rbegin() - *bottom.begin() + 1, B) << c.pcTitle;
  }
}

TEST_F(NavEdit, ScrollTabWithoutFlagsDrawsNothingNotEvenItsLine) {
  TestBitmap t(200, 100, 0x1234);
  const POINT pt{10, 50};
  T_NAV_vDrawScrollTab(t.p, &pt, 120, FALSE, FALSE);
  EXPECT_TRUE(t.changed(0x1234).empty());
  T_NAV_vDrawScrollTab(t.p, &pt, 120, FALSE, TRUE);
  EXPECT_EQ(t.row(50, 0x1234).size(), 121u);           // the line, both ends inclusive
  EXPECT_FALSE(t.changed(0x1234).empty());
}

// The route-info and pick-list tabs are 40 wide, narrower than the 56-pixel arrow: the
// arrow still sits centred under the line.
TEST_F(NavEdit, ScrollTabNarrowerThanItsArrowCentresTheArrow) {
  TestBitmap t(200, 100, 0x1234);
  const POINT pt{100, 50};
  T_NAV_vDrawScrollTab(t.p, &pt, 40, TRUE, FALSE);
  int nBelow = 0;
  for (const auto& [x, y] : t.changed(0x1234)) {
    EXPECT_GE(x, 92);
    EXPECT_LE(x, 148);
    if (y < 50) ++nBelow;
  }
  EXPECT_GT(nBelow, 0);  // the arrow under the line
}

TEST_F(NavEdit, BoldBoxIsNestedOutlines) {
  TestBitmap t(50, 50, 0x1234);
  const POINT pt{5, 5};
  T_NAV_EDIT_vDrawBoldBox(t.p, 0x07E0, &pt, 20, 10, 3);
  EXPECT_EQ(t.row(5, 0x1234).size(), 20u);   // outermost edge
  EXPECT_EQ(t.row(8, 0x1234).size(), 6u);    // below the third edge: the three sides each way
  EXPECT_EQ(t.at(8, 8), 0x1234);             // inside all three
  EXPECT_EQ(t.at(7, 7), 0x07E0);
}

}  // namespace
