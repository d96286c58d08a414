// The maker's heading sensor on the external port of the real program: its pitch-and-roll
// sentence identifies it, the unit sets its heading rate once, and its heading sentences give
// the magnetic and the smoothed true heading.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <thread>

#include "nmea_e2e_fixture.h"

namespace {

using namespace std::chrono_literals;

// Everything the unit sends on the peer within the time.
std::string Heard(int fd, std::chrono::milliseconds time) {
  std::string heard;
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char ac[512];
      const ssize_t n = ::read(fd, ac, sizeof ac);
      if (n > 0) heard.append(ac, static_cast<size_t>(n));
    }
  }
  return heard;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(HeadingSensorE2e, IdentifiedOnceSetUpAndItsHeadingsReachTheStore) {
  NmeaUnit u;
  ASSERT_NO_FATAL_FAILURE(u.start());
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  u.send(NmeaSentence("PKVX160,3,-2,0"));
  std::string heard = Heard(u.fd, 3s);
  u.send(NmeaSentence("PKVX160,4,-1,0"));
  for (int i = 0; i < 3; ++i) u.send(NmeaSentence("HCHDG,100.0,0.0,E,3.0,W"));
  heard += Heard(u.fd, 3s);
  EXPECT_EQ(Count(heard, NmeaSentence("PKVX153,5")), 1u) << heard;
  EXPECT_EQ(u.item("IPTH").integer(), 4);
  EXPECT_EQ(u.item("IROL").integer(), -1);
  EXPECT_NEAR(u.item("IHDM").number(), 100.0, 1e-3);
  EXPECT_NEAR(u.item("IHDC").number(), 97.0, 1e-3);
}

}  // namespace
