// Depth lines, depth scale and frequency labels over the sonar pictures.
#include "sonarview/s_depthscale.h"
#include "sonarview/s_sonarpalette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/g_color.h"
#include "sonar_draw_fixture.h"
#include "system/data_types.h"


namespace {

using DepthScale = SonarDraw;

void Put(FOURCHARID id, U32 u32) { H_DATABASE_bUpdateEverythingU32(id, u32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE); }

// Formats each line's depth in the order the lines are numbered, so index 0 is the deepest. N
// lines cut the range U to L into N + 1 equal parts: for 3 lines over 0 to 100 they fall at 75, 50
// and 25. Depths travel as whole tenths, 7.5 being 75.
std::vector<std::string> Labels(U32 N, U32 U, U32 L, U32 H) {
  std::vector<std::string> out;
  for (U32 i = 0; i < N; ++i) {
    char ac[16];
    S_DEPTHSCALE_vFormatTenths(S_DEPTHSCALE_u32DepthLineTenths(i, N, U, L, H), ac, sizeof ac);
    out.push_back(ac);
  }
  return out;
}

TEST_F(DepthScale, DepthLineLabelsDeepestFirst) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Labels(3, 0, 100, 480), (V{"75", "50", "25"}));
  EXPECT_EQ(Labels(3, 0, 10, 480), (V{"7.5", "5", "2.5"}));
  EXPECT_EQ(Labels(4, 0, 4, 100), (V{"3.2", "2.4", "1.6", "0.8"}));
  EXPECT_EQ(Labels(4, 0, 1, 480), (V{"0.8", "0.6", "0.4", "0.2"}));
  // 310 exceeds 480 / 2 = 240, so 232.5 and 77.5 are rounded up to 233 and 78.
  EXPECT_EQ(Labels(3, 0, 310, 480), (V{"233", "155", "78"}));  // R > H / 2: whole units
  EXPECT_EQ(Labels(1, 20, 30, 480), (V{"25"}));
}

TEST_F(DepthScale, DepthLinesAreThreeRowsAtTheirDepthWithALabelOnTheRight) {
  // Three lines split the 480 rows into four parts of 120, which puts them on rows 120, 240 and
  // 360.
  vDrawDepthLines(frame.p, 3, 0, 799, 480, 0, 0, 100, FALSE);
  // The line colour depends on the palette background: entry 32 on a 0xFFFF background, otherwise
  // entry 35.
  const COLOR line = gCOLOR_pcolColorTable[S_SONARPALETTE_colorBackGround() == 0xFFFF ? 32 : 35];
  for (int y : {120, 240, 360}) {
    EXPECT_EQ(frame.at(300, y), line) << y;
    EXPECT_EQ(frame.at(300, y - 1), S_SONARPALETTE_colorBackGround()) << y;
    EXPECT_EQ(frame.at(300, y + 1), S_SONARPALETTE_colorBackGround()) << y;
  }
  EXPECT_EQ(frame.at(300, 180), 0x1111);
  EXPECT_NE(frame.at(795, 240), 0x1111);  // the label box
}

TEST_F(DepthScale, NoDepthLinesWithoutLinesOrRange) {
  // Both calls draw on the same frame, so a stray pixel from either the zero line count or the
  // empty range 50 to 50 fails the check.
  vDrawDepthLines(frame.p, 0, 0, 799, 480, 0, 0, 100, FALSE);
  vDrawDepthLines(frame.p, 3, 0, 799, 480, 0, 50, 50, FALSE);
  EXPECT_TRUE(frame.changed(0x1111).empty());
}

TEST_F(DepthScale, DividerOnlyLeftOfTheScreenEdge) {
  vDrawDepthScale(frame.p, 0, 799, 0, 100, 480, 0, FALSE, FALSE, FALSE);
  EXPECT_EQ(frame.at(799, 240), 0x1111);
  // The getter reports the box of the latest draw, so this value must be saved before the next
  // call replaces it.
  const U32 leftAtEdge = S_DEPTHSCALE_u32ScaleBoxLeft();
  vDrawDepthScale(frame.p, 0, 798, 0, 100, 480, 0, FALSE, FALSE, FALSE);
  EXPECT_EQ(frame.at(798, 240), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(frame.at(797, 240), gCOLOR_pcolColorTable[131]);
  EXPECT_EQ(frame.at(796, 240), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(S_DEPTHSCALE_u32ScaleBoxLeft(), leftAtEdge - 1 - 3);  // one pixel further, 6 not 3
  // With the last two flags set, the box is expected to start at the left limit of 200 instead of
  // near the right edge.
  vDrawDepthScale(frame.p, 200, 700, 0, 100, 480, 0, FALSE, TRUE, TRUE);
  EXPECT_EQ(S_DEPTHSCALE_u32ScaleBoxLeft(), 200u);
  EXPECT_GT(S_DEPTHSCALE_u32Flasher2DZoomIconX(), 205u);
}

struct FreqCase {
  U32 beamSelect, transducer, cone;
  const char* text;
};

TEST_F(DepthScale, TwoDFrequencyTextByBeamAndTransducer) {
  // Selection 5 joins two frequencies, the first following the transducer: 83/200 for 1 but 50/200
  // for 4. The cone setting matters for transducer 27, where 1 gives 170 kHz and 0 gives 210 kHz.
  // Selection 3 yields an empty text.
  const FreqCase cases[] = {
      {0, 1, 0, "83 kHz"},      {0, 4, 0, "50 kHz"},     {0, 15, 0, "455 kHz"},   {1, 1, 0, "200 kHz"},
      {1, 27, 1, "170 kHz"},    {1, 27, 0, "210 kHz"},   {1, 32, 1, "200 kHz"},   {2, 3, 0, "455 kHz"},
      {5, 1, 0, "83/200 kHz"},  {5, 4, 0, "50/200 kHz"}, {5, 19, 0, "83/200 kHz"}, {3, 1, 0, ""},
  };
  for (const FreqCase& c : cases) {
    Put(FCID_SSSV, c.beamSelect);
    Put(FCID_SSTS, c.transducer);
    Put(FCID_SICA, c.cone);
    char ac[64];
    T_N_HISTORY_vGet2DFreqencyString(ac, 0, TRUE);
    EXPECT_STREQ(ac, c.text) << c.beamSelect << "/" << c.transducer;
  }
}

TEST_F(DepthScale, FrequencyLabelDrawnOnlyWhenItFits) {
  Put(FCID_SSSV, 1);
  Put(FCID_SSTS, 1);
  H_DATABASE_bUpdateEverythingBoolean(FCID_CCLO, FALSE, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // Starts as TRUE so that the EXPECT_FALSE below can pass only if the fetch has really written
  // the stored FALSE.
  BOOLEAN b = TRUE;
  // The narrow width of 40 has to come first, because the frame is not cleared before the 700 wide
  // draw.
  T_N_HISTORY_vDrawSonar2DFreqency(frame.p, 0, 0, 40, 0);
  H_DATABASE_bFetchBoolean(FCID_CCLO, &b, nullptr, nullptr);
  EXPECT_FALSE(b);
  EXPECT_TRUE(frame.changed(0x1111).empty());
  T_N_HISTORY_vDrawSonar2DFreqency(frame.p, 0, 0, 700, 0);
  H_DATABASE_bFetchBoolean(FCID_CCLO, &b, nullptr, nullptr);
  EXPECT_TRUE(b);
  EXPECT_FALSE(frame.changed(0x1111).empty());
}

TEST_F(DepthScale, ImagingFrequencyTextAndSweepBands) {
  // Rows with maxPv 1 expect one frequency, such as 455 kHz for 462, while rows with 0 expect a
  // sweep band. The band also varies with source and id: 462 gives 420-520 for PV with id 30 but
  // 400-500 for FV with id 31.
  struct Case {
    U32 f, maxPv, id;
    NET_SOURCE_TYPE source;
    const char* text;
  } cases[] = {
      {462, 1, 15, SONAR_SOURCE_PV, "455 kHz"},  {812, 1, 15, SONAR_SOURCE_PV, "800 kHz"},
      {262, 1, 15, SONAR_SOURCE_PV, "262 kHz"},  {812, 0, 30, SONAR_SOURCE_PV, "790-850 kHz"},
      {462, 0, 30, SONAR_SOURCE_PV, "420-520 kHz"}, {462, 0, 31, SONAR_SOURCE_FV, "400-500 kHz"},
      {1210, 0, 35, SONAR_SOURCE_PV, "1.075-1.175 MHz"}, {1210, 1, 15, SONAR_SOURCE_PV, "Not Supported"},
      {999, 1, 15, SONAR_SOURCE_PV, ""},
  };
  Put(FCID_SSTS, 15);
  // Both settings hold the id of another entry, so the single frequency stored under FCID_SSF5 in
  // the loop serves either source.
  Put(FCID_SPVF, FCID_SSF5);
  Put(FCID_SFVF, FCID_SSF5);
  for (const Case& c : cases) {
    Put(FCID_SSF5, c.f);
    Put(FCID_SMPV, c.maxPv);
    Put(FCID_YST2, c.id);
    Put(FCID_YST3, c.id);
    char ac[64];
    S_DEPTHSCALE_vImagingFrequencyString(ac, sizeof ac, c.source);
    EXPECT_STREQ(ac, c.text) << c.f << " " << c.id;
  }
}

}  // namespace
