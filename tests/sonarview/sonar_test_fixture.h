// Shared start of the sonar view tests: the task layer and an empty data store as Main leaves
// them, the sonar views' state as at load, with the speed of sound of fresh water;
// SonarHistoryTest also creates the seven history bitmaps, as the history task does at start.
#pragma once

#include <gtest/gtest.h>

#include "graphics/g_color.h"
#include "screen/t_view.h"
#include "sonar/s_depth.h"
#include "sonar/s_transducer.h"
#include "sonar/s_water.h"
#include "sonar/t_n_accumulator.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/s_totalupdate.h"
#include "sonarview/t_n_history.h"
#include "system/task_layer_env.h"

// The process-wide state of the sonar views as a fresh process has it: the history task's
// record, the windows and current view, the colour table, the gray-scale tables and
// background, the depth and ranges, the transducer switch, what the sonar engine reads from
// the views registered as Main does, no column stores for the total redraw, the column
// intake's amplitude and resample flag, open water for the depth finder, no return waiting
// in the processing task's accumulators, and no frame marked abandoned.
// Call after the task layer's start (which ends an earlier test's tasks).
inline void SonarViewLoadState() {
  S_HISTORYSTATE_vResetForTests();
  S_SONARWINDOW_vResetForTests();
  COLOR_vRestoreInitialTable();
  S_SONARPALETTE_vResetForTests();
  S_SONARRANGES_vResetForTests();
  S_TRANSDUCER_vResetForTests();
  T_N_HISTORY_vRegisterWithSonar();
  S_TOTALUPDATE_vSetSources(nullptr);
  S_SONARHISTORY_vSetAmplitudeAdjust(0);
  S_SONARHISTORY_vClearForceResample();
  S_DEPTH_vSetIceMode(FALSE);
  vInitializeAccumulators();
  T_VIEW_vClearFrameFlagsForTests();
}

class SonarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    SonarViewLoadState();
    g_u32SpeedOfSoundInWater = 1463;
  }
};

class SonarHistoryTest : public SonarTest {
 protected:
  void SetUp() override {
    SonarTest::SetUp();
    S_SONARHISTORY_vCreateHistoryBitmaps();
  }
};
