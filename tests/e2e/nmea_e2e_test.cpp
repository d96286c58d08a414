// A GPS receiver on the external port of the real program in normal run: RMC and GGA split
// across writes at 38,400 baud reach the data store, a wrong checksum changes nothing, and the
// position goes stale about 4 s after the receiver falls silent.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>

#include "instruments/utc_seconds.h"
#include "nav/nv_math.h"
#include "nmea_e2e_fixture.h"
#include "util/u_convert.h"

namespace {

using namespace std::chrono_literals;

// Waits (generously) until the item satisfies pred.
template <typename Pred>
bool WaitForItem(const NmeaUnit& u, const std::string& id, Pred pred) {
  const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (std::chrono::steady_clock::now() < end) {
    if (pred(u.item(id))) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(NmeaE2e, RmcAndGgaReachTheStoreAndTheirPositionGoesStaleWhenTheReceiverFallsSilent) {
  NmeaUnit u;
  ASSERT_NO_FATAL_FAILURE(u.start());
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  // Ten RMC moving north-east at 5 knots, course 45, then a GGA at the last position. Small
  // pieces, so that sentences are split across writes.
  std::string stream;
  for (int i = 0; i < 10; ++i) {
    char ac[96];
    std::snprintf(ac, sizeof ac, "GPRMC,1235%02d,A,4807.%03d,N,01131.%03d,E,005.0,045.0,140526,003.1,W", 10 + i,
                  30 + i, 100 + i);
    stream += NmeaSentence(ac);
  }
  const std::string gga = NmeaSentence("GPGGA,123519,4807.039,N,01131.109,E,1,08,0.9,545.4,M,46.9,M,,");
  u.send(stream + gga, 7);

  const double lat = 48 + 7.039 / 60, lon = 11 + 31.109 / 60;
  const U32 u32Time = UtcSeconds(2026, 5, 14, 12, 35, 19);
  {
    // The GGA again each second, as a receiver repeats it, so what it wrote stays valid however
    // long the reads of the store take on a busy machine (each is a process of its own). It
    // writes the position, fix and satellites, not the time, speed or course the RMC wrote.
    const ReceiverFeed receiver(u, 1s, [&gga](int) { return gga; });
    ASSERT_TRUE(WaitForItem(u, "ISAN", [](const Item& i) { return i.bValid && i.integer() == 8; }));
    const Item iltd = u.item("ILTD"), ilnd = u.item("ILND");
    EXPECT_TRUE(iltd.bValid);
    EXPECT_NEAR(iltd.number(), lat, 1e-5);
    EXPECT_NEAR(ilnd.number(), lon, 1e-5);
    POSITION pos{lat, lon};
    POINT mm{};
    ASSERT_TRUE(NV_bUsable(nv_DegrToMeter(&pos, &mm)));
    EXPECT_NEAR(u.item("ILAT").integer(), mm.y, 1);
    EXPECT_NEAR(u.item("ILON").integer(), mm.x, 1);
    EXPECT_EQ(u.item("IPFI").integer(), 1);
    EXPECT_NEAR(u.item("IHDP").number(), 0.9, 1e-6);
    EXPECT_NEAR(u.item("IALT").number(), dConvertToInternal(545.4, D_DEPTH, U_METRES), 1e-3);
    EXPECT_EQ(u.item("ITME").integer(), u32Time);
    EXPECT_EQ(u.item("IDTM").integer(), u32Time);
    // Ten equal speeds at a moving position fill the average.
    EXPECT_NEAR(u.item("ISOG").number(), dConvertToInternal(5.0, D_SPEED, U_KNOTS), 1e-3);
    EXPECT_NEAR(u.item("IHDG").number(), 45.0, 1e-4);
    EXPECT_EQ(u.item("CGPS").integer(), 6);
  }

  // A wrong checksum changes nothing: a later good GGA with 5 satellites shows that the
  // stream got past it, and the time of day still is the last good RMC's.
  std::string bad = NmeaSentence("GPRMC,130000,A,1000.000,S,02000.000,W,010.0,180.0,150526,,");
  bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
  u.send(bad + NmeaSentence("GPGGA,123520,4807.039,N,01131.109,E,1,05,0.9,545.4,M,46.9,M,,"), 5);
  const auto silent = std::chrono::steady_clock::now();  // the receiver's last sentence is out
  ASSERT_TRUE(WaitForItem(u, "ISAN", [](const Item& i) { return i.integer() == 5; }));
  EXPECT_EQ(u.item("ITME").integer(), u32Time);
  EXPECT_NEAR(u.item("ILTD").number(), lat, 1e-5);

  // Silence: the position stays valid for about 4 s after that last sentence (whole seconds;
  // the store sweeps every 2 s).
  ASSERT_TRUE(WaitForItem(u, "ILAT", [](const Item& i) { return i.bPresent && !i.bValid; }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - silent).count();
  EXPECT_GE(seconds, 2.5);
  EXPECT_FALSE(u.item("ILTD").bValid);
  EXPECT_FALSE(u.item("ISOG").bValid);
}

// A receiver whose sentences alternate the date (or a peer that sends such sentences as fast as
// the line goes) for 30 s: the clock is set once for the fix and its log line is not repeated,
// so the log grows by less than 10 KB.
TEST(NmeaE2e, ADateAlternatingFeedDoesNotFloodTheLog) {
  NmeaUnit u;
  ASSERT_NO_FATAL_FAILURE(u.start());
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  const size_t before = u.unit.stdoutText().size();
  const std::string pos = "4807.038,N,01131.000,E";
  const std::string burst = NmeaSentence("GPRMC,120000,A," + pos + ",000.0,,140526,,") +
                            NmeaSentence("GPRMC,120001,A," + pos + ",000.0,,150627,,");
  const auto end = std::chrono::steady_clock::now() + 30s;
  int nBursts = 0;
  while (std::chrono::steady_clock::now() < end) {
    u.send(burst, 256);
    ++nBursts;
  }
  // A GGA after the feed: once it is taken, every sentence before it has been read.
  u.send(NmeaSentence("GPGGA,120002," + pos + ",1,05,0.9,545.4,M,46.9,M,,"));
  ASSERT_TRUE(WaitForItem(u, "ISAN", [](const Item& i) { return i.bValid && i.integer() == 5; }));
  const size_t grown = u.unit.stdoutText().size() - before;
  EXPECT_GT(nBursts, 500);
  EXPECT_LT(grown, 10u * 1024u) << u.unit.stdoutText().substr(before, 4000);
}

}  // namespace
