// The start-up task inside one test process, with the tasks it starts (display, view,
// view-key, ADC, settings, key and menu tasks): the first run state chosen from the stored items, the start by EXIT, by the 8 s
// timer, by a CCST notice and by the start-up menu, the system-status keys, the stale sweep,
// shutdown during the splash, the language check, and the owner-text and burn-in helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <thread>

#include "app/app_main.h"
#include "app/t_startup.h"
#include "drivers/h_coproc.h"
#include "platform/host_root.h"
#include "screen/t_display.h"
#include "screen/t_view.h"
#include "screen/t_viewkey.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "system/l_utils.h"
#include "system/lm_options.h"
#include "system/system_state.h"
#include "system/t_nvram.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "screen/u_keyboard.h"

namespace {

// The task bodies the start-up task starts are reached only through their slots' weak
// entries: link their modules in.
__attribute__((used)) void (*const kEntries[])(void) = {T_STARTUP_vMain, T_DISPLAY_vMain, T_VIEW_vMain,
                                                        T_VIEWKEY_vMain, T_ADC_vMain, T_NVRAM_vMain};

constexpr MBOX kTestMailbox = 60;  // no task of these tests reads it
constexpr SEMA kTestAck = 310;     // acknowledgements to the test thread

TICKS Now() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

template <typename Pred>
bool WaitFor(Pred pred, TICKS limit = 30000) {
  const TICKS start = Now();
  while (!pred()) {
    if (Now() - start > limit) return false;
    L_CLOCK_Sleep(5);
  }
  return true;
}

// A data-store id from four characters (the first in the low byte).
FOURCHARID Id(const char* pcId) {
  return static_cast<FOURCHARID>(static_cast<U8>(pcId[0]) | static_cast<U8>(pcId[1]) << 8 |
                                 static_cast<U8>(pcId[2]) << 16 | static_cast<U32>(static_cast<U8>(pcId[3])) << 24);
}

U32 Item(const char* pcId, U32 u32Missing = 0xDEADBEEFu) {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(Id(pcId), &u32, &bValid, nullptr) ? u32 : u32Missing;
}

void Put(const char* pcId, U32 u32Value) {
  H_DATABASE_bUpdateEverythingU32(Id(pcId), u32Value, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
}

class StartupTask : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tasks and the settings in memory of an earlier test go before the folders change.
    TEST_nEndTasks();
    H_NVRAM_vCloseAll();
    const std::string root = TEST_sUseFreshRoot();
    const std::string data = root + "/data";
    mkdir(data.c_str(), 0777);
    setenv("TESSIL_CWD", data.c_str(), 1);
    PLAT_vReloadEnvironment();
    L_UTILS_vReloadDataDirectory();
    InitTaskLayerAndDatabase();
    const struct {
      MBOX mbox;
      SEMA sema;
    } aBindings[] = {{M_DISPLAY, SEMA_MBOX_DISPLAY}, {M_VIEW, SEMA_MBOX_VIEW}, {M_VIEWKEY, SEMA_MBOX_VIEWKEY},
                     {M_KEYB, SEMA_MBOX_KEYB},       {M_ADC, SEMA_MBOX_ADC},   {M_MENU, SEMA_MBOX_MENU},
                     {M_NVRAM, SEMA_MBOX_NVRAM},     {M_STARTUP, SEMA_MBOX_STARTUP}};
    for (const auto& b : aBindings) L_MBOX_DefineSema(b.mbox, b.sema);
    opt_fake_transducer = TRUE;
    opt_noadc = FALSE;  // the thermistor reading tells a connected transducer
    H_COPROC_vCloseForTests();  // read from this test's root into its new store
    // As at the program's start: the task has not finished its initialisation yet.
    __atomic_store_n(&bStartupTaskInitialized, FALSE, __ATOMIC_RELEASE);
  }
  void TearDown() override { EXPECT_EQ(TEST_nEndTasks(), 0); }

  // Starts the task and waits for the end of its initialisation.
  static void Start() {
    ASSERT_EQ(L_TASK_Start(STARTTASK), 0);
    ASSERT_TRUE(WaitFor([] { return __atomic_load_n(&bStartupTaskInitialized, __ATOMIC_ACQUIRE) != 0; }));
  }

  // Waits until the task reading the mailbox has handled everything sent to it so far.
  static void Sync(MBOX mbox) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    L_MBOX_SendWait(mbox, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck);
    H_MEMORY_vFree(pMsg);
  }
  static void SyncView() { Sync(M_VIEW); }

  static bool Started() { return Item("CCST") != STATE_STARTUP && Item("CCST") != 0xDEADBEEFu; }

  static void WaitStarted() { ASSERT_TRUE(WaitFor(Started)) << "CCST " << Item("CCST"); }

  static void Key(U32 u32Key, KEY_STATE state = KEY_DOWN, CURSOR_POSITION cursor = CURSOR_UP) {
    auto* pKey = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pKey->Header.Cmd = CMD_ID_KEY_CHANGE;
    pKey->key = u32Key;
    pKey->state = state;
    pKey->cursor = cursor;
    L_MBOX_Send(M_STARTUP, pKey, EXTREMELY_HIGH_PRIORITY, 0);
  }

  static void Cursor(CURSOR_POSITION cursor) { Key(KEY_BIT_CURSOR, KEY_DOWN, cursor); }
};

// ---- The first run state.

struct FirstStateCase {
  const char* pcName;
  BOOLEAN bFakeTransducer;  // FALSE: the host's sonar device answers
  U32 u32Serial;            // SENU; 0 leaves it unset
  S32 s32Demo;              // SDEN; -1 leaves the default
  S32 s32Sonar;             // SSEN; -1 leaves the default
  U32 u32Transducer;        // SSTS; 0 leaves it unset
  SYSTEM_STATE eState;
  U32 u32Detected;          // ITXD
  BOOLEAN bNotice;          // the no-transducer notice is registered during the splash
};

void PrintTo(const FirstStateCase& c, std::ostream* pOut) { *pOut << c.pcName; }

const FirstStateCase kFirstStates[] = {
    {"NewUnitWithoutTransducerBurnsIn", TRUE, 0, -1, -1, 0, STATE_BURN_IN, 1, TRUE},
    {"SerialNumberWithoutTransducerIsShopDemo", TRUE, 4321, -1, -1, 0, STATE_POINT_OF_SALE, 0, TRUE},
    {"DemoOffIsNormalRunAsIfConnected", TRUE, 4321, 0, -1, 0, STATE_NORMAL_RUN, 1, FALSE},
    {"SonarOffIsNormalRunWithTheDetectorsAnswer", TRUE, 4321, -1, 0, 0, STATE_NORMAL_RUN, 0, FALSE},
    {"IceTransducerWithDemoIsPreShopDemo", TRUE, 4321, -1, -1, 27, STATE_PRE_POINT_OF_SALE, 0, FALSE},
    {"TransducerAndSerialNumberIsNormalRun", FALSE, 4321, -1, -1, 0, STATE_NORMAL_RUN, 1, FALSE},
    {"TransducerWithoutSerialNumberBurnsIn", FALSE, 0, -1, -1, 0, STATE_BURN_IN, 1, TRUE},
};

class FirstRunState : public StartupTask, public ::testing::WithParamInterface<FirstStateCase> {};

TEST_P(FirstRunState, ChosenAtInitialisationAndEnteredAtTheStart) {
  const FirstStateCase& c = GetParam();
  opt_fake_transducer = c.bFakeTransducer;
  if (c.u32Serial != 0) Put("SENU", c.u32Serial);
  if (c.s32Demo >= 0) Put("SDEN", static_cast<U32>(c.s32Demo));
  if (c.s32Sonar >= 0) Put("SSEN", static_cast<U32>(c.s32Sonar));
  if (c.u32Transducer != 0) Put("SSTS", c.u32Transducer);
  Put("SICE", 1);
  Start();
  EXPECT_EQ(Item("CCST"), STATE_STARTUP);
  EXPECT_EQ(Item("ITXD"), c.u32Detected);
  SyncView();
  EXPECT_EQ(T_VIEW_bIsLayerActive(TRANSDUCER_NOT_DETECTED_LAYER) != 0, c.bNotice != 0);
  EXPECT_EQ(T_STARTUP_bIsSonarTransducerDetected() != 0,
            c.eState == STATE_BURN_IN || c.u32Detected == 1);
  Key(KEY_BIT_EXIT);
  WaitStarted();
  EXPECT_EQ(Item("CCST"), c.eState);
  // The shop demo turns ice mode off on a model that is not an ice model.
  EXPECT_EQ(Item("SICE"), c.eState == STATE_POINT_OF_SALE ? 0u : 1u);
  ASSERT_TRUE(WaitFor([] { return T_VIEW_bIsLayerActive(STARTUP_SPLASH_VIEW_PRIORITY) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstRunState, ::testing::ValuesIn(kFirstStates),
                         [](const auto& info) { return std::string(info.param.pcName); });

// ---- Initialisation and the start.

TEST_F(StartupTask, FirstBootCompletesTheHeaderAndMarksTheQuickConfigurationDue) {
  Start();
  EXPECT_EQ(Item("TTAR"), static_cast<U32>(M_STARTUP));
  EXPECT_EQ(Item("SMDL"), 593u);
  EXPECT_EQ(Item("SENU"), 0xFFFFFFFFu);
  EXPECT_EQ(Item("CREV"), 0u);
  EXPECT_EQ(Item("SQCD"), 0u);
  EXPECT_EQ(Item("SSRD"), 1u);
  EXPECT_EQ(Item("SAGE"), 0u);
  EXPECT_EQ(Item("SAGS"), 0u);
  // The factory reset also resets the view; the view task comes back to the splash, the
  // only background view. The item is written before the view task shows the layer: both are
  // waited for.
  EXPECT_TRUE(WaitFor([] {
    return Item("CVEW") == static_cast<U32>(STARTUP_SPLASH_VIEW_PRIORITY) &&
           T_VIEW_bIsLayerActive(STARTUP_SPLASH_VIEW_PRIORITY);
  }));
}

TEST_F(StartupTask, StoredUnitKeepsItsValuesAndRewritesModelZero) {
  Put("SQCD", 1);
  Put("SMDL", 0);
  Put("SENU", 77);
  Put("SAGE", 7200);
  Start();
  EXPECT_EQ(Item("SMDL"), 593u);
  EXPECT_EQ(Item("SENU"), 77u);
  EXPECT_EQ(Item("SQCD"), 1u);
  EXPECT_EQ(Item("SSRD"), 0xDEADBEEFu);  // no first boot: the defaults are not restored
  EXPECT_EQ(Item("SAGS"), 7200u);
}

TEST_F(StartupTask, StartsByItselfAfterEightSecondsAndSweepsStaleItems) {
  Put("SQCD", 1);
  Put("SDEN", 0);
  // An item that goes stale after one second, watched by a test mailbox for invalidity.
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("IXYZ"), 5, P_NORMAL, D_UNKNOWN, nullptr, 1);
  H_DATABASE_bRegisterForDataWithConditions(FOURCHARID_MAKE("IXYZ"), kTestMailbox, FALSE, TRUE, FALSE);
  const TICKS start = Now();
  Start();
  WaitStarted();
  const TICKS elapsed = Now() - start;
  EXPECT_GE(elapsed, 7500u);
  EXPECT_EQ(Item("CCST"), STATE_NORMAL_RUN);
  // No sweep runs before the start; the first comes 2 s after it.
  EXPECT_EQ(L_MBOX_Receive(kTestMailbox), nullptr);
  void* pv = nullptr;
  ASSERT_TRUE(WaitFor([&pv] { return (pv = L_MBOX_Receive(kTestMailbox)) != nullptr; }, 10000));
  const auto* pNew = static_cast<MESSAGE_NEW_DATA*>(pv);
  EXPECT_EQ(pNew->FourCharId, FOURCHARID_MAKE("IXYZ"));
  EXPECT_FALSE(pNew->bValid);
  H_MEMORY_vDumpMail(pv);
}

TEST_F(StartupTask, RunStateNoticeDuringTheSplashStartsInThatState) {
  Start();
  SyncView();
  ASSERT_TRUE(T_VIEW_bIsLayerActive(TRANSDUCER_NOT_DETECTED_LAYER));
  Put("CCST", STATE_INLINE_TEST);
  ASSERT_TRUE(WaitFor([] { return T_VIEW_bIsLayerActive(STARTUP_SPLASH_VIEW_PRIORITY) == 0; }));
  EXPECT_EQ(Item("CCST"), STATE_INLINE_TEST);
  EXPECT_FALSE(T_VIEW_bIsLayerActive(TRANSDUCER_NOT_DETECTED_LAYER));
}

TEST_F(StartupTask, ShutdownDuringTheSplashPreventsTheStart) {
  Start();
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_SHUTDOWN;
  ASSERT_EQ(L_MBOX_SendWait(M_STARTUP, pMsg, NORMAL_PRIORITY, kTestAck), 0);
  H_MEMORY_vFree(pMsg);
  L_CLOCK_Sleep(10000);  // well past the 8 s timer
  EXPECT_EQ(Item("CCST"), STATE_STARTUP);
  Key(KEY_BIT_EXIT);  // freed unread after shutdown
  L_CLOCK_Sleep(200);
  EXPECT_EQ(Item("CCST"), STATE_STARTUP);
}

// ---- The start-up menu.

// These units have been set up before: the factory reset of a first boot would also reset
// the view while the test's keys arrive.
TEST_F(StartupTask, MenuOpensOnSimulatorWithoutTransducerAndEastStartsTheHighlightedLine) {
  Put("SQCD", 1);
  Put("SENU", 12);
  Start();
  Key(KEY_BIT_MENU);
  ASSERT_TRUE(WaitFor([] { return Item("CVEW") == static_cast<U32>(STARTUP_MENU_VIEW_PRIORITY); }));
  EXPECT_TRUE(T_VIEW_bIsLayerActive(STARTUP_MENU_VIEW_PRIORITY));
  EXPECT_FALSE(T_VIEW_bIsLayerActive(TRANSDUCER_NOT_DETECTED_LAYER));
  Key(KEY_BIT_MENU);                   // a second MENU only clicks bad
  Cursor(CURSOR_NORTH);                // Simulator -> Normal
  Cursor(CURSOR_NORTH);                // already on the first line
  Cursor(CURSOR_SOUTH);                // Normal -> Simulator
  Cursor(CURSOR_EAST);
  WaitStarted();
  EXPECT_EQ(Item("CCST"), STATE_SIMULATION);
  ASSERT_TRUE(WaitFor([] { return T_VIEW_bIsLayerActive(STARTUP_MENU_VIEW_PRIORITY) == 0; }));
}

TEST_F(StartupTask, IdleMenuStartsTheHighlightedLineAfterFiveSeconds) {
  Put("SQCD", 1);
  Put("SDEN", 0);  // a connected transducer: Normal is highlighted
  Start();
  Key(KEY_BIT_MENU);
  ASSERT_TRUE(WaitFor([] { return Item("CVEW") == static_cast<U32>(STARTUP_MENU_VIEW_PRIORITY); }));
  const TICKS opened = Now();
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);  // System Status
  Cursor(CURSOR_SOUTH);  // the last line: clicks bad, stays
  Cursor(CURSOR_NORTH);  // Simulator
  WaitStarted();
  EXPECT_GE(Now() - opened, 4500u);
  EXPECT_EQ(Item("CCST"), STATE_SIMULATION);
}

// Waits for a change notice of CVEW with the view in the test mailbox (the view task moves
// off views that nobody registered, so the value itself may not stay).
bool SawView(LAYER_ID view) {
  return WaitFor([view] {
    while (void* pv = L_MBOX_Receive(kTestMailbox)) {
      const auto* pNew = static_cast<MESSAGE_NEW_DATA*>(pv);
      const bool bSeen = pNew->FourCharId == FCID_CVEW && pNew->dbValue.s32Val == view;
      H_MEMORY_vDumpMail(pv);
      if (bSeen) return true;
    }
    return false;
  });
}

TEST_F(StartupTask, SystemStatusStateCyclesItsViewsAndTakesTheSuperUserSequences) {
  Put("SQCD", 1);  // not a first boot: no factory reset puts SVST back to its default
  Put("SDEN", 0);
  Put("SVST", 0);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CVEW, kTestMailbox, TRUE, FALSE, FALSE);
  Start();
  Key(KEY_BIT_MENU);
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_EAST);
  WaitStarted();
  EXPECT_EQ(Item("CCST"), STATE_DIAGNOSTIC);
  ASSERT_TRUE(SawView(DIAGNOSTIC_SELF_TEST));
  Key(KEY_BIT_VIEW);
  ASSERT_TRUE(SawView(DIAGNOSTIC_ACCESSORY_CATALOG));
  Key(KEY_BIT_VIEW, KEY_UP);
  Key(KEY_BIT_EXIT);
  ASSERT_TRUE(SawView(DIAGNOSTIC_SELF_TEST));
  EXPECT_EQ(Item("SVST"), 1u);
  // A broken sequence starts again; the whole one sets SMSU, the other clears it.
  for (CURSOR_POSITION c : {CURSOR_NORTH, CURSOR_EAST, CURSOR_NORTH, CURSOR_NORTH, CURSOR_SOUTH, CURSOR_SOUTH,
                            CURSOR_EAST, CURSOR_WEST})
    Cursor(c);
  ASSERT_TRUE(WaitFor([] { return Item("SMSU") == 1u; }));
  for (CURSOR_POSITION c : {CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_NORTH, CURSOR_NORTH, CURSOR_WEST, CURSOR_EAST})
    Cursor(c);
  ASSERT_TRUE(WaitFor([] { return Item("SMSU") == 0u; }));
  // Shutdown gives SVST its value from before the system-status state.
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_SHUTDOWN;
  ASSERT_EQ(L_MBOX_SendWait(M_STARTUP, pMsg, NORMAL_PRIORITY, kTestAck), 0);
  H_MEMORY_vFree(pMsg);
  EXPECT_EQ(Item("SVST"), 0u);
}

// A first boot (and any start after an update) asks for the factory defaults once more at the
// start. Chosen from the start-up menu, the system-status view stays: the restore, whose resets
// would put the current view and SVST back to their defaults, waits for the next start.
TEST_F(StartupTask, SystemStatusOnAFirstBootKeepsItsViewAndLeavesTheRestoreForLater) {
  Put("SDEN", 0);  // no SQCD: a first boot
  Start();
  ASSERT_EQ(Item("SSRD"), 1u);
  Key(KEY_BIT_MENU);
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_EAST);
  WaitStarted();
  ASSERT_EQ(Item("CCST"), STATE_DIAGNOSTIC);
  // The view task steps its background view to the system-status view a moment after the
  // start (through another view on a loaded machine); once there, and whatever the start sent
  // the view and view-key tasks has been handled, it is still there.
  EXPECT_TRUE(WaitFor([] { return Item("CVEW") == static_cast<U32>(DIAGNOSTIC_SELF_TEST); })) << "CVEW " << Item("CVEW");
  Sync(M_VIEWKEY);
  SyncView();
  Sync(M_VIEWKEY);
  EXPECT_EQ(Item("CVEW"), static_cast<U32>(DIAGNOSTIC_SELF_TEST));
  EXPECT_EQ(Item("SVST"), 1u);
  EXPECT_EQ(Item("SSRD"), 1u) << "the restore is still due";
}

// A PC that takes the link before the start (the PC-link task writes run state 8) holds the
// start past the 8 s timer; when it lets go (run state 1 again) the system starts as it would
// have without it.
TEST_F(StartupTask, APcLinkBeforeTheStartHoldsItUntilThePcLetsGo) {
  Put("SQCD", 1);
  Put("SDEN", 0);
  Start();
  const TICKS started = Now();
  Put("CCST", STATE_PC_CONNECT);
  ASSERT_TRUE(WaitFor([started] { return Now() - started > 10000; }, 20000));
  EXPECT_EQ(Item("CCST"), STATE_PC_CONNECT);
  Put("CCST", STATE_STARTUP);
  EXPECT_TRUE(WaitFor([] { return Item("CCST") == STATE_NORMAL_RUN; })) << "CCST " << Item("CCST");
}

// After the start the run state never goes back to start-up: a PC session that began as the
// system started hands that state back, and the run goes on in the state it started in.
TEST_F(StartupTask, AfterTheStartRunStateOneGivesBackTheStartedState) {
  Put("SQCD", 1);
  Put("SDEN", 0);
  Start();
  Key(KEY_BIT_EXIT);
  ASSERT_TRUE(WaitFor([] { return Item("CCST") == STATE_NORMAL_RUN; }));
  Put("CCST", STATE_PC_CONNECT);
  Put("CCST", STATE_STARTUP);
  EXPECT_TRUE(WaitFor([] { return Item("CCST") == STATE_NORMAL_RUN; })) << "CCST " << Item("CCST");
}

// ---- The language check (model 593 is an international model).

struct LanguageCase {
  const char* pcName;
  S32 s32Region;  // SLNS; -1 unset
  U32 u32Stored;
  U32 u32Expected;
};

void PrintTo(const LanguageCase& c, std::ostream* pOut) { *pOut << c.pcName; }

const LanguageCase kLanguages[] = {
    {"AsianModeEntryOnWesternUnit", 0, 26, 0},
    {"WesternLanguageKept", 0, 16, 16},
    {"EnglishOnAsianUnitBecomesUnicodeEnglish", 1, 0, 26},
    {"AsianLanguageKept", 1, 23, 23},
    {"RegionAboveOneChecksAsWestern", 2, 5, 5},
    {"JapaneseWithoutRegionIsReset", -1, 22, 0},
};

class LanguageCheck : public StartupTask, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageCheck, StoredLanguageFitsTheRegion) {
  const LanguageCase& c = GetParam();
  if (c.s32Region >= 0) Put("SLNS", static_cast<U32>(c.s32Region));
  Put("SLNG", c.u32Stored);
  Start();
  EXPECT_EQ(Item("SLNG"), c.u32Expected);
  if (c.s32Region >= 0) {
    EXPECT_EQ(Item("SLNS"), static_cast<U32>(c.s32Region));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageCheck, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.pcName); });

// ---- Helpers of the screens.

TEST(StartupScreens, OwnerTextSplitsIntoAtMostFourLinesKeepingEmptyOnes) {
  char aacLines[4][241];
  const char acText[] = "Name\x03\x03Phone";
  ASSERT_EQ(T_STARTUP_u32SplitOwnerText(acText, sizeof acText, aacLines), 3u);
  EXPECT_STREQ(aacLines[0], "Name");
  EXPECT_STREQ(aacLines[1], "");
  EXPECT_STREQ(aacLines[2], "Phone");
  const char acMany[] = "a\x03" "b\x03" "c\x03" "d\x03" "e";
  ASSERT_EQ(T_STARTUP_u32SplitOwnerText(acMany, sizeof acMany, aacLines), 4u);
  EXPECT_STREQ(aacLines[3], "d");
  // Without a terminator the text ends with the block.
  const char acFull[3] = {'x', 'y', 'z'};
  ASSERT_EQ(T_STARTUP_u32SplitOwnerText(acFull, sizeof acFull, aacLines), 1u);
  EXPECT_STREQ(aacLines[0], "xyz");
  EXPECT_EQ(T_STARTUP_u32SplitOwnerText("", 1, aacLines), 0u);
}

TEST(StartupScreens, SerialNumberJoinsItsThreePartsOnceTheFactoryWroteThem) {
  char acText[32];
  T_STARTUP_vFormatSerialNumber(acText, 19123, 7, 1234);
  EXPECT_STREQ(acText, "19123071234");
  T_STARTUP_vFormatSerialNumber(acText, 19123, 7, 42);
  EXPECT_STREQ(acText, "19123070042");
  // A part the factory has not written leaves the row without a value, never "-0001-1...".
  constexpr U32 kUnset = 0xFFFFFFFFu;
  constexpr U32 kParts[][3] = {{kUnset, kUnset, 1234}, {19123, kUnset, 1234}, {19123, 7, kUnset}};
  for (const auto& au32 : kParts) {
    T_STARTUP_vFormatSerialNumber(acText, au32[0], au32[1], au32[2]);
    EXPECT_STREQ(acText, "");
  }
}

TEST(StartupScreens, BurnInTextCapsTheClock) {
  char acText[64];
  T_STARTUP_vFormatBurnInText(acText, -1);
  EXPECT_STREQ(acText, "Burn-In MoviNAND Blank");
  T_STARTUP_vFormatBurnInText(acText, 3 * 3600 + 25 * 60 + 7);
  EXPECT_STREQ(acText, "Burn-In MoviNAND Blank 03:25:07 ");
  T_STARTUP_vFormatBurnInText(acText, 100 * 3600);
  EXPECT_STREQ(acText, "Burn-In MoviNAND Blank 99:59:59 ");
}

// The settings task's mailbox is taken once published with a mailbox (0 does not count), a
// while after the wait began; one never published ends the wait after its 5 s.
TEST(StartupSettingsMailbox, TakenOncePublishedAndGivenUpAfterFiveSeconds) {
  InitTaskLayerAndDatabase();
  Put("TNVR", 0);
  std::thread publisher([] {
    L_CLOCK_Sleep(150);
    H_DATABASE_bUpdateEverythingU32(FCID_TNVR, M_NVRAM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  });
  EXPECT_TRUE(T_STARTUP_mboxFetchMailbox());
  EXPECT_EQ(Item("TNVR"), U32{M_NVRAM});
  publisher.join();

  Put("TNVR", 0);
  const TICKS start = Now();
  EXPECT_FALSE(T_STARTUP_mboxFetchMailbox());
  EXPECT_GE(Now() - start, TICKS{5000});
}

}  // namespace
