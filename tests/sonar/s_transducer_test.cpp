// The transducer table and its queries, and the switch with the data store: ice mode, the
// detection requirement of the switch, and the queries on the selected transducer.
#include "sonar/s_transducer.h"

#include <gtest/gtest.h>

#include <iterator>

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"

namespace {

int g_rowCalls = 0;
void Count(PVFUNC, BOOLEAN) { ++g_rowCalls; }

// A small enable table in place of the sonar views': one row for every transducer, one for 15.
void NoView(BOOLEAN) {}
const TRANSDUCER_EVENT kRows[] = {{TRANSDUCER_ANY, NoView}, {15, NoView}};

// An empty data store and the switch as at load, with the small table registered.
class TransducerStore : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    S_TRANSDUCER_vResetForTests();
    S_TRANSDUCER_vRegisterViews({kRows, std::size(kRows), nullptr});
    g_rowCalls = 0;
  }
};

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

TEST_F(TransducerStore, TableLookupsAndCapabilityQueries) {
  EXPECT_EQ(S_TRANSDUCER_u8GetTransducerByCapability(0x3), 1);
  EXPECT_EQ(S_TRANSDUCER_u8GetTransducerByCapability(0x103), 2);
  EXPECT_EQ(S_TRANSDUCER_u8GetTransducerByCapability((1u << 0) | (1u << 3) | (1u << 20) | (1u << 21)), 15);
  EXPECT_EQ(S_TRANSDUCER_u8GetTransducerByCapability((1u << 0) | (1u << 20) | (1u << 21) | (1u << 22)), 28);
  EXPECT_EQ(S_TRANSDUCER_u8GetTransducerByCapability(0x1), 7);  // from row 3 on: 7 before 21
  EXPECT_EQ(S_TRANSDUCER_u8GetTransducerByCapability(0x80000000), 0);

  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(15, SONAR_SOURCE_PV), 0x300000u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(15, SONAR_SOURCE_2D), 0x9u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(2, SONAR_SOURCE_PV), 0x100u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(2, SONAR_SOURCE_FV), 0x100u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(26, SONAR_SOURCE_FV), 0x2C00u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(16, SONAR_SOURCE_360), 0x1000000u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(26, 99), 0x702C03u);

  // Ids go through the id column: from row 25 on the id is the row + 1; 25 has no row.
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducer(26), 0x702C03u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducer(35), 0x700001u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducer(25), 0u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducer(36), 0u);
  EXPECT_STREQ(S_TRANSDUCER_pasGetTransducerName(25), "Unknown");
  EXPECT_STREQ(S_TRANSDUCER_pasGetTransducerName(40), "Unknown");
  EXPECT_STREQ(S_TRANSDUCER_pasGetTransducerName(1), "2-D 200/83 kHz");
  EXPECT_STREQ(S_TRANSDUCER_pGetSpecifics(15)->pFrequencies, "455/200 800/455");

  // Open water: the unit's beams are those of transducer 15.
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsSupportedByModel(), 0x300009u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsToDisplay(26), 0x300001u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsToDisplay(25), 0u);
  EXPECT_EQ(S_TRANSDUCER_u32GetDefaultTransducer(), 15u);
  EXPECT_TRUE(S_TRANSDUCER_bIsSupportedTransducer(15));
  EXPECT_FALSE(S_TRANSDUCER_bIsSupportedTransducer(21));
  EXPECT_FALSE(S_TRANSDUCER_bVoraImagingSupportedByModel());
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 200.0f);
}
