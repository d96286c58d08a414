// Waypoint manager window in the test process: the key map over the input states and modes
// (the remote's MARK, GO TO and zoom keys included), the option menus' keys and geometry,
// and the timing of the timed notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "chart/t_nav.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"
#include "wptmgr/t_nav_group_popup.h"

using namespace nav_group;

namespace {

// Marks both "no id" (no group to link into, no route kept as backup) and "no row" for the
// highlight. As a U16 it would be a huge index, so it has to be tested before use as a row.
constexpr U16 NONE = 0xFFFF;
// Single-bit masks for msg.key; Key() passes them with the cursor left at its default.
constexpr U32 ZOOM_OUT = 0x20, ZOOM_IN = 0x40, MARK = 0x80, GOTO = 0x100, VIEW = 0x2, MENU = 0x4;

// What one key press caused. good and bad are separate flags since a press can be consumed with
// neither click, as a diagonal on the bars is.
struct Click {
  bool consumed, good, bad, redraw;
};

// Runs the window without its tasks: keys go straight into the handler through Key(), and the
// results are read from sWindow(), the semaphores and the database. Tests may set state, mode or
// highlight by hand to start in the middle of a flow.
class WptKeys : public ::testing::Test {
 protected:
  // The fresh root comes before the database is opened, and the root group is asked for only after
  // the navigation store is set up. A closed window is the starting point; a test that needs it
  // open calls T_NAV_GROUP_vSetup() after adding its data.
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    T_NAV_GROUP_vResetForTests();
    // Not the wide language an earlier test chose.
    H_DATABASE_bUpdateEverythingU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    U_WSTRING_vUpdateCurrentLanguage();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);
    T_NAV_vInitTracksWaypointsRoutes();
    root = T_NAV_GROUP_DATA_nGetRootGroup();
    // Row numbers in the tests rest on names sorted A to Z, and one test steps the order through
    // its other values, so it is set anew here.
    T_NAV_GROUP_vSetSortByOrder(SORTBY_ATOZ);
  }
  // A test may end with a note or a menu still open. Both are dropped before the shutdown so that
  // the next test starts with neither.
  void TearDown() override {
    T_NAV_GROUP_vExitAlarmMessage();
    vSetPopupWindow(nullptr);
    T_NAV_GROUP_vShutdown();
  }

  // Stores a waypoint and returns its id, linked into u16Group unless that is NONE. The zeroed
  // struct pads a short name; a name longer than the field is cut and then has no terminator.
  static U16 wp(const char* pcName, U16 u16Group, U8 u8Status = WPT_STATUS_WAYPOINT) {
    WAYPOINT w = {};
    w.u8Status = u8Status;
    w.u32DateTime = 1700000000;
    std::memcpy(w.sName, pcName, std::min(std::strlen(pcName), sizeof w.sName));
    const U16 u16Id = T_NAV_nAddWaypoint(&w, FALSE);
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    }
    return u16Id;
  }
  // Creates an empty group: both index fields start at NONE, and the link to the parent is made
  // afterwards by T_NAV_GROUP_DATA_bAddLink.
  static U16 group(const char* pcName, U16 u16Parent) {
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = NONE;
    h.u16FirstBodyIndex = NONE;
    std::memcpy(h.sName, pcName, std::min(std::strlen(pcName), sizeof h.sName));
    const U16 u16Id = T_NAV_GROUP_DATA_nNewGroup(&h);
    if (u16Parent != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Id));
    }
    return u16Id;
  }
  // Builds a route from points in the given order. Repeated points are passed on as they are, and
  // the result of linking a point is not checked here, unlike the link into the group.
  static U16 route(const char* pcName, std::vector<U16> points, U16 u16Group) {
    ROUTE r = {};
    r.u32DateTime = 1700000000;
    std::memcpy(r.sName, pcName, std::min(std::strlen(pcName), sizeof r.sName));
    // The store returns a plain index; adding 0x8800 makes the id used in groups and lists.
    // Masking with 0x37FF reverses it: index 3 gives 0x8803, and 0x8803 & 0x37FF is 3 again.
    const U16 u16Id = 0x8800 + T_NAV_nAddRoute(&r);
    for (U16 p : points) T_NAV_GROUP_DATA_bRouteAddLink(u16Id, p);
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    }
    return u16Id;
  }
  // Writes the header straight into slot u16Index, so two tracks in one test need different
  // indexes. There is no NONE case: u16Group must be a real group.
  static U16 track(U16 u16Index, const char* pcName, U16 u16Group) {
    TRACK_HEADER header{};
    TRACK_HEADER* p = &header;
    p->u16Count = 2;
    p->u32DateTime = 1700000000;
    std::memcpy(p->sName, pcName, std::min(std::strlen(pcName), sizeof p->sName));
    T_NAV_TWR_vSetTrackHeaderEntry(u16Index, &header);
    // A track id is put together from three parts: the track base, this unit's id and the slot
    // index.
    const U16 u16Id = static_cast<U16>(TRACK_ID_BASE | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Index);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    return u16Id;
  }

  // Sends one key-down message and collects its effects. The semaphores are cleared first, so a
  // click or redraw left over from an earlier press is not counted for this one.
  static Click Key(U32 u32Key, CURSOR_POSITION cursor = CURSOR_UP) {
    for (SEMA s : {SEMA_KEYCLICK_GOOD, SEMA_KEYCLICK_BAD, SEMA_VIEW_UPDATE}) L_SEMA_SetPending(s);
    MSG_KEY_CHANGE msg = {};
    msg.Header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = u32Key;
    msg.state = KEY_DOWN;
    msg.count = 1;
    msg.cursor = cursor;
    Click c{};
    c.consumed = T_NAV_GROUP_bHandleKeys(&msg) != FALSE;
    // A wait of zero ticks polls: it returns 0 only if the semaphore was signalled, and does not
    // block.
    c.good = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    c.bad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    c.redraw = L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0) == 0;
    return c;
  }
  // The four directions share one key bit; msg.cursor tells them apart.
  static Click N() { return Key(KEY_BIT_CURSOR, CURSOR_NORTH); }
  static Click S() { return Key(KEY_BIT_CURSOR, CURSOR_SOUTH); }
  static Click E() { return Key(KEY_BIT_CURSOR, CURSOR_EAST); }
  static Click W() { return Key(KEY_BIT_CURSOR, CURSOR_WEST); }
  static Click X() { return Key(KEY_BIT_EXIT); }

  // Returns a copy, so a list taken before a key can be compared with the one after it. Entries
  // past u16ListCount are left out.
  static std::vector<U16> list() { return {sWindow().au16ListIDs.begin(), sWindow().au16ListIDs.begin() + sWindow().u16ListCount}; }
  // Reads the zoom step back from the database, where the key handler leaves it.
  static S32 zoom() {
    S32 s = 0;
    H_DATABASE_bFetchS32(FCID_INCN, &s, nullptr, nullptr);
    return s;
  }
  // The label of the highlighted entry of the open menu, following expanded entries.
  static std::string menuEntry() {
    // An empty string means no open menu; "?" further down means a menu is open but no entry on
    // the path is highlighted.
    if (sWindow().pPopupWindow == nullptr || !sWindow().pPopupWindow->bActive) return "";
    // The cast holds only while the popup is a menu window, which is what the tests calling this
    // have opened.
    GROUP_MGR_MENU_ITEM* p = reinterpret_cast<POPUP_MENU_WINDOW*>(sWindow().pPopupWindow)->pMenu;
    while (p != nullptr && p->status != GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED) {
      // An expanded entry is left through its children, not its siblings, so the result is the
      // entry in the innermost open list.
      p = p->status == GROUP_MGR_MENU_ITEM_STATE_EXPANDED ? p->first_child : p->next;
    }
    return p == nullptr ? "?" : p->strName[0];
  }
  // Text of the current note, or an empty string when no note is up.
  static std::string note() {
    POPUP_ALARMWINDOW* p = T_NAV_GROUP_pGetAlarmWindow();
    return p == nullptr ? "" : p->pStrMessage;
  }

  U16 root = NONE;
};

// ---- Bars and the list ---------------------------------------------------------------------

TEST_F(WptKeys, AClosedWindowTakesNoKey) {
  // T_NAV_GROUP_vSetup() has not been called, so the keys must be left for others to handle.
  EXPECT_FALSE(Key(KEY_BIT_CURSOR, CURSOR_SOUTH).consumed);
  EXPECT_FALSE(Key(KEY_BIT_EXIT).consumed);
}

// The table is one continuous walk: each step starts where the one before it ended, so inserting
// or removing a step shifts those after it. With two waypoints the rows are 0 and 1.
TEST_F(WptKeys, TheCursorPadWalksTheBarsAndTheListInEveryInputState) {
  wp("A", root);
  wp("B", root);
  T_NAV_GROUP_vSetup();
  // key points to one of the static helpers N, S, E, W or X; the other fields are what must hold
  // after the press.
  struct Step {
    Click (*key)();
    GROUP_MGR_INPUT_STATE eState;
    U16 u16Highlight;
    bool bGood;
  };
  const Step steps[] = {
      {N, STATE_OPTIONS_MENU, NONE, true},  // north on the top row: the options bar
      {S, STATE_ITEM_LIST, 0, true},        // and back to row 0
      {S, STATE_ITEM_LIST, 1, true},
      {S, STATE_ITEM_LIST, 1, false},       // the end of the list
      {X, STATE_OPTIONS_MENU, NONE, true},  // EXIT in the list goes to the bar, never closes
      {N, STATE_SORTBY_MENU, NONE, true},
      {N, STATE_SORTBY_MENU, NONE, false},  // nothing above the sort bar
      {S, STATE_OPTIONS_MENU, NONE, true},
      {W, STATE_OPTIONS_MENU, NONE, false},  // west at the root
  };
  int i = 0;
  for (const Step& s : steps) {
    const Click c = s.key();
    EXPECT_TRUE(c.consumed) << "step " << i;
    // A redraw is expected for refused steps too, not just for those that changed something.
    EXPECT_TRUE(c.redraw) << "step " << i;
    EXPECT_EQ(c.good, s.bGood) << "step " << i;
    EXPECT_EQ(c.bad, !s.bGood) << "step " << i;
    EXPECT_EQ(sWindow().eInputState, s.eState) << "step " << i;
    EXPECT_EQ(sWindow().u16HighlightIndex, s.u16Highlight) << "step " << i;
    ++i;
  }
  // Other keys of the bars and the list are refused but consumed; diagonals do nothing.
  for (GROUP_MGR_INPUT_STATE e : {STATE_OPTIONS_MENU, STATE_SORTBY_MENU, STATE_ITEM_LIST}) {
    vSetInputState(e);
    // The highlight is set to match the forced state: a row for the list, none for the bars.
    vSetHighlightIndex(e == STATE_ITEM_LIST ? 0 : NONE);
    for (U32 k : {VIEW, MENU}) {
      const Click c = Key(k);
      EXPECT_TRUE(c.consumed && c.bad && !c.good) << e << " key " << k;
    }
    // A diagonal arrives with the same key bit as the four directions, yet is taken without a
    // click and without moving the focus.
    const Click d = Key(KEY_BIT_CURSOR, CURSOR_NORTH_EAST);
    EXPECT_TRUE(d.consumed && !d.bad && !d.good) << e;
    EXPECT_EQ(sWindow().eInputState, e);
  }
}

// Six rows fit on the screen, so the highlight stops at row 5 and further souths scroll. After two
// of them the first shown item is 2, and 2 + 5 = 7 is the last of the eight waypoints.
TEST_F(WptKeys, SouthScrollsOneRowWhileTheListGoesOnAndNorthScrollsBack) {
  for (int i = 0; i < 8; ++i) wp(("W" + std::to_string(i)).c_str(), root);
  T_NAV_GROUP_vSetup();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(S().good);
  EXPECT_EQ(sWindow().u16HighlightIndex, 5);
  EXPECT_TRUE(S().good);
  EXPECT_TRUE(S().good);
  EXPECT_EQ(sWindow().u16FirstShowItemIndexInList, 2);
  EXPECT_EQ(sWindow().u16HighlightIndex, 5);
  EXPECT_EQ(u16HighlightedId(), list()[7]);
  EXPECT_TRUE(S().bad);
  for (int i = 0; i < 5; ++i) N();
  EXPECT_EQ(sWindow().u16HighlightIndex, 0);
  // At row 0 north scrolls as long as items lie above, here from first item 2 to 1. It leaves for
  // the options bar only when the list is already at its top.
  EXPECT_TRUE(N().good);  // scrolls
  EXPECT_EQ(sWindow().u16FirstShowItemIndexInList, 1);
  EXPECT_EQ(sWindow().u16HighlightIndex, 0);
}

TEST_F(WptKeys, ANoneHighlightIsNeverUsedAsARow) {
  wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetHighlightIndex(NONE);  // as a refresh leaves it with the list in front
  EXPECT_TRUE(E().bad);         // no item to act on
  EXPECT_EQ(sWindow().pPopupWindow, nullptr);
  // From no row, south lands on row 0 instead of counting on from 0xFFFF.
  EXPECT_TRUE(S().good);
  EXPECT_EQ(sWindow().u16HighlightIndex, 0);
}

// Walks root, G, R and back. The way up must restore the highlight on the item that was entered,
// not on row 0.
TEST_F(WptKeys, EnteringAGroupAndARouteThroughTheirMenusAndComingBack) {
  const U16 g = group("G", root);
  const U16 a = wp("A", g);
  const U16 b = wp("B", g);
  const U16 r = route("R", {a, b}, g);
  T_NAV_GROUP_vSetup();
  ASSERT_EQ(u16HighlightedId(), g);
  EXPECT_TRUE(E().good);  // the group menu
  EXPECT_EQ(menuEntry(), "Open");
  EXPECT_TRUE(E().good);  // Open
  EXPECT_EQ(sWindow().pPopupWindow, nullptr);
  EXPECT_EQ(sWindow().u16CurrentGroupID, g);
  EXPECT_EQ(sWindow().u16CurrentGroupPathDepth, 2);
  // G lists A, B and R in that order, so two souths from A reach the route.
  S();
  S();
  ASSERT_EQ(u16HighlightedId(), r);
  E();  // the route menu
  EXPECT_EQ(menuEntry(), "Open");
  E();
  EXPECT_EQ(sWindow().u16CurrentGroupID, r);
  // Inside a route the list shows its points in route order.
  EXPECT_EQ(list(), (std::vector<U16>{a, b}));
  EXPECT_STREQ(sWindow().strHighSelectionBarText, "Reverse");
  E();  // a waypoint in a route: the in-route menu starts with Reorder
  EXPECT_EQ(menuEntry(), "Reorder");
  // With a menu open EXIT closes just the menu; the list stays in the route.
  X();
  EXPECT_EQ(sWindow().pPopupWindow, nullptr);
  EXPECT_TRUE(W().good);  // up: the route highlighted in its group
  EXPECT_EQ(sWindow().u16CurrentGroupID, g);
  EXPECT_EQ(u16HighlightedId(), r);
  EXPECT_TRUE(W().good);
  EXPECT_EQ(sWindow().u16CurrentGroupID, root);
  EXPECT_EQ(u16HighlightedId(), g);
  EXPECT_TRUE(W().bad);
}

// The order starts at A to Z, the lowest value, so west is refused at once. Five easts go through
// the values 1 to 5 and the sixth is refused.
TEST_F(WptKeys, TheSortBarStepsTheOrderWithoutWrapping) {
  wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_SORTBY_MENU);
  EXPECT_TRUE(W().bad);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(E().good);
    EXPECT_EQ(T_NAV_GROUP_eGetSortByOrder(), static_cast<SORTBY_ORDER>(i));
  }
  EXPECT_TRUE(E().bad);
  EXPECT_EQ(sWindow().u16HighlightIndex, NONE);  // the focus stays on the bar
  // The order stands at 5 here, so west would have somewhere to go in browse mode; its refusal
  // comes from the search mode.
  vSetMode(MODE_SEARCH);
  EXPECT_TRUE(W().bad);
  EXPECT_TRUE(E().bad);
}

// Reversal must change the stored route as well as the shown list, and must keep the scroll
// position.
TEST_F(WptKeys, EastOnARoutesSortBarReversesItInPlace) {
  std::vector<U16> pts;
  for (int i = 0; i < 8; ++i) pts.push_back(wp(("P" + std::to_string(i)).c_str(), root));
  const U16 r = route("R", pts, root);
  T_NAV_GROUP_vSetup();
  // The route is entered directly here and not through its menu, so the path depth is raised by
  // hand first.
  vSetGroupPathDepth(static_cast<U16>(sWindow().u16CurrentGroupPathDepth + 1));
  T_NAV_GROUP_bEnterRoute(r, NONE);
  // One row scrolled down: after the reversal the points run P7 to P0, and the first one shown
  // must be P6.
  vSetFirstShowItemIndex(1);
  vSetInputState(STATE_SORTBY_MENU);
  EXPECT_TRUE(W().bad);
  EXPECT_TRUE(E().good);
  std::vector<U16> reversed(pts.rbegin(), pts.rend());
  EXPECT_EQ(list(), reversed);
  EXPECT_EQ(sWindow().u16FirstShowItemIndexInList, 1);
  EXPECT_EQ(sWindow().au16ShowItemIDs[0], reversed[1]);
  // Checks the stored points themselves; the mask turns the route id back into its index.
  const ROUTE* p = T_NAV_pGetRoute(r & 0x37FF);
  EXPECT_EQ(std::vector<U16>(p->anWaypoint, p->anWaypoint + p->nCount), reversed);
}

// ---- EXIT, zoom, MARK, GO TO ----------------------------------------------------------------

TEST_F(WptKeys, ExitOnABarByMode) {
  wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_OPTIONS_MENU);
  vSetMode(MODE_PASTE);  // a mode without edits goes back to browsing
  EXPECT_TRUE(X().good);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sWindow().eInputState, STATE_ITEM_LIST);
  // EXIT had put the focus on the list, so one more press is needed to get back to the bar.
  X();
  vSetMode(MODE_EDIT_GROUP);  // edits: asked first, the window stays
  EXPECT_TRUE(X().good);
  // The press only stores the discard handler as the answer to "yes"; nothing is discarded yet.
  EXPECT_EQ(sWindow().pfnNavConfYes, &T_NAV_GROUP_vDiscardChangesConfirm);
  EXPECT_TRUE(T_NAV_GROUP_bIsWPMWindowUp());
  // Drops the open question, so that the next EXIT is decided by the browse mode alone.
  vSetNavConfYes(nullptr);
  vSetMode(MODE_BROWSE);
  const Click c = X();
  EXPECT_TRUE(c.consumed && c.good);
  EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
  EXPECT_EQ(sWindow().eInputState, STATE_SLEEP);
}

// The step runs from 9 to 23. Each end is approached from one step inside: the first press moves
// onto the limit, the second is refused and leaves the value alone.
TEST_F(WptKeys, ZoomStaysWithinItsStepsInAnyState) {
  wp("A", root);
  T_NAV_GROUP_vSetup();
  H_DATABASE_bUpdateValueS32(FCID_INCN, 10, 2);
  vSetInputState(STATE_SORTBY_MENU);
  EXPECT_TRUE(Key(ZOOM_OUT).good);
  EXPECT_EQ(zoom(), 9);
  EXPECT_TRUE(Key(ZOOM_OUT).bad);
  EXPECT_EQ(zoom(), 9);
  H_DATABASE_bUpdateValueS32(FCID_INCN, 22, 2);
  vSetInputState(STATE_ITEM_LIST);
  EXPECT_TRUE(Key(ZOOM_IN).good);
  EXPECT_EQ(zoom(), 23);
  EXPECT_TRUE(Key(ZOOM_IN).bad);
  EXPECT_EQ(zoom(), 23);
}

// With six rows on the screen, item 7 of nine is below the first page, so the list must also
// scroll to show it highlighted.
TEST_F(WptKeys, MarkListsTheDirectoryWithTheMarkedWaypointHighlighted) {
  for (int i = 0; i < 9; ++i) wp(("W" + std::to_string(i)).c_str(), root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_SORTBY_MENU);
  // Set beforehand so that the check at the end can see MARK turn it off.
  H_DATABASE_bUpdateValueBoolean(FCID_ICAC, TRUE, 2);
  T_NAV_GROUP_vSetCurrentHighlight(list()[7]);
  const Click c = Key(MARK);
  EXPECT_TRUE(c.consumed && c.redraw);
  EXPECT_EQ(sWindow().eInputState, STATE_ITEM_LIST);
  EXPECT_EQ(u16HighlightedId(), list()[7]);
  // Starts as TRUE, so the check passes only if FALSE was really read back.
  BOOLEAN bCursor = TRUE;
  H_DATABASE_bFetchBoolean(FCID_ICAC, &bCursor, nullptr, nullptr);
  EXPECT_FALSE(bCursor);
}

TEST_F(WptKeys, GoToClosesTheWindowOnlyOnAWaypointInBrowseOrSearch) {
  const U16 g = group("G", root);
  wp("A", root);
  T_NAV_GROUP_vSetup();
  // The second argument names the item to highlight; NONE, as used below, leaves the highlight on
  // the first row.
  T_NAV_GROUP_bEnterGroup(root, g);
  EXPECT_TRUE(Key(GOTO).bad);  // a group: refused by the list
  EXPECT_TRUE(T_NAV_GROUP_bIsWPMWindowUp());
  T_NAV_GROUP_bEnterGroup(root, NONE);  // "A" first
  // The same waypoint is tried in two modes, so the different outcome is due to the mode and not
  // to the item.
  vSetMode(MODE_MULTI_SELECT);
  EXPECT_TRUE(Key(GOTO).bad);
  vSetMode(MODE_BROWSE);
  EXPECT_TRUE(Key(GOTO).consumed);
  EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
}

// ---- Edit modes ------------------------------------------------------------------------------

TEST_F(WptKeys, AddingToTheGroupBeingEditedNotesTheOutcome) {
  const U16 edited = group("EDIT", root);
  const U16 a = wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetMode(MODE_EDIT_GROUP);
  vSetCurrentEditGroupID(edited);
  // The undo list is started empty, so the added waypoint must be its entry 0.
  vSetGroupEditUndoCount(0);
  T_NAV_GROUP_bEnterGroup(root, a);
  ASSERT_EQ(u16HighlightedId(), a);
  EXPECT_TRUE(E().good);
  EXPECT_EQ(note(), "Waypoint A added to Group EDIT");
  EXPECT_EQ(sWindow().u32GroupEditUndoListCount, 1u);
  EXPECT_EQ(sWindow().au32GroupEditUndoList[0], a);
  // Puts the highlight back on A, so the second press acts on the same waypoint.
  T_NAV_GROUP_bEnterGroup(root, a);
  EXPECT_TRUE(E().good);
  EXPECT_EQ(note(), "Waypoint A is already in the Group EDIT");
  EXPECT_EQ(sWindow().u32GroupEditUndoListCount, 1u);
  // A man-overboard waypoint is refused.
  const U16 mob = wp("MOB", root, WPT_STATUS_MOB);
  T_NAV_GROUP_bEnterGroup(root, mob);
  EXPECT_TRUE(E().bad);
}

// Unlike a group, a route refuses the repeat with the bad click, and the point count stays at 1.
TEST_F(WptKeys, AddingToTheRouteBeingEditedRefusesTheLastPointAgain) {
  const U16 a = wp("A", root);
  const U16 r = route("R", {}, root);
  T_NAV_GROUP_vSetup();
  vSetMode(MODE_EDIT_ROUTE);
  vSetCurrentEditGroupID(r);
  T_NAV_GROUP_bEnterGroup(root, a);
  EXPECT_TRUE(E().good);
  EXPECT_EQ(note(), "Waypoint A added to route R");
  // The two notes also differ in their draw function: the confirmation uses the normal one, the
  // longer refusal the left-aligned one.
  EXPECT_EQ(T_NAV_GROUP_pGetAlarmWindow()->parent.pDrawFunc, &T_NAV_GROUP_vDrawAlarmMessage);
  T_NAV_GROUP_bEnterGroup(root, a);
  EXPECT_TRUE(E().bad);
  EXPECT_EQ(note(), "Waypoint A was the last added, please select a different waypoint ");
  EXPECT_EQ(T_NAV_GROUP_pGetAlarmWindow()->parent.pDrawFunc, &T_NAV_GROUP_vDrawAlarmMessageLeft);
  EXPECT_EQ(T_NAV_pGetRoute(r & 0x37FF)->nCount, 1u);
}

TEST_F(WptKeys, EastOnTheOptionsBarSavesAnEditAndLeavesTheMode) {
  const U16 a = wp("A", root);
  const U16 r = route("R", {a}, root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_OPTIONS_MENU);
  // Puts together by hand the state of a running route edit: mode, edited route and backup index.
  // Saving has to clear the backup and give the bar its "Options" label back.
  vSetMode(MODE_EDIT_ROUTE);
  vSetCurrentEditGroupID(r);
  vSetRouteIndexBackupForEdit(r);
  EXPECT_TRUE(E().good);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sWindow().u16RouteIndexBackupForEdit, NONE);
  EXPECT_STREQ(sWindow().strLowSelectionBarText, "Options");
  vSetMode(MODE_WAYPOINTSETTINGS);
  // In this mode east on the bar is swallowed: consumed, but with neither click.
  const Click c = E();
  EXPECT_TRUE(c.consumed && !c.good && !c.bad);
}

// ---- Option menus ----------------------------------------------------------------------------

TEST_F(WptKeys, TheOptionsMenuWrapsExpandsAndCloses) {
  wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_OPTIONS_MENU);
  EXPECT_TRUE(E().good);
  ASSERT_NE(sWindow().pPopupWindow, nullptr);
  // A menu opened from the options bar has a fixed height for its anchor and is not centred on it,
  // in contrast to the item menus that hang from a row.
  EXPECT_EQ(sWindow().pPopupWindow->ptAnchor.y, 385);
  EXPECT_FALSE(reinterpret_cast<POPUP_MENU_WINDOW*>(sWindow().pPopupWindow)->bVeticalCentered);
  EXPECT_EQ(menuEntry(), "New");
  // North from the first entry wraps to the last, and the next south wraps back to "New".
  EXPECT_TRUE(N().good);
  EXPECT_EQ(menuEntry(), "Set As Default");
  EXPECT_TRUE(S().good);
  EXPECT_TRUE(S().good);
  EXPECT_EQ(menuEntry(), "Select Multiple and . . .");
  EXPECT_TRUE(E().good);
  EXPECT_EQ(menuEntry(), "Delete");
  std::vector<std::string> labels;
  // The label is read before each south, so seven rounds collect the seven entries from "Delete"
  // on.
  for (int i = 0; i < 7; ++i) {
    labels.push_back(menuEntry());
    S();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Delete", "Export", "Duplicate", "Move", "Show", "Hide",
                                              "Set Waypoint Icon"}));
  // Inside an expanded entry west only folds it up and highlights the parent; the menu closes with
  // a further west.
  EXPECT_TRUE(W().good);
  EXPECT_EQ(menuEntry(), "Select Multiple and . . .");
  // A diagonal is refused with the bad click in a menu, whereas the bars and the list ignore it
  // silently.
  EXPECT_TRUE(Key(KEY_BIT_CURSOR, CURSOR_SOUTH_WEST).bad);
  EXPECT_TRUE(W().good);  // west at the top level closes
  EXPECT_EQ(sWindow().pPopupWindow, nullptr);
  EXPECT_EQ(sWindow().eInputState, STATE_OPTIONS_MENU);
}

TEST_F(WptKeys, AMenuLeftOpenByAShutdownIsGoneWhenTheWindowOpensAgain) {
  wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_OPTIONS_MENU);
  E();
  S();
  E();  // "Select Multiple and . . ." expanded
  T_NAV_GROUP_vShutdown();  // the menu task clears all menus
  T_NAV_GROUP_vSetup();
  EXPECT_EQ(sWindow().pPopupWindow, nullptr);
  EXPECT_TRUE(N().good);  // the list takes the key: up to the options bar
  EXPECT_EQ(sWindow().eInputState, STATE_OPTIONS_MENU);
  E();
  EXPECT_EQ(menuEntry(), "New");
  // The highlight and expansion marks live in the menu entries themselves, so marks surviving the
  // shutdown would show up again in this second opening.
  S();
  EXPECT_EQ(menuEntry(), "Select Multiple and . . .");  // nothing else still marked
}

// The unlinked waypoint is the probe: it keeps its status until a collection frees it, which shows
// which handlers run one.
TEST_F(WptKeys, ALeafClosesTheMenuBeforeItsHandlerAndOnlySomeCollectGarbage) {
  const U16 t = track(0, "T", root);
  const U16 g = group("G", root);
  wp("A", g);
  const U16 loose = wp("LOOSE", NONE);  // reached by no group
  T_NAV_GROUP_vSetup();
  // "Open" on a group runs no garbage collection.
  ASSERT_EQ(u16HighlightedId(), g);
  E();
  E();
  EXPECT_EQ(sWindow().u16CurrentGroupID, g);
  EXPECT_EQ(T_NAV_pGetWaypoint(loose)->u8Status, WPT_STATUS_WAYPOINT);
  W();
  // "All Instances" under a track's "Delete" does, after its handler.
  T_NAV_GROUP_bEnterGroup(root, t);
  ASSERT_EQ(u16HighlightedId(), t);
  E();
  EXPECT_EQ(menuEntry(), "Edit");
  // South goes to "Delete", east expands it, and the next south reaches "All Instances".
  S();
  E();
  S();
  EXPECT_EQ(menuEntry(), "All Instances");
  E();
  EXPECT_EQ(sWindow().pPopupWindow, nullptr);
  EXPECT_EQ(T_NAV_pGetWaypoint(loose)->u8Status, WPT_STATUS_FREE);
}

TEST_F(WptKeys, ItemMenusHangFromTheHighlightedRowByKindAndMode) {
  const U16 g = group("G", root);
  const U16 a = wp("A", root);
  const U16 r = route("R", {a}, root);
  const U16 t = track(1, "T", root);
  T_NAV_GROUP_vSetup();
  // The window has not been drawn in this test, so the anchor that item menus hang from is set by
  // hand.
  vSetMenuAnchor({300, 200});
  struct Case {
    U16 u16Item;
    const char* pcFirst;
  };
  // One item of each kind is highlighted in turn; the label is the entry its menu opens on.
  for (const Case& c : {Case{g, "Open"}, Case{a, "Edit"}, Case{r, "Open"}, Case{t, "Edit"}}) {
    T_NAV_GROUP_bEnterGroup(root, c.u16Item);
    EXPECT_TRUE(E().good);
    EXPECT_EQ(menuEntry(), c.pcFirst);
    EXPECT_EQ(sWindow().pPopupWindow->ptAnchor.x, 300);
    EXPECT_EQ(sWindow().pPopupWindow->ptAnchor.y, 200);
    EXPECT_TRUE(reinterpret_cast<POPUP_MENU_WINDOW*>(sWindow().pPopupWindow)->bVeticalCentered);
    X();
  }
  // Search results open the jump menu.
  vSetMode(MODE_SEARCH);
  T_NAV_GROUP_bEnterGroup(root, a);
  E();
  EXPECT_EQ(menuEntry(), "Jump To");
  X();
  // Multi-select: a group's menu opens on "Open" and offers "Select".
  vSetMode(MODE_MULTI_SELECT);
  vSetMultiSelectMode(GROUP_MULTI_SELECT_DELETE);
  T_NAV_GROUP_bEnterGroup(root, g);
  E();
  EXPECT_EQ(menuEntry(), "Open");
  S();
  EXPECT_EQ(menuEntry(), "Select");
  X();
  // Share: "Select" alone, a list of one entry that north and south cannot move.
  vSetMultiSelectMode(GROUP_MULTI_SELECT_SHARE);
  // The highlight is still on the group from the case before; only the multi-select mode has
  // changed.
  E();
  EXPECT_EQ(menuEntry(), "Select");
  EXPECT_TRUE(N().bad);
  EXPECT_TRUE(S().bad);
  EXPECT_EQ(menuEntry(), "Select");
  X();
}

// Width of a label the way the lists measure it.
class WptMenuDraw : public WptKeys {
 protected:
  void SetUp() override {
    WptKeys::SetUp();
    G_TRUETYPE_bInit();
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    pBitmap = G_BUFFERS_pCreateBitmap(800, 480, nullptr, nullptr);
  }
  void TearDown() override {
    G_BUFFERS_vFreeBitmap(pBitmap);
    WptKeys::TearDown();
  }
  // y counts upwards from the bottom of the bitmap, so a menu that hangs down from its anchor
  // covers smaller y values.
  COLOR at(S32 x, S32 y) const { return G_PIXEL_colorGetLogicalPixelProtected(pBitmap, x, y); }
  static COLOR col(int n) { return gCOLOR_pcolColorTable[n]; }
  BITMAP* pBitmap = nullptr;
};

TEST_F(WptMenuDraw, AListIs208WideUpToItsLimitThenGrowsWithItsWidestLabel) {
  // Labels of growing width until the content passes 177 pixels.
  static std::vector<std::string> s_texts;
  // The menu item keeps pointers into this table, which in turn points into the strings. The
  // strings are therefore all added before c_str() is taken, since growing the vector later could
  // move them.
  static std::vector<ARRAY_OF_STRING_PTRS> s_msgs(64);
  s_texts.clear();
  for (int n = 1; n < 64; ++n) s_texts.push_back(std::string(static_cast<size_t>(n), 'm'));
  S32 s32PrevWb = 0;
  bool bCrossed = false;
  for (size_t i = 0; i < s_texts.size() && !bCrossed; ++i) {
    // Each slot gets the same text, so the measured width does not depend on the chosen language.
    for (auto& p : s_msgs[i]) p = s_texts[i].c_str();
    GROUP_MGR_MENU_ITEM item = {};
    item.strName = s_msgs[i];
    S32 Wb = 0, Wo = 0;
    T_NAV_GROUP_vMenuListWidths(&item, &Wb, &Wo);
    EXPECT_EQ(Wo, Wb + 2);
    if (Wb != 208) {
      // The first wider list: content above 177, so at least 178 + 30.
      EXPECT_GE(Wb, 208);
      // The step must come straight after a list of 208, which shows that the narrower labels did
      // not change the width.
      EXPECT_EQ(s32PrevWb, 208);
      bCrossed = true;
    }
    s32PrevWb = Wb;
  }
  // Without this the test would pass unnoticed if no label was wide enough to reach the growth.
  EXPECT_TRUE(bCrossed);
}

TEST_F(WptMenuDraw, AMenuNearTheBottomOrTheRightEdgeMovesOntoTheScreen) {
  GROUP_MGR_MENU_ITEM* pRoot = T_NAV_GROUP_pGetMenuRoot("options");  // five entries: 195 high
  ASSERT_NE(pRoot, nullptr);
  // The menu is drawn without being opened by a key, so the highlight that opening would set is
  // put on the first entry here.
  pRoot->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
  S32 Wb = 0, Wo = 0;
  T_NAV_GROUP_vMenuListWidths(pRoot, &Wb, &Wo);
  const POINT origin = {0, 0};
  // A plain background in colour 35 makes untouched pixels recognisable. It is painted again
  // before the second menu, which would otherwise be checked against remains of the first.
  G_BOX_vDrawFilled(pBitmap, col(35), &origin, 800, 480);
  const POINT low = {100, 50};  // it would hang below the screen
  T_NAV_GROUP_bMenuDraw(pBitmap, pRoot, &low);
  // The outline takes the rows 1 to 197, which is the 195 of the five entries plus one row above
  // and one below.
  EXPECT_EQ(at(150, 1), col(32));  // the outline's bottom row at y = 1
  EXPECT_EQ(at(150, 197), col(32));  // and its top row
  EXPECT_EQ(at(150, 0), col(35));
  EXPECT_EQ(at(150, 198), col(35));
  G_BOX_vDrawFilled(pBitmap, col(35), &origin, 800, 480);
  const POINT right = {700, 400};  // it would pass the right edge
  T_NAV_GROUP_bMenuDraw(pBitmap, pRoot, &right);
  // How far the menu must move left. With a width of 208, for example, dx is 700 + 208 - 799 =
  // 109, and the outline's left column lands at x = 592.
  const S32 dx = 700 + Wb - 799;
  EXPECT_EQ(at(700 + 1 - dx, 210), col(32));  // the outline's left column moved by dx
  EXPECT_EQ(at(700 - dx, 210), col(35));
  EXPECT_EQ(at(700 + 2 - dx, 362), col(241));  // the highlighted first entry's box
}

TEST_F(WptMenuDraw, TheWindowDrawsAnOpenMenuOverItsFrame) {
  wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_OPTIONS_MENU);
  WINDOW_SPECIFICATION spec = {};
  T_NAV_GROUP_vRender(pBitmap, &spec);  // the focused bar sets the anchor's x
  E();
  ASSERT_NE(sWindow().pPopupWindow, nullptr);
  // The colour is checked relative to the anchor, so the test does not depend on where the bar put
  // it.
  const POINT a = sWindow().pPopupWindow->ptAnchor;
  T_NAV_GROUP_vRender(pBitmap, &spec);
  EXPECT_EQ(at(a.x + 2, a.y - 39), col(241));  // the root entry highlighted
}

// ---- Timed notes ----------------------------------------------------------------------------

TEST_F(WptKeys, ANoteOfTwoTicksGoesAtTheThirdTickAfterItWasPosted) {
  char acText[32] = "CANNOT ADD this data!";
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(acText, 2);
  std::strcpy(acText, "changed by the caller");  // the note keeps its own copy
  EXPECT_EQ(note(), "CANNOT ADD this data!");
  T_NAV_vHandleUpdateNAVUITimer();  // the timing starts
  T_NAV_vHandleUpdateNAVUITimer();
  EXPECT_EQ(note(), "CANNOT ADD this data!");
  // One call started the timing and two are counted, so a note of two ticks ends on the third
  // call.
  T_NAV_vHandleUpdateNAVUITimer();
  EXPECT_EQ(T_NAV_GROUP_pGetAlarmWindow(), nullptr);
}

TEST_F(WptKeys, EveryNewNoteIsTimedFromItsOwnStart) {
  // Five ticks need six calls. Four are made before the note is closed and three after it, so the
  // old count has run out when the second note is posted.
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout("first", 5);
  for (int i = 0; i < 4; ++i) T_NAV_vHandleUpdateNAVUITimer();
  T_NAV_GROUP_vExitAlarmMessage();  // closed early, the timer still counting
  for (int i = 0; i < 3; ++i) T_NAV_vHandleUpdateNAVUITimer();
  T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout("second", 2);
  // The second note gets its own starting call and two counted ones, whatever the first note's
  // timer did.
  T_NAV_vHandleUpdateNAVUITimer();
  T_NAV_vHandleUpdateNAVUITimer();
  EXPECT_EQ(note(), "second");
  T_NAV_vHandleUpdateNAVUITimer();
  EXPECT_EQ(T_NAV_GROUP_pGetAlarmWindow(), nullptr);
}

TEST_F(WptKeys, ANoteWithoutTimeOutStaysUntilAKeyWhichIsStillHandled) {
  wp("A", root);
  wp("B", root);
  // Both 0 and 65535 stand for "no time-out"; ten timer calls must leave either note up.
  for (U32 u32Countdown : {0u, 65535u}) {
    T_NAV_GROUP_vSetup();
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout("stays", u32Countdown);
    for (int i = 0; i < 10; ++i) T_NAV_vHandleUpdateNAVUITimer();
    EXPECT_EQ(note(), "stays");
    // One press does two things: it closes the note and still moves the highlight from row 0 to
    // row 1.
    const Click c = S();
    EXPECT_TRUE(c.good);
    EXPECT_EQ(sWindow().u16HighlightIndex, 1);
    EXPECT_EQ(T_NAV_GROUP_pGetAlarmWindow(), nullptr);
    // Closes the window so that the second round opens it afresh, with the highlight on row 0
    // again.
    T_NAV_GROUP_vExitMainWindow();
  }
}

TEST_F(WptKeys, ADataNoticeClosesTheNoteAndNothingElseWhileAMenuIsOpen) {
  const U16 a = wp("A", root);
  T_NAV_GROUP_vSetup();
  vSetInputState(STATE_OPTIONS_MENU);
  E();
  ASSERT_NE(sWindow().pPopupWindow, nullptr);
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout("note", 2);
  MESSAGE_NEW_DATA msg = {};
  // The notice concerns the waypoint that is in the list, so without the open menu the window
  // would have a reason to react.
  msg.FourCharId = FCID_CLWC;
  msg.dbValue.u32Val = a;
  // No timer call is made, so the note's end is due to the notice and not to its two ticks.
  T_NAV_GROUP_vHandleNewData(&msg);
  EXPECT_EQ(T_NAV_GROUP_pGetAlarmWindow(), nullptr);
  EXPECT_EQ(sWindow().eInputState, STATE_OPTIONS_MENU);  // the menu keeps the window as it was
}

// ---- The store's lock ------------------------------------------------------------------------

TEST_F(WptKeys, TheBusyNoticeGivesBackEveryLevelOfTheStoreLockItReleased) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  L_MUTEX_LockWait(RES_NAV_DATA);
  T_NAV_vStartBusy();
  T_NAV_vStopBusy();
  EXPECT_EQ(L_MUTEX_Unlock(RES_NAV_DATA), -23);  // still held once more
  EXPECT_EQ(L_MUTEX_Unlock(RES_NAV_DATA), 0);
  EXPECT_EQ(L_MUTEX_Unlock(RES_NAV_DATA), -22);
}

}  // namespace
