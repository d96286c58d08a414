// The large-digit view's sonar background: the sonar spans the screen less the LPW column,
// the frequency label comes only with that column, the ice layer is set up as the open-water
// one, and a reference picture from fixed columns (regenerate with UNIT_REGENERATE_GOLDEN=1;
// it lives in tests/data/sonarview/).
#include "sonarview/s_sonarviewsdraw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sonar_draw_fixture.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonarpalette.h"
#include "system/data_types.h"
#include "tasklayer/l_mutex.h"
#include "ui/reference_picture.h"

namespace {

constexpr COLOR FRAME = 0x1111;
constexpr U16 NEXT_FREE = 300;

class MegaDigitsDraw : public SonarDraw {
 protected:
  TestRing ring;

  void SetUp() override {
    SonarDraw::SetUp();
    S_SONARWINDOW_vSetBeamSelect(BEAM_HIGH_FREQUENCY);
    S_SONARWINDOW_vSetCurrentView(NO_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    H_DATABASE_bUpdateEverythingS32(FCID_CVAS, SPLIT_FULL_WINDOW, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    Put(FCID_SSSV, 1);
    Put(FCID_SSTS, 1);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SCFB, TRUE, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_SSRT, 1.0f, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  void TearDown() override { SonarViewInfo.Window[0].ScreenHistory.pBmp = nullptr; }
  static void Put(FOURCHARID id, U32 u32) {
    H_DATABASE_bUpdateEverythingU32(id, u32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // Lays the windows out for the view, then gives window 0 the test ring and a fixed range.
  void Prepare(U32 u32LpwStyle) {
    L_MUTEX_LockWait(RES_S_INFO);
    vVerifyAndUpdateWindowSettings(MEGA_DIGIT_VIEW_PRIORITY);
    SonarViewInfo.u32LPWWidth = u32LpwStyle;
    SonarViewInfo.u32DepthLines = 3;
    SonarViewInfo.bFishID = FALSE;
    SonarViewInfo.unitsDepth = U_FEET;
    SONAR_WINDOW& w = SonarViewInfo.Window[0];
    w.ScreenHistory = {ring.pBmp, NEXT_FREE, RES_HISTORY};
    w.bTriggerTotalScreenUpdate = FALSE;
    w.bManualDepthRange = FALSE;
    w.u32UpperDigits = 0;
    w.u32LowerDigits = 60;
    w.u32UpperSample = 0;
    w.u32LowerSample = 1400;
    L_MUTEX_Unlock(RES_S_INFO);
    H_DATABASE_bUpdateEverythingBoolean(FCID_CCLO, FALSE, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    G_BMP_vSet(frame.p, FRAME);
  }
  static WINDOW_SPECIFICATION Spec(LAYER_ID layer) {
    WINDOW_SPECIFICATION s{};
    s.currentLayer = layer;
    s.activeWindow = SPLIT_FULL_WINDOW;
    s.drawWindowType = SPLIT_FULL_WINDOW;
    s.drawWindow = {0, 479, 799, 0};
    return s;
  }
  // The ring column shown at frame x on a row clear of labels (y 200, ring row 279), or -1.
  int At(int x) const {
    const COLOR c = frame.at(x, 200);
    return (c & 0xFC00) == RingPixel(0, 279) ? (c & 0x3FF) : -1;
  }
  static int Back(int k) { return ((NEXT_FREE - 1 - k) % 820 + 820) % 820; }
  static bool LabelShown() {
    BOOLEAN b = FALSE;
    return H_DATABASE_bFetchBoolean(FCID_CCLO, &b, nullptr, nullptr) && b;
  }
};

TEST_F(MegaDigitsDraw, SonarSpansTheScreenLessTheLpwColumn) {
  struct Case {
    U32 style;
    int right;    // the sonar's right pixel
    bool label;   // the frequency label comes with the LPW column only
  } cases[] = {{0, 799, false}, {100, 696, true}, {66, 730, true}};
  for (const Case& c : cases) {
    Prepare(c.style);
    WINDOW_SPECIFICATION s = Spec(MEGA_DIGIT_VIEW_PRIORITY);
    T_N_HISTORY_vDrawMegaDigitsScreenSonar(frame.p, &s);
    EXPECT_EQ(At(c.right - 40), Back(40)) << c.style;
    EXPECT_EQ(At(0), Back(c.right)) << c.style;
    if (c.right < 799) {
      EXPECT_EQ(At(c.right + 1), -1) << c.style;
    }
    EXPECT_EQ(LabelShown(), c.label) << c.style;
  }
}

TEST_F(MegaDigitsDraw, IceLayerIsSetUpAsTheOpenWaterView) {
  Prepare(0);
  WINDOW_SPECIFICATION s = Spec(MEGA_DIGIT_ICE_VIEW_PRIORITY);
  T_N_HISTORY_vDrawMegaDigitsScreenSonar(frame.p, &s);
  EXPECT_EQ(S_SONARWINDOW_eCurrentView(), MEGA_DIGIT_VIEW_PRIORITY);
  EXPECT_EQ(At(400), Back(399));
}

TEST_F(MegaDigitsDraw, NoHistoryBlanksThePane) {
  Prepare(0);
  SonarViewInfo.Window[0].ScreenHistory.pBmp = nullptr;
  WINDOW_SPECIFICATION s = Spec(MEGA_DIGIT_VIEW_PRIORITY);
  T_N_HISTORY_vDrawMegaDigitsScreenSonar(frame.p, &s);
  EXPECT_TRUE(frame.changed(S_SONARPALETTE_colorBackGround()).empty());
}

TEST_F(MegaDigitsDraw, ReferencePicture) {
  Prepare(100);
  SonarViewInfo.Window[0].bManualDepthRange = TRUE;
  // A water column in palette colours: a sloping bottom under clutter at the surface.
  COLOR* px = reinterpret_cast<COLOR*>(ring.pBmp->pBuffer);
  const int pitch = static_cast<int>(ring.pBmp->__u32PixelWidthOfBuffer);
  for (int r = 0; r < 480; ++r)
    for (int c = 0; c < 820; ++c) {
      const int bottom = 320 + static_cast<int>(25 * std::sin(c * 0.02));
      U32 entry = r < 8 ? 20 : r >= bottom ? 31 - static_cast<U32>(std::min(30, (r - bottom) / 4)) : 0;
      px[r * pitch + c] = entry == 0 ? S_SONARPALETTE_colorBackGround() : gCOLOR_pcolColorTable[entry];
    }
  WINDOW_SPECIFICATION s = Spec(MEGA_DIGIT_VIEW_PRIORITY);
  T_N_HISTORY_vDrawMegaDigitsScreenSonar(frame.p, &s);
  CompareWithReference(frame, "sonar_mega_digits", "sonarview");
}

}  // namespace
