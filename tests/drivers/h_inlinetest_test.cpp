// Factory hardware checks: the measured-value checks and their rounding, the keypad test's
// steps, clicks and texts, the backlight cycle, the file check and the chart checksums
// through a real md5sum.
#include "drivers/h_inlinetest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_sema.h"

namespace {

// Feeds the factory checks with data-store items, key messages and files, then looks at their
// results, display values, texts and semaphores. SetUp makes the root, then the task layer and
// store, and only then touches the semaphores. A semaphore set pending can be taken with a wait of
// 0 ticks only after the code under test has signalled it, which is how clicks and update requests
// are seen. Items marked stale move the store's clock, and TearDown takes that clock away again.
class InlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  }
  void TearDown() override { H_DATABASE_vSetClock(nullptr); }

  // Writes a float item; bStale makes it invalid (its 1 s time-out has passed).
  static void Item(FOURCHARID id, float f, bool bStale = false) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, D_UNKNOWN, nullptr, bStale ? 1 : DB_NEVER_STALE);
    // The clock jumps 10 s ahead after the write, so an item stamped with the real time is past
    // its 1 s time-out without any sleeping.
    if (bStale) H_DATABASE_vSetClock([] { return static_cast<U32>(time(nullptr) + 10); });
  }

  // The 0-tick waits return at once and take the signal they find, so each call reports only the
  // clicks since the last one.
  static char Clicks() {
    if (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0) return 'G';
    if (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0) return 'B';
    return '-';
  }

  std::string m_root;
};

// An item never written gives PENDING and leaves the display value alone, here 99.
TEST_F(InlineTest, MeasuredValuesRoundForDisplayAndCompareByTheirRules) {
  U32 u32 = 99;
  EXPECT_EQ(H_INLINETEST_eBatteryVoltage(&u32, 14, 11), PENDING);
  EXPECT_EQ(H_INLINETEST_eTestSpeed(&u32, 2, 3), PENDING);
  EXPECT_EQ(u32, 99u);
  // The voltage is rounded before it is compared: 10.5 becomes 11 and passes a minimum of 11,
  // while 14.6 becomes 15 and fails a maximum of 14. A negative voltage is shown as 0. A minimum
  // of -1 turns into 4294967295, so 5 V fails it.
  const struct {
    float fVolts;
    S32 s32Max, s32Min;
    U32 u32Display;
    TEST_RESULT eResult;
  } volts[] = {
      {11.49f, 14, 11, 11, PASS}, {10.5f, 14, 11, 11, PASS}, {14.6f, 14, 11, 15, FAIL},
      {-3.0f, 14, 0, 0, PASS},    {5.0f, 14, -1, 5, FAIL},  // the minimum is compared as unsigned
  };
  for (const auto& c : volts) {
    Item(FCID_IVLT, c.fVolts);
    EXPECT_EQ(H_INLINETEST_eBatteryVoltage(&u32, c.s32Max, c.s32Min), c.eResult) << c.fVolts;
    EXPECT_EQ(u32, c.u32Display) << c.fVolts;
  }
  Item(FCID_ISTW, 2.6f);
  EXPECT_EQ(H_INLINETEST_eTestSpeed(&u32, 2, 3), PASS);
  EXPECT_EQ(u32, 3u);
  // 2.6 is shown as 3 but lies below the minimum of 3.
  EXPECT_EQ(H_INLINETEST_eTestSpeed(&u32, 3, 4), FAIL);  // the unrounded speed counts

  Item(FCID_ITMS, 20.0f);
  EXPECT_EQ(H_INLINETEST_eTestSpeedWaterTemperatue(&u32, 10, 30), PASS);
  EXPECT_EQ(H_INLINETEST_eTestSpeedWaterTemperatue(&u32, 21, 30), FAIL);
  // Stale: the external sensor waits, the transducer sensor is compared all the same.
  Item(FCID_ITMS, 20.0f, true);
  Item(FCID_ITMT, 25.4f, true);
  EXPECT_EQ(H_INLINETEST_eTestSpeedWaterTemperatue(&u32, 10, 30), PENDING);
  EXPECT_EQ(H_INLINETEST_eTestTransducerWaterTemperatue(&u32, 10, 30), PASS);
  EXPECT_EQ(u32, 25u);
  EXPECT_EQ(H_INLINETEST_eTestTransducerWaterTemperatue(&u32, 26, 30), FAIL);
}

// No item, TRUE and FALSE give PENDING, PASS and FAIL. The display value is never written and
// stays 7.
TEST_F(InlineTest, AccessoryPortFollowsItsItem) {
  U32 u32 = 7;
  EXPECT_EQ(H_INLINETEST_eAccessoryPort(&u32), PENDING);
  H_DATABASE_bUpdateValueBoolean(FCID_AC01, TRUE, P_NORMAL);
  EXPECT_EQ(H_INLINETEST_eAccessoryPort(&u32), PASS);
  H_DATABASE_bUpdateValueBoolean(FCID_AC01, FALSE, P_NORMAL);
  EXPECT_EQ(H_INLINETEST_eAccessoryPort(&u32), FAIL);
  EXPECT_EQ(u32, 7u);
}

TEST_F(InlineTest, KeypadTestStepsClicksAndTexts) {
  char acLast[64] = "";
  char acPrevious[64] = "";
  TESTING_KEY step = FIRST_KEY;
  // Sends one key message and returns its click. The step and both texts live outside the lambda,
  // so they carry over from event to event.
  auto event = [&](U32 key, KEY_STATE state, CURSOR_POSITION cursor = CURSOR_UP) {
    MSG_KEY_CHANGE msg{};
    msg.key = key;
    msg.state = state;
    msg.cursor = cursor;
    H_INLINETEST_vHandleKeypadTest(&msg, &step, acLast, acPrevious);
    return Clicks();
  };
  // The whole test in order reaches 16.
  for (U32 key : {KEY_BIT_VIEW, KEY_BIT_MENU, KEY_BIT_EXIT, KEY_BIT_POWER}) {
    EXPECT_EQ(event(key, KEY_DOWN), 'G');
    EXPECT_EQ(event(key, KEY_DOWN), '-');  // a repeat changes nothing
    EXPECT_EQ(event(key, KEY_UP), '-');
  }
  // Each key takes two steps, one for the press and one for the release: an even step waits for a
  // press and an odd one for a release. Four keys make 8, and the four cursor directions bring it
  // to 16.
  EXPECT_EQ(step, 8u);
  for (CURSOR_POSITION dir : {CURSOR_NORTH, CURSOR_SOUTH, CURSOR_EAST, CURSOR_WEST}) {
    EXPECT_EQ(event(KEY_BIT_CURSOR, KEY_DOWN, dir), 'G');
    // The release carries CURSOR_UP instead of the direction that was pressed, and still completes
    // that direction's step.
    EXPECT_EQ(event(KEY_BIT_CURSOR, KEY_UP, CURSOR_UP), '-');
  }
  EXPECT_EQ(step, 16u);
  EXPECT_STREQ(acPrevious, "Cursor West Key--Pressed");
  EXPECT_STREQ(acLast, "Cursor Key--Released");
  EXPECT_EQ(event(KEY_BIT_VIEW, KEY_DOWN), 'B');  // past the end: back to the start
  // The press that restarts the test is not counted as its first step, or this would be 1.
  EXPECT_EQ(step, 0u);

  // Each case starts from its own step. At 3 the Menu release is awaited, so a View release goes
  // back to 2 and Menu must be pressed again. At 9 a second North press likewise goes back to 8. A
  // diagonal or an unknown key keeps the step and gives a text without a key name.
  const struct {
    U32 u32Step;
    U32 key;
    KEY_STATE state;
    CURSOR_POSITION cursor;
    U32 u32After;
    char click;
    const char* pcText;
  } cases[] = {
      {0, KEY_BIT_VIEW, KEY_DOWN, CURSOR_UP, 1, 'G', "View Key--Pressed"},
      {0, KEY_BIT_MENU, KEY_DOWN, CURSOR_UP, 0, 'B', "Menu Key--Pressed"},
      {3, KEY_BIT_VIEW, KEY_UP, CURSOR_UP, 2, '-', "View Key--Released"},
      {9, KEY_BIT_CURSOR, KEY_DOWN, CURSOR_NORTH, 8, 'B', "Cursor North Key--Pressed"},
      {9, KEY_BIT_CURSOR, KEY_UP, CURSOR_UP, 10, '-', "Cursor Key--Released"},
      {10, KEY_BIT_CURSOR, KEY_UP, CURSOR_NORTH, 10, 'B', "Cursor North Key--Released"},
      {12, KEY_BIT_CURSOR, KEY_UP, CURSOR_EAST, 12, '-', "Cursor East Key--Released"},
      {5, KEY_BIT_CURSOR, KEY_DOWN, CURSOR_NORTH_EAST, 5, '-', "Pressed"},
      {4, KEY_BIT_CURSOR, KEY_UP, CURSOR_UP, 4, '-', "Cursor Key--Released"},
      {7, 0x40, KEY_UP, CURSOR_UP, 7, 'B', "Released"},
  };
  for (const auto& c : cases) {
    step = static_cast<TESTING_KEY>(c.u32Step);
    // A marker that must move to acPrevious when the new text replaces it.
    std::strcpy(acLast, "before");
    EXPECT_EQ(event(c.key, c.state, c.cursor), c.click) << c.pcText << " at " << c.u32Step;
    EXPECT_EQ(step, c.u32After) << c.pcText << " at " << c.u32Step;
    EXPECT_STREQ(acLast, c.pcText);
    EXPECT_STREQ(acPrevious, "before");
  }
}

TEST_F(InlineTest, BacklightCyclesFourPositionsWritingNoLevelAtTheFourth) {
  U32 au32[5] = {};
  for (U32& u32 : au32) {
    // The level is put back to 0 before each call, yet the results go on 3, 6, 10, so the position
    // in the cycle is kept apart from the item. The 0 at the fourth call is this value left
    // unwritten.
    H_DATABASE_bUpdateValueU32(FCID_SBAK, 0, P_TESTMODE);
    L_SEMA_SetPending(SEMA_VIEW_UPDATE);
    H_INLINETEST_eTestBackLight();
    // The view update is signalled at each position, also at the one that writes no level.
    EXPECT_EQ(L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0), 0);
    H_DATABASE_bFetchU32(FCID_SBAK, &u32, nullptr, nullptr);
  }
  EXPECT_EQ(std::vector<U32>(au32, au32 + 5), (std::vector<U32>{3, 6, 10, 0, 3}));
}

TEST_F(InlineTest, FileCheckWithOneOrBothNames) {
  const std::string file = m_root + "/usr/tessil/present.dat";
  std::filesystem::create_directories(m_root + "/usr/tessil");
  TEST_vWriteFile(file, "x");
  // The check gets the path without the root, while the file itself was written below it.
  const char* pcPresent = "/usr/tessil/present.dat";
  const char* pcMissing = "/usr/tessil/missing.dat";
  // With TRUE both names must be given and present, so a null name fails. With FALSE one present
  // name is enough, but a missing one still fails.
  EXPECT_EQ(H_INLINETEST_eCheckNand(nullptr, pcPresent, FALSE), PASS);
  EXPECT_EQ(H_INLINETEST_eCheckNand(nullptr, pcPresent, TRUE), FAIL);
  EXPECT_EQ(H_INLINETEST_eCheckNand(pcPresent, pcPresent, TRUE), PASS);
  EXPECT_EQ(H_INLINETEST_eCheckNand(pcPresent, pcMissing, TRUE), FAIL);
  EXPECT_EQ(H_INLINETEST_eCheckNand(pcMissing, nullptr, FALSE), FAIL);
}

// The failing lists must come first, because one success is remembered in FCID_SNMV and later
// calls answer from it.
TEST_F(InlineTest, ChartChecksumsRunMd5sumWithoutAShellAndOnlyOnce) {
  const std::string chart = m_root + "/chart.bin";
  TEST_vWriteFile(chart, "chart data\n");
  const std::string good = m_root + "/good.md5";
  const std::string bad = m_root + "/bad.md5";
  // The list holds the chart's full path, so md5sum finds it from any working directory.
  std::system(("md5sum " + chart + " > " + good).c_str());
  TEST_vWriteFile(bad, "00000000000000000000000000000000  " + chart + "\n");

  // A name with shell syntax is only a file name: nothing runs but md5sum, which fails.
  const std::string marker = m_root + "/pwned";
  EXPECT_FALSE(H_INLINETEST_bVerifyMapChecksums((bad + "; touch " + marker).c_str()));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(H_INLINETEST_bVerifyMapChecksums(bad.c_str()));
  BOOLEAN bVerified = FALSE;
  // A failed check writes no item, so the next call runs the command again.
  EXPECT_FALSE(H_DATABASE_bFetchBoolean(FCID_SNMV, &bVerified, nullptr, nullptr));

  // Set pending first, so that the wait below succeeds only if this call asked for the NVRAM
  // update.
  L_SEMA_SetPending(SEMA_NVRAM_UPDATE);
  EXPECT_TRUE(H_INLINETEST_bVerifyMapChecksums(good.c_str()));
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_NVRAM_UPDATE, 0), 0);
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(FCID_SNMV, &bVerified, nullptr, nullptr));
  EXPECT_TRUE(bVerified);
  // Verified once: no command runs again, even for a list that would fail.
  EXPECT_TRUE(H_INLINETEST_bVerifyMapChecksums(bad.c_str()));
  // The earlier wait took the signal, so a failing wait here shows that no second update was
  // requested.
  EXPECT_NE(L_SEMA_WaitTicks(SEMA_NVRAM_UPDATE, 0), 0);
}

}  // namespace
