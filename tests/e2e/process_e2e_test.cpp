// The process shell through the real program: options, the log line, exits by quit_sec,
// signals and the watchdog, and the fatal-error file across runs.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_fs.h"
#include "system/error.h"
#include "system/l_utils.h"
#include "system/u_reset.h"
#include "unit_process.h"

namespace {

// "%5d.%03d %5d.%03d %2d %s %s" (the "\r\n" already taken off).
const std::regex s_logLine(R"(^([ 0-9]{4}\d)\.(\d{3}) ([ 0-9]{4}\d)\.(\d{3}) ([ 0-9]\d) (\S+) (.*)$)");

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every line of the text ends in "\r\n" and has the log format.
void expectLogLines(const std::string& text) {
  ASSERT_FALSE(text.empty());
  ASSERT_TRUE(endsWith(text, "\r\n"));
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = text.substr(start, nl - start);
    ASSERT_TRUE(endsWith(line, "\r")) << line;
    line.pop_back();
    EXPECT_TRUE(std::regex_match(line, s_logLine)) << line;
  }
}

}  // namespace

TEST(ProcessE2e, FirstLineAndInvalidArgument) {
  UnitProcess unit;
  unit.start({"foo"});
  EXPECT_EQ(unit.waitExit(), 1);
  std::vector<std::string> lines = unit.stdoutLines();
  ASSERT_GE(lines.size(), 3u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, s_logLine)) << lines[0];
  // The first line shows the same time in both columns.
  EXPECT_EQ(std::stoi(m[1]), std::stoi(m[3]));
  EXPECT_EQ(m[2], m[4]);
  EXPECT_EQ(m[5], "72");
  EXPECT_EQ(m[6], "MAINTHREAD");
  EXPECT_EQ(m[7], "sonarplot start");
  EXPECT_TRUE(endsWith(lines[1], "invalid argument foo")) << lines[1];
  EXPECT_TRUE(std::regex_search(lines[2], std::regex("exit from file \\S+ line #\\d+ status 1$")))
      << lines[2];
  expectLogLines(unit.stdoutText());
}

TEST(ProcessE2e, MissingValueNamesTheOption) {
  for (const char* option : {"task_add", "task_rem", "quit_sec", "fake_key", "debug_sec", "sleeper"}) {
    UnitProcess unit;
    unit.start({"notone", option});
    EXPECT_EQ(unit.waitExit(), 1) << option;
    std::vector<std::string> lines = unit.stdoutLines();
    ASSERT_GE(lines.size(), 2u) << option;
    EXPECT_TRUE(endsWith(lines[1], std::string("specifier required for argument ") + option))
        << lines[1];
  }
}

TEST(ProcessE2e, QuitSecEndsWithStatusFourAndADump) {
  UnitProcess unit;
  // 5 s: the dump lists the tasks only once the task layer is up, which a loaded machine
  // running the sanitizer build can take more than a second to reach.
  unit.start({"quit_sec", "5", "nodisclaimer", "task_flush", "task_add", "2,18"});
  EXPECT_EQ(unit.waitExit(), 4);
  std::string err = unit.stderrText();
  EXPECT_NE(err.find("task information (72 total)"), std::string::npos);
  EXPECT_NE(err.find(" quit seconds expired\r\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(err, std::regex("exit from file \\S+ line #\\d+ status 4\r\n$")));
  expectLogLines(unit.stdoutText());
  expectLogLines(err);
}

TEST(ProcessE2e, NoLogKeepsStdoutEmptyButQuitSecWorks) {
  UnitProcess unit;
  unit.start({"no_log", "quit_sec", "1"});
  EXPECT_EQ(unit.waitExit(), 4);
  // Only the start line, written before the options are read.
  std::vector<std::string> lines = unit.stdoutLines();
  ASSERT_EQ(lines.size(), 1u) << unit.stdoutText();
  EXPECT_TRUE(endsWith(lines[0], " sonarplot start"));
}

TEST(ProcessE2e, QuitSecZeroIsOff) {
  UnitProcess unit;
  unit.start({"quit_sec", "0", "fsync"});
  ASSERT_TRUE(unit.waitForLine("sonarplot start"));
  // Still running well after the zero "deadline": end it by SIGTERM.
  EXPECT_EQ(unit.waitExit(std::chrono::milliseconds(1500)), -1);
}

TEST(ProcessE2e, SigtermEndsWithStatusTwoWithoutDump) {
  UnitProcess unit;
  unit.start({});
  // Signal once start-up has logged its last line (Main starts the sync thread last). Tasks
  // that were just started may still log their first line beside the exit line.
  ASSERT_TRUE(unit.waitForLine("pthread_create (sync)"));
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
  std::vector<std::string> lines = unit.stdoutLines();
  ASSERT_FALSE(lines.empty());
  const std::regex exitLine("exit from file \\S+ line #\\d+ status 2$");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return std::regex_search(line, exitLine); }))
      << unit.stdoutText();
  EXPECT_EQ(unit.stderrText(), "");
}

TEST(ProcessE2e, SigintDumpsTheTaskLayerAndEndsWithStatusTwo) {
  UnitProcess unit;
  unit.start({});
  // The timer thread starts in the middle of the task layer's start-up, which then takes
  // microseconds; the pause only keeps the signal clear of it on a loaded machine.
  ASSERT_TRUE(unit.waitForLine("pthread_create (timer)"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  unit.signal(SIGINT);
  EXPECT_EQ(unit.waitExit(), 2);
  EXPECT_TRUE(std::regex_search(unit.stdoutText(),
                                std::regex("exit from file \\S+ line #\\d+ status 2\r\n$")));
  std::string err = unit.stderrText();
  expectLogLines(err);
  // The sections in their order, with their counts.
  const char* headers[] = {"task information (72 total)",
                           "timer information (75 total ",
                           "semaphore information (317 total)",
                           "queue information (13 total)",
                           "mutex information (117 total)",
                           "mbox information (81 total)",
                           "memory block information (0 static 8 dynamic)"};
  size_t at = 0;
  for (const char* header : headers) {
    size_t found = err.find(header, at);
    EXPECT_NE(found, std::string::npos) << header;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(err.find("  18 STARTTASK: "), std::string::npos);
  EXPECT_NE(err.find("  104 SEMA_VIEW_UPDATE: "), std::string::npos);
}

TEST(ProcessE2e, WatchdogEndsAQuietProcessWithStatusThree) {
  UnitProcess unit;
  unit.start({"debug_sec", "1"});
  EXPECT_EQ(unit.waitExit(), 3);
  EXPECT_NE(unit.stderrText().find("task information (72 total)"), std::string::npos);
  EXPECT_TRUE(std::regex_search(unit.stderrText(),
                                std::regex("exit from file \\S+ line #\\d+ status 3\r\n$")));
}

TEST(ProcessE2e, FatalRecordsAccumulateAcrossRuns) {
  UnitProcess unit;  // only for its fresh folders
  std::string path = unit.dataDir() + "/FATAL.LOG";
  {
    FILE* pFile = std::fopen(path.c_str(), "w");
    std::fputs("earlier record\n", pFile);
    std::fclose(pFile);
  }
  for (int run = 0; run < 2; ++run) {
    EXPECT_EXIT(
        {
          // The data folder is read again: a test that ran earlier in this process may have
          // had it read already (the settings tests point it at folders of their own).
          setenv("TESSIL_CWD", unit.dataDir().c_str(), 1);
          L_UTILS_vReloadDataDirectory();
          ERROR_error("t_view", 120 + run, "Somebody else registered the View Task Maibox");
          U_RESET_vReset(0, 0);
        },
        testing::ExitedWithCode(10), "");
  }
  std::string text = e2e_readFile(path);
  std::string time = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)";
  std::regex whole("earlier record\n" + time +
                   "error: Somebody else registered the View Task Maibox in t_view at 120\n" +
                   time + "error: Somebody else registered the View Task Maibox in t_view at 121\n");
  EXPECT_TRUE(std::regex_match(text, whole)) << text;
}

TEST(ProcessE2e, FatalRecordGoesToTheUnitDirectoryWithoutTessilCwd) {
  UnitProcess unit;
  EXPECT_EXIT(
      {
        unsetenv("TESSIL_CWD");
        setenv("UNIT_PLATFORM", "host", 1);
        setenv("UNIT_ROOT", unit.unitRoot().c_str(), 1);
        PLAT_vReloadEnvironment();
        L_UTILS_vReloadDataDirectory();
        ERROR_error("h_memory", 5, "Requesting a partition that is too large");
        U_RESET_vReset(0, 0);
      },
      testing::ExitedWithCode(10), "");
  std::string text = e2e_readFile(unit.unitRoot() + "/usr/tessil/FATAL.LOG");
  EXPECT_NE(text.find("error: Requesting a partition that is too large in h_memory at 5\n"),
            std::string::npos)
      << text;
}
