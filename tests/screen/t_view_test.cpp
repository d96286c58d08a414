// View task: layer registration and removal, the next-view rule, visibility notices, the
// view by name, pacing and expedited frames, pane geometry and the split divider on screen.
#include "screen/t_view.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "graphics/g_color.h"
#include "lang_messages.h"
#include "platform/plat_fb.h"
#include "system/model.h"
#include "tasklayer/l_sema.h"
#include "util/u_wstring.h"
#include "view_fixture.h"

namespace {

constexpr FOURCHARID kSonarVisible = FOURCHARID_MAKE("SVSO");
constexpr FOURCHARID kSplitItem = FOURCHARID_MAKE("SVSP");

TEST_F(ViewTask, RegistrationKeepsLayerOrderAndRefusesDuplicates) {
  EXPECT_TRUE(Register(30, USED_BY_NONE, 1));
  EXPECT_TRUE(Register(10, USED_BY_NONE, 2));
  EXPECT_TRUE(Register(20, USED_BY_ALL, 3));
  EXPECT_FALSE(Register(20, USED_BY_ALL, 4));  // the same full window again: refused, first stays
  EXPECT_EQ(Layers(), (std::vector<Pane>{{10, SPLIT_FULL_WINDOW}, {20, SPLIT_FULL_WINDOW}, {30, SPLIT_FULL_WINDOW}}));
  EXPECT_TRUE(T_VIEW_bIsLayerActive(20));
  EXPECT_FALSE(T_VIEW_bIsLayerActive(25));
}

TEST_F(ViewTask, SplitPanesJoinOnceAndInheritTheHead) {
  H_DATABASE_bUpdateEverythingBoolean(kSonarVisible, FALSE, P_NORMAL, D_UNKNOWN, Sonar_View, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueS32(kSplitItem, 40, P_NORMAL);
  EXPECT_TRUE(Register(41, USED_BY_NONE, 1, SPLIT_LEFT_WINDOW, kSonarVisible, kSplitItem));
  EXPECT_TRUE(Register(50, USED_BY_NONE, 9));
  // The right pane names neither visibility nor a horizontal split: it takes the left's.
  EXPECT_TRUE(Register(41, USED_BY_ALL, 2, SPLIT_RIGHT_WINDOW, 0, kSplitItem, TRUE));

  struct Refusal {
    LAYER_ID layer;
    SPLIT_WINDOW_TYPE pane;
    FOURCHARID split;
  };
  for (const Refusal& r : {Refusal{41, SPLIT_RIGHT_WINDOW, kSplitItem},  // the same pane again
                           Refusal{41, SPLIT_QUICK_WINDOW, 0},           // another split item
                           Refusal{41, SPLIT_FULL_WINDOW, kSplitItem},   // a full window on a split view
                           Refusal{50, SPLIT_LEFT_WINDOW, 0}}) {         // a pane on a full-window layer
    EXPECT_FALSE(Register(r.layer, USED_BY_NONE, 3, r.pane, 0, r.split)) << r.layer << " " << r.pane;
  }
  EXPECT_EQ(Layers(), (std::vector<Pane>{{41, SPLIT_LEFT_WINDOW}, {41, SPLIT_RIGHT_WINDOW}, {50, SPLIT_FULL_WINDOW}}));

  L_MUTEX_LockWait(RES_VIEW_LIST);
  const LAYER_ITEM* pLeft = T_VIEW_psFirstLayer();
  const LAYER_ITEM* pRight = pLeft->pSplit;
  EXPECT_EQ(pRight->next, pLeft->next);
  EXPECT_EQ(pRight->where_used, USED_BY_NONE);
  EXPECT_EQ(pRight->fcidDisplay, kSonarVisible);
  EXPECT_EQ(pRight->bCurrentDisplayMode, FALSE);
  EXPECT_EQ(pRight->pString, static_cast<LANGUAGE_MESSAGE>(Sonar_View));
  EXPECT_EQ(pRight->s32SplitPercentage, 40);
  EXPECT_EQ(pRight->bHorizontalSplit, FALSE);
  L_MUTEX_Unlock(RES_VIEW_LIST);

  // A split position notice reaches both panes.
  H_DATABASE_bUpdateValueS32(kSplitItem, 60, P_NORMAL);
  Sync();
  L_MUTEX_LockWait(RES_VIEW_LIST);
  EXPECT_EQ(T_VIEW_psFirstLayer()->pSplit->s32SplitPercentage, 60);
  L_MUTEX_Unlock(RES_VIEW_LIST);
}

TEST_F(ViewTask, UnregisteringTheCurrentSplitHeadPromotesThePaneAndMovesOn) {
  Register(10, USED_BY_NONE, 1);
  Register(41, USED_BY_NONE, 2, SPLIT_LEFT_WINDOW);
  Register(41, USED_BY_NONE, 3, SPLIT_RIGHT_WINDOW);
  Register(50, USED_BY_NONE, 4);
  SetView(41);

  EXPECT_FALSE(Unregister(41, SPLIT_FULL_WINDOW));  // no such pane: nothing removed...
  Sync();
  EXPECT_EQ(U_VIEW_eCurrentView(), 50);              // ...but the current view moves on
  EXPECT_EQ(Layers().size(), 4u);

  SetView(41);
  EXPECT_TRUE(Unregister(41, SPLIT_LEFT_WINDOW));
  EXPECT_EQ(Layers(), (std::vector<Pane>{{10, SPLIT_FULL_WINDOW}, {41, SPLIT_RIGHT_WINDOW}, {50, SPLIT_FULL_WINDOW}}));
  Sync();
  EXPECT_EQ(U_VIEW_eCurrentView(), 50);
  EXPECT_TRUE(Unregister(41, SPLIT_RIGHT_WINDOW));
  EXPECT_FALSE(Unregister(41, SPLIT_RIGHT_WINDOW));
  EXPECT_EQ(Layers(), (std::vector<Pane>{{10, SPLIT_FULL_WINDOW}, {50, SPLIT_FULL_WINDOW}}));
}

TEST_F(ViewTask, NextViewSkipsHiddenViewsAndOverlaysAndWraps) {
  const FOURCHARID kHidden = FOURCHARID_MAKE("SVSZ");
  H_DATABASE_bUpdateEverythingBoolean(kHidden, FALSE, P_NORMAL, D_UNKNOWN, Sonar_Zoom_View, DB_NEVER_STALE);
  Register(21, USED_BY_NONE, 1);
  Register(23, USED_BY_NONE, 2);
  Register(32, USED_BY_NONE, 3, SPLIT_FULL_WINDOW, kHidden);
  Register(300, USED_BY_ALL, 4);
  struct Step {
    LAYER_ID from;
    LAYER_ID to;
  };
  for (const Step& s : {Step{21, 23}, Step{23, 21}}) {
    SetView(s.from);
    T_VIEW_vSetNextBackgroundLayer();
    Sync();
    EXPECT_EQ(U_VIEW_eCurrentView(), s.to) << "from " << s.from;
  }
  // A current view that is hidden or unknown: the next frame moves on to the first visible one.
  for (LAYER_ID from : {32, 99, NO_VIEW_PRIORITY}) {
    SetView(from);
    EXPECT_TRUE(TEST_bWaitFor([] { return U_VIEW_eCurrentView() == 21; })) << "from " << from;
  }
  // Made visible by its item's notice, the view takes its turn.
  H_DATABASE_bUpdateValueBoolean(kHidden, TRUE, P_NORMAL);
  SetView(23);
  T_VIEW_vSetNextBackgroundLayer();
  Sync();
  EXPECT_EQ(U_VIEW_eCurrentView(), 32);
}

TEST_F(ViewTask, NoVisibleViewGivesNoCurrentView) {
  Register(300, USED_BY_ALL, 4);
  SetView(21);
  T_VIEW_vSetNextBackgroundLayer();
  Sync();
  EXPECT_EQ(U_VIEW_eCurrentView(), NO_VIEW_PRIORITY);
}

TEST_F(ViewTask, ShopDemoWithoutIceModelPassesOverTheIceViews) {
  ASSERT_FALSE(MODEL_bIceModel());
  H_DATABASE_bUpdateValueU32(FCID_CCST, 6, P_NORMAL);
  for (LAYER_ID layer : {23, 60, 61, 62, 63, 68}) Register(layer, USED_BY_NONE, 1);
  SetView(23);
  T_VIEW_vSetNextBackgroundLayer();
  Sync();
  EXPECT_EQ(U_VIEW_eCurrentView(), 63);
  T_VIEW_vSetNextBackgroundLayer();  // wraps past 68 to the front
  Sync();
  EXPECT_EQ(U_VIEW_eCurrentView(), 23);
  SetView(60);  // an ice view that is current is not eligible either
  T_VIEW_vSetNextBackgroundLayer();
  Sync();
  EXPECT_EQ(U_VIEW_eCurrentView(), 63);
}

TEST_F(ViewTask, VisibilityNoticeChangesOnlyTheFirstLayerWithTheItem) {
  H_DATABASE_bUpdateEverythingBoolean(kSonarVisible, TRUE, P_NORMAL, D_UNKNOWN, Sonar_View, DB_NEVER_STALE);
  Register(21, USED_BY_NONE, 1, SPLIT_FULL_WINDOW, kSonarVisible);
  Register(63, USED_BY_NONE, 2, SPLIT_FULL_WINDOW, kSonarVisible);
  H_DATABASE_bUpdateValueBoolean(kSonarVisible, FALSE, P_NORMAL);
  Sync();
  L_MUTEX_LockWait(RES_VIEW_LIST);
  EXPECT_FALSE(T_VIEW_psFirstLayer()->bCurrentDisplayMode);
  EXPECT_TRUE(T_VIEW_psFirstLayer()->next->bCurrentDisplayMode);
  L_MUTEX_Unlock(RES_VIEW_LIST);
}

TEST_F(ViewTask, FactoryResetRestoresTheDefaultVisibility) {
  H_DATABASE_bUpdateEverythingBoolean(kSonarVisible, FALSE, P_NORMAL, D_UNKNOWN, Sonar_View, DB_NEVER_STALE);
  Register(21, USED_BY_NONE, 1, SPLIT_FULL_WINDOW, kSonarVisible, 0, FALSE, TRUE);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_RESET_POS;
  SendWait(pMsg);
  H_MEMORY_vFree(pMsg);
  BOOLEAN bVisible = FALSE;
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(kSonarVisible, &bVisible, &bValid, nullptr));
  EXPECT_TRUE(bVisible);
}

TEST_F(ViewTask, ViewByNameMakesTheViewVisible) {
  H_DATABASE_bUpdateEverythingBoolean(kSonarVisible, FALSE, P_NORMAL, D_UNKNOWN, Sonar_View, DB_NEVER_STALE);
  const FOURCHARID kLong = FOURCHARID_MAKE("SVDR");
  H_DATABASE_bUpdateEverythingBoolean(kLong, FALSE, P_NORMAL, D_UNKNOWN, Updating_Flash, DB_NEVER_STALE);
  Register(21, USED_BY_NONE, 1, SPLIT_FULL_WINDOW, kSonarVisible);
  Register(103, USED_BY_NONE, 1, SPLIT_FULL_WINDOW, kLong);
  EXPECT_EQ(T_VIEW_GetSelectableView("SONAR VIEW"), 21);
  BOOLEAN bVisible = FALSE;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchBoolean(kSonarVisible, &bVisible, &bValid, nullptr);
  EXPECT_TRUE(bVisible);
  EXPECT_EQ(T_VIEW_GetSelectableView("Sonar View"), UNKNOWN_VIEW);  // the script passes upper case
  // A name longer than the 44-byte buffer never matches, not even by its first 43 bytes.
  EXPECT_EQ(T_VIEW_GetSelectableView("UPDATING SOFTWARE TO VERSION #.###. DO NOT I"), UNKNOWN_VIEW);
  EXPECT_EQ(T_VIEW_GetSelectableView("UPDATING SOFTWARE TO VERSION #.###. DO NOT INTERRUPT THIS OPERATION!"),
            UNKNOWN_VIEW);
}

TEST_F(ViewTask, RegistrationCallsNeedTheViewTaskMailbox) {
  EXPECT_TRUE(U_VIEW_bRegisterLayer(TEST_vRecordingDraw, 21, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr));
  Sync();
  EXPECT_TRUE(T_VIEW_bIsLayerActive(21));
  EXPECT_TRUE(U_VIEW_bUnRegisterLayer(21));
  Sync();
  EXPECT_FALSE(T_VIEW_bIsLayerActive(21));
  H_DATABASE_vDeleteEntry(FCID_TVUE);
  EXPECT_FALSE(U_VIEW_bRegisterLayer(TEST_vRecordingDraw, 21, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr));
  EXPECT_FALSE(U_VIEW_bUnRegisterLayerSplit(21, SPLIT_LEFT_WINDOW));
}

// ---- Frames ------------------------------------------------------------------------------

// Two requests 30 ms apart right after a frame: the first is paced to 100 ms after that
// frame, the second merges into it.
TEST_F(ViewTask, RequestsArePacedToOneFramePer100ms) {
  Register(21, USED_BY_NONE, 0x001F);
  SetView(21);  // an expedited frame
  ASSERT_TRUE(TEST_bWaitFor([] { return TEST_drawCount() >= 1; }));
  L_CLOCK_Sleep(150);  // the expedited frame's pacing time has passed
  const size_t before = TEST_drawCount();
  const TICKS first = TEST_ticksNow();
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  L_CLOCK_Sleep(30);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  if (TEST_ticksNow() - first > 70) GTEST_SKIP() << "the machine was too busy to place two requests 30 ms apart";
  ASSERT_TRUE(TEST_bWaitFor([&] { return TEST_drawCount() >= before + 2; }));
  L_CLOCK_Sleep(300);  // generous: no frame for the second request alone
  const std::vector<DrawCall> calls = TEST_drawCalls();
  ASSERT_EQ(calls.size(), before + 2);
  // The pacing timer, not the 30 ms request, starts the second frame: 100 ms after the first
  // frame's start, which came after the first request.
  EXPECT_GE(calls[before + 1].at - first, 100u);
  EXPECT_FALSE(calls[before].bExpedited);
  EXPECT_FALSE(calls[before + 1].bExpedited);
  EXPECT_EQ(T_VIEW_s32RefreshesSinceLastRequest(), static_cast<S32>(before + 2));
  EXPECT_EQ(T_VIEW_s32RefreshesSinceLastRequest(), 0);
}

// The times the view task's thread has gone to sleep (voluntary context switches), -1 when
// it is not found.
long s_nViewTaskSleeps() {
  DIR* pDir = opendir("/proc/self/task");
  if (pDir == nullptr) return -1;
  long n = -1;
  while (dirent* pEntry = readdir(pDir)) {
    const std::string base = std::string("/proc/self/task/") + pEntry->d_name;
    std::string name;
    std::getline(std::ifstream(base + "/comm"), name);
    if (name != "VIEWTASK") continue;
    std::ifstream status(base + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n = std::stol(line.substr(24));
    }
  }
  closedir(pDir);
  return n;
}

// Requests that come with every ping: while a paced frame is due they leave the task asleep,
// that one frame covers them, and after it a request wakes the task again.
TEST_F(ViewTask, PacedRequestsWhileAFrameIsDueLeaveTheTaskAsleep) {
  Register(21, USED_BY_NONE, 0x001F);
  SetView(21);
  ASSERT_TRUE(TEST_bWaitFor([] { return TEST_drawCount() >= 1; }));
  L_CLOCK_Sleep(150);
  const size_t before = TEST_drawCount();
  T_VIEW_vRequestPacedUpdate();  // the last frame is 150 ms old: drawn at once
  ASSERT_TRUE(TEST_bWaitFor([&] { return TEST_drawCount() >= before + 1; }));
  const TICKS first = TEST_ticksNow();
  T_VIEW_vRequestPacedUpdate();  // the pacing timer starts
  L_CLOCK_Sleep(10);
  const long sleeps = s_nViewTaskSleeps();
  ASSERT_GE(sleeps, 0) << "no VIEWTASK thread";
  for (int i = 0; i < 10; ++i) {
    T_VIEW_vRequestPacedUpdate();
    L_CLOCK_Sleep(3);
  }
  const long woken = s_nViewTaskSleeps() - sleeps;
  if (TEST_ticksNow() - first > 70) GTEST_SKIP() << "the machine was too busy to ask within the pacing time";
  // At most the sleep after the request that started the timer, and one for a request that
  // came while a busy machine kept the task from starting it (a wake-up per request: 10).
  EXPECT_LE(woken, 2) << "the task woke for requests a due frame covers";
  ASSERT_TRUE(TEST_bWaitFor([&] { return TEST_drawCount() >= before + 2; }));
  L_CLOCK_Sleep(300);  // generous: no further frame for those requests
  ASSERT_EQ(TEST_drawCount(), before + 2);
  const std::vector<DrawCall> calls = TEST_drawCalls();
  EXPECT_GE(calls[before + 1].at - calls[before].at, 80u) << "the pacing timer drew the frame";
  T_VIEW_vRequestPacedUpdate();
  EXPECT_TRUE(TEST_bWaitFor([&] { return TEST_drawCount() >= before + 3; })) << "a request after the frame was lost";
}

std::atomic<int> g_blockedFrames{0};
std::atomic<bool> g_release{false};
std::atomic<bool> g_sawCancel{false};

// The first paced frame waits inside the callback until the test has asked for an expedited one.
void BlockFirstFrame(const WINDOW_SPECIFICATION* pSpec) {
  if (pSpec->bExpedited || g_blockedFrames.fetch_add(1) != 0) return;
  while (!g_release) L_CLOCK_Sleep(1);
  g_sawCancel = T_VIEW_bViewUpdateCancelled();
}

TEST_F(ViewTask, ExpeditedRequestAbandonsTheFrameInProgress) {
  g_blockedFrames = 0;  // the hook's state, as a repeated run of this test finds it
  g_release = false;
  g_sawCancel = false;
  Register(21, USED_BY_NONE, 0x07E0);
  SetView(21);
  ASSERT_TRUE(TEST_bWaitFor([] { return TEST_drawCount() >= 1; }));
  L_CLOCK_Sleep(150);
  const U32* pShownBefore = H_DISPLAY_psbGetFrameBufferPointer();
  g_pfnDrawHook = BlockFirstFrame;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  ASSERT_TRUE(TEST_bWaitFor([] { return g_blockedFrames.load() >= 1; }));
  const size_t before = TEST_drawCount();
  T_VIEW_vRequestExpeditedViewUpdate();
  T_VIEW_vRequestExpeditedViewUpdate();  // already requested: merges
  g_release = true;
  ASSERT_TRUE(TEST_bWaitFor([&] { return TEST_drawCount() >= before + 2; }));
  EXPECT_TRUE(g_sawCancel.load());
  // The expedited frame is shown once drawn (its callback may have returned a moment before
  // the page is flipped).
  EXPECT_TRUE(TEST_bWaitFor([&] { return H_DISPLAY_psbGetFrameBufferPointer() != pShownBefore; }))
      << "the expedited frame was never shown";
  L_CLOCK_Sleep(200);
  const std::vector<DrawCall> calls = TEST_drawCalls();
  ASSERT_EQ(calls.size(), before + 2);  // the abandoned frame's callback, then exactly one expedited
  EXPECT_FALSE(calls[before].bExpedited);
  EXPECT_TRUE(calls[before + 1].bExpedited);
}

TEST_F(ViewTask, AllPagesTakenSkipsTheFrame) {
  Register(21, USED_BY_NONE, 0xF800);
  SetView(21);
  ASSERT_TRUE(TEST_bWaitFor([] { return TEST_drawCount() >= 1; }));
  L_CLOCK_Sleep(150);
  std::vector<U32*> taken;
  while (U32* p = H_DISPLAY_pu32GetDisplayBuffer()) taken.push_back(p);
  T_VIEW_s32RefreshesSinceLastRequest();
  const size_t before = TEST_drawCount();
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  ASSERT_TRUE(TEST_bWaitFor([] { return T_VIEW_s32RefreshesSinceLastRequest() == 1; }));
  EXPECT_EQ(TEST_drawCount(), before);  // started, but nothing drawn
  H_DISPLAY_vFreeDisplayBuffer(taken.back());
  L_CLOCK_Sleep(150);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  EXPECT_TRUE(TEST_bWaitFor([&] { return TEST_drawCount() == before + 1; }));
  for (size_t i = 0; i + 1 < taken.size(); ++i) H_DISPLAY_vFreeDisplayBuffer(taken[i]);
}

TEST_F(ViewTask, OverlaysFollowTheBackgroundAndTheDisclaimerHasNone) {
  Register(STARTUP_CHART_DISCLAIMER, USED_BY_NONE, 1);
  Register(21, USED_BY_NONE, 2);
  Register(10, USED_BY_ALL, 3);   // below the background: never an overlay
  Register(300, USED_BY_ALL, 4);
  Register(301, 21, 5);
  Register(302, 23, 6);
  SetView(21);
  ASSERT_TRUE(TEST_bWaitFor([] { return TEST_drawCount() >= 3; }));
  L_CLOCK_Sleep(50);
  std::vector<U32> users;
  for (const DrawCall& c : TEST_drawCalls()) users.push_back(c.user);
  EXPECT_EQ(users, (std::vector<U32>{2, 4, 5}));

  SetView(STARTUP_CHART_DISCLAIMER);
  ASSERT_TRUE(TEST_bWaitFor([] { return TEST_drawCount() >= 4; }));
  L_CLOCK_Sleep(50);
  EXPECT_EQ(TEST_drawCalls().size(), 4u);
  EXPECT_EQ(TEST_drawCalls().back().user, 1u);
}

// A change of language landing while a frame is drawn (the menu task's update of the mode)
// takes effect with the next frame: within one frame every text is in one encoding.
TEST_F(ViewTask, ALanguageChangeMidFrameWaitsForTheNextFrame) {
  static std::atomic<int> s_nCalls{0};
  static std::atomic<int> s_nWideBefore{-1}, s_nWideAfter{-1}, s_nWideNext{-1};
  static std::atomic<int> s_nLanguageAfter{-1};
  s_nCalls = 0;
  s_nWideBefore = s_nWideAfter = s_nWideNext = s_nLanguageAfter = -1;  // a repeated run's
  U_WSTRING_vUpdateCurrentLanguage();  // narrow: the empty store's
  ASSERT_FALSE(U_WSTRING_bIsUnicodeLanguage());
  g_pfnDrawHook = [](const WINDOW_SPECIFICATION*) {
    if (s_nCalls++ == 0) {
      s_nWideBefore = U_WSTRING_bIsUnicodeLanguage();
      H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_JAPANESE, P_NORMAL);
      U_WSTRING_vUpdateCurrentLanguage();
      s_nWideAfter = U_WSTRING_bIsUnicodeLanguage();
      s_nLanguageAfter = nCurrentLanguage();
    } else if (s_nWideNext < 0) {
      s_nWideNext = U_WSTRING_bIsUnicodeLanguage();
    }
  };
  Register(21, USED_BY_NONE, 2);
  SetView(21);
  ASSERT_TRUE(TEST_bWaitFor([] { return s_nCalls >= 1; }));
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  ASSERT_TRUE(TEST_bWaitFor([] { return s_nWideNext >= 0; }));
  g_pfnDrawHook = nullptr;
  EXPECT_EQ(s_nWideBefore, FALSE);
  EXPECT_EQ(s_nWideAfter, FALSE);
  EXPECT_EQ(s_nLanguageAfter, LANGUAGE_ENGLISH);  // the held mode's language, not the wide one
  EXPECT_EQ(s_nWideNext, TRUE);
  EXPECT_TRUE(U_WSTRING_bIsUnicodeLanguage());  // other threads saw the change at once
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
}

// ---- Pane geometry -------------------------------------------------------------------------

TEST(PaneGeometry, WindowsOfThePaneKinds) {
  BITMAP frame{};
  G_BUFFERS_pCreateBitmap(800, 480, &frame, reinterpret_cast<const U32*>(16));  // geometry only
  struct Case {
    SPLIT_WINDOW_TYPE pane;
    BOOLEAN bHorizontal;
    S32 percent;
    WINDOW_LOCATION want;
  };
  const Case cases[] = {
      {SPLIT_LEFT_WINDOW, FALSE, 50, {0, 479, 397, 0}},
      {SPLIT_RIGHT_WINDOW, FALSE, 50, {403, 479, 799, 0}},
      {SPLIT_LEFT_WINDOW, FALSE, 33, {0, 479, 261, 0}},   // 33 * 800 / 100 = 264
      {SPLIT_RIGHT_WINDOW, FALSE, 33, {267, 479, 799, 0}},
      {SPLIT_LEFT_WINDOW, TRUE, 40, {0, 479, 799, 291}},  // 480 * 60 / 100 = 288
      {SPLIT_RIGHT_WINDOW, TRUE, 40, {0, 285, 799, 0}},
      {SPLIT_FULL_WINDOW, FALSE, 50, {0, 479, 799, 0}},
      {SPLIT_QUICK_WINDOW, TRUE, 50, {0, 479, 799, 0}},
  };
  for (const Case& c : cases) {
    LAYER_ITEM item{};
    item.eSplit = c.pane;
    item.bHorizontalSplit = c.bHorizontal;
    item.s32SplitPercentage = c.percent;
    WINDOW_SPECIFICATION spec{};
    T_VIEW_vSetupWindow(&frame, &item, &spec);
    EXPECT_EQ(spec.drawWindowType, c.pane);
    const WINDOW_LOCATION& w = spec.drawWindow;
    EXPECT_EQ((std::array<S32, 4>{w.s32ClipLeft, w.s32ClipTop, w.s32ClipRight, w.s32ClipBottom}),
              (std::array<S32, 4>{c.want.s32ClipLeft, c.want.s32ClipTop, c.want.s32ClipRight, c.want.s32ClipBottom}))
        << "pane " << c.pane << " horizontal " << int(c.bHorizontal) << " at " << c.percent;
  }
}

TEST(PaneGeometry, SplitWidthsAndEdges) {
  struct Case {
    S32 width, percent, left, right, clipLeftRight, clipRightLeft;
  };
  for (const Case& c : {Case{800, 50, 398, 397, 403, 397}, Case{800, 20, 158, 637, 163, 157},
                        Case{640, 80, 510, 125, 515, 509}}) {
    EXPECT_EQ(T_VIEW_s32SplitViewLeftWidth(c.width, c.percent), c.left);
    EXPECT_EQ(T_VIEW_s32SplitViewRightWidth(c.width, c.percent), c.right);
    EXPECT_EQ(T_VIEW_s32SplitViewClipLeft(c.width, c.percent, SPLIT_RIGHT_WINDOW), c.clipLeftRight);
    EXPECT_EQ(T_VIEW_s32SplitViewClipLeft(c.width, c.percent, SPLIT_LEFT_WINDOW), 0);
    EXPECT_EQ(T_VIEW_s32SplitViewClipRight(c.width, c.percent, SPLIT_LEFT_WINDOW), c.clipRightLeft);
    EXPECT_EQ(T_VIEW_s32SplitViewClipRight(c.width, c.percent, SPLIT_RIGHT_WINDOW), c.width - 1);
  }
}

// A 50 % split on the screen: left pane 0..397, divider 398..402, right pane 403..799.
TEST_F(ViewTask, SplitViewOnScreenHasPanesAndDivider) {
  H_DATABASE_bUpdateValueS32(kSplitItem, 50, P_NORMAL);
  constexpr COLOR kLeft = 0x001F, kRight = 0x07E0;
  Register(41, USED_BY_NONE, kLeft, SPLIT_LEFT_WINDOW, 0, kSplitItem);
  Register(41, USED_BY_NONE, kRight, SPLIT_RIGHT_WINDOW, 0, kSplitItem);
  H_DATABASE_bUpdateValueS32(FCID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
  SetView(41);
  ASSERT_TRUE(TEST_bWaitFor([] { return TEST_drawCount() >= 2 && H_DISPLAY_psbGetFrameBufferPointer() != nullptr; }));
  L_CLOCK_Sleep(100);
  const std::vector<uint16_t> page = PLAT_FB_vecShownPage();
  ASSERT_EQ(page.size(), 800u * 480u);
  const int row = 479 - 10;  // a row near the bottom, clear of the active-pane marker
  auto at = [&](int x) { return page[static_cast<size_t>(row) * 800 + x]; };
  EXPECT_EQ(at(0), kLeft);
  EXPECT_EQ(at(397), kLeft);
  const COLOR edge = gCOLOR_pcolColorTable[128], body = gCOLOR_pcolColorTable[131];
  EXPECT_EQ((std::array<uint16_t, 5>{at(398), at(399), at(400), at(401), at(402)}),
            (std::array<uint16_t, 5>{edge, body, body, body, edge}));
  EXPECT_EQ(at(403), kRight);
  EXPECT_EQ(at(799), kRight);
}

}  // namespace
