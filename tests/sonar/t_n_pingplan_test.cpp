// Pulse planning: the depth rules, cycles, bandwidths, power and sample counts.
#include "sonar/t_n_pingplan.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>


namespace {

// Open water, feet, automatic maximum depth, a 200 m transducer range, no bottom yet.
PING_PLAN_SETTINGS Defaults() {
  // The empty braces zero the fields not set below, and the tests lean on those zeros: ice off, no
  // valid bottom, no displayed range, and a maximum depth of 0, which in feet lies under the 2 ft
  // limit and so counts as automatic.
  PING_PLAN_SETTINGS s{};
  s.u32DepthUnits = PLAN_UNITS_FEET;
  s.u8Transducer = 15;
  s.s32CurrentView = 21;
  s.fTransducerMaximumRange = 200.0f;
  s.u32LowFrequencykHz = 83;
  s.bTvgView = TRUE;
  return s;
}

// The settings come in by value and go out as a changed copy, so calls nest, as in
// Lower(Bottom(Defaults(), 40.0f), 10.0f), and the caller's own settings stay as they were.
PING_PLAN_SETTINGS Bottom(PING_PLAN_SETTINGS s, float depth) {
  s.bDepthValid = TRUE;
  s.fDepthMetres = depth;
  return s;
}

// Sets the flag together with the value, because a range of 0 alone would not tell "absent" from
// "zero".
PING_PLAN_SETTINGS Lower(PING_PLAN_SETTINGS s, float csld) {
  s.bLowerDisplayedPresent = TRUE;
  s.fLowerDisplayedMetres = csld;
  return s;
}

}  // namespace

TEST(PingPlan, DepthRulesOfTheExamples) {
  // Taken from the planner's own table, so the expected listening depths follow a change of the
  // factors. A fresh state uses f0 on its first ping, f1 on the second and f2 on the third.
  const float f0 = fNewPingDepth[0], f1 = fNewPingDepth[1], f2 = fNewPingDepth[2];
  PING_PLAN_SETTINGS ice27 = Bottom(Defaults(), 0.5f);
  ice27.bIceMode = TRUE;
  ice27.u8Transducer = 27;
  // Without the maximum, the 40 m bottom would give a ping depth of 40 * 1.25 = 50 m. In metres,
  // 30 is above the automatic limit, so it holds and both results come out as 30.
  PING_PLAN_SETTINGS max30 = Lower(Bottom(Defaults(), 40.0f), 10.0f);
  max30.fMaximumDepthMetres = 30.0f;
  max30.u32DepthUnits = PLAN_UNITS_METRES;
  PING_PLAN_SETTINGS tinyMax = Lower(Bottom(Defaults(), 40.0f), 10.0f);
  tinyMax.fMaximumDepthMetres = 0.5f;  // below 2 ft: the transducer's range
  // The dual-beam view changes the listening depth alone: the factor gets 1.55 added instead of 1,
  // while the ping depth stays 20 * 1.25 = 25 m.
  PING_PLAN_SETTINGS dual = Lower(Bottom(Defaults(), 20.0f), 10.0f);
  dual.s32CurrentView = PLAN_VIEW_DUAL_BEAM;
  PING_PLAN_SETTINGS shallowIce = Bottom(Defaults(), 0.3f);
  shallowIce.bIceMode = TRUE;

  struct Row {
    const char* name;
    std::vector<PING_PLAN_SETTINGS> pings;  // one plan per entry, the last one checked
    // Filled by position: the first value is the index into the depth factors and the fifth is the
    // deep-water flag, so reordering the state's fields would change what these rows test.
    PING_PLAN_STATE start;
    // Unless a cap applies, the ping depth is 1.25 times the base: 10 gives 12.5 and 65 gives
    // 81.25. Below a base of 80 m the listening depth is the base times 1 plus the factor.
    float listen, ping;
  } rows[] = {
      {"4 m bottom, displayed 10 m: base 10 m", {Lower(Bottom(Defaults(), 4.0f), 10.0f)}, {}, 10 * (1 + f0), 12.5f},
      {"4 m bottom, no displayed range: base 10 m", {Bottom(Defaults(), 4.0f)}, {}, 10 * (1 + f0), 12.5f},
      {"base of 80 m or more: the factor alone", {Lower(Bottom(Defaults(), 100.0f), 50.0f)}, {}, 100 * f0, 125.0f},
      {"second ping uses the next factor", {Bottom(Defaults(), 100.0f), Bottom(Defaults(), 100.0f)}, {}, 100 * f1, 125.0f},
      {"index wraps from 15 to 0", {Bottom(Defaults(), 100.0f)}, {15, 0, 0, 0, FALSE, 0}, 100 * fNewPingDepth[15], 125.0f},
      {"dual-beam view below 80 m", {dual}, {}, 20 * (f0 + 1.55f), 25.0f},
      {"'SSMD' 30 m caps both", {max30}, {}, 30.0f, 30.0f},
      {"'SSMD' below 2 ft: the transducer's range", {tinyMax}, {}, 40 * (1 + f0), 50.0f},
      {"ice, transducer 27: listen never below 7 ft", {ice27}, {}, 2.1336f, 1.25f},
      {"ice, shallow: base 1 m", {shallowIce}, {}, 1 + f0, 1.25f},
      {"no bottom, displayed 20 m: 60 m", {Lower(Defaults(), 20.0f)}, {}, 60 * (1 + f0), 75.0f},
      {"no bottom: 65 m on the second ping", {Lower(Defaults(), 20.0f), Lower(Defaults(), 20.0f)}, {}, 65 * (1 + f1), 81.25f},
      {"no bottom: 70 m on the third ping",
       {Lower(Defaults(), 20.0f), Lower(Defaults(), 20.0f), Lower(Defaults(), 20.0f)}, {}, 70 * (1 + f2), 87.5f},
      {"no bottom: the search stops at the maximum",
       {Lower(Defaults(), 20.0f)}, {0, 0, 40, 0, FALSE, 0}, 200.0f, 200.0f},
      {"deep-water search listens to the transducer's range",
       {Bottom(Defaults(), 50.0f)}, {0, 0, 0, 0, TRUE, 0}, 200.0f, 200.0f},
  };
  for (const Row& r : rows) {
    // A copy for each row: the factor index and the search step carry over between the pings of
    // one row, but not into the next row.
    PING_PLAN_STATE state = r.start;
    float listen = 0, ping = 0;
    for (const PING_PLAN_SETTINGS& s : r.pings) ping = T_N_PING_fPlanDepthToPing(&s, &state, &listen);
    EXPECT_NEAR(listen, r.listen, 1e-3) << r.name;
    EXPECT_NEAR(ping, r.ping, 1e-3) << r.name;
  }
}

TEST(PingPlan, DepthStateAcrossPings) {
  PING_PLAN_STATE state{};
  // A count other than zero, so that keeping it and clearing it can be told apart below.
  state.u32DepthKnownCount = 7;
  float listen;
  const PING_PLAN_SETTINGS none = Defaults();
  // Three pings without a bottom keep the known count; the fourth clears it.
  for (int i = 0; i < 3; ++i) T_N_PING_fPlanDepthToPing(&none, &state, &listen);
  EXPECT_EQ(state.u32DepthKnownCount, 7u);
  EXPECT_EQ(state.u32InvalidDepthCount, 3u);
  EXPECT_EQ(state.u16SearchStep, 3);
  T_N_PING_fPlanDepthToPing(&none, &state, &listen);
  EXPECT_EQ(state.u32DepthKnownCount, 0u);
  EXPECT_FLOAT_EQ(state.fCurrentDepth, 0.0f);

  // Deep-water mode ends after the fifth ping with a known bottom.
  state.bDeepWaterMode = TRUE;
  // Goes on with the state left by the pings without a bottom. Their known count was just cleared
  // to 0, so it takes a full five pings from here to leave deep-water mode.
  const PING_PLAN_SETTINGS bottom = Bottom(Defaults(), 30.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(T_N_PING_fPlanDepthToPing(&bottom, &state, &listen), 200.0f) << i;
    EXPECT_TRUE(state.bDeepWaterMode);
  }
  // The fifth ping is itself planned normally again: 30 * 1.25 = 37.5 m instead of the
  // transducer's 200 m.
  EXPECT_FLOAT_EQ(T_N_PING_fPlanDepthToPing(&bottom, &state, &listen), 37.5f);
  EXPECT_FALSE(state.bDeepWaterMode);
  EXPECT_EQ(state.u16SearchStep, 0);
  EXPECT_EQ(state.u32InvalidDepthCount, 0u);
  EXPECT_FLOAT_EQ(state.fCurrentDepth, 30.0f);
}

// The limit is the displayed range plus 2 m, and outside ice at least 12 m: 6 gives 12, but 8 in
// ice. If that limit exceeds a manual maximum, nothing changes: 30 + 2 = 32 is over 31 but within
// 33.
TEST(PingPlan, LimitToTheDisplayedRange) {
  struct Row {
    const char* name;
    float range, ssmd;
    U32 units;
    BOOLEAN ice, bottomValid;
    float ping, listen;  // in: 40 / 50
  } rows[] = {
      {"range 6 m outside ice: 12 m", 6, 0, PLAN_UNITS_FEET, FALSE, TRUE, 12, 12},
      {"range 30 m, automatic maximum: 32 m", 30, 0, PLAN_UNITS_FEET, FALSE, TRUE, 32, 32},
      {"range 30 m, 'SSMD' 31 m: unchanged", 30, 31, PLAN_UNITS_METRES, FALSE, TRUE, 40, 50},
      {"range 30 m, 'SSMD' 33 m: 32 m", 30, 33, PLAN_UNITS_METRES, FALSE, TRUE, 32, 32},
      {"range 6 m in ice: range + 2", 6, 0, PLAN_UNITS_FEET, TRUE, TRUE, 8, 8},
      {"no valid bottom: unchanged", 6, 0, PLAN_UNITS_FEET, FALSE, FALSE, 40, 50},
      {"no displayed range: unchanged", 0, 0, PLAN_UNITS_FEET, FALSE, TRUE, 40, 50},
  };
  for (const Row& r : rows) {
    PING_PLAN_SETTINGS s = Defaults();
    s.fLowerRangeForDisplay = r.range;
    s.fMaximumDepthMetres = r.ssmd;
    s.u32DepthUnits = r.units;
    s.bIceMode = r.ice;
    s.bDepthValid = r.bottomValid;
    // Set even in the row without a valid bottom, which shows that the flag decides and not the
    // depth value.
    s.fDepthMetres = 40.0f;
    float ping = 40, listen = 50;
    T_N_PING_vLimitPingDepth(&s, &ping, &listen);
    EXPECT_FLOAT_EQ(ping, r.ping) << r.name;
    EXPECT_FLOAT_EQ(listen, r.listen) << r.name;
  }
}

// The depth is passed in metres whatever the unit. The limits are 2 ft (0.6096 m), 1 m and 1
// fathom (1.8288 m), and a depth exactly at the limit is no longer automatic.
TEST(PingPlan, AutomaticRangeByUnits) {
  EXPECT_TRUE(T_N_PING_bAutoDepthRange(1.5f * 0.3048f, PLAN_UNITS_FEET));
  EXPECT_FALSE(T_N_PING_bAutoDepthRange(2.0f * 0.3048f, PLAN_UNITS_FEET));
  EXPECT_TRUE(T_N_PING_bAutoDepthRange(0.99f, PLAN_UNITS_METRES));
  EXPECT_FALSE(T_N_PING_bAutoDepthRange(1.0f, PLAN_UNITS_METRES));
  EXPECT_TRUE(T_N_PING_bAutoDepthRange(1.8f, PLAN_UNITS_FATHOMS));
  EXPECT_FALSE(T_N_PING_bAutoDepthRange(1.83f, PLAN_UNITS_FATHOMS));
  EXPECT_FALSE(T_N_PING_bAutoDepthRange(0.0f, 5));  // knots: never automatic
}

// One settings object is changed step by step, so each expectation depends on the assignments
// before it; moving a line changes the case being tested.
TEST(PingPlan, BandwidthCodes) {
  PING_PLAN_SETTINGS s = Defaults();
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 0), 1);  // 83 kHz, open water
  s.bIceMode = TRUE;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 0), 2);  // ice with the TVG view
  s.u32LowFrequencykHz = 50;
  s.bAutoLowerRange = TRUE;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 0), 3);
  s.bAutoLowerRange = FALSE;
  // With the automatic range off, the displayed range decides at 50 kHz in ice: 400 m gives code 2
  // and 300 m gives 3.
  s.fLowerDisplayedMetres = 400.0f;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 0), 2);
  s.fLowerDisplayedMetres = 300.0f;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 0), 3);
  // A bandwidth set by the user replaces the computed code for beam 0, while beam 1 keeps its 3.
  s.u8Bandwidth1 = 1;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 0), 1);
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 1), 3);
  s.bTvgView = FALSE;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 1), 1);
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 3), 3);  // transducer 15
  s.u8Transducer = 9;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 2), 2);
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 5), 3);
  s.u8Bandwidth3 = 1;
  EXPECT_EQ(T_N_PING_u8Bandwidth(&s, 4), 1);

  PING_PLAN_SETTINGS pv = Defaults();
  EXPECT_EQ(T_N_PING_u8PVBandwidth(&pv, 1, 200000), 3);
  EXPECT_EQ(T_N_PING_u8PVBandwidth(&pv, 2, 455000), 1);
  EXPECT_EQ(T_N_PING_u8PVBandwidth(&pv, 3, 800000), 3);
  EXPECT_EQ(T_N_PING_u8PVBandwidth(&pv, 3, 812000), 1);
  EXPECT_EQ(T_N_PING_u8PVBandwidth(&pv, 6, 800000), 3);
  // The user's value wins over the frequency: beam 4 gives 2 at 800 kHz, where beams 3 and 6 gave
  // 3 above.
  pv.u8Bandwidth3 = 2;
  EXPECT_EQ(T_N_PING_u8PVBandwidth(&pv, 0, 83000), 2);
  EXPECT_EQ(T_N_PING_u8PVBandwidth(&pv, 4, 800000), 2);
}

// The rows sit on both sides of each limit. Medium power includes both ends in open water, 15 m
// and 55 m; in ice it starts at 3.048 m (10 ft) and has given way to high by 18.3 m.
TEST(PingPlan, TransmitPower) {
  PING_PLAN_SETTINGS s = Defaults();
  struct Row {
    BOOLEAN ice;
    float depth;
    TXPOWER power;
  } rows[] = {{FALSE, 14.9f, TXPOWER_LOW}, {FALSE, 15.0f, TXPOWER_MED}, {FALSE, 55.0f, TXPOWER_MED},
              {FALSE, 55.1f, TXPOWER_HI},  {TRUE, 3.0f, TXPOWER_LOW},   {TRUE, 3.048f, TXPOWER_MED},
              {TRUE, 18.28f, TXPOWER_MED}, {TRUE, 18.3f, TXPOWER_HI}};
  for (const Row& r : rows) {
    s.bIceMode = r.ice;
    EXPECT_EQ(T_N_PING_eTransmitPower(&s, r.depth), r.power) << r.depth << (r.ice ? " ice" : "");
  }
  // A fixed power overrides the depth rule, which would choose high at 100 m.
  s.eFixedPower = TXPOWER_LOW;
  EXPECT_EQ(T_N_PING_eTransmitPower(&s, 100.0f), TXPOWER_LOW);
  // Burn-in ranks above the fixed power, which is still set to low here.
  s.bBurnIn = TRUE;
  EXPECT_EQ(T_N_PING_eTransmitPower(&s, 100.0f), TXPOWER_MED);
}

// The count is the two-way travel time divided by 26 us per sample, rounded to the nearest: 2 * 10
// m / 1500 m/s is 13,333 us, or 512.8, giving 513, while 31,360 us is 1206.2, giving 1206. At 1300
// m it would be 66,667, which 16 bits would turn into 1131, so the cap at 33,000 must come before
// any narrowing.
TEST(PingPlan, SampleCounts) {
  struct Row {
    BEAM beam;
    float listen;
    U32 speed, samples;
  } rows[] = {
      {0, 10.0f, 1500, 513},        // 13,333 us
      {0, 22.94f, 1463, 1206},      // 31,360 us
      {1, 400.0f, 1500, 17949},     // 200 kHz capped at 350 m
      {0, 400.0f, 1500, 20513},     // other beams are not
      {0, 643.0f, 1500, 32974},
      {0, 700.0f, 1463, 33000},     // more than a descriptor holds: capped
      {0, 1300.0f, 1500, 33000},    // would wrap the 16-bit count
      {0, 100000.0f, 1463, 33000},
      {0, 0.0f, 1500, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(T_N_PING_u32SampleCountForBeam(r.beam, r.listen, r.speed), r.samples)
        << "beam " << int(r.beam) << " " << r.listen << " m at " << r.speed;
}
