#include "util/u_median.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Reference: the median of the window around each output, positions past the end counting
// the last input and positions before the start the first input (the 5- and 7-windows) or
// the output's own input (the histogram filter).
std::vector<U8> ReferenceMedian(const std::vector<U8>& in, int w, bool bOwnInputBefore = true) {
  const int n = static_cast<int>(in.size());
  std::vector<U8> out(in.size());
  for (int i = 0; i < n; ++i) {
    std::vector<U8> win;
    for (int p = i - w / 2; p <= i + w / 2; ++p) win.push_back(p < 0 ? in[bOwnInputBefore ? i : 0] : in[std::min(p, n - 1)]);
    std::sort(win.begin(), win.end());
    out[i] = win[(w + 1) / 2 - 1];
  }
  return out;
}

std::vector<U8> Filter(const std::vector<U8>& in, U32 w, U8 fill = 0xEE) {
  std::vector<U8> out(in.size(), fill);
  U_MEDIAN_vFilter(in.data(), out.data(), static_cast<U32>(in.size()), w);
  return out;
}

std::vector<U8> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<U8> v(n);
  for (U8& b : v) b = static_cast<U8>(gen() % 7 * 40);  // few distinct values: many ties
  return v;
}

}  // namespace

TEST(Median, FastMedian5IsTheThirdSmallestForEveryOrder) {
  std::array<U32, 5> v{10, 20, 20, 30, 40};
  do {
    ASSERT_EQ(u32FastMedian5(v[0], v[1], v[2], v[3], v[4]), 20u);
  } while (std::next_permutation(v.begin(), v.end()));
  std::array<U32, 5> d{1, 2, 3, 4, 5};
  do {
    ASSERT_EQ(u32FastMedian5(d[0], d[1], d[2], d[3], d[4]), 3u);
  } while (std::next_permutation(d.begin(), d.end()));
}

TEST(Median, Replace7KeepsTheWindowSorted) {
  std::array<S32, 7> idx{4, 0, 2, 1, 6, 3, 5};
  std::array<U8, 7> data{1, 3, 5, 7, 9, 11, 13};
  U_MEDIAN_vReplace7(idx.data(), data.data(), 0, 7, 10);  // 3 leaves, 10 enters before 11
  EXPECT_EQ(data, (std::array<U8, 7>{1, 5, 7, 9, 10, 11, 13}));
  EXPECT_EQ(idx, (std::array<S32, 7>{4, 2, 1, 6, 7, 3, 5}));
  U_MEDIAN_vReplace7(idx.data(), data.data(), 5, 8, 0);  // the largest leaves, a new smallest
  EXPECT_EQ(data, (std::array<U8, 7>{0, 1, 5, 7, 9, 10, 11}));
  EXPECT_EQ(idx, (std::array<S32, 7>{8, 4, 2, 1, 6, 7, 3}));
  U_MEDIAN_vReplace7(idx.data(), data.data(), 3, 9, 11);  // equal value goes before its twin
  EXPECT_EQ(data, (std::array<U8, 7>{0, 1, 5, 7, 9, 10, 11}));
  EXPECT_EQ(idx[6], 9);
  const auto before = data;
  U_MEDIAN_vReplace7(idx.data(), data.data(), 99, 10, 0);  // no such position: unchanged
  EXPECT_EQ(data, before);
}

TEST(Median, SmallWindowsFollowTheirEdgeRules) {
  EXPECT_EQ(Filter({10, 200, 10, 10}, 3), (std::vector<U8>{10, 10, 10, 10}));
  EXPECT_EQ(Filter({200, 10, 10, 10, 200}, 3), (std::vector<U8>{200, 10, 10, 10, 200}));
  // Window 5: the ends copy, output 1 repeats input 0, output n-2 repeats the last input.
  EXPECT_EQ(Filter({50, 0, 90, 90, 0, 0}, 5), (std::vector<U8>{50, 50, 50, 0, 0, 0}));
  // Shorter than the 3- and 5-windows: copied unchanged.
  EXPECT_EQ(Filter({7, 200}, 3), (std::vector<U8>{7, 200}));
  EXPECT_EQ(Filter({9, 1, 200, 3}, 5), (std::vector<U8>{9, 1, 200, 3}));
  // Window 7 and six samples: nothing is written.
  EXPECT_EQ(Filter({1, 2, 3, 4, 5, 6}, 7), std::vector<U8>(6, 0xEE));
}

TEST(Median, Windows5And7AndTheHistogramAgreeWithAPlainMedian) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    for (size_t n : {7u, 8u, 13u, 64u}) {
      const std::vector<U8> in = RandomBytes(n, seed);
      // Window 5 is defined with its two end samples copied.
      std::vector<U8> ref5 = ReferenceMedian(in, 5, false);
      ref5.front() = in.front();
      ref5.back() = in.back();
      ASSERT_EQ(Filter(in, 5), ref5) << "seed " << seed << " n " << n;
      ASSERT_EQ(Filter(in, 7), ReferenceMedian(in, 7, false)) << "seed " << seed << " n " << n;
      for (int w : {9, 11, 21}) {
        ASSERT_EQ(Filter(in, w), ReferenceMedian(in, w)) << "w " << w << " seed " << seed;
      }
    }
  }
}

TEST(Median, HistogramWindowLongerThanTheData) {
  // Positions before the start count the output's own input, so a huge window still ends.
  const std::vector<U8> in{5, 100, 200};
  EXPECT_EQ(Filter(in, 0xFFFFFFFFu), (std::vector<U8>{5, 100, 200}));
  EXPECT_EQ(Filter(in, 9), ReferenceMedian(in, 9));
  EXPECT_EQ(Filter(in, 1), in);
  EXPECT_EQ(Filter(in, 0), in);
}
