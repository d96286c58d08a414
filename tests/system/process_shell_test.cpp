// Options, the fatal-error file and the small conversions of the process shell.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "platform/host_root.h"
#include "system/error.h"
#include "system/l_utils.h"
#include "system/lm_options.h"
#include "system/u_reset.h"

namespace {

// The list is passed on as argv, with a program name in slot 0 so that the options start at index
// 1. No null pointer follows the last argument, so the count is the parser's only bound.
void parse(std::vector<const char*> args) {
  args.insert(args.begin(), "sonarplot");
  LM_vParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}

// Gives task numbers, which start at 1, while task_disabled is indexed from 0: a clear entry at
// index 17 is reported as task 18.
std::vector<int> enabledSlots() {
  std::vector<int> v;
  for (int i = 0; i < LM_NUM_TASK_SLOTS; ++i)
    if (!task_disabled[i]) v.push_back(i + 1);
  return v;
}

std::string makeTempDir() { return TEST_sMakeTempDir("shell-test-"); }

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// text comparison in the caller. Binary mode keeps the byte counts exact.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The options are process-wide: each test gives back those it had at its start.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    std::copy(std::begin(task_disabled), std::end(task_disabled), std::begin(abDisabled));
    quit = quit_seconds;
    fakekey = opt_fakekey;
    debug = debug_seconds;
    sleeper = opt_sleeper;
    // The seven flags share one type, so this order must match the std::tie in TearDown; a swapped
    // pair would still compile and give back the wrong flags.
    flags = {opt_fake_transducer, opt_nolog, opt_noadc, opt_fsync, opt_nodisclaimer, opt_notone, opt_factory_mode};
  }
  void TearDown() override {
    std::copy(std::begin(abDisabled), std::end(abDisabled), std::begin(task_disabled));
    quit_seconds = quit;
    opt_fakekey = fakekey;
    debug_seconds = debug;
    opt_sleeper = sleeper;
    // std::tie builds a tuple of references, so this one assignment writes all seven globals.
    std::tie(opt_fake_transducer, opt_nolog, opt_noadc, opt_fsync, opt_nodisclaimer, opt_notone, opt_factory_mode) =
        flags;
  }
  BOOLEAN abDisabled[LM_NUM_TASK_SLOTS] = {};
  S64 quit = 0, sleeper = 0;
  S32 fakekey = 0, debug = 0;
  std::tuple<BOOLEAN, BOOLEAN, BOOLEAN, BOOLEAN, BOOLEAN, BOOLEAN, BOOLEAN> flags;
};

}  // namespace

TEST_F(Options, TaskListsApplyInOrder) {
  // Arguments take effect from left to right: the flush disables every task, then the add enables
  // 2 and 18 again. In the reverse order below, the flush also wipes out the added 5.
  parse({"task_flush", "task_add", "2,18"});
  EXPECT_EQ(enabledSlots(), (std::vector<int>{2, 18}));
  // Each parse builds on what the last one left, so all tasks are enabled again before the next
  // case.
  for (BOOLEAN& b : task_disabled) b = FALSE;
  parse({"task_add", "5", "task_flush"});
  EXPECT_TRUE(enabledSlots().empty());
  for (BOOLEAN& b : task_disabled) b = FALSE;
  parse({"task_rem", "71,1"});
  // Tasks 71 and 1 are indexes 70 and 0; index 1, task 2, was not listed and must stay enabled.
  EXPECT_TRUE(task_disabled[0] && task_disabled[70] && !task_disabled[1]);
}

TEST_F(Options, ValuesAndFlags) {
  parse({"quit_sec", "7", "fake_key", "3", "debug_sec", "0", "sleeper", "12", "no_adc", "fsync",
         "nodisclaimer", "notone", "fake_transducer"});
  // Despite its name the variable holds milliseconds: 7 becomes 7000, and sleeper's 12 becomes
  // 12000 below. The fake_key number is kept as given.
  EXPECT_EQ(quit_seconds, 7000);
  EXPECT_EQ(opt_fakekey, 3);
  EXPECT_EQ(debug_seconds, 0);
  EXPECT_EQ(opt_sleeper, 12000);
  EXPECT_TRUE(opt_noadc && opt_fsync && opt_nodisclaimer && opt_notone && opt_fake_transducer);
  EXPECT_FALSE(opt_nolog);
  EXPECT_FALSE(opt_factory_mode);  // off unless the production line asks for it
  parse({"factory_mode"});
  EXPECT_TRUE(opt_factory_mode);
  parse({"quit_sec", "abc"});  // text without digits reads as 0: off
  EXPECT_EQ(quit_seconds, 0);
}

// EXPECT_EXIT runs each parse in a child process, so neither the exit nor the options set before
// it reach this one. The empty pattern accepts whatever is printed to stderr.
TEST_F(Options, BadArgumentsEndWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  EXPECT_EXIT(parse({"--help"}), testing::ExitedWithCode(1), "");
  // The first option is fine; quit_sec is last and lacks its value.
  EXPECT_EXIT(parse({"notone", "quit_sec"}), testing::ExitedWithCode(1), "");
  // One past 71, which the list test above uses as a valid task number.
  EXPECT_EXIT(parse({"task_add", "72"}), testing::ExitedWithCode(1), "");
  // A valid first number does not save the list: 0 lies below the first task.
  EXPECT_EXIT(parse({"task_rem", "3,0"}), testing::ExitedWithCode(1), "");
}

TEST(FatalLog, RecordsAccumulateInTheDataDirectory) {
  std::string dir = makeTempDir();
  // The trailing slash is deliberate: the path read back below must come without it.
  setenv("TESSIL_CWD", (dir + "/").c_str(), 1);
  L_UTILS_vReloadDataDirectory();
  EXPECT_EQ(std::string(L_UTILS_cpGetPathnamePtr()), dir);
  ERROR_error("u_shutdown", 99, "Out of messages in shutdown");
  ERROR_error("t_view", 7, "second");
  std::string text = readFile(dir + "/FATAL.LOG");
  // regex_match must cover the whole file, so this also proves that the second record was appended
  // after the first with nothing else around them. The day of the month may be padded with a
  // space.
  std::regex record(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"
      "error: Out of messages in shutdown in u_shutdown at 99\n"
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"
      "error: second in t_view at 7\n");
  EXPECT_TRUE(std::regex_match(text, record)) << text;
}

TEST(FatalLog, LongTextsAreCutAndStillEndTheLine) {
  std::string dir = makeTempDir();
  setenv("TESSIL_CWD", dir.c_str(), 1);
  L_UTILS_vReloadDataDirectory();
  std::string longText(300, 'x');
  ERROR_error("f", 1, longText.c_str());
  std::string text = readFile(dir + "/FATAL.LOG");
  // Skips the time line, leaving only the error line to measure.
  size_t nSecond = text.find('\n') + 1;
  std::string line = text.substr(nSecond);
  // Uncut, the line would take 318 characters: 7 for "error: ", 300 for the text, 10 for " in f at
  // 1" and the newline. The limit leaves 126 characters and the newline.
  EXPECT_EQ(line.size(), 127u);
  EXPECT_EQ(line.back(), '\n');
}

TEST(DataDirectory, DefaultsToTheUnitDirectory) {
  unsetenv("TESSIL_CWD");
  L_UTILS_vReloadDataDirectory();
  EXPECT_STREQ(L_UTILS_cpGetPathnamePtr(), "/usr/tessil");
}

TEST(Reset, EndsWithStatusTen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  EXPECT_EXIT(U_RESET_vReset(1, 0), testing::ExitedWithCode(10),
              "");
}

// A radix of 1 cannot express a number and gives an empty text. The lowest int is written as a
// subtraction because 2147483648 does not fit an int; its digits must come out right although its
// positive counterpart does not exist.
TEST(Conversions, ItoaAndAtoh) {
  struct Case {
    int value, radix;
    const char* text;
  } cases[] = {{0, 10, "0"},        {-125, 10, "-125"},       {255, 16, "FF"},
               {35, 36, "Z"},       {5, 2, "101"},            {-2147483647 - 1, 10, "-2147483648"},
               {7, 1, ""}};
  for (const Case& c : cases) {
    // The longest possible result is 32 binary digits, a sign and the terminator, 34 characters.
    char ac[40];
    EXPECT_STREQ(itoa(c.value, ac, c.radix), c.text) << c.value << " radix " << c.radix;
  }
  EXPECT_EQ(atoh("1f"), 0x1Fu);
  // Conversion stops at the first character that is neither digit nor letter, so the 9 is not
  // read.
  EXPECT_EQ(atoh("ABC-9"), 0xABCu);
  EXPECT_EQ(atoh("G"), 16u);  // letters count on past F
  EXPECT_EQ(atoh(""), 0u);
}
