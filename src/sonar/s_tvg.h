// Time-varied gain: the attenuation curves that turn the coprocessor's raw samples into
// display levels, the choice of curve for a return, the gain pass and its inverse.
//
// A curve is a run-length list of attenuations over the two-way time of a return. Along a
// curve the attenuation never rises: it is large near the surface, where the echo of the
// transmit pulse and the surface clutter are strong, and small at the end, where echoes come
// back weak from deep water.
#pragma once

#include "sonar/s_pingdesc.h"
#include "sonar/s_water.h"
#include "system/types.h"

// The attenuation (in sample levels) that holds for a run of two-way time.
typedef struct tag_ATT_DEPTH_PAIR {
  U8 u8Attenuation;
  U32 u32RunLengthMicroSeconds;
} ATT_DEPTH_PAIR;

// One curve.
typedef struct tag_RLE_TVG_DESCRIPTOR {
  U32 u32TableLength;
  const ATT_DEPTH_PAIR* pAttDepthTable;
} RLE_TVG_DESCRIPTOR;

// Pairs of the 2-D curves (about 1.01 s) and of the imaging curves (55,114 us).
inline constexpr U32 TVG_2D_PAIRS = 198;
inline constexpr U32 TVG_IMAGING_PAIRS = 121;
// Surface-clutter suppression acts over the first 8,192 us of a return.
inline constexpr U32 TVG_SUPPRESSION_MICROSECONDS = 8192;

// The built-in curves. The normal 200 kHz curve is the 83 kHz curve.
extern const RLE_TVG_DESCRIPTOR* const pTvg50kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg83kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg83kHzTableIceMode;
extern const RLE_TVG_DESCRIPTOR* const pTvg200kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg200kHzTableIceMode;
extern const RLE_TVG_DESCRIPTOR* const pTvg200kHzClearTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg455kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg455kHzTableMaxMode;
extern const RLE_TVG_DESCRIPTOR* const pTvg800kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg800kHzTableMaxMode;

// Surface-clutter slopes by level 1..10: first for fresh and shallow salt water, then for
// deep salt water.
extern const S16 s16SuppressionSlopes[20];

// What the choice of a curve depends on besides the return itself.
typedef struct tag_TVG_MODES {
  BOOLEAN bIceMode;
  BOOLEAN b2DClearMode;       // 'STVG': 1 clear, 0 max
  BOOLEAN bImagingClearMode;  // 'SIPL': 1 clear, 0 max
  U8 u8Transducer;            // the transducer whose rows are on
} TVG_MODES;

// The gain module's modes (processing task: at start and on change of their settings).
void S_TVG_vSetIceMode(BOOLEAN bIceMode);
void S_TVG_TvgRawSonarSet2DMode(BOOLEAN bClearMode);
void S_TVG_TvgRawSonarSetImagingMode(BOOLEAN bClearMode);

// The modes in use now, with the current transducer.
TVG_MODES S_TVG_CurrentModes();

// The curve for a return of Beam at u32FrequencyHertz under the given modes. Never null.
const RLE_TVG_DESCRIPTOR* S_TVG_pSelectTvgCurve(BEAM Beam, U32 u32FrequencyHertz, const TVG_MODES* pModes);

// Gain pass: writes pPing->u32NumberOfSamples gain-corrected samples of pu8RawData into
// pu8TvgdData. With bUseSuppression the first 8,192 us get the surface-clutter slope of
// u8SuppressionLevel (1..10; deep salt water takes the second half of the slopes). A
// non-zero u32TvgScale scales every attenuation to (scale x attenuation) >> 10.
void S_TVG_TvgRawSonar(PING_DESCRIPTOR* pPing, U8* pu8RawData, U8* pu8TvgdData, U8 u8SuppressionLevel,
                       BOOLEAN bUseSuppression, WATER_TYPE eWaterType, U32 u32TvgScale);

// The inverse (unscaled, without suppression), for the simulator: raw = 0 for a zero sample,
// else min(sample + attenuation, 255). Uses the current modes.
void S_TVG_ReverseTvgSonar(PING_DESCRIPTOR* pPing, const U8* pu8TvgdData, U8* pu8RawData);

// The inverse with a given curve, sample period and count (the recording writer passes the
// modes the recording is made for).
void S_TVG_vReverseWithCurve(const RLE_TVG_DESCRIPTOR* pCurve, U32 u32SamplePeriodMicroSeconds,
                             U32 u32NumberOfSamples, const U8* pu8TvgdData, U8* pu8RawData);
