// Copy, byte-order, base-36 and colour-key routines.
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

#include "drivers/dd_util.h"

// Compares the copy, byte-swap, base-36 and keyed-blit routines with results worked out by plain
// loops or written as constants. The tests share no state. The first copy test and the blit test
// keep known values beyond the requested range, so a write outside the count is noticed.
TEST(DdUtilMemcpy, CopiesExactlyTheCountAtEveryAlignment) {
  constexpr size_t guard = 64;
  std::vector<unsigned char> src(2048 + 2 * guard);
  std::iota(src.begin(), src.end(), 1);
  for (size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 100, 1000}) {
    for (size_t dAlign = 0; dAlign < 16; ++dAlign) {
      for (size_t sAlign : {0, 3}) {
        alignas(16) unsigned char dst[2048 + 2 * guard];
        std::fill(std::begin(dst), std::end(dst), 0xEE);
        void* r = DD_UTIL_Memcpy(dst + guard + dAlign, src.data() + sAlign, n);
        ASSERT_EQ(r, dst + guard + dAlign);
        for (size_t i = 0; i < sizeof dst; ++i) {
          bool inside = i >= guard + dAlign && i < guard + dAlign + n;
          // With dAlign 5 and sAlign 3 the first copied byte is dst[69], which must equal src[3 +
          // 69 - 64 - 5] = src[3].
          unsigned char want = inside ? src[sAlign + i - guard - dAlign] : 0xEE;
          ASSERT_EQ(dst[i], want) << "n=" << n << " align=" << dAlign << " at " << i;
        }
      }
    }
  }
}

TEST(DdUtilMemcpy, WholeLcdPage) {
  std::vector<unsigned char> src(768000), dst(768000);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(DD_UTIL_FastMemcpyProxy(dst.data(), src.data(), src.size()), dst.data());
  EXPECT_EQ(src, dst);
}

TEST(DdUtil, EndianSwapAndBase36) {
  EXPECT_EQ(DD_UTIL_EndianSwap(0x11223344u), 0x44332211u);
  struct Case {
    // Lower case and punctuation give 0. 'Z' + 128 gives 35 like 'Z', so the top bit does not
    // count.
    int c, value;
  } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'Z', 35}, {'z', 0}, {'-', 0}, {'Z' + 128, 35}};
  for (const Case& k : cases) EXPECT_EQ(DD_UTIL_XlatCapNumeric(k.c), k.value) << k.c;
  EXPECT_EQ(DD_UTIL_FormCapNumeric(0), '0');
  EXPECT_EQ(DD_UTIL_FormCapNumeric(9), '9');
  EXPECT_EQ(DD_UTIL_FormCapNumeric(10), 'A');
  EXPECT_EQ(DD_UTIL_FormCapNumeric(35), 'Z');
  // No range check: 36 continues past 'Z', as 'A' + 26 is '['.
  EXPECT_EQ(DD_UTIL_FormCapNumeric(36), '[');
  for (int v = 0; v < 36; ++v) EXPECT_EQ(DD_UTIL_XlatCapNumeric(DD_UTIL_FormCapNumeric(v)), v);
}

TEST(ChromaBlit, KeyedPixelsTakeTheSource) {
  constexpr U16 key = 0xF81F;
  // 21 leaves 5 pixels after a block of 16. Even pixels hold the key, also beyond n, where they
  // must stay: for n = 21 pixel 20 changes and pixel 22 does not.
  for (int n : {16, 32, 21}) {
    std::vector<U16> dst(n + 4, 0x1111), src(n + 4);
    for (int i = 0; i < n + 4; ++i) {
      src[i] = static_cast<U16>(0x2000 + i);
      if (i % 2 == 0) dst[i] = key;
    }
    std::vector<U16> before = dst;
    Neon_ChromaBlit16(dst.data(), src.data(), n, key);
    for (int i = 0; i < n + 4; ++i) {
      U16 want = (i < n && before[i] == key) ? src[i] : before[i];
      EXPECT_EQ(dst[i], want) << "n=" << n << " i=" << i;
    }
  }
  U16 one = key, other = 1;
  Neon_ChromaBlit16(&one, &other, 0, key);  // nothing to do
  EXPECT_EQ(one, key);
}
