// Settings written by a PC over port 2 are in the settings files before the PC link
// acknowledges them: the unit is killed the moment the first "#ACK" arrives, and the files
// hold every setting acknowledged.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_helpers.h"
#include "system/fourcharid.h"
#include "system/u_setting_check.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

// Port 2's peer terminal, raw.
class Peer {
 public:
  explicit Peer(const UnitProcess& unit) {
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    std::string path;
    while (path.empty() && std::chrono::steady_clock::now() < end) {
      path = e2e_readFile(unit.unitRoot() + "/dev/tty2.peer");
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      if (path.empty()) std::this_thread::sleep_for(50ms);
    }
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << "no peer terminal for port 2";
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  ~Peer() {
    if (fd >= 0) ::close(fd);
  }
  void send(const std::string& s) const { ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // Reads until the text has arrived or the limit ran out; what arrived.
  std::string readUntil(const std::string& text, std::chrono::milliseconds limit) const {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end && got.find(text) == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char ac[4096];
      const ssize_t n = ::read(fd, ac, sizeof ac);
      if (n > 0) got.append(ac, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int fd = -1;
};

U32 Hex(const std::string& s) { return static_cast<U32>(std::stoul(s, nullptr, 16)); }

FOURCHARID Id(const std::string& s) {
  return static_cast<FOURCHARID>(static_cast<U8>(s[0])) | static_cast<FOURCHARID>(static_cast<U8>(s[1])) << 8 |
         static_cast<FOURCHARID>(static_cast<U8>(s[2])) << 16 | static_cast<FOURCHARID>(static_cast<U8>(s[3])) << 24;
}

TEST(PccSettingsSaveE2e, AcknowledgedSettingsAreInTheFilesWhenTheUnitIsKilledAtTheAck) {
  UnitProcess unit;
  unit.start({"nodisclaimer"});
  Peer peer(unit);
  // The PC claims the port (in the free-port window before the run, or once the NMEA task
  // has given it back).
  bool bConnected = false;
  for (auto end = std::chrono::steady_clock::now() + 120s; !bConnected && std::chrono::steady_clock::now() < end;) {
    peer.send("\r#T\r");
    bConnected = peer.readUntil("#1234567890\r\n", 300ms).find("#1234567890") != std::string::npos;
  }
  ASSERT_TRUE(bConnected) << unit.stdoutText();
  peer.readUntil("never", 700ms);
  // Every setting as the unit holds it now: "#" then items "SXXX0x%08X" joined by ",".
  peer.send("#R\r");
  const std::string all = peer.readUntil("\r\n", 30s);
  std::vector<std::pair<std::string, U32>> items;
  size_t nStart = all.find('#') + 1;
  while (nStart > 0 && nStart < all.size() && items.size() < 40) {
    const size_t nEnd = std::min(all.find_first_of(",\r", nStart), all.size());
    const std::string item = all.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    if (item.size() != 14 || item.compare(4, 2, "0x") != 0) continue;
    DB_DATA_TYPE value{};
    value.u32Val = Hex(item.substr(6));
    // Only what the PC link takes: a value the registry refuses is answered "#NAK".
    if (U_SETTING_eCheck(Id(item), value) != SETTING_OK) continue;
    items.emplace_back(item.substr(0, 4), value.u32Val);
  }
  ASSERT_GE(items.size(), 40u) << all;
  // Written back as they are: a fresh unit has most of them in no file yet.
  std::string command = "#s";
  for (const auto& [id, value] : items) {
    char ac[16];
    std::snprintf(ac, sizeof ac, "%s0x%08X,", id.c_str(), value);
    command += ac;
  }
  command.back() = '\r';
  peer.send(command);
  const std::string reply = peer.readUntil("#", 30s);
  ASSERT_NE(reply.find('#'), std::string::npos) << unit.stdoutText();
  unit.signal(SIGKILL);
  unit.waitExit();
  U32 nStored = 0;
  for (const auto& [id, value] : items) {
    U32 u32 = 0;
    const bool bStored = StoredValue(unit, Id(id), &u32) && u32 == value;
    nStored += bStored ? 1 : 0;
    EXPECT_TRUE(bStored) << id << " = 0x" << std::hex << value << " acknowledged but not stored";
  }
  EXPECT_EQ(nStored, items.size());
}

}  // namespace
