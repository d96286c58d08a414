// Satellite sentences: the slot items of GSV groups, the in-use bit from GSA, invalid blocks,
// constellation ownership between ports; and the shared receiver logs replayed through the
// port, whose last GSV group and GSA the items must show, in agreement with gpsd's sky report
// in each log's .chk file.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nmea_fixture.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"

namespace {

// These tests feed NMEA satellite sentences to the port and read back the satellite items they
// leave in the database, one packed 32-bit word per slot. Items are looked up by an id built low
// byte first: "IS", then A for GPS or B for GLONASS, then 1 to 9 or a letter, so slot 10 ends in A
// and slot 20 in K. GSA sentences supply the list of satellites in use, so a test sends them
// before the GSV group whose in-use bits it checks. The log test works out the expected sky from
// the raw text with its own small parser and compares it with the slots.
FOURCHARID SlotId(int slot, bool glonass = false) {
  const char c = slot <= 9 ? static_cast<char>('0' + slot) : static_cast<char>('A' + slot - 10);
  return static_cast<FOURCHARID>('I') | (static_cast<FOURCHARID>('S') << 8) |
         (static_cast<FOURCHARID>(glonass ? 'B' : 'A') << 16) | (static_cast<FOURCHARID>(c) << 24);
}

struct Sat {
  U32 prn, el, az, snr;
  bool used;
};

// From the low end: 8 bits of PRN, 7 of elevation, 9 of azimuth, 7 of SNR, and the in-use flag in
// the top bit. A cleared slot is the word 0, so it unpacks to PRN 0.
Sat Unpack(U32 v) { return {v & 0xFF, (v >> 8) & 0x7F, (v >> 15) & 0x1FF, (v >> 24) & 0x7F, (v >> 31) != 0}; }

class NmeaSatellites : public NmeaModule {
 protected:
  void SetUp() override {
    NmeaModule::SetUp();
    T_NMEA_vResetSatelliteState();
  }
  // The fallback is nonzero so that a slot item missing from the database fails a comparison with
  // 0 instead of passing as a cleared slot.
  static U32 slot(int n, bool glonass = false) { return H_DATABASE_u32FetchOr(SlotId(n, glonass), 0xDEADBEEF); }
  void sentence(const std::string& body) {
    feed(NmeaSentence(body));
    receive();
  }
};

TEST_F(NmeaSatellites, GsvGroupFillsSlotsAndClearsTheRest) {
  sentence("GPGSA,A,3,09,07,,,,,,,,,,,1.6,1.0,1.3");
  EXPECT_EQ(u32("IGSM"), 3u);
  sentence("GPGSV,3,1,12,09,88,089,33,07,60,281,44,23,54,124,38,10,44,274,31");
  // A block's slot is (sentence - 1) * 4 + its place in the sentence. PRN 30 is third in sentence
  // 2, hence slot 7, and PRN 20 is slot 8. Their out-of-range values must empty those slots
  // without shifting the later satellites.
  sentence("GPGSV,3,2,12,16,39,051,31,46,37,146,,30,91,262,29,20,24,360,30");
  sentence("GPGSV,3,3,12,27,23,092,32,19,13,123,25,03,07,176,19,05,05,328,");
  const Sat s1 = Unpack(slot(1));
  EXPECT_EQ(s1.prn, 9u);
  EXPECT_EQ(s1.el, 88u);
  EXPECT_EQ(s1.az, 89u);
  EXPECT_EQ(s1.snr, 33u);
  EXPECT_TRUE(s1.used);
  EXPECT_TRUE(Unpack(slot(2)).used);
  EXPECT_FALSE(Unpack(slot(3)).used);
  EXPECT_EQ(Unpack(slot(6)).snr, 0u) << "an empty SNR reads 0 and the satellite stays";
  EXPECT_EQ(Unpack(slot(6)).prn, 46u);
  EXPECT_EQ(slot(7), 0u) << "elevation 91";
  EXPECT_EQ(slot(8), 0u) << "azimuth 360";
  EXPECT_EQ(Unpack(slot(12)).prn, 5u);
  for (int n = 13; n <= 20; ++n) EXPECT_EQ(slot(n), 0u) << "slot " << n;

  // A group that shrinks to two sentences clears from slot 9 on.
  sentence("GPGSV,2,1,08,09,88,089,33,07,60,281,44,23,54,124,38,10,44,274,31");
  // Slots 7 and 8 now carry valid angles, so they must fill again after having been emptied by the
  // first group.
  sentence("GPGSV,2,2,08,16,39,051,31,46,37,146,,30,30,262,29,20,24,308,30");
  EXPECT_EQ(Unpack(slot(8)).prn, 20u);
  for (int n = 9; n <= 20; ++n) EXPECT_EQ(slot(n), 0u) << "slot " << n;

  // A GSA with no PRN marks nothing as used.
  sentence("GPGSA,A,1,,,,,,,,,,,,,,,");
  sentence("GPGSV,1,1,01,09,88,089,33");
  EXPECT_FALSE(Unpack(slot(1)).used);
  EXPECT_EQ(u32("IGSM"), 1u);
}

// Sentence counts past any group the slots can hold, up to the largest a field can spell, leave
// the slots as the last group wrote them.
TEST_F(NmeaSatellites, GsvCountsBeyondTheSlotsChangeNothing) {
  sentence("GPGSV,1,1,04,09,88,089,33,07,60,281,44,23,54,124,38,10,44,274,31");
  std::vector<U32> before;
  for (int n = 1; n <= 20; ++n) before.push_back(slot(n));
  // Shows that the snapshot holds real satellites; otherwise the comparisons below could pass on
  // slots that were never written.
  EXPECT_EQ(Unpack(before[3]).prn, 10u);
  // In each sentence the number equals the count, so it claims to complete its group. The nineteen
  // nines exceed a signed 64-bit integer and 2147483648 is one past a signed 32-bit one. Sentence
  // 6 of 6 is small but would start at slot 21.
  for (const char* pc : {"GPGSV,9999999999999999999,9999999999999999999,12,16,39,051,31",
                         "GPGSV,-9999999999999999999,-9999999999999999999,12,16,39,051,31",
                         "GPGSV,2147483648,2147483648,12,16,39,051,31", "GPGSV,6,6,24,16,39,051,31"}) {
    sentence(pc);
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(slot(n), before[n - 1]) << pc << ", slot " << n;
  }
}

TEST_F(NmeaSatellites, GlonassSlotsAndCombinedGsaPairs) {
  sentence("GNGSA,A,3,09,07,,,,,,,,,,,1.6,1.0,1.3");
  // The second GSA of a pair adds to the list of the first, so 65 counts as in use here, while 67
  // is in neither sentence.
  sentence("GNGSA,A,3,65,66,,,,,,,,,,,1.6,1.0,1.3");
  sentence("GLGSV,1,1,02,65,40,100,30,67,20,200,25");
  EXPECT_TRUE(Unpack(slot(1, true)).used);
  EXPECT_FALSE(Unpack(slot(2, true)).used);
  EXPECT_EQ(Unpack(slot(2, true)).prn, 67u);
  EXPECT_EQ(slot(5, true), 0u);
  // The next pair starts the list anew.
  sentence("GNGSA,A,3,67,,,,,,,,,,,,1.6,1.0,1.3");
  // The empty second half must not wipe 67, which came in the first half, while 65 from the
  // previous pair must be gone.
  sentence("GNGSA,A,3,,,,,,,,,,,,,1.6,1.0,1.3");
  sentence("GLGSV,1,1,02,65,40,100,30,67,20,200,25");
  EXPECT_FALSE(Unpack(slot(1, true)).used);
  EXPECT_TRUE(Unpack(slot(2, true)).used);
}

TEST_F(NmeaSatellites, AWeakerPortWaitsForTheStrongerOneToFallSilent) {
  NMEA_PORT_INFO* strong = port;
  NMEA_PORT_INFO weak = *strong;
  // A larger number is a weaker priority, so adding one makes the copy lose to the original.
  weak.GPSWritePriority = static_cast<ITEM_PRIORITY>(strong->GPSWritePriority + 1);
  // The struct copy also copied this pointer. Without the reset both ports would share one in-use
  // list, and the free at the end of the test would act on the strong port's list.
  weak.pnSatsInUse = nullptr;
  auto parse = [](NMEA_PORT_INFO* p, const std::string& body) {
    std::string s = NmeaSentence(body, "");
    std::string fields = s.substr(7);  // after "$GLGSV,"
    // The parser is called directly because the copied port has no line of its own to receive
    // from. It takes a writable buffer, so each call gets its own string.
    T_NMEA_vParseGLGSV(fields.data(), p);
  };
  parse(strong, "GLGSV,1,1,01,65,40,100,30");
  parse(&weak, "GLGSV,1,1,01,70,40,100,30");
  EXPECT_EQ(Unpack(slot(1, true)).prn, 65u) << "the weaker port is ignored within 3 s";
  L_CLOCK_Sleep(3100);
  parse(&weak, "GLGSV,1,1,01,70,40,100,30");
  EXPECT_EQ(Unpack(slot(1, true)).prn, 70u);
  H_MEMORY_vFree(weak.pnSatsInUse);
}

// The last GSV group and GSA of a log, as the log's own text says them.
struct LastSky {
  std::map<int, Sat> slots;  // slot -> satellite of the last group
  int clearedFrom = 21;      // slots from here on are empty
};

// Each complete GPS group replaces the whole result, so the last complete one wins and an
// unfinished group at the end of the log is ignored.
LastSky LastSkyOf(const std::vector<std::string>& lines) {
  std::vector<int> used;
  std::vector<std::vector<std::string>> group;
  LastSky sky;
  auto fields = [](const std::string& line) {
    std::vector<std::string> f;
    std::string body = line.substr(1, line.find('*') - 1);
    std::stringstream ss(body);
    std::string x;
    while (std::getline(ss, x, ',')) f.push_back(x);
    // getline yields no field after a trailing comma, so an empty last SNR would be lost without
    // this.
    if (!body.empty() && body.back() == ',') f.push_back("");
    return f;
  };
  for (const std::string& line : lines) {
    // substr throws when it starts past the end of the string, so short lines must be skipped
    // before the type is read.
    if (line.size() < 6) continue;
    const std::string type = line.substr(3, 3);
    if (type == "GSA") {
      auto f = fields(line);
      used.clear();
      // Fields 3 to 14 are the twelve PRN places; the values after them are dilution figures and
      // must not be read as satellites.
      for (size_t i = 3; i < 15 && i < f.size(); ++i)
        if (!f[i].empty()) used.push_back(std::stoi(f[i]));
    } else if (type == "GSV" && line.substr(1, 2) == "GP") {
      auto f = fields(line);
      const int count = std::stoi(f[1]), number = std::stoi(f[2]);
      if (number == 1) group.clear();
      group.push_back(f);
      if (number != count) continue;
      sky = LastSky{};
      // A group of three sentences covers slots 1 to 12, so clearing starts at 13, even if its
      // last sentence is only partly filled.
      sky.clearedFrom = count * 4 + 1;
      for (const auto& g : group) {
        const int n = std::stoi(g[2]);
        for (int b = 0; b < 4 && 4 + b * 4 < static_cast<int>(g.size()); ++b) {
          // Empty or absent fields count as 0, matching how the port stores an empty SNR.
          auto num = [&](int k) { return k < static_cast<int>(g.size()) && !g[k].empty() ? std::stoi(g[k]) : 0; };
          Sat s{static_cast<U32>(num(4 + b * 4)), static_cast<U32>(num(5 + b * 4)), static_cast<U32>(num(6 + b * 4)),
                static_cast<U32>(num(7 + b * 4)), false};
          for (int u : used) s.used = s.used || static_cast<U32>(u) == s.prn;
          sky.slots[(n - 1) * 4 + 1 + b] = s;
        }
      }
    }
  }
  return sky;
}

TEST_F(NmeaSatellites, SharedLogsReplayedThroughThePortGiveTheirLastSky) {
  int logsWithSky = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(UNIT_TEST_DATA) + "/nmea")) {
    if (entry.path().extension() != ".log") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      // The binary read keeps the carriage return. It is removed here so that the replay can end
      // each line with exactly one CR LF, whatever the log used.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    const LastSky sky = LastSkyOf(lines);
    if (sky.slots.empty()) continue;
    ++logsWithSky;
    SCOPED_TRACE(entry.path().filename().string());
    // Each log starts from a clean state, so satellites or in-use lists of the previous log cannot
    // affect its result.
    reset();
    T_NMEA_vResetSatelliteState();
    for (const std::string& l : lines) {
      feed(l + "\r\n");
      receive();
    }
    // After the last GSV group only a GSA may still change the in-use bits.
    for (const auto& [n, s] : sky.slots) {
      SCOPED_TRACE("slot " + std::to_string(n));
      const Sat got = Unpack(slot(n));
      EXPECT_EQ(got.prn, s.prn);
      EXPECT_EQ(got.el, s.el);
      EXPECT_EQ(got.az, s.az);
      EXPECT_EQ(got.snr, s.snr);
    }
    // When the last group had five or more sentences this loop has nothing to check, since
    // clearing would start at 21.
    for (int n = sky.clearedFrom; n <= 20; ++n) EXPECT_EQ(slot(n), 0u) << "slot " << n;

    // gpsd's last sky report with satellites agrees on each satellite it lists.
    std::ifstream chk(entry.path().string() + ".chk");
    std::string report;
    // Each match overwrites the one before, leaving the last. A missing .chk file leaves the
    // report empty and fails the assertion below.
    while (std::getline(chk, line))
      if (line.find("\"class\":\"SKY\"") != std::string::npos && line.find("\"satellites\"") != std::string::npos)
        report = line;
    ASSERT_FALSE(report.empty());
    int listed = 0;
    // Each satellite object is cut out by text search, from its PRN key to the next closing brace,
    // which relies on PRN being the first key and on no nested objects.
    for (size_t p = report.find("{\"PRN\":"); p != std::string::npos; p = report.find("{\"PRN\":", p + 1)) {
      const std::string sat = report.substr(p, report.find('}', p) - p);
      auto num = [&](const std::string& key) -> int {
        size_t k = sat.find("\"" + key + "\":");
        // Skips the key, its two quotes and the colon: for "el" that is 2 + 3 characters. The cast
        // drops any fraction, so 33.0 compares as 33.
        return k == std::string::npos ? -1 : static_cast<int>(std::stod(sat.substr(k + key.size() + 3)));
      };
      const int prn = num("PRN");
      bool found = false;
      for (int n = 1; n <= 20 && !found; ++n) {
        const Sat got = Unpack(slot(n));
        if (static_cast<int>(got.prn) != prn) continue;
        found = true;
        // A missing key reads as -1, so an angle the report leaves out is not compared. A missing
        // signal strength is compared as 0 instead.
        if (num("el") >= 0) {
          EXPECT_EQ(static_cast<int>(got.el), num("el")) << "PRN " << prn;
        }
        if (num("az") >= 0) {
          EXPECT_EQ(static_cast<int>(got.az), num("az")) << "PRN " << prn;
        }
        EXPECT_EQ(static_cast<int>(got.snr), std::max(num("ss"), 0)) << "PRN " << prn;
        EXPECT_EQ(got.used, sat.find("\"used\":true") != std::string::npos) << "PRN " << prn;
      }
      EXPECT_TRUE(found) << "PRN " << prn << " of the sky report is in no slot";
      ++listed;
    }
    // Guards against a report whose satellites the text search did not find, which would otherwise
    // pass with nothing compared.
    EXPECT_GT(listed, 0);
  }
  // Keeps the test from passing when the data directory holds no usable logs.
  EXPECT_GE(logsWithSky, 2);
}

}  // namespace
