// Sonar menus: which items the enable functions post to the menu task, by fishing mode,
// transducer and super-user setting, and that removal names the tab they were put in.
#include "sonarview/s_sonarmenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_messages.h"
#include "sonar/s_transducer.h"
#include "sonarview/s_pingmode.h"
#include "sonarview/s_sonaractions.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarviews.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/system_state.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menu.h"

namespace {

// A flat copy of one menu message, so a test can inspect it after the message is freed. Messages
// about a tab carry its name in the name field and leave tab null and view 0.
struct Posted {
  CMD_ID cmd;
  MENU_TEXT name;
  MENU_TEXT tab;
  LAYER_ID view;
  SPLIT_WINDOW_TYPE split;
  MENU_DESCRIPTOR item{};  // registrations only
};

// Fixture for the menu functions. A test calls one, empties the menu mailbox with Drain, then
// queries the resulting list with Find and Count. Nothing displays a menu; the posted messages are
// the result under test.
class SonarMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    SonarViewLoadState();
    // Publishes M_MENU as the menu task's mailbox, the same one that Drain reads.
    H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // Drains the menu mailbox.
  static std::vector<Posted> Drain() {
    std::vector<Posted> out;
    // Receiving until null empties the mailbox, so the next Drain holds only what was posted after
    // this one. A test that skips a drain would count old messages again.
    while (void* p = L_MBOX_Receive(M_MENU)) {
      const auto* g = static_cast<GENERIC_MESSAGE*>(p);
      // The command in the common header decides which message type the pointer may be cast to, so
      // it is read first.
      if (g->Cmd == CMD_ID_REGISTER_MENU_ITEM) {
        const auto* m = static_cast<MSG_ADD_MENU_ITEM*>(p);
        out.push_back({g->Cmd, m->descriptor.pMenuName, m->pTabName, m->view, m->splitType, m->descriptor});
      } else if (g->Cmd == CMD_ID_REGISTER_MENU_TAB) {
        out.push_back({g->Cmd, static_cast<MSG_ADD_MENU_TAB*>(p)->pTabName, nullptr, 0, SPLIT_FULL_WINDOW});
      } else if (g->Cmd == CMD_ID_UNREGISTER_MENU_TAB) {
        out.push_back({g->Cmd, static_cast<MSG_MENU_NAME*>(p)->pName, nullptr, 0, SPLIT_FULL_WINDOW});
      } else if (g->Cmd == CMD_ID_UNREGISTER_MENU_ITEM) {
        const auto* m = static_cast<MSG_REMOVE_MENU*>(p);
        out.push_back({g->Cmd, m->pMenuName, m->pTabName, m->view, m->splitType});
      }
      // The receiver owns the message. It is freed once its fields are copied, including when its
      // command matched no branch.
      H_MEMORY_vFree(p);
    }
    return out;
  }
  // The last registration of a main item in the "Sonar" tab, or null.
  static const Posted* Find(const std::vector<Posted>& v, MENU_TEXT name, MENU_TEXT tab = Sonar) {
    // The loop runs to the end so that a later registration replaces an earlier one. The result
    // points into v and goes stale when v is assigned again, so look the item up anew after each
    // drain.
    const Posted* found = nullptr;
    for (const Posted& p : v)
      if (p.cmd == CMD_ID_REGISTER_MENU_ITEM && p.name == name && p.tab == tab) found = &p;
    return found;
  }
  // A null tab matches items in whatever tab they are. Comparing a count with and without a tab
  // therefore shows whether items were also put elsewhere.
  static int Count(const std::vector<Posted>& v, CMD_ID cmd, MENU_TEXT name, MENU_TEXT tab = nullptr) {
    int n = 0;
    for (const Posted& p : v) n += p.cmd == cmd && p.name == name && (tab == nullptr || p.tab == tab);
    return n;
  }
};

}  // namespace

TEST_F(SonarMenus, IceModeTurnsSensitivityIntoGainMovesContrastToTheMainMenuAndClutterToTheHotMenu) {
  // Items of the hot menu are registered once for each 2-D pane, items of the main menu once in
  // total, so the counts tell the two places apart.
  const int panes = static_cast<int>(All2DViews.size());
  for (BOOLEAN bIce : {FALSE, TRUE}) {
    SCOPED_TRACE(bIce);
    H_DATABASE_bUpdateValueBoolean(FCID_SICE, bIce, 2);
    vMenuSensitivity(TRUE);
    vMenuSurfaceClutter(TRUE);
    const auto v = Drain();
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, bIce ? Gain_Label : Sensitivity_Label), panes);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, bIce ? Sensitivity_Label : Gain_Label), 0);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Contrast_Label, Sonar), bIce ? 1 : 0);
    // Together with the line above: in ice mode the total is 1 and that one is in the Sonar tab,
    // so no pane has it. In open water the panes have it and the tab does not.
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Contrast_Label), bIce ? 1 : panes);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Surface_Clutter), bIce ? panes : 1);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Surface_Clutter, Sonar), bIce ? 0 : 1);
  }
}

TEST_F(SonarMenus, RemovalNamesTheTabTheItemWasPutIn) {
  // Super-user has to be on before the removals, because the debug items post nothing without it,
  // not even a removal.
  H_DATABASE_bUpdateValueBoolean(FCID_SMSU, TRUE, 2);
  vMenuDepthAlarm(FALSE);
  vMenuFishAlarm(FALSE);
  vMenu200kHzFrequency(FALSE);
  vMenuDepthOffset(FALSE);
  const auto v = Drain();
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Depth_Alarm, Alarms), 1);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Fishglyph_Alarm, Alarms), 1);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Adj_200kHz, Sonar), 1);
  // The global qualifier is needed: googletest's Test class declares a member named Setup to catch
  // a misspelt SetUp, and inside a test body that member would hide the menu text.
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Depth_Offset, ::Setup), 1);
  // Without super-user the debug items neither register nor remove.
  H_DATABASE_bUpdateValueBoolean(FCID_SMSU, FALSE, 2);
  vMenu200kHzFrequency(TRUE);
  vMenu200kHzFrequency(FALSE);
  vMenuDebugDepthLine(TRUE);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SonarMenus, PvPingsWithADigitalDepthSourceOffersOnlyTheCombinedPingsAndForcesThem) {
  // Starts from 1 so that the forced 0 below can only come from the menu call.
  H_DATABASE_bUpdateValueU32(FCID_SPVP, 1, 2);
  H_DATABASE_bUpdateValueU32(FCID_SDDS, 1, 2);
  vPVPingsMenu(TRUE);
  auto v = Drain();
  ASSERT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, PV_Pings, Sonar), 1);
  // A start value other than 0 or 1 makes a failed fetch visible.
  U32 u = 9;
  H_DATABASE_bFetchU32(FCID_SPVP, &u, nullptr, nullptr);
  EXPECT_EQ(u, 0u);
  // In ice mode the cross-check leaves the item alone.
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, 2);
  S_TRANSDUCER_vCrossCheckPVPingsSource(0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SonarMenus, ChartSpeedSkipsTheFlasherPanesAndJiggingRegistersOnce) {
  vMenuChartSpeed(TRUE);
  auto v = Drain();
  // Chart speed goes to the panes of all three view groups, less the four 2-D entries that are
  // skipped.
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Chart_Speed),
            static_cast<int>(All2DViews.size() - 4 + AllSideViews.size() + AllPlumbviewViews.size()));
  // The count alone would not tell which panes were skipped, so one of them is checked by name.
  for (const Posted& p : v) EXPECT_FALSE(p.view == 62 && p.split == SPLIT_FULL_WINDOW);

  // The second identical call has to post nothing: the total stays at one item per pane, not two.
  vMenuJigging(9, 5);
  vMenuJigging(9, 5);
  EXPECT_EQ(Count(Drain(), CMD_ID_REGISTER_MENU_ITEM, Jigging_Mode), static_cast<int>(All2DViews.size()));
  // Jigging is switched on first to show that taking the item away, here by a second argument of 0
  // where 5 offered it, also switches the mode off.
  H_DATABASE_bUpdateValueBoolean(FCID_SJIG, TRUE, 2);
  vMenuJigging(9, 0);
  EXPECT_EQ(Count(Drain(), CMD_ID_UNREGISTER_MENU_ITEM, Jigging_Mode), static_cast<int>(All2DViews.size()));
  // Starts as TRUE so that a failed fetch cannot pass for the cleared setting.
  BOOLEAN b = TRUE;
  H_DATABASE_bFetchBoolean(FCID_SJIG, &b, nullptr, nullptr);
  EXPECT_FALSE(b);
}

// The imaging settings by transducer: the frequency item's name, its key, its choices (each
// the id of the item holding that frequency) and "FV Orientation".
TEST_F(SonarMenus, ImagingSettingsOfferTheFrequenciesOfTheTransducer) {
  // One transducer and the frequency selector expected for it. texts and values run in parallel:
  // choice i shows texts[i] and stores values[i] under key.
  struct Case {
    U8 transducer;
    bool bPlumbviewChirp;
    MENU_TEXT item;  // null: no frequency item
    FOURCHARID key;
    std::vector<MENU_TEXT> texts;
    std::vector<U32> values;
    bool bOrientation;
  };
  // The two rows for 15 differ only in the CHIRP flags: the names change while key and values
  // stay. Transducer 33 gets the CHIRP names with the flags off. The rows for 34 and 26 store
  // their choice under FCID_SFVF, not FCID_SPVF.
  const std::vector<Case> cases = {
      {15, false, Imaging_Display_Frequency, FCID_SPVF, {Freq_455_kHz, Freq_800_kHz}, {FCID_SSF4, FCID_SSF5}, false},
      {15, true, Imaging_CHIRP_Display_Frequency, FCID_SPVF, {Freq_455_kHz_CHIRP, Freq_800_kHz_CHIRP},
       {FCID_SSF4, FCID_SSF5}, false},
      {28, false, PV_Display_Frequency, FCID_SPVF, {Freq_455_kHz, Freq_800_kHz, Freq_VORA},
       {FCID_SSF4, FCID_SSF5, FCID_SSF1}, false},
      {33, false, PV_CHIRP_Display_Frequency, FCID_SPVF, {Freq_455_kHz_CHIRP, Freq_VORA_CHIRP},
       {FCID_SSF4, FCID_SSF1}, false},
      {34, false, Imaging_Display_Frequency, FCID_SFVF, {Freq_455_kHz, Freq_VORA}, {FCID_SSF4, FCID_SSF1}, true},
      {26, false, Imaging_Display_Frequency, FCID_SFVF, {Freq_455_kHz, Freq_800_kHz}, {FCID_SSF4, FCID_SSF5}, true},
      {5, false, nullptr, 0, {}, {}, true},  // treated as the compact unit: no frequency choice
      {9, false, nullptr, 0, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.transducer));
    // Both flags are written for every row, also when false, since the database keeps the values
    // of the row before.
    H_DATABASE_bUpdateValueBoolean(FCID_SCIC, c.bPlumbviewChirp, 2);
    H_DATABASE_bUpdateValueBoolean(FCID_SCIE, c.bPlumbviewChirp, 2);
    vMenuSideScanSettingsAll(TRUE, c.transducer);
    const auto v = Drain();
    EXPECT_EQ(Find(v, FV_Orientation) != nullptr, c.bOrientation);
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, FV_Colors), static_cast<int>(AllSideViews.size()));
    EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, PV_Colors), static_cast<int>(AllPlumbviewViews.size()));
    // Counting all six possible names catches a second frequency item, which a search for the
    // expected name alone would miss.
    int frequencyItems = 0;
    for (MENU_TEXT name : {Imaging_Display_Frequency, Imaging_CHIRP_Display_Frequency, PV_Display_Frequency,
                           PV_CHIRP_Display_Frequency, FV_Display_Frequency, FV_CHIRP_Display_Frequency})
      frequencyItems += Find(v, name) != nullptr;
    ASSERT_EQ(frequencyItems, c.item != nullptr ? 1 : 0);
    // Without an item there is no selection box to look at; the count above has already proved
    // that none was offered.
    if (c.item == nullptr) continue;
    const Posted* p = Find(v, c.item);
    ASSERT_NE(p, nullptr);
    const M_SELECTION_BOX_PARAMETERS& box = p->item.parameters.selectionBox;
    EXPECT_EQ(box.FourCharId, c.key);
    // An assertion, not an expectation, because the loop below indexes the box's lists by the
    // expected size and must not run past a shorter list.
    ASSERT_EQ(box.numberSelections, c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(box.pSelectionList[i], c.texts[i]);
      EXPECT_EQ(box.pSelectionValueArray[i], c.values[i]);
    }
  }
}

TEST_F(SonarMenus, SuperUserImagingItemsLiveInTheSideViewTabWhichGoesWithThem) {
  H_DATABASE_bUpdateValueBoolean(FCID_SMSU, TRUE, 2);
  vMenuSideScanSettingsAll(TRUE, 15);
  auto v = Drain();
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_TAB, Side_View), 1);
  for (MENU_TEXT name : {TVG_Adjust, Adj_800kHz, Adj_462kHz}) EXPECT_NE(Find(v, name, Side_View), nullptr);
  // The 2-D amplitude item is registered per plumbview pane, so it is counted over those panes and
  // not looked up in the Side_View tab.
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Amplitude_Adjust_2D), static_cast<int>(AllPlumbviewViews.size()));

  vMenuSideScanSettingsAll(FALSE, 15);
  v = Drain();
  for (MENU_TEXT name : {TVG_Adjust, Adj_462kHz}) EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, name, Side_View), 1);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Amplitude_Adjust_2D), static_cast<int>(AllPlumbviewViews.size()));
  // back() on an empty vector is undefined, so the test has to stop here if nothing was posted.
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.back().cmd, CMD_ID_UNREGISTER_MENU_TAB);  // the tab goes after its items
  EXPECT_EQ(v.back().name, Side_View);

  // Without super-user no tab is made; in playback there is no frequency item.
  H_DATABASE_bUpdateValueBoolean(FCID_SMSU, FALSE, 2);
  H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_PLAYBACK, 2);
  vMenuSideScanSettingsAll(TRUE, 15);
  v = Drain();
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_TAB, Side_View), 0);
  EXPECT_EQ(Find(v, Imaging_Display_Frequency), nullptr);
}

// The imaging-frequency items at enable: the plumbview item is the shared "Imaging" item in
// composite mode (a flankview unit), where the flankview item is not offered.
TEST_F(SonarMenus, EnableFrequencyItemsFollowTheCompositeMode) {
  // A null pv or fv means that the call must register nothing for that transducer.
  struct Case {
    U8 transducer;
    MENU_TEXT pv, fv;
    FOURCHARID pvKey;
  };
  // Transducer 10 shows the shared case: one Imaging item stored under FCID_SFVF and no flankview
  // item. Transducer 26 gets two separate items, and 7 gets none.
  const Case cases[] = {
      {15, PV_Display_Frequency, nullptr, FCID_SPVF},
      {10, Imaging_Display_Frequency, nullptr, FCID_SFVF},
      {26, PV_Display_Frequency, FV_Display_Frequency, FCID_SPVF},
      {7, nullptr, nullptr, 0},
  };
  H_DATABASE_bUpdateValueU32(FCID_YST3, 1, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.transducer));
    H_DATABASE_bUpdateValueU32(FCID_SSTS, c.transducer, 2);
    // The composite mode is worked out from the stored transducer and decides what the two menu
    // calls offer, so it has to run after the write and before them.
    T_N_HISTORY_vSetCompositePVMode();
    vMenuPVFrequency(c.transducer);
    vMenuFVFrequency(c.transducer);
    const auto v = Drain();
    int registered = 0;
    for (const Posted& p : v) registered += p.cmd == CMD_ID_REGISTER_MENU_ITEM;
    // The two comparisons add up to 0, 1 or 2, so an extra registration under some other name
    // fails as well.
    EXPECT_EQ(registered, (c.pv != nullptr) + (c.fv != nullptr));
    if (c.pv != nullptr) {
      const Posted* p = Find(v, c.pv);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->item.parameters.selectionBox.FourCharId, c.pvKey);
    }
    if (c.fv != nullptr) {
      EXPECT_NE(Find(v, c.fv), nullptr);
    }
  }
}

TEST_F(SonarMenus, FlasherViewsSwapTheFishingModeItemAndBringTheIceHotItems) {
  S_SONARMENUS_vCircularFlasherMenus(TRUE);
  auto v = Drain();
  const Posted* ice = Find(v, Ice_Fishing);
  ASSERT_NE(ice, nullptr);
  // The item is tied to its action by function address: choosing it runs this handler. Entering
  // ice mode asks for confirmation, while the way back to open water does not.
  EXPECT_EQ(ice->item.parameters.action.pt2Function, T_N_HISTORY_vActionIceFishing);
  EXPECT_TRUE(ice->item.parameters.action.confirm);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Open_Water, Sonar), 1);
  // One registration and one removal: the view offers the mode that is not active and takes the
  // other away.
  EXPECT_EQ(v.size(), 2u);  // nothing else in open water

  // From here the same call has to do more, because ice mode adds the hot-menu items for the
  // flasher panes.
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, 2);
  S_SONARMENUS_vCircularFlasherMenus(TRUE);
  v = Drain();
  const Posted* open = Find(v, Open_Water);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->item.parameters.action.pt2Function, T_N_HISTORY_vActionOpenWater);
  EXPECT_FALSE(open->item.parameters.action.confirm);
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Ice_Fishing, Sonar), 1);
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Flasher_Style), 4);
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Zoom_Level), 3);
  for (MENU_TEXT name : {Reset_Bottom_Zoom, Show_Cursor}) {
    ASSERT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, name), 1);
    // The filter is by name alone, so a removal of either item would be held to the same view and
    // split too.
    for (const Posted& p : v)
      if (p.name == name) {
        EXPECT_TRUE(p.view == 61 && p.split == SPLIT_RIGHT_WINDOW);
      }
  }

  // The ice zoom view's actions: only without bottom lock.
  vHandlResetBottomAndShowCursorMenu(TRUE);
  v = Drain();
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Reset_Bottom_Zoom), 1);
  // The first message posted belongs to view 64, a different view from the one checked above.
  EXPECT_EQ(v.front().view, 64);
  H_DATABASE_bUpdateValueBoolean(FCID_SSBL, TRUE, 2);
  vHandlResetBottomAndShowCursorMenu(TRUE);
  v = Drain();
  EXPECT_EQ(Count(v, CMD_ID_REGISTER_MENU_ITEM, Reset_Bottom_Zoom), 0);
  // With bottom lock on, the call removes the item from two places even though its argument is
  // TRUE.
  EXPECT_EQ(Count(v, CMD_ID_UNREGISTER_MENU_ITEM, Reset_Bottom_Zoom), 2);
}

// The lower-range items set the deepest range the ping plan uses.
TEST_F(SonarMenus, LowerRangeItemsSetTheTransducersMaximumRange) {
  // The metre values are set limits and not conversions: 240 ft is about 73 m and 600 ft about 183
  // m, against 75 and 240 here.
  vMenuLowerRange240ft(TRUE);
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 75.0f);
  vMenuLowerRange600ft(TRUE);
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 240.0f);
  // Switching the item off gives 100 m, not the 75 m that was in force before it was switched on.
  vMenuLowerRange600ft(FALSE);
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 100.0f);
}

// The colour selectors show the chosen palette: every choice carries the thumbnail of the
// palette its value loads, and the thumbnail holds that palette's own colours.
TEST_F(SonarMenus, ColourSelectorsShowAThumbnailOfEachChoicesPalette) {
  // Reads a thumbnail pixel as a 16-bit colour. Rows are nWidth pixels of 4 bytes without padding,
  // and the fourth byte is ignored. The first three bytes are cut to 5, 6 and 5 bits: 255, 255, 0
  // becomes 31 << 11 | 63 << 5 = 0xFFE0.
  auto pixel = [](const ICON* p, S32 x, S32 row) {
    const U8* q = static_cast<const U8*>(p->pBitmap) + static_cast<size_t>(row * p->nWidth + x) * 4;
    return static_cast<COLOR>((q[0] >> 3) << 11 | (q[1] >> 2) << 5 | q[2] >> 3);
  };
  struct Case {
    const char* name;
    MENU_TEXT item;
    MENU_TEXT tab;
    bool bImaging;
  } const cases[] = {{"Sonar Colors", Sonar_Colors, nullptr, false}, {"PV Colors", PV_Colors, nullptr, true}};
  // Both calls post before the single drain, so the two cases search the same list.
  vMenu2DSonarColors(TRUE);
  vMenuSideScanSettingsAll(TRUE, 15);
  const auto v = Drain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Posted* p = nullptr;
    for (const Posted& q : v)
      if (q.cmd == CMD_ID_REGISTER_MENU_ITEM && q.name == c.item) p = &q;
    ASSERT_NE(p, nullptr);
    const M_SELECTION_BOX_PARAMETERS& b = p->item.parameters.selectionBox;
    ASSERT_NE(b.pSelectionIcons, nullptr);
    for (U32 i = 0; i < b.numberSelections; ++i) {
      const ICON* pIcon = b.pSelectionIcons[i];
      ASSERT_NE(pIcon, nullptr) << i;
      const U32 value = b.pSelectionValueArray[i];
      // The stored value, not the position in the list, selects the palette, so icons and values
      // have to stay in the same order.
      const COLOR* pPalette = c.bImaging ? S_SONARPALETTE_pcPlumbviewPalette(value) : S_SONARPALETTE_pc2DPalette(value);
      // Near the left edge the picture shows entry 1 and near the right edge entry 31: the strip
      // runs over the ramp and leaves out entry 0, the background.
      EXPECT_EQ(pixel(pIcon, 4, 10), pPalette[1]) << value;
      EXPECT_EQ(pixel(pIcon, 94, 10), pPalette[31]) << value;
    }
  }
  // Two palettes, two pictures.
  EXPECT_NE(S_SONARPALETTE_pThumbnail2D(1), S_SONARPALETTE_pThumbnail2D(8));
}
