// Matched filter of a sonar return (processing task). The weights are a boxcar as long as the
// pulse (at most the 64 taps), scaled to a total of about 128, so the output is the mean of
// the samples the pulse covers.
#include "sonar/s_matchedfilter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::array<std::array<S8, MATCHEDFILTER_TAPS>, MATCHEDFILTER_ROWS> s_MakeWeights() {
  std::array<std::array<S8, MATCHEDFILTER_TAPS>, MATCHEDFILTER_ROWS> rows{};
  for (U32 d = 1; d <= MATCHEDFILTER_ROWS; ++d) {
    const U32 u32Taps = std::min(d, MATCHEDFILTER_TAPS);
    const S8 s8Weight = static_cast<S8>(std::min<U32>((128 + u32Taps / 2) / u32Taps, 127));
    for (U32 k = 0; k < u32Taps; ++k) rows[d - 1][k] = s8Weight;
  }
  return rows;
}

// 26 us a sample x 64ths of the stretch factor.
constexpr U64 PERIOD_X64 = 1664;

}  // namespace

const std::array<std::array<S8, MATCHEDFILTER_TAPS>, MATCHEDFILTER_ROWS> as8FilterWeights = s_MakeWeights();

void S_MATCHEDFILTER_vFilter(const U8* pu8Input, U8* pu8Output, U32 u32OutLength, U32 f, U8 u8TxCycles,
                             U8 u8Stretch) {
  U64 d = 0;
  if (f != 0) d = (U64{u8Stretch} * u8TxCycles * 1000000u + U64{f} * PERIOD_X64 / 2) / (U64{f} * PERIOD_X64);
  d = std::min<U64>(d, MATCHEDFILTER_ROWS);
  if (d <= 1) {
    if (pu8Input != pu8Output) std::memmove(pu8Output, pu8Input, u32OutLength);
    return;
  }
  const auto& w = as8FilterWeights[d - 1];
  for (U32 i = 0; i < u32OutLength; ++i) {
    const U32 u32Taps = std::min<U32>(MATCHEDFILTER_TAPS, u32OutLength - i);
    S32 acc = 0;
    for (U32 k = 0; k < u32Taps; ++k) acc += pu8Input[i + k] * w[k];
    pu8Output[i] = acc > 32767 ? 255 : acc < -127 ? 0 : static_cast<U8>(acc / 128);
  }
}
