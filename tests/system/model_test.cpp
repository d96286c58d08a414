// Unit models: the capability table and the queries on the current model (SMDL).

#include "system/model.h"

#include <gtest/gtest.h>

#include "system/task_layer_env.h"

#include <set>
#include <string>

#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// Every query under test answers from the stored SMDL, so SetModel is how a test picks its unit.
// The missing-SMDL case relies on SetUp leaving that setting absent.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { InitTaskLayerAndDatabase(); }
  static void SetModel(U32 u32Model) { H_DATABASE_bUpdateValueU32(FCID_SMDL, u32Model, P_NORMAL); }
};

TEST(ModelTableTest, TableFollowsTheRules) {
  const MODEL_FEATURES* t = MODEL_psFeatureTable();
  EXPECT_EQ(t[0].eModel, 471u);
  EXPECT_EQ(t[79].eModel, 593u);
  // Bits 0, 4, 6, 19, 21, 25 and 28 are set. With bit 0 set and bit 32 clear, 593 counts as
  // neither domestic nor ice.
  EXPECT_EQ(t[79].support_flags, 0x12280051ULL);
  std::set<std::string> texts;
  int nIce = 0, nDomestic = 0;
  for (int i = 0; i < MODEL_NUMBER_OF_ROWS; ++i) {
    EXPECT_GE(t[i].eModel, 471u);
    EXPECT_LE(t[i].eModel, 643u);
    EXPECT_EQ(t[i].support_flags & ((1ULL << 1) | (1ULL << 2) | (1ULL << 3) | (1ULL << 24)), 0u) << i;
    // insert().second is false for a repeated text; lookup by text needs each one to name a single
    // row.
    EXPECT_TRUE(texts.insert(t[i].sModelText).second) << t[i].sModelText;
    nIce += (t[i].support_flags >> 32) & 1;
    // Domestic is the absence of bit 0, not a flag of its own.
    nDomestic += (t[i].support_flags & 1) == 0;
  }
  EXPECT_GT(nIce, 0);
  EXPECT_GT(nDomestic, 0);
}

TEST_F(ModelTest, MissingSmdlAnswersFor593) {
  EXPECT_TRUE(MODEL_bInternationalModel1());
  EXPECT_FALSE(MODEL_bInternationalModel2());
  EXPECT_FALSE(MODEL_bDomesticModel());
  EXPECT_FALSE(MODEL_bIceModel());
  EXPECT_TRUE(MODEL_bIsColor());
  EXPECT_TRUE(MODEL_bIsPlumbview());
  EXPECT_FALSE(MODEL_bSupportsCartography());
  EXPECT_FALSE(MODEL_bFishFinderSeries());
  SetModel(593);
  // 593 is also the fallback model, so the switch from International1 to International2 comes from
  // SIMT alone.
  H_DATABASE_bUpdateValueU32(FCID_SIMT, 2, P_NORMAL);
  EXPECT_FALSE(MODEL_bInternationalModel1());
  EXPECT_TRUE(MODEL_bInternationalModel2());
}

TEST_F(ModelTest, FirstRowAndUnknownModelsHaveNoCapability) {
  // 471 has a row, while 700 lies above the table's highest number, 643. Both still count as
  // domestic, since that needs no flag.
  for (U32 u32Model : {471u, 700u}) {
    SetModel(u32Model);
    EXPECT_FALSE(MODEL_bInternationalModel1()) << u32Model;
    EXPECT_FALSE(MODEL_bIceModel());
    EXPECT_FALSE(MODEL_bIsColor());
    EXPECT_FALSE(MODEL_bDisplay160x240());
    EXPECT_TRUE(MODEL_bDomesticModel());
  }
  EXPECT_STREQ(MODEL_pcFetchModelText(static_cast<MODEL_TYPE>(471)), "Unit 471");
  EXPECT_STREQ(MODEL_pcFetchModelText(static_cast<MODEL_TYPE>(700)), "     ");
  EXPECT_STREQ(MODEL_pcFetchModelText(static_cast<MODEL_TYPE>(0)), "     ");
}

TEST_F(ModelTest, IceAndDomesticRowsFollowSmdlAtOnce) {
  SetModel(486);  // an ice model sold at home
  EXPECT_TRUE(MODEL_bIceModel());
  EXPECT_TRUE(MODEL_bDomesticModel());
  // No new SetUp runs in between, so an answer cached from 486 would fail here.
  SetModel(472);  // an international ice model
  EXPECT_TRUE(MODEL_bIceModel());
  EXPECT_FALSE(MODEL_bDomesticModel());
  EXPECT_TRUE(MODEL_bDisplay160x240());
}

TEST(ModelLookupTest, RegisterAndFind) {
  EXPECT_TRUE(MODEL_bRegisterModel(MODEL_DEFAULT));
  // 594 lies between 471 and 643 yet is refused: being in the number range is not enough.
  EXPECT_FALSE(MODEL_bRegisterModel(static_cast<MODEL_TYPE>(594)));
  EXPECT_EQ(MODEL_s32FindModel("Unit 593"), 593);
  EXPECT_EQ(MODEL_s32FindModel("unit 593"), -1);
  EXPECT_EQ(MODEL_s32FindModel(nullptr), -1);
}

}  // namespace
