// Menu controls: slider fill, numeric-entry arrows and gaps, selection-box arrows, the
// action-list popup (single choice, pulled left, pushed up) and the sub-menu popup kept on
// the bitmap.
#include <algorithm>

#include "graphics/g_color.h"
#include "graphics/text_fixture.h"
#include "ui/u_menu_control.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menuicons.h"

namespace {

constexpr COLOR kBack = 0x1234;
const char* const kTexts[27] = {"One", "One", "One", "One", "One", "One", "One", "One", "One",
                                "One", "One", "One", "One", "One", "One", "One", "One", "One",
                                "One", "One", "One", "One", "One", "One", "One", "One", "One"};
const char* const kLongTexts[27] = {"Quite a long choice", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                    "",                    "", "", "", "", "", "", "", "", "", "", "", ""};
constexpr MENU_TEXT kChoices[] = {kTexts, kLongTexts, kTexts};

DB_DATA_TYPE U(U32 u) {
  DB_DATA_TYPE v{};
  v.u32Val = u;
  return v;
}

COLOR C(U32 i) { return gCOLOR_pcolColorTable[i]; }

// The fill colour of the slider: icon palette entry 6.
COLOR FillColour() { return gCOLOR_pcolColorTable[COLOR_INDEX_ICON_PALETTE + 6]; }

int CountInRow(const TestBitmap& t, S32 y, COLOR c) {
  int n = 0;
  for (S32 x = 0; x < t.p->pixels_wide; ++x) n += t.at(x, y) == c;
  return n;
}

class MenuControls : public TextTest {};

TEST_F(MenuControls, SliderFillFollowsTheValueShareOfTheRange) {
  struct Case {
    U32 value, min, max;
    int columns;
  } const kCases[] = {
      {0, 0, 100, 0},      // at the minimum: tray only
      {100, 0, 100, 126},  // full: exactly the tray's inner width
      {50, 0, 100, 63},
      {5, 5, 5, 0},        // empty range
      {300, 0, 100, 126},  // above the maximum still fills the tray only
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    TestBitmap t(400, 60, kBack);
    M_SLIDER_PARAMETERS p{};
    p.minValue = U(c.min);
    p.maxValue = U(c.max);
    U_MENU_vDrawControlSlider(t.p, 100, 10, U(c.value), &p, DF_UNSIGNED32, 132);
    EXPECT_EQ(CountInRow(t, 10 + 11 + 5, FillColour()), c.columns);
    if (c.columns > 0) {
      EXPECT_EQ(t.at(100, 26), FillColour());  // the first column sits at x
    }
  }
}

TEST_F(MenuControls, NumericEntryShowsArrowsOnlyWhereTheValueCanMove) {
  M_NUMERIC_ENTRY_PARAMETERS p{};
  p.minValue = U(0);
  p.maxValue = U(10);
  const S32 bx = 100, by = 10, bw = 40, bh = 30;
  auto draw = [&](U32 v, TestBitmap& t) { U_MENU_vDrawControlNumericEntry(t.p, bx, by, U(v), &p, DF_UNSIGNED32, bw, bh); };
  const S32 mid = by + 14;
  {
    TestBitmap t(300, 60, kBack);
    draw(5, t);
    EXPECT_EQ(t.at(bx - 4, mid), C(67));  // left arrow's base
    for (S32 x = bx - 3; x < bx; ++x) EXPECT_EQ(t.at(x, mid), kBack) << x;  // three empty columns
    EXPECT_EQ(t.at(bx, mid), C(67));                                         // box outline
    EXPECT_EQ(t.at(bx + bw, mid), kBack);                                    // one empty column
    EXPECT_EQ(t.at(bx + bw + 1, mid), C(67));                                // right arrow's base
  }
  {
    TestBitmap t(300, 60, kBack);
    draw(0, t);
    EXPECT_EQ(t.at(bx - 4, mid), kBack);
    EXPECT_EQ(t.at(bx + bw + 1, mid), C(67));
  }
  {
    TestBitmap t(300, 60, kBack);
    draw(10, t);
    EXPECT_EQ(t.at(bx - 4, mid), C(67));
    EXPECT_EQ(t.at(bx + bw + 1, mid), kBack);
  }
}

TEST_F(MenuControls, NumericEntryAtItsMinimumShowsTheLeftTextInTheBox) {
  const char* const kOff[27] = {"Off"};
  M_NUMERIC_ENTRY_PARAMETERS p{};
  p.maxValue = U(10);
  p.pCtrlTextLeft = kOff;
  TestBitmap withText(300, 60, kBack), number(300, 60, kBack);
  U_MENU_vDrawControlNumericEntry(withText.p, 150, 10, U(0), &p, DF_UNSIGNED32, 40, 30);
  p.pCtrlTextLeft = nullptr;
  std::snprintf(p.minString, sizeof p.minString, "Off");
  U_MENU_vDrawControlNumericEntry(number.p, 150, 10, U(0), &p, DF_UNSIGNED32, 40, 30);
  // The box differs: "Off" inside against the number 0; the label outside is the same.
  bool bBoxDiffers = false;
  for (S32 y = 11; y < 39; ++y)
    for (S32 x = 151; x < 189; ++x) bBoxDiffers |= withText.at(x, y) != number.at(x, y);
  EXPECT_TRUE(bBoxDiffers);
}

TEST_F(MenuControls, SelectionBoxArrowsFollowTheChoiceAndItsWidth) {
  M_SELECTION_BOX_PARAMETERS p{};
  p.pSelectionList = kChoices;
  p.numberSelections = 3;
  const S32 y = 20, yr = y - 2;
  auto arrows = [&](U8 c) {
    TestBitmap t(600, 60, kBack);
    U_MENU_vDrawControlSelectionBox(t.p, 200, y, c, &p, 148);
    // The arrows are the only drawing at the row's middle height outside the text.
    std::set<int> cols = t.row(yr + 14, kBack);
    return cols;
  };
  const std::set<int> first = arrows(0), middle = arrows(1), last = arrows(2);
  EXPECT_TRUE(!first.empty() && *first.begin() > 200);  // no left arrow
  EXPECT_LT(*middle.begin(), *first.begin());
  EXPECT_GT(*middle.rbegin(), *last.rbegin());            // the last has no right arrow
  // The wider middle choice pushes its arrows further out.
  EXPECT_LT(*middle.begin(), 200 + (148 - 40) / 2 - 32);
}

TEST_F(MenuControls, ActionListOfOneChoiceDrawsOnlyTheActionArrow) {
  M_ACTION_LIST_PARAMETERS p{};
  p.pActionListChoices = kChoices;
  p.numberChoices = 1;
  p.bIsActive = TRUE;
  TestBitmap list(800, 480, kBack), action(800, 480, kBack);
  U_MENU_vDrawControlActionList(list.p, 100, 200, 0, &p, 300);
  U_MENU_vDrawControlAction(action.p, POINT{100, 200}, 0, 300, 0);
  EXPECT_EQ(list.changed(kBack), action.changed(kBack));
  EXPECT_FALSE(action.changed(kBack).empty());
}

TEST_F(MenuControls, ActionListPopupStaysOnTheScreen) {
  M_ACTION_LIST_PARAMETERS p{};
  p.pActionListChoices = kChoices;
  p.numberChoices = 3;
  p.bIsActive = TRUE;
  // Opened from a row whose right end plus the popup reaches x = 800, near the bottom.
  TestBitmap t(800, 480, kBack);
  U_MENU_vDrawControlActionList(t.p, 400, 5, 1, &p, 380);
  int right = 0, bottom = 480;
  for (auto [x, y] : t.changed(kBack)) right = std::max(right, x), bottom = std::min(bottom, y);
  EXPECT_EQ(right, 799);  // the frame's outline ends at the screen's edge, its fill at 798
  EXPECT_EQ(t.at(798, 100), C(237));
  EXPECT_GE(bottom, 0);
  // The lowest row lies wholly above the bottom edge: its lower line is drawn at y >= 0.
  EXPECT_EQ(CountInRow(t, bottom, C(32)) > 100, true);
}

TEST_F(MenuControls, SubMenuPopupMovesDownWholeRowsToFitTheTop) {
  M_SUB_MENU_PARAMETERS p{};
  p.pSubMenuChoices = kChoices;
  p.numberChoices = 3;
  p.bIsActive = TRUE;
  TestBitmap t(800, 480, kBack);
  // First row y0 = 470 + 27 * 3 / 2 = 510, lowered by 27 until y0 + 27 < 480: 429.
  U_MENU_vDrawControlSubMenu(t.p, 100, 470, 0, &p, 200, 27);
  int top = 0;
  for (auto [x, y] : t.changed(kBack)) top = std::max(top, y);
  EXPECT_EQ(top, 429 + 26);
  EXPECT_EQ(t.at(100 + 200 - 1 + 2, 429 + 13), C(64));  // the selected first row
  EXPECT_EQ(t.at(100 + 200 - 1 + 2, 429 - 26 + 13), C(65));
}

// In English: an earlier test's wide language would give the digits in wide characters.
class MenuControlText : public TextTest {};

TEST_F(MenuControlText, PrecisionAboveTwoFormatsThreeDecimals) {
  char ac[80];
  U_MENU_vPrecisionFormat(ac, 1.23456f, 7);
  EXPECT_STREQ(ac, "1.235");
}

}  // namespace
