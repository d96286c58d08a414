// Gray-scale tables: the map from a sample level (0..255) to a palette colour, built from
// the user's sensitivity, gamma, contrast and colouring mode, and its use on a column.
// Callable from any task; the tables belong to the caller, this module keeps no state.
#pragma once

#include "system/fourcharid.h"
#include "system/types.h"

typedef enum : U32 {
  POST_PROCESS_NONE = 0,
  POST_PROCESS_WHITE_LINE = 1,
  POST_PROCESS_BOTTOM_BLACK = 2,
  POST_PROCESS_INVERSE = 3,
  POST_PROCESS_SIDESCAN = 4,
} POST_PROCESS_MODE;

typedef struct tag_GRAYSCALE_TABLE {
  COLOR acColor[256];                  // colour of each sample level
  S32* ps32IndexTable;                 // caller's table of 256 palette indices 0..31, or null
  POST_PROCESS_MODE ePostProcessMode;
} GRAYSCALE_TABLE;

// Colour-table entries the tables use.
inline constexpr U32 GRAYSCALE_WHITE_LINE_ENTRY = 35;
inline constexpr U32 GRAYSCALE_BELOW_BOTTOM_ENTRY = 32;
inline constexpr U32 GRAYSCALE_SIDESCAN_FIRST_ENTRY = 200;

// Sizes of the dynamic 1,200 kHz side-scan tables: sensitivity 0..30, dynamic index 0..74.
inline constexpr U32 GRAYSCALE_DYNAMIC_SENSITIVITIES = 31;
inline constexpr U32 GRAYSCALE_DYNAMIC_INDICES = 75;

// Rebuilds the table from the settings. u8Flags: 0 standard beam; 2 or 3 second-generation
// side scan; 4 Flankview side scan (frequency from 'SFVF'); 5 Plumbview (frequency from
// 'SPVF'); 6 side scan with sensitivity + 10. In side-scan mode u8WhiteLineLevel is the
// dynamic index of the 1,200 kHz tables. Reads 'SSTS', 'STVG', 'SFVF' and 'SPVF' from the
// data store and the palette from the colour table.
void S_GRAYSCALE_vRecalulateGrayScaleTable(GRAYSCALE_TABLE* pTable, U8 u8Sensitivity, U8 u8Gamma,
                                           U8 u8Contrast, POST_PROCESS_MODE ePostProcessMode,
                                           U8 u8WhiteLineLevel, U8 u8Flags);

// Rebuilds the table from explicit clips: side-scan mode with gamma 10 and contrast 10,
// other modes the contrast table with gamma 20; white-line mode then whitens the levels
// from u8WhiteLineLevel up.
void S_GRAYSCALE_vRecalulateGrayScaleTableDirect(GRAYSCALE_TABLE* pTable,
                                                 POST_PROCESS_MODE ePostProcessMode,
                                                 U8 u8LowerClip, U8 u8UpperClip,
                                                 U8 u8WhiteLineLevel);

// The upper and lower side-scan clip of the static sensitivity tables for the imaging
// frequency ('SSF5' 800 kHz, 'SSF1' 1,200 kHz, anything else 455 kHz) and generation (the
// second-generation tables for generation 1, and for generation 2 up to sensitivity 10).
// A sensitivity above 31 reads row 31.
U8 S_GRAYSCALE_pu8GetSSSensitivityUE(FOURCHARID fcidSideViewFreq, U8 u8Sensitivity,
                                     U32 u32GenerationType);
U8 S_GRAYSCALE_pu8GetSSSensitivityLE(FOURCHARID fcidSideViewFreq, U8 u8Sensitivity,
                                     U32 u32GenerationType);

// Maps u32Length samples to colours (and palette indices when pIndexData is given and the
// table has an index table). A non-zero gain adjustment shifts each non-zero sample,
// clamped to 0..255. In bottom-black mode the samples from a non-zero
// u32BottomBlackStartIndex below the length on get entry 32 (index 0).
void S_GRAYSCALE_vCategorize(const U8* pu8ReturnData, COLOR* pCategorizedData, S32* pIndexData,
                             U32 u32Length, const GRAYSCALE_TABLE* pTable,
                             U32 u32BottomBlackStartIndex, S8 s8GainAdjustment);
