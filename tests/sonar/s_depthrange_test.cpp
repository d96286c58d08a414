// Depth range selection: rounding up to the standard ranges of each unit, the ice-mode rule
// and the units without a table.
#include "sonar/s_depthrange.h"

#include <gtest/gtest.h>

#include "sonar/s_depth.h"

namespace {

struct RangeCase {
  U16 depth;
  UNIT_TYPE units;
  bool ice;
  U16 expected;
};

TEST(DepthRange, StandardAndIceRanges) {
  const RangeCase cases[] = {
      {16, U_FEET, false, 20},   {17, U_FEET, false, 30},  // scaled 18 and 20: strictly greater
      {8, U_FEET, false, 10},    {9, U_FEET, false, 20},
      {600, U_FEET, false, 600}, {1000, U_FEET, false, 600}, {300, U_METRES, false, 240},
      {0, U_FEET, false, 10},    {0, U_METRES, false, 2},    {0, U_FATHOMS, false, 2},
      {7, U_FATHOMS, false, 10}, {0, U_FEET, true, 10},      {0, U_METRES, true, 2},
      {3, U_FEET, true, 4},      {8, U_FEET, true, 9},       {40, U_FEET, true, 47},
      {600, U_FEET, true, 705},  {65535, U_FEET, true, 65535},
      {5, U_INCH, false, 11},    {5, U_INCH, true, 11},
  };
  for (const RangeCase& c : cases) {
    S_DEPTH_vSetIceMode(c.ice ? TRUE : FALSE);
    EXPECT_EQ(S_DEPTH_u16SelectDepthRange(c.depth, c.units), c.expected)
        << c.depth << " units " << c.units << (c.ice ? " ice" : "");
  }
  S_DEPTH_vSetIceMode(FALSE);
}

}  // namespace
