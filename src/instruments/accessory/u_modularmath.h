// 64-bit modular arithmetic beneath the accessory challenge-response. Every product is formed
// in unsigned 64-bit arithmetic (low 64 bits kept) and only then reduced, so results are exact
// while the operands stay below 2^32. Pure functions, callable from any thread.
#pragma once

#include "system/types.h"

// b^e mod m by right-to-left square and multiply. e = 0 gives 1 (also for m = 1); m = 0
// gives 0 for any other e.
U64 U_MODULARMATH_ullFastModularExponentiate(U64 b, U64 e, U64 m);

// The same value by e repeated multiplications (first step b mod m, then by the unreduced b).
// e = 0 gives 1; m = 0 gives 0 for any other e.
U64 U_MODULARMATH_ullModularExponentiate(U64 b, U64 e, U64 m);

// The inverse of e modulo n by the extended Euclidean algorithm (0 for e = 0). No coprimality
// check: for a common divisor the result is the coefficient that goes with it.
U64 U_MODULARMATH_ullModuloInverse(S64 e, S64 n);

// Greatest common divisor; a zero operand gives the other operand.
U64 U_MODULARMATH_ullGCD(U64 a, U64 b);

// Least common multiple: (a * b, low 64 bits) / GCD(a, b); 0 when either operand is 0.
U64 U_MODULARMATH_ullLCM(U64 a, U64 b);
