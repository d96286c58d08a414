// Median filters over byte sequences (sonar sample rows): fast paths for windows of 3, 5
// and 7 samples and a histogram filter for any other length. They run on the caller's
// thread; only the histogram filter keeps state (its working table).
#include "util/u_median.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr U32 WINDOW_7 = 7;

// Working histogram of the general filter.
std::array<U32, 256> s_au32Histogram;

U8 s_u8Median3(U8 a, U8 b, U8 c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

U8 s_u8Median5(U8 a, U8 b, U8 c, U8 d, U8 e) {
  return static_cast<U8>(u32FastMedian5(a, b, c, d, e));
}

void s_vFilter3(const U8* in, U8* out, U32 n) {
  out[0] = in[0];
  out[n - 1] = in[n - 1];
  for (U32 i = 1; i + 1 < n; ++i) out[i] = s_u8Median3(in[i - 1], in[i], in[i + 1]);
}

void s_vFilter5(const U8* in, U8* out, U32 n) {
  out[0] = in[0];
  out[n - 1] = in[n - 1];
  out[1] = s_u8Median5(in[0], in[0], in[1], in[2], in[3]);
  for (U32 i = 2; i + 2 < n; ++i) {
    out[i] = s_u8Median5(in[i - 2], in[i - 1], in[i], in[i + 1], in[i + 2]);
  }
  out[n - 2] = s_u8Median5(in[n - 4], in[n - 3], in[n - 2], in[n - 1], in[n - 1]);
}

// Seven-sample window kept sorted, one sample out and one in per output.
void s_vFilter7(const U8* in, U8* out, U32 n) {
  std::array<S32, WINDOW_7> as32Index;
  std::array<U8, WINDOW_7> au8Data;
  // Positions -3..0 all hold input 0; positions 1..3 their own inputs, inserted in order.
  for (S32 k = 0; k < 4; ++k) {
    as32Index[k] = k - 3;
    au8Data[k] = in[0];
  }
  for (S32 k = 4; k < 7; ++k) {
    const U8 u8Value = in[k - 3];
    S32 j = k;
    while (j > 0 && au8Data[j - 1] > u8Value) {
      au8Data[j] = au8Data[j - 1];
      as32Index[j] = as32Index[j - 1];
      --j;
    }
    au8Data[j] = u8Value;
    as32Index[j] = k - 3;
  }
  for (U32 i = 0; i < n; ++i) {
    out[i] = au8Data[3];
    if (i + 1 == n) break;
    const U32 u32In = i + 4;
    const U8 u8In = u32In < n ? in[u32In] : in[n - 1];
    U_MEDIAN_vReplace7(as32Index.data(), au8Data.data(), static_cast<S32>(i) - 3,
                       static_cast<S32>(u32In), u8In);
  }
}

// Any other window: a histogram of the window around each output, edges clamped as given.
// The positions outside the data are counted in bulk, so a long window costs no more than
// the data itself.
void s_vFilterHistogram(const U8* in, U8* out, U32 n, U32 w) {
  const S64 s64Half = w / 2;
  const U64 u64Rank = (static_cast<U64>(w) + 1) / 2;
  const S64 s64Last = static_cast<S64>(n) - 1;
  for (U32 i = 0; i < n; ++i) {
    s_au32Histogram.fill(0);
    const S64 s64From = static_cast<S64>(i) - s64Half;
    const S64 s64To = static_cast<S64>(i) + s64Half;
    // A position before the start counts the output's own input, one past the end the last.
    if (s64From < 0) s_au32Histogram[in[i]] += static_cast<U32>(-s64From);
    if (s64To > s64Last) s_au32Histogram[in[n - 1]] += static_cast<U32>(s64To - s64Last);
    for (S64 p = std::max<S64>(s64From, 0); p <= std::min(s64To, s64Last); ++p) {
      ++s_au32Histogram[in[p]];
    }
    U64 u64Count = 0;
    U32 v = 0;
    for (; v < 255; ++v) {
      u64Count += s_au32Histogram[v];
      if (u64Count >= u64Rank) break;
    }
    out[i] = static_cast<U8>(v);
  }
}

}  // namespace

U32 u32FastMedian5(U32 a, U32 b, U32 c, U32 d, U32 e) {
  // Order (a, b) and (c, d); the smaller of the two pair minima cannot be the median, nor
  // can the larger of what remains after the same step once e has taken its place.
  if (a > b) std::swap(a, b);
  if (c > d) std::swap(c, d);
  if (a < c) {
    a = e;
    if (a > b) std::swap(a, b);
  } else {
    c = e;
    if (c > d) std::swap(c, d);
  }
  // Now the median is the larger of the two pair minima, or the smaller pair maximum.
  if (a < c) return std::min(b, c);
  return std::min(a, d);
}

void U_MEDIAN_vReplace7(S32* ps32SortedIndexes, U8* pu8SortedData, S32 nIndexOut, S32 nIndexIn,
                        U8 u8DataIn) {
  if (ps32SortedIndexes == nullptr || pu8SortedData == nullptr) return;
  S32 nOut = 0;
  while (nOut < static_cast<S32>(WINDOW_7) && ps32SortedIndexes[nOut] != nIndexOut) ++nOut;
  if (nOut == static_cast<S32>(WINDOW_7)) return;
  // Close the gap of the leaving entry, then open one at the new entry's sorted place.
  for (S32 k = nOut; k + 1 < static_cast<S32>(WINDOW_7); ++k) {
    ps32SortedIndexes[k] = ps32SortedIndexes[k + 1];
    pu8SortedData[k] = pu8SortedData[k + 1];
  }
  S32 nIn = 0;
  while (nIn < static_cast<S32>(WINDOW_7) - 1 && pu8SortedData[nIn] < u8DataIn) ++nIn;
  for (S32 k = static_cast<S32>(WINDOW_7) - 1; k > nIn; --k) {
    ps32SortedIndexes[k] = ps32SortedIndexes[k - 1];
    pu8SortedData[k] = pu8SortedData[k - 1];
  }
  ps32SortedIndexes[nIn] = nIndexIn;
  pu8SortedData[nIn] = u8DataIn;
}

void U_MEDIAN_vFilter(const U8* pu8Data, U8* pu8Filtered, U32 u32DataLength, U32 u32FilterLength) {
  if (pu8Data == nullptr || pu8Filtered == nullptr || u32DataLength == 0) return;
  const U32 n = u32DataLength;
  switch (u32FilterLength) {
    case 0:
    case 1:
      std::memmove(pu8Filtered, pu8Data, n);
      return;
    case 3:
      if (n < 3) {
        std::memmove(pu8Filtered, pu8Data, n);
      } else {
        s_vFilter3(pu8Data, pu8Filtered, n);
      }
      return;
    case 5:
      if (n < 5) {
        std::memmove(pu8Filtered, pu8Data, n);
      } else {
        s_vFilter5(pu8Data, pu8Filtered, n);
      }
      return;
    case WINDOW_7:
      if (n >= WINDOW_7) s_vFilter7(pu8Data, pu8Filtered, n);
      return;
    default:
      s_vFilterHistogram(pu8Data, pu8Filtered, n, u32FilterLength);
      return;
  }
}
