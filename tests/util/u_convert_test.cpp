// Unit conversion: same-unit shortcuts are exact, and every unit pair of a quantity
// converts through the base unit with the stored factors.

#include "util/u_convert.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The memcmp holds the result to the very bits of v; a multiplication and division by a factor on
// the way could change the last one.
TEST(ConvertTest, SameUnitIsExact) {
  const double v = 0.1 + 1e-12;
  const double d = dConvertFromInternal(v, D_DEPTH, U_METRES);
  EXPECT_EQ(std::memcmp(&d, &v, sizeof d), 0);
  EXPECT_EQ(dConvertToInternal(v, D_SPEED, U_MPS), v);
  EXPECT_EQ(dGenericConvert(v, U_METRES, U_METRES), v * 1 / 1);
}

TEST(ConvertTest, KnownValues) {
  struct Case {
    double v;
    DATA_TYPE type;
    UNIT_TYPE unit;
    // True takes v in the given unit and expects the internal value, so 1 knot gives 0.5144456;
    // false takes v as internal, so a depth of 10 gives 10 / 0.3048, about 32.8 feet.
    bool toInternal;
    double expected;
    // Absolute, not relative, so it has to suit the size of the expected value and the digits it
    // is written with.
    double tolerance;
  };
  // In the last row 17.77778 / 0.5555556 is about 32: an offset of zero comes out as 32
  // Fahrenheit, not as 0.
  const Case cases[] = {
      {1852, D_DISTANCE, U_NAUT_MILES, false, 1.0, 1e-12},
      {1852, D_DISTANCE, U_NAUT_MILES_FT, false, 1.0, 1e-12},
      {1852, D_DISTANCE, U_NAUT_MILES_M, false, 1.0, 1e-12},
      {1, D_SPEED, U_KNOTS, true, 0.5144456, 1e-7},
      {10, D_TEMPERATURE, U_FAHRENHEIT, false, 50.0, 1e-4},
      {32, D_TEMPERATURE, U_FAHRENHEIT, true, 0.0, 1e-4},
      {10, D_DEPTH, U_FEET, false, 10 / 0.3048, 1e-5},
      {1, D_DEPTH, U_FATHOMS, true, 1.828804, 1e-6},
      {1, D_DISTANCE, U_STAT_MILES, true, 1609.347, 1e-3},
      {1, D_PRESSURE, U_INCHESHG, true, 33.8639, 1e-4},
      {1, D_PRESSURE, U_KPA, true, 10.0, 1e-9},
      {1, D_VOLUME, U_LITRES, true, 0.001, 1e-9},
      {1, D_CURRENT, U_MILLIAMPERES, true, 0.001, 1e-9},
      {1, D_FUEL_RATE, U_USGAL_PER_HR, true, 3.785412, 1e-6},
      {1, D_FUEL_ECON, U_UK_MPG, true, 0.3540067, 1e-7},
      // An offset kind has the internal unit U_NONE: the full temperature formula applies.
      {0, D_TEMPERATURE_OFFSET, U_FAHRENHEIT, false, 17.77778 / 0.5555556, 1e-3},
  };
  for (const Case& c : cases) {
    const double r = c.toInternal ? dConvertToInternal(c.v, c.type, c.unit) : dConvertFromInternal(c.v, c.type, c.unit);
    EXPECT_NEAR(r, c.expected, c.tolerance) << "type " << c.type << " unit " << c.unit;
  }
}

TEST(ConvertTest, EveryPairOfAQuantityRoundTrips) {
  // The language fills rows shorter than eight with the zero enumerator, and the U_NONE check in
  // the loop skips that padding as long as U_NONE is zero. A group of nine units needs a larger
  // bound.
  const UNIT_TYPE groups[][8] = {
      {U_METRES, U_FEET, U_FATHOMS, U_STAT_MILES, U_NAUT_MILES, U_KM, U_NAUT_MILES_FT, U_NAUT_MILES_M},
      {U_MPS, U_KNOTS, U_MPH, U_KPH},
      {U_HECTOPASCALS, U_MILLIBAR, U_INCHESHG, U_MMHG, U_PSI, U_KPA},
      {U_M3, U_LITRES, U_USGALLONS, U_UKGALLONS},
      {U_CELSIUS, U_FAHRENHEIT},
      {U_AMPERES, U_MILLIAMPERES},
      {U_LITERS_PER_HR, U_USGAL_PER_HR, U_UKGAL_PER_HR},
      {U_KM_PER_LITER, U_US_MPG, U_UK_MPG},
  };
  for (const auto& group : groups) {
    for (UNIT_TYPE a : group) {
      for (UNIT_TYPE b : group) {
        if (a == U_NONE || b == U_NONE) {
          continue;
        }
        // Going there and back shows only that the two directions undo each other, since a factor
        // cancels out; the sizes of the factors are held by KnownValues. The pairs include a unit
        // with itself.
        const double there = dGenericConvert(12.5, a, b);
        EXPECT_NEAR(dGenericConvert(there, b, a), 12.5, 1e-9) << a << " -> " << b;
      }
    }
  }
}

TEST(ConvertTest, UnitsWithoutFactorsLeaveTheValue) {
  // The unit without a factor is the target here and the source in the last check, so both sides
  // of the generic call are covered.
  EXPECT_EQ(dGenericConvert(3.0, U_METRES, U_LATLON), 3.0);
  EXPECT_EQ(dConvertFromInternal(3.0, D_HEADING, U_DEG_MAGNETIC), 3.0);
  EXPECT_EQ(dGenericConvert(3.0, static_cast<UNIT_TYPE>(99), U_METRES), 3.0);
}

}  // namespace
