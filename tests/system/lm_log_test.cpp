// The log line: format, whole lines under concurrent writers, the message bound.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "system/lm_log.h"

namespace {

// Sends standard output into a pipe and collects everything written to it.
class StdoutCapture {
 public:
  StdoutCapture() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    m_saved = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
    m_read = fds[0];
    m_reader = std::thread([this] {
      char ac[4096];
      ssize_t n;
      while ((n = read(m_read, ac, sizeof ac)) > 0) m_text.append(ac, static_cast<size_t>(n));
    });
  }
  // Restores standard output and returns what was written.
  std::string finish() {
    dup2(m_saved, 1);
    close(m_saved);
    m_reader.join();
    close(m_read);
    return m_text;
  }

 private:
  int m_saved = -1;
  int m_read = -1;
  std::thread m_reader;
  std::string m_text;
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find("\r\n", start)) != std::string::npos; start = nl + 2) {
    lines.push_back(text.substr(start, nl - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line";
  return lines;
}

const std::regex s_line(R"(^[ 0-9]{4}\d\.\d{3} [ 0-9]{4}\d\.\d{3} [ 0-9]\d \S+ (.*)$)");

}  // namespace

TEST(LogMe, LinesStayWholeUnderConcurrentWriters) {
  StdoutCapture capture;
  constexpr int nThreads = 8, nLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < nThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < nLines; ++i) log_me("writer %d line %d %s", t, i, std::string(60, 'x').c_str());
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<std::string> lines = splitLines(capture.finish());
  ASSERT_EQ(lines.size(), static_cast<size_t>(nThreads * nLines));
  std::vector<int> next(nThreads, 0);
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, s_line)) << line;
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(m[1].str().c_str(), "writer %d line %d", &t, &i), 2) << line;
    EXPECT_EQ(i, next[t]++);  // each writer's lines in order
    EXPECT_EQ(line.substr(line.size() - 60), std::string(60, 'x'));
  }
}

TEST(LogMe, MessagesAreCutAt255Characters) {
  StdoutCapture capture;
  std::string longText(400, 'y');
  log_me("%s", longText.c_str());
  std::vector<std::string> lines = splitLines(capture.finish());
  ASSERT_EQ(lines.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, s_line));
  EXPECT_EQ(m[1].str(), std::string(255, 'y'));
}

TEST(LogMe, LineEndsInAMessageKeepOneLine) {
  StdoutCapture capture;
  log_me("ends in a line feed %d\n", 1);
  log_me("ends in both\r\n\r\n");
  log_me("two\nparts");
  std::vector<std::string> lines = splitLines(capture.finish());
  ASSERT_EQ(lines.size(), 3u);
  const char* const apcWant[] = {"ends in a line feed 1", "ends in both", "two parts"};
  for (size_t i = 0; i < 3; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, s_line)) << lines[i];
    EXPECT_EQ(m[1].str(), apcWant[i]);
  }
}

// A limited line: the first is written, then at most one a minute, which carries the count of
// those left out; the limit of one kind of line leaves the others alone.
TEST(LogMe, LimitedLinesTheFirstThenOneAMinuteWithTheCountLeftOut) {
  struct Step {
    U32 u32Now;
    bool bWritten;
    U32 u32Skipped;
  };
  LOG_LIMIT limit{};
  const Step steps[] = {
      {1000, true, 0},      // the first
      {1001, false, 0},     // within the minute: left out
      {30000, false, 0},
      {60999, false, 0},    // just short of the minute after the first
      {61000, true, 3},     // a minute on: written with the three left out
      {61500, false, 0},
      {200000, true, 1},
      {200001, false, 0},
      {5000, true, 1},      // the millisecond clock wrapped: a minute and more on
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.u32Now);
    U32 u32Skipped = 12345;
    EXPECT_EQ(LM_bLimitAdmits(&limit, step.u32Now, &u32Skipped) != FALSE, step.bWritten);
    if (step.bWritten) {
      EXPECT_EQ(u32Skipped, step.u32Skipped);
    }
  }
  LOG_LIMIT other{};
  U32 u32Skipped = 0;
  EXPECT_TRUE(LM_bLimitAdmits(&other, 5001, &u32Skipped));

  StdoutCapture capture;
  LOG_LIMIT flood{};
  for (int i = 0; i < 1000; ++i) log_me_limited(&flood, "peer line %d", i);
  const std::string out = capture.finish();
  EXPECT_NE(out.find("peer line 0"), std::string::npos);
  EXPECT_EQ(out.find("peer line 1"), std::string::npos);
}

TEST(LogMe, ExitLineThenStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  EXPECT_EXIT(lm_exit("dd_power", 88, 10), testing::ExitedWithCode(10), "");
  EXPECT_EXIT(bail_out("invalid argument %s", "x"), testing::ExitedWithCode(1), "");
}

TEST(LogMe, GettimeIsTheMonotonicClock) {
  struct timeval tv {};
  S32 ms = lm_gettime(&tv);
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  EXPECT_LE(static_cast<S64>(tv.tv_sec), static_cast<S64>(ts.tv_sec));
  EXPECT_LE(ts.tv_sec - tv.tv_sec, 5);
  EXPECT_EQ(static_cast<S32>(static_cast<U32>(tv.tv_sec) * 1000u + static_cast<U32>(tv.tv_usec / 1000)), ms);
}

#include <cstdlib>

#include "system/l_utils.h"

TEST(SetSysDate, HostLogsTheCommandOnlyForAnHourOrMore) {
  setenv("UNIT_PLATFORM", "host", 1);
  StdoutCapture capture;
  L_UTILS_vSetSysDate(1000000000);         // differs from 0
  L_UTILS_vSetSysDate(1000000000 + 3599);  // less than an hour: nothing
  L_UTILS_vSetSysDate(1000000000 + 3600);
  std::vector<std::string> lines = splitLines(capture.finish());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("date -u -s 2001.09.09-01:46:40 > /dev/null"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("date -u -s 2001.09.09-02:46:40 > /dev/null"), std::string::npos) << lines[1];
}

TEST(ObjectNames, TablesAndBounds) {
  EXPECT_STREQ(get_semaphore_name(104), "SEMA_VIEW_UPDATE");
  EXPECT_STREQ(get_semaphore_name(-1), "RC_TIMEOUT");
  EXPECT_STREQ(get_semaphore_name(318), "INVALID");
  EXPECT_STREQ(get_mailbox_name(17), "M_STARTUP");
  EXPECT_STREQ(get_mailbox_name(82), "INVALID");
  EXPECT_STREQ(get_task_name(72), "MAINTHREAD");
  EXPECT_STREQ(get_task_name(73), "INVALID");
  EXPECT_STREQ(get_mutex_name(15), "RES_FS_FOP");
  EXPECT_STREQ(get_queue_name(9), "Q_PING");
  EXPECT_STREQ(get_queue_name(-2), "INVALID");
  EXPECT_STREQ(get_memory_name(0), "");
  EXPECT_STREQ(get_memory_name(1), "INVALID");
}
