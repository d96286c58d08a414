// Menu keys and value editing: slider steps and acceleration, writes on release, immediate
// sliders, float snapping, variable steps, selectors, the 500 ms hold-off and confirmation.
#include <gtest/gtest.h>

#include <cmath>

#include "menu_fixture.h"

namespace {

TEST_MENU_TEXT(kSlider, "Slider");
TEST_MENU_TEXT(kSelector, "Selector");
TEST_MENU_TEXT(kAction, "Action");
TEST_MENU_TEXT(kOne, "One");
TEST_MENU_TEXT(kTwo, "Two");
TEST_MENU_TEXT(kThree, "Three");

// The tests use this item as an unsigned number or as a float, so each one stores a start value of
// the right type before it opens a menu.
constexpr FOURCHARID kItem = FCID_SSS2;
constexpr MENU_LIMITS kLimits[] = {{U_NONE, 0.0f, 1000.0f, 1.0f}};

void SetU32(U32 u32Value) {
  // Stored at default-setting priority, so that the menu's own write can replace it.
  H_DATABASE_bUpdateEverythingU32(kItem, u32Value, P_DEFAULT_SETTING, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
}

DB_DATA_TYPE F(float f) {
  DB_DATA_TYPE v{};
  v.fVal = f;
  return v;
}

// ---- Arithmetic.

TEST(MenuValues, FloatStepsSnapToTheGridWithTiesToEven) {
  // The start value is divided by the step and rounded, n is added or taken away, and the product
  // is then limited. For 9.8 that is 19.6 -> 20, + 3 = 23, or 11.5, held at 10. For 0.2 it is 0.4
  // -> 0, - 2, or -1, held at 0, which still counts as a move.
  struct Case {
    float from;
    bool up;
    U32 n;
    float to;
    bool moved;
  } const kCases[] = {
      {1.3f, true, 1, 2.0f, true},    // 1.3 / 0.5 = 2.6 -> 3, + 1
      {1.3f, false, 1, 1.0f, true},   // 3 - 1
      {1.25f, true, 1, 1.5f, true},   // 2.5 rounds to 2 (even), + 1
      {9.8f, true, 3, 10.0f, true},   // limited to the maximum
      {10.0f, true, 1, 10.0f, false}, // at the maximum
      {0.2f, false, 2, 0.0f, true},   // limited to the minimum
      {0.0f, false, 1, 0.0f, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.from);
    // The units value is both input and result, while value starts at zero. The case that stays at
    // 10 thus shows that value is filled in even when nothing moved.
    DB_DATA_TYPE value{}, units = F(c.from), lo = F(0), hi = F(10), step = F(0.5f);
    const BOOLEAN b = c.up ? T_MENU_bIncrementValue(D_FLOAT, &value, &units, DF_FLOAT, U_NONE, &hi, &step, c.n)
                           : T_MENU_bDecrementValue(D_FLOAT, &value, &units, DF_FLOAT, U_NONE, &lo, &hi, &step, c.n);
    EXPECT_EQ(b != FALSE, c.moved);
    EXPECT_FLOAT_EQ(units.fVal, c.to);
    EXPECT_FLOAT_EQ(value.fVal, c.to);
  }
}

TEST(MenuValues, UnsignedStepsStopAtTheLimitsAndNeverWrap) {
  DB_DATA_TYPE value{}, units{}, lo{}, hi{}, step{};
  // In unsigned arithmetic 3 - 5 would wrap to 4294967294, far above the maximum, so the limit has
  // to be tested before subtracting.
  units.u32Val = 3;
  lo.u32Val = 2;
  hi.u32Val = 100;
  step.u32Val = 5;
  EXPECT_TRUE(T_MENU_bDecrementValue(D_UNSIGNED32, &value, &units, DF_UNSIGNED32, U_NONE, &lo, &hi, &step, 1));
  EXPECT_EQ(units.u32Val, 2u);  // 3 - 5 passes below zero: the minimum
  // Starts from the 2 that the call before left in units, which is already the minimum.
  EXPECT_FALSE(T_MENU_bDecrementValue(D_UNSIGNED32, &value, &units, DF_UNSIGNED32, U_NONE, &lo, &hi, &step, 1));
  // 98 + 5 would be 103, so the step is cut short at 100 and still reports a move. The next one
  // finds no room.
  units.u32Val = 98;
  EXPECT_TRUE(T_MENU_bIncrementValue(D_UNSIGNED32, &value, &units, DF_UNSIGNED32, U_NONE, &hi, &step, 1));
  EXPECT_EQ(value.u32Val, 100u);
  EXPECT_FALSE(T_MENU_bIncrementValue(D_UNSIGNED32, &value, &units, DF_UNSIGNED32, U_NONE, &hi, &step, 1));
}

TEST(MenuValues, StepLevelsOfAVariableStepSlider) {
  // The thresholds are 20 and 100. From 18, five single steps would reach 23 and pass 20, so the
  // level rises and the count drops to 1. 50 lies well between the thresholds and keeps its count
  // of 2. Downwards, 105 already takes the middle level, while 150 stays on the third.
  struct Case {
    float val;
    U32 n;
    bool up;
    STEP_LEVEL step;
    U32 nAfter;
  } const kCases[] = {
      {10, 1, true, VAR_STEP_1, 1},  {18, 5, true, VAR_STEP_2, 1},  {19.5f, 1, true, VAR_STEP_2, 1},
      {50, 2, true, VAR_STEP_2, 2},  {95, 1, true, VAR_STEP_3, 1},  {150, 3, true, VAR_STEP_3, 3},
      {22, 1, false, VAR_STEP_2, 1}, {60, 2, false, VAR_STEP_2, 2}, {105, 1, false, VAR_STEP_2, 1},
      {150, 2, false, VAR_STEP_3, 2}, {10, 4, false, VAR_STEP_1, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.val);
    // The count is passed by address and may be lowered, so a copy keeps the table constant.
    U32 n = c.n;
    EXPECT_EQ(T_MENU_eGetStepLevel(F(c.val), F(20), F(100), &n, c.up), c.step);
    EXPECT_EQ(n, c.nAfter);
  }
}

// ---- Through the task.

// Opens the hot menu of the test view on its only row, ready for left and right.
void OpenHot() {
  // A row must have been registered for the test view before this call, or there is no hot menu to
  // open.
  MenuTask::Press(KEY_BIT_MENU);
  ASSERT_EQ(MenuTask::Cmnu(), EXPRESS_MENU);
  // Without this, left and right would be ignored as too soon after the opening. The clicks are
  // then cleared so that a test hears only its own keys.
  MenuTask::AgeOpening();
  MenuTask::Clicks();
}

TEST_F(MenuTask, AHeldSliderAcceleratesAndWritesOnceOnRelease) {
  SetU32(100);
  U_MENU_bRegisterHotSliderMenu(kSlider, nullptr, 2, kItem, kLimits, nullptr, nullptr, nullptr, M_BASIC, kTestView,
                                SPLIT_FULL_WINDOW);
  OpenHot();
  // Events 1 to 19 move one step each, and events 20, 21 and 22 move 1, 2 and 3. That makes 19 + 6
  // = 25 steps, from 100 to 125.
  Hold(CURSOR_EAST, 22, false);  // one step while the count is below 20, then count - 19
  EXPECT_EQ(U32Item(kItem), 100u);  // nothing written while held
  // The edited value lives in the row's unitsValue until the release, while the database item
  // still holds 100.
  EXPECT_EQ(WithState([](MENU_STATE& s) { return s.activeMenuList[0]->unitsValue.u32Val; }), 100u + 20 + 2 + 3);
  EXPECT_FALSE(WithState([](MENU_STATE& s) { return s.bShowMenuList; }));  // the row alone while edited
  Key(KEY_BIT_CURSOR, KEY_UP, CURSOR_EAST, 0);
  EXPECT_EQ(U32Item(kItem), 125u);
  // Written at writer priority 2: a default-setting writer cannot override it.
  H_DATABASE_bUpdateValueU32(kItem, 7, P_DEFAULT_SETTING);
  EXPECT_EQ(U32Item(kItem), 125u);
  EXPECT_EQ(Clicks(), "g");  // the first event only
}

TEST_F(MenuTask, AnImmediateSliderWritesAtEveryRepeat) {
  SetU32(10);
  U_MENU_bRegisterHotImmediateSliderMenu(kSlider, nullptr, 2, kItem, kLimits, nullptr, nullptr, nullptr, M_BASIC,
                                         kTestView, SPLIT_FULL_WINDOW);
  OpenHot();
  // The item trails the edit by one event. The first press moves 10 to 9, the second writes 9 and
  // moves to 8, the third writes 8 and moves to 7, and the release writes that 7.
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_WEST, 1);
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_WEST, 2);
  EXPECT_EQ(U32Item(kItem), 9u);  // the value reached before this repeat
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_WEST, 3);
  EXPECT_EQ(U32Item(kItem), 8u);
  Key(KEY_BIT_CURSOR, KEY_UP, CURSOR_WEST, 0);
  EXPECT_EQ(U32Item(kItem), 7u);
}

TEST_F(MenuTask, ASliderAtItsLimitSoundsTheBadClick) {
  SetU32(1000);
  U_MENU_bRegisterHotSliderMenu(kSlider, nullptr, 2, kItem, kLimits, nullptr, nullptr, nullptr, M_BASIC, kTestView,
                                SPLIT_FULL_WINDOW);
  OpenHot();
  Hold(CURSOR_EAST, 1);
  // Exactly "b" also proves that no good click sounded along with it.
  EXPECT_EQ(Clicks(), "b");
  EXPECT_EQ(U32Item(kItem), 1000u);
}

TEST_F(MenuTask, AVariableStepSliderChangesStepAtItsThresholds) {
  static constexpr MENU_LIMITS kFloatLimits[] = {{U_NONE, 0.0f, 500.0f, 1.0f}};
  static constexpr MENU_STEP_LEVELS kLevels[] = {{U_NONE, 20.0f, 100.0f}};
  H_DATABASE_bUpdateEverythingFloat(kItem, 18.0f, P_DEFAULT_SETTING, D_FLOAT, nullptr, DB_NEVER_STALE);
  U_MENU_bRegisterHotVarStepSliderMenu(kSlider, nullptr, 2, kItem, kFloatLimits, kLevels, nullptr, nullptr, nullptr,
                                       M_BASIC, kTestView, SPLIT_FULL_WINDOW);
  OpenHot();
  // A count of 24 stands for 24 - 19 = 5 steps. On the grid of 5, 18 / 5 = 3.6 rounds to 4, and
  // one step more gives 5 * 5 = 25.
  Key(KEY_BIT_CURSOR, KEY_DOWN, CURSOR_EAST, 24);  // five steps would cross 20: one step of 5 on the 5 grid
  Key(KEY_BIT_CURSOR, KEY_UP, CURSOR_EAST, 0);
  EXPECT_FLOAT_EQ(FloatItem(kItem), 25.0f);
}

TEST_F(MenuTask, LeftAndRightWithin500msOfOpeningDoNothing) {
  SetU32(100);
  U_MENU_bRegisterHotSliderMenu(kSlider, nullptr, 2, kItem, kLimits, nullptr, nullptr, nullptr, M_BASIC, kTestView,
                                SPLIT_FULL_WINDOW);
  Press(KEY_BIT_MENU);
  // Sent without ageing the opening first, so it falls within the hold-off. Neither the press nor
  // its release may change the item.
  Hold(CURSOR_EAST, 1);
  EXPECT_EQ(U32Item(kItem), 100u);
  AgeOpening();
  Hold(CURSOR_EAST, 1);
  EXPECT_EQ(U32Item(kItem), 101u);
}

TEST_F(MenuTask, SelectorsStopAtTheLastChoiceUnlessTheyLoop) {
  static constexpr MENU_TEXT kChoices[] = {kOne, kTwo, kThree};
  // Runs parallel to kChoices. The stored 20 opens the selector on the middle choice, one step
  // from the end.
  static constexpr U32 kValues[] = {10, 20, 30};
  SetU32(20);
  U_MENU_bRegisterHotSelectorMenu(kSelector, nullptr, 2, kItem, 3, kChoices, kValues, M_BASIC, kTestView,
                                  SPLIT_FULL_WINDOW);
  OpenHot();
  Hold(CURSOR_EAST, 1);
  EXPECT_EQ(U32Item(kItem), 30u);  // written at once
  EXPECT_EQ(Clicks(), "g");
  Hold(CURSOR_EAST, 1);
  EXPECT_EQ(Clicks(), "b");
  EXPECT_EQ(U32Item(kItem), 30u);
  // Closes the hot menu, so the menu registered next is the one that takes the keys.
  Press(KEY_BIT_EXIT);

  // The same choices in a single-centred menu registered with loop selection wrap around.
  U_MENU_bRegisterSingleCenteredMenuSelectorMenu(kSelector, kItem, 3, kChoices, kValues, TRUE, TRUE);
  // The menu appears without a key press, so the test waits for the task to handle the request
  // before it asks which menu is open.
  Sync();
  EXPECT_EQ(Cmnu(), SINGLE_CENTERED_MENU);
  AgeOpening();
  Hold(CURSOR_EAST, 1);
  // The item still held 30, the last choice, so one step right wraps to the first value.
  EXPECT_EQ(U32Item(kItem), 10u);
}

TEST_F(MenuTask, BitFieldSelectorsKeepTheirUpperBits) {
  static constexpr MENU_TEXT kChoices[] = {kOne, kTwo};
  static constexpr U32 kValues[] = {0, 1};
  H_DATABASE_bUpdateEverythingU32(FCID_SO03, 0x14, P_DEFAULT_SETTING, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  U_MENU_bRegisterHotSelectorMenu(kSelector, nullptr, 2, FCID_SO03, 2, kChoices, kValues, M_BASIC, kTestView,
                                  SPLIT_FULL_WINDOW);
  OpenHot();
  Hold(CURSOR_EAST, 1);
  // Only the chosen low bit changes: 0x14 becomes 0x15. Writing the choice's value alone would
  // leave 1.
  EXPECT_EQ(U32Item(FCID_SO03), 0x15u);
}

int g_nActions = 0;
void CountAction() { ++g_nActions; }

TEST_F(MenuTask, AConfirmingActionRunsOnTheSecondRight) {
  // The counter is global and outlives a test, so it is reset for repeated runs. Hold returns only
  // after the task has handled the keys, so the count can be read straight after it.
  g_nActions = 0;
  U_MENU_bRegisterHotActionMenu(kAction, nullptr, 2, CountAction, TRUE, M_BASIC, kTestView, SPLIT_FULL_WINDOW);
  OpenHot();
  Hold(CURSOR_EAST, 1);
  EXPECT_TRUE(WithState([](MENU_STATE& s) { return s.bConfirmActive; }));
  EXPECT_EQ(g_nActions, 0);
  Hold(CURSOR_NORTH, 1);  // up and down are refused while the question is open
  // The good click belongs to the right that opened the question and the bad one to the refused
  // up. Clicks reports them in a fixed order, not in the order they sounded.
  EXPECT_EQ(Clicks(), "gb");
  AgeOpening();
  Hold(CURSOR_WEST, 1);  // west takes the question away
  EXPECT_FALSE(WithState([](MENU_STATE& s) { return s.bConfirmActive; }));
  // With the question taken away, this right only asks again and the next one runs the action. A
  // total of 1 shows that the cancelled question left nothing behind.
  Hold(CURSOR_EAST, 1);
  Hold(CURSOR_EAST, 1);
  EXPECT_EQ(g_nActions, 1);
  EXPECT_FALSE(WithState([](MENU_STATE& s) { return s.bConfirmActive; }));
}

}  // namespace
