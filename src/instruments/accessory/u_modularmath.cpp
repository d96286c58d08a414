// Modular arithmetic of the accessory challenge-response: exponentiation, inverse, GCD and
// LCM over 64-bit numbers. Runs on the caller's thread.
#include "instruments/accessory/u_modularmath.h"

// Plain number functions without shared state; only the LCM calls another, the GCD. Products are
// 64-bit, so both exponentiations are exact while b and m stay below 2^32.
U64 U_MODULARMATH_ullFastModularExponentiate(U64 b, U64 e, U64 m) {
  if (e == 0) return 1;
  if (m == 0) return 0;
  U64 result = 1;
  U64 base = b;
  while (e != 0) {
    // Square and multiply: for 3^5 mod 7 result becomes 3, base goes to 2 and 4, and 3 * 4 % 7
    // gives 5.
    if (e & 1) result = (result * base) % m;
    e >>= 1;
    if (e != 0) base = (base * base) % m;
  }
  return result;
}

U64 U_MODULARMATH_ullModularExponentiate(U64 b, U64 e, U64 m) {
  if (e == 0) return 1;
  if (m == 0) return 0;
  U64 result = 1;
  for (U64 i = 0; i < e; ++i) result = (result * b) % m;
  return result;
}

U64 U_MODULARMATH_ullModuloInverse(S64 e, S64 n) {
  if (e == 0) return 0;
  // Signed arithmetic done in wrapping unsigned form, so that no operand overflows undefined.
  auto sub = [](S64 a, S64 b) { return static_cast<S64>(static_cast<U64>(a) - static_cast<U64>(b)); };
  auto mul = [](S64 a, S64 b) { return static_cast<S64>(static_cast<U64>(a) * static_cast<U64>(b)); };
  // The S64 minimum divided by -1 does not fit in S64, so -1 negates by wrapping instead.
  auto div = [sub](S64 a, S64 b) { return (b == -1) ? sub(0, a) : a / b; };
  S64 r = n, new_r = e, t = 0, new_t = 1;
  for (;;) {
    const S64 q = div(r, new_r);
    const S64 remainder = sub(r, mul(q, new_r));
    if (remainder == 0) break;
    r = new_r;
    new_r = remainder;
    // Keeps new_t * e congruent to new_r modulo n: for e 3 and n 11 new_t runs 1, -3, 4, and 3 * 4
    // = 12 leaves 1. It is an inverse only if e and n are coprime.
    const S64 next_t = sub(t, mul(q, new_t));
    t = new_t;
    new_t = next_t;
  }
  if (new_t < 0) new_t = static_cast<S64>(static_cast<U64>(new_t) + static_cast<U64>(n));
  return static_cast<U64>(new_t);
}

U64 U_MODULARMATH_ullGCD(U64 a, U64 b) {
  if (a == 0) return b;
  if (b == 0) return a;
  for (;;) {
    if (b < a) {
      const U64 r = a % b;
      if (r == 0) return b;
      a = b;
      b = r;
    } else {
      b = b % a;
      if (b == 0) return a;
    }
  }
}

U64 U_MODULARMATH_ullLCM(U64 a, U64 b) {
  // Also keeps the divisor below from being 0, the GCD of two zeros.
  if (a == 0 || b == 0) return 0;
  return (a * b) / U_MODULARMATH_ullGCD(a, b);
}
