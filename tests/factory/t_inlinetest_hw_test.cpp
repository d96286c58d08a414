// Factory hardware tests through the running factory test task: keypad, display patterns,
// backlight levels, buzzer, the measured values with and without a time-out, the file checks,
// the port's loop-back (the test echoes as a station would) and the closing tests.
#include <filesystem>

#include "factory_fixture.h"
#include "tasklayer/l_clock.h"

namespace {

// Publishes one reading with a lifetime of 4000 ticks, where the fixture's own items pass
// DB_NEVER_STALE. A test has to send its command within that time, and a time-out under test must
// stay well below it, or the reading goes stale during the check.
void Measured(FOURCHARID id, float f) {
  H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, D_UNKNOWN, nullptr, 4000);
}

class HardwareTest : public FactoryTask {
 protected:
  void SetUp() override {
    FactoryTask::SetUp();
    // Must follow the base SetUp, which starts the station thread and the task that the connect
    // sequence needs. Once it returns, the connect text is already in Received(), so a mark taken
    // later skips it.
    Connect();
  }
  // Returns a copy that is complete before the lock's destructor runs, so a test can compare
  // several fields of one moment while the task goes on changing its state.
  static INLINETEST_STATE Snapshot() {
    INLINETEST_LOCK lock;
    return T_INLINETEST_sState();
  }
  // Waits for text sent after mark.
  bool Sent(const std::string& text, size_t mark, TICKS limit = 10000) { return WaitForText(text, limit, mark); }
};

TEST_F(HardwareTest, KeypadTestStepsThroughSixteenEvents) {
  EXPECT_EQ(Command("#t1,100\r"), "");
  EXPECT_EQ(Snapshot().eCurrentTest, TESTING_KEYPAD);
  size_t mark = Mark();
  // The time-out is reported but does not end the test: the keys sent below are still judged.
  ASSERT_TRUE(Sent("Fail--Timeout occured\r\n", mark)) << "the time-out reports once";
  // A wrong key is refused with the bad click and the test stays at its step.
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1) == 0) {
  }
  // The loop above used up old signals, so the wait below can only be met by the click for this
  // key.
  TEST_vKey(KEY_BIT_MENU, KEY_DOWN);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 5000), 0);
  // The refused key is still reported to the station; only the step does not move, and it goes on
  // expecting VIEW down.
  ASSERT_TRUE(Sent("Menu Key--Pressed\r\n", mark));
  EXPECT_EQ(Snapshot().eCurrentKey, TESTING_KEY_VIEW_DOWN);
  TEST_vKey(KEY_BIT_MENU, KEY_UP);
  mark = Mark();
  struct Event {
    U32 key;
    CURSOR_POSITION cursor;
  };
  // The order is part of the test, because a key counts only at its own step. Eight entries, each
  // sent as a press and a release, make the sixteen events.
  const Event order[] = {{KEY_BIT_VIEW, CURSOR_UP},        {KEY_BIT_MENU, CURSOR_UP},
                         {KEY_BIT_EXIT, CURSOR_UP},        {KEY_BIT_POWER, CURSOR_UP},
                         {KEY_BIT_CURSOR, CURSOR_NORTH},   {KEY_BIT_CURSOR, CURSOR_SOUTH},
                         {KEY_BIT_CURSOR, CURSOR_EAST},    {KEY_BIT_CURSOR, CURSOR_WEST}};
  for (const Event& e : order) {
    TEST_vKey(e.key, KEY_DOWN, e.cursor);
    TEST_vKey(e.key, KEY_UP, CURSOR_UP);
  }
  // The last release and the verdict are matched as one string, so nothing may be sent between
  // them.
  ASSERT_TRUE(Sent("Cursor Key--Released\r\nPass\r\n", mark)) << Received().substr(mark);
  EXPECT_TRUE(Sent("View Key--Pressed\r\nView Key--Released\r\n", mark));
  const INLINETEST_STATE state = Snapshot();
  EXPECT_EQ(state.eCurrentTest, WAITING_FOR_TEST);
  EXPECT_STREQ(state.strLastKeyAction, "");
}

TEST_F(HardwareTest, DisplayPatterns) {
  EXPECT_EQ(Command("#t2,2,255,0,0\r"), "");
  INLINETEST_STATE state = Snapshot();
  // Red 255 keeps its top five bits, 255 >> 3 = 31, and 31 << 11 gives 0xF800 in 5-6-5 colour.
  EXPECT_EQ(state.s32DisplayColor, 0xF800);
  EXPECT_EQ(state.s32DisplaySplash, 0);
  const size_t mark = Mark();
  TEST_vKey(KEY_BIT_MENU, KEY_DOWN);  // the counter starts at 5: MENU passes at once
  ASSERT_TRUE(Sent("Pass\r\n", mark));
  state = Snapshot();
  EXPECT_EQ(state.eCurrentTest, WAITING_FOR_TEST);
  // -1 means that no colour is shown; 0 could not serve, since it is black.
  EXPECT_EQ(state.s32DisplayColor, -1);

  EXPECT_EQ(Command("#t2,1\r"), "");
  EXPECT_EQ(Snapshot().s32DisplaySplash, 1);
  EXPECT_EQ(Command("#g\r"), "GPS Reset");  // any command ends a pattern
  EXPECT_EQ(Snapshot().s32DisplaySplash, 0);

  EXPECT_EQ(Command("#t2,0\r"), "");
  EXPECT_TRUE(TEST_bWaitFor([&] { return Snapshot().s32DisplayNextColor >= 7; })) << "the tick steps the colours";
  const size_t failMark = Mark();
  TEST_vKey(KEY_BIT_EXIT, KEY_DOWN);
  EXPECT_TRUE(Sent("Fail\r\n", failMark));
}

TEST_F(HardwareTest, BacklightLevelsBeforeMenuMayPass) {
  EXPECT_EQ(Command("#t5,1\r"), "5");  // the parser cut the buffer at the first comma
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1) == 0) {
  }
  TEST_vKey(KEY_BIT_MENU, KEY_DOWN);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 5000), 0) << "MENU is refused before three levels";
  std::vector<U32> levels;
  // Each poll adds the level only when it differs from the last one, so a level has to outlast a
  // poll to be seen. The wait ends when the count of levels still to come is spent, which is also
  // when MENU may pass.
  EXPECT_TRUE(TEST_bWaitFor([&] {
    U32 u32 = 0;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(FCID_SBAK, &u32, &bValid, nullptr);
    if (levels.empty() || levels.back() != u32) levels.push_back(u32);
    return Snapshot().s32backlightLevelCount <= 0;
  }));
  // The leading 8 is the value the fixture's SetUp stored, so polling has to begin before the
  // first step changes it.
  EXPECT_EQ(levels, (std::vector<U32>{8, 3, 6, 10}));
  const size_t mark = Mark();
  TEST_vKey(KEY_BIT_MENU, KEY_DOWN);
  EXPECT_TRUE(Sent("Pass\r\n", mark));
  EXPECT_EQ(Command("#t5,0\r"), "5");
  const size_t mark2 = Mark();
  TEST_vKey(KEY_BIT_MENU, KEY_DOWN);
  EXPECT_TRUE(Sent("Pass\r\n", mark2)) << "without levels MENU passes at once";
}

TEST_F(HardwareTest, BuzzerBeepsOnEveryTickUntilStopped) {
  while (L_SEMA_WaitTicks(SEMA_FISH_ALARM_LARGE, 1) == 0) {
  }
  EXPECT_EQ(Command("#t6\r"), "6");
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_FISH_ALARM_LARGE, 5000), 0);
  // The second wait needs a second signal, which shows that the beep repeats.
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_FISH_ALARM_LARGE, 5000), 0);
  const size_t mark = Mark();
  TEST_vKey(KEY_BIT_VIEW, KEY_DOWN);
  TEST_vKey(KEY_BIT_EXIT, KEY_DOWN);
  EXPECT_TRUE(Sent("Fail\r\n", mark));
  // Checked after the Fail has arrived, so the VIEW press had its chance to pass the test wrongly.
  EXPECT_EQ(Received().find("Pass", mark), std::string::npos);
  EXPECT_EQ(Command("#S\r"), "");
}

TEST_F(HardwareTest, MeasuredValues) {
  struct Case {
    const char* name;
    FOURCHARID id;  // 0: the item stays missing
    float value;
    std::string frame, reply;
  };
  // The frame fields are maximum, minimum and time-out; 0 checks once. Replies show the rounded
  // reading: 3.4 gives 3 and 10.5 gives 11. The cases share one database, so "no speed" has to
  // come before the cases that publish a speed.
  const Case cases[] = {
      {"no speed", 0, 0, "#t8,5,1,0\r", "Paddle Wheel Test --No speed detected"},
      {"speed in range", FCID_ISTW, 3.4f, "#t8,5,1,0\r", "Paddle Wheel Test Pass , 3"},
      {"speed too high", FCID_ISTW, 7.0f, "#t8,5,1,0\r", "Paddle Wheel Test Fail , 7"},
      {"transducer temperature", FCID_ITMT, 20.4f, "#t9,30,10,0\r", "Transducer Water Test Pass , 20"},
      {"no speed-port temperature", 0, 0, "#t10,30,10,0\r", "#NAK"},
      {"speed-port temperature too low", FCID_ITMS, 4.0f, "#t10,30,10,0\r", "Speed Water Test Fail , 4"},
      {"supply rounded up", FCID_IVLT, 10.5f, "#t12,16,10,0\r", "Battery Test Pass , 11"},
  };
  for (const Case& c : cases) {
    if (c.id != 0) Measured(c.id, c.value);
    EXPECT_EQ(Command(c.frame), c.reply) << c.name;
  }
  const V3_TEST_PARAMETERS params = Snapshot().testParams;
  EXPECT_EQ(params.s16MaxSpeed, 5);
  EXPECT_EQ(params.s16MinSpeed, 1);
  EXPECT_EQ(params.s16MaxTransducerTemp, 30);  // stored on a pass
  EXPECT_EQ(params.s16MinTransducerTemp, 10);
  // The test 10 frames carried a maximum of 30, but neither of them passed, so the field keeps its
  // 0.
  EXPECT_EQ(params.s16MaxPaddleWheelTemp, 0);  // not on a failure
  EXPECT_EQ(params.s16MaxVoltage, 16);
  EXPECT_EQ(params.s16MinVoltage, 10);
  EXPECT_EQ(Snapshot().eCurrentTest, WAITING_FOR_TEST);  // a pass ends the test
}

TEST_F(HardwareTest, MeasuredValueWithTimeOutRetriesUntilItPassesOrTimeIsSpent) {
  Measured(FCID_IVLT, 9.4f);
  TICKS start = TEST_ticksNow();
  // 9.4 is shown as 9 and lies under the minimum of 10. The reading outlives the 300 tick
  // time-out, so each retry sees the same low value.
  EXPECT_EQ(Command("#t12,16,10,300\r"), "Battery Test Fail , 9");
  EXPECT_GE(TEST_ticksNow() - start, 290u) << "the check runs for the whole time-out";
  EXPECT_EQ(Snapshot().eCurrentTest, TESTING_BATTERY_VOLTAGE);  // a failure stays on screen
  // A speed that appears during the time-out passes the test at once.
  std::thread later([] {
    L_CLOCK_Sleep(200);
    Measured(FCID_ISTW, 2.0f);
  });
  start = TEST_ticksNow();
  // The reply limit of 30000 exceeds the 20000 time-out, so a late verdict would still be read and
  // then caught by the 15000 bound below.
  EXPECT_EQ(Command("#t8,5,1,20000\r", 30000), "Paddle Wheel Test Pass , 2");
  EXPECT_LT(TEST_ticksNow() - start, 15000u);
  // Destroying a joinable std::thread ends the process. The checks above are EXPECTs, which do not
  // return early, so the join is reached even when one fails.
  later.join();
}

TEST_F(HardwareTest, NandFilesPresent) {
  std::filesystem::create_directories(root + "/usr/tessil");
  TEST_vWriteFile(root + "/usr/tessil/a", "map");
  // Only file a exists. With a last field of 1 the missing b fails the test; with 0, file a is
  // enough.
  EXPECT_EQ(Command("#t13,/usr/tessil/a,/usr/tessil/b,1\r"), "NAND Map Test Fail ");
  EXPECT_EQ(Command("#t13,/usr/tessil/a,/usr/tessil/b,0\r"), "NAND Map Test Pass ");
  // For test 14 the one existing file is enough even in second place.
  EXPECT_EQ(Command("#t14,/usr/tessil/b,/usr/tessil/a\r"), "NAND Simulator Test Pass ");
  EXPECT_EQ(Command("#t14,/usr/tessil/b\r"), "NAND Simulator Test Fail ");
}

TEST_F(HardwareTest, LoopBackOfTheExternalPort) {
  struct Case {
    const char* name;
    std::string echo;  // what the station sends back once it sees the line
    std::string reply;
  };
  const Case cases[] = {
      {"the line comes back", "%TEST PASSED\n", "External NMEA Test Pass %TEST PASSED\n"},
      {"a station that stops half-way", "%TEST", "External NMEA Test Fail%TEST"},
      {"no answer", "", "External NMEA Test Fail"},
      {"another text", "%TEST FAILED\n", "External NMEA Test Fail%TEST FAILED\n"},
  };
  for (const Case& c : cases) {
    const size_t mark = Mark();
    // Sent without Command(), which would block waiting for a reply that depends on the echo sent
    // below.
    TEST_vStationSends("#t18\r");
    ASSERT_TRUE(Sent("%TEST PASSED\n", mark)) << c.name;
    TEST_vStationSends(c.echo);
    const size_t replyAt = Received().find("Command received--processing\r\n", mark);
    ASSERT_NE(replyAt, std::string::npos);
    // The reply quotes the echo with its own line feed, so a pass ends in LF CR LF. Waiting for it
    // also keeps one case's echo out of the next.
    const std::string expected = c.reply + "\r\n";
    EXPECT_TRUE(Sent(expected, replyAt)) << c.name << ": " << Received().substr(mark);
  }
}

TEST_F(HardwareTest, ClosingTestsStoreTheParameterBlock) {
  Measured(FCID_ISTW, 3.0f);
  EXPECT_EQ(Command("#t8,5,1,0\r"), "Paddle Wheel Test Pass , 3");
  EXPECT_EQ(Command("#t31\r"), "#ACK");
  U32 u32Passed = 0;
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_STTP, &u32Passed, &bValid, nullptr));
  EXPECT_EQ(u32Passed, 0x40000000u);
  EXPECT_EQ(Snapshot().eCurrentTest, TESTING_FINISHED_PASS);
  // A copy taken under the fixture's mutex, so pBytes stays valid and unchanged while later
  // commands write the block again.
  SONAR_DATA_BLOCK block = StoredBlock();
  const auto* pBytes = reinterpret_cast<const U8*>(block.data);
  // The low byte of a little-endian 16-bit value; 5 and 1 come from the "#t8,5,1,0" that passed
  // above.
  EXPECT_EQ(pBytes[4], 5);  // s16MaxSpeed
  EXPECT_EQ(pBytes[6], 1);  // s16MinSpeed
  // ASSERT stops at the first byte that is not zero instead of reporting each one.
  for (size_t i = 264; i < sizeof block; ++i) ASSERT_EQ(pBytes[i], 0) << i;
  EXPECT_EQ(Command("#t31\r"), "#ACK");
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_STTP, &u32Passed, &bValid, nullptr));
  EXPECT_EQ(u32Passed, 0x40000000u);
  EXPECT_EQ(Command("#t32\r"), "#NAK");
  // Three writes for three closing commands: the failing "#t32" stores the block as well.
  EXPECT_EQ(nSonarWrites, 3);
  EXPECT_EQ(Snapshot().eCurrentTest, TESTING_FINISHED_FAIL);
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_STTP, &u32Passed, &bValid, nullptr));
  // The failing close leaves the stored value as the passing ones set it.
  EXPECT_EQ(u32Passed, 0x40000000u);
}

}  // namespace
