// Gray-scale tables of the sonar columns: contrast tables over palette entries 0..31,
// side-scan tables over entries 200..231 with their sensitivity clips, and the mapping of a
// column through a table. Runs on whichever task calls it (the history task's settings
// handling builds tables; the column drawing on the processing and view tasks reads them).
#include "sonarview/s_grayscale.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/g_color.h"
#include "system/h_database.h"

namespace {

// Row 31 is 0 in each table. With both clips 0 the side-scan builder puts sample 0 at level 31 and
// every other sample at level 0.
typedef std::array<U8, 32> SENSITIVITY_TABLE;

// Upper (UE) and lower (LE) side-scan clips by sensitivity 0..31.
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzUE_Gen2 = {
    250, 245, 240, 238, 236, 234, 232, 230, 228, 226, 224, 222, 220, 215, 210, 205,
    200, 195, 190, 185, 180, 170, 160, 150, 140, 130, 120, 110, 100, 90,  80,  0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzUE = {
    200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 195, 190, 185, 180,
    175, 170, 165, 160, 155, 150, 140, 130, 120, 110, 100, 90,  80,  70,  60,  0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity1200KhzUE = {
    220, 220, 220, 220, 220, 220, 220, 220, 220, 220, 220, 220, 215, 210, 205, 200,
    195, 190, 185, 180, 175, 170, 160, 150, 140, 130, 120, 110, 100, 90,  80,  0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzUE_Gen2 = {
    255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 244, 243, 244, 240, 239,
    238, 237, 236, 235, 234, 230, 225, 220, 210, 200, 190, 180, 170, 160, 150, 0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzUE = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 250, 245, 240, 235,
    230, 225, 220, 215, 210, 200, 190, 180, 170, 160, 150, 140, 130, 115, 100, 0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzLE_Gen2 = {
    75, 70, 65, 60, 55, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30,
    28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 9,  8,  7,  6,  5,  0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzLE = {
    38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 35, 32, 29, 26,
    23, 22, 21, 20, 19, 18, 17, 16, 14, 12, 10, 8,  6,  4,  2,  0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity1200KhzLE = {
    45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 40, 35, 30, 25,
    23, 21, 19, 17, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzLE_Gen2 = {
    140, 135, 130, 125, 120, 115, 110, 105, 100, 95, 90, 85, 80, 75, 70, 65,
    60,  55,  50,  48,  46,  40,  35,  30,  25,  20, 16, 14, 12, 10, 8,  0};
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzLE = {
    80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 73, 66, 60, 55,
    50, 45, 40, 35, 30, 25, 22, 20, 18, 16, 14, 12, 10, 8,  4,  0};

// Dynamic 1,200 kHz clips [sensitivity 0..30][dynamic index 0..74]: falling from the first
// value at (0, 0) to the last at (30, 74), linear in both indices, so that a higher
// sensitivity or a higher index never raises a clip.
typedef std::array<std::array<U8, GRAYSCALE_DYNAMIC_INDICES>, GRAYSCALE_DYNAMIC_SENSITIVITIES>
    DYNAMIC_TABLE;

// The weight s * D + d * S runs from 0 to 2 * S * D, so each index contributes half of the fall:
// for 95 to 4, entry (0, 74) is 95 - 91 * 2220 / 4440 = 50. The arithmetic is unsigned, so
// u32First must not be below u32Last.
constexpr DYNAMIC_TABLE s_BuildDynamicTable(U32 u32First, U32 u32Last) {
  DYNAMIC_TABLE table{};
  constexpr U32 S = GRAYSCALE_DYNAMIC_SENSITIVITIES - 1, D = GRAYSCALE_DYNAMIC_INDICES - 1;
  for (U32 s = 0; s <= S; ++s)
    for (U32 d = 0; d <= D; ++d)
      table[s][d] = U8(u32First - (u32First - u32Last) * (s * D + d * S) / (2 * S * D));
  return table;
}

constexpr DYNAMIC_TABLE s_u8FVSensitivity1200KhzLE_DS = s_BuildDynamicTable(95, 4);
constexpr DYNAMIC_TABLE s_u8FVSensitivity1200KhzUE_DS = s_BuildDynamicTable(252, 67);
// The Plumbview tables are copies of the Flankview ones, so flags 4 and 5 get equal clips for
// equal indices until one pair is given its own values.
constexpr DYNAMIC_TABLE s_u8PVSensitivity1200KhzLE_DS = s_u8FVSensitivity1200KhzLE_DS;
constexpr DYNAMIC_TABLE s_u8PVSensitivity1200KhzUE_DS = s_u8FVSensitivity1200KhzUE_DS;

// These checks pin only the corners, but they stop the build if an end value or the interpolation
// is changed by mistake.
static_assert(s_u8FVSensitivity1200KhzLE_DS[0][0] == 95 && s_u8FVSensitivity1200KhzLE_DS[30][74] == 4);
static_assert(s_u8FVSensitivity1200KhzUE_DS[0][0] == 252 && s_u8FVSensitivity1200KhzUE_DS[30][74] == 67);

constexpr FOURCHARID s_fcidFreq455 = FCID_SSF4;
constexpr FOURCHARID s_fcidFreq800 = FCID_SSF5;
constexpr FOURCHARID s_fcidFreq1200 = FCID_SSF1;

// A frequency that is neither 800 nor 1,200 kHz falls through to the 455 kHz tables. The 1,200 kHz
// pair has no second-generation form, so generation is ignored there.
const SENSITIVITY_TABLE& s_PickTable(FOURCHARID fcidFreq, U8 u8Sensitivity, U32 u32Generation,
                                     BOOLEAN bUpper) {
  // Generation 2 changes tables between sensitivity 10 and 11, so its clips can jump: the 800 kHz
  // upper clip goes from 224 to 200.
  const bool bGen2 = u32Generation == 1 || (u32Generation == 2 && u8Sensitivity <= 10);
  if (fcidFreq == s_fcidFreq800) {
    if (bGen2) return bUpper ? s_u8Sensitivity800KhzUE_Gen2 : s_u8Sensitivity800KhzLE_Gen2;
    return bUpper ? s_u8Sensitivity800KhzUE : s_u8Sensitivity800KhzLE;
  }
  if (fcidFreq == s_fcidFreq1200) return bUpper ? s_u8Sensitivity1200KhzUE : s_u8Sensitivity1200KhzLE;
  if (bGen2) return bUpper ? s_u8Sensitivity455KhzUE_Gen2 : s_u8Sensitivity455KhzLE_Gen2;
  return bUpper ? s_u8Sensitivity455KhzUE : s_u8Sensitivity455KhzLE;
}

U8 s_u8Pick(FOURCHARID fcidFreq, U8 u8Sensitivity, U32 u32Generation, BOOLEAN bUpper) {
  // Sensitivity + 10 of flag 6 can pass the last row: the last row stands for all above.
  const U32 u32Row = std::min<U32>(u8Sensitivity, 31);
  return s_PickTable(fcidFreq, u8Sensitivity, u32Generation, bUpper)[u32Row];
}

// The colour is copied out of the palette here, so a table keeps its old colours after a palette
// change until it is rebuilt. Entry and index are separate because they differ in side-scan and
// white-line tables.
void s_vSetEntry(GRAYSCALE_TABLE* pTable, U32 u32Level, U32 u32Entry, S32 s32Index) {
  pTable->acColor[u32Level] = gCOLOR_pcolColorTable[u32Entry];
  if (pTable->ps32IndexTable != nullptr) pTable->ps32IndexTable[u32Level] = s32Index;
}

// Contrast table over palette entries 0..31 from the clips and gamma.
void S_GRAYSCALE_vCreateGrayScaleTableContrast(GRAYSCALE_TABLE* pTable, S32 s32Lower,
                                               S32 s32Upper, S32 s32Gamma) {
  // High sensitivities or a corrupt setting can bring the clips together (or cross them).
  const S32 s32Span = std::max(s32Upper - s32Lower, 1);
  // Gamma 20 gives a factor of 1, which spreads 32 levels over the span; each step multiplies the
  // slope by about 1.105. For clips 0 and 80 at gamma 20 the slope is 0.4, so sample 40 gets entry
  // 16 and sample 80 is clamped to 31.
  const double dKx = std::exp((s32Gamma - 20) * 0.1) * 32.0 / s32Span;
  const double dMid = (s32Upper + s32Lower) / 2.0;
  for (S32 i = 0; i < 256; ++i) {
    S32 k = 0;
    // Samples 0 to 2 stay at entry 0 whatever the clips are, so very low clips cannot light up an
    // empty column.
    if (i > 2) k = std::clamp(S32(15.5 + (i - dMid) * dKx + 0.5), 0, 31);
    s_vSetEntry(pTable, U32(i), U32(k), k);
  }
}

// Overwrites levels of a finished table, so it must run after the contrast table is built. Level 0
// whitens the whole table.
void s_vWhiteLine(GRAYSCALE_TABLE* pTable, U8 u8WhiteLineLevel) {
  for (U32 i = u8WhiteLineLevel; i < 256; ++i) s_vSetEntry(pTable, i, GRAYSCALE_WHITE_LINE_ENTRY, 0);
}

// Side-scan level (0 strong .. 31 weak) of sample i strictly between the clips.
S32 s_s32SideScanKnee(S32 i, S32 L, S32 U, S32 G) {
  // Two straight ramps meet at sample E with level K, and gamma moves that knee. For clips 0 and
  // 100, gamma 1 gives E = 75 and K = 24, so sample 50 gets level 26; gamma 20 gives E = 25 and K
  // = 8, so the same sample gets level 5.
  const S32 R = U - L;
  S32 E = 0, K = 0;
  if (G < 10) {
    const S32 b = 10 - G;
    E = R * b / 36 + (L + U) / 2;
    K = 16 + 32 * b / 36;
  } else {
    const S32 b = 20 - G;
    E = L + R / 4 + R * b / 40;
    K = 8 + 32 * b / 40;
  }
  // A narrow span can put the knee on a clip; keep every divisor at least 1.
  if (i <= E) return K + ((E - i) * (32 - K)) / std::max(E - L, 1);
  return ((U - i) * K) / std::max(U - E, 1);
}

// Walks the levels from strong to weak and returns the first whose threshold the sample reaches.
// Contrast must be below 10, since f = 0 would make y1 - y0 zero. At k = 30 the threshold is
// exactly L, which the sample exceeds, so the loop has returned by then.
S32 s_s32SideScanLowContrast(S32 i, S32 L, S32 R, S32 C) {
  const double f = (10 - C) * 0.1;
  const double y0 = std::atan(-4.6875 * f), y1 = std::atan(5 * f);
  for (S32 k = 0; k < 32; ++k) {
    double t = L + (std::atan((15 - k) * 0.0625 * 5 * f) - y0) * R / (y1 - y0);
    if (t < 0) t = 0;
    if (i >= t) return k;
  }
  return 31;
}

// The arctangent's argument falls as the sample rises, so stronger samples get lower levels.
// Contrast must be above 10, or dScale would divide by zero, and a sample strictly between the
// clips implies a span of at least 2, which keeps h at 1 or more.
S32 s_s32SideScanHighContrast(S32 i, S32 L, S32 R, S32 C) {
  const double f = (C - 10) * 0.1, h = R / 2.0;
  const double y0 = std::atan(5 * f * (1 - L - h) / h);
  const double dScale = 32.0 / (std::atan(5 * f) - y0);
  return std::clamp(S32((std::atan(5 * f * (L - 1 + h - i) / h) - y0) * dScale), 0, 31);
}

// Side-scan table over entries 200..231 (strong returns low) from the clips, gamma and
// contrast.
void S_GRAYSCALE_vCreateSideScanTable(GRAYSCALE_TABLE* pTable, S32 L, S32 U, S32 G, S32 C) {
  const S32 R = U - L;
  for (S32 i = 0; i < 256; ++i) {
    S32 s32Level = 0;
    // The clip tests must come first: when the clips are equal or crossed, every sample is caught
    // by one of them, so the formulas below never see a zero or negative span.
    if (i <= L) {
      s32Level = 31;
    } else if (i >= U) {
      s32Level = 0;
    } else if (G == 10 && C == 10) {
      // The neutral ramp starts at 1, which keeps level 0 for samples at or above the upper clip.
      // With clips 0 and 100, sample 99 gets 1, sample 50 gets 16 and sample 1 gets 31.
      s32Level = 1 + (31 * (U - i)) / R;
    } else if (G != 10) {
      s32Level = s_s32SideScanKnee(i, L, U, G);
    } else if (C < 10) {
      s32Level = s_s32SideScanLowContrast(i, L, R, C);
    } else {
      s32Level = s_s32SideScanHighContrast(i, L, R, C);
    }
    // A negative level becomes the weakest, not the strongest, and the cap keeps the colour inside
    // entries 200..231.
    s32Level = s32Level < 0 ? 31 : std::min(s32Level, 31);
    s_vSetEntry(pTable, U32(i), GRAYSCALE_SIDESCAN_FIRST_ENTRY + U32(s32Level), s32Level);
  }
}

void s_vSideScanClips(U8 u8Sensitivity, U8 u8DynamicIndex, U8 u8Flags, U8* pu8Lower,
                      U8* pu8Upper) {
  // Flags other than 2 to 5 keep 455 kHz without reading a frequency from the data store.
  FOURCHARID fcidFreq = s_fcidFreq455;
  if (u8Flags == 3 || u8Flags == 4) fcidFreq = H_DATABASE_u32FetchOr(FCID_SFVF, s_fcidFreq455);
  if (u8Flags == 2 || u8Flags == 5) fcidFreq = H_DATABASE_u32FetchOr(FCID_SPVF, s_fcidFreq455);
  // Flags 4 and 5 stay at generation 0, so at 455 or 800 kHz they use the static tables without
  // the second-generation rows.
  const U32 u32Generation = (u8Flags == 2 || u8Flags == 3) ? 2 : 0;
  if ((u8Flags == 4 || u8Flags == 5) && fcidFreq == s_fcidFreq1200) {
    *pu8Lower = *pu8Upper = 0;
    // Guards the array access. Sensitivity 31 is already out of range here, unlike in the static
    // tables, and leaves both clips at 0.
    if (u8DynamicIndex >= GRAYSCALE_DYNAMIC_INDICES || u8Sensitivity >= GRAYSCALE_DYNAMIC_SENSITIVITIES)
      return;
    const bool bPlumb = u8Flags == 5;
    *pu8Lower = (bPlumb ? s_u8PVSensitivity1200KhzLE_DS : s_u8FVSensitivity1200KhzLE_DS)[u8Sensitivity][u8DynamicIndex];
    *pu8Upper = (bPlumb ? s_u8PVSensitivity1200KhzUE_DS : s_u8FVSensitivity1200KhzUE_DS)[u8Sensitivity][u8DynamicIndex];
    return;
  }
  // The sum is capped before it is narrowed to U8; otherwise 250 + 10 would wrap to 4 and select a
  // low-sensitivity row.
  const U8 u8Sens = u8Flags == 6 ? U8(std::min(u8Sensitivity + 10, 255)) : u8Sensitivity;
  *pu8Lower = S_GRAYSCALE_pu8GetSSSensitivityLE(fcidFreq, u8Sens, u32Generation);
  *pu8Upper = S_GRAYSCALE_pu8GetSSSensitivityUE(fcidFreq, u8Sens, u32Generation);
}

// B and T are the clips at sensitivity 20, and S and V are what is added to them at sensitivity 1,
// 19 steps lower. With the defaults that gives 0 and 80 at sensitivity 20, 120 and 200 at 1, and 0
// and 11 at 31.
void s_vStandardClips(U8 u8Sensitivity, S32* ps32Lower, S32* ps32Upper) {
  const U32 u32Transducer = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  BOOLEAN bGainView = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_STVG, &bGainView, nullptr, nullptr)) bGainView = FALSE;
  S32 B = 0, S = 120, T = 80, V = 120;
  // Transducer 11 is tested first, so the 'STVG' setting does not affect its clips.
  if (u32Transducer == 11) {
    S = 36, T = 100, V = 24;
  } else if (bGainView) {
    B = -20, T = 60;
    // At sensitivity 31 this case clamps both clips to 0, one of the inputs for which the contrast
    // builder needs its minimum span of 1.
    if (u32Transducer == 15) S = 100, T = 40;
  }
  const S32 s32Steps = 20 - S32(u8Sensitivity);
  *ps32Lower = std::clamp(B + s32Steps * S / 19, 0, 255);
  *ps32Upper = std::clamp(T + s32Steps * V / 19, 0, 255);
}

}  // namespace

// Despite the prefix in its name, this returns the clip value itself, not a pointer.
U8 S_GRAYSCALE_pu8GetSSSensitivityUE(FOURCHARID fcidSideViewFreq, U8 u8Sensitivity,
                                     U32 u32GenerationType) {
  return s_u8Pick(fcidSideViewFreq, u8Sensitivity, u32GenerationType, TRUE);
}

U8 S_GRAYSCALE_pu8GetSSSensitivityLE(FOURCHARID fcidSideViewFreq, U8 u8Sensitivity,
                                     U32 u32GenerationType) {
  return s_u8Pick(fcidSideViewFreq, u8Sensitivity, u32GenerationType, FALSE);
}

// The caller must set ps32IndexTable to null or to 256 writable entries beforehand, because the
// build writes through it. Contrast matters only in side-scan mode.
void S_GRAYSCALE_vRecalulateGrayScaleTable(GRAYSCALE_TABLE* pTable, U8 u8Sensitivity, U8 u8Gamma,
                                           U8 u8Contrast, POST_PROCESS_MODE ePostProcessMode,
                                           U8 u8WhiteLineLevel, U8 u8Flags) {
  if (pTable == nullptr) return;
  // The mode is stored because S_GRAYSCALE_vCategorize reads it later: bottom-black colouring
  // happens there, and the table itself is the same as for no post-processing.
  pTable->ePostProcessMode = ePostProcessMode;
  if (ePostProcessMode == POST_PROCESS_SIDESCAN) {
    U8 u8Lower = 0, u8Upper = 0;
    s_vSideScanClips(u8Sensitivity, u8WhiteLineLevel, u8Flags, &u8Lower, &u8Upper);
    S_GRAYSCALE_vCreateSideScanTable(pTable, u8Lower, u8Upper, u8Gamma, u8Contrast);
    return;
  }
  S32 s32Lower = 0, s32Upper = 0;
  s_vStandardClips(u8Sensitivity, &s32Lower, &s32Upper);
  S_GRAYSCALE_vCreateGrayScaleTableContrast(pTable, s32Lower, s32Upper, u8Gamma);
  if (ePostProcessMode == POST_PROCESS_WHITE_LINE) s_vWhiteLine(pTable, u8WhiteLineLevel);
}

// Takes the clips as given and reads no settings from the data store. The fixed gamma and contrast
// are the neutral ones: a straight ramp for side scan and a slope factor of 1 otherwise.
void S_GRAYSCALE_vRecalulateGrayScaleTableDirect(GRAYSCALE_TABLE* pTable,
                                                 POST_PROCESS_MODE ePostProcessMode,
                                                 U8 u8LowerClip, U8 u8UpperClip,
                                                 U8 u8WhiteLineLevel) {
  if (pTable == nullptr) return;
  pTable->ePostProcessMode = ePostProcessMode;
  if (ePostProcessMode == POST_PROCESS_SIDESCAN) {
    S_GRAYSCALE_vCreateSideScanTable(pTable, u8LowerClip, u8UpperClip, 10, 10);
    return;
  }
  S_GRAYSCALE_vCreateGrayScaleTableContrast(pTable, u8LowerClip, u8UpperClip, 20);
  if (ePostProcessMode == POST_PROCESS_WHITE_LINE) s_vWhiteLine(pTable, u8WhiteLineLevel);
}

void S_GRAYSCALE_vCategorize(const U8* pu8ReturnData, COLOR* pCategorizedData, S32* pIndexData,
                             U32 u32Length, const GRAYSCALE_TABLE* pTable,
                             U32 u32BottomBlackStartIndex, S8 s8GainAdjustment) {
  if (pu8ReturnData == nullptr || pCategorizedData == nullptr || pTable == nullptr) return;
  // A bottom index of 0, or one at or past the end, means no cut, and the whole column goes
  // through the table.
  U32 u32Stop = u32Length;
  if (pTable->ePostProcessMode == POST_PROCESS_BOTTOM_BLACK && u32BottomBlackStartIndex != 0 &&
      u32BottomBlackStartIndex < u32Length)
    u32Stop = u32BottomBlackStartIndex;
  // If the table has no index table, pIndexData is left untouched up to the stop; the entries
  // after it are still set to 0.
  const bool bIndex = pIndexData != nullptr && pTable->ps32IndexTable != nullptr;
  for (U32 i = 0; i < u32Stop; ++i) {
    S32 s32Level = pu8ReturnData[i];
    // Zero samples are not shifted, so a positive gain does not colour empty water. The clamp also
    // keeps the array index valid: 250 with a gain of 10 reads level 255.
    if (s8GainAdjustment != 0 && s32Level != 0) s32Level = std::clamp(s32Level + s8GainAdjustment, 0, 255);
    pCategorizedData[i] = pTable->acColor[s32Level];
    if (bIndex) pIndexData[i] = pTable->ps32IndexTable[s32Level];
  }
  for (U32 i = u32Stop; i < u32Length; ++i) {
    // This colour comes from the current palette, not from the table, so it follows a palette
    // change without a rebuild.
    pCategorizedData[i] = gCOLOR_pcolColorTable[GRAYSCALE_BELOW_BOTTOM_ENTRY];
    if (pIndexData != nullptr) pIndexData[i] = 0;
  }
}
