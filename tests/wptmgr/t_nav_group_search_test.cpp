// Waypoint manager search: what each criterion gathers from the whole group tree and in
// which order, the containers of the results, "Jump To", "Delete" and leaving search mode.
#include <cstring>

#include "chart/t_nav.h"
#include "system/data_types.h"
#include "util/u_wstring.h"
#include "wptmgr_fixture.h"
#include "nav/nav_store_edit.h"

using namespace nav_group;

namespace {

class Search : public WptMgrTree {
 protected:
  // Runs a search of the kind with the rows' texts or value, as the form's Enter does.
  static std::vector<U16> run(SEARCHBY_MENU_MODE eKind, const char* pcText0, const char* pcText1 = "",
                              U32 u32Value = 0) {
    SEARCHBYMODE rec = {};
    T_NAV_GROUP_bTakeSearchInput(&rec, eKind, pcText0, pcText1, u32Value);
    T_NAV_GROUP_vSearchData(&rec, static_cast<U16>(eKind));
    return list();
  }
  static POPUP_EDIT_WINDOW* form() {
    return sWindow().pPopupWindow != nullptr && sWindow().pPopupWindow->bActive ? reinterpret_cast<POPUP_EDIT_WINDOW*>(sWindow().pPopupWindow)
                                                                : nullptr;
  }
  static void type(int nRow, const char* pc) {
    char* p = form()->pEditFields[nRow].value_string;
    std::memset(p, 0, 16);
    std::memcpy(p, pc, std::strlen(pc));
  }
  static std::vector<U16> parents() {
    return {sSearchState().au16ParentID.begin(), sSearchState().au16ParentID.begin() + sWindow().u16ListCount};
  }
};

TEST_F(Search, NameKeysAndTheTreeOrder) {
  const U16 g = group("Reefs", root);
  const U16 crab = wp("CRAB POT", g);
  const U16 abby = wp("Abby", root);
  const U16 bad = wp("BAD", root);
  const U16 at = wp("x`y", root);
  const U16 r = route("Trip", {crab, abby}, g);
  const U16 t = track(0, "Track a", root);
  // An empty key lists everything, a group before its contents, route points after their
  // route, in stored order.
  EXPECT_EQ(run(SEARCHBY_NAME, ""), (std::vector<U16>{g, crab, r, crab, abby, abby, bad, at, t}));
  EXPECT_EQ(parents(), (std::vector<U16>{root, g, g, r, r, root, root, root, root}));
  EXPECT_EQ(sWindow().eMode, MODE_SEARCH);
  EXPECT_EQ(std::string(sWindow().strLowSelectionBarText), "Done");
  EXPECT_EQ(std::string(sWindow().strInstructionText), "Search Results");
  // Case-blind substring; trailing blanks of the key do not count.
  EXPECT_EQ(run(SEARCHBY_NAME, "ab  "), (std::vector<U16>{crab, crab, abby, abby}));
  // After the first character, bit 0x20 is ignored: '@' matches '`'.
  EXPECT_EQ(run(SEARCHBY_NAME, "x@"), (std::vector<U16>{at}));
  EXPECT_EQ(run(SEARCHBY_NAME, "zz"), (std::vector<U16>{}));
  EXPECT_EQ(sWindow().au16ShowItemIDs[0], NONE);
}

TEST_F(Search, DistanceBoundsAreNauticalMilesInEveryUnit) {
  boatAtOrigin();
  // Due north of the boat: one minute of latitude is one nautical mile.
  const U16 km9 = wp("km9", root, 0, at(9.0 / 1.852 / 60.0, 0));
  const U16 km11 = wp("km11", root, 0, at(11.0 / 1.852 / 60.0, 0));
  const U16 nm6 = wp("nm6", root, 0, at(6.0 / 60.0, 0));
  const U16 g = group("G", root);  // groups, routes and tracks have no distance
  const U16 r = route("R", {km9}, root);
  track(0, "T", root);
  struct Case {
    U32 u32Unit;
    const char* pcMin;
    const char* pcMax;
    std::vector<U16> expected;
  };
  const Case cases[] = {
      {U_KM, "0", "10", {km9, km9}},                   // within 10 km: the waypoint and the route point
      {U_KM, "10", "12", {km11, nm6}},                // 6 nm is 11.1 km
      {U_NAUT_MILES, "5", "0", {km11, nm6}},           // min only: 5 nm or more
      {U_NAUT_MILES, "0", "0", {km9, km11, nm6, km9}},  // every waypoint
      {U_STAT_MILES, "0", "6", {km9, km9}},             // 6 sm = 5.2 nm
      {U_NAUT_MILES, "x", "y", {km9, km11, nm6, km9}},  // unreadable bounds are 0
  };
  for (const Case& c : cases) {
    H_DATABASE_bUpdateValueU32(FCID_SUDS, c.u32Unit, 2);
    EXPECT_EQ(run(SEARCHBY_DISTANCE, c.pcMin, c.pcMax), c.expected) << c.u32Unit << " " << c.pcMin << "-" << c.pcMax;
  }
  (void)g;
  (void)r;
}

TEST_F(Search, IconAndCategory) {
  const U16 g = group("G", root);
  const U16 w0 = wp("w0", g, 0);     // Navigation and Geometry
  const U16 fish = wp("fish", g, 3);
  const U16 ice = wp("ice", g, 82);
  const U16 r = route("R", {fish}, root);
  const U16 t = track(0, "T", root);
  EXPECT_EQ(run(SEARCHBY_ICON, "", "", 3), (std::vector<U16>{fish, fish}));
  // Position 71 of the chooser stands for icon 0; groups, routes and tracks never match.
  EXPECT_EQ(run(SEARCHBY_ICON, "", "", 71), (std::vector<U16>{w0}));
  EXPECT_EQ(run(SEARCHBY_ICON_CATEGORY, "", "", ICONCATEGORY_DEFAULT), (std::vector<U16>{g, w0, fish, ice, r, fish, t}));
  EXPECT_EQ(run(SEARCHBY_ICON_CATEGORY, "", "", ICONCATEGORY_NAVIGATION), (std::vector<U16>{w0}));
  EXPECT_EQ(run(SEARCHBY_ICON_CATEGORY, "", "", ICONCATEGORY_GEOMETRY), (std::vector<U16>{w0}));
  EXPECT_EQ(run(SEARCHBY_ICON_CATEGORY, "", "", ICONCATEGORY_ICE), (std::vector<U16>{ice}));
  EXPECT_EQ(run(SEARCHBY_ICON_CATEGORY, "", "", 9), (std::vector<U16>{}));
  EXPECT_EQ(T_NAV_GROUP_u32SearchIconCategory(11), static_cast<U32>(ICONCATEGORY_ENVIRONMENT));
  EXPECT_EQ(T_NAV_GROUP_u32SearchIconCategory(0), static_cast<U32>(ICONCATEGORY_NAVIGATION));
}

TEST_F(Search, DateMatchesTheShownDateText) {
  H_DATABASE_bUpdateValueU32(FCID_SIDF, 0, 2);
  H_DATABASE_bUpdateValueS32(FCID_SLTZ, 0, 2);
  H_DATABASE_bUpdateValueBoolean(FCID_SDST, FALSE, 2);
  const U16 a = wp("a", root, 0, {0, 0}, 1700000000);  // 11/14/23 UTC
  wp("b", root, 0, {0, 0}, 1600000000);
  EXPECT_EQ(run(SEARCHBY_DATE, "11/14/23"), (std::vector<U16>{a}));
  // A date that is no date only sounds the refused click and finds nothing.
  EXPECT_EQ(run(SEARCHBY_DATE, "02/30/23"), (std::vector<U16>{}));
}

TEST_F(Search, AGroupHoldingItsAncestorIsWalkedOnce) {
  const U16 g = group("G", root);
  const U16 sub = group("Sub", g);
  const U16 w = wp("w", sub);
  // Sub's own body links back to G: a loop the store refuses to make, written as it stands.
  T_NAV_GROUP_DATA_bAddLink(sub, wp("y", NONE));
  EditGroupSlot(T_NAV_pGetGroupSlot(sub)->header.u16FirstBodyIndex, [&](GROUP_SLOT& s) { s.body.u16Item[1] = g; });
  EXPECT_EQ(run(SEARCHBY_NAME, "G"), (std::vector<U16>{g, g}));
  EXPECT_EQ(run(SEARCHBY_NAME, "w"), (std::vector<U16>{w}));
}

TEST_F(Search, JumpToOpensTheContainerOfTheHighlightedInstance) {
  const U16 g1 = group("One", root);
  const U16 g2 = group("Two", g1);
  const U16 w = wp("Buoy", g1);
  T_NAV_GROUP_DATA_bAddLink(g2, w);
  const U16 r = route("Rt", {w}, g2);
  vSetInputState(STATE_ITEM_LIST);
  T_NAV_GROUP_vGenerateGroupPath(root);
  // Group One holds Two before the waypoint: Two's contents come first.
  ASSERT_EQ(run(SEARCHBY_NAME, "buoy"), (std::vector<U16>{w, w, w}));
  EXPECT_EQ(parents(), (std::vector<U16>{g2, r, g1}));
  // The second instance: in the route, below group Two.
  vSetHighlightIndex(1);
  vSetHighlightSearchResultIndex(1);
  T_NAV_GROUP_vGetRootPath();
  EXPECT_EQ(path(), (std::vector<std::string>{"Home", "One", "Two", "Rt"}));
  T_NAV_GROUP_vSearchJumpTo(0);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sWindow().u16CurrentGroupID, r);
  EXPECT_EQ(u16HighlightedId(), w);
  EXPECT_EQ(sWindow().u16SearchResultListCount, 0);
  // The first: group Two.
  run(SEARCHBY_NAME, "buoy");
  T_NAV_GROUP_vSearchJumpTo(0);
  EXPECT_EQ(sWindow().u16CurrentGroupID, g2);
  EXPECT_EQ(u16HighlightedId(), w);
  EXPECT_EQ(path(), (std::vector<std::string>{"Home", "One", "Two"}));
}

// A result past the first page, reached by scrolling with the cursor pad, keeps its own
// container for the path bar, "Jump To" and "Delete".
TEST_F(Search, ScrolledResultsKeepTheirContainers) {
  const U16 one = group("One", root);
  const U16 two = group("Two", root);
  const U16 w = wp("Buoy", one);
  std::vector<U16> inOne = {w};
  for (const char* pc : {"Buoy 1", "Buoy 2", "Buoy 3", "Buoy 4", "Buoy 5", "Buoy 6"}) inOne.push_back(wp(pc, one));
  T_NAV_GROUP_DATA_bAddLink(two, w);
  const U16 r = route("Rt", {w}, two);
  vSetInputState(STATE_ITEM_LIST);
  T_NAV_GROUP_vGenerateGroupPath(root);
  const auto key = [](CURSOR_POSITION eDir) {
    MSG_KEY_CHANGE msg = {};
    msg.Header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = KEY_BIT_CURSOR;
    msg.state = KEY_DOWN;
    msg.count = 1;
    msg.cursor = eDir;
    EXPECT_TRUE(T_NAV_GROUP_bHandleKeys(&msg));
  };
  // Results 0..6 in One, 7 in Two, 8 in Two's route; six rows a page.
  const auto searchAndScrollTo = [&](int nIndex) {
    ASSERT_EQ(run(SEARCHBY_NAME, "buoy").size(), 9u);
    for (int i = 0; i < nIndex; ++i) key(CURSOR_SOUTH);
    ASSERT_EQ(sWindow().u16FirstShowItemIndexInList + sWindow().u16HighlightIndex, nIndex);
    ASSERT_EQ(sWindow().u16HighLightSearchResultListIndex, nIndex);
    ASSERT_EQ(u16HighlightedId(), w);
  };
  searchAndScrollTo(8);
  EXPECT_EQ(sWindow().u16FirstShowItemIndexInList, 3);
  EXPECT_EQ(path(), (std::vector<std::string>{"Home", "Two", "Rt"}));
  key(CURSOR_NORTH);
  EXPECT_EQ(path(), (std::vector<std::string>{"Home", "Two"}));
  for (int i = 0; i < 5; ++i) key(CURSOR_NORTH);  // back on the first page, scrolled up
  EXPECT_EQ(sWindow().u16FirstShowItemIndexInList, 2);
  EXPECT_EQ(sWindow().u16HighLightSearchResultListIndex, 2);
  EXPECT_EQ(path(), (std::vector<std::string>{"Home", "One"}));

  searchAndScrollTo(8);
  T_NAV_GROUP_vSearchJumpTo(0);
  EXPECT_EQ(sWindow().u16CurrentGroupID, r);
  EXPECT_EQ(u16HighlightedId(), w);

  // Delete takes the link out of Two; One and the route keep theirs.
  searchAndScrollTo(7);
  T_NAV_GROUP_vSearchDelete();
  EXPECT_EQ(sWindow().u16ListCount, 8);
  T_NAV_GROUP_bEnterGroup(two, NONE);
  EXPECT_EQ(list(), (std::vector<U16>{r}));
  T_NAV_GROUP_bEnterGroup(one, NONE);
  EXPECT_EQ(list().size(), 7u);
  std::vector<U16> expected = inOne;
  expected.push_back(w);
  EXPECT_EQ(run(SEARCHBY_NAME, "buoy"), expected);
  EXPECT_EQ(parents(), (std::vector<U16>{one, one, one, one, one, one, one, r}));
}

TEST_F(Search, DeleteUnlinksFromTheContainerAndDropsTheEntry) {
  const U16 g = group("G", root);
  const U16 keep = wp("used", g);
  const U16 gone = wp("gone", g);
  // The current route uses "used": deleting it from its group is refused.
  ROUTE* pCurrent = T_NAV_pGetCurrentRoute();
  pCurrent->nCount = 1;
  pCurrent->anWaypoint[0] = keep;
  ASSERT_EQ(run(SEARCHBY_NAME, "u"), (std::vector<U16>{keep}));
  T_NAV_GROUP_vSearchDelete();
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsValidGroupNavData(keep));
  run(SEARCHBY_NAME, "");
  EXPECT_EQ(list(), (std::vector<U16>{g, keep, gone}));
  EXPECT_EQ(list(), (std::vector<U16>{g, keep, gone}));
  // Delete the last result: unlinked from G, the list shrinks, search mode stays.
  vSetHighlightIndex(2);
  vSetHighlightSearchResultIndex(2);
  T_NAV_GROUP_vSearchDelete();
  EXPECT_EQ(list(), (std::vector<U16>{g, keep}));
  EXPECT_EQ(sWindow().u16HighlightIndex, 0);
  T_NAV_GROUP_bEnterGroup(g, NONE);
  EXPECT_EQ(list(), (std::vector<U16>{keep}));
  run(SEARCHBY_NAME, "gone");
  EXPECT_EQ(list(), (std::vector<U16>{}));
  // Deleting the only result leaves an empty list.
  run(SEARCHBY_NAME, "used");
  pCurrent->nCount = 0;
  T_NAV_GROUP_vSearchDelete();
  EXPECT_EQ(sWindow().u16ListCount, 0);
  for (U16 id : sWindow().au16ShowItemIDs) EXPECT_EQ(id, NONE);
  EXPECT_EQ(sWindow().eMode, MODE_SEARCH);
  T_NAV_GROUP_vExitSearch();
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sWindow().u16CurrentGroupID, root);
  EXPECT_EQ(path(), (std::vector<std::string>{"Home"}));
}

TEST_F(Search, WideNameKeyLosesTrailingBlanksOfBothKinds) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 22, 2);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  // "A", U+3000, U+0020, then U+4E20 (whose low byte is 0x20 but is no blank) in a second key.
  const char acKey[] = {0, 'A', 0x30, 0x00, 0, ' ', 0, 0};
  const char acKey2[] = {0, 'A', 0x4E, 0x20, 0, 0};
  SEARCHBYMODE rec = {};
  T_NAV_GROUP_bTakeSearchInput(&rec, SEARCHBY_NAME, acKey, "", 0);
  EXPECT_EQ(U_WSTRING_u32w_strlen(rec.sName, TRUE), 2u);
  T_NAV_GROUP_bTakeSearchInput(&rec, SEARCHBY_NAME, acKey2, "", 0);
  EXPECT_EQ(U_WSTRING_u32w_strlen(rec.sName, TRUE), 4u);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 0, 2);
  U_WSTRING_vUpdateCurrentLanguage();
}

TEST_F(Search, TheFormsEnterSearchMode) {
  boatAtOrigin();
  vSetInputState(STATE_ITEM_LIST);
  const U16 crab = wp("CRAB POT", root, 3, at(9.0 / 1.852 / 60.0, 0));
  const U16 far = wp("far", root, 82, at(1.0, 0));
  T_NAV_GROUP_vSearchByName(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(form()->parent.nHeight, 148);
  EXPECT_STREQ(form()->pEditFields[0].value_string, "");
  type(0, "rab");
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(form(), nullptr);
  EXPECT_EQ(sWindow().eMode, MODE_SEARCH);
  EXPECT_EQ(list(), (std::vector<U16>{crab}));
  // Distance in kilometres: two rows, "0" and blanks to start with.
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_KM, 2);
  T_NAV_GROUP_vSearchByDistance(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(form()->parent.nHeight, 202);
  EXPECT_STREQ(form()->pEditFields[1].value_string, "0       ");
  type(1, "10      ");
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(list(), (std::vector<U16>{crab}));
  // The category form starts on the default icon's category.
  H_DATABASE_bUpdateValueU32(FCID_SWDI, 82, 2);
  T_NAV_GROUP_vSearchByIconCategory(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(form()->pEditFields[0].value_string[0], ICONCATEGORY_ICE);
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(list(), (std::vector<U16>{far}));
  T_NAV_GROUP_vSearchByIcon(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(form()->pEditFields[0].value_string[0], 82);
  form()->pEditFields[0].value_string[0] = 3;
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(list(), (std::vector<U16>{crab}));
}

}  // namespace
