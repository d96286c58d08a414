// Readout value formatting: every value kind in its unit (one table), the distance-unit
// switch, time and date formats, the tenths split and the measured widths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/g_string.h"
#include "graphics/text_fixture.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "ui/t_info_format.h"

namespace {

// Writes one item at a time into the database with a chosen kind, value and unit setting, then
// compares the texts and pixel widths the formatter makes of it. Values go in as metres, metres
// per second, degrees or seconds, and the unit and clock formats come from settings entries, so a
// test writes its settings before it formats. Most value checks go through one helper that returns
// the value and units texts; others call the time, distance, depth and tenths-splitting functions
// directly. Missing items, stale items, null outputs and two-byte texts are covered as well.
class InfoFormat : public TextTest {
 protected:
  // The value and units texts of an item written with the kind and value.
  static std::pair<std::string, std::string> Format(DATA_TYPE eType, DB_DATA_TYPE v,
                                                    DIGITS_FORMAT eFormat = SMALL_TENTHS, BOOLEAN bValid = TRUE) {
    // A scratch item that is deleted before each write, so the kind and value of the previous call
    // cannot carry over into this one.
    const FOURCHARID id = FOURCHARID_MAKE("XTST");
    H_DATABASE_vDeleteEntry(id);
    // Validity is set through the timeout: 0 makes the item stale at once, so it reads as invalid,
    // while DB_NEVER_STALE keeps it valid.
    H_DATABASE_bUpdateEverything(id, v, P_NORMAL, eType, nullptr, bValid ? DB_NEVER_STALE : 0);
    char acValue[INFO_VALUE_BUFFER_BYTES] = {};
    // The question mark matches no expected units text, so a call that left the pointer alone
    // would fail the comparison.
    const char* pcUnits = "?";
    BOOLEAN bDataValid = FALSE;
    const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
    // The returned width must be above 0, because 0 is the answer for an item that is not in the
    // database. One font serves for value, units and tenths, since only the texts are compared
    // here.
    EXPECT_GT(T_INFO_nInfoStrings(acValue, &pcUnits, &bDataValid, 0, id, f, f, f, eFormat, 0, INFO_VALUE_CHARACTERS,
                                  nullptr, nullptr),
              0);
    // Both texts are copied up to their first zero byte, so this helper suits single-byte
    // languages only; two-byte texts are compared with explicit lengths elsewhere.
    return {acValue, pcUnits};
  }
  static DB_DATA_TYPE F(float f) {
    DB_DATA_TYPE v{};
    v.fVal = f;
    return v;
  }
  // Signed and unsigned whole numbers both go in through this member; the unsigned row of the
  // table reads the same bits back as 0000beef.
  static DB_DATA_TYPE S(S32 s) {
    DB_DATA_TYPE v{};
    v.s32Val = s;
    return v;
  }
  static void Unit(FOURCHARID id, U32 u) { H_DATABASE_bUpdateValueU32(id, u, P_NORMAL); }
};

// Metres in a nautical mile and a statute mile, and metres per second in a knot (about 0.514).
// Multiplying by them lets a row state its value in the displayed unit while the database gets
// metres or metres per second.
constexpr double NM = 1852.0, SM = 1609.344, KN = 1852.0 / 3600.0;

TEST_F(InfoFormat, ValuesByKindInTheirUnits) {
  struct Case {
    DATA_TYPE type;
    // Settings entry that selects the unit for this kind; 0 marks a kind without one, and the loop
    // then writes no setting.
    FOURCHARID unitSetting;
    U32 unit;
    DB_DATA_TYPE value;
    DIGITS_FORMAT format;
    const char* text;
    const char* units;
  };
  // Traced rows: 0.05 nm is 92.6 m, shown as 93 m or, divided by 0.3048, as 304 ft. The
  // fixed-point row holds 3.5 as 3 * 65536 + 32768, with 16 fraction bits. The magnetic heading
  // shows dashes because this test writes no variation. The degree sign and the C or F stay
  // separate literals: both letters are hex digits, and joined they would be read as part of the
  // \xBA escape.
  const Case cases[] = {
      // distances: small units below 0.1 (1 km), no sign, digits by magnitude
      {D_DISTANCE, FCID_SUDS, U_NAUT_MILES_FT, F(0.05 * NM), SMALL_TENTHS, "304", "ft"},
      {D_DISTANCE, FCID_SUDS, U_NAUT_MILES_M, F(0.05 * NM), SMALL_TENTHS, "93", "m"},
      {D_DISTANCE, FCID_SUDS, U_KM, F(250), SMALL_TENTHS, "250.00", "m"},
      {D_DISTANCE, FCID_SUDS, U_KM, F(-12.3456f), SMALL_TENTHS, "12.35", "m"},
      {D_DISTANCE, FCID_SUDS, U_STAT_MILES, F(0.09 * SM), SMALL_TENTHS, "475", "ft"},
      {D_DISTANCE, FCID_SUDS, U_NAUT_MILES_FT, F(0.5 * NM), SMALL_TENTHS, "0.50", "nm"},
      {D_DISTANCE, FCID_SUDS, U_NAUT_MILES_M, F(9.99 * NM), SMALL_TENTHS, "9.99", "nm"},
      {D_DISTANCE, FCID_SUDS, U_NAUT_MILES_M, F(10.2 * NM), SMALL_TENTHS, "10.2", "nm"},
      {D_DISTANCE, FCID_SUDS, U_NAUT_MILES_M, F(123.4 * NM), SMALL_TENTHS, "123", "nm"},
      // speeds keep the sign; whole numbers from 9.95
      {D_SPEED, FCID_SUSP, U_KNOTS, F(9.94 * KN), SMALL_TENTHS, "9.9", "kts"},
      {D_SPEED, FCID_SUSP, U_KNOTS, F(9.96 * KN), SMALL_TENTHS, "10", "kts"},
      {D_SPEED, FCID_SUSP, U_KNOTS, F(-10.2 * KN), SMALL_TENTHS, "-10", "kts"},
      {D_SPEED, FCID_SUSP, U_KNOTS, F(4.4 * KN), NO_TENTHS, "4", "kts"},
      // depths: tenths below 99.95 in metres, feet and fathoms
      {D_DEPTH, FCID_SUDP, U_METRES, F(99.9f), SMALL_TENTHS, "99.9", "m"},
      {D_DEPTH, FCID_SUDP, U_METRES, F(99.96f), SMALL_TENTHS, "100", "m"},
      {D_DEPTH, FCID_SUDP, U_METRES, F(12.3f), NO_TENTHS, "12", "m"},
      {D_DEPTH, FCID_SUDP, U_FEET, F(3.048f), LARGE_TENTHS, "10.0", "ft"},
      // headings: three digits, 359.5 and above as 000
      {D_HEADING, FCID_SUHD, U_DEG_TRUE, F(359.6f), SMALL_TENTHS, "000", "\xBAt"},
      {D_HEADING, FCID_SUHD, U_DEG_TRUE, F(7.4f), SMALL_TENTHS, "007", "\xBAt"},
      {D_HEADING, FCID_SUHD, U_DEG_MAGNETIC, F(10.0f), SMALL_TENTHS, "---", ""},
      // durations
      {D_TIME, 0, 0, S(3599), SMALL_TENTHS, "59:59", ""},
      {D_TIME, 0, 0, S(3600), SMALL_TENTHS, "1:00", ""},
      {D_TIME, 0, 0, S(-1), SMALL_TENTHS, "---", ""},
      {D_LONG_TIME, 0, 0, S(3723), SMALL_TENTHS, "01:02:03", ""},
      {D_LONG_TIME, 0, 0, S(-5), SMALL_TENTHS, "---", ""},
      // other kinds
      {D_TEMPERATURE, FCID_SUTE, U_CELSIUS, F(17.26f), SMALL_TENTHS, "17.3", "\xBA" "C"},
      {D_TEMPERATURE, FCID_SUTE, U_FAHRENHEIT, F(100.0f), NO_TENTHS, "212", "\xBA" "F"},
      {D_VOLTAGE, 0, 0, F(12.04f), SMALL_TENTHS, "12.0", "V"},
      {D_PRESSURE, FCID_SUPR, U_MILLIBAR, F(1013.4f), SMALL_TENTHS, "1013", "mb"},
      {D_PERCENT, 0, 0, S(87), SMALL_TENTHS, "87", "%"},
      {D_UNKNOWN, 0, 0, S(42), SMALL_TENTHS, "42", ""},
      {D_FLOAT, 0, 0, F(1.235f), SMALL_TENTHS, "1.24", ""},
      {D_SIGNED32, 0, 0, S(-7), SMALL_TENTHS, "-7", ""},
      {D_FIXED_POINT, 0, 0, S(3 * 65536 + 32768), SMALL_TENTHS, "3.50", ""},
      {D_UNSIGNED32, 0, 0, S(0xBEEF), SMALL_TENTHS, "0000beef", ""},
  };
  for (const Case& c : cases) {
    // Settings stay in the database from row to row, so each row that depends on a unit writes its
    // own and does not rely on the order of the table.
    if (c.unitSetting != 0) Unit(c.unitSetting, c.unit);
    const auto [text, units] = Format(c.type, c.value, c.format);
    EXPECT_EQ(text, c.text) << "type " << c.type << " unit " << c.unit;
    EXPECT_EQ(units, c.units) << "type " << c.type << " unit " << c.unit;
  }
}

TEST_F(InfoFormat, MagneticHeadingSubtractsTheVariation) {
  Unit(FCID_SUHD, U_DEG_MAGNETIC);
  H_DATABASE_bUpdateValueFloat(FCID_IMGV, 10.0f, P_NORMAL);
  // 5 - 10 is -5, which wraps to 355. Below, 9.6 - 10 gives 359.6, which rounds up to 360 and must
  // appear as 000.
  EXPECT_EQ(Format(D_HEADING, F(5.0f)).first, "355");
  EXPECT_EQ(Format(D_HEADING, F(9.6f)).first, "000");
}

TEST_F(InfoFormat, DistanceFormatterWritesTheUnitItSwitchedTo) {
  char ac[INFO_VALUE_BUFFER_BYTES];
  UNIT_TYPE u = U_KM;
  // The unit is both input and output: 250 m is under 1 km, so the call changes it to metres and
  // the caller can pick the matching units text.
  T_INFO_vFormatDistance(250.0, &u, ac);
  EXPECT_STREQ(ac, "250.00");
  EXPECT_EQ(u, U_METRES);
  // Set again because the call above replaced it with metres; 2500 m is long enough to stay in
  // kilometres.
  u = U_KM;
  T_INFO_vFormatDistance(2500.0, &u, ac);
  EXPECT_STREQ(ac, "2.50");
  EXPECT_EQ(u, U_KM);
  T_INFO_vFormatDepth(12.34, U_METRES, ac, FALSE);
  EXPECT_STREQ(ac, "12.3");
  // The last argument drops the tenths.
  T_INFO_vFormatDepth(12.34, U_METRES, ac, TRUE);
  EXPECT_STREQ(ac, "12");
}

TEST_F(InfoFormat, TimeOfDayAndDateInEachFormat) {
  // 7 March 2019 12:05:09 UTC
  const S32 t = 1551960309;
  char acTime[64], acDate[20];
  H_DATABASE_bUpdateValueU32(FCID_SITF, 4, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SIDF, 2, P_NORMAL);
  // The second argument adds seconds and the third adds AM or PM. Time format 4 gives the 24-hour
  // clock and 3 the 12-hour clock.
  T_INFO_vFormatTimeAscii(t, TRUE, FALSE, acTime, acDate, nullptr, FALSE);
  EXPECT_STREQ(acTime, "12:05:09");
  EXPECT_STREQ(acDate, "19.03.07");
  // The setting picks the order: 1 is day first, 2 is year first, and 0 and 3 both give month
  // first.
  const struct {
    U32 sidf;
    const char* date;
  } dates[] = {{1, "07.03.19"}, {2, "19.03.07"}, {0, "03/07/19"}, {3, "03/07/19"}};
  for (const auto& d : dates) {
    H_DATABASE_bUpdateValueU32(FCID_SIDF, d.sidf, P_NORMAL);
    // A null time buffer is accepted when only the date is wanted, and the calls below pass a null
    // date in the same way.
    T_INFO_vFormatTimeAscii(t, FALSE, FALSE, nullptr, acDate, nullptr, FALSE);
    EXPECT_STREQ(acDate, d.date) << d.sidf;
  }
  // 12-hour clock: 00:30 is 12:30 AM, 12:05 is 12:05 PM
  H_DATABASE_bUpdateValueU32(FCID_SITF, 3, P_NORMAL);
  T_INFO_vFormatTimeAscii(t, FALSE, TRUE, acTime, nullptr, nullptr, FALSE);
  EXPECT_STREQ(acTime, "12:05 PM");
  // 1551918600 is 1800 seconds after midnight UTC, so hour 0 has to be written as 12.
  T_INFO_vFormatTimeAscii(1551918600, FALSE, TRUE, acTime, nullptr, nullptr, FALSE);
  EXPECT_STREQ(acTime, "12:30 AM");
  T_INFO_vFormatTimeAscii(1551918600, TRUE, FALSE, acTime, nullptr, nullptr, FALSE);
  EXPECT_STREQ(acTime, "12:30:00");
  // zone and daylight saving: +60 min and +1 h
  H_DATABASE_bUpdateValueS32(FCID_SLTZ, 60, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SDST, 1, P_NORMAL);
  // Both offsets add up: 12:05 plus 60 minutes plus 1 hour is 14:05, or 2:05 PM.
  T_INFO_vFormatTimeAscii(t, FALSE, TRUE, acTime, nullptr, nullptr, FALSE);
  EXPECT_STREQ(acTime, "2:05 PM");
  // time 0: empty texts; missing time format: "---"
  T_INFO_vFormatTimeAscii(0, FALSE, FALSE, acTime, acDate, nullptr, FALSE);
  // The zone and daylight offsets are still set here, so this also shows that time 0 is recognised
  // before they could turn it into a clock time.
  EXPECT_STREQ(acTime, "");
  EXPECT_STREQ(acDate, "");
  H_DATABASE_vDeleteEntry(FCID_SITF);
  T_INFO_vFormatTimeAscii(t, FALSE, FALSE, acTime, nullptr, nullptr, FALSE);
  EXPECT_STREQ(acTime, "---");
}

TEST_F(InfoFormat, TimeOfDayIgnoresTheHostZone) {
  // The zone setting is applied once; a host zone far from UTC must not move the clock.
  setenv("TZ", "America/Los_Angeles", 1);
  // Makes the C library take up the new TZ value. Los Angeles is 8 hours behind UTC on this date,
  // so a conversion through local time would give 04:05.
  tzset();
  char acTime[64];
  H_DATABASE_bUpdateValueU32(FCID_SITF, 4, P_NORMAL);
  // Zone and daylight saving are zeroed so that the host zone is the only thing left that could
  // shift the result.
  H_DATABASE_bUpdateValueS32(FCID_SLTZ, 0, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SDST, 0, P_NORMAL);
  T_INFO_vFormatTimeAscii(1551960309, FALSE, FALSE, acTime, nullptr, nullptr, FALSE);
  EXPECT_STREQ(acTime, "12:05");
  // a readout of a date-time item shows the same short form
  H_DATABASE_bUpdateValueU32(FCID_SITF, 4, P_NORMAL);
  EXPECT_EQ(Format(D_DATETIME, S(1551960309)).first, "12:05");
}

TEST_F(InfoFormat, WideLanguagesGetWideTexts) {
  TextSetLanguage(LANGUAGE_JAPANESE);
  Unit(FCID_SUDP, U_METRES);
  H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, 12.3f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  char ac[INFO_VALUE_BUFFER_BYTES];
  const FONT_DEF* f = arialuni_size17_font_def_ptr;
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, FCID_IDEP, f, f, f, SMALL_TENTHS, LANGUAGE_JAPANESE,
                      INFO_VALUE_CHARACTERS, nullptr, nullptr);
  // Four characters of two bytes each plus a two-byte terminator make 10 bytes. The length is
  // given explicitly because the high bytes of these characters are zero and would end a C string
  // early.
  EXPECT_EQ(std::string(ac, 10), TextWide(u"12.3"));
  // the 12-hour clock with the language's am/pm message
  H_DATABASE_bUpdateValueU32(FCID_SITF, 3, P_NORMAL);
  char acTime[64];
  T_INFO_vFormatTime(1551918600, FALSE, TRUE, acTime, nullptr, nullptr);
  // Seven two-byte characters and the terminator, 16 bytes.
  EXPECT_EQ(std::string(acTime, 2 * 7 + 2), TextWide(u"12:30am"));
  // no time (0): both texts empty wide strings, written without reading past the empty text
  char acDate[64];
  // Filled with nonzero bytes so that the two zero bytes checked below must have been written by
  // the call.
  std::memset(acTime, 0x7F, sizeof acTime);
  std::memset(acDate, 0x7F, sizeof acDate);
  T_INFO_vFormatTime(0, TRUE, TRUE, acTime, acDate, nullptr);
  EXPECT_EQ(std::string(acTime, 2), std::string(2, '\0'));
  EXPECT_EQ(std::string(acDate, 2), std::string(2, '\0'));
  // tenths split keeps the point as a wide unit
  char acInteger[INFO_VALUE_BUFFER_BYTES];
  const char* pcTenths = nullptr;
  // The buffer still holds the wide 12.3 from above. The integer part is copied out with its own
  // terminator, 6 bytes, while the tenths pointer refers into the source at byte 4, where the
  // point starts, so the source must outlive it.
  ASSERT_TRUE(T_INFO_pSplitTenths(ac, acInteger, &pcTenths, FALSE));
  EXPECT_EQ(std::string(acInteger, 6), TextWide(u"12"));
  EXPECT_EQ(pcTenths, ac + 4);
}

TEST_F(InfoFormat, SplitTenths) {
  char acInteger[16];
  const char* pcTenths = "x";
  EXPECT_TRUE(T_INFO_pSplitTenths("12.3", acInteger, &pcTenths, FALSE));
  EXPECT_STREQ(acInteger, "12");
  EXPECT_STREQ(pcTenths, ".3");
  // With the last argument TRUE the point stays with the integer part; with FALSE it leads the
  // tenths.
  EXPECT_TRUE(T_INFO_pSplitTenths("12.3", acInteger, &pcTenths, TRUE));
  EXPECT_STREQ(acInteger, "12.");
  // Without a point the whole text is still copied and the tenths pointer is cleared, so it does
  // not keep its value from the previous split.
  EXPECT_FALSE(T_INFO_pSplitTenths("123", acInteger, &pcTenths, FALSE));
  EXPECT_STREQ(acInteger, "123");
  EXPECT_EQ(pcTenths, nullptr);
  // Either output being null makes the split report FALSE, even though the text has a point.
  EXPECT_FALSE(T_INFO_pSplitTenths("1.2", nullptr, &pcTenths, FALSE));
  EXPECT_FALSE(T_INFO_pSplitTenths("1.2", acInteger, nullptr, FALSE));
}

TEST_F(InfoFormat, MissingItemLeavesOutputsAndInvalidCompassShowsDashes) {
  char ac[INFO_VALUE_BUFFER_BYTES] = "keep";
  const char* pcUnits = "keep";
  // 7 is neither TRUE nor FALSE, so any write to the flag would show.
  BOOLEAN bValid = 7;
  S32 nValue = -1;
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  // The item was not written in this test: the call returns 0 and leaves the text, units, flag and
  // width as they were.
  EXPECT_EQ(T_INFO_nInfoStrings(ac, &pcUnits, &bValid, 0, FCID_IDEP, f, f, f, SMALL_TENTHS, 0, 40, &nValue, nullptr),
            0);
  EXPECT_STREQ(ac, "keep");
  EXPECT_STREQ(pcUnits, "keep");
  EXPECT_EQ(bValid, 7);
  EXPECT_EQ(nValue, -1);
  Unit(FCID_SUHD, U_DEG_TRUE);
  H_DATABASE_bUpdateEverythingFloat(FCID_IHDC, 45.0f, P_NORMAL, D_HEADING, nullptr, 0);  // stale at once
  // For this item an invalid heading is replaced by dashes; the same kind and value under
  // FCID_IHDG below still reads 045.
  T_INFO_nInfoStrings(ac, &pcUnits, &bValid, 0, FCID_IHDC, f, f, f, SMALL_TENTHS, 0, 40, nullptr, nullptr);
  EXPECT_STREQ(ac, "---");
  EXPECT_FALSE(bValid);
  // other invalid values keep their text
  H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, 45.0f, P_NORMAL, D_HEADING, nullptr, 0);
  T_INFO_nInfoStrings(ac, &pcUnits, &bValid, 0, FCID_IHDG, f, f, f, SMALL_TENTHS, 0, 40, nullptr, nullptr);
  EXPECT_STREQ(ac, "045");
}

TEST_F(InfoFormat, SmallTenthsWidthCountsOneTenthsDigit) {
  Unit(FCID_SUDP, U_METRES);
  H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, 12.3f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  const FONT_DEF* big = myriad_pro_bold_size62_font_def_ptr;
  const FONT_DEF* small = myriad_pro_bold_size32_font_def_ptr;
  const FONT_DEF* units = myriad_pro_bold_size17_font_def_ptr;
  char ac[INFO_VALUE_BUFFER_BYTES];
  S32 nValue = 0, nUnits = 0;
  const S32 nSum = T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, FCID_IDEP, big, units, small, SMALL_TENTHS, 0, 40,
                                       &nValue, &nUnits);
  // With small tenths the width is the integer part in the big font, one digit in the small font
  // and a fixed 8 pixels. The digit measured is 4 although the value ends in 3, so the width does
  // not depend on the tenths shown.
  EXPECT_EQ(nValue, static_cast<S32>(G_STRING_u32GetWidth(big, "12") + G_STRING_u32GetWidth(small, "4")) + 8);
  EXPECT_EQ(nUnits, static_cast<S32>(G_STRING_u32GetWidth(units, "m")));
  EXPECT_EQ(nSum, nValue + nUnits);
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, FCID_IDEP, big, units, small, LARGE_TENTHS, 0, 40, &nValue, nullptr);
  // Large tenths are part of the value text, so all of 12.3 is measured in the big font with
  // nothing added.
  EXPECT_EQ(nValue, static_cast<S32>(G_STRING_u32GetWidth(big, "12.3")));
}

}  // namespace
