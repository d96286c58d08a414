// Sonar view registration: which layers each fishing mode brings and removes, the pane lists,
// the imaging presets and the low-frequency beam choice.
#include "sonarview/s_sonarviews.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "screen/t_view.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info_layer.h"

namespace {

// (layer, pane) of a request; pane SPLIT_FULL_WINDOW for a whole-window layer.
typedef std::pair<LAYER_ID, SPLIT_WINDOW_TYPE> Pane;

// Switches the sonar views on or off and checks the messages that reach the view task's mailbox.
// SetUp publishes M_VIEW as that mailbox and starts in open water; a test then picks the mode,
// calls EnableAll and finally Drain, which sorts the mail into registered and removed for the
// assertions to read. The last tests skip the mailbox: they read the pane lists directly, or call
// a preset or beam function and fetch what it wrote to the database.
class SonarViews : public SonarTest {
 protected:
  // Holds copies, because Drain frees each message once it has been read.
  std::vector<MSG_REGISTER_LAYER> registered;
  std::set<Pane> removed;

  void SetUp() override {
    SonarTest::SetUp();
    // The view task's mailbox item names a mailbox that the test drains itself.
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, M_VIEW, 2, D_MAILBOX, nullptr, DB_NEVER_STALE);
    SetIce(false);
  }
  static void SetIce(bool b) {
    H_DATABASE_bUpdateEverythingBoolean(FCID_SICE, b ? TRUE : FALSE, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void Put(FOURCHARID id, U32 u32) {
    H_DATABASE_bUpdateEverythingU32(id, u32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // Starts from empty lists, so the result covers just the messages posted since the previous
  // call. Pointers that Find returned earlier are invalid afterwards.
  void Drain() {
    registered.clear();
    removed.clear();
    while (void* pv = L_MBOX_Receive(M_VIEW)) {
      const auto* pGeneric = static_cast<GENERIC_MESSAGE*>(pv);
      // The command in the generic header decides which message type the memory may be read as;
      // mail with another command is ignored but still freed below.
      if (pGeneric->Cmd == CMD_ID_REGISTER_LAYER) registered.push_back(*static_cast<MSG_REGISTER_LAYER*>(pv));
      if (pGeneric->Cmd == CMD_ID_UNREGISTER_LAYER) {
        const auto* p = static_cast<MSG_UNREGISTER_LAYER*>(pv);
        removed.insert({p->layer, p->eLocation});
      }
      H_MEMORY_vDumpMail(pv);
    }
  }
  // As a set, the result drops order and repeats but still exposes an unexpected pane when
  // compared for equality.
  std::set<Pane> RegisteredPanes() const {
    std::set<Pane> s;
    for (const MSG_REGISTER_LAYER& m : registered) s.insert({m.layer, m.eLocation});
    return s;
  }
  // Returns the first match or null. Split layers have to be asked for by pane: in ice mode 60
  // exists as left and right only, so Find(60) alone gives null.
  const MSG_REGISTER_LAYER* Find(LAYER_ID layer, SPLIT_WINDOW_TYPE pane = SPLIT_FULL_WINDOW) const {
    for (const MSG_REGISTER_LAYER& m : registered)
      if (m.layer == layer && m.eLocation == pane) return &m;
    return nullptr;
  }
  // TRUE posts registrations and FALSE posts removals. The ice setting decides which layers a
  // registration brings, so it must be written before this call.
  static void EnableAll(BOOLEAN b) {
    for (auto pfn : {vView2D, vView2DZoom, vViewMegaDigits, vViewCircularFlasher, vViewDualBeamScreen,
                     vViewVerticalScroll, vViewVerticalScroll_HorizontalSplit, vViewPlumbview, vViewPlumbviewPlus2D,
                     vViewSideScan2DCombo, vViewOverlayCombo, vChartPlusPVView})
      pfn(b);
  }
};

constexpr SPLIT_WINDOW_TYPE F = SPLIT_FULL_WINDOW, Lp = SPLIT_LEFT_WINDOW, Rp = SPLIT_RIGHT_WINDOW;

TEST_F(SonarViews, OpenWaterBringsTheOpenWaterViewsWithTheirInformationLayers) {
  // The equality below covers views and information layers together, so a layer that belongs to
  // ice mode, such as 63, would fail it just as a missing one would.
  EnableAll(TRUE);
  Drain();
  EXPECT_EQ(RegisteredPanes(), (std::set<Pane>{{21, F}, {210, F}, {32, F}, {220, F}, {22, F}, {236, F}, {33, F},
                                               {219, F}, {24, F}, {212, F}, {36, Lp}, {36, Rp}, {213, F}, {23, F},
                                               {221, F}, {26, Lp}, {26, Rp}, {223, F}}));
  const MSG_REGISTER_LAYER* p = Find(21);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pDrawFunction, &T_N_HISTORY_vDrawFullScreenSonar);
  EXPECT_EQ(p->fcidDisplayFlag, FCID_SVSO);
  EXPECT_EQ(p->where_used, USED_BY_NONE);
  const MSG_REGISTER_LAYER* pInfo = Find(210);
  ASSERT_NE(pInfo, nullptr);
  // An information layer names the view it accompanies in where_used: 210 goes with view 21, while
  // view 21 itself carries USED_BY_NONE.
  EXPECT_EQ(pInfo->where_used, 21);
  EXPECT_EQ(pInfo->user, 0x333333u);
  EXPECT_EQ(pInfo->pDrawFunction, &T_INFO_vDrawInfoLayer_Instrumentation_SonarView);
  EXPECT_EQ(Find(219)->user, 0u);
  EXPECT_EQ(Find(26, Lp)->pDrawFunction, &T_N_HISTORY_vDrawSonarSplit);
  EXPECT_EQ(Find(26, Rp)->fcidSplitControl, FCID_SZD2);
  EXPECT_FALSE(Find(36, Lp)->bDisplay);
  EXPECT_TRUE(Find(36, Lp)->bHorizontalSplit);
}

TEST_F(SonarViews, IceModeSwapsInTheIceViewsAndTheFlashers) {
  SetIce(true);
  EnableAll(TRUE);
  Drain();
  // The same twelve calls now give 63, 64 and 65 in place of 21, 32 and 22, add the flasher views,
  // and bring none of 24, 36, 23 or 26. Information layers 210, 220 and 236 serve both modes.
  EXPECT_EQ(RegisteredPanes(), (std::set<Pane>{{63, F}, {210, F}, {64, F}, {220, F}, {65, F}, {236, F}, {62, F},
                                               {60, Lp}, {60, Rp}, {61, Lp}, {61, Rp}, {230, F}, {231, F}}));
  EXPECT_EQ(Find(60, Rp)->pDrawFunction, &T_N_HISTORY_vDrawSonarFlasherSplit);
  EXPECT_EQ(Find(61, Rp)->pDrawFunction, &T_N_HISTORY_vDrawZoomSonarFlasherSplit);
  EXPECT_EQ(Find(61, Rp)->fcidSplitControl, FCID_SZHZ);
  EXPECT_EQ(Find(64)->fcidDisplayFlag, FCID_SV10);
  EXPECT_EQ(Find(230)->where_used, 60);
}

TEST_F(SonarViews, RemovalTakesEveryVariantAndPane) {
  // Runs in open water with nothing registered, yet the ice layers must be removed too. Removal
  // does not depend on the current mode, so a mode change cannot leave the other mode's layers
  // behind.
  EnableAll(FALSE);
  Drain();
  EXPECT_TRUE(registered.empty());
  for (Pane p : std::vector<Pane>{{210, F}, {21, F}, {63, F}, {220, F}, {32, F}, {64, F}, {236, F}, {22, F}, {65, F},
                                  {219, F}, {33, F}, {66, F}, {212, F}, {24, F}, {213, F}, {36, Lp}, {36, Rp},
                                  {221, F}, {23, F}, {223, F}, {26, Lp}, {26, Rp}, {62, F}, {60, Lp}, {60, Rp},
                                  {230, F}, {61, Lp}, {61, Rp}, {231, F}})
    EXPECT_EQ(removed.count(p), 1u) << p.first << "/" << p.second;
}

TEST_F(SonarViews, PaneListsHoldTheirPanesInOrder) {
  // Entries are checked by position, so inserting a view ahead of one of these shifts the index
  // and fails the test.
  EXPECT_EQ(All2DViews.front().view, 21);
  EXPECT_EQ(All2DViews[3].view, 60);
  EXPECT_EQ(All2DViews[3].eSplit, Lp);
  EXPECT_EQ(All2DViews.back().view, 40);
  EXPECT_EQ(AllSideViews[2].eSplit, Rp);
  EXPECT_EQ(AllPlumbviewViews[3].view, 59);
}

TEST_F(SonarViews, ImagingPresetsWriteTheBandsOfTheSelectedTransducer) {
  const FOURCHARID flank[] = {FCID_SCEL, FCID_SCEU, FCID_SCFL, FCID_SCFU, FCID_SCAL, FCID_SCAU};
  const FOURCHARID plumb[] = {FCID_SC4L, FCID_SC4U, FCID_SC8L, FCID_SC8U, FCID_SC1L, FCID_SC1U};
  // Returns false while an item has no value, which is how the test sees that a preset wrote
  // nothing.
  auto fetch = [](FOURCHARID id, float* pf) { return H_DATABASE_bFetchFloat(id, pf, nullptr, nullptr) != FALSE; };
  float f = 0;
  // The transducers run from the one that writes least to the one that writes most: 15 writes no
  // band, 30 leaves the flank item FCID_SCAU missing but writes the plumb ones, and 31 writes
  // both. Once an item is written its absence can no longer be tested, so this order matters.
  Put(FCID_SSTS, 15);
  S_TRANSDUCER_vImagingPresetsIncreasedDetail();
  for (FOURCHARID id : flank) EXPECT_FALSE(fetch(id, &f));
  for (FOURCHARID id : plumb) EXPECT_FALSE(fetch(id, &f));
  Put(FCID_SSTS, 30);
  S_TRANSDUCER_vImagingPresetsIncreasedRange1();
  EXPECT_FALSE(fetch(FCID_SCAU, &f));
  ASSERT_TRUE(fetch(FCID_SC1L, &f));
  EXPECT_FLOAT_EQ(f, 1.075f);
  Put(FCID_SSTS, 31);
  S_TRANSDUCER_vImagingPresetsIncreasedRange2();
  // Lower and upper ends alternate in the order of the id arrays, so 405 and 505 belong to
  // FCID_SCEL and FCID_SCEU. The third pair is stored on a smaller scale, near 1.
  const float wantFlank[] = {405, 505, 780, 840, 1.025f, 1.125f};
  const float wantPlumb[] = {420, 520, 800, 860, 1.075f, 1.175f};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(fetch(flank[i], &f));
    EXPECT_FLOAT_EQ(f, wantFlank[i]);
    ASSERT_TRUE(fetch(plumb[i], &f));
    EXPECT_FLOAT_EQ(f, wantPlumb[i]);
  }
  U32 u32 = 0;
  S_TRANSDUCER_vImagingPresetsMaxPv4();
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SMPV, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 3u);
}

TEST_F(SonarViews, LowFrequencyBeamFollowsTheModel) {
  // Stores a known 0 first, so that the refused request shows as no change; the second request
  // then proves that the item can be written.
  Put(FCID_CSFL, 0);
  U32 u32 = 0;
  vSetLFBeam50kHz(TRUE);  // the open-water model has no 50 kHz beam
  H_DATABASE_bFetchU32(FCID_CSFL, &u32, nullptr, nullptr);
  EXPECT_EQ(u32, 0u);
  vSetLFBeamNone(TRUE);
  H_DATABASE_bFetchU32(FCID_CSFL, &u32, nullptr, nullptr);
  EXPECT_EQ(u32, 83u);
}

}  // namespace
