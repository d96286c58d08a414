// Nibble and byte run-length codecs: the worked streams, the count forms, and round trips
// of random data with runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "util/u_rle.h"

namespace {

std::vector<U8> s_decodeNibbles(const std::vector<U8>& stream, int n) {
  NIBBLE_RLE_STATE st;
  U_RLE_NIBBLE_vInit(&st, stream.data());
  std::vector<U8> v;
  for (int i = 0; i < n; ++i) v.push_back(U_RLE_NIBBLE_u8GetNext(&st));
  return v;
}

TEST(NibbleRle, DecodesTheWorkedStreams) {
  EXPECT_EQ(s_decodeNibbles({0x12, 0x34}, 3), (std::vector<U8>{2, 3, 4}));
  EXPECT_EQ(s_decodeNibbles({0x11, 0x0F}, 2), (std::vector<U8>{1, 15}));
  EXPECT_EQ(s_decodeNibbles({0xF2, 0xF5, 0x70}, 8), (std::vector<U8>{2, 7, 7, 7, 7, 7, 7, 0}));
  // Marker runs below 4: M, 2 stands for three markers.
  EXPECT_EQ(s_decodeNibbles({0x31, 0x32, 0x50}, 5), (std::vector<U8>{1, 3, 3, 3, 5}));
  // Long count: M, 8 + 1, 4, value 6 = (1 * 16 + 4) + 1 = 21 sixes.
  const std::vector<U8> v = s_decodeNibbles({0x0A, 0x09, 0x46, 0xB0}, 23);
  EXPECT_EQ(v.front(), 0xA);
  EXPECT_EQ(std::count(v.begin() + 1, v.begin() + 22, 6), 21);
  EXPECT_EQ(v.back(), 0xB);
}

TEST(NibbleRle, RunLengthsChooseShortOrLongCountForm) {
  // Input: a run of N fives followed by literals so the result stays shorter than the data.
  struct Case { int run; std::vector<U8> afterMarker; };
  const Case aCases[] = {
      {8, {0, 7, 5}},      // marker 0, count 7, value 5
      {9, {0, 8, 8, 5}},   // count 8 needs the long form: 8 + 0, 8
      {128, {0, 15, 15, 5}},
  };
  for (const Case& c : aCases) {
    std::vector<U8> nibbles(c.run, 5);
    // Pad to an even count with a 1..4 sequence that holds no zero (so 0 is the marker).
    for (U8 k = 1; nibbles.size() % 2 != 0 || k <= 2; ++k) nibbles.push_back(k);
    std::vector<U8> in;
    for (size_t i = 0; i < nibbles.size(); i += 2) in.push_back(U8(nibbles[i] << 4 | nibbles[i + 1]));
    std::vector<U8> out(in.size());
    const int n = U_RLE_NIBBLE_nCompress(in.data(), out.data(), int(in.size()));
    ASSERT_GT(n, 0) << c.run;
    std::vector<U8> sym;
    for (int i = 0; i < 2 * n; ++i) sym.push_back(i % 2 ? out[i / 2] & 15 : out[i / 2] >> 4);
    EXPECT_EQ(std::vector<U8>(sym.begin(), sym.begin() + c.afterMarker.size() + 1)[0], 0);
    EXPECT_EQ(std::vector<U8>(sym.begin() + 1, sym.begin() + 1 + c.afterMarker.size()),
              c.afterMarker) << c.run;
    EXPECT_TRUE(U_RLE_NIBBLE_bVerify(in.data(), out.data(), int(in.size())));
  }
}

TEST(NibbleRle, ShortRunsDoNotCompress) {
  const U8 in[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22};
  U8 out[sizeof in];
  EXPECT_EQ(U_RLE_NIBBLE_nCompress(in, out, sizeof in), -1);
  EXPECT_EQ(U_RLE_NIBBLE_nCompress(in, out, 0), -1);
}

TEST(NibbleRle, RandomRunsRoundTrip) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<U8> nib;
    const int target = 2 * (1 + int(rng() % 300));
    while (int(nib.size()) < target) {
      const U8 v = U8(rng() % (trial % 2 ? 16 : 4));
      const int len = 1 + int(rng() % (rng() % 4 == 0 ? 200 : 6));
      for (int k = 0; k < len && int(nib.size()) < target; ++k) nib.push_back(v);
    }
    std::vector<U8> in;
    for (size_t i = 0; i < nib.size(); i += 2) in.push_back(U8(nib[i] << 4 | nib[i + 1]));
    std::vector<U8> out(in.size());
    const int n = U_RLE_NIBBLE_nCompress(in.data(), out.data(), int(in.size()));
    if (n < 0) continue;
    ASSERT_LT(n, int(in.size()));
    ASSERT_TRUE(U_RLE_NIBBLE_bVerify(in.data(), out.data(), int(in.size()))) << trial;
    std::vector<U8> back(in.size());
    U_RLE_NIBBLE_vDecompress(back.data(), out.data(), int(in.size()));
    EXPECT_EQ(back, in);
    // A changed nibble fails the verification.
    in.back() ^= 1;
    EXPECT_FALSE(U_RLE_NIBBLE_bVerify(in.data(), out.data(), int(in.size())));
  }
}

std::vector<U8> s_byteRoundTrip(const std::vector<U8>& in, std::vector<U8>* pEncoded = nullptr) {
  std::vector<U8> enc(in.size() * 2 + 2);
  enc.resize(U_RLE_Compress(in.data(), enc.data(), U32(in.size())));
  std::vector<U8> out(in.size());
  U_RLE_Uncompress(enc.data(), out.data(), U32(enc.size()));
  if (pEncoded) *pEncoded = enc;
  return out;
}

TEST(ByteRle, WorkedCases) {
  std::vector<U8> enc;
  EXPECT_EQ(U_RLE_Compress(nullptr, nullptr, 0), 0u);
  s_byteRoundTrip({7}, &enc);
  EXPECT_EQ(enc, (std::vector<U8>{0, 7}));
  s_byteRoundTrip({0}, &enc);
  EXPECT_EQ(enc, (std::vector<U8>{1, 0}));
  // Three marker bytes in a row encode as M, 2: 9 is the least frequent value here.
  std::vector<U8> data;
  for (int rep = 0; rep < 4; ++rep)
    for (int v = 0; v < 256; ++v)
      if (v != 9) data.push_back(U8(v));
  data.insert(data.end(), {9, 9, 9});
  EXPECT_EQ(s_byteRoundTrip(data, &enc), data);
  EXPECT_EQ(enc[0], 9);
  EXPECT_EQ(std::vector<U8>(enc.end() - 2, enc.end()), (std::vector<U8>{9, 2}));
}

TEST(ByteRle, LongRunsUseTheTwoByteCount) {
  std::vector<U8> data(40000, 0x55);
  data.push_back(1);
  std::vector<U8> enc;
  EXPECT_EQ(s_byteRoundTrip(data, &enc), data);
  // 32768 then 7232, each M, 0x80 + hi, lo, value; then the literal 1.
  EXPECT_EQ(enc, (std::vector<U8>{0, 0, 0xFF, 0xFF, 0x55, 0, 0x80 + 7231 / 256, 7231 % 256,
                                  0x55, 1}));
  std::mt19937 rng(5);
  for (int t = 0; t < 100; ++t) {
    std::vector<U8> d;
    while (d.size() < 2000) d.insert(d.end(), 1 + rng() % 300, U8(rng() % 5));
    EXPECT_EQ(s_byteRoundTrip(d), d);
  }
}

TEST(ByteRle, TruncatedStreamStopsInsideTheInput) {
  const U8 enc[] = {0, 5, 0, 0x85};  // the two-byte count is cut off
  U8 out[8] = {};
  U_RLE_Uncompress(enc, out, sizeof enc);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 0);
}

}  // namespace

// Taking runs gives the values one by one decoding gives, whatever the most a step may take.
TEST(NibbleRle, RunsGiveTheSameValuesAsSingleSteps) {
  std::mt19937 rng(7);
  std::vector<U8> nibbles;
  while (nibbles.size() < 4000) {  // runs of 1 to 300, the marker value among them
    const U8 value = U8(rng() % 16);
    nibbles.insert(nibbles.end(), 1 + rng() % (rng() % 4 == 0 ? 300 : 5), value);
  }
  nibbles.resize(4000);
  std::vector<U8> in;
  for (size_t i = 0; i < nibbles.size(); i += 2) in.push_back(U8(nibbles[i] << 4 | nibbles[i + 1]));
  std::vector<U8> stream(in.size());
  ASSERT_GT(U_RLE_NIBBLE_nCompress(in.data(), stream.data(), int(in.size())), 0);
  for (int nMax : {1, 2, 3, 17, 5000}) {
    NIBBLE_RLE_STATE st;
    U_RLE_NIBBLE_vInit(&st, stream.data());
    std::vector<U8> got;
    while (got.size() < nibbles.size()) {
      U8 value = 0xFF;
      const int n = U_RLE_NIBBLE_nGetRun(&st, &value, std::min<int>(nMax, int(nibbles.size() - got.size())));
      ASSERT_GE(n, 1);
      got.insert(got.end(), size_t(n), value);
    }
    EXPECT_EQ(got, nibbles) << nMax;
  }
  // Runs and single steps mixed: each takes up where the other stopped, inside a run too.
  NIBBLE_RLE_STATE st;
  U_RLE_NIBBLE_vInit(&st, stream.data());
  std::vector<U8> got;
  for (int k = 0; got.size() < nibbles.size(); ++k) {
    if (k % 2 == 0) {
      got.push_back(U_RLE_NIBBLE_u8GetNext(&st));
      continue;
    }
    U8 value = 0xFF;
    const int n = U_RLE_NIBBLE_nGetRun(&st, &value, std::min<int>(1 + k % 4, int(nibbles.size() - got.size())));
    got.insert(got.end(), size_t(n), value);
  }
  EXPECT_EQ(got, nibbles);
}
