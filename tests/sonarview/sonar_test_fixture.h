// Shared start of the sonar view tests: the task layer and an empty data store as Main leaves
// them, with the speed of sound of fresh water and the transducer switch as at load;
// SonarHistoryTest also creates the seven history bitmaps, as the history task does at start.
#pragma once

#include <gtest/gtest.h>

#include "sonar/s_water.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_transducer.h"
#include "system/task_layer_env.h"

class SonarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    g_u32SpeedOfSoundInWater = 1463;
    S_TRANSDUCER_vResetForTests();  // no transducer selected, as at load
  }
};

class SonarHistoryTest : public SonarTest {
 protected:
  void SetUp() override {
    SonarTest::SetUp();
    S_SONARHISTORY_vCreateHistoryBitmaps();
  }
};
