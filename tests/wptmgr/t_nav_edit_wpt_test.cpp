// Edit-waypoint page: the digit ranges of the position texts, hemisphere letters, the
// longitude check when a changed value is left, the icon cycle, the name's growth and trim,
// a man-overboard waypoint's short walk, EXIT and the callbacks, and a save that lasts.
#include "nav_edit_fixture.h"

#include <cmath>

#include "nav/nv_math.h"
#include "nav/u_nav_format.h"
#include "nav/t_nav_twr_waypoint.h"

namespace {

std::vector<U32> g_saved, g_cancelled;
void OnSave(U32 u32Slot) { g_saved.push_back(u32Slot); }
void OnCancel(U32 u32Slot) { g_cancelled.push_back(u32Slot); }

class EditWaypoint : public NavEditTest {
 protected:
  static constexpr U16 kSlot = 12;

  void SetUp() override {
    NavEditTest::SetUp();
    g_saved.clear();
    g_cancelled.clear();
    H_DATABASE_bUpdateValueU32(FCID_SIPF, F_DD_MM_MMM, P_NORMAL);
  }

  // A waypoint at dLat, dLon degrees (south and west negative).
  static void PlaceAt(double dLat, double dLon, const char* pcName = "ABC", U8 u8Status = WPT_STATUS_WAYPOINT) {
    const POSITION pos{dLat, dLon};
    POINT pt{0, 0};
    nv_DegrToMeter(&pos, &pt);
    Place(kSlot, pcName, 1700000000, 7, pt.x, pt.y);
    ::EditWaypoint(kSlot, [&](WAYPOINT& w) { w.u8Status = u8Status; });
    Settle();
  }
  static void Open() { T_NAV_EDIT_vEditWaypointSetup(kSlot, OnSave, OnCancel, Edit_Waypoint_Title); }
  static void Times(KeyResult (*f)(), int n) {
    for (int i = 0; i < n; ++i) f();
  }
  static POSITION Stored() {
    POSITION pos{0, 0};
    nv_MeterToDegr(&T_NAV_pGetWaypoint(kSlot)->pt, &pos);
    return pos;
  }
};

TEST_F(EditWaypoint, LatitudeDigitRangesAndASaveThatKeepsTheLongitude) {
  PlaceAt(45.0 + 58.5 / 60.0, -179.0);  // N 45º58.500'
  const S32 s32X = T_NAV_pGetWaypoint(kSlot)->pt.x;
  Open();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_WAYPOINT);
  Down();
  Right();                   // hemisphere letter
  EXPECT_TRUE(Up().good);    // S
  Up();                      // N again
  Right();                   // tens of degrees, after the blank: 0 to 7
  Times(Down, 4);            // 0
  Down();                    // 7
  Down();                    // 6
  Right();
  Right();                   // tens of minutes: 5 after the degree sign
  Up();                      // 0
  Times(Right, 5);           // past the last digit: to the longitude row
  Times(Up, 1);              // longitude row -> latitude row
  Times(Down, 3);            // longitude, icon, Save
  EXPECT_TRUE(Right().good);  // save
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(g_saved, std::vector<U32>{kSlot});
  EXPECT_EQ(T_NAV_pGetWaypoint(kSlot)->pt.x, s32X);
  EXPECT_NEAR(Stored().lat, 65.0 + 8.5 / 60.0, 1e-4);
  // The change is in the store's files.
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_NEAR(Stored().lat, 65.0 + 8.5 / 60.0, 1e-4);
  EXPECT_EQ(T_NAV_pGetWaypoint(kSlot)->pt.x, s32X);
}

TEST_F(EditWaypoint, LongitudeHundredsAndTheCheckWhenLeavingIt) {
  PlaceAt(45.0, -179.0);
  Open();
  Down();
  Down();
  Right();                    // W
  EXPECT_TRUE(Up().good);     // E
  Up();                       // W
  Right();                    // hundreds: 1 after the blank
  Up();                       // 0
  Down();                     // 1
  Right();
  Right();                    // units of degrees: 9
  EXPECT_TRUE(Left().good);   // back on the tens
  Times(Up, 2);               // 199
  // Leaving an invalid longitude is refused three ways; the value stays open.
  KeyResult r = Exit();
  EXPECT_TRUE(r.bad && !r.good);
  Times(Left, 2);  // to the hemisphere letter
  EXPECT_TRUE(Left().bad);
  Times(Right, 8);  // to the last digit
  EXPECT_TRUE(Right().bad);
  // Back to 179: leaving is fine now.
  Times(Left, 6);  // the tens of degrees
  Times(Down, 2);
  EXPECT_TRUE(Exit().good);
  EXPECT_TRUE(Exit().good);  // changed: asks
  EXPECT_TRUE(ConfirmationShown());
  EXPECT_TRUE(g_cancelled.empty() && g_saved.empty());
  T_NAV_vEWCancel();
  EXPECT_EQ(g_cancelled, std::vector<U32>{kSlot});
  EXPECT_NEAR(Stored().lon, -179.0, 1e-4);
}

TEST_F(EditWaypoint, IconCycleSkipsTheManOverboardIcon) {
  PlaceAt(45.0, -80.0);
  ::EditWaypoint(kSlot, [](WAYPOINT& w) { w.u8Icon = 0; });
  Open();
  Times(Down, 3);
  Right();
  struct Step {
    bool bUp;
    U8 u8Expect;
  };
  // 0 north 70; 70 south 0; 29 south 31; 31 north 29.
  const Step aSteps[] = {{true, 70}, {false, 0}};
  for (const Step& s : aSteps) {
    s.bUp ? Up() : Down();
  }
  Times(Down, 29);  // 29
  Down();           // 31
  Right();          // to Save
  Right();
  EXPECT_EQ(T_NAV_pGetWaypoint(kSlot)->u8Icon, 31);
  Open();
  Times(Down, 3);
  Right();
  Up();  // 29
  Right();
  Right();
  EXPECT_EQ(T_NAV_pGetWaypoint(kSlot)->u8Icon, 29);
  Open();
  Times(Down, 3);
  Right();
  Times(Down, 40);  // 29 -> 70 (over 30)
  EXPECT_TRUE(Down().good);  // 0
  Up();                      // 70
  Right();
  Right();
  EXPECT_EQ(T_NAV_pGetWaypoint(kSlot)->u8Icon, 70);
}

TEST_F(EditWaypoint, NameGrowsByABlankAndTrimsWhenLeft) {
  PlaceAt(45.0, -80.0, "ABC");
  Open();
  Right();           // name, first unit
  Times(Right, 2);   // on C
  Right();           // appends a blank: "ABC "
  Right();           // and another: "ABC  "
  Up();              // the fifth unit: blank -> next in the alphabet
  EXPECT_TRUE(Left().good);  // the blank before it is not the last unit: kept
  Right();
  Down();            // back to a blank
  Right();           // past the fifth unit: trims and goes to the latitude row
  Times(Down, 3);
  Right();
  EXPECT_STREQ(T_NAV_pGetWaypoint(kSlot)->sName, "ABC");
  // In a narrow language west from the second unit leaves the name.
  Open();
  Right();
  Right();
  Left();
  EXPECT_TRUE(Down().good);  // on the Name row: down goes to the latitude row
  Exit();
  EXPECT_EQ(g_cancelled, std::vector<U32>{kSlot});
}

TEST_F(EditWaypoint, ManOverboardWaypointReachesOnlyNameAndSave) {
  PlaceAt(45.0, -80.0, "MOB", WPT_STATUS_MOB);
  Open();
  Down();  // Name -> Save
  EXPECT_TRUE(Up().good);  // Save -> Name
  Down();
  Left();  // Save -> Name
  Right();
  Times(Right, 4);  // fifth unit
  Right();          // -> Save
  Right();          // save
  EXPECT_EQ(g_saved, std::vector<U32>{kSlot});
  EXPECT_STREQ(T_NAV_pGetWaypoint(kSlot)->sName, "MOB");
}

}  // namespace
