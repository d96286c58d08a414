// Route forms of the waypoint manager: New Route into route-edit mode, Edit Route from the
// window and from the chart, Save as Route, and what the store keeps after a restart.
#include <cstring>

#include "chart/t_nav.h"
#include "util/u_wstring.h"
#include "wptmgr_fixture.h"

using namespace nav_group;

namespace {

// Each test starts at the root group in the item-list state, and goes through form() to tell an
// open form from a closed one.
class RouteForm : public WptMgrTree {
 protected:
  void SetUp() override {
    WptMgrTree::SetUp();
    vSetInputState(STATE_ITEM_LIST);
    vSetGroupPathDepth(1);
    T_NAV_GROUP_bEnterGroup(root, NONE);
  }
  // Null when there is no popup or it is inactive. The cast does not check the popup's kind, so it
  // holds only while the active popup is an edit form.
  static POPUP_EDIT_WINDOW* form() {
    return sWindow().pPopupWindow != nullptr && sWindow().pPopupWindow->bActive ? reinterpret_cast<POPUP_EDIT_WINDOW*>(sWindow().pPopupWindow)
                                                                : nullptr;
  }
  static std::string name(const POPUP_EDIT_WINDOW* f) { return f->pEditFields[0].value_string; }
  // Needs an open form, since form() is dereferenced. The 20 bytes are cleared first because the
  // copy brings no terminator, so the text must stay shorter than that.
  static void setName(const char* pc) {
    char* p = form()->pEditFields[0].value_string;
    std::memset(p, 0, 20);
    std::memcpy(p, pc, std::strlen(pc));
  }
  // The mask turns a route id into its store index: 0x8800 gives 0 and 0x8802 gives 2.
  static std::string stored(U16 u16Route) { return std::string(T_NAV_pGetRoute(u16Route & 0x37FF)->sName, 0, 20).c_str(); }
  // Runs the store's initialisation again, so later reads show what was kept and not what the form
  // left in memory.
  static void restart() { T_NAV_vInitTracksWaypointsRoutes(); }
};

TEST_F(RouteForm, NewRouteNeedsAFixAndNamesTheFirstFreeSlot) {
  T_NAV_GROUP_vNewRoute(0);
  EXPECT_EQ(form(), nullptr);  // no fix: the error and no form
  boatAtOrigin();
  T_NAV_GROUP_vNewRoute(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(name(form()), "RT001");
  EXPECT_TRUE(sFormState().bNewRouteCreated);
  T_NAV_GROUP_vEditWindowCancelAndExit();
  route("a", {wp("w", NONE)}, root);
  route("b", {wp("v", NONE)}, root);
  T_NAV_GROUP_vNewRoute(0);
  ASSERT_NE(form(), nullptr);
  // Routes "a" and "b" hold the first two slots, so the third is proposed. The form cancelled
  // above must not have used one up, or the number would be higher.
  EXPECT_EQ(name(form()), "RT003");
  // Close this form first, or the null check below would see it still open.
  T_NAV_GROUP_vEditWindowCancelAndExit();
  // Inside a route no form opens.
  T_NAV_GROUP_bEnterRoute(0x8800, NONE);
  // The boat still has its fix, so only being inside the route can stop the form here.
  T_NAV_GROUP_vNewRoute(0);
  EXPECT_EQ(form(), nullptr);
}

TEST_F(RouteForm, SavingANewRouteEntersRouteEditModeAndSurvivesARestart) {
  boatAtOrigin();
  // A group other than the root lets the checks below tell the new route's parent from the default
  // place.
  const U16 g = group("G", root);
  T_NAV_GROUP_bEnterGroup(g, NONE);
  T_NAV_GROUP_vNewRoute(0);
  ASSERT_NE(form(), nullptr);
  setName("Evening  ");  // trailing blanks are not stored
  T_NAV_GROUP_vEditWindowSaveAndExit();
  const U16 r = 0x8800;
  EXPECT_EQ(stored(r), "Evening");
  EXPECT_EQ(sWindow().eMode, MODE_EDIT_ROUTE);
  EXPECT_EQ(std::string(sWindow().strLowSelectionBarText), "Save Evening");
  EXPECT_EQ(u16HighlightedId(), r);
  // While its points are being edited the route itself is the current edit group; the group that
  // received it is kept separately.
  EXPECT_EQ(sWindow().u16CurrentEditGroupID, r);
  EXPECT_EQ(sWindow().u16NewAddedItemParentGroupID, g);
  restart();
  EXPECT_EQ(stored(r), "Evening");
  // Entering the group again shows that its link to the route was kept as well as the route
  // record.
  T_NAV_GROUP_bEnterGroup(g, NONE);
  EXPECT_EQ(list(), (std::vector<U16>{r}));
}

TEST_F(RouteForm, EditRouteChangesNameAndVisibilityOnly) {
  const U16 a = wp("a", NONE), b = wp("b", NONE);
  const U16 r = route("Old", {a, b}, root);
  T_NAV_GROUP_bEnterGroup(root, r);
  T_NAV_GROUP_vEditRoute(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(name(form()), "Old");
  // Row 1 holds 1 for a visible route and 0 for a hidden one, the inverse of bHide.
  EXPECT_EQ(form()->pEditFields[1].value_string[0], 1);
  setName("New");
  form()->pEditFields[1].value_string[0] = 0;  // Hidden
  T_NAV_GROUP_vEditWindowSaveAndExit();
  const ROUTE* p = T_NAV_pGetRoute(r & 0x37FF);
  EXPECT_EQ(stored(r), "New");
  EXPECT_EQ(p->bHide, 1u);
  EXPECT_EQ(p->nCount, 2u);
  EXPECT_EQ(p->anWaypoint[1], b);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  // A single blank is no name: nothing stored.
  T_NAV_GROUP_vEditRoute(0);
  setName(" ");
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(stored(r), "New");
}

TEST_F(RouteForm, ARouteInUseIsEditedFromTheChartOnly) {
  const U16 a = wp("a", NONE), b = wp("b", NONE);
  const U16 r = route("Busy", {a, b}, root);
  ROUTE* pCurrent = T_NAV_pGetCurrentRoute();
  // The current route shares just waypoint a with "Busy", and that is enough to count as in use.
  pCurrent->nCount = 1;
  pCurrent->anWaypoint[0] = a;
  T_NAV_GROUP_bEnterGroup(root, r);
  T_NAV_GROUP_vEditRoute(0);
  EXPECT_EQ(form(), nullptr);
  T_NAV_GROUP_vShutdown();
  vSetInputState(STATE_SLEEP);
  // The chart entry takes the store index, not the route id, hence the mask.
  EXPECT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(r & 0x37FF));
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(sWindow().eMode, MODE_WAYPOINTSETTINGS);
  EXPECT_EQ(sWindow().eInputState, STATE_ITEM_LIST);
  setName("Chart");
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(stored(r), "Chart");
  EXPECT_EQ(sWindow().eInputState, STATE_SLEEP);  // the dialog's layer and keys are gone
  // pCurrent points at the store's own current route, so the change made above is undone here.
  pCurrent->nCount = 0;
}

TEST_F(RouteForm, SaveAsRouteRefusesTheOldNameAndCopiesTheRest) {
  const U16 a = wp("a", NONE), b = wp("b", NONE);
  const U16 r = route("Src", {a, b}, root, 1600000000);
  // Hide the source through a copy of its record. New routes are visible, so a hidden result can
  // only come from copying the flag.
  ROUTE hidden = *T_NAV_pGetRoute(r & 0x37FF);
  hidden.bHide = 1;
  T_NAV_TWR_vSetRouteEntry(r & 0x37FF, &hidden);
  T_NAV_GROUP_bEnterGroup(root, r);
  T_NAV_GROUP_vSaveAsRoute(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(name(form()), "Src");
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_NE(form(), nullptr);  // the old name: the form stays
  setName("Copy");
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(form(), nullptr);
  const U16 c = u16HighlightedId();
  ASSERT_TRUE(T_NAV_GROUP_bIsRouteId(c));
  // Without this the comparisons below could pass by checking the source against itself.
  ASSERT_NE(c, r);
  const ROUTE* p = T_NAV_pGetRoute(c & 0x37FF);
  const ROUTE* q = T_NAV_pGetRoute(r & 0x37FF);
  EXPECT_EQ(stored(c), "Copy");
  EXPECT_EQ(p->nCount, 2u);
  // Compares the whole array, so the entries past nCount must match too.
  EXPECT_EQ(0, std::memcmp(p->anWaypoint, q->anWaypoint, sizeof p->anWaypoint));
  EXPECT_EQ(p->u32DateTime, 1600000000u);
  EXPECT_EQ(p->bHide, 1u);
  EXPECT_EQ(p->bRtNotShared, q->bRtNotShared);
  restart();
  EXPECT_EQ(stored(c), "Copy");
  EXPECT_EQ(T_NAV_pGetRoute(c & 0x37FF)->nCount, 2u);
}

TEST_F(RouteForm, WideNamesLoseTrailingBlanksOfBothKinds) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 22, 2);
  // Must follow the database write: the string code takes up the new language only on this call.
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  const U16 r = route("Old", {wp("a", NONE)}, root);
  T_NAV_GROUP_bEnterGroup(root, r);
  struct Case {
    std::vector<U8> row;     // UTF-16BE
    std::vector<U8> stored;  // the name stored, or the old one kept
  };
  // The cases share one route and run in order: the last expects the name stored by the second.
  // U+4E20 ends in byte 0x20, so trimming byte by byte would wrongly cut it.
  const Case cases[] = {
      {{0, 'A', 0x30, 0x00, 0, ' '}, {0, 'A'}},             // U+3000 and U+0020 trimmed
      {{0, 'B', 0x4E, 0x20}, {0, 'B', 0x4E, 0x20}},         // U+4E20 is no blank
      {{0x30, 0x00}, {0, 'B', 0x4E, 0x20}},                 // blanks only: nothing stored
  };
  for (const Case& c : cases) {
    T_NAV_GROUP_vEditRoute(0);
    ASSERT_NE(form(), nullptr);
    char* p = form()->pEditFields[0].value_string;
    // The longest row is 6 bytes, so clearing 10 leaves a wide terminator after each.
    std::memset(p, 0, 10);
    std::memcpy(p, c.row.data(), c.row.size());
    T_NAV_GROUP_vEditWindowSaveAndExit();
    const char* pcName = T_NAV_pGetRoute(r & 0x37FF)->sName;
    // Wide names contain zero bytes, so compare by length; the two zeros checked next are the wide
    // terminator.
    EXPECT_EQ(std::vector<U8>(pcName, pcName + c.stored.size()), c.stored);
    EXPECT_EQ(pcName[c.stored.size()], 0);
    EXPECT_EQ(pcName[c.stored.size() + 1], 0);
  }
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 0, 2);
  U_WSTRING_vUpdateCurrentLanguage();
}

// In a wide language New Route proposes the widened "RT%02d" of the first free slot in a row
// of four wide cells, and saving it as proposed stores exactly that name.
TEST_F(RouteForm, WideDefaultRouteNameIsProposedAndStored) {
  boatAtOrigin();
  route("a", {wp("w", NONE)}, root);
  route("b", {wp("v", NONE)}, root);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 22, 2);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  T_NAV_GROUP_vNewRoute(0);
  ASSERT_NE(form(), nullptr);
  const EDIT_FIELD& f = form()->pEditFields[0];
  EXPECT_EQ(f.type, EDIT_TYPE_CHAR_U);
  // Four cells hold "RT03", one digit fewer than the narrow "RT001" form. The 10 bytes compared
  // below are those 8 plus the wide terminator.
  EXPECT_EQ(f.string_len, 4);
  EXPECT_STREQ(f.candidate_mask, "UUUU");
  EXPECT_EQ(std::vector<U8>(f.value_string, f.value_string + 10), (std::vector<U8>{0, 'R', 0, 'T', 0, '0', 0, '3', 0, 0}));
  T_NAV_GROUP_vEditWindowSaveAndExit();
  // Index 2, the first slot after "a" and "b", which matches the 03 in the name.
  const U16 r = 0x8802;
  const char* pcName = T_NAV_pGetRoute(r & 0x37FF)->sName;
  EXPECT_EQ(std::vector<U8>(pcName, pcName + 10), (std::vector<U8>{0, 'R', 0, 'T', 0, '0', 0, '3', 0, 0}));
  EXPECT_EQ(sWindow().eMode, MODE_EDIT_ROUTE);
  restart();
  // Fetch the record again after the restart instead of relying on the earlier pointer.
  pcName = T_NAV_pGetRoute(r & 0x37FF)->sName;
  EXPECT_EQ(std::vector<U8>(pcName, pcName + 10), (std::vector<U8>{0, 'R', 0, 'T', 0, '0', 0, '3', 0, 0}));
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 0, 2);
  U_WSTRING_vUpdateCurrentLanguage();
}

}  // namespace
