// Ping mode per view: the ping list the layout asks for, and the composite plumbview flag.
#include "sonarview/s_pingmode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sonar/t_n_pingpool.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

class PingMode : public SonarHistoryTest {
 protected:
  static void SetU32(FOURCHARID id, U32 v) { H_DATABASE_bUpdateEverythingU32(id, v, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE); }
  // The ping list, read by walking it once. The walk starts where the previous one left off,
  // so the entries are rotated back to start at the smallest beam (each beam is listed once).
  static std::vector<int> List() {
    U8 size = 0;
    std::vector<int> beams{T_N_PING_beamNextFromPingList(&size)};
    for (U8 i = 1; i < size; ++i) beams.push_back(T_N_PING_beamNextFromPingList(nullptr));
    if (size == 0) return {};
    std::rotate(beams.begin(), std::min_element(beams.begin(), beams.end()), beams.end());
    return beams;
  }
};

}  // namespace

TEST_F(PingMode, ListByViewBeamChoiceTransducerAndRunState) {
  struct {
    LAYER_ID view;
    U8 beamSelect;
    U32 transducer, runState, pvSource;
    std::vector<int> list;
  } cases[] = {
      {21, 5, 15, 3, 0, {0, 1, 4}},     // both down beams on a plumbview transducer
      {23, 5, 15, 3, 1, {4}},           // plumbview view pinging the imaging beam alone
      {23, 1, 15, 3, 0, {1, 4}},
      {21, 1, 1, 6, 0, {1, 2, 3, 4}},   // shop demo: every imaging beam
      {33, 1, 1, 3, 0, {0, 1}},         // dual beam: both, whatever the choice
      {24, 1, 5, 3, 0, {1, 2, 3}},      // flankview transducer
      {21, 0, 1, 3, 0, {0}},
  };
  for (const auto& k : cases) {
    SetU32(FCID_SSTS, k.transducer);
    SetU32(FCID_CCST, k.runState);
    SetU32(FCID_SPVP, k.pvSource);
    T_N_HISTORY_vSetPVBeamBlend();
    S_SONARWINDOW_vSetBeamSelect(k.beamSelect);
    S_SONARWINDOW_vSetCurrentView(k.view, SPLIT_FULL_WINDOW);
    vSetupSonarWindows();
    vSelectPingMode();
    EXPECT_EQ(List(), k.list) << "view " << k.view << " transducer " << k.transducer;
    for (BEAM b = 0; b < 5; ++b) {
      const bool listed = std::find(k.list.begin(), k.list.end(), b) != k.list.end();
      EXPECT_EQ(S_PINGMODE_bPinging(b), listed ? TRUE : FALSE) << "view " << k.view << " beam " << int(b);
    }
  }
}

TEST_F(PingMode, CompositePlumbviewOnlyForFlankviewTransducersWithoutTruePlumbview) {
  for (U32 t : {5u, 9u, 10u, 16u, 25u, 34u}) {
    SetU32(FCID_SSTS, t);
    T_N_HISTORY_vSetCompositePVMode();
    EXPECT_TRUE(T_N_HISTORY_bGetCompositePVMode()) << t;
  }
  for (U32 t : {26u, 31u, 15u, 0u}) {
    SetU32(FCID_SSTS, t);
    T_N_HISTORY_vSetCompositePVMode();
    EXPECT_FALSE(T_N_HISTORY_bGetCompositePVMode()) << t;
  }
}
