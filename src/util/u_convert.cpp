// Unit conversion: the factor of every display unit to the base unit of its quantity and
// the internal unit of every value kind. Used on any thread; the tables never change.

#include "util/u_convert.h"

#include <array>

namespace {
// A value v in a unit is v x m + o in the base unit of its quantity.
struct ConvertFactor {
  float m;
  float o;
};
}  // namespace

// Single-precision factors as stored (the statute mile is 1609.347 m and the fathom
// 1.828804 m); m = 0 marks a unit without conversion.
static constexpr ConvertFactor s_ConvertFactors[NUMBER_OF_UNIT_TYPES] = {
    {1.0f, 0.0f},            // U_NONE
    {1.0f, 0.0f},            // U_MPS            m/s
    {1609.347f, 0.0f},       // U_STAT_MILES     m
    {1852.0f, 0.0f},         // U_NAUT_MILES     m
    {1000.0f, 0.0f},         // U_KM             m
    {0.5144456f, 0.0f},      // U_KNOTS          m/s
    {0.44704f, 0.0f},        // U_MPH            m/s
    {0.2777778f, 0.0f},      // U_KPH            m/s
    {0.0f, 0.0f},            // U_LATLON
    {0.0f, 0.0f},            // U_INCH
    {1.0f, 0.0f},            // U_METRES         m
    {0.3048f, 0.0f},         // U_FEET           m
    {1.828804f, 0.0f},       // U_FATHOMS        m
    {0.0f, 0.0f},            // U_SECONDS
    {0.0f, 0.0f},            // U_MINUTES
    {33.8639f, 0.0f},        // U_INCHESHG       hPa
    {1.33322f, 0.0f},        // U_MMHG           hPa
    {1.0f, 0.0f},            // U_MILLIBAR       hPa
    {1.0f, 0.0f},            // U_HECTOPASCALS   hPa
    {0.003785412f, 0.0f},    // U_USGALLONS      m3
    {0.004546092f, 0.0f},    // U_UKGALLONS      m3
    {0.001f, 0.0f},          // U_LITRES         m3
    {1.0f, 0.0f},            // U_M3             m3
    {0.0f, 0.0f},            // U_PPMO2
    {0.0f, 0.0f},            // U_MOLPERM3
    {1.0f, 0.0f},            // U_VOLTS          V
    {1.0f, 0.0f},            // U_AMPERES        A
    {0.001f, 0.0f},          // U_MILLIAMPERES   A
    {1.0f, 0.0f},            // U_CELSIUS        degrees C
    {0.5555556f, -17.77778f},// U_FAHRENHEIT     degrees C
    {1.0f, 0.0f},            // U_DEG_TRUE       degrees
    {0.0f, 0.0f},            // U_DEG_MAGNETIC
    {1852.0f, 0.0f},         // U_NAUT_MILES_FT  m
    {1852.0f, 0.0f},         // U_NAUT_MILES_M   m
    {1.0f, 0.0f},            // U_DEG_GEOMETRIC  degrees
    {68.94757f, 0.0f},       // U_PSI            hPa
    {10.0f, 0.0f},           // U_KPA            hPa
    {3.785412f, 0.0f},       // U_USGAL_PER_HR   l/h
    {4.546092f, 0.0f},       // U_UKGAL_PER_HR   l/h
    {1.0f, 0.0f},            // U_LITERS_PER_HR  l/h
    {0.4251445f, 0.0f},      // U_US_MPG         km/l
    {0.3540067f, 0.0f},      // U_UK_MPG         km/l
    {1.0f, 0.0f},            // U_KM_PER_LITER   km/l
};

static constexpr std::array<UNIT_TYPE, NUMBER_OF_DATA_TYPES> s_InternalUnits = [] {
  std::array<UNIT_TYPE, NUMBER_OF_DATA_TYPES> t{};
  t.fill(U_NONE);
  t[D_TEMPERATURE] = U_CELSIUS;
  t[D_SPEED] = U_MPS;
  t[D_DISTANCE] = U_METRES;
  t[D_DEPTH] = U_METRES;
  t[D_ALTITUDE] = U_METRES;
  t[D_HEADING] = U_DEG_TRUE;
  t[D_PRESSURE] = U_HECTOPASCALS;
  t[D_VOLUME] = U_M3;
  t[D_VOLTAGE] = U_VOLTS;
  t[D_CURRENT] = U_AMPERES;
  t[D_ELEVATION_ANGLE] = U_DEG_GEOMETRIC;
  t[D_FUEL_RATE] = U_LITERS_PER_HR;
  t[D_FUEL_ECON] = U_KM_PER_LITER;
  return t;
}();

static_assert(s_ConvertFactors[U_FAHRENHEIT].o == -17.77778f);
static_assert(s_InternalUnits[D_TEMPERATURE_OFFSET] == U_NONE);

void U_CONVERT_vInitialiseConversionUtility(void) {}

static UNIT_TYPE s_eInternalUnit(DATA_TYPE DataType) {
  if (DataType < 0 || DataType >= NUMBER_OF_DATA_TYPES) {
    return U_NONE;
  }
  return s_InternalUnits[DataType];
}

double dGenericConvert(double dValue, UNIT_TYPE From, UNIT_TYPE To) {
  if (From < 0 || From >= NUMBER_OF_UNIT_TYPES || To < 0 || To >= NUMBER_OF_UNIT_TYPES) {
    return dValue;
  }
  const ConvertFactor a = s_ConvertFactors[From];
  const ConvertFactor b = s_ConvertFactors[To];
  // No conversion is defined for units without factors; the value passes unchanged
  // rather than dividing by zero.
  if (a.m == 0.0f || b.m == 0.0f) {
    return dValue;
  }
  const double dOffsets = static_cast<double>(a.o) - static_cast<double>(b.o);
  return (dOffsets + dValue * static_cast<double>(a.m)) / static_cast<double>(b.m);
}

double dConvertFromInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE ToUnits) {
  const UNIT_TYPE eInternal = s_eInternalUnit(DataType);
  return ToUnits == eInternal ? dValue : dGenericConvert(dValue, eInternal, ToUnits);
}

double dConvertToInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE FromUnits) {
  const UNIT_TYPE eInternal = s_eInternalUnit(DataType);
  return FromUnits == eInternal ? dValue : dGenericConvert(dValue, FromUnits, eInternal);
}
