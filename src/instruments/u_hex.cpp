// Hexadecimal text of the PC link's item texts ("SLNG0x0000000A"). Pure functions.
#include "instruments/u_hex.h"

#include <cctype>

namespace {

constexpr char s_acDigits[] = "0123456789ABCDEF";

U8 s_u8Nibble(U8 c) {
  if (c <= '9') return static_cast<U8>(c - 48);
  // 'A' is 65 and gives 10; toupper first turns 'f' into 'F' (70), which gives 15.
  return static_cast<U8>(std::toupper(c) - 55);
}

}  // namespace

void U_HEX_v2ASCII(const U8* u8Input, U8* u8Output, U32 u32Count) {
  for (U32 i = 0; i < u32Count; ++i) {
    // 0x2F picks index 2, then 15: '2', 'F'.
    u8Output[2 * i] = static_cast<U8>(s_acDigits[u8Input[i] >> 4]);
    u8Output[2 * i + 1] = static_cast<U8>(s_acDigits[u8Input[i] & 0x0F]);
  }
}

void U_HEX_v2Hex(const U8* pInput, U8* pOutput, U32 u32Count) {
  for (U32 i = 0; i < u32Count; ++i) {
    // The mask keeps an out-of-range low nibble from changing the high one; "3F" gives 0x30 |
    // 0x0F.
    pOutput[i] = static_cast<U8>((s_u8Nibble(pInput[2 * i]) << 4) | (s_u8Nibble(pInput[2 * i + 1]) & 0x0F));
  }
}

BOOLEAN U_HEX_bIsHex(const U8* pInput, U32 u32Count) {
  for (U32 i = 0; i < u32Count; ++i) {
    if (!std::isxdigit(pInput[i])) return FALSE;
  }
  // A count of 0 also ends here, so empty text passes.
  return TRUE;
}
