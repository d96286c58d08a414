// What the navigation task asks of the key and menu tasks (their mailboxes are stand-ins
// here, whose messages the test reads): the navigation keys follow the view and pane, EXIT
// answers with a click, the navigation hot menus follow navigation, and the track-memory
// warning comes and goes.
#include <algorithm>
#include <vector>

#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "nav_menu_fixture.h"
#include "screen/t_view.h"
#include "system/menu_priority.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

class NavStandIns : public NavMenus {
 protected:
  // Registrations under the label, and whether every one of them carries the icon.
  static bool AllWithIcon(const std::vector<Message>& v, const char* const* pLabel, const ICON* pIcon) {
    int n = 0;
    for (const Message& m : v) {
      if (m.cmd != CMD_ID_REGISTER_MENU_ITEM || m.add.descriptor.pMenuName != pLabel) continue;
      if (m.add.pMenuIcon != pIcon) return false;
      ++n;
    }
    return n > 0;
  }
};

TEST_F(NavStandIns, TheNavigationKeysFollowTheViewAndPane) {
  View(CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  std::vector<Message> v = NavKeys(Drain(M_KEYB));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].reg.keys, 0x60u);
  EXPECT_EQ(v[0].reg.state, KEY_CHANGE);
  EXPECT_EQ(v[1].reg.keys, 0x200u);
  EXPECT_EQ(v[1].reg.state, KEY_DOWN);
  EXPECT_EQ(v[2].reg.keys, 0x10u);
  EXPECT_EQ(v[2].reg.cursor_mode, CURSOR_8);
  EXPECT_TRUE(v[2].reg.repeat && v[2].reg.accelerate);
  for (const Message& m : v) {
    EXPECT_EQ(m.reg.mailbox, M_NAV);
    EXPECT_EQ(m.reg.usage, REGISTER_VIEW);
  }
  EXPECT_EQ(FloatItem(FCID_OMLC), -380.0f) << "a new view starts the chart geometry afresh";

  // Another navigation pane: nothing more. The sonar pane of view 51: unregistered at once.
  View(CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  EXPECT_TRUE(NavKeys(Drain(M_KEYB)).empty());
  View(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  v = NavKeys(Drain(M_KEYB));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].cmd, CMD_ID_UNREGISTER_FOR_KEYS);
  EXPECT_EQ(v[0].unreg.keys, 0x270u);
  // Its chart pane registers them again.
  H_DATABASE_bUpdateValueS32(FCID_CVAS, SPLIT_RIGHT_WINDOW, P_NORMAL);
  Sync();
  v = NavKeys(Drain(M_KEYB));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].cmd, CMD_ID_REGISTER_FOR_KEYS);
}

TEST_F(NavStandIns, ExitClicksGoodOnlyWhileTheCursorIsActive) {
  PressKey(0x08, KEY_DOWN);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1000), 0);
  H_DATABASE_bUpdateEverythingBoolean(FCID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  PressKey(0x08, KEY_DOWN);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1000), 0);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_ICAC, TRUE), FALSE);
}

// Plus zooms the chart in and minus out by one scale step; the ends of the range refuse.
TEST_F(NavStandIns, PlusAndMinusZoomTheChart) {
  View(CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 10, P_NORMAL);
  PressKey(0x20, KEY_DOWN);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1000), 0);
  EXPECT_EQ(S32Item(FCID_SNCS), 9);
  PressKey(0x20, KEY_DOWN);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1000), 0);
  EXPECT_EQ(S32Item(FCID_SNCS), 9);
  PressKey(0x40, KEY_UP);  // the release does nothing
  PressKey(0x40, KEY_DOWN);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1000), 0);
  EXPECT_EQ(S32Item(FCID_SNCS), 10);
  // The bird's-eye pane zooms its own scale.
  View(BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  const S32 nBirdsEye = S32Item(FCID_SNBS);
  PressKey(0x40, KEY_DOWN);
  Sync();
  EXPECT_EQ(S32Item(FCID_SNBS), std::min(nBirdsEye + 1, 23));
  EXPECT_EQ(S32Item(FCID_SNCS), 10);
}

TEST_F(NavStandIns, TheNavigationHotMenusFollowNavigation) {
  Send(CMD_ID_RUN_SYSTEM);
  std::vector<Message> v = Drain(M_MENU);
  ASSERT_EQ(Added(v, Format_Nav_Directories), 1);

  Gps(5000, 5000);
  const U16 a = AddWaypoint(5000, 6000);
  const U16 b = AddWaypoint(6000, 6000);
  Sync();
  T_NAV_vUpdateCursorToWaypointMenuRegistration();  // waypoints exist now
  EXPECT_TRUE(AllWithIcon(Drain(M_MENU), Cursor_To_Waypoint, &CursorTo_icon));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  v = Drain(M_MENU);
  EXPECT_EQ(Added(v, Cancel_Navigation), 1);
  EXPECT_EQ(Added(v, Save_Current_Route), 0) << "a go-to has nothing to save";

  // A go-to that becomes a route offers "Save Current Route" in the 14 navigation panes.
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(b));
  v = Drain(M_MENU);
  EXPECT_EQ(Added(v, Save_Current_Route), 14);
  EXPECT_TRUE(AllWithIcon(v, Save_Current_Route, &Save_icon));

  // Travelling a saved route offers "Reverse".
  H_DATABASE_bUpdateValueS32(FCID_CCRT, 2, P_NORMAL);
  Sync();
  v = Drain(M_MENU);
  EXPECT_EQ(Added(v, Reverse), 14);
  EXPECT_TRUE(AllWithIcon(v, Reverse, &route_icon));

  // A target, then a grid in its place: each offers its removal with its picture.
  T_NAV_vAddWaypointTarget(a);
  EXPECT_TRUE(AllWithIcon(Drain(M_MENU), Remove_Target, &RemoveTarg_icon));
  T_NAV_vAddWaypointGrid(a);
  EXPECT_TRUE(AllWithIcon(Drain(M_MENU), Remove_Grid, &RemoveGrid_icon));

  T_NAV_vEndNavigationNow();
  v = Drain(M_MENU);
  EXPECT_TRUE(AllWithIcon(v, Save_Current_Track, &Save_icon));
  EXPECT_TRUE(AllWithIcon(v, Clear_Current_Track, &clear_icon));
  EXPECT_EQ(Removed(v, Reverse), 14);
  EXPECT_EQ(Removed(v, Cancel_Navigation), 1);
  EXPECT_EQ(Removed(v, Save_Current_Route), 14);
  EXPECT_EQ(Removed(v, Skip_Next_Waypoint), 14);
  EXPECT_EQ(Added(v, Save_Current_Track), 14);
  EXPECT_EQ(Added(v, Clear_Current_Track), 14);
}

// Ten minutes of recording left at the interval: the warning shows over every view until a
// key or for ten more recording attempts, and comes back only after there was room again.
TEST_F(NavStandIns, TheTrackMemoryWarning) {
  SetRunState(4);  // no log: the track is filled in memory
  S32 x = 100000;
  const auto fill = [](U16 u16Free) {
    L_MUTEX_LockWait(RES_NAV_DATA);
    TRACK* pTrack = T_NAV_pGetCurrentTrackPtr();
    U_NAV_vClearTrack(&pTrack->sHeader);
    for (S32 i = 0; pTrack->sHeader.u16Count < TRACK_MAX_COUNT - u16Free; ++i) {
      U_NAV_vAddTrackPoint(pTrack, POINT{-1000000 + 10 * i, 1000}, 0, FALSE);
    }
    L_MUTEX_Unlock(RES_NAV_DATA);
  };
  const auto attempt = [&](S32 nInterval) {
    H_DATABASE_bUpdateValueS32(FCID_SNTI, nInterval, P_NORMAL);
    for (S32 i = 0; i < nInterval; ++i) {
      Gps(x += 100, 1000);
      Tick();
    }
  };
  // The warning takes EXIT while it shows (its layer goes to the view task, a stand-in here).
  bool bShown = false;
  const auto shown = [&] {
    for (const Message& m : Drain(M_KEYB)) {
      if (m.cmd == CMD_ID_REGISTER_FOR_KEYS && m.reg.keys == 0x08) bShown = true;
      if (m.cmd == CMD_ID_UNREGISTER_FOR_KEYS && m.unreg.keys == 0x08) bShown = false;
    }
    return bShown;
  };

  fill(60);
  attempt(10);  // 600 s left is not less than 600
  EXPECT_FALSE(shown());
  attempt(10);  // 59 places: 590 s
  EXPECT_TRUE(shown());
  PressKey(0x20, KEY_DOWN);
  EXPECT_FALSE(shown()) << "any key removes it";
  attempt(10);
  EXPECT_FALSE(shown()) << "not again before there was room";

  fill(0);
  U_NAV_vClearTrack(&T_NAV_pGetCurrentTrackPtr()->sHeader);
  attempt(1);  // room again
  fill(100);
  attempt(5);  // 500 s left
  EXPECT_TRUE(shown());
  for (int i = 2; i <= 10; ++i) attempt(5);
  EXPECT_TRUE(shown());
  attempt(5);
  EXPECT_FALSE(shown()) << "gone after ten more attempts";
}

}  // namespace
