// The transducer module with the data store: ice mode, the detection requirement of the
// switch, and the queries on the selected transducer.
#include <gtest/gtest.h>

#include <vector>

#include "sonarview/s_transducer.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

class TransducerStore : public SonarTest {
 protected:
};

int g_rowCalls = 0;
void Count(PVFUNC, BOOLEAN) { ++g_rowCalls; }

}  // namespace

TEST_F(TransducerStore, IceModeSelectsTheIceTransducerAndTurnsChirpOff) {
  H_DATABASE_bUpdateValueBoolean(FCID_SCFE, TRUE, 2);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsSupportedByModel(), 0x300009u);
  BOOLEAN bChirp = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(FCID_SCFE, &bChirp, nullptr, nullptr));
  EXPECT_TRUE(bChirp);  // open water leaves it

  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, 2);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsSupportedByModel(), 0x1u);
  EXPECT_EQ(S_TRANSDUCER_u32GetLocalBeamsSupportedByModel(), 0x1u);
  EXPECT_EQ(S_TRANSDUCER_u32GetDefaultTransducer(), 21u);
  EXPECT_TRUE(S_TRANSDUCER_bIsSupportedTransducer(21));
  EXPECT_FALSE(S_TRANSDUCER_bIsSupportedTransducer(15));
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsToDisplay(15), 0x1u);
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(FCID_SCFE, &bChirp, nullptr, nullptr));
  EXPECT_FALSE(bChirp);
}

TEST_F(TransducerStore, DefaultAndKindOfTheSelectedTransducer) {
  EXPECT_TRUE(S_TRANSDUCER_bIsDefaultTransducer());  // no 'SSTS'
  EXPECT_FALSE(S_TRANSDUCER_bIsFlankview());
  EXPECT_FALSE(S_TRANSDUCER_bIsPlumbview());
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 15, 2);
  EXPECT_TRUE(S_TRANSDUCER_bIsDefaultTransducer());
  EXPECT_TRUE(S_TRANSDUCER_bIsPlumbview());
  EXPECT_FALSE(S_TRANSDUCER_bIsFlankview());
  H_DATABASE_bUpdateValueU32(FCID_SSTS, 26, 2);
  EXPECT_FALSE(S_TRANSDUCER_bIsDefaultTransducer());
  EXPECT_TRUE(S_TRANSDUCER_bIsPlumbview());
  EXPECT_TRUE(S_TRANSDUCER_bIsFlankview());
  H_DATABASE_bUpdateValueU32(FCID_SSTD, 26, 2);  // the default-transducer item wins
  EXPECT_TRUE(S_TRANSDUCER_bIsDefaultTransducer());
  H_DATABASE_bUpdateValueU32(FCID_CSFL, 83, 2);
  EXPECT_EQ(S_TRANSDUCER_u32LFBeamFrequencyHertz(), 83000u);
}

TEST_F(TransducerStore, DemoInNormalRunNeedsADetectedTransducer) {
  S_TRANSDUCER_vSetSwitchObserver(Count);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 2);
  H_DATABASE_bUpdateValueBoolean(FCID_SDEN, TRUE, 2);
  H_DATABASE_bUpdateValueU32(FCID_ITXD, 0, 2);
  S_TRANSDUCER_vEnable(15);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 0);
  EXPECT_EQ(g_rowCalls, 0);

  H_DATABASE_bUpdateValueU32(FCID_ITXD, 0xFFFFFFFF, 2);
  S_TRANSDUCER_vEnable(15);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 0);

  H_DATABASE_bUpdateValueU32(FCID_ITXD, 1, 2);
  S_TRANSDUCER_vEnable(15);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 15);
  EXPECT_GT(g_rowCalls, 0);

  // Outside normal run and start-up the demo setting does not matter.
  H_DATABASE_bUpdateValueU32(FCID_ITXD, 0, 2);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 4, 2);
  S_TRANSDUCER_vEnable(21);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 21);
  S_TRANSDUCER_vSetSwitchObserver(nullptr);
}

// A factory reset takes the factory's transducer only when it is a transducer of the table;
// a stray value (the id the table skips, past the table, a wider word whose low byte is an id)
// leaves the unit's default, and the default is then the unit's own transducer.
TEST_F(TransducerStore, FactoryTransducerOutsideTheTableGivesTheDefault) {
  EXPECT_EQ(S_TRANSDUCER_u32FactoryTransducer(), 15u);  // no 'SSTD'
  const struct {
    U32 u32Factory;
    U32 u32Selected;
  } cases[] = {{0, 15}, {26, 26}, {35, 35}, {25, 15}, {36, 15}, {0x10F, 15}, {0xFFFFFFFF, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u32Factory);
    H_DATABASE_bUpdateValueU32(FCID_SSTD, c.u32Factory, 2);
    EXPECT_EQ(S_TRANSDUCER_u32FactoryTransducer(), c.u32Selected);
    H_DATABASE_bUpdateValueU32(FCID_SSTS, c.u32Selected, 2);
    EXPECT_TRUE(S_TRANSDUCER_bIsDefaultTransducer());
  }
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, 2);
  H_DATABASE_bUpdateValueU32(FCID_SSTD, 99, 2);
  EXPECT_EQ(S_TRANSDUCER_u32FactoryTransducer(), 21u);
}
