// AIS through the real program: with AIS decoding on (SAIS), the !AIVDM lines of a shared
// receiver log written to the external port's peer reach the target pool (read through the
// control channel, tools/unitctl ais), whose targets stand where gpsd's gpsdecode puts them;
// with decoding off the pool stays empty.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ais_reference.h"
#include "nmea_e2e_fixture.h"

namespace {

using namespace std::chrono_literals;

// The pool as the unit reports it: MMSI to position; the count from the first line.
std::map<U32, AisWhere> Pool(const UnitProcess& unit, long* pnCount) {
  const std::string tool = (std::filesystem::path(UNIT_EXE).parent_path() / "unitctl").string();
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen(("UNIT_ROOT='" + unit.unitRoot() + "' '" + tool + "' ais 2>/dev/null").c_str(), "r"), pclose);
  std::string text;
  char buf[512];
  while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr) text += buf;
  std::istringstream in(text);
  *pnCount = -1;
  std::string line;
  if (std::getline(in, line)) *pnCount = std::strtol(line.c_str(), nullptr, 10);
  std::map<U32, AisWhere> pool;
  U32 mmsi = 0;
  AisWhere w;
  while (in >> mmsi >> w.lat >> w.lon) pool[mmsi] = w;
  return pool;
}

class AisE2e : public ::testing::Test {
 protected:
  void start(bool bDecoding) {
    SettingsFiles files = SettingsFiles::SetUpUnit();
    files.set(FCID_SAIS, bDecoding ? 1 : 0);
    ASSERT_NO_FATAL_FAILURE(u.start(files));
    ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  }
  NmeaUnit u;
};

TEST_F(AisE2e, TheLogsVdmLinesReachThePoolWhereGpsdecodePutsTheTargets) {
  if (std::system("command -v gpsdecode >/dev/null 2>&1") != 0) {
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") FAIL() << "gpsdecode needed";
    GTEST_SKIP() << "gpsdecode not installed (gpsd-clients, scripts/test-packages)";
  }
  ASSERT_NO_FATAL_FAILURE(start(true));
  const std::string lines = AisReference_LogVdm();
  const std::map<U32, AisWhere> expected = AisReference_Gpsdecode(lines);
  ASSERT_FALSE(expected.empty());
  u.send(lines);

  std::map<U32, AisWhere> pool;
  long nCount = -1;
  const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (std::chrono::steady_clock::now() < end) {
    pool = Pool(u.unit, &nCount);
    if (pool.size() >= expected.size()) break;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(nCount, static_cast<long>(pool.size()));
  ASSERT_EQ(pool.size(), expected.size()) << "the pool never held every target of the log";
  for (const auto& [mmsi, w] : expected) {
    SCOPED_TRACE(mmsi);
    ASSERT_EQ(pool.count(mmsi), 1u);
    EXPECT_NEAR(pool[mmsi].lat, w.lat, w.tolerance + 1e-7);  // the report prints 7 decimals
    EXPECT_NEAR(pool[mmsi].lon, w.lon, w.tolerance + 1e-7);
  }
}

TEST_F(AisE2e, WithAisDecodingOffThePoolStaysEmpty) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  u.send(AisReference_LogVdm());
  // A GPS sentence after the log: once it is taken, every line before it has been read.
  u.send(NmeaSentence("GPVTG,,T,,M,0.0,N,0.0,K,N"));
  std::this_thread::sleep_for(1s);
  long nCount = -1;
  EXPECT_TRUE(Pool(u.unit, &nCount).empty());
  EXPECT_EQ(nCount, 0);
}

}  // namespace
