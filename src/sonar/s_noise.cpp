// Noise measure of a sonar return (processing task).
#include "sonar/s_noise.h"

#include <algorithm>

namespace {
// Two-way time of the transmit pulse and its ring-down that the measure skips, us.
constexpr U32 SKIP_MICROSECONDS = 832;
}  // namespace

U8 S_NOISE_u8Measure(PING_DESCRIPTOR* pPing, U8* pu8Max) {
  const U32 n = pPing->u32NumberOfSamples;
  if (n == 0 || pPing->pu8RawSonarData == nullptr) {
    if (pu8Max != nullptr) *pu8Max = 0;
    return 0;
  }
  const U32 u32Period = std::max<U32>(pPing->u32SamplePeriodMicroSeconds, 1);
  const U32 u32Skip = std::min(n - 1, SKIP_MICROSECONDS / u32Period);
  U32 u32Sum = 0;
  U8 u8Max = 0;
  for (U32 i = u32Skip; i < n; ++i) {
    u32Sum += pPing->pu8RawSonarData[i];
    u8Max = std::max(u8Max, pPing->pu8RawSonarData[i]);
  }
  if (pu8Max != nullptr) *pu8Max = u8Max;
  return static_cast<U8>(std::min<U32>(u32Sum / (n - u32Skip), 255));
}
