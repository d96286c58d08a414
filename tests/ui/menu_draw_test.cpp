// Menu rows and layers: value texts by unit, limits and precision, the width finder, the hot
// menu's window and footer, the main menu's tab fallback, the mask, and reference pictures of
// a main menu with its tabs and of a hot menu with a slider.
// Regenerate the pictures (after a deliberate change of the drawing) with
//   UNIT_REGENERATE_GOLDEN=1 build/tests/test_ui --gtest_filter='MenuDraw.Reference*'
// and look at tests/data/ui/menu_*.png before committing them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/g_color.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "menu_fixture.h"
#include "nav/t_nav_twr.h"
#include "reference_picture.h"
#include "ui/t_menudraw.h"
#include "ui/t_menurows.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"

namespace {

// Fills each fresh test bitmap, so a pixel that still equals it counts as undrawn. Drawing done in
// exactly this colour would go unnoticed.
constexpr COLOR kBack = 0x1234;

TEST_MENU_TEXT(kDepth, "Depth");
TEST_MENU_TEXT(kMax, "Max");
TEST_MENU_TEXT(kGain, "Gain");
TEST_MENU_TEXT(kMode, "Mode");
TEST_MENU_TEXT(kAuto, "Auto");
TEST_MENU_TEXT(kManual, "Manual");
TEST_MENU_TEXT(kReset, "Reset Settings");
TEST_MENU_TEXT(kSetupTab, "Setup");
TEST_MENU_TEXT(kViewsTab, "Views");
TEST_MENU_TEXT(kAlarmTab, "Alarms");
TEST_MENU_TEXT(kLastWaypoint, "Last Waypoint");
TEST_MENU_TEXT(kGoTo, "Go To");
TEST_MENU_TEXT(kEdit, "Edit");
TEST_MENU_TEXT(kR0, "Row 0");
TEST_MENU_TEXT(kR1, "Row 1");
TEST_MENU_TEXT(kR2, "Row 2");
TEST_MENU_TEXT(kR3, "Row 3");
TEST_MENU_TEXT(kR4, "Row 4");
TEST_MENU_TEXT(kR5, "Row 5");
TEST_MENU_TEXT(kR6, "Row 6");
TEST_MENU_TEXT(kR7, "Row 7");
TEST_MENU_TEXT(kR8, "Row 8");
TEST_MENU_TEXT(kR9, "Row 9");
// HotRows registers rows from the front of this table by index, and the footer test unregisters
// all ten by title. A case with more than ten rows would need a longer table.
constexpr MENU_TEXT kRows[] = {kR0, kR1, kR2, kR3, kR4, kR5, kR6, kR7, kR8, kR9};
constexpr MENU_TEXT kModes[] = {kAuto, kManual};
// Runs parallel to kModes: a stored 1 means the first choice and a stored 2 the second. The two
// tables must keep the same order and length.
constexpr U32 kModeValues[] = {1, 2};
constexpr MENU_LIMITS kGainLimits[] = {{U_NONE, 0.0f, 20.0f, 1.0f}};

class MenuDraw : public MenuTask {
 public:
  void SetUp() override {
    MenuTask::SetUp();
    // The fonts are needed because these tests measure and draw text, which the plain menu task
    // fixture does not prepare for.
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    // Must come after the base set-up has prepared the database, because the string code takes up
    // the language only on this call. Without it a wide language chosen by an earlier test could
    // remain in force.
    U_WSTRING_vUpdateCurrentLanguage();
  }

  static void SetU32(FOURCHARID fcid, U32 u32, DATA_TYPE type = D_UNSIGNED32) {
    // Never stale, so the item stays valid however long a test takes.
    H_DATABASE_bUpdateEverythingU32(fcid, u32, P_DEFAULT_SETTING, type, nullptr, DB_NEVER_STALE);
  }

  // Draws a layer callback into a fresh frame.
  static void Draw(DRAW_FUNCTION* pfn, TestBitmap& t) { pfn(t.p, nullptr); }
};

// A row of the given control for T_MENU_vUpdateDisplayStrings, outside any list.
MENU_ITEM SliderRow(FOURCHARID fcid, const MENU_LIMITS* pLimits) {
  // Zeroed first, so texts, suffix and value string start empty and a test sets only what it is
  // about. The row keeps just the pointer to the limits, so the caller's array must live as long
  // as the row.
  MENU_ITEM m{};
  m.pMenuTitle = kDepth;
  m.control = M_SLIDER;
  m.parameters.slider.FourCharId = fcid;
  m.parameters.slider.pLimits = pLimits;
  return m;
}

// Reads up to the first zero byte, so it suits narrow languages only. In a wide language the high
// byte of a Latin letter comes first and is zero, which would give an empty string.
std::string Text(const MENU_ITEM& m) { return m.value_string; }

// ---- Value texts.

TEST_F(MenuDraw, DepthSliderShowsFeetWithTheUnitAndTheRightTextAtItsMaximum) {
  // With feet chosen as the depth unit, the first entry applies. 15.24 m / 0.3048 is 50 ft, while
  // 31 m is about 101.7 ft and is held at 100. Had the second entry been taken, its maximum of 30
  // would show instead.
  static constexpr MENU_LIMITS kLimits[] = {{U_FEET, 0, 100, 1}, {U_NONE, 0, 30, 1}};
  SetU32(FCID_SUDP, U_FEET);
  struct Case {
    float metres;
    MENU_TEXT right;
    const char* text;
  } const kCases[] = {
      {15.24f, nullptr, "50 ft"},
      {0.0f, nullptr, "0 ft"},
      {31.0f, nullptr, "100 ft"},  // clamped to the maximum
      {31.0f, kMax, "Max"},        // the right text, no unit
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    H_DATABASE_bUpdateEverythingFloat(FCID_SSS2, c.metres, P_DEFAULT_SETTING, D_DEPTH, nullptr, DB_NEVER_STALE);
    MENU_ITEM m = SliderRow(FCID_SSS2, kLimits);
    // Set only for the last case, which has the same depth as the one before it, so the changed
    // text can come only from this field.
    m.parameters.slider.pCtrlTextRight = c.right;
    T_MENU_vUpdateDisplayStrings(&m, TRUE);
    EXPECT_EQ(Text(m), c.text);
    EXPECT_EQ(m.units, U_FEET);
  }
}

TEST_F(MenuDraw, FloatSliderDecimalsFollowTheIncrement) {
  struct Case {
    float increment;
    const char* text;
  } const kCases[] = {{0.5f, "1.0"}, {0.25f, "1.00"}, {0.125f, "1.000"}, {2.0f, "1"}};
  // The stored value stays 1 throughout, so only the increment can change the text. The decimals
  // are as many as the increment needs: three for 0.125, one for 0.5 and none for 2.
  H_DATABASE_bUpdateEverythingFloat(FCID_SSS2, 1.0f, P_DEFAULT_SETTING, D_FLOAT, nullptr, DB_NEVER_STALE);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.increment);
    const MENU_LIMITS limits[] = {{U_NONE, 0, 10, c.increment}};
    MENU_ITEM m = SliderRow(FCID_SSS2, limits);
    T_MENU_vUpdateDisplayStrings(&m, TRUE);
    EXPECT_EQ(Text(m), c.text);
  }
}

TEST_F(MenuDraw, HiddenSuffixLeavesNoValueTextButTheRowKeepsItsTitle) {
  // A valid value within the limits, so the empty text below comes from the suffix and not from a
  // missing item.
  SetU32(FCID_SSS2, 7);
  MENU_ITEM m = SliderRow(FCID_SSS2, kGainLimits);
  m.parameters.slider.valueStrSuffix = Hidden;
  T_MENU_vUpdateDisplayStrings(&m, TRUE);
  EXPECT_EQ(Text(m), "");
  EXPECT_STREQ(T_MENU_pcTitle(&m), "Depth");
}

TEST_F(MenuDraw, SelectionBoxWithAnUnknownValueShowsItsFirstChoice) {
  // 99 matches neither entry of kModeValues, so the lookup has to settle on index 0 rather than
  // leave an index that names no choice.
  SetU32(FCID_SSS4, 99);
  MENU_ITEM m{};
  m.control = M_SELECTION_BOX;
  m.parameters.selectionBox = {FCID_SSS4, kModes, nullptr, kModeValues, 1, 2};
  T_MENU_vUpdateDisplayStrings(&m, TRUE);
  EXPECT_EQ(m.parameters.selectionBox.CurSelection, 0);
  EXPECT_EQ(Text(m), "Auto");
}

// ---- Widths.

TEST_F(MenuDraw, WidthFinderNarrowsAMenuThatWouldNotFitAndKeepsSliderRowsSteady) {
  static char acLong[400];
  // Fills 300 of the 400 bytes. The static array starts zeroed, so the text remains terminated.
  std::memset(acLong, 'W', 300);
  // Only entry 0 holds a text and the other 26 are null, so this title works only while the
  // current language uses index 0.
  static const char* const kLongTexts[27] = {acLong};
  SetU32(FCID_SSS2, 12);
  MENU_ITEM slider = SliderRow(FCID_SSS2, kGainLimits);
  MENU_ITEM wide = SliderRow(FCID_SSS2, kGainLimits);
  wide.pMenuTitle = kLongTexts;
  // Puts the row into the live menu list, measures it and takes it out again in one hold of
  // RES_MENU. The menu task therefore never finds a pointer to a row that lives on this test's
  // stack.
  auto width = [&](MENU_ITEM* p) {
    return WithState([p](MENU_STATE& s) {
      s.activeMenuList[0] = p;
      s.activeMenuItemIndex = 0;
      const U32 u = T_MENU_u32FindMinMenuWidths(1);
      s.activeMenuList[0] = nullptr;
      return u;
    });
  };
  EXPECT_EQ(width(&wide), 797u);  // ends at x = 797
  const U32 u12 = width(&slider);
  SetU32(FCID_SSS2, 17);
  EXPECT_EQ(width(&slider), u12);  // same digit count, same width
  SetU32(FCID_SSS2, 7);
  // Less than u12 + 1 means at most u12: a one-digit value may be as wide as a two-digit one, but
  // not wider.
  EXPECT_LT(width(&slider), u12 + 1);
}

// A row naming an item adds the width of a dash before the name; in a wide language that
// dash is measured as a wide text (the sanitizer build reports a read past a narrow one).
TEST_F(MenuDraw, NamedItemRowMeasuresItsDashInTheLanguagesForm) {
  WAYPOINT w{};
  w.u8Status = WPT_STATUS_WAYPOINT;
  w.u8Icon = 32;
  w.u32DateTime = 1;
  // Two bytes for each character, high byte first, ended by a zero pair. A single zero byte would
  // not end a wide text.
  const char acWideName[] = {0, 'B', 0, 'A', 0, 'Y', 0, 0};
  std::memcpy(w.sName, acWideName, sizeof acWideName);
  T_NAV_TWR_vSetWaypointEntry(5, &w);
  // The item holds the index of the waypoint entry, so it must match the slot filled just above
  // for the row to find the name.
  SetU32(FCID_CLWC, 5);
  MENU_ITEM row{};
  row.pMenuTitle = Go_To;
  row.control = M_ACTION_LIST;
  row.parameters.actionList.FourCharId = FCID_CLWC;
  auto width = [&] {
    return WithState([&row](MENU_STATE& s) {
      s.activeMenuList[0] = &row;
      s.activeMenuItemIndex = 0;
      const U32 u = T_MENU_u32FindMinMenuWidths(1);
      s.activeMenuList[0] = nullptr;
      return u;
    });
  };
  SetU32(FCID_SLNG, LANGUAGE_JAPANESE);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  const U32 u32Dashed = width();
  row.parameters.actionList.FourCharId = 0;  // the same row without the named item
  // Both bytes are cleared because a wide text ends in a zero pair. A name left from the first
  // measurement could otherwise count again.
  row.value_string[0] = 0;
  row.value_string[1] = 0;
  const U32 u32Plain = width();
  // The named item adds a wide dash and the name, both in the regular face of the language.
  const char acWideDash[] = {0, '-', 0, 0};
  // Subtracting the two widths cancels the title and margins they share, which leaves just the
  // dash and the name.
  EXPECT_EQ(u32Dashed - u32Plain, G_STRING_u32GetWidth(arialuni_size17_font_def_ptr, acWideDash) +
                                      G_STRING_u32GetWidth(arialuni_size17_font_def_ptr, acWideName));
  // The current language outlives this test, so it is put back for tests whose fixture does not
  // refresh it.
  SetU32(FCID_SLNG, LANGUAGE_ENGLISH);
  U_WSTRING_vUpdateCurrentLanguage();
}

// ---- Layers.

void HotRows(int n) {
  for (int i = 0; i < n; ++i) {
    // Priorities run from 2 upwards, which leaves 1 free for a row that a test registers itself,
    // such as the gain slider.
    ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(kRows[i], nullptr, static_cast<MENU_PRIORITY>(i + 2), nullptr, FALSE,
                                              M_BASIC, kTestView, SPLIT_FULL_WINDOW));
  }
}

TEST_F(MenuDraw, HotMenuShowsUpToSevenRowsAndAFooterForHiddenRows) {
  struct Case {
    int rows, downs;
    S32 top, bottom;
    const ICON* footer;
  } const kCases[] = {
      {6, 0, 0, 5, nullptr},
      {9, 0, 0, 6, &CV_Tarno_Footer_Down},
      {9, 8, 2, 8, &CV_Tarno_Footer_Up},  // the active row beyond the seventh is the last shown
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.downs << " down");
    T_MENU_vRemoveMenus();
    // Every case needs a clean start, since rows left from the one before would add to its count.
    // All ten titles are tried, registered or not, so the result is ignored.
    for (int i = 0; i < 10; ++i) U_MENU_bUnregisterHotMenuItem(kRows[i], kTestView, SPLIT_FULL_WINDOW);
    HotRows(c.rows);
    Press(KEY_BIT_MENU);
    ASSERT_EQ(Cmnu(), EXPRESS_MENU);
    // Eight steps lead from row 0 to row 8, the last of nine. Seven rows fit, so the window must
    // then run from 2 to 8.
    for (int i = 0; i < c.downs; ++i) Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_SOUTH);
    TestBitmap t(800, 480, kBack);
    Draw(T_MENU_vDrawHotMenuLayer, t);
    // Read after the drawing, so that the window and width belong to the picture just made. They
    // are copied into a tuple, so nothing refers to the menu state once the lock is released.
    const auto [top, bottom, width] = WithState([](MENU_STATE& s) {
      return std::tuple{s.TopMenuItem, s.BottomMenuItem, s.minMenuWidth};
    });
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    const S32 x = T_MENU_s32CentredLeft(width);
    // The comparisons act as factors of 0 or 1. Six rows give 478 - 54 * 6 = 154. Nine rows count
    // as seven and add a footer: 478 - 378 - 24 = 76.
    const S32 y0 = 478 - 54 * 7 * (c.rows > 7) - 54 * c.rows * (c.rows <= 7) - 24 * (c.footer != nullptr);
    EXPECT_EQ(t.at(x, y0), gCOLOR_pcolColorTable[32]);  // the box's lower-left corner
    // One pixel below the corner is still background, which pins the box's lower edge exactly.
    EXPECT_EQ(t.at(x, y0 - 1), kBack);
  }
}

TEST_F(MenuDraw, DisabledActiveTabFallsBackToTheSetupTab) {
  U_MENU_bRegisterTab(kSetupTab, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC);
  U_MENU_bRegisterTab(kAlarmTab, ALARM_TAB_PRIORITY, &Alarm_icon, M_BASIC);
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(kReset, kSetupTab, 1, nullptr, FALSE, M_BASIC));
  Press(KEY_BIT_MENU);
  ASSERT_EQ(Cmnu(), MAIN_MENU);
  // The lambda returns a dummy 0 because WithState keeps the result in a variable, which cannot be
  // void.
  WithState([](MENU_STATE& s) {
    s.bActivatingMainMenu = FALSE;  // no rebuild: the state stays as set here
    s.activeTab = ALARM_TAB_PRIORITY;
    s.mainMenuTabs[ALARM_TAB_PRIORITY].bTabActive = FALSE;
    return 0;
  });
  TestBitmap t(800, 480, kBack);
  Draw(T_MENU_vDrawMainMenuLayer, t);
  EXPECT_EQ(WithState([](MENU_STATE& s) { return s.activeTab; }), SETUP_TAB_PRIORITY);
}

TEST_F(MenuDraw, MaskLiesUnderMenusOnlyInTheDiagnosticAndCaptureViews) {
  // The sonar view is the counter-example: there the bitmap must stay untouched.
  for (LAYER_ID view : {DIAGNOSTIC_SELF_TEST, DIAGNOSTIC_GPS_CARTOGRAPHY, DIAGNOSTIC_ACCESSORY_CATALOG,
                        CAPTURE_REVIEW_VIEW_PRIORITY, SONAR_VIEW_PRIORITY}) {
    SCOPED_TRACE(view);
    H_DATABASE_bUpdateValueS32(FCID_CVEW, view, P_NORMAL);
    TestBitmap t(800, 480, kBack);
    T_MENU_vDrawMaskBackground(t.p);
    const bool bMasked = view != SONAR_VIEW_PRIORITY;
    EXPECT_EQ(t.at(0, 0) != kBack, bMasked);
    // Together with the opposite corner this shows that the mask reaches across the whole 800 x
    // 480 bitmap.
    EXPECT_EQ(t.at(799, 479) != kBack, bMasked);
  }
}

TEST_F(MenuDraw, ScrollFooterTabPicksItsIconByTheFlags) {
  struct Case {
    BOOLEAN up, down;
    const ICON* icon;
  } const kCases[] = {{TRUE, TRUE, &CV_Tarno_Footer_Both},
                      {TRUE, FALSE, &CV_Tarno_Footer_Up},
                      {FALSE, TRUE, &CV_Tarno_Footer_Down},
                      {FALSE, FALSE, nullptr}};
  for (const Case& c : kCases) {
    TestBitmap t(300, 40, kBack), expected(300, 40, kBack);
    const POINT at{10, 5};
    T_MENU_vDrawMoreDownTab(t.p, &at, 200, c.up, c.down);
    if (c.icon != nullptr) {
      // Centres a 56 x 21 icon in the 200 x 24 footer: x = 10 + 72 = 82 and y = 5 + 1 = 6, as the
      // integer division drops the half.
      const POINT corner{10 + (200 - 56) / 2, 5 + (24 - 21) / 2};
      G_ICON_vPut(expected.p, c.icon, &corner);
    }
    // The changed sets hold pixel positions, so this compares place and shape but not colours.
    // Without flags both sets must be empty.
    EXPECT_EQ(t.changed(kBack), expected.changed(kBack));
  }
}

// ---- Reference pictures.

TEST_F(MenuDraw, ReferenceMainMenuWithTabs) {
  U_MENU_bRegisterTab(kAlarmTab, ALARM_TAB_PRIORITY, &Alarm_icon, M_BASIC);
  U_MENU_bRegisterTab(kSetupTab, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC);
  U_MENU_bRegisterTab(kViewsTab, SELECT_VIEWS_TAB_PRIORITY, &ViewTab_icon, M_BASIC);
  // The stored 2 selects the second mode, and the gain of 12 lies inside its limits of 0 to 20, so
  // both rows show real values.
  SetU32(FCID_SSS4, 2);
  SetU32(FCID_SSS2, 12);
  ASSERT_TRUE(U_MENU_bRegisterMainSelectorMenu(kMode, kSetupTab, 1, FCID_SSS4, 2, kModes, kModeValues, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSliderMenu(kGain, kSetupTab, 2, FCID_SSS2, kGainLimits, nullptr, nullptr, nullptr,
                                             M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(kReset, kSetupTab, 3, nullptr, FALSE, M_BASIC));
  Press(KEY_BIT_MENU);
  ASSERT_EQ(Cmnu(), MAIN_MENU);
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_SOUTH);  // from the tab bar onto the first row
  TestBitmap t(800, 480, kBack);
  Draw(T_MENU_vDrawMainMenuLayer, t);
  CompareWithReference(t, "menu_main_tabs");
}

TEST_F(MenuDraw, ReferenceHotMenuWithASlider) {
  SetU32(FCID_SSS2, 12);
  // Priority 1 keeps this row apart from the two that HotRows adds with 2 and 3.
  ASSERT_TRUE(U_MENU_bRegisterHotSliderMenu(kGain, nullptr, 1, FCID_SSS2, kGainLimits, nullptr, nullptr, nullptr,
                                            M_BASIC, kTestView, SPLIT_FULL_WINDOW));
  HotRows(2);
  Press(KEY_BIT_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  TestBitmap t(800, 480, kBack);
  Draw(T_MENU_vDrawHotMenuLayer, t);
  CompareWithReference(t, "menu_hot_slider");
}

// A row naming the last waypoint made shows that waypoint's own icon and name.
TEST_F(MenuDraw, ReferenceHotMenuRowWithAWaypointIcon) {
  WAYPOINT w{};
  w.u8Status = WPT_STATUS_WAYPOINT;
  w.u8Icon = 32;
  w.u32DateTime = 1;
  // Ten bytes are the nine characters and their terminator. The narrow form is right because the
  // fixture runs in English.
  std::memcpy(w.sName, "BASS HOLE", 10);
  T_NAV_TWR_vSetWaypointEntry(5, &w);
  SetU32(FCID_CLWC, 5);
  // Registration receives only pointers to these arrays, so they are static and outlive the call.
  static const MENU_TEXT choices[] = {kGoTo, kEdit};
  // Null actions are enough, as the test opens and draws the menu but never chooses an entry.
  static MENU_ACTION* const actions[] = {nullptr, nullptr};
  ASSERT_TRUE(U_MENU_bRegisterHotActionListMenu(kLastWaypoint, nullptr, 1, choices, actions, 2, M_BASIC, kTestView,
                                                SPLIT_FULL_WINDOW, FCID_CLWC, nullptr));
  HotRows(1);
  Press(KEY_BIT_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  TestBitmap t(800, 480, kBack);
  Draw(T_MENU_vDrawHotMenuLayer, t);
  CompareWithReference(t, "menu_hot_waypoint");
}

}  // namespace
