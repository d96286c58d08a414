// Factory test task: the command framer, the connect sequence, every command's reply and the
// commands that need factory mode.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <utility>

#include "factory_fixture.h"
#include "system/layer_id.h"
#include "system/system_state.h"
#include "system/version.h"

namespace {

struct Frame {
  U8 letter;
  std::string data;
  bool operator==(const Frame&) const = default;
};

// Runs text through a fresh framer; the completed commands in order.
std::vector<Frame> Frames(const std::string& text) {
  INLINETEST_RX rx;
  T_INLINETEST_vRxReset(&rx);
  std::vector<Frame> out;
  for (unsigned char c : text) {
    if (!T_INLINETEST_bRxCharacter(&rx, c)) continue;
    static const char kLetters[] = "wrcvgeSxdtmlpif";
    out.push_back({static_cast<U8>(kLetters[rx.command]), reinterpret_cast<const char*>(rx.au8Buffer)});
    T_INLINETEST_vRxReset(&rx);
  }
  return out;
}

TEST(InlineTestFramer, CommandsAndNoise) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Frame> frames;
  };
  const std::string data600(600, 'a');
  const Case cases[] = {
      {"command without data, CR", "#g\r", {{'g', ""}}},
      {"command without data, LF", "#S\n", {{'S', ""}}},
      {"data up to CR", "#dHello\r", {{'d', "Hello"}}},
      {"empty data", "#d\n", {{'d', ""}}},
      {"the claiming line is dropped", "?connect\r\n#g\r", {{'g', ""}}},
      {"unknown letter: nothing, next # afresh", "#Zabc\r#g\r", {{'g', ""}}},
      {"letters are case-sensitive", "#G\r#s\r", {}},
      {"stray character after a command without data", "#gX\r#p\n", {{'p', ""}}},
      {"CR LF pairs do not repeat a command", "#g\r\n\r\n", {{'g', ""}}},
      {"data keeps # and spaces", "#l echo #1\r", {{'l', " echo #1"}}},
      {"a second ? line is noise", "#g\r?again\r\n", {{'g', ""}}},
      {"600 characters: 511, the rest dropped up to #", "#l" + data600 + "\r#g\r",
       {{'l', std::string(511, 'a')}, {'g', ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Frames(c.text), c.frames) << c.name;
}

TEST(InlineTestFramer, TableLetters) {
  EXPECT_EQ(T_INLINETEST_u8FetchCommand('w'), 0);
  EXPECT_EQ(T_INLINETEST_u8FetchCommand('t'), 9);
  EXPECT_EQ(T_INLINETEST_u8FetchCommand('f'), 14);
  EXPECT_EQ(T_INLINETEST_u8FetchCommand('W'), INLINETEST_COMMAND_NOT_FOUND);
  EXPECT_TRUE(T_INLINETEST_bCommandHasData(0));
  EXPECT_FALSE(T_INLINETEST_bCommandHasData(7));
  EXPECT_FALSE(T_INLINETEST_bCommandHasData(INLINETEST_COMMAND_NOT_FOUND));
}

TEST(InlineTestParsers, FieldsSplitInPlace) {
  char buffer[64] = "5,1,F7,x,-3";
  const int* pInts = scan_ints(buffer);
  EXPECT_STREQ(buffer, "5");  // the reply of a test that leaves the buffer: its number
  EXPECT_EQ(pInts[0], 5);
  EXPECT_EQ(pInts[1], 1);
  EXPECT_EQ(pInts[2], 1);  // a field beginning with F
  EXPECT_EQ(pInts[3], 0);  // not a number
  EXPECT_EQ(pInts[4], -3);
  EXPECT_EQ(pInts[5], 0);  // missing
  char strs[64] = "13,/a,/b";
  char* const* pStrs = scan_strs(strs);
  EXPECT_STREQ(pStrs[0], "13");
  EXPECT_STREQ(pStrs[1], "/a");
  EXPECT_STREQ(pStrs[2], "/b");
  EXPECT_EQ(pStrs[3], nullptr);
}

TEST_F(FactoryTask, ConnectSequenceTakesTheUnitOver) {
  Connect();
  const std::string text = Received();
  const std::vector<std::string> expected = {"#ACK\r\n", "Waiting for Coprocessor\r\n", "Coprocessor Ready\r\n",
                                             "Shutting down Tasks\r\n", "All Conflicting tasks shut down\r\n",
                                             "Unit Ready for Test--"};
  size_t at = 0;
  for (const std::string& line : expected) {
    const size_t found = text.find(line, at);
    ASSERT_EQ(found, at) << "expected " << line << " in " << text;
    at = found + line.size();
  }
  // "%f" of the elapsed seconds: six decimals.
  EXPECT_TRUE(std::regex_search(text.substr(at), std::regex("^[0-9]+\\.[0-9]{6} seconds\r\n$"))) << text;
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_CCST, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, STATE_INLINE_TEST);
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_CVEW, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, IN_LINE_TEST_LAYER);
  EXPECT_TRUE(TEST_bWaitFor([&] { return nRegisteredLayer == IN_LINE_TEST_LAYER; }));
  EXPECT_EQ(pRegisteredDraw.load(), &T_INLINETEST_vDrawTestLayer);

  // A second claim changes nothing.
  const size_t mark = Mark();
  L_SEMA_Signal(SEMA_TEST_CONNECT);
  EXPECT_EQ(Command("#g\r"), "GPS Reset");
  EXPECT_EQ(Received().find("#ACK", mark), std::string::npos);
}

class FactoryTaskWithoutSonar : public FactoryTask {
 protected:
  bool SonarReady() const override { return false; }
};

TEST_F(FactoryTaskWithoutSonar, ConnectSequenceGivesUpWaitingWithAStatusLine) {
  const TICKS start = TEST_ticksNow();
  L_SEMA_Signal(SEMA_TEST_CONNECT);
  ASSERT_TRUE(WaitForText("seconds\r\n", 60000)) << Received();
  EXPECT_GE(TEST_ticksNow() - start, 19000u) << "each wait has its limit of about 10 s";
  const std::string text = Received();
  EXPECT_NE(text.find("Waiting for Coprocessor\r\nCoprocessor not ready\r\nShutting down Tasks\r\n"
                      "Sonar tasks not started\r\nAll Conflicting tasks shut down\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Command("#g\r"), "GPS Reset");  // the station has the unit all the same
}

// The process task acknowledges its shutdown only after the factory task has given up on it
// and sent the history task's; the history task holds its own a moment longer. The late
// acknowledgement must not be taken for the history task's: its message would be freed while
// that task still holds it. (The factory task waits 1 s for each acknowledgement, far more
// than the 50 ms hold.)
class FactoryTaskWithASlowProcessTask : public FactoryTask {
 protected:
  void SonarMail(MBOX mbox, void* pv) override {
    if (mbox == M_PROCESS) {
      pProcess = pv;
    } else if (mbox == M_HISTORY) {
      pHistory = pv;
      historyAt = TEST_ticksNow();
      H_MEMORY_vDumpMail(std::exchange(pProcess, nullptr));
    } else {
      H_MEMORY_vDumpMail(pv);
    }
  }
  void StationRound() override {
    if (pHistory == nullptr || TEST_ticksNow() - historyAt < 50) return;
    bDoneTooSoon = Received().find("All Conflicting tasks shut down") != std::string::npos;
    if (!bDoneTooSoon) H_MEMORY_vDumpMail(pHistory);  // otherwise no longer ours to touch
    pHistory = nullptr;
    bHistoryAnswered = true;
  }

  std::atomic<bool> bHistoryAnswered{false};
  std::atomic<bool> bDoneTooSoon{false};

 private:
  void* pProcess = nullptr;
  void* pHistory = nullptr;
  TICKS historyAt = 0;
};

TEST_F(FactoryTaskWithASlowProcessTask, ALateAcknowledgementIsNotTakenForTheNextRequest) {
  Connect();
  ASSERT_TRUE(TEST_bWaitFor([this] { return bHistoryAnswered.load(); }));
  EXPECT_FALSE(bDoneTooSoon) << "the history task's shutdown was taken as done on the process task's late answer";
  EXPECT_EQ(Command("#g\r"), "GPS Reset");
}

TEST_F(FactoryTask, RepliesOfTheSimpleCommands) {
  Connect();
  struct Case {
    std::string frame, reply;
  };
  const Case cases[] = {
      {"#g\r", "GPS Reset"},
      {"#S\n", ""},
      {"#dHello\r", "Hello"},
      {"#d\r", ""},
      {"#t4\r", "4"},          // a test without action echoes its data
      {"#t4,1,2\r", "4,1,2"},
      {"#t0\r", "0"},
      {"#t99\r", "99"},
      {"#iabc\r", "abc"},
      {"#fxyz\r", "xyz"},
      {"#m\r", ""},
      {"#p\r", "No GPU"},
      {"#rSBAK\r", "8"},
      {"#rSXX\r", "#NAK"},    // the fourth id byte is the data's terminating zero: no such item
      {"#rQQQQ\r", "#NAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(Command(c.frame), c.reply) << c.frame;
}

TEST_F(FactoryTask, UnknownLettersAndStrayCharactersGetNoAnswer) {
  Connect();
  const size_t mark = Mark();
  TEST_vStationSends("#Zfoo\r#gX\r#G\r");
  EXPECT_EQ(Command("#g\r"), "GPS Reset");  // the next # starts afresh
  const std::string after = Received().substr(mark);
  EXPECT_EQ(after, "Command received--processing\r\nGPS Reset\r\n");
}

TEST_F(FactoryTask, DisplayMessageBecomesTheStatusText) {
  Connect();
  EXPECT_EQ(Command("#dLine 4 ready\r"), "Line 4 ready");
  TestStatusText("Line 4 ready");
  EXPECT_EQ(Command("#d\r"), "");
  TestStatusText("Waiting for Test Command");
}

TEST_F(FactoryTask, WriteAcceptsOnlyExistingSettings) {
  Connect();
  // Items that exist but are no setting of this program, or take no such value.
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("SQQQ"), 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SICE, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(Command("#wSBAK,6\r"), "#ACK");
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SBAK, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, 6u);
  EXPECT_EQ(Command("#rSBAK\r"), "6");
  // A value outside the setting's range is refused and the stored one stays.
  EXPECT_EQ(Command("#wSBAK,11\r"), "#NAK");
  EXPECT_EQ(Command("#rSBAK\r"), "6");
  // A signed setting takes and shows a negative value.
  H_DATABASE_bUpdateEverythingU32(FCID_SCAS, 0, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(Command("#wSCAS,-2\r"), "#ACK");
  EXPECT_EQ(Command("#rSCAS\r"), "-2");
  struct Case {
    const char* frame;
    const char* why;
  };
  const Case refused[] = {
      {"#wCCST,3\r", "run state"},
      {"#wTNVR,5\r", "mailbox"},
      {"#wSZZZ,1\r", "setting that does not exist"},
      {"#wSBAK\r", "no value"},
      {"#wSBAK,\r", "empty value"},
      {"#wSBAK,x\r", "not a number"},
      {"#wSQQQ,2\r", "no setting of this program"},
      {"#wSICE,2\r", "an on/off setting of 2"},
  };
  for (const Case& c : refused) EXPECT_EQ(Command(c.frame), "#NAK") << c.why;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_CCST, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, STATE_INLINE_TEST);
  EXPECT_FALSE(H_DATABASE_bFetch(FOURCHARID_MAKE("SZZZ"), nullptr, nullptr, nullptr));
  // A stronger writer's fresh value holds: the write does not take.
  H_DATABASE_bUpdateEverythingU32(FCID_SSPL, 1, P_HIGHEST, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(Command("#wSSPL,2\r"), "#NAK");
  EXPECT_EQ(H_DATABASE_u32FetchOr(FCID_SICE, 9), 0u);
  EXPECT_EQ(H_DATABASE_u32FetchOr(FOURCHARID_MAKE("SQQQ"), 9), 1u);
}

TEST_F(FactoryTask, VersionsComeThroughPipesWithoutFiles) {
  Connect();
  const std::string app = "app version " + std::string(reinterpret_cast<const char*>(
                                               VERSION_pversion_infoGetCurrentVersion()->version));
  EXPECT_EQ(Command("#v\r"), app);
  EXPECT_EQ(Command("#v.app\r"), app);
  EXPECT_EQ(Command("#v other\r"), app);  // a first character that is a space: the app version
  EXPECT_EQ(Command("#v.what\r"), ".what");
  const std::string fs = Command("#v.fs\r", 20000);
  EXPECT_EQ(fs.rfind("root_fs version ", 0), 0u) << fs;
  // The boot flash's strings: only the boot loader's dated version line counts.
  std::filesystem::create_directories(root + "/dev");
  {
    std::ofstream flash(root + "/dev/mtd1", std::ios::binary);
    const std::string content = std::string("\x01\x02junk text here\0", 17) +
                                std::string("U-Boot 2 without a date\0", 24) +
                                std::string("U-Boot 2019.01 (Jan 01 2020 - 12:00:00)\0\xff\xff", 42);
    flash.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  const size_t mark = Mark();
  TEST_vStationSends("#v.spi\r");
  ASSERT_TRUE(WaitForText("U-Boot 2019.01 (Jan 01 2020 - 12:00:00)\n\r\n", 20000, mark)) << Received().substr(mark);
  for (const char* file : {"uboot.ver", "root_fsVersion.txt"}) EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

TEST_F(FactoryTask, GpuCheckLooksForTheAcceleratorNode) {
  Connect();
  EXPECT_EQ(Command("#p\r"), "No GPU");
  std::filesystem::create_directories(root + "/sys/devices/platform/sgx");
  EXPECT_EQ(Command("#p\r"), "GPU present");
}

// Refused with the reason, to the station and in the log, and distinct from a command that ran
// and failed.
TEST_F(FactoryTask, OutsideFactoryModeShellAndErasesAreRefused) {
  Connect();
  const std::string marker = root + "/ran";
  const std::string shell = "touch " + marker;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Command("#l" + shell + "\r"), "refused outside factory mode");
  EXPECT_EQ(Command("#e\r"), "refused outside factory mode");
  EXPECT_EQ(Command("#c\r"), "refused outside factory mode");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(printed.find(shell), std::string::npos) << "the station's text reached standard output";
  for (const char* pcCommand : {"'l'", "'e'", "'c'"}) {
    EXPECT_NE(printed.find(std::string("command ") + pcCommand + " refused outside factory mode"), std::string::npos)
        << pcCommand << " not logged:\n" << printed;
  }
  EXPECT_EQ(nOwnerTextErases, 0);
  TestStatusText("Waiting for Test Command");
}

TEST_F(FactoryTask, InFactoryModeTheShellCommandRunsUnlogged) {
  opt_factory_mode = TRUE;
  Connect();
  const std::string marker = root + "/ran";
  const std::string shell = "touch " + marker;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Command("#l" + shell + "\r"), "Command Completed Successfully!");
  EXPECT_EQ(Command("#lexit 3\r"), "Error in system command!");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(printed.find(shell), std::string::npos) << "the station's text reached standard output";
}

TEST_F(FactoryTask, InFactoryModeErasesClearTheUnit) {
  opt_factory_mode = TRUE;
  Connect();
  EXPECT_EQ(Command("#c\r"), "#ACK");
  EXPECT_EQ(nOwnerTextErases, 1);
  for (const char* file : {"sonar.dat", "personal.dat"}) TEST_vWriteFile(dataDir + "/" + file, "x");
  EXPECT_EQ(Command("#e\r", 30000), "");
  for (const char* file : {"sonar.dat", "personal.dat"}) {
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/" + file)) << file;
  }
  TestStatusText("NVR Erased");
  EXPECT_EQ(Command("#g\r"), "GPS Reset");  // still connected
}

}  // namespace
