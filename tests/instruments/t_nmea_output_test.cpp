// NMEA output: navigation states and the sentences they give, byte for byte with their
// checksums (the rotation, the groups, the no-data forms, the limits), the position text's
// rounding, and the waypoint names an autopilot receives.
#include <cmath>
#include <cstring>
#include <vector>

#include "nav/t_nav_twr.h"
#include "nmea_fixture.h"
#include "util/u_convert.h"

namespace {

// The sink is a plain function pointer and cannot capture, so the sentences are gathered in a
// global that cycle() clears.
std::vector<std::string> g_sent;
void Collect(const char* pc) { g_sent.emplace_back(pc); }

constexpr U32 kNow = 1797289509;  // 2026-12-14 23:05:09 UTC

class NmeaOutput : public NmeaModule {
 protected:
  void SetUp() override {
    NmeaModule::SetUp();
    T_NMEA_vSetOutputSink(Collect);
    T_NMEA_vResetHeadingState();
    fullState();
  }
  void TearDown() override { T_NMEA_vSetOutputSink(nullptr); }

  // The array reference takes only four-character literals, so an id of another length does not
  // compile. fullState passes 0 as the timeout of the settings and leaves the measured values at
  // 4.
  static void wu(const char (&id)[5], U32 v, U32 timeout = 4) {
    H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE(id), v, P_NORMAL, D_UNKNOWN, nullptr, timeout);
  }
  static void ws(const char (&id)[5], S32 v, U32 timeout = 4) {
    H_DATABASE_bUpdateEverythingS32(FOURCHARID_MAKE(id), v, P_NORMAL, D_UNKNOWN, nullptr, timeout);
  }
  static void wf(const char (&id)[5], double v, U32 timeout = 4) {
    H_DATABASE_bUpdateEverythingFloat(FOURCHARID_MAKE(id), static_cast<float>(v), P_NORMAL, D_UNKNOWN, nullptr,
                                      timeout);
  }
  static void waypoint(U16 slot, const char* pcName, S32 x, S32 y) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.pt = {x, y};
    std::memcpy(wp.sName, pcName, std::min(std::strlen(pcName), sizeof wp.sName));
    T_NAV_TWR_vSetWaypointEntry(slot, &wp);
  }

  // A boat on the equator at 0 deg 15' W with a fix, heading, speed, depth, temperature, and a
  // navigation towards a waypoint at 0 deg 30' E.
  void fullState() {
    g_sNmea.eNmeaTalkerId = NMEA_TALKER_ID_IN;
    T_NMEA_vResetOutputState();
    wu("SNOE", 1, 0);
    wu("SNGE", 1, 0);
    wu("SNNE", 1, 0);
    wu("SDST", 0, 0);
    // Minutes: -330 is -5 h 30, printed by ZDA as -05,30, while the time and date before it stay
    // in UTC.
    ws("SLTZ", -330, 0);
    wf("SDPO", 0.5, 0);
    wu("IPFI", 1);
    ws("ILAT", 0);
    ws("ILON", -27831);  // 0.25 degrees west
    wu("IDTM", kNow);
    wf("IHDG", 123.4);
    wf("ISPD", dConvertToInternal(5.0, D_SPEED, U_KNOTS));
    // Negative is west: it is printed as 3.5,W, and true directions grow by 3.5 to become
    // magnetic, 123.4 to 126.9 in VTG and 50.0 to 53.5 in BWR.
    wf("IMGV", -3.5);
    wf("IHDC", 124.0);
    wf("IHDM", 127.5);
    wf("IDEP", 10.3);
    wf("ITMP", 18.46);
    wu("ISAN", 8);
    wf("IHDP", 0.9);
    wf("IALT", 545.4);
    waypoint(5, "START", 0, 0);
    // The six characters after the D would upset a sentence and each come out as "_", which gives
    // D______. 55662 is twice the 27831 used above for 0.25 degrees.
    waypoint(6, "D,*$!\x01\x7f", 55662, 0);  // 0.5 degrees east
    wu("INIP", 1);
    wu("IOWP", 5);
    wu("IDWP", 6);
    wf("ITRK", 45.0);
    wf("IBRG", 50.0);
    // The sign selects the side: -0.1 is printed as 0.100,R and a positive error as L.
    wf("IXTE", dConvertToInternal(-0.1, D_DISTANCE, U_NAUT_MILES));
    wf("IDTG", dConvertToInternal(12.5, D_DISTANCE, U_NAUT_MILES));
    wf("IDCV", dConvertToInternal(4.0, D_SPEED, U_KNOTS));
    wu("IACE", 0);
    wu("IPPD", 1);
  }

  // One output cycle: the sentences it sent.
  static std::vector<std::string> cycle() {
    g_sent.clear();
    T_NMEA_vHandleTransmit();
    return g_sent;
  }
  static std::vector<std::string> sentences(std::initializer_list<const char*> bodies) {
    std::vector<std::string> v;
    for (const char* b : bodies) v.push_back(NmeaSentence(b));
    return v;
  }
};

const char* const kDPT = "INDPT,9.8,0.5";
const char* const kHDG = "INHDG,127.5,,,3.5,W";
const char* const kHDT = "INHDT,124.0,T";
const char* const kAPB = "INAPB,A,A,0.100,R,N,V,A,45.0,T,D______,50.0,T,50.0,T";
const char* const kBWR = "INBWR,230509,0000.0000,N,00030.0000,E,50.0,T,53.5,M,12.500,N,D______";
const char* const kGLL = "INGLL,0000.0000,N,00015.0000,W,230509,A";
const char* const kVTG = "INVTG,123.4,T,126.9,M,5.0,N,9.3,K";
const char* const kMTW = "INMTW,18.5,C";
const char* const kRMB = "INRMB,A,0.100,R,START,D______,0000.0000,N,00030.0000,E,12.500,50.0,4.0,A";
const char* const kRMC = "INRMC,230509,A,0000.0000,N,00015.0000,W,5.0,123.4,141226,3.5,W";
const char* const kGGA = "INGGA,230509,0000.0000,N,00015.0000,W,1,08,0.9,545.4,M,,,,";
const char* const kZDA = "INZDA,230509,14,12,2026,-05,30";

TEST_F(NmeaOutput, TheRotationSendsEachGroupInItsStep) {
  // Four steps make one rotation. DPT, HDG and HDT go out in each; APB, BWR and MTW in steps 0 and
  // 2, RMB and RMC in 1 and 3; GLL with VTG in step 0 gives way to GGA with ZDA in step 2. The
  // fifth cycle equals the first.
  EXPECT_EQ(cycle(), sentences({kDPT, kHDG, kHDT, kAPB, kBWR, kGLL, kVTG, kMTW}));
  EXPECT_EQ(cycle(), sentences({kDPT, kHDG, kHDT, kRMB, kRMC}));
  EXPECT_EQ(cycle(), sentences({kDPT, kHDG, kHDT, kAPB, kBWR, kGGA, kZDA, kMTW}));
  EXPECT_EQ(cycle(), sentences({kDPT, kHDG, kHDT, kRMB, kRMC}));
  EXPECT_EQ(cycle(), sentences({kDPT, kHDG, kHDT, kAPB, kBWR, kGLL, kVTG, kMTW}));
}

// Each row needs four lists in steps, since the loop below indexes them unchecked; an empty list
// means that nothing may be sent. As a plain function pointer, change takes only lambdas without
// captures.
struct StateCase {
  const char* pcName;
  void (*change)();
  std::vector<std::vector<const char*>> steps;  // sentences of the steps 0, 1, 2 and 3
};

TEST_F(NmeaOutput, NavigationStatesAndTheSentencesTheyGive) {
  const char* const kNoHDG = "INHDG,,,V,,V";
  const char* const kNoHDT = "INHDT,,T";
  const char* const kNoAPB = "INAPB,A,V,,,,V,V,,,,,,,";
  const char* const kNoBWR = "INBWR,,,,,,,,,,,,";
  const char* const kNoRMB = "INRMB,V,,,,,,,,,,,,V";
  const std::vector<StateCase> cases = {
      {"output off: nothing", [] { wu("SNOE", 0, 0); }, {{}, {}, {}, {}}},
      {"GPS group off, no navigation: depth and temperature",
       [] {
         // Two switches act here: SNGE drops HDG, HDT, GLL, VTG, RMC, GGA and ZDA, and INIP at 0
         // drops APB, BWR and RMB.
         wu("SNGE", 0, 0);
         wu("INIP", 0);
       },
       {{kDPT, kMTW}, {kDPT}, {kDPT, kMTW}, {kDPT}}},
      {"no fix: the no-data forms",
       [] { wu("IPFI", 0); },
       {{kDPT, kNoHDG, kNoHDT, kNoAPB, kNoBWR, "INGLL,,,,,,V", "INVTG,,T,,M,,N,,K", kMTW},
        {kDPT, kNoHDG, kNoHDT, kNoRMB, "INRMC,,V,,,,,,,,,"},
        {kDPT, kNoHDG, kNoHDT, kNoAPB, kNoBWR, "INGGA,,,,,,0,,,,,,,,", "INZDA,,,,,,", kMTW},
        {kDPT, kNoHDG, kNoHDT, kNoRMB, "INRMC,,V,,,,,,,,,"}}},
      {"stale depth and temperature, no navigation sentences",
       [] {
         H_DATABASE_vDeleteEntry(FCID_IDEP);
         H_DATABASE_vDeleteEntry(FCID_ITMP);
         wu("SNNE", 0, 0);
       },
       {{"INDPT,,", kHDG, kHDT, kGLL, kVTG, "INMTW,,"},
        {"INDPT,,", kHDG, kHDT, kRMC},
        {"INDPT,,", kHDG, kHDT, kGGA, kZDA, "INMTW,,"},
        {"INDPT,,", kHDG, kHDT, kRMC}}},
      {"talker GP, daylight saving, differential fix",
       [] {
         g_sNmea.eNmeaTalkerId = NMEA_TALKER_ID_GP;
         wu("SDST", 1, 0);
         // A fix of 2 becomes the quality digit of GGA and brings in its last two fields, IDGA as
         // 3.0 and IDGS as four digits, 0017.
         wu("IPFI", 2);
         wf("IDGA", 3.0);
         wu("IDGS", 17);
         wu("INIP", 0);
       },
       {{"GPDPT,9.8,0.5", "GPHDG,127.5,,,3.5,W", "GPHDT,124.0,T", "GPGLL,0000.0000,N,00015.0000,W,230509,A",
         "GPVTG,123.4,T,126.9,M,5.0,N,9.3,K", "GPMTW,18.5,C"},
        {"GPDPT,9.8,0.5", "GPHDG,127.5,,,3.5,W", "GPHDT,124.0,T",
         "GPRMC,230509,A,0000.0000,N,00015.0000,W,5.0,123.4,141226,3.5,W"},
        {"GPDPT,9.8,0.5", "GPHDG,127.5,,,3.5,W", "GPHDT,124.0,T",
         "GPGGA,230509,0000.0000,N,00015.0000,W,2,08,0.9,545.4,M,,,3.0,0017", "GPZDA,230509,14,12,2026,-04,30",
         "GPMTW,18.5,C"},
        {"GPDPT,9.8,0.5", "GPHDG,127.5,,,3.5,W", "GPHDT,124.0,T",
         "GPRMC,230509,A,0000.0000,N,00015.0000,W,5.0,123.4,141226,3.5,W"}}},
      {"cross-track error and distance beyond the limits of RMB",
       [] {
         // Only RMB caps its values: 12 miles become 9.990 and 1500 become 999.900, while APB and
         // BWR print 12.000 and 1500.000.
         wf("IXTE", dConvertToInternal(12.0, D_DISTANCE, U_NAUT_MILES));
         wf("IDTG", dConvertToInternal(1500.0, D_DISTANCE, U_NAUT_MILES));
       },
       {{kDPT, kHDG, kHDT, "INAPB,A,A,12.000,L,N,V,A,45.0,T,D______,50.0,T,50.0,T",
         "INBWR,230509,0000.0000,N,00030.0000,E,50.0,T,53.5,M,1500.000,N,D______", kGLL, kVTG, kMTW},
        {kDPT, kHDG, kHDT, "INRMB,A,9.990,L,START,D______,0000.0000,N,00030.0000,E,999.900,50.0,4.0,A", kRMC},
        {kDPT, kHDG, kHDT, "INAPB,A,A,12.000,L,N,V,A,45.0,T,D______,50.0,T,50.0,T",
         "INBWR,230509,0000.0000,N,00030.0000,E,50.0,T,53.5,M,1500.000,N,D______", kGGA, kZDA, kMTW},
        {kDPT, kHDG, kHDT, "INRMB,A,9.990,L,START,D______,0000.0000,N,00030.0000,E,999.900,50.0,4.0,A", kRMC}}},
      {"values that are not numbers: their sentences' no-data forms",
       [] {
         // One unusable value empties a whole sentence, not just its field. IBRG is the bearing in
         // APB, BWR and RMB, and VTG and RMC need IMGV; GLL, GGA and ZDA use none of the three
         // values and stay full.
         wf("IHDC", NAN);
         wf("IBRG", INFINITY);
         H_DATABASE_vDeleteEntry(FCID_IMGV);
       },
       {{kDPT, kNoHDG, kNoHDT, kNoAPB, kNoBWR, kGLL, "INVTG,,T,,M,,N,,K", kMTW},
        {kDPT, kNoHDG, kNoHDT, kNoRMB, "INRMC,,V,,,,,,,,,"},
        {kDPT, kNoHDG, kNoHDT, kNoAPB, kNoBWR, kGGA, kZDA, kMTW},
        {kDPT, kNoHDG, kNoHDT, kNoRMB, "INRMC,,V,,,,,,,,,"}}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.pcName);
    // fullState also puts the rotation back to step 0 and rewrites the entries an earlier row
    // deleted. It must come before the row's change, whose writes it would otherwise undo.
    fullState();
    T_NMEA_vResetHeadingState();
    c.change();
    for (size_t step = 0; step < 4; ++step) {
      SCOPED_TRACE(step);
      std::vector<std::string> want;
      for (const char* b : c.steps[step]) want.push_back(NmeaSentence(b));
      EXPECT_EQ(cycle(), want);
    }
  }
}

TEST_F(NmeaOutput, HdgCarriesTheDeviationOnceAHeadingSensorToldOne) {
  EXPECT_EQ(cycle().at(1), NmeaSentence(kHDG));
  std::string hdg = "HCHDG,127.5,2.0,E,3.5,W*00";
  // Index 5 is the comma after the address; the zero ends the address there, and the fields start
  // at index 6. The heading values agree with the state (127.5 - 3.5 = 124.0), so only the
  // deviation fields of the next HDG change.
  hdg[5] = '\0';
  T_NMEA_vParseHDG(hdg.data() + 6, port);
  EXPECT_EQ(cycle().at(1), NmeaSentence("INHDG,127.5,2.0,E,3.5,W"));
}

TEST_F(NmeaOutput, WaypointNamesCannotBreakASentenceAndEverySentenceKeepsWithin82Characters) {
  waypoint(5, "ABCDEFGHIJK", 0, 0);
  waypoint(6, "$GPRMC*,\r\nX", 55662, 0);
  // The values are picked for width: 9.5 and 999.0 stay just under the caps of RMB, and the minus
  // sign of -99.9 costs one more character.
  wf("IXTE", dConvertToInternal(-9.5, D_DISTANCE, U_NAUT_MILES));
  wf("IDTG", dConvertToInternal(999.0, D_DISTANCE, U_NAUT_MILES));
  wf("IBRG", 359.9);
  wf("IDCV", dConvertToInternal(-99.9, D_SPEED, U_KNOTS));
  ws("ILAT", -15000000);
  ws("ILON", -20000000);
  for (int step = 0; step < 4; ++step) {
    for (const std::string& s : cycle()) {
      SCOPED_TRACE(s);
      EXPECT_LE(s.size(), 82u);
      // The cuts below count from the end, where the unsigned size of a very short string would
      // wrap, so the test stops here.
      ASSERT_GE(s.size(), 5u);
      EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
      const std::string body = s.substr(1, s.size() - 6);
      // The body is what remains without "$" and the five characters of "*", two digits, CR and
      // LF; building the sentence again from it proves the checksum.
      EXPECT_EQ(s, NmeaSentence(body));
      EXPECT_EQ(body.find_first_of("$*!\r\n"), std::string::npos);
      if (body.starts_with("INRMB") || body.starts_with("INAPB") || body.starts_with("INBWR")) {
        EXPECT_NE(body.find("_GPRMC"), std::string::npos);
      }
    }
  }
}

TEST(NmeaPosition, MinutesAreRoundedBeforeTheDegreesArePrinted) {
  struct Case {
    double lat, lon;
    const char* pcText;
  };
  // 47.99999999 has 59.9999994 minutes, which four decimals turn into 60.0000; with the degrees
  // printed first the text would be 4760.0000 instead of 4800.0000. At 12.5 - 1e-9 the minutes
  // round to 30.0000 and the degrees stay 12. Zero counts as N and E.
  for (const Case& c : {Case{-0.5, -0.25, "0030.0000,S,00015.0000,W,"},
                        Case{47.99999999, 11.999999999, "4800.0000,N,01200.0000,E,"},
                        Case{12.5 - 1e-9, -179.9999999, "1230.0000,N,18000.0000,W,"},
                        Case{0.0, 0.0, "0000.0000,N,00000.0000,E,"},
                        Case{79.12345678, 123.456789, "7907.4074,N,12327.4073,E,"}}) {
    // Twelve characters of latitude, thirteen of longitude and the terminator make exactly 26.
    char ac[26] = {};
    T_NMEA_vPrintPosition({c.lat, c.lon}, ac);
    EXPECT_STREQ(ac, c.pcText) << c.lat << " " << c.lon;
  }
}

}  // namespace
