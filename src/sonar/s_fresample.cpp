// Column resampling for the accumulators and the history's views: fixed-point linear
// interpolation up, bin averaging down. Runs on whichever task calls it (the processing
// task's column hand-off, the history task, the view task's draw callbacks).
#include "sonar/s_fresample.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr U32 s_u32One = 32768;  // 1.0 in the 15-bit fixed point of sample positions

void s_vFastDownSample(const U8* pu8In, U32 u32InLength, U32 u32Extent, U8* pu8Out,
                       U32 u32OutLength) {
  std::memset(pu8Out, 0, u32OutLength);
  if (u32InLength == 0 || u32OutLength == 0 || u32Extent == 0) return;
  // 64-bit positions: 33,000 samples x 32,768 is near the top of 32 bits already.
  const U64 u64Ratio = U64(u32InLength) * s_u32One / u32OutLength;
  U64 u64Upper = u64Ratio;
  U32 u32Lower = 0;
  U32 k = 0;
  do {
    const U32 u32Last = U32(std::min<U64>(u64Upper >> 15, u32Extent - 1));
    pu8Out[k] = S_FRESAMPLE_u8FindAvg(pu8In + u32Lower, pu8In + u32Last);
    u32Lower = u32Last + 1;
    ++k;
    if (u32Lower >= u32InLength || k >= u32OutLength) return;
    u64Upper += u64Ratio;
  } while (u32Lower < u32Extent);
}

void s_vFastUpSample(const U8* pu8In, U32 u32InLength, U32 u32Extent, U8* pu8Out,
                     U32 u32OutLength) {
  std::memset(pu8Out, 0, u32OutLength);
  if (u32OutLength == 0) return;
  // The last valid sample stands in for the right neighbour at the end, so nothing past
  // the caller's valid samples is read.
  const U32 u32Valid = std::min(u32InLength, u32Extent);
  if (u32Valid == 0) return;
  pu8Out[0] = pu8In[0];
  if (u32OutLength == 1) return;
  const U64 u64Ratio = U64(u32InLength) * s_u32One / u32OutLength;
  U64 u64Position = u64Ratio;
  U32 i = 1;
  while ((u64Position >> 15) < u32Extent && (u64Position >> 15) < u32Valid) {
    const U32 u32Index = U32(u64Position >> 15);
    const U32 u32Weight = U32(u64Position & (s_u32One - 1));
    const U32 u32Right = pu8In[std::min(u32Index + 1, u32Valid - 1)];
    pu8Out[i] = U8(((s_u32One - u32Weight) * pu8In[u32Index] + u32Weight * u32Right) >> 15);
    if (++i == u32OutLength) return;
    u64Position += u64Ratio;
  }
  pu8Out[i] = pu8In[u32Valid - 1];
}

}  // namespace

U8 S_FRESAMPLE_u8FindMax(const U8* pu8FirstElement, const U8* pu8LastElement) {
  if (pu8LastElement < pu8FirstElement) return 0;
  return *std::max_element(pu8FirstElement, pu8LastElement + 1);
}

U8 S_FRESAMPLE_u8FindAvg(const U8* pu8FirstElement, const U8* pu8LastElement) {
  if (pu8LastElement < pu8FirstElement) return 0;
  U32 u32Sum = 0;
  for (const U8* p = pu8FirstElement; p <= pu8LastElement; ++p) u32Sum += *p;
  return U8(u32Sum / U32(pu8LastElement - pu8FirstElement + 1));
}

void S_FRESAMPLE_vFastResample(const U8* pu8InData, U32 u32InputLength, U32 u32ExtentOfInputData,
                               U8* pu8OutData, U32 u32OutputLength) {
  if (pu8OutData == nullptr) return;
  if (pu8InData == nullptr) u32ExtentOfInputData = 0;
  // Samples past the input length are never valid, whatever extent the caller gives.
  u32ExtentOfInputData = std::min(u32ExtentOfInputData, u32InputLength);
  if (u32InputLength > u32OutputLength) {
    s_vFastDownSample(pu8InData, u32InputLength, u32ExtentOfInputData, pu8OutData, u32OutputLength);
  } else if (u32InputLength < u32OutputLength) {
    s_vFastUpSample(pu8InData, u32InputLength, u32ExtentOfInputData, pu8OutData, u32OutputLength);
  } else {
    const U32 u32Copy = std::min(u32OutputLength, u32ExtentOfInputData);
    if (u32Copy > 0) std::memcpy(pu8OutData, pu8InData, u32Copy);
    std::memset(pu8OutData + u32Copy, 0, u32OutputLength - u32Copy);
  }
}
