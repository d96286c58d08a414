// Popup forms of the waypoint manager in the test process: default names and their counters,
// stepping per mask letter, the cursor walk, EXIT with and without changes and the counter
// given back, validation of names and positions, and the waypoint and group forms saving
// into the store (and lasting a restart of it).
#include "nav_edit_fixture.h"

#include <cmath>

#include "graphics/g_color.h"
#include "graphics/g_string.h"
#include "nav/nv_math.h"
#include "nav/t_nav_defaultname.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/u_nav_format.h"
#include "nav/nav_store_edit.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

constexpr U16 NONE = 0xFFFF;

class Forms : public NavEditTest {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);
    T_NAV_vInitTracksWaypointsRoutes();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    TextSetLanguage(LANGUAGE_ENGLISH);
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, kKeyTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, kViewTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueU32(FCID_SIPF, F_DD_MM_MMM, P_NORMAL);
    home = T_NAV_GROUP_DATA_nGetRootGroup();
    vSetPopupWindow(nullptr);
    vSetEditMenuChange(FALSE);
    vSetNewWaypointCreated(FALSE);
    vSetNewGroupCreated(FALSE);
  }
  void TearDown() override {
    T_NAV_GROUP_vShutdown();
    vSetPopupWindow(nullptr);
    NavEditTest::TearDown();
  }

  static U16 wp(const char* pcName, double dLat = 45.0, double dLon = -93.0, U16 u16Group = NONE) {
    WAYPOINT w = {};
    w.u8Status = WPT_STATUS_WAYPOINT;
    w.u8Icon = 7;
    w.u32DateTime = 1700000000;
    const POSITION pos{dLat, dLon};
    nv_DegrToMeter(&pos, &w.pt);
    std::memcpy(w.sName, pcName, std::min(std::strlen(pcName), sizeof w.sName));
    const U16 u16Id = T_NAV_nAddWaypoint(&w, FALSE);
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    }
    return u16Id;
  }
  static void Boat(double dLat, double dLon) {
    const POSITION pos{dLat, dLon};
    POINT pt{0, 0};
    nv_DegrToMeter(&pos, &pt);
    H_DATABASE_bUpdateValueS32(FCID_ILAT, pt.y, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_ILON, pt.x, P_NORMAL);
  }
  static void Browse(U16 u16Group, U16 u16Highlight = NONE) {
    T_NAV_GROUP_vSetup();
    T_NAV_GROUP_bEnterGroup(u16Group, u16Highlight);
  }

  static POPUP_EDIT_WINDOW* Form() { return reinterpret_cast<POPUP_EDIT_WINDOW*>(sWindow().pPopupWindow); }
  static bool Open() { return sWindow().pPopupWindow != nullptr && sWindow().pPopupWindow->bActive; }
  static EDIT_FIELD& Row(int i) { return Form()->pEditFields[i]; }
  static int Selected() {
    for (int i = 0; Row(i).name != nullptr; ++i)
      if (Row(i).highlight >= 0) return i;
    return -1;
  }

  static KeyResult Key(U32 u32Key, CURSOR_POSITION cursor = CURSOR_UP) {
    for (SEMA s : {SEMA_KEYCLICK_GOOD, SEMA_KEYCLICK_BAD, SEMA_VIEW_UPDATE}) L_SEMA_SetPending(s);
    MSG_KEY_CHANGE msg = {};
    msg.Header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = u32Key;
    msg.state = KEY_DOWN;
    msg.cursor = cursor;
    KeyResult r{};
    r.consumed = T_NAV_GROUP_bEditWindowHandleKeys(sWindow().pPopupWindow, &msg) != FALSE;
    r.good = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    r.bad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    return r;
  }
  static KeyResult Up() { return Key(KEY_BIT_CURSOR, CURSOR_NORTH); }
  static KeyResult Down() { return Key(KEY_BIT_CURSOR, CURSOR_SOUTH); }
  static KeyResult Left() { return Key(KEY_BIT_CURSOR, CURSOR_WEST); }
  static KeyResult Right() { return Key(KEY_BIT_CURSOR, CURSOR_EAST); }
  static KeyResult Exit() { return Key(KEY_BIT_EXIT); }
  // Moves the cursor to row i.
  static void To(int i) {
    while (Selected() < i) ASSERT_TRUE(Down().good);
    while (Selected() > i) ASSERT_TRUE(Up().good);
  }
  // Saves with the form's last row.
  static void Save() {
    while (Row(Selected() + 1).name != nullptr) Down();
    Right();
  }
  static std::string Text(const EDIT_FIELD& f) { return std::string(f.value_string, strnlen(f.value_string, 40)); }
  static std::string Name(U16 u16Slot) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Slot);
    return std::string(p->sName, strnlen(p->sName, sizeof p->sName));
  }
  static S32 S32Item(FOURCHARID id) { return H_DATABASE_s32FetchOr(id, -12345); }

  U16 home = NONE;
};

// ---- Default names ----------------------------------------------------------------------------

TEST_F(Forms, DefaultWaypointNamesFollowTheHighestNumberAndIceMode) {
  wp("WP007");
  wp("Dock");
  EXPECT_STREQ(T_NAV_GROUP_pGetDefaultWaypointName(), "WP008");
  EXPECT_EQ(S32Item(FCID_SWID), 8);
  EXPECT_EQ(T_NAV_GROUP_s32OldWaypointCount2Name(), 7);
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, P_NORMAL);
  EXPECT_STREQ(T_NAV_GROUP_pGetDefaultWaypointName(), "IC009");
  EXPECT_EQ(T_NAV_GROUP_s32OldWaypointCount2Name(), 8);
  // A number above 9999 counts as 1.
  TEST_sUseFreshRoot();
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, 0, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  T_NAV_vInitTracksWaypointsRoutes();
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, FALSE, P_NORMAL);
  wp("WP12345");
  EXPECT_STREQ(T_NAV_GROUP_pGetDefaultWaypointName(), "WP002");
}

TEST_F(Forms, WideDefaultNamesAreTheWidenedNumbers) {
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, 7, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  TextSetLanguage(LANGUAGE_JAPANESE);
  const char* pc = T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE();
  EXPECT_EQ(std::string(pc, 8), std::string("\0" "0\0" "0\0" "8\0\0", 8));
  for (U16 i = 0; i < 3; ++i) {
    ROUTE r = {};
    r.nCount = 1;
    r.anWaypoint[0] = 0;
    r.u32DateTime = 1700000000;
    ASSERT_NE(T_NAV_u16RouteAdd(&r), NONE);
  }
  pc = T_NAV_GROUP_pGetDefaultRouteName();
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(std::string(pc, 10), std::string("\0R\0T\0" "0\0" "4\0\0", 10));
  TextSetLanguage(LANGUAGE_ENGLISH);
  EXPECT_STREQ(T_NAV_GROUP_pGetDefaultRouteName(), "RT004");
  for (U16 i = 3; i < NAV_MAX_ROUTES; ++i) {
    ROUTE r = {};
    r.nCount = 1;
    r.u32DateTime = 1700000000;
    T_NAV_u16RouteAdd(&r);
  }
  EXPECT_EQ(T_NAV_GROUP_pGetDefaultRouteName(), nullptr);
}

TEST_F(Forms, GroupCounterIsUsedBeforeItAdvances) {
  EXPECT_STREQ(pGetDefaultGroupName(), "GP001");
  EXPECT_EQ(S32Item(FCID_SGID), 2);
  EXPECT_EQ(sFormState().s32OldGroupCount2Name, 1);
  T_NAV_GROUP_vUpdateGroupNameCounter();
  EXPECT_EQ(S32Item(FCID_SGID), 3);
}

// ---- Stepping -------------------------------------------------------------------------------

TEST_F(Forms, StepValuePerMaskLetter) {
  const void* const apList[4] = {reinterpret_cast<const void*>(29), reinterpret_cast<const void*>(30),
                                 reinterpret_cast<const void*>(31), reinterpret_cast<const void*>(5)};
  struct Case {
    char letter;
    U16 from;
    bool forward;
    U16 to;
  };
  const Case cases[] = {
      {'0', ' ', true, '0'},   {'0', '9', true, ' '},   {'0', ' ', false, '9'}, {'1', '1', true, '0'},
      {'3', '0', false, '3'},  {'5', '5', true, '0'},   {'7', '7', true, '0'},  {'9', '9', true, '0'},
      {'9', '0', false, '9'},  {'9', 'x', true, 'A'},   {'C', 'Z', true, 'a'},  {'C', 'A', false, '+'},
      {'C', 0, true, '-'},     {'C', '+', true, 'A'},   {'S', 'N', true, 'S'},  {'S', 'S', false, 'N'},
      {'S', 'Q', true, 'Q'},   {'W', 'E', true, 'W'},   {'W', 'W', true, 'E'},  {'B', 0, true, 1},
      {'B', 1, true, 0},       {'B', 7, true, 0},       {'A', 0, true, 2},      {'A', 2, false, 0},
      {'A', 3, true, 0},       {'I', 71, true, 0},      {'I', 0, false, 71},    {'L', 3, true, 0},
      {'V', 0, false, 3},      {'O', 15, true, 0},      {'T', 0, false, 3},     {'M', 0xFDD1, true, 0xFDD3},
      {'M', 0xFDD3, false, 0xFDD1}, {'M', 0xFDED, true, 0xFDFF}, {'M', 0xFDFF, true, 0xFDD0},
      {'M', 0xFDD0, false, 0xFDFF}, {'M', 0xFDFF, false, 0xFDED}, {'M', 0x0041, true, 0xFDD0},
      {'M', 0x0041, false, 0xFDED}, {'Q', 1, true, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(apList, 4, c.from, static_cast<U8>(c.letter), c.forward ? TRUE : FALSE),
              c.to)
        << "letter " << c.letter << " from " << c.from;
  }
  // The full icon list passes over the man-overboard icon at index 30.
  const void* const* pFull = s_apIconCategoryLists[ICONCATEGORY_DEFAULT];
  EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(pFull, 83, 29, 'A', TRUE), 31);
  EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(pFull, 83, 31, 'A', FALSE), 29);
}

TEST_F(Forms, WideHemisphereAndNameLetters) {
  TextSetLanguage(LANGUAGE_JAPANESE);
  const U16 u16N = static_cast<U16>((static_cast<U8>(Direction_N[LANGUAGE_JAPANESE][0]) << 8) |
                                    static_cast<U8>(Direction_N[LANGUAGE_JAPANESE][1]));
  const U16 u16S = static_cast<U16>((static_cast<U8>(Direction_S[LANGUAGE_JAPANESE][0]) << 8) |
                                    static_cast<U8>(Direction_S[LANGUAGE_JAPANESE][1]));
  EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(nullptr, 0, u16N, 'S', TRUE), u16S);
  EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(nullptr, 0, 0x1234, 'S', TRUE), 0);
  // A digit cell searches its low byte and answers a wide character.
  EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(nullptr, 0, 0x0035, '9', TRUE), 0x0036);
  // An empty name cell steps as a blank would.
  EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(nullptr, 0, 0, 'U', TRUE),
            T_NAV_u16NextWCharInAlphabet(LANGUAGE_JAPANESE, 0x0020));
}

// ---- Create New Waypoint ----------------------------------------------------------------------

TEST_F(Forms, NewWaypointRefusedWithoutAFix) {
  Browse(home);
  T_NAV_GROUP_vNewWaypoint(0);
  EXPECT_FALSE(Open());
  EXPECT_EQ(S32Item(FCID_SWID), -12345);  // no number taken
}

TEST_F(Forms, NewWaypointSavedIntoTheGroupAndItsFiles) {
  const U16 u16Lake = T_NAV_GROUP_DATA_nNewGroup([] {
    static GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.u16ParentIndex = NONE;
    h.u16FirstBodyIndex = NONE;
    h.u32DateTime = 1700000000;
    std::memcpy(h.sName, "Lake", 4);
    return &h;
  }());
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(home, u16Lake));
  wp("WP004");
  Boat(45.5, -93.25);
  Browse(u16Lake);
  T_NAV_GROUP_vNewWaypoint(0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Text(Row(0)), "WP005");
  EXPECT_EQ(S32Item(FCID_SWID), 5);
  EXPECT_EQ(Row(4).candidate_mask, std::string("S 79 59 999 "));
  EXPECT_EQ(Text(Row(4)), "N 45\xBA" "30.000'");
  EXPECT_EQ(Row(4).string_len, 12);
  // The name's last character: enter the text, walk right to cell 5, step it.
  Right();
  EXPECT_EQ(Row(0).highlight, 1);
  vSetEditMenuChange(TRUE);  // the character panel is drawn
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Right().good);
  EXPECT_EQ(Row(0).highlight, 5);
  Up();  // '5' -> '6'
  EXPECT_EQ(Text(Row(0)), "WP006");
  EXPECT_TRUE(Exit().good);  // leaves the panel
  EXPECT_FALSE(sFormState().bEditMenuChange);
  EXPECT_EQ(Row(0).highlight, 0);
  To(3);
  Right();  // Visible -> Hidden
  Save();
  EXPECT_FALSE(Open());
  ASSERT_GT(sWindow().u16ListCount, 0);
  const U16 u16New = u16HighlightedId();
  ASSERT_TRUE(T_NAV_GROUP_bIsWaypointId(u16New));
  EXPECT_EQ(Name(u16New), "WP006");
  EXPECT_EQ(T_NAV_pGetWaypoint(u16New)->bHide, 1);
  POSITION pos{0, 0};
  nv_MeterToDegr(&T_NAV_pGetWaypoint(u16New)->pt, &pos);
  EXPECT_NEAR(pos.lat, 45.5, 1e-4);
  EXPECT_NEAR(pos.lon, -93.25, 1e-4);
  // In its files, and in its group, after a restart of the store.
  T_NAV_GROUP_vShutdown();
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(Name(u16New), "WP006");
  T_NAV_GROUP_bEnterGroup(u16Lake, NONE);
  EXPECT_EQ(std::vector<U16>(sWindow().au16ListIDs.begin(), sWindow().au16ListIDs.begin() + sWindow().u16ListCount), std::vector<U16>{u16New});
}

TEST_F(Forms, ExitGivesTheNumberBackAndAChangedFormAsksFirst) {
  Boat(45.0, -93.0);
  Browse(home);
  T_NAV_GROUP_vNewWaypoint(0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(S32Item(FCID_SWID), 1);
  EXPECT_TRUE(Exit().good);
  EXPECT_FALSE(Open());
  EXPECT_EQ(S32Item(FCID_SWID), 0);
  // Changed: "Save Changes?" and the form stays; No closes it without saving.
  T_NAV_GROUP_vNewWaypoint(0);
  To(3);
  Right();
  EXPECT_TRUE(Form()->bDirty);
  const U16 u16Before = T_NAV_TWR_nGetWaypointsUsed();
  Exit();
  EXPECT_TRUE(Open());
  EXPECT_FALSE(ConfirmationShown());  // queued once the key handler gave the store back
  vQueueFormConfirmation();
  EXPECT_TRUE(ConfirmationShown());
  EXPECT_EQ(sWindow().pfnNavConfNo, T_NAV_GROUP_vEditWindowCancelAndExit);
  EXPECT_EQ(sWindow().pfnNavConfYes, T_NAV_GROUP_vEditWindowSaveAndExit);
  T_NAV_GROUP_vNavConfNo(0);
  EXPECT_FALSE(Open());
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), u16Before);
  // Yes saves.
  T_NAV_GROUP_vNewWaypoint(0);
  To(3);
  Right();
  Exit();
  T_NAV_GROUP_vNavConfYes(0);
  EXPECT_FALSE(Open());
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), u16Before + 1);
}

TEST_F(Forms, CursorWalkAndRefusals) {
  Boat(45.0, -93.0);
  Browse(home);
  T_NAV_GROUP_vNewWaypoint(0);
  EXPECT_TRUE(Up().bad);      // nothing above the first row
  EXPECT_TRUE(Left().bad);    // a text row at row level
  To(6);
  EXPECT_TRUE(Down().bad);    // nothing below Save
  EXPECT_TRUE(Left().bad);    // LEFT on the button
  EXPECT_TRUE(Key(KEY_BIT_VIEW).bad);
  EXPECT_FALSE(Key(KEY_CODE_MARK).good);  // not the icon chooser
  // Disabled rows are passed over.
  Row(5).bDisabled = TRUE;
  EXPECT_TRUE(Up().good);
  EXPECT_EQ(Selected(), 4);
  // Category "Fish" changes the icon list and its index.
  To(1);
  Key(KEY_BIT_CURSOR, CURSOR_WEST);  // list rows step forward on LEFT
  Key(KEY_BIT_CURSOR, CURSOR_WEST);
  EXPECT_EQ(Row(1).value_string[0], 2);
  EXPECT_EQ(Row(2).nDisplayList, 9);
  EXPECT_EQ(Row(2).value_string[0], 0);
}

// ---- Validation ------------------------------------------------------------------------------

TEST_F(Forms, ValidationOfNamesAndPositions) {
  Boat(45.0, -93.0);
  Browse(home);
  T_NAV_GROUP_vNewWaypoint(0);
  POPUP_EDIT_WINDOW* f = Form();
  struct Case {
    const char* name;
    const char* lat;
    const char* lon;
    bool ok;
    const char* stored;
  };
  const Case cases[] = {
      {"AB   ", "N 45\xBA" "00.000'", "W 093\xBA" "00.000'", true, "AB"},
      {"     ", "N 45\xBA" "00.000'", "W 093\xBA" "00.000'", false, " "},
      {"X", "N 80\xBA" "00.000'", "E 180\xBA" "00.000'", true, "X"},
      {"X", "N 80\xBA" "00.001'", "W 093\xBA" "00.000'", false, "X"},
      {"X", "S 81\xBA" "00.000'", "W 093\xBA" "00.000'", false, "X"},
      {"X", "N 45\xBA" "00.000'", "W 180\xBA" "00.100'", false, "X"},
      {"X", "Q 45\xBA" "00.000'", "W 093\xBA" "00.000'", false, "X"},
  };
  for (const Case& c : cases) {
    std::memset(Row(0).value_string, 0, 12);
    std::memcpy(Row(0).value_string, c.name, std::strlen(c.name));
    std::snprintf(Row(4).value_string, NAV_POSITION_TEXT_BYTES, "%s", c.lat);
    std::snprintf(Row(5).value_string, NAV_POSITION_TEXT_BYTES, "%s", c.lon);
    EXPECT_EQ(T_NAV_GROUP_vUpdateEditDataWaypoint(f) != FALSE, c.ok) << c.name << " " << c.lat << " " << c.lon;
    EXPECT_STREQ(static_cast<WAYPOINT*>(f->pData)->sName, c.stored);
  }
}

// ---- Edit Waypoint ---------------------------------------------------------------------------

TEST_F(Forms, EditKeepsAnUntouchedPositionAndFromTheChartParsesIt) {
  const U16 u16Id = wp("Dock", 45.123456789, -93.987654321, home);
  const POINT ptStored = T_NAV_pGetWaypoint(u16Id)->pt;
  Browse(home, u16Id);
  T_NAV_GROUP_vEditWaypoint(0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Text(Row(0)), "Dock");
  EXPECT_EQ(Row(2).value_string[0], 7);  // icon 7's index in the full list
  Save();
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Id)->pt.x, ptStored.x);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Id)->pt.y, ptStored.y);
  T_NAV_GROUP_vShutdown();
  // From the chart: the position comes back from its text (0.001 minute).
  Requests();
  ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(u16Id));
  EXPECT_EQ(Requests(), std::vector<Request>({{CMD_ID_REGISTER_FOR_KEYS, 0xFFEF, REGISTER_DIALOG_BOX, NOT_CURSOR_KEY},
                                              {CMD_ID_REGISTER_FOR_KEYS, 0x10, REGISTER_DIALOG_BOX, CURSOR_4},
                                              {CMD_ID_REGISTER_LAYER, 286, 0, 0}}));
  EXPECT_EQ(sWindow().eMode, MODE_WAYPOINTSETTINGS);
  Right();  // into the name: "Dock" keeps its letters, cell 5 becomes a blank
  Row(0).value_string[0] = 'R';
  Form()->bDirty = TRUE;
  Left();
  Save();
  EXPECT_FALSE(Open());
  EXPECT_EQ(Requests(), std::vector<Request>({{CMD_ID_UNREGISTER_FOR_KEYS, 0xFFFE, 0, 0},
                                              {CMD_ID_UNREGISTER_LAYER, 286, 0, 0}}));
  EXPECT_EQ(sWindow().eInputState, STATE_SLEEP);
  EXPECT_EQ(Name(u16Id), "Rock");
  POSITION pos{0, 0};
  nv_MeterToDegr(&T_NAV_pGetWaypoint(u16Id)->pt, &pos);
  // N 45º07.407', W 093º59.259'
  const POSITION parsed{45.0 + 7.407 / 60.0, -(93.0 + 59.259 / 60.0)};
  POINT ptParsed{0, 0};
  nv_DegrToMeter(&parsed, &ptParsed);
  EXPECT_NEAR(T_NAV_pGetWaypoint(u16Id)->pt.x, ptParsed.x, 1);
  EXPECT_NEAR(T_NAV_pGetWaypoint(u16Id)->pt.y, ptParsed.y, 1);
  EXPECT_NE(T_NAV_pGetWaypoint(u16Id)->pt.y, ptStored.y);
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(Name(u16Id), "Rock");
}

TEST_F(Forms, ManOverboardEditsItsNameOnlyAndSaveAsNeedsANewName) {
  const U16 u16Mob = wp("MOB", 45.0, -93.0, home);
  EditWaypoint(u16Mob, [](WAYPOINT& w) {
    w.u8Status = WPT_STATUS_MOB;
    w.u8Icon = 30;
  });
  Browse(home, u16Mob);
  T_NAV_GROUP_vEditWaypoint(0);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Row(i).bDisabled) << i;
  EXPECT_EQ(Row(2).nDisplayList, 1);
  EXPECT_TRUE(Down().good);
  EXPECT_EQ(Selected(), 6);  // straight to Save
  Right();
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Mob)->u8Status, WPT_STATUS_MOB);
  // Save as with the same name is refused; a new one adds a copy.
  const U16 u16Dock = wp("Dock", 46.0, -94.0, home);
  EditWaypoint(u16Dock, [](WAYPOINT& w) { w.bHide = 1; });
  T_NAV_GROUP_bEnterGroup(home, u16Dock);
  T_NAV_GROUP_vSaveAsWaypoint(0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Text(Row(0)), "Dock");
  Save();
  EXPECT_TRUE(Open());
  Row(0).value_string[0] = 'L';
  Save();
  EXPECT_FALSE(Open());
  const U16 u16Copy = u16HighlightedId();
  ASSERT_NE(u16Copy, u16Dock);
  EXPECT_EQ(Name(u16Copy), "Lock");
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Copy)->bHide, 1);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Copy)->pt.x, T_NAV_pGetWaypoint(u16Dock)->pt.x);
}

TEST_F(Forms, KoreanNewWaypointStartsWithTheEmptyTypeCode) {
  Boat(45.0, -93.0);
  TextSetLanguage(LANGUAGE_KOREAN);
  Browse(home);
  T_NAV_GROUP_vNewWaypoint(0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Row(0).type, EDIT_TYPE_MIXED_CHAR);
  EXPECT_EQ(std::string(Row(0).value_string, 10), std::string("\xFD\xFF\0" "0\0" "0\0" "1\0\0", 10));
  EXPECT_EQ(Row(4).type, EDIT_TYPE_CHAR_U);
  Right();
  vSetEditMenuChange(TRUE);
  Up();
  EXPECT_EQ(std::string(Row(0).value_string, 2), std::string("\xFD\xD0", 2));
  vSetEditMenuChange(FALSE);
  // The footer of an item without a time stays inside its buffer.
  vMakeCreateFooter(0);
  vMakeCreateFooter(0xFFFFFFFFu);
}

// ---- Waypoint Settings and the icon chooser ------------------------------------------------

TEST_F(Forms, WaypointSettingsProposeTheIceIconWithoutAStoredOne) {
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, P_NORMAL);
  T_NAV_GROUP_vWaypointSettings_Setup();
  ASSERT_TRUE(Open());
  EXPECT_EQ(H_DATABASE_u32FetchOr(FCID_SWDI, 0), 82u);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_STOS, TRUE), FALSE);
  EXPECT_EQ(static_cast<U8>(Row(1).value_string[0]), 82);
  To(2);
  Right();  // Select
  To(1);
  Left();   // next icon of the full list
  Save();
  EXPECT_FALSE(Open());
  EXPECT_EQ(H_DATABASE_u32FetchOr(FCID_SWDI, 0), 0u);  // round from the last entry
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_STOS, FALSE), TRUE);
}

TEST_F(Forms, MarkSavesTheIconChooser) {
  Boat(45.0, -93.0);
  H_DATABASE_bUpdateValueU32(FCID_SWDI, 12, P_NORMAL);
  T_NAV_GROUP_vSelectWaypointIconForVesselMark();
  ASSERT_TRUE(Open());
  EXPECT_TRUE(sFormState().bMarkFlag);
  EXPECT_EQ(Row(1).value_string[0], 12);
  const S16 nBefore = T_NAV_TWR_nGetWaypointsUsed();
  EXPECT_TRUE(Key(KEY_CODE_MARK).good);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(sFormState().bMarkFlag);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nBefore + 1);
}

// ---- Group forms ---------------------------------------------------------------------------

TEST_F(Forms, NewGroupLeadsIntoGroupEditAndExitGivesTheNumberBack) {
  Browse(home);
  T_NAV_GROUP_vNewGroup(0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Text(Row(0)), "GP001");
  EXPECT_EQ(S32Item(FCID_SGID), 2);
  Exit();
  EXPECT_FALSE(Open());
  EXPECT_EQ(S32Item(FCID_SGID), 1);
  T_NAV_GROUP_vNewGroup(0);
  std::memcpy(Row(0).value_string, "Bay   ", 6);
  Save();
  EXPECT_FALSE(Open());
  const U16 u16Group = sWindow().u16CurrentEditGroupID;
  ASSERT_TRUE(T_NAV_GROUP_bIsGroupId(u16Group));
  EXPECT_EQ(std::string(sItemName(u16Group).ac), "Bay");
  EXPECT_EQ(sWindow().eMode, MODE_EDIT_GROUP);
  EXPECT_EQ(sWindow().u16GroupIndexBackupForDelete, u16Group);
  EXPECT_STREQ(sWindow().strLowSelectionBarText, "Save Bay");
  EXPECT_EQ(u16HighlightedId(), u16Group);
  // "Exit and Discard" takes the new group out again and returns to browsing.
  T_NAV_GROUP_vDiscardChangesConfirm();
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sWindow().u16GroupIndexBackupForDelete, NONE);
  EXPECT_EQ(std::count(sWindow().au16ListIDs.begin(), sWindow().au16ListIDs.begin() + sWindow().u16ListCount, u16Group), 0);
}

TEST_F(Forms, EditGroupChangesTheHiddenBitOnlyAndBlankNamesStoreNothing) {
  Browse(home);
  T_NAV_GROUP_vNewGroup(0);
  Save();
  const U16 u16Group = sWindow().u16CurrentEditGroupID;
  EditGroupSlot(u16Group, [](GROUP_SLOT& s) { s.header.bHide = 1; });
  T_NAV_GROUP_vSwitchToBrowseMode();
  T_NAV_GROUP_bEnterGroup(home, u16Group);
  T_NAV_GROUP_vEditGroup(0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Row(1).value_string[0], 0);  // Hidden
  To(1);
  Right();  // Visible
  Save();
  EXPECT_EQ(T_NAV_pGetGroupSlot(u16Group)->header.bHide, 0);
  EXPECT_EQ(std::string(sItemName(u16Group).ac), "GP001");
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  const U16 u16Listed = sWindow().u16ListCount;
  T_NAV_GROUP_vNewGroup(0);
  std::memcpy(Row(0).value_string, "     ", 5);
  Save();
  EXPECT_FALSE(Open());
  T_NAV_GROUP_bEnterGroup(home, NONE);
  EXPECT_EQ(sWindow().u16ListCount, u16Listed);
}

// A group whose region bit the form's record changes is re-created in the other region under
// its parent: the copy holds its waypoints, takes the new name and visibility, stays the default
// group, and the window lists it in place of the old one.
TEST_F(Forms, EditGroupIntoTheOtherRegionReCreatesTheGroup) {
  Browse(home);
  T_NAV_GROUP_vNewGroup(0);
  std::memcpy(Row(0).value_string, "Bay  ", 5);
  Save();
  const U16 u16Bay = sWindow().u16CurrentEditGroupID;
  const U16 u16Dock = wp("Dock", 45.0, -93.0, u16Bay);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(u16Bay));
  T_NAV_GROUP_vSwitchToBrowseMode();
  T_NAV_GROUP_bEnterGroup(home, u16Bay);
  T_NAV_GROUP_vEditGroup(0);
  ASSERT_TRUE(Open());
  std::memcpy(Row(0).value_string, "Cove", 4);
  static_cast<GROUP_HEADER*>(Form()->pData)->bWpNotShared = 1;
  To(1);
  Right();  // Hidden
  Save();

  const U16 u16Copy = sWindow().u16CurrentEditGroupID;
  ASSERT_TRUE(T_NAV_GROUP_bIsGroupId(u16Copy));
  ASSERT_NE(u16Copy, u16Bay);
  const GROUP_HEADER& h = T_NAV_pGetGroupSlot(u16Copy)->header;
  EXPECT_EQ(h.bWpNotShared, 1);
  EXPECT_EQ(h.bHide, 1);
  EXPECT_EQ(h.u16ParentIndex, home);
  EXPECT_EQ(std::string(sItemName(u16Copy).ac), "Cove");
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), u16Copy);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  T_NAV_GROUP_bEnterGroup(u16Copy, NONE);
  ASSERT_EQ(sWindow().u16ListCount, 1);
  EXPECT_EQ(std::string(sItemName(sWindow().au16ListIDs[0]).ac), "Dock");
  EXPECT_NE(sWindow().au16ListIDs[0], u16Dock) << "a shared waypoint is copied into the unit's own region";
  T_NAV_GROUP_bEnterGroup(home, NONE);
  const std::vector<U16> listed(sWindow().au16ListIDs.begin(), sWindow().au16ListIDs.begin() + sWindow().u16ListCount);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), u16Copy), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), u16Bay), 0);
}

// ---- Drawing -------------------------------------------------------------------------------

TEST_F(Forms, TheCharacterPanelSetsTheEditingFlag) {
  Boat(45.0, -93.0);
  Browse(home);
  T_NAV_GROUP_vNewWaypoint(0);
  TestBitmap t(800, 480, 0x1234);
  T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, t.p);
  EXPECT_FALSE(sFormState().bEditMenuChange);
  const POPUP_WINDOW& w = *sWindow().pPopupWindow;
  EXPECT_FALSE(t.changed(0x1234).empty());
  Right();  // not yet editing: the cursor moves, the panel is drawn next frame
  T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, t.p);
  EXPECT_TRUE(sFormState().bEditMenuChange);
  EXPECT_EQ(w.nWidth, 410);
  EXPECT_EQ(w.ptAnchor.y, (480 - 457) / 2);
  // RIGHT past the last cell validates and leaves the panel with the refused click.
  for (int i = 0; i < 10; ++i) Right();
  EXPECT_EQ(Row(0).highlight, 11);
  const KeyResult r = Right();
  EXPECT_TRUE(r.bad);
  EXPECT_EQ(Row(0).highlight, 0);
}

// In a wide language the panel's empty statement is read as a wide text: it must end there
// (the sanitizer build reports a read past a narrow one).
TEST_F(Forms, TheCharacterPanelDrawsInAWideLanguage) {
  Boat(45.0, -93.0);
  Browse(home);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 22, 2);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  T_NAV_GROUP_vNewWaypoint(0);
  TestBitmap t(800, 480, 0x1234);
  T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, t.p);
  Right();
  T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, t.p);
  EXPECT_TRUE(sFormState().bEditMenuChange);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 0, 2);
  U_WSTRING_vUpdateCurrentLanguage();
}

// The path bar draws its entries as stored. In Chinese the root's name is the wide text of
// "Home", whose first unit is an ideograph: widened again it showed as "N;u".
TEST_F(Forms, ThePathBarShowsAWideNameAsStored) {
  T_NAV_GROUP_vShutdown();
  TextSetLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  TEST_sUseFreshRoot();
  T_NAV_vInitTracksWaypointsRoutes();
  home = T_NAV_GROUP_DATA_nGetRootGroup();
  const char* pcHome = Home[LANGUAGE_CHINESE_SIMPLIFIED];
  ASSERT_EQ(0, std::memcmp(T_NAV_pGetGroupSlot(home)->header.sName, pcHome, 6));
  Browse(home);
  const COLOR bg = 0x1234, white = gCOLOR_pcolColorTable[35];
  TestBitmap list(800, 480, bg), text(800, 480, bg);
  POINT anchor = {10, 42};
  T_NAV_GROUP_vDrawItemList(list.p, &anchor, 380);
  POINT at = {anchor.x + 10, anchor.y + 13};
  G_STRING_vPut(text.p, white, &at, arialuni_size17_font_def_ptr, pcHome);
  int nWhite = 0;
  for (S32 y = anchor.y; y < anchor.y + 40; ++y) {
    for (S32 x = anchor.x; x < anchor.x + 380; ++x) {
      EXPECT_EQ(list.at(x, y) == white, text.at(x, y) == white) << x << "," << y;
      nWhite += text.at(x, y) == white;
    }
  }
  EXPECT_GT(nWhite, 0);
  TextSetLanguage(LANGUAGE_ENGLISH);
}

// "Edit Track" without its colour row keeps its size but draws its body one band (54 pixels)
// shorter from the bottom; with the colour row the body reaches the window's bottom.
TEST_F(Forms, EditTrackWithoutItsColourRowDrawsItsBodyOneBandShorter) {
  for (const bool bColour : {false, true}) {
    SCOPED_TRACE(bColour ? "colour row shown" : "colour row hidden");
    char acName[20] = "Morning";
    char cColour = 3;
    EDIT_FIELD f[4] = {};
    f[0].name = ::Name;
    f[0].type = EDIT_TYPE_CHAR;
    f[0].string_len = 19;
    f[0].value_string = acName;
    f[1].name = Color_;
    f[1].type = EDIT_TYPE_COLOR;
    f[1].string_len = 1;
    f[1].value_string = &cColour;
    f[1].bInactive = bColour ? FALSE : TRUE;
    f[2].name = ::Save;
    f[2].type = EDIT_TYPE_SAVE;
    vResetFormCursors(f);
    POPUP_EDIT_WINDOW w = {};
    w.pEditFields = f;
    w.parent.strTitle = Edit_Track;
    w.parent.ptAnchor = {190, 46};
    w.parent.nWidth = 420;
    w.parent.nHeight = 388;
    TestBitmap t(800, 480, 0x1234);
    T_NAV_GROUP_vEditWindowDraw(&w.parent, t.p);
    // Inside the lowest band, left of where any row draws.
    EXPECT_EQ(t.at(190 + 210, 46 + 20) != 0x1234, bColour);
    // The title bar stays where it is.
    EXPECT_NE(t.at(190 + 210, 46 + 388 - 5), 0x1234);
  }
}

bool SamePixels(const TestBitmap& a, const TestBitmap& b) {
  for (PIXEL y = 0; y < a.p->pixels_high; ++y)
    for (PIXEL x = 0; x < a.p->pixels_wide; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// The search forms keep their rows' labels and show the typed value only in the character
// panel: the date, distance and "Search By Name" rows draw the same whatever they hold.
TEST_F(Forms, SearchRowsDrawTheirLabelNotTheirValue) {
  Browse(home);
  H_DATABASE_bUpdateValueU32(FCID_IDTM, 1700000000, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SIDF, 1, P_NORMAL);
  for (void (*pOpen)(U32) : {T_NAV_GROUP_vSearchByName, T_NAV_GROUP_vSearchByDate, T_NAV_GROUP_vSearchByDistance}) {
    pOpen(0);
    ASSERT_TRUE(Open());
    SCOPED_TRACE(pcText(sWindow().pPopupWindow->strTitle));
    To(1);  // the row under test is drawn without its frame of selection
    TestBitmap a(800, 480, 0x1234), b(800, 480, 0x1234);
    T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, a.p);
    std::memcpy(Row(0).value_string, "42", 2);
    T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, b.p);
    EXPECT_TRUE(SamePixels(a, b)) << "the row draws its value";
    sWindow().pPopupWindow->bActive = FALSE;
  }
  // A form's name row does show its value.
  T_NAV_GROUP_vNewGroup(0);
  ASSERT_TRUE(Open());
  To(1);
  TestBitmap a(800, 480, 0x1234), b(800, 480, 0x1234);
  T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, a.p);
  std::memcpy(Row(0).value_string, "WWWWW", 5);
  T_NAV_GROUP_vEditWindowDraw(sWindow().pPopupWindow, b.p);
  EXPECT_FALSE(SamePixels(a, b));
}

}  // namespace
