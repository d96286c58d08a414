// Position texts in both string forms, their parser, and heading arithmetic.
#include <gtest/gtest.h>

#include <string>

#include "nav/u_nav_format.h"
#include "util/language.h"

namespace {

// The letter for zero and positive values comes first, the one for negative values second. FALSE
// marks the letters as single-byte text.
const NAV_HEMISPHERE_TEXTS kLat{"N", "S", FALSE};
const NAV_HEMISPHERE_TEXTS kLon{"E", "W", FALSE};
// UTF-16BE letters as a wide language would hold them.
const char kWideN[] = {0, 'N', 0, 0};
// Each character takes two bytes, high byte first, and a zero pair ends the text. The very first
// byte is already zero, so ordinary C string functions would see an empty string.
const char kWideS[] = {0, 'S', 0, 0};
const NAV_HEMISPHERE_TEXTS kWideLat{kWideN, kWideS, TRUE};

// For single-byte letters only: the returned string ends at the first zero byte, which would cut a
// wide text to nothing.
std::string Format(bool lat, double v, NAV_FORMAT_ENUM f, INFO_POSITION_SPACING sp = IPS_NO_SPACE) {
  char buf[NAV_POSITION_TEXT_BYTES];
  U_NAV_vFormatPositionText(lat ? TRUE : FALSE, v, buf, f, lat ? &kLat : &kLon, sp);
  return buf;
}

// A narrow text widened to UTF-16BE bytes (without the terminator).
std::string Wide(const std::string &s) {
  // Puts a zero high byte before each character, which suits codes up to 0xFF, such as the degree
  // sign 0xBA.
  std::string w;
  for (char c : s) {
    w += '\0';
    w += c;
  }
  return w;
}

}  // namespace

// Latitude degrees are padded to two digits, longitude degrees to three. Rounding must carry
// upwards: 7.999999 is 7 degrees 59.99994 minutes and shows as 008 degrees 00.000, never 60.000.
// Likewise 10.9999 has 59.64 seconds and becomes 11 degrees. The literals are split after \xBA
// because the digits that follow would otherwise join the hex escape.
TEST(NavFormat, PositionTexts) {
  struct Case {
    bool lat;
    double v;
    NAV_FORMAT_ENUM f;
    INFO_POSITION_SPACING sp;
    std::string text;
  } cases[] = {
      {true, 45.5125, F_DD_DDDDD, IPS_NO_SPACE, "N45.51250\xBA"},
      {false, -7.5, F_DD_DDDDD, IPS_NO_SPACE, "W007.50000\xBA"},
      {true, 45.5125, F_DD_MM_MMM, IPS_NO_SPACE, "N45\xBA" "30.750'"},
      {true, -33.25, F_DD_MM_MMM, IPS_SPACE, "S 33\xBA" "15.000'"},
      {false, 7.999999, F_DD_MM_MMM, IPS_NO_SPACE, "E008\xBA" "00.000'"},
      {true, 45.5125, F_DD_MM_SS, IPS_NO_SPACE, "N45\xBA" "30'45\""},
      {true, 10.9999, F_DD_MM_SS, IPS_NO_SPACE, "N11\xBA" "00'00\""},
      {false, -122.0, F_DD_MM_SS, IPS_SPACE, "W 122\xBA" "00'00\""},
      {true, 0.0, F_DD_MM_MMM, IPS_NO_SPACE, "N00\xBA" "00.000'"},
      {true, 5.0, F_24HOUR, IPS_SPACE, "N "},
  };
  for (const auto &c : cases) EXPECT_EQ(Format(c.lat, c.v, c.f, c.sp), c.text) << c.v;
  // Absurd values stay inside the buffer.
  EXPECT_LE(Format(false, 1e300, F_DD_DDDDD).size(), 35u);
}

TEST(NavFormat, WideTexts) {
  char buf[NAV_POSITION_TEXT_BYTES];
  U_NAV_vFormatPositionText(TRUE, -33.25, buf, F_DD_MM_MMM, &kWideLat, IPS_SPACE);
  std::string want = Wide("S 33\xBA" "15.000'");
  // The 12 characters fill 24 bytes, many of them zero, so the length is given explicitly. The
  // terminator is the pair at bytes 24 and 25.
  EXPECT_EQ(std::string(buf, want.size()), want);
  EXPECT_EQ(buf[want.size()], 0);
  EXPECT_EQ(buf[want.size() + 1], 0);

  double v = 0;
  EXPECT_TRUE(U_NAV_bParsePositionText(buf, &v, &kWideLat));
  EXPECT_NEAR(v, -33.25, 1e-12);
  // An ideographic space after the letter, full-width digits in the number.
  const char ideo[] = {0, 'N', 0x30, 0x00, '\xFF', 0x14, 0, '5', 0, '\xBA', 0, 0};  // "N　45º"
  // The digits mix forms: a full-width 4 (FF14) followed by a plain 5 reads as 45.
  EXPECT_TRUE(U_NAV_bParsePositionText(ideo, &v, &kWideLat));
  EXPECT_DOUBLE_EQ(v, 45.0);
  const char noSpace[] = {0, 'N', 0, '4', 0, '5', 0, 0};
  EXPECT_FALSE(U_NAV_bParsePositionText(noSpace, &v, &kWideLat));
}

// Minutes and seconds add up as fractions: 30'36" is 30.6 minutes, or 0.51 degrees, and W makes it
// -122.51. A letter and blank without a number count as zero.
TEST(NavFormat, Parse) {
  struct Case {
    const char *text;
    bool lat;
    BOOLEAN ok;
    double value;
  } cases[] = {
      {"N 45\xBA" "30'", true, TRUE, 45.5},
      {"X 45\xBA" "30'", true, FALSE, 45.5},  // value stored all the same
      {"S 33\xBA" "15.000'", true, TRUE, -33.25},
      {"W 122\xBA" "30'36\"", false, TRUE, -122.51},
      {"E 008.50000\xBA", false, TRUE, 8.5},
      {"N 30'", true, TRUE, 0.5},  // minutes only
      {"N ", true, TRUE, 0.0},
  };
  for (const auto &c : cases) {
    // No case yields -999, so a value that was never stored shows up.
    double v = -999;
    EXPECT_EQ(U_NAV_bParsePositionText(c.text, &v, c.lat ? &kLat : &kLon), c.ok) << c.text;
    EXPECT_NEAR(v, c.value, 1e-9) << c.text;
  }
  double v = -999;
  // Without the blank the parse stops before storing, unlike the wrong letter above, which fails
  // but still stores its value.
  EXPECT_FALSE(U_NAV_bParsePositionText("N45\xBA" "30'", &v, &kLat));  // no blank
  EXPECT_EQ(v, -999);
  EXPECT_FALSE(U_NAV_bParsePositionText("", &v, &kLat));

  // Every format reads back to what it shows.
  for (NAV_FORMAT_ENUM f : {F_DD_DDDDD, F_DD_MM_MMM, F_DD_MM_SS}) {
    for (double x : {-45.5125, 12.25, 0.0}) {
      std::string s = Format(false, x, f, IPS_SPACE);
      ASSERT_TRUE(U_NAV_bParsePositionText(s.c_str(), &v, &kLon)) << s;
      // The bound follows from the coarsest form: half a second is 0.5 / 3600, about 0.00014
      // degrees.
      EXPECT_NEAR(v, x, 0.00015) << s;
    }
  }
}

TEST(NavFormat, HeadingArithmetic) {
  // The result is a minus b, brought into the range above -180 up to and including 180: 10 - 350 =
  // -340 becomes 20. Opposite headings therefore give +180 in either order.
  struct Diff {
    U16 a, b;
    S16 d;
  } diffs[] = {{10, 350, 20}, {350, 10, -20}, {0, 180, 180}, {180, 0, 180}, {90, 90, 0}, {720, 0, 0}};
  for (const auto &c : diffs) EXPECT_EQ(U_NAV_nHeadingDiff(c.a, c.b), c.d) << c.a << " " << c.b;
  // The last case sums to 98302, which is 22 modulo 360. Cut to 16 bits it would be 32766 and give
  // 6, so the sum needs a wider type. Negative sums are lifted: 10 - 20 becomes 350.
  struct Sum {
    U16 h;
    S16 off;
    U16 s;
  } sums[] = {{350, 20, 10}, {10, -20, 350}, {0, 0, 0}, {359, 1, 0}, {0, -720, 0}, {65535, 32767, 22}};
  for (const auto &c : sums) EXPECT_EQ(U_NAV_nHeadingSum(c.h, c.off), c.s) << c.h << " " << c.off;
}

TEST(NavFormat, LanguageLettersComeFromTheDirectionMessages) {
  char buf[NAV_POSITION_TEXT_BYTES];
  U_NAV_vFormatPosition(D_POSITION_LAT, -33.25, buf, F_DD_MM_MMM, LANGUAGE_ENGLISH, IPS_SPACE);
  EXPECT_EQ(std::string(buf), Format(true, -33.25, F_DD_MM_MMM, IPS_SPACE));
  U_NAV_vFormatPosition(D_POSITION_LON, 12.5, buf, F_DD_DDDDD, LANGUAGE_ENGLISH, IPS_NO_SPACE);
  EXPECT_EQ(std::string(buf), Format(false, 12.5, F_DD_DDDDD));

  // A wide language writes UTF-16BE, its letter first.
  U_NAV_vFormatPosition(D_POSITION_LON, -1.0, buf, F_DD_DDDDD, LANGUAGE_JAPANESE, IPS_SPACE);
  // Byte 0 is the high half of the letter and byte 1 the letter itself, so the blank's low half
  // lands in byte 3.
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 'W');
  EXPECT_EQ(buf[3], ' ');

  // Without a language setting the current language is English.
  double v = 0;
  U_NAV_vFormatPosition(D_POSITION_LON, -100.5, buf, F_DD_MM_SS, LANGUAGE_ENGLISH, IPS_SPACE);
  EXPECT_TRUE(U_NAV_bParsePosition(D_POSITION_LON, buf, &v, F_DD_MM_SS));
  EXPECT_NEAR(v, -100.5, 1e-9);
  EXPECT_FALSE(U_NAV_bParsePosition(D_POSITION_LAT, buf, &v, F_DD_MM_SS));  // "W" is no latitude letter
}
