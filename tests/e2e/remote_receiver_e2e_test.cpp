// The Bluetooth remote's receiver on the external port of the real program: an emulator says
// hello, is acknowledged with its own checksum, withholds its acknowledgement of the unit's
// operating-mode request to provoke the resend, then acknowledges it, reports its operating
// mode and sends heartbeats; a key press from tools/unitctl remote reaches the remote task.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "nmea_e2e_fixture.h"

namespace {

using namespace std::chrono_literals;

class ReceiverEmulator {
 public:
  explicit ReceiverEmulator(NmeaUnit& u) : m_u(u) {}

  // Sends one of the receiver's sentences; returns its two checksum characters.
  std::string say(const std::string& body) {
    const std::string s = NmeaSentence(body);
    m_u.send(s);
    return s.substr(s.size() - 4, 2);
  }
  // Reads the peer until the text came (generous deadline); what came before it is dropped.
  bool hear(const std::string& text, std::chrono::milliseconds deadline = 20s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      const size_t at = m_heard.find(text);
      if (at != std::string::npos) {
        m_heard.erase(0, at + text.size());
        return true;
      }
      pollfd p{m_u.fd, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char ac[512];
        const ssize_t n = ::read(m_u.fd, ac, sizeof ac);
        if (n > 0) m_heard.append(ac, static_cast<size_t>(n));
      }
    }
    return false;
  }
  // Acknowledges a request of the unit by its checksum.
  void acknowledge(const std::string& checksum) { say("PKVX125," + checksum); }

 private:
  NmeaUnit& m_u;
  std::string m_heard;
};

TEST(RemoteReceiverE2e, HelloAcknowledgementsResendOperatingModeHeartbeatAndAKey) {
  NmeaUnit u;
  ASSERT_NO_FATAL_FAILURE(u.start());
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  ReceiverEmulator rx(u);

  // Hello: acknowledged with the hello's own checksum, then the operating mode is asked for.
  const std::string hello = rx.say("PKVX102,BT RECEIVER");
  EXPECT_TRUE(rx.hear(NmeaSentence("PKVX125," + hello))) << "hello not acknowledged";
  const std::string request = NmeaSentence("PKVX127,01");
  ASSERT_TRUE(rx.hear(request)) << "no operating-mode request";
  // Withheld acknowledgement: the request comes again.
  EXPECT_TRUE(rx.hear(request, 30s)) << "no resend without an acknowledgement";
  rx.acknowledge("0C");

  // Operating mode normal (05), acknowledged; the receiver is then known.
  const std::string status = rx.say("PKVX101,01,05");
  EXPECT_TRUE(rx.hear(NmeaSentence("PKVX125," + status))) << "status not acknowledged";
  const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (u.item("IBTD").integer() != 1 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(u.item("IBTD").integer(), 1);
  rx.say("PKVX103,5A");

  // A key of the remote through unitctl: the remote counts as connected.
  const std::string tool = (std::filesystem::path(UNIT_EXE).parent_path() / "unitctl").string();
  const std::string command = "UNIT_ROOT='" + u.unit.unitRoot() + "' '" + tool + "' remote VIEW1 150";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto end2 = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (u.item("IBTR").integer() != 1 && std::chrono::steady_clock::now() < end2) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(u.item("IBTR").integer(), 1);
}

}  // namespace
