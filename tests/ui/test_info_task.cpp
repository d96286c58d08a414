// Information task: default slots and ice-mode reset, choice lists and their order, the
// blink phase, the palette, the options it follows, readout placement requests and the
// x-origin rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "graphics/g_color.h"
#include "system/layer_id.h"
#include "info_task_fixture.h"
#include "lang_messages.h"
#include "tasklayer/l_sema.h"
#include "ui/u_info.h"

namespace {

void Box(FOURCHARID id, FOURCHARID measured, const char* const* ppcName) {
  H_DATABASE_bUpdateEverythingU32(id, measured, P_NORMAL, D_FCID, ppcName, DB_NEVER_STALE);
}

std::vector<U32> Ids(INFO_CHOICE_LIST eList) {
  const U32* pIds = nullptr;
  const U32 n = T_INFO_u32GetChoices(eList, nullptr, &pIds);
  return std::vector<U32>(pIds, pIds + n);
}

std::vector<std::string> Texts(INFO_CHOICE_LIST eList) {
  const char* const* const* ppTexts = nullptr;
  const U32 n = T_INFO_u32GetChoices(eList, &ppTexts, nullptr);
  std::vector<std::string> v;
  for (U32 i = 0; i < n; ++i) v.push_back(ppTexts[i][0]);
  return v;
}

// The order in which the store walks the items of a letter.
std::vector<U32> WalkOrder(BYTE cLetter) {
  std::vector<U32> v;
  MULTI_FETCH_CONTROL_STRUCTURE c{};
  c.cMatch = cLetter;
  while (H_DATABASE_bFetchNextBeginningWith(&c)) v.push_back(c.id);
  return v;
}

TEST_F(InfoTask, DefaultSlotsYieldToStoredSettingsAndIceModeResetsThem) {
  H_DATABASE_bUpdateValueU32(FCID_SIS2, FCID_BSPD, P_NORMAL);  // as loaded from the settings file
  Start();
  const FOURCHARID expected[] = {FCID_BDEP, FCID_BSPD, FCID_BPOS, FCID_BTMO, FCID_BSPD,
                                 FCID_BDEP, FCID_BHDG, FCID_QBRG, FCID_QCTD, FCID_QTSP};
  const FOURCHARID slots[] = {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5,
                              FCID_SC50, FCID_SC51, FCID_SC52, FCID_SC53, FCID_SC54};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(INFO_u32Value(slots[i]), expected[i]) << i;
  EXPECT_EQ(INFO_u32Value(FCID_SDBO), DATA_BOXES_OVERLAY);
  EXPECT_EQ(INFO_u32Value(FCID_SFMT), SMALL_TENTHS);
  // stored settings carry the slot kind after the defaults: the slot counts as a selection
  Box(FCID_BSPD, FCID_ISPD, Speed);
  H_DATABASE_bUpdateEverythingFloat(FCID_ISPD, 1.0f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  EXPECT_TRUE(T_INFO_bFCIDIsValidSelection(FCID_SIS2));

  // a change of ice mode before the system runs is ignored
  H_DATABASE_bUpdateValueU32(FCID_SICE, 1, P_NORMAL);
  Sync();
  EXPECT_EQ(INFO_u32Value(FCID_SIS2), FCID_BSPD);
  Command(CMD_ID_RUN_SYSTEM);
  H_DATABASE_bUpdateValueU32(FCID_SIS3, FCID_BDEP, P_NORMAL);  // the user's choice
  H_DATABASE_bUpdateValueU32(FCID_SICE, 0, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SICE, 1, P_NORMAL);
  Sync();
  const FOURCHARID ice[] = {FCID_BDEP, FCID_BTMO, FCID_BBAT, FCID_BVLT, FCID_BPOS};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(INFO_u32Value(slots[i]), ice[i]) << i;
  // the factory reset writes the defaults at priority 2
  H_DATABASE_bUpdateValueU32(FCID_SICE, 0, P_NORMAL);
  Sync();
  H_DATABASE_bUpdateValueU32(FCID_SIS1, FCID_BSPD, P_NORMAL);
  Command(CMD_ID_RESET_POS);
  EXPECT_EQ(INFO_u32Value(FCID_SIS1), FCID_BDEP);
}

TEST_F(InfoTask, ChoiceListsAreOrderedByTextAndMerged) {
  Box(FCID_BSPD, FCID_ISPD, Speed);
  Box(FCID_BDEP, FCID_IDEP, Depth);
  Box(FCID_BHDG, FCID_IHDG, Heading);
  Box(FCID_BTMP, FCID_ITMP, nullptr);  // no name: never offered
  Box(FCID_QBRG, FCID_IBRG, Bearing);
  Box(FCID_QCTD, FCID_IXTE, XTE);
  Start();
  Command(CMD_ID_RUN_SYSTEM);
  // B: the task's own timer box is offered; battery only in ice mode
  EXPECT_EQ(Texts(INFO_CHOICES_B), (std::vector<std::string>{"Depth", "Heading", "Off", "Speed", "Timer"}));
  EXPECT_EQ(Ids(INFO_CHOICES_B), (std::vector<U32>{FCID_BDEP, FCID_BHDG, 0, FCID_BSPD, FCID_BTAW}));
  EXPECT_EQ(Texts(INFO_CHOICES_Q), (std::vector<std::string>{"Bearing", "Off", "XTE"}));
  // merged: every entry once, "Off" once
  EXPECT_EQ(Texts(INFO_CHOICES_B_PLUS_Q),
            (std::vector<std::string>{"Bearing", "Depth", "Heading", "Off", "Speed", "Timer", "XTE"}));

  H_DATABASE_bUpdateValueU32(FCID_SICE, 1, P_NORMAL);
  Sync();
  const auto b = Texts(INFO_CHOICES_B);
  EXPECT_EQ(std::count(b.begin(), b.end(), "Battery"), 1);
  H_DATABASE_bUpdateValueU32(FCID_SICE, 0, P_NORMAL);
  Sync();
  const auto b2 = Texts(INFO_CHOICES_B);
  EXPECT_EQ(std::count(b2.begin(), b2.end(), "Battery"), 0);

  // a new box item appears after semaphore 111
  Box(FCID_BSTW, FCID_ISTW, Water_Speed);
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  EXPECT_TRUE(TEST_bWaitFor([] { return Texts(INFO_CHOICES_B).back() == "Water Speed"; }));
}

TEST_F(InfoTask, EqualTextsKeepTheStoreOrderAndListsStopAtFifty) {
  // "Readout 1" twice: the store's walk order decides
  Box(FOURCHARID_MAKE("BZZ1"), FCID_IDEP, Readout_1);
  Box(FOURCHARID_MAKE("BZZ2"), FCID_IDEP, Nav_Readout_1);
  Start();
  Command(CMD_ID_RUN_SYSTEM);
  std::vector<U32> walked;
  for (U32 id : WalkOrder('B'))
    if (id == FOURCHARID_MAKE("BZZ1") || id == FOURCHARID_MAKE("BZZ2")) walked.push_back(id);
  std::vector<U32> listed;
  for (U32 id : Ids(INFO_CHOICES_B))
    if (id == FOURCHARID_MAKE("BZZ1") || id == FOURCHARID_MAKE("BZZ2")) listed.push_back(id);
  EXPECT_EQ(listed, walked);
  // sixty named items: 50 entries, "Off" among them
  for (int i = 0; i < 60; ++i) {
    const char acId[5] = {'Q', 'Y', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26), 0};
    Box(FOURCHARID_MAKE(acId), FCID_IDEP, Depth);
  }
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  EXPECT_TRUE(TEST_bWaitFor([] { return Ids(INFO_CHOICES_Q).size() == INFO_MAX_CHOICES; }));
  const auto q = Ids(INFO_CHOICES_Q);
  EXPECT_EQ(std::count(q.begin(), q.end(), 0u), 1);
  EXPECT_EQ(Ids(INFO_CHOICES_B_PLUS_Q).size(), INFO_MAX_CHOICES);
}

TEST_F(InfoTask, BlinkPhaseRunsOnlyOnceTheSystemRuns) {
  Start();
  L_CLOCK_Sleep(1300);
  EXPECT_FALSE(T_INFO_bBlinkState());
  Command(CMD_ID_RUN_SYSTEM);
  EXPECT_TRUE(TEST_bWaitFor([] { return T_INFO_bBlinkState() != FALSE; }));
  EXPECT_TRUE(TEST_bWaitFor([] { return T_INFO_bBlinkState() == FALSE; }));
}

TEST_F(InfoTask, PaletteAndOptionsFollowTheirSettings) {
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 2, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_CCLO, 1, P_NORMAL);
  Start();
  EXPECT_EQ(gCOLOR_pcolColorTable[128], 0x2815);
  EXPECT_EQ(gCOLOR_pcolColorTable[131], 0xFFFF);
  EXPECT_TRUE(T_INFO_bUseInvertedXTEBoatIcon());
  EXPECT_TRUE(T_INFO_bChirpLabelOn());
  // notices before the system runs are dropped; the chirp label flag is read again then
  H_DATABASE_bUpdateValueU32(FCID_SDBO, DATA_BOXES_ON, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_CCLO, 0, P_NORMAL);
  Sync();
  EXPECT_EQ(T_INFO_eDataBoxOption(), DATA_BOXES_OVERLAY);
  EXPECT_TRUE(T_INFO_bChirpLabelOn());
  Command(CMD_ID_RUN_SYSTEM);
  EXPECT_FALSE(T_INFO_bChirpLabelOn());
  H_DATABASE_bUpdateValueU32(FCID_CCLO, 1, P_NORMAL);
  Sync();
  EXPECT_TRUE(T_INFO_bChirpLabelOn());
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 3, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SDBO, DATA_BOXES_OFF, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_CCLO, 0, P_NORMAL);
  Sync();
  EXPECT_EQ(gCOLOR_pcolColorTable[128], 0x0000);
  EXPECT_EQ(gCOLOR_pcolColorTable[129], 0x5AF5);
  EXPECT_EQ(T_INFO_eDataBoxOption(), DATA_BOXES_OFF);
  EXPECT_FALSE(T_INFO_bChirpLabelOn());
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 1, P_NORMAL);
  Sync();
  EXPECT_EQ(gCOLOR_pcolColorTable[128], 0xFFFF);
  EXPECT_EQ(gCOLOR_pcolColorTable[131], 0x0000);
  EXPECT_FALSE(T_INFO_bUseInvertedXTEBoatIcon());
  EXPECT_EQ(T_INFO_u8ConvertAlphaVector(0x12345678), 0x78);
}

TEST_F(InfoTask, SecondMailboxOwnerIsFatal) {
  // The child runs the program afresh: a fork of a process with task threads running can
  // wait for ever on a lock one of them held.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  H_DATABASE_bUpdateEverythingU32(FCID_TINF, 99, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
  EXPECT_EXIT(
      {
        L_MBOX_DefineSema(M_INFO, SEMA_MBOX_INFO);
        L_TASK_Start(INFOTASK);
        for (;;) L_CLOCK_Sleep(100);
      },
      ::testing::ExitedWithCode(10), "");
}

// ---- Selections without the task --------------------------------------------------------

class InfoSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    U_INFO_vForgetRequestsForTests();  // the kept requests of an earlier test's unit
  }
  static void Slot(FOURCHARID slot, FOURCHARID box) {
    H_DATABASE_bUpdateEverythingU32(slot, box, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(InfoSlots, SlotListFollowsNavigation) {
  Slot(FCID_SIS1, FCID_BDEP);
  Slot(FCID_SC50, FCID_BHDG);
  Box(FCID_BDEP, FCID_IDEP, Depth);
  EXPECT_TRUE(T_INFO_bFCIDIsValidBoxSelection(0));
  EXPECT_FALSE(T_INFO_bFCIDIsValidBoxSelection(5));
  H_DATABASE_bUpdateEverythingU32(FCID_INIP, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_TRUE(T_INFO_bFCIDIsValidBoxSelection(0));
  H_DATABASE_bUpdateValueU32(FCID_INIP, 1, P_NORMAL);
  EXPECT_FALSE(T_INFO_bFCIDIsValidBoxSelection(0));  // BHDG does not exist
  Box(FCID_BHDG, FCID_IHDG, Heading);
  EXPECT_TRUE(T_INFO_bFCIDIsValidBoxSelection(0));
  // a slot of another kind, or 0, is no selection
  H_DATABASE_bUpdateEverythingU32(FCID_SIS2, FCID_BDEP, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_FALSE(T_INFO_bFCIDIsValidSelection(FCID_SIS2));
  Slot(FCID_SIS3, 0);
  EXPECT_FALSE(T_INFO_bFCIDIsValidSelection(FCID_SIS3));
}

TEST_F(InfoSlots, DisplayRequestsTakeTheFirstEmptySlotFromTheWindow) {
  const struct {
    FOURCHARID slots[5];
    FOURCHARID id;
    U32 window;
    BOOLEAN result;
    int changed;  // index of the slot written, -1 none
  } cases[] = {
      {{FCID_BDEP, 0, 0, 0, 0}, FCID_BSPD, 4, TRUE, 3},
      {{FCID_BDEP, 0, 0, FCID_BTMP, FCID_BPOS}, FCID_BSPD, 4, TRUE, 1},
      {{FCID_BDEP, FCID_BSPD, 0, 0, 0}, FCID_BSPD, 4, TRUE, -1},
      {{1, 1, 1, 1, 1}, FCID_BSPD, 1, FALSE, -1},
      {{0, 0, 0, 0, 0}, FCID_BSPD, 6, FALSE, -1},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 5; ++i) Slot(fcidSelectionSonar[i], c.slots[i]);
    EXPECT_EQ(U_INFO_bDisplayInInfoBox(c.id, c.window), c.result);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(INFO_u32Value(fcidSelectionSonar[i]), i == c.changed ? c.id : c.slots[i]) << i;
  }
  // five requests are kept (the window-6 one too, though it was not placed): a sixth is
  // neither kept nor placed
  for (int i = 0; i < 5; ++i) Slot(fcidSelectionSonar[i], 0);
  EXPECT_FALSE(U_INFO_bDisplayInInfoBox(FCID_BDEP, 1));
  EXPECT_EQ(INFO_u32Value(fcidSelectionSonar[0]), 0u);
}

TEST_F(InfoSlots, XOriginByViewOptionAndSlots) {
  Box(FCID_BDEP, FCID_IDEP, Depth);
  H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, 3.0f, P_NORMAL, D_DEPTH, nullptr, 0);  // invalid is enough
  const struct {
    LAYER_ID view;
    U32 sdbo;
    FOURCHARID sis1;
    U32 origin;
  } cases[] = {
      {21, DATA_BOXES_ON, FCID_BDEP, 160}, {21, DATA_BOXES_ON, 0, 0},
      {21, DATA_BOXES_OVERLAY, FCID_BDEP, 0}, {21, DATA_BOXES_OFF, FCID_BDEP, 0},
      {21, DATA_BOXES_ON, FCID_BSPD, 0},  // names a box item that does not exist
      {22, DATA_BOXES_OFF, 0, 300},       {65, DATA_BOXES_ON, FCID_BDEP, 300},
      {152, DATA_BOXES_OFF, FCID_BDEP, 160}, {151, DATA_BOXES_OFF, 0, 0},
      {5, DATA_BOXES_ON, FCID_BDEP, 0},   {61, DATA_BOXES_ON, FCID_BDEP, 0},
      {68, DATA_BOXES_ON, FCID_BDEP, 0},  {157, DATA_BOXES_ON, FCID_BDEP, 0},
      {54, DATA_BOXES_ON, FCID_BDEP, 160},
  };
  for (const auto& c : cases) {
    H_DATABASE_bUpdateValueS32(FCID_CVEW, c.view, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SDBO, c.sdbo, P_NORMAL);
    Slot(FCID_SIS1, c.sis1);
    EXPECT_EQ(T_INFO_u32XOrigin(), c.origin) << "view " << c.view << " SDBO " << c.sdbo;
  }
  // while navigating the navigation slots decide
  H_DATABASE_bUpdateValueS32(FCID_CVEW, 21, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SDBO, DATA_BOXES_ON, P_NORMAL);
  H_DATABASE_bUpdateEverythingU32(FCID_INIP, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(T_INFO_u32XOrigin(), 0u);
  Slot(FCID_SC52, FCID_BDEP);
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
}

}  // namespace
