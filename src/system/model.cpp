// Unit models: the capability table and the queries that test the current model (SMDL)
// against it. Stateless apart from the constant table; runs on the caller's thread.

#include "system/model.h"

#include <cstring>

#include "system/fourcharid.h"
#include "system/h_database.h"

// Answers what the current unit can do by finding its model number in a constant table and testing
// bits of that row's flags. Each capability query reads SMDL again, so a changed model shows at
// the next call. Two international queries also read SIMT, which divides one flag into variants.
// The text lookups use the same table but ignore the current model.
static constexpr MODEL_FEATURES s_modelFeatures[MODEL_NUMBER_OF_ROWS] = {
#include "../../data/unit_models.inc"
};

static constexpr MODEL_TYPE s_modelSupported = MODEL_DEFAULT;
static constexpr const char* s_pcUnknownModelText = "     ";

// Stops the build when a row inserted or dropped shifts these models. In the flags of 593, bits 0,
// 19 and 25 give international, colour and plumbview.
static constexpr bool s_bTableHolds593AtRow79() {
  return s_modelFeatures[79].eModel == 593 && s_modelFeatures[79].support_flags == 0x12280051ULL &&
         s_modelFeatures[0].eModel == 471;
}
static_assert(s_bTableHolds593AtRow79(), "model 593 must be row 79 and model 471 row 0");

enum : U64 {
  BIT_INTERNATIONAL = 1ULL << 0,
  BIT_INTERNATIONAL2 = 1ULL << 1,
  BIT_INTERNATIONAL3 = 1ULL << 2,
  BIT_INTERNATIONAL4 = 1ULL << 3,
  BIT_DISPLAY_160X240 = 1ULL << 8,
  BIT_DISPLAY_240X240 = 1ULL << 9,
  BIT_DISPLAY_240X320 = 1ULL << 10,
  BIT_COLOR = 1ULL << 19,
  BIT_CARTOGRAPHY = 1ULL << 22,
  BIT_FISH_FINDER = 1ULL << 24,
  BIT_PLUMBVIEW = 1ULL << 25,
  // Bit 32 is why the masks are U64 and shift 1ULL: a 32-bit mask would lose it.
  BIT_ICE = 1ULL << 32,
};

// The current model: SMDL, or 593 when it does not exist.
static U32 s_u32CurrentModel(void) {
  U32 u32Model = s_modelSupported;
  if (!H_DATABASE_bFetchU32(FCID_SMDL, &u32Model, nullptr, nullptr)) {
    return s_modelSupported;
  }
  return u32Model;
}

// Index of the first row of the model, or -1.
static int MODEL_s32FindModelIndex(U32 u32Model) {
  // The first match wins, so a later row with the same number is never reached.
  for (int i = 0; i < MODEL_NUMBER_OF_ROWS; ++i) {
    if (s_modelFeatures[i].eModel == u32Model) {
      return i;
    }
  }
  return -1;
}

// TRUE only for a row found above index 0 whose flags meet the mask: row 0 never has a
// capability.
static BOOLEAN MODEL_bTestFeature(U64 u64Mask) {
  const int i = MODEL_s32FindModelIndex(s_u32CurrentModel());
  // The test i > 0 rejects both -1 and row 0, so model 471 has no capability whatever its flags
  // say.
  return (i > 0 && (s_modelFeatures[i].support_flags & u64Mask) != 0) ? TRUE : FALSE;
}

// SIMT, 1 when the item does not exist.
static U32 s_u32InternationalVariant(void) {
  U32 u32Variant = 1;
  if (!H_DATABASE_bFetchU32(FCID_SIMT, &u32Variant, nullptr, nullptr)) {
    return 1;
  }
  return u32Variant;
}

BOOLEAN MODEL_bInternationalModel1(void) {
  return (MODEL_bTestFeature(BIT_INTERNATIONAL) && s_u32InternationalVariant() == 1) ? TRUE : FALSE;
}

BOOLEAN MODEL_bInternationalModel2(void) {
  return (MODEL_bTestFeature(BIT_INTERNATIONAL2) ||
          (MODEL_bTestFeature(BIT_INTERNATIONAL) && s_u32InternationalVariant() == 2))
             ? TRUE
             : FALSE;
}

BOOLEAN MODEL_bInternationalModel3(void) { return MODEL_bTestFeature(BIT_INTERNATIONAL3); }
BOOLEAN MODEL_bInternationalModel4(void) { return MODEL_bTestFeature(BIT_INTERNATIONAL4); }

// An unknown model has no flags and counts as domestic. With BIT_INTERNATIONAL alone and SIMT 3, a
// model is neither domestic nor international 1 or 2.
BOOLEAN MODEL_bDomesticModel(void) {
  return (!MODEL_bTestFeature(BIT_INTERNATIONAL) && !MODEL_bTestFeature(BIT_INTERNATIONAL2) &&
          !MODEL_bTestFeature(BIT_INTERNATIONAL3) && !MODEL_bTestFeature(BIT_INTERNATIONAL4))
             ? TRUE
             : FALSE;
}

BOOLEAN MODEL_bIceModel(void) { return MODEL_bTestFeature(BIT_ICE); }
BOOLEAN MODEL_bFishFinderSeries(void) { return MODEL_bTestFeature(BIT_FISH_FINDER); }
BOOLEAN MODEL_bDisplay160x240(void) { return MODEL_bTestFeature(BIT_DISPLAY_160X240); }
BOOLEAN MODEL_bDisplay240x240(void) { return MODEL_bTestFeature(BIT_DISPLAY_240X240); }
BOOLEAN MODEL_bDisplay240x320(void) { return MODEL_bTestFeature(BIT_DISPLAY_240X320); }
BOOLEAN MODEL_bIsPlumbview(void) { return MODEL_bTestFeature(BIT_PLUMBVIEW); }
BOOLEAN MODEL_bIsColor(void) { return MODEL_bTestFeature(BIT_COLOR); }
BOOLEAN MODEL_bSupportsCartography(void) { return MODEL_bTestFeature(BIT_CARTOGRAPHY); }

// Compares with the built-in default, not with SMDL, and stores nothing.
BOOLEAN MODEL_bRegisterModel(MODEL_TYPE Model) { return Model == s_modelSupported ? TRUE : FALSE; }

const char* MODEL_pcFetchModelText(MODEL_TYPE Model) {
  // Row 0 is valid here, unlike in the capability test.
  const int i = Model == 0 ? -1 : MODEL_s32FindModelIndex(Model);
  return i >= 0 ? s_modelFeatures[i].sModelText : s_pcUnknownModelText;
}

// Returns the model number, not the row index; the match is exact, including case and blanks.
S32 MODEL_s32FindModel(const char* pcText) {
  if (pcText == nullptr) {
    return -1;
  }
  for (const MODEL_FEATURES& row : s_modelFeatures) {
    if (std::strcmp(row.sModelText, pcText) == 0) {
      return static_cast<S32>(row.eModel);
    }
  }
  return -1;
}

const MODEL_FEATURES* MODEL_psFeatureTable(void) { return s_modelFeatures; }
