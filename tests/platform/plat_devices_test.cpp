// Host device models: keypad FIFO, serial relay, sonar coprocessor, ADC, paddle wheel,
// buzzer, board files, and tools/unitctl against them.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "host_root.h"
#include "platform/plat_board.h"
#include "platform/plat_coproc.h"
#include "platform/plat_dev.h"
#include "platform/plat_keypad.h"
#include "platform/plat_serial.h"

namespace {

using namespace std::chrono_literals;

// Reads exactly n bytes from fd or gives up after a generous deadline.
std::string s_readExactly(int fd, size_t n, std::chrono::milliseconds limit = 5000ms) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 50) <= 0) continue;
    char ac[512];
    ssize_t r = read(fd, ac, std::min(sizeof ac, n - got.size()));
    if (r > 0) got.append(ac, static_cast<size_t>(r));
  }
  return got;
}

std::string s_unitctl() {
  std::string exe = UNIT_EXE;
  return exe.substr(0, exe.rfind('/')) + "/unitctl";
}

TEST(PlatKeypad, FifoCarriesSixteenByteKeyRecords) {
  std::string root = TEST_sUseFreshRoot();
  int fd = PLAT_devOpen("/dev/input/event6", O_RDONLY);
  ASSERT_GT(fd, 0);
  struct stat st;
  ASSERT_EQ(stat((root + "/dev/input/event6").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_TRUE(PLAT_KEYPAD_bInject(50, 1));
  std::string bytes = s_readExactly(fd, 32);
  ASSERT_EQ(bytes.size(), 32u);
  PLAT_INPUT_EVENT ev[2];
  std::memcpy(ev, bytes.data(), 32);
  EXPECT_EQ(ev[0].u16Type, 1);  // key
  EXPECT_EQ(ev[0].u16Code, 50);
  EXPECT_EQ(ev[0].s32Value, 1);
  EXPECT_EQ(ev[1].u16Type, 0);  // synchronisation
  // The platform's own writer stays open: no end of file while nobody writes.
  pollfd pfd{fd, POLLIN, 0};
  EXPECT_EQ(poll(&pfd, 1, 100), 0);
  PLAT_devClose(fd);
}

TEST(PlatKeypad, KeyNamesMapToTheBoardCodes) {
  struct {
    const char* name;
    int code;
  } cases[] = {{"POWER", 46}, {"menu", 50}, {"EXIT", 30}, {"VIEW", 28}, {"UP", 105},
               {"DOWN", 108}, {"LEFT", 23}, {"RIGHT", 49}, {"ENTER", -1}};
  for (auto& c : cases) EXPECT_EQ(PLAT_KEYPAD_iKeyCode(c.name), c.code) << c.name;
}

TEST(PlatKeypad, UnitctlPressesAndReleasesAKey) {
  TEST_sUseFreshRoot();
  int fd = PLAT_devOpen("/dev/input/event6", O_RDONLY);
  ASSERT_GT(fd, 0);
  std::string cmd = s_unitctl() + " hold VIEW 30";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string bytes = s_readExactly(fd, 64);
  ASSERT_EQ(bytes.size(), 64u);
  PLAT_INPUT_EVENT ev[4];
  std::memcpy(ev, bytes.data(), 64);
  EXPECT_EQ(ev[0].u16Code, 28);
  EXPECT_EQ(ev[0].s32Value, 1);
  EXPECT_EQ(ev[2].u16Code, 28);
  EXPECT_EQ(ev[2].s32Value, 0);
  EXPECT_NE(std::system((s_unitctl() + " key NOSUCHKEY 2>/dev/null").c_str()), 0);
}

// The key records read through the keypad device within a generous deadline (until n came).
std::vector<PLAT_INPUT_EVENT> s_readKeys(int fd, size_t n) {
  std::vector<PLAT_INPUT_EVENT> keys;
  auto deadline = std::chrono::steady_clock::now() + 5000ms;
  while (keys.size() < n && std::chrono::steady_clock::now() < deadline) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 50) <= 0) continue;
    PLAT_INPUT_EVENT ev;
    while (PLAT_devRead(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev)) {
      if (ev.u16Type == 1) keys.push_back(ev);
    }
  }
  return keys;
}

TEST(PlatKeypad, KeysAfterAPartialRecordAreReadAsWritten) {
  TEST_sUseFreshRoot();
  const int fd = PLAT_devOpen("/dev/input/event6", O_RDONLY | O_NONBLOCK);
  ASSERT_GT(fd, 0);
  // Seven bytes of a record whose write was cut short, then whole key changes.
  const std::string stray = TEST_sReadFile(std::string(UNIT_TEST_DATA) + "/reliability/keypad/stray7.bin");
  ASSERT_EQ(stray.size(), 7u);
  const int writer = open(PLAT_KEYPAD_sFifoPath().c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, stray.data(), stray.size()), 7);
  close(writer);
  const struct {
    uint16_t code;
    int32_t value;
  } want[] = {{50, 1}, {50, 0}, {28, 1}, {28, 0}, {105, 1}, {105, 0}};
  for (const auto& w : want) ASSERT_TRUE(PLAT_KEYPAD_bInject(w.code, w.value));
  const std::vector<PLAT_INPUT_EVENT> keys = s_readKeys(fd, std::size(want));
  ASSERT_EQ(keys.size(), std::size(want));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].u16Code, want[i].code) << i;
    EXPECT_EQ(keys[i].s32Value, want[i].value) << i;
  }
  PLAT_devClose(fd);
}

TEST(PlatKeypad, FramerFindsTheRecordsAfterAnyStrayBytes) {
  // Time stamps whose bytes next to stray ones can look like a record: the clock's, a second
  // with a zero low byte (fifteen stray zero bytes and it make a report), no microseconds.
  timeval now{};
  gettimeofday(&now, nullptr);
  const struct {
    uint32_t sec, usec;
  } stamps[] = {{static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec)},
                {1798343424, 415000},
                {1798343424, 0},
                {1798343425, 65537}};
  for (const auto& stamp : stamps) {
    PLAT_INPUT_EVENT pair[2];
    auto make = [&](int32_t value) {
      PLAT_KEYPAD_vMakeKeyEvent(50, value, pair);
      for (auto& ev : pair) {
        ev.u32Sec = stamp.sec;
        ev.u32Usec = stamp.usec + static_cast<uint32_t>(value == 0);  // the release a microsecond on
      }
      return std::string(reinterpret_cast<const char*>(pair), sizeof pair);
    };
    const std::string press = make(1);
    const std::string release = make(0);
    struct {
      const char* what;
      std::string before;
    } cases[] = {
        {"nothing", ""},
        {"one zero byte", std::string(1, '\0')},
        {"seven stray bytes", "garbage"},
        {"fifteen zero bytes", std::string(15, '\0')},
        {"sixteen zero bytes", std::string(16, '\0')},
        {"a press cut short by one byte", press.substr(0, 31)},
        {"a press without its report", press.substr(0, 16)},
        {"a report alone", press.substr(16)},
        {"seventeen bytes of 0xff", std::string(17, '\xff')},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " before a press at " + std::to_string(stamp.sec) + "." +
                   std::to_string(stamp.usec));
      for (size_t piece : {1u, 5u, 16u, 64u}) {
        const std::string stream = c.before + press + release;
        PlatKeypadFramer framer;
        std::vector<PLAT_INPUT_EVENT> keys;
        for (size_t at = 0; at < stream.size(); at += piece) {
          const std::string part = stream.substr(at, piece);
          framer.vPush(reinterpret_cast<const uint8_t*>(part.data()), part.size());
          PLAT_INPUT_EVENT ev;
          while (framer.bNext(&ev)) {
            EXPECT_TRUE(PLAT_KEYPAD_bValidEvent(&ev));
            if (ev.u16Type == 1) keys.push_back(ev);
          }
        }
        // The press and the release, and no key record made up of the stray bytes.
        ASSERT_EQ(keys.size(), 2u) << "in pieces of " << piece;
        EXPECT_EQ(keys[0].s32Value, 1);
        EXPECT_EQ(keys[1].s32Value, 0);
      }
    }
  }
}

TEST(PlatKeypad, RecordChecks) {
  struct {
    PLAT_INPUT_EVENT ev;
    bool valid;
  } cases[] = {
      {{1797000000, 999999, 1, 50, 1}, true},   {{0, 0, 1, 0x2ff, 2}, true},    {{0, 0, 0, 0, 0}, true},
      {{0, 1000000, 1, 50, 1}, false},          {{0, 0, 1, 0x300, 1}, false},   {{0, 0, 1, 50, 3}, false},
      {{0, 0, 1, 50, -1}, false},               {{0, 0, 0, 0, 1}, false},       {{0, 0, 0, 1, 0}, false},
      {{0, 0, 4, 4, 50}, false},  // a scan-code record: no writer of the FIFO makes one
  };
  for (const auto& c : cases)
    EXPECT_EQ(PLAT_KEYPAD_bValidEvent(&c.ev), c.valid)
        << c.ev.u32Usec << " " << c.ev.u16Type << " " << c.ev.u16Code << " " << c.ev.s32Value;
}

TEST(PlatKeypad, UnitctlReportsAUnitThatIsNotRunning) {
  TEST_sUseFreshRoot();
  EXPECT_NE(std::system((s_unitctl() + " key MENU 2>/dev/null").c_str()), 0);
}

class PlatSerial : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    program = PLAT_devOpen("/dev/ttyO1", O_RDWR);
    ASSERT_GT(program, 0);
    std::string published = TEST_sReadFile(root + "/dev/tty1.peer");
    ASSERT_FALSE(published.empty());
    ASSERT_EQ(published.back(), '\n');
    peerPath = published.substr(0, published.size() - 1);
    EXPECT_EQ(peerPath, PLAT_SERIAL_sPeerPath(1));
  }
  int openPeer() { return open(peerPath.c_str(), O_RDWR | O_NOCTTY); }
  std::string root, peerPath;
  int program = -1;
};

TEST_F(PlatSerial, BytesCrossInBothDirections) {
  int peer = openPeer();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(write(peer, "$GPGLL\r\n", 8), 8);
  EXPECT_EQ(s_readExactly(program, 8), "$GPGLL\r\n");
  ASSERT_EQ(write(program, "#ACK\r", 5), 5);
  EXPECT_EQ(s_readExactly(peer, 5), "#ACK\r");
  close(peer);
}

TEST_F(PlatSerial, ThePeerSeesTheRateTheProgramSetAndBytesStillPass) {
  int peer = openPeer();
  ASSERT_GE(peer, 0);
  auto peerSpeed = [&] {
    termios t{};
    return tcgetattr(peer, &t) == 0 ? cfgetospeed(&t) : speed_t(0);
  };
  auto waitPeerSpeed = [&](speed_t want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (peerSpeed() != want && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return peerSpeed() == want;
  };
  for (speed_t speed : {speed_t(B9600), speed_t(B38400), speed_t(B4800)}) {
    termios t{};
    ASSERT_EQ(tcgetattr(program, &t), 0);
    cfsetspeed(&t, speed);
    ASSERT_EQ(tcsetattr(program, TCSANOW, &t), 0);
    EXPECT_TRUE(waitPeerSpeed(speed)) << "the peer's terminal never showed rate " << speed;
  }
  // A peer that writes back settings read before the last change (a raw-mode set-up racing a
  // rate change) is put right although the program's rate did not change again.
  termios stale{};
  ASSERT_EQ(tcgetattr(peer, &stale), 0);
  cfsetspeed(&stale, B38400);
  ASSERT_EQ(tcsetattr(peer, TCSANOW, &stale), 0);
  EXPECT_TRUE(waitPeerSpeed(B4800)) << "the peer's terminal kept the rate it wrote back";
  // The peer's own settings other than the rate stay; bytes pass at any rate.
  ASSERT_EQ(write(peer, "$A\r\n", 4), 4);
  EXPECT_EQ(s_readExactly(program, 4), "$A\r\n");
  close(peer);
}

// A peer that reads late still gets a burst larger than its terminal holds, in order.
TEST_F(PlatSerial, ABurstLargerThanThePeersTerminalArrivesWhole) {
  int peer = openPeer();
  ASSERT_GE(peer, 0);
  std::string burst(48 * 1024, '\0');
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  std::thread writer([&] {
    size_t done = 0;
    while (done < burst.size()) {
      const ssize_t w = write(program, burst.data() + done, burst.size() - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
  });
  writer.join();  // everything written before the peer reads a byte
  const std::string got = s_readExactly(peer, burst.size(), 20000ms);
  EXPECT_EQ(got.size(), burst.size());
  EXPECT_TRUE(got == burst) << "bytes lost or out of order";
  close(peer);
}

// Reads from fd until what arrived ends with want (earlier leftovers are skipped), or gives up
// after a generous deadline.
bool s_readUntil(int fd, const std::string& want, std::chrono::milliseconds limit = 10000ms) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (got.size() >= want.size() && got.compare(got.size() - want.size(), want.size(), want) == 0) return true;
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 50) <= 0) continue;
    char c;
    if (read(fd, &c, 1) == 1) got += c;
  }
  return false;
}

// One exchange in which the peer clears its input after it writes, as rx does after each
// reply: the stand-in learns the peer's habit from it.
void s_peerWritesThenClears(int peer, int program, char c) {
  ASSERT_EQ(write(peer, &c, 1), 1);
  ASSERT_TRUE(s_readUntil(program, std::string(1, c)));
  ASSERT_EQ(tcflush(peer, TCIFLUSH), 0);
  ASSERT_EQ(write(program, "z", 1), 1);
  ASSERT_TRUE(s_readUntil(peer, "z"));
}

// The peer sends one byte; the program reads it and writes its answer (not yet read back).
void s_programAnswers(int peer, int program, char ask, const std::string& answer) {
  ASSERT_EQ(write(peer, &ask, 1), 1);
  ASSERT_TRUE(s_readUntil(program, std::string(1, ask)));
  ASSERT_EQ(write(program, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
}

// A peer that lets the hold run out once (it does not clear its input after it writes), then
// clears its input and writes at once: the clear is read before its byte, as the clear of a
// peer that wrote first often is (the clear is reported at once, the bytes a moment later).
void s_peerStopsThenClearsBeforeItsByte(int peer, int program, char c) {
  ASSERT_NO_FATAL_FAILURE(s_programAnswers(peer, program, 'n', "N"));
  ASSERT_TRUE(s_readUntil(peer, "N"));
  ASSERT_EQ(tcflush(peer, TCIFLUSH), 0);
  ASSERT_EQ(write(peer, &c, 1), 1);
  ASSERT_TRUE(s_readUntil(program, std::string(1, c)));
  ASSERT_EQ(write(program, "z", 1), 1);
  ASSERT_TRUE(s_readUntil(peer, "z"));
}

// A peer that clears its input right after it writes (rx after each ACK) loses nothing the
// program answers in that moment: the answer waits for the clear, as a line's turnaround would
// make it. Without that, the answer sits in the peer's input at once and the clear drops it.
// The habit is learnt from a clear read after the peer's bytes and from one read just before
// them (rx's first clear, after its "C", following a peer that did not clear).
TEST_F(PlatSerial, AnAnswerWaitsUntilThePeerHasClearedItsInput) {
  for (const auto teach : {s_peerWritesThenClears, s_peerStopsThenClearsBeforeItsByte}) {
    int peer = openPeer();
    ASSERT_GE(peer, 0);
    // The hold is bounded; a round the machine's load stretches past it proves nothing and is
    // repeated.
    constexpr auto kWindow = 40ms;
    constexpr auto kBound = 100ms;
    bool bConclusive = false;
    for (int nRound = 0; nRound < 10 && !bConclusive; ++nRound) {
      ASSERT_NO_FATAL_FAILURE(teach(peer, program, 'a'));
      const std::string block = "BLOCK" + std::to_string(nRound);
      ASSERT_NO_FATAL_FAILURE(s_programAnswers(peer, program, 'A', block));
      const auto written = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - written < kWindow) {
        int waiting = 0;
        ASSERT_EQ(ioctl(peer, FIONREAD, &waiting), 0);
        const bool bInWindow = std::chrono::steady_clock::now() - written < kWindow;
        ASSERT_FALSE(bInWindow && waiting > 0) << "the answer reached the peer before it cleared its input";
        std::this_thread::sleep_for(1ms);
      }
      ASSERT_EQ(tcflush(peer, TCIFLUSH), 0);
      if (std::chrono::steady_clock::now() - written >= kBound) continue;
      bConclusive = true;
      EXPECT_TRUE(s_readUntil(peer, block)) << "the answer was lost with the peer's cleared input";
    }
    close(peer);
    if (!bConclusive) GTEST_SKIP() << "every round was stretched past the hold by the machine's load";
  }
}

// A peer seen clearing its input promptly after it writes is waited for longer: on a loaded
// machine its clear (rx's after its last ACK) can come well after the program's answer, and an
// end of transmission relayed before it would be lost.
TEST_F(PlatSerial, APeerKnownToClearIsWaitedForWhenItsClearComesLate) {
  int peer = openPeer();
  ASSERT_GE(peer, 0);
  // The machine's load can hide the habit in a round or stretch the round past the hold: one
  // round in five must keep the answer (without the longer wait none does).
  bool bKept = false;
  for (int nRound = 0; nRound < 5 && !bKept; ++nRound) {
    ASSERT_NO_FATAL_FAILURE(s_peerWritesThenClears(peer, program, 'c'));
    const std::string answer = "EOT" + std::to_string(nRound);
    ASSERT_NO_FATAL_FAILURE(s_programAnswers(peer, program, 'C', answer));
    std::this_thread::sleep_for(400ms);  // the late clear
    ASSERT_EQ(tcflush(peer, TCIFLUSH), 0);
    bKept = s_readUntil(peer, answer, 2000ms);
  }
  EXPECT_TRUE(bKept) << "the answer was relayed before the peer's late clear and lost";
  close(peer);
}

// The hold never keeps bytes back for good: a peer that has cleared its input after writing
// once, and then no longer does, still gets each answer.
TEST_F(PlatSerial, AnswersReachAPeerThatStopsClearingItsInput) {
  int peer = openPeer();
  ASSERT_GE(peer, 0);
  ASSERT_NO_FATAL_FAILURE(s_peerWritesThenClears(peer, program, 'b'));
  for (const std::string answer : {"LATE", "NEXT"}) {
    ASSERT_NO_FATAL_FAILURE(s_programAnswers(peer, program, 'B', answer));
    EXPECT_TRUE(s_readUntil(peer, answer)) << answer << " never reached the peer";
  }
  close(peer);
}

// Voluntary context switches of this process's thread named `name` so far, -1 when there is none.
long s_threadSwitches(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (TEST_sReadFile(task.path().string() + "/comm") != name + "\n") continue;
    const std::string status = TEST_sReadFile(task.path().string() + "/status");
    const size_t at = status.find("\nvoluntary_ctxt_switches:");
    if (at != std::string::npos) return std::stol(status.substr(at + 26));
  }
  return -1;
}

// With nothing on the lines the relay sleeps: no timed looks at the rates (it used to wake
// fifty times a second). A byte and a change of the program's rate still pass at once: well
// before the relay's slow look at a peer's own rate would find the change.
TEST_F(PlatSerial, TheRelaySleepsWhileTheLinesAreQuietAndWakesForBytesAndRateChanges) {
  int peer = openPeer();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(write(peer, "$", 1), 1);
  ASSERT_EQ(s_readExactly(program, 1), "$");
  const long before = s_threadSwitches("serial relay");
  ASSERT_GE(before, 0) << "no relay thread";
  std::this_thread::sleep_for(3s);
  EXPECT_LT(s_threadSwitches("serial relay") - before, 15) << "the relay woke on a quiet line";

  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(write(peer, "$GPGLL\r\n", 8), 8);
  EXPECT_EQ(s_readExactly(program, 8, 2000ms), "$GPGLL\r\n");
  for (speed_t speed : {speed_t(B57600), speed_t(B4800)}) {
    termios t{};
    ASSERT_EQ(tcgetattr(program, &t), 0);
    cfsetspeed(&t, speed);
    ASSERT_EQ(tcsetattr(program, TCSANOW, &t), 0);
    const auto changed = std::chrono::steady_clock::now();
    termios p{};
    while (tcgetattr(peer, &p) == 0 && cfgetospeed(&p) != speed &&
           std::chrono::steady_clock::now() - changed < 2s) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(cfgetospeed(&p), speed) << "the peer did not see the rate within 2 s";
  }
  ASSERT_EQ(write(program, "#ACK\r", 5), 5);
  EXPECT_EQ(s_readExactly(peer, 5, 2000ms), "#ACK\r");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  close(peer);
}

TEST_F(PlatSerial, APeerThatClosesCausesNoHangUpOnTheProgramSide) {
  int peer = openPeer();
  ASSERT_GE(peer, 0);
  close(peer);
  pollfd pfd{program, POLLIN, 0};
  EXPECT_EQ(poll(&pfd, 1, 200), 0);  // no hang-up, no error, nothing to read
  ASSERT_EQ(write(program, "x", 1), 1);
  peer = openPeer();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(write(peer, "y", 1), 1);
  EXPECT_EQ(s_readExactly(program, 1), "y");
  close(peer);
}

TEST_F(PlatSerial, UnitctlWritesInputAndPrintsTheReply) {
  // A stand-in for the unit's reply: echo in upper case what arrives.
  std::thread responder([this] {
    std::string got = s_readExactly(program, 3);
    for (char& c : got) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    (void)!write(program, got.data(), got.size());
  });
  std::string out = root + "/reply.txt";
  std::string cmd = "printf abc | " + s_unitctl() + " serial 1 5000 > " + out;  // a starved responder answers late
  int status = std::system(cmd.c_str());
  responder.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TEST_sReadFile(out), "ABC");
}

// A command of n sequences with the given sample and noise counts.
std::vector<uint8_t> s_command(std::vector<std::pair<uint16_t, uint16_t>> sequences) {
  std::vector<uint8_t> cmd(247, 0);
  for (size_t k = 0; k < sequences.size(); ++k) {
    uint8_t* p = &cmd[41 * k];
    p[0] = 200;  // pulse frequency, so the echo is recognisable
    p[33] = sequences[k].first & 0xff;
    p[34] = sequences[k].first >> 8;
    p[35] = sequences[k].second & 0xff;
    p[36] = sequences[k].second >> 8;
    p[40] = 1;  // a stale failure flag that the device clears in its echo
  }
  cmd[246] = static_cast<uint8_t>(sequences.size());
  return cmd;
}

TEST(PlatCoproc, AnswersEachPingWithItsBlock) {
  TEST_sUseFreshRoot();
  int fd = PLAT_devOpen("/dev/sonar0", O_RDWR);
  ASSERT_GT(fd, 0);
  std::vector<uint8_t> buf(99251);
  EXPECT_EQ(PLAT_devRead(fd, buf.data(), buf.size()), 0);  // no command yet
  EXPECT_EQ(PLAT_devWrite(fd, buf.data(), 246), -1);       // a command is 247 bytes
  std::vector<uint8_t> cmd = s_command({{1000, 50}, {2000, 20}});
  ASSERT_EQ(PLAT_devWrite(fd, cmd.data(), cmd.size()), 247);
  struct {
    size_t asked;
    ssize_t got;
    uint8_t sequence;
  } reads[] = {
      {buf.size(), 45 + 3 * 1050, 0},
      {buf.size(), 45 + 3 * 2020, 1},
      {100, 100, 0},  // a short read takes the first bytes of the block
  };
  for (auto& r : reads) {
    ASSERT_EQ(PLAT_devRead(fd, buf.data(), r.asked), r.got);
    EXPECT_EQ(std::memcmp(&buf[4], &cmd[41 * r.sequence], 40), 0);
    EXPECT_EQ(buf[4 + 40], 0);  // transmit did not fail
    EXPECT_GE(buf[45], PLAT_COPROC_NOISE_FLOOR);  // a noise frame: water noise
    EXPECT_LT(buf[45], PLAT_COPROC_NOISE_FLOOR + PLAT_COPROC_NOISE_SPREAD);
  }
  EXPECT_EQ(buf[0], 2);  // header: the running block count
  std::vector<uint8_t> none = s_command({});
  ASSERT_EQ(PLAT_devWrite(fd, none.data(), none.size()), 247);
  EXPECT_EQ(PLAT_devRead(fd, buf.data(), buf.size()), 0);
  EXPECT_EQ(PLAT_COPROC_u32CommandCount(), 2u);
  PLAT_devClose(fd);
}

TEST(PlatCoproc, UsesTheWaterColumnModelSet) {
  TEST_sUseFreshRoot();
  PLAT_COPROC_vSetWaterColumn([](const uint8_t*, uint8_t* pFrames, uint16_t noise, uint16_t samples) {
    std::memset(pFrames, 0, 3 * (noise + samples));
    pFrames[3 * (noise + samples) - 1] = 0xEE;  // channel 2 of the last sample
  });
  int fd = PLAT_devOpen("/dev/sonar0", O_RDWR);
  std::vector<uint8_t> cmd = s_command({{10, 5}});
  ASSERT_EQ(PLAT_devWrite(fd, cmd.data(), cmd.size()), 247);
  std::vector<uint8_t> buf(200);
  ASSERT_EQ(PLAT_devRead(fd, buf.data(), buf.size()), 45 + 45);
  EXPECT_EQ(buf[89], 0xEE);
}

TEST(PlatBoard, DefaultsGiveAPlausibleUnit) {
  std::string root = TEST_sUseFreshRoot();
  PLAT_sResolve("/dev/ainput0");  // the first device path prepares the root
  EXPECT_EQ(TEST_sReadFile(root + "/dev/ainput0"), "1992\n");
  EXPECT_EQ(TEST_sReadFile(root + "/dev/ainput2"), "2400\n");
  EXPECT_EQ(TEST_sReadFile(root + "/dev/paddlewheel"), "0\n");
  EXPECT_EQ(TEST_sReadFile(root + "/sys/class/pwm/ehrpwm.2:0/run"), "1");
  EXPECT_FALSE(TEST_sReadFile(root + "/sys/module/board_am335x_lumisto/parameters/system_id").empty());
}

TEST(PlatBoard, AdcReadReturnsTheFilesCurrentValue) {
  std::string root = TEST_sUseFreshRoot();
  int fd = PLAT_devOpen("/dev/ainput2", O_RDONLY);
  ASSERT_GT(fd, 0);
  uint8_t ab[2];
  ASSERT_EQ(PLAT_devRead(fd, ab, 2), 2);
  EXPECT_EQ(ab[0] | (ab[1] << 8), 2400);
  TEST_vWriteFile(root + "/dev/ainput2", "3000\n");
  ASSERT_EQ(PLAT_devRead(fd, ab, 2), 2);
  EXPECT_EQ(ab[0] | (ab[1] << 8), 3000);
  TEST_vWriteFile(root + "/dev/ainput2", "garbage\n");
  EXPECT_EQ(PLAT_devRead(fd, ab, 2), -1);
  PLAT_devClose(fd);

  unlink((root + "/dev/ainput1").c_str());
  errno = 0;
  EXPECT_EQ(PLAT_devOpen("/dev/ainput1", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(PlatBoard, PaddleWheelCountsPulsesAtTheFilesRate) {
  std::string root = TEST_sUseFreshRoot();
  int fd = PLAT_devOpen("/dev/paddlewheel", O_RDONLY);
  ASSERT_GT(fd, 0);
  uint8_t ab[4];
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(PLAT_devRead(fd, ab, 4), 4);
  EXPECT_EQ(ab[0] | ab[1] | ab[2] | ab[3], 0);  // no speed
  // The rate read at the next read stands for the whole time since this one.
  TEST_vWriteFile(root + "/dev/paddlewheel", "1000\n");
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(PLAT_devRead(fd, ab, 4), 4);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  uint32_t count = ab[0] | (ab[1] << 8) | (ab[2] << 16) | (static_cast<uint32_t>(ab[3]) << 24);
  EXPECT_GE(count, 90u);                                      // at least ~the time slept
  EXPECT_LE(count, static_cast<uint32_t>(seconds * 1000) + 1);  // never more than elapsed
}

TEST(PlatBoard, BuzzerLogsEachToneWithItsTime) {
  std::string root = TEST_sUseFreshRoot();
  int fd = PLAT_devOpen("/dev/buzzer0", O_WRONLY);
  ASSERT_GT(fd, 0);
  int32_t hz = 2800;
  ASSERT_EQ(PLAT_devWrite(fd, &hz, 4), 4);
  EXPECT_EQ(PLAT_devWrite(fd, &hz, 2), -1);
  PLAT_devClose(fd);
  std::string log = TEST_sReadFile(PLAT_BOARD_sBuzzerLog());
  unsigned long long t1 = 0, t2 = 0;
  int f1 = -1, f2 = -1;
  ASSERT_EQ(std::sscanf(log.c_str(), "%llu %d\n%llu %d\n", &t1, &f1, &t2, &f2), 4) << log;
  EXPECT_EQ(f1, 2800);
  EXPECT_EQ(f2, 0);  // closing silences it
  EXPECT_LE(t1, t2);
}

}  // namespace
