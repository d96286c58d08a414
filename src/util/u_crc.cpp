// CRC helpers shared by the PC link's XMODEM code and the navigation store's record hashes.
// The tables are built at compile time; everything runs on the caller's thread.
#include "util/u_crc.h"

#include <array>

namespace {

// Entry i: the byte i shifted bit by bit into an all-zero register, most significant bit
// first (shift left; XOR the polynomial when the bit shifted out is 1).
template <typename T, int Bits>
constexpr std::array<T, 256> s_makeTable(T poly) {
  std::array<T, 256> table{};
  constexpr T topBit = static_cast<T>(T(1) << (Bits - 1));
  for (unsigned i = 0; i < 256; ++i) {
    T c = static_cast<T>(static_cast<T>(i) << (Bits - 8));
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & topBit) ? static_cast<T>(static_cast<T>(c << 1) ^ poly) : static_cast<T>(c << 1);
    }
    table[i] = c;
  }
  return table;
}

constexpr std::array<U16, 256> s_CRCTab = s_makeTable<U16, 16>(0x1021);
constexpr std::array<U32, 256> s_au32CrcTable = s_makeTable<U32, 32>(0x04C11DB7u);

static_assert(s_CRCTab[1] == 0x1021 && s_CRCTab[255] == 0x1EF0);
static_assert(s_au32CrcTable[1] == 0x04C11DB7u);

}  // namespace

U16 U_CRC16_u16CrcByte(U8 u8_DataByte, U16 u16_Crc) {
  return static_cast<U16>(((u16_Crc << 8) | u8_DataByte) ^ s_CRCTab[u16_Crc >> 8]);
}

void U_CRC16_vCrc16(U16* u16_Crc, const U8* u8_DataPtr, U16 u16_NumberBytes, BOOLEAN bInitCrcFlag) {
  U16 c = bInitCrcFlag ? 0 : *u16_Crc;
  for (U16 i = 0; i < u16_NumberBytes; ++i) c = U_CRC16_u16CrcByte(u8_DataPtr[i], c);
  *u16_Crc = c;
}

void U_CRC16_vCrcU16HighLow(U16* u16_Crc, const U16* u16_DataPtr, BOOLEAN bInitCrcFlag) {
  U16 c = bInitCrcFlag ? 0 : *u16_Crc;
  c = U_CRC16_u16CrcByte(static_cast<U8>(*u16_DataPtr >> 8), c);
  c = U_CRC16_u16CrcByte(static_cast<U8>(*u16_DataPtr & 0xFF), c);
  *u16_Crc = c;
}

U32 U_CRCST_u32Calc(U32 u32Crc, const U32* pu32Data, int nLen) {
  U32 c = u32Crc;
  for (int i = 0; i < nLen; ++i) {
    U32 w = pu32Data[i];
    for (int shift = 0; shift < 32; shift += 8) {
      c = s_au32CrcTable[((c ^ (w << shift)) >> 24) & 0xFF] ^ (c << 8);
    }
  }
  return c;
}
