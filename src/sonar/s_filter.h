// Return filters of the sonar engine: the two-ping spike filter, the exponential average
// across pings, noise removal, the damped noise cut-off of the processing task's filter
// stage, and the 3x3 sharpening filter of imaging columns. All work in place on the callers'
// buffers with integer arithmetic and allocate nothing.
#pragma once

#include "sonar/s_pingdesc.h"
#include "system/types.h"

// Filter types of the imaging sharpening filter.
typedef enum tag_FILTER_TYPE : U32 {
  NO_FILTER = 0,
  SHARP_FILTER_1L = 1,
  SHARP_FILTER_1M = 2,
  SHARP_FILTER_1H = 3,
} FILTER_TYPE;

// The sharpening kernels (3x3, row-major), each applied with a shift of 2.
extern const S32 sharpFilter1_low[9];
extern const S32 sharpFilter1_med[9];
extern const S32 sharpFilter1_high[9];

// Rows of the exponential average (one per beam 0..4) and their length.
inline constexpr U32 FILTER_AVERAGE_BEAMS = 5;
inline constexpr U32 FILTER_AVERAGE_SAMPLES = 33000;

// Two-ping filter against the beam's previous raw return pu8PrevInput: the minimum of both
// (bMinFilter, ice mode), else the new sample when it is below 125 % of the previous one and
// the previous one otherwise. pu8PrevInput then receives the new return.
void S_FILTER_v2of2Filter(U32 u32NumberOfSamples, const U8* pu8Input, U8* pu8PrevInput, U8* pu8Output,
                          BOOLEAN bMinFilter);

// Zeroes the five average rows (processing task).
void S_FILTER_vInitExponentialAverageData(void);

// avg = (F - 1) x avg / F + raw / F per sample, kept in the beam's row and written to the
// output. Nothing happens with a missing buffer, a factor of 1 or less, no samples or a beam
// above 4 (processing task).
void S_FILTER_vGetExponentialAverageData(U32 u32NumberOfSamples, BEAM Beam, const U8* pu8RawSonarData,
                                         U8* pu8DecayedAverageData, U8 u8AveragingFactor);

// out = 0 where the noise input is below u8NoiseLevel, else the filter input.
void S_FILTER_vNoiseRemoval(U32 u32NumberOfSamples, const U8* pu8NoiseIn, const U8* pu8FilterIn, U8* pu8FilterOut,
                            U8 u8NoiseLevel);

// Noise removal and the two-ping filter in one pass: a raw sample below the background level
// counts as 0; with the two-ping step the 25 % rule against the previous raw return applies
// (a zeroed sample gives 0), without it the output is the (possibly zeroed) raw sample. The
// previous-raw buffer receives the possibly zeroed raw samples.
void S_FILTER_vFilterAndNoiseRemoval(U32 u32NumberOfSamples, const U8* pu8RawSonarData, U8* pu8FilteredData,
                                     U8* pu8PreviousRawData, BOOLEAN b2Of2FilterActive, U8 u8BackgroundNoiseLevel);

// Sharpens imaging columns: copies the input into the ring row *ps32Line of pu8FilterBuffer
// (three rows of u32PixelsInRow bytes) and writes the sharpened middle row (one row behind
// the input) to pu8Out; *ps32Line then names the next row. Without a filter, with a line
// outside 0..2 or with more than 800 samples it copies at most 800 samples (when the buffers
// differ); a filter type above 3 does nothing.
void S_FILTER_v2D_Flankview_Filter(U32 u32NumberOfSamples, U8* pu8In, U8* pu8Out, FILTER_TYPE eFilter, S32* ps32Line,
                                   U8* pu8FilterBuffer, U32 u32PixelsInRow);

// ---- The processing task's filter stage.

// What the stage reads per ping.
typedef struct tag_FILTER_STAGE_SETTINGS {
  U32 u32NoiseFilter;      // the task's noise-filter value (0, 25, ..., 125)
  U32 u32StoredNoiseFilter;  // 'SSNF' as stored
  U32 u32CutoffFloor;      // 'SSZC'
  U32 u32AveragingFactor;  // 'SEAF'
  BOOLEAN bMinFilter;      // ice mode
  BOOLEAN bNoiseCutoff;    // the caller asks for the noise cut-off
} FILTER_STAGE_SETTINGS;

// The stage's state and buffers, owned by the processing task.
typedef struct tag_FILTER_STAGE_STATE {
  float afDampedCutoff[FILTER_AVERAGE_BEAMS];  // per beam
  BOOLEAN bExpAverageSelect;                   // the exponential average is on
  U8* apu8PreviousRaw[FILTER_AVERAGE_BEAMS];   // previous raw return per beam (33,000 bytes each)
  U8* pu8Filtered;                             // the filtered store (33,000 bytes)
  U8* pu8Averaged;                             // the averaged store (33,000 bytes)
} FILTER_STAGE_STATE;

// The filter stage of one return: raises the noise filter to 100 for a noise level of 165
// or more, updates the beam's damped noise cut-off (written to *pu32NoiseCutoff when asked),
// runs the two-ping filter (or copies the raw return when both noise-filter values are 0,
// which also switches the average off) and, on beams 0 and 1, the exponential average.
void S_FILTER_vFilterStage(const FILTER_STAGE_SETTINGS* pSettings, FILTER_STAGE_STATE* pState, PING_DESCRIPTOR* pReturn,
                           U32* pu32NoiseCutoff);
