// Setting reactions of the sonar history: chirp limits and bands, side-beam views, water type,
// depth units, gamma, side-beam gain, and the ice / open-water switch.
#include "sonarview/s_sonarsettings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sonar/s_water.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_historystore.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/data_types.h"
#include "system/task_layer_env.h"
#include "util/u_convert.h"

namespace {

class SonarSettings : public SonarTest {
 protected:
  void SetUp() override {
    SonarTest::SetUp();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 2);
    S_HISTORYSTORE_vCreate();
    S_SONARHISTORY_vClearForceResample();
  }
  // Writes the item as a user would and hands its notice to the reaction.
  static void SetU32(FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateValueU32(id, v, 2);
    vHandleNewData(id, &v);
  }
  static void SetFloat(FOURCHARID id, float f) {
    H_DATABASE_bUpdateValueFloat(id, f, 2);
    U32 v = 0;
    std::memcpy(&v, &f, sizeof v);
    vHandleNewData(id, &v);
  }
  static U32 U(FOURCHARID id) {
    U32 u = 0xDEAD;
    H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
    return u;
  }
};

}  // namespace

TEST_F(SonarSettings, ChirpLimitsKeepEachPairInsideItsCapAndFloor) {
  struct Case {
    FOURCHARID edited;
    U32 value;
    U32 low0, high0;         // the pair before the edit
    FOURCHARID low, high;    // the pair
    U32 lowAfter, highAfter;
  } const cases[] = {
      {FCID_SCF1, 255, 200, 220, FCID_SCF1, FCID_SCF2, 250, 250},  // 15 degree low end above its cap
      {FCID_SCF1, 230, 200, 220, FCID_SCF1, FCID_SCF2, 230, 230},  // low end passes the high end
      {FCID_SCF2, 150, 200, 220, FCID_SCF1, FCID_SCF2, 170, 170},  // high end below its floor
      {FCID_SCF4, 160, 180, 200, FCID_SCF3, FCID_SCF4, 160, 160},  // high end under the low end
      {FCID_SCF5, 150, 150, 200, FCID_SCF5, FCID_SCF6, 150, 200},  // inside: nothing else moves
      {FCID_SCF6, 140, 150, 200, FCID_SCF5, FCID_SCF6, 140, 140},  // 15/21 degree high end at its floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    H_DATABASE_bUpdateValueU32(c.low, c.low0, 2);
    H_DATABASE_bUpdateValueU32(c.high, c.high0, 2);
    SetU32(c.edited, c.value);
    EXPECT_EQ(U(c.low), c.lowAfter);
    EXPECT_EQ(U(c.high), c.highAfter);
  }
}

TEST_F(SonarSettings, ChirpBandFollowsTheEditedPairOnlyForTheCurrentConeAngleOfAChirpTransducer) {
  H_DATABASE_bUpdateValueU32(FCID_SCHL, 0, 2);
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 28, 2);
  SetU32(FCID_SICA, 1);  // 21 degrees, interference rejection off: the band is that pair's
  H_DATABASE_bUpdateValueU32(FCID_SCF4, 200, 2);
  SetU32(FCID_SCF1, 255);  // another cone angle's pair
  EXPECT_NE(U(FCID_SCHL), 250u);
  SetU32(FCID_SCF3, 240);  // at the 21 degree cap: both ends 210, both published
  EXPECT_EQ(U(FCID_SCHL), 210u);
  EXPECT_EQ(U(FCID_SCHU), 210u);
  // An interference-rejection level sets its own band and turns chirp on.
  SetU32(FCID_SICR, 4);
  EXPECT_EQ(U(FCID_SCHL), 140u);
  EXPECT_EQ(U(FCID_SCHU), 180u);
  EXPECT_EQ(U(FCID_SCFE), 1u);
}

TEST_F(SonarSettings, SideBeamViewsOutsideOneToThreeReadAsBothAndAreNotRewritten) {
  struct Case {
    FOURCHARID id;
    U32 value, shown;
    U32 SONAR_HISTORY_STATE::*field;
  } const cases[] = {
      {FCID_SSWV, 1, 1, &SONAR_HISTORY_STATE::u32SideBeamView},
      {FCID_SSWV, 0, 3, &SONAR_HISTORY_STATE::u32SideBeamView},
      {FCID_SSWV, 7, 3, &SONAR_HISTORY_STATE::u32SideBeamView},
      {FCID_SSWL, 2, 2, &SONAR_HISTORY_STATE::u32SideBeamViewLower},
      {FCID_SSWU, 4, 3, &SONAR_HISTORY_STATE::u32SideBeamViewUpper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetU32(c.id, c.value);
    EXPECT_EQ(SonarHistoryState.*c.field, c.shown);
    EXPECT_EQ(U(c.id), c.value);
    EXPECT_TRUE(S_SONARHISTORY_bForceResample());
  }
}

TEST_F(SonarSettings, WaterTypeSetsTheSpeedOfSoundAndKeepsAManualRange) {
  SonarViewInfo.Window[0].bManualDepthRange = TRUE;
  SetU32(FCID_SSWA, 1);
  EXPECT_EQ(g_u32SpeedOfSoundInWater, 1500u);
  EXPECT_TRUE(SonarViewInfo.Window[0].bManualDepthRange);
  SetU32(FCID_SSWA, 0);
  EXPECT_EQ(g_u32SpeedOfSoundInWater, 1463u);
}

TEST_F(SonarSettings, ABadDepthUnitFallsBackToFeetAndIsRewritten) {
  SetU32(FCID_SUDP, U_METRES);
  EXPECT_EQ(SonarViewInfo.unitsDepth, U_METRES);
  EXPECT_FLOAT_EQ(SonarViewInfo.fMinDepthRangeDifference, 3.0f);
  SetU32(FCID_SUDP, 99);
  EXPECT_EQ(SonarViewInfo.unitsDepth, U_FEET);
  EXPECT_EQ(U(FCID_SUDP), static_cast<U32>(U_FEET));
  EXPECT_FLOAT_EQ(SonarViewInfo.fMinDepthRangeDifference, static_cast<float>(dConvertToInternal(10, D_DEPTH, U_FEET)));
}

TEST_F(SonarSettings, AnUnchangedGammaRebuildsNothing) {
  SetU32(FCID_S2SG, SonarHistoryState.u32SonarGamma);
  EXPECT_FALSE(S_SONARHISTORY_bForceResample());
  SetU32(FCID_S2SG, SonarHistoryState.u32SonarGamma + 1);
  EXPECT_TRUE(S_SONARHISTORY_bForceResample());
}

TEST_F(SonarSettings, SideBeamSensitivitySetsTheLowBeamGainOnlyForTransducer15) {
  struct Case {
    U32 transducer;
    S32 value;
    S8 gain;
  } const cases[] = {{15, 10, 80}, {15, 30, 127}, {15, -40, -128}, {1, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SonarHistoryState.u32TransducerSelect = c.transducer;
    SetU32(FCID_SSS4, static_cast<U32>(c.value));
    EXPECT_EQ(S_HISTORYSTORE_pBeamInfo(BEAM_LOW_FREQUENCY)->s8Gain, c.gain);
  }
}

TEST_F(SonarSettings, IceModeChangeWritesTheNewModesDefaultsAndRestartsOutsideTheShopDemo) {
  struct Case {
    U32 runState;
    bool restart;
  } const cases[] = {{3, true}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runState);
    InitTaskLayerAndDatabase();
    S_HISTORYSTORE_vCreate();
    SonarHistoryState.bFlasherICEOn = FALSE;
    H_DATABASE_bUpdateValueU32(FCID_CCST, c.runState, 2);
    H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, 2);
    U32 v = TRUE;
    vHandleNewData(FCID_SICE, &v);
    EXPECT_TRUE(SonarHistoryState.bFlasherICEOn);
    EXPECT_EQ(U(FCID_SSPL), 10u);  // the ice palette
    EXPECT_EQ(U(FCID_SSSV), 1u);
    EXPECT_EQ(U(FCID_SCFT), 13u);
    EXPECT_EQ(U(FCID_TSMG), 31u);
    BOOLEAN bRestart = FALSE;
    EXPECT_EQ(H_DATABASE_bFetchBoolean(FCID_CSIC, &bRestart, nullptr, nullptr) && bRestart, c.restart);
    // The same mode again changes nothing.
    H_DATABASE_bUpdateValueU32(FCID_SSPL, 4, 2);
    vHandleNewData(FCID_SICE, &v);
    EXPECT_EQ(U(FCID_SSPL), 4u);
  }
}
