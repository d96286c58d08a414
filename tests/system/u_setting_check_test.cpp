// The settings registry: which ids are defined, and the kind and range check of a setting's
// value that the settings load, the store-demo script, the PC link and the test station use.
#include "system/u_setting_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>

#include "system/data_types.h"
#include "system/lm_log.h"

namespace {

// Wraps a whole-number value for the check. Settings that can be negative use the same member: the
// speed calibration -20 is cast to U32, arrives as 0xFFFFFFEC and is accepted for SCAS, while
// 0xFFFFFFFF for the on/off setting SVSO is refused. The setting's id, not the value, decides how
// the bits are read.
DB_DATA_TYPE U(U32 u32) {
  DB_DATA_TYPE v{};
  v.u32Val = u32;
  return v;
}

// Wraps a value for a float setting. Lengths go in as metres whatever unit the case is named
// after, so a 60 ft range is passed as 60 * 0.3048 = 18.288 and falls below the 20 m limit of
// SSBR.
DB_DATA_TYPE F(float f) {
  DB_DATA_TYPE v{};
  v.fVal = f;
  return v;
}

// One expected result per id drives three functions, which must agree about it. The value is 0
// throughout, so a setting that refuses 0, such as STON in the next test, does not fit this table:
// its SETTING_OUT_OF_RANGE would make the last check expect FALSE from U_SETTING_bIsSetting. In
// the numbered ids the first digit is the profile and the last two are the row, so S401 fails by
// its profile and S146 by its row.
TEST(SettingRegistry, DefinedIdsAreTheNamedIdsAndTheProfileRows) {
  const struct {
    FOURCHARID id;
    SETTING_CHECK e;  // for the value 0
  } cases[] = {
      {FCID_SSDL, SETTING_OK},                            // a named setting
      {FCID_SMDL, SETTING_OK},                            // a header setting
      {FCID_CCST, SETTING_NOT_A_SETTING},                 // named, but a state
      {FCID_NVER, SETTING_NOT_A_SETTING},                 // the format mark
      {FOURCHARID_MAKE("SZZZ"), SETTING_NOT_DEFINED},     // a slot no setting uses
      {FOURCHARID_MAKE("S000"), SETTING_NOT_DEFINED},     // slot 0, where foreign ids land
      {FOURCHARID_MAKE("sSPL"), SETTING_NOT_DEFINED},     // ids are case-sensitive
      {FOURCHARID_MAKE("S101"), SETTING_OK},              // chart profile 1, row 0
      {FOURCHARID_MAKE("S159"), SETTING_OK},              // sonar profile 1, row 5
      {FOURCHARID_MAKE("S357"), SETTING_OK},              // sonar profile 3, last row
      {FOURCHARID_MAKE("S146"), SETTING_NOT_DEFINED},     // no profile row has 46
      {FOURCHARID_MAKE("S401"), SETTING_NOT_DEFINED},     // there are three profiles
  };
  for (const auto& c : cases) {
    // The id is printed in hex on failure because that shows two digits for each of its four
    // characters, with 53 standing for S.
    EXPECT_EQ(U_SETTING_eCheck(c.id, U(0)), c.e) << std::hex << c.id;
    // Being defined is the wider property: CCST and NVER are no settings but still count as
    // defined, and SETTING_NOT_DEFINED alone gives FALSE. The comparison is with TRUE itself, so
    // another nonzero return value would fail.
    EXPECT_EQ(U_SETTING_bIsDefinedId(c.id), c.e != SETTING_NOT_DEFINED ? TRUE : FALSE) << std::hex << c.id;
    // The narrower property: for CCST the line above expects TRUE and this one FALSE.
    EXPECT_EQ(U_SETTING_bIsSetting(c.id), c.e == SETTING_OK ? TRUE : FALSE) << std::hex << c.id;
  }
}

// Most limits are pinned from one or both sides, often by the last accepted value next to the
// first refused one. An AIS time of 99:99 is 99 * 60 + 99 = 6039 seconds and passes, and 6040 does
// not. Some settings take a list of values instead of a span, so a number between two good ones
// must fail as well: 5 is a choice of SSSV but 4 is not, and transducer 25 is refused although 35
// is accepted. When a limit or a choice changes, the rows on both sides of it have to change
// together.
TEST(SettingRegistry, ValuesAreCheckedAgainstTheSettingsKindAndRange) {
  // NaN compares false with every bound, so a check that only asks whether a value is below the
  // minimum or above the maximum would let it through. The table therefore expects a result of its
  // own for it.
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  // Used with a minus sign for SNAO. The expected result is SETTING_WRONG_TYPE and not
  // SETTING_OUT_OF_RANGE, so whether a float is finite has to be decided before its range is
  // looked at.
  const float fInf = std::numeric_limits<float>::infinity();
  const struct {
    // Printed when the row fails. Many rows share an id, so the id alone would not tell which one
    // it was.
    const char* what;
    FOURCHARID id;
    // Built with U or F to suit the setting's kind. A plain number given to F for a whole-number
    // setting would put the bit pattern of a float before the check: 1.0f is 0x3F800000, not 1.
    DB_DATA_TYPE value;
    // In this table SETTING_WRONG_TYPE is expected just for the NaN and the infinity. A whole
    // number that does not suit its setting is SETTING_OUT_OF_RANGE, even where it is an item id
    // of the wrong sort, such as QBRG in the sonar readout slot SIS2.
    SETTING_CHECK e;
  } cases[] = {
      {"on", FCID_SICE, U(1), SETTING_OK},
      {"off", FCID_SICE, U(0), SETTING_OK},
      {"on/off of 0x100 (on as a number, off as a boolean)", FCID_SICE, U(0x100), SETTING_OUT_OF_RANGE},
      {"on/off of 2", FCID_SSEN, U(2), SETTING_OUT_OF_RANGE},
      {"a view enable of -1", FCID_SVSO, U(0xFFFFFFFF), SETTING_OUT_OF_RANGE},
      {"depth in feet", FCID_SUDP, U(U_FEET), SETTING_OK},
      {"the last unit with a text", FCID_SUTE, U(U_KPA), SETTING_OK},
      {"minutes have no text", FCID_SUHD, U(U_MINUTES), SETTING_OUT_OF_RANGE},
      {"a unit past the texts", FCID_SUSP, U(U_KPA + 1), SETTING_OUT_OF_RANGE},
      {"a unit far out", FCID_SUDS, U(0x80000000), SETTING_OUT_OF_RANGE},
      {"the last language", FCID_SLNG, U(26), SETTING_OK},
      {"a language past the table", FCID_SLNG, U(27), SETTING_OUT_OF_RANGE},
      {"a depth", FCID_SSLD, F(12.5f), SETTING_OK},
      {"a negative offset", FCID_SDPO, F(-0.3f), SETTING_OK},
      {"a depth that is no number", FCID_SSLD, F(fNaN), SETTING_WRONG_TYPE},
      {"an infinite distance", FCID_SNAO, F(-fInf), SETTING_WRONG_TYPE},
      {"depth lines on", FCID_SSDL, U(3), SETTING_OK},
      {"depth lines past the count the scale divides by", FCID_SSDL, U(0xFFFFFFFF), SETTING_OUT_OF_RANGE},
      {"a split share of the slider", FCID_SZD2, U(80), SETTING_OK},
      {"a split share past the slider", FCID_SZD2, U(81), SETTING_OUT_OF_RANGE},
      {"a negative split share", FCID_SZC1, U(static_cast<U32>(-30)), SETTING_OUT_OF_RANGE},
      {"both down beams", FCID_SSSV, U(5), SETTING_OK},
      {"a beam of no choice", FCID_SSSV, U(4), SETTING_OUT_OF_RANGE},
      {"the widest A-scope", FCID_SSRT, F(2.0f), SETTING_OK},
      {"an A-scope wider than its choices", FCID_SSRT, F(2.5f), SETTING_OUT_OF_RANGE},
      {"an A-scope style past its choices", FCID_SSRW, U(101), SETTING_OUT_OF_RANGE},
      {"the brightest backlight", FCID_SBAK, U(10), SETTING_OK},
      {"a backlight past its levels", FCID_SBAK, U(1001), SETTING_OUT_OF_RANGE},
      {"the lowest speed calibration", FCID_SCAS, U(static_cast<U32>(-20)), SETTING_OK},
      {"a speed calibration past its range", FCID_SCAS, U(21), SETTING_OUT_OF_RANGE},
      {"no key-tone pitch", FCID_STON, U(0), SETTING_OUT_OF_RANGE},
      {"a chart scale below the scale table", FCID_SNBS, U(8), SETTING_OUT_OF_RANGE},
      {"random track colours", FCID_SNRC, U(16), SETTING_OK},
      // Sonar.
      {"the finest chart speed", FCID_SSSP, U(10), SETTING_OK},
      {"a chart speed past its bar", FCID_SSSP, U(11), SETTING_OUT_OF_RANGE},
      {"no fish sensitivity", FCID_SSFS, U(0), SETTING_OUT_OF_RANGE},
      {"the ice flasher's last palette", FCID_SSPL, U(22), SETTING_OK},
      {"a palette past the ice flasher's", FCID_SSPL, U(23), SETTING_OUT_OF_RANGE},
      {"the TVG adjustment's default above its bar", FCID_SSST, U(256), SETTING_OK},
      {"a negative TVG adjustment", FCID_SSST, U(static_cast<U32>(-1)), SETTING_OUT_OF_RANGE},
      {"the strongest noise filter", FCID_SSNF, U(125), SETTING_OK},
      {"a noise filter between its steps", FCID_SSNF, U(60), SETTING_OUT_OF_RANGE},
      {"the A-scope flasher", FCID_SSRF, U(67), SETTING_OK},
      {"a flasher style of no choice", FCID_SSRF, U(68), SETTING_OUT_OF_RANGE},
      {"the lowest 50 kHz sensitivity", FCID_SSS5, U(static_cast<U32>(-10)), SETTING_OK},
      {"a 50 kHz sensitivity past its slider", FCID_SSS5, U(static_cast<U32>(-11)), SETTING_OUT_OF_RANGE},
      {"no side beam", FCID_SSWV, U(0), SETTING_OUT_OF_RANGE},
      // Display, sound and navigation.
      {"the last colour palette", FCID_SPAL, U(4), SETTING_OK},
      {"a colour palette past the table", FCID_SPAL, U(5), SETTING_OUT_OF_RANGE},
      {"readouts as a column", FCID_SDBO, U(2), SETTING_OK},
      {"a readout option past the column", FCID_SDBO, U(3), SETTING_OUT_OF_RANGE},
      {"tenths never stored as 'the setting decides'", FCID_SFMT, U(0), SETTING_OUT_OF_RANGE},
      {"a 24-hour clock", FCID_SITF, U(4), SETTING_OK},
      {"a time format of no choice", FCID_SITF, U(2), SETTING_OUT_OF_RANGE},
      {"the longest track-point interval", FCID_SNTI, U(60), SETTING_OK},
      {"a track-point interval of no choice", FCID_SNTI, U(2), SETTING_OUT_OF_RANGE},
      {"the zone farthest west", FCID_SLTZ, U(static_cast<U32>(-660)), SETTING_OK},
      {"a zone past the list", FCID_SLTZ, U(841), SETTING_OUT_OF_RANGE},
      {"the longest AIS course line", FCID_STCL, U(3600), SETTING_OK},
      {"a heading offset past the slider", FCID_SCHO, U(static_cast<U32>(-31)), SETTING_OUT_OF_RANGE},
      {"AIS tracking of 2", FCID_SAIS, U(2), SETTING_OUT_OF_RANGE},
      // Sonar, NMEA and system flags and choices.
      {"contour mode of 2", FCID_SITM, U(2), SETTING_OUT_OF_RANGE},
      {"the highest imaging contrast", FCID_SSSN, U(20), SETTING_OK},
      {"no imaging contrast", FCID_SSSN, U(0), SETTING_OUT_OF_RANGE},
      {"the slanted three-pane layout", FCID_SSQL, U(3), SETTING_OK},
      {"a four-pane layout of no choice", FCID_SSQL, U(4), SETTING_OUT_OF_RANGE},
      {"automatic position source", FCID_SGPP, U(14), SETTING_OK},
      {"the network GPS", FCID_SGPP, U(4), SETTING_OK},
      {"no position source", FCID_SGPP, U(0), SETTING_OUT_OF_RANGE},
      {"a position source past automatic", FCID_SGPP, U(15), SETTING_OUT_OF_RANGE},
      {"GPS sentences of 2", FCID_SNGE, U(2), SETTING_OUT_OF_RANGE},
      {"the custom user mode", FCID_SUSR, U(2), SETTING_OK},
      {"no user mode", FCID_SUSR, U(0), SETTING_OUT_OF_RANGE},
      {"the Asian language region", FCID_SLNS, U(1), SETTING_OK},
      {"a language region past Asian", FCID_SLNS, U(2), SETTING_OUT_OF_RANGE},
      {"a system view enable of 2", FCID_SVGD, U(2), SETTING_OUT_OF_RANGE},
      // Floats in the stored unit: the menus' display limits converted, their left end "Off".
      {"a depth alarm of 100 fathoms", FCID_SSDA, F(182.8804f), SETTING_OK},
      {"a depth alarm past 100 fathoms", FCID_SSDA, F(183.0f), SETTING_OUT_OF_RANGE},
      {"a negative depth alarm", FCID_SSDA, F(-1.0f), SETTING_OUT_OF_RANGE},
      {"a depth offset of -10 fathoms", FCID_SDPO, F(-10.0f * 1.828804f), SETTING_OK},
      {"a depth offset past 10 fathoms", FCID_SDPO, F(18.3f), SETTING_OUT_OF_RANGE},
      {"a bottom-lock range of 60 ft", FCID_SSBR, F(60 * 0.3048f), SETTING_OK},
      {"a bottom-lock range past 20 m", FCID_SSBR, F(20.5f), SETTING_OUT_OF_RANGE},
      {"the off-course alarm off", FCID_SNAO, F(0.0f), SETTING_OK},
      {"an arrival alarm past 1,000 m", FCID_SNAA, F(1001.0f), SETTING_OUT_OF_RANGE},
      {"casting rings of 150 ft", FCID_SNCR, F(150 * 0.3048f), SETTING_OK},
      {"casting rings past 50 m", FCID_SNCR, F(51.0f), SETTING_OUT_OF_RANGE},
      {"a track-point distance of 1 ft", FCID_SNTD, F(0.3048f), SETTING_OK},
      {"a track-point distance of 0", FCID_SNTD, F(0.0f), SETTING_OUT_OF_RANGE},
      {"a grid rotation of 90 degrees", FCID_SNGA, F(90.0f), SETTING_OUT_OF_RANGE},
      {"an offset speed of 60 mph", FCID_SNOS, F(60 * 0.44704f), SETTING_OK},
      {"an offset speed of 1 m/s", FCID_SNOS, F(1.0f), SETTING_OK},
      {"an offset speed of 0", FCID_SNOS, F(0.0f), SETTING_OUT_OF_RANGE},
      {"the widest AIS closest approach", FCID_SCPA, F(99.99f), SETTING_OK},
      {"an AIS closest approach of 100 NM", FCID_SCPA, F(100.0f), SETTING_OUT_OF_RANGE},
      {"an AIS time of 99:99", FCID_STCP, U(6039), SETTING_OK},
      {"an AIS time past 99:99", FCID_STCP, U(6040), SETTING_OUT_OF_RANGE},
      {"a temperature alarm of 120 F", FCID_SATM, F((120 - 32) / 1.8f), SETTING_OK},
      {"a temperature alarm past 50 C", FCID_SATX, F(50.5f), SETTING_OUT_OF_RANGE},
      {"a temperature offset past 10", FCID_SCAT, F(-10.5f), SETTING_OUT_OF_RANGE},
      {"the low-battery alarm off", FCID_SLBV, F(8.0f), SETTING_OK},
      {"a low-battery alarm past 13.5 V", FCID_SLBV, F(14.0f), SETTING_OUT_OF_RANGE},
      {"a low-battery alarm below Off", FCID_SLBV, F(7.5f), SETTING_OUT_OF_RANGE},
      {"an automatic lower range", FCID_SSLD, F(0.0f), SETTING_OK},
      {"a lower range of 600 fathoms", FCID_SSLD, F(600 * 1.828804f), SETTING_OK},
      {"a lower range past 600 fathoms", FCID_SSLD, F(1100.0f), SETTING_OUT_OF_RANGE},
      {"a negative maximum depth to ping", FCID_SSMD, F(-1.0f), SETTING_OUT_OF_RANGE},
      {"an upper range past 590 fathoms", FCID_SSUD, F(1080.0f), SETTING_OUT_OF_RANGE},
      {"a side-beam range of 6 ft", FCID_SSSR, F(6 * 0.3048f), SETTING_OK},
      {"a side-beam range of 0", FCID_SSDR, F(0.0f), SETTING_OUT_OF_RANGE},
      {"the third sonar profile", FCID_SUPS, U(2), SETTING_OK},
      {"a chart profile past the three", FCID_SUPC, U(3), SETTING_OUT_OF_RANGE},
      // The selected transducer: an id of the transducer table.
      {"no transducer", FCID_SSTS, U(0), SETTING_OK},
      {"the last transducer", FCID_SSTS, U(35), SETTING_OK},
      {"a transducer past the table", FCID_SSTS, U(36), SETTING_OUT_OF_RANGE},
      {"the id the table skips", FCID_SSTS, U(25), SETTING_OUT_OF_RANGE},
      {"a transducer id above its low byte", FCID_SSTS, U(0x10F), SETTING_OUT_OF_RANGE},
      {"a factory transducer past the table", FCID_SSTD, U(36), SETTING_OK},
      // The remote's key assignments: an action index of the view's table.
      {"the 2-D plus/minus keys on the noise filter", FCID_SK12, U(4), SETTING_OK},
      {"a 2-D plus/minus action past the table", FCID_SK12, U(5), SETTING_OUT_OF_RANGE},
      {"the flankview menu hold on the sonar", FCID_SK34, U(4), SETTING_OK},
      {"a plumbview menu action past the table", FCID_SK23, U(3), SETTING_OUT_OF_RANGE},
      {"a MARK hold of -1", FCID_SK01, U(0xFFFFFFFF), SETTING_OUT_OF_RANGE},
      // Navigation ids.
      {"the highest unit id", FCID_SUID, U(1984), SETTING_OK},
      {"a unit id between the multiples of 64", FCID_SUID, U(100), SETTING_OUT_OF_RANGE},
      {"a unit id past 1984", FCID_SUID, U(2048), SETTING_OUT_OF_RANGE},
      {"no unit id", FCID_SUID, U(0), SETTING_OUT_OF_RANGE},
      {"the last map datum", FCID_SDTM, U(123), SETTING_OK},
      {"the end mark of the datums", FCID_SDTM, U(124), SETTING_OUT_OF_RANGE},
      {"the ice waypoint icon", FCID_SWDI, U(82), SETTING_OK},
      {"a waypoint icon past the icons", FCID_SWDI, U(83), SETTING_OUT_OF_RANGE},
      {"random saved-track colours on the track page", FCID_SNDC, U(16), SETTING_OK},
      {"a saved-track colour past random", FCID_SNDC, U(17), SETTING_OUT_OF_RANGE},
      // Readout slots and frequency keys: ids of items.
      {"a readout slot off", FCID_SIS1, U(0), SETTING_OK},
      {"a box item in a readout slot", FCID_SIS5, U(FCID_BBAT), SETTING_OK},
      {"a navigation item in a sonar readout slot", FCID_SIS2, U(FCID_QBRG), SETTING_OUT_OF_RANGE},
      {"a navigation item in a navigation slot", FCID_SC54, U(FCID_QTSP), SETTING_OK},
      {"a measured value, not its box, in a slot", FCID_SC50, U(FCID_IDEP), SETTING_OUT_OF_RANGE},
      {"an undefined box id in a slot", FCID_SIS3, U(FOURCHARID_MAKE("BZZZ")), SETTING_OUT_OF_RANGE},
      {"a slot of -1", FCID_SC52, U(0xFFFFFFFF), SETTING_OUT_OF_RANGE},
      {"the VORA plumbview frequency", FCID_SPVF, U(FCID_SSF1), SETTING_OK},
      {"a flankview frequency of no item", FCID_SFVF, U(FOURCHARID_MAKE("SSF2")), SETTING_OUT_OF_RANGE},
      {"no flankview frequency", FCID_SFVF, U(0), SETTING_OUT_OF_RANGE},
      {"an 800 kHz side frequency", FCID_SSSF, U(FCID_SSF5), SETTING_OK},
      {"a VORA side frequency", FCID_SSSF, U(FCID_SSF1), SETTING_OUT_OF_RANGE},
      {"a profile row of any value", FOURCHARID_MAKE("S109"), U(0xFFFFFFFF), SETTING_OK},
  };
  // A failed row does not stop the loop, so one run reports all rows that disagree.
  for (const auto& c : cases) EXPECT_EQ(U_SETTING_eCheck(c.id, c.value), c.e) << c.what;
  EXPECT_TRUE(U_SETTING_bIsOnOff(FCID_SICE));
  EXPECT_FALSE(U_SETTING_bIsOnOff(FCID_SENB));
  // U_SETTING_bAccept turns the check's result into yes or no. The caller's name is left out here;
  // the next test passes one to see it in the log.
  EXPECT_TRUE(U_SETTING_bAccept(FCID_SICE, U(1)));
  // The low byte of 0x100 is 0, so code that keeps eight bits would read off where code that tests
  // the whole number reads on. Accepting it would let two readers of one setting disagree.
  EXPECT_FALSE(U_SETTING_bAccept(FCID_SICE, U(0x100)));
  // An id without a definition is refused even with the harmless value 0, so the id matters as
  // well as the range.
  EXPECT_FALSE(U_SETTING_bAccept(FOURCHARID_MAKE("SZZZ"), U(0)));
}

// A peer that sends refused settings again and again logs the first refusal of each reason
// and caller, not every one.
TEST(SettingRegistry, RefusalsAreLoggedOncePerCallerAndReasonWithinTheMinute) {
  // The log lines are caught at the level of the file descriptor, by pointing standard output at a
  // temporary file. That file has no name to clean up and disappears when it is closed.
  FILE* pLog = std::tmpfile();
  ASSERT_NE(pLog, nullptr);
  // Text still waiting in the buffer belongs to the old output. Without this flush it would be
  // written after the switch and land in the captured log.
  std::fflush(stdout);
  // A second descriptor for the real standard output, the only way back once descriptor 1 has been
  // replaced.
  const int nSaved = dup(1);
  dup2(fileno(pLog), 1);
  // The value for the first call grows from 0x100 to 0x100 + 299 = 0x22B, so a limiter that told
  // refusals apart by value would log 300 lines for it. The three calls differ in caller or
  // reason: peer one out of range, peer one with an undefined id, and peer two out of range.
  for (int n = 0; n < 300; ++n) {
    EXPECT_FALSE(U_SETTING_bAccept(FCID_SICE, U(0x100 + static_cast<U32>(n)), "peer one"));
    EXPECT_FALSE(U_SETTING_bAccept(FOURCHARID_MAKE("SZZZ"), U(1), "peer one"));
    EXPECT_FALSE(U_SETTING_bAccept(FCID_SICE, U(0x200), "peer two"));
  }
  // Standard output is restored before the checks on the text, so that their failure messages
  // reach the real output and not the temporary file.
  dup2(nSaved, 1);
  close(nSaved);
  std::string text;
  // Descriptor 1 was a duplicate of this file's descriptor and shared its position, so the log
  // writes left that position at the end. Reading has to start from the beginning again.
  std::rewind(pLog);
  // The character is held in an int because EOF must stay distinct from each possible byte; in a
  // char, the byte 0xFF could look like the end of the file.
  for (int c; (c = std::fgetc(pLog)) != EOF;) text += static_cast<char>(c);
  std::fclose(pLog);
  // Counts occurrences that do not overlap, going on behind each hit. The text searched for must
  // not be empty: the position would then never advance and the loop would not end.
  const auto count = [&text](const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  // The value 0x100 is that of the first round, which shows that the first refusal is the one
  // logged and not a later one.
  EXPECT_EQ(count("peer one: SICE = 0x100 refused, outside the setting's range"), 1) << text;
  EXPECT_EQ(count("peer one: SZZZ = 0x1 refused, no setting of this program"), 1) << text;
  EXPECT_EQ(count("peer two: SICE = 0x200 refused, outside the setting's range"), 1) << text;
  // Three lines for 900 refused calls, one per pair of caller and reason. The exact texts above
  // would not notice an extra line with another value, such as 0x101; this total does.
  EXPECT_EQ(count("refused"), 3) << text;
}

}  // namespace
