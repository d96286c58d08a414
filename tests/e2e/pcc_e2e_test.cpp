// PC link through the real program and port 2's peer: the commands and their reply bytes in the
// free-port window before the run starts and after the NMEA task has released the port, and
// XMODEM transfers with lrzsz's sx and rx (a real peer) run on the peer's terminal: an export
// and import round trip of the navigation store, an import whose sender is stopped in the
// middle (the store stays as it was), imports the PC gives up before their first block, and a
// software update handed over with status 30 and recorded by the supervisor step.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "graphics/g_color.h"
#include "nav/nav_records.h"
#include "nav/t_nav_data_stream.h"
#include "system/u_setting_check.h"
#include "system/version.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<U8>;

bool HaveLrzsz() { return std::system("command -v sx > /dev/null && command -v rx > /dev/null") == 0; }

// The external port's peer terminal of a running unit.
class Port2 {
 public:
  explicit Port2(const UnitProcess& unit) {
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    std::string path;
    while (std::chrono::steady_clock::now() < end) {
      path = e2e_readFile(unit.unitRoot() + "/dev/tty2.peer");
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      if (!path.empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << "no peer terminal for port 2";
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  ~Port2() {
    if (fd >= 0) ::close(fd);
  }

  void send(const std::string& s) const { ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

  // Everything that arrives until the line has been quiet for quietMs.
  std::string readQuiet(int quietMs = 700) const {
    std::string out;
    char ac[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, quietMs) > 0) {
      const ssize_t n = ::read(fd, ac, sizeof ac);
      if (n <= 0) break;
      out.append(ac, static_cast<size_t>(n));
    }
    return out;
  }

  // A reply that must come: waits for it as long as the limit allows (a loaded machine, or a
  // command that works on the store first, may answer late), then reads until it ends with a
  // line end and the line has been quiet. Empty when nothing came.
  std::string readReply(std::chrono::milliseconds limit = 30s) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto ended = [](const std::string& s) {
      return s.size() >= 2 && (s.compare(s.size() - 2, 2, "\r\n") == 0 || s.compare(s.size() - 2, 2, "\n\r") == 0);
    };
    std::string out;
    char ac[4096];
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, out.empty() || !ended(out) ? 100 : 700) <= 0) {
        if (ended(out)) break;
        continue;
      }
      const ssize_t n = ::read(fd, ac, sizeof ac);
      if (n > 0) out.append(ac, static_cast<size_t>(n));
    }
    return out;
  }

  // Reads byte by byte until the text has arrived (nothing after it is consumed).
  bool readUntil(const std::string& text, std::chrono::milliseconds limit = 30s) const {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(fd, &c, 1) != 1) continue;
      got += c;
      if (got.size() >= text.size() && got.compare(got.size() - text.size(), text.size(), text) == 0) return true;
    }
    ADD_FAILURE() << "waited for " << ::testing::PrintToString(text) << ", got " << ::testing::PrintToString(got);
    return false;
  }

  // A command and its whole reply. Use it where no reply may come; askReply where one must.
  std::string ask(const std::string& command) const {
    send(command);
    return readQuiet();
  }

  std::string askReply(const std::string& command) const {
    send(command);
    return readReply();
  }

  // Asks "T" until the PC link answers: the port is free and in the PC link's hands.
  bool connect(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (ask("\r#T\r").find("#1234567890\r\n") != std::string::npos) {
        readQuiet();
        return true;
      }
    }
    return false;
  }

  // Starts an lrzsz program in the folder with the peer terminal as its standard input and
  // output (lrzsz takes file names relative to its folder only); its messages go to
  // PROGRAM.log there.
  pid_t spawn(const std::string& dir, const std::vector<std::string>& args) const {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      dup2(fd, 0);
      dup2(fd, 1);
      const int log = ::open((args[0] + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }

  // Once an XMODEM receive has given up after 5 s of silence, the commands are served again:
  // asks "T" at intervals longer than that (bytes sent sooner only prolong the silence wait).
  bool servesAgain(std::chrono::milliseconds limit = 90s) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      send("\r#T\r");
      std::string got;
      const auto next = std::chrono::steady_clock::now() + 9s;
      while (std::chrono::steady_clock::now() < next && got.find("#1234567890\r\n") == std::string::npos) {
        got += readQuiet(200);
      }
      if (got.find("#1234567890\r\n") != std::string::npos) {
        readQuiet();
        return true;
      }
    }
    return false;
  }

  int fd = -1;
};

// The bytes a process has written so far (all its files and terminals); -1 when unknown.
long long BytesWritten(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "wchar:") return value;
  }
  return -1;
}

int WaitChild(pid_t pid, std::chrono::seconds limit = 120s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  const std::string s = e2e_readFile(path);
  return Bytes(s.begin(), s.end());
}

Bytes WithoutPad(Bytes b) {
  while (!b.empty() && b.back() == 0x1A) b.pop_back();
  return b;
}

// A stream without group records: waypoints in slots 3, 4 and 5 and a route over them.
Bytes FlatStream() {
  Bytes s;
  auto add = [&s](U8 u8Type, U16 u16Index, const void* pRecord, size_t nBytes) {
    NAV_DATA_STRUCTURE_HEADER h{u8Type, NAV_RECORD_VERSION, static_cast<U16>(sizeof h + nBytes), u16Index, 0};
    Bytes record(static_cast<const U8*>(pRecord), static_cast<const U8*>(pRecord) + nBytes);
    T_NAV_DATA_vHostToBigEndian(&h, record.data());
    s.insert(s.end(), reinterpret_cast<U8*>(&h), reinterpret_cast<U8*>(&h) + sizeof h);
    s.insert(s.end(), record.begin(), record.end());
  };
  for (U16 i = 3; i <= 5; ++i) {
    WAYPOINT wp{};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.u8Icon = 2;
    wp.u32DateTime = 1700000000 + i;
    wp.pt = {100000 * i, -50000 * i};
    std::snprintf(wp.sName, sizeof wp.sName, "PCWP%d", i);
    add(NAV_TYPE_SLOT, i, &wp, sizeof wp);
  }
  ROUTE r{};
  r.nCount = 3;
  r.u32DateTime = 1700000100;
  std::snprintf(r.sName, sizeof r.sName, "PCRT");
  r.anWaypoint[0] = 3;
  r.anWaypoint[1] = 4;
  r.anWaypoint[2] = 5;
  add(NAV_TYPE_ROUTE, 0, &r, sizeof r);
  return s;
}

class PccE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsFiles::SetUpUnit().write(unit.dataDir());
    tmp = unit.unitRoot() + "/pcc-test";
    ASSERT_EQ(std::system(("mkdir -p " + tmp).c_str()), 0);
  }

  // "E" with sx sending the file (in tmp); the sender's exit status.
  int importFile(const Port2& port, const std::string& name) {
    port.send("#E\r");
    if (!port.readUntil("#ACK\n\r")) return -3;
    return transfer(port, {"sx", "-k", "-vv", name});
  }

  // "e" with rx receiving into the file (in tmp); the receiver's exit status. Once rx has
  // ended, waits until the link serves commands again: rx flushes its output as it exits, and
  // on the host's pseudo-terminals that can drop its last ACK before the relay took it (a real
  // line has sent it by then); the unit then waits out its wait for that ACK.
  int exportFile(const Port2& port, const std::string& name) {
    std::remove((tmp + "/" + name).c_str());
    port.send("#e\r");
    if (!port.readUntil("#ACK\n\r")) return -3;
    const int status = transfer(port, {"rx", "-c", "-vv", name});
    if (status == 0 && !port.connect(30s)) ADD_FAILURE() << "the PC link did not serve commands after the export";
    return status;
  }

  // Runs the lrzsz program to its end; a failed one shows its messages.
  int transfer(const Port2& port, const std::vector<std::string>& args) {
    const int status = WaitChild(port.spawn(tmp, args));
    if (status != 0) ADD_FAILURE() << args[0] << " ended with " << status << ":\n" << e2e_readFile(tmp + "/" + args[0] + ".log");
    return status;
  }

  // The port in the PC link's hands in the free-port window before the run starts; the run
  // then waits until the PC ends PC-connect mode, so no other task uses the port meanwhile.
  bool connectBeforeRun(const Port2& port) { return port.connect(6s); }

  UnitProcess unit;
  std::string tmp;
};

// (The free-port window before the run is where the transfer tests below connect: a PC that
// connects there holds the run's start until it quits, so no other task uses the port.)
TEST_F(PccE2e, CommandsAnswerAfterTheNmeaTaskReleasedThePort) {
  // A transducer, so the run is the normal one, in which the NMEA task claims the port.
  unit.start({"nodisclaimer", "fake_transducer"});
  Port2 port(unit);
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(1s);
  // The NMEA task holds the port now (it may be probing for a receiver on it): no answer.
  EXPECT_EQ(port.ask("\r#T\r").find("#1234567890"), std::string::npos) << "the NMEA task should hold the port now";
  // With no instrument heard it gives the port back.
  ASSERT_TRUE(port.connect(90s)) << "the port was never released to the PC link";
  EXPECT_EQ(port.ask("#Tx\r"), "");  // anything but a line end drops it
  EXPECT_EQ(port.askReply("#X\r"), "#NAK\n\r");
  EXPECT_EQ(port.askReply("#T\n"), "#1234567890\r\n");
  EXPECT_EQ(port.askReply("#c\r"), "#3,3,3\r\n");
  EXPECT_EQ(port.askReply("#C\r"), "#2\r\n");
  EXPECT_EQ(port.askReply("#M\r"), "#00000251\r\n");
  // The navigation task's start has made the group tree's root.
  EXPECT_EQ(port.askReply("#I\r"), "#W:0/3000,G:1/3,R:0/50,T:0/50\r\n");
  const std::string version = port.askReply("#V\r");
  EXPECT_EQ(version.rfind("#Ver.", 0), 0u) << version;
  EXPECT_NE(version.find(";Dat."), std::string::npos);
  EXPECT_EQ(version.substr(version.size() - 2), "\r\n");
  const std::string serial = port.askReply("#S\r");
  EXPECT_NE(serial.find("SENU0x000004D2"), std::string::npos) << serial;
  EXPECT_NE(serial.find("SMDL0x00000251"), std::string::npos) << serial;
  EXPECT_EQ(port.askReply("#RSLNG\r"), "#SLNG0x00000000\r\n");
  EXPECT_EQ(port.askReply("#RZZZZ\r"), "#NAK\n\r");
  const std::string all = port.askReply("#R\r");
  EXPECT_EQ(all.rfind("#S", 0), 0u);
  EXPECT_NE(all.find("SLNG0x00000000"), std::string::npos);
  // "s": one reply per item; only whole item texts of existing settings are written.
  EXPECT_EQ(port.askReply("#sSBAK0x00000005,SZZZ0x00000001,CCST0x00000001,SBAK0x0000005,SBAK0x0000000G\r"),
            "#ACK\n\r#NAK\n\r#NAK\n\r#NAK\n\r#NAK\n\r");
  EXPECT_EQ(port.askReply("#RSBAK\r"), "#SBAK0x00000005\r\n");
  EXPECT_EQ(port.askReply("#RSZZZ\r"), "#NAK\n\r");
  EXPECT_EQ(port.askReply("#sSBAK\r"), "#SBAK0x00000005\r\n");  // a lone id reads
  // Values outside the setting's kind are refused with the reason in the log.
  EXPECT_EQ(port.askReply("#sSLNG0x0000001B,SICE0x00000100\r"), "#NAK\n\r#NAK\n\r");
  EXPECT_EQ(port.askReply("#RSLNG\r"), "#SLNG0x00000000\r\n");
  EXPECT_TRUE(unit.waitForLine("PC link: SLNG = 0x1B refused, outside the setting's range")) << unit.stdoutText();
  // Owner text.
  EXPECT_EQ(port.askReply("#PFrom the PC link\r"), "#ACK\n\r");
  EXPECT_EQ(port.askReply("#P\r"), "#From the PC link\r\n");
  // Rate changes answer at the new rate ("b") and the old one ("n").
  EXPECT_EQ(port.askReply("#b\r"), "#ACK\n\r");
  EXPECT_EQ(port.askReply("#n\r"), "#ACK\n\r");
  EXPECT_EQ(port.askReply("#A\r"), "#NAK\n\r");  // no accessories
  EXPECT_EQ(port.askReply("#G\r"), "#NAK\n\r");  // refused, and the mode ends
  EXPECT_EQ(port.ask("#T\r"), "");          // the port is free again: the first line is dropped
  EXPECT_TRUE(port.connect(10s));
  // The NMEA task takes the port back at once and may probe on it after the answer.
  EXPECT_EQ(port.askReply("#Q\r").rfind("#ACK\n\r", 0), 0u);
}

// While the PC link holds the port, no byte of the NMEA task reaches the PC: a PC that connects
// at power-up, on a unit with NMEA output on and nothing else on the port, hears only the
// answers to its own commands for 30 s (past the start-up timer and the NMEA task's 20 s).
TEST_F(PccE2e, APcHoldingThePortHearsNothingButItsAnswers) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SNOE, 1);
  files.write(unit.dataDir());
  unit.start({"nodisclaimer", "fake_transducer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    EXPECT_EQ(port.readQuiet(2000), "") << "bytes the PC did not ask for";
    EXPECT_EQ(port.askReply("#T\r"), "#1234567890\r\n");
  }
}

// A PC that connects at power-up holds the start; after "Q" the unit goes on into the run it
// would have started without the PC: here the normal run, with its sonar and menus.
TEST_F(PccE2e, QuitAfterAConnectionAtPowerUpStartsTheRunWithSonarAndMenus) {
  unit.start({"nodisclaimer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));
  EXPECT_EQ(ReadItem(unit, "CCST").integer(), 8);
  EXPECT_EQ(port.askReply("#T\r"), "#1234567890\r\n");
  const std::string quit = port.askReply("#Q\r");
  EXPECT_EQ(quit.rfind("#ACK\n\r", 0), 0u) << ::testing::PrintToString(quit);
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CCST").integer() == 3; }));
  // The sonar scrolls: the newest columns at the right change from one capture to a later one.
  const Shot first = Screenshot(unit, "first.png");
  const Shot later = ScreenshotUntil(unit, "later.png", [&](const Shot& s) { return DifferIn(first, s, 700, 790, 100, 400) > 0; });
  EXPECT_GT(DifferIn(first, later, 700, 790, 100, 400), 0) << "the sonar does not scroll";
  // MENU opens the view's menu.
  Key(unit, "MENU");
  EXPECT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() != 0; })) << "no menu opened";
}

// The same for a unit that starts in the shop demo.
TEST_F(PccE2e, QuitAfterAConnectionAtPowerUpStartsTheShopDemo) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SDEN, 1);
  files.write(unit.dataDir());
  unit.start({"nodisclaimer", "fake_transducer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));
  const std::string quit = port.askReply("#Q\r");
  EXPECT_EQ(quit.rfind("#ACK\n\r", 0), 0u) << ::testing::PrintToString(quit);
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6")) << unit.stdoutText();
  EXPECT_TRUE(WaitUntil([&] { return ReadItem(unit, "CCST").integer() == 6; }));
}

// An import the PC gives up before its first block (a cancel, or just its next command): the
// receive ends within seconds and the next command is answered within 10 s; the store stays.
TEST_F(PccE2e, ACancelledImportAnswersTheNextCommandWithinTenSeconds) {
  unit.start({"nodisclaimer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));
  const std::string space = port.askReply("#I\r");
  ASSERT_EQ(space.rfind("#W:", 0), 0u) << space;
  struct Case {
    const char* pcName;
    std::string cancel;                 // sent once the receiver asks
    std::chrono::milliseconds silence;  // before the command
  };
  const Case aCases[] = {
      {"two CANs", "\x18\x18", 0ms},
      {"a CAN, then silence", "\x18", 1500ms},
      {"a CAN and the command at once", "\x18", 0ms},
      {"the command alone", "", 0ms},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.pcName);
    port.send("#E\r");
    ASSERT_TRUE(port.readUntil("#ACK\n\r"));
    ASSERT_TRUE(port.readUntil("C"));
    if (!c.cancel.empty()) port.send(c.cancel);
    std::this_thread::sleep_for(c.silence);
    port.send("#T\r");
    EXPECT_TRUE(port.readUntil("#1234567890\r\n", 10s)) << "the next command was not answered within 10 s";
    port.readQuiet();
  }
  EXPECT_EQ(port.askReply("#I\r"), space);
  EXPECT_NE(port.askReply("#Q\r").find("#ACK\n\r"), std::string::npos);
}

TEST_F(PccE2e, NavigationRoundTripsThroughLrzszAndAStoppedImportChangesNothing) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed: see scripts/test-packages";
  unit.start({"nodisclaimer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));

  WriteFile(tmp + "/flat.bin", FlatStream());
  ASSERT_EQ(importFile(port, "flat.bin"), 0);
  const std::string space = port.askReply("#I\r");
  EXPECT_EQ(space.rfind("#W:3/3000,", 0), 0u) << space;

  ASSERT_EQ(exportFile(port, "first.bin"), 0);
  const Bytes exported = WithoutPad(ReadFile(tmp + "/first.bin"));
  ASSERT_FALSE(exported.empty());

  // Sent back, the export re-exports byte for byte.
  ASSERT_EQ(importFile(port, "first.bin"), 0);
  ASSERT_EQ(exportFile(port, "second.bin"), 0);
  EXPECT_EQ(WithoutPad(ReadFile(tmp + "/second.bin")), exported);

  // A sender stopped in the middle of a long stream: the store is as it was. (Taken whole, the
  // stream would end with waypoints of other names.)
  Bytes longStream;
  while (longStream.size() < 4 * 1024 * 1024) longStream.insert(longStream.end(), exported.begin(), exported.end());
  Bytes renamed = FlatStream();
  for (size_t i = 0; i + 4 <= renamed.size(); ++i) {
    if (std::memcmp(&renamed[i], "PCWP", 4) == 0) renamed[i] = 'X';
  }
  longStream.insert(longStream.end(), renamed.begin(), renamed.end());
  WriteFile(tmp + "/big.bin", longStream);
  port.send("#E\r");
  ASSERT_TRUE(port.readUntil("#ACK\n\r"));
  const pid_t sender = port.spawn(tmp, {"sx", "-k", "-q", "big.bin"});
  // Stopped once a few blocks went out (each after the unit's answer to the one before).
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (BytesWritten(sender) < 4 * 1029 && waitpid(sender, nullptr, WNOHANG) == 0 &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GE(BytesWritten(sender), 4 * 1029) << "the sender did not get its first blocks through";
  ASSERT_EQ(kill(sender, SIGKILL), 0);
  WaitChild(sender);
  // The unit gives up after 5 s of silence; then it serves commands again.
  ASSERT_TRUE(port.servesAgain()) << "the PC link did not serve commands after the stopped import";
  ASSERT_EQ(exportFile(port, "third.bin"), 0);
  EXPECT_EQ(WithoutPad(ReadFile(tmp + "/third.bin")), exported);
  // After the answer the NMEA task may probe the port.
  const std::string quit = port.askReply("#Q\r");
  EXPECT_NE(quit.find("#ACK\n\r"), std::string::npos) << ::testing::PrintToString(quit);
}

// A file that is not a navigation stream, sent whole: the unit answers "#NAK" after the
// transfer, logs why, and keeps every item (the counts and a re-export byte for byte).
TEST_F(PccE2e, ImportOfANonStreamIsRefusedAndChangesNothing) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed: see scripts/test-packages";
  unit.start({"nodisclaimer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));
  WriteFile(tmp + "/flat.bin", FlatStream());
  ASSERT_EQ(importFile(port, "flat.bin"), 0);
  EXPECT_EQ(port.readQuiet(), "") << "a stored import is answered by the transfer alone";
  const std::string space = port.askReply("#I\r");
  ASSERT_EQ(space.rfind("#W:3/3000,", 0), 0u) << space;
  ASSERT_EQ(exportFile(port, "before.bin"), 0);
  const Bytes before = WithoutPad(ReadFile(tmp + "/before.bin"));

  Bytes random(3 * 1024);
  U32 u32Seed = 4242;
  for (U8& b : random) {
    u32Seed = u32Seed * 1103515245u + 12345u;
    b = static_cast<U8>(u32Seed >> 16);
  }
  WriteFile(tmp + "/random.bin", random);
  WriteFile(tmp + "/cut.bin", Bytes(before.begin(), before.begin() + 50));
  for (const char* pcFile : {"random.bin", "cut.bin"}) {
    SCOPED_TRACE(pcFile);
    ASSERT_EQ(importFile(port, pcFile), 0);
    EXPECT_EQ(port.readReply(), "#NAK\n\r");
    EXPECT_EQ(port.askReply("#I\r"), space);
    ASSERT_EQ(exportFile(port, "after.bin"), 0);
    EXPECT_EQ(WithoutPad(ReadFile(tmp + "/after.bin")), before);
  }
  EXPECT_TRUE(unit.waitForLine("nav: import refused, not a valid navigation stream")) << unit.stdoutText();
}

TEST_F(PccE2e, UpdateImageFromSxIsHandedOverAndRecorded) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed: see scripts/test-packages";
  // A set-up unit: a new one may reach burn-in meanwhile, whose shutdown saves only a few
  // settings, and the update's wipe request would not be kept.
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.start({"nodisclaimer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));

  const U32 u32Running = static_cast<U32>(
      std::atof(reinterpret_cast<const char*>(VERSION_pversion_infoGetCurrentVersion()->version)) * 1000 + 0.5);
  Bytes image(5000, 0x5A);
  std::string trailer = "model=all";
  trailer += '\0';
  trailer += "version=" + std::to_string(u32Running + 1);
  trailer += '\0';
  trailer.resize(512, '\0');
  image.insert(image.end(), trailer.begin(), trailer.end());
  WriteFile(tmp + "/image.bin", image);

  const Shot plain = SettledScreenshot(unit, "pc-connect.png");
  port.send("#B\r");
  ASSERT_TRUE(port.readUntil("#ACK\n\r"));
  const Shot downloading = ScreenshotUntil(unit, "downloading.png", [&](const Shot& s) { return s.px != plain.px; });
  // The screen until the end: the update's notice shows on the PC-connect screen from the
  // image's acceptance to the exit (a second at least).
  std::atomic<bool> bNotice{false};
  {
    const Repeating shots(200ms, [&](int i) {
      const std::string file = unit.unitRoot() + "/update-" + std::to_string(i % 4) + ".png";
      Shot s;
      if (Unitctl(unit, "screenshot '" + file + "'") != 0 || !PLAT_PNG_bReadRgb565(file, s.px, s.w, s.h)) return;
      if (s.w == 800 && s.h == 480 && s.at(5, 470) == gCOLOR_pcolColorTable[35] && s.px != downloading.px &&
          s.px != plain.px)
        bNotice = true;
    });
    EXPECT_EQ(WaitChild(port.spawn(tmp, {"sx", "-k", "-q", "image.bin"})), 0);
    EXPECT_EQ(unit.waitExit(), 30);
  }
  EXPECT_TRUE(bNotice) << "the update's notice never showed";
  EXPECT_EQ(ReadFile(unit.unitRoot() + "/tmp/tessil_update.bin"), image);  // the pad trimmed
  EXPECT_EQ(e2e_readFile(unit.unitRoot() + "/tmp/up_fname.txt"), "/tmp/tessil_update.bin");
  U32 u32Ssrd = 0;
  EXPECT_TRUE(StoredValue(unit, FCID_SSRD, &u32Ssrd)) << "the wipe request was not saved before the hand-over";
  EXPECT_EQ(u32Ssrd, 1u);

  const std::string step = std::string(UNIT_TEST_DATA) + "/../../scripts/update-handover";
  ASSERT_EQ(std::system(("python3 " + step + " " + unit.unitRoot()).c_str()), 0);
  const std::string log = e2e_readFile(unit.unitRoot() + "/update.log");
  EXPECT_NE(log.find("image=/tmp/tessil_update.bin size=5512 model=all version=" + std::to_string(u32Running + 1)),
            std::string::npos)
      << log;
}

// A refused image (another model): the screen tells why, then shows the PC-connect screen
// again, and the link serves commands.
TEST_F(PccE2e, RefusedUpdateShowsItsReasonThenThePcConnectScreen) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed: see scripts/test-packages";
  unit.start({"nodisclaimer"});
  Port2 port(unit);
  ASSERT_TRUE(connectBeforeRun(port));
  Bytes image(3000, 0x5A);
  std::string trailer = "model=no-such-model";
  trailer += '\0';
  trailer += "version=99999";
  trailer.resize(512, '\0');
  image.insert(image.end(), trailer.begin(), trailer.end());
  WriteFile(tmp + "/other.bin", image);

  const Shot plain = SettledScreenshot(unit, "pc-connect.png");
  port.send("#B\r");
  ASSERT_TRUE(port.readUntil("#ACK\n\r"));
  const Shot downloading = ScreenshotUntil(unit, "downloading.png", [&](const Shot& s) { return s.px != plain.px; });
  ASSERT_NE(downloading.px, plain.px) << "no download notice";
  EXPECT_EQ(WaitChild(port.spawn(tmp, {"sx", "-k", "-q", "other.bin"})), 0);
  ASSERT_TRUE(unit.waitForLine("update: the image is for another model"));
  const Shot refused = ScreenshotUntil(unit, "refused.png", [&](const Shot& s) { return s.px != downloading.px; });
  EXPECT_NE(refused.px, downloading.px) << "the download notice stays";
  EXPECT_NE(refused.px, plain.px) << "no word of the refusal";
  const Shot back = ScreenshotUntil(unit, "back.png", [&](const Shot& s) { return s.px == plain.px; });
  EXPECT_EQ(back.px, plain.px) << "the PC-connect screen did not come back";
  EXPECT_TRUE(port.connect(30s));
  EXPECT_EQ(unit.stdoutText().find("status 30"), std::string::npos);
}

// Every setting a unit holds after starting on its factory defaults (open water and ice) lies
// inside the registry's range, and the PC link's "s" takes each back: a range that refused a
// value the unit writes itself would lose it at the next start and answer a PC's round trip
// with "#NAK".
class SettingsDefaultsE2e : public ::testing::TestWithParam<bool> {};

TEST_P(SettingsDefaultsE2e, EveryDefaultIsInItsRangeAndThePcLinkTakesItBack) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  if (GetParam()) files.set(FCID_SICE, 1);
  files.write(unit.dataDir());
  unit.start({"nodisclaimer", "fake_transducer"});
  Port2 port(unit);
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  ASSERT_TRUE(port.connect(120s)) << "the port was never released to the PC link";
  // "#" then items "SXXX0x%08X" joined by ","; the defaults of the sonar, processing and ping
  // tasks, the display and the navigation are all written by the time the port is free.
  const std::string all = port.askReply("#R\r");
  std::vector<std::string> items;
  for (size_t nStart = all.find('#') + 1; nStart > 0 && nStart < all.size();) {
    const size_t nEnd = std::min(all.find_first_of(",\r", nStart), all.size());
    if (nEnd - nStart == 14 && all.compare(nStart + 4, 2, "0x") == 0) items.push_back(all.substr(nStart, 14));
    nStart = nEnd + 1;
  }
  for (const char* pcId : {"SSPL", "SSN4", "SSW1", "SBAK", "SSNF", "SSFS"})
    EXPECT_NE(all.find(pcId), std::string::npos) << pcId << " not among the settings read";
  ASSERT_GT(items.size(), 100u) << all;
  for (const std::string& item : items) {
    DB_DATA_TYPE value{};
    value.u32Val = static_cast<U32>(std::stoul(item.substr(6), nullptr, 16));
    FOURCHARID id = 0;
    for (int n = 3; n >= 0; --n) id = id << 8 | static_cast<U8>(item[static_cast<size_t>(n)]);
    const SETTING_CHECK eCheck = U_SETTING_eCheck(id, value);
    EXPECT_EQ(eCheck, SETTING_OK) << item << ": " << U_SETTING_pcCheckText(eCheck);
  }
  // Written back in lines of 30 items: one "#ACK" each.
  for (size_t n = 0; n < items.size(); n += 30) {
    std::string command = "#s";
    const size_t nEnd = std::min(items.size(), n + 30);
    for (size_t i = n; i < nEnd; ++i) command += items[i] + (i + 1 < nEnd ? "," : "\r");
    std::string expected;
    for (size_t i = n; i < nEnd; ++i) expected += "#ACK\n\r";
    EXPECT_EQ(port.askReply(command), expected) << command << "\n" << unit.stdoutText();
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsDefaultsE2e, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ice" : "OpenWater"; });

// A factory reset on a unit whose factory transducer item holds no transducer of the table
// selects the unit's default transducer: the selected transducer stays a value the settings
// take back (a stray one would be refused at the next start and over the PC link), and the
// factory's item is kept as it was.
TEST(FactoryResetE2e, AFactoryTransducerOutsideTheTableLeavesTheDefaultSelected) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SSTD, 99);
  files.set(FCID_SSRD, 1);  // the factory defaults are due at this start
  files.write(unit.dataDir());
  unit.start({"nodisclaimer", "fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  // The sonar's reset writes the transducer a pause after it began.
  WaitUntil(
      [&] {
        return unit.stdoutText().find("factory transducer SSTD 99") != std::string::npos ||
               ReadItem(unit, "SSTS").integer() == 99;
      },
      120s);
  const long long nSelected = ReadItem(unit, "SSTS").integer();
  EXPECT_EQ(nSelected, 15) << unit.stdoutText();
  DB_DATA_TYPE value{};
  value.u32Val = static_cast<U32>(nSelected);
  const SETTING_CHECK eCheck = U_SETTING_eCheck(FCID_SSTS, value);
  EXPECT_EQ(eCheck, SETTING_OK) << nSelected << ": " << U_SETTING_pcCheckText(eCheck);
  EXPECT_EQ(ReadItem(unit, "SSTD").integer(), 99);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
