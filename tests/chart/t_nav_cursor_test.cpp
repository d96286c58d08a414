// The chart cursor on the navigation task (steps, limits, course-up, snapping onto a
// waypoint and the menus that follow), marks, the waypoint and route menus' actions, target
// and grid, and going to the cursor.
#include <filesystem>
#include <string>
#include <vector>

#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav_menu_fixture.h"
#include "system/menu_priority.h"
#include "wptmgr/t_nav_edit.h"

namespace {

constexpr S32 kBoat = 5000;
constexpr S32 kOnePixelPerMetre = 1 << 20;  // 'ICPM'

class NavCursor : public NavMenus {
 protected:
  void SetUp() override {
    NavMenus::SetUp();
    Gps(kBoat, kBoat);
    H_DATABASE_bUpdateEverythingS32(FCID_ICPM, kOnePixelPerMetre, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_ICHH, 0.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
    View(CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    Drain(M_KEYB);
    Drain(M_MENU);
  }

  static void Cursor(CURSOR_POSITION eDir, U32 u32Count, KEY_STATE state) {
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = 0x10;
    pMsg->state = state;
    pMsg->count = u32Count;
    pMsg->cursor = eDir;
    ASSERT_EQ(L_MBOX_SendWait(M_NAV, pMsg, NORMAL_PRIORITY, kNavTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }
  static POINT CursorAt() { return POINT{S32Item(FCID_ICLN), S32Item(FCID_ICLT)}; }
  static void PutCursor(S32 x, S32 y, float fHeading = 0.0f) {
    H_DATABASE_bUpdateEverythingBoolean(FCID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_ICLN, x, P_NORMAL, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_ICLT, y, P_NORMAL, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_ICHD, fHeading, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  }
  static void ClearClicks() {
    while (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0) {
    }
    while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0) {
    }
  }
  static bool Clicked(SEMA sema) { return L_SEMA_WaitTicks(sema, 1000) == 0; }
  static U16 Route(std::vector<U16> points) {
    ROUTE r = {};
    r.u32DateTime = 1700000000;
    for (U16 p : points) r.anWaypoint[r.nCount++] = p;
    return T_NAV_nAddRoute(&r);
  }
  // The action list registered under a label, as the menu task received it.
  static const M_ACTION_LIST_PARAMETERS* List(const std::vector<Message>& v, const char* const* pLabel) {
    for (const Message& m : v)
      if (m.cmd == CMD_ID_REGISTER_MENU_ITEM && m.add.descriptor.pMenuName == pLabel)
        return &m.add.descriptor.parameters.actionList;
    return nullptr;
  }
  static size_t Files(const char* pcDir) {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(pcDir[0] == '/' ? std::string(pcDir) : pcDir, ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
      ++n;
    return n;
  }
  size_t HostFiles(const char* pcDir) const { return Files(host(pcDir).c_str()); }
};

// The first event of a press moves one pixel, the repeats 6n - 5 pixels up to n = 10 and
// 2n + 35 from n = 11; the first event activates the cursor at the boat.
TEST_F(NavCursor, StepsGrowWithTheRepeatCount) {
  Cursor(CURSOR_EAST, 1, KEY_DOWN);
  EXPECT_TRUE(H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE));
  EXPECT_EQ(CursorAt().x, kBoat + 1);
  EXPECT_EQ(CursorAt().y, kBoat);
  const struct {
    U32 n;
    S32 pixels;
  } steps[] = {{2, 7}, {10, 55}, {11, 57}, {12, 59}};
  for (const auto& step : steps) {
    const POINT before = CursorAt();
    Cursor(CURSOR_NORTH_WEST, step.n, KEY_DOWN);
    EXPECT_EQ(CursorAt().x, before.x - step.pixels) << step.n;
    EXPECT_EQ(CursorAt().y, before.y + step.pixels) << step.n;
  }
  // EXIT was registered with the cursor.
  bool bExit = false;
  for (const Message& m : Drain(M_KEYB)) bExit |= m.cmd == CMD_ID_REGISTER_FOR_KEYS && m.reg.keys == 0x08;
  EXPECT_TRUE(bExit);
}

TEST_F(NavCursor, LatitudeStopsAndLongitudeWraps) {
  PutCursor(20038300, 15433197);
  ClearClicks();
  Cursor(CURSOR_NORTH_EAST, 1, KEY_DOWN);
  EXPECT_TRUE(Clicked(SEMA_KEYCLICK_GOOD));
  EXPECT_EQ(CursorAt().y, 15433198);
  EXPECT_EQ(CursorAt().x, 20038301 - 40076600) << "the date line wraps to the west";
  Cursor(CURSOR_NORTH, 1, KEY_DOWN);
  EXPECT_TRUE(Clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(CursorAt().y, 15433198);
}

// Course-up: the screen offset is turned back by the heading, so with the chart heading east
// "up" moves the cursor east.
TEST_F(NavCursor, CourseUpTurnsTheOffset) {
  H_DATABASE_bUpdateEverythingBoolean(FCID_SCUV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  PutCursor(kBoat, kBoat, 90.0f);
  Cursor(CURSOR_NORTH, 5, KEY_DOWN);  // 25 pixels
  EXPECT_EQ(CursorAt().x, kBoat + 25);
  EXPECT_EQ(CursorAt().y, kBoat);
}

// Without a chart scale no pixel can be turned into metres: refused, nothing published.
TEST_F(NavCursor, NoScaleRefuses) {
  for (S32 nScale : {0, -5}) {
    H_DATABASE_bUpdateValueS32(FCID_ICPM, nScale, P_NORMAL);
    ClearClicks();
    Cursor(CURSOR_EAST, 1, KEY_DOWN);
    EXPECT_TRUE(Clicked(SEMA_KEYCLICK_BAD));
    EXPECT_FALSE(H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE));
  }
}

// Releasing near a waypoint snaps onto it after the stop timer: the waypoint list takes the
// place of "Mark" and the routes through it get their menus; repeats that follow at once
// leave the cursor on the waypoint.
TEST_F(NavCursor, ReleasingNearAWaypointSnapsAndBringsItsMenus) {
  const U16 wp = AddWaypoint(kBoat + 4, kBoat);
  const U16 other = AddWaypoint(kBoat + 500, kBoat + 500);
  const U16 route = Route({other, wp});
  ASSERT_NE(route, NAV_ID_NONE);
  Cursor(CURSOR_EAST, 1, KEY_DOWN);
  Drain(M_MENU);
  Cursor(CURSOR_UP, 1, KEY_UP);
  ASSERT_TRUE(TEST_bWaitFor([&] { return U32Item(FCID_ICWP) == wp; }, 30000)) << "the cursor never snapped";
  Sync();
  EXPECT_EQ(CursorAt().x, kBoat + 4);
  const std::vector<Message> v = Drain(M_MENU);
  const M_ACTION_LIST_PARAMETERS* pList = List(v, Waypoint);
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->numberChoices, 5u);
  EXPECT_EQ(pList->pActionListChoices[3], Target) << "no position-hold entry";
  EXPECT_EQ(pList->pActionListChoices[4], Grid);
  EXPECT_EQ(pList->FourCharId, FCID_ICWP);
  EXPECT_EQ(Removed(v, Mark), 1);
  ASSERT_NE(List(v, Route0), nullptr);
  EXPECT_EQ(List(v, Route0)->numberChoices, 4u);
  EXPECT_EQ(S32Item(FCID_IRT0), static_cast<S32>(route));

  // A new press: its first repeats rest on the waypoint.
  Cursor(CURSOR_EAST, 1, KEY_DOWN);
  const POINT moved = CursorAt();
  Cursor(CURSOR_EAST, 2, KEY_DOWN);
  EXPECT_EQ(CursorAt().x, moved.x + 7);

  // EXIT drops the cursor and its waypoint list.
  Drain(M_MENU);
  PressKey(0x08, KEY_DOWN);
  EXPECT_EQ(U32Item(FCID_ICWP), NAV_ID_NONE);
  EXPECT_EQ(Removed(Drain(M_MENU), Waypoint), 1);
}

// A route through the cursor waypoint loses its travel entries while it is travelled and gets
// them back when navigation ends; with the cursor gone by then, its menu stays away.
TEST_F(NavCursor, EndingTheTravelOfACursorRouteBringsBackItsTravelEntries) {
  const U16 wp = AddWaypoint(kBoat + 4, kBoat);
  const U16 other = AddWaypoint(kBoat + 500, kBoat + 500);
  const U16 route = Route({other, wp});
  ASSERT_NE(route, NAV_ID_NONE);
  PutCursor(kBoat + 4, kBoat);
  T_NAV_vUpdateCursorWaypoint(wp);
  Sync();
  std::vector<Message> v = Drain(M_MENU);
  ASSERT_NE(List(v, Route0), nullptr);
  EXPECT_EQ(List(v, Route0)->numberChoices, 4u);

  T_NAV_vTravelSavedRoute(route, 0, FALSE);
  Sync();
  v = Drain(M_MENU);
  ASSERT_NE(List(v, Route0), nullptr);
  EXPECT_EQ(List(v, Route0)->numberChoices, 2u) << "travelled: Edit and Delete only";

  T_NAV_vEndNavigationOnly();  // the "No" of "Save Current Route"
  Sync();
  v = Drain(M_MENU);
  EXPECT_EQ(Removed(v, Route0), 1);
  ASSERT_NE(List(v, Route0), nullptr);
  EXPECT_EQ(List(v, Route0)->numberChoices, 4u);
  EXPECT_EQ(S32Item(FCID_IRT0), static_cast<S32>(route));

  // Travelled again, the cursor leaves the waypoint before the end: no menu comes back.
  T_NAV_vTravelSavedRoute(route, 0, FALSE);
  T_NAV_vUpdateCursorWaypoint(NAV_ID_NONE);
  Sync();
  Drain(M_MENU);
  T_NAV_vEndNavigationOnly();
  Sync();
  EXPECT_EQ(List(Drain(M_MENU), Route0), nullptr);
}

TEST_F(NavCursor, MarkCreatesAWaypointOnceAtAPlace) {
  // Without a fix: nothing.
  H_DATABASE_vDeleteEntry(FCID_ILAT);
  const S16 nBefore = T_NAV_TWR_nGetWaypointsUsed();
  T_NAV_vHandleMark();
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nBefore);

  // At the boat, with the depth held at 655.35 m.
  Gps(kBoat, kBoat);
  H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, 700.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  T_NAV_vHandleMark();
  const U16 u16Slot = T_NAV_nFindWaypointAtPosition(kBoat, kBoat, TRUE);
  ASSERT_NE(u16Slot, NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Slot)->u16Depth, 65535);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Slot)->u8Status, WPT_STATUS_WAYPOINT);
  EXPECT_EQ(U32Item(FCID_CLWC), u16Slot);
  EXPECT_TRUE(TEST_bWaitFor([&] { return HostFiles(NAV_DIR_WAYPOINTS) > 0; }, 30000)) << "no waypoint file";

  // Again at the same place: reported, not created.
  const S16 nAfter = T_NAV_TWR_nGetWaypointsUsed();
  T_NAV_vHandleMark();
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nAfter);

  // At the chart cursor: depth 0, and it becomes the cursor waypoint.
  PutCursor(kBoat + 300, kBoat - 200);
  T_NAV_vHandleMark();
  const U16 u16AtCursor = T_NAV_nFindWaypointAtPosition(kBoat + 300, kBoat - 200, TRUE);
  ASSERT_NE(u16AtCursor, NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16AtCursor)->u16Depth, 0);
  EXPECT_EQ(U32Item(FCID_ICWP), u16AtCursor);
}

// The named marks share "Mark"'s rules; the name is cut to 11 characters.
TEST_F(NavCursor, NamedMarksTakeTheirNameIconAndPlace) {
  POINT pt = {1, 2};
  BOOLEAN bValid = TRUE;
  H_DATABASE_vDeleteEntry(FCID_ILAT);
  T_NAV_vHandleNamedMarkWithIcon("REEF", 7, &pt, &bValid);
  EXPECT_FALSE(bValid);
  EXPECT_EQ(pt.x, 1);

  Gps(kBoat, kBoat);
  T_NAV_vHandleNamedMarkWithIcon("A NAME TOO LONG", 7, &pt, &bValid);
  EXPECT_TRUE(bValid);
  EXPECT_EQ(pt.x, kBoat);
  EXPECT_EQ(pt.y, kBoat);
  const U16 u16Slot = T_NAV_nFindWaypointAtPosition(kBoat, kBoat, TRUE);
  ASSERT_NE(u16Slot, NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Slot)->u8Icon, 7);
  EXPECT_EQ(std::string(T_NAV_pGetWaypoint(u16Slot)->sName), "A NAME TOO ");

  // At a given place: depth from 'IDEP' held at 655.35 m, 0 while the cursor is active;
  // a place already taken stores nothing.
  H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, 700.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  const POINT a = {kBoat + 500, kBoat};
  T_NAV_vHandleNamedMarkWithoutUpdatingPos("DEEP", 3, &a, &bValid);
  const U16 u16A = T_NAV_nFindWaypointAtPosition(a.x, a.y, TRUE);
  ASSERT_NE(u16A, NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16A)->u16Depth, 65535);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16A)->u8Icon, 3);
  const S16 nUsed = T_NAV_TWR_nGetWaypointsUsed();
  T_NAV_vHandleNamedMarkWithoutUpdatingPos("AGAIN", 3, &a, nullptr);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nUsed);
  T_NAV_vHandleNamedMarkWithoutUpdatingPos("NONE", 3, nullptr, &bValid);
  EXPECT_FALSE(bValid);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nUsed);
  PutCursor(kBoat + 900, kBoat);
  const POINT b = {kBoat + 700, kBoat};
  T_NAV_vHandleNamedMarkWithoutUpdatingPos(nullptr, 0, &b, nullptr);
  const U16 u16B = T_NAV_nFindWaypointAtPosition(b.x, b.y, TRUE);
  ASSERT_NE(u16B, NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16B)->u16Depth, 0);
  EXPECT_EQ(U32Item(FCID_ICWP), u16B) << "the new mark is the cursor waypoint";

  // The plain named mark goes to the cursor with icon 0.
  T_NAV_vHandleNamedMark("CURSOR");
  const U16 u16C = T_NAV_nFindWaypointAtPosition(kBoat + 900, kBoat, TRUE);
  ASSERT_NE(u16C, NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16C)->u8Icon, 0);
}

// The mark key marks with the default icon, or leaves it to the icon chooser.
TEST_F(NavCursor, MarkKeyUsesTheDefaultIconOrTheChooser) {
  H_DATABASE_bUpdateEverythingU32(FCID_SWDI, 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_STOS, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_vHandleMarkKey();
  const U16 u16Slot = T_NAV_nFindWaypointAtPosition(kBoat, kBoat, TRUE);
  ASSERT_NE(u16Slot, NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Slot)->u8Icon, 5);
  EXPECT_EQ(U32Item(FCID_CLWC), u16Slot);

  Gps(kBoat + 400, kBoat);
  H_DATABASE_bUpdateEverythingU32(FCID_STOS, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  const S16 nUsed = T_NAV_TWR_nGetWaypointsUsed();
  T_NAV_vHandleMarkKey();
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nUsed) << "the chooser marks only once an icon is chosen";
}

// The waypoint menu's actions on the cursor waypoint: delete refused while a route uses it,
// target and grid exclude each other.
TEST_F(NavCursor, WaypointActions) {
  const U16 a = AddWaypoint(kBoat, kBoat + 1000);
  const U16 b = AddWaypoint(kBoat + 1000, kBoat + 1000);
  T_NAV_vCursorToWaypoint(a);
  EXPECT_EQ(U32Item(FCID_ICWP), a);
  EXPECT_EQ(CursorAt().y, kBoat + 1000);
  const std::vector<Message> v = Drain(M_MENU);
  const M_ACTION_LIST_PARAMETERS* pList = List(v, Waypoint);
  ASSERT_NE(pList, nullptr);
  MENU_ACTION* const* f = pList->pt2Function;

  // Go To, then Delete: refused, the waypoint is in the current route.
  f[2]();
  EXPECT_EQ(U32Item(FCID_INIP), 1u);
  EXPECT_EQ(U32Item(FCID_IDWP), a);
  ClearClicks();
  f[1]();
  EXPECT_TRUE(Clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(SlotStatus(a), WPT_STATUS_WAYPOINT);

  // Grid, then Target: the target removes the grid and its item.
  f[4]();
  EXPECT_EQ(U32Item(FCID_IGWP), a);
  Drain(M_MENU);
  f[3]();
  EXPECT_EQ(U32Item(FCID_ITWP), a);
  EXPECT_EQ(U32Item(FCID_IGWP), NAV_ID_NONE);
  const std::vector<Message> w = Drain(M_MENU);
  EXPECT_EQ(Added(w, Remove_Target), 14);
  EXPECT_EQ(Removed(w, Remove_Grid), 14);
  T_NAV_vRemoveTarget();
  EXPECT_EQ(U32Item(FCID_ITWP), NAV_ID_NONE);

  // A waypoint in no route is deleted with its group links.
  T_NAV_vCancelNavigation();
  T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), b);
  T_NAV_vCursorToWaypoint(b);
  ClearClicks();
  f[1]();
  EXPECT_TRUE(Clicked(SEMA_KEYCLICK_GOOD));
  EXPECT_EQ(SlotStatus(b), WPT_STATUS_FREE);
}

// "Go To" with the cursor on open water offers "GoTo Position", which makes a temporary
// waypoint there, the cursor waypoint, and navigates to it.
TEST_F(NavCursor, GoToTheCursorPosition) {
  PutCursor(kBoat + 2000, kBoat);
  Drain(M_MENU);
  T_NAV_vHandleGoTo();
  const std::vector<Message> v = Drain(M_MENU);
  bool bPosition = false, bNavData = false;
  for (const Message& m : v) {
    if (m.cmd != CMD_ID_REGISTER_FLOATING_MENU_ITEM) continue;
    bPosition |= m.add.descriptor.pMenuName == GoTo_Position;
    bNavData |= m.add.descriptor.pMenuName == Nav_Data;
  }
  EXPECT_TRUE(bPosition && bNavData);
  T_NAV_vHandleGoTo_GoToCursorPosition();
  const U16 u16Dest = static_cast<U16>(U32Item(FCID_IDWP));
  EXPECT_EQ(U32Item(FCID_INIP), 1u);
  EXPECT_EQ(SlotStatus(u16Dest), WPT_STATUS_TEMPORARY);
  EXPECT_EQ(U32Item(FCID_ICWP), u16Dest);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Dest)->pt.x, kBoat + 2000);

  // With the cursor on a waypoint that one route uses, "GoTo Menu" opens instead.
  const U16 a = AddWaypoint(kBoat, kBoat + 3000);
  const U16 b = AddWaypoint(kBoat + 100, kBoat + 3000);
  Route({a, b});
  T_NAV_vCursorToWaypoint(b);
  Drain(M_MENU);
  T_NAV_vHandleGoTo();
  bool bInfo = false;
  for (const Message& m : Drain(M_MENU)) bInfo |= m.cmd == CMD_ID_ACTIVATE_INFO_MENU;
  EXPECT_TRUE(bInfo);
}

// "Cursor To Waypoint" and "Nav Data" open their select lists, or refuse with no waypoint;
// the waypoint chosen in the first takes the cursor.
TEST_F(NavCursor, CursorToWaypointAndNavDataOpenTheirLists) {
  ClearClicks();
  T_NAV_vSelectWaypointToCursorTo();
  EXPECT_TRUE(Clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  T_NAV_vHandleGoTo_NavData();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);

  const U16 a = AddWaypoint(kBoat + 800, kBoat + 900);
  ClearClicks();
  T_NAV_vSelectWaypointToCursorTo();
  EXPECT_TRUE(Clicked(SEMA_KEYCLICK_GOOD));
  ASSERT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_SELECT_WAYPOINT);
  Cursor(CURSOR_SOUTH, 1, KEY_DOWN);  // from the sort row to the only entry
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_SELECT_WAYPOINT);
  Cursor(CURSOR_EAST, 1, KEY_DOWN);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(U32Item(FCID_ICWP), a);
  EXPECT_EQ(CursorAt().x, kBoat + 800);
  EXPECT_EQ(CursorAt().y, kBoat + 900);

  ClearClicks();
  T_NAV_vHandleGoTo_NavData();
  EXPECT_TRUE(Clicked(SEMA_KEYCLICK_GOOD));
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_SELECT_TWR_POINT);
  PressKey(0x08, KEY_DOWN);  // EXIT closes the list
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

}  // namespace
