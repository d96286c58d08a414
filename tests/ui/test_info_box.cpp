// Info bars, digit boxes and titles: bar placement and styles, the missing and invalid
// item, the 62 to 44 point fallback, titles, and reference pictures of readout boxes.
#include <gtest/gtest.h>

#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/text_fixture.h"
#include "info_task_fixture.h"
#include "lang_messages.h"
#include "reference_picture.h"
#include "services/t_speed.h"
#include "system/h_database.h"
#include "ui/t_info_box.h"
#include "ui/t_info_format.h"
#include "util/u_wstring.h"

namespace {

constexpr COLOR BG = 0x1082;

class InfoBox : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    T_INFO_vResetTaskState();  // the blink phase of an earlier test's task is off again
    const COLOR white[4] = {0xFFFF, 0xA510, 0x4208, 0x0000};
    COLOR_vSetColorTableSection(128, 4, white);
    H_DATABASE_bUpdateValueU32(FCID_SUDP, U_METRES, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SUSP, U_KNOTS, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SFMT, SMALL_TENTHS, P_NORMAL);
  }
  static void Depth(float f, U32 u32TimeOut = DB_NEVER_STALE) {
    H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, f, P_NORMAL, D_DEPTH, nullptr, u32TimeOut);
  }
  static S32 Column(BITMAP* p, FOURCHARID id, S32 x, S32 y, INFO_BOX_STYLE e = IBS_TARNO_DARK_GRAY_BAR) {
    return T_INFO_nDrawDigitsInfoBox(p, 158, 94, x, y, id, T_INFO_pFont(62), T_INFO_pFont(17), T_INFO_pFont(32),
                                     DONT_FORCE, e, INSTRUMENTATION_JUSTIFY_RIGHT, 0);
  }
};

TEST_F(InfoBox, BarStylesAndPlacement) {
  TestBitmap t(200, 120, BG);
  // at y = 0 the bar keeps its height; above 0 it starts a row lower and is two rows taller
  T_INFO_vDrawInfoBar(t.p, 20, 10, 0, 0, IBS_TARNO_DARK_GRAY_BAR);
  T_INFO_vDrawInfoBar(t.p, 20, 10, 30, 20, IBS_RED_BAR);
  const COLOR gray = gCOLOR_pcolColorTable[238], red = gCOLOR_pcolColorTable[132];
  EXPECT_EQ(t.at(0, 0), gray);
  EXPECT_EQ(t.at(19, 9), gray);
  EXPECT_EQ(t.at(0, 10), BG);
  EXPECT_EQ(t.at(30, 19), red);
  EXPECT_EQ(t.at(30, 30), red);
  EXPECT_EQ(t.at(30, 31), BG);
  EXPECT_EQ(t.at(30, 18), BG);
  // negative positions count from the right and top edges
  T_INFO_vDrawInfoBar(t.p, 10, 5, -10, -6, IBS_ALWAYS_WHITE_BAR);
  EXPECT_EQ(t.at(199, 119), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(t.at(190, 113), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(t.at(189, 113), BG);
  // nothing for IBS_NONE and the sans-background border
  TestBitmap none(60, 60, BG);
  T_INFO_vDrawInfoBar(none.p, 50, 50, 0, 0, IBS_NONE);
  T_INFO_vDrawInfoBar(none.p, 50, 50, 0, 0, IBS_GRAY_ROUNDED_BORDER_SANS_BACKGROUND);
  EXPECT_TRUE(none.changed(BG).empty());
  // the semi-transparent border with alpha 0 fills its inside with the plain background colour
  T_INFO_vSetAlpha(0);
  T_INFO_vDrawInfoBar(none.p, 50, 50, 0, 0, IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER);
  EXPECT_EQ(none.at(25, 25), gCOLOR_pcolColorTable[128]);
  EXPECT_EQ(none.at(25, 0), gCOLOR_pcolColorTable[130]);
  T_INFO_vSetAlpha(128);
  TestBitmap half(60, 60, 0x0000);
  T_INFO_vDrawInfoBar(half.p, 50, 50, 0, 0, IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER);
  EXPECT_NE(half.at(25, 25), gCOLOR_pcolColorTable[128]);
  EXPECT_NE(half.at(25, 25), 0x0000);
}

// Readouts whose value carries no units text, drawn in a wide language: the empty units text
// must be empty as a wide text too (the sanitizer build reports a read past a narrow one).
TEST_F(InfoBox, ReadoutsWithoutUnitsDrawInAWideLanguage) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_JAPANESE, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  struct Case {
    DATA_TYPE eType;
    float fValue;
  };
  const Case cases[] = {{D_DATETIME, 0.0f}, {D_POSITION_LAT, 45.5f}, {D_POSITION_LON, -93.25f}, {D_WAYPOINT, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eType));
    if (c.eType == D_DATETIME || c.eType == D_WAYPOINT) {
      H_DATABASE_bUpdateEverythingU32(FCID_IDEP, 1700000000, P_NORMAL, c.eType, nullptr, DB_NEVER_STALE);
    } else {
      H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, c.fValue, P_NORMAL, c.eType, nullptr, DB_NEVER_STALE);
    }
    TestBitmap t(400, 120, BG);
    EXPECT_GT(T_INFO_nDrawDigitsInfoBox(t.p, 158, 94, 0, 0, FCID_IDEP, T_INFO_pFont(62), T_INFO_pFont(17),
                                        T_INFO_pFont(32), DONT_FORCE, IBS_TARNO_DARK_GRAY_BAR,
                                        INSTRUMENTATION_JUSTIFY_RIGHT, LANGUAGE_JAPANESE),
              0);
    H_DATABASE_vDeleteEntry(FCID_IDEP);
  }
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
}

TEST_F(InfoBox, MissingItemDrawsNothingAndMeasuresZero) {
  TestBitmap t(200, 120, BG);
  EXPECT_EQ(Column(t.p, FCID_IDEP, 0, 0), 0);
  EXPECT_TRUE(t.changed(BG).empty());
  EXPECT_EQ(T_INFO_nMeasureInfoBox(10, FCID_IDEP, T_INFO_pFont(17), T_INFO_pFont(14), IBS_NONE, 0), 0);
  Depth(1.5f);
  const S32 w = static_cast<S32>(G_STRING_u32GetWidth(T_INFO_pFont(17), "1.5") +
                                 G_STRING_u32GetWidth(T_INFO_pFont(14), "m"));
  EXPECT_EQ(T_INFO_nMeasureInfoBox(0, FCID_IDEP, T_INFO_pFont(17), T_INFO_pFont(14), IBS_NONE, 0), w + 1);
  EXPECT_EQ(T_INFO_nMeasureInfoBox(0, FCID_IDEP, T_INFO_pFont(17), T_INFO_pFont(14), IBS_GRAY_ROUNDED_BORDER, 0),
            w + 13);
  EXPECT_EQ(T_INFO_nMeasureInfoBox(500, FCID_IDEP, T_INFO_pFont(17), T_INFO_pFont(14), IBS_NONE, 0), 500);
}

TEST_F(InfoBox, WideValuesFallBackTo44Points) {
  Depth(1234.7f);  // "1235" in 62 points is wider than 158 pixels
  ASSERT_GT(G_STRING_u32GetWidth(T_INFO_pFont(62), "1235"), 158u);
  TestBitmap t(400, 120, BG);
  const S32 w = Column(t.p, FCID_IDEP, 0, 0);
  EXPECT_EQ(w, 158);
  // the value's rightmost column matches a 44-point drawing of it
  TestBitmap ref(400, 120, BG);
  T_INFO_vDrawInfoBar(ref.p, 158, 94, 0, 0, IBS_TARNO_DARK_GRAY_BAR);
  const S32 v44 = static_cast<S32>(G_STRING_u32GetWidth(T_INFO_pFont(44), "1235"));
  POINT a = {158 - v44 - 2, 4};
  G_STRING_vPut(ref.p, gCOLOR_pcolColorTable[35], &a, T_INFO_pFont(44), "1235");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 150; ++x) ASSERT_EQ(t.at(x, y), ref.at(x, y)) << x << "," << y;
}

TEST_F(InfoBox, TitlesByItemAndNumberedTemperatures) {
  H_DATABASE_bUpdateValueU32(FCID_SFEF, 1, P_NORMAL);
  TestBitmap t(200, 60, BG), ref(200, 60, BG);
  const POINT p = {10, 20};
  T_INFO_vDrawInfoBoxTitle(t.p, &p, FCID_ITMP, T_INFO_pFont(17), 0);
  T_INFO_vDrawText(ref.p, 10, 25, Temp_1, T_INFO_pFont(17), 0);
  EXPECT_EQ(t.changed(BG), ref.changed(BG));
  // in the 14-point face: speed is titled SOG two pixels right and one up; XTE ends at x 156
  TestBitmap s(200, 60, BG), sref(200, 60, BG);
  T_INFO_vDrawInfoBoxTitle(s.p, &p, FCID_ISPD, T_INFO_pFont(14), 0);
  T_INFO_vDrawText(sref.p, 12, 26, SOG, T_INFO_pFont(14), 0);
  EXPECT_EQ(s.changed(BG), sref.changed(BG));
  TestBitmap x(200, 60, BG), xref(200, 60, BG);
  T_INFO_vDrawInfoBoxTitle(x.p, &p, FCID_IXTE, T_INFO_pFont(14), 0);
  T_INFO_vDrawText(xref.p, 156 - static_cast<S32>(G_STRING_u32GetWidth(T_INFO_pFont(14), "XTE")), 26, XTE,
                   T_INFO_pFont(14), 0);
  EXPECT_EQ(x.changed(BG), xref.changed(BG));
  // an item without a title draws nothing
  TestBitmap n(200, 60, BG);
  T_INFO_vDrawInfoBoxTitle(n.p, &p, FCID_ILTD, T_INFO_pFont(17), 0);
  EXPECT_TRUE(n.changed(BG).empty());
}

TEST_F(InfoBox, CrossTrackIsBlankedWhileTheCourseIsNotShown) {
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_NAUT_MILES_M, P_NORMAL);
  H_DATABASE_bUpdateEverythingFloat(FCID_IXTE, 500.0f, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueU32(FCID_SNCM, 1, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_CCNC, 1, P_NORMAL);
  TestBitmap t(200, 120, BG), ref(200, 120, BG);
  T_INFO_nDrawDigitsInfoBox(t.p, 60, 30, 0, 0, FCID_IXTE, T_INFO_pFont(17), T_INFO_pFont(14), T_INFO_pFont(17),
                            DONT_FORCE, IBS_NONE, JUSTIFY_LEFT, 0);
  POINT a = {4, 4};
  G_STRING_vPut(ref.p, gCOLOR_pcolColorTable[35], &a, T_INFO_pFont(17), "---");
  const POINT title = {98, 30 - static_cast<S32>(G_FONTS_u32GetCoreHeight(T_INFO_pFont(14))) - 2};
  T_INFO_vDrawInfoBoxTitle(ref.p, &title, FCID_IXTE, T_INFO_pFont(14), 0);
  EXPECT_EQ(t.changed(BG), ref.changed(BG));
}

// Readout boxes as the column and the trip log draw them: a valid depth with small tenths,
// a speed in a rounded border, an invalid depth in blink phase 0 (bar only) and the trip
// log.
TEST_F(InfoBox, ReferencePictureOfReadoutBoxes) {
  TestBitmap t(330, 200, 0x3186);
  const COLOR blue[4] = {0x2815, 0x7BFF, 0x8410, 0xFFFF};
  COLOR_vSetColorTableSection(128, 4, blue);
  T_INFO_vSetAlpha(0x60);
  Depth(12.3f);
  H_DATABASE_bUpdateEverythingFloat(FCID_ISPD, 2.27f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_IDER, 7.0f, P_NORMAL, D_DEPTH, nullptr, 0);  // invalid
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_NAUT_MILES_FT, P_NORMAL);
  H_DATABASE_bUpdateEverythingFloat(FCID_STLD, 9260.0f, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_STLT, 5400, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ITLS, 1.71f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(Column(t.p, FCID_IDEP, 0, 100), 158);
  EXPECT_GT(T_INFO_nDrawDigitsInfoBox(t.p, 150, 60, 170, 120, FCID_ISPD, T_INFO_pFont(32), T_INFO_pFont(17),
                                      T_INFO_pFont(21), DONT_FORCE, IBS_GRAY_ROUNDED_BORDER, JUSTIFY_RIGHT, 0),
            0);
  EXPECT_EQ(Column(t.p, FCID_IDER, 0, 0, IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR), 158);
  POINT trip = {170, 2};
  IBRF_vRenderTripLogInfoBox(t.p, &trip, VIBD_DOWN, 0);
  CompareWithReference(t, "info_boxes");
}

// ---- With the information task's blink phase ----------------------------------------------

class InfoBoxBlink : public InfoTask {};

TEST_F(InfoBoxBlink, InvalidValuesBlinkWhileTheBarStays) {
  ASSERT_TRUE(G_TRUETYPE_bInit());
  G_TRUETYPE_vSelectFontSet(0);
  H_DATABASE_bUpdateValueU32(FCID_SUDP, U_METRES, P_NORMAL);
  H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, 12.3f, P_NORMAL, D_DEPTH, nullptr, 0);  // invalid
  Start();
  Command(CMD_ID_RUN_SYSTEM);
  auto draw = [](bool bPhase) {
    TestBitmap t(160, 100, BG);
    EXPECT_TRUE(TEST_bWaitFor([&] { return (T_INFO_bBlinkState() != FALSE) == bPhase; }));
    T_INFO_nDrawDigitsInfoBox(t.p, 158, 94, 0, 0, FCID_IDEP, T_INFO_pFont(62), T_INFO_pFont(17), T_INFO_pFont(32),
                              DONT_FORCE, IBS_TARNO_DARK_GRAY_BAR, INSTRUMENTATION_JUSTIFY_RIGHT, 0);
    return t.changed(gCOLOR_pcolColorTable[238]);
  };
  const auto off = draw(false);
  const auto on = draw(true);
  // phase 0: only the bar (the frame outside the bar stays the background)
  for (auto [x, y] : off) EXPECT_TRUE(x >= 158 || y >= 94) << x << "," << y;
  EXPECT_GT(on.size(), off.size() + 100);
}

}  // namespace
