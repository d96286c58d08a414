// AIS through the real program: with AIS decoding on (SAIS), the !AIVDM lines of a shared
// receiver log written to the external port's peer reach the target pool (read through the
// control channel, tools/unitctl ais), whose targets stand where gpsd's gpsdecode puts them;
// with decoding off the pool stays empty; the AIS menus appear with the first AIS sentence and
// only once however many follow; a target reported beside the boat of a GPS feed appears on the
// chart view.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <set>
#include <vector>

#include "ais_reference.h"
#include "nav/nv_math.h"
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

// The menu task's answer for the menu NAME (tools/unitctl menu): the main-menu rows of that
// title, and the rows of its sub-menu.
struct MenuRows {
  long nMainRows = -1;
  std::vector<std::string> rows;
};
MenuRows Menu(const UnitProcess& unit, const std::string& name) {
  std::string text;
  MenuRows m;
  if (Unitctl(unit, "menu " + name, &text) != 0) return m;
  std::istringstream in(text);
  std::string line;
  if (std::getline(in, line)) m.nMainRows = std::strtol(line.c_str(), nullptr, 10);
  while (std::getline(in, line))
    if (!line.empty()) m.rows.push_back(line);
  return m;
}

// A type-1 position report of a target at rest (!AIVDM, one fragment) at lat, lon degrees.
std::string PositionReport(U32 mmsi, double lat, double lon) {
  std::vector<int> bits;
  auto put = [&bits](long long v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(static_cast<int>((v >> i) & 1));
  };
  put(1, 6);                                  // message type
  put(0, 2);                                  // repeat
  put(mmsi, 30);
  put(15, 4);                                 // navigation status: not defined
  put(-128, 8);                               // no rate of turn
  put(0, 10);                                 // speed 0
  put(1, 1);                                  // accurate position
  put(std::llround(lon * 600000.0), 28);      // 1/10,000 minute
  put(std::llround(lat * 600000.0), 27);
  put(0, 12);                                 // course 0
  put(511, 9);                                // no heading
  put(30, 6);                                 // second of the report
  put(0, 2 + 3 + 1 + 19);                     // manoeuvre, spare, RAIM, radio
  std::string payload;
  for (size_t i = 0; i < bits.size(); i += 6) {
    int v = 0;
    for (size_t k = 0; k < 6; ++k) v = v << 1 | bits[i + k];
    payload += static_cast<char>(v < 40 ? v + 48 : v + 56);
  }
  return NmeaSentence("AIVDM,1,1,,A," + payload + ",0", '!');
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

// The AIS menus come with the first AIS sentence: one "AIS" row in the main menu and a sub-menu
// whose rows are each there once, after the whole log and after it a second time.
TEST_F(AisE2e, TheAisMenusAppearOnce) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  EXPECT_EQ(Menu(u.unit, "AIS").nMainRows, 0) << "AIS menus before any AIS sentence";
  const std::string lines = AisReference_LogVdm();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    u.send(lines);
    // A GPS sentence after the log: once it is taken, every line before it has been read.
    u.send(NmeaSentence("GPVTG,,T,,M,0.0,N,0.0,K,N"));
    MenuRows m;
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    while (std::chrono::steady_clock::now() < end) {
      m = Menu(u.unit, "AIS");
      if (m.nMainRows > 0 && !m.rows.empty()) break;
      std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(m.nMainRows, 1) << "the main menu's AIS rows";
    ASSERT_FALSE(m.rows.empty()) << "the AIS sub-menu has no rows";
    const std::set<std::string> distinct(m.rows.begin(), m.rows.end());
    EXPECT_EQ(distinct.size(), m.rows.size()) << "a row of the AIS sub-menu is there twice";
    EXPECT_EQ(distinct.count("Target List"), 1u);
  }
}

// A target reported 0.01 degrees north of the boat appears on the chart view above it: the
// screen changes there, and nowhere else beside the boat.
TEST_F(AisE2e, ATargetNorthOfTheBoatAppearsOnTheChart) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SAIS, 1);
  ASSERT_NO_FATAL_FAILURE(u.start(files, {"fake_transducer", "nodisclaimer"}));
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  const double lat = 48.1, lon = 11.5;
  // The boat at rest, fixed, twice a second for the whole test.
  const ReceiverFeed gps(u, 500ms, [&](int i) {
    char acTime[16];
    std::snprintf(acTime, sizeof acTime, "12%02d%02d", (i / 120) % 60, (i / 2) % 60);
    return FixSentences(acTime, NmeaAngle(lat, true) + "," + NmeaAngle(lon, false), "000.0,090.0");
  });

  ASSERT_TRUE(ShowView(u.unit, 54)) << "VIEW never reached the chart view";
  const long long nScale = u.item("SNCS").integer();
  ASSERT_GE(nScale, 15);
  ASSERT_LE(nScale, 18);
  const Shot before = SettledScreenshot(u.unit, "ais-before.png");

  {
    const std::lock_guard lock(u.writing);
    u.send(PositionReport(211000111, lat + 0.01, lon));
  }
  long nCount = -1;
  const auto poolEnd = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (Pool(u.unit, &nCount).count(211000111) == 0 && std::chrono::steady_clock::now() < poolEnd)
    std::this_thread::sleep_for(200ms);
  ASSERT_EQ(Pool(u.unit, &nCount).count(211000111), 1u) << "the target never reached the pool";
  // 0.01 degrees of latitude are about 1,660 Mercator metres here: 52 pixels at step 17.
  const int dy = static_cast<int>((1660LL << 5) >> (nScale - 12)) >> 5;
  const int row = 239 - dy;
  const Shot after = ScreenshotUntil(u.unit, "ais-after.png", [&](const Shot& s) {
    return DifferIn(before, s, 370, 520, row - 25, row + 25) > 150;
  });
  EXPECT_GT(DifferIn(before, after, 370, 520, row - 25, row + 25), 150) << "no target above the boat";
  EXPECT_EQ(DifferIn(before, after, 200, 340, 260, 400), 0) << "the screen changed beside the boat";
}


// What the unit writes to the external port, collected on a thread of its own while it lives.
class PortListener {
 public:
  explicit PortListener(int fd)
      : m_thread([this, fd] {
          while (!m_bStop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) continue;
            const std::lock_guard lock(m_mutex);
            m_text.append(buf, static_cast<size_t>(n));
          }
        }) {}
  ~PortListener() {
    m_bStop = true;
    m_thread.join();
  }
  std::string text() {
    const std::lock_guard lock(m_mutex);
    return m_text;
  }
  void clear() {
    const std::lock_guard lock(m_mutex);
    m_text.clear();
  }

 private:
  std::atomic<bool> m_bStop{false};
  std::mutex m_mutex;
  std::string m_text;
  std::thread m_thread;
};

// The usual AIS receiver with a GPS inside: GGA and RMC once a second with !AIVDM lines of the
// shared log between them, for 90 s. The position stays valid and follows the fixes all along,
// the AIS targets reach the pool, and the unit sends the talking receiver no rate change.
TEST_F(AisE2e, AGpsWithAisLinesBetweenItsSentencesKeepsItsPositionFollowingTheFeed) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  std::vector<std::string> ais;
  {
    std::istringstream in(AisReference_LogVdm());
    for (std::string line; std::getline(in, line);) ais.push_back(line + "\n");
  }
  ASSERT_FALSE(ais.empty());
  const double lat0 = 48.1, lon = 11.5, step = 0.0002;  // about 22 m north a second
  auto latitude = [&](int i) { return lat0 + step * i; };
  std::atomic<int> nLastFix{-1};
  PortListener port(u.fd);
  const ReceiverFeed feed(u, 1s, [&](int i) {
    char acTime[16];
    std::snprintf(acTime, sizeof acTime, "12%02d%02d", (i / 60) % 60, i % 60);
    const std::string pos = NmeaAngle(latitude(i), true) + "," + NmeaAngle(lon, false);
    std::string burst = NmeaSentence("GPRMC," + std::string(acTime) + ",A," + pos + ",043.0,000.0,140526,,");
    burst += ais[(4 * i) % ais.size()] + ais[(4 * i + 1) % ais.size()];
    burst += NmeaSentence("GPGGA," + std::string(acTime) + "," + pos + ",1,08,0.9,545.4,M,46.9,M,,");
    burst += ais[(4 * i + 2) % ais.size()] + ais[(4 * i + 3) % ais.size()];
    nLastFix = i;
    return burst;
  });
  auto mercatorY = [](double lat) {
    POSITION pos{lat, 11.5};
    POINT mm{};
    nv_DegrToMeter(&pos, &mm);
    return static_cast<long long>(mm.y);
  };
  // The unit has taken the first fixes.
  const auto firstEnd = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (!u.item("ILAT").bValid && std::chrono::steady_clock::now() < firstEnd) std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(u.item("ILAT").bValid) << "the first fixes never reached the store";
  port.clear();

  const auto end = std::chrono::steady_clock::now() + 90s;
  int nChecks = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(2s);
    const int nBefore = nLastFix;
    const Item ilat = u.item("ILAT"), ipfi = u.item("IPFI"), cgps = u.item("CGPS");
    const int nAfter = nLastFix;
    SCOPED_TRACE("fix " + std::to_string(nBefore));
    ASSERT_TRUE(ilat.bValid) << "the position went stale";
    ASSERT_TRUE(ipfi.bValid) << "the fix indicator went stale";
    ASSERT_TRUE(cgps.bValid) << "the source went stale";
    EXPECT_EQ(ipfi.integer(), 1);
    EXPECT_EQ(cgps.integer(), 6);
    // One of the fixes written in the last few seconds (a read of the store takes its time).
    EXPECT_GE(ilat.integer(), mercatorY(latitude(nBefore - 4)) - 1);
    EXPECT_LE(ilat.integer(), mercatorY(latitude(nAfter)) + 1);
    ++nChecks;
  }
  EXPECT_GE(nChecks, 20);
  long nCount = -1;
  EXPECT_FALSE(Pool(u.unit, &nCount).empty()) << "no AIS target reached the pool";
  const std::string sent = port.text();
  EXPECT_EQ(sent.find("$PUBX,41"), std::string::npos) << "a u-blox rate change went to the talking receiver";
  EXPECT_EQ(sent.find("$PSRF100"), std::string::npos) << "a SiRF rate change went to the talking receiver";
  EXPECT_EQ(sent.find("\xB5\x62"), std::string::npos) << "a u-blox set-up frame went to the talking receiver";
}

}  // namespace
