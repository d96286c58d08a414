// Unit conversion between the internal unit of each value kind and the display units.
// The tables are constant; every routine is pure and callable from any thread.
#pragma once

#include "system/data_types.h"

// Kept for the start order of Main: the factor and internal-unit tables are constant data,
// ready before any call, so this does nothing.
void U_CONVERT_vInitialiseConversionUtility(void);

// dValue, given in the internal unit of DataType, in ToUnits. Exactly dValue when ToUnits
// is that internal unit.
double dConvertFromInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE ToUnits);

// dValue, given in FromUnits, in the internal unit of DataType. Exactly dValue when
// FromUnits is that internal unit.
double dConvertToInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE FromUnits);

// dValue converted from unit From to unit To: (o(From) - o(To) + v x m(From)) / m(To) in
// double precision from the single-precision factors. A unit without factors (or out of
// range) on either side leaves the value unchanged.
double dGenericConvert(double dValue, UNIT_TYPE From, UNIT_TYPE To);
