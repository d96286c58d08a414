// End-to-end harness: one run of the real program in its own temporary folders.
#include "unit_process.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/plat_keypad.h"

namespace {

constexpr std::chrono::milliseconds s_poll{20};

// The last lines of a log file, for a failed test's output.
std::string s_lastLines(const std::string& path, size_t nLines) {
  const std::string text = e2e_readFile(path);
  size_t start = text.size();
  for (size_t n = 0; start > 0 && n <= nLines;) {
    if (text[--start] == '\n') ++n;
  }
  return text.substr(start);
}

// The end of a unit's output and errors, for a failed or stopped test.
void s_vPrintUnitTail(const std::string& base) {
  std::cerr << "---- end of the unit's output (" << base << ")\n"
            << s_lastLines(base + "/stdout", 60) << "---- end of its errors\n"
            << s_lastLines(base + "/stderr", 150) << "----\n";
}

// A test still running after its limit ends here with its name and the output of the units it
// holds, as a failed wait would, instead of being killed without a word by ctest's limit (600 s
// for a test run alone) or hanging a whole run. The limit counts from each test's start: 570 s,
// or the seconds in UNIT_E2E_TEST_LIMIT as the test starts.
// The watch thread never ends, so what it waits on is never destroyed: the exit of the program
// would wait for ever in the condition variable's destructor.
std::mutex& s_liveMutex = *new std::mutex;
std::condition_variable& s_testChanged = *new std::condition_variable;
std::map<std::string, pid_t> s_live;  // each unit's folders and its running process (-1: none)
std::string s_testName;               // the running test, empty between tests
unsigned s_testNumber = 0;            // counts test starts
bool s_bWatchWaits = false;           // the watch thread has started and waits on s_testChanged
std::chrono::steady_clock::time_point s_testStart;
std::chrono::seconds s_testLimit{570};

std::chrono::seconds s_limitOfNextTest() {
  const char* pc = std::getenv("UNIT_E2E_TEST_LIMIT");
  const long n = pc != nullptr ? std::strtol(pc, nullptr, 10) : 0;
  return std::chrono::seconds(n > 0 ? n : 570);
}

// Every process descended from this one (units, and the X server, gpsd or file-transfer
// programs a test started), from /proc.
std::vector<pid_t> s_descendants() {
  std::map<pid_t, pid_t> parentOf;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = e2e_readFile(entry.path() / "stat");
    const size_t end = stat.rfind(')');  // the command name may hold spaces and parentheses
    if (end == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2)
      parentOf[static_cast<pid_t>(std::stol(name))] = parent;
  }
  std::vector<pid_t> found{getpid()};
  for (size_t i = 0; i < found.size(); ++i)
    for (const auto& [pid, parent] : parentOf)
      if (parent == found[i]) found.push_back(pid);
  found.erase(found.begin());
  return found;
}

[[noreturn]] void s_vStopTheTest(const std::string& name) {
  std::cerr << "\n---- " << name << " has run " << s_testLimit.count() << " s and is stopped\n";
  for (const auto& [base, pid] : s_live) {
    s_vPrintUnitTail(base);
    if (pid > 0) kill(pid, SIGKILL);
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  // Nothing the test started outlives it: a helper left running would hold the output pipe of
  // whoever runs the program (ctest) until it ends of its own accord.
  for (pid_t pid : s_descendants()) kill(pid, SIGKILL);
  std::cerr.flush();
  std::_Exit(1);
}

[[noreturn]] void s_vWatchTheTestLimit() {
  std::unique_lock<std::mutex> lock(s_liveMutex);
  s_bWatchWaits = true;
  s_testChanged.notify_all();
  for (;;) {
    if (s_testName.empty()) {
      s_testChanged.wait(lock);
      continue;
    }
    const unsigned number = s_testNumber;
    const auto end = s_testStart + s_testLimit;
    if (!s_testChanged.wait_until(lock, end, [&] { return s_testNumber != number || s_testName.empty(); })) {
      s_vStopTheTest(s_testName);
    }
  }
}

// Tells the watch which test runs. Installed before main, so that it sees every test of the
// program; the watch itself starts with the first test (not for a listing of the tests).
// The first test waits until the new thread has started and waits: a test that forks a child
// while a thread is still starting (and holds an allocator lock under the address sanitizer)
// leaves the child hanging in its first allocation.
class TestLimit : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    static std::once_flag watch;
    std::call_once(watch, [] {
      std::thread(s_vWatchTheTestLimit).detach();
      std::unique_lock<std::mutex> lock(s_liveMutex);
      s_testChanged.wait(lock, [] { return s_bWatchWaits; });
    });
    std::lock_guard<std::mutex> lock(s_liveMutex);
    s_testName = std::string(info.test_suite_name()) + "." + info.name();
    s_testStart = std::chrono::steady_clock::now();
    s_testLimit = s_limitOfNextTest();
    ++s_testNumber;
    s_testChanged.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(s_liveMutex);
    s_testName.clear();
    s_testChanged.notify_all();
  }
};

[[maybe_unused]] const bool s_bTestLimitInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestLimit);
  return true;
}();

// The unit's running process, -1 once it has been reaped (its pid may then be another's).
void s_vSetLivePid(const std::string& base, pid_t pid) {
  std::lock_guard<std::mutex> lock(s_liveMutex);
  s_live[base] = pid;
}

}  // namespace

std::string e2e_readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

UnitProcess::UnitProcess() {
  char acTemplate[] = "/tmp/e2e-unit-XXXXXX";
  m_base = mkdtemp(acTemplate);
  m_unitRoot = m_base + "/unit-root";
  m_dataDir = m_base + "/data";
  mkdir(m_unitRoot.c_str(), 0777);
  mkdir(m_dataDir.c_str(), 0777);
  s_vSetLivePid(m_base, -1);
}

UnitProcess::~UnitProcess() {
  {
    std::lock_guard<std::mutex> lock(s_liveMutex);
    s_live.erase(m_base);
  }
  // A failed test shows what the unit was doing when the test gave up.
  if (::testing::Test::HasFailure()) {
    s_vPrintUnitTail(m_base);
  }
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(m_base, ec);
}

void UnitProcess::start(const std::vector<std::string>& args) {
  std::string out = m_base + "/stdout";
  std::string err = m_base + "/stderr";
  // Empty the output of an earlier run here, so that no wait can read it after start returns.
  for (const std::string& path : {out, err}) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) close(fd);
  }
  pid_t pid = fork();
  if (pid == 0) {
    // The child gets a clean signal state, whatever the test program did.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    setenv("UNIT_ROOT", m_unitRoot.c_str(), 1);
    setenv("TESSIL_CWD", m_dataDir.c_str(), 1);
    setenv("UNIT_PLATFORM", "host", 1);
    unsetenv("DISPLAY");
    unsetenv("UNIT_DISPLAY");
    for (const auto& [name, value] : m_env) setenv(name.c_str(), value.c_str(), 1);
    int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    if (chdir(m_base.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(UNIT_EXE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(UNIT_EXE, argv.data());
    _exit(127);
  }
  m_pid = pid;
  s_vSetLivePid(m_base, pid);
}

bool UnitProcess::waitForLine(const std::string& text, std::chrono::milliseconds deadline,
                              bool bStderr) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    std::string all = bStderr ? stderrText() : stdoutText();
    if (all.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(s_poll);
  }
  return false;
}

void UnitProcess::signal(int nSignal) {
  if (m_pid > 0) kill(m_pid, nSignal);
}

int UnitProcess::waitExit(std::chrono::milliseconds deadline) {
  if (m_pid <= 0) return m_status;
  auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) break;
    if (std::chrono::steady_clock::now() >= end) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
      m_pid = -1;
      s_vSetLivePid(m_base, -1);
      return -1;
    }
    std::this_thread::sleep_for(s_poll);
  }
  m_pid = -1;
  s_vSetLivePid(m_base, -1);
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m_status;
}

std::string UnitProcess::stdoutText() const { return e2e_readFile(m_base + "/stdout"); }

std::string UnitProcess::stderrText() const { return e2e_readFile(m_base + "/stderr"); }

std::vector<std::string> UnitProcess::stdoutLines() const {
  std::vector<std::string> lines;
  std::string all = stdoutText();
  size_t start = 0;
  for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = all.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool UnitProcess::pressKey(const std::string& name, std::chrono::milliseconds hold) {
  const int nCode = PLAT_KEYPAD_iKeyCode(name);
  if (nCode < 0) return false;
  const int fd = ::open((m_unitRoot + "/dev/input/event6").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool bOk = true;
  for (int32_t s32Value : {1, 0}) {
    PLAT_INPUT_EVENT aEvents[2];
    PLAT_KEYPAD_vMakeKeyEvent(static_cast<uint16_t>(nCode), s32Value, aEvents);
    bOk = ::write(fd, aEvents, sizeof aEvents) == static_cast<ssize_t>(sizeof aEvents) && bOk;
    if (s32Value == 1) std::this_thread::sleep_for(hold);
  }
  ::close(fd);
  return bOk;
}

std::string UnitProcess::readDataFile(const std::string& name) const {
  return e2e_readFile(m_dataDir + "/" + name);
}
