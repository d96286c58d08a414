// The chart kit's AIS decoder: every target it keeps agrees with what gpsd's gpsdecode makes
// of the same sentences (the shared receiver log, public sample sentences and sentences of
// every supported message built here); "not available" values, fragments, the pool order
// and the full pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ais_encode.h"
#include "platform/chartkit/ais_decoder.h"

namespace {

std::vector<std::string> LogVdmLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("!AIVDM", 0) == 0 || line.rfind("!AIVDO", 0) == 0) out.push_back(line);
  }
  return out;
}

// The value of "key" in one gpsdecode JSON line: a number or the text of a string.
std::optional<std::string> JsonField(const std::string& line, const std::string& key) {
  std::string pat = "\"" + key + "\":";
  size_t p = line.find(pat);
  if (p == std::string::npos) return std::nullopt;
  p += pat.size();
  if (line[p] == '"') {
    size_t e = line.find('"', p + 1);
    return line.substr(p + 1, e - p - 1);
  }
  size_t e = line.find_first_of(",}", p);
  return line.substr(p, e - p);
}

struct Expected {
  std::optional<double> lat, lon, speed, course;
  double posTolerance = 1e-6;  // gpsdecode prints the long-range position to 0.1 degree
  bool bFinePosition = false;   // a finer report placed the target (the test's lines come at once)
  std::optional<unsigned> heading, shiptype;
  std::optional<std::string> name, callsign;
};

// TRUE for a single-sentence message 24 part A, with its MMSI.
bool IsPartA(const std::string& s, uint32_t* pMmsi) {
  if (s.rfind("!AIVDM,1,1,", 0) != 0) return false;
  size_t p = 0;
  for (int i = 0; i < 5; ++i) p = s.find(',', p) + 1;
  std::string payload = s.substr(p, s.find(',', p) - p);
  if (payload.size() < 7) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < 7; ++i) {
    int c = payload[i] - 48;
    v = (v << 6) | static_cast<uint64_t>(c > 40 ? c - 8 : c);
  }
  // 42 bits: type 6, repeat 2, MMSI 30, part 2 (and 2 bits of the name).
  *pMmsi = static_cast<uint32_t>((v >> 4) & 0x3FFFFFFF);
  return (v >> 36) == 24 && ((v >> 2) & 3) == 0;
}

bool HaveGpsdecode() { return std::system("command -v gpsdecode >/dev/null 2>&1") == 0; }

// What gpsdecode reports per MMSI after all lines, keeping, as the decoder does, the last
// available value of each field.
std::map<uint32_t, Expected> OracleOf(const std::vector<std::string>& lines) {
  char tmpl[] = "/tmp/ais_oracle_XXXXXX";
  int fd = mkstemp(tmpl);
  EXPECT_GE(fd, 0);
  {
    std::ofstream out(tmpl);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  close(fd);
  std::string cmd = std::string("gpsdecode < ") + tmpl;
  std::map<uint32_t, Expected> result;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  EXPECT_NE(pipe, nullptr);
  char buf[4096];
  while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr) {
    std::string j = buf;
    auto type = JsonField(j, "type");
    auto mmsi = JsonField(j, "mmsi");
    if (!type || !mmsi) continue;
    int t = std::stoi(*type);
    if (!(t == 1 || t == 2 || t == 3 || t == 5 || t == 9 || t == 18 || t == 19 || t == 24 || t == 27)) continue;
    Expected& e = result[static_cast<uint32_t>(std::stoul(*mmsi))];
    // The pool keeps a fresh finer position, with its speed and course, over a long-range
    // report; gpsdecode shows each message alone.
    const bool bKeepsFinePosition = t == 27 && e.bFinePosition;
    // A report that carries a field as "not available" makes the field unknown again.
    auto lat = JsonField(j, "lat");
    auto lon = JsonField(j, "lon");
    if (lat && lon && !bKeepsFinePosition) {
      if (std::fabs(std::stod(*lat)) <= 90.0 && std::fabs(std::stod(*lon)) <= 180.0) {
        e.lat = std::stod(*lat);
        e.lon = std::stod(*lon);
        e.posTolerance = t == 27 ? 0.05 + 1e-9 : 1e-6;
      } else {
        e.lat.reset();
        e.lon.reset();
      }
    }
    double speedNa = t == 9 ? 1023.0 : t == 27 ? 63.0 : 102.3;
    if (auto v = JsonField(j, "speed"); v && !bKeepsFinePosition) {
      if (std::fabs(std::stod(*v) - speedNa) > 1e-6) e.speed = std::stod(*v); else e.speed.reset();
    }
    if (auto v = JsonField(j, "course"); v && !bKeepsFinePosition) {
      if (std::stod(*v) < 360.0) e.course = std::stod(*v); else e.course.reset();
    }
    if (t != 5 && t != 24 && t != 27 && e.lat) e.bFinePosition = true;
    if (auto v = JsonField(j, "heading")) {
      if (std::stoul(*v) < 360) e.heading = static_cast<unsigned>(std::stoul(*v)); else e.heading.reset();
    }
    if (auto v = JsonField(j, "shiptype")) {
      if (std::stoul(*v) != 0) e.shiptype = static_cast<unsigned>(std::stoul(*v)); else e.shiptype.reset();
    }
    if (auto v = JsonField(j, "shipname")) {
      if (!v->empty()) e.name = *v; else e.name.reset();
    }
    if (auto v = JsonField(j, "callsign")) {
      if (!v->empty()) e.callsign = *v; else e.callsign.reset();
    }
  }
  std::remove(tmpl);
  return result;
}

// Standard-length sentences of every supported message, "not available" values among them.
std::vector<std::string> BuiltSentences() {
  std::vector<std::string> v;
  auto add = [&v](const AisBits& b, int seq = 1) {
    for (const std::string& s : AisSentences(b, 60, seq)) v.push_back(s);
  };
  add(AisMsg1(211000001, 0, 20, 123, -7384200, 32456700, 2705, 271, 31));
  add(AisMsg1(211000002, 3, -128, 1023, 181 * 600000, 91 * 600000, 3600, 511, 60, 2));
  add(AisMsg1(211000003, 15, -40, 0, -108000000, -54000000, 0, 0, 0, 3));
  add(AisMsg5(211000001, 9134270, "DABC1", "NORDIC STAR", 70, 100, 20, 5, 10, 5, 15, 14, 0, 122, "HAMBURG"), 3);
  add(AisMsg5(211000002, 0, "", "", 0, 0, 0, 0, 0, 0, 0, 24, 60, 0, ""), 4);
  add(AisMsg18(211000004, 53, 6543210, -1234567, 1234, 123, 12));
  add(AisMsg18(211000005, 1023, 181 * 600000, 91 * 600000, 3600, 511, 63));
  add(AisMsg19(211000006, 88, 10000000, 20000000, 900, 90, 40, "SEA SPRITE", 37));
  add(AisMsg24A(211000007, "LITTLE ONE"));
  add(AisMsg24B(211000007, 36, "CALL7"));
  add(AisMsg9(111000008, 1200, 140, -3000000, 27000000, 1800, 5));
  return v;
}

// Sample sentences published with the public AIS decoding guides.
const std::vector<std::string> kGuideSamples = {
    "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C",
    "!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C",
    "!AIVDM,2,2,1,A,88888888880,2*25",
};

class AisDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    pool = std::make_unique<AISPOOL>();
    ais_InitStruct(pool.get());
  }
  std::uint32_t decode(const std::string& s, UT_TIMEOFS t = 1000) {
    std::uint32_t count = 0, num = 0;
    return ais_DecodeVDM(pool.get(), &count, &num, s.c_str() + (s[0] == '!' ? 1 : 0), &t);
  }
  const aisTargetINFO* find(std::uint32_t mmsi) const {
    for (std::uint32_t i = 0; i < pool->NumOfTargets; ++i)
      if (pool->TargetStruct[i].aisInfo.MMSI == mmsi) return &pool->TargetStruct[i].aisInfo;
    return nullptr;
  }
  std::unique_ptr<AISPOOL> pool;
};

TEST_F(AisDecoder, TargetsAgreeWithGpsdecode) {
  if (!HaveGpsdecode()) {
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
      FAIL() << "gpsdecode (Debian package gpsd-clients) is missing; scripts/test installs it";
    GTEST_SKIP() << "gpsdecode not installed";
  }
  std::vector<std::string> lines = LogVdmLines(std::string(UNIT_TEST_DATA) + "/nmea/ais-1.log");
  ASSERT_GT(lines.size(), 100u);
  for (const std::string& s : kGuideSamples) lines.push_back(s);
  for (const std::string& s : BuiltSentences()) lines.push_back(s);
  std::map<uint32_t, Expected> oracle = OracleOf(lines);
  ASSERT_GT(oracle.size(), 30u);
  for (const std::string& s : lines) decode(s);
  std::set<uint32_t> lonePartA;
  for (const std::string& s : lines) {
    uint32_t mmsi = 0;
    if (IsPartA(s, &mmsi)) lonePartA.insert(mmsi);
  }
  for (const auto& [mmsi, e] : oracle)
    if (e.name) lonePartA.erase(mmsi);

  for (const auto& [mmsi, e] : oracle) {
    SCOPED_TRACE("MMSI " + std::to_string(mmsi));
    const aisTargetINFO* t = find(mmsi);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->validityFlag[MMSI_FLAG_INDEX]);
    if (e.lat) {
      ASSERT_TRUE(t->validityFlag[SHIPPOS_FLAG_INDEX]);
      EXPECT_NEAR(t->Latitude, *e.lat, e.posTolerance);
      EXPECT_NEAR(t->Longitude, *e.lon, e.posTolerance);
    } else {
      EXPECT_FALSE(t->validityFlag[SHIPPOS_FLAG_INDEX]);
    }
    EXPECT_EQ(static_cast<bool>(t->validityFlag[SOG_FLAG_INDEX]), e.speed.has_value());
    if (e.speed) {
      EXPECT_NEAR(t->Sog, *e.speed, 1e-6);
    }
    EXPECT_EQ(static_cast<bool>(t->validityFlag[COG_FLAG_INDEX]), e.course.has_value());
    if (e.course) {
      EXPECT_NEAR(t->Cog, *e.course, 1e-6);
    }
    EXPECT_EQ(static_cast<bool>(t->validityFlag[TRUEHEAD_FLAG_INDEX]), e.heading.has_value());
    if (e.heading) {
      EXPECT_EQ(t->TrueHeading, *e.heading);
    }
    EXPECT_EQ(static_cast<bool>(t->validityFlag[SHIPTYPE_FLAG_INDEX]), e.shiptype.has_value());
    if (e.shiptype) {
      EXPECT_EQ(t->ShipType, *e.shiptype);
    }
    // gpsdecode shows message 24 only once both parts arrived; the decoder keeps a part A
    // whose part B never comes (the log has such targets).
    if (!lonePartA.count(mmsi)) {
      EXPECT_EQ(static_cast<bool>(t->validityFlag[NAME_FLAG_INDEX]), e.name.has_value());
    }
    if (e.name) {
      EXPECT_STREQ(reinterpret_cast<const char*>(t->Name), e.name->c_str());
    }
    EXPECT_EQ(static_cast<bool>(t->validityFlag[CALLSIGN_FLAG_INDEX]), e.callsign.has_value());
    if (e.callsign) {
      EXPECT_STREQ(reinterpret_cast<const char*>(t->CallSign), e.callsign->c_str());
    }
  }
}

TEST_F(AisDecoder, NotAvailableValuesLeaveTheirFlagsClearAndKeepTheLastValue) {
  for (const std::string& s : AisSentences(AisMsg1(211000001, 0, 20, 123, 6000000, 3000000, 2705, 271, 31))) decode(s);
  for (const std::string& s : AisSentences(AisMsg1(211000001, 15, -128, 1023, 181 * 600000, 91 * 600000, 3600, 511, 60)))
    ASSERT_EQ(decode(s), AIS_OK);
  const aisTargetINFO* t = find(211000001);
  ASSERT_NE(t, nullptr);
  for (int f : {NAVSTATUS_FLAG_INDEX, ROT_FLAG_INDEX, SOG_FLAG_INDEX, COG_FLAG_INDEX, SHIPPOS_FLAG_INDEX,
                TRUEHEAD_FLAG_INDEX, UTCSEC_FLAG_INDEX})
    EXPECT_FALSE(t->validityFlag[f]) << "flag " << f;
  EXPECT_TRUE(t->validityFlag[MMSI_FLAG_INDEX]);
  EXPECT_DOUBLE_EQ(t->Latitude, 5.0);
  EXPECT_DOUBLE_EQ(t->Longitude, 10.0);

  for (const std::string& s : AisSentences(AisMsg5(211000001, 0, "", "", 0, 0, 0, 0, 0, 0, 0, 24, 60, 0, "")))
    ASSERT_EQ(decode(s), AIS_OK);
  for (int f : {IMO_FLAG_INDEX, CALLSIGN_FLAG_INDEX, NAME_FLAG_INDEX, SHIPTYPE_FLAG_INDEX, SHIPDIM_FLAG_INDEX,
                ETA_FLAG_INDEX, DRAUGHT_FLAG_INDEX, DEST_FLAG_INDEX})
    EXPECT_FALSE(t->validityFlag[f]) << "flag " << f;

  for (const std::string& s : AisSentences(AisMsg9(111000008, 4095, 1023, 0, 0, 3600, 60))) decode(s);
  const aisTargetINFO* sar = find(111000008);
  ASSERT_NE(sar, nullptr);
  EXPECT_FALSE(sar->validityFlag[ALTITUDE_FLAG_INDEX]);
  EXPECT_FALSE(sar->validityFlag[SOG_FLAG_INDEX]);
  EXPECT_TRUE(sar->validityFlag[SHIPPOS_FLAG_INDEX]);
}

TEST_F(AisDecoder, StaticAndVoyageDataOfMessageFive) {
  for (const std::string& s :
       AisSentences(AisMsg5(211000001, 9134270, "DABC1", "NORDIC STAR", 70, 100, 20, 5, 10, 5, 15, 14, 30, 122, "HAMBURG")))
    ASSERT_EQ(decode(s, 4242), AIS_OK);
  const aisTargetINFO* t = find(211000001);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->LastMsg, 5);
  EXPECT_EQ(t->IMO, 9134270u);
  EXPECT_STREQ(reinterpret_cast<const char*>(t->Destination), "HAMBURG");
  EXPECT_DOUBLE_EQ(t->Draught, 12.2);
  EXPECT_EQ(t->ShipDimension.DimBow_A, 100u);
  EXPECT_EQ(t->ShipDimension.DimStarboard_D, 10u);
  EXPECT_EQ(t->Eta.Month, 5);
  EXPECT_EQ(t->Eta.Minute, 30);
  EXPECT_EQ(pool->TargetStruct[0].ReceiveLastTime, 4242);
}

TEST_F(AisDecoder, FragmentsAreAssembledPerSequenceAndChannel) {
  std::vector<std::string> a = AisSentences(AisMsg5(211000001, 1, "A", "FIRST", 30, 1, 1, 1, 1, 1, 1, 1, 1, 1, "X"), 60, 3);
  std::vector<std::string> b = AisSentences(AisMsg5(211000002, 2, "B", "SECOND", 30, 1, 1, 1, 1, 1, 1, 1, 1, 1, "Y"), 60, 4);
  ASSERT_EQ(a.size(), 2u);
  std::uint32_t count = 0, num = 0;
  UT_TIMEOFS t = 5;
  ASSERT_EQ(ais_DecodeVDM(pool.get(), &count, &num, a[0].c_str() + 1, &t), AIS_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(num, 1u);
  EXPECT_EQ(pool->NumOfTargets, 0u) << "a first fragment alone makes no target";
  ASSERT_EQ(decode(b[0]), AIS_OK);
  ASSERT_EQ(decode(b[1]), AIS_OK);
  ASSERT_EQ(decode(a[1]), AIS_OK);
  ASSERT_NE(find(211000001), nullptr);
  ASSERT_NE(find(211000002), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(find(211000001)->Name), "FIRST");

  // A second fragment without its first, or a first fragment repeated, loses the message.
  ais_InitStruct(pool.get());
  EXPECT_EQ(decode(a[1]), AIS_ERR_FRAGMENT);
  EXPECT_EQ(decode(a[0]), AIS_OK);
  EXPECT_EQ(decode(a[0]), AIS_OK);
  EXPECT_EQ(decode(a[1]), AIS_OK);
  EXPECT_EQ(pool->NumOfTargets, 1u);
  // A new start throws away a half-assembled message on the same sequence id.
  ais_InitStruct(pool.get());
  EXPECT_EQ(decode(a[0]), AIS_OK);
  ais_InitStruct(pool.get());
  EXPECT_EQ(decode(a[1]), AIS_ERR_FRAGMENT);
}

TEST_F(AisDecoder, MalformedSentencesLeaveThePoolUnchanged) {
  std::string good = AisSentences(AisMsg1(211000001, 0, 0, 10, 0, 0, 0, 0, 0))[0];
  ASSERT_EQ(decode(good), AIS_OK);
  AISPOOL before = *pool;
  std::string badSum = good;
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {badSum, AIS_ERR_FORMAT},
      {AisSentence("AIVDM,1,1,,A,1x0000,0"), AIS_ERR_PAYLOAD},                 // not a six-bit character
      {AisSentence("AIVDM,1,1,,A,13u?et,0"), AIS_ERR_PAYLOAD},                  // too short for message 1
      {AisSentence("AIVDM,1,1,,A,400000000000000000000000000,0"), AIS_ERR_UNSUPPORTED},
      {AisSentence("AIVDM,1,1,,A,,0"), AIS_ERR_PAYLOAD},
      {AisSentence("AIVDM,0,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0"), AIS_ERR_FORMAT},
      {AisSentence("AIVDM,1,2,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0"), AIS_ERR_FORMAT},
      {AisSentence("AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,7"), AIS_ERR_FORMAT},
      {AisSentence("AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D"), AIS_ERR_FORMAT},
      {AisSentence("GPGGA,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0"), AIS_ERR_FORMAT},
      {"AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*", AIS_ERR_FORMAT},
  };
  for (const auto& [s, code] : cases) {
    SCOPED_TRACE(s);
    EXPECT_EQ(decode(s), code);
    EXPECT_EQ(std::memcmp(&before, pool.get(), sizeof before), 0);
  }
  std::uint32_t count = 0, num = 0;
  EXPECT_EQ(ais_DecodeVDM(nullptr, &count, &num, good.c_str(), nullptr), AIS_ERR_ARGUMENT);
  EXPECT_EQ(ais_DecodeVDM(pool.get(), &count, &num, nullptr, nullptr), AIS_ERR_ARGUMENT);
}

TEST_F(AisDecoder, PoolKeepsMmsiOrderAndRefusesTheHundredAndFiftyFirstTarget) {
  // MMSIs in a shuffled order, each with its own receive time.
  for (std::uint32_t i = 0; i < AIS_POOL_SIZE; ++i) {
    std::uint32_t mmsi = 200000000 + (i * 7919) % AIS_POOL_SIZE;
    ASSERT_EQ(decode(AisSentences(AisMsg18(mmsi, 10, 0, 0, 0, 0, 0))[0], static_cast<UT_TIMEOFS>(mmsi % 1000)), AIS_OK);
  }
  ASSERT_EQ(pool->NumOfTargets, AIS_POOL_SIZE);
  for (std::uint32_t i = 0; i < AIS_POOL_SIZE; ++i) {
    EXPECT_EQ(pool->TargetStruct[i].aisInfo.MMSI, 200000000 + i);
    EXPECT_EQ(pool->TargetStruct[i].ReceiveLastTime, static_cast<UT_TIMEOFS>((200000000 + i) % 1000));
  }
  AISPOOL before = *pool;
  EXPECT_EQ(decode(AisSentences(AisMsg18(100000000, 10, 0, 0, 0, 0, 0))[0]), AIS_ERR_POOL_FULL);
  EXPECT_EQ(std::memcmp(&before, pool.get(), sizeof before), 0);
  // A known target is still updated in a full pool.
  EXPECT_EQ(decode(AisSentences(AisMsg18(200000005, 77, 0, 0, 0, 0, 0))[0], 9999), AIS_OK);
  EXPECT_DOUBLE_EQ(pool->TargetStruct[5].aisInfo.Sog, 7.7);
  EXPECT_EQ(pool->TargetStruct[5].ReceiveLastTime, 9999);
}

// A long-range report (message 27: a tenth of a minute, whole knots and degrees) does not move
// a target whose finer report is fresh (not older than 3 minutes), nor its speed and course;
// after three minutes without a finer report it does, and a target heard only by long-range
// reports is placed by them as decoded.
TEST_F(AisDecoder, ALongRangeReportKeepsAFreshFinerPosition) {
  auto longRange = [](uint32_t mmsi, int64_t lonTenthMin, int64_t latTenthMin) {
    AisBits b;
    b.u(27, 6).u(0, 2).u(mmsi, 30).u(0, 1).u(0, 1).u(0, 4).s(lonTenthMin, 18).s(latTenthMin, 17).u(12, 6).u(90, 9)
        .u(0, 1).u(0, 1);
    return AisSentences(b)[0];
  };
  const int64_t lon = 6001234, lat = 3000567;  // 1/10,000 minute, off the long-range grid
  const double fineLon = lon / 600000.0, fineLat = lat / 600000.0;
  ASSERT_EQ(decode(AisSentences(AisMsg18(211000002, 52, lon, lat, 1234, 123, 30))[0], 1000), AIS_OK);
  struct Case {
    UT_TIMEOFS t;
    bool bMoved;
  };
  for (const Case& c : {Case{1000, false}, Case{1179, false}, Case{1180, true}}) {
    SCOPED_TRACE(c.t);
    ASSERT_EQ(decode(AisSentences(AisMsg18(211000002, 52, lon, lat, 1234, 123, 30))[0], 1000), AIS_OK);
    ASSERT_EQ(decode(longRange(211000002, 600, 300), c.t), AIS_OK);
    const aisTargetINFO* t = find(211000002);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->LastMsg, 27);
    EXPECT_DOUBLE_EQ(t->Longitude, c.bMoved ? 1.0 : fineLon);
    EXPECT_DOUBLE_EQ(t->Latitude, c.bMoved ? 0.5 : fineLat);
    EXPECT_DOUBLE_EQ(t->Sog, c.bMoved ? 12.0 : 5.2);
    EXPECT_DOUBLE_EQ(t->Cog, c.bMoved ? 90.0 : 123.4);
  }
  // Heard only by long-range reports.
  ASSERT_EQ(decode(longRange(211000003, -600, 301), 1000), AIS_OK);
  const aisTargetINFO* t = find(211000003);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->Longitude, -1.0);
  EXPECT_DOUBLE_EQ(t->Latitude, 301 / 600.0);
  // A target removed and heard again starts without a finer report.
  for (std::uint32_t i = 0; i < pool->NumOfTargets; ++i)
    if (pool->TargetStruct[i].aisInfo.MMSI == 211000002) ais_RemoveTarget(pool.get(), i);
  ASSERT_EQ(decode(longRange(211000002, 600, 300), 1001), AIS_OK);
  EXPECT_DOUBLE_EQ(find(211000002)->Latitude, 0.5);
}

TEST_F(AisDecoder, RemovalMovesLaterEntriesDownWithTheirTimesAndAlarms) {
  for (std::uint32_t mmsi : {300u, 100u, 200u}) decode(AisSentences(AisMsg18(mmsi, 10, 0, 0, 0, 0, 0))[0], static_cast<UT_TIMEOFS>(mmsi));
  pool->TargetStruct[2].bAisAlarmActive = 1;
  std::strcpy(pool->TargetStruct[2].sAlarmString, "alarm 300");
  ASSERT_EQ(ais_RemoveTarget(pool.get(), 1), AIS_OK);
  ASSERT_EQ(pool->NumOfTargets, 2u);
  EXPECT_EQ(pool->TargetStruct[1].aisInfo.MMSI, 300u);
  EXPECT_EQ(pool->TargetStruct[1].ReceiveLastTime, 300);
  EXPECT_TRUE(pool->TargetStruct[1].bAisAlarmActive);
  EXPECT_STREQ(pool->TargetStruct[1].sAlarmString, "alarm 300");
  EXPECT_EQ(pool->TargetStruct[2].aisInfo.validTarget, 0);
  EXPECT_EQ(ais_RemoveTarget(pool.get(), 2), AIS_ERR_ARGUMENT);
  // A new target after a removal does not inherit the removed one's flags.
  decode(AisSentences(AisMsg18(400, 10, 0, 0, 0, 0, 0))[0]);
  EXPECT_FALSE(pool->TargetStruct[2].bAisAlarmActive);
}

}  // namespace
