// The plumbview enhance dialog: where the panel sits, the sharpness row's arrows at the ends
// of its choices, and reference pictures of the dialog with each row focused
// (tests/data/sonarview/, regenerate with UNIT_REGENERATE_GOLDEN=1).
#include "sonarview/s_pvenhance.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/g_color.h"
#include "sonar_draw_fixture.h"
#include "sonarview/s_historystate.h"
#include "ui/reference_picture.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"

namespace {

constexpr COLOR FRAME = 0x1111;
constexpr S32 X0 = 267;  // no data-box column: the panel starts half way to x = 534

class PvEnhance : public SonarDraw {
 protected:
  void SetUp() override {
    SonarDraw::SetUp();
    PutS32(FCID_SDSS, -4);
    PutS32(FCID_SDSN, 12);
    PutS32(FCID_SDSL, 1);
  }
  static void PutS32(FOURCHARID id, S32 s32) {
    H_DATABASE_bUpdateEverythingS32(id, s32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  void Draw(S32 s32Item) {
    SonarHistoryState.s32PvActiveDialogItem = s32Item;
    G_BMP_vSet(frame.p, FRAME);
    T_N_HISTORY_vRenderPvEnhance(frame.p, nullptr);
  }
  // Any pixel of the rectangle differs from the panel body.
  bool Marked(S32 x, S32 y, S32 w, S32 h) const {
    for (S32 j = y; j < y + h; ++j)
      for (S32 i = x; i < x + w; ++i)
        if (frame.at(i, j) != gCOLOR_pcolColorTable[237]) return true;
    return false;
  }
};

TEST_F(PvEnhance, PanelStartsHalfWayToTheMenuColumn) {
  Draw(1);
  EXPECT_EQ(frame.at(X0 - 1, 100), FRAME);
  EXPECT_EQ(frame.at(X0, 100), gCOLOR_pcolColorTable[32]);
  EXPECT_EQ(frame.at(X0 + 265, 100), gCOLOR_pcolColorTable[32]);
  EXPECT_EQ(frame.at(X0 + 266, 100), FRAME);
  EXPECT_EQ(frame.at(X0 + 100, 195), FRAME);
}

TEST_F(PvEnhance, SharpnessArrowsOnlyWhereTheChoiceCanMove) {
  struct Case {
    S32 value;
    const char* text;
    bool left, right;
  } cases[] = {{0, "Off", false, true}, {1, "Low", true, true}, {3, "High", true, false}};
  const S32 aw = menudraw::IconWidth(&CV_Tarno_Selection_Arrow_Left);
  for (const Case& c : cases) {
    PutS32(FCID_SDSL, c.value);
    Draw(3);
    const S32 w = menudraw::Width(menudraw::Bold17(), c.text);
    const S32 x = X0 + (266 - w) / 2;
    EXPECT_EQ(Marked(x - 3 - aw, 4, aw, 10), c.left) << c.text;
    EXPECT_EQ(Marked(x + w + 3, 4, aw, 10), c.right) << c.text;
  }
}

TEST_F(PvEnhance, ReferencePictures) {
  for (S32 item : {1, 2, 3}) {
    Draw(item);
    CompareWithReference(frame, "pv_enhance_" + std::to_string(item), "sonarview");
  }
}

}  // namespace
