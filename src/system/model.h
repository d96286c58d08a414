// Unit models and their capabilities.
//
// The unit's model is the number in the setting SMDL (593 when it is missing). A constant
// table gives each known model its capability flags and display text; every query reads
// SMDL afresh, so a change of SMDL takes effect at once. Callable from any thread.
#pragma once

#include "system/types.h"

// A model number. Only the special values are named.
typedef enum tag_MODEL_TYPE : U32 {
  MODEL_DOMESTIC = 593,
  MODEL_DEFAULT = 593,
  NUM_MODELS = 645,
  MODEL_UNKNOWN = 647,
  NEXT_MODEL = 647,
} MODEL_TYPE;

// One row of the capability table.
typedef struct tag_MODEL_FEATURES {
  U32 eModel;
  U64 support_flags;
  const char* sModelText;  // 8-bit ASCII display text, unique in the table
} MODEL_FEATURES;

// Number of rows in the capability table.
inline constexpr int MODEL_NUMBER_OF_ROWS = 126;

// International model whose variant is chosen by SIMT: bit 0 set and SIMT (1 when absent) = 1.
BOOLEAN MODEL_bInternationalModel1(void);
// Bit 1 set, or bit 0 set and SIMT = 2.
BOOLEAN MODEL_bInternationalModel2(void);
// Bit 2 set.
BOOLEAN MODEL_bInternationalModel3(void);
// Bit 3 set.
BOOLEAN MODEL_bInternationalModel4(void);
// None of bits 0..3 set; so TRUE also for a model not in the table, and for row 0.
BOOLEAN MODEL_bDomesticModel(void);
// Ice-fishing model (bit 32).
BOOLEAN MODEL_bIceModel(void);
// Fish-finder series (bit 24).
BOOLEAN MODEL_bFishFinderSeries(void);
// Display flags (bits 8, 9, 10).
BOOLEAN MODEL_bDisplay160x240(void);
BOOLEAN MODEL_bDisplay240x240(void);
BOOLEAN MODEL_bDisplay240x320(void);
// Down-looking imaging sonar (bit 25).
BOOLEAN MODEL_bIsPlumbview(void);
// Colour display (bit 19).
BOOLEAN MODEL_bIsColor(void);
// Chart support (bit 22).
BOOLEAN MODEL_bSupportsCartography(void);

// TRUE when Model is the model this build supports (593); no other effect.
BOOLEAN MODEL_bRegisterModel(MODEL_TYPE Model);

// The model's display text; "     " (five blanks) for model 0 or a model not in the table.
const char* MODEL_pcFetchModelText(MODEL_TYPE Model);

// The model of the first row whose display text equals pcText byte for byte; -1 for
// nullptr or no match.
S32 MODEL_s32FindModel(const char* pcText);

// The capability table, for its users and tests (MODEL_NUMBER_OF_ROWS rows).
const MODEL_FEATURES* MODEL_psFeatureTable(void);
