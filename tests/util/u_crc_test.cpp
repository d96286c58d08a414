// CRC helpers against the published check values and a bit-by-bit computation.
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "util/u_crc.h"

namespace {

// CRC-16/XMODEM computed one bit at a time (non-augmented form).
U16 bitwiseXmodem(const std::vector<U8>& data) {
  U16 crc = 0;
  for (U8 b : data) {
    crc ^= static_cast<U16>(b << 8);
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<U16>((crc << 1) ^ 0x1021) : static_cast<U16>(crc << 1);
  }
  return crc;
}

// The 32-bit CRC of polynomial 0x04C11DB7, most significant bit first, one bit at a time.
U32 bitwiseCrc32(U32 crc, const std::vector<U32>& words) {
  for (U32 w : words) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      crc ^= ((w >> shift) & 0xFFu) << 24;
      for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
  }
  return crc;
}

U16 crc16(const std::vector<U8>& data, bool bInit = true, U16 start = 0) {
  U16 c = start;
  U_CRC16_vCrc16(&c, data.data(), static_cast<U16>(data.size()), bInit);
  return c;
}

std::vector<U8> bytes(const char* pc, int nZeros = 0) {
  std::vector<U8> v(pc, pc + std::strlen(pc));
  v.insert(v.end(), nZeros, 0);
  return v;
}

}  // namespace

TEST(Crc16, CheckValues) {
  EXPECT_EQ(crc16(bytes("abc")), 0x1EE4);
  EXPECT_EQ(crc16(bytes("abc", 2)), 0x9DD6);
  EXPECT_EQ(crc16(bytes("123456789", 2)), 0x31C3);
  EXPECT_EQ(crc16({}, true, 0x1234), 0);       // no bytes, fresh register
  EXPECT_EQ(crc16({}, false, 0x1234), 0x1234);  // no bytes, register kept
}

TEST(Crc16, AugmentedFormMatchesABitwiseComputation) {
  std::mt19937 rng(7);
  for (int n : {1, 2, 28, 128, 1024}) {
    std::vector<U8> data(n);
    for (U8& b : data) b = static_cast<U8>(rng());
    std::vector<U8> augmented = data;
    augmented.insert(augmented.end(), 2, 0);
    EXPECT_EQ(crc16(augmented), bitwiseXmodem(data)) << n;
    // Feeding in two pieces continues the same register.
    U16 c = 0;
    U_CRC16_vCrc16(&c, augmented.data(), 1, TRUE);
    U_CRC16_vCrc16(&c, augmented.data() + 1, static_cast<U16>(augmented.size() - 1), FALSE);
    EXPECT_EQ(c, bitwiseXmodem(data)) << n;
  }
}

TEST(Crc16, HighLowShiftsTheValueHighByteFirst) {
  U16 value = 0xBEEF;
  U16 c = 0x5555;
  U_CRC16_vCrcU16HighLow(&c, &value, TRUE);
  EXPECT_EQ(c, 0xBEEF);
  U_CRC16_vCrcU16HighLow(&c, &value, FALSE);
  EXPECT_EQ(c, crc16({0xBE, 0xEF, 0xBE, 0xEF}));
}

TEST(Crc32, CheckValuesAndBitwiseComputation) {
  U32 w = 0x12345678;
  EXPECT_EQ(U_CRCST_u32Calc(0xFFFFFFFFu, &w, 1), 0xDF8A8A2Bu);
  U32 zero = 0;
  EXPECT_EQ(U_CRCST_u32Calc(0xFFFFFFFFu, &zero, 1), 0xC704DD7Bu);
  EXPECT_EQ(U_CRCST_u32Calc(0xABCDu, nullptr, 0), 0xABCDu);
  std::mt19937 rng(11);
  std::vector<U32> words(64);
  for (U32& v : words) v = rng();
  EXPECT_EQ(U_CRCST_u32Calc(0x1234u, words.data(), 64), bitwiseCrc32(0x1234u, words));
}
