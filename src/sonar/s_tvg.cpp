// Time-varied gain of the sonar engine: the ten attenuation curves, the choice of curve for a
// return, the gain pass (processing task) and its inverse (the simulator on the ping task and
// the host coprocessor's water column). The curves are built once at start and only read
// afterwards; the mode flags are single words written by the processing task.
//
// All curves come from one attenuation model: the attenuation falls from the curve's start
// value to its end value as the logarithm of the two-way time grows (spreading loss), so it is
// large near the surface, never rises along the curve, and levels off in deep water.
#include "sonar/s_tvg.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "sonar/s_demultiplex.h"
#include "sonar/s_transducer.h"

namespace {

// Run-length layout of a curve: fixed leading runs, a geometric middle that starts at 34 us
// (a little over one 26 us sample), and fixed trailing runs; the middle fills the total.
struct CurveLayout {
  std::vector<U32> lead;
  U32 u32MiddleRuns;
  U32 u32TailRun;
  U32 u32TailRuns;
  U32 u32TotalMicroSeconds;
  double dKneeMicroSeconds;  // time scale of the logarithmic fall
};

constexpr U32 FIRST_MIDDLE_RUN = 34;

const CurveLayout s_Layout2D{{40, 68}, TVG_2D_PAIRS - 2 - 5, 136000, 5, 1010000, 400.0};
const CurveLayout s_LayoutImaging{{408}, TVG_IMAGING_PAIRS - 2, 8670, 1, 55114, 100.0};

double s_dGeometricSum(double dRatio, U32 u32Count) {
  double dSum = 0.0, dRun = FIRST_MIDDLE_RUN;
  for (U32 i = 0; i < u32Count; ++i, dRun *= dRatio) dSum += dRun;
  return dSum;
}

std::vector<U32> s_vRuns(const CurveLayout& layout) {
  U32 u32Fixed = layout.u32TailRun * layout.u32TailRuns;
  for (U32 r : layout.lead) u32Fixed += r;
  const double dMiddle = layout.u32TotalMicroSeconds - u32Fixed;
  // The growth of the middle runs: bisection on the sum of the geometric series.
  double dLow = 1.0, dHigh = 2.0;
  for (int i = 0; i < 100; ++i) {
    const double dMid = (dLow + dHigh) / 2;
    (s_dGeometricSum(dMid, layout.u32MiddleRuns) < dMiddle ? dLow : dHigh) = dMid;
  }
  std::vector<U32> runs = layout.lead;
  double dRun = FIRST_MIDDLE_RUN;
  U32 u32Sum = 0;
  for (U32 i = 0; i < layout.u32MiddleRuns; ++i, dRun *= dLow) {
    runs.push_back(static_cast<U32>(std::lround(dRun)));
    u32Sum += runs.back();
  }
  // Rounding leaves a few microseconds over or short: the last middle run takes them.
  runs.back() += static_cast<U32>(static_cast<S32>(dMiddle) - static_cast<S32>(u32Sum));
  for (U32 i = 0; i < layout.u32TailRuns; ++i) runs.push_back(layout.u32TailRun);
  return runs;
}

template <std::size_t N>
void s_vBuildCurve(std::array<ATT_DEPTH_PAIR, N>& curve, const CurveLayout& layout, U8 u8Start, U8 u8End) {
  const std::vector<U32> runs = s_vRuns(layout);
  // The attenuation of a run is the model's value at the run's start; the last run's start
  // takes the end value.
  U32 u32LastStart = 0;
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) u32LastStart += runs[i];
  const double dKnee = layout.dKneeMicroSeconds;
  const double dSpan = std::log1p(u32LastStart / dKnee);
  U32 u32Start = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const double dFall = std::min(1.0, std::log1p(u32Start / dKnee) / dSpan);
    curve[i].u8Attenuation = static_cast<U8>(std::lround(u8End + (u8Start - u8End) * (1.0 - dFall)));
    curve[i].u32RunLengthMicroSeconds = runs[i];
    u32Start += runs[i];
  }
}

using Curve2D = std::array<ATT_DEPTH_PAIR, TVG_2D_PAIRS>;
using CurveImaging = std::array<ATT_DEPTH_PAIR, TVG_IMAGING_PAIRS>;

template <typename C>
C s_Make(const CurveLayout& layout, U8 u8Start, U8 u8End) {
  C curve{};
  s_vBuildCurve(curve, layout, u8Start, u8End);
  return curve;
}

const Curve2D s_a50kHz = s_Make<Curve2D>(s_Layout2D, 200, 20);
const Curve2D s_a83kHz = s_Make<Curve2D>(s_Layout2D, 195, 4);
const Curve2D s_a83kHzIce = s_Make<Curve2D>(s_Layout2D, 190, 16);
const Curve2D s_a200kHzIce = s_Make<Curve2D>(s_Layout2D, 190, 13);
const Curve2D s_a200kHzClear = s_Make<Curve2D>(s_Layout2D, 200, 12);
const CurveImaging s_a455kHz = s_Make<CurveImaging>(s_LayoutImaging, 210, 5);
const CurveImaging s_a800kHz = s_Make<CurveImaging>(s_LayoutImaging, 210, 5);
const CurveImaging s_a455kHzMax = s_Make<CurveImaging>(s_LayoutImaging, 120, 5);
const CurveImaging s_a800kHzMax = s_Make<CurveImaging>(s_LayoutImaging, 140, 5);

const RLE_TVG_DESCRIPTOR s_Tvg50kHz{TVG_2D_PAIRS, s_a50kHz.data()};
const RLE_TVG_DESCRIPTOR s_Tvg83kHz{TVG_2D_PAIRS, s_a83kHz.data()};
const RLE_TVG_DESCRIPTOR s_Tvg83kHzIce{TVG_2D_PAIRS, s_a83kHzIce.data()};
const RLE_TVG_DESCRIPTOR s_Tvg200kHzIce{TVG_2D_PAIRS, s_a200kHzIce.data()};
const RLE_TVG_DESCRIPTOR s_Tvg200kHzClear{TVG_2D_PAIRS, s_a200kHzClear.data()};
const RLE_TVG_DESCRIPTOR s_Tvg455kHz{TVG_IMAGING_PAIRS, s_a455kHz.data()};
const RLE_TVG_DESCRIPTOR s_Tvg800kHz{TVG_IMAGING_PAIRS, s_a800kHz.data()};
const RLE_TVG_DESCRIPTOR s_Tvg455kHzMax{TVG_IMAGING_PAIRS, s_a455kHzMax.data()};
const RLE_TVG_DESCRIPTOR s_Tvg800kHzMax{TVG_IMAGING_PAIRS, s_a800kHzMax.data()};

// Written by the processing task, read by the ping task and the host coprocessor.
std::atomic<BOOLEAN> s_bIceMode{FALSE};
std::atomic<BOOLEAN> s_b2DClearMode{TRUE};
std::atomic<BOOLEAN> s_bImagingClearMode{TRUE};

BOOLEAN s_bFlankviewTransducer(U8 u8Transducer) {
  switch (u8Transducer) {
    case 5: case 9: case 10: case 16: case 25: case 26: case 31: case 34: return TRUE;
    default: return FALSE;
  }
}

// Walks a curve one pair at a time as the sample time grows.
class CurveWalk {
 public:
  CurveWalk(const RLE_TVG_DESCRIPTOR* pCurve, U32 u32Scale)
      : m_pPairs(pCurve->pAttDepthTable), m_u32Left(pCurve->u32TableLength - 1), m_u32Scale(u32Scale) {
    m_u32CurveTime = m_pPairs[0].u32RunLengthMicroSeconds;
    m_s32Attenuation = s_s32Scaled(m_pPairs[0].u8Attenuation);
  }
  S32 s32Attenuation() const { return m_s32Attenuation; }
  void vAdvanceTo(U32 u32Time) {
    while (m_u32Left > 0 && m_u32CurveTime < u32Time) {
      ++m_pPairs;
      --m_u32Left;
      m_u32CurveTime += m_pPairs->u32RunLengthMicroSeconds;
      m_s32Attenuation = s_s32Scaled(m_pPairs->u8Attenuation);
    }
  }

 private:
  S32 s_s32Scaled(U8 u8Attenuation) const {
    return m_u32Scale != 0 ? static_cast<S32>((m_u32Scale * u8Attenuation) >> 10) : u8Attenuation;
  }
  const ATT_DEPTH_PAIR* m_pPairs;
  U32 m_u32Left;
  U32 m_u32Scale;
  U32 m_u32CurveTime = 0;
  S32 m_s32Attenuation = 0;
};

}  // namespace

const RLE_TVG_DESCRIPTOR* const pTvg50kHzTable = &s_Tvg50kHz;
const RLE_TVG_DESCRIPTOR* const pTvg83kHzTable = &s_Tvg83kHz;
const RLE_TVG_DESCRIPTOR* const pTvg83kHzTableIceMode = &s_Tvg83kHzIce;
const RLE_TVG_DESCRIPTOR* const pTvg200kHzTable = &s_Tvg83kHz;
const RLE_TVG_DESCRIPTOR* const pTvg200kHzTableIceMode = &s_Tvg200kHzIce;
const RLE_TVG_DESCRIPTOR* const pTvg200kHzClearTable = &s_Tvg200kHzClear;
const RLE_TVG_DESCRIPTOR* const pTvg455kHzTable = &s_Tvg455kHz;
const RLE_TVG_DESCRIPTOR* const pTvg455kHzTableMaxMode = &s_Tvg455kHzMax;
const RLE_TVG_DESCRIPTOR* const pTvg800kHzTable = &s_Tvg800kHz;
const RLE_TVG_DESCRIPTOR* const pTvg800kHzTableMaxMode = &s_Tvg800kHzMax;

const S16 s16SuppressionSlopes[20] = {90,  60,  40,  20, 10, 0,  -10, -20, -30, -40,
                                      130, 110, 100, 90, 80, 60, 40,  20,  10,  0};

void S_TVG_vSetIceMode(BOOLEAN bIceMode) { s_bIceMode = bIceMode ? TRUE : FALSE; }
void S_TVG_TvgRawSonarSet2DMode(BOOLEAN bClearMode) { s_b2DClearMode = bClearMode ? TRUE : FALSE; }
void S_TVG_TvgRawSonarSetImagingMode(BOOLEAN bClearMode) { s_bImagingClearMode = bClearMode ? TRUE : FALSE; }

TVG_MODES S_TVG_CurrentModes() {
  return TVG_MODES{s_bIceMode, s_b2DClearMode, s_bImagingClearMode, S_TRANSDUCER_u8CurrentTransducer()};
}

const RLE_TVG_DESCRIPTOR* S_TVG_pSelectTvgCurve(BEAM Beam, U32 f, const TVG_MODES* pModes) {
  if (f < 60000) return pTvg50kHzTable;
  if (f < 100000) return pModes->bIceMode ? pTvg83kHzTableIceMode : pTvg83kHzTable;
  const BOOLEAN bImaging =
      ((Beam == BEAM_FLANKVIEW_LEFT || Beam == BEAM_FLANKVIEW_RIGHT) && s_bFlankviewTransducer(pModes->u8Transducer)) ||
      (Beam == BEAM_PLUMBVIEW && S_DEMULTIPLEX_bPlumbviewTransducer(pModes->u8Transducer));
  if (bImaging) {
    if (pModes->bImagingClearMode) return f >= 600000 ? pTvg800kHzTable : pTvg455kHzTable;
    return f >= 600000 ? pTvg800kHzTableMaxMode : pTvg455kHzTableMaxMode;
  }
  if (f < 300000) {
    if (pModes->bIceMode) return pTvg200kHzTableIceMode;
    return pModes->b2DClearMode ? pTvg200kHzClearTable : pTvg200kHzTable;
  }
  return f >= 600000 ? pTvg800kHzTable : pTvg455kHzTable;
}

void S_TVG_TvgRawSonar(PING_DESCRIPTOR* pPing, U8* pu8RawData, U8* pu8TvgdData, U8 u8SuppressionLevel,
                       BOOLEAN bUseSuppression, WATER_TYPE eWaterType, U32 u32TvgScale) {
  const TVG_MODES modes = S_TVG_CurrentModes();
  CurveWalk walk(S_TVG_pSelectTvgCurve(pPing->Beam, pPing->u32TransmitFrequencyHertz, &modes), u32TvgScale);
  const U32 u32Count = pPing->u32NumberOfSamples;
  const U32 u32Period = pPing->u32SamplePeriodMicroSeconds;
  U32 i = 0, t = 0;
  if (bUseSuppression && u8SuppressionLevel >= 1 && u8SuppressionLevel <= 10) {
    const S32 s32Slope =
        s16SuppressionSlopes[eWaterType == WATER_SALT_DEEP ? u8SuppressionLevel + 9 : u8SuppressionLevel - 1];
    for (; i < u32Count && t < TVG_SUPPRESSION_MICROSECONDS; ++i) {
      S32 s32Total = walk.s32Attenuation() +
                     s32Slope * static_cast<S32>(TVG_SUPPRESSION_MICROSECONDS - t) /
                         static_cast<S32>(TVG_SUPPRESSION_MICROSECONDS);
      if (s32Total > 255) {
        pu8TvgdData[i] = 0;
      } else {
        s32Total = std::max(s32Total, 0);
        pu8TvgdData[i] = pu8RawData[i] > s32Total ? static_cast<U8>(pu8RawData[i] - s32Total) : 0;
      }
      t += u32Period;
      walk.vAdvanceTo(t);
    }
  }
  for (; i < u32Count; ++i) {
    const S32 s32A = walk.s32Attenuation();
    pu8TvgdData[i] = pu8RawData[i] > s32A ? static_cast<U8>(pu8RawData[i] - s32A) : 0;
    t += u32Period;
    walk.vAdvanceTo(t);
  }
}

void S_TVG_vReverseWithCurve(const RLE_TVG_DESCRIPTOR* pCurve, U32 u32Period, U32 u32Count, const U8* pu8TvgdData,
                             U8* pu8RawData) {
  CurveWalk walk(pCurve, 0);
  U32 t = 0;
  for (U32 i = 0; i < u32Count; ++i) {
    const U8 u8Level = pu8TvgdData[i];
    pu8RawData[i] = u8Level == 0 ? 0 : static_cast<U8>(std::min<S32>(u8Level + walk.s32Attenuation(), 255));
    t += u32Period;
    walk.vAdvanceTo(t);
  }
}

void S_TVG_ReverseTvgSonar(PING_DESCRIPTOR* pPing, const U8* pu8TvgdData, U8* pu8RawData) {
  const TVG_MODES modes = S_TVG_CurrentModes();
  S_TVG_vReverseWithCurve(S_TVG_pSelectTvgCurve(pPing->Beam, pPing->u32TransmitFrequencyHertz, &modes),
                          pPing->u32SamplePeriodMicroSeconds, pPing->u32NumberOfSamples, pu8TvgdData, pu8RawData);
}
