// Real receivers: every log in tests/data/nmea is replayed into the external port of a fresh
// unit in normal run at 38,400 baud (its "#" comment lines left out: a "#" at a line start
// would hand a free port to the PC link). The store must then hold what the log's own
// sentences say, computed here from the log; where gpsd's decoding (NAME.log.chk) holds a fix
// for the same sentence, time, position, speed and track agree with it too.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "instruments/utc_seconds.h"
#include "nav/nv_math.h"
#include "nmea_e2e_fixture.h"
#include "util/u_convert.h"

namespace {

using namespace std::chrono_literals;

constexpr double kKnotsToMs = 1852.0 / 3600.0;

std::vector<std::string> LogFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(UNIT_TEST_DATA) + "/nmea")) {
    if (entry.path().extension() == ".log") files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Fields(const std::string& body) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(body);
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (!body.empty() && body.back() == ',') fields.emplace_back();
  return fields;
}

// ddmm.mmm (or dddmm.mmm) with minutes below 60; nullopt otherwise.
std::optional<double> Coordinate(const std::string& s, size_t nDegreeDigits) {
  static const std::regex s_lat(R"(^\d{4}(\.\d*)?$)"), s_lon(R"(^\d{5}(\.\d*)?$)");
  if (!std::regex_match(s, nDegreeDigits == 2 ? s_lat : s_lon)) return std::nullopt;
  const double minutes = std::stod(s.substr(nDegreeDigits));
  if (minutes >= 60.0) return std::nullopt;
  return std::stoi(s.substr(0, nDegreeDigits)) + minutes / 60.0;
}

std::optional<POSITION> Position(const std::vector<std::string>& f, size_t i) {
  if (f.size() < i + 4) return std::nullopt;
  const auto lat = Coordinate(f[i], 2), lon = Coordinate(f[i + 2], 3);
  if (!lat || !lon || (f[i + 1] != "N" && f[i + 1] != "S") || (f[i + 3] != "E" && f[i + 3] != "W")) return std::nullopt;
  return POSITION{f[i + 1] == "S" ? -*lat : *lat, f[i + 3] == "W" ? -*lon : *lon};
}

struct RmcSample {
  double speed;   // m/s, 0 where the unit takes a crawl at an unchanged position as rest
  double raw;     // m/s as sent
  double course;  // degrees
  bool bCourse;
  std::string line;
};

struct GgaValues {
  U32 fix = 0, sats = 0;
  double hdop = 0, alt = 0;
};

// What the log's sentences say, read as the unit reads them.
struct Expected {
  std::optional<POSITION> position;
  std::string positionLine;
  std::optional<U32> time;
  std::optional<GgaValues> gga;  // of the last GGA with a position
  bool bLastGgaWithoutPosition = false;
  bool bAnyGga = false;
  std::vector<RmcSample> rmc;

  void take(const std::string& line) {
    const size_t star = line.find('*');
    if (line.size() < 7 || star == std::string::npos) return;
    const std::string body = line.substr(1, star - 1);
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    if (std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) != sum) return;
    const std::vector<std::string> f = Fields(body);
    const std::string address = f[0];
    const std::string type = address.size() == 5 ? address.substr(2) : "";
    // The first AIS sentence marks the port as the AIS port: no GPS sentence from it counts.
    if (type == "VDM" || type == "VDO" || type == "BBM" || type == "ABM" || address.rfind("PSMT", 0) == 0) bAis = true;
    if (bAis) return;
    if (type == "GGA") takeGga(f, line);
    if (type == "RMC") takeRmc(f, line);
  }

 private:
  bool bAis = false;
  std::optional<POSITION> prevRmc;

  void takeGga(const std::vector<std::string>& f, const std::string& line) {
    bAnyGga = true;
    const auto pos = Position(f, 2);
    if (!pos || f.size() < 10) {
      bLastGgaWithoutPosition = true;
      return;
    }
    bLastGgaWithoutPosition = false;
    position = pos;
    positionLine = line;
    GgaValues v;
    v.fix = static_cast<U32>(std::strtoul(f[6].c_str(), nullptr, 10));
    v.sats = static_cast<U32>(std::strtoul(f[7].c_str(), nullptr, 10));
    if (v.sats == 0 && v.fix != 0) v.sats = 12;
    v.hdop = std::strtod(f[8].c_str(), nullptr);
    v.alt = std::strtod(f[9].c_str(), nullptr);
    gga = v;
  }

  void takeRmc(const std::vector<std::string>& f, const std::string& line) {
    if (f.size() < 10 || f[1].size() < 6 || f[2] != "A") return;
    const auto pos = Position(f, 3);
    if (!pos) return;
    position = pos;
    positionLine = line;
    const double speed = std::strtod(f[7].c_str(), nullptr) * kKnotsToMs;
    RmcSample s{speed, speed, std::strtod(f[8].c_str(), nullptr), !f[8].empty(), line};
    const bool bSame = prevRmc && prevRmc->lat == pos->lat && prevRmc->lon == pos->lon;
    if (s.bCourse && bSame && s.speed <= 0.09) s.speed = 0.0;
    prevRmc = pos;
    rmc.push_back(s);
    if (f[9].size() >= 6) {
      const std::string& d = f[9];
      time = UtcSeconds(2000 + std::stoi(d.substr(4, 2)), std::stoi(d.substr(2, 2)), std::stoi(d.substr(0, 2)),
                        std::stoi(f[1].substr(0, 2)), std::stoi(f[1].substr(2, 2)), std::stoi(f[1].substr(4, 2)));
    }
  }
};

// gpsd's fix (a TPV report) decoded right after the given sentence, if any.
struct ChkFix {
  std::optional<double> lat, lon, speed, track;
  std::optional<U32> time;
};

std::optional<double> JsonNumber(const std::string& json, const std::string& key) {
  const std::regex re("\"" + key + "\":(-?[0-9.]+)");
  std::smatch m;
  if (!std::regex_search(json, m, re)) return std::nullopt;
  return std::stod(m[1]);
}

std::optional<ChkFix> ChkFixAfter(const std::string& chkPath, const std::string& sentence) {
  std::ifstream in(chkPath);
  std::string line;
  bool bInBlock = false;
  std::optional<ChkFix> found;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && (line[0] == '$' || line[0] == '!')) {
      bInBlock = line == sentence;
      continue;
    }
    if (!bInBlock || line.find("\"class\":\"TPV\"") == std::string::npos) continue;
    ChkFix fix;
    fix.lat = JsonNumber(line, "lat");
    fix.lon = JsonNumber(line, "lon");
    fix.speed = JsonNumber(line, "speed");
    fix.track = JsonNumber(line, "track");
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"("time":"(\d+)-(\d+)-(\d+)T(\d+):(\d+):(\d+))"))) {
      fix.time = UtcSeconds(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                            std::stoi(m[6]));
    }
    found = fix;  // the last report for the sentence holds everything gpsd knew
  }
  return found;
}

// Smallest circular distance between two courses, degrees.
double AngleApart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// Waits (a short while: the items are valid for 4 s) until the item satisfies pred.
template <typename Pred>
Item Settled(const NmeaUnit& u, const std::string& id, Pred pred) {
  const auto end = std::chrono::steady_clock::now() + 3s;
  Item item = u.item(id);
  while (!pred(item) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
    item = u.item(id);
  }
  return item;
}

class NmeaReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(NmeaReplay, TheStoreHoldsWhatTheLogSays) {
  const std::string path = std::string(UNIT_TEST_DATA) + "/nmea/" + GetParam();
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::string stream, line;
  Expected expected;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    stream += line + "\n";
    if (line.back() == '\r') line.pop_back();
    expected.take(line);
  }

  NmeaUnit u;
  ASSERT_NO_FATAL_FAILURE(u.start());
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  // The unit sets up what it hears (probes, set-up sentences) and its task waits meanwhile:
  // whenever it writes to the line, the replay waits until it has been quiet for a while.
  auto waitQuiet = [&u] {
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    while (std::chrono::steady_clock::now() < end) {
      pollfd pfd{u.fd, POLLIN, 0};
      if (::poll(&pfd, 1, 400) <= 0) return;
      char ac[512];
      if (::read(u.fd, ac, sizeof ac) <= 0) return;
    }
  };
  waitQuiet();
  for (size_t done = 0; done < stream.size(); done += 256) {
    u.send(stream.substr(done, 256), 256);
    pollfd pfd{u.fd, POLLIN, 0};
    if (::poll(&pfd, 1, 0) > 0) waitQuiet();
  }
  const auto sent = std::chrono::steady_clock::now();

  if (expected.position) {
    const POSITION& pos = *expected.position;
    POINT mm{};
    ASSERT_TRUE(NV_bUsable(nv_DegrToMeter(&pos, &mm)));
    const Item iltd = Settled(u, "ILTD", [&](const Item& i) { return std::fabs(i.number() - pos.lat) < 1e-5; });
    // Valid for about 4 s after the last position: a read that a loaded machine delayed past
    // that proves nothing.
    if (std::chrono::steady_clock::now() - sent < std::chrono::seconds(3)) {
      EXPECT_TRUE(iltd.bValid) << "ILTD went stale before it was read";
    }
    EXPECT_NEAR(iltd.number(), pos.lat, 1e-5);
    EXPECT_NEAR(Settled(u, "ILND", [&](const Item& i) { return std::fabs(i.number() - pos.lon) < 1e-5; }).number(),
                pos.lon, 1e-5);
    EXPECT_NEAR(Settled(u, "ILAT", [&](const Item& i) { return std::llabs(i.integer() - mm.y) <= 1; }).integer(),
                mm.y, 1);
    EXPECT_NEAR(Settled(u, "ILON", [&](const Item& i) { return std::llabs(i.integer() - mm.x) <= 1; }).integer(),
                mm.x, 1);
    if (const auto chk = ChkFixAfter(path + ".chk", expected.positionLine); chk && chk->lat && chk->lon) {
      EXPECT_NEAR(*chk->lat, pos.lat, 1e-6);
      EXPECT_NEAR(*chk->lon, pos.lon, 1e-6);
    }
  } else {
    EXPECT_FALSE(u.item("ILTD").bPresent) << "the log carries no position";
  }

  if (expected.time) {
    const long long t = *expected.time;
    EXPECT_EQ(Settled(u, "IDTM", [&](const Item& i) { return i.integer() == t; }).integer(), t);
    EXPECT_EQ(Settled(u, "ITME", [&](const Item& i) { return i.integer() == t; }).integer(), t);
  }

  if (expected.bAnyGga) {
    const long long fix = expected.bLastGgaWithoutPosition || !expected.gga ? 0 : expected.gga->fix;
    EXPECT_EQ(Settled(u, "IPFI", [&](const Item& i) { return i.integer() == fix; }).integer(), fix);
  }
  if (expected.gga) {
    const GgaValues& g = *expected.gga;
    const double alt = dConvertToInternal(g.alt, D_DEPTH, U_METRES);
    EXPECT_EQ(Settled(u, "ISAN", [&](const Item& i) { return i.integer() == g.sats; }).integer(), g.sats);
    EXPECT_NEAR(Settled(u, "IHDP", [&](const Item& i) { return std::fabs(i.number() - g.hdop) < 1e-5; }).number(),
                g.hdop, 1e-5);
    EXPECT_NEAR(Settled(u, "IALT", [&](const Item& i) { return std::fabs(i.number() - alt) < 1e-3; }).number(),
                alt, 1e-3);
  }

  if (!expected.rmc.empty()) {
    // The speed is an average of ten of the last eleven samples (a current source publishes
    // every second one); slots not yet filled count as 0.
    const auto& r = expected.rmc;
    const size_t n = std::min<size_t>(11, r.size());
    double lo = r.size() < 10 ? 0.0 : 1e9, hi = 0.0;
    for (size_t i = r.size() - n; i < r.size(); ++i) {
      lo = std::min(lo, r[i].speed);
      hi = std::max(hi, r[i].speed);
    }
    const double sog = Settled(u, "ISOG", [&](const Item& i) {
                         return i.number() >= lo - 1e-3 && i.number() <= hi + 1e-3;
                       }).number();
    EXPECT_GE(sog, lo - 1e-3);
    EXPECT_LE(sog, hi + 1e-3);
    const double hdg = u.item("IHDG").number();
    if (r.back().speed <= 0.09) {
      // At rest the heading is held: a course the receiver gave earlier, not the noise of now.
      EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const RmcSample& s) { return AngleApart(s.course, hdg) < 1e-3; }))
          << "IHDG " << hdg << " is none of the log's courses";
    } else {
      double apart = 0.0;
      for (size_t i = r.size() - std::min<size_t>(10, r.size()); i < r.size(); ++i) {
        apart = std::max(apart, AngleApart(r.back().course, r[i].course));
      }
      EXPECT_LE(AngleApart(hdg, r.back().course), apart + 1e-3) << "IHDG " << hdg;
    }
    if (const auto chk = ChkFixAfter(path + ".chk", r.back().line)) {
      if (chk->time && expected.time) {
        EXPECT_EQ(*chk->time, *expected.time);
      }
      if (chk->speed) {
        EXPECT_NEAR(*chk->speed, r.back().raw, 2e-3);
      }
      if (chk->track && r.back().bCourse) {
        EXPECT_NEAR(*chk->track, r.back().course, 1e-3);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, NmeaReplay, ::testing::ValuesIn(LogFiles()), [](const auto& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

}  // namespace
