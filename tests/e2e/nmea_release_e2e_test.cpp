// The external line with nothing connected, in the real program: during the first 20 s the
// unit scans the rates (the peer's terminal shows each) and sends the AIS receiver query;
// then it gives the line back at 4800 baud and falls quiet, and a "$" line claims it again.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "nmea_e2e_fixture.h"

namespace {

using namespace std::chrono_literals;

TEST(NmeaReleaseE2e, ASilentLineIsScannedReleasedAtFourThousandEightHundredAndClaimedByADollarLine) {
  NmeaUnit u;
  ASSERT_NO_FATAL_FAILURE(u.start());
  std::set<speed_t> rates;
  std::string heard;
  auto listen = [&](std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      termios t{};
      if (tcgetattr(u.fd, &t) == 0) rates.insert(cfgetospeed(&t));
      pollfd pfd{u.fd, POLLIN, 0};
      if (::poll(&pfd, 1, 20) > 0) {
        char ac[256];
        const ssize_t n = ::read(u.fd, ac, sizeof ac);
        if (n > 0) heard.append(ac, static_cast<size_t>(n));
      }
    }
  };
  // The scan and the query, then the release 20 s after run start (generous for a loaded
  // machine: the query stops for good once the acquisition period is over).
  listen(12s);
  EXPECT_NE(heard.find("$PSMT,0,0,0,2,appver,0*28\r\n"), std::string::npos) << "no AIS receiver query";
  EXPECT_GE(rates.size(), 2u) << "the peer never saw the scan change the rate";
  // The query goes out at every scan step of the acquisition period, but a loaded machine can
  // delay a step by seconds, so a short silence proves nothing: the line counts as given back
  // once it stays quiet at 4800 baud for 10 s, well beyond any such delay.
  bool bReleased = false;
  const auto end = std::chrono::steady_clock::now() + 120s;
  while (!bReleased && std::chrono::steady_clock::now() < end) {
    heard.clear();
    rates.clear();
    listen(10s);
    bReleased = heard.empty() && rates == std::set<speed_t>{speed_t(B4800)};
  }
  if (!bReleased) {
    std::string shown;
    for (speed_t r : rates) shown += " " + std::to_string(r);
    ADD_FAILURE() << "the line was not left quiet at 4800 baud (B4800 = " << B4800 << "): last heard \"" << heard
                  << "\" at speed code(s)" << shown << "\n"
                  << u.unit.stdoutText();
  }

  // A receiver that starts talking claims the line again: its sentences reach the store.
  const auto claimEnd = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  bool bTaken = false;
  while (!bTaken && std::chrono::steady_clock::now() < claimEnd) {
    u.send(NmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,07,0.9,545.4,M,46.9,M,,"));
    std::this_thread::sleep_for(200ms);
    bTaken = u.item("ISAN").bValid && u.item("ISAN").integer() == 7;
  }
  EXPECT_TRUE(bTaken) << "a \"$\" line did not claim the released line";
}

}  // namespace
