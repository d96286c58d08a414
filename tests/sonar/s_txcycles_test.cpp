// Transmit cycles: the depth tables and the rules per beam and transducer.
#include "sonar/s_txcycles.h"

#include <gtest/gtest.h>

// Checks the transmit cycle count from two sides: first the raw tables, which are indexed by whole
// metres, then S_TXCYCLES_u8CyclesFor, which turns beam, depth, transducer and TXCYCLES_INPUTS
// into a count. The row depths include fractions and values past the table ends, to pin down
// rounding and limits. A separate death test covers a beam number that must end the process.
TEST(TxCycles, TablesAndRules) {
  EXPECT_EQ(gDepthCycles200kHzMapping[152].u32Depth, 152u);
  struct Entry {
    U32 depth, cycles;
  };
  for (Entry e : {Entry{4, 2}, {5, 3}, {14, 7}, {15, 8}, {22, 9}, {31, 10}, {34, 11}, {69, 22},
                  {70, 23}, {74, 24}, {91, 29}, {92, 30}, {152, 60}})
    EXPECT_EQ(gDepthCycles200kHzMapping[e.depth].u32TxCycles, e.cycles) << e.depth;
  // 18 m and 23 m both give 18 cycles, and 30 m and 31 m both give 25, so no single offset from
  // the depth can replace this table.
  for (Entry e : {Entry{5, 5}, {6, 6}, {18, 18}, {23, 18}, {24, 19}, {30, 25}, {31, 25}, {32, 26}, {46, 40}})
    EXPECT_EQ(gDepthCycles455kHzDownBeamMapping[e.depth].u32TxCycles, e.cycles) << e.depth;
  for (Entry e : {Entry{3, 5}, {4, 6}, {16, 18}})
    EXPECT_EQ(gDepthCycles455kHzPVMapping[e.depth].u32TxCycles, e.cycles) << e.depth;

  const TXCYCLES_INPUTS lf50{50000, FALSE}, lf83{83000, FALSE}, fv800{83000, TRUE};
  struct Row {
    BEAM beam;
    float depth;
    U32 transducer;
    const TXCYCLES_INPUTS* in;
    U8 cycles;
  } rows[] = {
      {0, 0.0f, 1, &lf50, 2},     {0, 15.0f, 1, &lf50, 2},   {0, 15.5f, 1, &lf50, 3},
      {0, 60.0f, 4, &lf50, 7},    {0, 61.0f, 4, &lf50, 7},   {0, 71.0f, 4, &lf50, 8},
      {0, 5000.0f, 4, &lf50, 50}, {0, 60.0f, 1, &lf83, 8},   {0, 100.0f, 1, &lf83, 11},
      {0, 300.0f, 1, &lf83, 20},  {0, 5000.0f, 1, &lf83, 20},
      {1, 10.0f, 1, &lf83, 5},    {1, 152.9f, 1, &lf83, 50}, {1, 153.0f, 1, &lf83, 50},
      {1, 152.9f, 15, &lf83, 30}, {1, 153.0f, 29, &lf83, 30}, {1, 10.0f, 11, &lf83, 10},
      {1, 200.0f, 11, &lf83, 55},
      {2, 20.0f, 15, &lf83, 18},  {2, 46.5f, 15, &lf83, 40}, {2, 47.0f, 15, &lf83, 40},
      {3, 10.0f, 15, &lf83, 12},  {3, 16.5f, 15, &lf83, 18}, {3, 17.0f, 15, &lf83, 18},
      {2, 20.0f, 10, &fv800, 17}, {3, 20.0f, 26, &lf83, 7},  {2, 20.0f, 9, &fv800, 7},
  };
  // Beam 1 at 152.9 m gives 50 with transducer 1 and 30 with transducer 15, although the 200 kHz
  // table holds 60 for 152 m.
  for (const Row& r : rows)
    EXPECT_EQ(S_TXCYCLES_u8CyclesFor(r.beam, r.depth, r.transducer, r.in), r.cycles)
        << "beam " << int(r.beam) << " at " << r.depth << " m, transducer " << r.transducer;
}

TEST(TxCyclesDeath, CyclesOfAnImagingBeamAboveThreeAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  const TXCYCLES_INPUTS in{83000, FALSE};
  // The empty pattern accepts any error output, so only the death itself is checked.
  EXPECT_DEATH(S_TXCYCLES_u8CyclesFor(4, 10.0f, 15, &in), "");
}

